/*
 * Checks both directions of the ICQ meta exchange carried in family 0x0015: what the coders write
 * for queries and updates, and what the parsers make of replies. The writing tests fill a Packet,
 * run a coder over it and compare the bytes at fixed offsets. The reading tests build their input
 * from the inside out, values into TLVs, TLVs into blocks or an envelope, and then look at the
 * values left in the Packet. Byte order changes with the layer: the envelope is little-endian,
 * while SNAC headers, TLV headers and directory records are big-endian.
 */
#include "oscar/fakes/oscarframes.h"
#include "support/qt_printers.h"

#include "coders/metacoders.h"
#include "oscarconstants.h"
#include "parsers/contactinfoparser.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

// Frame and SNAC header, then the TLV 1 header.
constexpr int kMetaEnvelopeAt = 6 + 10 + 4;

// Does no bounds check, so both bytes at a_offset must lie inside a_bytes.
quint16 metaLe16(QByteArray const& a_bytes, int a_offset)
{
    return qFromLittleEndian<quint16>(a_bytes.constData() + a_offset);
}

// The casts to unsigned short matter: the coder checks the type of a stored value and throws when
// it finds a plain int, as the next test shows for SearchOption.
QByteArray writeMetaQuery(unsigned short a_subtype, QString const& a_text)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0015, 0x0002);
    packet->appendValue(a_subtype, NValues::Type);
    packet->appendValue((unsigned short)(7), NValues::RequestCode);
    packet->appendValue(QStringLiteral("100001"), NValues::Uin);
    packet->appendValue(a_text, NValues::Params);
    packet->appendValue((unsigned short)(0), NValues::SearchOption);
    packet->appendValue((unsigned short)(0x0078), NValues::SearchKey);
    CWriteBuffer output;
    packet->write<CInfoRequestCoder>(output.device());
    return output.bytes();
}

TEST(MetaCoderTest, QueriesCarryTheEnvelopeAndTheirBody)
{
    QByteArray const query = writeMetaQuery(kMetaDirectoryQuery, QStringLiteral("Ann"));
    // The length does not count its own two bytes: 4 for the number, 2 each for type, sequence and
    // subtype, 2 for the inner length and 41 of body make 53.
    EXPECT_EQ(53, metaLe16(query, kMetaEnvelopeAt));
    // Little-endian: a1860100 is 100001, d007 is 2000, 0700 is the request code 7 and a00f is
    // 4000.
    EXPECT_EQ(hex("a1860100 d007 0700 a00f"), query.mid(kMetaEnvelopeAt + 2, 10));
    // 28 fixed bytes, ten bytes of fields that end with the text's length, and the three letters
    // of "Ann" make 41.
    EXPECT_EQ(41, metaLe16(query, kMetaEnvelopeAt + 12));
    EXPECT_EQ(hex("0000 0001 0007 0078 0003") + "Ann", query.mid(kMetaEnvelopeAt + 14 + 28));
    EXPECT_EQ(query.size(), kMetaEnvelopeAt + 2 + 53);

    QByteArray const lookUp = writeMetaQuery(kMetaEmailLookup, QStringLiteral("a@b"));
    // This query has no fixed part: its body is the bare text, which starts right after the inner
    // length.
    EXPECT_EQ(3, metaLe16(lookUp, kMetaEnvelopeAt + 12));
    EXPECT_EQ(QByteArray("a@b"), lookUp.mid(kMetaEnvelopeAt + 14));
}

TEST(MetaCoderTest, AQueryWithoutItsValuesWritesNothing)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0015, 0x0002);
    packet->appendValue(kMetaDirectoryQuery, NValues::Type);
    packet->appendValue((unsigned short)(1), NValues::RequestCode);
    packet->appendValue(QStringLiteral("1"), NValues::Uin);
    packet->appendValue(QStringLiteral("x"), NValues::Params);
    CWriteBuffer output;
    // SearchOption and SearchKey are still missing at this point. Once they are added, the plain
    // int 0 has the wrong type, which raises a different exception.
    EXPECT_THROW(packet->write<CInfoRequestCoder>(output.device()), CInvalidValueException);
    packet->appendValue(0, NValues::SearchOption);
    packet->appendValue((unsigned short)(0x32), NValues::SearchKey);
    EXPECT_THROW(packet->write<CInfoRequestCoder>(output.device()), CInvalidValueTypeException);
    // Both failures must come before the first byte is written, so that no half-finished frame is
    // left in the output.
    EXPECT_TRUE(output.bytes().isEmpty());
}

// The field list of an update: its length, then its entries.
QByteArray infoEntries(QHash<QString, QVariant> const& a_info)
{
    // Checks the envelope on each call as well, so every test that uses it covers the lengths too;
    // callers compare only the entries.
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0015, 0x0002);
    packet->appendValue(a_info, NValues::Params);
    packet->appendValue(QStringLiteral("100001"), NValues::Uin);
    packet->appendValue((unsigned short)(2), NValues::RequestCode);
    CWriteBuffer output;
    packet->write<CSetInfoCoder>(output.device());
    QByteArray const bytes = output.bytes();
    // length, number, 2000, sequence, the 0x0FD2 TLV header, the fixed bytes, the 0x0003 TLV header
    int const list = kMetaEnvelopeAt + 2 + 4 + 2 + 2 + 4 + 26;
    // The list's TLV header starts at byte 60: 20 up to the envelope, then 2, 4, 2, 2, 4 and 26.
    // Each length counts what follows it, so the envelope's is the size less 22 and the list's is
    // the size less 64.
    EXPECT_EQ(bytes.size() - kMetaEnvelopeAt - 2, metaLe16(bytes, kMetaEnvelopeAt));
    EXPECT_EQ(4050, metaLe16(bytes, kMetaEnvelopeAt + 10));
    EXPECT_EQ(3, metaLe16(bytes, list));
    EXPECT_EQ(bytes.size() - list - 4, metaLe16(bytes, list + 2));
    return bytes.mid(list + 4);
}

TEST(MetaCoderTest, AnUpdateWritesTheKnownTextsInKeyOrder)
{
    EXPECT_EQ(hex("5500 0300") + "Ann",
        infoEntries({ { PROPERTIES::NickName, QStringLiteral("Ann") }, { PROPERTIES::PhoneNumber, "1" } }));
    // A property the coder does not write and a null text both leave no entry, and the empty list
    // is still framed correctly.
    EXPECT_EQ(QByteArray(), infoEntries({ { PROPERTIES::PhoneNumber, "1" }, { PROPERTIES::Name, QString() } }));
    // QHash keeps no order and every entry here has the same type 0x0055, so sorting by key is
    // what makes the output predictable: About, Email, Family, Name.
    QHash<QString, QVariant> const several = { { PROPERTIES::Name, "N" }, { PROPERTIES::Email, "e@x" },
        { PROPERTIES::About, "a" }, { PROPERTIES::Family, "F" } };
    EXPECT_EQ(hex("5500 0100") + "a" + hex("5500 0300") + "e@x" + hex("5500 0100") + "F" + hex("5500 0100") + "N",
        infoEntries(several));
}

// A family-0x0015 frame of request id 5 whose body is TLV 1 around a_meta.
QByteArray metaReply(QByteArray const& a_meta)
{
    // The inner length is little-endian and the TLV's is big-endian. Ten bytes of a_meta give 0a00
    // in front of them and a TLV header of 0001 000c.
    QByteArray const value = QByteArray(1, char(a_meta.size() & 0xFF)) + char(a_meta.size() >> 8) + a_meta;
    QByteArray tlv = hex("0001") + char(value.size() >> 8) + char(value.size() & 0xFF) + value;
    return frame(2, hex("0015 0003 0000 00000005") + tlv);
}

// The envelope after its length: number, type 2010, sequence 9, a_subtype.
QByteArray metaHead(char const* a_subtypeLe)
{
    // The subtype is given as it stands on the wire, low byte first: "b40f" is 4020.
    return hex("a1860100 da07 0900") + hex(a_subtypeLe);
}

TEST(IcqFamilyParserTest, ReadsTheEnvelopeAndTheReplyNumber)
{
    QByteArray const padding(40, '\x11');
    // The count comes from the last two bytes of 00012345, and 0x2345 is 9029. The two zero bytes
    // after it are passed over, and the rest is the data.
    std::unique_ptr<Packet> const large = readFrame(metaReply(metaHead("b40f") + padding + hex("00012345 0000 beef")));
    EXPECT_EQ(2010, large->value<unsigned short>(NValues::Type));
    EXPECT_EQ(9, large->value<unsigned short>(NValues::RequestCode));
    EXPECT_EQ(4020, large->value<unsigned short>(NValues::Params));
    EXPECT_EQ(9029u, large->value<quint32>(NValues::Count));
    EXPECT_EQ(hex("beef"), large->value<QByteArray>(NValues::Data));

    // The highest count must come out as 65535, not as a negative number.
    std::unique_ptr<Packet> const most = readFrame(metaReply(metaHead("b40f") + padding + hex("0000ffff 0000")));
    EXPECT_EQ(65535u, most->value<quint32>(NValues::Count));

    // The data keeps its leading result byte, because parseEmailSearch() reads that byte itself.
    std::unique_ptr<Packet> const lookUp = readFrame(metaReply(metaHead("9a10") + hex("0a 39300000")));
    EXPECT_EQ(hex("0a 39300000"), lookUp->value<QByteArray>(NValues::Data));
    EXPECT_FALSE(lookUp->contains(NValues::Count));

    // One byte short of the 40 that come before the count: the result code is still read, the
    // later values are left out, and nothing is thrown.
    std::unique_ptr<Packet> const cut = readFrame(metaReply(metaHead("b40f") + QByteArray(39, '\0')));
    EXPECT_TRUE(holdsExactly(*cut,
        { NValues::FlapHeader, NValues::SnacHeader, NValues::Type, NValues::RequestCode, NValues::Params,
            NValues::ResultCode }));
    // A white-pages "not found": the result and nothing after it.
    std::unique_ptr<Packet> const refused = readFrame(metaReply(metaHead("ae01") + hex("32 0000000000000000")));
    EXPECT_EQ(0x32, refused->value<unsigned short>(NValues::ResultCode));
    EXPECT_FALSE(refused->contains(NValues::Data));

    // The body holds TLV 2 instead of TLV 1, so nothing beyond the two headers is stored.
    std::unique_ptr<Packet> const other = readFrame(frame(2, hex("0015 0003 0000 00000005 0002 0000")));
    EXPECT_TRUE(holdsExactly(*other, { NValues::FlapHeader, NValues::SnacHeader }));
}

// The length field has 16 bits, so a_value must stay below 65536 bytes.
QByteArray infoTlv(quint16 a_type, QByteArray const& a_value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(a_type, bytes.data());
    qToBigEndian(quint16(a_value.size()), bytes.data() + 2);
    return bytes + a_value;
}

// A list of one block holding a_tlvs, as a record or a nested list carries it.
QByteArray infoBlocks(QByteArray const& a_tlvs)
{
    // The block count is fixed at 1 and the block's length follows. A TLV of type 0x64 holding
    // "555" is 7 bytes long and gives 0001 0007 in front of it.
    QByteArray bytes(4, '\0');
    qToBigEndian(quint16(1), bytes.data());
    qToBigEndian(quint16(a_tlvs.size()), bytes.data() + 2);
    return bytes + a_tlvs;
}

// The parser writes its result into the packet it was constructed with, under Items, so that
// packet has to outlive the parse.
QHash<QString, QVariant> readRecord(QByteArray const& a_record)
{
    Packet packet;
    CContactInfoParser reader(&packet);
    CReadBuffer input(a_record);
    reader.parseContactInfo(input.device());
    return packet.value<QHash<QString, QVariant>>(NValues::Items);
}

TEST(ContactInfoParserTest, PropertiesFollowTheTypeAndTheEnclosingList)
{
    // The same type means different things by list: 0x64 is a name in the record, a street under
    // 0x96 and a phone number under 0xC8. Type 0x32 is the number at either level, so the "1" in
    // here replaces the 100002 read before it.
    QByteArray const home = infoBlocks(
        infoTlv(0x64, "Main St") + infoTlv(0x6E, "Town") + infoTlv(0x8C, hex("00000007")) + infoTlv(0x32, "1"));
    QByteArray const phones = infoBlocks(infoTlv(0x64, "555"));
    // The 0x8C value has no property in this list, and the expected record has no trace of it or
    // of the unknown type 0x999.
    QByteArray const born = infoBlocks(infoTlv(0x82, "12345") + infoTlv(0x8C, hex("0007")));
    QHash<QString, QVariant> const record = readRecord(infoBlocks(infoTlv(0x32, "100002") + infoTlv(0x64, "Ann")
        + infoTlv(0x6E, "Lee") + infoTlv(0x78, "annie") + infoTlv(0x82, hex("01")) + infoTlv(0x96, home)
        + infoTlv(0xC8, phones) + infoTlv(0xA0, born) + infoTlv(0x186, "hi") + infoTlv(0x999, "x")));

    QHash<QString, QVariant> const expected = {
        { PROPERTIES::Uin, "1" },
        { PROPERTIES::Name, "Ann" },
        { PROPERTIES::Family, "Lee" },
        { PROPERTIES::NickName, "annie" },
        { PROPERTIES::Gender, QString::fromUtf8("Женский") },
        { PROPERTIES::HomeStreet, "Main St" },
        { PROPERTIES::HomeCity, "Town" },
        { PROPERTIES::HomeCountry, 7u },
        { PROPERTIES::PhoneNumber, "555" },
        { PROPERTIES::BornIndex, "12345" },
        { PROPERTIES::About, "hi" },
    };
    EXPECT_EQ(expected, record);
    // Comparing QVariants converts between number types, so an int 7 would pass the check above;
    // the stored type needs a check of its own.
    EXPECT_EQ(QVariant::UInt, record.value(PROPERTIES::HomeCountry).type());
}

// The directory keeps UTF-8: a short text of small bytes is no UTF-16.
TEST(ContactInfoParserTest, TextsAreReadAsUtf8)
{
    QHash<QString, QVariant> const record = readRecord(
        infoBlocks(infoTlv(0x78, "#1") + infoTlv(0x6E, QStringLiteral("Ли").toUtf8()) + infoTlv(0x186, "(a")));
    EXPECT_EQ((QHash<QString, QVariant> { { PROPERTIES::NickName, "#1" }, { PROPERTIES::Family, QStringLiteral("Ли") },
                  { PROPERTIES::About, "(a" } }),
        record);
}

TEST(ContactInfoParserTest, ValuesItCannotUseAreSkippedByTheirLength)
{
    struct Case
    {
        char const* name;
        QByteArray tlvs;
        QHash<QString, QVariant> expected;
    };
    // The nickname after the two-byte gender shows that a refused value is stepped over by its
    // length. For one-byte genders, 0 is the unspecified text and 5 gives the male one; the test
    // above covers 1 as female.
    Case const cases[] = {
        { "a gender of two bytes", infoTlv(0x82, hex("0001")) + infoTlv(0x78, "n"), { { PROPERTIES::NickName, "n" } } },
        { "a list type's value under another list", infoTlv(0xC8, infoBlocks(infoTlv(0x6E, "c"))), {} },
        { "a gender of zero", infoTlv(0x82, hex("00")), { { PROPERTIES::Gender, QString::fromUtf8("Не указан") } } },
        { "another gender", infoTlv(0x82, hex("05")), { { PROPERTIES::Gender, QString::fromUtf8("Мужской") } } },
        { "a later value replaces", infoTlv(0x78, "a") + infoTlv(0x78, "b"), { { PROPERTIES::NickName, "b" } } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.expected, readRecord(infoBlocks(item.tlvs)));
    }
}

// a_depth home lists inside each other around a number, outermost first.
QByteArray nestedInfo(int a_depth)
{
    // Headers are written from the outside in, so each length is worked out from the levels still
    // to come. The core is 5 bytes: at depth 2 the outer block holds 13 and its TLV 17, the inner
    // ones 5 and 9. Depth 6000 gives 48005 bytes, which still fits the 16-bit lengths.
    QByteArray const core = infoTlv(0x32, "7");
    QByteArray nested;
    for (int level = a_depth; level > 0; --level) {
        // The list's TLV header and its one block's header around the levels inside.
        int const inner = core.size() + 8 * (level - 1);
        QByteArray header(8, '\0');
        qToBigEndian(quint16(0x96), header.data());
        qToBigEndian(quint16(inner + 4), header.data() + 2);
        qToBigEndian(quint16(1), header.data() + 4);
        qToBigEndian(quint16(inner), header.data() + 6);
        nested += header;
    }
    return nested + core;
}

TEST(ContactInfoParserTest, ListsNestedTooDeepAreSkippedWhole)
{
    // Eight nested lists are entered and the ninth is skipped. The nickname behind the deep list
    // is still found, so the skip covers the list's full length.
    EXPECT_EQ(QVariant("7"), readRecord(infoBlocks(nestedInfo(8))).value(PROPERTIES::Uin));
    QHash<QString, QVariant> const deep = readRecord(infoBlocks(nestedInfo(9) + infoTlv(0x78, "n")));
    EXPECT_FALSE(deep.contains(PROPERTIES::Uin));
    EXPECT_EQ(QVariant("n"), deep.value(PROPERTIES::NickName));
    // Deep enough to exhaust the stack if every level were entered.
    EXPECT_NO_THROW(readRecord(infoBlocks(nestedInfo(6000))));
}

TEST(ContactInfoParserTest, ABlockShorterThanItsValueEndsAfterIt)
{
    // Two blocks. The first claims 1 byte but its value takes 8, so the block ends where the value
    // ends and the next length is read from there. The second claims 5 for a value of 6 bytes and
    // is read the same way.
    QByteArray record = hex("0002 0001") + infoTlv(0x78, "nick") + hex("0005") + infoTlv(0x32, "42");
    QHash<QString, QVariant> const info = readRecord(record);
    EXPECT_EQ(QVariant("nick"), info.value(PROPERTIES::NickName));
    EXPECT_EQ(QVariant("42"), info.value(PROPERTIES::Uin));
}

TEST(ContactInfoParserTest, TheEmailLookupGivesTheNumberFound)
{
    struct Case
    {
        char const* name;
        QByteArray reply;
        bool found;
        bool cut;
    };
    // The byte 0a means found, and 39300000 is 12345 in little-endian. With 14 the number is
    // ignored although its bytes are there, and 0a without a number is too short and throws.
    Case const cases[] = {
        { "found", hex("0a 39300000"), true, false },
        { "not found", hex("14 39300000"), false, false },
        { "cut", hex("0a"), false, true },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        Packet packet;
        CContactInfoParser reader(&packet);
        CReadBuffer input(item.reply);
        if (item.cut) {
            EXPECT_THROW(reader.parseEmailSearch(input.device()), CInsufficientDataException);
        } else {
            reader.parseEmailSearch(input.device());
        }
        // Also checked after the exception, so a reply that was cut off must leave no number
        // behind.
        EXPECT_EQ(item.found, packet.contains(NValues::Uin));
        if (item.found) {
            EXPECT_EQ(12345u, packet.value<unsigned int>(NValues::Uin));
        }
    }
}

} // namespace
