#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>
#include <zyl/protocol/protocolrecords.h>

class IAccount;
class IZylAccount;

// Makes each protocol account once per Zyl account, uin and network.
class IAccountFactory : public virtual IZylClassFactory
{
public:
    virtual Ptr<IAccount> create(AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network,
        Ptr<IZylAccount> const& a_zylAccount)
        = 0;
    // Attaches the account to its own Zyl account, or to the given one.
    virtual void attach(Ptr<IAccount> const& a_account) = 0;
    virtual void attach(Ptr<IAccount> const& a_account, Ptr<IZylAccount> const& a_zylAccount) = 0;
};
