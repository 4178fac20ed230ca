#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/builtinpluginfactories.h>

class IZylApplication;
class IZylCore;

// Makes the kernel core of the application and initialises it: the account
// manager with its factories, the plug-in manager (which makes the built-in
// plug-ins from the table), the message pool and the path resolver.
Ptr<IZylCore> gCreateZylCore(Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins);
