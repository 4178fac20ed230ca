#pragma once

#include <zyl/gui/guipluginfactories.h>

// The built-in GUI plug-ins this program carries, for the GUI core.
GuiPluginFactories gBuiltinGuiPluginFactories();
