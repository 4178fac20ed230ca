/*
 * Lists the built-in GUI plug-ins by name with a function that makes each, so that none is built
 * until its factory is called with a core. The login and settings windows come from their own
 * create functions, the others are placeholders.
 */
#include "windowplaceholders.h"
#include <zyl/application/builtinguiplugins.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settingswindow/settingswindowplugin.h>
#include <zyl/startup/loginplugin.h>

namespace {

// P is fixed at compile time and must be constructible from the plug-in manager alone; the core
// must not be null.
template <class P> BuiltinPluginFactory guiPlaceholderFactory()
{
    return
        [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return _new_ptr<IPlugin>(new P(a_core->pluginManager())); };
}

} // namespace

GuiPluginFactories gBuiltinGuiPluginFactories()
{
    return {
        { NPluginNames::contactList, guiPlaceholderFactory<CContactListPlaceholder>() },
        { NPluginNames::messageWindow, guiPlaceholderFactory<CMessageWindowPlaceholder>() },
        { NPluginNames::addContact, guiPlaceholderFactory<CAddContactPlaceholder>() },
        { NPluginNames::loginPlugin,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateLoginPlugin(a_core); } },
        { NPluginNames::settingsWindow,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateSettingsWindowPlugin(a_core); } },
    };
}
