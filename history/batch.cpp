/*
 * Runs one batch of queued history requests against the database and answers them. runBatch opens
 * a transaction, runSteps turns the request lists of the processed set into a BatchResults, and
 * after the commit answerBatch hands the results out under the object's lock. Results and requests
 * are matched by position alone, so neither the order nor the length of a list may change between
 * the two. Meanwhile new requests gather in the incoming set, and m_firstSetIncoming tells which
 * of the two sets is which. When a step throws, failBatch retries the inserts singly and fails the
 * other requests.
 */
#include "localhistorythread.h"
#include "requestanswers.h"

#include <weftline/logger/log.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/db_backend/transaction.h>

#include <mutex>

namespace NHistory {

// Holds what the steps returned until the transaction is committed, so that no caller gets an
// answer that a rollback would make untrue. Entry i of a list answers request i of the matching
// request list.
struct CLocalHistoryThread::BatchResults
{
    QList<zyl::Conversation> conversations;
    QList<QList<zyl::Message>> fetched;
    QList<QList<zyl::Conversation>> found;
    QList<zyl::Message> messages;
    QList<QList<zyl::Conversation>> nonSyncedConversations;
    QList<QList<zyl::Message>> nonSyncedMessages;
    // Flags, not ids: a sync step has no value to return, and a failed one leaves by exception.
    QList<bool> conversationServerIds;
    QList<bool> messageServerIds;
    // Local ids as the store gave them; 0 stands for an insert that failed.
    QList<quint64> conversationIds;
    QList<quint64> messageIds;
};

// The log lines around one step. The pointers are not owned, so they must point to text that
// outlives the step, as the literals below do.
struct StepText
{
    int level;
    wchar_t const* text;
    // Null: "[end] " and the text.
    wchar_t const* endText = nullptr;
};

namespace {

StepText const kGetConversations { mlog::LL_TRACE, L"do get conversations" };
StepText const kFetchConversation { mlog::LL_DEBUG, L"do fetch conversation" };
StepText const kSearchConversations { mlog::LL_TRACE, L"do all search of conversations" };
// Has an end text of its own, so its last line reads "[db] do get messages completed", without the
// "[end] " mark.
StepText const kGetMessages { mlog::LL_DEBUG, L"do get messages", L"do get messages completed" };
StepText const kNonSyncedConversations { mlog::LL_DEBUG, L"do get non synced conversations" };
StepText const kNonSyncedMessages { mlog::LL_DEBUG, L"do get non synced messages" };
StepText const kConversationServerIds { mlog::LL_DEBUG, L"do server id for conversations" };
StepText const kMessageServerIds { mlog::LL_DEBUG, L"do server id for messages" };
StepText const kInsertConversations { mlog::LL_DEBUG, L"do insert conversations" };
StepText const kInsertMessages { mlog::LL_DEBUG, L"do insert messages", L"do insert messages completed" };

} // namespace

// The set that takes new requests while a batch runs. With m_firstSetIncoming true it is set 0 and
// the processed one is set 1; flipping the flag swaps the roles without moving a request.
CLocalHistoryThread::ConversationQueries& CLocalHistoryThread::incomingConversations()
{
    return m_conversationQueries[m_firstSetIncoming ? 0 : 1];
}

CLocalHistoryThread::MessageQueries& CLocalHistoryThread::incomingMessages()
{
    return m_messageQueries[m_firstSetIncoming ? 0 : 1];
}

// The complement of incomingConversations. The flag is read anew on each call, so it must not flip
// between runSteps and answerBatch, or results would meet the wrong requests.
CLocalHistoryThread::ConversationQueries& CLocalHistoryThread::processedConversations()
{
    return m_conversationQueries[m_firstSetIncoming ? 1 : 0];
}

CLocalHistoryThread::MessageQueries& CLocalHistoryThread::processedMessages()
{
    return m_messageQueries[m_firstSetIncoming ? 1 : 0];
}

bool CLocalHistoryThread::processedSetEmpty()
{
    bool empty = true;
    // The generic lambda is needed because the lists hold different request types.
    forEachList(processedConversations(), processedMessages(),
        [&empty](auto const& a_list) { empty = empty && a_list.isEmpty(); });
    return empty;
}

// One back-end call per request, in list order; an empty list logs nothing.
template <class Result, class List, class Call>
QList<Result> CLocalHistoryThread::runStep(List const& a_requests, StepText const& a_text, Call a_call)
{
    QList<Result> results;
    if (a_requests.isEmpty())
        return results;
    ZYL_LOG_AT(a_text.level) << L"[db] " << L"[begin] " << a_text.text;
    // Only the request's argument goes to the back end; its controller stays in the list for the
    // answer. If a call throws, the results so far are dropped and the end line is not logged.
    for (auto const& request : a_requests)
        results.append(a_call(request.first));
    if (a_text.endText) {
        ZYL_LOG_AT(a_text.level) << L"[db] " << a_text.endText;
    } else {
        ZYL_LOG_AT(a_text.level) << L"[db] " << L"[end] " << a_text.text;
    }
    return results;
}

// The store answers the local id of a row it removed for holding the same
// server id; its live object leaves the cache.
template <class T> void CLocalHistoryThread::evict(IObjectCache<T>* a_cache, quint64 a_removed, quint64 a_serverId)
{
    // 0 means the store removed no row, so the cache stays as it is.
    if (a_removed == 0)
        return;
    // The caches are shared with other threads' calls. The database call has already returned
    // here, as its result is an argument of this method, so the lock is not held during it.
    std::lock_guard<CSharedObject const> lock(*this);
    a_cache->remove({ LocalIndex, a_removed });
    // Frees the server id as well, so that the completion of the sync can index the object of the
    // remaining row under it.
    if (a_serverId != 0)
        a_cache->remove({ ServerIndex, a_serverId });
}

// Reads come first, then the server ids, then the inserts, so a read sees the store as it was
// before this batch's own writes. The processed lists are read here without taking the lock.
void CLocalHistoryThread::runSteps(BatchResults& a_results)
{
    ConversationQueries& conversations = processedConversations();
    MessageQueries& messages = processedMessages();
    a_results.conversations = runStep<zyl::Conversation>(conversations.getRequests, kGetConversations,
        [this](Ids const& a_ids) { return m_backEnd.getConversation(a_ids); });
    a_results.fetched = runStep<QList<zyl::Message>>(conversations.fetchRequests, kFetchConversation,
        [this](quint64 a_id) { return m_backEnd.fetchConversation(a_id); });
    a_results.found = runStep<QList<zyl::Conversation>>(
        conversations.searchRequests, kSearchConversations, [this](SearchParams const& a_params) {
            return m_backEnd.searchConversation(a_params.talkers, a_params.period, a_params.limit);
        });
    a_results.messages = runStep<zyl::Message>(
        messages.getRequests, kGetMessages, [this](Ids const& a_ids) { return m_backEnd.getMessages(a_ids); });
    a_results.nonSyncedConversations = runStep<QList<zyl::Conversation>>(conversations.nonSyncedRequests,
        kNonSyncedConversations, [this](int a_limit) { return m_backEnd.getConversationsForSync(a_limit); });
    a_results.nonSyncedMessages = runStep<QList<zyl::Message>>(messages.nonSyncedRequests, kNonSyncedMessages,
        [this](int a_limit) { return m_backEnd.getMessagesForSync(a_limit); });
    a_results.conversationServerIds
        = runStep<bool>(conversations.serverIdRequests, kConversationServerIds, [this](Ids const& a_ids) {
              evict(m_conversationCache.get(), m_backEnd.syncConversation(a_ids), a_ids.second);
              return true;
          });
    a_results.messageServerIds = runStep<bool>(messages.serverIdRequests, kMessageServerIds, [this](Ids const& a_ids) {
        evict(m_messageCache.get(), m_backEnd.syncMessage(a_ids), a_ids.second);
        return true;
    });
    a_results.conversationIds = runStep<quint64>(conversations.insertRequests, kInsertConversations,
        [this](zyl::Conversation const& a_record) { return storeRecord(a_record); });
    a_results.messageIds = runStep<quint64>(messages.insertRequests, kInsertMessages,
        [this](zyl::Message const& a_record) { return storeRecord(a_record); });
}

// Whatever leaves a step, a database error or any other, fails the batch
// once: requests are never run again.
void CLocalHistoryThread::runBatch()
{
    BatchResults results;
    try {
        // Lives inside the try block, so it is destroyed before the handler runs and failBatch can
        // open transactions of its own.
        db::Trasaction transaction(&m_backEnd);
        transaction.begin();
        runSteps(results);
        transaction.commit();
    } catch (...) {
        sequence::exception const error = sequence::capture_exception();
        LOG_CRITICAL << L"error in history back end: " << errorText(error).toStdWString();
        failBatch();
        return;
    }
    // A separate try, because the commit has succeeded: an error from here on must not lead to
    // failBatch, which would insert the same records again.
    try {
        answerBatch(results);
    } catch (...) {
        // The writes stand; only a mismatch of results and requests ends here.
        sequence::exception const error = sequence::capture_exception();
        LOG_CRITICAL << L"error in answering history requests: " << errorText(error).toStdWString();
        // The lock that answerBatch held was released when the exception left it, so it can be
        // taken again here. Lists that were completed and cleared before the error have nothing
        // left to fail.
        std::lock_guard<CSharedObject const> lock(*this);
        forEachList(processedConversations(), processedMessages(), [](auto& a_list) { errorForAll(a_list); });
    }
}

// One lock spans all answers, as the completions of syncs and inserts also touch the caches and
// the incoming set. Server ids are indexed before the inserts are completed.
void CLocalHistoryThread::answerBatch(BatchResults const& a_results)
{
    std::lock_guard<CSharedObject const> lock(*this);
    ConversationQueries& conversations = processedConversations();
    MessageQueries& messages = processedMessages();
    complete(conversations.getRequests, a_results.conversations);
    complete(messages.getRequests, a_results.messages);
    complete(conversations.fetchRequests, a_results.fetched);
    complete(conversations.searchRequests, a_results.found);
    complete(conversations.nonSyncedRequests, a_results.nonSyncedConversations);
    complete(messages.nonSyncedRequests, a_results.nonSyncedMessages);
    syncConversationCompleted(a_results.conversationServerIds);
    syncMessagesCompleted(a_results.messageServerIds);
    addConversationCompleted(a_results.conversationIds);
    addMessagesCompleted(a_results.messageIds);
}

// The rollback took every write of the batch: the inserts, which carry
// recorded messages nobody waits for, are tried once more one by one, and
// only those that fail again are lost, each logged by its ids.
void CLocalHistoryThread::failBatch()
{
    // The retries run before the lock is taken, so callers can go on queueing during the database
    // work.
    QList<quint64> const conversationIds = retryInserts(processedConversations().insertRequests, L"conversation");
    QList<quint64> const messageIds = retryInserts(processedMessages().insertRequests, L"message");
    std::lock_guard<CSharedObject const> lock(*this);
    // Leaves the insert lists out: their requests are answered one by one below, with an id or an
    // error.
    forEachReadAndSyncList(processedConversations(), processedMessages(), [](auto& a_list) { errorForAll(a_list); });
    addConversationCompleted(conversationIds);
    addMessagesCompleted(messageIds);
}

// Overloaded by record type, so that the retryInserts template can store either kind with the same
// call.
quint64 CLocalHistoryThread::storeRecord(zyl::Conversation const& a_record)
{
    return m_backEnd.insertConversation(a_record);
}

quint64 CLocalHistoryThread::storeRecord(zyl::Message const& a_record)
{
    return m_backEnd.insertMessage(a_record);
}

template <class List> QList<quint64> CLocalHistoryThread::retryInserts(List const& a_requests, wchar_t const* a_kind)
{
    QList<quint64> ids;
    for (auto const& request : a_requests) {
        quint64 id = 0;
        try {
            // One transaction per record, so a record that fails again does not undo those stored
            // before it.
            db::Trasaction transaction(&m_backEnd);
            transaction.begin();
            id = storeRecord(request.first);
            transaction.commit();
        } catch (...) {
            sequence::capture_exception();
            // Needed when the commit is what failed: id then already holds the number of a row
            // that was not kept.
            id = 0;
        }
        if (id == 0) {
            LOG_ERROR << a_kind << L" not stored: " << db::logForm(request.first);
        }
        // Failed inserts are appended too, to keep positions aligned. Three requests whose second
        // fails give, say, 5, 0, 6, and insertsCompleted answers the second with an error.
        ids.append(id);
    }
    return ids;
}

} // namespace NHistory
