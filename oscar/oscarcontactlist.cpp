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
    unsigned short const id = idOf(a_entry);
    // Held at the top of the range: the count never goes back below an id stored.
    if (m_lastItemId < id)
        m_lastItemId = quint16(qMin(id + 1, 0xFFFF));
    if (a_entry.itemType == kIconItemType)
        m_iconItemId = a_entry.itemId;
    if (_LIST_ENTRY* stored = findEntryById(id, a_entry.itemType)) {
        *stored = a_entry;
        emit entryModified(stored);
        return;
    }
    m_entries.push_back(std::make_unique<_LIST_ENTRY>(a_entry));
    emit newEntry(m_entries.back().get());
}

void COscarContactList::removeEntry(_LIST_ENTRY const& a_entry)
{
    _LIST_ENTRY const* const stored = findEntryById(idOf(a_entry), a_entry.itemType);
    if (!stored)
        return;
    auto const found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](std::unique_ptr<_LIST_ENTRY> const& a_candidate) { return a_candidate.get() == stored; });
    std::unique_ptr<_LIST_ENTRY> const removed = std::move(*found);
    m_entries.erase(found);
    emit entryRemoved(removed.get());
}

_LIST_ENTRY* COscarContactList::findEntryById(unsigned short a_id, unsigned short a_type) const
{
    return findFirst([&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == a_type && idOf(a_entry) == a_id; });
}

_LIST_ENTRY* COscarContactList::findGroupById(unsigned short a_groupId) const
{
    return findEntryById(a_groupId, kGroupItemType);
}

_LIST_ENTRY* COscarContactList::findContactById(unsigned short a_itemId) const
{
    _LIST_ENTRY* const contact = findEntryById(a_itemId, kContactItemType);
    return contact ? contact : findEntryById(a_itemId, kOtherContactItemType);
}

_LIST_ENTRY* COscarContactList::findEntryByType(unsigned short a_type) const
{
    return findFirst([&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == a_type; });
}

_LIST_ENTRY* COscarContactList::iconInfoEntry() const
{
    return m_iconItemId < 0 ? nullptr : findEntryById(quint16(m_iconItemId), kIconItemType);
}

_LIST_ENTRY* COscarContactList::findGroupByName(QString const& a_name) const
{
    return findFirst(
        [&](_LIST_ENTRY const& a_entry) { return a_entry.itemType == kGroupItemType && a_entry.name == a_name; });
}

_LIST_ENTRY* COscarContactList::findContactByUin(QString const& a_uin, unsigned short a_groupId) const
{
    return findFirst([&](_LIST_ENTRY const& a_entry) {
        return isContact(a_entry) && a_entry.name == a_uin && (a_groupId == 0 || a_entry.groupId == a_groupId);
    });
}

unsigned short COscarContactList::nextContactListItemId()
{
    // Past the top of the range the count starts again at 1, passing over
    // ids in use: 0 is the root group's, and a reissued id would make the
    // server replace the item that holds it.
    for (int tried = 0; tried < kItemIds; ++tried) {
        ++m_lastItemId;
        if (m_lastItemId != 0 && !isInUse(m_lastItemId))
            return m_lastItemId;
    }
    return 0;
}

bool COscarContactList::isInUse(unsigned short a_id) const
{
    return findFirst([&](_LIST_ENTRY const& a_entry) { return idOf(a_entry) == a_id; }) != nullptr;
}

void COscarContactList::onContactStatusChanged(QString const&) { }

} // namespace NZylNetwork::NOscar
