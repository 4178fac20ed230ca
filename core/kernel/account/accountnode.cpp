/*
 * Holds an account's contacts and groups and its links to the core and the Zyl account. Contacts
 * are kept twice: the cache knows them by id, while contactsHash holds those attached to the list.
 * Attaching and detaching change the hash and leave the cache alone. init() stores the null group
 * under the default id, and detachAllGroups() relies on finding it there. Having a link to a Zyl
 * account and being attached to it are separate states.
 */
#include "account/accountnode.h"

#include "accountmanager.h"
#include "contact.h"
#include "kernellog.h"
#include "messagepool/messagepool.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>

#include <QHash>

#include <algorithm>

namespace NKernel {

namespace {

// attachGroup() and detachGroup() demand an id that passes this check. init() stores the null
// group under a default CGroupId without it.
bool groupIdIsValid(QVariant const& a_id)
{
    return CGroupId(a_id).isValid();
}

} // namespace

struct CAccountNode::Links
{
    CAccountCache cache;
    // These are strong references, so an attached contact lives at least as long as its entry. The
    // cache can yield null for a contact that is going away.
    QHash<CContactId, Ptr<CContact>> contactsHash;
    weak_link<CZylCore> core;
    weak_link<CZylAccount> zylAccount;
    QHash<CGroupId, Ptr<CZylContactGroup>> groupsHash;
};

CAccountCache::CAccountCache() = default;

CAccountCache::~CAccountCache() = default;

CAccountNode::CAccountNode(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , CopyLogger(a_core.get())
    , m_links(new Links)
    , m_isAttached(false)
{
    m_links->core = a_core;
    // The link alone does not attach the account: m_isAttached stays false until
    // onAttachedToZylAccount().
    m_links->zylAccount = a_zylAccount;
    tags()->set_tag(L"object", L"account");
}

CAccountNode::~CAccountNode() = default;

CAccountCache& CAccountNode::_cache()
{
    return m_links->cache;
}

Ptr<CZylCore> CAccountNode::_core() const
{
    // May be null, since the link does not keep the core alive. The getters below test it and
    // return null in turn.
    return *m_links->core;
}

Ptr<CAccountManager> CAccountNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

Ptr<CMessagePool> CAccountNode::_messageManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_messagePool() : Ptr<CMessagePool>();
}

Ptr<CZylAccount> CAccountNode::_zylAccount() const
{
    return *m_links->zylAccount;
}

bool CAccountNode::isAttachedToZylAccount() const
{
    return m_isAttached;
}

void CAccountCache::addContact(Ptr<CContact> const& a_contact, CContactId const& a_id)
{
    LOG_DEBUG << L"Кэшировение контакта " << a_contact->uin().toStdWString() << L" с ключем "
              << a_id.text().toStdWString();
    m_contacts.insert(a_id, a_contact);
}

Ptr<CContact> CAccountCache::contact(CContactId const& a_id)
{
    LOG_DEBUG << L"Запрос контакт с ключем " << a_id.text().toStdWString();
    return m_contacts[a_id];
}

// Being a set, the result has a contact once even if it is cached under two ids.
// allContactsListed() does not merge repeats.
QSet<Ptr<CContact>> CAccountCache::allContacts() const
{
    QSet<Ptr<CContact>> contacts;
    for (auto it = m_contacts.begin(); it.isValid(); it.next()) {
        if (Ptr<CContact> const contact = it.value())
            contacts.insert(contact);
    }
    return contacts;
}

std::vector<Ptr<CContact>> CAccountCache::allContactsListed() const
{
    std::vector<Ptr<CContact>> contacts = m_contacts.snapshot();
    // A dying contact comes as null.
    contacts.erase(std::remove(contacts.begin(), contacts.end(), nullptr), contacts.end());
    return contacts;
}

void CAccountNode::init()
{
    Scope const scope(*this);
    LOG_INFO << L"init account node";
    LOG_TRACE << L"Добавим группу для контактов без групп";
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // Stores a null pointer if the Zyl account is already gone, so group() with a default id may
    // return null.
    m_links->groupsHash.insert(CGroupId(), zylAccount ? zylAccount->_nullGroup() : Ptr<CZylContactGroup>());
    LOG_TRACE << L"init account node завершен";
}

QSet<Ptr<CContact>> CAccountNode::_allContacts() const
{
    return m_links->cache.allContacts();
}

std::vector<Ptr<CContact>> CAccountNode::_allContactsList() const
{
    return m_links->cache.allContactsListed();
}

Ptr<CContact> CAccountNode::contact(QString const& a_uin) const
{
    LOG_TRACE << L"Получить контакт по его uin " << a_uin.toStdWString();
    // An unknown uin gives null and adds no entry, as value() does not insert. A contact that is
    // cached but not attached is not found here.
    return m_links->contactsHash.value(CContactId(a_uin));
}

void CAccountNode::attachContact(Ptr<CContact> const& a_contact, QString const& a_uin)
{
    LOG_TRACE << L"Присоединить контакт, которого ранее не было, с uin " << a_uin.toStdWString();
    // QHash::insert() would replace the earlier contact, which would never get its
    // onDetachedFromAccount() call.
    if (m_links->contactsHash.contains(CContactId(a_uin)))
        ZYL_ASSERT_FAIL("!m_links->contactsHash.contains(a_uin)");
    m_links->contactsHash.insert(CContactId(a_uin), a_contact);
    // Called after the insert, so the contact can already be looked up by its uin during the
    // callback.
    a_contact->onAttachedToAccount(this);
}

void CAccountNode::detachContact(Ptr<CContact> const& a_contact)
{
    LOG_TRACE << L"Отсоединить контакт, который находится в КЛ, по uin " << a_contact->uin().toStdWString();
    // The key comes from the contact's present uin, so it must match the uin given to
    // attachContact(), or the entry stays behind.
    m_links->contactsHash.remove(CContactId(a_contact->uin()));
    a_contact->onDetachedFromAccount(this);
}

void CAccountNode::detachAllContacts()
{
    LOG_TRACE << L"Отсоединить все контакты аккаунта";
    // values() returns a separate list, which lets detachContact() remove entries from the hash
    // while the loop runs.
    for (Ptr<CContact> const& c : m_links->contactsHash.values()) {
        ZYL_ASSERT(c->isAttachedToAccount());
        detachContact(c);
    }
}

void CAccountNode::attachGroup(Ptr<CZylContactGroup> const& a_group, QVariant const& a_id)
{
    LOG_TRACE << L"Присоединить группу, которой ранее не было, с id " << a_id;
    ZYL_ASSERT(groupIdIsValid(a_id));
    if (m_links->groupsHash.contains(CGroupId(a_id)))
        ZYL_ASSERT_FAIL("!m_links->groupsHash.contains(a_id)");
    m_links->groupsHash.insert(CGroupId(a_id), a_group);
}

void CAccountNode::detachGroup(QVariant const& a_id)
{
    LOG_TRACE << L"Отсоединить группу, которая уже есть, по id " << a_id;
    ZYL_ASSERT(groupIdIsValid(a_id));
    if (!m_links->groupsHash.contains(CGroupId(a_id)))
        ZYL_ASSERT_FAIL("m_links->groupsHash.contains(a_id)");
    m_links->groupsHash.remove(CGroupId(a_id));
}

void CAccountNode::detachAllGroups()
{
    LOG_TRACE << L"Отсоединить все протокольные группы аккаунта";
    // Set aside before the clear and put back after it, because contacts without a group still
    // need it. A table with the null group and ids 5 and 7 ends with the null group alone.
    Ptr<CZylContactGroup> const nullGroup = m_links->groupsHash.value(CGroupId());
    m_links->groupsHash.clear();
    m_links->groupsHash.insert(CGroupId(), nullGroup);
}

Ptr<CZylContactGroup> CAccountNode::group(QVariant const& a_id) const
{
    LOG_TRACE << L"Получить группу по ее id " << a_id;
    return m_links->groupsHash.value(CGroupId(a_id));
}

QSet<Ptr<CZylContactGroup>> CAccountNode::groups(QSet<CGroupId> const& a_ids) const
{
    LOG_TRACE << L"Получить множество групп с идентификаторами " << a_ids;
    QSet<Ptr<CZylContactGroup>> groups;
    for (CGroupId const& id : a_ids) {
        Ptr<CZylContactGroup> const group = m_links->groupsHash.value(id);
        // Each id must already be attached. Two ids of one group give a single element, so the
        // result can be smaller than the input.
        ZYL_ASSERT(group);
        groups.insert(group);
    }
    return groups;
}

void CAccountNode::onAttachedToZylAccount(Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_TRACE << L"Присоединение к зыл аккаунту " << (a_zylAccount ? a_zylAccount->id().toStdWString() : L"");
    ZYL_ASSERT(a_zylAccount);
    // An empty link adopts the given account. A link to A accepts A again, but B fails this
    // assertion.
    ZYL_ASSERT(!_zylAccount() || a_zylAccount == _zylAccount());
    ZYL_ASSERT(!m_isAttached);
    if (!_zylAccount())
        m_links->zylAccount = a_zylAccount;
    m_isAttached = true;
    ZYL_ASSERT(a_zylAccount == _zylAccount());
}

void CAccountNode::onDetachedFromZylAccount(Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_TRACE << L"Отсоединение от зыл аккаунта";
    ZYL_ASSERT(a_zylAccount == _zylAccount());
    ZYL_ASSERT(m_isAttached);
    // Just the flag is cleared. The link stays, so _zylAccount() can still answer after detaching,
    // and the same Zyl account can be attached again.
    m_isAttached = false;
}

} // namespace NKernel
