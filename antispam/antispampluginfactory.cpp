/*
 * Creates a new anti-spam plug-in at each create() call, bound to the core's plug-in manager.
 */
#include "antispampluginfactory.h"

#include "antispamplugin.h"
#include <zyl/kernel/izylcore.h>

namespace NAntiSpam {

QList<Ptr<IPlugin>> CAntiSpamPluginFactory::create(Ptr<IZylCore> const& a_core)
{
    return { _new_ptr<IPlugin>(new CAntiSpamPlugin(a_core->pluginManager())) };
}

} // namespace NAntiSpam
