/*
 * Keeps the protocol accounts, contacts and groups that belong to one Zyl account and tells the
 * rest of the program when one is linked or unlinked. Attaching puts the object into its set,
 * tells the object, then calls the virtual sign method; detaching takes the same steps in reverse,
 * and both end with updateChildren(). Unless overridden, the sign methods lead through
 * emitLinkChanged() to the whole Zyl account. The id maps are separate from the sets: attaching
 * doesn't fill them and detaching doesn't empty them. init() must have run before ordinary objects
 * are attached, as it makes the special groups and satisfies assertInited().
 */
#include "zylaccount/zylaccountnode.h"

#include "account.h"
#include "accountmanager.h"
#include "avatarsrepository.h"
#include "contact.h"
#include "factory/zylcontactgroupfactory.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>

#include <QCoreApplication>
#include <QMultiHash>

#include <unordered_map>

namespace NKernel {

namespace {

// Lets std::unordered_map hash QString keys with Qt's qHash(). Equality is still QString's own, so
// ids that differ only in case are different keys.
struct TextHash
{
    size_t operator()(QString const& a_text) const { return qHash(a_text); }
};

} // namespace

struct CZylAccountNode::Links
{
    // The repository gets the node while its base part is still being built, so its constructor
    // must not call _zylAccount(), which is pure virtual at that point.
    explicit Links(CZylAccountNode* a_node)
        : avatars(std::make_shared<CAvatarsRepository>(a_node))
    {
    }

    // The sets hold Ptr and so keep their members alive, while the weak maps below don't: an id
    // entry alone won't save an object that has left its set.
    QSet<Ptr<CAccount>> accounts;
    QSet<Ptr<CZylContact>> zylContacts;
    CActionManager actionManager;
    QSet<Ptr<CZylContactGroup>> groups;
    // The groups by caption: a sign-on asks for each group of its list,
    // and a walk over 1,000 groups each time held its turn for 100 ms.
    QMultiHash<QString, Ptr<CZylContactGroup>> groupsByCaption;
    // A superset of groups: attachGroup() puts ordinary groups into both sets and internal ones
    // only here.
    QSet<Ptr<CZylContactGroup>> groupsWithInternal;
    Ptr<CZylContactGroup> incomingGroup;
    Ptr<CZylContactGroup> ignoredGroup;
    Ptr<CZylContactGroup> invisibleGroup;
    Ptr<CZylContactGroup> nullGroup;
    weak_map<QString, CAccount> accountsById;
    weak_map<QString, CZylContactGroup> groupsById;
    // Hashed: a profile's load looks up a Zyl contact for each contact and
    // each property item, and ordered ids cost a dozen string compares a
    // look-up.
    weak_map<QString, CZylContact, std::unordered_map<QString, CZylContact*, TextHash>> zylContactsById;
    weak_map<QString, CContact, std::unordered_map<QString, CContact*, TextHash>> contactsById;
    CZylAccountCache cache;
    std::shared_ptr<CAvatarsRepository> avatars;
};

CZylAccountCache::CZylAccountCache() = default;

CZylAccountCache::~CZylAccountCache() = default;

CZylAccountNode::CZylAccountNode(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
    , m_links(new Links(this))
{
    tags()->set_tag(L"object", L"zyl account");
}

// Defaulted here, where Links is a complete type; the header only declares it.
CZylAccountNode::~CZylAccountNode() = default;

Ptr<CAccountManager> CZylAccountNode::_accountManager() const
{
    return typedParent();
}

// Null once the account manager is gone, so callers have to check the result.
Ptr<CZylCore> CZylAccountNode::_core() const
{
    Ptr<CAccountManager> const manager = _accountManager();
    return manager ? manager->_core() : Ptr<CZylCore>();
}

// Points into Links, so the pointer must not be kept longer than the node.
CZylAccountCache* CZylAccountNode::_cache() const
{
    return &m_links->cache;
}

std::shared_ptr<CAvatarsRepository> CZylAccountNode::_avatars() const
{
    return m_links->avatars;
}

CActionManager* CZylAccountNode::_actionManager()
{
    return &m_links->actionManager;
}

// Without a Zyl account the change is dropped silently. The flag true picks the link signal over
// the data signal.
void CZylAccountNode::emitLinkChanged(IZylAccount::ListChange const& a_change)
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange(a_change, true);
}

void CZylAccountCache::addAccount(Ptr<CAccount> const& a_account, AccountBuddy const& a_buddy)
{
    m_accounts.insert(a_buddy, a_account);
}

void CZylAccountCache::addTemplateAccount(Ptr<CAccount> const& a_account, Protocol const& a_protocol)
{
    m_templateAccounts.insert(a_protocol, a_account);
}

void CZylAccountCache::addZylContact(Ptr<CZylContact> const& a_zylContact, QUuid const& a_uuid)
{
    m_zylContacts.insert(a_uuid, a_zylContact);
}

// m_accounts is mutable, so this const getter may use the map's operator[] even where that is a
// non-const call.
Ptr<CAccount> CZylAccountCache::getAccount(AccountBuddy const& a_buddy) const
{
    return m_accounts[a_buddy];
}

Ptr<CAccount> CZylAccountCache::getTemplateAccount(Protocol const& a_protocol) const
{
    return m_templateAccounts[a_protocol];
}

Ptr<CZylContact> CZylAccountCache::getZylContact(QUuid const& a_uuid)
{
    return m_zylContacts[a_uuid];
}

// Needs a living account manager, whose factory makes the groups.
void CZylAccountNode::init()
{
    Scope const scope(*this);
    Ptr<CZylContactGroupFactory> const factory = _accountManager()->_groupFactory();
    struct Special
    {
        QString caption;
        // A pointer to a member of Links, so that one loop can fill a different field for each row
        // of the table.
        Ptr<CZylContactGroup> Links::*slot;
    };
    Special const specials[] = {
        { QCoreApplication::translate("_CSmartObjectEx", "Входящие"), &Links::incomingGroup },
        { QCoreApplication::translate("_CSmartObjectEx", "Контакты без группы"), &Links::nullGroup },
        { QStringLiteral("INVISIBLE"), &Links::invisibleGroup },
    };
    for (Special const& special : specials) {
        Ptr<CZylContactGroup> const group = factory->_create(special.caption, _zylAccount(), QString());
        // The slot is filled before attachGroup() announces the group, so a listener that calls,
        // say, _nullGroup() during the announcement already gets it.
        m_links.get()->*special.slot = group;
        attachGroup(group, true);
    }
}

// An account that comes or goes may take its contacts with it.
void CZylAccountNode::signAccountProperiesChanged(Ptr<CAccount> const&)
{
    emitLinkChanged({});
}

// detachAccount() calls this before the removal, so a listener still finds the account in
// allAccounts().
void CZylAccountNode::unsignAccountProperiesChanged(Ptr<CAccount> const&)
{
    emitLinkChanged({});
}

// A group comes before its contacts and goes after them, each of which
// tells its own change.
void CZylAccountNode::signGroupProperiesChanged(Ptr<CZylContactGroup> const&)
{
    emitLinkChanged({ IZylAccount::ListChange::NoItem });
}

void CZylAccountNode::unsignGroupProperiesChanged(Ptr<CZylContactGroup> const&)
{
    emitLinkChanged({ IZylAccount::ListChange::NoItem });
}

// The change carries a bare pointer. The caller's Ptr keeps the contact alive during the
// announcement, but a listener must not store the pointer for later.
void CZylAccountNode::signZylContactProperiesChanged(Ptr<CZylContact> const& a_zylContact)
{
    emitLinkChanged({ IZylAccount::ListChange::Items, a_zylContact.get(), nullptr });
}

void CZylAccountNode::unsignZylContactProperiesChanged(Ptr<CZylContact> const& a_zylContact)
{
    emitLinkChanged({ IZylAccount::ListChange::Items, a_zylContact.get(), nullptr });
}

Ptr<CZylContactGroup> CZylAccountNode::_incomingGroup() const
{
    return m_links->incomingGroup;
}

Ptr<CZylContactGroup> CZylAccountNode::_nullGroup() const
{
    return m_links->nullGroup;
}

Ptr<CZylContactGroup> CZylAccountNode::_invisibleGroup() const
{
    return m_links->invisibleGroup;
}

Ptr<CZylContactGroup> CZylAccountNode::_ignoredGroup() const
{
    return m_links->ignoredGroup;
}

// The account is in the set before it is told and before the change is announced, so code reached
// from either call can already look it up.
void CZylAccountNode::attachAccount(Ptr<CAccount> const& a_account)
{
    LOG_TRACE << L"Присоединить аккаунт " << a_account->id().toStdWString();
    assertInited();
    m_links->accounts.insert(a_account);
    a_account->onAttachedToZylAccount(_zylAccount());
    signAccountProperiesChanged(a_account);
    emit updateChildren();
}

void CZylAccountNode::detachAccount(Ptr<CAccount> const& a_account)
{
    LOG_TRACE << L"Отсоединить аккаунт " << a_account->id().toStdWString();
    assertInited();
    // Announced first, while the account is still linked; the set drops its Ptr only after the
    // account has been told.
    unsignAccountProperiesChanged(a_account);
    a_account->onDetachedFromZylAccount(_zylAccount());
    m_links->accounts.remove(a_account);
    emit updateChildren();
}

void CZylAccountNode::attachZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Присоединение зыл контакт " << a_zylContact->id().toStdWString();
    assertInited();
    m_links->zylContacts.insert(a_zylContact);
    a_zylContact->onAttachedToZylAccount(_this_ptr(this));
    signZylContactProperiesChanged(a_zylContact);
    emit updateChildren();
}

void CZylAccountNode::detachZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Отсоединение зыл контакта " << a_zylContact->id().toStdWString();
    assertInited();
    // As with accounts, listeners hear of the change while the contact is still in
    // allZylContacts().
    unsignZylContactProperiesChanged(a_zylContact);
    a_zylContact->onDetachedFromZylAccount(_this_ptr(this));
    m_links->zylContacts.remove(a_zylContact);
    emit updateChildren();
}

void CZylAccountNode::attachGroup(Ptr<CZylContactGroup> const& a_group, bool a_internal)
{
    LOG_TRACE << L"Присеодинение группы " << a_group->id().toStdWString();
    // init() attaches the special groups through the internal case while it is still running, so
    // only ordinary groups are checked for initialization. Internal groups also stay out of the
    // caption index, so _group() doesn't find them.
    if (!a_internal) {
        assertInited();
        // A QMultiHash would keep a second equal entry where the set keeps one, so a group
        // attached twice must be indexed only once.
        if (!m_links->groups.contains(a_group))
            m_links->groupsByCaption.insert(a_group->caption(), a_group);
        m_links->groups.insert(a_group);
    }
    m_links->groupsWithInternal.insert(a_group);
    a_group->onAttachedToZylAccount(_zylAccount());
    signGroupProperiesChanged(a_group);
    emit updateChildren();
}

void CZylAccountNode::detachGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_TRACE << L"Отсоединение группы " << a_group->id().toStdWString();
    assertInited();
    unsignGroupProperiesChanged(a_group);
    a_group->onDetachedFromZylAccount(_zylAccount());
    // False for an internal group, which was never indexed. Removing by caption and group together
    // leaves another group with the same caption in the index.
    if (m_links->groups.remove(a_group))
        m_links->groupsByCaption.remove(a_group->caption(), a_group);
    m_links->groupsWithInternal.remove(a_group);
    emit updateChildren();
}

// Only makes the account findable by _accountById(); it doesn't attach it. In the same way,
// _account() by id walks the attached accounts and ignores this map.
void CZylAccountNode::_cacheAccountById(QString const& a_id, Ptr<CAccount> const& a_account)
{
    m_links->accountsById.insert(a_id, a_account);
}

void CZylAccountNode::_cacheContactById(QString const& a_id, Ptr<CContact> const& a_contact)
{
    m_links->contactsById.insert(a_id, a_contact);
}

void CZylAccountNode::_cacheZylContactById(QString const& a_id, Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Кэшируем zyl contact " << a_id.toStdWString();
    m_links->zylContactsById.insert(a_id, a_zylContact);
}

void CZylAccountNode::_cacheGroupById(QString const&, Ptr<CZylContactGroup> const&)
{
    // Groups are found by caption.
}

Ptr<CAccount> CZylAccountNode::_accountById(QString const& a_id)
{
    return m_links->accountsById[a_id];
}

Ptr<CContact> CZylAccountNode::_contactById(QString const& a_id)
{
    return m_links->contactsById[a_id];
}

Ptr<CZylContact> CZylAccountNode::_zylContactById(QString const& a_id)
{
    return m_links->zylContactsById[a_id];
}

// The id is taken as a caption and must match it exactly, including case.
Ptr<CZylContactGroup> CZylAccountNode::_groupById(QString const& a_id)
{
    return _group(a_id, Qt::CaseSensitive);
}

Ptr<CAccount> CZylAccountNode::_account(QString const& a_id) const
{
    for (Ptr<CAccount> const& account : m_links->accounts) {
        if (account->id() == a_id)
            return account;
    }
    return {};
}

Ptr<CAccount> CZylAccountNode::_account(AccountUin const& a_uin, Network const& a_network) const
{
    // Walks a copy of the set, which is cheap because Qt shares the data, so the loop stays valid
    // even if the set changes meanwhile.
    for (Ptr<CAccount> const& account : QSet<Ptr<CAccount>>(m_links->accounts)) {
        if (account->_uin() == a_uin.text() && account->network() == a_network)
            return account;
    }
    return {};
}

// Searches only attached contacts, one by one, and doesn't consult the uuid map of
// CZylAccountCache. Null when none matches.
Ptr<CZylContact> CZylAccountNode::_zylContact(QUuid const& a_uuid)
{
    assertInited();
    for (Ptr<CZylContact> const& zylContact : QSet<Ptr<CZylContact>>(m_links->zylContacts)) {
        if (zylContact->uuid() == a_uuid)
            return zylContact;
    }
    return {};
}

// With groups "Work" and "work", a case-sensitive search for "work" finds only the second, by
// hash. A case-insensitive search for "WORK" walks the set and returns whichever comes first, and
// a QSet has no fixed order. If several groups share the exact caption, the hash gives the one
// inserted last. Null when nothing matches.
Ptr<CZylContactGroup> CZylAccountNode::_group(QString const& a_caption, Qt::CaseSensitivity a_sensitivity) const
{
    LOG_TRACE << L"Поиск группы с заголовком " << a_caption.toStdWString()
              << (a_sensitivity == Qt::CaseSensitive ? L"С учетом регистра" : L"без учета регистра");
    if (a_sensitivity == Qt::CaseSensitive)
        return m_links->groupsByCaption.value(a_caption);
    for (Ptr<CZylContactGroup> const& group : m_links->groups) {
        if (group->caption().compare(a_caption, a_sensitivity) == 0)
            return group;
    }
    return {};
}

// Returns a snapshot, so a caller may attach or detach accounts while looping over the result.
QSet<Ptr<CAccount>> CZylAccountNode::allAccounts() const
{
    return m_links->accounts;
}

QSet<Ptr<CZylContact>> CZylAccountNode::allZylContacts() const
{
    return m_links->zylContacts;
}

QSet<Ptr<CZylContactGroup>> CZylAccountNode::allZylGroups() const
{
    return m_links->groups;
}

QSet<Ptr<CZylContactGroup>> CZylAccountNode::allZylGroupsWithInternal() const
{
    return m_links->groupsWithInternal;
}

void CZylAccountNode::forAllAccounts(std::function<void(Ptr<CAccount>)> const& a_function) const
{
    assertInited();
    for (Ptr<CAccount> const& account : m_links->accounts)
        a_function(account);
}

void CZylAccountNode::forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const& a_function) const
{
    assertInited();
    for (Ptr<CZylContactGroup> const& group : m_links->groups)
        a_function(group);
}

void CZylAccountNode::forAllZylContacts(std::function<void(Ptr<CZylContact>)> const& a_function) const
{
    assertInited();
    // The copy lets the function attach or detach contacts. If the call for the first of three
    // contacts detaches the second, the second is still visited; a contact attached meanwhile is
    // not.
    QSet<Ptr<CZylContact>> const zylContacts = m_links->zylContacts;
    for (Ptr<CZylContact> const& zylContact : zylContacts)
        a_function(zylContact);
}

} // namespace NKernel
