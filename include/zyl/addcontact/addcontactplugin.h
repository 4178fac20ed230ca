#pragma once

#include <weftline/reference/ptr.h>

class IAddContactPlugin;
class IZylCore;

// The add-contact plug-in on the core's plug-in manager.
Ptr<IAddContactPlugin> gCreateAddContactPlugin(Ptr<IZylCore> const& a_core);
