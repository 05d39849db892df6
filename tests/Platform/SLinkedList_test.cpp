// The engine's pointer list keeps its order through removals from either end or the middle, and a
// removed node serves the next append, so a list whose items come and go each frame stops
// allocating once it has held its most items.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/MemoryManager.h"
#include "Platform/SLinkedList.h"

namespace
{
std::vector<int*> SLinkedListItems(const SLinkedList<int>& list)
{
    std::vector<int*> items;
    for (auto* n = list.first; n != nullptr; n = n->next)
        items.push_back(n->item);
    return items;
}
} // namespace

TEST(SLinkedList, RemovedNodesServeLaterAppendsInOrder)
{
    int v[5] = {};
    SLinkedList<int> list;
    for (int& x : v)
        list.Append(&x);
    EXPECT_TRUE(list.Remove(&v[0]));
    EXPECT_TRUE(list.Remove(&v[4]));
    EXPECT_TRUE(list.Remove(&v[2]));
    EXPECT_FALSE(list.Remove(&v[2]));
    EXPECT_EQ(SLinkedListItems(list), (std::vector<int*>{&v[1], &v[3]}));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.last->item, &v[3]);
    EXPECT_EQ(list.first->prev, nullptr);

    // Three nodes were kept: three appends take them, the fourth allocates.
    const int64_t before = MemoryManager::AllocationCount();
    list.Append(&v[4]);
    list.Append(&v[0]);
    list.Append(&v[2]);
    EXPECT_EQ(MemoryManager::AllocationCount(), before);
    list.Append(&v[2]);
    EXPECT_EQ(MemoryManager::AllocationCount(), before + 1);
    EXPECT_EQ(SLinkedListItems(list), (std::vector<int*>{&v[1], &v[3], &v[4], &v[0], &v[2], &v[2]}));
    EXPECT_EQ(list.count, 6);
    EXPECT_TRUE(list.Contains(&v[0]));

    // A steady churn (an item out and back each frame) allocates nothing.
    const int64_t steady = MemoryManager::AllocationCount();
    for (int frame = 0; frame < 100; ++frame)
    {
        ASSERT_TRUE(list.Remove(&v[frame % 5]));
        list.Append(&v[frame % 5]);
    }
    EXPECT_EQ(MemoryManager::AllocationCount(), steady);
    EXPECT_EQ(list.count, 6);

    // Clear gives every node back, the kept ones too; the list is usable after it.
    list.Remove(&v[1]);
    list.Clear();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.spare, nullptr);
    EXPECT_EQ(list.count, 0);
    list.Append(&v[3]);
    EXPECT_EQ(SLinkedListItems(list), (std::vector<int*>{&v[3]}));
}
