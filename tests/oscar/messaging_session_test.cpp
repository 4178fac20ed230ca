/*
 * Signs ICQ connections on to a login server and a BOS server that run inside the test and share
 * one World, then checks both ends of each exchange. A test acts through a connection or injects
 * traffic at the BOS server, lets the event loop run until a condition holds, and compares the
 * calls the account recorded with the SNACs, acknowledgements or stored messages the server holds.
 * The fixture has both servers listening before it builds a party, since a party copies the login
 * server's port into its settings. Most results arrive asynchronously, so an expectation normally
 * follows a wait for the event it depends on.
 */
#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"
#include "network/fakes/turn_counter.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include "bosserver.h"
#include "loginserver.h"
#include "oscarconnection.h"
#include "oscarconstants.h"
#include "oscaricqprotocol.h"
#include "statuscodec.h"
#include "world.h"
#include <zyl/network/timescale.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QRegExp>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

using namespace NZylNetwork;
using namespace NZylNetwork::NErrors;
using namespace NZylNetwork::NOscar;
using sandbox::oscar::ListItem;
using sandbox::oscar::PresenceBlock;
using sandbox::oscar::Snac;
using sandbox::oscar::User;
using sandbox::oscar::World;

namespace {

// The id that onError carries when a request for offline messages fails. That request takes no id
// from its caller, so there is none to give back.
constexpr quint64 kAllOnes = ~quint64(0);
QString const kAlice = QStringLiteral("100001");
QString const kBob = QStringLiteral("100002");

// Each list holds a group record (group 1, item 0, type 1) and the other user as a contact in it
// (group 1, item 2, type 0). The presence tests depend on this, because each side has to hear of
// the other without adding a contact first.
World messagingWorld()
{
    World world;
    User alice { kAlice, QStringLiteral("secret1"), QStringLiteral("Alice"), false, {} };
    alice.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} } << ListItem { kBob, 1, 2, 0, {} };
    User bob { kBob, QStringLiteral("secret2"), QStringLiteral("Bob"), false, {} };
    bob.list << ListItem { QStringLiteral("General"), 1, 0, 1, {} } << ListItem { kAlice, 1, 2, 0, {} };
    world.addUser(alice);
    world.addUser(bob);
    return world;
}

// Message texts are compared as raw bytes, so what is sent and what is expected both go through
// this one encoder.
QByteArray utf16(QString const& a_text)
{
    return QTextCodec::codecForName("UTF-16BE")->fromUnicode(a_text);
}

// One account of the stand-in's world with its connection.
struct MessagingParty
{
    CAccountRecorder account;
    COscarConnection* connection = nullptr;

    // Answers copies in the order the calls were recorded, and an empty list if there were none.
    // Positions therefore stay valid as more calls arrive, which nextMessage() relies on.
    QList<AccountCall> named(QString const& a_name) const
    {
        QList<AccountCall> found;
        for (AccountCall const& call : account.calls) {
            if (call.name == a_name)
                found << call;
        }
        return found;
    }
    // Compares the whole text of a call, arguments included, so a wrong id or error code counts as
    // not heard.
    bool heard(QString const& a_text) const { return account.texts().contains(a_text); }
};

// Alice and Bob, each in the other's list, on the stand-in's login and BOS
// servers; each signs on through the connection's own connect().
class MessagingSessionTest : public testing::Test
{
protected:
    // The order matters here: the servers listen before their address and port are read, and the
    // BOS address is set before any party can sign on. The two parties are built but stay offline
    // until a test calls goOnline().
    MessagingSessionTest()
        : m_world(messagingWorld())
        , m_login(m_world)
        , m_bos(m_world, m_login)
        , m_icq(new COscarIcqProtocol(&m_plugin))
    {
        EXPECT_TRUE(m_login.listen());
        EXPECT_TRUE(m_bos.listen());
        m_login.setBosAddress(m_bos.address());
        m_plugin.registerProtocol(m_icq);
        m_alice = party(kAlice, QStringLiteral("secret1"));
        m_bob = party(kBob, QStringLiteral("secret2"));
    }

    ~MessagingSessionTest() override
    {
        // A party does not delete its connection, so that is done here, while the servers, the
        // protocol and the recorders the connections point to still exist; members are destroyed
        // only after this body.
        for (auto& party : m_parties)
            delete party->connection;
        // Queued events are delivered first, then deletions posted with deleteLater() are asked
        // for by type, because no event loop will run again in this test to carry them out.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The time scale outlives the fixture, so a test that changed it must not pass its speed
        // on to the next one.
        setTimeScale(1);
    }

    // The connection keeps a pointer to the account inside the party, so each party is allocated
    // on its own and stays in place when m_parties grows. The same number may be used twice, which
    // gives two independent clients of one user.
    MessagingParty* party(QString const& a_uin, QString const& a_password)
    {
        auto made = std::make_unique<MessagingParty>();
        made->account.accountUin = a_uin;
        made->account.accountPassword = a_password;
        made->account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        made->account.settingValues.insert(QStringLiteral("port"), m_login.port());
        made->connection = new COscarConnection(&made->account, m_icq);
        made->account.connection = made->connection;
        m_parties.push_back(std::move(made));
        return m_parties.back().get();
    }

    static bool waitFor(std::function<bool()> const& a_condition) { return eventWait::until(a_condition); }

    // Signed on and ready, with the stand-in counting the user online.
    bool goOnline(MessagingParty* a_party)
    {
        // Both ends are awaited because they can become ready at different moments. If the server
        // did not yet count the user online, a message sent next could be stored instead of
        // delivered.
        a_party->connection->setStatus(ContactStatus::Online, 1);
        User const* const user = m_world.user(a_party->account.accountUin);
        return waitFor([&] { return a_party->connection->state() == csConnected && user->online; });
    }

    bool goOffline(MessagingParty* a_party)
    {
        a_party->connection->setStatus(ContactStatus::Offline, 2);
        return waitFor([&] { return a_party->connection->state() == csDisconnected; });
    }

    // Waits for a_party's next onMessageReceived and answers its record.
    QVariantHash nextMessage(MessagingParty* a_party)
    {
        // The count is taken before waiting, so a message recorded before this call is not
        // answered. With two already recorded, the result is the one at index 2, even if several
        // more arrive during the wait. A wait that fails gives an empty hash, which then fails the
        // caller's comparison.
        int const before = a_party->named(QStringLiteral("onMessageReceived")).size();
        if (!waitFor([&] { return a_party->named(QStringLiteral("onMessageReceived")).size() > before; }))
            return {};
        return a_party->named(QStringLiteral("onMessageReceived")).at(before).arguments.value(1).toHash();
    }

    // Declaration order is construction order: both servers take m_world, m_bos also takes
    // m_login, and the protocol takes m_plugin, so none of these may be moved below its user.
    World m_world;
    sandbox::oscar::LoginServer m_login;
    sandbox::oscar::BosServer m_bos;
    CSampleProtocolPlugin m_plugin;
    CBaseProtocol* m_icq;
    // Owns the parties; m_alice and m_bob point into it and must not be deleted.
    std::vector<std::unique_ptr<MessagingParty>> m_parties;
    MessagingParty* m_alice;
    MessagingParty* m_bob;
};

TEST_F(MessagingSessionTest, MessagesGoBothWaysAndAreAcknowledged)
{
    ASSERT_TRUE(goOnline(m_alice));
    ASSERT_TRUE(goOnline(m_bob));
    QByteArray const text = utf16(QStringLiteral("Привет, <b>Bob</b>"));

    // The last argument is the caller's own id, which comes back in onMessageSended. The return
    // value is the message's cookie, and it grows by one from send to send.
    quint64 const first = m_alice->connection->sendMessage(kBob, { { QStringLiteral("text/html"), text } }, 41);
    quint64 const second = m_alice->connection->sendMessage(kBob, { { QStringLiteral("text/html"), text } }, 42);
    EXPECT_EQ(first + 1, second);
    QVariantHash const received = nextMessage(m_bob);
    EXPECT_EQ(
        (QVariantHash { { "msgText", text }, { "from", kAlice }, { "charset", QByteArray("UTF-16BE") } }), received);
    // Waits for the later id and then checks the earlier one without a wait, so the confirmations
    // have to come in the order of the sends.
    ASSERT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onMessageSended(42)")); }));
    EXPECT_TRUE(m_alice->heard(QStringLiteral("onMessageSended(41)")));
    // Bob's client acknowledges each text it received. The cookie must be the one sendMessage()
    // returned to Alice, which shows that it crosses the server unchanged.
    ASSERT_TRUE(waitFor([&] { return m_bos.messaging().acknowledgements().size() == 2; }));
    sandbox::oscar::Acknowledgement const acknowledged = m_bos.messaging().acknowledgements().first();
    EXPECT_EQ(kBob, acknowledged.by);
    EXPECT_EQ(kAlice, acknowledged.sender);
    EXPECT_EQ(first, acknowledged.cookie);
    EXPECT_EQ(1, acknowledged.channel);

    QByteArray const answer = utf16(QStringLiteral("Hi Alice"));
    m_bob->connection->sendMessage(kAlice, { { QStringLiteral("text/html"), answer } }, 7);
    EXPECT_EQ(answer, nextMessage(m_alice).value(QStringLiteral("msgText")).toByteArray());
    EXPECT_TRUE(waitFor([&] { return m_bob->heard(QStringLiteral("onMessageSended(7)")); }));
}

TEST_F(MessagingSessionTest, ARefusedOrEmptyMessageFailsItsSend)
{
    ASSERT_TRUE(goOnline(m_alice));
    // No user 999999 exists in the world, so the server refuses the message. The refusal must come
    // back under the caller's id 5 and must not be followed by a success for the same id.
    m_alice->connection->sendMessage(QStringLiteral("999999"), { { QStringLiteral("text/html"), utf16("x") } }, 5);
    ASSERT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onError(5, 16)")); }));
    EXPECT_FALSE(m_alice->heard(QStringLiteral("onMessageSended(5)")));

    // Without a text/html part there is nothing to send. The number of family 0x0004 SNACs is
    // taken beforehand, and finding it unchanged shows that the error was raised by the client and
    // not by the server.
    int const sent = m_bos.receivedSnacs(0x0004).size();
    m_alice->connection->sendMessage(kBob, { { QStringLiteral("text/plain"), utf16("x") } }, 6);
    EXPECT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onError(6, 16)")); }));
    EXPECT_EQ(sent, m_bos.receivedSnacs(0x0004).size());
}

TEST_F(MessagingSessionTest, ASendWithoutSessionFailsAtOnce)
{
    // The party was never given a status, so it has no session. The send still has to be answered
    // under its own id, with the same code 16 as a refused message.
    m_alice->connection->sendMessage(kBob, { { QStringLiteral("text/html"), utf16("x") } }, 3);
    EXPECT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onError(3, 16)")); }));
}

TEST_F(MessagingSessionTest, AChannelTwoTextComesWithItsFormatAndAFileOfferIsNoMessage)
{
    ASSERT_TRUE(goOnline(m_bob));
    QByteArray const html("<i>hi</i>");
    // The file offer goes out before the text on purpose: were it reported as a message,
    // nextMessage() would answer it instead of the text, and the counts of messages and
    // acknowledgements below would be two.
    m_bos.messaging().injectFileOffer(kAlice, kBob, 77, QStringLiteral("notes.txt"), 1024);
    m_bos.messaging().injectChannel2(
        kAlice, kBob, guid_messages_html, sandbox::oscar::MessagingWorld::icqMessageBlock(QUuid(), html));
    QVariantHash const received = nextMessage(m_bob);
    EXPECT_EQ(QString("text/html"), received.value(QStringLiteral("msgFomat")).toString());
    // The zero that ends the text inside the message block is kept: the nine bytes of the HTML
    // come out as ten.
    EXPECT_EQ(html + QByteArray(1, '\0'), received.value(QStringLiteral("msgText")).toByteArray());
    EXPECT_EQ(QString("UTF-8"), received.value(QStringLiteral("charset")).toString());
    ASSERT_TRUE(waitFor([&] { return m_bos.messaging().acknowledgements().size() == 1; }));
    EXPECT_EQ(2, m_bos.messaging().acknowledgements().first().channel);
    EXPECT_EQ(1, m_bob->named(QStringLiteral("onMessageReceived")).size());
}

TEST_F(MessagingSessionTest, AMessageStoredWhileOfflineComesWithItsSendTime)
{
    // The clock is fixed before anything is sent, so the stored message gets a known time that can
    // be compared exactly below.
    m_bos.messaging().setClock([] { return 1700000000u; });
    ASSERT_TRUE(goOnline(m_alice));
    m_alice->connection->sendMessage(kBob, { { QStringLiteral("text/html"), utf16("later") } }, 9);
    // The sender is told the message was sent although Bob is offline; it waits in the server's
    // store until he asks for it.
    ASSERT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onMessageSended(9)")); }));
    ASSERT_EQ(1, m_bos.messaging().stored().size());

    ASSERT_TRUE(goOnline(m_bob));
    m_bob->connection->requestOfflineMessages();
    QVariantHash const received = nextMessage(m_bob);
    EXPECT_EQ(utf16("later"), received.value(QStringLiteral("msgText")).toByteArray());
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), received.value(QStringLiteral("sendTime")));
    // Adds one for each request with an empty body. A total of one shows that signing on did not
    // send a request of its own beside the explicit call.
    int offlineRequests = 0;
    for (Snac const& snac : m_bos.receivedSnacs(0x0004))
        offlineRequests += snac.subtype == 0x0010 && snac.body.isEmpty();
    EXPECT_EQ(1, offlineRequests);
    EXPECT_TRUE(m_bos.messaging().stored().isEmpty());
}

TEST_F(MessagingSessionTest, OfflineMessagesAskedWhileOfflineAreRetriedByOneTimer)
{
    // Fast enough for five retries, slow enough that the sign-on's own
    // timeouts hold on a loaded machine.
    setTimeScale(0.1);
    // Counts only errors with exactly this id and code, so other errors during the test do not
    // disturb the figures.
    auto const errors = [&] {
        int count = 0;
        for (AccountCall const& call : m_bob->named(QStringLiteral("onError")))
            count += call.arguments == QVariantList { kAllOnes, int(NotConnected) };
        return count;
    };
    auto const offlineRequests = [&] {
        int count = 0;
        for (Snac const& snac : m_bos.receivedSnacs(0x0004))
            count += snac.subtype == 0x0010;
        return count;
    };
    for (int call = 0; call < 3; ++call)
        m_bob->connection->requestOfflineMessages();
    // Read before the event loop gets a turn, so each of the three calls must report its error
    // before it returns. Errors four and five can then come only from retries.
    EXPECT_EQ(3, errors());
    ASSERT_TRUE(waitFor([&] { return errors() >= 5; }));

    ASSERT_TRUE(goOnline(m_bob));
    ASSERT_TRUE(waitFor([&] { return offlineRequests() == 1; }));
    // Five more retry intervals pass after the first request reached the server. A timer for each
    // of the three calls, or one left running after success, would raise the count above one.
    QTest::qWait(scaledInterval(COscarConnection::kOfflineRetryMs) * 5);
    EXPECT_EQ(1, offlineRequests());
}

TEST_F(MessagingSessionTest, PresenceOfAContactReachesTheAccount)
{
    // Set before Bob signs on, so that the presence announcing him already carries the hash.
    m_world.user(kBob)->iconHash = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(goOnline(m_alice));
    ASSERT_TRUE(goOnline(m_bob));
    ASSERT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onContactStatusChanged(100002, 7)")); }));
    ASSERT_TRUE(waitFor([&] { return !m_alice->named(QStringLiteral("onContactUpdated")).isEmpty(); }));
    QVariantHash const properties
        = m_alice->named(QStringLiteral("onContactUpdated")).first().arguments.value(1).toHash();
    EXPECT_EQ(m_world.user(kBob)->iconHash, properties.value(QStringLiteral("iconHash")).toByteArray());
    // Bob heard of Alice, who was online first.
    EXPECT_TRUE(waitFor([&] { return m_bob->heard(QStringLiteral("onContactStatusChanged(100001, 7)")); }));

    // The account hears 7 for online, 6 for away and 1 for offline. Bob's change and his sign-off
    // must each reach Alice without any request from her.
    m_bob->connection->setStatus(ContactStatus::Away, 3);
    EXPECT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onContactStatusChanged(100002, 6)")); }));
    ASSERT_TRUE(goOffline(m_bob));
    EXPECT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onContactStatusChanged(100002, 1)")); }));
}

TEST_F(MessagingSessionTest, UsersOfOnePresenceSnacAreReportedWithTheirOwnValues)
{
    ASSERT_TRUE(goOnline(m_alice));
    // Empties the record of the sign-on's calls, so that the exact count and positions below cover
    // the injected SNAC alone.
    m_alice->account.take();
    // The first user has every value set and the second almost none. A parser that kept values
    // from one user to the next would give 100003 the text or hash of 100002.
    PresenceBlock busy { kBob, 0x1010, QByteArray::fromHex("0011"), QStringLiteral("busy"), QStringLiteral("0") };
    PresenceBlock plain { QStringLiteral("100003"), 0x1000, {}, {}, {} };
    m_bos.messaging().injectPresence(kAlice, { busy, plain });
    ASSERT_TRUE(waitFor([&] { return m_alice->named(QStringLiteral("onContactUpdated")).size() == 2; }));
    QList<AccountCall> const calls = m_alice->account.calls;
    // Two calls for each user, status before properties, in the order of the blocks: 100002 at 0
    // and 1, 100003 at 2 and 3.
    ASSERT_EQ(4, calls.size());
    EXPECT_EQ(
        QStringLiteral("onContactStatusChanged(100002, %1)").arg(decodeStatus(0x1010).value()), calls.at(0).text());
    QVariantHash const first = calls.at(1).arguments.value(1).toHash();
    EXPECT_EQ(QStringLiteral("busy"), first.value(QStringLiteral("statusText")).toString());
    EXPECT_EQ(QByteArray::fromHex("0011"), first.value(QStringLiteral("iconHash")).toByteArray());
    EXPECT_TRUE(first.contains(QStringLiteral("statusIcon")));
    EXPECT_EQ(QStringLiteral("onContactStatusChanged(100003, 7)"), calls.at(2).text());
    // The exact text proves that the hash holds an empty statusText and nothing else, neither
    // iconHash nor statusIcon.
    EXPECT_EQ(QStringLiteral("onContactUpdated(100003, {statusText: }, 0)"), calls.at(3).text());
}

TEST_F(MessagingSessionTest, WhatComesBeforeTheSessionIsReadyIsHandedOnInOrderOnceItIs)
{
    PresenceBlock const early { QStringLiteral("100003"), 0x1001, {}, {}, {} };
    m_bos.messaging().injectBeforeReady(
        kAlice, Snac { 0x0003, 0x000B, 0, 0x80000001, sandbox::oscar::MessagingWorld::presenceBytes(early) });
    // Eight zero bytes of cookie, channel 1, a length byte of 6, the digits of 100003 in ASCII,
    // and then 2 for typing begun.
    QByteArray const typing = QByteArray(8, '\0') + QByteArray::fromHex("0001 06 313030303033 0002");
    m_bos.messaging().injectBeforeReady(kAlice, Snac { 0x0004, 0x0014, 0, 0x80000002, typing });
    ASSERT_TRUE(goOnline(m_alice));
    ASSERT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onWriteNotify(100003, true)")); }));
    QStringList const texts = m_alice->account.texts();
    // indexOf() matches a QRegExp against the whole entry, hence the trailing wildcard for the
    // remaining arguments.
    int const ready = texts.indexOf(QRegExp(QStringLiteral("onStateChanged\\(5.*")));
    int const presence = texts.indexOf(QStringLiteral("onContactStatusChanged(100003, 6)"));
    EXPECT_LT(ready, presence);
    EXPECT_LT(presence, texts.indexOf(QStringLiteral("onWriteNotify(100003, true)")));
}

TEST_F(MessagingSessionTest, TypingBegunAndFinishedReachTheAccountButPausedDoesNot)
{
    // The kinds are begun (2), finished (0) and paused (1).
    ASSERT_TRUE(goOnline(m_alice));
    for (quint16 const kind : { 2, 0, 1 })
        m_bos.messaging().injectTyping(kBob, kAlice, kind);
    // The text is sent last as a marker: once it has arrived, the notices sent before it have been
    // read as well, so the missing third notice can be checked without a timed wait.
    m_bos.messaging().injectText(kBob, kAlice, utf16("done"));
    nextMessage(m_alice);
    QStringList notices;
    for (AccountCall const& call : m_alice->named(QStringLiteral("onWriteNotify")))
        notices << call.text();
    EXPECT_EQ((QStringList { "onWriteNotify(100002, true)", "onWriteNotify(100002, false)" }), notices);
}

TEST_F(MessagingSessionTest, AnAuthorisationRequestIsOfferedAndAnsweredAsTheUserChooses)
{
    ASSERT_TRUE(goOnline(m_alice));
    ASSERT_TRUE(goOnline(m_bob));
    // A short reason of small bytes, which a guess takes for UTF-16.
    for (int round = 0; round < 3; ++round)
        m_alice->connection->requestAutorization(kBob, QStringLiteral("#1"));
    // Three requests are collected first, one for each possible answer: accept, reject and ignore.
    ASSERT_TRUE(waitFor([&] { return m_bob->account.requests.size() == 3; }));
    EXPECT_TRUE(m_bob->heard(QStringLiteral("onRequest(1)")));
    IConnectionRequest* const request = m_bob->account.requests.first();
    EXPECT_EQ(kAlice, request->parameterValue(QStringLiteral("from")).toString());
    EXPECT_EQ(QStringLiteral("#1"), request->parameterValue(QStringLiteral("reason")).toString());

    // Gives each answer the server received as its subtype and body in hex, in order of arrival,
    // and leaves out other SNACs of the family.
    auto const answers = [&] {
        QStringList found;
        for (Snac const& snac : m_bos.receivedSnacs(0x0013)) {
            if (snac.subtype == 0x0014 || snac.subtype == 0x001A)
                found << QString::number(snac.subtype, 16) + QLatin1Char(' ') + QString::fromLatin1(snac.body.toHex());
        }
        return found;
    };
    request->accept(QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return answers().size() == 2; }));
    // Accepting sends two SNACs. In the second, 06 and six digits name Alice, 01 means granted,
    // and 0002 is the length of the reason "ok".
    EXPECT_EQ(
        (QStringList { "14 0631303030303100000000", "1a 06313030303031010002" + QByteArray("ok").toHex() }), answers());
    m_bob->account.requests.at(1)->reject(QString());
    ASSERT_TRUE(waitFor([&] { return answers().size() == 3; }));
    EXPECT_EQ(QStringLiteral("1a 06313030303031000000"), answers().last());
    // Ignoring sends nothing, so there is no event to wait for; a short fixed wait gives an
    // unwanted answer time to show up.
    m_bob->account.requests.at(2)->ignore();
    QTest::qWait(50);
    EXPECT_EQ(3, answers().size());
}

// Reasons as other clients write them: UTF-8, UTF-16 of small characters
// (whose zero bytes would pass for UTF-8), and Windows-1251 bytes that only
// a loose UTF-8 check takes for an overlong form or a surrogate.
TEST_F(MessagingSessionTest, AnAuthorisationReasonIsReadInTheEncodingItsSenderWrote)
{
    struct Case
    {
        QByteArray bytes;
        QString reason;
    };
    // As Windows-1251, C0 97 31 reads "А—1", and ED A0 80 reads "н", a no-break space and "Ђ". The
    // "1" is a separate literal because the escape \x97 would otherwise take it as a further hex
    // digit. The UTF-16 case gives its size because it contains zero bytes.
    Case const cases[] = {
        { QByteArray("#1"), QStringLiteral("#1") },
        { QByteArray("\x00h\x00i", 4), QStringLiteral("hi") },
        { QByteArray("\xC0\x97"
                     "1"),
            QStringLiteral("А—1") },
        { QByteArray("\xED\xA0\x80"), QStringLiteral("н\u00A0Ђ") },
    };
    ASSERT_TRUE(goOnline(m_bob));
    QByteArray const from = QByteArray(1, char(kAlice.size())) + kAlice.toLatin1();
    for (Case const& item : cases)
        m_bos.sendTo(
            kBob, { 0x0013, 0x0019, 0, 0, from + sandbox::oscar::u16(quint16(item.bytes.size())) + item.bytes });
    int const count = int(std::size(cases));
    ASSERT_TRUE(waitFor([&] { return m_bob->account.requests.size() == count; }));
    // The requests are matched with the cases by position, so they must be offered in the order
    // they were sent.
    for (int at = 0; at < count; ++at) {
        EXPECT_EQ(cases[at].reason, m_bob->account.requests.at(at)->parameterValue(QStringLiteral("reason")).toString())
            << cases[at].bytes.toHex().constData();
    }
}

TEST_F(MessagingSessionTest, ListChangesTheServerPushesReachTheAccountThroughTheStore)
{
    ASSERT_TRUE(goOnline(m_alice));
    // Drops contacts reported during sign-on, so that the wait below is not satisfied by one of
    // them.
    m_alice->account.take();
    ListItem const carol { QStringLiteral("100007"), 1, 20, 0, {} };
    // Subtype 0x0008 adds the item and 0x000A below removes it. Group 1 from the item comes back
    // as the second argument of both calls.
    m_bos.push(kAlice, 0x0008, carol, 0x80000101);
    ASSERT_TRUE(waitFor([&] { return !m_alice->named(QStringLiteral("onContactAdded")).isEmpty(); }));
    QVariantList const added = m_alice->named(QStringLiteral("onContactAdded")).last().arguments;
    EXPECT_EQ(QStringLiteral("100007"), added.value(0).toString());
    EXPECT_EQ(QVariant(1), added.value(1));
    EXPECT_EQ(0ull, added.value(3).toULongLong());
    m_bos.push(kAlice, 0x000A, carol, 0x80000102);
    EXPECT_TRUE(waitFor([&] { return m_alice->heard(QStringLiteral("onContactRemoved(100007, 1, 0)")); }));
}

TEST_F(MessagingSessionTest, ASecondSignOnClosesTheFirstSession)
{
    ASSERT_TRUE(goOnline(m_alice));
    // The sign-on recorded state changes too. They are dropped so that the search below finds the
    // change made when the session is closed.
    m_alice->account.take();
    MessagingParty* const elsewhere = party(kAlice, QStringLiteral("secret1"));
    ASSERT_TRUE(goOnline(elsewhere));
    ASSERT_TRUE(waitFor([&] { return m_alice->connection->state() == csDisconnected; }));
    QStringList const texts = m_alice->account.texts();
    // The error carries id 0 because no request of Alice's caused it, and it must come before the
    // state change so that the account knows the reason by then.
    int const error = texts.indexOf(QStringLiteral("onError(0, 13)"));
    EXPECT_GE(error, 0);
    EXPECT_LT(error, texts.indexOf(QRegExp(QStringLiteral("onStateChanged\\(1.*"))));
    EXPECT_EQ(csConnected, elsewhere->connection->state());
}

// A hostile server's flood is read a slice at a time: however long the
// kernel takes over each text, the event loop gets a turn at least every
// slice, and no text is lost.
TEST_F(MessagingSessionTest, AFloodIsReadInSlicesThatLeaveTheEventLoopATurn)
{
    ASSERT_TRUE(goOnline(m_alice));
    constexpr int kFlood = 300;
    CTurnCounter turns;
    // Makes each message cost 10 ms, so that 300 of them take about three seconds, far more than
    // one slice.
    m_alice->account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name == QLatin1String("onMessageReceived"))
            turns.note(std::chrono::milliseconds(10));
    };
    m_bos.messaging().injectFlood(kBob, kAlice, kFlood, utf16(QString(500, QLatin1Char('x'))));
    ASSERT_TRUE(waitFor([&] { return turns.noted() == kFlood; })) << turns.noted();
    // A slice lasts 16 ms. After the first text 10 ms are used, so a second may start; it ends at
    // 20 ms, past the limit, and the loop gets its turn. Three in one turn would mean the limit
    // was not kept.
    EXPECT_LE(turns.mostInOneTurn(), 2) << "16 ms of texts that take 10 ms each";
}

} // namespace
