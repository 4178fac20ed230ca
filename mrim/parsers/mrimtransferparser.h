#pragma once

#include <zyl/network/packet.h>
#include <zyl/network/parser.h>

namespace NZylNetwork::NMailRu {

// The reader of the peer file transfer: it takes every byte the socket has
// at one read into value 8 and marks the packet complete. Lines and file
// bytes are told apart by the query that gets the packet.
class CMrimTransferParser : public CParser
{
public:
    explicit CMrimTransferParser(XPacket<CMrimTransferParser>* a_packet);

    // Always 0: the peer stream has no frames to count.
    qint64 parse(QIODevice* a_device) override;

    XPacket<CMrimTransferParser>* packet() const { return m_packet; }

private:
    XPacket<CMrimTransferParser>* m_packet;
};

using TransferPacket = XPacket<CMrimTransferParser>;

} // namespace NZylNetwork::NMailRu
