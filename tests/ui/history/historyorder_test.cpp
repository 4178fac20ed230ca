/*
 * Checks the two comparisons that sort a history, using conversations and messages built in
 * memory. The times are chosen so that a wrong rule, such as comparing by creation alone or by the
 * last message, would turn a result round.
 */
#include "historyorder.h"
#include "support/fakes/null_kernel.h"
#include <weftline/reference/iterator_impl.h>

#include <gtest/gtest.h>

namespace {

class COrderedMessage : public CNullMessage
{
public:
    Ptr<IConversation> conversation() override { return owner; }
    QDateTime createdDate() const override { return created; }
    QDateTime deliveredDate() const override { return delivered; }

    Ptr<IConversation> owner;
    QDateTime created;
    QDateTime delivered;
};

class COrderedConversation : public CNullConversation
{
public:
    Ptr<IIterator<IMessage>> messagesIterator() override { return makeIterator<IMessage>(messages); }

    QList<Ptr<IMessage>> messages;
};

// The hours, 0 to 23, fall on one day, so the hour alone decides the order.
QDateTime at(int a_hour)
{
    return QDateTime(QDate(2024, 3, 1), QTime(a_hour, 0));
}

// Links both ways: the message names its conversation and the conversation lists the message. The
// list keeps the order of the calls, so the first call for a conversation makes its first message.
// A null delivery time leaves only the creation time to compare.
Ptr<COrderedMessage> messageIn(
    Ptr<COrderedConversation> const& a_conversation, QDateTime const& a_created, QDateTime const& a_delivered)
{
    Ptr<COrderedMessage> const message = _new_ptr(new COrderedMessage);
    message->owner = a_conversation;
    message->created = a_created;
    message->delivered = a_delivered;
    a_conversation->messages.append(message);
    return message;
}

} // namespace

// Conversations order by their first message, its delivery before its
// creation; one without messages comes first; messages order by
// conversation, then by creation.
TEST(HistoryOrderTest, ConversationsByTheirFirstMessageThenMessagesByCreation)
{
    Ptr<COrderedConversation> const empty = _new_ptr(new COrderedConversation);
    Ptr<COrderedConversation> const early = _new_ptr(new COrderedConversation);
    Ptr<COrderedConversation> const late = _new_ptr(new COrderedConversation);
    Ptr<COrderedMessage> const earlyLast = messageIn(early, at(9), QDateTime());
    // Later than anything in the other conversation, so an order by last messages would fail
    // below.
    messageIn(early, at(12), QDateTime());
    // Created before the early one, but delivered after it.
    Ptr<COrderedMessage> const lateFirst = messageIn(late, at(8), at(10));
    // Names its conversation without being listed there: the conversation still counts from 9:00,
    // while this message compares with its own 7:00.
    Ptr<COrderedMessage> const earlyFirst = _new_ptr(new COrderedMessage);
    earlyFirst->owner = early;
    earlyFirst->created = at(7);

    EXPECT_TRUE(conversationLessThan(empty, early));
    EXPECT_FALSE(conversationLessThan(early, empty));
    // Equal arguments must give false both ways, as sorting requires.
    EXPECT_FALSE(conversationLessThan(empty, empty));
    // Created at 9:00 against delivered at 10:00; by creation alone, 8:00 would put the other one
    // first.
    EXPECT_TRUE(conversationLessThan(early, late));
    EXPECT_FALSE(conversationLessThan(late, early));
    EXPECT_FALSE(conversationLessThan(early, early));

    EXPECT_TRUE(messageLessThan(earlyFirst, earlyLast));
    EXPECT_FALSE(messageLessThan(earlyLast, earlyFirst));
    EXPECT_TRUE(messageLessThan(earlyLast, lateFirst)) << "by conversation, not by creation";
    EXPECT_FALSE(messageLessThan(lateFirst, earlyFirst));
}
