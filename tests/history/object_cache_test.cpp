/*
 * Checks a cache that finds live objects by local or server id without keeping them alive. Caching
 * an object under a key also tells the object that id, so an id lives in two places: in the object
 * and in the cache's entry. The tests compare the two after a clash, a removal and the object's
 * death.
 */
#include "objectcache.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

using NHistory::CObjectCacher;

// The smallest live object a cache holds: counted, weakly linkable, with
// its two ids.
class ITestRecord : public virtual NReference::IWeakTarget, public virtual IIndexedObject
{
};

class CTestRecord : public NReference::weak_target, public virtual ITestRecord
{
public:
    // An id that was never set reads as 0, the default that QHash::value returns for a missing
    // key.
    quint64 index(CacheIndexType a_type) const override { return m_ids.value(a_type); }
    void setIndex(CacheIndexType a_type, quint64 a_index) override { m_ids[a_type] = a_index; }

private:
    QHash<int, quint64> m_ids;
};

using Key = IObjectCache<ITestRecord>::Key;

Key const kLocal5 { LocalIndex, 5 };
Key const kServer9 { ServerIndex, 9 };

class ObjectCache : public testing::Test
{
protected:
    static Ptr<ITestRecord> record() { return _new_ptr<ITestRecord>(new CTestRecord); }

    // A new fixture is built for each test, so each starts with an empty cache.
    Ptr<IObjectCache<ITestRecord>> m_cache = _new_ptr<IObjectCache<ITestRecord>>(new CObjectCacher<ITestRecord>);
};

TEST_F(ObjectCache, ObjectCachedUnderBothIdsIsFoundByEachAndListedOnce)
{
    Ptr<ITestRecord> const conversation = record();
    m_cache->cache(conversation, kLocal5);
    m_cache->cache(conversation, kServer9);
    EXPECT_EQ(m_cache->object(kLocal5), conversation);
    EXPECT_EQ(m_cache->object(kServer9), conversation);
    EXPECT_EQ(m_cache->indexInCache(conversation, LocalIndex), 5u);
    EXPECT_EQ(m_cache->indexInCache(conversation, ServerIndex), 9u);
    EXPECT_EQ(m_cache->index(conversation, ServerIndex), 9u);
    EXPECT_EQ(m_cache->allObjects(), (QList<Ptr<ITestRecord>> { conversation }));
}

TEST_F(ObjectCache, TakenIdKeepsTheFirstObject)
{
    Ptr<ITestRecord> const first = record();
    Ptr<ITestRecord> const second = record();
    m_cache->cache(first, kLocal5);
    m_cache->cache(second, kLocal5);
    EXPECT_EQ(m_cache->object(kLocal5), first);
    // The entry for local id 5 still belongs to first, so the cache answers 0 for second, although
    // second itself was told 5 by the refused call.
    EXPECT_EQ(m_cache->indexInCache(second, LocalIndex), 0u);
    EXPECT_EQ(second->index(LocalIndex), 5u);
}

// The cache holds no reference: the last release ends the object and its
// entries.
TEST_F(ObjectCache, LastReleaseRemovesTheObjectFromBothIndexes)
{
    Ptr<ITestRecord> conversation = record();
    Ptr<ITestRecord> const other = record();
    m_cache->cache(conversation, kLocal5);
    m_cache->cache(conversation, kServer9);
    m_cache->cache(other, { LocalIndex, 6 });
    // This was the only Ptr to the object, so clearing it ends the object.
    conversation = nullptr;
    EXPECT_FALSE(m_cache->object(kLocal5));
    EXPECT_FALSE(m_cache->object(kServer9));
    EXPECT_EQ(m_cache->allObjects(), (QList<Ptr<ITestRecord>> { other }));
}

TEST_F(ObjectCache, RemoveErasesOneEntryAndTheObjectKeepsItsId)
{
    Ptr<ITestRecord> const conversation = record();
    m_cache->cache(conversation, kLocal5);
    m_cache->cache(conversation, kServer9);
    // Removing an id that has no entry changes nothing.
    m_cache->remove({ LocalIndex, 77 });
    EXPECT_EQ(m_cache->object(kLocal5), conversation);

    m_cache->remove(kLocal5);
    EXPECT_FALSE(m_cache->object(kLocal5));
    EXPECT_EQ(m_cache->object(kServer9), conversation);
    EXPECT_EQ(conversation->index(LocalIndex), 5u);
    // The server entry alone is enough to keep the object listed.
    EXPECT_EQ(m_cache->allObjects().size(), 1);
}

} // namespace
