/*
 * Pins down how integers, raw bytes and text are taken off a device, and how readers linked into a
 * tree parse and are freed. The text tests run tables of hex input, with extra bytes behind each
 * one to show that exactly the asked length is consumed. The tree tests build their readers
 * through one fixture, whose log and destruction counter all of them share by pointer.
 */
#include "network/fakes/buffers.h"

#include <zyl/network/parser.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace NZylNetwork;

TEST(ParserTest, ReadStringDecodesInTheCharacterSetTheBytesSuggest)
{
    struct Case
    {
        char const* hex;
        QString expected;
    };
    // The cut sequence d0 9f d1 80 d0 ends in a lead byte with nothing after it, so it is not
    // UTF-8 and each of its five bytes becomes one Windows-1251 letter.
    Case const cases[] = {
        { "00480065006c006c006f", QStringLiteral("Hello") }, // UTF-16BE
        { "48006500", QStringLiteral("He") }, // UTF-16LE
        { "48656c6c6f", QStringLiteral("Hello") }, // UTF-8, odd length
        { "d09fd180d0b8d0b2d0b5d182", QStringLiteral("Привет") }, // UTF-8, even length
        { "d09fd180d0", QStringLiteral("РџСЂР") }, // a cut UTF-8 sequence: Windows-1251
        { "cff0e8e2e5f2", QStringLiteral("Привет") }, // Windows-1251
        { "", QString() },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.hex);
        QByteArray const bytes = hex(item.hex);
        // The four bytes of "tail" must remain after the read; a decoder that ran past the given
        // size, or stopped short of it, would leave another number.
        CReadBuffer input(bytes + "tail");
        EXPECT_EQ(item.expected, CParser::readString(input.device(), bytes.size()));
        EXPECT_EQ(4, input.device()->bytesAvailable());
    }
}

TEST(ParserTest, ReadTextStringTakesWellFormedUtf8ElseTheOldGuess)
{
    struct Case
    {
        char const* hex;
        QString expected;
    };
    // The rejected forms sit just outside what UTF-8 allows. c0 97 would give 0x17, which fits in
    // one byte; ed a0 80 would give U+D800, the first surrogate; f4 90 80 80 would give 0x110000,
    // one past the last code point. Each must fall back to the guess instead of yielding a
    // replacement character.
    Case const cases[] = {
        { "2331", QStringLiteral("#1") }, // UTF-8 that the guess takes for UTF-16
        { "d09fd180d0b8d0b2d0b5d182", QStringLiteral("Привет") }, { "f09f9982", QStringLiteral("\U0001F642") },
        { "00680069", QStringLiteral("hi") }, // UTF-16BE: zero bytes are no UTF-8 text
        { "c09731", QStringLiteral("А—1") }, // an overlong form: Windows-1251
        { "eda080", QStringLiteral("н\u00A0Ђ") }, // a surrogate
        { "f4908080", QStringLiteral("фђЂЂ") }, // past U+10FFFF
        { "f888808080", QStringLiteral("ш€ЂЂЂ") }, // a five-byte form
        { "6162d0", QStringLiteral("abР") }, // ends within a sequence
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.hex);
        QByteArray const bytes = hex(item.hex);
        CReadBuffer input(bytes + "tail");
        EXPECT_EQ(item.expected, CParser::readTextString(input.device(), bytes.size()));
        EXPECT_EQ(4, input.device()->bytesAvailable());
    }
}

TEST(ParserTest, IntegersAreReadInTheByteOrderAsked)
{
    // The reads below use up these 13 bytes in sequence, so the pieces and the reads must stay in
    // the same order. With true the high byte comes first: 01 02 gives 0x0102, and with false
    // 0x0201. The two four-byte pieces are mirror images and give the same number.
    CReadBuffer input(hex("0102"
                          "0102"
                          "01020304"
                          "04030201"
                          "ff"));
    EXPECT_EQ(0x0102, CParser::read<unsigned short>(input.device(), true));
    EXPECT_EQ(0x0201, CParser::read<unsigned short>(input.device(), false));
    EXPECT_EQ(0x01020304u, CParser::read<unsigned int>(input.device(), true));
    EXPECT_EQ(0x01020304u, CParser::read<unsigned int>(input.device(), false));
    EXPECT_EQ(0xFF, CParser::read<unsigned char>(input.device(), true));
}

TEST(ParserTest, ShortReadsThrowAndConsumeNothing)
{
    CReadBuffer input(hex("010203"));
    // Three bytes are one short of an unsigned int. The device must stay where it was, so that the
    // same read can be tried again once more bytes have come.
    EXPECT_THROW(CParser::read<unsigned int>(input.device(), true), CInsufficientDataException);
    EXPECT_EQ(3, input.device()->bytesAvailable());
    EXPECT_THROW(CParser::readRawData(input.device(), 4), CInsufficientDataException);
    EXPECT_THROW(CParser::readString(input.device(), 4), CInsufficientDataException);
    EXPECT_EQ(3, input.device()->bytesAvailable());
    // Asking for exactly what is there succeeds, and shows that the failed reads left the bytes
    // unchanged.
    EXPECT_EQ(hex("010203"), CParser::readRawData(input.device(), 3));
}

// Records its name when it parses and counts its destruction.
class CNamedReader : public CParser
{
public:
    CNamedReader(QString a_name, qint64 a_consumes, QStringList* a_log, int* a_destroyed)
        : m_name(std::move(a_name))
        , m_consumes(a_consumes)
        , m_log(a_log)
        , m_destroyed(a_destroyed)
    {
    }
    ~CNamedReader() override { ++*m_destroyed; }

    // Claims its fixed byte count without touching the device. The name is logged before the base
    // class goes on to the children and the next reader, so the log shows a parent ahead of its
    // children.
    qint64 parse(QIODevice* a_device) override
    {
        *m_log << m_name;
        return m_consumes + CParser::parse(a_device);
    }

private:
    QString m_name;
    qint64 m_consumes;
    QStringList* m_log;
    int* m_destroyed;
};

class ReaderTreeTest : public testing::Test
{
protected:
    std::unique_ptr<CNamedReader> reader(char const* a_name, qint64 a_consumes)
    {
        return std::make_unique<CNamedReader>(QString::fromLatin1(a_name), a_consumes, &m_log, &m_destroyed);
    }

    // The readers keep pointers to these two members, so a reader must not outlive the fixture.
    QStringList m_log;
    int m_destroyed = 0;
};

TEST_F(ReaderTreeTest, ParseRunsChildrenInOrderThenTheNextReaderAndSumsThem)
{
    std::unique_ptr<CNamedReader> top = reader("top", 0);
    std::unique_ptr<CNamedReader> first = reader("first", 1);
    // Has to come before first is moved into top, as the local pointer is null from then on.
    first->appendChild(reader("inner", 2));
    top->appendChild(std::move(first));
    top->appendChild(reader("second", 4));
    CReadBuffer input { QByteArray() };

    // The device is empty; the sum is made of the claimed counts, 0 + 1 + 2 + 4 = 7.
    EXPECT_EQ(7, top->parse(input.device()));
    EXPECT_EQ(QStringList({ "top", "first", "inner", "second" }), m_log);
}

TEST_F(ReaderTreeTest, DestroyingTheTopReaderFreesEveryReaderOnce)
{
    std::unique_ptr<CNamedReader> top = reader("top", 0);
    std::unique_ptr<CNamedReader> middle = reader("middle", 0);
    middle->appendChild(reader("bottom", 0));
    middle->appendChild(reader("bottom sibling", 0));
    top->appendChild(std::move(middle));
    top->appendChild(reader("middle sibling", 0));

    // The test owns just the top reader by now; the other four were moved into their parents and
    // can be freed only through it.
    top.reset();
    EXPECT_EQ(5, m_destroyed);
}

} // namespace
