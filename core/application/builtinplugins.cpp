#include <zyl/application/builtinplugins.h>

#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/isecretplugin.h>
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
    };
}
