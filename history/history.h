#pragma once

#include "localhistorythread.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/deferred_result.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTimer>

#include <chrono>

class IHistoryQuery;
class IMessagePool;
class IZylServerPlugin;
class QAction;

namespace NHistory {

class CHistoryPlugin;
class CHistoryQuery;

// The history of one Zyl account: it owns the account's worker, records
// every message the pool announces, copies what the service lacks to it
// every 15 s, turns stored records back into live objects and hands out
// the queries.
class CHistory : public CSmartObjectEx<ISmartObject>, public CopyLogger
{
    Q_OBJECT
public:
    using SearchResult = QList<QPair<quint64, QList<quint64>>>;

    static constexpr std::chrono::milliseconds kSyncDelay { 15000 };
    static constexpr int kSyncLimit = 100;
    // A listing waits this long for a service that is away, as while its
    // connection reconnects, asking again every kServicePoll.
    static constexpr std::chrono::milliseconds kServiceWait { 60000 };
    static constexpr std::chrono::milliseconds kServicePoll { 1000 };

    CHistory(Ptr<CHistoryPlugin> const& a_plugin, Ptr<IZylAccount> const& a_account);
    ~CHistory() override;

    // Records from now on; the worker opens the database once the earlier
    // histories have closed theirs, since one database is open at a time.
    void init(sequence::deferred_result<void> const& a_earlierClosed);
    // Ends the running queries, stops recording and syncing and stops the
    // worker; completes once the worker has stopped.
    sequence::deferred_result<void> close();
    // Completes, never fails, once a close has stopped the worker.
    sequence::deferred_result<void> closed() const { return m_closedResult; }

    sequence::deferred_result<quint64> messageLocalId(zyl::Message const& a_message);
    sequence::deferred_result<quint64> conversationLocalId(zyl::Conversation const& a_conversation);
    Ptr<IHistoryQuery> createQuery();

    Ptr<IZylAccount> account() const { return m_account; }
    Ptr<CLocalHistoryThread> worker() const { return m_worker; }
    Ptr<IMessagePool> pool() const;
    Ptr<CHistoryPlugin> historyPlugin() const;

    // Live objects from records; the flag keeps the service out.
    sequence::deferred_result<Ptr<IMessage>> _message(zyl::Message const& a_message, bool a_localOnly);
    sequence::deferred_result<Ptr<IConversation>> _conversation(
        zyl::Conversation const& a_conversation, bool a_localOnly);
    Ptr<IMessage> createMessage(zyl::Message const& a_message, Ptr<IConversation> const& a_conversation);
    Ptr<IConversation> createConversation(zyl::Conversation const& a_conversation);
    sequence::deferred_result<Ptr<IConversation>> _conversationForMsg(zyl::Message const& a_message, bool a_localOnly);

    // Look-ups in the local store and on the service.
    sequence::deferred_result<QList<zyl::Conversation>> _queryConversationsFromLocal(
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit);
    sequence::deferred_result<QList<zyl::Conversation>> _queryConversationsFromServer(
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit);
    // The service's listing once the service answers, asking every a_poll;
    // an empty list, logged at INFO, when it is still away after
    // kServiceWait or the history closed.
    sequence::deferred_result<QList<zyl::Conversation>> _queryConversationsFromServerWhenAnswering(
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit,
        std::chrono::milliseconds a_poll);
    sequence::deferred_result<SearchResult> _searchInServer(QSet<Buddy> const& a_talkers, QString const& a_pattern);
    sequence::deferred_result<QList<zyl::Message>> _fetchMessages(
        Ptr<IConversation> const& a_conversation, bool a_localOnly);
    sequence::deferred_result<zyl::Conversation> getConversationFromServerOnError(
        sequence::exception const& a_error, quint64 a_serverId);
    sequence::deferred_result<zyl::Message> getMessageFromServerOnError(
        sequence::exception const& a_error, quint64 a_serverId);

    // The sync with the service.
    bool isReadyToSync() const;
    sequence::deferred_result<void> _sync();
    sequence::deferred_result<void> _syncNonSyncedConversation(
        QList<zyl::Conversation> const& a_conversations, int a_limit);
    sequence::deferred_result<void> _syncNonSyncedMessages(QList<zyl::Message> const& a_messages);
    void conversationSynced(quint64 a_localId, quint64 a_serverId);
    void conversationSyncedError(sequence::exception const& a_error, quint64 a_localId);
    void messageSynced(QList<zyl::Message> const& a_messages, QList<quint64> const& a_serverIds);
    void messageSyncedError(sequence::exception const& a_error, QList<zyl::Message> const& a_messages);
    // Throws a heap std::logic_error by pointer when there is none.
    Ptr<IZylServerPlugin> server() const;
    // Whether the service has signed the account in, so that its history
    // answers.
    bool serverSignedIn() const;

    // The cache view's action; null without a debug plug-in.
    QAction* cacheViewAction() const { return m_cacheViewAction; }

public slots:
    void messageCreated(MessagePtr a_message);
    void messageTransported(MessagePtr a_message);
    void importConversation(zyl::Conversation a_conversation);
    void importMessage(zyl::Message a_message);
    void updateConversationTalkers(ConversationPtr a_conversation);
    void onSyncToServer();
    void onShowCache();

private:
    void connectPool();
    void disconnectPool();
    void startWorker();
    // A message waits for its conversation's insert before its own is
    // queued; the close stops the worker only once none waits, or the
    // worker would refuse the late insert and the message be lost.
    void trackRecording(sequence::deferred_result<quint64> const& a_recording);
    void recordingEnded();
    void stopWorker();
    void shortSync();
    void setUpCacheView();
    Ptr<IZylServerPlugin> findServer() const;
    // True once serverSignedIn, false when it is not within a_polls more
    // polls a_poll apart or the history closed.
    void awaitServer(
        sequence::deferred_result_controller<bool> const& a_result, int a_polls, std::chrono::milliseconds a_poll);
    void logServiceAway();

    Ptr<IZylAccount> m_account;
    weak_set<CHistoryQuery> m_queries;
    Ptr<CLocalHistoryThread> m_worker;
    QTimer m_syncTimer;
    QAction* m_cacheViewAction = nullptr;
    bool m_closed = false;
    int m_pendingRecordings = 0;
    bool m_workerStopping = false;
    sequence::deferred_result_controller<void> m_stoppedResult;
    sequence::deferred_result_controller<void> m_closedResult;
};

} // namespace NHistory
