#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/protocol/protocolrecords.h>

class IProtocol;

namespace NKernel {

class CAccount;
class CAccountManager;
class CZylAccount;
class CZylCore;

// Makes each protocol account once per Zyl account and address, and the
// template account of each protocol.
class CAccountFactory : public CSmartObjectEx<CAccountManager>, public CopyLogger, public virtual IAccountFactory
{
public:
    explicit CAccountFactory(Ptr<CAccountManager> const& a_accountManager);
    ~CAccountFactory() override;

    Ptr<IAccount> create(AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network,
        Ptr<IZylAccount> const& a_zylAccount) override;
    void attach(Ptr<IAccount> const& a_account) override;
    void attach(Ptr<IAccount> const& a_account, Ptr<IZylAccount> const& a_zylAccount) override;

    Ptr<CAccount> _create(AccountUin const& a_uin, Protocol const& a_protocol, Network const& a_network,
        Ptr<CZylAccount> const& a_zylAccount);
    // The Zyl account's template account of the protocol.
    Ptr<CAccount> _create(Protocol const& a_protocol, Network const& a_network, Ptr<CZylAccount> const& a_zylAccount);
    void _attach(Ptr<CAccount> const& a_account, Ptr<CZylAccount> const& a_zylAccount);
    // The core real accounts are made with; null once it is gone.
    Ptr<CZylCore> _core();

private:
    // The protocol of the signature, if a loaded plug-in offers it.
    IProtocol* protocolOf(Protocol const& a_protocol);
};

} // namespace NKernel
