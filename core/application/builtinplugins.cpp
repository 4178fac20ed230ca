/*
 * Pairs the name of each built-in plug-in with a function that makes it. Making the list creates
 * no plug-in: a function does so when it is called with the core. Each lambda states Ptr<IPlugin>
 * as its result, whichever interface the factory function itself returns, so that all entries have
 * the same signature.
 */
#include <zyl/application/builtinplugins.h>

#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/plugins/secretpluginfactory.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingspluginfactory.h>

BuiltinPluginFactories gBuiltinPluginFactories()
{
    return {
        { NPluginNames::settings,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateSettingsPlugin(a_core); } },
        { NPluginNames::secret,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateSecretPlugin(a_core); } },
        { NPluginNames::accounts,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateAccountsPlugin(a_core); } },
        { NPluginNames::zylServer,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateZylServerPlugin(a_core); } },
        { NPluginNames::history,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                // This factory takes the plug-in manager and not the core. The manager is asked
                // for when the function is called, so the core must have one by then.
                return createStaticHistoryPlugin(a_core->pluginManager());
            } },
    };
}
