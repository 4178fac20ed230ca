/*
 * Keeps a group's member contacts and its attached flag, and finds the core and the account
 * manager by walking up from the parent account. Membership changes arrive through the contact
 * notifications, which alter the weak set, run the property hooks and emit updateChildren. Readers
 * work on copies of the set, so a callback may attach or detach contacts during a walk.
 */
#include "zylgroup/zylgroupnode.h"

#include "accountmanager.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/weak.h>

namespace NKernel {

struct CZylGroupNode::Links
{
    weak_set<CZylContact> zylContacts;
};

CZylGroupNode::CZylGroupNode(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , m_links(new Links)
    , m_isAttachedToZylAccount(false)
{
    ZYL_ASSERT(a_zylAccount);
}

// Defaulted here because the header only declares Links, and destroying m_links needs the complete
// type.
CZylGroupNode::~CZylGroupNode() = default;

Ptr<CZylAccount> CZylGroupNode::_zylAccount() const
{
    return typedParent();
}

Ptr<CZylCore> CZylGroupNode::_core() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    // A lost account gives a null core, and _accountManager() passes that null on in turn, so
    // callers must test the result.
    return zylAccount ? zylAccount->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CZylGroupNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

bool CZylGroupNode::isAttachedToZylAccount() const
{
    return m_isAttachedToZylAccount;
}

// Runs once the contact is in the set; whatever an override connects here it must undo in
// unsignZylContactPropertiesChanged().
void CZylGroupNode::signZylContactPropertiesChanged(Ptr<CZylContact> const&)
{
    // No group watches its members.
}

void CZylGroupNode::unsignZylContactPropertiesChanged(Ptr<CZylContact> const&)
{
    // No group watches its members.
}

std::vector<Ptr<CZylContact>> CZylGroupNode::zylContactsSnapshot() const
{
    return m_links->zylContacts.snapshot();
}

QSet<Ptr<CZylContact>> CZylGroupNode::allZylContacts() const
{
    std::vector<Ptr<CZylContact>> const members = zylContactsSnapshot();
    QSet<Ptr<CZylContact>> snapshot;
    snapshot.reserve(int(members.size()));
    for (Ptr<CZylContact> const& member : members)
        snapshot.insert(member);
    return snapshot;
}

void CZylGroupNode::forAllZylContact(std::function<void(Ptr<CZylContact>)> const& a_function) const
{
    for (Ptr<CZylContact> const& zylContact : allZylContacts())
        a_function(zylContact);
}

void CZylGroupNode::onAttachedToZylAccount(Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_TRACE << L"Уведомление: группа был присоединена к зыл аккаунту " << a_zylAccount->id().toStdWString();
    ZYL_ASSERT(a_zylAccount == _zylAccount());
    // Attaching and detaching must alternate: a second attach without a detach between them trips
    // this assert.
    ZYL_ASSERT(!m_isAttachedToZylAccount);
    m_isAttachedToZylAccount = true;
}

void CZylGroupNode::onDetachedFromZylAccount(Ptr<CZylAccount> const& a_zylAccount)
{
    LOG_TRACE << L"Уведомление: группа был отсоединена к зыл аккаунту " << a_zylAccount->id().toStdWString();
    ZYL_ASSERT(m_isAttachedToZylAccount);
    ZYL_ASSERT(a_zylAccount == _zylAccount());
    m_isAttachedToZylAccount = false;
}

void CZylGroupNode::onAttachedToZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Уведомление: группа была присоединена к зыл контакту "
              << (a_zylContact ? a_zylContact->id().toStdWString() : std::wstring());
    m_links->zylContacts.insert(a_zylContact);
    signZylContactPropertiesChanged(a_zylContact);
    emit updateChildren();
}

void CZylGroupNode::onDetachedFromZylContact(Ptr<CZylContact> const& a_zylContact)
{
    LOG_TRACE << L"Уведомление: группа была отсоединена от зыл контакта "
              << (a_zylContact ? a_zylContact->id().toStdWString() : std::wstring());
    // The reverse order of attaching: the hook runs while the contact is still a member, and the
    // signal follows the removal, so a slot that reads the members no longer finds it.
    unsignZylContactPropertiesChanged(a_zylContact);
    m_links->zylContacts.erase(a_zylContact);
    emit updateChildren();
}

} // namespace NKernel
