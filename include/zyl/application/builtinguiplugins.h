#pragma once

#include <zyl/gui/guipluginfactories.h>

// The built-in GUI plug-ins this program carries, for the GUI core; also
// names the contact-information window the GUI core opens.
GuiPluginFactories gBuiltinGuiPluginFactories();
