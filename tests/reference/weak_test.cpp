/*
 * Tests the weak link, map, set and list, which refer to counted objects without keeping them
 * alive. The Ptr from make() is the object's ordinary reference, so a test kills an object by
 * clearing it and then looks at what the container and its iterators have left. Some tests use a
 * hooked object instead, which lets them act inside the last release, before the object's fate is
 * settled.
 */
#include "fakes/counted.h"

#include <gtest/gtest.h>

#include <QString>

#include <unordered_map>
#include <vector>

namespace {

struct WeakFixture : testing::Test
{
    std::atomic<int> deaths { 0 };
    Ptr<ITestObject> make(int a_id) { return _new_ptr<ITestObject>(new CCounted(a_id, &deaths)); }
};

} // namespace

using WeakLink = WeakFixture;
using WeakMap = WeakFixture;
using WeakSet = WeakFixture;
using WeakList = WeakFixture;

TEST_F(WeakLink, resolvesWhileAliveAndTurnsNullWhenTheTargetDies)
{
    Ptr<ITestObject> object = make(1);
    weak_link<ITestObject> link(object);
    weak_link<ITestObject> copy(link);
    EXPECT_EQ((*link)->id(), 1);
    object = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(*link);
    EXPECT_TRUE(link.empty());
    EXPECT_TRUE(copy.empty());
}

TEST_F(WeakLink, retargetingLeavesTheOldTarget)
{
    Ptr<ITestObject> first = make(1);
    Ptr<ITestObject> second = make(2);
    weak_link<ITestObject> link(first);
    // Setting the same target again must leave the link in order: after the move to second, the
    // death of first may not clear it.
    link = first;
    link = second;
    first = nullptr;
    EXPECT_EQ((*link)->id(), 2);
    link = nullptr;
    EXPECT_TRUE(link.empty());
    second = nullptr;
    EXPECT_EQ(deaths, 2);
}

TEST_F(WeakMap, oneObjectUnderTwoKeysLosesBothEntries)
{
    weak_map<QString, ITestObject> map;
    Ptr<ITestObject> object = make(1);
    Ptr<ITestObject> other = make(2);
    map.insert(QStringLiteral("b"), object);
    map.insert(QStringLiteral("a"), object);
    map.insert(QStringLiteral("c"), other);
    // A taken key keeps its object, so "a" still leads to object 1, and a null object is not
    // entered at all. That leaves b, a and c, a size of 3.
    map.insert(QStringLiteral("a"), other);
    map.insert(QStringLiteral("z"), nullptr);
    EXPECT_EQ(map.size(), 3);
    EXPECT_EQ(map[QStringLiteral("a")]->id(), 1);

    object = nullptr;
    EXPECT_EQ(map.size(), 1);
    EXPECT_FALSE(map[QStringLiteral("a")]);
    EXPECT_FALSE(map[QStringLiteral("b")]);
    EXPECT_EQ(map[QStringLiteral("c")]->id(), 2);
}

TEST_F(WeakMap, erasedEntryGoesAndItsObjectLivesOnUnlinked)
{
    weak_map<int, ITestObject> map;
    Ptr<ITestObject> object = make(1);
    map.insert(5, object);
    map.insert(9, object);
    // With the object under both 5 and 9, keyOf() answers 5; once that entry is erased it answers
    // 9. Erasing the absent key 7 changes nothing.
    EXPECT_EQ(map.keyOf(object), 5);
    map.erase(5);
    map.erase(7);
    EXPECT_EQ(map.keyOf(object), 9);
    EXPECT_FALSE(map[5]);
    EXPECT_EQ(map[9]->id(), 1);
    EXPECT_EQ(map.size(), 1);
    // The remaining link still reports the death; the erased one is gone.
    object = nullptr;
    EXPECT_EQ(map.size(), 0);
}

TEST_F(WeakMap, insertingOrADeathDuringALoopEndsTheLoop)
{
    weak_map<int, ITestObject> map;
    Ptr<ITestObject> one = make(1);
    Ptr<ITestObject> two = make(2);
    map.insert(1, one);
    map.insert(2, two);

    auto loop = map.begin();
    ASSERT_TRUE(loop.isValid());
    EXPECT_EQ(loop.key(), 1);
    map.insert(3, make(3)); // dies at once: the entry comes and goes
    EXPECT_FALSE(loop.isValid());

    auto again = map.begin();
    EXPECT_EQ(again.value()->id(), 1);
    // The loop stands on object 1, yet the death of object 2 ends it too. Code that can release
    // objects while looping has to start the loop again.
    two = nullptr;
    EXPECT_FALSE(again.isValid());
    EXPECT_EQ(map.find(one).key(), 1);
    EXPECT_FALSE(map.find(42).isValid());
}

// A hashed map keeps the same rules, also across the rehashes of its
// insertions, which move every element under a live loop.
TEST_F(WeakMap, aHashedMapKeepsItsRulesAcrossRehashes)
{
    weak_map<int, ITestObject, std::unordered_map<int, ITestObject*>> map;
    std::vector<Ptr<ITestObject>> objects;
    auto const add = [&](int a_from, int a_to) {
        for (int id = a_from; id < a_to; ++id) {
            objects.push_back(make(id));
            map.insert(id, objects.back());
        }
    };
    add(0, 10);
    auto loop = map.begin();
    ASSERT_TRUE(loop.isValid());
    // These 190 insertions make the table grow while loop is still alive; it must be detached, as
    // its position no longer means anything.
    add(10, 200);
    EXPECT_FALSE(loop.isValid());
    EXPECT_EQ(map.size(), 200);
    EXPECT_EQ(map[150]->id(), 150);

    // Clears the pointers to ids 0 to 49, which kills those objects and leaves 200 - 50 = 150
    // entries: key 10 is gone, key 60 remains.
    objects.erase(objects.begin(), objects.begin() + 50);
    EXPECT_EQ(deaths, 50);
    EXPECT_EQ(map.size(), 150);
    EXPECT_FALSE(map[10]);
    EXPECT_EQ(map[60]->id(), 60);
    int walked = 0;
    for (auto each = map.begin(); each.isValid(); each.next())
        walked += each.value() ? 1 : 0;
    EXPECT_EQ(walked, 150);
}

TEST_F(WeakMap, anObjectRevivedThroughTheContainerLivesOn)
{
    weak_map<int, ITestObject> map;
    auto* raw = new CHookedCounted(1, &deaths);
    Ptr<ITestObject> object = _new_ptr<ITestObject>(raw);
    map.insert(1, object);

    Ptr<ITestObject> revived;
    // The hook runs with the count at zero but the entry still in the map, so the lookup can hand
    // out a new reference. The release then has to notice it and spare both the object and its
    // entry.
    raw->beforeDeathCheck = [&] { revived = map[1]; };
    object = nullptr;
    EXPECT_EQ(deaths, 0);
    ASSERT_TRUE(revived);
    EXPECT_EQ(map[1]->id(), 1);

    revived = nullptr;
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(map.empty());
}

TEST_F(WeakMap, anObjectRevivedAndReleasedAgainDiesExactlyOnce)
{
    weak_map<int, ITestObject> map;
    auto* raw = new CHookedCounted(1, &deaths);
    Ptr<ITestObject> object = _new_ptr<ITestObject>(raw);
    map.insert(1, object);

    // The second release runs a whole destroy() while the first one still
    // waits for its death check.
    raw->beforeDeathCheck = [&] {
        Ptr<ITestObject> revived = map[1];
        revived = nullptr;
    };
    object = nullptr;
    // Two releases have reached zero for this object, but only one may delete it; a value of 2
    // would mean that both did.
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(map.empty());
}

TEST_F(WeakMap, destroyingTheContainerLeavesItsObjectsAliveAndDetachesIterators)
{
    Ptr<ITestObject> object = make(1);
    auto* map = new weak_map<int, ITestObject>;
    map->insert(1, object);
    auto survivor = map->begin();
    delete map;
    // An iterator may outlive its map: it turns invalid and yields null. The object's later death
    // must likewise not reach for the deleted map.
    EXPECT_FALSE(survivor.isValid());
    EXPECT_FALSE(survivor.value());
    EXPECT_EQ(object->id(), 1);
    object = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST_F(WeakSet, holdsEachObjectOnceAndDropsTheDead)
{
    weak_set<ITestObject> set;
    Ptr<ITestObject> object = make(1);
    set.insert(object);
    set.insert(object);
    EXPECT_EQ(set.size(), 1);
    EXPECT_TRUE(set.contains(object));
    object = nullptr;
    EXPECT_TRUE(set.empty());
}

TEST_F(WeakList, aDeathMovesOnlyTheIteratorsOnTheDeadElement)
{
    weak_list<ITestObject> list;
    Ptr<ITestObject> one = make(1);
    Ptr<ITestObject> two = make(2);
    Ptr<ITestObject> three = make(3);
    for (auto const& object : { one, two, three })
        list.append(object);

    auto onFirst = list.begin();
    auto onSecond = list.begin();
    onSecond.next();
    // Unlike the map's loops, list iterators carry on after a death. The one standing on object 2
    // moves to its successor, object 3, and the one on object 1 stays where it is.
    two = nullptr;
    EXPECT_EQ(onFirst.value()->id(), 1);
    EXPECT_EQ(onSecond.value()->id(), 3);
    EXPECT_EQ(list.size(), 2);
}
