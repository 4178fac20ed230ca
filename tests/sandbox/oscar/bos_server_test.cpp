#include "sandbox/oscar/standintest.h"
#include "support/qt_printers.h"

#include "coders/closecoder.h"
#include "coders/rostereditcoder.h"
#include "coders/simplesnaccoder.h"

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using Packet = CStandInClient::Packet;
using Items = QList<_LIST_ENTRY>;

class BosServerTest : public StandInTest
{
protected:
    // The 13/06 parts answering a 13/04.
    QList<std::shared_ptr<Packet>> requestList(CStandInClient& a_client)
    {
        a_client.write<CSimpleSnacCoder>(*a_client.packet(2, 0x0013, 0x0004, 7));
        QList<std::shared_ptr<Packet>> parts;
        while (std::shared_ptr<Packet> part = a_client.waitForSnac(0x0013, 0x0006)) {
            // Non-zero flags announce a further part, so the loop ends with the part whose flags
            // are 0. It also ends when no part arrives, so callers check the number of parts
            // before indexing.
            parts << part;
            if (part->value<_SNAC_HEADER>(NValues::SnacHeader).flags == 0)
                break;
        }
        return parts;
    }

    // The acknowledgement of one edit of a_subtype.
    std::unique_ptr<Packet> edit(CStandInClient& a_client, unsigned short a_subtype, _LIST_ENTRY const& a_entry)
    {
        std::unique_ptr<Packet> request = a_client.packet(2, 0x0013, a_subtype, 9);
        request->appendValue(a_entry, NValues::Items);
        a_client.write<CRosterEditCoder>(*request);
        // Null if no acknowledgement comes, hence the ASSERT_TRUE around the calls. The request id
        // 9 should return in the answer.
        return a_client.waitForSnac(0x0013, 0x000E);
    }

    // Looks into the server's world rather than at the client's copy, so it shows what an edit has
    // really changed.
    QList<ListItem> const& aliceList() const { return m_world.user(QStringLiteral("100001"))->list; }
};

// Builds an entry in group 1. An edit meant for an existing item has to repeat its name and id, as
// the renaming test does with item 12.
_LIST_ENTRY contact(QString const& a_name, unsigned short a_itemId)
{
    _LIST_ENTRY entry;
    entry.name = a_name;
    entry.groupId = 1;
    entry.itemId = a_itemId;
    entry.tlvs = { { 0x0066, QByteArray() } };
    return entry;
}

TEST_F(BosServerTest, ListComesInPartsWithTheRequestId)
{
    // One item per part: the three items of this user give three parts with the flags 1, 1 and 0,
    // each repeating the request id 7.
    m_bos.setListPartSize(1);
    std::unique_ptr<CStandInClient> const client = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(client);
    QList<std::shared_ptr<Packet>> const parts = requestList(*client);

    ASSERT_EQ(3, parts.size());
    QList<int> flags;
    QStringList names;
    for (std::shared_ptr<Packet> const& part : parts) {
        flags << part->value<_SNAC_HEADER>(NValues::SnacHeader).flags;
        EXPECT_EQ(7u, part->value<_SNAC_HEADER>(NValues::SnacHeader).requestId);
        for (_LIST_ENTRY const& item : part->value<Items>(NValues::Items))
            names << item.name;
    }
    EXPECT_EQ(QList<int>({ 1, 1, 0 }), flags);
    EXPECT_EQ(QStringList({ "Friends", "100002", "" }), names);
    EXPECT_EQ(QByteArray("Bob"), parts.at(1)->value<Items>(NValues::Items).at(0).tlvs.value(0x0131));
}

// Ten thousand contacts outgrow one FLAP frame, whose length is 16 bits.
TEST_F(BosServerTest, ListPastOneFrameComesInPartsWithEveryItem)
{
    constexpr int kContacts = 10000;
    QList<ListItem>& list = m_world.user(QStringLiteral("100001"))->list;
    // The names alone take 10000 * 6 = 60000 bytes, and the two 16-bit ids of each item add 40000
    // more, well past the 65535 a frame can state. The item ids run from 100 to 10099 and so fit
    // into 16 bits.
    for (int index = 0; index < kContacts; ++index)
        list << ListItem { QString::number(200000 + index), 1, quint16(100 + index), 0, {} };
    std::unique_ptr<CStandInClient> const client = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(client);
    QList<std::shared_ptr<Packet>> const parts = requestList(*client);

    ASSERT_GT(parts.size(), 1);
    int items = 0;
    for (std::shared_ptr<Packet> const& part : parts)
        items += part->value<Items>(NValues::Items).size();
    // list refers to the world's own list, so its size includes the items that were there before
    // the loop.
    EXPECT_EQ(list.size(), items);
    EXPECT_EQ(0, parts.last()->value<_SNAC_HEADER>(NValues::SnacHeader).flags);
}

TEST_F(BosServerTest, EmptyOrUnchangedList)
{
    std::unique_ptr<CStandInClient> const empty = signedOn(QStringLiteral("100002"), QStringLiteral("12345678"));
    ASSERT_TRUE(empty);
    QList<std::shared_ptr<Packet>> const parts = requestList(*empty);
    // An empty list is still answered, with one part that holds no items; a client waiting for the
    // list would otherwise hang.
    ASSERT_EQ(1, parts.size());
    EXPECT_TRUE(parts.at(0)->value<Items>(NValues::Items).isEmpty());

    m_bos.setListUnchanged(true);
    empty->write<CSimpleSnacCoder>(*empty->packet(2, 0x0013, 0x0004, 8));
    // Here the server replies with 0x000F in place of any 0x0006 part.
    EXPECT_TRUE(empty->waitForSnac(0x0013, 0x000F));
}

TEST_F(BosServerTest, CookieNotIssuedIsRefusedWithAnEmptyCloseFrame)
{
    CStandInClient client;
    ASSERT_TRUE(client.connectTo(m_bos.address()));
    // The right kind of sign-on with a cookie the server has not given out. The close frame on
    // channel 4 comes first, with no data, and then the connection ends.
    client.signOn(QByteArray(256, 'x'));
    std::unique_ptr<Packet> const close = client.waitForChannel(4);
    ASSERT_TRUE(close);
    EXPECT_EQ(0, close->value<_FLAP_HEADER>(NValues::FlapHeader).length);
    EXPECT_TRUE(client.waitForDisconnect());
}

TEST_F(BosServerTest, EditsAreAppliedAndAcknowledged)
{
    std::unique_ptr<CStandInClient> const client = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(client);

    std::unique_ptr<Packet> const added = edit(*client, 0x0008, contact(QStringLiteral("100009"), 12));
    ASSERT_TRUE(added);
    EXPECT_EQ(9u, added->value<_SNAC_HEADER>(NValues::SnacHeader).requestId);
    EXPECT_EQ(0, added->value<unsigned short>(NValues::ResultCode));
    // The list goes from three items to four with the new one at the end, which is why last()
    // finds it here and after the update.
    ASSERT_EQ(4, aliceList().size());
    EXPECT_EQ(QStringLiteral("100009"), aliceList().last().name);
    EXPECT_TRUE(aliceList().last().tlvs.contains(0x0066));

    _LIST_ENTRY renamed = contact(QStringLiteral("100009"), 12);
    renamed.tlvs = { { 0x0131, "Zed" } };
    ASSERT_TRUE(edit(*client, 0x0009, renamed));
    // The update replaces the item's TLVs with those sent, so the new name is found under 0x0131.
    EXPECT_EQ(QByteArray("Zed"), aliceList().last().tlvs.value(0x0131));

    ASSERT_TRUE(edit(*client, 0x000A, renamed));
    EXPECT_EQ(3, aliceList().size());

    // This 0x000E is a result code and has nothing to do with the equal subtype of the
    // acknowledgement. The edit is still acknowledged, but with this code and without being
    // applied, so the list stays at three.
    m_bos.setEditResult(0x000E);
    std::unique_ptr<Packet> const refused = edit(*client, 0x0008, contact(QStringLiteral("100010"), 13));
    ASSERT_TRUE(refused);
    EXPECT_EQ(0x000E, refused->value<unsigned short>(NValues::ResultCode));
    EXPECT_EQ(3, aliceList().size());
}

TEST_F(BosServerTest, PushedChangeReachesTheClientWithItsRequestId)
{
    std::unique_ptr<CStandInClient> const client = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(client);
    ASSERT_EQ(1, requestList(*client).size());

    // A push does two things: it adds the item to the user's list in the world, three to four, and
    // sends the client a 0x0008 with the request id given here instead of one the client chose.
    m_bos.push(QStringLiteral("100001"), 0x0008, ListItem { QStringLiteral("100007"), 1, 20, 0, {} }, 0x80000001);
    std::unique_ptr<Packet> const pushed = client->waitForSnac(0x0013, 0x0008);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(0x80000001u, pushed->value<_SNAC_HEADER>(NValues::SnacHeader).requestId);
    Items const items = pushed->value<Items>(NValues::Items);
    ASSERT_EQ(1, items.size());
    EXPECT_EQ(QStringLiteral("100007"), items.at(0).name);
    EXPECT_EQ(20, items.at(0).itemId);
    EXPECT_EQ(4, aliceList().size());
}

TEST_F(BosServerTest, CloseFrameEndsTheConnection)
{
    std::unique_ptr<CStandInClient> const client = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(client);
    // A frame on channel 4 carries no SNAC, so the packet is made from the channel alone.
    client->write<CCloseCoder>(*client->packet(4));
    EXPECT_TRUE(client->waitForDisconnect());
}

} // namespace
