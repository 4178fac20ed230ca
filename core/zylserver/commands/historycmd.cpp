/*
 * Builds the parameter maps of the history calls and reads their answers into messages,
 * conversations and ids. Each inner namespace pairs a param step, run before the call, with a step
 * that reads the service's answer; no state is kept between them, so the caller passes the
 * requested id again where it has to be stamped on the result. Content objects are written and
 * read by NHistoryForms, while this code adds the surrounding ids and filters. Id 0 stands for no
 * id, so several steps refuse it by throwing before anything is sent or returned.
 */
#include "commands/historycmd.h"

#include "commands/historyforms.h"
#include "commands/membernames.h"
#include "historyerrors.h"
#include "variantbuilder.h"
#include "variantparser.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/logic_error.h>

#include <QHash>

namespace NZylServer::NHistory {

namespace {

QString const kHistoryConversationId = QStringLiteral("server_conversation_id");
QString const kHistoryMessageId = QStringLiteral("server_message_id");
QString const kHistoryClientId = QStringLiteral("client_id");

// The explicit qulonglong fixes the variant's type at unsigned 64 bits, so an id above
// 9223372036854775807 keeps its value there.
QVariant historyId(quint64 a_id)
{
    return QVariant::fromValue<qulonglong>(a_id);
}

quint64 requiredHistoryId(QVariant const& a_object, QString const& a_name)
{
    return NParser::convert<qulonglong>(NParser::requiredMember(a_object, a_name), 0);
}

QVariant historyBuddies(QSet<Buddy> const& a_buddies)
{
    return NParser::build(QList<Buddy>(a_buddies.begin(), a_buddies.end()));
}

} // namespace

namespace NMessage::NPost {

QVariant param(quint64 a_conversationId, QList<zyl::Message> const& a_messages, int a_clientId)
{
    if (a_conversationId == 0) {
        LOG_ERROR << L"id серверной беседы не может быть 0";
        throw_exception(PostMessagesError::nullConversationId());
    }
    // The client id goes into every message object through messagesContent, not beside the
    // conversation id at the top level.
    QVariantMap const extra { { kHistoryClientId, a_clientId } };
    return QVariantMap { { kHistoryConversationId, historyId(a_conversationId) },
        { QStringLiteral("messages"), NHistoryForms::messagesContent(a_messages, extra) } };
}

QList<quint64> parse(QVariant const& a_answer, quint64 a_conversationId, int a_count)
{
    QList<quint64> ids;
    for (QVariant const& id :
        NParser::requiredList(NParser::requiredMember(a_answer, QStringLiteral("server_message_ids"))))
        ids.append(NParser::convert<qulonglong>(id, 0));
    // Zero ids are looked for before the count is compared, so for a_count 3 the answer [11, 0]
    // raises nullMessageId, while [11, 12] raises countMismatch.
    if (ids.contains(0)) {
        LOG_ERROR << L"server saved message with null id";
        throw_exception(PostMessagesError::nullMessageId(a_conversationId));
    }
    if (ids.size() != a_count) {
        LOG_ERROR << L"server responce not equal size of posted messages";
        throw_exception(PostMessagesError::countMismatch(a_conversationId));
    }
    return ids;
}

} // namespace NMessage::NPost

namespace NMessage::NGet {

QVariant param(quint64 a_id)
{
    if (a_id == 0) {
        LOG_ERROR << L"id сообщения не может быть 0";
        throw_exception(new GetMessageError);
    }
    return QVariantMap { { kHistoryMessageId, historyId(a_id) } };
}

zyl::Message parse(QVariant const& a_answer, quint64 a_id)
{
    // The answer nests two objects of the same name: the outer "message" is the record, and
    // readMessage looks inside it for the "message" that holds the content.
    zyl::Message message
        = NHistoryForms::readMessage(NParser::requiredMember(a_answer, NMembers::message), zyl::Message());
    // Has to follow readMessage, which sets serverId from the record and leaves 0 when the record
    // names none.
    message.serverId = a_id;
    return message;
}

} // namespace NMessage::NGet

namespace NMessage::NSearch {

QVariant param(QString const& a_pattern, QSet<Buddy> const& a_buddies)
{
    return QVariantMap { { QStringLiteral("subject"), a_pattern }, { NMembers::buddies, historyBuddies(a_buddies) } };
}

QList<QPair<quint64, QList<quint64>>> parse(QVariant const& a_answer)
{
    // The converted list is dropped; the line is here for requiredMember, which fails an answer
    // that has no "termlist".
    NParser::convert<QStringList>(NParser::requiredMember(a_answer, QStringLiteral("termlist")), QStringList());
    QHash<quint64, QSet<quint64>> found;
    // Hits are grouped by conversation and repeats fall away in the inner set: the (conversation,
    // message) hits (5, 10), (5, 11), (5, 10), (7, 3) become 5 with {10, 11} and 7 with {3}.
    for (QVariant const& hit :
        NParser::requiredList(NParser::requiredMember(a_answer, QStringLiteral("search_result"))))
        found[requiredHistoryId(hit, kHistoryConversationId)].insert(requiredHistoryId(hit, kHistoryMessageId));
    QList<QPair<quint64, QList<quint64>>> result;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        result.append(qMakePair(it.key(), QList<quint64>(it.value().begin(), it.value().end())));
    return result;
}

} // namespace NMessage::NSearch

namespace NConversation::NNew {

QVariant param(zyl::Conversation const& a_conversation, int a_clientId)
{
    return QVariantMap { { kHistoryClientId, a_clientId },
        { QStringLiteral("client_conversation_id"), historyId(a_conversation.localId) },
        { NMembers::conversation, NHistoryForms::conversationContent(a_conversation) } };
}

quint64 parse(QVariant const& a_answer)
{
    quint64 const id = requiredHistoryId(a_answer, kHistoryConversationId);
    // A zero id would leave the conversation without a server id that get and fetch accept, so it
    // is refused here.
    if (id == 0) {
        LOG_ERROR << L"сервер сохранил беседу под нулевым id";
        throw_exception(new NewConversationError);
    }
    return id;
}

} // namespace NConversation::NNew

namespace NConversation::NUpdate {

QVariant param(zyl::Conversation const& a_conversation)
{
    return QVariantMap { { kHistoryConversationId, historyId(a_conversation.serverId) },
        { NMembers::conversation, NHistoryForms::conversationContent(a_conversation) } };
}

void parse(QVariant const&) { }

} // namespace NConversation::NUpdate

namespace NConversation::NGet {

QVariant param(quint64 a_id)
{
    if (a_id == 0) {
        LOG_ERROR << L"id беседы не может быть 0";
        throw_exception(new GetConversationError);
    }
    return QVariantMap { { kHistoryConversationId, historyId(a_id) } };
}

zyl::Conversation parse(QVariant const& a_answer, quint64 a_id)
{
    zyl::Conversation conversation = NHistoryForms::readConversation(
        NParser::requiredMember(a_answer, NMembers::conversation), zyl::Conversation());
    conversation.serverId = a_id;
    return conversation;
}

} // namespace NConversation::NGet

namespace NConversation::NDelete {

QVariant param(quint64 a_id)
{
    return QVariantMap { { kHistoryConversationId, historyId(a_id) } };
}

void parse(QVariant const&) { }

} // namespace NConversation::NDelete

namespace NConversation::NBrowse {

QVariant param(QDateTime const& a_from, QDateTime const& a_to, QSet<Buddy> const& a_talkers, int a_limit)
{
    QVariantMap params { { NMembers::buddies, historyBuddies(a_talkers) } };
    if (!a_from.isNull())
        params.insert(QStringLiteral("date_from"), NParser::build(a_from));
    if (!a_to.isNull())
        params.insert(QStringLiteral("date_to"), NParser::build(a_to));
    // A limit of 0 is still sent as 0; a negative one such as -1 drops the member. The buddies go
    // along even when the set is empty.
    if (a_limit >= 0)
        params.insert(QStringLiteral("limit"), a_limit);
    return params;
}

QList<zyl::Conversation> parser(QVariant const& a_answer)
{
    return NHistoryForms::readConversations(
        NParser::requiredMember(a_answer, QStringLiteral("conversations")), zyl::Conversation());
}

} // namespace NConversation::NBrowse

namespace NConversation::NFetch {

QVariant param(quint64 a_id, bool a_idsOnly)
{
    if (a_id == 0) {
        LOG_ERROR << L"id беседы не может быть 0";
        throw_exception(new FetchConversationError);
    }
    return QVariantMap { { kHistoryConversationId, historyId(a_id) }, { QStringLiteral("ids_only"), a_idsOnly } };
}

QList<zyl::Message> parse(QVariant const& a_answer, quint64 a_id)
{
    zyl::Message fetched;
    // readMessage copies this default for each record and never touches its conversation, so the
    // id set here reaches every message, those without content included.
    fetched.conversation.serverId = a_id;
    return NHistoryForms::readMessages(NParser::requiredMember(a_answer, QStringLiteral("messages")), fetched);
}

} // namespace NConversation::NFetch

} // namespace NZylServer::NHistory
