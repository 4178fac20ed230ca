#pragma once

#include "mrimcontactlistitem.h"

#include <QObject>

#include <memory>
#include <vector>

namespace NZylNetwork::NMailRu {

// The connection's mirror of the server contact list. Entries stay in it
// for its whole life: a removed one keeps its place with the removed bit
// set, and every look-up skips it. Signals carry entries the mirror owns.
class CMailRuContactList : public QObject
{
    Q_OBJECT
public:
    explicit CMailRuContactList(QObject* a_parent = nullptr);
    ~CMailRuContactList() override;

    // The first live entry of the kind whose id equals a_id.
    MrimContactListItem* findItem(unsigned short a_id, MrimItemType a_type) const;
    MrimContactListItem* findGroupItem(unsigned short a_id) const;
    // The first live contact of that address in the group, or in any group
    // for 0xFFFFFFFF.
    MrimContactListItem* findContactItem(QString const& a_uin, unsigned int a_groupId) const;
    // The number of the first removed group, else the number of groups.
    quint32 nextGroupId() const;

    // Merges one record and emits what changed.
    void addItem(MrimContactListItem const& a_record);

signals:
    void newItem(MrimContactListItem* a_item);
    void itemModified(MrimContactListItem* a_item);
    void itemRemoved(MrimContactListItem* a_item);
    void itemMoved(MrimContactListItem* a_item, quint32 a_oldGroupId);

private:
    using Entries = std::vector<std::unique_ptr<MrimContactListItem>>;

    Entries& entriesOf(MrimItemType a_type);
    Entries const& entriesOf(MrimItemType a_type) const;

    Entries m_contacts;
    Entries m_groups;
};

} // namespace NZylNetwork::NMailRu
