/*
 * Checks how the worker turns its queue into database work. A timer tick takes what is queued as
 * one batch, runs the reads before the inserts and commits the inserts together; a tick with an
 * empty queue leaves the database alone. The tests watch this through log lines and the order of
 * the answers. Requests queued before start() share the first batch, and a lock held by another
 * connection keeps a batch open while more are queued.
 */
#include "fakes/history_world.h"
#include "support/recording_sink.h"

#include <QSet>

namespace {

// The transaction lines counted below are logged at this level, so the fixture sets it for each
// test.
int const kTransactionLevel = 8;

class WorkerTicks : public HistoryWorld
{
protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        m_level = std::make_unique<CScopedLogLevel>(kTransactionLevel);
    }
    void TearDown() override
    {
        // The worker's fixture is taken down first, so the level still holds while that happens.
        HistoryWorld::TearDown();
        m_level.reset();
    }

    std::unique_ptr<CScopedLogLevel> m_level;
};

TEST_F(WorkerTicks, IdleTicksTouchNoDatabaseAndRearm)
{
    start();
    // Lines from the start are dropped, as opening the database may log transactions of its own.
    logged(kTransactionLevel);
    std::vector<std::wstring> lines;
    ASSERT_TRUE(waitFor([&lines] {
        // logged() hands out a line only once, so the lines of successive polls are added up;
        // otherwise three ticks spread over several polls would be missed.
        for (std::wstring& line : logged(kTransactionLevel))
            lines.push_back(line);
        return count(lines, L"[event] db timer") >= 3;
    }));
    EXPECT_EQ(count(lines, L"begin transaction"), 0);
}

// Queued before the thread starts, all of them meet the first tick.
TEST_F(WorkerTicks, ABurstIsOneBatchWithOneCommit)
{
    start();
    quint64 const conversationId = storeConversation(conversation());
    // The conversation is stored by a first worker; the burst then goes to a second one that is
    // not yet running, so that no tick can split it.
    stopWorker();
    makeWorker();
    int const kBurst = 10000;
    std::vector<std::shared_ptr<Outcome<quint64>>> stored;
    // The record names conversation 0, so the id given as the second argument supplies its place.
    for (int i = 0; i < kBurst; ++i)
        stored.push_back(watch(m_worker->insertMessage(message(0, QStringLiteral("burst %1").arg(i)), conversationId)));
    logged(kTransactionLevel);
    start();
    // Ten thousand sanitised inserts take a while on a loaded machine.
    ASSERT_TRUE(waitFor([&stored] { return stored.back()->done; }, 100000));
    QSet<quint64> ids;
    for (auto const& outcome : stored) {
        ASSERT_TRUE(outcome->done);
        ASSERT_TRUE(outcome->succeeded);
        ids.insert(outcome->value);
    }
    // The set drops duplicates, so its size equals the burst only if each message got an id of its
    // own.
    EXPECT_EQ(ids.size(), kBurst);
    std::vector<std::wstring> const lines = logged(kTransactionLevel);
    EXPECT_EQ(count(lines, L"begin transaction"), 1);
    EXPECT_EQ(count(lines, L"commit trnsaction"), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Messages")).toInt(), kBurst);
}

// The other connection's lock holds the batch inside its insert step.
TEST_F(WorkerTicks, RequestQueuedDuringABatchWaitsForTheNextTick)
{
    start();
    storeConversation(conversation(1300000000));
    CBlockingConnection other(databasePath());
    other.begin();
    logged(mlog::LL_DEBUG);
    auto const first = watch(m_worker->insertConversation(conversation(1300000001)));
    // The begin line shows that the batch has taken its requests, so the insert below comes too
    // late for it.
    ASSERT_TRUE(
        waitFor([] { return count(logRecords().take(mlog::LL_DEBUG), L"[db] [begin] do insert conversations") > 0; }));
    auto const second = watch(m_worker->insertConversation(conversation(1300000002)));
    other.commit();
    ASSERT_TRUE(wait(second));
    ASSERT_TRUE(first->done);
    EXPECT_TRUE(first->succeeded);
    EXPECT_TRUE(second->succeeded);
    EXPECT_LT(first->order, second->order);
    // The wait above already took the first batch's line, so the one counted here belongs to the
    // second batch.
    EXPECT_EQ(count(logged(mlog::LL_DEBUG), L"[db] [begin] do insert conversations"), 1);
    EXPECT_EQ(second->value, first->value + 1);
}

// The reads of a batch run before its inserts.
TEST_F(WorkerTicks, ReadQueuedWithTheInsertFailsAndTheNextTickFindsIt)
{
    // Both requests are queued before the start and meet in the first tick, where the read looks
    // for server id 9 before the insert has stored it.
    auto const stored = watch(m_worker->insertConversation(conversation(1300000000, {}, 9)));
    auto const early = watch(m_worker->_getConversation(0, 9));
    start();
    ASSERT_TRUE(wait(stored) && wait(early));
    EXPECT_TRUE(stored->succeeded);
    ASSERT_FALSE(early->succeeded);
    EXPECT_NE(dynamic_cast<NHistory::LocalGetConversationError const*>(early->error.get()), nullptr);
    EXPECT_EQ(early->errorText(), QStringLiteral("history: get conversation from local history error"));
    EXPECT_EQ(early->errorProperty("localId").toULongLong(), 0u);
    EXPECT_EQ(early->errorProperty("serverId").toULongLong(), 9u);

    // The insert has been answered by now, so a new read for the same server id finds the row.
    auto const later = watch(m_worker->getConversation(0, 9)());
    ASSERT_TRUE(wait(later));
    ASSERT_TRUE(later->succeeded) << later->errorText().toStdString();
    EXPECT_EQ(later->value.localId, stored->value);
    EXPECT_EQ(later->value.serverId, 9u);
}

} // namespace
