#pragma once

#include <zyl/plugin/builtinpluginfactories.h>

// The built-in kernel plug-ins this program carries, for the kernel core to
// hand to its plug-in manager; a subsystem not built yet has no entry.
BuiltinPluginFactories gBuiltinPluginFactories();
