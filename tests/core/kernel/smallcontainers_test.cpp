/*
 * Checks that the small set compares by content, both with its own kind and with QSet, and that
 * the small map holds one value per key.
 */
#include "smallmap.h"
#include "smallset.h"

#include <gtest/gtest.h>

namespace {

TEST(SmallSetTest, EqualityIgnoresOrderAndCopiesStayApart)
{
    NKernel::CSmallSet<int> set { 3, 1, 3 };
    // The 3 is listed twice but stored once.
    EXPECT_EQ(2, set.size());
    EXPECT_TRUE(set == (NKernel::CSmallSet<int> { 1, 3 }));
    EXPECT_TRUE(set == (QSet<int> { 3, 1 }));
    EXPECT_FALSE(set == (NKernel::CSmallSet<int> { 1, 2 }));
    EXPECT_FALSE(set == (QSet<int> { 1 }));

    // A copy taken for a walk keeps its elements while the original changes.
    NKernel::CSmallSet<int> const walked = set;
    EXPECT_TRUE(set.remove(3));
    // The return value tells whether the element was there, so the second removal gives false.
    EXPECT_FALSE(set.remove(3));
    set.insert(7);
    EXPECT_EQ((QSet<int> { 1, 3 }), walked.toSet());
    EXPECT_EQ((QSet<int> { 1, 7 }), set.toSet());
}

TEST(SmallMapTest, KeepsTheLastValueOfEachKey)
{
    NKernel::CSmallMap<QString, int> map;
    EXPECT_TRUE(map.isEmpty());
    map[QStringLiteral("b")] = 1;
    map[QStringLiteral("a")] = 2;
    // Assigning to a key already there replaces its value: b goes from 1 to 3 and the map keeps
    // two entries.
    map[QStringLiteral("b")] = 3;
    QHash<QString, int> const expected { { QStringLiteral("a"), 2 }, { QStringLiteral("b"), 3 } };
    EXPECT_EQ(expected, map.toHash());
}

} // namespace
