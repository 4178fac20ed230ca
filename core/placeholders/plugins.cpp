#include "placeholderplugin.h"
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/kernelpluginfactories.h>

Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager)
{
    return _new_ptr<IHistoryPlugin>(new TPlaceholderPlugin<IHistoryPlugin>(a_manager, NPluginNames::history));
}
