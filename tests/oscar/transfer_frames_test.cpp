/*
 * Checks the binary messages of a file transfer in both directions: rendezvous blocks sent through
 * the server, OFT frames between the peers, and the commands and replies of the relay. Coder tests
 * fill a packet with named values and compare the written bytes. Parser tests feed a reader frames
 * that are whole, cut into pieces or malformed, then read the values from its packet. A reader
 * keeps its packet and progress between calls, so one reader must serve one frame from start to
 * end. The last test covers the decoding of file names by oftFileName.
 */
#include "network/fakes/buffers.h"
#include "oscar/fakes/oscarframes.h"
#include "oscar/fakes/transferbytes.h"
#include "support/qt_printers.h"

#include "coders/oftcoder.h"
#include "coders/setuptransfercoder.h"
#include "fileconnection.h"
#include "oftpeer.h"
#include "parsers/arsparser.h"
#include "parsers/oftparser.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace transferbytes;

namespace {

// Eight different bytes, so that a cookie written in the wrong byte order or cut short cannot
// match.
constexpr quint64 kFramesCookie = 0x0102030405060708ull;
QByteArray const kFramesCapability = hex("09461343 4C7F 11D1 8222 444553540000");

// The rendezvous block of what the coder writes for a_packet: the value of
// TLV 0x0005 behind the ICBM's cookie, channel and screen name.
QByteArray writtenBlock(oscarframes::Packet* a_packet)
{
    // Skips the 6-byte FLAP header and the 10-byte SNAC header. The body then has 8 bytes of
    // cookie, 2 of channel and the name's length byte at offset 10. For the name "100002" the TLV
    // starts at 11 + 6 = 17 and its value at 21.
    CWriteBuffer output;
    a_packet->write<CSetupTransferCoder>(output.device());
    QByteArray const body = output.bytes().mid(6 + 10);
    int const nameLength = quint8(body.at(10));
    int const tlvAt = 11 + nameLength;
    EXPECT_EQ(0x0005, be16(body, tlvAt));
    return body.mid(tlvAt + 4, be16(body, tlvAt + 2));
}

// Holds what the three kinds of message share; the type is 0 for a proposal, 1 for a cancel and 2
// for an acceptance. A test adds the rest before writing.
std::unique_ptr<oscarframes::Packet> rendezvousPacket(unsigned short a_type)
{
    auto packet = oscarframes::packetToWrite(2, 0x0004, 0x0006);
    packet->appendValue(a_type, NValues::RendezvousType);
    packet->appendValue(QStringLiteral("100002"), NValues::Uin);
    packet->appendValue(kFramesCookie, NValues::Cookie);
    return packet;
}

TEST(SetupTransferCoderTest, AProxyProposalCarriesTheProxyFlagAndNoFileList)
{
    auto packet = rendezvousPacket(0);
    packet->appendValue(0x7F000005u, NValues::IpAddress);
    packet->appendValue(0x7F000001u, NValues::ClientIp);
    packet->appendValue(static_cast<unsigned short>(5190), NValues::Port);
    packet->appendValue(static_cast<unsigned short>(2), NValues::RequestCode);
    packet->appendValue(true, NValues::UseProxy);
    QByteArray const block = writtenBlock(packet.get());
    // The first 26 bytes are the type (2), the cookie (8) and the capability (16); the nested TLVs
    // follow.
    EXPECT_EQ(hex("0000") + hex("0102030405060708") + kFramesCapability, block.left(26));
    EXPECT_EQ(
        (QList<quint16> { 0x000A, 0x0014, 0x0002, 0x0016, 0x0003, 0x0005, 0x0017, 0x0010, 0x0012 }), blockTypes(block));
    // 0x000A carries the request code. 0x0016 and 0x0017 repeat address and port with all bits
    // inverted: 7F000005 becomes 80FFFFFA, and 5190 = 0x1446 becomes EBB9.
    EXPECT_EQ(hex("0002"), blockValue(block, 0x000A));
    EXPECT_EQ(hex("000A"), blockValue(block, 0x0014));
    EXPECT_EQ(hex("7F000005"), blockValue(block, 0x0002));
    EXPECT_EQ(hex("80FFFFFA"), blockValue(block, 0x0016));
    EXPECT_EQ(hex("EBB9"), blockValue(block, 0x0017));
}

TEST(SetupTransferCoderTest, ASeveralFileOfferNamesNoFileAndCutsTheSizeInItsServiceData)
{
    auto packet = rendezvousPacket(0);
    packet->appendValue(0x7F000001u, NValues::ClientIp);
    packet->appendValue(static_cast<unsigned short>(4000), NValues::Port);
    packet->appendValue(static_cast<unsigned short>(1), NValues::RequestCode);
    packet->appendValue(QStringList { "a.txt", "b.txt" }, NValues::Items);
    packet->appendValue(static_cast<unsigned short>(2), NValues::Count);
    // The size needs 33 bits. In 0x2711 there is room for 32, so 0x100000010 shrinks to 00000010,
    // while 0x2713 carries all 64 bits. The single 00 at the end of 0x2711 is the empty name,
    // since two files are offered.
    packet->appendValue(quint64(0x100000010ull), NValues::TransferSize);
    QByteArray const block = writtenBlock(packet.get());
    EXPECT_EQ(hex("0002 0002 00000010 00"), blockValue(block, 0x2711));
    EXPECT_EQ(hex("0000000100000010"), blockValue(block, 0x2713));
    // Without an outside address the inside one is offered.
    EXPECT_EQ(hex("7F000001"), blockValue(block, 0x0002));
}

TEST(SetupTransferCoderTest, CancelAndAcceptCarryTheCookieAndTheCapability)
{
    auto cancel = rendezvousPacket(1);
    // A cancel consists of the 26 shared bytes alone; an acceptance adds one TLV, 0x0012 with the
    // value 2.
    EXPECT_EQ(hex("0001 0102030405060708") + kFramesCapability, writtenBlock(cancel.get()));
    auto accept = rendezvousPacket(2);
    EXPECT_EQ(hex("0002 0102030405060708") + kFramesCapability + hex("0012 0002 0002"), writtenBlock(accept.get()));
}

// The frames a peer sends, built by the scripted peer's own writer.
QByteArray peerFrame(quint8 a_version, int a_length = -1)
{
    // The fields get distinct values where possible, so that a reader taking one field for another
    // is noticed. The total size exceeds 32 bits, which makes versions 2 and 3 give different
    // results.
    sandbox::oftpeer::OftFrame frame;
    frame.version = a_version;
    frame.type = 0x0101;
    frame.cookie = kFramesCookie;
    // a_length is handed on to the writer; the refusal test uses it to make frames too short for
    // their fields.
    frame.totalFiles = 2;
    frame.filesLeft = 1;
    frame.totalSize = 0x100000003ull;
    frame.size = 3;
    frame.time = 1234;
    frame.received = 77;
    frame.encoding = 0x00020000;
    frame.name = hex("0061 002E 0074");
    return sandbox::oftpeer::oftFrameBytes(frame, a_length);
}

// Feeds a_bytes to the reader in pieces of a_piece bytes; the number of
// calls after which the packet was complete, or -1.
template <class Reader> int completingPiece(QByteArray const& a_bytes, int a_piece, OftPacket* a_packet)
{
    // The buffer reads from this same array, so bytes appended later become available behind the
    // current read position, much as on a socket.
    QByteArray stream;
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    Reader reader(a_packet);
    int calls = 0;
    for (int at = 0; at < a_bytes.size(); at += a_piece) {
        stream.append(a_bytes.mid(at, a_piece));
        ++calls;
        reader.parse(&device);
        // Completion with bytes left over gives -2, which can't be mistaken for a count of calls
        // or for the -1 of a frame that never completed.
        if (a_packet->isCompleted())
            return device.bytesAvailable() == 0 ? calls : -2;
    }
    return -1;
}

TEST(OftParserTest, AFrameInPiecesOfAnySizeCompletesWithItsLastByte)
{
    struct Case
    {
        quint8 version;
        int piece;
    };
    // Pieces of one byte make the reader stop within every field; the larger ones span several
    // fields or the whole header at once.
    for (Case const& row : { Case { 2, 1 }, Case { 3, 1 }, Case { 3, 5 }, Case { 2, 100 }, Case { 3, 256 } }) {
        SCOPED_TRACE(testing::Message() << "version " << int(row.version) << ", pieces of " << row.piece);
        QByteArray const frame = peerFrame(row.version);
        OftPacket packet;
        // The sum rounds up: 256 bytes in pieces of 100 would need (256 + 99) / 100 = 3 calls.
        // Completing earlier or later than the last piece fails the test.
        EXPECT_EQ((frame.size() + row.piece - 1) / row.piece, completingPiece<COftParser>(frame, row.piece, &packet));
        EXPECT_EQ(0x0101, packet.value<unsigned short>(NValues::Type));
        EXPECT_EQ(kFramesCookie, packet.value<quint64>(NValues::Cookie));
        EXPECT_EQ(2, packet.value<unsigned short>(NValues::Count));
        EXPECT_EQ(1, packet.value<unsigned short>(NValues::FilesLeft));
        // Version 3 sends sizes in 64 bits, version 2 only the low 32, so 0x100000003 arrives
        // there as 3.
        EXPECT_EQ(row.version == 3 ? 0x100000003ull : 3ull, packet.value<quint64>(NValues::TransferSize));
        EXPECT_EQ(3ull, packet.value<quint64>(NValues::FileSize));
        EXPECT_EQ(1234u, packet.value<unsigned int>(NValues::Timestamp));
        EXPECT_EQ(77u, packet.value<unsigned int>(NValues::Params));
        EXPECT_EQ(0x00020000u, packet.value<unsigned int>(NValues::Charset));
        EXPECT_EQ(QStringLiteral("a.t"),
            oftFileName(packet.value<QByteArray>(NValues::MessageText), packet.value<unsigned int>(NValues::Charset)));
    }
}

TEST(OftParserTest, AFrameTooShortForItsFieldsOrOfAnotherVersionIsRefused)
{
    // Two frames are too short for the fixed fields, at 191 and 6 bytes. The third has the digit
    // in "OFT2" replaced by 4, a version the reader must refuse rather than guess at.
    for (QByteArray const& frame :
        { peerFrame(2, 191), peerFrame(3, 6), QByteArray(peerFrame(2)).replace(3, 1, "4") }) {
        CReadBuffer input(frame);
        OftPacket packet;
        COftParser reader(&packet);
        EXPECT_THROW(reader.parse(input.device()), CInvalidPacketException);
        EXPECT_FALSE(packet.isCompleted());
    }
    // Mark and length take 6 bytes together. With 5 the reader can't judge the frame yet, so it
    // takes nothing, returns 0 and leaves the bytes for the next call instead of throwing.
    CReadBuffer fewBytes(peerFrame(2).left(5));
    OftPacket packet;
    COftParser reader(&packet);
    EXPECT_EQ(0, reader.parse(fewBytes.device()));
    EXPECT_EQ(5, fewBytes.device()->bytesAvailable());
}

TEST(OftCoderTest, AFrameIsPaddedTo256BytesAndALongNameMakesItLonger)
{
    OftPacket packet;
    packet.appendValue(static_cast<unsigned char>(2), NValues::OftVersion);
    packet.appendValue(static_cast<unsigned short>(0x0204), NValues::Type);
    packet.appendValue(kFramesCookie, NValues::Cookie);
    for (NValues::ValueName name : { NValues::Count, NValues::FilesLeft, NValues::PartsTotal, NValues::PartsLeft })
        packet.appendValue(static_cast<unsigned short>(1), name);
    // Larger than 32 bits on purpose: in a version 2 frame just the low half, 5, may appear at
    // offset 28.
    packet.appendValue(quint64(0x100000005ull), NValues::TransferSize);
    packet.appendValue(quint64(5), NValues::FileSize);
    packet.appendValue(0u, NValues::Timestamp);
    packet.appendValue(5u, NValues::Params);
    packet.appendValue(0u, NValues::Charset);
    packet.appendValue(QByteArray("ab"), NValues::MessageText);
    CWriteBuffer shortName;
    packet.write<COftCoder>(shortName.device());
    EXPECT_EQ(256, shortName.bytes().size());
    EXPECT_EQ(QByteArray("OFT2") + hex("0100 0204"), shortName.bytes().left(8));
    // Version 2 carries the sizes' low 32 bits.
    EXPECT_EQ(5u, be32(shortName.bytes(), 28));
    EXPECT_EQ(QByteArray("Cool FileXfer"), shortName.bytes().mid(68, 13));
    EXPECT_EQ(hex("201C11"), shortName.bytes().mid(100, 3));

    // Replaces the name "ab". The fields before the name take 192 bytes, so a short name is padded
    // to 64 for a total of 256, while 100 bytes of name give 292. The length field at offset 4
    // must follow.
    packet.appendValue(QByteArray(100, 'n'), NValues::MessageText);
    CWriteBuffer longName;
    packet.write<COftCoder>(longName.device());
    EXPECT_EQ(292, longName.bytes().size());
    EXPECT_EQ(292, be16(longName.bytes(), 4));
}

// Builds a relay reply: a 16-bit length, then 10 bytes of fixed fields with the command in the
// third and fourth, then the payload. The length does not count its own two bytes; a_length
// replaces it with a false one.
QByteArray proxyReply(quint16 a_command, QByteArray const& a_payload = {}, int a_length = -1)
{
    QByteArray const body
        = hex("044A") + char(a_command >> 8) + char(a_command & 0xFF) + hex("00000000 0000") + a_payload;
    int const length = a_length >= 0 ? a_length : body.size();
    return QByteArray(1, char(length >> 8)) + char(length & 0xFF) + body;
}

TEST(ArsParserTest, ARelayReplyWhoseLastByteComesAloneCompletesWithIt)
{
    QByteArray const reply = proxyReply(3, hex("1446 7F000005"));
    QByteArray stream;
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    OftPacket packet;
    CArsParser reader(&packet);
    // All but the last of the 18 bytes come first. The reader must hold on to what it has taken,
    // as the second call finds a single byte and returns 1 for it.
    stream.append(reply.left(reply.size() - 1));
    reader.parse(&device);
    EXPECT_FALSE(packet.isCompleted());
    stream.append(reply.right(1));
    EXPECT_EQ(1, reader.parse(&device));
    ASSERT_TRUE(packet.isCompleted());
    EXPECT_EQ(3, packet.value<unsigned short>(NValues::Params));
    EXPECT_EQ(0x1446, packet.value<unsigned short>(NValues::Port));
    EXPECT_EQ(0x7F000005u, packet.value<unsigned int>(NValues::IpAddress));

    // Command 5 has no payload: its 12 bytes complete in one call, and the packet must not contain
    // a port.
    OftPacket ready;
    EXPECT_EQ(1, completingPiece<CArsParser>(proxyReply(5), 64, &ready));
    EXPECT_EQ(5, ready.value<unsigned short>(NValues::Params));
    EXPECT_FALSE(ready.contains(NValues::Port));
}

TEST(ArsParserTest, AReplyShorterThanItsFieldsIsRefused)
{
    // The first reply claims 8 bytes, fewer than the 10 of fixed fields. The second is consistent
    // in length, but command 3 needs a port and an address and gets the port alone.
    for (QByteArray const& reply : { proxyReply(5, {}, 8), proxyReply(3, hex("1446")) }) {
        CReadBuffer input(reply);
        OftPacket packet;
        CArsParser reader(&packet);
        EXPECT_THROW(reader.parse(input.device()), CInvalidPacketException);
    }
}

TEST(ArsCoderTest, AJoinCarriesThePortBetweenTheNameAndTheCookieAndACreateNone)
{
    QByteArray const tail = hex("0102030405060708 0001 0010") + kFramesCapability;
    struct Case
    {
        unsigned short command;
        QByteArray expected;
    };
    // Both packets hold a port, yet only command 4 writes it, between name and cookie. The lengths
    // differ by its two bytes: 14 + 28 = 42 = 0x2A without it and 0x2C with it.
    for (Case const& row : { Case { 2, hex("002A 044A 0002 0000 00000000 03") + "ann" + tail },
             Case { 4, hex("002C 044A 0004 0000 00000000 03") + "ann" + hex("1446") + tail } }) {
        OftPacket packet;
        packet.appendValue(row.command, NValues::Type);
        packet.appendValue(QStringLiteral("ann"), NValues::Uin);
        packet.appendValue(kFramesCookie, NValues::Cookie);
        packet.appendValue(static_cast<unsigned short>(0x1446), NValues::Port);
        CWriteBuffer output;
        packet.write<CArsCoder>(output.device());
        EXPECT_EQ(row.expected.toHex(), output.bytes().toHex()) << row.command;
    }
}

// The encoding word names UTF-16BE (2) or ISO-8859-1 (3); under 0 a name
// padded with NULs is UTF-8, so that a short name of small bytes is no
// UTF-16 text, and other bytes are decoded as they suggest.
TEST(OftFileNameTest, TheNameIsDecodedAsItsEncodingWordSaysAndEndsAtItsFirstNul)
{
    struct Case
    {
        QByteArray bytes;
        unsigned int encoding;
        QString name;
    };
    // Fills a two-byte name up to the 64 bytes of the name field.
    QByteArray const padding(62, '\0');
    // The same bytes 2331 read as "#1" under 0 but as the single character U+2331 under
    // 0x00020000, so the encoding word must win over guessing. C341 is not valid UTF-8 and yields
    // the Cyrillic letter that Windows-1251 has at C3, then "A". Its expected literal is split
    // because a hex escape would otherwise take the "A" as another digit.
    Case const cases[] = {
        { hex("006100620063"), 0, QStringLiteral("abc") },
        { hex("610062006300"), 0, QStringLiteral("abc") },
        { QByteArray("hello"), 0, QStringLiteral("hello") },
        { hex("C341"), 0,
            QString::fromUtf8("\xD0\x93"
                              "A") },
        { hex("0061002E0074") + QByteArray(58, '\0'), 0, QStringLiteral("a.t") },
        { hex("2331") + padding, 0, QStringLiteral("#1") },
        { QStringLiteral("Отчёт").toUtf8() + padding, 0, QStringLiteral("Отчёт") },
        { hex("00230031") + padding, 0x00020000, QStringLiteral("#1") },
        { hex("2331") + padding, 0x00020000, QStringLiteral("⌱") },
        { hex("E974E9") + padding, 0x00030000, QStringLiteral("été") },
    };
    for (Case const& row : cases)
        EXPECT_EQ(row.name, oftFileName(row.bytes, row.encoding)) << row.bytes.toHex().constData();
}

} // namespace
