#pragma once

#include <weftline/reference/ptr.h>

class IAccountsPlugin;
class IHistoryPlugin;
class IPluginManager;
class IZylCore;
class IZylServerPlugin;

// The makers of the built-in kernel plug-ins besides the settings and the
// secret store: each answers a new plug-in, not yet initialised.
Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core);
Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core);
Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager);
