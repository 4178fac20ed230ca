/*
 * Sends the user's own details and waits for one answer. The request id from start() ties the
 * query to its reply and lets stopWaiting() remove the registration later. A reply and the timer
 * compete to end the query; whichever comes first stops the other through stopWaiting().
 */
#include "requests/setinforequest.h"

#include "coders/metacoders.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include <zyl/network/timescale.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kSetInfoRequest = 0x0002;
constexpr unsigned short kSetInfoReply = 0x0003;

} // namespace

CSetInfoRequest::CSetInfoRequest(COscarConnection* a_session, QHash<QString, QVariant> const& a_info)
    : COscarQuery(a_session)
    , m_ownInfo(a_info)
{
    // Gives the query its own copy of the table now, instead of one shared with the caller's until
    // either changes.
    m_ownInfo.detach();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        stopWaiting();
        failWith(NErrors::UnknownError);
    });
}

void CSetInfoRequest::start()
{
    COscarConnection* const owner = session();
    if (!owner)
        throw CInvalidImplementationException();
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    m_requestId = addSnacHeader(&packet, kIcqFamily, kSetInfoRequest, true, 0);
    packet.appendValue(m_ownInfo, NValues::Params);
    packet.appendValue(owner->uin(), NValues::Uin);
    // This number comes from a separate counter of the session and is not the SNAC request id that
    // the registration uses.
    packet.appendValue(owner->nextIcqRequestId(), NValues::RequestCode);
    m_timer.start(scaledInterval(kReplyTimeoutMs));
    writePacket<CSetInfoCoder>(packet);
}

void CSetInfoRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    stopWaiting();
    // The test names the one good reply, so an error or an unexpected subtype fails the query.
    if (header.subtype == kSetInfoReply)
        emit complete();
    else
        failWith(NErrors::UnknownError);
}

void CSetInfoRequest::stopWaiting()
{
    m_timer.stop();
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(m_requestId);
}

} // namespace NZylNetwork::NOscar
