/*
 * Tests the iterators that makeIterator and makeConstIterator build over lists, sets, maps and
 * weak lists. Such an iterator walks the entries its source held at creation and keeps references
 * to them, so later changes to the source don't show in the walk. Objects made by the fixture
 * report to its deaths counter, which shows whether an iterator still holds them.
 */
#include "fakes/counted.h"

#include <weftline/reference/iterator_impl.h>

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <list>

namespace {

struct IteratorFixture : testing::Test
{
    std::atomic<int> deaths { 0 };
    Ptr<CCounted> make(int a_id) { return _new_ptr(new CCounted(a_id, &deaths)); }

    // Starts at the current position and leaves the iterator past its end, so a second walk needs
    // a reset() first. A null entry is recorded as -1, which keeps it visible in the result.
    template <class Iterator> static QList<int> walk(Iterator const& a_iterator)
    {
        QList<int> ids;
        for (; a_iterator->isValid(); a_iterator->next())
            ids << (a_iterator->value() ? a_iterator->value()->id() : -1);
        return ids;
    }
};

} // namespace

using SmartIterator = IteratorFixture;

TEST_F(SmartIterator, nextAnswersTrueUntilTheLastElement)
{
    QList<Ptr<CCounted>> source { make(1), make(2), make(3) };
    Ptr<IIterator<ITestObject>> iterator = makeIterator<ITestObject>(source);
    EXPECT_EQ(iterator->count(), 3);
    EXPECT_TRUE(iterator->next());
    EXPECT_TRUE(iterator->next());
    // next() tells whether an element is there after the step: from the third of three it moves
    // past the end and answers false. count() stays at the full 3, whatever the position.
    EXPECT_FALSE(iterator->next());
    EXPECT_FALSE(iterator->next());
    EXPECT_FALSE(iterator->isValid());
    EXPECT_EQ(iterator->count(), 3);
    iterator->reset();
    EXPECT_EQ(iterator->value()->id(), 1);
}

TEST_F(SmartIterator, walksItsSnapshotWhenTheSourceIsCleared)
{
    std::list<Ptr<CCounted>> source { make(1), make(2), make(3) };
    Ptr<IConstIterator<ITestObject>> iterator = makeConstIterator<ITestObject>(source);
    Ptr<IIterator<ITestObject>> independent = makeIterator<ITestObject>(source);
    independent->next();
    source.clear();
    source.push_back(make(4));
    // Only the two iterators hold objects 1 to 3 now. Object 4 belongs to the source and is not
    // among the 3 deaths expected below.
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(walk(iterator), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(independent->value()->id(), 2);
    iterator = nullptr;
    independent = nullptr;
    EXPECT_EQ(deaths, 3);
}

// A Qt container stays shared with the iterator's copy: the source's change
// detaches the source.
TEST_F(SmartIterator, walksItsSnapshotWhenASharedSourceChanges)
{
    QSet<Ptr<CCounted>> source { make(1), make(2) };
    Ptr<IIterator<ITestObject>> iterator = makeIterator<ITestObject>(source);
    source.insert(make(3));
    source.remove(*source.begin());
    QList<int> ids = walk(iterator);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int> { 1, 2 }));
    EXPECT_EQ(source.size(), 2);
}

TEST_F(SmartIterator, emptyAndNullEntries)
{
    QSet<Ptr<CCounted>> empty;
    Ptr<IIterator<ITestObject>> none = makeIterator<ITestObject>(empty);
    EXPECT_FALSE(none->isValid());
    EXPECT_EQ(none->count(), 0);
    EXPECT_FALSE(none->next());
    none->reset();
    EXPECT_FALSE(none->isValid());

    QList<Ptr<CCounted>> withNull { make(1), nullptr, make(3) };
    EXPECT_EQ(walk(makeIterator<ITestObject>(withNull)), (QList<int> { 1, -1, 3 }));
}

TEST_F(SmartIterator, mapIsWalkedInKeyOrderYieldingTheMappedObjects)
{
    QMap<int, Ptr<CCounted>> source;
    source.insert(30, make(3));
    source.insert(10, make(1));
    source.insert(20, make(2));
    EXPECT_EQ(walk(makeIterator<ITestObject>(source)), (QList<int> { 1, 2, 3 }));
}

TEST_F(SmartIterator, weakListIteratorHoldsTheMembersAliveAtCreation)
{
    weak_list<ITestObject> source;
    Ptr<CCounted> kept = make(1);
    Ptr<CCounted> dead = make(2);
    Ptr<CCounted> released = make(3);
    // The braced list keeps copies of the three pointers until the loop ends, so dead has to be
    // cleared after it to drop the last reference to object 2.
    for (auto const& object : { kept, dead, released })
        source.append(object);
    dead = nullptr;

    Ptr<IIterator<ITestObject>> iterator = makeIterator<ITestObject>(source);
    // Object 3 now lives through the iterator alone: deaths stays at 1 until the iterator goes.
    released = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(iterator->count(), 2);
    EXPECT_EQ(walk(iterator), (QList<int> { 1, 3 }));
    iterator = nullptr;
    EXPECT_EQ(deaths, 2);
}
