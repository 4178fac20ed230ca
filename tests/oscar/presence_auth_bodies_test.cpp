/*
 * Checks SNAC bodies in both directions. Presence lists and authorisation pushes are built from
 * hex text, read with readFrame() and compared by the values the packet then holds; the test gives
 * only family and subtype, not the parser. Authorisation bodies go the other way: values are put
 * into a packet, a named coder writes them to a buffer, and the bytes after the headers are
 * compared with hex. Much of it turns on the difference between a value that is absent and one
 * that is empty.
 */
#include "oscar/fakes/oscarframes.h"
#include "support/qt_printers.h"

#include "coders/authorisationcoders.h"
#include "parsers/buddylistparser.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

using Presences = QList<_USER_PRESENCE>;

// Wraps a body in a family 0003 SNAC: the subtype, then flags 0000, then request id 00000000. The
// arguments are hex text, and the spaces in them only separate fields.
std::unique_ptr<Packet> presenceFrame(char const* a_subtype, char const* a_body)
{
    return readFrame(snacFrame(QByteArray("0003 ") + a_subtype + " 0000 00000000 " + a_body));
}

// 100002 with a status word, a 16-byte icon hash, a padded status text and a mood.
char const* const kFullBlock = "06 313030303032 0000 0002"
                               "0006 0004 00000001"
                               "001D 002A  0001 00 10 00112233445566778899AABBCCDDEEFF"
                               "           0002 04 08 0006 2020616A2020"
                               "           000E 00 06 303132333435";
// 100003 with only a status word.
char const* const kStatusBlock = "06 313030303033 0000 0001  0006 0004 00000020";

// The BART TLV 001D is 002A = 42 bytes long: 20 for the icon hash item, 12 for the text and 10 for
// the mood. The text item has its own length word, so its 08 bytes are 0006 and the six bytes of "
// aj  ", which the parser trims to "aj".
TEST(BuddyListParserTest, OneUserGivesItsStatusIconHashTrimmedTextAndMood)
{
    std::unique_ptr<Packet> const packet = presenceFrame("000B", kFullBlock);
    EXPECT_EQ(QStringLiteral("100002"), packet->value<QString>(NValues::Uin));
    EXPECT_EQ(1u, packet->value<unsigned int>(NValues::Status));
    EXPECT_EQ(hex("00112233445566778899AABBCCDDEEFF"), packet->value<QByteArray>(NValues::Data));
    EXPECT_EQ(QStringLiteral("aj"), packet->value<QString>(NValues::StatusText));
    EXPECT_EQ(QStringLiteral("012345"), packet->value<QString>(NValues::StatusIcon));
    // A single user is stored in the packet's direct values; Items appears only when more users
    // follow.
    EXPECT_FALSE(packet->contains(NValues::Items));
}

// Each further user is a record of its own: it takes nothing of the first.
TEST(BuddyListParserTest, FurtherUsersOfOneSnacKeepTheirOwnValues)
{
    std::unique_ptr<Packet> const packet
        = presenceFrame("000B", QByteArray(kFullBlock) + " " + kStatusBlock + " 06 313030303034 0000 0000");
    // Three blocks are in the body, but the first fills the direct values, so Items holds two.
    EXPECT_EQ(QStringLiteral("100002"), packet->value<QString>(NValues::Uin));
    Presences const further = packet->value<Presences>(NValues::Items);
    ASSERT_EQ(2, further.size());
    EXPECT_EQ(QStringLiteral("100003"), further.at(0).uin);
    EXPECT_EQ(0x20u, further.at(0).status.value_or(0));
    EXPECT_FALSE(further.at(0).statusText);
    EXPECT_FALSE(further.at(0).iconHash);
    EXPECT_EQ(QStringLiteral("100004"), further.at(1).uin);
    // This block has a TLV count of 0, so its status stays unset instead of repeating the 0x20 of
    // the block before it.
    EXPECT_FALSE(further.at(1).status);
}

// A BART item that claims more than its TLV holds ends the BART list; the
// next TLV is read where it is.
TEST(BuddyListParserTest, BartItemsNeverReachPastTheirTlv)
{
    std::unique_ptr<Packet> const packet
        = presenceFrame("000B", "06 313030303032 0000 0002  001D 0006 0001 00 20 0011  0006 0004 00000001");
    // The item claims 0x20 = 32 bytes while two are left of the TLV's six. Reading resumes after
    // those six bytes, at TLV 0006, which gives status 1.
    EXPECT_EQ(1u, packet->value<unsigned int>(NValues::Status));
    EXPECT_FALSE(packet->contains(NValues::Data));
}

// A status item of length 0 gives an empty text, and no status is made up when TLV 0006 is
// missing. A body of no bytes at all is read without an error and leaves even the Uin out.
TEST(BuddyListParserTest, AnEmptyStatusTextIsPresentAndAnEmptyBodySetsNothing)
{
    std::unique_ptr<Packet> const empty = presenceFrame("000B", "06 313030303032 0000 0001  001D 0004 0002 04 00");
    EXPECT_EQ(QString(""), empty->value<QString>(NValues::StatusText));
    EXPECT_FALSE(empty->contains(NValues::Status));

    std::unique_ptr<Packet> const nothing = presenceFrame("000B", "");
    EXPECT_FALSE(nothing->contains(NValues::Uin));
}

// Clients set the status text as UTF-8: "#1" is no UTF-16 character.
TEST(BuddyListParserTest, AStatusTextIsReadAsUtf8)
{
    std::unique_ptr<Packet> const packet
        = presenceFrame("000B", "06 313030303032 0000 0001  001D 0008 0002 04 04 0002 2331");
    // The bytes 23 31 are '#' and '1' in UTF-8; taken as UTF-16 they would be the single character
    // U+2331.
    EXPECT_EQ(QStringLiteral("#1"), packet->value<QString>(NValues::StatusText));
}

// The second user carries a TLV of its own (0001, two bytes, 0050). The reader has to step over
// it, or the third name would be looked for in the wrong place.
TEST(BuddyListParserTest, DeparturesAreListedInBodyOrder)
{
    std::unique_ptr<Packet> const packet
        = presenceFrame("000C", "01 61 0000 0000  01 62 0000 0001 0001 0002 0050  01 63 0000 0000");
    EXPECT_EQ((QStringList { "a", "b", "c" }), packet->value<QStringList>(NValues::UinList));

    // The second record breaks off inside its fixed fields. The list is then not set at all,
    // although "a" was complete.
    std::unique_ptr<Packet> const cut = presenceFrame("000C", "01 61 0000 0000  01 62 00");
    EXPECT_FALSE(cut->contains(NValues::UinList));
}

TEST(AuthorisationParserTest, ARequestGivesItsSenderAndText)
{
    std::unique_ptr<Packet> const packet
        = readFrame(snacFrame("0013 0019 0000 00000000  06 313030303031 0005 68656C6C6F"));
    EXPECT_EQ(QStringLiteral("100001"), packet->value<QString>(NValues::Uin));
    EXPECT_EQ(QStringLiteral("hello"), packet->value<QString>(NValues::MessageText));

    // The body ends after the sender, without even a length word; that reads as an empty text.
    std::unique_ptr<Packet> const bare = readFrame(snacFrame("0013 0019 0000 00000000  06 313030303031"));
    EXPECT_EQ(QString(""), bare->value<QString>(NValues::MessageText));
}

// One row of the writing table: the values put into the packet and the body bytes the coder has to
// make of them.
struct AuthorisationWriting
{
    char const* name;
    unsigned short subtype;
    // Null leaves MessageText out of the packet; "" adds it as an empty value.
    char const* text;
    // Negative leaves the flag out of the packet; 0 denies and 1 grants.
    int grant;
    char const* body;
};

class AuthorisationCoderTest : public testing::TestWithParam<AuthorisationWriting>
{
};

TEST_P(AuthorisationCoderTest, TheBodyIsTheTable)
{
    AuthorisationWriting const& row = GetParam();
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, row.subtype);
    packet->appendValue(QStringLiteral("100000002"), NValues::Uin);
    if (row.text)
        packet->appendValue(QString::fromLatin1(row.text), NValues::MessageText);
    if (row.grant >= 0)
        packet->appendValue(static_cast<unsigned char>(row.grant), NValues::Params);
    CWriteBuffer output;
    // The subtype selects the coder, so a row with a new subtype needs a branch here or it is
    // written as a grant in advance.
    if (row.subtype == 0x0018)
        packet->write<CAuthRequestCoder>(output.device());
    else if (row.subtype == 0x001A)
        packet->write<CPleaseAutorizeCoder>(output.device());
    else
        packet->write<CGrantAutorizationCoder>(output.device());
    // Skips the 6-byte FLAP header and the 10-byte SNAC header.
    EXPECT_EQ(hex(row.body), output.bytes().mid(16));
}

// A request with empty text is written like one without text, with no length word. With text, the
// length counts the two closing zero bytes: "hello" gives 5 + 2 = 0007. An answer has a length
// word even without a reason (0000), and its length counts the text alone: "ok" gives 0002. The
// row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Bodies, AuthorisationCoderTest,
    testing::Values(AuthorisationWriting { "AskWithoutText", 0x0018, nullptr, -1, "09 313030303030303032" },
        AuthorisationWriting { "AskWithEmptyText", 0x0018, "", -1, "09 313030303030303032" },
        AuthorisationWriting { "AskWithText", 0x0018, "hello", -1, "09 313030303030303032 0007 68656C6C6F 0000" },
        AuthorisationWriting { "DenyWithoutReason", 0x001A, nullptr, 0, "09 313030303030303032 00 0000" },
        AuthorisationWriting { "GrantWithReason", 0x001A, "ok", 1, "09 313030303030303032 01 0002 6F6B" },
        AuthorisationWriting { "GrantInAdvance", 0x0014, nullptr, -1, "09 313030303030303032 00000000" }),
    [](testing::TestParamInfo<AuthorisationWriting> const& a_info) { return std::string(a_info.param.name); });

// The reason of a 13/19 push is UTF-8, as this client writes it: a short
// reason of small bytes is no UTF-16 text. Bytes that are no UTF-8 (an old
// client's Windows-1251) are still read as guessed.
TEST(PleaseAuthorizeParserTest, AShortReasonOfSmallBytesIsReadAsUtf8)
{
    struct Case
    {
        char const* reason;
        QString expected;
    };
    // The first three reasons have an even number of bytes and could pass for UTF-16. In the last
    // one CF opens a two-byte UTF-8 sequence, but F0 cannot continue it, so the text falls back to
    // Windows-1251.
    Case const cases[] = {
        { "2331", QStringLiteral("#1") },
        { "2020", QStringLiteral("  ") },
        { "2842", QStringLiteral("(B") },
        { "D09FD180D0B8D0B2D0B5D182", QStringLiteral("Привет") },
        { "CFF0E8E2E5F2", QStringLiteral("Привет") },
    };
    for (Case const& c : cases) {
        // The length word counts bytes, not hex digits: the 24 digits of the fourth case are 12
        // bytes and give "000c".
        QByteArray const length = QByteArray::number(hex(c.reason).size(), 16).rightJustified(4, '0');
        std::unique_ptr<Packet> const packet
            = readFrame(snacFrame(QByteArray("0013 0019 0000 00000000  06 313030303031 ") + length + c.reason));
        EXPECT_EQ(c.expected, packet->value<QString>(NValues::MessageText)) << c.reason;
        EXPECT_EQ(QStringLiteral("100001"), packet->value<QString>(NValues::Uin)) << c.reason;
    }
}

TEST(AuthorisationCoderTest, AnAnswerWithoutItsFlagWritesNothing)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, 0x001A);
    packet->appendValue(QStringLiteral("100000002"), NValues::Uin);
    CWriteBuffer output;
    // The missing flag has to be noticed before anything reaches the device, so that no
    // half-written frame is left in the buffer.
    EXPECT_THROW(packet->write<CPleaseAutorizeCoder>(output.device()), CInvalidValueException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

} // namespace
