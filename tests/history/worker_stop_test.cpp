#include "fakes/history_world.h"
#include "support/recording_sink.h"

#include <QFile>

namespace {

class Stopping : public HistoryWorld
{
protected:
    // Waits until the stop completes: the worker is gone then.
    bool waitStopped(std::shared_ptr<Outcome<bool>> const& a_stopped)
    {
        if (!wait(a_stopped))
            return false;
        m_started = false;
        return true;
    }
    // Whether every insert was stored before the stop completed; the first
    // that was not is told.
    static testing::AssertionResult storedBefore(
        std::vector<std::shared_ptr<Outcome<quint64>>> const& a_stored, Outcome<bool> const& a_stopped)
    {
        for (size_t index = 0; index < a_stored.size(); ++index) {
            Outcome<quint64> const& outcome = *a_stored[index];
            if (!outcome.done || !outcome.succeeded || outcome.order >= a_stopped.order)
                return testing::AssertionFailure() << "insert " << index << (outcome.done ? "" : " not done")
                                                   << (outcome.succeeded ? "" : " not stored") << " at "
                                                   << outcome.order << ", the stop at " << a_stopped.order;
        }
        return testing::AssertionSuccess();
    }
};

// Stopped before it starts, the worker's first tick is its last.
TEST_F(Stopping, TheLastTickStoresAndAnswersEverythingQueued)
{
    start();
    quint64 const conversationId = storeConversation(conversation());
    stopWorker();
    makeWorker();
    std::vector<std::shared_ptr<Outcome<quint64>>> stored;
    for (int i = 0; i < 20; ++i)
        stored.push_back(watch(m_worker->insertMessage(message(conversationId, QStringLiteral("m%1").arg(i)), 0)));
    auto const stopped = watch(m_worker->stop());
    auto const late = m_worker->insertMessage(message(conversationId, QStringLiteral("late")), 0);
    EXPECT_TRUE(late.is_execute_exception_callback());
    auto const lateRead = m_worker->_getConversation(conversationId, 0);
    EXPECT_TRUE(lateRead.is_execute_exception_callback());
    auto const lateOutcome = watch(late);
    start();
    ASSERT_TRUE(waitStopped(stopped));
    EXPECT_TRUE(storedBefore(stored, *stopped));
    ASSERT_TRUE(wait(lateOutcome));
    EXPECT_NE(dynamic_cast<NHistory::LocalHistoryError const*>(lateOutcome->error.get()), nullptr);
    EXPECT_EQ(lateOutcome->errorText(), QStringLiteral("history: worker stopped"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Messages")).toInt(), 20);
}

// A stop runs the last tick at once, which stores what is queued, rather
// than at the next tick: the quit waits for it.
TEST_F(Stopping, AStopRunsTheLastTickWithoutWaitingForTheNext)
{
    // A tick far beyond the wait's ceiling.
    timeSeam::CScopedScale const rareTicks(1000);
    start();
    auto const stored = watch(m_worker->insertConversation(conversation()));
    auto const stopped = watch(m_worker->stop());
    ASSERT_TRUE(waitStopped(stopped));
    ASSERT_TRUE(stored->done);
    EXPECT_TRUE(stored->succeeded);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations")).toInt(), 1);
}

// The quit amid a running session: thousands of messages queued since the
// last tick, a stop asked twice. Every message is stored before either
// stop completes, and none after it is taken.
TEST_F(Stopping, AStopAskedTwiceStoresThousandsQueuedBeforeItCompletes)
{
    start();
    quint64 const conversationId = storeConversation(conversation());
    // The ticks armed from now on far beyond the wait's ceiling.
    timeSeam::CScopedScale const rareTicks(1000);
    int const count = 5000;
    std::vector<std::shared_ptr<Outcome<quint64>>> stored;
    for (int i = 0; i < count; ++i)
        stored.push_back(watch(m_worker->insertMessage(message(conversationId, QStringLiteral("m%1").arg(i)), 0)));
    auto const stopped = watch(m_worker->stop());
    auto const again = watch(m_worker->stop());
    ASSERT_TRUE(wait(stopped));
    ASSERT_TRUE(waitStopped(again));
    ASSERT_TRUE(storedBefore(stored, *stopped));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Messages")).toInt(), count);
}

// Tests run as root: a regular file stands where the folder must be.
TEST_F(Stopping, AWorkerThatCannotOpenItsFileStopsAtOnce)
{
    QString const blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    makeWorker(blocker + QLatin1Char('/'));
    // Queued before the failed start, this read must still get an answer, or its caller would wait
    // forever.
    auto const queued = watch(m_worker->fetchConvertsation(1));
    auto const started = watch(m_worker->init());
    m_started = true;
    ASSERT_TRUE(wait(started));
    EXPECT_FALSE(started->succeeded);
    EXPECT_EQ(count(logged(mlog::LL_ERROR), L"History thread not created "), 1);
    ASSERT_TRUE(wait(queued));
    EXPECT_EQ(queued->errorText(), QStringLiteral("history: worker stopped"));
    EXPECT_TRUE(m_worker->insertConversation(conversation()).is_execute_exception_callback());
    // Stopping a worker that has already ended succeeds at once.
    EXPECT_TRUE(m_worker->stop().is_execute_callback());
    m_started = false;
}

} // namespace
