#include <gtest/gtest.h>

#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_ChangeStamp.h"
#include "Support/Support_IntVectorKey.h"

namespace
{
IntVectorKey Key(const std::vector<int64_t>& v)
{
    return IntVectorKey(v.data(), static_cast<int32_t>(v.size()));
}

// n zero elements except one.
std::vector<int64_t> OneSet(size_t n, size_t at, int64_t value)
{
    std::vector<int64_t> v(n, 0);
    v[at] = value;
    return v;
}
} // namespace

TEST(IntVectorKey, HashVectors)
{
    struct Case
    {
        std::vector<int64_t> elements;
        uint32_t hash;
    } cases[] = {
        {{}, 0},
        {{1}, 0x01000000},
        {{0x80000000}, 0x01000000},
        {{0x80000001}, 0x01000000},
        {{1, 1}, 0x01800000},
        {{1, 2, 3}, 0x00C00000},
        {{0x100000000}, 0}, // the upper half takes no part
        {{INT64_C(-0x100000000) | 1}, 0x01000000},
        {{0x80}, 0x80000001},            // bit k lands in bit 0 and bit 31
        {OneSet(26, 24, 1), 0x00000001}, // element 24 shifts by 31
        {OneSet(26, 25, 1), 0x80000001}, // element 25 by 0 (the left shift by 31 remains)
        {OneSet(26, 25, 0x80000000), 0x80000000},
        {OneSet(58, 57, 1), 0x80000001}, // the amounts repeat every 32 elements
        {OneSet(40, 32, 1), 0x01000000},
    };
    for (const auto& c : cases)
    {
        IntVectorKey key = Key(c.elements);
        EXPECT_EQ(Hash_IntVector(key), c.hash) << "count " << c.elements.size();
    }
}

TEST(IntVectorKey, EqualityComparesCountsThenWholeElements)
{
    struct Case
    {
        std::vector<int64_t> a, b;
        bool equal;
    } cases[] = {
        {{}, {}, true},
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2, 3}, {1, 2, 4}, false},
        {{1, 2}, {1, 2, 3}, false}, // a prefix is not equal
        {{0x100000000}, {}, false},
        {{0x100000000}, {0}, false}, // same hash, different upper half
        {{-1}, {0xFFFFFFFF}, false},
    };
    for (const auto& c : cases)
    {
        IntVectorKey a = Key(c.a), b = Key(c.b);
        EXPECT_EQ(Hash_IntVectorEqual(a, b), c.equal) << c.a.size() << " vs " << c.b.size();
        EXPECT_EQ(Hash_IntVectorEqual(b, a), c.equal);
        if (c.equal)
        {
            EXPECT_EQ(Hash_IntVector(a), Hash_IntVector(b));
        }
    }

    // Count-0 keys are equal whatever their blocks hold; a negative count is a different count.
    IntVectorKey x, y;
    x.elements = static_cast<int64_t*>(MEM_ALLOC(sizeof(int64_t)));
    x.elements[0] = 5;
    EXPECT_TRUE(Hash_IntVectorEqual(x, y));
    EXPECT_EQ(Hash_IntVector(x), 0u);
    y.count = -1;
    EXPECT_EQ(Hash_IntVector(y), 0u);
    EXPECT_FALSE(Hash_IntVectorEqual(x, y));
}

TEST(IntVectorKey, CopiesOwnTheirBlocks)
{
    // The memory manager makes its address locks on the first free: do one before measuring.
    MEM_FREE(MEM_ALLOC(8));
    const int64_t before = MemoryManager::TotalTracked();
    {
        IntVectorKey a = Key({10, 20, 30});
        IntVectorKey copy(a);
        ASSERT_NE(copy.elements, a.elements);
        EXPECT_TRUE(Hash_IntVectorEqual(copy, a));
        a.elements[1] = 99;
        EXPECT_EQ(copy.elements[1], 20);

        IntVectorKey b = Key({1});
        b = a; // frees b's old block
        ASSERT_NE(b.elements, a.elements);
        EXPECT_TRUE(Hash_IntVectorEqual(b, a));
        const IntVectorKey& self = b;
        b = self;
        EXPECT_EQ(b.count, 3);
        EXPECT_EQ(b.elements[1], 99);
        b = IntVectorKey(); // an empty key leaves no block
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.elements, nullptr);

        IntVectorKey moved(std::move(copy));
        EXPECT_EQ(copy.count, 0);
        EXPECT_EQ(copy.elements, nullptr);
        EXPECT_EQ(moved.count, 3);
        a = std::move(moved);
        EXPECT_EQ(a.elements[1], 20);

        a.Release();
        EXPECT_EQ(a.count, 0);
        EXPECT_EQ(a.elements, nullptr);
        a.Release();
    }
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

TEST(ChangeStamp, StartsAtOneAndOnlyMovesForward)
{
    EXPECT_EQ(ChangeStamp_Get(), 1);
    EXPECT_EQ(ChangeStamp_Next(), 1);
    EXPECT_EQ(ChangeStamp_Get(), 2);
    EXPECT_EQ(ChangeStamp_Next(), 2);
    EXPECT_EQ(ChangeStamp_Next(), 3);
    EXPECT_EQ(ChangeStamp_Get(), 4);
}
