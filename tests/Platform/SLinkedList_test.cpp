// The engine's pointer list keeps its order through removals from either end or the middle, and a
// removed node serves the next append, so a list whose items come and go each frame stops
// allocating once it has held its most items; a walk through the list's array of its nodes meets
// what the links give, whatever the walk's body changes.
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

namespace
{
// What a walk's body does to its list after its visit number `at` (0 the first).
enum class SLinkedListBody
{
    Nothing,
    RemoveCurrent,
    RemoveNext,
    RemoveFirst,
    RemoveCurrentAndAppend, // the current node serves the append at once
    AppendTwo,
    RemoveFirstThenWalk, // a whole walk of the list after the removal, as a nested loop makes
    WalkRemovingNext,    // a nested walk whose second visit removes what follows it
};

struct SLinkedListWalker
{
    bool byWalk; // StartWalk / StepWalk, or the links alone
    int* extra;  // items the appends add

    std::vector<int*> Walk(SLinkedList<int>& list, SLinkedListBody body, size_t at) const
    {
        std::vector<int*> seen;
        if (byWalk)
        {
            SLinkedList<int>::Walk walk;
            for (list.StartWalk(&walk); walk.node != nullptr && seen.size() < 40; list.StepWalk(&walk))
            {
                seen.push_back(walk.node->item);
                // The item the step gave, and after the body the one the walk's node holds now.
                EXPECT_EQ(walk.item, walk.node->item);
                if (seen.size() == at + 1) Body(list, body, walk.node);
                EXPECT_EQ(list.WalkItem(walk), walk.node->item);
            }
        }
        else
        {
            for (auto* n = list.first; n != nullptr && seen.size() < 40; n = n->next)
            {
                seen.push_back(n->item);
                if (seen.size() == at + 1) Body(list, body, n);
            }
        }
        return seen;
    }
    void Body(SLinkedList<int>& list, SLinkedListBody body, SLinkedList<int>::Node* node) const
    {
        switch (body)
        {
            case SLinkedListBody::Nothing:
                break;
            case SLinkedListBody::RemoveCurrent:
                list.Remove(node->item);
                break;
            case SLinkedListBody::RemoveNext:
                if (node->next != nullptr) list.Remove(node->next->item);
                break;
            case SLinkedListBody::RemoveFirst:
                list.Remove(list.first->item);
                break;
            case SLinkedListBody::RemoveCurrentAndAppend:
                list.Remove(node->item);
                list.Append(&extra[0]);
                break;
            case SLinkedListBody::AppendTwo:
                list.Append(&extra[0]);
                list.Append(&extra[1]);
                break;
            case SLinkedListBody::RemoveFirstThenWalk:
                list.Remove(list.first->item);
                Walk(list, SLinkedListBody::Nothing, 99);
                break;
            case SLinkedListBody::WalkRemovingNext:
                Walk(list, SLinkedListBody::RemoveNext, 1);
                break;
        }
    }
};

// Eight items, then what came before the walk: nothing, a removal from the middle, that removal and
// a whole walk, or a removal and the freed node taken by an append.
void SLinkedListPrepare(SLinkedList<int>& list, int* v, int prepare)
{
    for (int n = 0; n < 8; ++n)
        list.Append(&v[n]);
    if (prepare >= 1) list.Remove(&v[prepare == 3 ? 6 : 2]);
    if (prepare == 2)
    {
        SLinkedList<int>::Walk walk;
        for (list.StartWalk(&walk); walk.node != nullptr;)
            list.StepWalk(&walk);
    }
    if (prepare == 3) list.Append(&v[6]);
}
} // namespace

// A walk by StartWalk and StepWalk meets what following the links meets, whatever its body removes
// or appends, nested walks included, and leaves the list walking as its links do.
TEST(SLinkedList, AWalkMeetsWhatTheLinksGiveWhateverItsBodyChanges)
{
    const SLinkedListBody bodies[] = {
        SLinkedListBody::Nothing,
        SLinkedListBody::RemoveCurrent,
        SLinkedListBody::RemoveNext,
        SLinkedListBody::RemoveFirst,
        SLinkedListBody::RemoveCurrentAndAppend,
        SLinkedListBody::AppendTwo,
        SLinkedListBody::RemoveFirstThenWalk,
        SLinkedListBody::WalkRemovingNext,
    };
    for (int prepare = 0; prepare < 4; ++prepare)
        for (SLinkedListBody body : bodies)
            for (size_t at : {size_t{0}, size_t{3}, size_t{6}})
            {
                int v[8] = {}, extra[2] = {};
                SLinkedList<int> walked, linked;
                SLinkedListPrepare(walked, v, prepare);
                SLinkedListPrepare(linked, v, prepare);
                const SLinkedListWalker byWalk{true, extra}, byLinks{false, extra};
                const std::vector<int*> expected = byLinks.Walk(linked, body, at);
                EXPECT_EQ(byWalk.Walk(walked, body, at), expected)
                    << "prepare " << prepare << " body " << static_cast<int>(body) << " at " << at;
                // Afterwards a walk, and a second one over what the first put in order, see the list.
                const std::vector<int*> after = SLinkedListItems(linked);
                EXPECT_EQ(byWalk.Walk(walked, SLinkedListBody::Nothing, 99), after);
                EXPECT_EQ(byWalk.Walk(walked, SLinkedListBody::Nothing, 99), after);
                EXPECT_EQ(walked.count, static_cast<int32_t>(after.size()));
            }
}

// A walk of a long list allocates nothing and leaves every node in the array, whatever was removed
// before it.
TEST(SLinkedList, WalksAllocateNothing)
{
    std::vector<int> v(1000);
    SLinkedList<int> list;
    for (int& x : v)
        list.Append(&x);
    list.Remove(&v[0]);
    list.Remove(&v[10]);
    const int64_t before = MemoryManager::AllocationCount();
    for (int round = 0; round < 2; ++round)
    {
        int32_t seen = 0;
        SLinkedList<int>::Walk walk;
        for (list.StartWalk(&walk); walk.node != nullptr; list.StepWalk(&walk))
            ++seen;
        EXPECT_EQ(seen, 998);
        // The first walk put every node in the array the second one reads.
        EXPECT_EQ(list.ordered, list.count);
    }
    EXPECT_EQ(MemoryManager::AllocationCount(), before);
}
