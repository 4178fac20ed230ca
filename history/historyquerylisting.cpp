/*
 * Runs a query without a pattern as two chains, one over the local history and one over the
 * service. Each brings a list of conversation records, and each record gets a chain of its own
 * that obtains the live conversation, announces it, fetches its messages and hands them on to be
 * obtained and announced in turn. The two sources share the counters, the signals and the stop
 * flag, but nothing here merges a conversation that both of them list.
 */
#include "historyquery.h"

#include "history.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/logger/log_qt.h>
#include <weftline/sequence/chain.h>
#include <zyl/db_backend/recordlog.h>

namespace NHistory {

namespace {

// Wraps the period for a single log statement. It holds a reference, so it must not outlive the
// pair it was built from.
struct PeriodLog
{
    QPair<QDateTime, QDateTime> const& period;
};

std::wostream& operator<<(std::wostream& a_stream, PeriodLog const& a_log)
{
    a_stream << L" from ";
    mlog::log_qt_type(a_stream, a_log.period.first);
    a_stream << L" to ";
    return mlog::log_qt_type(a_stream, a_log.period.second);
}

} // namespace

// The parameters are copied because the steps may run after this method has returned; a setter
// called later does not alter the request under way.
void CHistoryQuery::processNoPattern()
{
    QSet<Buddy> const talkers = m_talkers;
    QPair<QDateTime, QDateTime> const period = m_period;
    int const last = m_last;
    LOG_DEBUG << L"process query without pattern " << db::logForm(talkers) << PeriodLog { period };
    LOG_TRACE << L"Отправим запрос на беседы в локальную историю";
    checkContinue();
    sequence::header<void> const start = sequence::new_started();
    Ptr<CHistoryQuery> const query = self();
    // Both listings hang on start and not on each other, so a failed local listing does not keep
    // the service from being asked.
    start
        .dtry_([query, talkers, period, last] {
            return query->history()->_queryConversationsFromLocal(talkers, period, last);
        })
        .catch_([query](sequence::exception const& a_error) {
            query->queryConversationsError(a_error, true);
            return QList<zyl::Conversation>();
        })
        .try_([query](QList<zyl::Conversation> const& a_list) { query->recevieConversations(a_list, true); });
    // A chat's preload before the service signs in, as for an offline
    // message at start-up, reads the local history only.
    if (last == 1 && !query->history()->serverSignedIn()) {
        LOG_DEBUG << L"service not signed in: the preload reads the local history only";
        // The empty list takes the place of the service's answer: it adds 0 to the requested count
        // and starts no record chains.
        start.try_([query] { query->recevieConversations({}, false); });
        return;
    }
    LOG_TRACE << L"Отправим запрос на беседы в сервеную историю";
    // The wait for a service that is away keeps the pace of the query's start.
    std::chrono::milliseconds const poll = timeSeam::scaled(CHistory::kServicePoll);
    start
        .dtry_([query, talkers, period, last, poll] {
            return query->history()->_queryConversationsFromServerWhenAnswering(talkers, period, last, poll);
        })
        .catch_([query](sequence::exception const& a_error) {
            query->queryConversationsError(a_error, false);
            return QList<zyl::Conversation>();
        })
        .try_([query](QList<zyl::Conversation> const& a_list) { query->recevieConversations(a_list, false); });
}

// The whole list joins the requested count before the stop check. With 3 local records and 2 from
// the service the count ends at 5, even if one conversation is in both lists.
void CHistoryQuery::recevieConversations(QList<zyl::Conversation> const& a_conversations, bool a_local)
{
    LOG_DEBUG << L"receive " << a_conversations.size() << (a_local ? L" local" : L"") << L" conversations";
    m_requestedConversations += a_conversations.size();
    checkContinue();
    Ptr<CHistoryQuery> const query = self();
    for (zyl::Conversation const& record : a_conversations) {
        // One holder per record: the steps of this chain pass the live conversation on through it,
        // and chains running side by side do not mix theirs.
        sequence::var<Ptr<IConversation>> live;
        // A separate chain per record keeps one failure from stopping the others. The conversation
        // is announced before the fetch, so listeners know it before this chain's messages arrive.
        sequence::new_started()
            .dtry_([query, record, a_local] { return query->history()->_conversation(record, a_local); })
            .catch_([query, record, a_local](sequence::exception const& a_error) {
                query->creteConversationError(a_error, a_local, record);
                return Ptr<IConversation>();
            })
            .try_(sequence::save_to(live))
            .try_([query, live] { query->receiveConversation(live); })
            .dtry_([query, live, a_local] { return query->history()->_fetchMessages(live, a_local); })
            .catch_([query, live, a_local](sequence::exception const& a_error) {
                query->fetchConversationError(a_error, a_local, live);
                return QList<zyl::Message>();
            })
            .try_([query, a_local](
                      QList<zyl::Message> const& a_messages) { query->receiveMessages(a_messages, a_local); });
    }
}

// The requested count grows as conversations are fetched and is no final total until the last
// fetch is done: lists of 10 and 4 messages take it to 10 and then 14. Progress is signalled for
// an empty list too.
void CHistoryQuery::receiveMessages(QList<zyl::Message> const& a_messages, bool a_local)
{
    m_requestedMessages += a_messages.size();
    printStatus();
    LOG_DEBUG << L"receive " << a_messages.size() << (a_local ? L" local" : L"") << L" messages";
    checkContinue();
    Ptr<CHistoryQuery> const query = self();
    for (zyl::Message const& record : a_messages) {
        // When a message cannot be obtained, the error step counts it and rethrows, so the last
        // step does not run with the null pointer.
        sequence::new_started()
            .dtry_([query, record, a_local] { return query->history()->_message(record, a_local); })
            .catch_([query, record, a_local](sequence::exception const& a_error) {
                query->creteMessageError(a_error, a_local, record);
                return Ptr<IMessage>();
            })
            .try_([query](Ptr<IMessage> const& a_message) { query->receiveMessages(a_message); });
    }
}

} // namespace NHistory
