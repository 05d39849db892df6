// The growable array keeps its items through growth, zeroes the slots it adds, and its removals and
// resizes leave no stale items behind.
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/MemArray.h"

namespace
{
struct MemArrayPair
{
    int32_t key;
    const char* name;
};
} // namespace

TEST(MemArray, PushGrowsPastSeveralDoublingsKeepingOrder)
{
    MemArray<int32_t> array;
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(array.Push(i * 3));
    ASSERT_EQ(array.Count(), 1000);
    EXPECT_GE(array.capacity, 1000);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(array[i], i * 3) << "at " << i;
    array.Free();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.items, nullptr);
    // A freed array is usable again.
    ASSERT_TRUE(array.Push(7));
    EXPECT_EQ(array[0], 7);
    array.Free();
}

TEST(MemArray, ResizeZeroesNewSlotsAndForgetsDroppedOnes)
{
    MemArray<MemArrayPair> array;
    ASSERT_TRUE(array.Resize(3));
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(array[i].key, 0);
        EXPECT_EQ(array[i].name, nullptr);
        array[i] = MemArrayPair{i + 1, "x"};
    }
    ASSERT_TRUE(array.Resize(1));
    EXPECT_EQ(array.Count(), 1);
    EXPECT_EQ(array[0].key, 1);
    // Growing again shows zeroed slots, not the items dropped before.
    ASSERT_TRUE(array.Resize(3));
    EXPECT_EQ(array[1].key, 0);
    EXPECT_EQ(array[2].name, nullptr);
    array.Free();
}

TEST(MemArray, RemoveSwapMovesTheLastItemIntoTheGap)
{
    MemArray<int32_t> array;
    for (int32_t value : {10, 20, 30, 40})
        ASSERT_TRUE(array.Push(value));
    array.RemoveSwap(1);
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(array[0], 10);
    EXPECT_EQ(array[1], 40);
    EXPECT_EQ(array[2], 30);
    array.RemoveSwap(2);
    array.RemoveSwap(0);
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array[0], 40);
    array.Free();
}

TEST(MemArrayDeathTest, AnIndexPastTheCountStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemArray<int32_t> array;
    ASSERT_TRUE(array.Push(1));
    EXPECT_DEATH(static_cast<void>(array[1]), "assertion failed: index >= 0 && index < count");
    array.Free();
}
