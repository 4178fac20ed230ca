/*
 * Tests how TLVs, each a 16-bit type, a 16-bit length and the value, are read from and written to
 * a device. The reading tests call static functions of CFlapParser, which stop after a number of
 * bytes, after a number of TLVs or at the end of the data. The writing tests use a minimal coder
 * class and compare the returned byte count with the bytes written. In both directions a flag
 * selects the byte order, true meaning big-endian.
 */
#include "network/fakes/buffers.h"

#include "coders/flapcoder.h"
#include "parsers/flapparser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

TEST(TlvReaderTest, ListReadsItsSizeAndKeepsTheLaterOfTwoValues)
{
    // The three TLVs take 6 + 4 + 5 = 15 bytes, the size passed below; the FF behind them must
    // stay unread. Type 1 occurs twice, so two entries remain.
    CReadBuffer input(hex("0001 0002 AAAA  0002 0000  0001 0001 BB  FF"));

    TlvList const list = CFlapParser::readTlvList(input.device(), 15, true);

    EXPECT_EQ(2, list.size());
    EXPECT_EQ(hex("BB"), list.value(1));
    EXPECT_EQ(QByteArray(), list.value(2));
    // value(2) would be empty for a missing type too; contains() shows that the TLV of length 0
    // was kept.
    EXPECT_TRUE(list.contains(2));
    EXPECT_EQ(1, input.device()->bytesAvailable());
}

TEST(TlvReaderTest, ListOfEveryAvailableByte)
{
    // A size of -1 means all the bytes at hand, and none at all is a valid, empty list.
    CReadBuffer empty { QByteArray() };
    EXPECT_TRUE(CFlapParser::readTlvList(empty.device(), -1, true).isEmpty());

    CReadBuffer input(hex("0100 0100 AA  0200 0000"));
    TlvList const list = CFlapParser::readTlvList(input.device(), -1, false);
    EXPECT_EQ(hex("AA"), list.value(1));
    EXPECT_TRUE(list.contains(2));
    EXPECT_EQ(0, input.device()->bytesAvailable());
}

TEST(TlvReaderTest, CountedListReadsExactlyItsCount)
{
    CReadBuffer input(hex("0001 0001 AA  0002 0001 BB  0003 0001 CC"));
    TlvList const list = CFlapParser::readTlvNList(input.device(), 2, true);
    EXPECT_EQ(QList<unsigned short>({ 1, 2 }), [&] {
        // The keys are sorted first, so the check does not depend on the order in which the list
        // returns them.
        QList<unsigned short> types = list.keys();
        std::sort(types.begin(), types.end());
        return types;
    }());
    EXPECT_EQ(5, input.device()->bytesAvailable());
    EXPECT_TRUE(CFlapParser::readTlvNList(input.device(), 0, true).isEmpty());
}

TEST(TlvReaderTest, CutTlvThrows)
{
    // The data ends within the type, within the length, and within a value that has two of its
    // three bytes.
    for (char const* bytes : { "00", "0001 00", "0001 0003 AABB" }) {
        SCOPED_TRACE(bytes);
        CReadBuffer input(hex(bytes));
        EXPECT_THROW(CFlapParser::readTlvList(input.device(), -1, true), CInsufficientDataException);
    }
}

// TLV writing needs no packet; the writer kind is irrelevant here.
class CTlvCoder : public CFlapCoder
{
public:
    CTlvCoder()
        : CFlapCoder(nullptr)
    {
    }

    qint64 write(QIODevice*) override { return 0; }
};

TEST(TlvWriterTest, StringIsWrittenInItsCharacterSetWithoutByteOrderMark)
{
    struct Case
    {
        QString text;
        QByteArray codec;
        char const* expected;
    };
    // The length counts encoded bytes, not characters: "Яд" takes 4 in UTF-8 but 2 in
    // Windows-1251. A byte order mark would add two bytes to the UTF-16 rows.
    Case const cases[] = {
        { "abc", "UTF-8", "0005 0003 616263" },
        { "Яд", "UTF-8", "0005 0004 D0AF D0B4" },
        { "ab", "UTF-16BE", "0005 0004 0061 0062" },
        { "ab", "UTF-16LE", "0005 0004 6100 6200" },
        { "Яд", "Windows-1251", "0005 0002 DFE4" },
        { "", "UTF-8", "0005 0000" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.codec.toStdString() + " " + item.text.toStdString());
        CTlvCoder coder;
        CWriteBuffer output;
        EXPECT_EQ(hex(item.expected).size(), coder.writeTlvString(output.device(), 5, item.text, item.codec));
        EXPECT_EQ(hex(item.expected), output.bytes());
    }
}

TEST(TlvWriterTest, UnknownCharacterSetWritesNothing)
{
    CTlvCoder coder;
    CWriteBuffer output;
    EXPECT_THROW(coder.writeTlvString(output.device(), 5, "abc", "no-such-charset"), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

TEST(TlvWriterTest, RawAndEmptyValues)
{
    CTlvCoder coder;
    CWriteBuffer output;
    EXPECT_EQ(6, coder.writeTlvRawData(output.device(), 0x0102, hex("AABB"), true));
    // The flag turns only type and length around; the value AABB is copied as it is.
    EXPECT_EQ(6, coder.writeTlvRawData(output.device(), 0x0102, hex("AABB"), false));
    EXPECT_EQ(4, coder.writeTlvEmpty(output.device(), 0x0007));
    EXPECT_EQ(hex("0102 0002 AABB  0201 0200 AABB  0007 0000"), output.bytes());
}

TEST(TlvWriterTest, ValueTooLongForATlvIsRefusedWithNothingWritten)
{
    CTlvCoder coder;
    CWriteBuffer output;
    // 0xFFFF is the largest length the 16-bit field can hold; 0x10000 would wrap to 0.
    EXPECT_EQ(4 + 0xFFFF, coder.writeTlvRawData(output.device(), 1, QByteArray(0xFFFF, 'x'), true));
    CWriteBuffer refused;
    EXPECT_THROW(coder.writeTlvRawData(refused.device(), 1, QByteArray(0x10000, 'x'), true), CInvalidPacketException);
    // The limit applies to the encoded text: 0x8000 characters of two bytes each make 0x10000
    // bytes.
    EXPECT_THROW(
        coder.writeTlvString(refused.device(), 1, QString(0x8000, QChar(0x044F)), "UTF-8"), CInvalidPacketException);
    EXPECT_TRUE(refused.bytes().isEmpty());
}

} // namespace
