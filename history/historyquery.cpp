/*
 * Collects the parameters of one history request, starts it once, and keeps the counters and
 * failure handling that its asynchronous steps share. process() takes one of two routes, the
 * listing or the service search, by whether a pattern was set. Both routes report back here, where
 * a received object is counted and announced by signal, and a failure is logged and rethrown. The
 * setters must run before process(), because each route copies its parameters as it begins.
 */
#include "historyquery.h"

#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/historyerrors.h>
#include <zyl/kernel/italker.h>
#include <zyl/plugins/zylservererrors.h>

namespace NHistory {

namespace {

char const* source(bool a_local)
{
    return a_local ? "local" : "server";
}

// A request cut by the end of its source, the service's stream or the local
// history's worker, as at the user's quit, is no fault of the query: the
// source reports its own end. So is a request to a service whose connection
// is being made again, gone or down since the query found it signed in: the
// query keeps what the local history gives, as after a stream's end.
int failureLevel(sequence::exception const& a_error)
{
    bool const sourceEnded = NZylServer::droppedByStreamEnd(a_error) || NZylServer::noStreamForCall(a_error)
        || dynamic_cast<LocalHistoryStoppedError const*>(a_error.get()) != nullptr;
    return sourceEnded ? mlog::LL_INFO : mlog::LL_ERROR;
}

} // namespace

historyQueryStopped::historyQueryStopped()
    : BaseLogicError("historyQueryStopped", QStringLiteral("historyQueryStopped"))
{
}

// The history becomes the parent object. history() casts that parent back to CHistory, so the
// query cannot work under a parent of another type.
CHistoryQuery::CHistoryQuery(Ptr<CHistory> const& a_history)
    : CSmartObjectEx<ISmartObject>(a_history)
    , CopyLogger(a_history.get())
{
    tags()->set_tag(kObjectTag, L"query");
}

CHistoryQuery::~CHistoryQuery() = default;

void CHistoryQuery::addTalker(Ptr<ITalker> const& a_talker)
{
    addTalker(a_talker->buddy());
}

// The buddies form a set, so a talker added twice is still queried once.
void CHistoryQuery::addTalker(Buddy const& a_buddy)
{
    m_talkers.insert(a_buddy);
}

void CHistoryQuery::setPeriod(QDateTime const& a_from, QDateTime const& a_to)
{
    m_period = { a_from, a_to };
}

void CHistoryQuery::setPattern(QString const& a_pattern)
{
    m_pattern = a_pattern;
}

// Zero and negative counts are stored as -1: setLast(0) gives -1, setLast(20) gives 20. The value
// 1 marks the chat preload, which does not wait for a service that is not signed in and posts no
// listing notice.
void CHistoryQuery::setLast(int a_last)
{
    m_last = a_last >= 1 ? a_last : -1;
}

// Runs once per object: m_begin is not reset, so a second call trips the assertion. The pattern
// route uses the talkers and the pattern, but neither the period nor the last count. If
// endProcess() came first, checkContinue() throws straight out of this call.
void CHistoryQuery::process()
{
    ZYL_ASSERT(!m_begin);
    LOG_INFO << L"begin process history query ";
    m_begin = true;
    m_conversationState = 1;
    m_messageState = 0;
    if (!m_pattern.isEmpty())
        processPattern();
    else
        processNoPattern();
}

// Sets a flag and cancels nothing. The flag is seen where a route starts or a list is about to be
// split into chains for its records; a chain already running for a single record still delivers
// its conversation or message.
void CHistoryQuery::endProcess()
{
    m_stopped = true;
}

bool CHistoryQuery::requestingConversation() const
{
    return m_conversationState == 1;
}

bool CHistoryQuery::requestedAllConversation() const
{
    return m_conversationState == 2;
}

int CHistoryQuery::numberOfRequestedConversation() const
{
    return m_requestedConversations;
}

int CHistoryQuery::numberOfReceivedConversation() const
{
    return m_receivedConversations;
}

bool CHistoryQuery::requestingMesasges() const
{
    return m_messageState == 1;
}

bool CHistoryQuery::requestedAllMessages() const
{
    return m_messageState == 2;
}

int CHistoryQuery::numberOfRequestedMessages() const
{
    return m_requestedMessages;
}

int CHistoryQuery::numberOfReceivedMessages() const
{
    return m_receivedMessages;
}

Ptr<CHistory> CHistoryQuery::history() const
{
    return check_cast<CHistory>(typedParent());
}

// The steps capture this counted pointer, which keeps the query alive until its last chain has
// ended.
Ptr<CHistoryQuery> CHistoryQuery::self()
{
    return _this_ptr(this);
}

// Inside a step the throw ends that chain. The checks on lists sit after the catch_ of the request
// that brought the list, so a stop does not go through that request's error step and posts no
// notice.
void CHistoryQuery::checkContinue() const
{
    if (!m_stopped)
        return;
    LOG_INFO << L"history query stoped";
    throw new historyQueryStopped;
}

// The signal carries no values and listeners read the counters back, so callers change the
// counters before they call this.
void CHistoryQuery::printStatus()
{
    emit progress();
}

void CHistoryQuery::receiveConversation(Ptr<IConversation> const& a_conversation)
{
    ++m_receivedConversations;
    printStatus();
    emit conversation(a_conversation);
}

void CHistoryQuery::receiveMessages(Ptr<IMessage> const& a_message)
{
    ++m_receivedMessages;
    printStatus();
    emit message(a_message);
}

// The kind is marked even when a_shown is false, so a quiet first failure also silences later ones
// of that kind. If 5 messages cannot be obtained from the service, each is logged but the user
// sees one notice.
void CHistoryQuery::notify(Notice a_kind, char const* a_text, bool a_shown)
{
    if (m_shown[a_kind])
        return;
    m_shown[a_kind] = true;
    if (a_shown)
        notification::post(tr(a_text), QStringLiteral("@error@"));
}

// The closing throw, as in the other error steps, means that the value returned after this call in
// the caller's catch_ is never reached: a failed listing does not pass for an empty one.
void CHistoryQuery::queryConversationsError(sequence::exception const& a_error, bool a_local)
{
    ZYL_LOG_AT(failureLevel(a_error)) << L"receive conversations error from " << source(a_local) << L":"
                                      << sequence::info(a_error).toStdWString();
    // The chat window's preload of the last conversation stays quiet, and so
    // does a listing cut by its source's end: the source reports that.
    bool const shown = m_last != 1 && failureLevel(a_error) == mlog::LL_ERROR;
    if (a_local)
        notify(LocalListing, QT_TR_NOOP("Ошибка запроса бесед из локальной истории"), shown);
    else
        notify(ServerListing, QT_TR_NOOP("Ошибка запроса бесед с ZYL сервера"), shown);
    throw a_error;
}

void CHistoryQuery::searchError(sequence::exception const& a_error)
{
    ZYL_LOG_AT(failureLevel(a_error)) << L"search error: " << sequence::info(a_error).toStdWString();
    notify(Search, QT_TR_NOOP("Ошибка при выполнении поискового запроса на ZYL сервере"));
    throw a_error;
}

// A failed conversation still counts as received, so that the received count can reach the
// requested one: with 3 requested and 1 failed it ends at 3, after 2 conversation() signals. A
// local failure is logged without a notice.
void CHistoryQuery::creteConversationError(
    sequence::exception const& a_error, bool a_local, zyl::Conversation const& a_record)
{
    ZYL_LOG_AT(failureLevel(a_error)) << L"create " << source(a_local) << db::logForm(a_record) << L"error:"
                                      << sequence::info(a_error).toStdWString();
    ++m_receivedConversations;
    printStatus();
    if (!a_local)
        notify(ServerConversation, QT_TR_NOOP("Некоторые беседа не найдена на ZYL сервере"));
    throw a_error;
}

// Leaves the counters alone: a conversation whose messages cannot be fetched was already counted
// by receiveConversation().
void CHistoryQuery::fetchConversationError(
    sequence::exception const& a_error, bool a_local, Ptr<IConversation> const& a_live)
{
    ZYL_LOG_AT(failureLevel(a_error)) << L"fetch " << source(a_local) << db::logForm(zyl::Conversation(a_live))
                                      << L"error:" << sequence::info(a_error).toStdWString();
    if (a_local)
        notify(LocalFetch, QT_TR_NOOP("Ошибка при получения локального списка сообщений беседы"));
    else
        notify(ServerFetch, QT_TR_NOOP("Ошибка при получения серверного списка сообщений беседы"));
    throw a_error;
}

// Counts the failed message as received, so that the message counters can meet in the same way as
// those for conversations.
void CHistoryQuery::creteMessageError(sequence::exception const& a_error, bool a_local, zyl::Message const& a_record)
{
    ZYL_LOG_AT(failureLevel(a_error)) << L"create " << source(a_local) << db::logForm(a_record) << L"error:"
                                      << sequence::info(a_error).toStdWString();
    ++m_receivedMessages;
    printStatus();
    if (!a_local)
        notify(ServerMessage, QT_TR_NOOP("Некоторые сообщения не найдены на ZYL сервере"));
    throw a_error;
}

} // namespace NHistory
