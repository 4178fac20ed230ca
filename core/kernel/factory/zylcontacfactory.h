#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylcontactfactory.h>

#include <QUuid>

namespace NKernel {

class CZylAccount;
class CZylContact;

// Makes the merged contacts of a Zyl account.
class CZylContactFactory : public CSmartObjectEx<ISmartObject>, public virtual IZylContactFactory
{
public:
    explicit CZylContactFactory(Ptr<IAccountManager> const& a_accountManager);
    ~CZylContactFactory() override;

    Ptr<IZylContact> create(Ptr<IZylAccount> const& a_zylAccount, QUuid const& a_uuid) override;
    Ptr<IZylContact> create() override;
    void attache(Ptr<IZylContact> const& a_zylContact) override;

    // A null uuid gives one not used yet.
    Ptr<CZylContact> _create(Ptr<CZylAccount> const& a_zylAccount, QUuid const& a_uuid);
    // Attaches the contact to its Zyl account unless it is there.
    void _attache(Ptr<CZylContact> const& a_zylContact);
};

} // namespace NKernel
