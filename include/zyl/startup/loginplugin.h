#pragma once

#include <weftline/reference/ptr.h>

#include <memory>

class ILoginPlugin;
class ILoginSecretStore;
class IPluginManager;
class IZylCore;

// The login plug-in on the core's plug-in manager, keeping the saved password
// in the given store.
Ptr<ILoginPlugin> gCreateLoginPlugin(Ptr<IPluginManager> const& a_manager, std::shared_ptr<ILoginSecretStore> a_store);
// The same with the desktop's credential store.
Ptr<ILoginPlugin> gCreateLoginPlugin(Ptr<IZylCore> const& a_core);
