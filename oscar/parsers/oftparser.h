#pragma once

#include <zyl/network/packet.h>
#include <zyl/network/parser.h>

namespace NZylNetwork::NOscar {

class COftParser;
using OftPacket = XPacket<COftParser>;

// The smallest OFT frame a reader takes: its fixed fields end at 192.
constexpr int kOftFixedFields = 192;

// Reads one OFT frame of a peer file connection, over as many calls as its
// bytes take to arrive. A frame shorter than its fixed fields or of a
// version other than 2 or 3 is refused with CInvalidPacketException.
class COftParser : public CParser
{
public:
    explicit COftParser(OftPacket* a_packet);

    // The bytes taken from the device in this call; the packet is complete
    // once the frame's last byte has been read.
    qint64 parse(QIODevice* a_device) override;
    // The frame's body from offset 6 on, whole.
    void parsePacket(QIODevice* a_body);

private:
    OftPacket* m_packet;
    int m_expectedLength = -1;
};

} // namespace NZylNetwork::NOscar
