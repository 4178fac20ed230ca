#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>

class IHistoryQuery;
class IZylAccount;

// The message history plug-in: one history per active Zyl account.
class IHistoryPlugin : public virtual IPlugin
{
public:
    // A new query over the account's history; null when the account has none.
    virtual Ptr<IHistoryQuery> createQuery(Ptr<IZylAccount> const& a_account) = 0;
};
