#pragma once

#include <weftline/reference/ptr.h>

class IAccountsPlugin;
class ISecretPlugin;
class ISettingsPlugin;
class IZylCore;
class IZylServerPlugin;

// The factories of the built-in kernel plug-ins, each defined by its own
// subsystem; the plug-ins come back not yet initialised.
Ptr<ISettingsPlugin> gCreateSettingsPlugin(Ptr<IZylCore> const& a_core);
Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core);
Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core);
Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core);

namespace NKernel {

// The side of the kernel core that adds the plug-ins the core makes itself
// (the history), after the manager's own built-in plug-ins.
class IStaticPluginLoader
{
public:
    virtual void loadStaticPlugins() = 0;

protected:
    ~IStaticPluginLoader() = default;
};

} // namespace NKernel
