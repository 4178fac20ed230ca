/*
 * Asks for a service server and keeps the address and cookie from the answer. The request id links
 * the steps: start() stores it, and stopWaiting() uses it to end the registration, whether a reply
 * or the timer comes first. The address and cookie are meant to be read once complete() is
 * emitted.
 */
#include "requests/newservicerequest.h"

#include "coders/fixedbodycoders.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include <zyl/network/timescale.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kServiceRequest = 0x0004;
constexpr unsigned short kServiceRedirect = 0x0005;

} // namespace

CNewServiceRequest::CNewServiceRequest(COscarConnection* a_session)
    : COscarQuery(a_session)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        stopWaiting();
        failWith(NErrors::UnknownError);
    });
}

void CNewServiceRequest::start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    // The id is kept because a timeout has no packet to read it from.
    m_requestId = addSnacHeader(&packet, kGenericFamily, kServiceRequest, true, 0);
    m_timer.start(scaledInterval(kReplyTimeoutMs));
    writePacket<CRequestServiceCoder>(packet);
}

void CNewServiceRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    // Both the timer and the registration end before the reply is judged, so no outcome leaves
    // either of them active.
    stopWaiting();
    // An error reply or a redirect without address leaves nowhere to connect to.
    if (header.subtype == kServiceRedirect && a_packet->contains(NValues::ServerAddress)) {
        m_server = a_packet->value<QString>(NValues::ServerAddress);
        m_cookie = a_packet->contains(NValues::Cookie) ? a_packet->value<QByteArray>(NValues::Cookie) : QByteArray();
    }
    // m_server stays empty unless the branch above filled it, so this one test covers an error
    // reply, a missing address and an empty one.
    if (m_server.isEmpty()) {
        failWith(NErrors::UnknownError);
        return;
    }
    emit complete();
}

void CNewServiceRequest::stopWaiting()
{
    m_timer.stop();
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(m_requestId);
}

} // namespace NZylNetwork::NOscar
