/*
 * Makes the smiles plug-in on the core's plug-in manager; a_core is used unchecked, so it must not
 * be null.
 */
#include "smilespluginfactory.h"

#include "smilesplugin.h"
#include <zyl/kernel/izylcore.h>

namespace NSmiles {

QList<Ptr<IPlugin>> CSmilesPluginFactory::create(Ptr<IZylCore> const& a_core)
{
    return { _new_ptr<IPlugin>(new CSmilesPlugin(a_core->pluginManager())) };
}

} // namespace NSmiles
