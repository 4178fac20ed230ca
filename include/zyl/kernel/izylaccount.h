#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/iaccountbase.h>
#include <zyl/kernel/izyltalker.h>
#include <zyl/protocol/protocolrecords.h>

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>

class IAccount;
class IAccountManager;
class IContact;
class ISearchResults;
class ITalker;
class IZylContact;
class IZylContactGroup;

// An aggregate account of the kernel: the user's identity over the protocol
// accounts. The slot order is the one the plug-ins were built against.
class IZylAccount : public virtual IZylTalker, public virtual IAccountBase
{
public:
    virtual Ptr<IAccountManager> accountManager() = 0;
    virtual Ptr<IZylContactGroup> group(QString const& a_caption) = 0;
    virtual Ptr<IZylContactGroup> group(QString const& a_caption) const = 0;
    virtual Ptr<IZylContactGroup> nullGroup() = 0;
    virtual Ptr<IZylContactGroup> nullGroup() const = 0;
    virtual Ptr<IZylContactGroup> incomGroup() = 0;
    virtual Ptr<IZylContactGroup> incomGroup() const = 0;
    virtual Ptr<IZylContactGroup> defaultGroup() = 0;
    virtual Ptr<IZylContactGroup> defaultGroup() const = 0;
    virtual Ptr<IIterator<IZylContactGroup>> groupsIterator(bool a_withInternal) = 0;
    virtual Ptr<IConstIterator<IZylContactGroup>> groupsIterator(bool a_withInternal) const = 0;
    virtual Ptr<IAccount> account(AccountBuddy const& a_buddy) = 0;
    virtual Ptr<IAccount> account(AccountBuddy const& a_buddy) const = 0;
    virtual Ptr<IIterator<IAccount>> accountsIterator() = 0;
    virtual Ptr<IConstIterator<IAccount>> accountsIterator() const = 0;
    virtual Ptr<IIterator<IZylContact>> zylContacts() = 0;
    virtual Ptr<IConstIterator<IZylContact>> zylContacts() const = 0;
    virtual Ptr<ISearchResults> search(QString const& a_text) = 0;
    virtual Ptr<ISearchResults> search(QHash<QString, QVariant> const& a_fields) = 0;
    virtual Ptr<IZylContactGroup> createNewGroup(QString const& a_caption) = 0;
    virtual void setStatus(ContactStatus const& a_status) = 0;
    virtual void setXStatus(int a_icon, QString const& a_header, QString const& a_text) = 0;
    virtual ContactStatus targetStatus() const = 0;
    virtual int targetXStatusIcon() const = 0;
    virtual QString targetXStatusText() const = 0;
    virtual QString targetXStatusHeader() const = 0;
    virtual Ptr<defer::defer_base> connect() = 0;
    virtual Ptr<defer::defer_base> disconnect() = 0;
    virtual int xStatusIcon() const = 0;
    virtual QString xStatusText() const = 0;
    virtual QString xStatusHeader() const = 0;
    // The account's folder inside the per-user folder, ending with a
    // separator; made, with missing parents, when it does not exist.
    virtual QString storagePath() const = 0;
    // The talker of an address, reached through the protocol account of the
    // second address when the talker is not one of the accounts.
    virtual Ptr<ITalker> talker(Buddy const& a_talker, Buddy const& a_account) = 0;
    virtual QString profile() const = 0;
    virtual void setProfile(QString const& a_profile) = 0;
    virtual Ptr<IAccount> accountById(QString const& a_id) = 0;
    virtual Ptr<IZylContactGroup> groupById(QString const& a_id) = 0;
    virtual Ptr<IZylContact> zylContactById(QString const& a_id) = 0;
    virtual Ptr<IContact> contactById(QString const& a_id) = 0;
    // Finishes at once the list's work left to the next turns (a renamed
    // group's contacts, a list just in still to be placed): a save or a copy
    // of the list taken next holds only whole states.
    virtual void finishSlicedWork() = 0;

    // What the change that contactListDataChanged() or
    // contactListLinkChanged() tells touches of the Zyl contacts and the
    // contacts a file stores of them, read while the signal is delivered:
    // anything, none of them, or only the parts of the one Zyl contact and
    // the one contact named (either may be null).
    struct ListChange
    {
        enum Scope
        {
            Anything,
            NoItem,
            Items,
        };
        Scope scope = Anything;
        IZylContact* zylContact = nullptr;
        IContact* contact = nullptr;
        // Of a change naming a contact alone: only its groups changed, which
        // no part of its Zyl contact holds.
        bool contactGroupsAlone = false;
    };
    virtual ListChange listChange() const = 0;
};

// The name the account stands under in Qt signal and slot signatures.
using ZylAccountPtr = Ptr<IZylAccount>;
Q_DECLARE_METATYPE(ZylAccountPtr)
