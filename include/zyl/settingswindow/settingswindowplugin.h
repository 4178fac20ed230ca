#pragma once

#include <weftline/reference/ptr.h>

class ISettingsWindowPlugin;
class IZylCore;

// The settings-window plug-in on the core's plug-in manager.
Ptr<ISettingsWindowPlugin> gCreateSettingsWindowPlugin(Ptr<IZylCore> const& a_core);
