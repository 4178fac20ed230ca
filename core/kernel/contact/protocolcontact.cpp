/*
 * Keeps the group ids a server gives a contact and derives from them the user groups it is shown
 * in. Adding or removing an id ends in syncGroupIds, which has the account translate the ids and
 * replaces the node's groups with the result. Before the contact list is loaded, ids can be held
 * without that step.
 */
#include "contact/protocolcontact.h"

#include "account.h"
#include "kernellog.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/logger/log.h>

namespace NKernel {

CProtocolContact::CProtocolContact(Ptr<CAccount> const& a_account, Uin const& a_uin)
    : CContactNode(a_account)
    , m_uin(a_uin)
{
    setTag(L"uin", a_uin.text());
}

CProtocolContact::~CProtocolContact() = default;

QString CProtocolContact::_uin() const
{
    return m_uin.text();
}

Network CProtocolContact::_network() const
{
    return _account()->network();
}

Protocol CProtocolContact::_protocol() const
{
    return _account()->protoId();
}

QSet<CGroupId> CProtocolContact::groupIds() const
{
    return m_groupIds.toSet();
}

void CProtocolContact::addGroupId(CGroupId const& a_id)
{
    LOG_TRACE << L"Добавить протокольный идентификатор группы " << a_id.value();
    m_groupIds.insert(a_id);
    syncGroupIds();
}

void CProtocolContact::holdGroupId(CGroupId const& a_id)
{
    LOG_TRACE << L"Добавить протокольный идентификатор группы до загрузки КЛ " << a_id.value();
    // No sync here, so the groups shown stay as they are. A valid id drives out the
    // default-constructed one: holding 7 after CGroupId() leaves {7}.
    m_groupIds.insert(a_id);
    if (a_id.isValid())
        m_groupIds.remove(CGroupId());
}

void CProtocolContact::removeGroupId(CGroupId const& a_id)
{
    LOG_TRACE << L"Удалить протокольный идентификатор группы " << a_id.value();
    m_groupIds.remove(a_id);
    syncGroupIds();
}

void CProtocolContact::clearGroupIds()
{
    LOG_TRACE << L"Очистить протокольные идентификаторы групп";
    m_groupIds.clear();
    m_orphanGroupId = CGroupId();
    // Until the list is loaded, preloaded groups stay on show although their ids are gone.
    if (_account()->isContactListLoaded())
        syncGroupIds();
}

void CProtocolContact::syncGroupIds()
{
    LOG_TRACE << L"Синхронизовать групп со список идентификаторов групп";
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    Ptr<CZylContactGroup> const incoming = zylAccount ? zylAccount->_incomingGroup() : Ptr<CZylContactGroup>();
    bool const wasIncoming = incoming && allGroups().contains(incoming);
    CSmallSet<Ptr<CZylContactGroup>> groups(_account()->groups(m_groupIds.toSet()));
    // Incoming survives only while no id leads to a group: {incoming} with no ids stays,
    // {incoming} with an id of Friends becomes {Friends}, and {Friends} with no ids becomes empty.
    if (groups.isEmpty() && wasIncoming)
        groups.insert(incoming);
    setGroups(groups);
}

bool CProtocolContact::hasProtocolGroup(Ptr<CZylContactGroup> const& a_group) const
{
    // A group can stand for several ids of one account; one shared id is enough.
    return m_groupIds.intersects(a_group->protocolGroupIds(_account()));
}

CGroupId CProtocolContact::orphanGroupId() const
{
    return m_orphanGroupId;
}

void CProtocolContact::setOrphanGroupId(CGroupId const& a_id)
{
    m_orphanGroupId = a_id;
}

} // namespace NKernel
