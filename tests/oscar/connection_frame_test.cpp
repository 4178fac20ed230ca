/*
 * Checks an OSCAR connection that was never opened: its initial state, and the errors its
 * operations report to the account. The fixture creates the connection through the ICQ protocol,
 * and the account recorder keeps the callbacks as text for comparison.
 */
#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"
#include "oscaricqprotocol.h"
#include "support/qt_printers.h"
#include <zyl/protocol/iconnection.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

namespace {

// An OSCAR connection that is offline: every operation fails as not
// connected, through the base's rules.
class ConnectionFrameTest : public testing::Test
{
protected:
    ConnectionFrameTest()
    {
        m_plugin.registerProtocol(m_icq);
        m_account.connection = m_connection;
    }
    ~ConnectionFrameTest() override
    {
        m_connection->destroy();
        // No event loop runs here to carry out deferred deletes, so they are forced while the
        // account and the plug-in still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The order of these members matters: the protocol's initialiser uses the plug-in, and the
    // connection's uses the protocol and the account.
    CSampleProtocolPlugin m_plugin;
    COscarIcqProtocol* m_icq = new COscarIcqProtocol(&m_plugin);
    CAccountRecorder m_account;
    IConnection* m_connection = m_icq->createNewConnection(&m_account);
};

TEST_F(ConnectionFrameTest, ItStartsOfflineOnItsProtocol)
{
    ASSERT_TRUE(m_connection);
    EXPECT_EQ(csDisconnected, m_connection->state());
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), m_connection->status());
    EXPECT_EQ(m_icq, m_connection->protocol());
    EXPECT_EQ(m_icq->mimeTypes(), m_connection->mimeTypes());
    EXPECT_TRUE(m_connection->isValidUin(QStringLiteral("12-345")));
    EXPECT_FALSE(m_connection->isValidUin(QStringLiteral("nick")));
}

TEST_F(ConnectionFrameTest, OperationsAnswerNotConnected)
{
    // The last argument numbers the request and comes back as the first value of onError: 2 here
    // gives "onError(2, 16)".
    m_connection->addGroup(QStringLiteral("friends"), 2);
    EXPECT_EQ(quint64(0), m_connection->sendMessage(QStringLiteral("12345"), {}, 3));
    m_connection->requestAvatar(QStringLiteral("12345"), 4);
    m_connection->requestContactInfo(QStringLiteral("12345"), 5);
    // This call and the next carry no request number, and the expected list holds no entry for
    // them.
    m_connection->sendFiles(QStringLiteral("12345"), { QStringLiteral("/tmp/a") });
    m_connection->requestAutorization(QStringLiteral("12345"), QStringLiteral("please"));
    EXPECT_EQ(
        (QStringList { "onError(2, 16)", "onError(3, 16)", "onError(4, 16)", "onError(5, 9)" }), m_account.texts());
}

} // namespace
