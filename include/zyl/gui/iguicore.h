#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

#include <QString>

class IZylContact;

// The GUI root as the kernel and the application object use it.
class IGuiCore : public virtual ISmartObject
{
public:
    // A warning pop-up, owned by the pop-up machinery.
    virtual void popupWarning(QString const& a_title, QString const& a_text) = 0;
    // The start-up screen, or the automatic login.
    virtual void login() = 0;
    // Shows the contact list window; a null contact selects nothing.
    virtual void openContactList(Ptr<IZylContact> const& a_contact) = 0;
    // The settings window on a page (0 the common page, 7 the connection
    // page), editable or not.
    virtual void openSettings(int a_page, bool a_editable) = 0;
    // Brings the application's windows back to the front.
    virtual void applicationrReActivate() = 0;
};
