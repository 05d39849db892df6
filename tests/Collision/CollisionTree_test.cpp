/*
 * Tests the collision tree by itself, with made-up entries in place of real instances. Small
 * hand-built trees show how nodes split, how an underfull leaf is dissolved and which contacts the
 * rectangle and segment searches count. A long random run then inserts, moves and removes entries
 * while a plain list keeps the truth, and compares every search with a scan of that list. Shared
 * helpers collect hits in a fixed order, count the leaf entries and walk the tree to check its
 * structure.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Collision/Collision_Tree.h"

namespace
{
// Entries stand for instances the tree never reads: distinct addresses are enough.
struct TreeTestEntries
{
    // Gives 4096 distinct addresses 16 bytes apart: entry 3 is at offset 48. Indexes must stay
    // below 4096, and the pointers may only be compared, since no Instance lives there.
    alignas(16) unsigned char storage[4096 * 16];
    Instance* operator[](size_t i) { return reinterpret_cast<Instance*>(storage + 16 * i); }
};
TreeTestEntries g_treeEntries;

bool CountTreeVisit(Instance* found, void* context)
{
    static_cast<std::vector<Instance*>*>(context)->push_back(found);
    // Returning true lets the search go on, which the callers need because they compare the full
    // set of hits.
    return true;
}

std::vector<Instance*> TreeHits(CollisionTree& tree, const CollisionRect& q)
{
    std::vector<Instance*> hits;
    int32_t counter = 0;
    RTree_Search(&tree, tree.root, q, &counter, CountTreeVisit, &hits);
    // The counter kept by the search has to match the number of times it called back.
    EXPECT_EQ(counter, static_cast<int32_t>(hits.size()));
    // Sorted by address, because the order of hits depends on how the tree happened to split.
    std::sort(hits.begin(), hits.end());
    return hits;
}

int32_t TreeEntryCount(const CollisionNode* node)
{
    // The level has to be checked before following a child: at level 0 the children are entries,
    // not nodes, and must not be read as such.
    if (node->level == 0) return node->count;
    int32_t n = 0;
    for (int32_t i = 0; i < node->count; ++i)
        n += TreeEntryCount(static_cast<const CollisionNode*>(node->branches[i].child));
    return n;
}

// Every inner branch covers its child exactly and every non-root node holds at least 2 branches.
void ExpectTreeShape(const CollisionNode* node, bool isRoot)
{
    // The root is exempt, as a tree with a single entry or none has nowhere to borrow from.
    if (!isRoot)
    {
        EXPECT_GE(node->count, COLLISION_NODE_MIN_FILL);
    }
    if (node->level == 0) return;
    for (int32_t i = 0; i < node->count; ++i)
    {
        const auto* child = static_cast<const CollisionNode*>(node->branches[i].child);
        // Levels drop by exactly one per step, so all leaves lie at the same depth.
        EXPECT_EQ(child->level, node->level - 1);
        const CollisionRect cover = CollisionNode_Cover(child);
        const CollisionRect& r = node->branches[i].rect;
        // The condition asks for containment, so a branch rectangle larger than the cover also
        // passes. A smaller one would make searches skip entries that lie below it.
        EXPECT_TRUE(r.minX <= cover.minX && r.minY <= cover.minY && r.maxX >= cover.maxX && r.maxY >= cover.maxY);
        ExpectTreeShape(child, false);
    }
}
} // namespace

TEST(CollisionTree, SevenInsertsSplitTheRootIntoTwoLeaves)
{
    CollisionTree tree;
    for (int32_t i = 0; i < 7; ++i)
    {
        const float x = static_cast<float>(i * 20);
        CollisionTree_Insert(&tree, {x, 0, x + 16, 16}, g_treeEntries[i]);
    }
    ASSERT_EQ(tree.root->level, 1);
    ASSERT_EQ(tree.root->count, 2);
    for (int32_t b = 0; b < 2; ++b)
    {
        const auto* leaf = static_cast<const CollisionNode*>(tree.root->branches[b].child);
        EXPECT_EQ(leaf->level, 0);
        EXPECT_GE(leaf->count, 2);
    }
    EXPECT_EQ(TreeEntryCount(tree.root), 7);
    // The root and its two leaves.
    EXPECT_EQ(tree.NodesInUse(), 3);
}

TEST(CollisionTree, RemovingFromAnUnderfullLeafReinsertsTheRestAndFreesTheLeaf)
{
    // Two entries far to the left and five to the right: the split puts the two in one leaf.
    CollisionTree tree;
    const float xs[7] = {0, 2, 1000, 1010, 1020, 1030, 1040};
    for (int32_t i = 0; i < 7; ++i)
        CollisionTree_Insert(&tree, {xs[i], 0, xs[i] + 1, 1}, g_treeEntries[i]);
    ASSERT_EQ(tree.root->level, 1);
    // Finds the leaf that holds entry 0 by looking through the root's children. The pointer is
    // only read before the removal, which hands that leaf back to the tree.
    const auto* leafOf = [&]() -> const CollisionNode* {
        for (int32_t b = 0; b < tree.root->count; ++b)
        {
            const auto* leaf = static_cast<const CollisionNode*>(tree.root->branches[b].child);
            for (int32_t i = 0; i < leaf->count; ++i)
                if (leaf->branches[i].child == g_treeEntries[0]) return leaf;
        }
        return nullptr;
    }();
    ASSERT_NE(leafOf, nullptr);
    ASSERT_EQ(leafOf->count, 2);
    const int32_t nodesBefore = tree.NodesInUse();

    // RemoveRect returns false when it removed the entry and true when it did not find it. Here
    // the leaf drops from 2 entries to 1, below the minimum, so entry 1 is inserted again
    // elsewhere and three nodes become one.
    EXPECT_FALSE(CollisionTree_RemoveRect(&tree, {0, 0, 1, 1}, g_treeEntries[0]));
    // The leaf went to the free list; so did the root once it had a single branch left.
    EXPECT_EQ(tree.NodesInUse(), nodesBefore - 2);
    EXPECT_EQ(TreeEntryCount(tree.root), 6);
    // Entry 1 must still be found at its own box after moving to another leaf.
    EXPECT_EQ(TreeHits(tree, {2, 0, 3, 1}), std::vector<Instance*>{g_treeEntries[1]});
    ExpectTreeShape(tree.root, true);
}

TEST(CollisionTree, SearchesCountEdgesAndClipSegments)
{
    CollisionTree tree;
    CollisionTree_Insert(&tree, {10, -1, 12, 1}, g_treeEntries[0]);
    CollisionTree_Insert(&tree, {11, -1, 12, 1}, g_treeEntries[1]);
    CollisionTree_Insert(&tree, {100, 100, 110, 110}, g_treeEntries[2]);

    // The rectangle search: touching edges count.
    struct RectCase
    {
        CollisionRect query;
        std::vector<size_t> hits;
    } rects[] = {
        {{110, 110, 120, 120}, {2}},
        {{110.01f, 110, 120, 120}, {}},
        {{0, 0, 10, 0}, {0}},
        {{0, 0, 11, 0}, {0, 1}},
    };
    for (const RectCase& c : rects)
    {
        std::vector<Instance*> expected;
        for (size_t i : c.hits)
            expected.push_back(g_treeEntries[i]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TreeHits(tree, c.query), expected) << c.query.minX;
    }

    // The segment search from the left end point.
    struct LineCase
    {
        // A segment is a start point and an offset, not two end points: {12.5, 1.5, 0, 8.5} runs
        // from y 1.5 to 10. Vertical segments are tested against the box widened by 1, so x 12.5
        // passes under 12 + 1 and y 1.5 under 1 + 1, while x 13 already misses.
        CollisionSegment segment;
        std::vector<size_t> hits;
    } lines[] = {
        {{0, 0, 10, 0}, {0}},        // (0, 0)-(10, 0) meets min x 10, not min x 11
        {{0, 0, 10.5f, 0}, {0}},     // within the pixel of min x 11? no: it ends before 11
        {{0, 0, 11, 0}, {0, 1}},
        {{12.5f, 1.5f, 0, 8.5f}, {0, 1}}, // vertical, right of max x but inside max x + 1: its own clip
        {{12.5f, 2.5f, 0, 8}, {}},        // vertical, below max y + 1
        {{13, -1, 0, 2}, {}},             // vertical at max x + 1
        {{0, 5, 20, -10}, {0, 1}},        // a falling diagonal through both
    };
    for (const LineCase& c : lines)
    {
        std::vector<Instance*> hits;
        int32_t counter = 0;
        CollisionTree_SearchLine(&tree, tree.root, c.segment, &counter, CountTreeVisit, &hits);
        std::sort(hits.begin(), hits.end());
        std::vector<Instance*> expected;
        for (size_t i : c.hits)
            expected.push_back(g_treeEntries[i]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hits, expected) << c.segment.x0 << "," << c.segment.y0 << " +" << c.segment.dx << "," << c.segment.dy;
    }
}

TEST(CollisionTree, RemovalFindsStaleAndNaNBoxesAndMissesLeaveTheTreeAlone)
{
    CollisionTree tree;
    for (int32_t i = 0; i < 20; ++i)
        CollisionTree_Insert(&tree, {i * 10.0f, 0, i * 10.0f + 8, 8}, g_treeEntries[i]);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A stale box misses; the root's cover finds the entry.
    EXPECT_TRUE(CollisionTree_RemoveRect(&tree, {500, 500, 508, 508}, g_treeEntries[3]));
    EXPECT_EQ(TreeEntryCount(tree.root), 20);
    // RemoveEntry reports the other way round from RemoveRect: true means the entry was removed.
    // It succeeds even with the stale box that made RemoveRect miss.
    EXPECT_TRUE(CollisionTree_RemoveEntry(&tree, {500, 500, 508, 508}, g_treeEntries[3]));
    EXPECT_EQ(TreeEntryCount(tree.root), 19);
    // A box holding NaN overlaps every branch, so the entry is found at once.
    EXPECT_FALSE(CollisionTree_RemoveRect(&tree, {nan, nan, nan, nan}, g_treeEntries[7]));
    // Every comparison with NaN is false, so a test that looks for separation never finds any and
    // no branch is skipped.
    EXPECT_EQ(TreeEntryCount(tree.root), 18);
    // An entry the tree does not hold: nothing changes.
    EXPECT_FALSE(CollisionTree_RemoveEntry(&tree, {0, 0, 8, 8}, g_treeEntries[99]));
    EXPECT_EQ(TreeEntryCount(tree.root), 18);
    ExpectTreeShape(tree.root, true);
}

TEST(CollisionTree, RandomRunsMatchABruteForceListAndReuseFreedNodes)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(0, 1000), size(0, 40);
    CollisionTree tree(64);
    struct Live
    {
        // Holds the exact box given at the last insert, because a removal looks the entry up by
        // it.
        CollisionRect rect;
        bool in = false;
    };
    std::vector<Live> live(400);
    auto randomRect = [&]() {
        const float x = pos(rng), y = pos(rng);
        return CollisionRect{x, y, x + size(rng), y + size(rng)};
    };
    int32_t peakBlocks = 0;
    for (int32_t round = 0; round < 2; ++round)
    {
        for (int32_t step = 0; step < 6000; ++step)
        {
            const size_t i = rng() % live.size();
            const uint32_t op = rng() % 4;
            if (op == 0 && !live[i].in)
            {
                live[i].rect = randomRect();
                CollisionTree_Insert(&tree, live[i].rect, g_treeEntries[i]);
                live[i].in = true;
            }
            else if (op == 1 && live[i].in)
            {
                ASSERT_FALSE(CollisionTree_RemoveRect(&tree, live[i].rect, g_treeEntries[i]));
                // The new box is drawn only after the removal, which still needs the old one.
                live[i].rect = randomRect();
                CollisionTree_Insert(&tree, live[i].rect, g_treeEntries[i]);
            }
            else if (op == 2 && live[i].in)
            {
                ASSERT_FALSE(CollisionTree_RemoveRect(&tree, live[i].rect, g_treeEntries[i]));
                live[i].in = false;
            }
            else
            {
                // Reached by op 3 and also whenever op 0, 1 or 2 does not fit the slot's state,
                // such as an insert for an entry that is already in.
                const CollisionRect q = randomRect();
                std::vector<Instance*> expected;
                // The reference is a closed-interval overlap test on each live box, so touching
                // edges count just as they do in the tree.
                for (size_t k = 0; k < live.size(); ++k)
                    if (live[k].in && !(q.minX > live[k].rect.maxX || live[k].rect.minX > q.maxX ||
                                        q.minY > live[k].rect.maxY || live[k].rect.minY > q.maxY))
                        expected.push_back(g_treeEntries[k]);
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(TreeHits(tree, q), expected) << "step " << step;
            }
        }
        ExpectTreeShape(tree.root, true);
        // Empty the tree: the second round runs on the freed nodes.
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i].in)
            {
                ASSERT_FALSE(CollisionTree_RemoveRect(&tree, live[i].rect, g_treeEntries[i]));
                live[i].in = false;
            }
        EXPECT_EQ(TreeEntryCount(tree.root), 0);
        // An empty tree still keeps its root.
        EXPECT_EQ(tree.NodesInUse(), 1);
        if (round == 0)
            peakBlocks = tree.BlockCount();
        else
            EXPECT_EQ(tree.BlockCount(), peakBlocks);
    }
}
