#include "requests/contactlistrequest.h"

#include "oscarconnection.h"
#include "oscarcontactlist.h"
#include "requests/listsnacs.h"

#include <QList>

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
    if (a_packet->contains(NValues::Items) && owner && owner->contactList()) {
        for (_LIST_ENTRY const& item : a_packet->value<QList<_LIST_ENTRY>>(NValues::Items))
            owner->contactList()->addEntry(item);
    }
    bool const lastPart = header.subtype == kListReply && !(header.flags & kMorePartsFlag);
    if (!lastPart && header.subtype != kListUnchanged)
        return;
    if (owner)
        owner->unregisterRequest(header.requestId);
    emit complete();
}

} // namespace NZylNetwork::NOscar
