#pragma once

#include <zyl/network/packet.h>
#include <zyl/network/parser.h>

namespace NZylNetwork::NMailRu {

// The top reader of one incoming MRIM packet: it reads the 44-byte header
// straight from the socket, then drives the reader that collects the body.
// Every MRIM reader derives from it for the packet it fills.
class CMailRuParser : public CParser
{
public:
    explicit CMailRuParser(XPacket<CMailRuParser>* a_packet);

    // 0 until 44 bytes are there; 44 once the header is read, on every call
    // for this packet. A header announcing a body past the bound raises a
    // fatal exception, which ends the connection.
    qint64 parse(QIODevice* a_device) override;

    XPacket<CMailRuParser>* packet() const { return m_packet; }

private:
    XPacket<CMailRuParser>* m_packet;
    bool m_headerRead = false;
};

} // namespace NZylNetwork::NMailRu
