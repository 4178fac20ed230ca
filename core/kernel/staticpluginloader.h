#pragma once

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
