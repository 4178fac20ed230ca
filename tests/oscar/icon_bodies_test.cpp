/*
 * Checks the bodies of the buddy icon SNACs at byte level, without a connection. The coders write
 * a picture request and an upload, whose bytes after the two headers are compared. For the parser,
 * iconReply wraps a hand-made body into a frame, and the test looks at which values the packet
 * holds afterwards.
 */
#include "oscar/fakes/oscarframes.h"
#include "support/qt_printers.h"

#include "coders/iconcoders.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace oscarframes;

// A six-byte FLAP header and a ten-byte SNAC header come before the body, which starts at offset
// 16.
constexpr int kIconBodyAt = 6 + 10;

TEST(IconCoderTest, RequestAndUploadBodies)
{
    QByteArray const hash(16, '\xAB');
    std::unique_ptr<Packet> const request = packetToWrite(2, 0x0010, 0x0006);
    request->appendValue(QStringLiteral("10002"), NValues::Uin);
    request->appendValue(hash, NValues::Data);
    CWriteBuffer requested;
    request->write<CAvatarRequestCoder>(requested.device());
    // A length byte precedes the name, and 10, which is 16, precedes the hash. Together 1 + 5 + 5
    // + 16 = 27 bytes.
    EXPECT_EQ(hex("05") + "10002" + hex("01 0001 01 10") + hash, requested.bytes().mid(kIconBodyAt));
    EXPECT_EQ(27, requested.bytes().size() - kIconBodyAt);

    QByteArray const picture(3000, 'p');
    std::unique_ptr<Packet> const upload = packetToWrite(2, 0x0010, 0x0002);
    upload->appendValue(picture, NValues::Data);
    CWriteBuffer uploaded;
    upload->write<CUploadAvatarCoder>(uploaded.device());
    // 0bb8 is 3000, the picture's size in the two bytes before it.
    EXPECT_EQ(hex("0001 0bb8") + picture, uploaded.bytes().mid(kIconBodyAt));

    // The hash is there but the name is not, and the coder must notice before it writes a header.
    std::unique_ptr<Packet> const empty = packetToWrite(2, 0x0010, 0x0006);
    empty->appendValue(hash, NValues::Data);
    CWriteBuffer nothing;
    EXPECT_THROW(empty->write<CAvatarRequestCoder>(nothing.device()), CInvalidValueException);
    EXPECT_TRUE(nothing.bytes().isEmpty());
}

QByteArray iconReply(char const* a_subtype, QByteArray const& a_body)
{
    return frame(2, hex("0010") + hex(a_subtype) + hex("0000 00000005") + a_body);
}

TEST(BuddyIconParserTest, RepliesByTheirSubtypeAndStatus)
{
    // The byte 02 is the length of the hash aabb that follows it.
    QByteArray const description = hex("0001 01 02 aabb");
    QByteArray const person = hex("05") + "10002";
    struct Case
    {
        char const* name;
        char const* subtype;
        QByteArray body;
        std::initializer_list<NValues::ValueName> values;
    };
    // In a 0007 reply the byte after the first description is the status. A nonzero one ends the
    // reply and is kept as ErrorCode; after zero come a second description, a two-byte length and
    // the picture. A length of 0 still stores an empty Data, whereas a length of 9 with one byte
    // behind it stores neither name nor picture. The same body under 0003 stores nothing.
    Case const cases[] = {
        { "upload answer", "0003", person + description + hex("00") + description + hex("0002 ffff"), {} },
        { "no picture", "0007", person + description + hex("01"), { NValues::ErrorCode } },
        { "picture", "0007", person + description + hex("00") + description + hex("0002 ffff"),
            { NValues::Uin, NValues::Data } },
        { "empty picture", "0007", person + description + hex("00") + description + hex("0000"),
            { NValues::Uin, NValues::Data } },
        { "picture cut", "0007", person + description + hex("00") + description + hex("0009 ff"), {} },
        { "error", "0001", hex("0005"), {} },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<Packet> const packet = readFrame(iconReply(item.subtype, item.body));
        std::vector<NValues::ValueName> expected = { NValues::FlapHeader, NValues::SnacHeader };
        expected.insert(expected.end(), item.values.begin(), item.values.end());
        // Every name is checked in both directions, so an unexpected value fails the case just as
        // a missing one does.
        for (quint32 name = NValues::FlapHeader; name <= NValues::DummyBlock; ++name) {
            bool const wanted = std::find(expected.begin(), expected.end(), NValues::ValueName(name)) != expected.end();
            EXPECT_EQ(wanted, packet->contains(NValues::ValueName(name))) << name;
        }
        if (packet->contains(NValues::Uin)) {
            EXPECT_EQ(QStringLiteral("10002"), packet->value<QString>(NValues::Uin));
        }
        if (packet->contains(NValues::ErrorCode)) {
            EXPECT_EQ(1, packet->value<unsigned char>(NValues::ErrorCode));
        }
    }
}

TEST(BuddyIconParserTest, TheIdentifierIsDecodedByItsBytes)
{
    QByteArray name;
    // Each letter becomes two bytes, high byte first: U+0401 gives 04 01. The low byte is wrapped
    // in a QByteArray because adding two chars would yield a number instead of joining them.
    for (QChar const letter : QString::fromUtf8("Ёлка"))
        name += char(letter.unicode() >> 8) + QByteArray(1, char(letter.unicode() & 0xFF));
    // The length byte counts bytes, 8 for four letters. Both descriptions have an empty hash, with
    // the zero status between them, and the picture is the single byte 7f.
    QByteArray const body = QByteArray(1, char(name.size())) + name + hex("0001 01 00 00 0001 01 00 0001 7f");
    std::unique_ptr<Packet> const packet = readFrame(iconReply("0007", body));
    EXPECT_EQ(QString::fromUtf8("Ёлка"), packet->value<QString>(NValues::Uin));
    EXPECT_EQ(hex("7f"), packet->value<QByteArray>(NValues::Data));
}

} // namespace
