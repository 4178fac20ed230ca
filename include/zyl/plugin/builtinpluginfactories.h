#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>

#include <QHash>
#include <QString>

#include <functional>

class IZylCore;

// Makes one built-in kernel plug-in for the core, not yet initialised.
using BuiltinPluginFactory = std::function<Ptr<IPlugin>(Ptr<IZylCore> const& a_core)>;

// The built-in plug-ins the program carries, by the NPluginNames name each
// registers under. The application hands the table to the plug-in manager,
// so that the manager resolves no subsystem's factory at link time.
using BuiltinPluginFactories = QHash<QString, BuiltinPluginFactory>;
