#pragma once

#include "parsers/flapparser.h"

#include <zyl/network/query.h>
#include <zyl/network/ximsocket.h>

#include <QByteArray>

namespace NZylNetwork::NOscar {

class COscarConnection;

using OscarSocket = XIMSocket<CFlapParser>;
using OscarPacket = XPacket<CFlapParser>;

// The base of every OSCAR query: a Qt child of its session that stamps the
// FLAP and SNAC headers of what it sends with the session's counters and may
// register for the replies to its request ids.
class COscarQuery : public CQuery
{
    Q_OBJECT
public:
    // Writes to the session's socket of the moment; a query made while the
    // session has a socket fails once that socket disconnects.
    explicit COscarQuery(COscarConnection* a_session);

    // A packet routed to this query; it stays the caller's.
    virtual void onResponse(OscarPacket* a_packet) = 0;

    // Writes to a_socket from now on, whatever the session's socket; no
    // disconnect hook is added.
    void setSocket(OscarSocket* a_socket);
    // Null when the parent is no OSCAR session.
    COscarConnection* session() const;
    // The socket to write to: the own one, else the session's; may be null.
    OscarSocket* connection() const;

    // A fresh FLAP header of a_channel with the session's next sequence.
    void addFlapHeader(OscarPacket* a_packet, unsigned short a_channel);
    // A fresh SNAC header with the session's next request id, registered for
    // the replies of a_family first when a_registerForReply; answers the id.
    unsigned int addSnacHeader(OscarPacket* a_packet, unsigned short a_family, unsigned short a_subtype,
        bool a_registerForReply, unsigned short a_flags);
    // A SNAC without body.
    void sendSimpleSnac(unsigned short a_family, unsigned short a_subtype, bool a_registerForReply);
    // A SNAC whose body is a_data, unchanged.
    void sendSnacRawData(
        unsigned short a_family, unsigned short a_subtype, QByteArray const& a_data, bool a_registerForReply);

    // Writes a_packet with a writer of kind Coder to connection();
    // CInvalidImplementationException without a socket.
    // The packet leaves at once, not when the event loop next gets to the
    // socket: a chat's answer waits for it.
    template <class Coder> void writePacket(OscarPacket& a_packet)
    {
        OscarSocket* const socket = requireSocket();
        a_packet.write<Coder>(socket);
        socket->flush();
    }

private:
    OscarSocket* requireSocket() const;
    COscarConnection* requireSession() const;

    OscarSocket* m_socket = nullptr;
};

} // namespace NZylNetwork::NOscar
