/*
 * Fills in the history errors: each constructor passes a text to the base class and stores the id
 * concerned as a property. PostMessagesError has a private constructor, so its objects come from
 * the static functions, which allocate with new and keep no pointer themselves. The other classes
 * record the id 0 through setNullServerId().
 */
#include "historyerrors.h"

namespace NZylServer {

namespace {

QString const kConversationId = QStringLiteral("conversationId");
QString const kServerId = QStringLiteral("serverId");

// These are raised only for the id 0.
void setNullServerId(BaseLogicError* a_error)
{
    // The explicit quint64 gives this property the same type as conversationId; a plain 0 would be
    // stored as an int.
    a_error->setProperty(kServerId, QVariant::fromValue<quint64>(0));
}

} // namespace

PostMessagesError::PostMessagesError(QString const& a_text, quint64 a_conversationId)
    : HistoryError(a_text)
{
    setProperty(kConversationId, QVariant::fromValue(a_conversationId));
}

PostMessagesError* PostMessagesError::nullConversationId()
{
    // There is no id to report yet, so conversationId is set to 0.
    return new PostMessagesError(QStringLiteral("conversation id is null"), 0);
}

PostMessagesError* PostMessagesError::nullMessageId(quint64 a_conversationId)
{
    return new PostMessagesError(QStringLiteral("server saved message with null id"), a_conversationId);
}

PostMessagesError* PostMessagesError::countMismatch(quint64 a_conversationId)
{
    return new PostMessagesError(QStringLiteral("server responce not equal size of posted messages"), a_conversationId);
}

NewConversationError::NewConversationError()
    : HistoryError(QStringLiteral("server saved conversation with null server id"))
{
    setNullServerId(this);
}

GetMessageError::GetMessageError()
    : HistoryError(QStringLiteral("get message with null id"))
{
    setNullServerId(this);
}

GetConversationError::GetConversationError()
    : HistoryError(QStringLiteral("get conversation with null id"))
{
    setNullServerId(this);
}

FetchConversationError::FetchConversationError()
    : HistoryError(QStringLiteral("fetch conversation with null id"))
{
    setNullServerId(this);
}

} // namespace NZylServer
