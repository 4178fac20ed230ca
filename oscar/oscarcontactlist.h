#pragma once

#include "oscarheaders.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace NZylNetwork::NOscar {

// The account's server-side list as one connection knows it: every item the
// server sent or acknowledged, in order of first arrival. Each insertion,
// replacement and removal is announced; receivers must not keep the item.
// A group is known by its group id, any other item by its group id and item
// id together: item ids repeat across the groups of a list longer than 16
// bits can number. Storing and the look-ups by identity and uin take the
// same time however long the list.
class COscarContactList : public QObject
{
    Q_OBJECT
public:
    COscarContactList();
    ~COscarContactList() override;

    // Stores a copy, replacing the stored item of the same identity.
    void addEntry(_LIST_ENTRY const& a_entry);
    // Removes the stored item of a_entry's identity, if there is one.
    void removeEntry(_LIST_ENTRY const& a_entry);

    // The stored item of a_entry's identity, or null.
    _LIST_ENTRY* findEntry(_LIST_ENTRY const& a_entry) const;
    // The first stored item of a_type whose group id (a group) or item id
    // (any other item) is a_id.
    _LIST_ENTRY* findEntryById(unsigned short a_id, unsigned short a_type) const;
    _LIST_ENTRY* findGroupById(unsigned short a_groupId) const;
    // A contact item of either contact type.
    _LIST_ENTRY* findContactById(unsigned short a_itemId) const;
    _LIST_ENTRY* findEntryByType(unsigned short a_type) const;
    // The account's own buddy-icon item.
    _LIST_ENTRY* iconInfoEntry() const;
    // Names are compared exactly.
    _LIST_ENTRY* findGroupByName(QString const& a_name) const;
    // In any group when a_groupId is 0.
    _LIST_ENTRY* findContactByUin(QString const& a_uin, unsigned short a_groupId) const;

    // A new id for a group or item: above every id stored so far while the
    // range lasts, then the next one no stored item holds; never 0. 0 when
    // every id is taken.
    unsigned short nextContactListItemId();

    // A contact's presence changed; the list keeps no presence.
    void onContactStatusChanged(QString const& a_uin);

signals:
    void newEntry(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);
    void entryRemoved(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);
    void entryModified(NZylNetwork::NOscar::_LIST_ENTRY* a_entry);

private:
    template <class Match> _LIST_ENTRY* findFirst(Match a_match) const;
    void forget(_LIST_ENTRY* a_stored);

    // Every id but 0.
    static constexpr int kItemIds = 0xFFFF;

    std::vector<std::unique_ptr<_LIST_ENTRY>> m_entries;
    QHash<quint64, _LIST_ENTRY*> m_byIdentity;
    // The contact items of each uin, in order of first arrival.
    QHash<QString, QList<_LIST_ENTRY*>> m_contactsByUin;
    // How many stored items hold each id.
    QHash<unsigned short, int> m_idUses;
    unsigned short m_lastItemId = 0;
    int m_iconItemId = -1;
};

} // namespace NZylNetwork::NOscar
