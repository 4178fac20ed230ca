#pragma once

#include <weftline/reference/ptr.h>

class IMessageWindowPlugin;
class IZylCore;

// The message-window plug-in on the core's plug-in manager.
Ptr<IMessageWindowPlugin> gCreateMessageWindowPlugin(Ptr<IZylCore> const& a_core);
