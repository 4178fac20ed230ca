#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/iaccountbase.h>
#include <zyl/kernel/italker.h>
#include <zyl/protocol/iaccountsettings.h>
#include <zyl/protocol/protocolrecords.h>

#include <QMetaType>
#include <QPair>
#include <QString>

class IContact;
class IProtocol;
class IZylAccount;

// The account uin with the protocol text.
using AccountTalker = QPair<AccountUin, Protocol>;

// One of the user's protocol accounts: one uin on one network. Its id() is
// the network, "://" and the uin.
class IAccount : public virtual ITalker, public virtual IAccountBase, public virtual IAccountSettings
{
public:
    // Over a copy of the account's contacts taken at the call.
    virtual Ptr<IIterator<IContact>> contactsIterator() = 0;
    virtual Ptr<IConstIterator<IContact>> contactsIterator() const = 0;
    // The protocol of the plug-in, null for a template account.
    virtual IProtocol* protocol() = 0;
    virtual Ptr<IZylAccount> zylAccount() = 0;
    virtual Ptr<IZylAccount const> zylAccount() const = 0;
    virtual bool isContactListLoaded() const = 0;
    virtual QString password() const = 0;
    virtual void setPassword(QString const& a_password) = 0;
    // The account keeps the status until told otherwise.
    virtual Ptr<defer::defer_base> setStatus(ContactStatus const& a_status) = 0;
    // One attempt at the status, which is not kept.
    virtual Ptr<defer::defer_base> tryStatus(ContactStatus const& a_status) = 0;
    // The account follows its Zyl account's status again.
    virtual Ptr<defer::defer_base> syncStatus() = 0;
    virtual AccountBuddy abuddy() const = 0;
    virtual AccountTalker atalker() const = 0;
    virtual void sendZylServerAuthorizeRequest(Uin const& a_uin) = 0;
};

// The name the account stands under in Qt signal and slot signatures.
using AccountPtr = Ptr<IAccount>;
Q_DECLARE_METATYPE(AccountPtr)
