/*
 * Drives a scripted connection from the protocol's side and compares what the recording account
 * hears, as text, with the expected calls. The same fixture serves the reverse path, where the
 * account's settings decide the login server and the proxy, and where answers to authorisation
 * requests come back as hook calls on the connection. The last tests cover lifetime: a connection
 * may be destroyed inside a callback, before its account, or together with its protocol, and its
 * pending queries must then fail without reaching it.
 */
#include "fakes/connection_fixture.h"
#include "support/qt_printers.h"
#include <zyl/network/query.h>
#include <zyl/protocol/iconnectionrequest.h>

using namespace NZylNetwork;
using Error = NErrors::ProtocolErrors;

namespace {

using ConnectionEventsTest = ScriptedConnectionTest;

TEST_F(ConnectionEventsTest, AMessageWithoutCharsetGetsTheOneItsTextSuggests)
{
    struct Case
    {
        QByteArray text;
        QString charset;
    };
    // Valid UTF-8 wins first: 04 3f 04 40 could be UTF-16 but is plain ASCII bytes, so it stays
    // UTF-8. In 00 ac 00 ac the byte ac has no lead byte, which rules UTF-8 out, and the position
    // of the zeros tells BE from LE. In ef e0 e2 the lead byte ef lacks a continuation byte, and
    // the text falls to Windows-1251, with an odd length or, with e8 added, an even one.
    for (Case const& c : {
             Case { QByteArray(), QStringLiteral("UTF-8") },
             Case { QByteArray::fromHex("0048"), QStringLiteral("UTF-8") },
             Case { QByteArray::fromHex("d0bfd180d0b8"), QStringLiteral("UTF-8") },
             Case { QByteArray::fromHex("efe0e2"), QStringLiteral("Windows-1251") },
             Case { QByteArray::fromHex("00ac00ac"), QStringLiteral("UTF-16BE") },
             Case { QByteArray::fromHex("ac00ac00"), QStringLiteral("UTF-16LE") },
             Case { QByteArray::fromHex("043f0440"), QStringLiteral("UTF-8") },
             Case { QByteArray::fromHex("efe0e2e8"), QStringLiteral("Windows-1251") },
         }) {
        SCOPED_TRACE(c.text.toHex().toStdString());
        m_account->calls.clear();
        m_connection->onMessageReceived(QStringLiteral("77"), { { QStringLiteral("msgText"), c.text } });
        ASSERT_EQ(1, m_account->calls.size());
        QHash<QString, QVariant> const message = m_account->calls.first().arguments.value(1).toHash();
        EXPECT_EQ(QVariant(c.charset), message.value(QStringLiteral("charset")));
        EXPECT_EQ(QVariant(c.text), message.value(QStringLiteral("msgText")));
    }

    // A charset that comes with the message is kept: the same bytes 00 48 were given UTF-8 above
    // when none was named.
    m_account->calls.clear();
    m_connection->onMessageReceived(QStringLiteral("77"),
        { { QStringLiteral("msgText"), QByteArray::fromHex("0048") }, { QStringLiteral("charset"), "UTF-16BE" } });
    EXPECT_EQ(QVariant(QByteArray("UTF-16BE")),
        m_account->calls.first().arguments.value(1).toHash().value(QStringLiteral("charset")));
}

TEST_F(ConnectionEventsTest, ProtocolEventsReachTheAccount)
{
    m_connection->onTypingNotify(QStringLiteral("1"), NValues::TypingBegun);
    m_connection->onTypingNotify(QStringLiteral("1"), NValues::TextTyped);
    m_connection->onTypingNotify(QStringLiteral("1"), NValues::TypingFinished);
    m_connection->setContactStatus(QStringLiteral("2"), ContactStatus::Away);
    m_connection->setContactInfo(QStringLiteral("3"),
        { { QStringLiteral("statusIcon"), QStringLiteral("icon12") },
            { QStringLiteral("nickname"), QStringLiteral("N") } });
    m_connection->onContactFound({ { QStringLiteral("nickname"), QStringLiteral("N") } });
    m_connection->contactsLoaded();
    m_connection->setState(csLoggingIn, 0, Error::NoError);
    // Three typing events give only two notifications. The icon name "icon12" arrives as the
    // number 12, and the found contact has an empty first argument because its details hold no
    // uin.
    EXPECT_EQ((QStringList { "onWriteNotify(1, true)", "onWriteNotify(1, false)", "onContactStatusChanged(2, 6)",
                  "onContactUpdated(3, {nickname: N, statusIcon: 12}, 0)", "onContactFound(, {nickname: N})",
                  "onContactListLoaded()", "onStateChanged(3, 1)" }),
        heard());
}

TEST_F(ConnectionEventsTest, AnAuthorisationRequestIsAnsweredThroughTheConnection)
{
    m_connection->onAuthRequestReceived(QStringLiteral("77"), QStringLiteral("please"));
    m_connection->onAuthRequestReceived(QStringLiteral("78"), QStringLiteral("me too"));
    m_connection->onAuthRequestReceived(QStringLiteral("79"), QString());
    ASSERT_EQ((QStringList { "onRequest(1)", "onRequest(1)", "onRequest(1)" }), heard());
    // Guarded pointers are taken before the answers, so that the end of the test can see the
    // request objects become null.
    QList<QPointer<QObject>> requests;
    for (IConnectionRequest* request : m_account->requests)
        requests << request->getQObject();
    EXPECT_EQ(QVariant(QStringLiteral("please")), m_account->requests[0]->parameterValue(QStringLiteral("reason")));

    m_account->requests[0]->accept(QStringLiteral("ok"));
    m_account->requests[1]->reject(QStringLiteral("no"));
    m_account->requests[2]->ignore();
    // Accepting and rejecting each call the connection's hook with the contact, the decision and
    // the text; ignoring calls nothing, hence two calls for three requests.
    ASSERT_EQ(2, m_connection->calls.size());
    EXPECT_EQ((QVariantList { QStringLiteral("77"), true, QStringLiteral("ok") }), m_connection->calls[0].arguments);
    EXPECT_EQ((QVariantList { QStringLiteral("78"), false, QStringLiteral("no") }), m_connection->calls[1].arguments);
    // The requests are deleted through the event loop, so the pointers can be checked only after
    // it has run.
    runDeferredDeletes();
    for (QPointer<QObject> const& request : requests)
        EXPECT_FALSE(request);
}

TEST_F(ConnectionEventsTest, TheLoginServerComesFromTheSettingsElseTheProtocol)
{
    struct Case
    {
        QHash<QString, QVariant> settings;
        QString server;
    };
    // Server and port fall back separately: an empty server or a port of "0" counts as not set,
    // while a port given alone is joined to the protocol's own host.
    for (Case const& c : {
             Case { {}, QStringLiteral("login.test:5190") },
             Case { { { QStringLiteral("server"), QStringLiteral("h") }, { QStringLiteral("port"), 7000 } },
                 QStringLiteral("h:7000") },
             Case { { { QStringLiteral("server"), QString() }, { QStringLiteral("port"), QStringLiteral("0") } },
                 QStringLiteral("login.test:5190") },
             Case { { { QStringLiteral("port"), 70000 } }, QStringLiteral("login.test:70000") },
         }) {
        SCOPED_TRACE(c.server.toStdString());
        m_account->settingValues = c.settings;
        EXPECT_EQ(c.server, m_connection->loginServerString());
    }
}

TEST_F(ConnectionEventsTest, TheProxyComesFromTheSettings)
{
    // The application proxy differs from both the default and the account's proxy, so a fallback
    // to it can be told apart. It is global to the process and has to be reset at the end for the
    // tests that follow.
    QNetworkProxy const application(QNetworkProxy::Socks5Proxy, QStringLiteral("app"), 1080);
    QNetworkProxy::setApplicationProxy(application);
    m_account->settingValues = { { QStringLiteral("proxyHost"), QStringLiteral("p") },
        { QStringLiteral("proxyPort"), 3128 }, { QStringLiteral("proxyUser"), QStringLiteral("u") },
        { QStringLiteral("proxyPassword"), QStringLiteral("s") } };
    struct Case
    {
        int type;
        QNetworkProxy proxy;
    };
    // Types 0 and 99 both yield the application proxy even though the account has a proxy host
    // set; only type 3 uses the host, port, user and password from the settings.
    for (Case const& c : { Case { 0, application }, Case { 2, QNetworkProxy(QNetworkProxy::NoProxy) },
             Case { 3,
                 QNetworkProxy(
                     QNetworkProxy::HttpProxy, QStringLiteral("p"), 3128, QStringLiteral("u"), QStringLiteral("s")) },
             Case { 99, application } }) {
        SCOPED_TRACE(c.type);
        m_account->settingValues.insert(QStringLiteral("proxyType"), c.type);
        EXPECT_EQ(c.proxy, m_connection->proxy());
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy());
}

TEST_F(ConnectionEventsTest, AConnectionDestroyedInsideACallbackHearsNoMore)
{
    // Destroys the connection while it is still reporting its sign-on. The status report that
    // normally follows the state change must then not be heard.
    m_account->afterCall = [this](AccountCall const& a_call) {
        if (a_call.name == QStringLiteral("onStateChanged"))
            m_connection->destroy();
    };
    m_connection->script(QStringLiteral("connect"), { QueryScript::Complete });
    m_connection->setStatus(ContactStatus::Online, 1);
    EXPECT_EQ((QStringList { "onStateChanged(5, 1)" }), heard());
    EXPECT_EQ(nullptr, m_connection->parentAccount());
    // The object outlives destroy() until deferred deletions run, since its own methods are still
    // on the stack when the callback calls it; only its link to the account is cut at once.
    ASSERT_TRUE(m_connection);
    runDeferredDeletes();
    EXPECT_FALSE(m_connection);
}

TEST_F(ConnectionEventsTest, QueriesOfADestroyedConnectionFailWithoutCallingIt)
{
    // No script is set for "connect", so the sign-on query stays pending until the connection
    // goes.
    m_connection->setStatus(ContactStatus::Online, 1);
    QPointer<CQuery> const signOn = m_connection->lastQuery();
    ASSERT_TRUE(signOn);
    int failures = 0;
    QObject::connect(signOn.data(), &CQuery::failed, [&failures] { ++failures; });

    // The kernel's order: the account frees its connection, then goes.
    m_connection->destroy();
    // The account is gone before the deferred deletions run, so a failing query that still
    // reported to it would use freed memory. heard() must not be called after this, as it reads
    // the account.
    m_account.reset();
    runDeferredDeletes();
    EXPECT_FALSE(m_connection);
    EXPECT_FALSE(signOn);
    EXPECT_EQ(1, failures);
}

TEST_F(ConnectionEventsTest, QueriesFailWithoutCallingAConnectionItsProtocolDeletes)
{
    m_connection->script(QStringLiteral("connect"), { QueryScript::Complete });
    m_connection->setStatus(ContactStatus::Online, 1);
    int failures = 0;
    // This status change and the search below stay pending, which leaves two separate queries to
    // fail.
    m_connection->setStatus(ContactStatus::Away, 2);
    QObject::connect(m_connection->lastQuery(), &CQuery::failed, [&failures] { ++failures; });
    m_connection->searchContact({}, 0, 3, false);
    QObject::connect(m_connection->lastQuery(), &CQuery::failed, [&failures] { ++failures; });
    m_account->calls.clear();

    // Deleting the protocol deletes the connection at once, without the event loop. m_protocol
    // dangles from here on and must not be used again in this test.
    delete m_protocol;
    EXPECT_FALSE(m_connection);
    EXPECT_EQ(2, failures);
    EXPECT_TRUE(heard().isEmpty());
}

} // namespace
