#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/icontactfactory.h>
#include <zyl/protocol/protocolrecords.h>

namespace NKernel {

class CAccount;
class CAccountManager;
class CContact;
class CZylAccount;
class CZylContact;

// Makes each protocol contact once per account and uin.
class CContactFactory : public CSmartObjectEx<CAccountManager>, public CopyLogger, public virtual IContactFactory
{
public:
    explicit CContactFactory(Ptr<CAccountManager> const& a_accountManager);
    ~CContactFactory() override;

    // Called by the account manager right after construction.
    void init();

    Ptr<IContact> create(QString const& a_uin, Ptr<IAccount> const& a_account) override;
    void attache(Ptr<IContact> const& a_contact, Ptr<IZylContact> const& a_zylContact) override;

    Ptr<CContact> _create(Uin const& a_uin, Ptr<CAccount> const& a_account);
    // A free contact, in the template account of the network's protocol.
    Ptr<CContact> _create(Uin const& a_uin, Network const& a_network, Ptr<CZylAccount> const& a_zylAccount);
    // Moves the contact from its merged contact, if any, to the given one.
    void _attache(Ptr<CContact> const& a_contact, Ptr<CZylContact> const& a_zylContact);
};

} // namespace NKernel
