/*
 * Runs one OSCAR connection against in-process login and BOS servers and lets a test take it
 * through the stages by hand. signOn() uses login() to get a server address and cookie, then
 * presents the cookie on a new socket. loadList() needs the socket that signOn() adopted. The
 * servers share one world, and the recording account collects the calls that heard() searches.
 */
#include "oscar/fakes/oscarsession.h"

#include "coders/newconnectioncoder.h"
#include "oscaricqprotocol.h"
#include "requests/bosrequest.h"
#include "requests/contactlistrequest.h"
#include "support/event_wait.h"
#include <zyl/network/timescale.h>

#include <QCoreApplication>
#include <QPointer>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace sandbox::oscar;

namespace {

World sessionWorld()
{
    World world;
    User alice { QStringLiteral("100001"), QStringLiteral("secret1"), QStringLiteral("Alice"), false, {} };
    alice.list << ListItem { QString(), 0, 0, 1, {} } << ListItem { QStringLiteral("Friends"), 1, 0, 1, {} }
               << ListItem { QStringLiteral("100002"), 1, 5, 0,
                      { { 0x0131, "Bob" }, { 0x00D5, QByteArray::fromHex("0110aabb") }, { 0x015C, "x" } } };
    world.addUser(alice);
    world.addUser({ QStringLiteral("100002"), QStringLiteral("12345678"), QStringLiteral("Bob"), false, {} });
    world.addUser({ QStringLiteral("100003"), QStringLiteral("secret3"), QStringLiteral("Carol"), true, {} });
    return world;
}

} // namespace

// The servers keep to the order world, login, BOS, because each is built from the ones before it.
OscarSessionTest::OscarSessionTest()
    : m_world(sessionWorld())
    , m_login(m_world)
    , m_bos(m_world, m_login)
    , m_icq(new COscarIcqProtocol(&m_plugin))
{
    EXPECT_TRUE(m_login.listen());
    EXPECT_TRUE(m_bos.listen());
    // The BOS address is read after listen(), when the server is bound, and handed to the login
    // server for its replies.
    m_login.setBosAddress(m_bos.address());
    m_plugin.registerProtocol(m_icq);
    m_account.accountUin = QStringLiteral("100001");
    m_account.accountPassword = QStringLiteral("secret1");
    m_connection = new CTestOscarConnection(&m_account, m_icq);
    m_account.connection = m_connection;
}

OscarSessionTest::~OscarSessionTest()
{
    // The connection goes first, while the account, plugin and servers it works with are still
    // alive as members.
    delete m_connection;
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type because a plain sendPostedEvents() outside an event
    // loop does not carry them out. Objects released with deleteLater() would otherwise outlive
    // the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the time scale back to 1 so that a test that changed it does not affect the next one.
    setTimeScale(1);
}

bool OscarSessionTest::waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}

OscarSessionTest::Login OscarSessionTest::login()
{
    Login result;
    bool ended = false;
    auto* const socket = new OscarSocket(m_connection);
    auto* const request = new CBOSRequest(m_connection, socket);
    // Both handlers write to locals of this function by reference, so they must not run after it
    // returns. On failure only the errors are copied, and completed stays false.
    QObject::connect(request, &CQuery::complete, [&] {
        ended = true;
        result.completed = true;
        result.server = request->serverString();
        result.cookie = request->cookie();
        result.errors = request->errors();
    });
    QObject::connect(request, &CQuery::failed, [&] {
        ended = true;
        result.errors = request->errors();
    });
    // The request is made the default handler before the socket connects, so that it is in place
    // when the first packet reaches onNewPacket().
    m_connection->setDefaultHandler(request);
    QObject::connect(socket, &CIMSocket::newPacket, m_connection, &COscarConnection::onNewPacket);
    EXPECT_TRUE(socket->connectToHost(m_login.address(), false));
    // The request may delete itself, and its socket, once it ends.
    QPointer<CBOSRequest> const livingRequest(request);
    QPointer<OscarSocket> const livingSocket(socket);
    EXPECT_TRUE(waitFor([&] { return ended; }));
    // The guarded pointers turn null if the request or socket was deleted meanwhile. A request
    // that still lives is cut off from the handlers, whose captured locals are about to vanish.
    if (livingRequest)
        QObject::disconnect(livingRequest, nullptr, nullptr, nullptr);
    m_connection->setDefaultHandler(nullptr);
    if (livingSocket) {
        livingSocket->abort();
        livingSocket->deleteLater();
    }
    return result;
}

bool OscarSessionTest::signOn()
{
    // connect() is called for what it sets up in the connection; the object it returns is not
    // needed and is deleted at once, since the stages are run by hand here.
    delete m_connection->connect();
    Login const admitted = login();
    if (!admitted.completed)
        return false;
    // The sequence is initialised before nextSequreId() supplies the number for the cookie frame.
    m_connection->initSequreId();
    auto* const socket = new OscarSocket;
    m_connection->adoptSocket(socket);
    if (!socket->connectToHost(admitted.server, false)
        || !waitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }))
        return false;
    OscarPacket cookie;
    _FLAP_HEADER header;
    header.channel = 1;
    header.sequence = m_connection->nextSequreId();
    cookie.appendValue(header, NValues::FlapHeader);
    cookie.appendValue(admitted.cookie, NValues::Cookie);
    cookie.write<CNewConnectionCoder>(socket);
    // Sign-ons the server already holds must not satisfy the wait: with 1 counted here, it ends
    // when there are 2.
    int const signOns = m_bos.received().size();
    bool const taken = waitFor([&] { return m_bos.received().size() > signOns; });
    // Clears the recorded calls so that heard() finds only what happens after the sign-on.
    m_account.take();
    return taken;
}

bool OscarSessionTest::loadList()
{
    auto* const request = new CContactListRequest(m_connection, m_connection->socket());
    EXPECT_TRUE(request->addCallback(m_connection, SLOT(listLoaded())));
    request->launch();
    // The wait looks through all calls still recorded, so an earlier onContactListLoaded would
    // also satisfy it.
    return waitFor([&] { return heard(QStringLiteral("onContactListLoaded")); });
}

QStringList OscarSessionTest::bosSnacs(quint16 a_family) const
{
    QStringList snacs;
    for (Snac const& snac : m_bos.receivedSnacs(a_family))
        snacs << QStringLiteral("%1/%2")
                     .arg(snac.family, 2, 16, QLatin1Char('0'))
                     .arg(snac.subtype, 2, 16, QLatin1Char('0'))
                     .toUpper();
    return snacs;
}

bool OscarSessionTest::heard(QString const& a_prefix) const
{
    for (QString const& text : m_account.texts()) {
        if (text.startsWith(a_prefix))
            return true;
    }
    return false;
}
