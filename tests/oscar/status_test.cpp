/*
 * Compares, byte for byte, what the status and capability coders write for a packet with the
 * expected hex. Each test fills a packet with named values, lets it write itself through a coder
 * into a memory buffer and examines the bytes. The status tests look behind the FLAP and SNAC
 * headers, while the capability tests compare whole frames. Values of the wrong type must throw
 * before a byte is written. The last test ties the named GUIDs to their text form, independently
 * of any coder.
 */
#include "oscar/fakes/oscarframes.h"

#include "coders/setcapabilitiescoder.h"
#include "coders/setstatuscoder.h"
#include "oscarconstants.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

class SetStatusCoderTest : public testing::Test
{
protected:
    // The body of the status SNAC written from the packet.
    QByteArray body()
    {
        // The frame starts with 6 bytes of FLAP header and 10 of SNAC header: family, subtype,
        // flags and request id. The header is checked here for each test that calls body(), so the
        // result starts at the first TLV, at byte 16.
        CWriteBuffer output;
        qint64 const written = m_packet->write<CSetStatusCoder>(output.device());
        EXPECT_EQ(output.bytes().size(), written);
        EXPECT_EQ(hex("0001 001E 0000 00000005"), output.bytes().mid(6, 10));
        return output.bytes().mid(16);
    }

    // gtest builds a new fixture for each test, so each starts with an empty packet. Tests that
    // loop over cases replace it themselves, or values of the previous case would stay in it.
    std::unique_ptr<Packet> m_packet = packetToWrite(2, 0x0001, 0x001E);
};

TEST_F(SetStatusCoderTest, StatusWordBlock)
{
    // The one value yields three TLVs: the full 32-bit word, its low 16 bits (1001) and a zero
    // word, 20 bytes together.
    m_packet->appendValue(0x00001001u, NValues::Status);
    EXPECT_EQ(hex("0006 0004 00001001  0008 0002 1001  001F 0002 0000"), body());
}

TEST_F(SetStatusCoderTest, DirectConnectionBlockSendsNoAddressOrPort)
{
    // The value is just 0, yet its presence alone brings out the whole block of 0x25 = 37 bytes.
    // The first 8 bytes, where address and port would go, must stay zero.
    m_packet->appendValue(0, NValues::Params);
    EXPECT_EQ(hex("000C 0025  00000000 00000000 00 0009 5A594C00 34AC0000"
                  "00000000 00000000 00000000 00000000 0000"),
        body());
}

TEST_F(SetStatusCoderTest, ExtendedStatusCarriesBothItems)
{
    struct Case
    {
        char const* name;
        char const* text;
        char const* mood;
        char const* tlv;
    };
    // Both items are written even if one value is missing; the missing one is empty. For "abcdefg"
    // the first item's length byte is 0B = 2 bytes of text length + 7 of text + 2 closing zeros.
    // The TLV length is then 4 + 11 + 4 = 19 = 0x13.
    Case const cases[] = {
        { "text alone", "abcdefg", nullptr, "001D 0013  0002 04 0B 0007 61626364656667 0000  000E 00 00" },
        { "mood alone", nullptr, "icqmood5", "001D 0014  0002 04 04 0000 0000  000E 00 08 6963716D6F6F6435" },
        { "both", "ab", "m", "001D 000F  0002 04 06 0002 6162 0000  000E 00 01 6D" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_packet = packetToWrite(2, 0x0001, 0x001E);
        if (item.text)
            m_packet->appendValue(QString::fromLatin1(item.text), NValues::StatusText);
        if (item.mood)
            m_packet->appendValue(QString::fromLatin1(item.mood), NValues::StatusIcon);
        EXPECT_EQ(hex(item.tlv), body());
    }
}

TEST_F(SetStatusCoderTest, AllBlocksInOrderAndNoneForAnEmptyPacket)
{
    // A packet without values still yields the two headers, which body() checks and strips, so
    // nothing remains.
    EXPECT_TRUE(body().isEmpty());
    // The values are added in the reverse of the expected order, which shows that the coder, not
    // the order of insertion, decides where the blocks go.
    m_packet->appendValue(QStringLiteral("x"), NValues::StatusText);
    m_packet->appendValue(0, NValues::Params);
    m_packet->appendValue(1u, NValues::Status);
    QByteArray const all = body();
    EXPECT_EQ(hex("0006 0004 00000001"), all.left(8));
    EXPECT_EQ(hex("000C 0025"), all.mid(20, 4));
    // The status word block takes 20 bytes and the next TLV 4 + 37 = 41, so the extended status
    // must begin at byte 61.
    EXPECT_EQ(hex("001D"), all.mid(20 + 41, 2));
}

// A status text longer than its item's length byte can count is cut at a
// character boundary, so that the length byte stays exact.
TEST_F(SetStatusCoderTest, LongStatusTextIsCutToWhatItsLengthByteCounts)
{
    struct Case
    {
        char const* name;
        QString text;
        int keptBytes;
    };
    // The length byte counts the text plus 4 more bytes, which leaves 255 - 4 = 251 for the text.
    // Two-byte characters fill at most 250 of these (125 characters) and three-byte ones 249 (83
    // characters). The last case sits exactly on the limit and must not be cut.
    Case const cases[] = {
        { "ASCII", QString(300, QLatin1Char('a')), 251 },
        { "two-byte characters", QString(150, QChar(0x00E9)), 250 },
        { "three-byte characters", QString(100, QChar(0x20AC)), 249 },
        { "fits", QString(251, QLatin1Char('a')), 251 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_packet = packetToWrite(2, 0x0001, 0x001E);
        m_packet->appendValue(item.text, NValues::StatusText);
        QByteArray const tlv = body();
        QByteArray const expectedText = item.text.toUtf8().left(item.keptBytes);

        // Byte 7 is the item's length byte, behind the TLV header (0 to 3), the item's type (4 and
        // 5) and its flag byte (6). Bytes 8 and 9 hold the text's own length, and the text starts
        // at 10.
        EXPECT_EQ(quint8(item.keptBytes + 4), quint8(tlv.at(7)));
        EXPECT_EQ(quint8(0), quint8(tlv.at(8)));
        EXPECT_EQ(quint8(item.keptBytes), quint8(tlv.at(9)));
        EXPECT_EQ(expectedText, tlv.mid(10, item.keptBytes));
        // Half a character at the end would decode to a replacement character, and the result
        // would no longer be a prefix of the original text.
        EXPECT_TRUE(item.text.startsWith(QString::fromUtf8(tlv.mid(10, item.keptBytes))));
        EXPECT_EQ(hex("0000  000E 00 00"), tlv.mid(10 + item.keptBytes));
    }
}

TEST_F(SetStatusCoderTest, MistypedValuesAreRefusedWithNothingWritten)
{
    // One buffer serves both attempts, so the final check proves that neither left a partial frame
    // behind.
    CWriteBuffer output;
    m_packet->appendValue(QStringLiteral("online"), NValues::Status);
    EXPECT_THROW(m_packet->write<CSetStatusCoder>(output.device()), CInvalidValueTypeException);
    m_packet = packetToWrite(2, 0x0001, 0x001E);
    m_packet->appendValue(5, NValues::StatusText);
    EXPECT_THROW(m_packet->write<CSetStatusCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

// Returns the complete frame, headers included, so that the tests also cover the FLAP length,
// which counts everything behind its first 6 bytes.
QByteArray capabilitiesFrame(Packet& a_packet)
{
    CWriteBuffer output;
    a_packet.write<CSetCapabilitiesCoder>(output.device());
    return output.bytes();
}

TEST(SetCapabilitiesCoderTest, GuidsAreWrittenInTheOrderOfTheirText)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0002, 0x0004);
    // The GUID's bytes must follow its text, 09461343-4C7F-11D1 becoming 09461343 4C7F 11D1,
    // whatever the byte order of the machine. The FLAP length 0x1E = 30 is 10 bytes of SNAC
    // header, 4 of TLV header and 16 of GUID.
    packet->appendValue(QList<QUuid> { guid_file_send }, NValues::Params);
    EXPECT_EQ(hex("2A 02 0102 001E  0002 0004 0000 00000005  0005 0010 094613434C7F11D18222444553540000"),
        capabilitiesFrame(*packet));

    // Appending under the same name replaces the former list. An empty list is valid and still
    // writes its TLV, with length 0.
    packet->appendValue(QList<QUuid>(), NValues::Params);
    EXPECT_EQ(hex("2A 02 0102 000E  0002 0004 0000 00000005  0005 0000"), capabilitiesFrame(*packet));
}

TEST(SetCapabilitiesCoderTest, AnnouncedCapabilitiesInTheirOrder)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0002, 0x0004);
    // Pins both the content and the order of gCapabilities: 15 GUIDs of 16 bytes make 240 = 0xF0.
    // Adding, removing or moving an entry means changing this expectation and the two lengths.
    packet->appendValue(gCapabilities, NValues::Params);
    EXPECT_EQ(hex("2A 02 0102 00FE  0002 0004 0000 00000005  0005 00F0"
                  "0138CA7B769A491588F213FC00979EA8  67361515612D4C078F3DBDE6408EA041"
                  "1A093C6CD7FD4EC59D51A6474E34F5A0  748F2420628711D18222444553540000"
                  "563FC8090B6F41BD9F79422609DFA2F3  094613434C7F11D18222444553540000"
                  "094601044C7F11D18222444553540000  B2EC8F167C6F451BBD79DC58497888B9"
                  "0946134E4C7F11D18222444553540000  094600004C7F11D18222444553540000"
                  "094601014C7F11D18222444553540000  0946134D4C7F11D18222444553540000"
                  "178C2D9BDAA545BB8DDBF3BDBD53A10A  0946134B4C7F11D18222444553540000"
                  "094613494C7F11D18222444553540000"),
        capabilitiesFrame(*packet));
}

TEST(SetCapabilitiesCoderTest, WithoutAListNothingIsWritten)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0002, 0x0004);
    CWriteBuffer output;
    // A missing list and a value that is no list are told apart by exception type: first nothing
    // is stored, then a single QUuid stands where a QList is needed.
    EXPECT_THROW(packet->write<CSetCapabilitiesCoder>(output.device()), CInvalidValueException);
    packet->appendValue(guid_file_send, NValues::Params);
    EXPECT_THROW(packet->write<CSetCapabilitiesCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

TEST(OscarConstantsTest, NamedGuidsReadAsTheirText)
{
    struct Case
    {
        QUuid const& guid;
        char const* text;
    };
    // Covers more than the announced list does: guid_file_receive, guid_messages_rtf and guid_null
    // are not among the 15 GUIDs expected from gCapabilities, so only this table checks their
    // values.
    Case const cases[] = {
        { guid_file_send, "09461343-4C7F-11D1-8222-444553540000" },
        { guid_file_receive, "09461348-4C7F-11D1-8222-444553540000" },
        { guid_message_channel2, "09461349-4C7F-11D1-8222-444553540000" },
        { guid_AIM_ICQ_messages, "0946134D-4C7F-11D1-8222-444553540000" },
        { guid_messages_utf8, "0946134E-4C7F-11D1-8222-444553540000" },
        { guid_messages_rtf, "97B12751-243C-4334-AD22-D6ABF73F1492" },
        { guid_messages_html, "0138CA7B-769A-4915-88F2-13FC00979EA8" },
        { guid_TypingNotify, "563FC809-0B6F-41BD-9F79-422609DFA2F3" },
        { guid_XtZers, "B2EC8F16-7C6F-451B-BD79-DC58497888B9" },
        { guid_ImICQLite, "178C2D9B-DAA5-45BB-8DDB-F3BDBD53A10A" },
        { guid_IChat, "09460000-4C7F-11D1-8222-444553540000" },
        { guid_XTrazMultiChat, "67361515-612D-4C07-8F3D-BDE6408EA041" },
        { guid_xTrazSupport, "1A093C6C-D7FD-4EC5-9D51-A6474E34F5A0" },
        { quid_Icq6_unknown, "09460104-4C7F-11D1-8222-444553540000" },
        { quid_Live_Video, "09460101-4C7F-11D1-8222-444553540000" },
        { quid_chat, "748F2420-6287-11D1-8222-444553540000" },
        { quid_send_list, "0946134B-4C7F-11D1-8222-444553540000" },
        { guid_null, "00000000-0000-0000-0000-000000000000" },
    };
    for (Case const& item : cases)
        EXPECT_EQ(QUuid(QString::fromLatin1(item.text)), item.guid) << item.text;
}

} // namespace
