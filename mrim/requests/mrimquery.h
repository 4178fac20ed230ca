#pragma once

#include "parsers/mailruparser.h"

#include <zyl/network/query.h>

namespace NZylNetwork::NMailRu {

class CMailRuConnection;
class CMrimSocket;

// The base of every MRIM query: a Qt child of its connection that may
// register for the replies to the packets it sends.
class CMrimQuery : public CQuery
{
    Q_OBJECT
public:
    explicit CMrimQuery(CMailRuConnection* a_session);

    // A received packet routed to the query; the packet stays the caller's.
    virtual void onResponse(XPacket<CMailRuParser>* a_packet);

    // Null when the parent is no MRIM connection.
    CMailRuConnection* session() const;
    // The session's socket, or null.
    CMrimSocket* socket() const;
    // Deletes the query from the event loop.
    void close();

    // Puts a fresh header with the command and a new sequence number into
    // the packet and, with a_awaitsReply, registers the query for that
    // number; CInvalidImplementationException when it is taken.
    void addMrimHeader(XPacket<CMailRuParser>* a_packet, quint32 a_command, bool a_awaitsReply);
};

} // namespace NZylNetwork::NMailRu
