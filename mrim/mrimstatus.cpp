/*
 * Maps contact statuses to MRIM status words and back. The mapping loses detail: Occupied is sent
 * as away and comes back as Away, and NotAvailable is sent as extended and comes back as Online.
 */
#include "mrimstatus.h"

namespace NZylNetwork::NMailRu {

quint32 encodeStatus(ContactStatus a_status, QString const& a_extendedName)
{
    // Tested before the status, so a name wins even over Offline or Invisible.
    if (!a_extendedName.isEmpty())
        return kStatusExtended;
    switch (a_status.value()) {
    case ContactStatus::Offline:
        return kStatusOffline;
    case ContactStatus::Invisible:
        return kStatusInvisible;
    case ContactStatus::NotAvailable:
    case ContactStatus::DoNotDisturb:
    case ContactStatus::FreeForChat:
        return kStatusExtended;
    case ContactStatus::Occupied:
    case ContactStatus::Away:
        return kStatusAway;
    default:
        return kStatusOnline;
    }
}

ContactStatus decodeStatus(quint32 a_word)
{
    // Offline has no bit of its own and needs an equality test. The order of the bit tests decides
    // mixed words: 0x80000001 is Invisible, 0x3 is Online, and 0x8 matches nothing and is Unknown.
    if (a_word == kStatusOffline)
        return ContactStatus::Offline;
    if (a_word & kStatusInvisible)
        return ContactStatus::Invisible;
    if (a_word & (kStatusOnline | kStatusExtended))
        return ContactStatus::Online;
    if (a_word & kStatusAway)
        return ContactStatus::Away;
    return ContactStatus::Unknown;
}

} // namespace NZylNetwork::NMailRu
