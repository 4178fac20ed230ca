// The history commands of the service connection: each logs, checks the
// login, gives its early answer or builds its parameters, sends and reads.
#include "zylserverconnection.h"
#include "zylserverstream.h"

#include "buddieslog.h"
#include "commands/historycmd.h"

#include <weftline/logger/log.h>
#include <weftline/logger/log_qt.h>
#include <weftline/sequence/chain.h>

namespace NZylServer {

namespace {

// Wraps the pending answer in a chain node, so that a command can attach its reading step with
// try_.
sequence::node<void, QVariant> historyAnswerOf(sequence::deferred_result<QVariant> const& a_answer)
{
    return sequence::node<void, QVariant>(a_answer);
}

} // namespace

// The login is checked before the empty case, so an empty batch is refused too on a connection
// without a login; with one, it gives an empty list and sends nothing.
sequence::deferred_result<QList<quint64>> CZylServerConnection::postMessages(QList<zyl::Message> const& a_messages)
{
    LOG_INFO << L"отправить на сервер для сохранения " << a_messages.size() << L" сообщений";
    checkAuthorized();
    if (a_messages.isEmpty())
        return sequence::makeResult(QList<quint64>());
    // first() needs a non-empty list, which the return above ensures. One id stands for the whole
    // batch, so the messages must belong to the same conversation.
    quint64 const conversationId = a_messages.first().conversation.serverId;
    int const count = a_messages.size();
    namespace post = NHistory::NMessage::NPost;
    // The lambda copies the id and the count, because it runs when the answer comes and a_messages
    // may be gone by then; parse takes both beside the answer.
    return historyAnswerOf(new_request(post::method, post::param(conversationId, a_messages, m_clientId)))
        .try_(
            [conversationId, count](QVariant const& a_answer) { return post::parse(a_answer, conversationId, count); });
}

// The client id goes along with a new conversation, as it does with posted messages;
// updateConversation sends none.
sequence::deferred_result<quint64> CZylServerConnection::postConversation(zyl::Conversation const& a_conversation)
{
    LOG_TRACE << L"Отправить разговор на сервер " << logForm(a_conversation);
    checkAuthorized();
    namespace create = NHistory::NConversation::NNew;
    return historyAnswerOf(new_request(create::method, create::param(a_conversation, m_clientId))).try_(&create::parse);
}

sequence::deferred_result<void> CZylServerConnection::updateConversation(zyl::Conversation const& a_conversation)
{
    LOG_TRACE << L"Обновить разговор на сервере " << logForm(a_conversation);
    checkAuthorized();
    namespace update = NHistory::NConversation::NUpdate;
    return historyAnswerOf(new_request(update::method, update::param(a_conversation))).try_(&update::parse);
}

// The alias get is local to the method: here it means NMessage::NGet, in getConversation
// NConversation::NGet. The parse step also takes the id that was asked for, so the lambda copies
// it.
sequence::deferred_result<zyl::Message> CZylServerConnection::getMessage(quint64 a_id)
{
    LOG_DEBUG << L"Запросить сообщение с serverId " << a_id;
    checkAuthorized();
    namespace get = NHistory::NMessage::NGet;
    return historyAnswerOf(new_request(get::method, get::param(a_id))).try_([a_id](QVariant const& a_answer) {
        return get::parse(a_answer, a_id);
    });
}

sequence::deferred_result<zyl::Conversation> CZylServerConnection::getConversation(quint64 a_id)
{
    LOG_INFO << L"Запросить беседу с serverId " << a_id;
    checkAuthorized();
    namespace get = NHistory::NConversation::NGet;
    return historyAnswerOf(new_request(get::method, get::param(a_id))).try_([a_id](QVariant const& a_answer) {
        return get::parse(a_answer, a_id);
    });
}

// a_idsOnly shapes the request alone; parse is given the id but not this flag.
sequence::deferred_result<QList<zyl::Message>> CZylServerConnection::fetchMessages(quint64 a_id, bool a_idsOnly)
{
    LOG_DEBUG << L"Запросить содержания беседы с serverId " << a_id;
    checkAuthorized();
    namespace fetch = NHistory::NConversation::NFetch;
    return historyAnswerOf(new_request(fetch::method, fetch::param(a_id, a_idsOnly)))
        .try_([a_id](QVariant const& a_answer) { return fetch::parse(a_answer, a_id); });
}

sequence::deferred_result<QList<QPair<quint64, QList<quint64>>>> CZylServerConnection::search(
    QSet<Buddy> const& a_buddies, QString const& a_pattern)
{
    // The pattern is words of the user's messages: only its length is logged.
    LOG_DEBUG << L"Запросить поиск соощение на сервере: pattern of " << a_pattern.size() << L" characters, buddies "
              << logForm(a_buddies);
    checkAuthorized();
    namespace search = NHistory::NMessage::NSearch;
    // Here param takes the pattern first and the buddies second, the reverse of this method's
    // order.
    return historyAnswerOf(new_request(search::method, search::param(a_pattern, a_buddies))).try_(&search::parse);
}

sequence::deferred_result<QList<zyl::Conversation>> CZylServerConnection::queryConversations(
    QSet<Buddy> const& a_talkers, QDateTime const& a_from, QDateTime const& a_to, int a_limit)
{
    LOG_DEBUG << L"Запросить беседы с сервера: talkers " << logForm(a_talkers) << L" dates interval from " << a_from
              << L" to " << a_to << L" limit " << a_limit;
    checkAuthorized();
    // A null date never makes the period empty; both must be set for that. From 12:00 to 12:00 is
    // empty, since 12:00 is not before itself, while from 12:00 to 12:01 is not.
    bool const emptyPeriod = !a_from.isNull() && !a_to.isNull() && !(a_from < a_to);
    // Both cases get an empty list without a request; in particular, no talkers means no
    // conversations, not those of everybody.
    if (a_talkers.isEmpty() || emptyPeriod)
        return sequence::makeResult(QList<zyl::Conversation>());
    namespace browse = NHistory::NConversation::NBrowse;
    return historyAnswerOf(new_request(browse::method, browse::param(a_from, a_to, a_talkers, a_limit)))
        .try_(&browse::parser);
}

} // namespace NZylServer
