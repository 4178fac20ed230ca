#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

#include <QMetaType>
#include <QString>

class IAccountFactory;
class IContactFactory;
class IZylAccount;
class IZylAccountFactory;
class IZylContactFactory;
class IZylContactGroupFactory;
class IZylCore;

// The Zyl accounts of the kernel, the active one among them, and the object
// factories.
class IAccountManager : public virtual ISmartObject
{
public:
    // Iterators over a copy taken at the call.
    virtual Ptr<IIterator<IZylAccount>> zylAccounts() = 0;
    virtual Ptr<IConstIterator<IZylAccount>> zylAccounts() const = 0;
    // The first added account with the id, or null.
    virtual Ptr<IZylAccount> findZylAccountById(QString const& a_id) = 0;
    // Null when no Zyl account is active.
    virtual Ptr<IZylAccount> activeZylAccount() = 0;
    virtual bool setActiveZylAccount(Ptr<IZylAccount> const& a_account) = 0;
    virtual bool unsetActiveZylAccount() = 0;
    // Fails the check cast when the core is gone.
    virtual Ptr<IZylCore> core() = 0;
    // The factories are made by the manager's init and null before it.
    virtual Ptr<IZylAccountFactory> zylAccountFactory() = 0;
    virtual Ptr<IAccountFactory> accountFactory() = 0;
    virtual Ptr<IZylContactFactory> zylContactFactory() = 0;
    virtual Ptr<IZylContactGroupFactory> groupFactory() = 0;
    virtual Ptr<IContactFactory> contactFactory() = 0;
};

// The name the manager stands under in Qt signal and slot signatures.
using AccountManagerPtr = Ptr<IAccountManager>;
Q_DECLARE_METATYPE(AccountManagerPtr)
