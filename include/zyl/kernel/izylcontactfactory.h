#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QUuid>

class IZylAccount;
class IZylContact;

// Makes the merged contacts of a Zyl account.
class IZylContactFactory : public virtual IZylClassFactory
{
public:
    // A null uuid gives a free one.
    virtual Ptr<IZylContact> create(Ptr<IZylAccount> const& a_zylAccount, QUuid const& a_uuid) = 0;
    // In the active Zyl account.
    virtual Ptr<IZylContact> create() = 0;
    // Attaches the contact to its Zyl account.
    virtual void attache(Ptr<IZylContact> const& a_contact) = 0;
};
