#pragma once

#include <QtGlobal>

namespace NZylNetwork::NMailRu {

// The command codes of the MRIM header's msg field.
constexpr quint32 kMrimHello = 0x1001;
constexpr quint32 kMrimHelloAck = 0x1002;
constexpr quint32 kMrimLoginAck = 0x1004;
constexpr quint32 kMrimLoginReject = 0x1005;
constexpr quint32 kMrimPing = 0x1006;
constexpr quint32 kMrimUserStatus = 0x100F;
constexpr quint32 kMrimLogout = 0x1013;
constexpr quint32 kMrimConnectionParams = 0x1014;
constexpr quint32 kMrimChangeStatus = 0x1022;
constexpr quint32 kMrimContactList = 0x1037;
constexpr quint32 kMrimLogin = 0x1038;

} // namespace NZylNetwork::NMailRu
