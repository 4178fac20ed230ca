#pragma once

#include "initialize.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/protocol/protocolrecords.h>
#include <zyl/zylutils/ptrowner.h>

#include <QSet>
#include <QString>
#include <QVariant>

#include <unordered_map>
#include <vector>

namespace NKernel {

class CAccount;
class CAccountManager;
class CContact;
class CMessagePool;
class CZylAccount;
class CZylContactGroup;
class CZylCore;

// The account's contacts by id, held weakly: the one place the factories
// look for a contact the account already has.
class CAccountCache
{
public:
    CAccountCache();
    CAccountCache(CAccountCache const&) = delete;
    CAccountCache& operator=(CAccountCache const&) = delete;
    virtual ~CAccountCache();

    // An id already cached keeps its contact.
    void addContact(Ptr<CContact> const& a_contact, CContactId const& a_id);
    // Null when none is cached or it is dying.
    Ptr<CContact> contact(CContactId const& a_id);
    QSet<Ptr<CContact>> allContacts() const;
    // The same in a list, for a walk over them: at 100,000 contacts building
    // and freeing the set was most of a turn.
    std::vector<Ptr<CContact>> allContactsListed() const;

private:
    struct IdHash
    {
        size_t operator()(CContactId const& a_id) const { return qHash(a_id); }
    };

    // Hashed: each presence of a sign-on looks its contact up here, and
    // ordered uins cost a dozen string compares a look-up.
    mutable weak_map<CContactId, CContact, std::unordered_map<CContactId, CContact*, IdHash>> m_contacts;
};

// The lowest layer of a protocol account: its place in the object tree, its
// contacts, its protocol group ids and its contact cache.
class CAccountNode : public CSmartObjectEx<CZylAccount>, public CInitialize, public CopyLogger
{
public:
    CAccountNode(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount);
    ~CAccountNode() override;

    void init();

    // The whole account this node is part of.
    virtual Ptr<CAccount> _account() = 0;
    virtual Ptr<CAccount const> _account() const = 0;

    CAccountCache& _cache();
    QSet<Ptr<CContact>> _allContacts() const;
    std::vector<Ptr<CContact>> _allContactsList() const;
    // Null when gone.
    Ptr<CZylCore> _core() const;
    Ptr<CAccountManager> _accountManager() const;
    Ptr<CMessagePool> _messageManager() const;
    Ptr<CZylAccount> _zylAccount() const;
    bool isAttachedToZylAccount() const;

    // The attached contact of the uin, compared exactly; null when none.
    Ptr<CContact> contact(QString const& a_uin) const;
    void attachContact(Ptr<CContact> const& a_contact, QString const& a_uin);
    void detachContact(Ptr<CContact> const& a_contact);
    void detachAllContacts();

    void attachGroup(Ptr<CZylContactGroup> const& a_group, QVariant const& a_id);
    void detachGroup(QVariant const& a_id);
    // Keeps the null id's group.
    void detachAllGroups();
    Ptr<CZylContactGroup> group(QVariant const& a_id) const;
    // Every id must be mapped.
    QSet<Ptr<CZylContactGroup>> groups(QSet<CGroupId> const& a_ids) const;

    void onAttachedToZylAccount(Ptr<CZylAccount> const& a_zylAccount);
    void onDetachedFromZylAccount(Ptr<CZylAccount> const& a_zylAccount);

private:
    struct Links;

    auto_ref<Links> m_links;
    bool m_isAttached;
};

} // namespace NKernel
