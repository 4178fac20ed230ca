/*
 * Sends the two authorisation packets, the grant and the request, over the session's MRIM socket.
 * Both queries put the header in first, append the values their coder writes, and emit complete in
 * the same call. Completion therefore means that the packet was handed to the socket, not that the
 * contact or the server agreed.
 */
#include "requests/authqueries.h"

#include "authcoders.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimsocket.h"

#include <utility>

namespace NZylNetwork::NMailRu {

CAuthorizeAcceptQuery::CAuthorizeAcceptQuery(CMailRuConnection* a_session, QString const& a_uin)
    : CMrimQuery(a_session)
    , m_uin(a_uin)
{
}

void CAuthorizeAcceptQuery::start()
{
    // Checked before the socket, so an empty uin gives InvalidArguments even while there is no
    // connection.
    if (m_uin.isEmpty()) {
        failWith(NErrors::InvalidArguments);
        return;
    }
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimAuthorize, false);
    packet.appendValue(m_uin, kMrimUinValue);
    packet.write<CAuthorizeAcceptCoder>(connection);
    emit complete();
}

CAuthRequest::CAuthRequest(CMailRuConnection* a_session, QString a_ownUin, QString const& a_uin, QString const& a_text)
    : CMrimQuery(a_session)
    , m_ownUin(std::move(a_ownUin))
    , m_uin(a_uin)
    , m_text(a_text)
{
}

void CAuthRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimMessage, false);
    // The own address goes under the uin name and the contact's under its own name, so the two
    // cannot overwrite each other.
    packet.appendValue(m_ownUin, kMrimUinValue);
    packet.appendValue(m_uin, kMrimAuthContactValue);
    packet.appendValue(m_text, kMrimMessageTextValue);
    packet.write<CAuthCoder>(connection);
    emit complete();
}

} // namespace NZylNetwork::NMailRu
