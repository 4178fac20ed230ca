/*
 * Drives sending through the message pool with scripted contacts that succeed, fail or hold their
 * answer, and checks who is tried, in what order, and which signal ends the send. The recipient
 * comes first, then the other protocol contacts of the same Zyl contact, then the recipient again
 * as a delayed attempt; the options cut out the middle or the last stage. m_world.sends logs the
 * uin of each attempt, while three spies record the outcome. Held answers let a test stop between
 * attempts and inspect the state there.
 */
#include "core/kernel/fakes/message_world.h"
#include "message.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Answer = CScriptedContact::EAnswer;
using Options = IMessageFactory::CreateMessageFlags;

// One Zyl contact with the recipient and, when asked, further protocol
// contacts; the three delivery signals recorded.
class SendQueueTest : public testing::Test
{
protected:
    SendQueueTest()
    {
        qRegisterMetaType<MessagePtr>("MessagePtr");
        // The recipient shares m_zylContact with the contacts made by other(), which is what makes
        // those candidates once it refuses.
        m_recipient = m_world.newContact(QStringLiteral("10"), m_zylContact);
    }

    Ptr<CScriptedContact> other(QString const& a_uin, ContactStatus::EValue a_status, Answer a_answer)
    {
        Ptr<CScriptedContact> const contact = m_world.newContact(a_uin, m_zylContact);
        contact->setStatus(a_status);
        contact->setAnswer(a_answer);
        return contact;
    }

    Ptr<IMessage> send(Options a_options = {})
    {
        // Creating the message also starts its sending. With contacts that answer at once, the
        // whole send is over when this returns; with Hold it stops at the first attempt.
        return m_world.factory().createOutgoing(
            Ptr<IContact>(m_recipient), QStringLiteral("<mm><p>hi</p></mm>"), a_options, CFlagsContainer());
    }

    // Declared first because the contacts and spies below are initialised from it.
    MessageWorld m_world;
    Ptr<NKernel::CZylContact> m_zylContact = m_world.newZylContact();
    Ptr<CScriptedContact> m_recipient;
    QSignalSpy m_delivered { &m_world.pool(), &NKernel::CMessagePool::messageDelivered };
    QSignalSpy m_delayed { &m_world.pool(), &NKernel::CMessagePool::messageDeliveredDelayed };
    QSignalSpy m_failed { &m_world.pool(), &NKernel::CMessagePool::messageDeliveredFaild };
};

TEST_F(SendQueueTest, TheRecipientTakesTheMessageAtOnce)
{
    // Taken before the send, as a lower bound for the delivery time carried by the signal.
    QDateTime const before = QDateTime::currentDateTime();
    Ptr<IMessage> const message = send();
    EXPECT_EQ(QStringList { "10" }, m_world.sends);
    ASSERT_EQ(1, m_delivered.count());
    EXPECT_EQ(message, m_delivered.at(0).at(0).value<MessagePtr>());
    EXPECT_GE(m_delivered.at(0).at(1).toDateTime(), before);
    EXPECT_EQ(QString(), m_delivered.at(0).at(2).toString());
    EXPECT_TRUE(message->delivered(true));
    EXPECT_FALSE(message->deliveredDate().isNull());
    EXPECT_EQ(Ptr<ITalker>(m_recipient), message->to());
    EXPECT_EQ(Ptr<ITalker>(m_world.account), message->from());
}

TEST_F(SendQueueTest, AnotherProtocolContactTakesWhatTheRecipientRefused)
{
    m_recipient->setAnswer(CScriptedContact::Fail);
    Ptr<CScriptedContact> const second = other(QStringLiteral("20"), ContactStatus::Online, CScriptedContact::Succeed);
    Ptr<IMessage> const message = send();

    EXPECT_EQ((QStringList { "10", "20" }), m_world.sends);
    ASSERT_EQ(1, m_delivered.count());
    EXPECT_EQ(QString(), m_delivered.at(0).at(2).toString());
    EXPECT_EQ(0, m_failed.count());
    // The first refusal leaves its mark even though the message was delivered in the end, so
    // SendFailed alone does not mean that the send failed. The message's talker has moved on to
    // the contact that accepted it.
    EXPECT_TRUE(message->messageFlags() & IMessage::SendFailed);
    EXPECT_EQ(Ptr<ITalker>(second), message->to());
}

TEST_F(SendQueueTest, OthersAreTriedOneAtATimeOfflineFirstThenTheRecipientLater)
{
    m_recipient->setAnswer(CScriptedContact::Hold);
    // The online contact is made before the offline one, so order of creation cannot be what puts
    // 20 ahead of 30.
    Ptr<CScriptedContact> const online = other(QStringLiteral("30"), ContactStatus::Online, CScriptedContact::Hold);
    Ptr<CScriptedContact> const offline = other(QStringLiteral("20"), ContactStatus::Offline, CScriptedContact::Hold);
    Ptr<IMessage> const message = send();
    EXPECT_EQ(QStringList { "10" }, m_world.sends);

    // Each refusal releases just one further attempt; nobody else is tried while an answer is
    // outstanding.
    m_recipient->answerHeld(false);
    EXPECT_EQ((QStringList { "10", "20" }), m_world.sends);
    offline->answerHeld(false);
    EXPECT_EQ((QStringList { "10", "20", "30" }), m_world.sends);
    EXPECT_TRUE(message->messageFlags() & IMessage::Immediately);
    online->answerHeld(false);
    // The delayed attempt goes to the recipient, no longer for at once.
    EXPECT_EQ((QStringList { "10", "20", "30", "10" }), m_world.sends);
    EXPECT_FALSE(message->messageFlags() & IMessage::Immediately);
    // Refusals along the way are not announced: no signal comes while an attempt is still open.
    EXPECT_EQ(0, m_delivered.count() + m_delayed.count() + m_failed.count());

    // Success at this stage is reported by messageDeliveredDelayed instead of messageDelivered.
    m_recipient->answerHeld(true);
    ASSERT_EQ(1, m_delayed.count());
    EXPECT_EQ(message, m_delayed.at(0).at(0).value<MessagePtr>());
    EXPECT_EQ(QString(), m_delayed.at(0).at(1).toString());
    EXPECT_EQ(0, m_delivered.count() + m_failed.count());
}

TEST_F(SendQueueTest, FailuresEndTheSend)
{
    struct Case
    {
        char const* name;
        Options options;
        QStringList sends;
    };
    // SendImmediately drops the delayed attempt and SendDirect drops the other contacts. With both
    // contacts failing, no options give 10, 20, 10; SendDirect leaves 10, 10; SendImmediately
    // leaves 10, 20; both together leave a single 10.
    Case const cases[] = {
        // At once and direct only: one attempt, no other contact, no delay.
        { "immediately direct", IMessageFactory::SendImmediately | IMessageFactory::SendDirect, { "10" } },
        { "immediately", IMessageFactory::SendImmediately, { "10", "20" } },
        { "direct", IMessageFactory::SendDirect, { "10", "10" } },
        { "none", {}, { "10", "20", "10" } },
    };
    m_recipient->setAnswer(CScriptedContact::Fail);
    other(QStringLiteral("20"), ContactStatus::Online, CScriptedContact::Fail);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The world and the spies serve all cases, so the log and the failure count are emptied to
        // make each case start from zero.
        m_world.sends.clear();
        m_failed.clear();
        Ptr<IMessage> const message = send(c.options);
        EXPECT_EQ(c.sends, m_world.sends);
        ASSERT_EQ(1, m_failed.count());
        EXPECT_EQ(message, m_failed.at(0).at(0).value<MessagePtr>());
        EXPECT_EQ(QString(), m_failed.at(0).at(1).toString());
        EXPECT_TRUE(message->messageFlags() & IMessage::Undelivered);
        EXPECT_FALSE(message->delivered(false));
    }
    EXPECT_EQ(0, m_delivered.count() + m_delayed.count());
}

TEST_F(SendQueueTest, ALateAnswerIsDroppedNotSentAgain)
{
    m_recipient->setAnswer(CScriptedContact::Hold);
    Ptr<IMessage> const message = send(IMessageFactory::SendDirect);
    // Resent while its attempt is pending: the queue moves on to the delayed
    // attempt, and the first attempt's answer comes late.
    m_world.factory().resend(message);
    // Both the overtaken first attempt and the delayed one are now waiting for an answer.
    ASSERT_EQ(2, m_recipient->heldCount());
    // Discards what was logged so far, so that the trace counted below can only come from the
    // answer that follows.
    logRecords().take();

    // Held answers come out oldest first, so this refusal belongs to the attempt that the resend
    // overtook.
    m_recipient->answerHeld(false);
    std::vector<std::wstring> const traces = logRecords().take(mlog::LL_TRACE);
    EXPECT_EQ(1, std::count_if(traces.begin(), traces.end(), [](std::wstring const& a_line) {
        return a_line.find(L"late answer") != std::wstring::npos;
    }));
    // Had the refusal been taken for the delayed attempt's answer, the send would have ended in a
    // failure signal here.
    EXPECT_EQ((QStringList { "10", "10" }), m_world.sends);
    EXPECT_EQ(0, m_delivered.count() + m_delayed.count() + m_failed.count());

    // This answers the delayed attempt, the one the queue is really waiting for, and ends the
    // send.
    m_recipient->answerHeld(true);
    EXPECT_EQ(1, m_delayed.count());
    EXPECT_EQ((QStringList { "10", "10" }), m_world.sends);
    // An answer for a message whose send has ended changes nothing.
    m_world.pool().onSentFailed(message);
    // The flag is still clear, so neither this call nor the late refusal above has marked the
    // message.
    EXPECT_FALSE(message->messageFlags() & IMessage::SendFailed);
    EXPECT_EQ(1, m_delayed.count() + m_delivered.count() + m_failed.count());
}

TEST_F(SendQueueTest, AMessageMadeDeliveredIsAnnouncedAndNotSent)
{
    // The spy has to exist before the message, since creation is announced from within
    // createIncoming().
    QSignalSpy created(&m_world.pool(), &NKernel::CMessagePool::messageCreated);
    Ptr<IMessage> const message
        = m_world.factory().createIncoming(Ptr<IContact>(m_recipient), QStringLiteral("<mm><p>hi</p></mm>"),
            QStringLiteral("hi"), QDateTime::currentDateTime(), false, CFlagsContainer());
    EXPECT_EQ(1, created.count());
    EXPECT_TRUE(m_world.sends.isEmpty());
    EXPECT_EQ(0, m_delivered.count() + m_delayed.count() + m_failed.count());
}

} // namespace
