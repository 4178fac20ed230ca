#pragma once

#include <zyl/plugin/iplugin.h>

// The message history plug-in; its operations come with the history store.
class IHistoryPlugin : public virtual IPlugin
{
};
