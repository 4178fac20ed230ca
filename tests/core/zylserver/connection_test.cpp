// The service connection against the stand-in: pings, reconnection after a
// closed stream, the cookie login and the client id, closing for good. The
// intervals run at 1/100: pings every 100 ms, reconnection after 300 ms or
// 1.2 s.
#include "components/zylserverping.h"
#include "core/zylserver/fakes/connection_fixture.h"
#include "unknownerror.h"
#include "zylserverconnection.h"
#include "zylserverstream.h"

#include "support/recording_sink.h"

#include <weftline/application/time_seam.h>
#include <weftline/json/textsource.h>
#include <weftline/logger/levels.h>
#include <zyl/plugins/zylservererrors.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace NZylServer;
using NSandbox::ServiceOptions;

namespace {

using ConnectionTest = CConnectionFixture;

// Waits for requests and not for a fixed time, so that a slow machine only makes the test longer.
// The counter is 101 in the first ping and rises by one with each.
TEST_F(ConnectionTest, PingsEveryTenSecondsWithTheCounterRising)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.requests().size() >= 3; }));
    QList<NSandbox::RecordedRequest> const requests = world.service.requests();
    EXPECT_EQ(requests[0].params.dump(), R"({"ping":101})");
    EXPECT_EQ(requests[1].params.dump(), R"({"ping":102})");
    EXPECT_EQ(requests[2].params.dump(), R"({"ping":103})");
    // A wrong answer would have led to a reconnection and so to a second session.
    EXPECT_EQ(world.service.sessionCount(), 1) << "every answer was right";
}

TEST_F(ConnectionTest, WrongPingAnswerReconnectsAfterTwoMinutesWithoutALogin)
{
    world.service.options.ping = ServiceOptions::Ping::Wrong;
    ASSERT_TRUE(connect());
    // The record names the unscaled delay, 120 seconds; the test itself waits 1.2 s.
    ASSERT_TRUE(waitForRecord(mlog::LL_DEBUG, L"reconect in 120 seccond"));
    // Set back while the reconnection is still waiting, so that the new stream gets right answers
    // and stays up.
    world.service.options.ping = ServiceOptions::Ping::Correct;
    ASSERT_TRUE(CStreamWorld::waitFor(
        [&] { return world.service.sessionCount() == 2 && !world.service.requests().isEmpty(); }));
    // The part before the underscore is the client id, which is 0 until a login has brought one.
    EXPECT_EQ(world.service.requests().first().id, "0_239") << "a new stream counts afresh";
}

TEST_F(ConnectionTest, LoginSendsTheCookieThenTakesANewClientId)
{
    ASSERT_TRUE(connect());
    // Connected before the login, so that the signal cannot be missed.
    QSignalSpy authorized(connection.get(), &CZylServerConnection::authorized);
    QString const cookie = world.service.issueCookie("123456", "fake");
    EXPECT_EQ(cookie, "c-1");
    sequence::exception const failure = login(cookie, connection);
    EXPECT_TRUE(failure.empty()) << sequence::info(failure).toStdString();
    EXPECT_TRUE(connection->isAuthorized());
    EXPECT_EQ(authorized.size(), 1);

    // A copy of the list as it is now; the pings that go on arriving do not change what byMethod
    // searches.
    QList<NSandbox::RecordedRequest> requests = world.service.requests();
    auto const byMethod = [&](char const* a_method) {
        auto const found = std::find_if(requests.begin(), requests.end(),
            [&](NSandbox::RecordedRequest const& a_request) { return a_request.method == a_method; });
        EXPECT_TRUE(found != requests.end()) << a_method << " on the stream of the login";
        // A method that is missing gives an empty record, so the checks that follow fail with a
        // message instead of reading past the end of the list.
        return found == requests.end() ? NSandbox::RecordedRequest() : *found;
    };
    NSandbox::RecordedRequest const cookieLogin = byMethod("zyl.authorize.cookie");
    EXPECT_TRUE(cookieLogin.raw.contains(R"({"contact":{"login":"123456","network":"fake"},"cookie":"c-1"})"))
        << cookieLogin.raw.toStdString();
    // The client id is asked for without parameters; the service answers 17, which the host then
    // keeps.
    EXPECT_EQ(byMethod("zyl.info.client_id.generate").params.dump(), "{}");
    EXPECT_EQ(host->clientId, 17);

    // The new id shows only in requests made after the login, so the test waits for one more, such
    // as the next ping, before it looks at the prefix "17_".
    int const before = world.service.requests().size();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.requests().size() > before; }));
    EXPECT_TRUE(world.service.requests().last().id.startsWith("17_"));

    // A second login is refused by throwing at once, not through the returned deferred. The error
    // is a pointer that the catcher deletes.
    try {
        login("c-2", connection);
        ADD_FAILURE() << "an authorised connection logs in once";
    } catch (zylServer::authorized const* a_error) {
        delete a_error;
    }
}

TEST_F(ConnectionTest, RefusedCookieLeavesTheConnectionUnauthorised)
{
    ASSERT_TRUE(connect());
    QString const cookie = world.service.issueCookie("123456", "fake");
    // Uses the cookie up. The second connection then offers the same one, which the service no
    // longer accepts.
    ASSERT_TRUE(login(cookie, connection).empty());

    Ptr<CZylServerConnection> const second = makeConnection();
    QSignalSpy secondAuthorized(second.get(), &CZylServerConnection::authorized);
    // Shared with the callback, which may still run after a failed assertion has left this
    // function.
    auto const done = std::make_shared<bool>(false);
    second->connectToServer().add_callback([done] { *done = true; });
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return *done; }));
    sequence::exception const refused = login(cookie, second);
    auto const* error = dynamic_cast<InvalidCookieError const*>(refused.get());
    ASSERT_TRUE(error) << sequence::info(refused).toStdString();
    // The error names the contact as network and login, while the cookie's value is replaced with
    // stars so that it does not travel with the error.
    EXPECT_EQ(error->property("id"), QVariant("fake:123456"));
    EXPECT_EQ(error->property("cookie"), QVariant("***"));
    EXPECT_FALSE(second->isAuthorized());
    EXPECT_EQ(secondAuthorized.size(), 0);
    // Only the second connection is closed, so the host, which both share, counts one.
    second->close();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return host->closedCount == 1; }));
}

// After a login the delay is 30 seconds by the log, 300 ms here, against 120 for a connection that
// has not logged in. Both a wrong answer and a fault count as a failure of the stream.
TEST_F(ConnectionTest, AfterALoginAFailureReconnectsAfterThirtySecondsStillAuthorised)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(login(world.service.issueCookie("123456", "fake"), connection).empty());
    int sessions = 1;
    for (ServiceOptions::Ping const failure : { ServiceOptions::Ping::Wrong, ServiceOptions::Ping::Fault }) {
        SCOPED_TRACE(int(failure));
        world.service.options.ping = failure;
        ASSERT_TRUE(waitForRecord(mlog::LL_DEBUG, L"reconect in 30 seccond"));
        // Drops the record just found; otherwise the second round would match the line of the
        // first and go on too early.
        seen.clear();
        world.service.options.ping = ServiceOptions::Ping::Correct;
        ++sessions;
        ASSERT_TRUE(CStreamWorld::waitFor([&] {
            // The service counts a session before the stream on this side is ready, so both are
            // waited for.
            return world.service.sessionCount() == sessions && connection->stream()
                && connection->stream()->isStreaming();
        }));
        EXPECT_TRUE(connection->isAuthorized());
        // The connection is still authorised on the new stream, so another login is turned down
        // there as well.
        EXPECT_THROW(connection->login(qMakePair(Ptr<IAccount>(_new_ptr(new CFakeProtocolAccount)), QString("c-9"))),
            zylServer::authorized*);
    }
}

// A ping's call goes out a turn after its shot found the stream up: a stream
// closed in between, let go or closed for a reconnection, ends the ping
// without an error line.
TEST_F(ConnectionTest, APingWhoseStreamClosesBeforeItsCallEndsQuietly)
{
    // Each row is one way for the connection itself to close its stream.
    struct Case
    {
        char const* name;
        std::function<void(CZylServerConnection&)> close;
    };
    Case const cases[] = {
        { "let go", [](CZylServerConnection& a_connection) { a_connection.disconnectFromServer(); } },
        { "for a reconnection",
            [](CZylServerConnection& a_connection) { a_connection.toClose(notification::CError()); } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has closed or is replacing its stream, so each one starts with a
        // connection of its own.
        connection = makeConnection();
        ASSERT_TRUE(connect());
        seen.clear();
        // The timer is a child object of the pinger. Hooking onto its timeout is what lets the
        // test act between a shot and its call.
        auto* const pingTimer = connection->pinger()->findChild<QTimer*>();
        ASSERT_TRUE(pingTimer);
        // Queued after the shot's own slot, and so before the call it posts.
        QObject closer;
        QObject::connect(
            pingTimer, &QTimer::timeout, &closer, [&] { c.close(*connection); }, Qt::QueuedConnection);
        // Waits for either line, so that a wrong outcome is reported by the check below and not as
        // a timeout.
        ASSERT_TRUE(CStreamWorld::waitFor([&] {
            return logged(mlog::LL_INFO, L"ping dropped", seen) || logged(mlog::LL_ERROR, L"ping error", seen);
        }));
        EXPECT_FALSE(logged(mlog::LL_ERROR, L"ping error", seen));
    }
}

// A stream that ends on its own in the turn between a ping's shot and its
// call, its socket's drop or error reaching it there, is replaced as any
// the service ends, and the new stream's pinger still gives a silent
// service up; the quit in that turn closes for good. Neither logs a ping
// error.
TEST_F(ConnectionTest, AStreamEndingBetweenAShotAndItsCallIsReplacedUnlessItIsTheQuit)
{
    // In the rows marked replaced a new stream has to follow; the quit has to end the connection
    // instead.
    struct Case
    {
        char const* name;
        std::function<void(CZylServerConnection&)> end;
        bool replaced;
    };
    Case const cases[] = {
        { "its socket's drop",
            [](CZylServerConnection& a_connection) {
                // A direct call runs the stream's own slot within this turn, as if the socket had
                // reported the drop just then. Waiting for a real drop could not hit that moment
                // reliably.
                ASSERT_TRUE(QMetaObject::invokeMethod(
                    a_connection.stream().get(), "socket_disconnected", Qt::DirectConnection));
            },
            true },
        { "its socket's error",
            [](CZylServerConnection& a_connection) {
                ASSERT_TRUE(QMetaObject::invokeMethod(a_connection.stream().get(), "socket_error", Qt::DirectConnection,
                    Q_ARG(QAbstractSocket::SocketError, QAbstractSocket::RemoteHostClosedError)));
            },
            true },
        { "the quit", [](CZylServerConnection& a_connection) { a_connection.close(); }, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A replaced case leaves the service silent at its end, so the right answers are restored
        // before the next connection.
        world.service.options.ping = ServiceOptions::Ping::Correct;
        connection = makeConnection();
        ASSERT_TRUE(connect());
        // The service and the host live on through all cases, so their counts are compared with
        // where they stood at the start of this one.
        int const sessions = world.service.sessionCount();
        int const closed = host->closedCount;
        // Records not yet fetched are dropped along with those already seen, or a "ping dropped"
        // of the case before could end the wait below at once.
        logRecords().take();
        seen.clear();
        auto* const pingTimer = connection->pinger()->findChild<QTimer*>();
        ASSERT_TRUE(pingTimer);
        QObject ender;
        bool ended = false;
        QObject::connect(
            pingTimer, &QTimer::timeout, &ender,
            [&] {
                // The timer shoots again later; without this the new stream would be ended too.
                QObject::disconnect(pingTimer, nullptr, &ender, nullptr);
                ended = true;
                c.end(*connection);
            },
            Qt::QueuedConnection);
        // The flag keeps the wait from ending on a record while the stream has not been ended yet.
        ASSERT_TRUE(CStreamWorld::waitFor([&] {
            return ended
                && (logged(mlog::LL_INFO, L"ping dropped", seen) || logged(mlog::LL_ERROR, L"ping error", seen));
        }));
        EXPECT_FALSE(logged(mlog::LL_ERROR, L"ping error", seen));
        // The quit closes at once and no reconnection is planned, so the rest of the loop, which
        // needs a new stream, is skipped.
        if (!c.replaced) {
            EXPECT_EQ(host->closedCount, closed + 1);
            EXPECT_FALSE(connection->isReconnecting());
            continue;
        }
        ASSERT_TRUE(CStreamWorld::waitFor([&] {
            return world.service.sessionCount() == sessions + 1 && connection->stream()
                && connection->stream()->isStreaming();
        }));
        // Silence is now noticed only if the new stream is being pinged, so a further session
        // proves that its pinger runs.
        world.service.options.ping = ServiceOptions::Ping::Silent;
        EXPECT_TRUE(CStreamWorld::waitFor([&] { return world.service.sessionCount() == sessions + 2; }))
            << "a silent service given up on the new stream";
    }
}

TEST_F(ConnectionTest, SilentServiceIsGivenUpAfterFourPings)
{
    world.service.options.ping = ServiceOptions::Ping::Silent;
    ASSERT_TRUE(connect());
    ASSERT_TRUE(waitForRecord(mlog::LL_ERROR, L"Сервер не отвечает. В очереди ожидания находиться более 4поптыток"));
    // Four pings stay unanswered, and the service is given up without a fifth being sent.
    EXPECT_EQ(methods(), QStringList({ "zyl.test.ping", "zyl.test.ping", "zyl.test.ping", "zyl.test.ping" }));
    // Giving up is an ordinary failure of the stream: without a login it leads to the 120-second
    // delay and a second session.
    ASSERT_TRUE(waitForRecord(mlog::LL_DEBUG, L"reconect in 120 seccond"));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.sessionCount() == 2; }));
}

// Behind an answer of many megabytes the pings' answers come late: a
// service that keeps sending is not given up on for them.
TEST_F(ConnectionTest, AServiceStillSendingIsNotGivenUpForItsLatePings)
{
    world.service.options.ping = ServiceOptions::Ping::SilentWhileSending;
    ASSERT_TRUE(connect());
    // Eight pings are twice the number after which a silent service is given up, so the limit has
    // surely been passed.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return methods().count(QStringLiteral("zyl.test.ping")) >= 8; }));
    EXPECT_FALSE(logged(mlog::LL_ERROR, L"Сервер не отвечает", seen));
    EXPECT_EQ(world.service.sessionCount(), 1);
}

// However the service ends a stream that was up, the connection notices and
// makes a new one; each stream that comes up is announced.
TEST_F(ConnectionTest, StreamTheServiceEndsIsReplaced)
{
    // The ending is a member function of the service's session, called on whichever session is
    // current in that round.
    struct Case
    {
        char const* name;
        void (NSandbox::CServiceSession::*end)();
    };
    Case const cases[] = {
        { "its end of stream", &NSandbox::CServiceSession::closeStream },
        { "a dropped socket", &NSandbox::CServiceSession::drop },
        { "an error stanza", &NSandbox::CServiceSession::sendStreamError },
    };
    // Watches from before the first connect, so that the number of signals can be compared with
    // the number of sessions.
    QSignalSpy ready(connection.get(), &CZylServerConnection::ready);
    ASSERT_TRUE(connect());
    int sessions = 1;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream must have been announced before it is ended, or the signals would fall behind
        // the count of sessions.
        ASSERT_TRUE(CStreamWorld::waitFor([&] { return ready.size() == sessions; }));
        (world.service.session()->*c.end)();
        ASSERT_TRUE(waitForRecord(mlog::LL_DEBUG, L"reconect in 120 seccond"));
        seen.clear();
        ++sessions;
        ASSERT_TRUE(CStreamWorld::waitFor([&] {
            return world.service.sessionCount() == sessions && connection->stream()
                && connection->stream()->isStreaming();
        }));
    }
    // The stream made in the last round has no next round to check its announcement.
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return ready.size() == sessions; }));
}

TEST_F(ConnectionTest, CloseWhileAuthorisedEndsWithoutReconnecting)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(login(world.service.issueCookie("123456", "fake"), connection).empty());
    // Held here so that its state can still be asked after the connection has closed.
    Ptr<CZylServerStream> const stream = connection->stream();
    connection->close();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return host->closedCount == 1; }));
    EXPECT_TRUE(stream->isClose());
    EXPECT_FALSE(connection->isReconnecting());
    // Longer than the 300 ms after which a connection that has logged in would connect again.
    QTest::qWait(400);
    EXPECT_EQ(world.service.sessionCount(), 1) << "no reconnection after a close for good";
}

TEST_F(ConnectionTest, ConnectWhileUpOrGoingAndCloseWithoutALogin)
{
    bool first = false;
    bool second = false;
    // Two calls while the first attempt is still under way: both callbacks are called, yet the
    // service sees one session.
    connection->connectToServer().add_callback([&] { first = true; });
    connection->connectToServer().add_callback([&] { second = true; });
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return first && second; }));
    EXPECT_EQ(world.service.sessionCount(), 1) << "one attempt for both";
    // On a stream that is up the deferred has succeeded already when it is returned.
    EXPECT_TRUE(connection->connectToServer().is_execute_callback()) << "up already";

    // Lets the stream go without closing the connection for good. The stream object stays in
    // place, so a new connect finds it closed and fails at once.
    connection->disconnectFromServer();
    ASSERT_TRUE(connection->stream());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return connection->stream()->isClose(); }));
    EXPECT_TRUE(connection->connectToServer().is_execute_exception_callback()) << "on its way down";
    EXPECT_THROW(connection->getSetting("x"), sequence::exception) << "a closed stream sends nothing";

    Ptr<CZylServerConnection> const unauthorised = makeConnection();
    bool up = false;
    unauthorised->connectToServer().add_callback([&] { up = true; });
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return up; }));
    // The host is shared with the first connection, so the count is taken just before the close.
    int const closed = host->closedCount;
    unauthorised->close();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return host->closedCount == closed + 1; }))
        << "a connection that never logged in closes too";
}

TEST_F(ConnectionTest, CloseWhileAReconnectionWaitsEndsAtOnce)
{
    // With no connection accepted the first attempt fails, which brings the connection into its
    // wait for the next one.
    world.service.refuseConnections();
    connection->connectToServer();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return connection->isReconnecting(); }));
    connection->close();
    // Checked without waiting: there is no stream to shut down, so close() tells the host before
    // it returns.
    EXPECT_EQ(host->closedCount, 1);
    EXPECT_FALSE(connection->isReconnecting());
}

// A service that never answers the handshake fails the attempt at its
// limit, and the connection tries again as after any failed attempt.
TEST_F(ConnectionTest, AnAttemptTheServiceNeverAnswersFailsAndIsMadeAgain)
{
    // The service takes the connection and then stays quiet, so the socket gives no error and only
    // the time limit can end the attempt.
    world.service.options.onAccept = ServiceOptions::OnAccept::NoHandshake;
    NZylServer::Endpoint endpoint = world.endpoint();
    endpoint.attemptLimit = std::chrono::milliseconds(300);
    // The endpoint with its limit of 300 ms comes from the host, so this connection gets a host of
    // its own.
    Ptr<CConnectionHost> const silentHost = _new_ptr(new CConnectionHost(endpoint));
    Ptr<CZylServerConnection> const silent = _new_ptr(new CZylServerConnection(silentHost))->init(nullptr);
    auto const failed = std::make_shared<bool>(false);
    silent->connectToServer().add_exception_callback([failed](sequence::exception) { *failed = true; });
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return *failed; }));
    // An attempt that never came up is repeated after 30 seconds by the log, although there has
    // been no login; 120 is for a stream that was up.
    ASSERT_TRUE(waitForRecord(mlog::LL_DEBUG, L"reconect in 30 seccond"));
    // The service still does not answer the handshake, so the second attempt is seen by its
    // session alone.
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return world.service.sessionCount() >= 2; })) << "tried again";
    silent->close();
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return silentHost->closedCount == 1; }));
}

} // namespace

namespace {

// A large answer arriving slowly keeps its pongs behind it: while its bytes
// keep coming the service is not silent, and the stream is not given up.
TEST_F(ConnectionTest, AServiceSendingALongAnswerIsNotGivenUpForItsPings)
{
    world.service.options.ping = ServiceOptions::Ping::Silent;
    ASSERT_TRUE(connect());
    // Opens an answer that is never closed, so all that follows is the inside of one unfinished
    // element.
    world.service.session()->send("<response id='999'>");
    // Two drips go out in each ping interval, so they last for twice kMaxWaiting + 1 intervals,
    // well past the point where a silent service is given up.
    int const drips = 4 * (CPinger::kMaxWaiting + 1);
    int sent = 0;
    QTimer drip;
    drip.setInterval(int(timeSeam::scaled(CPinger::kInterval).count() / 2));
    QObject::connect(&drip, &QTimer::timeout, [&] {
        // There may be no session if the stream was given up after all.
        if (sent < drips && world.service.session()) {
            world.service.session()->send(QByteArray(64 * 1024, 'x'));
            ++sent;
        }
    });
    drip.start();
    // Ends as well when a second session appears, so that a failure does not have to wait for
    // drips that no longer go out.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return sent == drips || world.service.sessionCount() > 1; }));
    EXPECT_EQ(sent, drips);
    EXPECT_EQ(world.service.sessionCount(), 1);
    EXPECT_FALSE(logged(mlog::LL_ERROR, L"Сервер не отвечает", seen)) << "given up while its answer came";
    EXPECT_TRUE(connection->stream() && connection->stream()->isStreaming());
}

// A contact list's upload of 32 MB, more than the sockets hold.
json::CTextSource longUpload()
{
    // Each reader gets a counter of its own, so the text starts from its beginning whenever it is
    // read anew.
    return json::CTextSource([] {
        auto const made = std::make_shared<int>(0);
        // 512 pieces of 64 KiB make 32 MiB. The next call returns an empty piece, which marks the
        // end, and the text is never held in memory as a whole.
        return json::CTextSource::Reader([made] { return ++*made > 512 ? QByteArray() : QByteArray(64 * 1024, 'c'); });
    });
}

// A contact list's upload on a slow link: the service reads it a little at
// a time and cannot answer the pings queued behind it, so it sends nothing
// until it has read it. While its bytes keep going out the service is not
// given up, or no upload longer than four pings ever ends. The pings come
// a tenth as often as in the other tests, so that a loaded machine still
// writes between two of them.
TEST_F(ConnectionTest, AServiceStillReadingALongRequestIsNotGivenUpForItsPings)
{
    // Pings that are ten seconds apart unscaled come once a second here, and the drips, which use
    // the same scale, every 500 ms.
    timeSeam::CScopedScale const slower { 0.1 };
    ASSERT_TRUE(connect());
    // Becomes null if the session is destroyed, so the timer and the last lines can tell that it
    // has gone.
    QPointer<NSandbox::CServiceSession> const session = world.service.session();
    // What had been received before the upload, so that later reading can be told from it.
    qint64 const header = session->received().size();
    qint64 const drop = 256 * 1024;
    session->holdReading(true, drop);
    // Sends the long text as a parameter of an ordinary request. The pings made after it stand
    // behind it on the same stream and cannot be answered before it is through.
    auto const upload = watch(connection->new_request(
        QStringLiteral("zyl.test.ping"), QVariantMap { { "ping", 1 }, { "text", QVariant::fromValue(longUpload()) } }));
    int const drips = 4 * (CPinger::kMaxWaiting + 1);
    int sent = 0;
    qint64 read = header;
    QTimer drip;
    drip.setInterval(int(timeSeam::scaled(CPinger::kInterval).count() / 2));
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < drips && world.service.session() == session) {
            // Letting go and holding again lets the service take a little more. The upload is 128
            // times the 256 KiB allowed here, so it outlasts the drips.
            session->holdReading(false);
            session->holdReading(true, drop);
            read = session->received().size();
            ++sent;
        }
    });
    drip.start();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return sent == drips || world.service.sessionCount() > 1; }));
    EXPECT_EQ(sent, drips);
    // Had the upload ended, the pings behind it could have been answered and the test would show
    // nothing about a slow reader.
    EXPECT_FALSE(upload->ended()) << "the upload was still going out";
    EXPECT_GT(read, header) << "the service went on reading";
    EXPECT_EQ(world.service.sessionCount(), 1);
    EXPECT_FALSE(logged(mlog::LL_ERROR, L"Сервер не отвечает", seen)) << "given up while it read the upload";
    if (session)
        session->holdReading(false);
}

// A service that stops reading amid the upload takes nothing once the
// sockets between are full: it is given up as a silent one.
TEST_F(ConnectionTest, AServiceThatStopsReadingALongRequestIsGivenUp)
{
    ASSERT_TRUE(connect());
    // Held without a pause from before the upload and not let go again. Bytes go out until the
    // sockets are full; after that neither side makes progress, and the unanswered pings count
    // against the service.
    world.service.session()->holdReading(true);
    watch(connection->new_request(
        QStringLiteral("zyl.test.ping"), QVariantMap { { "ping", 1 }, { "text", QVariant::fromValue(longUpload()) } }));
    ASSERT_TRUE(waitForRecord(mlog::LL_ERROR, L"Сервер не отвечает"));
    // The second session shows that the connection did more than log the failure: it dropped the
    // blocked stream with its unsent rest and made a new one.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.sessionCount() == 2; }));
}

} // namespace
