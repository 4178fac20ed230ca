#include "placeholderplugin.h"
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/ihistoryquery.h>
#include <zyl/plugins/kernelpluginfactories.h>

namespace {
// Until the history store is there, no account has a history to query.
class CPlaceholderHistoryPlugin : public TPlaceholderPlugin<IHistoryPlugin>
{
public:
    using TPlaceholderPlugin<IHistoryPlugin>::TPlaceholderPlugin;

    Ptr<IHistoryQuery> createQuery(Ptr<IZylAccount> const&) override { return Ptr<IHistoryQuery>(); }
};
} // namespace

Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager)
{
    return _new_ptr<IHistoryPlugin>(new CPlaceholderHistoryPlugin(a_manager, NPluginNames::history));
}
