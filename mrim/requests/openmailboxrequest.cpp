/*
 * Requests a key and keeps it for key() until the query is deleted. start() registers the query
 * under the packet's number, and onResponse() gives that number back before it judges the reply.
 */
#include "requests/openmailboxrequest.h"

#include "mailruconnection.h"
#include "mrimcoder.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimsocket.h"

namespace NZylNetwork::NMailRu {

namespace {

constexpr quint32 kOpenMailBoxSuccess = 1;

} // namespace

COpenMailBoxRequest::COpenMailBoxRequest(CMailRuConnection* a_session)
    : CMrimQuery(a_session)
{
}

void COpenMailBoxRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> packet;
    addMrimHeader(&packet, kMrimGetMailKey, true);
    packet.write<CMrimSimpleCoder>(connection);
    failUnlessAnswered();
}

void COpenMailBoxRequest::onResponse(XPacket<CMailRuParser>* a_packet)
{
    auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    // Done before the hasEnded() check, so that a reply arriving after the query has ended still
    // frees its number.
    if (CMailRuConnection* const owner = session())
        owner->unregisterRequest(header.seq);
    if (hasEnded())
        return;
    // Both tests must pass: a packet of another command under this number fails the query as well.
    if (header.msg != kMrimMailKey || a_packet->value<quint32>(kMrimMailKeyStatusValue) != kOpenMailBoxSuccess) {
        failWith(NErrors::UnknownError);
        return;
    }
    m_key = a_packet->value<QString>(kMrimMailKeyValue);
    emit complete();
}

QString COpenMailBoxRequest::key() const
{
    return m_key;
}

} // namespace NZylNetwork::NMailRu
