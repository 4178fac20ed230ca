#pragma once

#include <weftline/reference/ptr.h>

class ISettingsPlugin;
class IZylCore;

// Makes the settings plug-in of the core, not yet initialised.
Ptr<ISettingsPlugin> gCreateSettingsPlugin(Ptr<IZylCore> const& a_core);
