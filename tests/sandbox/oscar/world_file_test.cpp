/*
 * Checks how a world is read from JSON and what the servers then do with the texts and requests
 * waiting in it. The WorldFile tests call World::fromJson() directly and inspect the users, lists
 * and queues it fills. The WaitingWorldTest cases run the servers over the same JSON and sign
 * alice on, once for the offline text and twice for the authorisation request. Both kinds depend
 * on the exact contents of kWaitingWorld, so a change there has to be matched in their
 * expectations.
 */
#include "sandbox/oscar/standintest.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include "coders/authorisationcoders.h"
#include "coders/simplesnaccoder.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using sandbox::oscar::User;
using sandbox::oscar::World;
using Packet = CStandInClient::Packet;

// The entries differ on purpose: 100001 has no status, 100005 no nickname and 100006 a status that
// is not recognised. 100004 names a picture file, which is looked up in the directory given to
// fromJson().
QByteArray const kWaitingWorld = R"({
  "users": [
    { "uin": "100001", "password": "secret1", "nickname": "Alice",
      "groups": [{ "name": "Friends", "contacts": ["100002", "100004"] }, { "name": "Work", "contacts": ["100005"] }] },
    { "uin": "100002", "password": "secret2", "nickname": "Bob", "status": "away", "statusText": "out" },
    { "uin": "100004", "password": "secret4", "nickname": "Dora", "status": "dnd", "avatar": "dora.png" },
    { "uin": "100005", "password": "secret5", "restless": true },
    { "uin": "100006", "password": "secret6", "status": "no such status" }
  ],
  "offline": [{ "from": "100002", "to": "100001", "text": "while you were away" }],
  "authorisationRequests": [{ "from": "100006", "to": "100001", "text": "add me" }]
})";

TEST(WorldFile, StatusesGroupsPicturesAndWaitingTextsAreRead)
{
    QTemporaryDir pictures;
    QByteArray const picture("\x89PNG picture");
    {
        // The inner block closes the file, and so flushes it, before the world is read.
        QFile file(pictures.filePath(QStringLiteral("dora.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    World world = World::fromJson(kWaitingWorld, QDir(pictures.path()));

    struct Expected
    {
        char const* uin;
        bool online;
        quint32 status;
    };
    // A missing status and an unknown one both leave the user offline with status 0, while "away"
    // gives 0x0001 and "dnd" 0x0013, both online.
    for (Expected const& expected : { Expected { "100001", false, 0 }, Expected { "100002", true, 0x0001 },
             Expected { "100004", true, 0x0013 }, Expected { "100006", false, 0 } }) {
        SCOPED_TRACE(expected.uin);
        User const* const user = world.user(QLatin1String(expected.uin));
        // Stops the test before a null user is dereferenced; SCOPED_TRACE adds the number of the
        // user concerned.
        ASSERT_TRUE(user);
        EXPECT_EQ(user->online, expected.online);
        EXPECT_EQ(user->status, expected.status);
    }
    EXPECT_EQ(world.user(QStringLiteral("100002"))->statusText, QStringLiteral("out"));
    EXPECT_TRUE(world.user(QStringLiteral("100005"))->restless);
    EXPECT_EQ(world.user(QStringLiteral("100004"))->picture, picture);
    // The icon hash is the MD5 of the file's bytes, unchanged.
    EXPECT_EQ(
        world.user(QStringLiteral("100004"))->iconHash, QCryptographicHash::hash(picture, QCryptographicHash::Md5));

    // Groups number from 1, items within each group; a contact's nickname
    // rides with it, one without has none.
    QList<ListItem> const& list = world.user(QStringLiteral("100001"))->list;
    // Two groups and three contacts make five items, each group followed by its own contacts.
    ASSERT_EQ(list.size(), 5);
    QStringList shape;
    for (ListItem const& item : list)
        shape << QStringLiteral("%1 %2/%3 %4 %5")
                     .arg(item.name)
                     .arg(item.groupId)
                     .arg(item.itemId)
                     .arg(item.type)
                     .arg(QString::fromUtf8(item.tlvs.value(0x0131)));
    // Each string reads name, group/item, type, nickname. "100004 1/2 0 Dora" is the second
    // contact of group 1, and a missing nickname leaves a trailing space, as in "100005 2/1 0 ".
    EXPECT_EQ(shape,
        (QStringList { "Friends 1/0 1 ", "100002 1/1 0 Bob", "100004 1/2 0 Dora", "Work 2/0 1 ", "100005 2/1 0 " }));

    ASSERT_EQ(world.offlineTexts().size(), 1);
    EXPECT_EQ(world.offlineTexts().first().text, QStringLiteral("while you were away"));
    ASSERT_EQ(world.authorisationRequests().size(), 1);
    EXPECT_EQ(world.authorisationRequests().first().from, QStringLiteral("100006"));
}

TEST(WorldFile, AMissingPictureLeavesTheUserWithoutOne)
{
    // An unreadable picture does not make loading fail: the user is still there, with picture and
    // hash both empty.
    World const world = World::fromJson(kWaitingWorld, QDir(QStringLiteral("/nonexistent")));
    EXPECT_TRUE(world.user(QStringLiteral("100004"))->picture.isEmpty());
    EXPECT_TRUE(world.user(QStringLiteral("100004"))->iconHash.isEmpty());
}

// Runs the servers over kWaitingWorld in place of the default world, so the passwords are those of
// the JSON.
class WaitingWorldTest : public StandInTest
{
protected:
    WaitingWorldTest()
        : StandInTest(World::fromJson(kWaitingWorld))
    {
    }

    // Signed on and ready, so that what waits is sent.
    std::unique_ptr<CStandInClient> ready(QString const& a_uin, QString const& a_password, unsigned a_requestId)
    {
        std::unique_ptr<CStandInClient> client = signedOn(a_uin, a_password);
        // 01/02 follows the cookie at once, without a wait for the server's answer. A failed
        // sign-on is passed on as null for the test to assert on.
        if (client)
            client->write<CSimpleSnacCoder>(*client->packet(2, 0x0001, 0x0002, a_requestId));
        return client;
    }
};

TEST_F(WaitingWorldTest, TheOfflineTextOfTheWorldIsDeliveredOnTheOfflineRequest)
{
    // The text is in the messaging store before any client has connected, having come from the
    // world.
    ASSERT_EQ(m_bos.messaging().stored().size(), 1);
    std::unique_ptr<CStandInClient> const alice = ready(QStringLiteral("100001"), QStringLiteral("secret1"), 1);
    ASSERT_TRUE(alice);
    alice->write<CSimpleSnacCoder>(*alice->packet(2, 0x0004, 0x0010, 2));
    std::unique_ptr<Packet> const stored = alice->waitForSnac(0x0004, 0x0007);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value<QString>(NValues::Uin), QStringLiteral("100002"));
    // Unlike the codec's plain fromUnicode(), this encoder writes no byte order mark. The 19
    // characters must therefore arrive as 38 bytes, not 40.
    std::unique_ptr<QTextEncoder> const withoutMark(
        QTextCodec::codecForName("UTF-16BE")->makeEncoder(QTextCodec::IgnoreHeader));
    EXPECT_EQ(stored->value<QByteArray>(NValues::MessageText),
        withoutMark->fromUnicode(QStringLiteral("while you were away")));
    // Delivery takes the text out of the store.
    EXPECT_TRUE(m_bos.messaging().stored().isEmpty());
}

TEST_F(WaitingWorldTest, TheAuthorisationRequestWaitsForEverySignOnUntilItIsAnswered)
{
    // The first round leaves the request unanswered, and its client goes away at the end of the
    // loop body. The second must receive the request again and only then answers it.
    for (unsigned round = 0; round < 2; ++round) {
        std::unique_ptr<CStandInClient> const alice
            = ready(QStringLiteral("100001"), QStringLiteral("secret1"), 10 + round);
        ASSERT_TRUE(alice);
        ASSERT_TRUE(alice->waitForSnac(0x0013, 0x0019)) << round;
        if (round == 1) {
            std::unique_ptr<Packet> const answer = alice->packet(2, 0x0013, 0x001A, 20);
            answer->appendValue(QStringLiteral("100006"), NValues::Uin);
            answer->appendValue(static_cast<unsigned char>(1), NValues::Params);
            answer->appendValue(QStringLiteral("ok"), NValues::MessageText);
            alice->write<CPleaseAutorizeCoder>(*answer);
            // No reply packet is awaited here. The wait runs the event loop until the server has
            // removed the request from the shared world.
            ASSERT_TRUE(eventWait::until([&] { return m_world.authorisationRequests().isEmpty(); }));
        }
    }
}

} // namespace
