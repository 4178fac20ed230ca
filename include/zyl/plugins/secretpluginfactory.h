#pragma once

#include <weftline/reference/ptr.h>

class ISecretPlugin;
class IZylCore;

// Makes the secret store of the core, not yet initialised.
Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core);
