#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>

class IAccount;

namespace NAccountsPlugins {

// The account-sync marks that the contact-list serializer reads from, and
// carries across restarts for, the account controller that owns it.
class IZylAccountController
{
public:
    virtual ~IZylAccountController() = default;

    // Added on this machine and not yet in the service identity.
    virtual bool isNewAccount(Ptr<IAccount> const& a_account) const = 0;
    virtual void setAccountAsNew(Ptr<IAccount> const& a_account) = 0;
    // The Zyl account holds it, or the service identity brought it.
    virtual bool isLoadableAccount(AccountBuddy const& a_buddy) const = 0;
    // Removed by the user and still listed by the service identity.
    virtual QSet<AccountBuddy> const& removedAccounts() const = 0;
    virtual void addRemovedAccount(AccountBuddy const& a_buddy) = 0;
};

} // namespace NAccountsPlugins
