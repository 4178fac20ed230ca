/*
 * Checks the coders and parsers for the general service SNACs, along with two further fixed
 * requests and the closing frame. Written packets come from packetToWrite, go through one coder
 * and are compared with the complete expected frame, headers included. Read packets come from
 * readFrame, which is given a SNAC as hex text, and are judged by the values they hold. Most tests
 * run a table of cases, with the case name added to the trace so that a failure can be placed.
 */
#include "oscar/fakes/oscarframes.h"

#include "coders/closecoder.h"
#include "coders/familylistcoders.h"
#include "coders/fixedbodycoders.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

using Write = qint64 (*)(Packet&, QIODevice*);

// Each instance has the same plain signature, so different coder types can stand in one table as
// Write pointers.
template <class Coder> qint64 writeWith(Packet& a_packet, QIODevice* a_device)
{
    return a_packet.write<Coder>(a_device);
}

TEST(GenericCoderTest, FamilyListsFollowTheServiceMode)
{
    // An entry of the ready list takes eight bytes and one of the versions list four. Eleven
    // families thus give 88 or 44 bytes; with the ten-byte SNAC header the frame lengths are 98
    // (0062) and 54 (0036).
    char const* const mainReady = "0022 0001 0110 164F  0001 0004 0110 164F  0013 0004 0110 164F"
                                  "0002 0001 0110 164F  0003 0001 0110 164F  0015 0001 0110 164F"
                                  "0004 0001 0110 164F  0006 0001 0110 164F  0009 0001 0110 164F"
                                  "000A 0001 0110 164F  000B 0001 0110 164F";
    // Besides being shorter, the service list differs in the third word: 0010 here, 0110 in the
    // main list. Two entries give 16 + 10 = 26 bytes, 001A in the frame header.
    char const* const serviceReady = "0001 0004 0010 164F  0010 0001 0010 164F";
    char const* const mainVersions = "0022 0001  0001 0004  0013 0004  0002 0001  0003 0001  0015 0001"
                                     "0004 0001  0006 0001  0009 0001  000A 0001  000B 0001";
    char const* const serviceVersions = "0001 0004  0010 0001";
    struct Case
    {
        char const* name;
        Write write;
        unsigned short subtype;
        unsigned int mode;
        char const* frameHeader;
        char const* list;
    };
    // Mode 0 selects the main lists and 0x0010 the service lists in both coders. Mode 1 separates
    // them: the ready coder treats it as a service, while the versions coder still sends the main
    // list.
    Case const cases[] = {
        { "ready, main", &writeWith<CClientReadyCoder>, 0x0002, 0, "2A 02 0102 0062", mainReady },
        { "ready, icons", &writeWith<CClientReadyCoder>, 0x0002, 0x0010, "2A 02 0102 001A", serviceReady },
        { "ready, mode 1", &writeWith<CClientReadyCoder>, 0x0002, 1, "2A 02 0102 001A", serviceReady },
        { "versions, main", &writeWith<CCapabilitiesCoder>, 0x0017, 0, "2A 02 0102 0036", mainVersions },
        { "versions, icons", &writeWith<CCapabilitiesCoder>, 0x0017, 0x0010, "2A 02 0102 0012", serviceVersions },
        { "versions, mode 1", &writeWith<CCapabilitiesCoder>, 0x0017, 1, "2A 02 0102 0036", mainVersions },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0001, item.subtype);
        packet->appendValue(item.mode, NValues::ServiceMode);
        CWriteBuffer output;
        // The subtype is a two-byte field built from a zero and one char, which is enough because
        // the subtypes used here are below 0x100. The last six bytes are the flags and the request
        // number 5 that the packet is expected to carry.
        QByteArray const snacHeader = QByteArray::fromHex("0001") + char(0) + char(item.subtype) + hex("0000 00000005");
        QByteArray const expected = hex(item.frameHeader) + snacHeader + hex(item.list);

        EXPECT_EQ(expected.size(), item.write(*packet, output.device()));
        // Comparing hex text makes a failure show readable bytes.
        EXPECT_EQ(expected.toHex(' '), output.bytes().toHex(' '));
    }
}

TEST(GenericCoderTest, FamilyListsNeedTheServiceMode)
{
    for (Write const write : { &writeWith<CClientReadyCoder>, &writeWith<CCapabilitiesCoder> }) {
        std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0001, 0x0002);
        CWriteBuffer output;
        EXPECT_THROW(write(*packet, output.device()), CInvalidValueException);
        // The literal 0 is stored as an int, whereas the test above stores an unsigned int. The
        // coder must not accept one for the other: a present mode of the wrong type gets its own
        // exception, just as a missing one does.
        packet->appendValue(0, NValues::ServiceMode);
        EXPECT_THROW(write(*packet, output.device()), CInvalidValueTypeException);
        EXPECT_TRUE(output.bytes().isEmpty());
    }
}

TEST(GenericCoderTest, FixedBodies)
{
    struct Case
    {
        char const* name;
        Write write;
        unsigned short family;
        unsigned short subtype;
        char const* frame;
    };
    // The length in each frame header covers the ten-byte SNAC header and the body. For the
    // messaging parameters that is 10 + 16 = 26, written 001A; the rate information request has no
    // body and gives 000A.
    Case const cases[] = {
        { "service request", &writeWith<CRequestServiceCoder>, 0x0001, 0x0004,
            "2A 02 0102 000C  0001 0004 0000 00000005  0010" },
        { "rate information request", &writeWith<CRigthsRequestCoder>, 0x0001, 0x0006,
            "2A 02 0102 000A  0001 0006 0000 00000005" },
        { "rate acknowledgement", &writeWith<CRateInfoAskCoder>, 0x0001, 0x0008,
            "2A 02 0102 0014  0001 0008 0000 00000005  0001 0002 0003 0004 0005" },
        { "messaging parameters", &writeWith<CSetupMessagingCoder>, 0x0004, 0x0002,
            "2A 02 0102 001A  0004 0002 0000 00000005  0000 0000070B 1F40 03E7 03E7 0000 0000" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet = packetToWrite(2, item.family, item.subtype);
        CWriteBuffer output;
        EXPECT_EQ(hex(item.frame).size(), item.write(*packet, output.device()));
        EXPECT_EQ(hex(item.frame), output.bytes());
    }
}

TEST(GenericCoderTest, CloseIsAnEmptyFrameOnChannelFour)
{
    // No family or subtype is passed, as this channel carries no SNAC here. The frame is the six
    // header bytes with length 0.
    std::unique_ptr<Packet> const packet = packetToWrite(4);
    CWriteBuffer output;
    EXPECT_EQ(6, packet->write<CCloseCoder>(output.device()));
    EXPECT_EQ(hex("2A 04 0102 0000"), output.bytes());
}

TEST(GenericParserTest, ServiceRedirectGivesAddressAndCookie)
{
    struct Case
    {
        char const* name;
        char const* tlvs;
        QString address;
        char const* cookie;
    };
    // TLV 0005 carries the address and 0006 the cookie; 000D has to be passed over. In the second
    // case the address TLV is seven bytes long, "abc", a zero and "def", and the text ends at the
    // zero. C3A9 is one letter in UTF-8, so decoding byte by byte would give two.
    Case const cases[] = {
        { "dotted address, no cookie", "0005 0009 3132372E302E302E31", QStringLiteral("127.0.0.1"), "" },
        { "address up to its zero byte", "000D 0002 0010  0005 0007 616263 00 646566  0006 0002 AABB",
            QStringLiteral("abc"), "AABB" },
        { "UTF-8 address", "0005 0002 C3A9", QStringLiteral(u"\u00E9"), "" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet
            = readFrame(snacFrame(QByteArray("0001 0005 0000 00000005 ").append(item.tlvs)));
        EXPECT_TRUE(packet->isCompleted());
        EXPECT_EQ(item.address, packet->value<QString>(NValues::ServerAddress));
        // Without a cookie TLV the expected cookie is an empty byte array.
        EXPECT_EQ(hex(item.cookie), packet->value<QByteArray>(NValues::Cookie));
    }
}

TEST(GenericParserTest, ServiceRedirectWithoutAddressOrWithACutTlv)
{
    // The cookie is kept even though no address came with it, so whoever uses the packet has to
    // check for ServerAddress.
    std::unique_ptr<Packet> const withoutAddress = readFrame(snacFrame("0001 0005 0000 00000005  0006 0001 01"));
    EXPECT_TRUE(holdsExactly(*withoutAddress, { NValues::FlapHeader, NValues::SnacHeader, NValues::Cookie }));

    // The TLV claims nine bytes and two follow. The packet still completes, but no part of the cut
    // address is stored.
    std::unique_ptr<Packet> const cut = readFrame(snacFrame("0001 0005 0000 00000005  0005 0009 3132"));
    EXPECT_TRUE(cut->isCompleted());
    EXPECT_TRUE(holdsExactly(*cut, { NValues::FlapHeader, NValues::SnacHeader }));
}

TEST(GenericParserTest, SelfInformationGivesNameAndAddress)
{
    struct Case
    {
        char const* name;
        char const* tlvs;
        bool hasAddress;
        unsigned int address;
    };
    Case const cases[] = {
        { "address", "0002  0001 0002 0010  000A 0004 C0A80001", true, 0xC0A80001 },
        { "short address", "0001  000A 0003 C0A800", true, 0 },
        { "no address", "0001  0001 0002 0010", false, 0 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // The body starts with a length byte, 06, and six digits, followed by two bytes that give
        // no value; the TLV count comes next.
        std::unique_ptr<Packet> const packet
            = readFrame(snacFrame(QByteArray("0001 000F 0000 00000005  06 313030303031  0000 ").append(item.tlvs)));
        EXPECT_EQ(QStringLiteral("100001"), packet->value<QString>(NValues::Uin));
        // Asserted before the value is fetched, since the fetch below relies on the value being
        // there.
        ASSERT_EQ(item.hasAddress, packet->contains(NValues::IpAddress));
        if (item.hasAddress) {
            EXPECT_EQ(item.address, packet->value<unsigned int>(NValues::IpAddress));
        }
    }
}

TEST(GenericParserTest, SelfInformationCutAfterTheNameGivesTheNameAlone)
{
    // The body ends where the two bytes and the TLV count would follow. The name already read must
    // survive.
    std::unique_ptr<Packet> const packet = readFrame(snacFrame("0001 000F 0000 00000005  06 313030303031"));
    EXPECT_TRUE(packet->isCompleted());
    EXPECT_TRUE(holdsExactly(*packet, { NValues::FlapHeader, NValues::SnacHeader, NValues::Uin }));
}

TEST(GenericParserTest, OtherSubtypesAreKnownByTheirHeadersAlone)
{
    // The body bytes after the ten header bytes must neither produce values nor stop the packet
    // from completing.
    for (char const* snac : { "0001 0007 0000 00000005  0001 0001 0000000A", "0001 0003 0000 00000005  0001 0002" }) {
        SCOPED_TRACE(snac);
        std::unique_ptr<Packet> const packet = readFrame(snacFrame(snac));
        EXPECT_TRUE(packet->isCompleted());
        EXPECT_TRUE(holdsExactly(*packet, { NValues::FlapHeader, NValues::SnacHeader }));
    }
}

} // namespace
