/*
 * Turns calls into entries of the worker's incoming request lists and hands back a deferred result
 * for each. Reads and server id changes pass through one template that takes the lock, tests for a
 * closed worker and appends. Inserts do the same by hand, since they first check the record and
 * look for a waiting insert of the same live object to merge with. Nothing here touches the
 * database; the answer comes later through the controller stored beside the argument.
 */
#include "localhistorythread.h"
#include "requestanswers.h"

#include <weftline/logger/log.h>
#include <weftline/logger/log_qt.h>
#include <zyl/db_backend/recordlog.h>

#include <stdexcept>
#include <type_traits>

namespace NHistory {

namespace {

// The store refuses to record a conversation that ended this early.
qint64 const kEarliestFinish = 223456789;

// A time as the logger writes a QDateTime.
struct DateLog
{
    // A reference, so a DateLog must not outlive the time it wraps; here each lives only within
    // one log statement.
    QDateTime const& time;
};

std::wostream& operator<<(std::wostream& a_stream, DateLog const& a_log)
{
    return mlog::log_qt_type(a_stream, a_log.time);
}

sequence::exception outOfRange()
{
    return sequence::exception(new LocalHistoryError(QStringLiteral("conversation end out of range")));
}

} // namespace

// The member pointer names the list, and its Set type decides which incoming set is used:
// &ConversationQueries::fetchRequests selects the conversation set,
// &MessageQueries::nonSyncedRequests the message set.
template <class Set, class Argument, class Result>
sequence::deferred_result<Result> CLocalHistoryThread::queue(
    Requests<Argument, Result> Set::*a_list, Argument const& a_argument)
{
    // The closed test and the append share one hold of the lock; otherwise the worker could close
    // between them and leave the request unanswered.
    Locker lock(_this_ptr<ISharedObject>(this));
    if (closed())
        return sequence::makeException<Result>(stoppedError());
    sequence::deferred_result_controller<Result> controller;
    if constexpr (std::is_same_v<Set, ConversationQueries>)
        (incomingConversations().*a_list).append({ a_argument, controller });
    else
        (incomingMessages().*a_list).append({ a_argument, controller });
    return controller;
}

sequence::deferred_result<quint64> CLocalHistoryThread::insertConversation(zyl::Conversation const& a_conversation)
{
    LOG_DEBUG << L"[command] " << L"add " << db::logForm(a_conversation);
    // An empty record is a caller's error and throws a heap exception by pointer, so a handler
    // must catch std::logic_error*. A bad end time only fails the returned result.
    if (!a_conversation.fill)
        throw new std::logic_error("append empty conversation");
    // A null end passes, as for a conversation still without one. An end of 223456789 seconds is
    // refused, 223456790 is accepted.
    if (!a_conversation.dateFinish.isNull() && a_conversation.dateFinish.toSecsSinceEpoch() <= kEarliestFinish) {
        LOG_WARN << L"conversation end out of range: " << db::logForm(a_conversation);
        return sequence::makeException<quint64>(outOfRange());
    }
    zyl::Conversation record = a_conversation;
    Locker lock(_this_ptr<ISharedObject>(this));
    if (closed())
        return sequence::makeException<quint64>(stoppedError());
    if (record.object) {
        // Stored before: the insert updates that row.
        if (record.localId == 0)
            record.localId = record.object->index(LocalIndex);
        // Needs the live object to compare by; records without one are each queued separately.
        QPair<bool, sequence::deferred_result<quint64>> const waiting = searchAddingConversation(record.object);
        if (waiting.first) {
            // The waiting entry takes the newer record and both callers get the same result, so
            // one object is not queued twice.
            updateAddingConversation(record);
            return waiting.second;
        }
    }
    sequence::deferred_result_controller<quint64> controller;
    incomingConversations().insertRequests.append({ record, controller });
    return controller;
}

sequence::deferred_result<quint64> CLocalHistoryThread::insertMessage(
    zyl::Message const& a_msg, quint64 a_conversationId)
{
    zyl::Message record = a_msg;
    // The record's own conversation id wins: with 5 in the record and 7 as argument it stays 5,
    // with 0 in the record it becomes 7.
    if (record.conversation.localId == 0)
        record.conversation.localId = a_conversationId;
    LOG_DEBUG << L"[command] " << L"insert " << db::logForm(record);
    if (!record.fill)
        throw new std::logic_error("append empty msg");
    // Reached with 0 only when the argument was 0 too. Both checks throw before the lock is taken,
    // so nothing has been queued.
    if (record.conversation.localId == 0)
        throw new std::logic_error("conversation of message not in local history");
    Locker lock(_this_ptr<ISharedObject>(this));
    if (closed())
        return sequence::makeException<quint64>(stoppedError());
    if (record.object) {
        if (record.localId == 0)
            record.localId = record.object->index(LocalIndex);
        QPair<bool, sequence::deferred_result<quint64>> const waiting = searchAddingMessag(record.object);
        if (waiting.first) {
            updateAddingMessage(record);
            return waiting.second;
        }
    }
    sequence::deferred_result_controller<quint64> controller;
    incomingMessages().insertRequests.append({ record, controller });
    return controller;
}

sequence::deferred_result<void> CLocalHistoryThread::_saveConversationServerId(quint64 a_localId, quint64 a_serverId)
{
    LOG_DEBUG << L"save conversation server id " << L"L{" << a_localId << L"} S{" << a_serverId << L"}";
    return queue(&ConversationQueries::serverIdRequests, Ids(a_localId, a_serverId));
}

sequence::deferred_result<void> CLocalHistoryThread::_saveConversationServerIdError(quint64 a_localId)
{
    LOG_DEBUG << L"save conversation save server error " << a_localId;
    // Uses the same list as real server ids, so both kinds stay in the order they were asked for.
    return _saveConversationServerId(a_localId, 0);
}

sequence::deferred_result<void> CLocalHistoryThread::saveMessgeServerId(quint64 a_localId, quint64 a_serverId)
{
    return queue(&MessageQueries::serverIdRequests, Ids(a_localId, a_serverId));
}

sequence::deferred_result<QList<zyl::Message>> CLocalHistoryThread::fetchConvertsation(quint64 a_conversationId)
{
    LOG_DEBUG << L"[command] " << L"fetch conversation " << a_conversationId;
    return queue(&ConversationQueries::fetchRequests, a_conversationId);
}

sequence::deferred_result<QList<zyl::Conversation>> CLocalHistoryThread::queryConversations(
    QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit)
{
    LOG_DEBUG << L"[command] " << L"query conversation for " << db::logForm(a_talkers) << L" from "
              << DateLog { a_period.first } << L" to " << DateLog { a_period.second } << L" limit " << a_limit;
    SearchParams params;
    params.talkers = a_talkers;
    params.period = a_period;
    params.limit = a_limit;
    return queue(&ConversationQueries::searchRequests, params);
}

sequence::deferred_result<QList<zyl::Conversation>> CLocalHistoryThread::_getNonSyncedConversation(int a_limit)
{
    LOG_DEBUG << L"[command] " << L"get " << a_limit << L" non synced conversations";
    return queue(&ConversationQueries::nonSyncedRequests, a_limit);
}

sequence::deferred_result<QList<zyl::Message>> CLocalHistoryThread::_getNonSyncedMesages(int a_limit)
{
    LOG_DEBUG << L"[command] " << L"get " << a_limit << L" non synced messages";
    return queue(&MessageQueries::nonSyncedRequests, a_limit);
}

CLocalHistoryThread::Step<zyl::Conversation> CLocalHistoryThread::getConversation(quint64 a_localId, quint64 a_serverId)
{
    // The step may run long after this call, so it captures a strong pointer and copies of the
    // ids; nothing is queued until then.
    Ptr<CLocalHistoryThread> const self = _this_ptr(this);
    return [self, a_localId, a_serverId] { return self->_getConversation(a_localId, a_serverId); };
}

CLocalHistoryThread::Step<zyl::Message> CLocalHistoryThread::getMessage(quint64 a_localId, quint64 a_serverId)
{
    Ptr<CLocalHistoryThread> const self = _this_ptr(this);
    return [self, a_localId, a_serverId] { return self->_getMessage(a_localId, a_serverId); };
}

} // namespace NHistory
