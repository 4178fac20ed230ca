/*
 * Builds ready-made close() scripts for a fake plug-in: each function returns a lambda holding its
 * own copy of the argument, so it may run long after the call.
 */
#include "scripted_plugin.h"

#include <weftline/reference/iterator.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/zylpluginerror.h>

namespace closing {

std::function<sequence::deferred_result<void>(IPluginManager&)> waitWhileMoreThan(int a_limit)
{
    return [a_limit](IPluginManager& a_manager) {
        // The comparison is strict: with a limit of 1, two registered plug-ins throw and one
        // closes.
        if (a_manager.pluginsIterator()->count() > a_limit)
            throw_exception(new PluginWaitCloseOther("wait", QStringLiteral("wait")));
        return sequence::makeResult();
    };
}

std::function<sequence::deferred_result<void>(IPluginManager&)> fail(QString const& a_message)
{
    return [a_message](IPluginManager&) {
        return sequence::makeException<void>(sequence::exception(new ZylPluginError("test", a_message)));
    };
}

} // namespace closing
