/*
 * Makes the sound plug-in on the core's plug-in manager; a_core must not be null.
 */
#include "soundpluginfactory.h"

#include "soundplugin.h"
#include <zyl/kernel/izylcore.h>

QList<Ptr<IPlugin>> CSoundPluginFactory::create(Ptr<IZylCore> const& a_core)
{
    return { _new_ptr<IPlugin>(new CSoundPlugin(a_core->pluginManager())) };
}
