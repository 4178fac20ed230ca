/*
 * Checks how FLAP frames are read and written, byte for byte. The reading tests give hex input to
 * a CFlapParser attached to a new packet, then compare the returned count, the completion flag,
 * the stored values and the bytes left in the device. The writing tests put a header and a body
 * into a packet and send them through a small coder built on writeFlapData. Refusals are checked
 * from both sides: by the exception thrown, and by what was left unread or unwritten.
 */
#include "network/fakes/buffers.h"

#include "coders/flapcoder.h"
#include "parsers/flapparser.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

using Packet = XPacket<CFlapParser>;

// The parser keeps working on the packet through a raw pointer, so the packet is created first and
// lives on the heap: returning the unique_ptr moves the pointer and leaves the packet's address
// unchanged.
std::unique_ptr<Packet> packetWithReader()
{
    auto packet = std::make_unique<Packet>();
    packet->setParser(std::make_unique<CFlapParser>(packet.get()));
    return packet;
}

// Whether the packet holds a value under any name but a_expected.
bool holdsOnly(Packet const& a_packet, NValues::ValueName a_expected)
{
    // Comparing "is present" with "is expected" catches both failures at once, a missing
    // a_expected and an extra value. Names outside FlapHeader to DummyBlock are not looked at.
    for (quint32 name = NValues::FlapHeader; name <= NValues::DummyBlock; ++name) {
        if (a_packet.contains(NValues::ValueName(name)) != (name == a_expected))
            return false;
    }
    return true;
}

TEST(FlapParserTest, FrameOfAChannelWithoutReaderHoldsOnlyItsHeader)
{
    struct Case
    {
        char const* name;
        char const* frame;
        unsigned short length;
    };
    Case const cases[] = {
        { "empty body", "2A 05 00 07 0000", 0 },
        { "body skipped", "2A 05 00 07 0003 AABBCC", 3 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet = packetWithReader();
        // The extra 2A plays the first byte of a following frame and has to stay unread.
        CReadBuffer input(hex(item.frame) + hex("2A"));

        // The result counts the header alone, even when a body was skipped. With three body bytes
        // the input is 6 + 3 + 1 = 10 bytes; one is left at the end, so nine were taken although 6
        // is returned.
        EXPECT_EQ(6, packet->parser()->parse(input.device()));

        EXPECT_TRUE(packet->isCompleted());
        EXPECT_TRUE(holdsOnly(*packet, NValues::FlapHeader));
        _FLAP_HEADER const header = packet->value<_FLAP_HEADER>(NValues::FlapHeader);
        EXPECT_EQ(0x2A, header.marker);
        EXPECT_EQ(5, header.channel);
        EXPECT_EQ(7, header.sequence);
        EXPECT_EQ(item.length, header.length);
        EXPECT_EQ(1, input.device()->bytesAvailable());
    }
}

TEST(FlapParserTest, IncompleteHeaderConsumesNothing)
{
    std::unique_ptr<Packet> const packet = packetWithReader();
    // Five bytes, one short of a complete header. They must all stay in the device so that the
    // read can be repeated once more data has come.
    CReadBuffer input(hex("2A 02 0001 00"));

    EXPECT_EQ(0, packet->parser()->parse(input.device()));
    EXPECT_EQ(5, input.device()->bytesAvailable());
    EXPECT_FALSE(packet->isCompleted());
    EXPECT_FALSE(packet->contains(NValues::FlapHeader));
}

TEST(FlapParserTest, WrongStartByteCostsThatByteOnly)
{
    std::unique_ptr<Packet> const packet = packetWithReader();
    // The 13 stands where 2A belongs. Of seven bytes six remain, so the next read would begin at
    // the 2A of the well-formed frame.
    CReadBuffer input(hex("13 2A 05 0001 0000"));

    // The message is checked too, which EXPECT_THROW alone would not allow. The comparison stops
    // at the colon after the path, so whatever follows it may change freely.
    try {
        packet->parser()->parse(input.device());
        FAIL() << "a frame without its start byte was read";
    } catch (CInvalidPacketException const& a_error) {
        EXPECT_TRUE(a_error.message().startsWith("Invalid packet signature. oscar/parsers/flapparser.cpp:"))
            << a_error.message().toStdString();
    }
    EXPECT_EQ(6, input.device()->bytesAvailable());
}

// Qt takes a plain function as message handler, which cannot capture anything, so the collected
// lines have to be global. A test clears them before it installs the handler.
QStringList g_debugLines;

void keepDebugLine(QtMsgType a_type, QMessageLogContext const&, QString const& a_text)
{
    if (a_type == QtDebugMsg)
        g_debugLines << a_text;
}

TEST(FlapParserTest, SnacBodyShorterThanItsHeaderIsDeliveredWithTheFrameHeaderAndLogged)
{
    std::unique_ptr<Packet> const packet = packetWithReader();
    // The header announces four body bytes and four are there, but a SNAC header alone takes ten.
    // The frame is therefore whole while its content is too short for the channel 2 reader.
    CReadBuffer input(hex("2A 02 0001 0004 0001 0002") + hex("2A"));
    g_debugLines.clear();
    QtMessageHandler const previous = qInstallMessageHandler(keepDebugLine);
    qint64 const consumed = packet->parser()->parse(input.device());
    // The former handler is put back before the first check, because a failing ASSERT leaves the
    // test at once and would otherwise keep this handler installed for later tests.
    qInstallMessageHandler(previous);

    // The same count as for a skipped body: 6 for the header, while ten of the eleven bytes are
    // gone.
    EXPECT_EQ(6, consumed);
    EXPECT_TRUE(packet->isCompleted());
    EXPECT_TRUE(holdsOnly(*packet, NValues::FlapHeader));
    EXPECT_EQ(1, input.device()->bytesAvailable());
    ASSERT_EQ(1, g_debugLines.size());
    EXPECT_TRUE(g_debugLines.first().startsWith("DEBUG_BREAK( !\"frame body shorter than its reader expects\" ) in "
                                                "oscar/parsers/flapparser.cpp , "))
        << g_debugLines.first().toStdString();
}

// A channel-level writer: the packet's Data as the frame body.
class CBodyCoder : public CFlapCoder
{
public:
    using CFlapCoder::CFlapCoder;

    qint64 write(QIODevice* a_device) override
    {
        return writeFlapData(a_device, packet()->value<QByteArray>(NValues::Data));
    }
};

class FlapCoderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Marker and length are not set here; the tests expect 2A and the real body size in the
        // output all the same.
        _FLAP_HEADER header;
        header.channel = 1;
        header.sequence = 0x1234;
        m_packet.appendValue(header, NValues::FlapHeader);
    }

    Packet m_packet;
    CWriteBuffer m_output;
};

TEST_F(FlapCoderTest, BodyIsFramedWithThePacketsHeaderAndItsOwnLength)
{
    m_packet.appendValue(hex("AABB"), NValues::Data);
    // Six header bytes and two of body.
    EXPECT_EQ(8, m_packet.write<CBodyCoder>(m_output.device()));
    EXPECT_EQ(hex("2A 01 1234 0002 AABB"), m_output.bytes());
}

TEST_F(FlapCoderTest, LargestBodyIsFramed)
{
    // 0xFFFF is the highest value the two-byte length field can hold.
    m_packet.appendValue(QByteArray(0xFFFF, 'x'), NValues::Data);
    EXPECT_EQ(6 + 0xFFFF, m_packet.write<CBodyCoder>(m_output.device()));
    EXPECT_EQ(hex("2A 01 1234 FFFF"), m_output.bytes().left(6));
}

TEST_F(FlapCoderTest, BodyTooLongForAFrameIsRefusedWithNothingWritten)
{
    // Cut to 16 bits, 70000 would become 4464 and the reader would lose the frame boundary, so the
    // coder has to throw before its first byte goes out.
    m_packet.appendValue(QByteArray(70000, 'x'), NValues::Data);
    EXPECT_THROW(m_packet.write<CBodyCoder>(m_output.device()), CInvalidPacketException);
    EXPECT_TRUE(m_output.bytes().isEmpty());
}

TEST(FlapCoderWithoutHeaderTest, FrameWithoutHeaderIsRefusedWithNothingWritten)
{
    Packet packet;
    packet.appendValue(hex("AABB"), NValues::Data);
    CWriteBuffer output;
    EXPECT_THROW(packet.write<CBodyCoder>(output.device()), CInvalidValueException);
    // First the header is absent, then the name is taken by a value of another type; the two
    // mistakes have different exceptions.
    packet.appendValue(QString(), NValues::FlapHeader);
    EXPECT_THROW(packet.write<CBodyCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

} // namespace
