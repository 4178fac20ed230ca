/*
 * Checks that an object's local and server index both start at 0, are stored separately and are
 * replaced by a later value, 0 included.
 */
#include "indexedobject.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexedObjectTest, KindsAreKeptApartAndZeroIsAnOrdinaryId)
{
    NKernel::CIndexedObject object;
    EXPECT_EQ(0u, object.index(LocalIndex));
    EXPECT_EQ(0u, object.index(ServerIndex));

    object.setIndex(ServerIndex, 42);
    object.setIndex(LocalIndex, 7);
    object.setIndex(LocalIndex, 8);
    EXPECT_EQ(8u, object.index(LocalIndex));
    EXPECT_EQ(42u, object.index(ServerIndex));

    object.setIndex(ServerIndex, 0);
    EXPECT_EQ(0u, object.index(ServerIndex));
}

} // namespace
