#pragma once

#include "include/zyl/iplugin.h"

// The store of the accounts' secrets; its operations come with the local
// account storage.
class ISecretPlugin : public virtual IPlugin
{
};
