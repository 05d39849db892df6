// The R-tree of the collision trees: the node pool, insertion with the quadratic split, removal with
// reinsertion of underfull nodes, and the rectangle and segment searches.
#include <cstdlib>
#include <cstring>

#include "Collision/Collision_Tree.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

namespace
{
// A split shares out a full node's branches plus the one that did not fit: 7 entries for nodes of
// 6.
constexpr int32_t kRTreeSplitEntries = COLLISION_NODE_BRANCHES + 1;
// Once a group has this many entries, the remaining ones are just enough to give the other group
// its minimum fill.
constexpr int32_t kRTreeGroupLimit = kRTreeSplitEntries - COLLISION_NODE_MIN_FILL;

float RTreeArea(const CollisionRect& r)
{
    return (r.maxX - r.minX) * (r.maxY - r.minY);
}

CollisionRect RTreeUnion(const CollisionRect& a, const CollisionRect& b)
{
    return {a.minX < b.minX ? a.minX : b.minX, a.minY < b.minY ? a.minY : b.minY,
            a.maxX > b.maxX ? a.maxX : b.maxX, a.maxY > b.maxY ? a.maxY : b.maxY};
}

// No overlap only when one rectangle's minimum exceeds the other's maximum: comparisons with NaN
// are false, so a rectangle holding NaN overlaps everything.
bool RTreeOverlap(const CollisionRect& a, const CollisionRect& b)
{
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

void RTreeRemoveBranch(CollisionNode* node, int32_t i)
{
    // The last branch fills the gap, so branch order is not kept and index i now names a different
    // branch. A loop over the node must stop or look at i again.
    node->branches[i] = node->branches[node->count - 1];
    --node->count;
}

// Picks the branch whose rectangle grows least in area, and on a tie the smaller one: a rectangle
// inside both a 10x10 and a 4x4 branch grows neither, so the 4x4 wins. The node must not be empty,
// or index 0 names no branch.
int32_t RTreeChooseBranch(const CollisionNode* node, const CollisionRect& rect)
{
    int32_t best = 0;
    float bestGrowth = 0, bestArea = 0;
    for (int32_t i = 0; i < node->count; ++i)
    {
        const float area = RTreeArea(node->branches[i].rect);
        const float growth = RTreeArea(RTreeUnion(node->branches[i].rect, rect)) - area;
        if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea))
        {
            best = i;
            bestGrowth = growth;
            bestArea = area;
        }
    }
    return best;
}

// The full node's branches and `extra` are shared between the node (group 0) and `other` (group 1).
void RTreeSplit(CollisionNode* node, const CollisionBranch& extra, CollisionNode* other)
{
    CollisionBranch entries[kRTreeSplitEntries];
    // Copies the whole branch array, so the node must be full. The copy is needed because the
    // final loop overwrites the node's branches.
    std::memcpy(entries, node->branches, sizeof(node->branches));
    entries[COLLISION_NODE_BRANCHES] = extra;

    // The seeds are the two entries that would waste most area together. Unit squares at x 0 and x
    // 9 in one row have a union of 10, so they waste 8.
    int32_t seed0 = 0, seed1 = 1;
    float worst = 0;
    bool first = true;
    for (int32_t i = 0; i < kRTreeSplitEntries; ++i)
        for (int32_t j = i + 1; j < kRTreeSplitEntries; ++j)
        {
            const float waste = RTreeArea(RTreeUnion(entries[i].rect, entries[j].rect)) - RTreeArea(entries[i].rect) -
                                RTreeArea(entries[j].rect);
            // The first pair is taken whatever its value, since waste can be below zero: two
            // identical 2x2 squares give 4 - 4 - 4 = -4.
            if (first || waste > worst)
            {
                first = false;
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }

    int32_t group[kRTreeSplitEntries];
    for (int32_t& g : group)
        g = -1;
    group[seed0] = 0;
    group[seed1] = 1;
    CollisionRect cover[2] = {entries[seed0].rect, entries[seed1].rect};
    float area[2] = {RTreeArea(cover[0]), RTreeArea(cover[1])};
    int32_t size[2] = {1, 1};
    int32_t left = kRTreeSplitEntries - 2;

    // Each round places the entry with the strongest preference. Growth of 2 in group 0 against 10
    // in group 1 gives a difference of 8 in favour of group 0. The loop ends early when a group
    // reaches its limit.
    while (left > 0 && size[0] < kRTreeGroupLimit && size[1] < kRTreeGroupLimit)
    {
        int32_t chosen = -1, chosenGroup = 0;
        float chosenDiff = 0;
        for (int32_t i = 0; i < kRTreeSplitEntries; ++i)
        {
            if (group[i] >= 0) continue;
            const float growth0 = RTreeArea(RTreeUnion(cover[0], entries[i].rect)) - area[0];
            const float growth1 = RTreeArea(RTreeUnion(cover[1], entries[i].rect)) - area[1];
            float diff = growth1 - growth0;
            int32_t g = 0;
            if (diff < 0)
            {
                g = 1;
                diff = -diff;
            }
            // Among equal preferences, the entry whose preferred group is smaller goes first,
            // which helps to balance the sizes.
            if (chosen < 0 || diff > chosenDiff || (diff == chosenDiff && size[g] < size[chosenGroup]))
            {
                chosen = i;
                chosenGroup = g;
                chosenDiff = diff;
            }
        }
        group[chosen] = chosenGroup;
        cover[chosenGroup] = RTreeUnion(cover[chosenGroup], entries[chosen].rect);
        area[chosenGroup] = RTreeArea(cover[chosenGroup]);
        ++size[chosenGroup];
        --left;
    }
    // Entries still at -1 exist only if a group reached its limit, and they all go to the other
    // one.
    const int32_t rest = size[0] >= kRTreeGroupLimit ? 1 : 0;
    for (int32_t& g : group)
        if (g < 0) g = rest;

    node->count = 0;
    other->count = 0;
    // AllocNode leaves the level at -1, so the new node takes its level from its sibling here.
    other->level = node->level;
    for (int32_t i = 0; i < kRTreeSplitEntries; ++i)
    {
        CollisionNode* target = group[i] == 0 ? node : other;
        target->branches[target->count++] = entries[i];
    }
}

// Adds the branch; a full node splits into itself and a new node, returned in `split`.
bool RTreeAddBranch(CollisionTree* tree, CollisionNode* node, const CollisionBranch& branch, CollisionNode** split)
{
    if (node->count < COLLISION_NODE_BRANCHES)
    {
        node->branches[node->count++] = branch;
        return false;
    }
    *split = tree->AllocNode();
    // The new node belongs to no parent yet; whoever receives it must link it, as RTreeInsertBelow
    // and RTreeInsertAt do.
    RTreeSplit(node, branch, *split);
    return true;
}

// Descends to the node at the given level and adds the branch there: level 0 for an instance,
// higher for a subtree put back after a removal. True means that this node was split and the
// caller must link the new half.
bool RTreeInsertBelow(CollisionTree* tree, CollisionNode* node, const CollisionBranch& branch, int32_t level,
                      CollisionNode** split)
{
    if (node->level > level)
    {
        QF_ASSERT(node->count > 0);
        const int32_t i = RTreeChooseBranch(node, branch.rect);
        auto* child = static_cast<CollisionNode*>(node->branches[i].child);
        CollisionNode* childSplit = nullptr;
        if (!RTreeInsertBelow(tree, child, branch, level, &childSplit))
        {
            // Without a split the child only gained the branch, so widening its rectangle is
            // enough.
            node->branches[i].rect = RTreeUnion(node->branches[i].rect, branch.rect);
            return false;
        }
        // A split took branches away from the child, so its cover is computed afresh. Linking the
        // new half may split this node in turn.
        node->branches[i].rect = CollisionNode_Cover(child);
        return RTreeAddBranch(tree, node, {CollisionNode_Cover(childSplit), childSplit}, split);
    }
    return RTreeAddBranch(tree, node, branch, split);
}

void RTreeInsertAt(CollisionTree* tree, const CollisionBranch& branch, int32_t level)
{
    CollisionNode* split = nullptr;
    if (!RTreeInsertBelow(tree, tree->root, branch, level, &split)) return;
    // A split that reaches the root adds a level on top, so the tree grows upwards and its leaves
    // all stay at level 0.
    CollisionNode* root = tree->AllocNode();
    root->level = tree->root->level + 1;
    root->count = 2;
    root->branches[0] = {CollisionNode_Cover(tree->root), tree->root};
    root->branches[1] = {CollisionNode_Cover(split), split};
    tree->root = root;
}

// Underfull nodes cut out of the tree during one removal, linked through their first branch.
struct RTreeReinsertList
{
    // Filled while the recursion returns, so the deepest node comes first, with at most one for
    // each level.
    CollisionNode* nodes[64];
    int32_t count = 0;
};

bool RTreeRemoveBelow(CollisionTree* tree, CollisionNode* node, const CollisionRect& rect, const Instance* instance,
                      RTreeReinsertList* reinsert)
{
    if (node->level > 0)
    {
        for (int32_t i = 0; i < node->count; ++i)
        {
            // The rectangle only prunes the descent. It must overlap the rectangles above the
            // entry, or the entry is not reached.
            if (!RTreeOverlap(node->branches[i].rect, rect)) continue;
            auto* child = static_cast<CollisionNode*>(node->branches[i].child);
            if (!RTreeRemoveBelow(tree, child, rect, instance, reinsert)) continue;
            // A child with enough branches stays and its cover shrinks to fit. One below the
            // minimum is unlinked, and CollisionTree_RemoveRect puts its branches back and frees
            // it.
            if (child->count >= COLLISION_NODE_MIN_FILL)
                node->branches[i].rect = CollisionNode_Cover(child);
            else
            {
                // A tree of 6 branches a node is far below 64 levels deep.
                QF_ASSERT(reinsert->count < 64);
                reinsert->nodes[reinsert->count++] = child;
                RTreeRemoveBranch(node, i);
            }
            return true;
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i)
        if (node->branches[i].child == instance)
        {
            RTreeRemoveBranch(node, i);
            return true;
        }
    return false;
}

bool RTreeLineMeets(const CollisionRect& r, const CollisionSegment& s)
{
    const float x0 = s.x0, y0 = s.y0, x1 = s.x0 + s.dx, y1 = s.y0 + s.dy;
    // A rectangle reaches one unit past its maximum, that edge excluded: with maxX 9, a segment
    // starting at x 9.5 can meet it and one at 10 cannot. This relies on dx not being negative.
    if (x0 >= r.maxX + 1 || x1 < r.minX) return false;
    const float lowY = y0 < y1 ? y0 : y1, highY = y0 < y1 ? y1 : y0;
    if (lowY >= r.maxY + 1 || highY < r.minY) return false;
    // A vertical segment is its own clip: the clips below divide by its width.
    float c0 = y0, c1 = y1;
    // Finds the segment's y at the rectangle's left and right sides. For (0, 0) to (10, 10)
    // against x 4..6 and y 0..2, these are 4 and 6, both past 3, so it misses although the ranges
    // overlap.
    if (s.dx > 0)
    {
        if (x0 < r.minX) c0 = y0 + (y1 - y0) * (r.minX - x0) / s.dx;
        const float from = x0 > r.minX ? x0 : r.minX;
        if (r.maxX < x1 && x1 - from > 0) c1 = y1 + (r.maxX - x1) * (y1 - c0) / (x1 - from);
    }
    if (c0 < r.minY && c1 < r.minY) return false;
    if (c0 >= r.maxY + 1 && c1 >= r.maxY + 1) return false;
    return true;
}
} // namespace

CollisionTree::CollisionTree(int32_t nodesPerBlock) : m_nodesPerBlock(nodesPerBlock > 0 ? nodesPerBlock : 1)
{
    // The root exists from the start, so insertion and searches need no null check; level 0 makes
    // it a leaf.
    root = AllocNode();
    root->level = 0;
}

CollisionTree::~CollisionTree()
{
    // Nodes live inside the blocks, so freeing these releases used and free nodes alike. The
    // instances are not owned and stay.
    for (int32_t i = 0; i < m_blockCount; ++i)
        MEM_FREE(m_blocks[i]);
    MEM_FREE(m_blocks);
}

CollisionNode* CollisionTree::AllocNode()
{
    CollisionNode* node = m_freeList;
    if (node != nullptr)
        // A free node's first bytes hold the link to the next free node.
        std::memcpy(&m_freeList, reinterpret_cast<const unsigned char*>(node), sizeof m_freeList);
    else
    {
        if (m_blockCount == 0 || m_usedInLastBlock == m_nodesPerBlock)
        {
            // Growing moves just the array of block pointers; the nodes keep their addresses, so
            // child pointers stay valid.
            m_blocks = static_cast<CollisionNode**>(
                MEM_REALLOC(m_blocks, sizeof(CollisionNode*) * static_cast<size_t>(m_blockCount + 1)));
            m_blocks[m_blockCount++] =
                static_cast<CollisionNode*>(MEM_ALLOC(sizeof(CollisionNode) * static_cast<size_t>(m_nodesPerBlock)));
            m_usedInLastBlock = 0;
        }
        node = &m_blocks[m_blockCount - 1][m_usedInLastBlock++];
    }
    // Branch contents are left as they were, and the level of -1 must be replaced by the caller.
    node->count = 0;
    node->level = -1;
    ++m_nodesInUse;
    return node;
}

void CollisionTree::FreeNode(CollisionNode* node)
{
    // The link overwrites the node's first bytes, so anything still needed from the node must be
    // read before this call.
    std::memcpy(reinterpret_cast<unsigned char*>(node), &m_freeList, sizeof m_freeList);
    m_freeList = node;
    --m_nodesInUse;
}

CollisionRect CollisionNode_Cover(const CollisionNode* node)
{
    if (node->count == 0) return {0, 0, 0, 0};
    CollisionRect cover = node->branches[0].rect;
    for (int32_t i = 1; i < node->count; ++i)
        cover = RTreeUnion(cover, node->branches[i].rect);
    return cover;
}

void CollisionTree_Insert(CollisionTree* tree, const CollisionRect& rect, Instance* instance)
{
    // Existing entries are not checked, so inserting an instance twice gives it two entries.
    RTreeInsertAt(tree, {rect, instance}, 0);
}

bool CollisionTree_RemoveRect(CollisionTree* tree, const CollisionRect& rect, Instance* instance)
{
    RTreeReinsertList reinsert;
    // True means that nothing was found, the reverse of RTreeRemoveBelow's result.
    if (!RTreeRemoveBelow(tree, tree->root, rect, instance, &reinsert)) return true;
    for (int32_t n = 0; n < reinsert.count; ++n)
    {
        CollisionNode* node = reinsert.nodes[n];
        // Branches return to the level they came from, which keeps all leaves at the same depth.
        // The node is freed after the last one has been copied.
        for (int32_t i = 0; i < node->count; ++i)
            RTreeInsertAt(tree, node->branches[i], node->level);
        tree->FreeNode(node);
    }
    // Shrinking waits until reinsertion is done, because that needs a root at least as high as the
    // cut nodes. A root with one child adds a level without dividing anything.
    while (tree->root->level > 0 && tree->root->count == 1)
    {
        CollisionNode* old = tree->root;
        tree->root = static_cast<CollisionNode*>(old->branches[0].child);
        tree->FreeNode(old);
    }
    if (tree->root->count == 0) tree->root->level = 0;
    return false;
}

bool CollisionTree_RemoveEntry(CollisionTree* tree, const CollisionRect& rect, Instance* instance)
{
    // Here true means removed, the opposite of CollisionTree_RemoveRect. If the given rectangle
    // fails to lead to the entry, the second try uses the cover of the whole tree, trading speed
    // for a wider search.
    if (!CollisionTree_RemoveRect(tree, rect, instance)) return true;
    return !CollisionTree_RemoveRect(tree, CollisionNode_Cover(tree->root), instance);
}

// Returns 0 as soon as a visitor stops the search, and each outer level passes that on; 1 means it
// ran to the end. A null visitor with a counter just counts the matching leaf entries.
int32_t RTree_Search(CollisionTree* tree, CollisionNode* node, const CollisionRect& query, int32_t* counter,
                     CollisionVisitor visitor, void* context)
{
    // The count is read again after each call, so a visitor that changes the node is followed.
    for (int32_t i = 0; i < node->count; ++i)
    {
        const CollisionBranch& b = node->branches[i];
        // Touching edges count as overlap: x 0..5 and 5..9 meet.
        if (query.minX > b.rect.maxX || b.rect.minX > query.maxX || query.minY > b.rect.maxY ||
            b.rect.minY > query.maxY)
            continue;
        if (node->level > 0)
        {
            if (RTree_Search(tree, static_cast<CollisionNode*>(b.child), query, counter, visitor, context) == 0)
                return 0;
            continue;
        }
        if (counter != nullptr) ++*counter;
        if (visitor != nullptr && !visitor(static_cast<Instance*>(b.child), context)) return 0;
    }
    return 1;
}

// Has the same results and counter as RTree_Search, with a segment test for each branch. The
// segment must run from left to right, as RunShapeQuery prepares it.
int32_t CollisionTree_SearchLine(CollisionTree* tree, CollisionNode* node, const CollisionSegment& segment,
                                 int32_t* counter, CollisionVisitor visitor, void* context)
{
    for (int32_t i = 0; i < node->count; ++i)
    {
        const CollisionBranch& b = node->branches[i];
        if (!RTreeLineMeets(b.rect, segment)) continue;
        if (node->level > 0)
        {
            if (CollisionTree_SearchLine(tree, static_cast<CollisionNode*>(b.child), segment, counter, visitor,
                                         context) == 0)
                return 0;
            continue;
        }
        if (counter != nullptr) ++*counter;
        if (visitor != nullptr && !visitor(static_cast<Instance*>(b.child), context)) return 0;
    }
    return 1;
}
