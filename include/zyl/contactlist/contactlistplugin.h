#pragma once

#include <weftline/reference/ptr.h>

class IContactListPlugin;
class IZylCore;

// The contact-list plug-in on the core's plug-in manager.
Ptr<IContactListPlugin> gCreateContactListPlugin(Ptr<IZylCore> const& a_core);
