#include "oscar/fakes/oscarsession.h"
#include "support/qt_printers.h"

#include <zyl/network/timescale.h>

#include <QRegExp>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NErrors;
using sandbox::oscar::Fault;
using sandbox::oscar::ListItem;
using sandbox::oscar::Snac;
using sandbox::oscar::Tlvs;
using sandbox::oscar::Trigger;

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
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    quint16 const refusingPort = closed.serverPort();
    closed.close();
    Failure const failures[] = {
        { "unknown host", [&] { pointAt(QStringLiteral("no-such-host.invalid"), 5190); }, NetworkError },
        { "refused port", [&] { pointAt(QStringLiteral("127.0.0.1"), refusingPort); }, UnknownError },
        { "rates refused",
            [&] {
                m_bos.setFault(Trigger::snac(0x0001, 0x0006), { Fault::ErrorReply, 0 });
            },
            UnknownError },
        { "no 0B/02",
            [&] {
                m_bos.setFault(Trigger::snac(0x0001, 0x0002), { Fault::Silent, 0 });
            },
            UnknownError },
        { "closed after the cookie",
            [&] {
                m_bos.setFault(Trigger::frame(1), { Fault::CloseAfter, 0 });
            },
            UnknownError },
    };
    setTimeScale(0.01);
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

TEST_F(SignOnSessionTest, AStatusChangeWaitsForItsReplyAndTimesOut)
{
    ASSERT_TRUE(goOnline());
    m_account.connection->setStatus(ContactStatus::Occupied, 2);
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(2, 5)")); }));
    EXPECT_EQ((Tlvs { { 0x0006, hex("00001010") }, { 0x0008, hex("1010") }, { 0x001F, hex("0000") } }), lastStatus());

    setTimeScale(0.01);
    m_bos.setFault(Trigger::snac(0x0001, 0x001E), { Fault::Silent, 0 });
    m_account.connection->setStatus(ContactStatus::Away, 3);
    m_account.connection->setStatus(ContactStatus::Online, 4);
    EXPECT_TRUE(heard(QStringLiteral("onError(4, 16)")));
    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onError(3, 16)")); }));

    m_bos.clearFaults();
    m_account.connection->setStatus(ContactStatus::Away, 5);
    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onStatusChanged(5, 6)")); }));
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

} // namespace
