/*
 * Holds back the closing of the accounts plug-in while too many other plug-ins are still counted
 * by the manager, and otherwise closes it as the base class does.
 */
#include "accountsplugin.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/kernelpluginfactories.h>

namespace {

char const kWaitText[] = "account plugin must close only before settings";

} // namespace

CAccountsPlaceholder::CAccountsPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TPlaceholderPlugin<IAccountsPlugin>(a_manager, NPluginNames::accounts)
{
}

sequence::deferred_result<void> CAccountsPlaceholder::close()
{
    Ptr<IPluginManager> const manager = pluginManager();
    // With three plug-ins counted the close is refused, with two it proceeds. The refusal travels
    // in the deferred result and is not thrown.
    if (manager && manager->pluginsIterator()->count() > 2) {
        LOG_INFO << L"account plugin must close only before settings";
        return sequence::makeException<void>(
            sequence::exception(new PluginWaitCloseOther(kWaitText, QString::fromLatin1(kWaitText))));
    }
    return CPlugin::close();
}

Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<IAccountsPlugin>(new CAccountsPlaceholder(a_core->pluginManager()));
}
