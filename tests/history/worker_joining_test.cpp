/*
 * Checks when the worker joins a request to an earlier one instead of treating it as new. Inserts
 * join on the live object their records carry, whether the first insert is still queued, running
 * or already stored. Queued reads of one kind join on a nonzero id that both name. The tests
 * decide which requests meet by queuing them before start(), or by holding a batch with another
 * connection's lock.
 */
#include "fakes/history_world.h"
#include "support/recording_sink.h"

namespace {

using Joining = HistoryWorld;

Ptr<IConversation> liveConversation()
{
    return _new_ptr<IConversation>(new CTestConversation);
}

TEST_F(Joining, TwoInsertsOfOneConversationBeforeATickStoreTheSecondRecordOnce)
{
    Ptr<IConversation> const live = liveConversation();
    auto const first = watch(m_worker->insertConversation(conversation(1300000000, live)));
    auto const second = watch(m_worker->insertConversation(conversation(1300000500, live)));
    start();
    ASSERT_TRUE(wait(first) && wait(second));
    ASSERT_TRUE(first->succeeded && second->succeeded);
    EXPECT_EQ(first->value, second->value);
    EXPECT_EQ(live->index(LocalIndex), first->value);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations")).toInt(), 1);
    // The one row carries the start of the second record, 1300000500, so the later record replaced
    // the queued one.
    EXPECT_EQ(value(QStringLiteral("SELECT Start FROM Conversations")).toLongLong(), 1300000500);
}

TEST_F(Joining, InsertsOnEitherSideOfATickKeepOneRow)
{
    start();
    Ptr<IConversation> const live = liveConversation();
    quint64 const id = storeConversation(conversation(1300000000, live));
    // The record was made before the live object learnt its id.
    EXPECT_EQ(storeConversation(conversation(1300000000, live)), id);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations")).toInt(), 1);
}

// The first insert is held inside its batch while the second is queued.
TEST_F(Joining, InsertQueuedWhileTheFirstRunsUpdatesItsRow)
{
    start();
    Ptr<IConversation> const live = liveConversation();
    Ptr<IMessage> const liveMessage = _new_ptr<IMessage>(new CTestMessage);
    // The message needs a stored conversation. This one has no live object, so it stays apart from
    // the inserts below and accounts for one of the two rows counted at the end.
    quint64 const conversationId = storeConversation(conversation(1300000000));
    CBlockingConnection other(databasePath());
    other.begin();
    // Drops the lines logged so far, so that the wait below sees the held batch and not the one
    // that stored the conversation above.
    logged(mlog::LL_DEBUG);
    auto const first = watch(m_worker->insertConversation(conversation(1300000000, live)));
    auto const firstMessage
        = watch(m_worker->insertMessage(message(conversationId, QStringLiteral("a"), liveMessage), 0));
    // Once this line is logged the batch is under way, and what is queued from here on falls to
    // the next one.
    ASSERT_TRUE(
        waitFor([] { return count(logRecords().take(mlog::LL_DEBUG), L"[db] [begin] do insert conversations") > 0; }));
    auto const second = watch(m_worker->insertConversation(conversation(1300000000, live)));
    auto const secondMessage
        = watch(m_worker->insertMessage(message(conversationId, QStringLiteral("a"), liveMessage), 0));
    // Ends the lock, so the first batch can finish and the next can find its rows.
    other.commit();
    ASSERT_TRUE(wait(second) && wait(secondMessage));
    ASSERT_TRUE(first->succeeded && second->succeeded && firstMessage->succeeded && secondMessage->succeeded);
    EXPECT_EQ(second->value, first->value);
    EXPECT_EQ(secondMessage->value, firstMessage->value);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Messages")).toInt(), 1);
}

TEST_F(Joining, RecordsWithoutALiveObjectNeverJoin)
{
    // The two records are alike, but with no live object to compare they get a row each.
    auto const first = watch(m_worker->insertConversation(conversation()));
    auto const second = watch(m_worker->insertConversation(conversation()));
    start();
    ASSERT_TRUE(wait(first) && wait(second));
    EXPECT_NE(first->value, second->value);
}

// A joined read shares its entry's answer: the same error object, with the
// entry's ids.
TEST_F(Joining, ReadsJoinOnAnIdTheyBothName)
{
    // The first two reads share local id 5. Their entry takes server id 9 from the second, so the
    // error given to the first names 9 although it asked with 0.
    auto const byLocal = watch(m_worker->_getConversation(5, 0));
    auto const byBoth = watch(m_worker->_getConversation(5, 9));
    // These two share server id 8, and the entry gains local id 7 from the second.
    auto const byServer = watch(m_worker->_getConversation(0, 8));
    auto const otherServer = watch(m_worker->_getConversation(7, 8));
    // Zero means that no id is given, so two requests with only zeros have nothing in common and
    // get separate errors.
    auto const none = watch(m_worker->_getConversation(0, 0));
    auto const noneAgain = watch(m_worker->_getConversation(0, 0));
    // Messages and conversations are queued apart: the same number 5 joins the message reads to
    // each other but not to the conversation reads, as the error's type shows.
    auto const message = watch(m_worker->_getMessage(5, 0));
    auto const messageAgain = watch(m_worker->_getMessage(5, 9));
    start();
    ASSERT_TRUE(wait(messageAgain) && wait(noneAgain));
    EXPECT_EQ(byLocal->error.get(), byBoth->error.get());
    EXPECT_EQ(byLocal->errorProperty("localId").toULongLong(), 5u);
    EXPECT_EQ(byLocal->errorProperty("serverId").toULongLong(), 9u);
    // Only a request naming both ids gives them to the entry.
    EXPECT_EQ(byServer->error.get(), otherServer->error.get());
    EXPECT_EQ(byServer->errorProperty("localId").toULongLong(), 7u);
    EXPECT_NE(none->error.get(), noneAgain->error.get());
    EXPECT_NE(byLocal->error.get(), none->error.get());
    EXPECT_EQ(message->error.get(), messageAgain->error.get());
    EXPECT_NE(dynamic_cast<NHistory::LocalGetMessageError const*>(message->error.get()), nullptr);
    EXPECT_EQ(message->errorText(), QStringLiteral("history: get message from local history error"));
}

TEST_F(Joining, AStepQueuesItsReadOnlyWhenItRuns)
{
    start();
    quint64 const id = storeConversation(conversation());
    // getConversation returns a callable, not a future; calling it gives the future that watch
    // follows.
    NHistory::CLocalHistoryThread::Step<zyl::Conversation> const step = m_worker->getConversation(id, 0);
    logged(mlog::LL_DEBUG);
    EXPECT_EQ(count(logged(mlog::LL_DEBUG), L"[command] get conversation"), 0);
    auto const read = watch(step());
    ASSERT_TRUE(wait(read));
    EXPECT_TRUE(read->succeeded);
    EXPECT_EQ(read->value.localId, id);
}

} // namespace
