#include "zylgroup/protocolgroup.h"

#include "account.h"
#include "kernellog.h"
#include "zylcontactgroup.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

namespace NKernel {

namespace {

// The position of the record of the id; -1 when there is none.
int indexOfId(QList<CProtocolGroup::ProtocolGroupInfo> const& a_allInfo, QVariant const& a_id)
{
    // The record searched for has empty properties, so this works only as long as records are
    // compared by id alone.
    return a_allInfo.indexOf(CProtocolGroup::ProtocolGroupInfo { a_id, {} });
}

std::wstring accountText(Ptr<CAccount> const& a_account)
{
    return a_account->id().toStdWString();
}

} // namespace

CProtocolGroup::CProtocolGroup() = default;

CProtocolGroup::~CProtocolGroup() = default;

QSet<Ptr<CAccount>> CProtocolGroup::allAccounts() const
{
    QSet<Ptr<CAccount>> accounts;
    for (auto it = m_protocolsInfo.cbegin(); it != m_protocolsInfo.cend(); ++it)
        accounts.insert(it.key());
    return accounts;
}

bool CProtocolGroup::hasAnyProtocolInfo(Ptr<CAccount> const& a_account) const
{
    ZYL_ASSERT(a_account);
    return m_protocolsInfo.contains(a_account);
}

QSet<CGroupId> CProtocolGroup::protocolGroupIds(Ptr<CAccount> const& a_account) const
{
    QSet<CGroupId> ids;
    for (ProtocolGroupInfo const& info : m_protocolsInfo.value(a_account))
        ids.insert(CGroupId(info.id));
    return ids;
}

// Takes the first record when the account has several; an invalid QVariant means that it has none.
QVariant CProtocolGroup::anyProtocolGroupId(Ptr<CAccount> const& a_account) const
{
    ZYL_ASSERT(a_account);
    QList<ProtocolGroupInfo> const infos = m_protocolsInfo.value(a_account);
    return infos.isEmpty() ? QVariant() : infos.first().id;
}

bool CProtocolGroup::hasProtocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id) const
{
    ZYL_ASSERT(a_account);
    // value() gives an empty list for an unknown account, so the answer is false and no key is
    // added to the map.
    return indexOfId(m_protocolsInfo.value(a_account), a_id) >= 0;
}

// The record must exist: an unknown account or id fails an assertion. Ask hasProtocolInfo() first
// when unsure.
QHash<QString, QVariant> CProtocolGroup::protocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id) const
{
    ZYL_ASSERT(a_account);
    ZYL_ASSERT(m_protocolsInfo.contains(a_account));
    QList<ProtocolGroupInfo> const& allInfo = m_protocolsInfo[a_account];
    int const it = indexOfId(allInfo, a_id);
    ZYL_ASSERT(it >= 0);
    return allInfo[it].groupInfo;
}

void CProtocolGroup::addProtocolInfo(
    Ptr<CAccount> const& a_account, QVariant const& a_id, QHash<QString, QVariant> const& a_info)
{
    ZYL_ASSERT(a_account);
    LOG_DEBUG << L"Добавить информацию о группе для аккаунта " << accountText(a_account) << L" c id " << a_id;
    QList<ProtocolGroupInfo>& allInfo = m_protocolsInfo[a_account];
    if (indexOfId(allInfo, a_id) >= 0)
        ZYL_ASSERT_FAIL("allInfo.indexOf(a_id) < 0");
    allInfo.append(ProtocolGroupInfo { a_id, a_info });
    forgetFormerProtocolGroupId(a_account, a_id);
    protocolIdsChanged();
}

void CProtocolGroup::updateProtocolInfo(
    Ptr<CAccount> const& a_account, QVariant const& a_id, QHash<QString, QVariant> const& a_info)
{
    ZYL_ASSERT(a_account);
    LOG_DEBUG << L"Обновить информацию для групп из аккаунта " << accountText(a_account) << L" с id " << a_id;
    ZYL_ASSERT(m_protocolsInfo.contains(a_account));
    QList<ProtocolGroupInfo>& allInfo = m_protocolsInfo[a_account];
    int const it = indexOfId(allInfo, a_id);
    ZYL_ASSERT(it >= 0);
    // Merges instead of replacing: a record with a=1, b=2 updated with b=3, c=4 ends as a=1, b=3,
    // c=4. A key can't be removed this way.
    for (auto value = a_info.cbegin(); value != a_info.cend(); ++value)
        allInfo[it].groupInfo.insert(value.key(), value.value());
}

void CProtocolGroup::removeProtocolInfo(Ptr<CAccount> const& a_account, QVariant const& a_id)
{
    ZYL_ASSERT(a_account);
    LOG_DEBUG << L"Удалить протокольную информацию для группы из аккаунта " << accountText(a_account) << L" с id "
              << a_id;
    ZYL_ASSERT(m_protocolsInfo.contains(a_account));
    QList<ProtocolGroupInfo>& allInfo = m_protocolsInfo[a_account];
    int const it = indexOfId(allInfo, a_id);
    ZYL_ASSERT(it >= 0);
    allInfo.removeAt(it);
    if (allInfo.isEmpty())
        m_protocolsInfo.remove(a_account);
    forgetFormerProtocolGroupId(a_account, a_id);
    protocolIdsChanged();
}

// a_group must be another group than this one, or the check that the records have left would fail.
// Records it already has for the account stay in front of the moved ones; former ids are not
// moved.
void CProtocolGroup::moveProtocolInfo(Ptr<CAccount> const& a_account, Ptr<CZylContactGroup> const& a_group)
{
    ZYL_ASSERT(a_account);
    LOG_DEBUG << L"Перенсти протокольную информацию для аккаунте " << accountText(a_account) << L" в группу "
              << a_group->id().toStdWString();
    ZYL_ASSERT(m_protocolsInfo.contains(a_account));
    QList<ProtocolGroupInfo> const moved = m_protocolsInfo.take(a_account);
    a_group->m_protocolsInfo[a_account].append(moved);
    ZYL_ASSERT(!m_protocolsInfo.contains(a_account));
    ZYL_ASSERT(a_group->m_protocolsInfo.contains(a_account));
}

void CProtocolGroup::removeAllProtocolInfo(Ptr<CAccount> const& a_account)
{
    ZYL_ASSERT(a_account);
    LOG_DEBUG << L"Удалить всю протокольную информацию для аккаунта " << accountText(a_account);
    // Ids 3 and 5 in use become former ids 3 and 5, added to those already kept. For an account
    // without records the loop doesn't run and no empty set is created.
    for (ProtocolGroupInfo const& info : m_protocolsInfo.take(a_account))
        m_formerIds[a_account].insert(CGroupId(info.id));
}

QSet<CGroupId> CProtocolGroup::formerProtocolGroupIds(Ptr<CAccount> const& a_account) const
{
    return m_formerIds.value(a_account);
}

QMap<Ptr<CAccount>, QSet<CGroupId>> CProtocolGroup::allProtocolGroupIds() const
{
    QMap<Ptr<CAccount>, QSet<CGroupId>> ids;
    for (auto it = m_formerIds.cbegin(); it != m_formerIds.cend(); ++it)
        ids[it.key()] = it.value();
    // Starts from the former ids and adds the current ones: former 3 with current 5 gives 3 and 5
    // for that account. An account with only current ids gets its entry here.
    for (auto it = m_protocolsInfo.cbegin(); it != m_protocolsInfo.cend(); ++it)
        ids[it.key()].unite(protocolGroupIds(it.key()));
    return ids;
}

void CProtocolGroup::addFormerProtocolGroupId(Ptr<CAccount> const& a_account, QVariant const& a_id)
{
    ZYL_ASSERT(a_account);
    // An id that is still in use is not recorded as former.
    if (!hasProtocolInfo(a_account, a_id))
        m_formerIds[a_account].insert(CGroupId(a_id));
}

bool CProtocolGroup::hasAnyFormerProtocolGroupId() const
{
    return !m_formerIds.isEmpty();
}

void CProtocolGroup::forgetFormerProtocolGroupIds(Ptr<CAccount> const& a_account)
{
    m_formerIds.remove(a_account);
}

void CProtocolGroup::forgetFormerProtocolGroupId(Ptr<CAccount> const& a_account, QVariant const& a_id)
{
    auto const found = m_formerIds.find(a_account);
    if (found == m_formerIds.end())
        return;
    found->remove(CGroupId(a_id));
    // hasAnyFormerProtocolGroupId() looks only at whether the map is empty, so an empty set must
    // not stay in it.
    if (found->isEmpty())
        m_formerIds.erase(found);
}

} // namespace NKernel
