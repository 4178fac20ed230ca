#include "network/fakes/refusingport.h"
#include "oscar/fakes/oscarsession.h"

#include "aolprotocol.h"
#include "support/qt_printers.h"

#include <zyl/network/timescale.h>

#include <QCoreApplication>
#include <QRegExp>

#include <gtest/gtest.h>

#include <functional>

using namespace NZylNetwork;
using namespace NZylNetwork::NErrors;
using sandbox::oscar::Fault;
using sandbox::oscar::ListItem;
using sandbox::oscar::Snac;
using sandbox::oscar::Tlvs;
using sandbox::oscar::Trigger;
using sandbox::oscar::User;

namespace {

class SignOnSessionTest : public OscarSessionTest
{
protected:
    SignOnSessionTest() { pointAt(QStringLiteral("127.0.0.1"), m_login.port()); }

    void pointAt(QString const& a_host, quint16 a_port)
    {
        m_account.settingValues.insert(QStringLiteral("server"), a_host);
        m_account.settingValues.insert(QStringLiteral("port"), a_port);
    }

    // Sets the status and waits for the account to hear of the sign-on's end.
    bool goOnline(ContactStatus a_status = ContactStatus::Online, quint64 a_cookie = 1)
    {
        m_account.connection->setStatus(a_status, a_cookie);
        return waitFor([&] { return m_account.connection->state() != csConnecting; });
    }

    // The TLVs of the last 01/1E the BOS server received.
    Tlvs lastStatus() const
    {
        QList<Snac> const generic = m_bos.receivedSnacs(0x0001);
        for (int at = generic.size() - 1; at >= 0; --at) {
            if (generic.at(at).subtype == 0x001E)
                return sandbox::oscar::readTlvs(generic.at(at).body);
        }
        return {};
    }

    int statusSnacs() const
    {
        int count = 0;
        for (Snac const& snac : m_bos.receivedSnacs(0x0001))
            count += snac.subtype == 0x001E;
        return count;
    }

    static QByteArray hex(char const* a_hex) { return QByteArray::fromHex(a_hex); }
};

TEST_F(SignOnSessionTest, SigningOnRunsTheHandshakeAndEndsReady)
{
    ASSERT_TRUE(goOnline());

    QStringList const texts = m_account.texts();
    int const loading = texts.indexOf(QStringLiteral("onStateChanged(2, 1)"));
    int const loaded = texts.indexOf(QStringLiteral("onContactListLoaded()"));
    int const ready = texts.indexOf(QRegExp(QStringLiteral("onStateChanged\\(5, \\d+\\)")));
    int const status = texts.indexOf(QStringLiteral("onStatusChanged(1, 7)"));
    EXPECT_TRUE(loading >= 0 && loading < loaded && loaded < ready && ready < status) << texts.join(' ').toStdString();

    ASSERT_EQ(1, m_login.issuedCookies().size());
    QList<sandbox::oscar::ReceivedFrame> const frames = m_bos.received();
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(1, frames.first().channel);
    EXPECT_EQ(m_login.issuedCookies().first(), sandbox::oscar::readTlvs(frames.first().body.mid(4)).value(0x0006));
    QList<Snac> const generic = m_bos.receivedSnacs(0x0001);
    auto const find = [&](quint16 a_subtype) {
        for (Snac const& snac : generic) {
            if (snac.subtype == a_subtype)
                return snac;
        }
        return Snac();
    };
    EXPECT_EQ(44, find(0x0017).body.size());
    EXPECT_EQ(hex("00010002000300040005"), find(0x0008).body);
    EXPECT_EQ(0x0002, frames.last().snac.subtype);
    EXPECT_EQ(0x0001, frames.last().snac.family);
    EXPECT_EQ(88, frames.last().snac.body.size());
    EXPECT_TRUE(m_world.user(QStringLiteral("100001"))->online);
}

TEST_F(SignOnSessionTest, TheInitialStatusCarriesThePlannedExtendedStatus)
{
    ASSERT_TRUE(goOnline(ContactStatus::Away));
    Tlvs const plain = lastStatus();
    EXPECT_EQ(hex("00001001"), plain.value(0x0006));
    EXPECT_EQ(hex("1001"), plain.value(0x0008));
    EXPECT_EQ(hex("0000"), plain.value(0x001F));
    EXPECT_EQ(37, plain.value(0x000C).size());
    EXPECT_FALSE(plain.contains(0x001D));

    m_account.connection->setStatus(ContactStatus::Offline, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(2)")); }));
    m_account.extendedIcon = 35;
    m_account.extendedHeader = QStringLiteral("Hi");
    ASSERT_TRUE(goOnline(ContactStatus::Away, 3));
    QByteArray const extended = lastStatus().value(0x001D);
    EXPECT_TRUE(extended.contains("Hi"));
    EXPECT_TRUE(extended.contains("icqmood29"));
}

TEST_F(SignOnSessionTest, ASignOnThatCannotFinishEndsOffline)
{
    struct Failure
    {
        char const* what;
        std::function<void()> arrange;
        ProtocolErrors heard;
    };
    RefusingPort const refusing;
    Failure const failures[] = {
        { "unknown host", [&] { pointAt(QStringLiteral("no-such-host.invalid"), 5190); }, NetworkError },
        { "refused port", [&] { pointAt(QStringLiteral("127.0.0.1"), refusing.port()); }, UnknownError },
        { "rates refused",
            [&] {
                m_bos.setFault(Trigger::snac(0x0001, 0x0006), { Fault::ErrorReply, 0 });
            },
            UnknownError },
        { "closed after the cookie",
            [&] {
                m_bos.setFault(Trigger::frame(1), { Fault::CloseAfter, 0 });
            },
            UnknownError },
    };
    // Each failure ends the sign-on by itself, at full time: under a scaled
    // deadline a host lookup on a busy machine outlasts it.
    quint64 cookie = 0;
    for (Failure const& failure : failures) {
        pointAt(QStringLiteral("127.0.0.1"), m_login.port());
        m_bos.clearFaults();
        failure.arrange();
        m_account.take();
        ++cookie;
        ASSERT_TRUE(goOnline(ContactStatus::Online, cookie)) << failure.what;
        EXPECT_EQ(csDisconnected, m_account.connection->state()) << failure.what;
        EXPECT_TRUE(heard(QStringLiteral("onError(%1, %2)").arg(cookie).arg(int(failure.heard)))) << failure.what;
    }
}

// Servers exist that send no message of the day, or no 0B/02, or neither,
// or the message of the day only after client ready: the set-up goes on
// after a short wait and the account ends ready.
TEST_F(SignOnSessionTest, AServerWithoutMessageOfTheDayOrReadyReportStillSignsOn)
{
    struct Quiet
    {
        bool noMotd;
        bool noReadyReport;
        bool lateMotd;
    };
    setTimeScale(0.1);
    quint64 cookie = 0;
    for (Quiet const quiet : { Quiet { true, false, false }, Quiet { false, true, false }, Quiet { true, true, false },
             Quiet { false, true, true } }) {
        SCOPED_TRACE(testing::Message() << "no motd " << quiet.noMotd << ", no 0B/02 " << quiet.noReadyReport
                                        << ", late motd " << quiet.lateMotd);
        m_bos.setNoMotd(quiet.noMotd);
        m_bos.setNoReadyReport(quiet.noReadyReport);
        m_bos.setLateMotd(quiet.lateMotd);
        m_account.take();
        ASSERT_TRUE(goOnline(ContactStatus::Online, ++cookie));
        EXPECT_EQ(csConnected, m_account.connection->state());
        EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(%1, 7)").arg(cookie)))
            << m_account.texts().join(' ').toStdString();
        QList<Snac> const generic = m_bos.receivedSnacs(0x0001);
        EXPECT_EQ(0x0002, generic.last().subtype) << "client ready ends the set-up";
        m_account.connection->setStatus(ContactStatus::Offline, ++cookie);
        ASSERT_TRUE(waitFor([&] { return m_account.connection->state() == csDisconnected; }));
    }
}

TEST_F(SignOnSessionTest, ALoginServerThatKeepsItsConnectionIsLeftForTheBosServer)
{
    m_login.setKeepsConnection(true);
    ASSERT_TRUE(goOnline());
    EXPECT_EQ(csConnected, m_account.connection->state());
    EXPECT_TRUE(waitFor([&] { return m_login.connectionCount() == 0; })) << "the client closed the login connection";
}

// An ICQ server checks the first 8 characters of a password, an AIM server
// all of them: each account signs on with a 9-character password.
TEST_F(SignOnSessionTest, ALongPasswordSignsOnAsItsServerChecksIt)
{
    struct Account
    {
        char const* uin;
        char const* password;
        bool aim;
    };
    m_world.addUser({ QStringLiteral("zyllong"), QStringLiteral("ninechars"), QStringLiteral("Long"), false, {} });
    m_world.addUser({ QStringLiteral("zylshort"), QStringLiteral("ninechar"), QStringLiteral("Short"), false, {} });
    auto* const aim = new NZylNetwork::NOscar::CAOLProtocol(&m_plugin);
    m_plugin.registerProtocol(aim);
    Account const accounts[] = { { "100002", "123456789", false }, { "zyllong", "ninechars", true } };
    quint64 cookie = 0;
    for (Account const& account : accounts) {
        CAccountRecorder recorder;
        recorder.settingValues = m_account.settingValues;
        recorder.accountUin = QString::fromLatin1(account.uin);
        recorder.accountPassword = QString::fromLatin1(account.password);
        auto* const connection = new CTestOscarConnection(&recorder, account.aim ? aim : m_icq);
        connection->setStatus(ContactStatus::Online, ++cookie);
        EXPECT_TRUE(waitFor([&] { return connection->state() == csConnected; })) << account.uin;
        delete connection;
    }
    CAccountRecorder cut;
    cut.settingValues = m_account.settingValues;
    cut.accountUin = QStringLiteral("zylshort");
    cut.accountPassword = QStringLiteral("ninechar+");
    auto* const refused = new CTestOscarConnection(&cut, aim);
    refused->setStatus(ContactStatus::Online, ++cookie);
    EXPECT_TRUE(waitFor([&] { return refused->state() == csDisconnected; }));
    EXPECT_EQ((QStringList { QStringLiteral("onError(%1, 1)").arg(cookie) }), cut.texts().filter("onError"));
    delete refused;
}

// Servers exist that apply 01/1E and never answer it: a change counts as
// set when its reply does not come, and the way back is sent.
TEST_F(SignOnSessionTest, AStatusChangeWaitsForItsReplyOrCountsAsSetWithoutOne)
{
    ASSERT_TRUE(goOnline());
    m_account.connection->setStatus(ContactStatus::Occupied, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2, 5)")); }));
    EXPECT_EQ((Tlvs { { 0x0006, hex("00001010") }, { 0x0008, hex("1010") }, { 0x001F, hex("0000") } }), lastStatus());

    setTimeScale(0.01);
    m_bos.setStatusUnanswered(true);
    User const* const self = m_world.user(QStringLiteral("100001"));
    m_account.connection->setStatus(ContactStatus::Invisible, 3);
    m_account.connection->setStatus(ContactStatus::Online, 4);
    EXPECT_TRUE(heard(QStringLiteral("onError(4, 16)"))) << "one change at a time";
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(3")) || heard(QStringLiteral("onError(3")); }));
    EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(3, 2)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(0x00001100u, self->status);

    m_account.connection->setStatus(ContactStatus::Occupied, 5);
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(5")) || heard(QStringLiteral("onError(5")); }));
    EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(5, 5)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(0x00001010u, self->status);
    EXPECT_EQ(4, statusSnacs()) << "the sign-on's, and one for each change sent";
}

// A server that answers 01/1E with the family's error SNAC keeps the
// status it had: the change fails, and contacts still see the old one.
TEST_F(SignOnSessionTest, AStatusChangeTheServerRefusesFails)
{
    ASSERT_TRUE(goOnline());
    User const* const self = m_world.user(QStringLiteral("100001"));
    quint32 const online = self->status;
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::ErrorReply, 0 });
    m_account.connection->setStatus(ContactStatus::Away, 2);
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(2")) || heard(QStringLiteral("onError(2")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(2, 16)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(ContactStatus(ContactStatus::Online), m_account.connection->status());
    EXPECT_EQ(online, self->status);

    m_account.extendedHeader = QStringLiteral("Lunch");
    m_account.connection->changeXStatus(3);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(3")) || heard(QStringLiteral("onError(3")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(3, 16)"))) << m_account.texts().join(' ').toStdString();

    m_bos.clearFaults();
    m_account.connection->setStatus(ContactStatus::Away, 4);
    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(4, 6)")); }))
        << "the refused change is over: " << m_account.texts().join(' ').toStdString();
}

// A refusal of the sign-on's 01/1E leaves the server at its default
// status: the account does not show the asked one as made, and the
// sign-on's cookie hears the refusal.
TEST_F(SignOnSessionTest, ARefusalOfTheSignOnStatusIsNotShownAsMade)
{
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::ErrorReply, 0 });
    m_account.connection->setStatus(ContactStatus::Away, 1);
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(1")) || heard(QStringLiteral("onError(1")); }));
    EXPECT_FALSE(heard(QStringLiteral("onStatusChanged(1, 6)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_TRUE(heard(QStringLiteral("onError(1, 16)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(csConnected, m_account.connection->state());
    EXPECT_EQ(ContactStatus(ContactStatus::Online), m_account.connection->status());
}

// A refusal that comes after the session is ready (a server slow to
// answer, or without 0B/02) takes back the status the sign-on showed.
TEST_F(SignOnSessionTest, ALateRefusalOfTheSignOnStatusFallsBackToTheServersDefault)
{
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::Silent, 0 });
    ASSERT_TRUE(goOnline(ContactStatus::Away));
    ASSERT_TRUE(heard(QStringLiteral("onStatusChanged(1, 6)")));
    quint32 asked = 0;
    for (Snac const& snac : m_bos.receivedSnacs(0x0001)) {
        if (snac.subtype == 0x001E)
            asked = snac.requestId;
    }
    m_bos.sendTo(QStringLiteral("100001"), { 0x0001, 0x0001, 0, asked, sandbox::oscar::u16(0x0002) });
    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(0, 7)")); }))
        << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(ContactStatus(ContactStatus::Online), m_account.connection->status());
    EXPECT_EQ(csConnected, m_account.connection->state());
}

// A refusal of the sign-on's 01/1E that comes after a change of the user's
// own went through is past: the server holds the later status.
TEST_F(SignOnSessionTest, ALateRefusalOfTheSignOnStatusDoesNotUndoALaterChange)
{
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::Silent, 0 });
    ASSERT_TRUE(goOnline(ContactStatus::Away));
    quint32 asked = 0;
    for (Snac const& snac : m_bos.receivedSnacs(0x0001)) {
        if (snac.subtype == 0x001E)
            asked = snac.requestId;
    }
    m_bos.clearFaults();
    m_account.connection->setStatus(ContactStatus::Occupied, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2, 5)")); }));
    m_bos.sendTo(QStringLiteral("100001"), { 0x0001, 0x0001, 0, asked, sandbox::oscar::u16(0x0002) });
    // Read after the refusal, which came first on the socket.
    m_account.connection->setStatus(ContactStatus::Away, 3);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(3, 6)")); }));
    EXPECT_FALSE(heard(QStringLiteral("onStatusChanged(0, 7)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(ContactStatus(ContactStatus::Away), m_account.connection->status());
}

// An own-information update of the server's own (another session of the
// account, an address change) that comes while a change waits carries the
// old status: the change that the server then refuses is no success.
TEST_F(SignOnSessionTest, AnUnaskedOwnInformationUpdateDoesNotEndAWaitingStatusChange)
{
    using sandbox::oscar::tlv;
    using sandbox::oscar::u16;
    using sandbox::oscar::u32;
    ASSERT_TRUE(goOnline());
    int const sent = statusSnacs();
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::Silent, 0 });
    m_account.connection->setStatus(ContactStatus::Away, 2);
    ASSERT_TRUE(waitFor([&] { return statusSnacs() > sent; }));
    quint32 asked = 0;
    for (Snac const& snac : m_bos.receivedSnacs(0x0001)) {
        if (snac.subtype == 0x001E)
            asked = snac.requestId;
    }
    QByteArray const self = QByteArray("\x06"
                                       "100001")
        + u16(0) + u16(1) + tlv(0x0006, u32(0));
    m_bos.sendTo(QStringLiteral("100001"), { 0x0001, 0x000F, 0, 0x80000002, self });
    m_bos.sendTo(QStringLiteral("100001"), { 0x0001, 0x0001, 0, asked, u16(0x0002) });
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(2")) || heard(QStringLiteral("onError(2")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(2, 16)"))) << m_account.texts().join(' ').toStdString();
    EXPECT_EQ(ContactStatus(ContactStatus::Online), m_account.connection->status());
}

// Servers exist that answer 01/1E with 01/0F under an id of their own: the
// update that shows the asked status ends the change at once, so the next
// change is not refused while the first waits for its time-out.
TEST_F(SignOnSessionTest, AStatusReplyUnderAnIdOfTheServersOwnEndsTheChange)
{
    ASSERT_TRUE(goOnline());
    setTimeScale(1000);
    m_bos.setStatusAnsweredUnsolicited(true);
    m_account.connection->setStatus(ContactStatus::Away, 2);
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(2")) || heard(QStringLiteral("onError(2")); }));
    EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(2, 6)"))) << m_account.texts().join(' ').toStdString();
    m_account.connection->setStatus(ContactStatus::Occupied, 3);
    ASSERT_TRUE(
        waitFor([&] { return heard(QStringLiteral("onStatusChanged(3")) || heard(QStringLiteral("onError(3")); }));
    EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(3, 5)"))) << m_account.texts().join(' ').toStdString();
}

// The status reply ends its request through its request id; the update
// that follows in the same read is the session's, with the new address.
TEST_F(SignOnSessionTest, AnOwnInformationUpdateRightAfterTheStatusReplyReachesTheSession)
{
    ASSERT_TRUE(goOnline());
    m_bos.setAddressAfterStatus(0x0A000005);
    m_account.connection->setStatus(ContactStatus::Away, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2, 6)")); }));
    EXPECT_TRUE(waitFor([&] { return m_connection->externalIp() == 0x0A000005; })) << m_connection->externalIp();
}

// A second change while the first waits for its reply is refused alone:
// the first reaches its status, and the account can still go offline.
TEST_F(SignOnSessionTest, ARefusedSecondStatusChangeLeavesTheFirstItsTarget)
{
    ASSERT_TRUE(goOnline());
    m_account.connection->setStatus(ContactStatus::Away, 2);
    m_account.connection->setStatus(ContactStatus::Occupied, 3);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2")); }));
    EXPECT_TRUE(heard(QStringLiteral("onError(3, 16)")));
    EXPECT_TRUE(heard(QStringLiteral("onStatusChanged(2, 6)"))) << m_account.texts().join(' ').toStdString();
    m_account.connection->setStatus(ContactStatus::Offline, 4);
    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(4)")); }));
    EXPECT_EQ(csDisconnected, m_account.connection->state());
}

// An account that signs on again as soon as it hears its session drop,
// before the dropped session's queries have failed.
class SigningOnAgainAccount : public CAccountRecorder
{
public:
    void onStateChanged() override
    {
        CAccountRecorder::onStateChanged();
        if (signOnAgain && connection->state() == csDisconnected) {
            signOnAgain = false;
            dropped();
            QMetaObject::invokeMethod(
                qApp, [this] { connection->setStatus(ContactStatus::Online, 3); }, Qt::QueuedConnection);
        }
    }

    bool signOnAgain = false;
    // What the test changes at the drop, before the new sign-on.
    std::function<void()> dropped = [] {};
};

TEST_F(SignOnSessionTest, AStaleFailureOfADroppedSessionLeavesTheNewSignOnItsTarget)
{
    SigningOnAgainAccount account;
    account.settingValues = m_account.settingValues;
    account.accountUin = m_account.accountUin;
    account.accountPassword = m_account.accountPassword;
    auto* const connection = new CTestOscarConnection(&account, m_icq);
    account.connection = connection;
    connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(waitFor([&] { return connection->state() == csConnected; }));
    // The change of status drops the session; the new sign-on's own 01/1E
    // goes through.
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::Close, 0 });
    account.dropped = [this] { m_bos.clearFaults(); };
    account.signOnAgain = true;
    connection->setStatus(ContactStatus::Away, 2);
    ASSERT_TRUE(waitFor([&] { return account.texts().contains(QStringLiteral("onError(2, 16)")); }));
    ASSERT_TRUE(waitFor([&] { return account.texts().filter(QStringLiteral("onStatusChanged(3")).size() == 1; }));
    EXPECT_EQ(ContactStatus(ContactStatus::Online), connection->status()) << account.texts().join(' ').toStdString();
    delete connection;
}

TEST_F(SignOnSessionTest, AnExtendedStatusChangeSendsTheExtendedStatusAlone)
{
    ASSERT_TRUE(goOnline());
    int const before = statusSnacs();
    m_account.extendedHeader = QStringLiteral("Lunch");
    m_account.connection->changeXStatus(6);

    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(6)")); }));
    EXPECT_EQ(before + 1, statusSnacs());
    EXPECT_EQ(QList<quint16> { 0x001D }, lastStatus().keys());
}

TEST_F(SignOnSessionTest, GoingInvisibleHidesTheAccountThroughThePrivacyItem)
{
    m_world.user(QStringLiteral("100001"))->list << ListItem { QString(), 0, 9, 4, { { 0x00CA, hex("01") } } };
    ASSERT_TRUE(goOnline());
    m_account.connection->setStatus(ContactStatus::Invisible, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2, 2)")); }));

    EXPECT_EQ(hex("00001100"), lastStatus().value(0x0006));
    QList<Snac> const list = m_bos.receivedSnacs(0x0013);
    Snac const edit = list.last().subtype == 0x0009 ? list.last() : list.value(list.size() - 2);
    ASSERT_EQ(0x0009, edit.subtype);
    QList<ListItem> const items = sandbox::oscar::BosServer::readItems(edit.body);
    ASSERT_EQ(1, items.size());
    EXPECT_EQ(4, items.at(0).type);
    EXPECT_EQ(hex("03"), items.at(0).tlvs.value(0x00CA));
}

TEST_F(SignOnSessionTest, GoingOfflineWhileSigningOnCallsTheSignOnOff)
{
    m_bos.setFault(Trigger::snac(0x0001, 0x0002), { Fault::Silent, 0 });
    m_account.connection->setStatus(ContactStatus::Online, 1);
    ASSERT_TRUE(waitFor([&] {
        return !m_bos.receivedSnacs(0x0001).isEmpty() && m_bos.receivedSnacs(0x0001).last().subtype == 0x0002;
    }));
    m_account.connection->setStatus(ContactStatus::Offline, 2);

    ASSERT_TRUE(waitFor([&] { return m_account.connection->state() == csDisconnected; }));
    ASSERT_TRUE(waitFor([&] { return m_bos.connectionCount() == 0 && m_login.connectionCount() == 0; }));
    QStringList answers;
    for (QString const& text : m_account.texts()) {
        if (text.startsWith(QStringLiteral("onError")) || text.startsWith(QStringLiteral("onSuccess")))
            answers << text;
    }
    EXPECT_EQ((QStringList { "onError(2, 5)", "onError(1, 12)" }), answers);
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), m_account.connection->status());
    EXPECT_FALSE(heard(QStringLiteral("onStateChanged(5")));
}

// Real servers add TLVs of their own and bytes past what a reader takes:
// each is skipped, and what the packet says still arrives.
TEST_F(SignOnSessionTest, InformationalPacketsWithAnUnknownTlvAndTrailingBytesAreRead)
{
    using sandbox::oscar::tlv;
    using sandbox::oscar::u16;
    using sandbox::oscar::u32;
    ASSERT_TRUE(goOnline());
    auto const user = [](char const* a_uin, QByteArray const& a_tlvs, int a_count) {
        return QByteArray(1, char(qstrlen(a_uin))) + a_uin + u16(0) + u16(quint16(a_count)) + a_tlvs;
    };
    QByteArray const presence
        = user("100002", tlv(0x0006, u32(0x0001)) + tlv(0x7A7A, "new") + tlv(0x001D, QByteArray()), 3) + "\x07";
    QByteArray const self = user("100001", tlv(0x7A7A, "new") + tlv(0x000A, u32(0x0A000007)), 2) + "tail";
    m_bos.sendTo(QStringLiteral("100001"), { 0x0003, 0x000B, 0, 0x80000001, presence });
    m_bos.sendTo(QStringLiteral("100001"), { 0x0001, 0x000F, 0, 0x80000002, self });

    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onContactStatusChanged(100002, 6)")); }))
        << m_account.texts().join(' ').toStdString();
    EXPECT_TRUE(waitFor([&] { return m_connection->externalIp() == 0x0A000007; }));
    EXPECT_NE(nullptr, m_connection->socket());
}

} // namespace
