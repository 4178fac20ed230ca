/*
 * Keeps a contact's links to its account, merged contact and user groups, with the rules for
 * changing them. addGroup(), removeGroup() and setGroups() skip edits that change nothing and
 * otherwise end in announceGroupsChanged(), which emits updateProperties and then tells the Zyl
 * account. The attach and detach callbacks for the merged contact must alternate, and like the
 * group edits they need an initialized node. addToIncoming() and softRemove() work on both the
 * groups and the merged contact.
 */
#include "contact/contactnode.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/weak.h>

#include <QUuid>

namespace NKernel {

// The account and groups are held strongly, the merged contact weakly, so _zylContact() can turn
// null without a detach callback.
struct CContactNode::Links
{
    Ptr<CAccount> account;
    CSmallSet<Ptr<CZylContactGroup>> groups;
    weak_link<CZylContact> zylContact;
};

CContactNode::CContactNode(Ptr<CAccount> const& a_account)
    : CopyLogger(a_account.get())
    , m_links(new Links { a_account, {}, {} })
    , m_isAttachedToAccount(false)
{
    setTag(L"object", QStringLiteral("contact"));
    if (a_account)
        setTag(L"account", a_account->uin());
}

CContactNode::~CContactNode() = default;

Ptr<CAccount> CContactNode::_account() const
{
    return m_links->account;
}

Ptr<CZylAccount> CContactNode::_zylAccount() const
{
    return m_links->account ? m_links->account->_zylAccount() : Ptr<CZylAccount>();
}

Ptr<CZylCore> CContactNode::_core() const
{
    return m_links->account ? m_links->account->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CContactNode::_accountManager() const
{
    return m_links->account ? m_links->account->_accountManager() : Ptr<CAccountManager>();
}

Ptr<CZylContact> CContactNode::_zylContact() const
{
    return *m_links->zylContact;
}

bool CContactNode::isAttachedToZylContact() const
{
    return bool(_zylContact());
}

// Separate from _account(), which is set from construction on: this turns true only in
// onAttachedToAccount().
bool CContactNode::isAttachedToAccount() const
{
    return m_isAttachedToAccount;
}

CSmallSet<Ptr<CZylContactGroup>> CContactNode::allGroups() const
{
    return m_links->groups;
}

void CContactNode::addGroup(Ptr<CZylContactGroup> const& a_group)
{
    assertInited();
    if (m_links->groups.contains(a_group))
        return;
    m_links->groups.insert(a_group);
    announceGroupsChanged();
}

void CContactNode::removeGroup(Ptr<CZylContactGroup> const& a_group)
{
    assertInited();
    if (!m_links->groups.remove(a_group))
        return;
    announceGroupsChanged();
}

// Replaces the whole set with one announcement: going from {A, B} to {B, C} signals once, where
// removeGroup() and addGroup() would signal twice.
void CContactNode::setGroups(CSmallSet<Ptr<CZylContactGroup>> const& a_groups)
{
    assertInited();
    if (m_links->groups == a_groups)
        return;
    m_links->groups = a_groups;
    announceGroupsChanged();
}

void CContactNode::addToIncoming()
{
    LOG_DEBUG << L"Добавить контакт " << _contact()->id().toStdWString() << L" в группу incoming если надо";
    if (!allGroups().isEmpty())
        return;
    LOG_TRACE << L"Контакт не содержится не в одной группе. Добавим его в incoming";
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    if (!zylAccount)
        return;
    // The group goes in first, so its announcement can go out while there is still no merged
    // contact.
    addGroup(zylAccount->_incomingGroup());
    if (_zylContact())
        return;
    LOG_TRACE << L"Контакт не имеет зыл контакта, значит надо создать ему зыл контакт";
    Ptr<CAccountManager> const manager = _accountManager();
    Ptr<CZylContact> const zylContact = manager->_zylContactFactory()->_create(zylAccount, QUuid());
    manager->_contactFactory()->_attache(_contact(), zylContact);
    manager->_zylContactFactory()->_attache(zylContact);
}

void CContactNode::softRemove()
{
    ZYL_ASSERT(allGroups().isEmpty());
    Ptr<CZylContact> const zylContact = _zylContact();
    // Read before detachContact(), which may change the merged contact's groups.
    CSmallSet<Ptr<CZylContactGroup>> const zylGroups
        = zylContact ? zylContact->allGroups() : CSmallSet<Ptr<CZylContactGroup>>();
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // {incoming} gives true; {incoming, A}, an empty set or a missing Zyl account gives false. The
    // size test comes first, so begin() is not dereferenced on an empty set.
    bool const onlyIncoming = zylGroups.size() == 1 && zylAccount && *zylGroups.begin() == zylAccount->_incomingGroup();
    if (zylContact)
        zylContact->detachContact(_contact(), true);
    // A contact with new messages whose merged contact was in A goes back to incoming, with a
    // fresh merged contact if the detach cleared the link. One shown only in incoming stays out;
    // adding it again would undo the removal.
    if (!onlyIncoming && _contact()->hasNewMessages())
        addToIncoming();
}

void CContactNode::onAttachedToAccount(CAccountNode*)
{
    LOG_TRACE << L"Присоединение контакта к аккунту";
    assertInited();
    m_isAttachedToAccount = true;
}

void CContactNode::onDetachedFromAccount(CAccountNode*)
{
    LOG_TRACE << L"Отсоединение контакта от аккунту";
    assertInited();
    m_isAttachedToAccount = false;
}

void CContactNode::onAttachedToZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Присоединение к зыл контакту " << (a_zylContact ? a_zylContact->id().toStdWString() : L"");
    assertInited();
    ZYL_ASSERT(a_zylContact && !_zylContact());
    m_links->zylContact = a_zylContact;
    emit updateProperties();
}

void CContactNode::onDetachedFromZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Отсоединение от зыл контакта " << (a_zylContact ? a_zylContact->id().toStdWString() : L"");
    assertInited();
    ZYL_ASSERT(a_zylContact && _zylContact() == a_zylContact);
    m_links->zylContact = nullptr;
    ZYL_ASSERT(!_zylContact());
    emit updateProperties();
}

// The source must be present and the target absent: {A, B} with A to C gives {B, C}, while A to A
// or A to B trips an assertion. Only updateProperties is emitted, without a list change.
void CContactNode::changeGroup(Ptr<CZylContactGroup> const& a_from, Ptr<CZylContactGroup> const& a_to)
{
    assertInited();
    ZYL_ASSERT(m_links->groups.contains(a_from));
    ZYL_ASSERT(!m_links->groups.contains(a_to));
    m_links->groups.remove(a_from);
    m_links->groups.insert(a_to);
    emit updateProperties();
}

void CContactNode::_setZylContact(Ptr<CZylContact> const& a_zylContact)
{
    m_links->zylContact = a_zylContact;
}

void CContactNode::announceGroupsChanged()
{
    emit updateProperties();
    // A node not part of a whole contact (amid its construction or end)
    // tells a change of anything.
    IZylAccount::ListChange change;
    // IContact is no base of the node and joins it only in CContact, so the cast has to be
    // dynamic.
    if (IContact* const contact = dynamic_cast<IContact*>(this))
        change = { IZylAccount::ListChange::Items, nullptr, contact, true };
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange(change, false);
}

} // namespace NKernel
