/*
 * Owns the list's items and keeps three indexes beside them: by identity, by contact name, and a
 * count of the holders of each id. addEntry and removeEntry change the items and the indexes
 * together and emit their signal last, so a receiver sees a consistent list. Look-ups by identity
 * or uin use the hashes; the others scan in stored order through findFirst. Each item lives in its
 * own allocation, so its address stays the same as the vector grows or shrinks.
 */
#include "oscarcontactlist.h"

#include "entryproperties.h"

#include <algorithm>

namespace NZylNetwork::NOscar {

namespace {

// A group is known by its group id, every other item by its item id.
unsigned short idOf(_LIST_ENTRY const& a_entry)
{
    return a_entry.itemType == kGroupItemType ? a_entry.groupId : a_entry.itemId;
}

bool isContact(_LIST_ENTRY const& a_entry)
{
    return a_entry.itemType == kContactItemType || a_entry.itemType == kOtherContactItemType;
}

// Packs type, group id and item id into 16 bits each, from high to low: an item of type 4 that is
// not a group, with group 2 and id 9, gives 0x000400020009. A group's item id is left out, so
// records that differ only there are the same group.
quint64 identityOf(_LIST_ENTRY const& a_entry)
{
    quint64 const groupAndType = quint64(a_entry.itemType) << 32 | quint64(a_entry.groupId) << 16;
    return a_entry.itemType == kGroupItemType ? groupAndType : groupAndType | a_entry.itemId;
}

} // namespace

COscarContactList::COscarContactList() = default;

COscarContactList::~COscarContactList() = default;

template <class Match> _LIST_ENTRY* COscarContactList::findFirst(Match a_match) const
{
    auto const found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](std::unique_ptr<_LIST_ENTRY> const& a_entry) { return a_match(*a_entry); });
    return found != m_entries.end() ? found->get() : nullptr;
}

void COscarContactList::addEntry(_LIST_ENTRY const& a_entry)
{
    // Storing id 41 in a new list sets the count to 42, so the next id handed out is 43; storing
    // 0xFFFF holds the count there instead of wrapping it to 0.
    unsigned short const id = idOf(a_entry);
    // Held at the top of the range: the count never goes back below an id stored.
    if (m_lastItemId < id)
        m_lastItemId = quint16(qMin(id + 1, 0xFFFF));
    // The icon item stored last is the one iconInfoEntry() looks for.
    if (a_entry.itemType == kIconItemType)
        m_iconItemId = a_entry.itemId;
    if (_LIST_ENTRY* const stored = findEntry(a_entry)) {
        // A replacement has the same identity and id, so only the index by name can go stale. It
        // is moved before the assignment, while stored still has the old name.
        if (isContact(*stored) && stored->name != a_entry.name) {
            m_contactsByUin[stored->name].removeOne(stored);
            m_contactsByUin[a_entry.name].append(stored);
        }
        *stored = a_entry;
        emit entryModified(stored);
        return;
    }
    m_entries.push_back(std::make_unique<_LIST_ENTRY>(a_entry));
    _LIST_ENTRY* const added = m_entries.back().get();
    m_byIdentity.insert(identityOf(*added), added);
    if (isContact(*added))
        m_contactsByUin[added->name].append(added);
    // A count rather than a set, since items of several groups, or a group and an item, can hold
    // the same id.
    ++m_idUses[id];
    emit newEntry(added);
}

void COscarContactList::removeEntry(_LIST_ENTRY const& a_entry)
{
    _LIST_ENTRY* const stored = findEntry(a_entry);
    if (!stored)
        return;
    auto const found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](std::unique_ptr<_LIST_ENTRY> const& a_candidate) { return a_candidate.get() == stored; });
    // Taken out of the vector but kept alive to the end of the method: forget() still reads its
    // fields and the signal's receivers get a valid pointer.
    std::unique_ptr<_LIST_ENTRY> const removed = std::move(*found);
    m_entries.erase(found);
    forget(stored);
    emit entryRemoved(removed.get());
}

// Needs an item that addEntry has indexed and whose identity and name are unchanged since, as the
// iterators found here are used without a check for end().
void COscarContactList::forget(_LIST_ENTRY* a_stored)
{
    m_byIdentity.remove(identityOf(*a_stored));
    if (isContact(*a_stored)) {
        auto const named = m_contactsByUin.find(a_stored->name);
        named->removeOne(a_stored);
        if (named->isEmpty())
            m_contactsByUin.erase(named);
    }
    auto const uses = m_idUses.find(idOf(*a_stored));
    if (--*uses == 0)
        m_idUses.erase(uses);
}

_LIST_ENTRY* COscarContactList::findEntry(_LIST_ENTRY const& a_entry) const
{
    return m_byIdentity.value(identityOf(a_entry));
}

_LIST_ENTRY* COscarContactList::findEntryById(unsigned short a_id, unsigned short a_type) const
{
    // Item ids may repeat across groups; the item stored first wins.
    return findFirst([&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == a_type && idOf(a_entry) == a_id; });
}

_LIST_ENTRY* COscarContactList::findGroupById(unsigned short a_groupId) const
{
    // A group's identity is its group id alone.
    _LIST_ENTRY group;
    group.groupId = a_groupId;
    group.itemType = kGroupItemType;
    return findEntry(group);
}

_LIST_ENTRY* COscarContactList::findContactById(unsigned short a_itemId) const
{
    // The main contact type wins even over an item of the other type that was stored earlier.
    _LIST_ENTRY* const contact = findEntryById(a_itemId, kContactItemType);
    return contact ? contact : findEntryById(a_itemId, kOtherContactItemType);
}

_LIST_ENTRY* COscarContactList::findEntryByType(unsigned short a_type) const
{
    return findFirst([&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == a_type; });
}

_LIST_ENTRY* COscarContactList::iconInfoEntry() const
{
    // -1 means that no icon item was ever stored. After a removal the id stays set, but the search
    // finds nothing and the result is still null.
    return m_iconItemId < 0 ? nullptr : findEntryById(quint16(m_iconItemId), kIconItemType);
}

_LIST_ENTRY* COscarContactList::findGroupByName(QString const& a_name) const
{
    return findFirst(
        [&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == kGroupItemType && a_entry.name == a_name; });
}

_LIST_ENTRY* COscarContactList::findContactByUin(QString const& a_uin, unsigned short a_groupId) const
{
    // value() gives an empty list for an unknown uin and, unlike operator[], adds no key.
    for (_LIST_ENTRY* const contact : m_contactsByUin.value(a_uin)) {
        if (a_groupId == 0 || contact->groupId == a_groupId)
            return contact;
    }
    return nullptr;
}

unsigned short COscarContactList::nextContactListItemId()
{
    // Past the top of the range the count starts again at 1, passing over
    // ids in use: 0 is the root group's, and a reissued id would make the
    // server replace the item that holds it.
    for (int tried = 0; tried < kItemIds; ++tried) {
        // Unsigned arithmetic takes 0xFFFF on to 0, which the test below skips, so 1 comes next.
        ++m_lastItemId;
        // An id handed out but not yet stored is missing from m_idUses; only the advancing count
        // keeps it from being given out again at once.
        if (m_lastItemId != 0 && !m_idUses.contains(m_lastItemId))
            return m_lastItemId;
    }
    return 0;
}

void COscarContactList::onContactStatusChanged(QString const&) { }

} // namespace NZylNetwork::NOscar
