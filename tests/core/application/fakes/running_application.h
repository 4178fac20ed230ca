#pragma once

#include "ui/guicore/fakes/recording_gui_plugins.h"
#include <zyl/application/zylapplication.h>

// The application object the test program made in its main.
CZylApplication* runningApplication();

// What the application's recording GUI plug-ins were asked.
GuiPluginRecord& runningGuiPlugins();
