#pragma once

#include <zyl/network/valuename.h>

#include <QtGlobal>

namespace NZylNetwork::NMailRu {

constexpr quint32 kMrimMagic = 0xDEADBEEF;
constexpr quint32 kMrimProtocolVersion = 0x00010010;
constexpr int kMrimHeaderSize = 44;
constexpr int kMrimReservedSize = 16;
// A header announcing a longer body ends the connection: the reader would
// otherwise buffer whatever a peer announces.
constexpr quint32 kMaxMrimBody = 4 * 1024 * 1024;

// The packet's header is stored under value name 0.
constexpr NValues::ValueName kMrimHeaderValue = NValues::ValueName(0);

} // namespace NZylNetwork::NMailRu
