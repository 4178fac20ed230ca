/*
 * Ties a query to the connection that is its Qt parent. The session and its socket are looked up
 * through parent() on each call and not stored. The subclasses that send a packet check socket(),
 * stamp a header here, append their values and write.
 */
#include "requests/mrimquery.h"

#include "mailruconnection.h"
#include "mrimpacketheader.h"
#include "mrimsocket.h"

namespace NZylNetwork::NMailRu {

CMrimQuery::CMrimQuery(CMailRuConnection* a_session)
    : CQuery(a_session)
{
}

void CMrimQuery::onResponse(XPacket<CMailRuParser>*) { }

CMailRuConnection* CMrimQuery::session() const
{
    return qobject_cast<CMailRuConnection*>(parent());
}

CMrimSocket* CMrimQuery::socket() const
{
    CMailRuConnection const* const owner = session();
    return owner ? owner->socket() : nullptr;
}

void CMrimQuery::close()
{
    selfDestroy();
}

void CMrimQuery::addMrimHeader(XPacket<CMailRuParser>* a_packet, quint32 a_command, bool a_awaitsReply)
{
    CMailRuConnection* const owner = session();
    if (!owner)
        throw CInvalidImplementationException();
    mrim_packet_header_t header;
    header.seq = owner->nextSequenceNum();
    header.msg = a_command;
    a_packet->appendValue(header, kMrimHeaderValue);
    // Registered here, before the caller writes the packet, so a reply finds its query.
    if (a_awaitsReply)
        owner->registerRequest(header.seq, this);
}

} // namespace NZylNetwork::NMailRu
