/*
 * Checks the SNAC layer by itself: how the reader strips the header and the optional extra block
 * before handing the body on, and how the two coders put a header in front of nothing or of raw
 * data. The first test drives CSnacParser directly with a recording child; the other reader tests
 * send whole frames through readFrame. The writer tests share a fixture that supplies both
 * headers.
 */
#include "network/fakes/buffers.h"
#include "oscar/fakes/oscarframes.h"

#include "coders/blobsnaccoder.h"
#include "coders/simplesnaccoder.h"
#include "parsers/snacparser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

using Packet = XPacket<CFlapParser>;

// Stands in for a family reader: keeps the body bytes it is given.
class CBodyRecorder : public CFlapParser
{
public:
    CBodyRecorder(Packet* a_packet, QByteArray* a_body)
        : CFlapParser(a_packet)
        , m_body(a_body)
    {
    }

    // Drains the device, so what it records shows exactly where the SNAC reader let the body begin
    // and end. The array belongs to the caller and must still exist when this runs.
    qint64 parse(QIODevice* a_device) override
    {
        *m_body = a_device->readAll();
        return m_body->size();
    }

private:
    QByteArray* m_body;
};

TEST(SnacParserTest, ExtraBlockIsSkippedSoTheFamilyReaderStartsAtTheBody)
{
    struct Case
    {
        char const* name;
        char const* snac;
        unsigned short flags;
    };
    // The block is a two-byte length and its data, here 0002 AABB, and is present only when flag
    // 8000 is set. Both rows must therefore end in the same recorded body.
    Case const cases[] = {
        { "without block",
            "0017 0007 0000 0000002A"
            "0004 ABCDEF01",
            0 },
        { "with block",
            "0017 0007 8000 0000002A"
            "0002 AABB"
            "0004 ABCDEF01",
            0x8000 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QByteArray const snac = hex(item.snac);
        Packet packet;
        _FLAP_HEADER frame;
        frame.channel = 2;
        // No frame reader runs here, so the frame header is stamped by hand. Its length covers the
        // SNAC header, block and body: 16 bytes in the first row, 20 in the second.
        frame.length = snac.size();
        packet.appendValue(frame, NValues::FlapHeader);
        CSnacParser reader(&packet);
        QByteArray body;
        reader.appendChild(std::make_unique<CBodyRecorder>(&packet, &body));
        // The extra 2A lies beyond the frame. The recorder reads all it can, so the byte survives
        // only if the reader bounds its child by the frame length.
        CReadBuffer input(snac + hex("2A"));

        EXPECT_EQ(snac.size(), reader.parse(input.device()));

        EXPECT_TRUE(packet.isCompleted());
        EXPECT_EQ(hex("0004 ABCDEF01"), body);
        _SNAC_HEADER const header = reader.snacHeader();
        EXPECT_EQ(0x17, header.family);
        EXPECT_EQ(0x07, header.subtype);
        EXPECT_EQ(item.flags, header.flags);
        EXPECT_EQ(0x2Au, header.requestId);
        EXPECT_EQ(1, input.device()->bytesAvailable());
    }
}

using oscarframes::readFrame;

TEST(SnacParserTest, FamilyWithoutReaderLeavesBothHeadersAndConsumesTheBody)
{
    qint64 left = 0;
    std::unique_ptr<Packet> const packet
        = readFrame(hex("2A 02 0009 000E  0002 0006 0000 00000001  00050001") + hex("2A"), &left);

    ASSERT_TRUE(packet->isCompleted());
    EXPECT_EQ(1, left);
    EXPECT_EQ(0x0002, packet->value<_SNAC_HEADER>(NValues::SnacHeader).family);
    // Walks the value names by number to show that nothing but the two headers was stored.
    for (quint32 name = NValues::FlapHeader; name <= NValues::DummyBlock; ++name) {
        bool const header = name == NValues::FlapHeader || name == NValues::SnacHeader;
        EXPECT_EQ(header, packet->contains(NValues::ValueName(name))) << name;
    }
}

// The block claims 5 bytes and the frame ends after 2. The header was read before that, so it
// stays in the packet, and the frame is consumed whole.
TEST(SnacParserTest, CutExtraBlockLeavesTheSnacHeader)
{
    qint64 left = 0;
    std::unique_ptr<Packet> const packet = readFrame(hex("2A 02 0009 000E  0017 0007 8000 00000001  0005 AABB"), &left);

    EXPECT_TRUE(packet->isCompleted());
    EXPECT_EQ(0, left);
    EXPECT_EQ(0x8000, packet->value<_SNAC_HEADER>(NValues::SnacHeader).flags);
}

class SnacCoderTest : public testing::Test
{
protected:
    // Gives the packet the two headers the coders need. The frame length is left unset, because
    // the coders work it out: 000A for a bare header, 0012 with 8 bytes of data.
    void stamp(unsigned short a_flags)
    {
        _FLAP_HEADER frame;
        frame.channel = 2;
        frame.sequence = 0x0102;
        m_packet.appendValue(frame, NValues::FlapHeader);
        m_packet.appendValue(_SNAC_HEADER { 0x0001, 0x0006, a_flags, 5 }, NValues::SnacHeader);
    }

    Packet m_packet;
    CWriteBuffer m_output;
};

TEST_F(SnacCoderTest, SimpleSnacIsTheHeaderAlone)
{
    stamp(0);
    EXPECT_EQ(16, m_packet.write<CSimpleSnacCoder>(m_output.device()));
    EXPECT_EQ(hex("2A 02 0102 000A  0001 0006 0000 00000005"), m_output.bytes());
}

// The flag is copied as it stands and adds no bytes, so the length remains 10.
TEST_F(SnacCoderTest, ExtraBlockFlagIsWrittenWithoutABlock)
{
    stamp(0x8000);
    m_packet.write<CSimpleSnacCoder>(m_output.device());
    EXPECT_EQ(hex("2A 02 0102 000A  0001 0006 8000 00000005"), m_output.bytes());
}

TEST_F(SnacCoderTest, BlobSnacCarriesTheDataUnchanged)
{
    stamp(0);
    m_packet.appendValue(hex("0000 DEADBEEF 8000"), NValues::Data);
    EXPECT_EQ(24, m_packet.write<CBlobSnacCoder>(m_output.device()));
    EXPECT_EQ(hex("2A 02 0102 0012  0001 0006 0000 00000005  0000 DEADBEEF 8000"), m_output.bytes());
}

// The packet is filled step by step, so each attempt fails for the next reason: no headers, no
// data, then data that is text. One output serves all three and must end up empty.
TEST_F(SnacCoderTest, MissingValuesAreRefusedWithNothingWritten)
{
    EXPECT_THROW(m_packet.write<CSimpleSnacCoder>(m_output.device()), CInvalidValueException);
    stamp(0);
    EXPECT_THROW(m_packet.write<CBlobSnacCoder>(m_output.device()), CInvalidValueException);
    m_packet.appendValue(QString(), NValues::Data);
    EXPECT_THROW(m_packet.write<CBlobSnacCoder>(m_output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(m_output.bytes().isEmpty());
}

} // namespace
