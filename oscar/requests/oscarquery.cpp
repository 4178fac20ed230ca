/*
 * Builds and writes the packets of the queries derived from it. A packet gets its FLAP header
 * first, then its SNAC header, then its values, and a coder writes it to the socket at the end.
 * Sequence numbers and request ids come from the session, so queries on one session share these
 * counters. Writing needs a socket and the headers need a session; if either is lacking, an
 * exception is thrown.
 */
#include "requests/oscarquery.h"

#include "coders/blobsnaccoder.h"
#include "coders/simplesnaccoder.h"
#include "oscarconnection.h"

namespace NZylNetwork::NOscar {

COscarQuery::COscarQuery(COscarConnection* a_session)
    : CQuery(a_session)
    , m_socket(a_session ? a_session->socket() : nullptr)
{
    // Queued, so that a query never ends inside the socket's own signal.
    if (m_socket)
        QObject::connect(
            m_socket, &QAbstractSocket::disconnected, this, [this] { failWith(NErrors::NetworkError); },
            Qt::QueuedConnection);
}

void COscarQuery::setSocket(OscarSocket* a_socket)
{
    m_socket = a_socket;
}

COscarConnection* COscarQuery::session() const
{
    return qobject_cast<COscarConnection*>(parent());
}

OscarSocket* COscarQuery::connection() const
{
    // An own socket wins even if the session has since changed to another; the session is asked
    // only when there is none.
    if (m_socket)
        return m_socket;
    COscarConnection const* const owner = session();
    return owner ? owner->socket() : nullptr;
}

OscarSocket* COscarQuery::requireSocket() const
{
    OscarSocket* const socket = connection();
    if (!socket)
        throw CInvalidImplementationException();
    return socket;
}

COscarConnection* COscarQuery::requireSession() const
{
    COscarConnection* const owner = session();
    if (!owner)
        throw CInvalidImplementationException();
    return owner;
}

void COscarQuery::addFlapHeader(OscarPacket* a_packet, unsigned short a_channel)
{
    _FLAP_HEADER header;
    // The header field has one byte, so only the low eight bits are kept: channel 2 stays 2, while
    // 0x0102 would also become 2.
    header.channel = static_cast<unsigned char>(a_channel & 0xFF);
    // The number is drawn here and not at the write, so packets have to be written in the order in
    // which their headers were made.
    header.sequence = requireSession()->nextSequreId();
    a_packet->appendValue(header, NValues::FlapHeader);
}

unsigned int COscarQuery::addSnacHeader(OscarPacket* a_packet, unsigned short a_family, unsigned short a_subtype,
    bool a_registerForReply, unsigned short a_flags)
{
    COscarConnection* const owner = requireSession();
    _SNAC_HEADER header;
    header.family = a_family;
    header.subtype = a_subtype;
    header.flags = a_flags;
    header.requestId = owner->nextSnacRequestId();
    // Registering before the packet is written means that the session knows the id by the time a
    // reply can arrive.
    if (a_registerForReply)
        owner->registerRequest(this, header.requestId, a_family);
    a_packet->appendValue(header, NValues::SnacHeader);
    return header.requestId;
}

void COscarQuery::sendSimpleSnac(unsigned short a_family, unsigned short a_subtype, bool a_registerForReply)
{
    OscarPacket packet;
    // Channel 2 is the FLAP channel that carries SNAC data.
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, a_family, a_subtype, a_registerForReply, 0);
    writePacket<CSimpleSnacCoder>(packet);
}

void COscarQuery::sendSnacRawData(
    unsigned short a_family, unsigned short a_subtype, QByteArray const& a_data, bool a_registerForReply)
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, a_family, a_subtype, a_registerForReply, 0);
    // The body goes in as one value, so the caller must already have it in wire format.
    packet.appendValue(a_data, NValues::Data);
    writePacket<CBlobSnacCoder>(packet);
}

} // namespace NZylNetwork::NOscar
