#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QString>

namespace NZylNetwork::NMailRu {

// The MRIM status word: bit 0 online, bit 1 away, bit 2 extended status,
// bit 31 invisible; 0 is offline.
constexpr quint32 kStatusOffline = 0x00000000;
constexpr quint32 kStatusOnline = 0x00000001;
constexpr quint32 kStatusAway = 0x00000002;
constexpr quint32 kStatusExtended = 0x00000004;
constexpr quint32 kStatusInvisible = 0x80000000;

// Extended-status ids with a meaning of their own. The away id is only sent,
// never recognised.
constexpr char kDoNotDisturbId[] = "status_dnd";
constexpr char kFreeForChatId[] = "status_chat";
constexpr char kAwayId[] = "STATUS_AWAY";
// The icon index an invisible status is sent with.
constexpr int kInvisibleIconIndex = 3;

// Any status with an extended-status name is sent as extended.
quint32 encodeStatus(ContactStatus a_status, QString const& a_extendedName);
ContactStatus decodeStatus(quint32 a_word);

} // namespace NZylNetwork::NMailRu
