#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QString>

class IAccount;
class IContact;
class IZylContact;

// Makes each protocol contact once per account and uin.
class IContactFactory : public virtual IZylClassFactory
{
public:
    virtual Ptr<IContact> create(QString const& a_uin, Ptr<IAccount> const& a_account) = 0;
    // Moves the contact under the Zyl contact.
    virtual void attache(Ptr<IContact> const& a_contact, Ptr<IZylContact> const& a_zylContact) = 0;
};
