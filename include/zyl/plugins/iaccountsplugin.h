#pragma once

#include <zyl/plugin/iplugin.h>

// The accounts plug-in; its operations come with the account sync.
class IAccountsPlugin : public virtual IPlugin
{
};
