/*
 * Checks message and typing-notice bodies in both directions against bytes spelled out in hex. For
 * reading, the builders nest: a text part goes into a TLV, an ICQ block into a TLV inside a
 * rendezvous, and messageFrame() puts the headers in front before readFrame() turns it all into a
 * Packet of typed values. For writing, a Packet is filled value by value and the coder's output is
 * compared. The builders compute the lengths, so the tests about cut or overrunning data write
 * theirs by hand.
 */
#include "oscar/fakes/oscarframes.h"
#include "support/qt_printers.h"

#include "coders/autoresponsecoder.h"
#include "coders/icqsendmessagecoder.h"
#include "coders/typingnotifycoder.h"
#include "oscarconstants.h"
#include <zyl/network/writenotifytype.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

// A 04/07 from 12345 on a_channel: cookie 0102030405060708, warning 0, the
// user information with status 0x00010001, then a_tlvs.
QByteArray messageFrame(char const* a_channel, QByteArray const& a_tlvs)
{
    // snacFrame() takes hex text, so the binary TLVs are turned back into hex. The 05 is the
    // length of 12345, and 0001 says that one TLV, type 0006, makes up the user information.
    return snacFrame(QByteArray("0004 0007 0000 00000009  0102030405060708 ") + a_channel
        + " 05 3132333435 0000  0001 0006 0004 00010001" + a_tlvs.toHex());
}

// A channel-1 text part of charset a_charset holding a_text.
QByteArray textPart(char const* a_charset, QByteArray const& a_text)
{
    // The length covers the charset and the two zero bytes after it: a text of 4 bytes gives 0101
    // 0008. Its high byte is fixed at zero, so the text may hold at most 251 bytes.
    QByteArray part = hex("0101") + QByteArray(1, '\0') + char(a_text.size() + 4) + hex(a_charset) + hex("0000");
    return part + a_text;
}

QByteArray tlvOf(char const* a_type, QByteArray const& a_value)
{
    return hex(a_type) + QByteArray(1, char(a_value.size() >> 8)) + char(a_value.size() & 0xFF) + a_value;
}

// The little-endian ICQ message block of a channel-2 text: the plug-in GUID
// given as 16 bytes, message type 1, then the text and a_tail.
QByteArray icqBlock(QByteArray const& a_text, QByteArray const& a_tail = {})
{
    QByteArray const plugin = hex("00000000 0000 0000 0000000000000000");
    // 1B00 is 27 in little-endian order and covers the 0900, the 16-byte GUID and the 9 zero
    // bytes: 2 + 16 + 9.
    QByteArray block = hex("1B00 0900") + plugin + QByteArray(9, '\0') + hex("0000") + hex("01 00 0000 0100");
    // The length is one byte and a zero, so up to 255 bytes, and it counts the text's closing
    // zero, which the caller supplies.
    block += QByteArray(1, char(a_text.size())) + QByteArray(1, '\0') + a_text;
    return block + a_tail;
}

// A rendezvous proposal of the capability given as big-endian bytes.
QByteArray rendezvous(QUuid const& a_capability, QByteArray const& a_innerTlvs)
{
    // toRfc4122() gives the GUID in network byte order. The leading 0000 is the rendezvous type,
    // and the cookie repeats that of messageFrame().
    return hex("0000 0102030405060708") + a_capability.toRfc4122() + a_innerTlvs;
}

struct CharsetCase
{
    char const* charset;
    char const* expected;
};

class ChannelOneCharsetTest : public testing::TestWithParam<CharsetCase>
{
};

TEST_P(ChannelOneCharsetTest, TheTextComesUndecodedWithTheCharsetItsFieldNames)
{
    // The same bytes go in under each charset: they spell Hi only in UTF-16BE, yet must come out
    // untouched, as decoding is left to whoever reads Charset.
    QByteArray const text = hex("00480069");
    // The part 0501 stands ahead of the text part and has to be stepped over by its length.
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0001", tlvOf("0002", hex("0501 0002 0106") + textPart(GetParam().charset, text))));
    EXPECT_EQ(0x0102030405060708ull, packet->value<quint64>(NValues::Cookie));
    EXPECT_EQ(1, packet->value<unsigned short>(NValues::Channel));
    EXPECT_EQ(QStringLiteral("12345"), packet->value<QString>(NValues::Uin));
    EXPECT_EQ(0x00010001u, packet->value<unsigned int>(NValues::Status));
    EXPECT_EQ(text, packet->value<QByteArray>(NValues::MessageText));
    EXPECT_EQ(QByteArray(GetParam().expected), packet->value<QByteArray>(NValues::Charset));
    EXPECT_FALSE(packet->contains(NValues::Timestamp));
}

INSTANTIATE_TEST_SUITE_P(Charsets, ChannelOneCharsetTest,
    testing::Values(CharsetCase { "0002", "UTF-16BE" }, CharsetCase { "0000", "Windows-1251" },
        CharsetCase { "0003", "Windows-1251" }));

TEST(MessageParserTest, TheLaterOfTwoTextPartsAndTheSendTimeAreKept)
{
    // Both parts lie in one TLV 0x0002. Text and charset have to be replaced together, or the
    // second text would be read as Windows-1251.
    QByteArray const data = textPart("0000", "first") + textPart("0002", hex("00620063"));
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0001", tlvOf("0002", data) + tlvOf("0016", hex("5F5E1000"))));
    EXPECT_EQ(hex("00620063"), packet->value<QByteArray>(NValues::MessageText));
    EXPECT_EQ(QByteArray("UTF-16BE"), packet->value<QByteArray>(NValues::Charset));
    EXPECT_EQ(0x5F5E1000u, packet->value<unsigned int>(NValues::Timestamp));
}

TEST(MessageParserTest, AMessageEndingAfterItsUserInformationHasNoText)
{
    std::unique_ptr<Packet> const packet = readFrame(messageFrame("0001", {}));
    EXPECT_TRUE(holdsExactly(*packet,
        { NValues::FlapHeader, NValues::SnacHeader, NValues::Cookie, NValues::Channel, NValues::Uin,
            NValues::Status }));
}

TEST(MessageParserTest, AnHtmlRendezvousGivesItsTextFormatAndCharset)
{
    // The count 10 takes in the literal's terminating zero after nine characters; the message text
    // keeps that zero.
    QByteArray const inner
        = tlvOf("000A", hex("0001")) + tlvOf("2711", icqBlock(QByteArray("<b>hi</b>", 10))) + tlvOf("2712", "utf-8");
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0002", tlvOf("0005", rendezvous(guid_messages_html, inner))));
    EXPECT_EQ(QStringLiteral("text/html"), packet->value<QString>(NValues::MessageFormat));
    EXPECT_EQ(QByteArray("<b>hi</b>", 10), packet->value<QByteArray>(NValues::MessageText));
    EXPECT_EQ(QByteArray("utf-8"), packet->value<QByteArray>(NValues::Charset));
    EXPECT_EQ(1, packet->value<unsigned short>(NValues::RequestCode));
    EXPECT_EQ(0, packet->value<unsigned short>(NValues::RendezvousType));
    // A block without colours keeps its plug-in GUID.
    EXPECT_EQ(QUuid().toString(), packet->value<QString>(NValues::Type));
}

TEST(MessageParserTest, AChannelTwoTextReplacesItsTypeByTheFormatGuidAfterTheColours)
{
    QByteArray const format = guid_messages_utf8.toString().toLatin1();
    // Two four-byte colours, then a 32-bit little-endian length and the GUID as text. With its
    // braces it has 38 characters, so the length is 26 00 00 00.
    QByteArray const tail
        = hex("00000000 FFFFFF00") + QByteArray(1, char(format.size())) + QByteArray(3, '\0') + format;
    QByteArray const inner = tlvOf("2711", icqBlock(QByteArray("hi", 3), tail));
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0002", tlvOf("0005", rendezvous(guid_message_channel2, inner))));
    EXPECT_EQ(QStringLiteral("text/plain"), packet->value<QString>(NValues::MessageFormat));
    EXPECT_EQ(guid_messages_utf8, QUuid(packet->value<QString>(NValues::Type)));
}

TEST(MessageParserTest, AChannelTwoTextOfOnlyItsClosingZeroHasNoText)
{
    // The length is 1 and covers the zero alone; the format is still known, but no empty text is
    // stored.
    QByteArray const inner = tlvOf("2711", icqBlock(QByteArray(1, '\0')));
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0002", tlvOf("0005", rendezvous(guid_messages_html, inner))));
    EXPECT_TRUE(packet->contains(NValues::MessageFormat));
    EXPECT_FALSE(packet->contains(NValues::MessageText));
}

TEST(MessageParserTest, ASingleFileOfferGivesItsNameSizeAndCount)
{
    // The name comes with its terminating zero, which it loses.
    QByteArray const offer = hex("0001 0001 00000400") + QByteArray("notes.txt", 10);
    // Inside the rendezvous 0x0005 is the port, while outside it is the rendezvous itself. 0x0010
    // has no value: its presence alone sets UseProxy.
    QByteArray const inner = tlvOf("000A", hex("0001")) + tlvOf("0003", hex("C0A80001")) + tlvOf("0005", hex("1446"))
        + tlvOf("0010", {}) + tlvOf("2711", offer);
    std::unique_ptr<Packet> const packet
        = readFrame(messageFrame("0002", tlvOf("0005", rendezvous(guid_file_send, inner))));
    EXPECT_EQ(guid_file_send, QUuid(packet->value<QString>(NValues::Type)));
    EXPECT_EQ(1, packet->value<unsigned short>(NValues::Count));
    EXPECT_EQ(1024ull, packet->value<quint64>(NValues::TransferSize));
    EXPECT_EQ(QStringList { "notes.txt" }, packet->value<QStringList>(NValues::Items));
    EXPECT_EQ(0xC0A80001u, packet->value<unsigned int>(NValues::ClientIp));
    EXPECT_EQ(0x1446, packet->value<unsigned short>(NValues::Port));
    EXPECT_TRUE(packet->value<bool>(NValues::UseProxy));
    EXPECT_FALSE(packet->contains(NValues::MessageText));
}

// The name of an offer is read in the encoding its TLV 0x2712 names,
// before or after the offer; "us-ascii", which this client and others
// write over UTF-8 names, and no label leave it UTF-8 when it can be.
TEST(MessageParserTest, AnOfferedFileNameIsReadInTheEncodingItsCharsetNames)
{
    struct Case
    {
        QByteArray name;
        std::optional<QByteArray> label;
        bool labelFirst;
        QString expected;
    };
    // E9 74 E9 is read as Latin-1 by its label. CE F2 F7 B8 F2 has none and is not UTF-8, as F2
    // cannot follow CE, so it is read as Windows-1251. 00 23 00 31 opens with a zero byte, so a
    // name cannot be cut at its first zero.
    Case const cases[] = {
        { "#1", std::nullopt, false, QStringLiteral("#1") },
        { "(a", QByteArray("us-ascii"), false, QStringLiteral("(a") },
        { QStringLiteral("Отчёт.txt").toUtf8(), QByteArray("us-ascii"), false, QStringLiteral("Отчёт.txt") },
        { QStringLiteral("Отчёт.txt").toUtf8(), QByteArray("utf-8"), true, QStringLiteral("Отчёт.txt") },
        { hex("E974E9"), QByteArray("iso-8859-1"), false, QStringLiteral("été") },
        { hex("00230031"), QByteArray("unicode-2-0"), true, QStringLiteral("#1") },
        { hex("CEF2F7B8F2"), std::nullopt, false, QStringLiteral("Отчёт") },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        QByteArray const offer = tlvOf("2711", hex("0001 0001 00000400") + c.name + QByteArray(1, '\0'));
        QByteArray const label = c.label ? tlvOf("2712", *c.label) : QByteArray();
        // A label may come after its offer, so the name can be decoded only when both have been
        // read.
        QByteArray const inner = tlvOf("000A", hex("0001")) + (c.labelFirst ? label + offer : offer + label);
        std::unique_ptr<Packet> const packet
            = readFrame(messageFrame("0002", tlvOf("0005", rendezvous(guid_file_send, inner))));
        EXPECT_EQ(QStringList { c.expected }, packet->value<QStringList>(NValues::Items));
    }
}

// An inner TLV that claims more than its rendezvous holds ends the
// rendezvous there; the message's next TLV is still read in its place.
TEST(MessageParserTest, AnInnerTlvOverrunningItsRendezvousCutsOnlyTheRendezvous)
{
    // 0x2713 claims 8 bytes and has 2. Taking the other 6 from the message would eat 0016 0004
    // 0000 of the next TLV, and the timestamp 16 would be lost.
    QByteArray const inner = tlvOf("000A", hex("0001")) + hex("2713 0008 0000");
    std::unique_ptr<Packet> const packet = readFrame(
        messageFrame("0004", tlvOf("0005", rendezvous(guid_file_send, inner)) + tlvOf("0016", hex("00000010"))));
    EXPECT_EQ(1, packet->value<unsigned short>(NValues::RequestCode));
    EXPECT_FALSE(packet->contains(NValues::TransferSize));
    EXPECT_EQ(16u, packet->value<unsigned int>(NValues::Timestamp));
    EXPECT_FALSE(packet->contains(NValues::MessageText));
}

TEST(MessageParserTest, AMessageTlvLongerThanTheBodyKeepsWhatCameBefore)
{
    std::unique_ptr<Packet> const packet = readFrame(messageFrame("0001", hex("0002 0040 0101")));
    EXPECT_EQ(QStringLiteral("12345"), packet->value<QString>(NValues::Uin));
    EXPECT_FALSE(packet->contains(NValues::MessageText));
}

TEST(MessageCoderTest, AMessageGoesOnChannelOneInUtf16WithAcknowledgementAndStorageAsked)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0004, 0x0006);
    packet->appendValue(quint64(0x0A0B0C0D01020304), NValues::Cookie);
    packet->appendValue(QStringLiteral("abc"), NValues::Uin);
    // The writer takes the text as bytes already in UTF-16BE and labels it 0002.
    packet->appendValue(hex("00680069"), NValues::MessageText);
    CWriteBuffer output;
    packet->write<CIcqSendMessageCoder>(output.device());
    // Skips the 6 bytes of FLAP header and the 10 of SNAC header.
    QByteArray const body = output.bytes().mid(16);
    // 14 bytes of cookie, channel and name, 4 + 18 of TLV 0x0002 and two empty TLVs of 4 each.
    EXPECT_EQ(44, body.size());
    EXPECT_EQ(hex("0A0B0C0D01020304 0001 03 616263"
                  "0002 0012  0501 0002 0106  0101 0008 0002 0000 00680069"
                  "0003 0000  0006 0000"),
        body);
}

TEST(MessageCoderTest, TheAcknowledgementRepeatsCookieChannelAndSender)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0004, 0x000B);
    packet->appendValue(quint64(0x0102030405060708), NValues::Cookie);
    // The C++ type is part of the value, as the next test shows with an int for the cookie, so the
    // channel is cast to unsigned short.
    packet->appendValue(static_cast<unsigned short>(2), NValues::Channel);
    packet->appendValue(QStringLiteral("12345"), NValues::Uin);
    CWriteBuffer output;
    packet->write<CAutoResponseCoder>(output.device());
    EXPECT_EQ(hex("0102030405060708 0002 05 3132333435 0003"), output.bytes().mid(16));
}

TEST(MessageCoderTest, AWriterWithoutItsValuesWritesNothing)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0004, 0x0006);
    packet->appendValue(QStringLiteral("abc"), NValues::Uin);
    CWriteBuffer output;
    EXPECT_THROW(packet->write<CIcqSendMessageCoder>(output.device()), CInvalidValueException);
    // The cookie is present now, but as an int and not a quint64, which is a failure of its own
    // kind.
    packet->appendValue(1, NValues::Cookie);
    EXPECT_THROW(packet->write<CIcqSendMessageCoder>(output.device()), CInvalidValueTypeException);
    // Not even a header may reach the device, so a missing or mistyped value has to be found
    // before any output.
    EXPECT_TRUE(output.bytes().isEmpty());
}

TEST(TypingNotifyTest, ANoticeIsReadWhole)
{
    std::unique_ptr<Packet> const packet
        = readFrame(snacFrame("0004 0014 0000 00000000  0000000000000000 0001 05 3132333435 0002"));
    EXPECT_EQ(QStringLiteral("12345"), packet->value<QString>(NValues::Uin));
    EXPECT_EQ(NValues::TypingBegun, packet->value<NValues::WriteNotifyType>(NValues::NotifyType));

    // The notice lacks the second byte of its type. The uin before it is complete, yet is not
    // stored either: a notice is taken whole or not at all.
    std::unique_ptr<Packet> const cut
        = readFrame(snacFrame("0004 0014 0000 00000000  0000000000000000 0001 05 3132333435 00"));
    EXPECT_FALSE(cut->contains(NValues::Uin));
    EXPECT_FALSE(cut->contains(NValues::NotifyType));
}

TEST(TypingNotifyTest, ANoticeIsWrittenOnChannelOne)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0004, 0x0014);
    packet->appendValue(quint64(7), NValues::Cookie);
    packet->appendValue(QStringLiteral("abc"), NValues::Uin);
    packet->appendValue(NValues::TextTyped, NValues::NotifyType);
    CWriteBuffer output;
    packet->write<CTypingNotifyCoder>(output.device());
    EXPECT_EQ(hex("0000000000000007 0001 03 616263 0001"), output.bytes().mid(16));
}

} // namespace
