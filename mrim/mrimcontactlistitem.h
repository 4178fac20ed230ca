#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace NZylNetwork::NMailRu {

enum MrimItemType
{
    MrimContact = 0,
    MrimGroup = 1,
};

// Bits of an entry's flags word; a group's number is in the top 8 bits.
constexpr quint32 kMrimItemRemoved = 0x1;
constexpr quint32 kMrimItemIsGroup = 0x2;
constexpr int kMrimGroupNumberShift = 24;
// A contact read from a list is numbered 20 plus its position.
constexpr quint32 kMrimFirstContactId = 20;

// One entry of the MRIM server contact list, a contact or a group.
struct MrimContactListItem
{
    MrimItemType type = MrimContact;
    // A contact's address (its uin), a group's name.
    QString name;
    quint32 flags = 0;
    // A group's number; a contact's number in the list.
    quint32 id = 0;
    QHash<QString, QVariant> properties;

    bool isRemoved() const { return flags & kMrimItemRemoved; }
};

using MrimContactListItems = QList<MrimContactListItem>;

} // namespace NZylNetwork::NMailRu
