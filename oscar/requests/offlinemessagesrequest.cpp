/*
 * Writes one SNAC without registering for a reply, so nothing is left to wait for.
 */
#include "requests/offlinemessagesrequest.h"

namespace NZylNetwork::NOscar {

void COfflineMessagesRequest::start()
{
    sendSimpleSnac(0x0004, 0x0010, false);
    emit complete();
}

void COfflineMessagesRequest::onResponse(OscarPacket*) { }

} // namespace NZylNetwork::NOscar
