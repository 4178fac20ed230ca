// The service stream's transport and states, against the stand-in over
// loopback.
#include "core/zylserver/fakes/stream_world.h"
#include "parserhandler.h"
#include "pendingrequests.h"
#include "streamerrors.h"
#include "support/recording_sink.h"
#include "xmppparser.h"

#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTest>

using namespace NZylServer;
using NSandbox::CZylService;
using NSandbox::ServiceAnswer;
using NSandbox::ServiceOptions;

namespace {

// The exact bytes the client is expected to send when it opens a stream. The tests compare them
// with what the service received, so a change of quoting, spacing or attribute order in the
// client's header has to be repeated here.
QByteArray const kClientHeader = "<?xml version=\"1.0\"?>\n<stream:stream to='127.0.0.1' xmlns='zyl:api' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";

// Tells whether a record of exactly this level starts with the given text. Callers leave off the
// end of a message when it varies or does not matter to the test.
bool hasRecord(std::vector<CRecordingSink::Record> const& a_records, int a_level, std::wstring const& a_start)
{
    for (CRecordingSink::Record const& record : a_records) {
        // Searching backwards from position 0 can match at index 0 alone, which makes rfind a
        // prefix test that does not scan the rest of the message.
        if (record.level == a_level && record.message.rfind(a_start, 0) == 0)
            return true;
    }
    return false;
}

class StreamTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so a failure to prepare the
    // certificates shows up as itself and not as a row of failed handshakes. The records taken and
    // thrown away would otherwise count in a test that looks for its own.
    void SetUp() override
    {
        ASSERT_EQ(NSandbox::CServiceCertificates::shared().error(), QString());
        logRecords().take();
    }

    // GoogleTest builds a new fixture for each test, so the service, the stream and the list of
    // signals start afresh every time.
    CStreamWorld world;
};

TEST_F(StreamTest, SendsTheHeaderAloneUntilTheFirstRequest)
{
    ASSERT_TRUE(world.open());
    EXPECT_TRUE(world.stream->isStreaming());
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "openStream" }));
    // Waits for at least the header's length and then compares everything received, so wrong bytes
    // fail the test and so do extra ones that have come in by then.
    ASSERT_TRUE(
        CStreamWorld::waitFor([&] { return world.service.session()->received().size() >= kClientHeader.size(); }));
    EXPECT_EQ(world.service.session()->received(), kClientHeader);
    EXPECT_EQ(kClientHeader.indexOf('\n'), 21) << "the declaration and its line feed are 22 bytes";
}

// The service is reachable but its certificate does not chain to the authority in the endpoint's
// file. The attempt ends before beginStream, with the same error as a refused connection, and
// leaves the stream closed.
TEST_F(StreamTest, ServiceCertificateFromAnotherAuthorityFailsTheAttempt)
{
    Endpoint endpoint = world.endpoint();
    endpoint.caFile = NSandbox::CServiceCertificates::shared().otherCaFile();
    world.makeStream(endpoint);
    ASSERT_FALSE(world.open());
    ASSERT_TRUE(world.opened->error);
    EXPECT_TRUE(*world.opened->error == connectionToZylServerError);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStreamError" }));
    EXPECT_TRUE(world.stream->isClose());
}

// A file of several certificates trusts its first one only.
TEST_F(StreamTest, OnlyTheFirstCertificateOfTheCaFileIsTrusted)
{
    NSandbox::CServiceCertificates const& certificates = NSandbox::CServiceCertificates::shared();
    struct Case
    {
        QStringList files;
        bool opens;
    };
    // Both files hold the same two certificates and differ in their order alone: with the
    // service's authority first the stream opens, with it second the attempt fails.
    for (Case const& testCase : { Case { { certificates.caFile(), certificates.otherCaFile() }, true },
             Case { { certificates.otherCaFile(), certificates.caFile() }, false } }) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        for (QString const& part : testCase.files) {
            QFile pem(part);
            ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
            file.write(pem.readAll());
        }
        // Closing writes out the buffered bytes before the stream reads the file by its name. The
        // temporary file stays on disk until the object goes out of scope at the end of the
        // iteration, after the attempt.
        file.close();
        // A world of its own per case keeps the outcome of one attempt out of the next.
        CStreamWorld caseWorld;
        Endpoint endpoint = caseWorld.endpoint();
        endpoint.caFile = file.fileName();
        caseWorld.makeStream(endpoint);
        EXPECT_EQ(caseWorld.open(), testCase.opens) << qPrintable(testCase.files.first());
    }
}

// A missing CA file must end in a failed attempt and a warning, not in a connection without
// verification or without TLS.
TEST_F(StreamTest, WithoutItsCaFileTheServiceIsNotTrustedAndPlainTcpIsNeverTried)
{
    Endpoint endpoint = world.endpoint();
    endpoint.caFile = QStringLiteral("/nonexistent/127.0.0.1.cert");
    world.makeStream(endpoint);
    ASSERT_FALSE(world.open());
    EXPECT_TRUE(*world.opened->error == connectionToZylServerError);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStreamError" }));
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    std::wstring const port = std::to_wstring(world.service.port());
    EXPECT_TRUE(hasRecord(records, mlog::LL_INFO, L"[socket] connect ssl 127.0.0.1:" + port));
    // The plain message lacks the word "ssl", so the TLS record matched above cannot match this
    // prefix. The port is left out so that a plain attempt to any port of the host would be
    // caught.
    EXPECT_FALSE(hasRecord(records, mlog::LL_INFO, L"[socket] connect 127.0.0.1:"));
    EXPECT_TRUE(hasRecord(records, mlog::LL_WARN, L"[socket] no CA certificate in"));
}

// Plain TCP has to be chosen on both sides: in the world's constructor for the service and in the
// endpoint for the client. The fixture is not used here, so the test empties the log records
// itself.
TEST(StreamTransportTest, PlainTcpOnlyWhenAskedForAndWithAWarning)
{
    CStreamWorld world(CZylService::Transport::Plain);
    logRecords().take();
    Endpoint endpoint = world.endpoint();
    endpoint.transport = Endpoint::Transport::Plain;
    world.makeStream(endpoint);
    ASSERT_TRUE(world.open());
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    EXPECT_TRUE(
        hasRecord(records, mlog::LL_INFO, L"[socket] connect 127.0.0.1:" + std::to_wstring(world.service.port())));
    EXPECT_TRUE(hasRecord(records, mlog::LL_WARN, L"[socket] plain TCP"));
}

TEST_F(StreamTest, RefusedOrDroppedConnectionFailsTheAttempt)
{
    // One pass has the port refuse the connection, the other has the service accept and drop it.
    // The client must report both alike: one beginStreamError, and a close deferred that has
    // already succeeded although close was not called.
    for (bool const refuse : { true, false }) {
        SCOPED_TRACE(refuse ? "refused" : "dropped after accept");
        CStreamWorld local;
        if (refuse)
            local.service.refuseConnections();
        else
            local.service.options.onAccept = ServiceOptions::OnAccept::Drop;
        ASSERT_FALSE(local.open());
        EXPECT_TRUE(*local.opened->error == connectionToZylServerError);
        EXPECT_EQ(local.signalNames, QStringList({ "beginStreamError" }));
        EXPECT_TRUE(local.stream->closeDefer()->m_success);
    }
}

TEST_F(StreamTest, CloseWithOneRequestPendingWaitsOneMillisecondThenFailsIt)
{
    world.service.options.answers.insert("zyl.test.silent", ServiceAnswer::silence());
    ASSERT_TRUE(world.open());
    auto const pending = watch(world.stream->request("zyl.test.silent", QVariantMap()));
    // The close may start only after the request has reached the service, otherwise the test would
    // not show what happens to a request waiting for its answer.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.requests().size() == 1; }));

    auto const closed = watch(world.stream->close(0));
    EXPECT_TRUE(world.stream->isClosing());
    // Checked before the event loop turns again: with a request pending, close(0) returns with its
    // deferred still open.
    EXPECT_FALSE(closed->ended());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return pending->ended(); }));
    EXPECT_EQ(pending->what(), "clean defer request");
    EXPECT_TRUE(closed->succeeded);
    // The first two names are beginStream and openStream from the opening, so mid(2) leaves what
    // the close itself emitted.
    EXPECT_EQ(world.signalNames.mid(2), QStringList({ "closeStream" }));
}

TEST_F(StreamTest, AnswerDuringTheCloseFinishesItWithoutSignals)
{
    // The delay keeps the answer outstanding when close is called right after the request. Unlike
    // close(0) in the test above, close(-1) here lets the request have its answer: a ping of 4
    // comes back as 5, and the close then succeeds with no closeStream signal.
    world.service.options.answerDelayMs = 30;
    ASSERT_TRUE(world.open());
    auto const pending = watch(world.stream->request("zyl.test.ping", QVariantMap { { "ping", 4 } }));
    auto const closed = watch(world.stream->close(-1));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return pending->ended(); }));
    EXPECT_EQ(pending->value, QVariant(QVariantMap { { "ping_result", 5 } }));
    EXPECT_TRUE(closed->succeeded);
    EXPECT_TRUE(world.stream->isClose());
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "openStream" }));
    EXPECT_TRUE(world.stream->close(0) == world.stream->closeDefer()) << "a closed stream keeps its close deferred";
}

TEST_F(StreamTest, ServiceEndingItsStreamFailsEveryPendingRequestWithoutAnError)
{
    world.service.options.answers.insert("zyl.test.silent", ServiceAnswer::silence());
    ASSERT_TRUE(world.open());
    auto const first = watch(world.stream->request("zyl.test.silent", QVariantMap()));
    auto const second = watch(world.stream->request("zyl.test.silent", QVariantMap()));
    // Both requests must be with the service before it ends the stream, so that two are pending at
    // that moment and a loop that fails just the first would be noticed.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.requests().size() == 2; }));
    world.service.session()->closeStream();
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return first->ended() && second->ended(); }));
    EXPECT_EQ(first->what(), "clean defer request");
    EXPECT_EQ(second->what(), "clean defer request");
    // The pinger tells such a drop from a failed ping by its type.
    EXPECT_TRUE(dynamic_cast<NZylServer::RequestDroppedByStreamEnd const*>(first->error.get()));
    // An orderly end by the service gives closeStream without a streamError before it, unlike the
    // cases of the next test.
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "openStream", "closeStream" }));
    EXPECT_TRUE(world.stream->closeDefer()->m_success);
}

TEST_F(StreamTest, StreamErrorStanzaAndDropCloseWithTheirErrors)
{
    // The program's bound is a hundred million characters.
    constexpr int kTestBound = 1024 * 1024;
    // Lowers the parser's length limit while this object lives, which spans all the cases below,
    // so going past it takes about one megabyte.
    XMPP::Parser::CScopedBound const bound(kTestBound);
    struct Case
    {
        char const* name;
        std::function<void(NSandbox::CServiceSession&)> act;
        // The error expected in the streamError signal. It is held by reference, so it must name
        // an object that outlives the table, as the global factories do.
        notification::CErrorFactory const& error;
    };
    Case const cases[] = {
        { "stream error", [](NSandbox::CServiceSession& a_session) { a_session.sendStreamError(); },
            serverZylStreamError },
        { "drop", [](NSandbox::CServiceSession& a_session) { a_session.drop(); }, socketZylServerError },
        { "garbage", [](NSandbox::CServiceSession& a_session) { a_session.send("<<&&>>"); }, streamZylServerError },
        { "stanza past the limit",
            [](NSandbox::CServiceSession& a_session) {
                // The element is never closed: 1048577 characters of text against a limit of
                // 1048576 must be refused while the stanza is still coming in, not once it is
                // complete.
                a_session.send("<response id='1'>" + QByteArray(kTestBound + 1, 'x'));
            },
            stanzaPastBoundZylServerError },
        // As unreadable on the next attempt as one past the length: the
        // account's next connections wait longer for them too.
        { "stanza past the node bound",
            [](NSandbox::CServiceSession& a_session) {
                // Sibling elements, each closed at once, raise the number of nodes without nesting
                // deeper. The depth case below leaves its elements open, so every one goes a level
                // further down.
                a_session.send("<response id='1'>" + QByteArray("<b/>").repeated(XMPP::ParserHandler::kMaxNodes + 1));
            },
            stanzaPastBoundZylServerError },
        { "stanza past the depth bound",
            [](NSandbox::CServiceSession& a_session) {
                a_session.send("<response id='1'>" + QByteArray("<b>").repeated(XMPP::ParserHandler::kMaxDepth + 1));
            },
            stanzaPastBoundZylServerError },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        CStreamWorld local;
        ASSERT_TRUE(local.open());
        // Stays empty if streamError is never emitted, which is why it is asserted before it is
        // dereferenced.
        std::optional<notification::CError> error;
        QObject::connect(local.stream.get(), &CZylServerStream::streamError,
            [&](notification::CError a_error) { error.emplace(a_error); });
        test.act(*local.service.session());
        ASSERT_TRUE(CStreamWorld::waitFor([&] { return local.stream->isClose(); }));
        ASSERT_TRUE(error);
        EXPECT_TRUE(*error == test.error);
        EXPECT_EQ(local.signalNames.mid(2), QStringList({ "streamError", "closeStream" }));
        // A closed stream throws from request itself and does not hand back a deferred that fails
        // later, so callers have to be ready for the exception.
        EXPECT_THROW(local.stream->request("zyl.test.ping", QVariantMap()), sequence::exception);
    }
}

// The connection succeeds, so beginStream comes first, but the unreadable bytes arrive before a
// header and count as a failed opening. The same kind of input after the opening gives streamError
// and closeStream instead.
TEST_F(StreamTest, GarbageInPlaceOfTheHeaderFailsTheOpening)
{
    world.service.options.onAccept = ServiceOptions::OnAccept::Garbage;
    ASSERT_FALSE(world.open());
    EXPECT_TRUE(*world.opened->error == openZylStreamError);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "beginStreamError" }));
}

TEST_F(StreamTest, SilentServiceLeavesTheStreamOpeningUntilClosed)
{
    world.service.options.onAccept = ServiceOptions::OnAccept::NoHeader;
    world.makeStream();
    world.opened = watch(world.stream->connectToServer());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.stream->isConnected(); }));
    // Turns the event loop for 50 ms, so that an attempt that wrongly ended by itself would have
    // had time to do so.
    QTest::qWait(50);
    EXPECT_FALSE(world.opened->ended());

    world.stream->close(0);
    // Nothing is waited for between the close and this check: close must fail the opening before
    // it returns. NoError and beginStreamCancel mark the end as a cancellation, not a fault.
    ASSERT_TRUE(world.opened->failed);
    EXPECT_TRUE(*world.opened->error == notification::NoError);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "beginStreamCancel" }));
    EXPECT_TRUE(world.stream->closeDefer()->m_success);
}

// A service that takes the connection and then says nothing, in the TLS
// handshake or in place of its header, is given up once the step it is
// silent in has waited the attempt's limit, as a failed socket would be.
// The header's case goes over plain TCP, whose connection the system makes
// without the test's process.
TEST(StreamSilenceTest, ASilentServiceIsGivenUpAfterTheAttemptsLimit)
{
    struct Case
    {
        char const* name;
        CZylService::Transport transport;
        ServiceOptions::OnAccept silence;
        notification::CErrorFactory const* error;
        // The whole list of signals expected. Without a handshake the connection is never made and
        // beginStream is missing; without a header the connection stands and beginStream precedes
        // the error.
        QStringList signalNames;
    };
    Case const cases[] = {
        { "no handshake", CZylService::Transport::Tls, ServiceOptions::OnAccept::NoHandshake,
            &connectionToZylServerError, { "beginStreamError" } },
        { "no header", CZylService::Transport::Plain, ServiceOptions::OnAccept::NoHeader, &openZylStreamError,
            { "beginStream", "beginStreamError" } },
    };
    // The log message checked at the end of the loop spells out this value as "500 ms", so the two
    // have to change together.
    std::chrono::milliseconds const limit(500);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CStreamWorld silent(c.transport);
        silent.service.options.onAccept = c.silence;
        Endpoint endpoint = silent.endpoint();
        endpoint.attemptLimit = limit;
        if (c.transport == CZylService::Transport::Plain)
            endpoint.transport = Endpoint::Transport::Plain;
        silent.makeStream(endpoint);
        // Emptied before every attempt, so that the warning found afterwards belongs to this case
        // and not to the one before.
        logRecords().take();
        QElapsedTimer clock;
        clock.start();
        ASSERT_FALSE(silent.open());
        ASSERT_TRUE(silent.opened->failed) << "the attempt ended";
        // The clock starts before the attempt, so the time measured covers all of it and cannot
        // fall below the limit unless the stream gave up early. There is no upper bound, which
        // spares slow machines.
        EXPECT_GE(clock.elapsed(), limit.count());
        EXPECT_TRUE(*silent.opened->error == *c.error);
        EXPECT_EQ(silent.signalNames, c.signalNames);
        EXPECT_TRUE(silent.stream->closeDefer()->m_success);
        EXPECT_TRUE(
            hasRecord(logRecords().take(), mlog::LL_WARN, L"[socket] the zyl server did not answer within 500 ms"));
    }
}

TEST_F(StreamTest, CloseBeforeOrWhileConnectingCompletesTheCloseAtOnce)
{
    world.makeStream();
    auto const closed = watch(world.stream->close(0));
    EXPECT_TRUE(closed->succeeded);
    EXPECT_TRUE(world.signalNames.isEmpty()) << "a stream that never connected says nothing";

    CStreamWorld connecting;
    connecting.makeStream();
    connecting.opened = watch(connecting.stream->connectToServer());
    // Called in the same turn of the event loop as connectToServer, so the connection is still
    // being made. The close succeeds at once and fails the attempt with NoError; the wait further
    // down gives a late connection time to show itself.
    auto const closing = watch(connecting.stream->close(0));
    EXPECT_TRUE(closing->succeeded);
    ASSERT_TRUE(connecting.opened->failed);
    EXPECT_TRUE(*connecting.opened->error == notification::NoError);
    EXPECT_EQ(connecting.signalNames, QStringList({ "beginStreamCancel" }));
    QTest::qWait(50);
    EXPECT_FALSE(connecting.stream->isConnected()) << "a connection made after the close is ignored";
}

TEST_F(StreamTest, StanzaInTheHeadersChunkIsHandledWithoutMoreBytes)
{
    // The error element travels with the header and nothing follows it, so a stream that parsed
    // the rest of its buffer only when new bytes came would never close. The opening must still be
    // reported before the error.
    world.service.options.stanzaWithHeader = "<stream:error/>";
    ASSERT_TRUE(world.open());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.stream->isClose(); }));
    EXPECT_EQ(world.signalNames, QStringList({ "beginStream", "openStream", "streamError", "closeStream" }));
}

TEST(StreamChunksTest, OutputSplitByteByByteStillOpensAndAnswers)
{
    // Plain TCP, so that every byte is not a TLS record of its own.
    CStreamWorld world(CZylService::Transport::Plain);
    // The service's header and answers arrive in pieces cut at every byte, so the parser has to
    // keep its state between reads, in the middle of tags and attribute values too.
    world.service.options.splitOutput = true;
    Endpoint endpoint = world.endpoint();
    endpoint.transport = Endpoint::Transport::Plain;
    world.makeStream(endpoint);
    ASSERT_TRUE(world.open());
    auto const answered = watch(world.stream->request("zyl.test.ping", QVariantMap { { "ping", 1 } }));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return answered->ended(); }));
    EXPECT_EQ(answered->value, QVariant(QVariantMap { { "ping_result", 2 } }));
}

} // namespace

namespace {

TEST_F(StreamTest, UnresolvableProxyEndsTheAttemptAndTheClose)
{
    // The application proxy is global to the process. It is put back right after the attempt and
    // before the first assertion, since a failed ASSERT returns from the test and would leave the
    // proxy set for the tests that follow. Names under .invalid are reserved and do not resolve.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "proxy.invalid", 1080));
    world.makeStream();
    world.opened = watch(world.stream->connectToServer());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // No wait comes before this check: the attempt has already failed by the time connectToServer
    // returns.
    ASSERT_TRUE(world.opened->failed);
    EXPECT_TRUE(*world.opened->error == connectionToZylServerError);
    EXPECT_TRUE(world.stream->closeDefer()->m_success);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStreamError" }));
    // Compares the full list of error records, so a second error message fails the test as well as
    // a missing one.
    EXPECT_EQ(
        logRecords().take(mlog::LL_ERROR), std::vector<std::wstring>({ L"proxy servers not found for zyl server" }));
}

// Between a deferred's success and the step it posts, a failure or a close
// ends the attempt once; the posted step then finds the stream closed.
TEST_F(StreamTest, CloseBeforeAPostedStepEndsTheAttemptOnce)
{
    world.makeStream();
    world.opened = watch(world.stream->connectToServer());
    // Runs the slot directly, before the event loop can deliver the step it posts, which puts the
    // close exactly between the two. The slot is found by its name at run time; invokeMethod
    // returns false if it is renamed, and the assertion reports that.
    ASSERT_TRUE(QMetaObject::invokeMethod(world.stream.get(), "socket_connected", Qt::DirectConnection));
    world.stream->close(0);
    ASSERT_TRUE(world.opened->failed);
    EXPECT_TRUE(*world.opened->error == connectionToZylServerError);
    // Lets the posted step run. It must find the stream closed and add neither a signal nor a
    // connection.
    QTest::qWait(20);
    EXPECT_EQ(world.signalNames, QStringList({ "beginStreamError" }));
    EXPECT_FALSE(world.stream->isConnected());

    CStreamWorld opening;
    opening.service.options.onAccept = ServiceOptions::OnAccept::NoHeader;
    opening.makeStream();
    opening.opened = watch(opening.stream->connectToServer());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return opening.service.session() && opening.stream->isConnected(); }));
    // Finds the socket through Qt's object tree, so it works as long as the socket is a descendant
    // of the stream.
    auto* const socket = opening.stream->findChild<QSslSocket*>();
    ASSERT_TRUE(socket);
    opening.service.session()->send("<?xml version='1.0'?><stream:stream xmlns='zyl:api' "
                                    "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
    // Blocks on this socket for at most 5000 ms without running the event loop, so that a step
    // posted on reading the header is still queued when close is called.
    ASSERT_TRUE(socket->waitForReadyRead(5000));
    ASSERT_TRUE(QMetaObject::invokeMethod(opening.stream.get(), "socket_read", Qt::DirectConnection));
    opening.stream->close(0);
    ASSERT_TRUE(opening.opened->failed);
    EXPECT_TRUE(*opening.opened->error == openZylStreamError);
    QTest::qWait(20);
    EXPECT_FALSE(opening.stream->isStreaming());
    // A complete header was read, yet openStream must not appear: the close came before the posted
    // step that would have reported the opening.
    EXPECT_EQ(opening.signalNames, QStringList({ "beginStream", "beginStreamError" }));
}

} // namespace
