/*
 * Checks how contact list items are read from server frames and written back as edits. Parser
 * tests wrap item bytes with listFrame, run readFrame and inspect the list stored under
 * NValues::Items; coder tests store a single _LIST_ENTRY under that same name and compare the
 * bytes CRosterEditCoder writes. Two tests join both directions, feeding items that were read to
 * the writer or written frames to the reader. An item is a counted name, three 16-bit numbers and
 * a counted block of TLVs.
 */
#include "oscar/fakes/oscarframes.h"
#include "support/qt_printers.h"

#include "coders/rostereditcoder.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

using Items = QList<_LIST_ENTRY>;

// A SNAC of family 0x13 with a_body given as hex after the header.
QByteArray listFrame(char const* a_subtype, QByteArray const& a_body)
{
    // snacFrame takes hex text while a_body holds raw bytes, hence the conversion. A body passed
    // as text would be encoded twice, 00 becoming 3030.
    return snacFrame(QByteArray("0013 ") + a_subtype + " 0000 00000005" + a_body.toHex());
}

// Group "Friends", id 1, with one TLV.
char const* const kGroupItem = "0007 467269656E6473  0001 0000 0001  0006  00C8 0002 000A";
// Contact 100002 in group 1, item 0x000A, awaiting authorisation, with caption "Bob".
char const* const kContactItem = "0006 313030303032  0001 000A 0000  000B  0066 0000  0131 0003 426F62";

void expectGroupItem(_LIST_ENTRY const& a_item)
{
    EXPECT_EQ(QStringLiteral("Friends"), a_item.name);
    EXPECT_EQ(1, a_item.groupId);
    EXPECT_EQ(0, a_item.itemId);
    EXPECT_EQ(1, a_item.itemType);
    EXPECT_EQ((TlvList { { 0x00C8, hex("000A") } }), a_item.tlvs);
}

// The TLV 0066 has length 0 and must still appear, with an empty value, since its presence is
// information that a dropped entry would lose.
void expectContactItem(_LIST_ENTRY const& a_item)
{
    EXPECT_EQ(QStringLiteral("100002"), a_item.name);
    EXPECT_EQ(1, a_item.groupId);
    EXPECT_EQ(0x000A, a_item.itemId);
    EXPECT_EQ(0, a_item.itemType);
    EXPECT_EQ((TlvList { { 0x0066, QByteArray() }, { 0x0131, QByteArray("Bob") } }), a_item.tlvs);
}

// The reply opens with one byte and a 16-bit count, here 2, and the four bytes behind the last
// item must not be taken for a third.
TEST(ListParserTest, ListReplyGivesItsItemsInOrder)
{
    std::unique_ptr<Packet> const packet
        = readFrame(listFrame("0006", hex("00 0002") + hex(kGroupItem) + hex(kContactItem) + hex("5F000000")));
    Items const items = packet->value<Items>(NValues::Items);
    ASSERT_EQ(2, items.size());
    expectGroupItem(items.at(0));
    expectContactItem(items.at(1));
}

TEST(ListParserTest, ListReplyOfNoItemsGivesAnEmptyList)
{
    std::unique_ptr<Packet> const packet = readFrame(listFrame("0006", hex("00 0000 5F000000")));
    EXPECT_TRUE(packet->value<Items>(NValues::Items).isEmpty());
}

// The count says 2 but one item follows. A reply is all or nothing, so even the whole first item
// is withheld, whereas a pushed change keeps the items before the cut.
TEST(ListParserTest, CutListReplyGivesNoItems)
{
    std::unique_ptr<Packet> const packet = readFrame(listFrame("0006", hex("00 0002") + hex(kGroupItem)));
    EXPECT_TRUE(packet->isCompleted());
    EXPECT_FALSE(packet->contains(NValues::Items));
}

// Servers keep the names as UTF-8, whatever a guess at their bytes says.
TEST(ListParserTest, NamesAreReadAsUtf8)
{
    struct Case
    {
        char const* name;
        QByteArray bytes;
        QString expected;
    };
    // Read as big-endian UTF-16, 2331 would be one character instead of two, which is the wrong
    // guess this row rules out. The 300-byte name needs both length bytes: 300 is 0x012C, written
    // as 01 and 2C.
    Case const cases[] = {
        { "small bytes at even places", hex("2331"), QStringLiteral("#1") },
        { "ASCII", hex("6162"), QStringLiteral("ab") },
        { "Cyrillic", QStringLiteral("Друзья").toUtf8(), QStringLiteral("Друзья") },
        { "300 bytes", QByteArray(300, 'n'), QString(300, QLatin1Char('n')) },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QByteArray body = hex("00 0001");
        body += char(item.bytes.size() >> 8);
        body += char(item.bytes.size() & 0xFF);
        body += item.bytes + hex("0000 0001 0000 0000");
        std::unique_ptr<Packet> const packet = readFrame(listFrame("0006", body));
        Items const items = packet->value<Items>(NValues::Items);
        ASSERT_EQ(1, items.size());
        EXPECT_EQ(item.expected, items.at(0).name);
    }
}

// An item another client named in bytes that are no UTF-8 (a Windows-1251
// name, a lone surrogate) is written back as it came when the client edits
// it: a move into the group must not rename it for every client. A rename
// by the user writes UTF-8.
TEST(ListParserTest, AnItemNamedInBytesThatAreNoUtf8IsWrittenBackAsItCame)
{
    // Writes one item as an edit and drops the first 16 bytes, 6 of frame header and 10 of SNAC
    // header, leaving the item alone for comparison.
    auto const written = [](_LIST_ENTRY const& a_item) {
        std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, 0x0009);
        packet->appendValue(a_item, NValues::Items);
        CWriteBuffer output;
        packet->write<CRosterEditCoder>(output.device());
        return output.bytes().mid(16);
    };
    // Builds the expected item bytes. The high length byte is fixed at zero, so it suits only
    // names shorter than 256 bytes; the longest here has 12.
    auto const named = [](QByteArray const& a_name) {
        return QByteArray(1, char(0)) + char(a_name.size()) + a_name + hex("0001 0000 0001 0000");
    };
    // EDA080 encodes a surrogate and C0AF is an overlong slash, both forbidden in UTF-8. 2331 is
    // plain ASCII and has to survive the same round trip.
    for (QByteArray const& bytes : { hex("C4F0F3E7FCFF"), hex("EDA080"), hex("C0AF"), hex("2331") }) {
        SCOPED_TRACE(bytes.toHex().constData());
        Items const items = readFrame(listFrame("0006", hex("00 0001") + named(bytes)))->value<Items>(NValues::Items);
        ASSERT_EQ(1, items.size());
        EXPECT_EQ(named(bytes), written(items.at(0)));
        // The copy differs from the item as read only in its name, so changing that field must be
        // enough to make the writer give up the original bytes.
        _LIST_ENTRY renamed = items.at(0);
        renamed.name = QStringLiteral("Друзья");
        EXPECT_EQ(named(renamed.name.toUtf8()), written(renamed));
    }
}

// Every item a change pushed by the server carries is delivered, in order;
// a cut item ends the reading and those before it are kept.
TEST(ListParserTest, PushedChangesGiveEveryWholeItem)
{
    struct Case
    {
        char const* name;
        char const* subtype;
        QByteArray body;
        int count;
    };
    // Cutting the contact to 12 bytes ends it after the item id, before its type. In the overrun
    // row the TLV block is 4 bytes long, yet its TLV claims 5 bytes of value; reading stops there,
    // so the intact contact behind it is not delivered either.
    Case const cases[] = {
        { "added, two items", "0008", hex(kGroupItem) + hex(kContactItem), 2 },
        { "changed, one item", "0009", hex(kGroupItem), 1 },
        { "deleted, second item cut", "000A", hex(kGroupItem) + hex(kContactItem).left(12), 1 },
        { "TLV overrunning its item", "0008",
            hex(kGroupItem) + hex("0001 41 0001 0002 0000 0004 0131 0005") + hex(kContactItem), 1 },
        { "no item", "0008", QByteArray(), 0 },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet = readFrame(listFrame(item.subtype, item.body));
        Items const items = packet->value<Items>(NValues::Items);
        // Has to stop the test on a wrong count, because the calls to at() below need that many
        // items.
        ASSERT_EQ(item.count, items.size());
        if (item.count > 0)
            expectGroupItem(items.at(0));
        if (item.count > 1)
            expectContactItem(items.at(1));
    }
}

// Only the first 16-bit code is kept, 000E and not the 0000 after it. A body of one byte is too
// short for a code and stores none.
TEST(ListParserTest, EditAcknowledgementGivesTheFirstResultCode)
{
    std::unique_ptr<Packet> const refused = readFrame(listFrame("000E", hex("000E 0000")));
    EXPECT_EQ(0x000E, refused->value<unsigned short>(NValues::ResultCode));

    std::unique_ptr<Packet> const cut = readFrame(listFrame("000E", hex("00")));
    EXPECT_TRUE(cut->isCompleted());
    EXPECT_FALSE(cut->contains(NValues::ResultCode));
}

TEST(ListParserTest, OtherSubtypesCarryOnlyTheirHeaders)
{
    for (char const* subtype : { "0003", "000F", "001C" }) {
        SCOPED_TRACE(subtype);
        std::unique_ptr<Packet> const packet = readFrame(listFrame(subtype, hex("0001 0002 0003")));
        EXPECT_TRUE(packet->isCompleted());
        EXPECT_TRUE(holdsExactly(*packet, { NValues::FlapHeader, NValues::SnacHeader }));
    }
}

// Gives every byte of the two ids a different value, so swapped bytes or swapped fields would
// show. The TLVs are listed out of type order on purpose of the ordering check, and the name takes
// two UTF-8 bytes per letter.
_LIST_ENTRY contactEntry()
{
    _LIST_ENTRY entry;
    entry.name = QStringLiteral(u"\u0411\u043E\u0431");
    entry.groupId = 0x0102;
    entry.itemId = 0x0304;
    entry.itemType = 0;
    entry.tlvs
        = { { 0x0131, hex("426F62") }, { 0x0066, QByteArray() }, { 0x00D5, hex("0110 AABB") }, { 0x015C, hex("01") } };
    return entry;
}

// The TLVs take 4 + 8 + 7 + 5 = 24 bytes, the 0018 before them. With the SNAC header (10), the
// name (2 + 6), the three numbers (6) and that length (2), the body is 50, or 0x32.
TEST(RosterEditCoderTest, ItemIsWrittenWithItsTlvsInTypeOrder)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, 0x0008);
    packet->appendValue(contactEntry(), NValues::Items);
    CWriteBuffer output;
    EXPECT_EQ(6 + 0x32, packet->write<CRosterEditCoder>(output.device()));
    EXPECT_EQ(hex("2A 02 0102 0032  0013 0008 0000 00000005"
                  "0006 D091D0BED0B1  0102 0304 0000  0018"
                  "0066 0000  00D5 0004 0110AABB  0131 0003 426F62  015C 0001 01"),
        output.bytes());
}

// Subtype 0009 is also one the reader accepts as a pushed change, so the written frame can be fed
// straight back without being rebuilt.
TEST(RosterEditCoderTest, WrittenItemReadsBackWhole)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, 0x0009);
    _LIST_ENTRY const entry = contactEntry();
    packet->appendValue(entry, NValues::Items);
    CWriteBuffer output;
    packet->write<CRosterEditCoder>(output.device());

    Items const items = readFrame(output.bytes())->value<Items>(NValues::Items);
    ASSERT_EQ(1, items.size());
    EXPECT_EQ(entry.name, items.at(0).name);
    EXPECT_EQ(entry.groupId, items.at(0).groupId);
    EXPECT_EQ(entry.itemId, items.at(0).itemId);
    EXPECT_EQ(entry.itemType, items.at(0).itemType);
    EXPECT_EQ(entry.tlvs, items.at(0).tlvs);
}

// The writer takes a bare _LIST_ENTRY. A list is the wrong type even with a single entry in it,
// although the reader stores lists under this name, so an item must be taken out before it is
// written.
TEST(RosterEditCoderTest, WithoutOneItemNothingIsWritten)
{
    std::unique_ptr<Packet> const packet = packetToWrite(2, 0x0013, 0x0008);
    CWriteBuffer output;
    EXPECT_THROW(packet->write<CRosterEditCoder>(output.device()), CInvalidValueException);
    packet->appendValue(Items { contactEntry() }, NValues::Items);
    EXPECT_THROW(packet->write<CRosterEditCoder>(output.device()), CInvalidValueTypeException);
    EXPECT_TRUE(output.bytes().isEmpty());
}

} // namespace
