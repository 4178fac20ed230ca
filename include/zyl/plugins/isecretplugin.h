#pragma once

#include <zyl/plugin/iplugin.h>

// The store of the accounts' secrets; its operations come with the local
// account storage.
class ISecretPlugin : public virtual IPlugin
{
};
