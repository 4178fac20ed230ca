/*
 * Gives the comparisons for sorting history. A conversation is dated by its first message alone,
 * read through an iterator asked for at each comparison, and messages of different conversations
 * take the order of their conversations.
 */
#include "historyorder.h"

#include <weftline/reference/iterator.h>

#include <QDateTime>

namespace {

QDateTime conversationKey(Ptr<IConversation> const& a_conversation)
{
    Ptr<IIterator<IMessage>> const messages = a_conversation ? a_conversation->messagesIterator() : nullptr;
    if (!messages || !messages->isValid())
        return QDateTime();
    Ptr<IMessage> const first = messages->value();
    if (!first)
        return QDateTime();
    QDateTime const delivered = first->deliveredDate();
    return delivered.isValid() ? delivered : first->createdDate();
}

} // namespace

bool conversationLessThan(Ptr<IConversation> const& a_left, Ptr<IConversation> const& a_right)
{
    QDateTime const left = conversationKey(a_left);
    QDateTime const right = conversationKey(a_right);
    // Strict, as sorting needs: two undated conversations are equal, and an undated one goes
    // before a dated one, never after.
    if (!right.isValid())
        return false;
    return !left.isValid() || left < right;
}

bool messageLessThan(Ptr<IMessage> const& a_left, Ptr<IMessage> const& a_right)
{
    Ptr<IConversation> const left = a_left->conversation();
    Ptr<IConversation> const right = a_right->conversation();
    // Two messages without a conversation also land here and go by creation.
    if (left == right)
        return a_left->createdDate() < a_right->createdDate();
    return conversationLessThan(left, right);
}
