#include "fakes/signon_fixture.h"
#include "mrimwire.h"
#include "support/event_wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <limits>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;
using NSandbox::NMrim::CMrimLoginServer;
using NSandbox::NMrim::lps;
using NSandbox::NMrim::ul;
using NSandbox::NMrim::WirePacket;

namespace {

// Gives the commands as bare hexadecimal text in their order of arrival, 0x1001 becoming "1001",
// so that a failed comparison prints the sequence readably.
QStringList commandsOf(QList<WirePacket> const& a_packets)
{
    QStringList commands;
    for (WirePacket const& packet : a_packets)
        commands << QString::number(packet.msg, 16);
    return commands;
}

TEST_F(MrimSignOnTest, SignsOnAtTheAddressTheLoginServerNames)
{
    MrimSession& ann = session(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    ann.connection->setStatus(ContactStatus::Online, 7);
    // No event loop has run since setStatus(), so the first state change must have been reported
    // from within that call.
    ASSERT_FALSE(ann.account.calls.isEmpty());
    EXPECT_EQ("onStateChanged(2, 1)", ann.heard().first());
    ASSERT_TRUE(eventWait::until([&] { return ann.heardState(csConnected); })) << ann.heard().join(' ').toStdString();
    // Only the first three calls are compared, since contacts and other news may follow them.
    EXPECT_EQ((QStringList { "onStateChanged(2, 1)", "onStateChanged(5, 1)", "onStatusChanged(7, 7)" }),
        ann.heard().mid(0, 3));
    EXPECT_EQ(1, m_login.connectionCount());

    QList<WirePacket> const sent = m_standIn.received(0);
    ASSERT_EQ((QStringList { "1001", "1038" }), commandsOf(sent).mid(0, 2));
    // The first packet is a header alone; the login follows as the second.
    EXPECT_EQ(0u, sent.at(0).dlen);
    QByteArray const login = sent.at(1).body;
    QByteArray const head = lps(QByteArray("ann@mail.ru")) + lps(QByteArray("annsecret")) + ul(1);
    EXPECT_EQ(head.toHex(), login.left(head.size()).toHex());
    // Each empty text is four zero bytes of length and nothing more, which gives the 12 zero
    // bytes; the four FF bytes that follow belong to the next field.
    EXPECT_EQ(QByteArray(12, '\0') + QByteArray(4, '\xFF'), login.mid(head.size(), 16)) << "three empty texts";
    QByteArray const client = lps(QByteArray("client=\"magent\" version=\"5.1\" build=\"2214\")"))
        + lps(QByteArray("ru")) + lps(QByteArray("MRA 5.1 (Build 2214);"));
    EXPECT_EQ(client, login.mid(head.size() + 16, client.size()));
    // The rest is taken up to the end of the body, so a surplus byte fails as surely as a wrong
    // one. The final 22 zero bytes are preceded by their count.
    EXPECT_EQ(QByteArray::fromHex("A6080000 19010000 DA000000 FFFFFF7F 00000000 01000000 03000000 00000000 00000000")
            + ul(22) + QByteArray(22, '\0'),
        login.mid(head.size() + 16 + client.size()));
}

// The period is the server's shortest, a second, rather than a shortened
// 30 s: the sign-on's own deadlines run at their length.
TEST_F(MrimSignOnTest, PingsFollowTheFirstPeriodTheServerNames)
{
    // Set before the sign-on, in the course of which the client learns the period.
    m_standIn.world().pingPeriod = 1;
    MrimSession& ann = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    QElapsedTimer clock;
    clock.start();
    QList<qint64> pings;
    QObject::connect(&m_standIn, &NSandbox::NMrim::CMrimStandIn::packetReceived, [&](int, quint32 a_msg) {
        if (a_msg == 0x1006)
            pings << clock.elapsed();
    });
    // The later period is pushed only after a ping has shown the first one to be running. Four
    // more pings must then come, which at 60 s apart would take four minutes.
    ASSERT_TRUE(eventWait::until([&] { return pings.size() == 1; }));
    m_standIn.push(0x1014, ul(60));
    ASSERT_TRUE(eventWait::until([&] { return pings.size() == 5; }));

    int const period = 1000;
    // One late arrival on a loaded machine shortens the next gap, so the
    // lower bound holds for the mean gap, not for each one.
    EXPECT_GE((pings.last() - pings.first()) / (pings.size() - 1), period * 9 / 10);
    qint64 shortest = std::numeric_limits<qint64>::max();
    for (int index = 1; index < pings.size(); ++index)
        shortest = qMin(shortest, pings.at(index) - pings.at(index - 1));
    // Lateness can lengthen a gap, so the upper bound of 1800 ms is asked of the shortest one
    // alone.
    EXPECT_LT(shortest, period * 18 / 10) << "a later period of 60 s does not replace the first";
    for (WirePacket const& packet : m_standIn.received(0)) {
        if (packet.msg == 0x1006) {
            EXPECT_EQ(0u, packet.dlen);
        }
    }
    // What is heard here starts after signedOn() has returned: neither a ping nor the pushed
    // period may reach the account.
    EXPECT_TRUE(ann.heard().isEmpty()) << ann.heard().join(' ').toStdString();
}

// How a sign-on that cannot succeed ends: one report, whatever follows.
struct FailedSignOn
{
    // Serves as the suffix of the test's name as well, so it has to be unique and made of letters
    // and digits.
    char const* name;
    char const* password;
    CMrimLoginServer::Fault fault;
    QByteArray rejectReason;
    // The second argument of the one onError that is expected; the first repeats the cookie given
    // to setStatus().
    int code;
    bool reachesLoginServer;
    // Whether the client gets as far as sending both its hello and its login there.
    bool reachesServer;
};

class MrimFailedSignOnTest : public MrimSignOnTest, public testing::WithParamInterface<FailedSignOn>
{
};

TEST_P(MrimFailedSignOnTest, IsReportedOnce)
{
    FailedSignOn const& scene = GetParam();
    m_login.setFault(scene.fault);
    if (!scene.rejectReason.isEmpty())
        m_standIn.setRejectReason(scene.rejectReason);
    MrimSession& ann = session(QStringLiteral("ann@mail.ru"), QString::fromLatin1(scene.password));
    // The silent login server is given up at a deadline this scene waits for.
    if (scene.fault == CMrimLoginServer::Fault::Silent)
        shortenIntervals();
    ann.connection->setStatus(ContactStatus::Online, 3);
    ASSERT_TRUE(eventWait::until([&] { return ann.heardState(csDisconnected); }));
    // Back to full length before the second sign-on below, which would otherwise run against the
    // shortened deadlines.
    setTimeScale(1);
    // Time for a second report, were one to come.
    QTest::qWait(200);
    // The error comes before the status and the state fall back. Comparing the full list after the
    // extra 200 ms is what proves that nothing is reported twice.
    EXPECT_EQ((QStringList { "onStateChanged(2, 1)", QStringLiteral("onError(3, %1)").arg(scene.code),
                  "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }),
        ann.heard());
    // Without a password the sign-on ends before the login server is contacted at all, so the
    // count must then differ from 1.
    EXPECT_EQ(scene.reachesLoginServer, m_login.connectionCount() == 1);
    QStringList const reached = scene.reachesServer ? QStringList { "1001", "1038" } : QStringList();
    EXPECT_EQ(reached, commandsOf(m_standIn.received(0)));
    EXPECT_EQ(nullptr, ann.connection->socket());

    // The connection can sign on again afterwards.
    m_login.setFault(CMrimLoginServer::Fault::None);
    m_standIn.setRejectReason("Invalid login");
    // Replaced in the account, not in the connection, so the second sign-on must ask the account
    // for the password afresh. The list of calls need not be cleared: the failed attempt left no
    // connected state in it.
    ann.account.accountPassword = QStringLiteral("annsecret");
    ann.connection->setStatus(ContactStatus::Online, 4);
    EXPECT_TRUE(eventWait::until([&] { return ann.heardState(csConnected); })) << ann.heard().join(' ').toStdString();
}

// Three kinds of end are told apart by code: 1 when the credentials are refused or the password is
// empty, 16 when the server gives another reason, and 12 when the login server yields no usable
// address, whichever way it fails.
INSTANTIATE_TEST_SUITE_P(Scenes, MrimFailedSignOnTest,
    testing::Values(FailedSignOn { "WrongPassword", "wrong", CMrimLoginServer::Fault::None, {}, 1, true, true },
        FailedSignOn { "OtherReason", "wrong", CMrimLoginServer::Fault::None, "Service unavailable", 16, true, true },
        FailedSignOn { "NoText", "annsecret", CMrimLoginServer::Fault::CloseWithoutText, {}, 12, true, false },
        FailedSignOn { "NoPassword", "", CMrimLoginServer::Fault::None, {}, 1, false, false },
        FailedSignOn { "Silent", "annsecret", CMrimLoginServer::Fault::Silent, {}, 12, true, false },
        FailedSignOn { "ClosedPort", "annsecret", CMrimLoginServer::Fault::ClosedPort, {}, 12, true, false },
        FailedSignOn { "NotAnAddress", "annsecret", CMrimLoginServer::Fault::NotAnAddress, {}, 12, true, false }),
    [](testing::TestParamInfo<FailedSignOn> const& a_info) { return a_info.param.name; });

TEST_F(MrimSignOnTest, AnAddressFollowedByALineBreakStillSignsOn)
{
    m_login.setFault(CMrimLoginServer::Fault::TrailingLineBreak);
    signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    // value() gives an empty text when nothing was received, so the test fails by comparison and
    // not by reading past the list.
    EXPECT_EQ("1001", commandsOf(m_standIn.received(0)).value(0));
}

TEST_F(MrimSignOnTest, ASecondSignOnElsewhereEndsTheFirstWithAConflict)
{
    MrimSession& first = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    MrimSession& second = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    ASSERT_TRUE(eventWait::until([&] { return first.heardState(csDisconnected); }));
    // The cookie is 0 because the loss belongs to no request; a sign-on that fails repeats the
    // cookie it was started with.
    EXPECT_EQ((QStringList { "onError(0, 13)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), first.heard());
    EXPECT_TRUE(second.heard().isEmpty()) << second.heard().join(' ').toStdString();
}

TEST_F(MrimSignOnTest, ALogoutForAnotherReasonEndsWithoutAnError)
{
    MrimSession& ann = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    // The logout has to come before the connections close: it announces the close, which without
    // it would be reported as an error, as the restart test shows with code 17. The information
    // packet between them checks that one more packet after the logout does no harm.
    m_standIn.push(0x1013, ul(0x01));
    m_standIn.push(0x1015, lps(QByteArray("key")) + lps(QByteArray("value")));
    m_standIn.closeConnections();
    ASSERT_TRUE(eventWait::until([&] { return ann.heardState(csDisconnected); }));
    EXPECT_EQ((QStringList { "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), ann.heard());
}

// The own information as a real server sends it: its pairs, then one more
// text that has no value.
constexpr char kRealUserInfo[]
    = "0d0000004d52494d2e4e49434b4e414d450600000042006f0062000e0000004d455353414745532e544f54"
      "414c0200000030000f0000004d455353414745532e554e524541440200000030000f000000636c69656e"
      "742e656e64706f696e741e0000003100320037002e0030002e0030002e0031003a003400330032003400"
      "3600110000006d6963626c6f672e7374617475732e6964020000003000130000006d6963626c6f672e73"
      "74617475732e74696d65020000003000130000006d6963626c6f672e7374617475732e74657874000000"
      "0000000000";

TEST_F(MrimSignOnTest, TheOwnInformationWithATrailingFieldKeepsTheSessionOn)
{
    m_standIn.setUserInfoTrailingField(true);
    MrimSession& ann = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    m_standIn.push(0x1015, QByteArray::fromHex(kRealUserInfo));
    // Sent behind the information on the same connection, so its arrival proves that the reader
    // came out of the odd body in step with the next packet.
    m_standIn.injectMessage(QStringLiteral("bob@mail.ru"), QStringLiteral("ann@mail.ru"), QStringLiteral("after"));
    ASSERT_TRUE(eventWait::until([&] {
        return std::any_of(ann.account.calls.cbegin(), ann.account.calls.cend(),
            [](AccountCall const& a_call) { return a_call.name == "onMessageReceived"; });
    }));
    // Other calls may well be heard, so only changes of state or status and errors are picked out,
    // and none may be there.
    EXPECT_EQ(
        QStringList(), ann.heard().filter(QRegularExpression(QStringLiteral("^on(State|Status)Changed|^onError"))));
    EXPECT_NE(nullptr, ann.connection->socket());
}

TEST_F(MrimSignOnTest, AServerThatSaysNothingEndsTheSignOn)
{
    m_standIn.setSilent(true);
    MrimSession& ann = session(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    // The login server's exchange comes before the server's silence.
    shortenIntervals(kMeasuredAfterStepsScale);
    ann.connection->setStatus(ContactStatus::Online, 3);
    // The wait for the silent server's answer ends it; this bound is for a hang only.
    ASSERT_TRUE(eventWait::until([&] { return ann.heardState(csDisconnected); }));
    // The code is 12, as for a login server that gives no address.
    EXPECT_EQ(
        (QStringList { "onStateChanged(2, 1)", "onError(3, 12)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }),
        ann.heard());
    // The connection does not try again by itself; a further attempt needs another setStatus().
    EXPECT_EQ(1, m_standIn.connectionCount());
    EXPECT_EQ(nullptr, ann.connection->socket());
}

// The account goes on as the status keeper does: 8 s after each end
// without a session it asks for online again. A server that restarts takes
// connections before it can answer a login; the account must not wait the
// minute that a connection may take before it tries again.
TEST_F(MrimSignOnTest, AnAccountComesBackSoonAfterItsServerRestarts)
{
    MrimSession& ann = signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"));
    // The waits run long enough that the 50 s between the answer's wait and
    // the connection's minute stay far beyond what a busy machine adds.
    setTimeScale(0.2);
    quint64 cookie = 1;
    int ends = 0;
    // Stands in for the keeper: the hook runs after each recorded call and lets everything pass
    // but a fall to the disconnected state.
    ann.account.afterCall = [&](AccountCall const& a_call) {
        if (a_call.name != QLatin1String("onStateChanged") || ann.connection->state() != csDisconnected)
            return;
        ++ends;
        // At scale 0.2 the 8 s become 1.6 s. The connection is the timer's context, so a shot
        // still pending when it is destroyed is dropped.
        QTimer::singleShot(
            scaledInterval(8000), ann.connection, [&] { ann.connection->setStatus(ContactStatus::Online, ++cookie); });
    };
    // Noted before stop(), so that the server can come back at the address the client will be sent
    // to.
    quint16 const port = m_standIn.port();
    m_standIn.stop();
    // The first end is the loss of the session, the second an attempt that failed while the server
    // was down.
    ASSERT_TRUE(eventWait::until([&] { return ends >= 2; })) << ann.heard().join(' ').toStdString();
    // Attempts that fail carry their own cookies, counted up from 2, so a cookie of 0 marks the
    // loss of the session, reported once.
    EXPECT_EQ(QStringList { "onError(0, 17)" }, ann.heard().filter(QStringLiteral("onError(0"))) << "the loss";
    // Set before the server listens, since a retry may connect as soon as it does, and the first
    // login must be the one left unanswered.
    m_standIn.setLoginsUnanswered(1);
    ASSERT_TRUE(m_standIn.listen(port));
    // Starts the record anew, so that the connected state awaited below can only be one reached
    // after the restart.
    ann.account.calls.clear();
    QElapsedTimer back;
    back.start();
    ASSERT_TRUE(eventWait::until([&] { return ann.heardState(csConnected); })) << ann.heard().join(' ').toStdString();
    EXPECT_LT(back.elapsed(), scaledInterval(60000)) << "the unanswered login ended before the connection's minute";
}

} // namespace
