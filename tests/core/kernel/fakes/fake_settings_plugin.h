#pragma once

#include "scripted_plugin.h"
#include "support/fakes/null_settings.h"
#include <zyl/settings/isettingsplugin.h>

// A settings plug-in that stores nothing.
class CFakeSettingsPlugin : public TScriptedPlugin<ISettingsPlugin>, public CNullSettingsPlugin
{
public:
    using TScriptedPlugin<ISettingsPlugin>::TScriptedPlugin;
};
