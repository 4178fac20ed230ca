#pragma once

#include <zyl/plugin/builtinpluginfactories.h>

// The built-in kernel plug-ins this program carries, for the kernel core:
// those its plug-in manager makes and the history plug-in it adds itself.
BuiltinPluginFactories gBuiltinPluginFactories();
