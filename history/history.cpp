/*
 * Runs the recording side of one account's history, and its shutdown. The worker is created in
 * init, which must therefore come before the other calls; init also subscribes to the message
 * pool. A created message then passes through messageLocalId, which gets the id of its
 * conversation first and queues the message's own insert after that. Recordings still under way
 * are counted, and close relies on the count: it cuts off the pool, ends the queries and lets the
 * worker stop once the count is zero.
 */
#include "history.h"

#include "historyplugin.h"
#include "historyquery.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <weftline/sequence/report.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>

namespace NHistory {

CHistory::CHistory(Ptr<CHistoryPlugin> const& a_plugin, Ptr<IZylAccount> const& a_account)
    : CSmartObjectEx<ISmartObject>(a_plugin)
    , CopyLogger(a_plugin.get())
    , m_account(a_account)
{
    tags()->set_tag(kObjectTag, L"history");
    tags()->set_tag(L"zyl account", m_account->id().toStdWString());
    // Single shot: one timeout gives one sync, and the next needs the timer started again.
    m_syncTimer.setSingleShot(true);
    connect(&m_syncTimer, &QTimer::timeout, this, &CHistory::onSyncToServer);
}

CHistory::~CHistory() = default;

void CHistory::init(sequence::deferred_result<void> const& a_earlierClosed)
{
    m_worker = _new_ptr(new CLocalHistoryThread(m_account, this));
    // Requests queue on the worker meanwhile; its thread opens the file
    // when no earlier worker holds the connection any more.
    Ptr<CHistory> const self = _this_ptr(this);
    a_earlierClosed.add_callback([self] { self->startWorker(); });
    // A failed close of an earlier history starts the worker too, or the requests queued on it
    // would wait for good.
    a_earlierClosed.add_exception_callback([self](sequence::exception const&) { self->startWorker(); });
    connectPool();
    shortSync();
    setUpCacheView();
}

void CHistory::startWorker()
{
    // A failed start is only shown to the user; the history stays subscribed to the pool.
    m_worker->init().add_exception_callback(&sequence::show_notification);
}

void CHistory::connectPool()
{
    Ptr<IMessagePool> const messages = pool();
    ZYL_ASSERT(messages);
    QObject* const source = messages->getQObject();
    ZYL_ASSERT(connect(source, SIGNAL(messageCreated(MessagePtr)), this, SLOT(messageCreated(MessagePtr))));
    // Three signals with different parameters share one slot: Qt lets a slot take fewer arguments
    // than the signal sends and drops the rest.
    for (char const* delivery : { SIGNAL(messageDelivered(MessagePtr, QDateTime, QString)),
             SIGNAL(messageDeliveredDelayed(MessagePtr, QString)), SIGNAL(messageDeliveredFaild(MessagePtr, QString)) })
        ZYL_ASSERT(connect(source, delivery, this, SLOT(messageTransported(MessagePtr))));
    ZYL_ASSERT(connect(
        source, SIGNAL(conversationImported(zyl::Conversation)), this, SLOT(importConversation(zyl::Conversation))));
    ZYL_ASSERT(connect(source, SIGNAL(messageImported(zyl::Message)), this, SLOT(importMessage(zyl::Message))));
    ZYL_ASSERT(connect(source, SIGNAL(conversationTalkersChanged(ConversationPtr)), this,
        SLOT(updateConversationTalkers(ConversationPtr))));
}

void CHistory::disconnectPool()
{
    // Without a core there is no pool, which connectPool does not accept but a shutdown must. The
    // null signal and slot match every connection from the pool to this object.
    if (Ptr<IMessagePool> const messages = pool())
        disconnect(messages->getQObject(), nullptr, this, nullptr);
}

sequence::deferred_result<void> CHistory::close()
{
    LOG_INFO << L"close";
    if (m_closed)
        return m_stoppedResult;
    m_closed = true;
    m_syncTimer.stop();
    disconnectPool();
    // Strong references are collected first, so that each query lives through its endProcess and
    // the weak set is not being walked while queries end.
    QList<Ptr<CHistoryQuery>> running;
    for (auto query = m_queries.begin(); query.isValid(); query.next()) {
        if (Ptr<CHistoryQuery> const live = query.value())
            running.append(live);
    }
    for (Ptr<CHistoryQuery> const& query : running)
        query->endProcess();
    // With two recordings pending the worker keeps running here; recordingEnded counts 2, 1, 0 and
    // the second call stops it.
    if (m_pendingRecordings == 0)
        stopWorker();
    else
        LOG_INFO << L"close waits for " << m_pendingRecordings << L" recordings";
    return m_stoppedResult;
}

void CHistory::stopWorker()
{
    // Reached twice when the last recording ends while close is still ending queries: m_closed is
    // already set, so recordingEnded stops the worker and close then finds a count of zero.
    if (m_workerStopping)
        return;
    m_workerStopping = true;
    sequence::deferred_result<void> const stopped = m_worker->stop();
    // The callbacks hold the two controllers and not the history. A failed stop reaches the caller
    // of close through the first, while the second completes either way for those who merely wait.
    sequence::deferred_result_controller<void> const stoppedResult = m_stoppedResult;
    sequence::deferred_result_controller<void> const done = m_closedResult;
    stopped.add_callback([stoppedResult, done] {
        stoppedResult.toResult();
        done.toResult();
    });
    stopped.add_exception_callback([stoppedResult, done](sequence::exception const& a_error) {
        stoppedResult.toException(a_error);
        done.toResult();
    });
}

void CHistory::trackRecording(sequence::deferred_result<quint64> const& a_recording)
{
    if (a_recording.is_complited())
        return;
    // Counted before the callbacks are attached, so that one running at once cannot take the count
    // below zero. The captured self keeps the history alive until the recording ends, and a failed
    // recording counts down like a stored one.
    ++m_pendingRecordings;
    Ptr<CHistory> const self = _this_ptr(this);
    a_recording.add_callback([self](quint64) { self->recordingEnded(); });
    a_recording.add_exception_callback([self](sequence::exception const&) { self->recordingEnded(); });
}

void CHistory::recordingEnded()
{
    if (--m_pendingRecordings == 0 && m_closed)
        stopWorker();
}

Ptr<IMessagePool> CHistory::pool() const
{
    Ptr<IZylCore> const kernel = m_account->core();
    return kernel ? kernel->messagePool() : Ptr<IMessagePool>();
}

Ptr<CHistoryPlugin> CHistory::historyPlugin() const
{
    return check_cast<CHistoryPlugin>(typedParent());
}

Ptr<IHistoryQuery> CHistory::createQuery()
{
    Ptr<CHistoryQuery> const query = _new_ptr(new CHistoryQuery(_this_ptr(this)));
    // The set holds the query weakly: the caller's pointer keeps it alive, and close skips those
    // already gone.
    m_queries.insert(query);
    return query;
}

void CHistory::messageCreated(MessagePtr a_message)
{
    LOG_DEBUG << L"receive message created message";
    trackRecording(messageLocalId(zyl::Message(a_message)));
}

sequence::deferred_result<quint64> CHistory::messageLocalId(zyl::Message const& a_message)
{
    LOG_TRACE << L"get message local id for " << db::logForm(a_message);
    // A local id other than 0 means the record is stored already: 42 is returned as it is, while 0
    // leads to an insert.
    if (a_message.localId != 0)
        return sequence::makeResult(a_message.localId);
    // The chain needs the worker alone, so it captures that. If the conversation's insert fails,
    // the message's insert is not tried and the result carries the error.
    Ptr<CLocalHistoryThread> const worker = m_worker;
    return sequence::node<void, quint64>(conversationLocalId(a_message.conversation))
        .dtry_([worker, a_message](
                   quint64 a_conversationId) { return worker->insertMessage(a_message, a_conversationId); });
}

sequence::deferred_result<quint64> CHistory::conversationLocalId(zyl::Conversation const& a_conversation)
{
    LOG_TRACE << L"get conversation local id for " << db::logForm(a_conversation);
    if (a_conversation.localId != 0)
        return sequence::makeResult(a_conversation.localId);
    // A record the worker refuses fails the result: the pool's emission,
    // which records inside it, must not see the throw.
    try {
        return m_worker->insertConversation(a_conversation);
    } catch (...) {
        return sequence::makeException<quint64>(sequence::capture_exception());
    }
}

// A message is stored as the pool announced it: what happens to it later
// changes nothing in the store.
void CHistory::messageTransported(MessagePtr) { }

void CHistory::importConversation(zyl::Conversation) { }

void CHistory::importMessage(zyl::Message) { }

void CHistory::updateConversationTalkers(ConversationPtr) { }

} // namespace NHistory
