#include "mrimstandin.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace NSandbox::NMrim;

namespace {

// A plain client of the stand-in.
class MrimStandInTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standIn.listen());
        m_client.connectToHost(QHostAddress::LocalHost, m_standIn.port());
        ASSERT_TRUE(m_client.waitForConnected(5000));
        ASSERT_TRUE(eventWait::until([this] { return m_standIn.connectionCount() == 1; }));
    }

    // Everything the client receives until a_size bytes are there.
    QByteArray receive(int a_size)
    {
        // m_received keeps growing over the whole test, so a_size and the result cover the bytes
        // of earlier calls as well.
        EXPECT_TRUE(eventWait::until([&] {
            m_received += m_client.readAll();
            return m_received.size() >= a_size;
        }));
        return m_received;
    }

    CMrimStandIn m_standIn;
    QTcpSocket m_client;
    QByteArray m_received;
};

TEST_F(MrimStandInTest, ItRecordsPacketsAndAnswersWithTheirSeq)
{
    m_standIn.answer(0x1001, { { 0x1002, ul(30) } });
    m_client.write(packet(7, 0x1001, lps(QStringLiteral("ab"), true)) + packet(8, 0x1006, {}));
    QByteArray const answer = packet(7, 0x1002, ul(30));
    EXPECT_EQ(answer, receive(answer.size()));
    // The answer to the first packet may arrive before the second one is recorded.
    ASSERT_TRUE(eventWait::until([this] { return m_standIn.received(0).size() == 2; }));
    WirePacket const first = m_standIn.received(0).first();
    EXPECT_EQ(7u, first.seq);
    EXPECT_EQ(0x1001u, first.msg);
    EXPECT_EQ(8u, first.dlen);
    // The length prefix counts bytes, not letters: "ab" in UTF-16 is 4 bytes, so the body is 4 + 4
    // = 8 bytes, the dlen checked above.
    EXPECT_EQ(QByteArray::fromHex("04000000 61006200"), first.body);

    m_standIn.push(0x1009, lps(QString::fromUtf8("При"), false));
    // A push answers no request and carries the sequence number 0. With false, lps() writes one
    // byte per letter, here in the Windows-1251 encoding, so three letters give the length 3.
    QByteArray const pushed = packet(0, 0x1009, QByteArray::fromHex("03000000 CFF0E8"));
    // Any reply to the second packet would stand between these two and break the comparison.
    EXPECT_EQ(answer + pushed, receive(answer.size() + pushed.size()));
}

TEST_F(MrimStandInTest, FaultsReplaceOrShapeTheAnswer)
{
    m_standIn.answer(0x1024, { { 0x1025, lps(QByteArray("key")) } });
    // This fault changes how the answer is delivered, not its bytes: once collected, they equal
    // the plain answer.
    m_standIn.fault(0x1024, CMrimStandIn::Fault::Pieces, 5);
    m_client.write(packet(1, 0x1024, {}));
    QByteArray const answer = packet(1, 0x1025, lps(QByteArray("key")));
    EXPECT_EQ(answer, receive(answer.size()));

    m_standIn.fault(0x1006, CMrimStandIn::Fault::Garbage, 3);
    m_client.write(packet(2, 0x1006, {}));
    // The three junk bytes come instead of a packet, directly after the earlier answer.
    EXPECT_EQ(answer + "\xAB\xAB\xAB", receive(answer.size() + 3));

    m_standIn.fault(0x1038, CMrimStandIn::Fault::Close);
    m_client.write(packet(3, 0x1038, {}));
    EXPECT_TRUE(eventWait::until([this] { return m_client.state() == QAbstractSocket::UnconnectedState; }));
}

// Signed on as ann of a world of ann and the echo bot; what follows the
// sign-on is dropped.
class MrimStandInWorldTest : public MrimStandInTest
{
protected:
    void SetUp() override
    {
        MrimWorld world;
        MrimUser ann;
        ann.address = QStringLiteral("ann@mail.ru");
        ann.password = QStringLiteral("pw");
        ann.groups = QStringList { QStringLiteral("General") };
        MrimUser echo;
        echo.address = QStringLiteral("echo@mail.ru");
        echo.echo = true;
        world.users << ann << echo;
        // The world has to be in place before the base SetUp() connects and the sign-on below is
        // sent.
        m_standIn.setWorld(world);
        MrimStandInTest::SetUp();
        m_client.write(packet(1, 0x1038, lps(QByteArray("ann@mail.ru")) + lps(QByteArray("pw")) + ul(1)));
        ASSERT_TRUE(eventWait::until([this] {
            m_received += m_client.readAll();
            WirePacket next;
            // takePacket() removes what it reads, so the count runs on a copy and starts anew with
            // each poll, while m_received stays whole. Two complete packets mark the end of the
            // sign-on, and clearing the buffer lets next() start with the test's own replies.
            QByteArray stream = m_received;
            int count = 0;
            while (takePacket(stream, next))
                ++count;
            return count >= 2;
        }));
        m_received.clear();
    }

    // The next packet the client receives.
    WirePacket next()
    {
        // Takes one packet off the front and leaves the rest in m_received, so packets that arrive
        // together come out one per call, in order.
        WirePacket taken;
        EXPECT_TRUE(eventWait::until([&] {
            m_received += m_client.readAll();
            return takePacket(m_received, taken);
        }));
        return taken;
    }
};

TEST_F(MrimStandInWorldTest, EditsChangeTheUsersList)
{
    m_client.write(packet(2, 0x1019,
        ul(0xFF000002) + ul(0) + lps(QByteArray()) + lps(QStringLiteral("Друзья"), true) + ul(0) + lps("a") + ul(0)));
    WirePacket const groupAdded = next();
    EXPECT_EQ(2u, groupAdded.seq);
    EXPECT_EQ(0x101Au, groupAdded.msg);
    // A status of 0, then the new group's index: "General" is 0, so this one is 1. The contact
    // below is added to group 1.
    EXPECT_EQ((ul(0) + ul(1)).toHex(), groupAdded.body.toHex());

    m_client.write(packet(3, 0x1019,
        ul(0) + ul(1) + lps(QByteArray("eve@mail.ru")) + lps(QStringLiteral("Ева"), true) + ul(0) + lps("a") + ul(0)));
    // The first contact gets the id 20, which the later edit names. Adding the same address again
    // yields the status 5 and no id.
    EXPECT_EQ((ul(0) + ul(20)).toHex(), next().body.toHex());
    m_client.write(packet(4, 0x1019,
        ul(0) + ul(1) + lps(QByteArray("eve@mail.ru")) + lps(QStringLiteral("Ева"), true) + ul(0) + lps("a") + ul(0)));
    EXPECT_EQ(ul(5).toHex(), next().body.toHex()) << "already listed";

    m_client.write(packet(5, 0x101B,
        ul(20) + ul(1) + ul(20) + lps(QByteArray("eve@mail.ru")) + lps(QStringLiteral("Ева"), true) + ul(0)));
    WirePacket const removed = next();
    EXPECT_EQ(0x101Cu, removed.msg);
    EXPECT_EQ(ul(0).toHex(), removed.body.toHex());

    MrimUser const* const ann = m_standIn.world().user(QStringLiteral("ann@mail.ru"));
    ASSERT_TRUE(ann);
    EXPECT_EQ((QStringList { "General", "Друзья" }), ann->groups);
    // A removed contact stays in the list with its removed flag set, so the size is still 1.
    ASSERT_EQ(1, ann->contacts.size());
    EXPECT_EQ(QStringLiteral("eve@mail.ru"), ann->contacts.first().address);
    EXPECT_EQ(1u, ann->contacts.first().group);
    EXPECT_TRUE(ann->contacts.first().removed);
}

TEST_F(MrimStandInWorldTest, MessagesAreAnsweredByWhetherTheRecipientIsKnown)
{
    m_client.write(packet(6, 0x1008, ul(0x80) + lps(QByteArray("nobody@mail.ru")) + lps(QByteArray("x")) + lps("r")));
    WirePacket const refused = next();
    EXPECT_EQ(6u, refused.seq);
    EXPECT_EQ(0x1012u, refused.msg);
    EXPECT_EQ(ul(0x8001).toHex(), refused.body.toHex());

    m_client.write(packet(7, 0x1008, ul(0x80) + lps(QByteArray("echo@mail.ru")) + lps(QByteArray("x")) + lps("r")));
    EXPECT_EQ(ul(0).toHex(), next().body.toHex());
    // The echo comes as a second packet after the status. It names the bot as sender and returns
    // the request's flags and both strings unchanged.
    WirePacket const echoed = next();
    EXPECT_EQ(0x1009u, echoed.msg);
    EXPECT_EQ((ul(1) + ul(0x80) + lps(QByteArray("echo@mail.ru")) + lps(QByteArray("x")) + lps("r")).toHex(),
        echoed.body.toHex());

    quint64 const id = m_standIn.injectOffline(QStringLiteral("ann@mail.ru"), "From: echo@mail.ru\n\nx");
    WirePacket const kept = next();
    EXPECT_EQ(0x101Du, kept.msg);
    QByteArray idBytes(8, '\0');
    qToLittleEndian(id, idBytes.data());
    EXPECT_EQ((idBytes + lps(QByteArray("From: echo@mail.ru\n\nx"))).toHex(), kept.body.toHex());
    m_client.write(packet(8, 0x101E, idBytes));
    ASSERT_TRUE(eventWait::until([this] { return m_standIn.offlineTexts(QStringLiteral("ann@mail.ru")).isEmpty(); }));
}

// A file bot needs no sign-on: the lists that hold it show it online.
TEST(MrimStandInFileBots, AFileBotIsListedOnlineWithoutASignOn)
{
    MrimUser ann;
    ann.address = QStringLiteral("ann@mail.ru");
    ann.groups = QStringList { QStringLiteral("General") };
    MrimUser bot;
    bot.address = QStringLiteral("bot@mail.ru");
    bot.files = QStringLiteral("receive");
    MrimUser eve;
    eve.address = QStringLiteral("eve@mail.ru");
    for (MrimUser const* const contact : { &bot, &eve })
        ann.contacts << MrimContact { contact->address, 0, QStringLiteral("X"), false };
    MrimWorld world;
    world.users << ann << bot << eve;
    CMrimStandIn standIn;
    standIn.setWorld(world);
    QByteArray const body = standIn.contactListBody(ann.address);
    int const botAt = body.indexOf("bot@mail.ru");
    int const eveAt = body.indexOf("eve@mail.ru");
    ASSERT_TRUE(botAt >= 0 && eveAt > botAt);
    // Status 1 and the client text of a present user; the offline one has neither.
    QByteArray const botRecord = body.mid(botAt, eveAt - botAt);
    QByteArray const eveRecord = body.mid(eveAt);
    EXPECT_TRUE(botRecord.contains(ul(1)));
    EXPECT_TRUE(botRecord.contains("client="));
    EXPECT_FALSE(eveRecord.contains(ul(1)));
    EXPECT_FALSE(eveRecord.contains("client="));
}

} // namespace
