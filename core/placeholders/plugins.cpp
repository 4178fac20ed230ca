#include "placeholderplugin.h"
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/kernelpluginfactories.h>

Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<ISecretPlugin>(
        new TPlaceholderPlugin<ISecretPlugin>(a_core->pluginManager(), NPluginNames::secret));
}

Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager)
{
    return _new_ptr<IHistoryPlugin>(new TPlaceholderPlugin<IHistoryPlugin>(a_manager, NPluginNames::history));
}
