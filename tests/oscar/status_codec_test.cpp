/*
 * Checks two conversions between contact statuses and status words, each against a table.
 * encodeStatus gives the word to send, and decodeStatus reads a received one. They are not
 * inverses: Offline is sent as 0x1000, the same word as Online.
 */
#include "statuscodec.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork::NOscar;

TEST(StatusCodecTest, EveryStatusHasItsWordAndTheRestGoOnline)
{
    struct Case
    {
        int status;
        unsigned int word;
    };
    // Each word keeps 0x1000 set; a status without a bit of its own, such as 42, gets just that.
    Case const cases[] = {
        { ContactStatus::Unknown, 0x1000 },
        { ContactStatus::Offline, 0x1000 },
        { ContactStatus::Invisible, 0x1100 },
        { ContactStatus::NotAvailable, 0x1004 },
        { ContactStatus::DoNotDisturb, 0x1002 },
        { ContactStatus::Occupied, 0x1010 },
        { ContactStatus::Away, 0x1001 },
        { ContactStatus::Online, 0x1000 },
        { ContactStatus::FreeForChat, 0x1020 },
        { 42, 0x1000 },
    };
    for (Case const& item : cases)
        EXPECT_EQ(item.word, encodeStatus(ContactStatus(item.status))) << item.status;
}

TEST(StatusCodecTest, ReceivedWordsDecodeByTheirStrongestBit)
{
    struct Case
    {
        unsigned int word;
        int status;
    };
    // Bits may be combined: 0x0005 holds 0x0001 and 0x0004, and 0x0001 wins, giving Away. In
    // 0x00031000 the upper half does not change the result.
    Case const cases[] = {
        { 0xFFFFFFFF, ContactStatus::Offline },
        { 0x0101, ContactStatus::Invisible },
        { 0x0005, ContactStatus::Away },
        { 0x1004, ContactStatus::DoNotDisturb },
        { 0x1002, ContactStatus::DoNotDisturb },
        { 0x0030, ContactStatus::Occupied },
        { 0x1020, ContactStatus::FreeForChat },
        { 0, ContactStatus::Online },
        { 0x00031000, ContactStatus::Online },
    };
    for (Case const& item : cases)
        EXPECT_EQ(item.status, decodeStatus(item.word).value()) << std::hex << item.word;
}

} // namespace
