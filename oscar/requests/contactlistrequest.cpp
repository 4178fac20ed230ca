/*
 * Asks for the server's list, puts each part of the reply into the store and completes after the
 * last. Contacts held back by storePart stay in m_waiting from one part to the next, and
 * storeWaiting hands them over before complete is emitted, so a listener finds them stored.
 */
#include "requests/contactlistrequest.h"

#include "entryproperties.h"
#include "oscarconnection.h"
#include "oscarcontactlist.h"
#include "requests/listsnacs.h"

#include <utility>

namespace NZylNetwork::NOscar {

CContactListRequest::CContactListRequest(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
{
    setSocket(a_socket);
}

void CContactListRequest::start()
{
    sendSimpleSnac(kListFamily, kListRequest, true);
}

void CContactListRequest::onResponse(OscarPacket* a_packet)
{
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    COscarConnection* const owner = session();
    COscarContactList* const list = owner ? owner->contactList() : nullptr;
    if (a_packet->contains(NValues::Items) && list)
        storePart(a_packet->value<QList<_LIST_ENTRY>>(NValues::Items), *list);
    bool const lastPart = header.subtype == kListReply && !(header.flags & kMorePartsFlag);
    if (!lastPart && header.subtype != kListUnchanged)
        return;
    if (list)
        storeWaiting(*list);
    if (owner)
        owner->unregisterRequest(header.requestId);
    emit complete();
}

void CContactListRequest::storePart(QList<_LIST_ENTRY> const& a_items, COscarContactList& a_list)
{
    for (_LIST_ENTRY const& item : a_items) {
        if (item.itemType == kGroupItemType)
            a_list.addEntry(item);
    }
    // If a part lists a contact of group 7 and then group 7 itself, the first pass has stored the
    // group and the lookup here finds it. If group 7 comes in a later part, the contact waits.
    for (_LIST_ENTRY const& item : a_items) {
        if (item.itemType == kGroupItemType)
            continue;
        if (item.itemType == kContactItemType && !a_list.findGroupById(item.groupId))
            m_waiting.append(item);
        else
            a_list.addEntry(item);
    }
}

// Whatever group has not come by now is not in the list: the account hears
// of the contact all the same and decides.
void CContactListRequest::storeWaiting(COscarContactList& a_list)
{
    // The member is emptied before the loop, so no entry is left in it to be stored twice.
    QList<_LIST_ENTRY> const waiting = std::exchange(m_waiting, {});
    for (_LIST_ENTRY const& item : waiting)
        a_list.addEntry(item);
}

} // namespace NZylNetwork::NOscar
