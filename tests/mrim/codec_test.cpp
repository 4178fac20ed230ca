/*
 * Checks the binary form of MRIM packets and strings in both directions. Reading tests feed bytes
 * to a parser attached to a packet, whole or in pieces, and look at the packet's state; writing
 * tests compare the coder's output with bytes built by hand. Both sides rely on a 44-byte header
 * whose body length decides when a packet is complete.
 */
#include "mrimcoder.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "network/fakes/buffers.h"
#include "parsers/mrimpacketparser.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;

namespace {

using Packet = XPacket<CMailRuParser>;

// A header of command a_msg under seq a_seq announcing a_dlen body bytes.
QByteArray headerBytes(quint32 a_seq, quint32 a_msg, quint32 a_dlen)
{
    QByteArray bytes;
    // Writes each field with its lowest byte first: 0x1003 becomes 03 10 00 00. The seven fields
    // take 28 bytes, and the reserved ones bring the header to 44.
    for (quint32 field : { kMrimMagic, kMrimProtocolVersion, a_seq, a_msg, a_dlen, 0u, 0u }) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((field >> shift) & 0xFF));
    }
    return bytes + QByteArray(kMrimReservedSize, '\0');
}

// Feeds the bytes to one packet's reader the way the socket does, a_step
// bytes at a time; the packet once complete.
std::unique_ptr<Packet> readInSteps(QByteArray const& a_bytes, int a_step)
{
    auto packet = std::make_unique<Packet>();
    // The parser fills the packet it is given, and the packet owns the parser, so the two live
    // equally long.
    packet->setParser(std::make_unique<CMailRuParser>(packet.get()));
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    for (int offset = 0; offset < a_bytes.size() && !packet->isCompleted(); offset += a_step) {
        arrived.append(a_bytes.mid(offset, a_step));
        packet->parser()->parse(&device);
    }
    return packet;
}

TEST(MrimReadTest, APacketReadByteByByteEqualsOneReadAtOnce)
{
    // These are 47 bytes, so the second reading takes up to 47 calls of parse, with header and
    // body both split.
    QByteArray const bytes = headerBytes(7, 0x1003, 3) + "xyz";
    std::unique_ptr<Packet> const whole = readInSteps(bytes, bytes.size());
    std::unique_ptr<Packet> const bytewise = readInSteps(bytes, 1);
    for (Packet const* packet : { whole.get(), bytewise.get() }) {
        ASSERT_TRUE(packet->isCompleted());
        auto const header = packet->value<mrim_packet_header_t>(kMrimHeaderValue);
        EXPECT_EQ(7u, header.seq);
        EXPECT_EQ(0x1003u, header.msg);
        EXPECT_EQ(3u, header.dlen);
        EXPECT_EQ(kMrimMagic, header.magic);
    }
}

TEST(MrimReadTest, AHeaderIsTakenWholeAndAnEmptyBodyCompletesAtOnce)
{
    QByteArray const header = headerBytes(1, 0x1003, 0);
    CReadBuffer partial(header.left(43));
    Packet packet;
    packet.setParser(std::make_unique<CMailRuParser>(&packet));
    // One byte short of a header, parse takes nothing and returns 0, leaving all 43 bytes in the
    // device for a later attempt.
    EXPECT_EQ(0, packet.parser()->parse(partial.device()));
    EXPECT_EQ(43, partial.device()->bytesAvailable());

    QByteArray odd = header;
    odd[0] = 0x01;
    CReadBuffer whole(odd);
    // The same packet is used again, so the attempt that came too early must not have changed its
    // state.
    EXPECT_EQ(44, packet.parser()->parse(whole.device()));
    EXPECT_TRUE(packet.isCompleted()) << "magic is not checked";
}

TEST(MrimReadTest, ABodyPastTheBoundEndsTheReading)
{
    // No body follows the header: the announced length alone has to end the reading, before
    // anything is awaited or stored.
    CReadBuffer input(headerBytes(1, 0x1009, kMaxMrimBody + 1));
    Packet packet;
    packet.setParser(std::make_unique<CMailRuParser>(&packet));
    EXPECT_THROW(packet.parser()->parse(input.device()), CProtocolFatalException);
}

TEST(MrimReadTest, StringsAreReadInTheEncodingTheirBytesSuggest)
{
    struct Case
    {
        char const* bytes;
        QString text;
    };
    // The same "ab" is recognised in either byte order. An odd count rules out two-byte text, so
    // CF F0 E8 is read as Windows-1251. The guess has a price: the two bytes 20 61, also " a" in
    // ASCII, come out as the single character U+2061.
    for (Case const& c :
        { Case { "04000000 61006200", QStringLiteral("ab") }, Case { "04000000 00610062", QStringLiteral("ab") },
            Case { "03000000 616263", QStringLiteral("abc") }, Case { "03000000 CFF0E8", QString::fromUtf8("При") },
            Case { "02000000 2061", QString(QChar(0x2061)) }, Case { "00000000", QString() } }) {
        SCOPED_TRACE(c.bytes);
        CReadBuffer input(hex(c.bytes));
        EXPECT_EQ(c.text, CMrimPacketParser::readMrimString(input.device()));
    }
    // Five bytes are announced and two are there; the next case lacks half of the count itself.
    // Both raise the same exception.
    CReadBuffer shortText(hex("05000000 6162"));
    EXPECT_THROW(CMrimPacketParser::readMrimString(shortText.device()), CInsufficientDataException);
    CReadBuffer shortCount(hex("0500"));
    EXPECT_THROW(CMrimPacketParser::readMrimString(shortCount.device()), CInsufficientDataException);
}

TEST(MrimWriteTest, StringsAreWrittenWithTheirByteCount)
{
    struct Case
    {
        QString text;
        bool unicode;
        char const* bytes;
    };
    // The count is in bytes, not characters: "ab" gives 4 in the wide form and 2 in the narrow
    // one.
    for (Case const& c : { Case { QStringLiteral("ab"), true, "04000000 61006200" },
             Case { QStringLiteral("ab"), false, "02000000 6162" },
             Case { QString::fromUtf8("При"), false, "03000000 CFF0E8" }, Case { QString(), true, "00000000" } }) {
        SCOPED_TRACE(c.bytes);
        CWriteBuffer output;
        // The returned size includes the four bytes of the count, so wide "ab" returns 8 and an
        // empty string 4.
        EXPECT_EQ(hex(c.bytes).size(), CMrimCoder::writeMrimString(output.device(), c.text, c.unicode));
        EXPECT_EQ(hex(c.bytes), output.bytes());
    }
}

TEST(MrimWriteTest, APacketIsItsHeaderWithTheBodyLengthThenTheBody)
{
    Packet packet;
    mrim_packet_header_t header;
    header.seq = 9;
    header.msg = 0x1024;
    // This value reaches neither output: the length is taken from the body actually written, 0 in
    // the first case and 3 in the second.
    header.dlen = 77;
    packet.appendValue(header, kMrimHeaderValue);

    CWriteBuffer empty;
    EXPECT_EQ(44, packet.write<CMrimSimpleCoder>(empty.device()));
    EXPECT_EQ(headerBytes(9, 0x1024, 0), empty.bytes());

    CWriteBuffer withBody;
    CMrimSimpleCoder coder(&packet);
    // 44 bytes of header plus the 3 of "abc".
    EXPECT_EQ(47, coder.writeMrimData(withBody.device(), "abc"));
    EXPECT_EQ(headerBytes(9, 0x1024, 3) + "abc", withBody.bytes());

    // Without a header value there is nothing to write from, so the coder throws instead of
    // sending a default header.
    Packet headless;
    CWriteBuffer none;
    EXPECT_THROW(headless.write<CMrimSimpleCoder>(none.device()), CInvalidValueException);
}

} // namespace
