#pragma once

#include "snacfamilies.h"

namespace NZylNetwork::NOscar {

// The SNACs of the server-side list family that the list queries send and read.
constexpr unsigned short kListRequest = 0x0004;
constexpr unsigned short kListReply = 0x0006;
constexpr unsigned short kListAdd = 0x0008;
constexpr unsigned short kListUpdate = 0x0009;
constexpr unsigned short kListDelete = 0x000A;
constexpr unsigned short kListAck = 0x000E;
constexpr unsigned short kListUnchanged = 0x000F;
constexpr unsigned short kListStartEdits = 0x0011;
constexpr unsigned short kListEndEdits = 0x0012;
// A 13/06 with this flag is followed by another part.
constexpr unsigned short kMorePartsFlag = 0x0001;

} // namespace NZylNetwork::NOscar
