/*
 * Sets up the login and BOS servers over one shared world and signs clients on to them. signedOn()
 * uses two connections: a short-lived one obtains the cookie from the login server, and the
 * returned client presents it to the BOS server.
 */
#include "sandbox/oscar/standintest.h"

using namespace sandbox::oscar;

namespace {

World testWorld()
{
    World world;
    User alice { QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Alice"), false, {} };
    // Each item gives name, group id, item id and type: here a group (type 1), a contact in it
    // (type 0) and an item outside any group.
    alice.list << ListItem { QStringLiteral("Friends"), 1, 0, 1, {} }
               << ListItem { QStringLiteral("100002"), 1, 5, 0, { { 0x0131, "Bob" } } }
               << ListItem { QString(), 0, 6, 4, { { 0x00CA, "\x01" } } };
    world.addUser(alice);
    world.addUser({ QStringLiteral("100002"), QStringLiteral("12345678"), QStringLiteral("Bob"), false, {} });
    world.addUser({ QStringLiteral("100003"), QStringLiteral("secret3"), QStringLiteral("Carol"), true, {} });
    return world;
}

} // namespace

StandInTest::StandInTest()
    : StandInTest(testWorld())
{
}

StandInTest::StandInTest(World a_world)
    : m_world(std::move(a_world))
    , m_login(m_world)
    , m_bos(m_world, m_login)
{
    EXPECT_TRUE(m_login.listen());
    EXPECT_TRUE(m_bos.listen());
    // The BOS server has to be listening before its address can be passed on to clients.
    m_login.setBosAddress(m_bos.address());
}

std::unique_ptr<CStandInClient> StandInTest::signedOn(QString const& a_uin, QString const& a_password)
{
    CStandInClient login;
    if (!login.connectTo(m_login.address()))
        return nullptr;
    std::unique_ptr<CStandInClient::Packet> const reply = login.login(a_uin, a_password);
    if (!reply)
        return nullptr;
    auto client = std::make_unique<CStandInClient>();
    if (!client->connectTo(m_bos.address()))
        return nullptr;
    // The client is returned without awaiting an answer, so tests needing a completed sign-on wait
    // for 01/03.
    client->signOn(reply->value<QByteArray>(NZylNetwork::NValues::Cookie));
    return client;
}
