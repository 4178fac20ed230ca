/*
 * Passes look-ups on to the worker for the local store and to the server plug-in for the service,
 * logging the queries and searches on the way. Service calls go through server(), which throws
 * when there is no plug-in, so a direct caller must expect a throw as well as a failed result. The
 * listing that waits for the service polls first and falls back to an empty list.
 */
#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/logger/log_qt.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/plugins/izylserverplugin.h>

namespace NHistory {

namespace {

// A time as the logger writes a QDateTime.
struct TimeLog
{
    // A reference, so the wrapper must not outlive the log statement it is built in.
    QDateTime const& time;
};

std::wostream& operator<<(std::wostream& a_stream, TimeLog const& a_log)
{
    return mlog::log_qt_type(a_stream, a_log.time);
}

} // namespace

sequence::deferred_result<QList<zyl::Conversation>> CHistory::_queryConversationsFromLocal(
    QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit)
{
    LOG_INFO << L"query conversations from local: " << db::logForm(a_talkers) << L" from " << TimeLog { a_period.first }
             << L" to " << TimeLog { a_period.second };
    return m_worker->queryConversations(a_talkers, a_period, a_limit);
}

sequence::deferred_result<QList<zyl::Conversation>> CHistory::_queryConversationsFromServer(
    QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit)
{
    LOG_INFO << L"query conversations from server: " << db::logForm(a_talkers) << L" from "
             << TimeLog { a_period.first } << L" to " << TimeLog { a_period.second };
    return server()->queryConversation(m_account, a_talkers, a_period, a_limit);
}

sequence::deferred_result<QList<zyl::Conversation>> CHistory::_queryConversationsFromServerWhenAnswering(
    QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit,
    std::chrono::milliseconds a_poll)
{
    sequence::deferred_result_controller<bool> answering;
    // The number of polls is 60000 / 1000 = 60 whatever a_poll is, so a_poll scales the whole
    // wait: about a minute at 1000 ms, 0.6 s at 10 ms.
    awaitServer(answering, int(kServiceWait / kServicePoll), a_poll);
    Ptr<CHistory> const self = _this_ptr(this);
    // The talkers, period and limit are captured as copies, since this call returns long before
    // the service may answer.
    return sequence::node<void, bool>(answering).dtry_([self, a_talkers, a_period, a_limit](bool a_answering) {
        if (a_answering)
            return self->_queryConversationsFromServer(a_talkers, a_period, a_limit);
        self->logServiceAway();
        // An empty list rather than a failure, so that a caller joining it with the local listing
        // still has a result to show.
        return sequence::makeResult(QList<zyl::Conversation>());
    });
}

void CHistory::logServiceAway()
{
    LOG_INFO << L"service not answering: the listing holds the local history only";
}

// The pattern is the user's search text: the log names its length only.
sequence::deferred_result<CHistory::SearchResult> CHistory::_searchInServer(
    QSet<Buddy> const& a_talkers, QString const& a_pattern)
{
    LOG_INFO << L"search on server " << db::logForm(a_talkers) << L" with pattern of " << a_pattern.size()
             << L" characters";
    return server()->search(m_account, a_talkers, a_pattern);
}

sequence::deferred_result<QList<zyl::Message>> CHistory::_fetchMessages(
    Ptr<IConversation> const& a_conversation, bool a_localOnly)
{
    quint64 localId = 0;
    quint64 serverId = 0;
    {
        // Both ids are read under one lock and so belong together; the lock is released before the
        // request is made.
        Locker lock(m_worker);
        localId = a_conversation->index(LocalIndex);
        serverId = a_conversation->index(ServerIndex);
    }
    if (a_localOnly)
        return m_worker->fetchConvertsation(localId);
    // The last argument tells whether the conversation also has a local id: one known only to the
    // service has local id 0 and passes false.
    return server()->fetchMessages(m_account, serverId, localId != 0);
}

sequence::deferred_result<zyl::Conversation> CHistory::getConversationFromServerOnError(
    sequence::exception const&, quint64 a_serverId)
{
    // Used as the fallback of a failed local read. The local error is dropped, so if this fails as
    // well, the caller sees the service's error.
    return server()->getConversation(m_account, a_serverId);
}

sequence::deferred_result<zyl::Message> CHistory::getMessageFromServerOnError(
    sequence::exception const&, quint64 a_serverId)
{
    return server()->getMessage(m_account, a_serverId);
}

} // namespace NHistory
