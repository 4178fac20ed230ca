/*
 * Follows messages from the factory through the pool and checks each effect on the way. A new
 * message is first put to the filters of its direction; if none rejects it, it gets a
 * conversation, marks its contact unread and is announced by messageCreated. The tests read these
 * effects from the message and contact, from m_asked, which the filters write to, from the
 * m_created spy and from the sends recorded by the world. Archived messages must bypass all of
 * this.
 */
#include "conversation.h"
#include "core/kernel/fakes/message_world.h"
#include "core/kernel/fakes/recording_filter.h"
#include "message.h"
#include "support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString const kText = QStringLiteral("<mm><p>hi</p></mm>");

// Messages of one contact through the pool: filters, conversations, unread
// marks and the announcement.
class MessageFlowTest : public testing::Test
{
protected:
    // Lets the spy keep the signal's message and a test take it back out with value<MessagePtr>().
    MessageFlowTest() { qRegisterMetaType<MessagePtr>("MessagePtr"); }

    Ptr<NKernel::CMessage> incoming()
    {
        return check_cast<NKernel::CMessage>(m_world.factory().createIncoming(Ptr<IContact>(m_contact), kText,
            QStringLiteral("hi"), QDateTime::currentDateTime(), false, CFlagsContainer()));
    }
    Ptr<NKernel::CMessage> outgoing()
    {
        return check_cast<NKernel::CMessage>(
            m_world.factory().createOutgoing(Ptr<IContact>(m_contact), kText, {}, CFlagsContainer()));
    }
    // The filter writes to m_asked through a pointer, so the order of names there is the order of
    // asking.
    Ptr<IZylMessageFilter> filter(QString const& a_name, int a_priority, bool a_rejects = false)
    {
        return _new_ptr<IZylMessageFilter>(new CRecordingFilter(a_name, a_priority, &m_asked, a_rejects));
    }

    // Declared first because the contact and the spy are made from it; being destroyed in reverse
    // order, the spy goes before the pool.
    MessageWorld m_world;
    Ptr<CScriptedContact> m_contact = m_world.newContact(QStringLiteral("10"));
    Ptr<NKernel::CZylContact> m_zylContact = m_contact->_zylContact();
    QStringList m_asked;
    QSignalSpy m_created { &m_world.pool(), &NKernel::CMessagePool::messageCreated };
};

TEST_F(MessageFlowTest, IncomingFiltersAskByPriorityTheLastRegisteredFirst)
{
    Ptr<IZylMessageFilter> const filters[]
        = { filter("1000", 1000), filter("10", 10), filter("100", 100), filter("100 later", 100) };
    for (Ptr<IZylMessageFilter> const& f : filters)
        m_world.pool().addIncomingFilter(f);
    incoming();
    // Lower numbers are asked first; of the two filters with priority 100, the one registered
    // later goes ahead.
    EXPECT_EQ((QStringList { "10", "100 later", "100", "1000" }), m_asked);
    EXPECT_EQ(1, m_created.count());
}

TEST_F(MessageFlowTest, OutgoingFiltersAskInRegistrationOrder)
{
    Ptr<IZylMessageFilter> const filters[] = { filter("1000", 1000), filter("10", 10), filter("100", 100) };
    for (Ptr<IZylMessageFilter> const& f : filters)
        m_world.pool().addOutgoingFilter(f);
    // With priority 0 it would lead the list if incoming filters were asked about outgoing
    // messages too.
    Ptr<IZylMessageFilter> const incomingOnly = filter("incoming", 0);
    m_world.pool().addIncomingFilter(incomingOnly);
    outgoing();
    // Priorities play no part here: 1000 stays ahead of 10 because it was registered first.
    EXPECT_EQ((QStringList { "1000", "10", "100" }), m_asked);
}

TEST_F(MessageFlowTest, ARejectedMessageLeavesNoTrace)
{
    Ptr<IZylMessageFilter> const filters[] = { filter("rejects", 10, true), filter("later", 100) };
    Ptr<IZylMessageFilter> const outgoingRejects = filter("outgoing", 0, true);
    m_world.pool().addIncomingFilter(filters[0]);
    m_world.pool().addIncomingFilter(filters[1]);
    m_world.pool().addOutgoingFilter(outgoingRejects);

    // The factory returns the message even when a filter rejects it, so its state can be examined.
    Ptr<NKernel::CMessage> const in = incoming();
    Ptr<NKernel::CMessage> const out = outgoing();
    // The rejection at priority 10 ends the asking: "later", at 100, is never reached.
    EXPECT_EQ((QStringList { "rejects", "outgoing" }), m_asked);
    EXPECT_EQ(0, m_created.count());
    EXPECT_FALSE(in->conversation());
    EXPECT_FALSE(out->conversation());
    EXPECT_FALSE(m_zylContact->_defaultConversation());
    EXPECT_FALSE(m_contact->hasNewMessages());
    EXPECT_TRUE(m_world.sends.isEmpty());
    // Nothing is held for the contact: reading the rest finds nothing.
    m_world.pool().onAllContactMessageReaded(m_contact);
    EXPECT_FALSE(in->isReaded());
}

TEST_F(MessageFlowTest, MessagesWithoutConversationShareTheZylContactsDefaultOne)
{
    Ptr<NKernel::CMessage> const first = incoming();
    // Asserted because the conversation is dereferenced below.
    ASSERT_TRUE(first->conversation());
    EXPECT_EQ(first->_conversation(), m_zylContact->_defaultConversation());
    EXPECT_EQ(1, first->conversation()->talkersIterator()->count());
    Ptr<NKernel::CMessage> const second = outgoing();
    EXPECT_EQ(first->conversation(), second->conversation());
    // The first index picks the emission, the second its argument: the first announcement carried
    // the first message.
    EXPECT_EQ(Ptr<IMessage>(first), m_created.at(0).at(0).value<MessagePtr>());
    EXPECT_EQ(Ptr<ITalker>(m_contact), m_zylContact->defaultChild(false));
}

TEST_F(MessageFlowTest, ReadingTheLastUnreadMessageClearsTheContactsMark)
{
    Ptr<NKernel::CMessage> const in = incoming();
    EXPECT_TRUE(m_contact->hasNewMessages());
    Ptr<NKernel::CMessage> const out = outgoing();
    in->setReaded();
    // An outgoing message counts as unread too, so the mark stays until it is read as well.
    EXPECT_TRUE(m_contact->hasNewMessages());
    out->setReaded();
    EXPECT_FALSE(m_contact->hasNewMessages());

    Ptr<NKernel::CMessage> const more[] = { incoming(), incoming() };
    EXPECT_TRUE(m_contact->hasNewMessages());
    // Reads everything held for the contact in one call, so both messages change and the mark
    // goes.
    m_world.pool().onAllContactMessageReaded(m_contact);
    EXPECT_TRUE(more[0]->isReaded());
    EXPECT_TRUE(more[1]->isReaded());
    EXPECT_FALSE(m_contact->hasNewMessages());
}

TEST_F(MessageFlowTest, MessagesForTheHistoryDoNotPassThePool)
{
    // Registered for both directions, so a message passing the pool either way would leave its
    // name in m_asked.
    Ptr<IZylMessageFilter> const asked = filter("asked", 0);
    m_world.pool().addOutgoingFilter(asked);
    m_world.pool().addIncomingFilter(asked);
    Ptr<IMessage> const archived = m_world.factory().createArchived(Ptr<IConversation>(), m_world.account, m_contact,
        QDateTime::currentDateTime(), false, false, QDateTime(), QString(), QStringLiteral("old"));
    EXPECT_TRUE(archived->messageFlags() & IMessage::Archived);
    // The flag is set at creation, while isArchived() stays false, as the message has been given
    // no local index.
    EXPECT_FALSE(archived->isArchived());
    EXPECT_TRUE(archived->isOutgoing());
    // Undelivered, yet neither announced, marked unread nor sent again.
    EXPECT_EQ(0, m_created.count());
    EXPECT_FALSE(m_contact->hasNewMessages());
    EXPECT_TRUE(m_world.sends.isEmpty());

    Ptr<NKernel::CMessage> const stored = outgoing();
    // Creating the message went through the pool and left records; they are cleared so that only
    // the resends count.
    m_created.clear();
    m_asked.clear();
    m_world.sends.clear();
    // The local index marks the message as stored, after which resend() must do nothing with it.
    stored->setIndex(LocalIndex, 7);
    m_world.factory().resend(stored);
    m_world.factory().resend(archived);

    EXPECT_EQ(0, m_created.count());
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(m_world.sends.isEmpty());
}

} // namespace
