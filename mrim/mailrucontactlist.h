#pragma once

#include "mrimcontactlistitem.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

namespace NZylNetwork::NMailRu {

// The connection's mirror of the server contact list. Entries stay in it
// for its whole life: a removed one keeps its place with the removed bit
// set, and every look-up skips it. Signals carry entries the mirror owns.
// Look-ups go through indexes, so that a list of any length merges in
// linear time.
class CMailRuContactList : public QObject
{
    Q_OBJECT
public:
    explicit CMailRuContactList(QObject* a_parent = nullptr);
    ~CMailRuContactList() override;

    // The live entry of the kind whose id equals a_id.
    MrimContactListItem* findItem(quint32 a_id, MrimItemType a_type) const;
    MrimContactListItem* findGroupItem(quint32 a_id) const;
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
    // Id -> position of the one live entry of that id.
    using LiveIds = QHash<quint32, size_t>;

    struct Kind
    {
        Entries entries;
        LiveIds live;
    };

    Kind& kindOf(MrimItemType a_type);
    Kind const& kindOf(MrimItemType a_type) const;
    void append(MrimContactListItem const& a_record);
    void renameContact(size_t a_position, QString const& a_oldName);

    Kind m_contacts;
    Kind m_groups;
    // Address -> positions of every contact entry that carries it, in the
    // order they were added; removed ones are skipped when looked up.
    QHash<QString, std::vector<size_t>> m_contactsByName;
};

} // namespace NZylNetwork::NMailRu
