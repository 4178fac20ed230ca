#include "localhistorythread.h"

#include "callondestroy.h"
#include "requestanswers.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/historyerrors.h>
#include <zyl/kernel/izylaccount.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <mutex>

namespace NHistory {

namespace {

constexpr std::chrono::milliseconds kTick { 300 };
// Above TRACE: one line per tick would drown everything else.
int const kTickLogLevel = 8;
QString const kFileName = QStringLiteral("history.sqlite");

} // namespace

CLocalHistoryThread::CLocalHistoryThread(Ptr<IZylAccount const> const& a_account, IObjectWithLogger const* a_owner)
    : CopyLogger(a_owner)
    , m_backEnd(a_owner)
    , m_account(a_account)
    , m_conversationCache(_new_ptr<IObjectCache<IConversation>>(new CObjectCacher<IConversation>))
    , m_messageCache(_new_ptr<IObjectCache<IMessage>>(new CObjectCacher<IMessage>))
{
    tags()->set_tag(kObjectTag, L"h_thread");
    connect(&m_thread, &QThread::started, this, &CLocalHistoryThread::onStarted, Qt::DirectConnection);
    connect(&m_thread, &QThread::finished, this, &CLocalHistoryThread::onFinished, Qt::DirectConnection);
    moveToThread(&m_thread);
}

CLocalHistoryThread::~CLocalHistoryThread()
{
    LOG_INFO << L"DESTRUCT";
}

sequence::deferred_result<void> CLocalHistoryThread::init()
{
    m_thread.start(QThread::InheritPriority);
    return m_startResult;
}

sequence::deferred_result<void> CLocalHistoryThread::stop()
{
    Locker lock(_this_ptr<ISharedObject>(this));
    m_stopRequested = true;
    answerStopLocked();
    // The last tick runs now rather than up to a tick later: the quit waits
    // for it. A worker not started yet runs it once its loop does.
    QMetaObject::invokeMethod(this, &CLocalHistoryThread::onTimer, Qt::QueuedConnection);
    return m_stopResult;
}

// The stop result completes once, when the worker will touch the database
// no more: after the last tick's loop has ended, or at once when the
// database never opened.
void CLocalHistoryThread::answerStopLocked()
{
    if (m_stopAnswered || !m_stopRequested || !m_closed)
        return;
    m_stopAnswered = true;
    m_stopResult.toResult();
}

bool CLocalHistoryThread::closed() const
{
    return m_stopRequested || m_closed;
}

void CLocalHistoryThread::onStarted()
{
    try {
        m_backEnd.open(m_account->storagePath() + kFileName);
    } catch (...) {
        sequence::exception const error = sequence::capture_exception();
        LOG_ERROR << L"History thread not created " << errorText(error).toStdWString();
        m_startResult.toException(error);
        {
            std::lock_guard<CSharedObject const> lock(*this);
            m_closed = true;
            failQueuedLocked();
            answerStopLocked();
        }
        // Before the loop runs: it returns at once.
        m_thread.quit();
        return;
    }
    m_startResult.toResult();
    shotTimer();
}

void CLocalHistoryThread::onFinished()
{
    std::lock_guard<CSharedObject const> lock(*this);
    m_closed = true;
    answerStopLocked();
}

void CLocalHistoryThread::shotTimer()
{
    QTimer::singleShot(timeSeam::scaled(kTick), this, &CLocalHistoryThread::onTimer);
}

void CLocalHistoryThread::changeQueries()
{
    std::lock_guard<CSharedObject const> lock(*this);
    m_firstSetIncoming = !m_firstSetIncoming;
}

void CLocalHistoryThread::onTimer()
{
    ZYL_LOG_AT(kTickLogLevel) << L"[event] " << L"db timer";
    // The tick armed before the stop may still come after the last one.
    if (m_lastTickRun)
        return;
    if (m_stopRequested) {
        // No request enters once stop is set: this batch holds the last.
        changeQueries();
        if (!processedSetEmpty())
            runBatch();
        doStop();
        return;
    }
    changeQueries();
    CallOnDestory const rearm([this] { shotTimer(); });
    if (processedSetEmpty())
        return;
    runBatch();
}

void CLocalHistoryThread::doStop()
{
    LOG_INFO << L"begin stop thread. Close db backend";
    m_lastTickRun = true;
    m_backEnd.close();
    m_thread.quit();
}

void CLocalHistoryThread::failQueuedLocked()
{
    for (int set = 0; set < 2; ++set) {
        forEachList(
            m_conversationQueries[set], m_messageQueries[set], [](auto& a_list) { failAll(a_list, &stoppedError); });
    }
}

// The worker may still run here: the last release can come from any thread,
// and the thread must end, with its last tick, before the object goes.
void CLocalHistoryThread::delete_this() const
{
    auto* self = const_cast<CLocalHistoryThread*>(this);
    QCoreApplication* const home = QCoreApplication::instance();
    ZYL_ASSERT(home);
    QMetaObject::invokeMethod(
        home, [self] { self->deleteOnHomeThread(); }, Qt::QueuedConnection);
}

void CLocalHistoryThread::deleteOnHomeThread()
{
    LOG_INFO << L"delete later";
    {
        std::lock_guard<CSharedObject const> lock(*this);
        m_stopRequested = true;
    }
    // Returns at once for a thread that never started or has ended.
    m_thread.wait();
    delete this;
}

} // namespace NHistory
