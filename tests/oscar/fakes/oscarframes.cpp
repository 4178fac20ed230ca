/*
 * Builds OSCAR frames as bytes and as packets, and runs bytes through the real FLAP parser without
 * a socket. Tests feed frame() or snacFrame() output to readFrame(), then use holdsExactly() to
 * check which values the parser stored.
 */
#include "oscar/fakes/oscarframes.h"

#include <algorithm>

namespace oscarframes {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

QByteArray frame(unsigned char a_channel, QByteArray const& a_body)
{
    QByteArray bytes = hex("2A");
    bytes += char(a_channel);
    bytes += hex("0001");
    // The length is big-endian in two bytes: a body of 300 bytes gives 01 2C. A body must stay
    // below 65536 bytes.
    bytes += char(a_body.size() >> 8);
    bytes += char(a_body.size() & 0xFF);
    return bytes + a_body;
}

QByteArray snacFrame(QByteArray const& a_snacHex)
{
    return frame(2, QByteArray::fromHex(a_snacHex));
}

std::unique_ptr<Packet> readFrame(QByteArray const& a_bytes, qint64* a_left)
{
    auto packet = std::make_unique<Packet>();
    packet->setParser(std::make_unique<CFlapParser>(packet.get()));
    CReadBuffer input(a_bytes);
    // Parsing repeats until the packet is complete or a step consumes nothing, so a cut-off frame
    // ends the loop and comes back incomplete.
    while (!packet->isCompleted() && packet->parser()->parse(input.device()) > 0) { }
    if (a_left)
        *a_left = input.device()->bytesAvailable();
    return packet;
}

std::unique_ptr<Packet> packetToWrite(unsigned char a_channel, unsigned short a_family, unsigned short a_subtype)
{
    auto packet = std::make_unique<Packet>();
    _FLAP_HEADER header;
    header.channel = a_channel;
    header.sequence = 0x0102;
    packet->appendValue(header, NValues::FlapHeader);
    if (a_channel == 2)
        packet->appendValue(_SNAC_HEADER { a_family, a_subtype, 0, 5 }, NValues::SnacHeader);
    return packet;
}

bool holdsExactly(Packet const& a_packet, std::initializer_list<NValues::ValueName> a_names)
{
    // Walks the names from FlapHeader to DummyBlock, so a surplus value fails the check just as a
    // lacking one does.
    for (quint32 name = NValues::FlapHeader; name <= NValues::DummyBlock; ++name) {
        bool const expected = std::find(a_names.begin(), a_names.end(), NValues::ValueName(name)) != a_names.end();
        if (a_packet.contains(NValues::ValueName(name)) != expected)
            return false;
    }
    return true;
}

} // namespace oscarframes
