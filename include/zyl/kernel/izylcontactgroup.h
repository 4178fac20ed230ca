#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontactlistitem.h>

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QVariant>

class IAccount;
class IZylAccount;
class IZylContact;

// A group of the Zyl account's contact list.
class IZylContactGroup : public virtual IContactListItem
{
public:
    // Over a snapshot of the group's Zyl contacts.
    virtual Ptr<IIterator<IZylContact>> zylContactsIterator() = 0;
    virtual Ptr<IConstIterator<IZylContact>> zylContactsIterator() const = 0;
    // Null when the Zyl account is gone.
    virtual Ptr<IZylAccount> zylAccount() = 0;
    virtual Ptr<IZylAccount> zylAccount() const = 0;
    virtual int zylContactsCount() const = 0;
    virtual int onlineZylContactsCount() const = 0;
    virtual bool isTemporary() = 0;
    virtual bool isIncoming() = 0;
    virtual bool isDefault() = 0;
    virtual bool isIgnored() = 0;
    virtual bool isUserGroup() const = 0;
    // The group's ids on its protocol accounts' servers, with those the
    // servers held at the accounts' last sign-off, as the profile keeps them.
    virtual QList<QPair<Ptr<IAccount>, QVariant>> serverGroupIds() const = 0;
    // An id the account's server held the group under when the profile was
    // saved: the account's next list tells whether the group is still
    // there, renamed or deleted elsewhere meanwhile.
    virtual void addFormerServerGroupId(Ptr<IAccount> const& a_account, QVariant const& a_id) = 0;
};

// The name the group stands under in Qt signal and slot signatures.
using ZylContactGroupPtr = Ptr<IZylContactGroup>;
Q_DECLARE_METATYPE(ZylContactGroupPtr)
