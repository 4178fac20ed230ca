#include "mailruconnection.h"
#include "mailruprotocol.h"
#include "mrimcoder.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimsocket.h"
#include "mrimstandin.h"
#include "mrimstatus.h"
#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"
#include "requests/mrimquery.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <zyl/network/timescale.h>
#include <zyl/protocol/iconnection.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;

namespace {

using NSandbox::NMrim::CMrimStandIn;

// A query that records the seq and command of every packet routed to it
// and can send a body-less packet that awaits its reply.
class CRecordingQuery : public CMrimQuery
{
    Q_OBJECT
public:
    using CMrimQuery::CMrimQuery;

    // Nothing to start: each test sends its packets by hand through send().
    void start() override { }
    void onResponse(XPacket<CMailRuParser>* a_packet) override
    {
        auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
        // Sequence number in decimal, command in hex, body length in decimal: a reply 0x1003 to
        // packet 1 with the body "xyz" reads "1/1003/3".
        received << QStringLiteral("%1/%2/%3").arg(header.seq).arg(header.msg, 0, 16).arg(header.dlen);
    }

    // With a_awaitsReply set, the packet's number is registered to this query, which is what
    // routes the replies to onResponse().
    void send(quint32 a_command, bool a_awaitsReply)
    {
        XPacket<CMailRuParser> packet;
        addMrimHeader(&packet, a_command, a_awaitsReply);
        packet.write<CMrimSimpleCoder>(socket());
    }

    QStringList received;
};

// The connection with its disconnect in reach.
class CExposedConnection : public CMailRuConnection
{
public:
    using CMailRuConnection::CMailRuConnection;
    using CMailRuConnection::disconnect;
};

// A connection of the MRIM protocol on a recording account, with a socket
// connected to the stand-in when the test asks for one.
class MailRuConnectionTest : public testing::Test
{
protected:
    MailRuConnectionTest()
    {
        m_plugin.registerProtocol(m_protocol);
        m_account.connection = m_connection;
        m_standIn.listen();
    }
    ~MailRuConnectionTest() override
    {
        // Goes before the members it was built on: they are destroyed only after this body ends.
        // The posted deferred deletes are then run by hand, since no event loop will do it here,
        // and the time scale is reset for the tests that follow.
        delete m_connection;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setTimeScale(1);
    }

    // Connects a socket to the stand-in and hands it to the connection.
    void handOver()
    {
        auto* const socket = new CMrimSocket;
        ASSERT_TRUE(socket->connectToHost(m_standIn.address(), false));
        // The connection is given a socket that is already connected, so a test may send right
        // after handOver().
        ASSERT_TRUE(eventWait::until([socket] { return socket->state() == QAbstractSocket::ConnectedState; }));
        m_connection->useSocket(socket);
    }

    QStringList heard() const { return m_account.texts(); }

    CMrimStandIn m_standIn;
    CSampleProtocolPlugin m_plugin;
    // Members are built in the order declared: the protocol takes the plug-in, and the connection
    // takes the account and the protocol, so both must stay below what they use.
    CMailRuProtocol* m_protocol = new CMailRuProtocol(&m_plugin);
    CAccountRecorder m_account;
    QPointer<CExposedConnection> m_connection = new CExposedConnection(&m_account, m_protocol);
};

TEST_F(MailRuConnectionTest, RepliesReachTheirQueryAndTheRestTheDefaultHandler)
{
    m_standIn.answer(0x1024, { { 0x1015, {} }, { 0x1003, "xyz" } });
    handOver();
    auto* const fallback = new CRecordingQuery(m_connection);
    m_connection->setDefaultHandler(fallback);
    auto* const query = new CRecordingQuery(m_connection);
    query->send(0x1024, true);
    ASSERT_TRUE(eventWait::until([&] { return query->received.size() == 2; }));
    EXPECT_EQ((QStringList { "1/1015/0", "1/1003/3" }), query->received) << "a registered seq takes every reply";
    ASSERT_EQ(1, m_standIn.received(0).size());
    EXPECT_EQ(1u, m_standIn.received(0).first().seq) << "the first packet carries seq 1";

    // Pushed packets carry number 0, under which no query is registered, so they fall to the
    // default handler.
    m_standIn.push(0x1015, {});
    m_standIn.push(0x1003, "body");
    ASSERT_TRUE(eventWait::until([&] { return fallback->received.size() == 2; }));
    EXPECT_EQ((QStringList { "0/1015/0", "0/1003/4" }), fallback->received);

    // Two replies have not used up the registration: number 1 stays taken until it is
    // unregistered, and a second claim on it throws.
    EXPECT_THROW(m_connection->registerRequest(1, fallback), CInvalidImplementationException);
    m_connection->unregisterRequest(1);
    EXPECT_NO_THROW(m_connection->registerRequest(1, fallback));
}

TEST_F(MailRuConnectionTest, PacketsCutFromAStreamInPiecesArriveWholeAndInOrder)
{
    // A refused mail key: a status and nothing else.
    m_standIn.answer(0x1024, { { 0x1025, QByteArray(4, '\0') }, { 0x1015, {} } });
    m_standIn.fault(0x1024, CMrimStandIn::Fault::Pieces, 1);
    handOver();
    auto* const query = new CRecordingQuery(m_connection);
    query->send(0x1024, true);
    ASSERT_TRUE(eventWait::until([&] { return query->received.size() == 2; }));
    EXPECT_EQ((QStringList { "1/1025/4", "1/1015/0" }), query->received);
}

TEST_F(MailRuConnectionTest, NumberingGoesOnAcrossSockets)
{
    // Takes 1 and 2 by hand, so the first packet on the wire must carry 3.
    EXPECT_EQ(1u, m_connection->nextSequenceNum());
    EXPECT_EQ(2u, m_connection->nextSequenceNum());
    handOver();
    auto* const query = new CRecordingQuery(m_connection);
    query->send(0x1006, false);
    ASSERT_TRUE(eventWait::until([&] { return m_standIn.received(0).size() == 1; }));
    EXPECT_EQ(3u, m_standIn.received(0).first().seq);

    m_standIn.closeConnections();
    // The connection has to let go of the old socket before it is handed the next one.
    ASSERT_TRUE(eventWait::until([this] { return !m_connection->socket(); }));
    handOver();
    query->send(0x1006, false);
    ASSERT_TRUE(eventWait::until([&] { return m_standIn.received(1).size() == 1; }));
    EXPECT_EQ(4u, m_standIn.received(1).first().seq) << "a new socket does not restart the numbering";
    // The cookies count apart from the packets and from each other: both still begin at 1 after
    // four packet numbers were used.
    EXPECT_EQ(1u, m_connection->nextMessageCookie());
    EXPECT_EQ(1u, m_connection->nextTransferCookie());
}

TEST_F(MailRuConnectionTest, AClosedSocketFailsTheQueriesStillWaiting)
{
    m_standIn.fault(0x1024, CMrimStandIn::Fault::Close);
    handOver();
    auto* const waiting = new CRecordingQuery(m_connection);
    int failures = 0;
    QObject::connect(waiting, &CQuery::failed, [&failures] { ++failures; });
    waiting->send(0x1024, true);
    ASSERT_TRUE(eventWait::until([this] { return heard().size() == 2; }));
    // A close by the server is reported as a change of status and state, without an onError.
    EXPECT_EQ((QStringList { "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), heard());
    EXPECT_EQ(1, failures);
    EXPECT_EQ(nullptr, m_connection->socket());
}

TEST_F(MailRuConnectionTest, DisconnectEndsOnceTheSocketIsUnconnected)
{
    handOver();
    m_connection->disconnect(1);
    m_connection->disconnect(2);
    // Checked before the event loop runs: the second request is refused at once because the first
    // is still under way, and the first has not yet reported success.
    EXPECT_EQ(QStringList { "onError(2, 5)" }, heard());
    ASSERT_TRUE(eventWait::until([this] { return heard().size() == 4; }));
    EXPECT_EQ(
        (QStringList { "onError(2, 5)", "onSuccess(1)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), heard());
    EXPECT_EQ(nullptr, m_connection->socket());
    // With no socket left there is nothing to end, so this request fails at once, with another
    // code than the one refused midway.
    m_connection->disconnect(3);
    EXPECT_EQ("onError(3, 9)", heard().last());
}

TEST_F(MailRuConnectionTest, AHeaderPastTheBoundEndsTheConnectionWithANetworkError)
{
    handOver();
    auto* const waiting = new CRecordingQuery(m_connection);
    int failures = 0;
    QObject::connect(waiting, &CQuery::failed, [&failures] { ++failures; });
    waiting->send(0x1024, true);
    QByteArray huge = NSandbox::NMrim::packet(1, 0x1009, {});
    // Overwrites the four bytes at offset 16, the body length in the header, with one more than
    // the bound. Only 64 bytes follow, so the connection must act on the header alone and not wait
    // for the body.
    huge.replace(16, 4, NSandbox::NMrim::ul(NZylNetwork::NMailRu::kMaxMrimBody + 1));
    m_standIn.push(huge + QByteArray(64, 'x'));

    ASSERT_TRUE(eventWait::until([this] { return heard().size() == 3; }));
    EXPECT_EQ((QStringList { "onError(0, 12)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), heard());
    EXPECT_EQ(1, failures) << "no reply comes once the socket is gone";
    EXPECT_EQ(nullptr, m_connection->socket());
}

TEST_F(MailRuConnectionTest, TypingStaysOnUntilTenSecondsAfterTheLastNotice)
{
    // Shrinks the ten seconds of a typing notice to 500 ms.
    setTimeScale(0.05);
    QElapsedTimer clock;
    clock.start();
    m_connection->onContactTyping(QStringLiteral("a@mail.ru"));
    // The second notice comes about 300 ms into the first. Had it not restarted the time, typing
    // would end some 200 ms later, well short of the 490 ms demanded below.
    QTest::qWait(300);
    // A busy machine may stretch the pause past the 500 ms of the notice.
    if (clock.elapsed() >= 500)
        GTEST_SKIP() << "the first notice ran out before the second came";
    clock.start();
    m_connection->onContactTyping(QStringLiteral("a@mail.ru"));
    // A repeated notice is reported as off and then on again.
    EXPECT_EQ((QStringList { "onWriteNotify(a@mail.ru, true)", "onWriteNotify(a@mail.ru, false)",
                  "onWriteNotify(a@mail.ru, true)" }),
        heard());
    ASSERT_TRUE(eventWait::until([this] { return heard().size() == 4; }));
    EXPECT_GE(clock.elapsed(), 490);
    EXPECT_EQ("onWriteNotify(a@mail.ru, false)", heard().last());

    m_account.calls.clear();
    m_connection->onContactTyping(QStringLiteral("b@mail.ru"));
    m_connection->onMessageFrom(QStringLiteral("b@mail.ru"));
    // The first message already ended the typing, so the second reports nothing.
    m_connection->onMessageFrom(QStringLiteral("b@mail.ru"));
    EXPECT_EQ((QStringList { "onWriteNotify(b@mail.ru, true)", "onWriteNotify(b@mail.ru, false)" }), heard());
}

TEST_F(MailRuConnectionTest, OperationsWithoutASessionFail)
{
    // No socket was handed over, so each operation fails at once under the number passed to it.
    m_connection->addGroup(QStringLiteral("g"), 2);
    m_connection->saveMyInfo({}, 3);
    m_connection->saveMyAvatar("png", 4);
    EXPECT_EQ((QStringList { "onError(2, 16)", "onError(3, 16)", "onError(4, 11)" }), heard());
    EXPECT_TRUE(m_connection->isValidUin(QStringLiteral("a@mail.ru")));
    EXPECT_FALSE(m_connection->isValidUin(QStringLiteral("12345")));
}

TEST_F(MailRuConnectionTest, StatusWordsBothWays)
{
    EXPECT_EQ(0x2u, encodeStatus(ContactStatus::Away, QString()));
    // The status id overrides the plain status: Away alone gives 2, with "status_5" it gives 4.
    EXPECT_EQ(0x4u, encodeStatus(ContactStatus::Away, QStringLiteral("status_5")));
    EXPECT_EQ(0x0u, encodeStatus(ContactStatus::Offline, QString()));
    EXPECT_EQ(0x80000000u, encodeStatus(ContactStatus::Invisible, QString()));
    EXPECT_EQ(0x4u, encodeStatus(ContactStatus::FreeForChat, QString()));
    EXPECT_EQ(0x1u, encodeStatus(ContactStatus::Unknown, QString()));
    // Decoding does not mirror encoding: 5 is read as Online, though no status above encodes to
    // it.
    EXPECT_EQ(ContactStatus(ContactStatus::Online), decodeStatus(0x5));
    // The top bit decides, whatever the low bits hold: Invisible is sent as 0x80000000 and also
    // recognised with the lowest bit set.
    EXPECT_EQ(ContactStatus(ContactStatus::Invisible), decodeStatus(0x80000001));
    EXPECT_EQ(ContactStatus(ContactStatus::Away), decodeStatus(0x2));
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), decodeStatus(0x0));
    EXPECT_EQ(ContactStatus(ContactStatus::Unknown), decodeStatus(0x8));
}

} // namespace

#include "connection_test.moc"
