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

// What the other value names hold in MRIM packets; a name may mean one thing
// in a packet sent and another in a packet received.
constexpr NValues::ValueName kMrimUinValue = NValues::Uin;
constexpr NValues::ValueName kMrimPasswordValue = NValues::Params;
constexpr NValues::ValueName kMrimPingPeriodValue = NValues::Params;
constexpr NValues::ValueName kMrimClientTextValue = NValues::Params;
constexpr NValues::ValueName kMrimStatusValue = NValues::Status;
constexpr NValues::ValueName kMrimRejectReasonValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimListResultValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimLogoutReasonValue = NValues::ServiceMode;
constexpr NValues::ValueName kMrimListItemsValue = NValues::Items;
constexpr NValues::ValueName kMrimXStatusIdValue = NValues::StatusIcon;
constexpr NValues::ValueName kMrimXStatusTitleValue = NValues::ValueName(18);
constexpr NValues::ValueName kMrimXStatusDescriptionValue = NValues::StatusText;

} // namespace NZylNetwork::NMailRu
