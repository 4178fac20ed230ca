/*
 * Merges contact-list records one at a time into two stores, one for groups and one for all other
 * types, and signals what each record changed. addItem looks the id up among the live entries: an
 * unknown id is appended, a known one is overwritten in place and then reported as removed, moved
 * or modified. Entries are only added at the end, so a position stays valid and both indexes can
 * hold positions.
 */
#include "mailrucontactlist.h"

#include "mrimproperties.h"
#include <zyl/protocol/protocolproperties.h>

#include <algorithm>

namespace NZylNetwork::NMailRu {

namespace {

// Stands both for an entry without a group property and, in findContactItem, for a search through
// all groups.
constexpr quint32 kNoGroup = 0xFFFFFFFF;

quint32 groupOf(MrimContactListItem const& a_item)
{
    QVariant const group = a_item.properties.value(PROPERTIES::mailRuGroupId);
    // An invalid variant would convert to 0, which is a possible group number, so it is told apart
    // first.
    return group.isValid() ? group.toUInt() : kNoGroup;
}

} // namespace

CMailRuContactList::CMailRuContactList(QObject* a_parent)
    : QObject(a_parent)
{
}

CMailRuContactList::~CMailRuContactList() = default;

MrimContactListItem* CMailRuContactList::findItem(quint32 a_id, MrimItemType a_type) const
{
    Kind const& kind = kindOf(a_type);
    auto const position = kind.live.constFind(a_id);
    return position == kind.live.constEnd() ? nullptr : kind.entries.at(*position).get();
}

MrimContactListItem* CMailRuContactList::findGroupItem(quint32 a_id) const
{
    return findItem(a_id, MrimGroup);
}

MrimContactListItem* CMailRuContactList::findContactItem(QString const& a_uin, unsigned int a_groupId) const
{
    for (size_t const position : m_contactsByName.value(a_uin)) {
        MrimContactListItem* const entry = m_contacts.entries.at(position).get();
        if (!entry->isRemoved() && (a_groupId == kNoGroup || groupOf(*entry) == a_groupId))
            return entry;
    }
    return nullptr;
}

quint32 CMailRuContactList::nextGroupId() const
{
    // A removed group's number is free until a new group has taken it.
    for (auto const& group : m_groups.entries) {
        // The number may already be live again in a later entry. With groups 0, 1 and 2 and 1
        // removed, the answer is 1; once a new group 1 is appended, the old entry is passed over
        // and the answer is 4, the number of entries.
        if (group->isRemoved() && !m_groups.live.contains(group->id))
            return group->id;
    }
    return quint32(m_groups.entries.size());
}

void CMailRuContactList::addItem(MrimContactListItem const& a_record)
{
    Kind& kind = kindOf(a_record.type);
    auto const live = kind.live.constFind(a_record.id);
    if (live == kind.live.constEnd()) {
        // A removed record for an id that is not live leaves no entry and raises no signal.
        if (!a_record.isRemoved())
            append(a_record);
        return;
    }
    size_t const position = *live;
    MrimContactListItem* const existing = kind.entries.at(position).get();
    // Group and name are read before the record overwrites the entry, as they are needed
    // afterwards.
    quint32 const oldGroup = groupOf(*existing);
    bool const moved = a_record.type == MrimContact && groupOf(a_record) != oldGroup;
    QString const oldName = existing->name;
    *existing = a_record;
    // Runs after the overwrite, because renameContact reads the new name from the entry itself.
    if (a_record.type == MrimContact && existing->name != oldName)
        renameContact(position, oldName);
    // Removal comes before a move: a record that does both is reported only as removed. The id
    // leaves the live index, so a later record with it makes a new entry.
    if (existing->isRemoved()) {
        kind.live.remove(a_record.id);
        emit itemRemoved(existing);
    } else if (moved) {
        // A contact that had no group is reported as coming from group 0.
        emit itemMoved(existing, oldGroup == kNoGroup ? 0 : oldGroup);
    } else {
        for (QString const& key : { PROPERTIES::StatusIcon, PROPERTIES::StatusText, PROPERTIES::StatusTextHeader })
            existing->properties.remove(key);
        emit itemModified(existing);
    }
}

void CMailRuContactList::append(MrimContactListItem const& a_record)
{
    Kind& kind = kindOf(a_record.type);
    size_t const position = kind.entries.size();
    kind.entries.push_back(std::make_unique<MrimContactListItem>(a_record));
    kind.live.insert(a_record.id, position);
    if (a_record.type == MrimContact)
        m_contactsByName[a_record.name].push_back(position);
    // The entry is held by a unique_ptr, so this pointer stays good when the vector grows.
    MrimContactListItem* const added = kind.entries.back().get();
    emit newItem(added);
    added->properties.insert(PROPERTIES::mailRuId, added->id);
}

void CMailRuContactList::renameContact(size_t a_position, QString const& a_oldName)
{
    auto const old = m_contactsByName.find(a_oldName);
    if (old != m_contactsByName.end()) {
        old->erase(std::remove(old->begin(), old->end(), a_position), old->end());
        if (old->empty())
            m_contactsByName.erase(old);
    }
    std::vector<size_t>& positions = m_contactsByName[m_contacts.entries.at(a_position)->name];
    // Inserted in sorted place to keep the order of adding: entry 3 joining positions 1 and 5
    // gives 1, 3, 5, so findContactItem still meets the earliest entry first.
    positions.insert(std::lower_bound(positions.begin(), positions.end(), a_position), a_position);
}

CMailRuContactList::Kind& CMailRuContactList::kindOf(MrimItemType a_type)
{
    return a_type == MrimGroup ? m_groups : m_contacts;
}

CMailRuContactList::Kind const& CMailRuContactList::kindOf(MrimItemType a_type) const
{
    return a_type == MrimGroup ? m_groups : m_contacts;
}

} // namespace NZylNetwork::NMailRu
