#pragma once

#include "network/fakes/buffers.h"

#include "oscarheaders.h"
#include "parsers/flapparser.h"

#include <memory>

namespace oscarframes {

using Packet = NZylNetwork::XPacket<NZylNetwork::NOscar::CFlapParser>;

// A frame of a_channel around a_body, sequence 1.
QByteArray frame(unsigned char a_channel, QByteArray const& a_body);
// A channel-2 frame around a SNAC given as hex, header included.
QByteArray snacFrame(QByteArray const& a_snacHex);

// The packet the top reader makes of a_bytes, read from a buffer as the
// socket reads; a_left, when given, receives the bytes it left.
std::unique_ptr<Packet> readFrame(QByteArray const& a_bytes, qint64* a_left = nullptr);

// A packet to write: FLAP header of a_channel with sequence 0x0102 and, for
// channel 2, the SNAC header a_family/a_subtype with flags 0 and request id 5.
std::unique_ptr<Packet> packetToWrite(
    unsigned char a_channel, unsigned short a_family = 0, unsigned short a_subtype = 0);

// Whether the packet holds a value under exactly the names a_names.
bool holdsExactly(Packet const& a_packet, std::initializer_list<NZylNetwork::NValues::ValueName> a_names);

} // namespace oscarframes
