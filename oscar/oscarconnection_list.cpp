// The session's server-side list: the store's reports to the account and
// the factories of the list edits.
#include "oscarconnection.h"

#include "entryproperties.h"
#include "oscarcontactlist.h"
#include "requests/contactlisteditquery.h"
#include <zyl/protocol/iaccountinternal.h>

#include <QDateTime>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

// A group whose item carries this TLV lists the other groups; it is no group
// of the user's.
constexpr unsigned short kGroupOrderTlv = 0x006A;

// Holds the 16-bit id as an int, so the account sees 0 to 65535 and never a negative number; idOf
// turns such a value back into the same id.
QVariant groupIdOf(_LIST_ENTRY const& a_entry)
{
    return QVariant(int(a_entry.groupId));
}

// A value that does not convert to a number gives 0, and only the low 16 bits are kept: 65537
// becomes 1. In the contact look-up by uin, 0 means any group.
quint16 idOf(QVariant const& a_id)
{
    return quint16(a_id.toUInt());
}

} // namespace

// The connection keeps ownership. The pointer is null before newContactList and after
// leaveToProcessEnd, and dangles once the list is replaced.
COscarContactList* COscarConnection::contactList() const
{
    return m_contactList.get();
}

void COscarConnection::leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const& a_keep)
{
    if (!m_contactList)
        return;
    // Drops the three connections made in newContactList, so a list that outlives the session
    // cannot report to it. This must come before the move, which leaves m_contactList null.
    QObject::disconnect(m_contactList.get(), nullptr, this, nullptr);
    a_keep(std::shared_ptr<COscarContactList const>(std::move(m_contactList)));
}

// Gives -1 without a list, 0 when the list has no id left, and otherwise an id from 1 to 65535;
// callers have to tell both failures from an id.
int COscarConnection::nextContactListItemId()
{
    return m_contactList ? m_contactList->nextContactListItemId() : -1;
}

void COscarConnection::newContactList()
{
    // Assigning destroys any former list along with its connections, and pointers to its entries
    // die with it. The new list is connected while still empty, so that no entry is stored
    // unreported.
    m_contactList = std::make_unique<COscarContactList>();
    QObject::connect(m_contactList.get(), &COscarContactList::newEntry, this, &COscarConnection::onNewEntry);
    QObject::connect(m_contactList.get(), &COscarContactList::entryModified, this, &COscarConnection::onEntryModified);
    QObject::connect(m_contactList.get(), &COscarContactList::entryRemoved, this, &COscarConnection::onEntryRemoved);
}

QDateTime COscarConnection::packetArrival()
{
    // One read for a list packet of thousands of entries; UTC spares the
    // time-zone look-up of each local reading.
    if (!m_packetArrival.isValid())
        m_packetArrival = QDateTime::currentDateTimeUtc();
    // The time stays the same for every later call until m_packetArrival is made invalid again,
    // which does not happen here.
    return m_packetArrival;
}

void COscarConnection::onNewEntry(_LIST_ENTRY* a_entry)
{
    IAccountInternal* const account = parentAccount();
    if (!account)
        return;
    QHash<QString, QVariant> props = entryProperties(*a_entry);
    switch (a_entry->itemType) {
    case kContactItemType:
        // The account takes the time of arrival as a new contact's icon hash.
        props.insert(PROPERTIES::IconHash, packetArrival());
        account->onContactAdded(a_entry->name, groupIdOf(*a_entry), props, 0);
        break;
    case kGroupItemType:
        // A group without a name is not reported either; the item stays in the store all the same.
        if (!a_entry->tlvs.contains(kGroupOrderTlv) && !a_entry->name.isEmpty())
            account->onGroupAdded(groupIdOf(*a_entry), props, 0);
        break;
    case kIconItemType:
        // The account's own icon goes out as an update of its own uin; the entry's name plays no
        // part.
        account->onContactUpdated(account->uin(), props, 0);
        break;
    default:
        break;
    }
}

// Contacts go through setContactInfo and groups straight to the account, so only the group branch
// needs the null check.
void COscarConnection::onEntryModified(_LIST_ENTRY* a_entry)
{
    QHash<QString, QVariant> const props = entryProperties(*a_entry);
    if (a_entry->itemType == kContactItemType) {
        setContactInfo(a_entry->name, props);
    } else if (a_entry->itemType == kGroupItemType) {
        if (IAccountInternal* const account = parentAccount())
            account->onGroupUpdated(groupIdOf(*a_entry), props, 0);
    }
}

void COscarConnection::onEntryRemoved(_LIST_ENTRY* a_entry)
{
    IAccountInternal* const account = parentAccount();
    if (!account)
        return;
    if (a_entry->itemType == kContactItemType)
        account->onContactRemoved(a_entry->name, groupIdOf(*a_entry), 0);
    else if (a_entry->itemType == kGroupItemType)
        account->onGroupRemoved(groupIdOf(*a_entry), 0);
}

// The socket is tested first, so a session without one reports NotConnected even while a list is
// still there. The factories use the result as a condition, which relies on NoError being zero.
ProtocolErrors COscarConnection::listEditBlocker() const
{
    if (!m_socket)
        return NotConnected;
    return m_contactList ? NoError : NotReady;
}

// Like the other factories, it returns the query without launching it, or a failing query in place
// of null.
CQuery* COscarConnection::createAddGroupRequest(QString const& a_name)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    // The comparison is exact: with "Friends" stored, "friends" still passes as a new group.
    if (m_contactList->findGroupByName(a_name))
        return failing(AlreadyExists);
    auto* const edit = new CContactListEditQuery(this);
    edit->addGroup(a_name);
    return edit;
}

// The unnamed last parameter is ignored: the group is found by its id alone.
CQuery* COscarConnection::createRenameGroupRequest(QVariant const& a_gid, QString const& a_name, QString const&)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    _LIST_ENTRY const* const group = m_contactList->findGroupById(idOf(a_gid));
    if (!group)
        return failing(NotFound);
    auto* const edit = new CContactListEditQuery(this);
    edit->renameGroup(group, a_name);
    return edit;
}

CQuery* COscarConnection::createRemoveGroupRequest(QVariant const& a_gid)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    _LIST_ENTRY const* const group = m_contactList->findGroupById(idOf(a_gid));
    if (!group)
        return failing(NotFound);
    auto* const edit = new CContactListEditQuery(this);
    edit->removeGroup(group);
    return edit;
}

CQuery* COscarConnection::createAddContactRequest(QString const& a_uin, QVariant const& a_gid, QString const& a_caption)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    auto* const edit = new CContactListEditQuery(this);
    // Neither the uin nor the group is looked up in the list here; both go to the edit as given.
    edit->addContact(a_uin, idOf(a_gid), a_caption);
    return edit;
}

CQuery* COscarConnection::createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    // The caller names no group, so 0 searches them all.
    _LIST_ENTRY const* const contact = m_contactList->findContactByUin(a_uin, 0);
    if (!contact)
        return failing(NotFound);
    auto* const edit = new CContactListEditQuery(this);
    edit->modifyContact(contact, a_props);
    return edit;
}

// Moving builds the move alone: whether the contact may see the account
// stays the user's answer to its request.
CQuery* COscarConnection::createMoveContactRequest(
    QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid)
{
    if (!m_socket)
        return failing(NotConnected);
    auto* const edit = new CContactListEditQuery(this);
    // The order turns round here: this factory takes the target group first, moveContact the
    // source first. Both are plain numbers, so the compiler would not notice a swap.
    edit->moveContact(a_uin, idOf(a_fromGid), idOf(a_toGid));
    return edit;
}

CQuery* COscarConnection::createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid)
{
    if (ProtocolErrors const blocker = listEditBlocker())
        return failing(blocker);
    // The group picks which entry goes when the uin is stored in several; a group id of 0 matches
    // the uin in any of them.
    _LIST_ENTRY const* const contact = m_contactList->findContactByUin(a_uin, idOf(a_gid));
    if (!contact)
        return failing(NotFound);
    auto* const edit = new CContactListEditQuery(this);
    edit->removeContact(contact);
    return edit;
}

} // namespace NZylNetwork::NOscar
