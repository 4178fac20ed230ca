#pragma once

#include "mrimconstants.h"

#include <array>

namespace NZylNetwork::NMailRu {

// The 44-byte header of an MRIM packet, fields in wire order, each sent
// little-endian. A fresh header is the one every sent packet starts from.
struct mrim_packet_header_t
{
    quint32 magic = kMrimMagic;
    quint32 proto = kMrimProtocolVersion;
    // A reply carries the seq of the request it answers.
    quint32 seq = 0;
    quint32 msg = 0;
    // The body's length, the header not counted.
    quint32 dlen = 0;
    quint32 from = 0;
    quint32 fromport = 0;
    std::array<uchar, kMrimReservedSize> reserved {};
};

} // namespace NZylNetwork::NMailRu
