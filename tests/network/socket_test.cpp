#include "network/fakes/scriptedbyteserver.h"
#include "support/event_wait.h"

#include <zyl/network/parser.h>
#include <zyl/network/timescale.h>
#include <zyl/network/ximsocket.h>

#include <QAuthenticator>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;

// A top reader that never takes a byte: these tests are about connecting.
class CIdleReader : public CParser
{
public:
    explicit CIdleReader(XPacket<CIdleReader>*) { }
};

// Answers proxy look-ups itself, from the event loop or, when it holds
// them, only when the test says, and records them.
class CProbeSocket : public XIMSocket<CIdleReader>
{
public:
    QStringList lookUps;
    QList<QHostAddress> answer = { QHostAddress(QHostAddress::LocalHost) };
    bool holdsAnswers = false;

    void answerNow() { onProxyHostFound(answer); }

protected:
    void lookUpProxyHost(QString const& a_host) override
    {
        lookUps << a_host;
        if (!holdsAnswers)
            QTimer::singleShot(0, this, [this] { answerNow(); });
    }
};

// A top reader for which no byte makes a frame.
class CBrokenReader : public CParser
{
public:
    explicit CBrokenReader(XPacket<CBrokenReader>*) { }
    qint64 parse(QIODevice*) override { throw CInvalidImplementationException(); }
};

constexpr int kWaitMs = 5000;
// The connect timeout under the tests' time scale.
constexpr double kTimeScale = 0.001;

class SocketTest : public testing::Test
{
protected:
    void SetUp() override { setTimeScale(kTimeScale); }
    void TearDown() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        setTimeScale(1.0);
    }

    // A proxy at the silent server: it accepts the connection and never answers.
    QNetworkProxy silentProxy(QString const& a_host) const
    {
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, a_host, m_silent.port());
    }

    CScriptedByteServer m_silent;
    CProbeSocket m_socket;
};

TEST_F(SocketTest, AddressThatIsNotHostAndPortConnectsNothing)
{
    CScriptedByteServer server;
    QString const host = QStringLiteral("127.0.0.1");
    QString const port = QString::number(server.port());
    for (QString const& address :
        { host + ":" + port + ":1", host + ":x" + port, host, host + ":", host + ":70000", host + ":-1" }) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_FALSE(m_socket.connectToHost(address, false));
        EXPECT_EQ(QAbstractSocket::UnconnectedState, m_socket.state());
    }
    QTest::qWait(20);
    EXPECT_FALSE(server.hasClient());
    EXPECT_TRUE(m_socket.lookUps.isEmpty());
}

TEST_F(SocketTest, WithoutProxyConnectsDirectlyWithoutLookUp)
{
    CScriptedByteServer server;
    QSignalSpy changes(&m_socket, &CIMSocket::stateChanged);

    ASSERT_TRUE(m_socket.connectToHost(server.address(), false));

    EXPECT_TRUE(eventWait::until([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(eventWait::until([&] { return server.hasClient(); }));
    EXPECT_TRUE(m_socket.lookUps.isEmpty());
    EXPECT_GE(changes.count(), 2);
}

TEST_F(SocketTest, ProxySetOnTheSocketIsKeptAndLookedUp)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("application.proxy"), 3128));
    m_socket.setProxy(silentProxy(QStringLiteral("account.proxy")));

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));

    EXPECT_EQ(QStringList { "account.proxy" }, m_socket.lookUps);
    EXPECT_TRUE(eventWait::until([&] { return m_silent.hasClient(); }));
    EXPECT_EQ(QNetworkProxy::Socks5Proxy, m_socket.proxy().type());
    EXPECT_EQ(QStringLiteral("127.0.0.1"), m_socket.proxy().hostName());
    EXPECT_EQ(m_silent.port(), m_socket.proxy().port());
}

TEST_F(SocketTest, SocketWithoutProxyTakesTheApplicationProxy)
{
    QNetworkProxy::setApplicationProxy(silentProxy(QStringLiteral("application.proxy")));

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));

    EXPECT_EQ(QStringList { "application.proxy" }, m_socket.lookUps);
    EXPECT_TRUE(eventWait::until([&] { return m_silent.hasClient(); }));
    EXPECT_EQ(QStringLiteral("127.0.0.1"), m_socket.proxy().hostName());
}

// The owner hears the failure as it hears a connect that failed: an error
// and the unconnected state.
TEST_F(SocketTest, ProxyHostThatDoesNotResolveFailsTheAttempt)
{
    m_socket.setProxy(silentProxy(QStringLiteral("nowhere.proxy")));
    m_socket.answer.clear();
    QSignalSpy errors(&m_socket, &QAbstractSocket::errorOccurred);
    QSignalSpy changes(&m_socket, &CIMSocket::stateChanged);

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));

    ASSERT_TRUE(errors.wait(kWaitMs));
    EXPECT_EQ(QAbstractSocket::ProxyNotFoundError, errors.first().first().value<QAbstractSocket::SocketError>());
    EXPECT_EQ(1, changes.count());
    EXPECT_EQ(QAbstractSocket::UnconnectedState, m_socket.state());
    QTest::qWait(20);
    EXPECT_FALSE(m_silent.hasClient());
    EXPECT_EQ(1, errors.count());
}

// The caller goes on while the proxy's name resolves: the window does not
// freeze on a slow name server. The look-up is the system's own, on Qt's
// look-up threads, so the attempt keeps its real time: scaled, it would
// end the look-up after 60 ms on a busy machine.
TEST_F(SocketTest, TheProxyHostIsResolvedWhileTheCallerGoesOn)
{
    setTimeScale(1.0);
    XIMSocket<CIdleReader> socket;
    socket.setProxy(silentProxy(QStringLiteral("localhost")));

    ASSERT_TRUE(socket.connectToHost(QStringLiteral("server.example:5190"), false));

    EXPECT_EQ(QStringLiteral("localhost"), socket.proxy().hostName());
    EXPECT_EQ(QAbstractSocket::UnconnectedState, socket.state());
    EXPECT_TRUE(eventWait::until([&] { return QHostAddress(socket.proxy().hostName()).isLoopback(); }));
}

// A look-up that never answers ends with the attempt's time; one the owner
// gave up leads to no connection when its answer comes after all.
TEST_F(SocketTest, ALookUpThatNeverAnswersEndsAtTheConnectTimeoutAndAnAbortedOneConnectsNothing)
{
    m_socket.setProxy(silentProxy(QStringLiteral("account.proxy")));
    m_socket.holdsAnswers = true;
    QSignalSpy errors(&m_socket, &QAbstractSocket::errorOccurred);
    QSignalSpy changes(&m_socket, &CIMSocket::stateChanged);

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));
    ASSERT_TRUE(errors.wait(kWaitMs));
    EXPECT_EQ(QAbstractSocket::SocketTimeoutError, errors.first().first().value<QAbstractSocket::SocketError>());
    EXPECT_EQ(1, changes.count());
    m_socket.answerNow();

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));
    m_socket.abort();
    m_socket.answerNow();
    QTest::qWait(20);
    EXPECT_EQ(QAbstractSocket::UnconnectedState, m_socket.state());
    EXPECT_FALSE(m_silent.hasClient());
    EXPECT_EQ(1, errors.count());
    EXPECT_EQ(QStringList({ "account.proxy", "account.proxy" }), m_socket.lookUps);
}

TEST_F(SocketTest, AttemptStillPendingAtTheConnectTimeoutIsAborted)
{
    m_socket.setProxy(silentProxy(QStringLiteral("account.proxy")));
    QSignalSpy errors(&m_socket, &QAbstractSocket::errorOccurred);
    m_socket.startPing(1000000);
    QSignalSpy pings(&m_socket, &CIMSocket::sendPing);

    ASSERT_TRUE(m_socket.connectToHost(QStringLiteral("server.example:5190"), false));

    EXPECT_TRUE(eventWait::until([&] { return errors.count() > 0; }));
    EXPECT_EQ(QAbstractSocket::UnconnectedState, m_socket.state());
    EXPECT_TRUE(m_silent.hasClient());
    EXPECT_EQ(QAbstractSocket::SocketTimeoutError, m_socket.error());
    ASSERT_EQ(1, errors.count());
    EXPECT_EQ(QAbstractSocket::SocketTimeoutError, errors.first().first().value<QAbstractSocket::SocketError>());
    // The drop stopped the ping timer.
    m_socket.startPing(10000);
    EXPECT_TRUE(pings.wait(kWaitMs));
}

TEST_F(SocketTest, PingRepeatsUntilStopped)
{
    QSignalSpy pings(&m_socket, &CIMSocket::sendPing);
    m_socket.startPing(10000);
    m_socket.startPing(1000000);

    EXPECT_TRUE(eventWait::until([&] { return pings.count() >= 2; }));
    m_socket.stopPing();
    m_socket.stopPing();
    int const stoppedAt = pings.count();
    QTest::qWait(50);
    EXPECT_EQ(stoppedAt, pings.count());
}

TEST_F(SocketTest, ProxyCredentialsAreGivenWhenTheProxyHasThem)
{
    QSignalSpy missing(&m_socket, &CIMSocket::proxyAuthrequired);
    QNetworkProxy proxy = silentProxy(QStringLiteral("account.proxy"));
    proxy.setUser(QStringLiteral("user"));
    proxy.setPassword(QStringLiteral("secret"));
    QAuthenticator authenticator;

    m_socket.onProxyAuthenticationRequired(proxy, &authenticator);
    EXPECT_EQ(QStringLiteral("user"), authenticator.user());
    EXPECT_EQ(QStringLiteral("secret"), authenticator.password());
    EXPECT_EQ(0, missing.count());

    proxy.setPassword(QString());
    QAuthenticator unanswered;
    m_socket.onProxyAuthenticationRequired(proxy, &unanswered);
    EXPECT_TRUE(unanswered.user().isEmpty());
    EXPECT_EQ(1, missing.count());
}

// A stream out of frame is dropped at once, with an error the owner sees,
// rather than left open and waiting for a sign-on that cannot go on.
TEST(SocketFaultTest, FatalProtocolFaultDropsTheConnectionWithAnError)
{
    CScriptedByteServer junk({ { 0, QByteArrayLiteral("\x2a\x02junk that is no frame") } });
    XIMSocket<CBrokenReader> socket;
    QSignalSpy errors(&socket, &QAbstractSocket::errorOccurred);
    ASSERT_TRUE(socket.connectToHost(junk.address(), false));

    EXPECT_TRUE(eventWait::until([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(junk.hasClient());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().first().value<QAbstractSocket::SocketError>(), QAbstractSocket::UnknownSocketError);
}

} // namespace
