/*
 * Extends the OSCAR session world so that a test can sign on through the connection's own status
 * change. The base constructor has already started the login server, so its port can go into the
 * account settings here. goOnline() then drives the sign-on, and heardCalls() reads back what the
 * recording account noted.
 */
#include "oscar/fakes/onlinesession.h"

using namespace NZylNetwork;
using namespace sandbox::oscar;

QByteArray const OnlineSessionTest::kPicture = QByteArray("\x89PNG fake picture of 10005");

OnlineSessionTest::OnlineSessionTest()
    : m_icons(m_world)
{
    EXPECT_TRUE(m_icons.listenOnFreeLoopback());
    m_bos.setIconServer(&m_icons);
    m_account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
    m_account.settingValues.insert(QStringLiteral("port"), m_login.port());
    User* const ann = m_world.user(QStringLiteral("100002"));
    ann->firstName = QStringLiteral("Ann");
    ann->lastName = QStringLiteral("Lee");
    ann->email = QStringLiteral("ann@example.org");
    ann->homeCity = QStringLiteral("Town");
    User dave;
    dave.uin = QStringLiteral("10005");
    dave.password = QStringLiteral("secret5");
    dave.nickname = QStringLiteral("Dave");
    dave.picture = kPicture;
    m_world.addUser(dave);
    // Group 1 is "Friends" from the base world, and 6 keeps the entry apart from 100002's 5.
    m_world.user(QStringLiteral("100001"))->list << ListItem { QStringLiteral("10005"), 1, 6, 0, {} };
    m_account.contacts[QStringLiteral("10005")].insert(PROPERTIES::IconHash, IconServer::pictureHash(kPicture));
}

bool OnlineSessionTest::goOnline(quint64 a_cookie)
{
    m_account.connection->setStatus(ContactStatus::Online, a_cookie);
    // Leaving csConnecting ends the wait whatever the outcome, so a sign-on that falls back to
    // another state gives false.
    return waitFor([&] { return m_account.connection->state() != csConnecting; })
        && m_account.connection->state() == csConnected;
}

QStringList OnlineSessionTest::heardCalls(QString const& a_name) const
{
    QStringList calls;
    for (AccountCall const& call : m_account.calls) {
        if (call.name == a_name)
            calls << call.text();
    }
    return calls;
}
