#pragma once

#include <weftline/reference/ptr.h>

class IAccountsPlugin;
class IHistoryPlugin;
class IPluginManager;
class ISecretPlugin;
class IZylCore;
class IZylServerPlugin;

// The makers of the built-in kernel plug-ins besides the settings: each
// answers a new plug-in, not yet initialised.
Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core);
Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core);
Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core);
Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager);
