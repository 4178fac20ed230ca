#pragma once

#include <zyl/plugin/builtinpluginfactories.h>

// The built-in GUI plug-ins by the NPluginNames name each registers under;
// the application hands the table to the GUI core, which makes them in its
// own order.
using GuiPluginFactories = BuiltinPluginFactories;
