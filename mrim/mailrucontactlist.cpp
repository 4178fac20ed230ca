#include "mailrucontactlist.h"

#include "mrimproperties.h"
#include <zyl/protocol/protocolproperties.h>

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kNoGroup = 0xFFFFFFFF;

quint32 groupOf(MrimContactListItem const& a_item)
{
    QVariant const group = a_item.properties.value(PROPERTIES::mailRuGroupId);
    return group.isValid() ? group.toUInt() : kNoGroup;
}

} // namespace

CMailRuContactList::CMailRuContactList(QObject* a_parent)
    : QObject(a_parent)
{
}

CMailRuContactList::~CMailRuContactList() = default;

MrimContactListItem* CMailRuContactList::findItem(unsigned short a_id, MrimItemType a_type) const
{
    for (auto const& entry : entriesOf(a_type)) {
        if (!entry->isRemoved() && entry->id == a_id)
            return entry.get();
    }
    return nullptr;
}

MrimContactListItem* CMailRuContactList::findGroupItem(unsigned short a_id) const
{
    return findItem(a_id, MrimGroup);
}

MrimContactListItem* CMailRuContactList::findContactItem(QString const& a_uin, unsigned int a_groupId) const
{
    for (auto const& entry : m_contacts) {
        if (!entry->isRemoved() && entry->name == a_uin && (a_groupId == kNoGroup || groupOf(*entry) == a_groupId))
            return entry.get();
    }
    return nullptr;
}

quint32 CMailRuContactList::nextGroupId() const
{
    for (auto const& group : m_groups) {
        if (group->isRemoved())
            return group->id;
    }
    return quint32(m_groups.size());
}

void CMailRuContactList::addItem(MrimContactListItem const& a_record)
{
    MrimContactListItem* const existing = findItem(static_cast<unsigned short>(a_record.id), a_record.type);
    if (!existing) {
        if (a_record.isRemoved())
            return;
        Entries& entries = entriesOf(a_record.type);
        entries.push_back(std::make_unique<MrimContactListItem>(a_record));
        MrimContactListItem* const added = entries.back().get();
        emit newItem(added);
        added->properties.insert(PROPERTIES::mailRuId, added->id);
        return;
    }
    quint32 const oldGroup = groupOf(*existing);
    bool const moved = a_record.type == MrimContact && groupOf(a_record) != oldGroup;
    *existing = a_record;
    if (existing->isRemoved()) {
        emit itemRemoved(existing);
    } else if (moved) {
        emit itemMoved(existing, oldGroup == kNoGroup ? 0 : oldGroup);
    } else {
        for (QString const& key : { PROPERTIES::StatusIcon, PROPERTIES::StatusText, PROPERTIES::StatusTextHeader })
            existing->properties.remove(key);
        emit itemModified(existing);
    }
}

CMailRuContactList::Entries& CMailRuContactList::entriesOf(MrimItemType a_type)
{
    return a_type == MrimGroup ? m_groups : m_contacts;
}

CMailRuContactList::Entries const& CMailRuContactList::entriesOf(MrimItemType a_type) const
{
    return a_type == MrimGroup ? m_groups : m_contacts;
}

} // namespace NZylNetwork::NMailRu
