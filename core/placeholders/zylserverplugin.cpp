/*
 * Provides a service plug-in whose setting calls fail at once with the same logic error, and the
 * factory that builds it from the core's plug-in manager.
 */
#include "zylserverplugin.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/kernelpluginfactories.h>

namespace {

char const kNoService[] = "no service connection";

} // namespace

CZylServerPlaceholder::CZylServerPlaceholder(Ptr<IPluginManager> const& a_manager)
    : TPlaceholderPlugin<IZylServerPlugin>(a_manager, NPluginNames::zylServer)
{
}

// The account has no service connection: the call throws, as the client
// does.
sequence::deferred_result<QPair<int, QString>> CZylServerPlaceholder::getSetting(
    Ptr<IZylAccount> const&, QString const&)
{
    // Thrown from the call itself, so no deferred result ever reaches the caller; a handler
    // attached to the result would not see this error.
    throw_exception(new BaseLogicError(kNoService, QString::fromLatin1(kNoService)));
}

sequence::deferred_result<int> CZylServerPlaceholder::setSetting(
    Ptr<IZylAccount> const&, QString const&, int, QString const&)
{
    throw_exception(new BaseLogicError(kNoService, QString::fromLatin1(kNoService)));
}

Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<IZylServerPlugin>(new CZylServerPlaceholder(a_core->pluginManager()));
}
