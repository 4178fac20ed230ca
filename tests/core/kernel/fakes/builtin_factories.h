#pragma once

#include "scripted_plugin.h"
#include <zyl/plugin/builtinpluginfactories.h>

#include <string>
#include <vector>

// The built-in kernel plug-ins the fake factories make for the core's
// manager: their scripts, and the order in which the factories ran.
struct BuiltinWorld
{
    PluginScript settings { QStringLiteral("settingsPlugin") };
    PluginScript secret { QStringLiteral("secretPlugin") };
    PluginScript accounts { QStringLiteral("AccountsPlugin") };
    PluginScript zylServer { QStringLiteral("zyl-serverPlugin") };
    PluginScript history { QStringLiteral("historyPlugin") };
    std::vector<std::string> calls;
};

// The world the factories use; reset by each test that loads plug-ins.
BuiltinWorld& builtinWorld();

// Factories of fake built-in plug-ins that record their calls in the world.
BuiltinPluginFactories builtinFactories();
