/*
 * Checks the signon exchange byte by byte in both directions: the frames the coders write to open
 * a connection, ask for a key and log in, and the values read out of the server's answers. Writer
 * tests fill a packet and compare the device's bytes with a frame spelled in hex; parser tests
 * build a frame, pass it through readFrame and ask the packet what it holds. In sizes such as 6 +
 * 0x54, 6 is the frame header and the rest the length field.
 */
#include "oscar/fakes/oscarframes.h"

#include "coders/newconnectioncoder.h"
#include "coders/oscarauthcoder.h"
#include "coders/snacauthcoder.h"
#include "coders/snacauthlogoncoder.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

// "ICQ Client", versions 6.0.25 build 0x1B67, client id 0x010A,
// distribution 00 35 75 00, language and country "ru".
char const* const kIdentification = "0003 000A 49435120436C69656E74"
                                    "0017 0002 0006  0018 0002 0000  0019 0002 0019  001A 0002 1B67"
                                    "0016 0002 010A  0014 0004 00357500"
                                    "000F 0002 7275  000E 0002 7275";

// The length field counts only the body: 4 bytes of version and 8 of trailer give 000C, and the
// 6-byte frame header brings the returned count to 18.
TEST(SignonCoderTest, HelloIsTheVersionAndTheTrailerOnChannelOne)
{
    std::unique_ptr<Packet> const packet = packetToWrite(1);
    CWriteBuffer output;
    EXPECT_EQ(18, packet->write<COscarAuthCoder>(output.device()));
    EXPECT_EQ(hex("2A 01 0102 000C  00000001  8003 0004 00100000"), output.bytes());
}

// The body is the version (4), the cookie TLV (4 + 4), the identification (64) and the trailer
// (8), together 84 or 0x54. Changing kIdentification shifts this length and the login request's.
TEST(SignonCoderTest, CookieSignonIsABareChannelOneBody)
{
    std::unique_ptr<Packet> const packet = packetToWrite(1);
    packet->appendValue(hex("01020304"), NValues::Cookie);
    CWriteBuffer output;
    EXPECT_EQ(6 + 0x54, packet->write<CNewConnectionCoder>(output.device()));
    EXPECT_EQ(hex("2A 01 0102 0054  00000001  0006 0004 01020304") + hex(kIdentification) + hex("8003 0004 00100000"),
        output.bytes());
}

TEST(SignonCoderTest, KeyRequestCarriesTheName)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0017, 0x0006);
    packet->appendValue(QStringLiteral("12345"), NValues::Uin);
    CWriteBuffer output;
    EXPECT_EQ(6 + 0x13, packet->write<CSnacAuthCoder>(output.device()));
    EXPECT_EQ(hex("2A 02 0102 0013  0017 0006 0000 00000005  0001 0005 3132333435"), output.bytes());
}

// Another subtype of family 0x17 is passed over with a count of 0, while another family raises an
// exception. Both attempts share one output, so the last check covers both.
TEST(SignonCoderTest, KeyRequestWriterWritesOnlyTheKeyRequest)
{
    std::unique_ptr<Packet> const login = packetToWrite(2, 0x0017, 0x0002);
    login->appendValue(QStringLiteral("12345"), NValues::Uin);
    CWriteBuffer output;
    EXPECT_EQ(0, login->write<CSnacAuthCoder>(output.device()));

    std::unique_ptr<Packet> const otherFamily = packetToWrite(2, 0x0001, 0x0006);
    otherFamily->appendValue(QStringLiteral("12345"), NValues::Uin);
    EXPECT_THROW(otherFamily->write<CSnacAuthCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

// The SNAC header (10), name (4 + 6), hash (4 + 16), empty TLV (4) and identification (64) make
// 108, or 0x6C. Neither the version nor the 8003 trailer of the cookie signon belongs here.
TEST(SignonCoderTest, LoginRequestCarriesNameHashAndIdentification)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0017, 0x0002);
    packet->appendValue(QStringLiteral("100001"), NValues::Uin);
    QByteArray const hash = hex("000102030405060708090A0B0C0D0E0F");
    packet->appendValue(hash, NValues::AuthKey);
    CWriteBuffer output;
    EXPECT_EQ(6 + 0x6C, packet->write<CSnacAuthLogonCoder>(output.device()));
    EXPECT_EQ(hex("2A 02 0102 006C  0017 0002 0000 00000005"
                  "0001 0006 313030303031  0025 0010 000102030405060708090A0B0C0D0E0F  004C 0000")
            + hex(kIdentification),
        output.bytes());
}

// An absent value and one of the wrong type raise different exceptions; text is the wrong type for
// both the cookie and the hash. The name is appended before the login attempts so that only the
// hash is at fault.
TEST(SignonCoderTest, MissingOrMistypedValuesAreRefusedWithNothingWritten)
{
    CWriteBuffer output;
    std::unique_ptr<Packet> const signon = packetToWrite(1);
    EXPECT_THROW(signon->write<CNewConnectionCoder>(output.device()), CInvalidValueException);
    signon->appendValue(QStringLiteral("cookie"), NValues::Cookie);
    EXPECT_THROW(signon->write<CNewConnectionCoder>(output.device()), CInvalidValueTypeException);

    std::unique_ptr<Packet> const login = packetToWrite(2, 0x0017, 0x0002);
    login->appendValue(QStringLiteral("100001"), NValues::Uin);
    EXPECT_THROW(login->write<CSnacAuthLogonCoder>(output.device()), CInvalidValueException);
    login->appendValue(QStringLiteral("hash"), NValues::AuthKey);
    EXPECT_THROW(login->write<CSnacAuthLogonCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

TEST(SignonParserTest, LoginReplyGivesAddressCookieAndTheCodeTheServerSent)
{
    struct Case
    {
        char const* name;
        char const* tlvs;
        char const* address;
        char const* cookie;
        bool hasCode;
        long long code;
    };
    // The code is a signed 16-bit number, so 8000 gives -32768, and FFFF counts as no code instead
    // of -1. The address TLV holds 0x0D = 13 bytes: nine of address, a zero, and three more that
    // must not reach the result.
    Case const cases[] = {
        { "code alone", "0008 0002 0005", "", "", true, 5 },
        { "FF FF is no code", "0008 0002 FFFF", "", "", false, 0 },
        { "signed code", "0008 0002 8000", "", "", true, -32768 },
        { "short code TLV", "0008 0001 05", "", "", false, 0 },
        { "address up to its zero byte", "0005 000D 686F73743A35313930 00 787978  0006 0003 C0FFEE", "host:5190",
            "C0FFEE", false, 0 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet
            = readFrame(snacFrame(QByteArray("0017 0003 0000 00000005 ").append(item.tlvs)));

        ASSERT_TRUE(packet->isCompleted());
        // Qt compares null and empty strings as equal, so an empty expectation also matches a
        // value that is absent.
        EXPECT_EQ(QString::fromLatin1(item.address), packet->value<QString>(NValues::ServerAddress));
        EXPECT_EQ(hex(item.cookie), packet->value<QByteArray>(NValues::Cookie));
        ASSERT_EQ(item.hasCode, packet->contains(NValues::ErrorCode));
        if (item.hasCode) {
            EXPECT_EQ(item.code, packet->value<long long>(NValues::ErrorCode));
        }
    }
}

// In UTF-8, E9 would open a three-byte sequence that 3A cannot continue; Latin-1 turns each byte
// into one character.
TEST(SignonParserTest, AddressIsReadAsLatin1)
{
    std::unique_ptr<Packet> const packet = readFrame(snacFrame("0017 0003 0000 00000005  0005 0002 E93A"));
    EXPECT_EQ(QStringLiteral(u"\u00E9:"), packet->value<QString>(NValues::ServerAddress));
}

TEST(SignonParserTest, KeyReplyGivesTheKeyUnlessItIsCut)
{
    std::unique_ptr<Packet> const whole = readFrame(snacFrame("0017 0007 0000 00000005  0004 ABCDEF01"));
    EXPECT_EQ(hex("ABCDEF01"), whole->value<QByteArray>(NValues::AuthKey));

    // The length promises four bytes and two follow. The packet still completes, but no partial
    // key is stored.
    std::unique_ptr<Packet> const cut = readFrame(snacFrame("0017 0007 0000 00000005  0004 ABCD"));
    EXPECT_TRUE(cut->isCompleted());
    EXPECT_TRUE(holdsExactly(*cut, { NValues::FlapHeader, NValues::SnacHeader }));
}

TEST(SignonParserTest, OtherLoginSubtypesCarryOnlyTheirHeaders)
{
    for (char const* snac : { "0017 0001 0000 00000005  0001", "0017 000D 0000 00000005  0000 0000" }) {
        SCOPED_TRACE(snac);
        std::unique_ptr<Packet> const packet = readFrame(snacFrame(snac));
        EXPECT_TRUE(packet->isCompleted());
        EXPECT_TRUE(holdsExactly(*packet, { NValues::FlapHeader, NValues::SnacHeader }));
    }
}

TEST(SignonParserTest, CloseNoticeGivesItsErrorCode)
{
    struct Case
    {
        char const* name;
        char const* body;
        bool hasCode;
        unsigned short code;
    };
    // Unlike in the login reply, a one-byte code is stored here, as 0 whatever its byte. A TLV
    // that claims 4 bytes and brings 1 gives no code.
    Case const cases[] = {
        { "code", "0004 0003 414243  0009 0002 0001", true, 1 },
        { "one-byte code", "0009 0001 05", true, 0 },
        { "no code", "0004 0001 41", false, 0 },
        { "cut TLV", "0009 0004 00", false, 0 },
        { "empty", "", false, 0 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Starts at a value the check below rejects, so readFrame has to set it. The 2A after the
        // frame must stay the one unread byte, even when a TLV inside is cut.
        qint64 left = -1;
        std::unique_ptr<Packet> const packet = readFrame(frame(4, hex(item.body)) + hex("2A"), &left);

        EXPECT_TRUE(packet->isCompleted());
        EXPECT_EQ(1, left);
        ASSERT_EQ(item.hasCode, packet->contains(NValues::ErrorCode));
        if (item.hasCode) {
            EXPECT_EQ(item.code, packet->value<unsigned short>(NValues::ErrorCode));
        }
    }
}

TEST(SignonParserTest, ServerHelloGivesItsProtocolVersion)
{
    std::unique_ptr<Packet> const hello = readFrame(frame(1, hex("00000001 8003 0004 00100000")));
    EXPECT_TRUE(hello->isCompleted());
    EXPECT_EQ(1u, hello->value<unsigned int>(NValues::ProtocolVersion));

    std::unique_ptr<Packet> const cut = readFrame(frame(1, hex("000001")));
    EXPECT_TRUE(cut->isCompleted());
    EXPECT_TRUE(holdsExactly(*cut, { NValues::FlapHeader }));
}

} // namespace
