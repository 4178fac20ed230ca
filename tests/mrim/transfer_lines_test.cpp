/*
 * Checks the text lines and the packets of a file transfer without any socket. Lines are written
 * by their coders into a buffer, and collected again from pieces as they might arrive, in UTF-8,
 * UTF-16 or windows-1251. Offers and acknowledgements are written, stripped of their header and
 * read back through the parser that their command selects. The last tests cover the splitting of
 * lists of files and addresses.
 */
#include "filetransfercoders.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimwire.h"
#include "parsers/mrimpacketparser.h"
#include "requests/mrimgetfilerequest.h"
#include "requests/transfergetfilerequest.h"
#include "transfercoders.h"
#include "transferline.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;

namespace {

// The flag picks both the key the value is stored under and the coder that looks for that key; the
// two have to match, as a coder that finds no value throws.
QByteArray writtenLine(QString const& a_value, bool a_hello)
{
    TransferPacket packet;
    packet.appendValue(a_value, a_hello ? kTransferHelloUinValue : kTransferFileNameValue);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    if (a_hello)
        packet.write<CMrimTransferHelloCoder>(&device);
    else
        packet.write<CMrimGetFileCoder>(&device);
    return bytes;
}

TEST(MrimTransferLinesTest, TheTwoLinesAreTheirWordTheValueAndOneZeroByte)
{
    EXPECT_EQ(QByteArray("MRA_FT_GET_FILE a.txt") + '\0', writtenLine("a.txt", false));
    // 15 letters of the word, a blank, 5 of the name and the zero byte make 22.
    EXPECT_EQ(22, writtenLine("a.txt", false).size());
    EXPECT_EQ(QByteArray("MRA_FT_HELLO ann@mail.ru") + '\0', writtenLine("ann@mail.ru", true));
    // A name beyond ASCII goes out as UTF-8, although the collector below understands other
    // encodings as well.
    EXPECT_EQ(QString("MRA_FT_GET_FILE файл").toUtf8() + '\0', writtenLine("файл", false));

    TransferPacket empty;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    // The missing value is noticed before the word is written, so no half line is left on the
    // device.
    EXPECT_THROW(empty.write<CMrimGetFileCoder>(&device), CInvalidValueException);
    EXPECT_EQ(0, device.size());
}

struct LineCase
{
    char const* name;
    CTransferLine::Kind kind;
    // The pieces as they come from the socket, appended one by one.
    QList<QByteArray> reads;
    // The read at which the line is complete, -1 for none.
    int completeAt;
    // The line decoded, without the zero byte that ends it.
    QString text;
    // The bytes behind the end of the line that came in the same read; they belong to the next
    // line.
    QByteArray rest;
};

class MrimTransferLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(MrimTransferLineTest, ALineEndsWhereItsEncodingSays)
{
    LineCase const& line = GetParam();
    CTransferLine collected(line.kind);
    int completeAt = -1;
    for (int index = 0; index < line.reads.size(); ++index) {
        CTransferLine::State const state = collected.append(line.reads.at(index));
        // Only the first completion counts, so the index tells at which read the line was whole.
        // An overlong line is marked -2 to keep it apart from the -1 of a line that is still
        // waiting for its end.
        if (state == CTransferLine::State::Complete && completeAt < 0)
            completeAt = index;
        if (state == CTransferLine::State::Overlong)
            completeAt = -2;
    }
    EXPECT_EQ(line.completeAt, completeAt);
    // There is a text and a rest to compare only for a line that was completed.
    if (completeAt >= 0) {
        EXPECT_EQ(line.text, collected.text());
        EXPECT_EQ(line.rest.toHex(), collected.rest().toHex());
    }
}

QByteArray utf16le(QString const& a_text)
{
    return NSandbox::NMrim::encoded(a_text, true);
}

// Where a literal holds a zero byte its length is given, or it would be cut there: 14 bytes of
// hello, the zero and "MRA" make 18, and two requests of 21 with a zero each make 44. In the
// UTF-16 row each ASCII letter has a zero as its second byte, so the line may not end at the first
// zero. The overlong row is one byte past the limit.
INSTANTIATE_TEST_SUITE_P(Lines, MrimTransferLineTest,
    testing::Values(LineCase { "HelloInTwoReads", CTransferLine::Kind::Hello,
                        { "MRA_FT_HEL", QByteArray("LO bob@mail.ru") + '\0' }, 1, "MRA_FT_HELLO bob@mail.ru", {} },
        LineCase { "HelloAndWhatFollows", CTransferLine::Kind::Hello, { QByteArray("MRA_FT_HELLO b\0MRA", 18) }, 0,
            "MRA_FT_HELLO b", "MRA" },
        LineCase { "RequestAsUtf16", CTransferLine::Kind::Request, { utf16le("MRA_FT_GET_FILE a.txt") + '\0' }, 0,
            "MRA_FT_GET_FILE a.txt", {} },
        LineCase { "TwoRequestsInOneRead", CTransferLine::Kind::Request,
            { QByteArray("MRA_FT_GET_FILE e.txt\0MRA_FT_GET_FILE b.txt\0", 44) }, 0, "MRA_FT_GET_FILE e.txt",
            QByteArray("MRA_FT_GET_FILE b.txt") + '\0' },
        LineCase { "RequestAsWindows1251", CTransferLine::Kind::Request,
            { QByteArray("MRA_FT_GET_FILE \xF4\xE0\xE9\xEB") + '\0' }, 0, "MRA_FT_GET_FILE файл", {} },
        LineCase { "NoZeroByte", CTransferLine::Kind::Request, { "MRA_FT_GET_FILE a.txt" }, -1, {}, {} },
        LineCase { "Overlong", CTransferLine::Kind::Hello, { QByteArray(kMaxTransferLine + 1, 'x') }, -2, {}, {} }),
    [](testing::TestParamInfo<LineCase> const& a_info) { return std::string(a_info.param.name); });

TEST(MrimTransferLinesTest, WordsKeepTheEmptyOnesAndAHelloMustNameTheUinExactly)
{
    // Two blanks enclose an empty word that keeps its place, and an empty line still yields one
    // word. A hello with a doubled blank therefore has three words and not two.
    EXPECT_EQ((QStringList { "MRA_FT_HELLO", "", "bob" }), transferLineWords("MRA_FT_HELLO  bob"));
    EXPECT_EQ(QStringList { "" }, transferLineWords(""));
    EXPECT_TRUE(isHelloOf({ "MRA_FT_HELLO", "bob@mail.ru" }, "bob@mail.ru"));
    // The case of the address counts, and so does each letter of the leading word.
    EXPECT_FALSE(isHelloOf({ "MRA_FT_HELLO", "Bob@mail.ru" }, "bob@mail.ru"));
    EXPECT_FALSE(isHelloOf({ "MRA_FT_HALLO", "bob@mail.ru" }, "bob@mail.ru"));
}

// One body through the packet reader of its command.
std::unique_ptr<XPacket<CMailRuParser>> readBody(quint32 a_command, QByteArray a_body)
{
    // The body comes in by value because QBuffer needs an array it may change. The reader refers
    // to the packet and is gone when the function returns, while the packet passes to the caller.
    // If the body is too short, the exception leaves through here and the packet is freed.
    auto packet = std::make_unique<XPacket<CMailRuParser>>();
    mrim_packet_header_t header;
    header.msg = a_command;
    header.dlen = quint32(a_body.size());
    packet->appendValue(header, kMrimHeaderValue);
    std::unique_ptr<CMailRuParser> const reader = CMrimPacketParser::parserFor(header, packet.get());
    QBuffer device(&a_body);
    device.open(QIODevice::ReadOnly);
    reader->parse(&device);
    return packet;
}

TEST(MrimTransferLinesTest, AnOfferReadsBackAsWrittenAndTheUnicodeListWins)
{
    XPacket<CMailRuParser> offer;
    offer.appendValue(mrim_packet_header_t(), kMrimHeaderValue);
    offer.appendValue(QString("bob@mail.ru"), kMrimTransferPeerValue);
    offer.appendValue(quint32(7), kMrimTransferCookieValue);
    // The total fits the list: 10 and 20 make 30.
    offer.appendValue(quint32(30), kMrimTransferSizeValue);
    offer.appendValue(QStringList { "a.txt;10", "файл;20" }, kMrimTransferFilesValue);
    offer.appendValue(QStringList { "10.0.0.1:2041", "192.168.1.5:2041" }, kMrimTransferAddressesValue);
    QByteArray written;
    QBuffer device(&written);
    device.open(QIODevice::WriteOnly);
    offer.write<CFileTransferCoder>(&device);

    auto const read = readBody(kMrimFileTransfer, written.mid(kMrimHeaderSize));
    EXPECT_EQ("bob@mail.ru", read->value<QString>(kMrimTransferPeerValue));
    EXPECT_EQ(7u, read->value<quint32>(kMrimTransferCookieValue));
    EXPECT_EQ(30u, read->value<quint32>(kMrimTransferSizeValue));
    // Reading gives the list as one text in which each entry ends with a semicolon. The Cyrillic
    // name has survived, so the text was taken from the Unicode copy.
    EXPECT_EQ("a.txt;10;файл;20;", read->value<QString>(kMrimTransferFileListValue));
    QString const addresses = read->value<QString>(kMrimTransferAddressesValue);
    EXPECT_EQ("10.0.0.1:2041;192.168.1.5:2041;", addresses);
    // The semicolon at the end does not produce an empty third address.
    EXPECT_EQ((QStringList { "10.0.0.1:2041", "192.168.1.5:2041" }), CGetFileRequest::parseSockets(addresses));

    using NSandbox::NMrim::lps;
    using NSandbox::NMrim::ul;
    // The length of the inner block is written as 0 here, and the parts inside are read all the
    // same. The second ul(0) is the empty Unicode copy, which makes the reader fall back on the
    // plain list.
    QByteArray const withoutUnicode
        = lps("ann", false) + ul(1) + ul(3) + ul(0) + lps("a.txt;3;", false) + ul(0) + lps(QByteArray("1.2.3.4:5;"));
    EXPECT_EQ("a.txt;3;", readBody(kMrimFileTransfer, withoutUnicode)->value<QString>(kMrimTransferFileListValue));
    // The peer takes 7 of the ten bytes, 4 of length and 3 of text, so only 3 of the cookie's 4
    // bytes are left.
    EXPECT_THROW(readBody(kMrimFileTransfer, withoutUnicode.left(10)), CInsufficientDataException);
}

TEST(MrimTransferLinesTest, AnAcknowledgementIsItsStatusPeerCookieAndAnEmptyText)
{
    XPacket<CMailRuParser> ack;
    ack.appendValue(mrim_packet_header_t(), kMrimHeaderValue);
    ack.appendValue(quint32(2), kMrimTransferStatusValue);
    ack.appendValue(QString("ann@mail.ru"), kMrimTransferPeerValue);
    ack.appendValue(quint32(7), kMrimTransferCookieValue);
    QByteArray written;
    QBuffer device(&written);
    device.open(QIODevice::WriteOnly);
    ack.write<CAcceptFileCoder>(&device);
    using NSandbox::NMrim::lps;
    using NSandbox::NMrim::ul;
    // The final zero is the length of the empty text; it is written although no value was set for
    // it.
    EXPECT_EQ((ul(2) + lps("ann@mail.ru", false) + ul(7) + ul(0)).toHex(), written.mid(kMrimHeaderSize).toHex());

    auto const read = readBody(kMrimFileTransferAck, written.mid(kMrimHeaderSize));
    EXPECT_EQ(2u, read->value<quint32>(kMrimTransferStatusValue));
    EXPECT_EQ("ann@mail.ru", read->value<QString>(kMrimTransferPeerValue));
    EXPECT_EQ(7u, read->value<quint32>(kMrimTransferCookieValue));
}

TEST(MrimTransferLinesTest, FileListsPairNamesWithSizesAndDropAnUnpairedName)
{
    EXPECT_EQ((QStringList { "a.txt:10", "b.txt:20" }), CGetFileRequest::parseFiles("a.txt;10;b.txt;20;"));
    // A name counts only together with the size behind it, so "b.txt" at the end is left out, and
    // separators alone give no entry.
    EXPECT_EQ((QStringList { "a.txt:10" }), CGetFileRequest::parseFiles("a.txt;10;b.txt"));
    EXPECT_EQ(QStringList(), CGetFileRequest::parseFiles(";;"));
}

} // namespace
