/*
 * Drives the client's connection against the sandbox login and BOS servers and checks both sides:
 * the frames the servers received and the callbacks the account recorded. The tests either log in
 * at the login server alone or sign on to the BOS server first and then edit the list or
 * disconnect. Server faults are set before the step they should hit. Answers arrive through
 * waitFor(), whereas a refusal made inside the call itself is checked straight after it.
 */
#include "oscar/fakes/oscarsession.h"
#include "support/qt_printers.h"

#include "requests/contactlisteditquery.h"
#include <zyl/network/timescale.h>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using namespace NZylNetwork::NErrors;
using sandbox::oscar::Fault;
using sandbox::oscar::Trigger;

namespace {

using SessionTest = OscarSessionTest;

TEST_F(SessionTest, LoginAnswersTheHelloAndDeliversTheBosAddressAndCookie)
{
    Login const result = login();

    EXPECT_TRUE(result.completed);
    EXPECT_EQ(m_bos.address(), result.server);
    EXPECT_EQ(256, result.cookie.size());
    // The client sends its hello on channel 1, then asks for the key (17/06), then sends the login
    // itself (17/02).
    ASSERT_GE(m_login.received().size(), 3);
    EXPECT_EQ(1, m_login.received().at(0).channel);
    EXPECT_EQ(0x0006, m_login.received().at(1).snac.subtype);
    EXPECT_EQ(0x0002, m_login.received().at(2).snac.subtype);
}

// One login attempt and its outcome. A refusal of 0 leaves the server to judge the name and
// password; any other value is the code it refuses with.
struct Refusal
{
    char const* uin;
    char const* password;
    quint16 refusal;
    bool completed;
    ProtocolErrors error;
};

TEST_F(SessionTest, LoginRefusalsBecomeTheirCodes)
{
    Refusal const cases[] = {
        { "100001", "wrong", 0, false, InvalidPassword },
        { "199999", "secret1", 0, false, InvalidLogin },
        { "100001", "secret1", 0x8000, false, UnknownError },
        // The server checks the first 8 characters only.
        { "100002", "123456789", 0, true, NoError },
    };
    for (Refusal const& refusal : cases) {
        m_account.accountUin = QString::fromLatin1(refusal.uin);
        m_account.accountPassword = QString::fromLatin1(refusal.password);
        m_login.setRefusal(refusal.refusal);
        Login const result = login();
        EXPECT_EQ(refusal.completed, result.completed) << refusal.uin << " " << refusal.password;
        // An empty error list reads as NoError, so the accepted login fits the same table.
        EXPECT_EQ(refusal.error, result.errors.value(0, NoError)) << refusal.uin << " " << refusal.password;
    }
}

TEST_F(SessionTest, ABlockedUserWithAnAddressCompletesWithTheBlockRecorded)
{
    m_account.accountUin = QStringLiteral("100003");
    m_account.accountPassword = QStringLiteral("secret3");
    m_login.setBlockedGetsAddress(true);
    Login const result = login();

    // Completion and an error do not exclude each other here: the address counts as success while
    // the block is still reported.
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.errors.contains(OperationRejected));
}

TEST_F(SessionTest, AnErrorReplyFailsTheLoginWithoutACode)
{
    m_login.setFault(Trigger::snac(0x0017, 0x0002), { Fault::ErrorReply, 0 });
    Login const result = login();

    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.errors.isEmpty());
}

TEST_F(SessionTest, GarbageOrPiecesBeforeTheKeyStillSignOn)
{
    for (Fault const fault : { Fault { Fault::Pieces, 3 }, Fault { Fault::Garbage, 5 } }) {
        m_login.setFault(Trigger::snac(0x0017, 0x0006), fault);
        EXPECT_TRUE(login().completed) << fault.kind;
    }
}

TEST_F(SessionTest, RequestIdsStartAtZeroAndRunOnAcrossSignOns)
{
    login();
    login();

    QList<quint32> ids;
    for (sandbox::oscar::Snac const& snac : m_login.receivedSnacs(0x0017))
        ids << snac.requestId;
    // Each login sends two SNACs, 17/06 and 17/02. The second login goes on with 2 and 3, as the
    // counter belongs to the connection object and not to one session.
    EXPECT_EQ((QList<quint32> { 0, 1, 2, 3 }), ids);
}

TEST_F(SessionTest, TwoQueriesUseConsecutiveSequencesAndRequestIds)
{
    ASSERT_TRUE(signOn());
    m_account.connection->addGroup(QStringLiteral("A"), 1);
    m_account.connection->addGroup(QStringLiteral("B"), 2);
    ASSERT_TRUE(waitFor([&] { return m_bos.receivedSnacs(0x0013).size() == 2; }));

    QList<sandbox::oscar::ReceivedFrame> edits;
    // The server's log also holds frames of other channels, such as the hello; only channel 2
    // carries SNACs.
    for (sandbox::oscar::ReceivedFrame const& frame : m_bos.received()) {
        if (frame.channel == 2)
            edits << frame;
    }
    ASSERT_EQ(2, edits.size());
    // The cast keeps the sum in 16 bits: after 65535 comes 0, where plain int arithmetic would
    // give 65536.
    EXPECT_EQ(quint16(edits.at(0).sequence + 1), edits.at(1).sequence);
    EXPECT_EQ(edits.at(0).snac.requestId + 1, edits.at(1).snac.requestId);
}

TEST_F(SessionTest, TheSequenceStartsFromTheRandomSource)
{
    struct Start
    {
        quint32 random;
        QList<quint16> sequence;
    };
    // A source that gives 0 makes the first two numbers 3 and 4. The last row starts at 65534, so
    // its third number shows the wrap to 0.
    Start const cases[] = {
        { 0, { 3, 4 } },
        { 8, { 18, 19 } },
        { 0xABCDFFFF, { 65534, 65535, 0 } },
    };
    for (Start const& start : cases) {
        // The source has to be in place before initSequreId(), which takes the new start from it.
        m_connection->setRandomSource([&] { return start.random; });
        m_connection->initSequreId();
        QList<quint16> sequence;
        for (int frame = 0; frame < start.sequence.size(); ++frame)
            sequence << m_connection->nextSequreId();
        EXPECT_EQ(start.sequence, sequence) << start.random;
    }
}

TEST_F(SessionTest, ASnacOfAnotherFamilyWithAnEditsIdDoesNotEndIt)
{
    ASSERT_TRUE(signOn());
    // With the server silent the edit stays open, and the test can send the replies itself in the
    // order it needs.
    m_bos.setFault(Trigger::snac(0x0013, 0x0008), { Fault::Silent, 0 });
    m_account.connection->addGroup(QStringLiteral("Work"), 7);
    ASSERT_TRUE(waitFor([&] { return m_bos.receivedSnacs(0x0013).size() == 1; }));
    quint32 const id = m_bos.receivedSnacs(0x0013).at(0).requestId;

    // Carries the edit's request id under family 0004 and arrives before the real reply. If
    // replies were matched by id alone, this one would end the edit.
    m_bos.sendTo(QStringLiteral("100001"), { 0x0004, 0x0007, 0, id, QByteArray::fromHex("0001") });
    m_bos.sendTo(QStringLiteral("100001"), { 0x0013, 0x000E, 0, id, QByteArray::fromHex("0000") });

    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(7)")); }));
    EXPECT_FALSE(heard(QStringLiteral("onError(7")));
}

TEST_F(SessionTest, ASecondDisconnectIsRefusedWhileTheFirstWaitsForTheServer)
{
    ASSERT_TRUE(signOn());
    m_connection->disconnect(1);
    // Nothing waits between the two calls, so the first is still open and the refusal of the
    // second is all the account has heard.
    m_connection->disconnect(2);
    EXPECT_EQ(QStringList { "onError(2, 5)" }, m_account.texts());

    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(1)")); }));
    EXPECT_EQ(nullptr, m_connection->socket());
    EXPECT_EQ(csDisconnected, m_connection->state());
    // The client's last frame is the close frame, on channel 4.
    EXPECT_EQ(4, m_bos.received().last().channel);
}

TEST_F(SessionTest, AServerThatIgnoresTheCloseFrameIsCutOffAfterTheTimeout)
{
    m_bos.setFault(Trigger::frame(4), { Fault::Silent, 0 });
    ASSERT_TRUE(signOn());
    // Only the close's wait is shortened: the sign-on's hold on a loaded machine.
    setTimeScale(0.01);
    m_connection->disconnect(1);

    ASSERT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(1)")); }));
    // The connection is already closed here, so the error is 9 and not the 5 given while a
    // disconnect is under way.
    m_connection->disconnect(2);
    EXPECT_TRUE(heard(QStringLiteral("onError(2, 9)")));
}

// The list reply announces one item with a name of 000a = 10 bytes, but only the byte 41 follows.
TEST_F(SessionTest, MalformedFramesAreDroppedAndTheSessionGoesOn)
{
    ASSERT_TRUE(signOn());
    // A list reply cut inside its first item, then a SNAC header cut short.
    m_bos.sendTo(QStringLiteral("100001"), { 0x0013, 0x0006, 0, 0x55, QByteArray::fromHex("000001000a41") });
    // An edit reply without its result word.
    m_bos.sendTo(QStringLiteral("100001"), { 0x0013, 0x000E, 0, 0x56, QByteArray() });
    m_account.connection->addGroup(QStringLiteral("Work"), 3);

    // The edit was sent after both bad frames, so its success shows that they were passed over and
    // the stream is still read in step.
    EXPECT_TRUE(waitFor([&] { return heard(QStringLiteral("onSuccess(3)")); }));
    EXPECT_NE(nullptr, m_connection->socket());
}

} // namespace
