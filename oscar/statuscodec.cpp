/*
 * Translates between ContactStatus and the status word through two tables, each searched from the
 * top until a row matches.
 */
#include "statuscodec.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned int kStatusFlag = 0x1000;
constexpr unsigned int kOfflineWord = 0xFFFFFFFF;

struct StatusBits
{
    unsigned int bits;
    ContactStatus::EValue status;
};

// In the order in which a received word is tested.
StatusBits const kDecoded[] = {
    { 0x0100, ContactStatus::Invisible },
    { 0x0001, ContactStatus::Away },
    { 0x0002 | 0x0004, ContactStatus::DoNotDisturb },
    { 0x0010, ContactStatus::Occupied },
    { 0x0020, ContactStatus::FreeForChat },
};

// Separate from kDecoded because there 0x0002 and 0x0004 share one row: NotAvailable goes out as
// 0x1004 and would be read back as DoNotDisturb.
StatusBits const kEncoded[] = {
    { 0x0100, ContactStatus::Invisible },
    { 0x0004, ContactStatus::NotAvailable },
    { 0x0002, ContactStatus::DoNotDisturb },
    { 0x0010, ContactStatus::Occupied },
    { 0x0001, ContactStatus::Away },
    { 0x0020, ContactStatus::FreeForChat },
};

} // namespace

unsigned int encodeStatus(ContactStatus a_status)
{
    for (StatusBits const& row : kEncoded) {
        if (a_status == row.status)
            return kStatusFlag | row.bits;
    }
    return kStatusFlag;
}

ContactStatus decodeStatus(unsigned int a_word)
{
    // Must come before the loop, since this word has every bit set and would match the Invisible
    // row.
    if (a_word == kOfflineWord)
        return ContactStatus::Offline;
    // With several bits set the earlier row wins: 0x0101 gives Invisible, not Away.
    for (StatusBits const& row : kDecoded) {
        if (a_word & row.bits)
            return row.status;
    }
    return ContactStatus::Online;
}

} // namespace NZylNetwork::NOscar
