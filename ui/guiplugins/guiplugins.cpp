/*
 * Ties the built-in GUI plugins to their names: the caller gets a list of factories and creates a
 * plugin by calling its entry with the kernel core. The same call also installs two hooks, the
 * contact properties window for the GUI core and the account status menu, so it does more than
 * build a list.
 */
#include <zyl/addcontact/addcontactplugin.h>
#include <zyl/application/builtinguiplugins.h>
#include <zyl/contactlist/contactlistplugin.h>
#include <zyl/contactlist/zylaccountstatusmenu.h>
#include <zyl/contactproperties/contactpropertieswindow.h>
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/guicore/guicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/messagewindow/messagewindowplugin.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/accountsstatusmenu.h>
#include <zyl/settingswindow/settingswindowplugin.h>
#include <zyl/startup/loginplugin.h>

GuiPluginFactories gBuiltinGuiPluginFactories()
{
    CGuiCore::setInfoWindowFactory(&gCreateContactPropertiesWindow);
    setAccountsStatusMenuFactory(&gCreateZylAccountStatusMenu);
    // No plugin is created here; each lambda runs when called, and its declared return type turns
    // the creator's result into the common plugin pointer.
    return {
        { NPluginNames::contactList,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateContactListPlugin(a_core); } },
        { NPluginNames::messageWindow,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateMessageWindowPlugin(a_core); } },
        { NPluginNames::addContact,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateAddContactPlugin(a_core); } },
        { NPluginNames::loginPlugin,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateLoginPlugin(a_core); } },
        { NPluginNames::settingsWindow,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateSettingsWindowPlugin(a_core); } },
    };
}
