#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QString>

class IAccount;
class IZylContact;

// The contact-list window, as the GUI core reaches it. The slot order is
// the one the plug-ins were built against.
class IContactListPlugin : public virtual IGuiPlugin
{
public:
    // Both need the window: calling them before start() is an error.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Shows and activates the window at the contact; a null contact selects
    // nothing. Without a window it starts one while a Zyl account is active.
    virtual void openContactList(Ptr<IZylContact> const& a_contact) = 0;
    virtual void showMergeWidget(Ptr<IAccount> const& a_account) = 0;
    // The active Zyl account's contact-list switches.
    virtual bool isOfflinesVisible() const = 0;
    virtual bool isGroupsVisible() const = 0;
    // The synchronisation indicator with its text, and without; a text
    // asked for before the window exists shows when it starts.
    virtual void startSync(QString const& a_text) = 0;
    virtual void stopSync() = 0;
};
