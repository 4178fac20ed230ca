#pragma once

#include <zyl/plugins/zylservererrors.h>

namespace NZylServer {

// A history command refused its arguments or the service's answer. Each
// carries the id it is about, in "conversationId" or "serverId".
class HistoryError : public ZylServerError
{
public:
    using ZylServerError::ZylServerError;
};

class PostMessagesError : public HistoryError
{
public:
    // Messages of a conversation the service does not know yet.
    static PostMessagesError* nullConversationId();
    static PostMessagesError* nullMessageId(quint64 a_conversationId);
    static PostMessagesError* countMismatch(quint64 a_conversationId);

private:
    PostMessagesError(QString const& a_text, quint64 a_conversationId);
};

// The service saved a conversation under the id 0.
class NewConversationError : public HistoryError
{
public:
    NewConversationError();
};

// Asked for the id 0, which names nothing on the service.
class GetMessageError : public HistoryError
{
public:
    GetMessageError();
};

class GetConversationError : public HistoryError
{
public:
    GetConversationError();
};

class FetchConversationError : public HistoryError
{
public:
    FetchConversationError();
};

} // namespace NZylServer
