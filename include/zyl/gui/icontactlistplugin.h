#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QString>

class IZylContact;

// The contact-list window, as the GUI core reaches it.
class IContactListPlugin : public virtual IGuiPlugin
{
public:
    // Shows and activates the window; a null contact selects nothing.
    virtual void openContactList(Ptr<IZylContact> const& a_contact) = 0;
    virtual void hide() = 0;
    // The synchronisation indicator with its text, and without.
    virtual void startSync(QString const& a_text) = 0;
    virtual void stopSync() = 0;
};
