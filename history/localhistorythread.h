#pragma once

#include "objectcache.h"
#include "sharedobject.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/db_backend/backend.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QThread>

#include <atomic>
#include <functional>

class IZylAccount;

namespace NHistory {

// The log texts of one database step of the worker's batch.
struct StepText;

// The worker that alone owns one Zyl account's "history.sqlite": callers on
// the GUI thread queue requests under its lock and get deferred results; a
// 300 ms tick on its own thread runs everything queued since the last tick
// as one transaction and answers it.
class CLocalHistoryThread : public QObject, public NReference::CRefCounter, public CSharedObject, public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(CopyLogger)
public:
    using Ids = QPair<quint64, quint64>;
    template <class Argument, class Result>
    using Requests = QList<QPair<Argument, sequence::deferred_result_controller<Result>>>;
    template <class T> using Step = std::function<sequence::deferred_result<T>()>;

    struct SearchParams
    {
        QSet<Buddy> talkers;
        QPair<QDateTime, QDateTime> period;
        // Not read by the search.
        QString text;
        int limit = 0;
    };

    struct ConversationQueries
    {
        Requests<zyl::Conversation, quint64> insertRequests;
        Requests<Ids, void> serverIdRequests;
        Requests<Ids, zyl::Conversation> getRequests;
        Requests<quint64, QList<zyl::Message>> fetchRequests;
        Requests<SearchParams, QList<zyl::Conversation>> searchRequests;
        Requests<int, QList<zyl::Conversation>> nonSyncedRequests;
    };

    struct MessageQueries
    {
        Requests<zyl::Message, quint64> insertRequests;
        Requests<Ids, zyl::Message> getRequests;
        Requests<Ids, void> serverIdRequests;
        Requests<int, QList<zyl::Message>> nonSyncedRequests;
    };

    CLocalHistoryThread(Ptr<IZylAccount const> const& a_account, IObjectWithLogger const* a_owner);
    ~CLocalHistoryThread() override;

    // Starts the thread; completes once the database is open, or fails with
    // what stopped it. Requests and the caches may be used before.
    sequence::deferred_result<void> init();
    // The last tick stores and answers everything queued, closes the
    // database and ends the thread; the result completes after that.
    // Requests made from now on fail at once.
    sequence::deferred_result<void> stop();

    // A record whose end is set and not above 223456789 fails at once.
    sequence::deferred_result<quint64> insertConversation(zyl::Conversation const& a_conversation);
    // The conversation id stands in for a record whose conversation has none.
    sequence::deferred_result<quint64> insertMessage(zyl::Message const& a_msg, quint64 a_conversationId);
    sequence::deferred_result<void> _saveConversationServerId(quint64 a_localId, quint64 a_serverId);
    // Gives up the sync of the conversation: its server id becomes 0.
    sequence::deferred_result<void> _saveConversationServerIdError(quint64 a_localId);
    sequence::deferred_result<void> saveMessgeServerId(quint64 a_localId, quint64 a_serverId);
    sequence::deferred_result<QList<zyl::Message>> fetchConvertsation(quint64 a_conversationId);
    sequence::deferred_result<QList<zyl::Conversation>> queryConversations(
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit);
    sequence::deferred_result<QList<zyl::Conversation>> _getNonSyncedConversation(int a_limit);
    sequence::deferred_result<QList<zyl::Message>> _getNonSyncedMesages(int a_limit);
    // Steps that queue the read when they run and hold the worker meanwhile.
    Step<zyl::Conversation> getConversation(quint64 a_localId, quint64 a_serverId);
    Step<zyl::Message> getMessage(quint64 a_localId, quint64 a_serverId);

    // A read joins a waiting read of the same record.
    sequence::deferred_result<zyl::Conversation> _getConversation(quint64 a_localId, quint64 a_serverId);
    sequence::deferred_result<zyl::Message> _getMessage(quint64 a_localId, quint64 a_serverId);

    // The cache operations; callers hold the worker's lock.
    QList<Ptr<IConversation>> getConversationCache() const;
    Ids conversationIndex(Ptr<IConversation> const& a_conversation) const;
    void cacheConversation(Ptr<IConversation> const& a_conv, quint64 a_localId, quint64 a_serverId);
    void cacheMessage(Ptr<IMessage> const& a_msg, quint64 a_localId, quint64 a_serverId);
    Ptr<IConversation> searchConversationInCache(quint64 a_localId, quint64 a_serverId) const;
    Ptr<IMessage> searchMessageInCache(quint64 a_localId, quint64 a_serverId) const;

    void delete_this() const override;

private:
    struct BatchResults;

    // On the worker thread.
    void onStarted();
    void onFinished();
    void onTimer();
    void shotTimer();
    void changeQueries();
    void doStop();
    // Runs the processed set in one transaction and answers it.
    void runBatch();
    void runSteps(BatchResults& a_results);
    template <class Result, class List, class Call>
    QList<Result> runStep(List const& a_requests, StepText const& a_text, Call a_call);
    template <class T> void evict(IObjectCache<T>* a_cache, quint64 a_removed, quint64 a_serverId);
    quint64 storeRecord(zyl::Conversation const& a_record);
    quint64 storeRecord(zyl::Message const& a_record);
    void answerBatch(BatchResults const& a_results);
    void failBatch();
    // After a failed batch: each insert once more, in a transaction of its
    // own; 0 for one that failed again.
    template <class List> QList<quint64> retryInserts(List const& a_requests, wchar_t const* a_kind);

    // Under the worker's lock.
    bool closed() const;
    void answerStopLocked();
    void failQueuedLocked();
    ConversationQueries& incomingConversations();
    MessageQueries& incomingMessages();
    ConversationQueries& processedConversations();
    MessageQueries& processedMessages();
    bool processedSetEmpty();
    template <class Set, class Argument, class Result>
    sequence::deferred_result<Result> queue(Requests<Argument, Result> Set::*a_list, Argument const& a_argument);

    QPair<bool, sequence::deferred_result<quint64>> searchAddingConversation(Ptr<IConversation> const& a_conversation);
    QPair<bool, sequence::deferred_result<quint64>> searchAddingMessag(Ptr<IMessage> const& a_msg);
    void updateAddingConversation(zyl::Conversation const& a_conversation);
    void updateAddingMessage(zyl::Message const& a_msg);
    // An id of 0 fails its request: the insert failed after a rollback.
    void addConversationCompleted(QList<quint64> const& a_ids);
    void addMessagesCompleted(QList<quint64> const& a_ids);
    template <class Record, class T>
    void insertsCompleted(Requests<Record, quint64>& a_requests, Requests<Record, quint64>& a_incoming,
        QList<quint64> const& a_ids, IObjectCache<T>* a_cache);
    void syncConversationCompleted(QList<bool> const& a_flags);
    void syncMessagesCompleted(QList<bool> const& a_flags);

    void deleteOnHomeThread();

    db::CBackEnd m_backEnd;
    Ptr<IZylAccount const> m_account;
    Ptr<IObjectCache<IConversation>> m_conversationCache;
    Ptr<IObjectCache<IMessage>> m_messageCache;
    sequence::deferred_result_controller<void> m_startResult;
    sequence::deferred_result_controller<void> m_stopResult;
    std::atomic<bool> m_stopRequested { false };
    // Under the lock: the database never opened, or the last tick has run.
    bool m_closed = false;
    bool m_stopAnswered = false;
    bool m_firstSetIncoming = false;
    // On the worker thread: the tick that closes the database has run.
    bool m_lastTickRun = false;
    ConversationQueries m_conversationQueries[2];
    MessageQueries m_messageQueries[2];
    // Owned here, living on the thread that made the worker.
    QThread m_thread;
};

} // namespace NHistory
