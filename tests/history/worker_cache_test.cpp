/*
 * Checks that the worker links a live object to its row's ids as they become known: the local id
 * when the insert is answered, the server id when a later sync is. The link lasts as long as the
 * object does.
 */
#include "fakes/history_world.h"

#include <QCoreApplication>

namespace {

using WorkerCache = HistoryWorld;

TEST_F(WorkerCache, StoredAndSyncedConversationIsCachedUntilItDies)
{
    start();
    Ptr<IConversation> live = _new_ptr<IConversation>(new CTestConversation);
    quint64 const id = storeConversation(conversation(1300000000, live));
    auto const synced = watch(m_worker->_saveConversationServerId(id, 9));
    ASSERT_TRUE(wait(synced));
    ASSERT_TRUE(synced->succeeded);
    {
        // The cache is searched with the worker locked, since its thread runs at the same time.
        Locker lock(m_worker);
        EXPECT_EQ(m_worker->searchConversationInCache(id, 0), live);
        EXPECT_EQ(m_worker->searchConversationInCache(0, 9), live);
        EXPECT_EQ(m_worker->conversationIndex(live), (NHistory::CLocalHistoryThread::Ids(id, 9)));
        EXPECT_EQ(m_worker->getConversationCache(), (QList<Ptr<IConversation>> { live }));
    }
    live = nullptr;
    // Deferred deletions otherwise wait for the event loop; this runs those pending for this
    // thread before the cache is searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Locker lock(m_worker);
    EXPECT_FALSE(m_worker->searchConversationInCache(id, 0));
    EXPECT_FALSE(m_worker->searchConversationInCache(0, 9));
    EXPECT_TRUE(m_worker->getConversationCache().isEmpty());
}

TEST_F(WorkerCache, AMessageSyncIndexesItsServerId)
{
    start();
    Ptr<IMessage> const live = _new_ptr<IMessage>(new CTestMessage);
    quint64 const conversationId = storeConversation(conversation());
    auto const stored = watch(m_worker->insertMessage(message(conversationId, QStringLiteral("x"), live), 0));
    ASSERT_TRUE(wait(stored));
    // The sync names the message by its local id, so the insert must be answered first.
    auto const synced = watch(m_worker->saveMessgeServerId(stored->value, 44));
    ASSERT_TRUE(wait(synced));
    EXPECT_TRUE(synced->succeeded);
    Locker lock(m_worker);
    EXPECT_EQ(m_worker->searchMessageInCache(0, 44), live);
    EXPECT_EQ(live->index(ServerIndex), 44u);
}

} // namespace
