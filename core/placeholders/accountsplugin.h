#pragma once

#include "placeholderplugin.h"
#include <zyl/plugins/iaccountsplugin.h>

// The accounts plug-in's place: it closes before the settings plug-in.
class CAccountsPlaceholder : public TPlaceholderPlugin<IAccountsPlugin>
{
public:
    explicit CAccountsPlaceholder(Ptr<IPluginManager> const& a_manager);

    sequence::deferred_result<void> close() override;
};
