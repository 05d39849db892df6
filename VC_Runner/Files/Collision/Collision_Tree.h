// The collision trees and the collision bookkeeping of instances. Three R-trees, one per collision
// class (0 ordinary layers, 1 "gui_layer" layers, 2 "gui_gui_layer" layers), hold the bounding boxes
// of the instances that take part in collisions: at most 6 branches a node, quadratic split, nodes
// from a pool of blocks recycled through a free list. Box changes wait on the pending-update list
// and reach the trees lazily; the moved list names the instances whose collision events the next
// collision phase looks for. Both lists link through the instances' own collision links. Main
// thread only.
#pragma once

#include <cstdint>

#include "Instance/Instance.h"

constexpr int32_t COLLISION_TREE_CLASSES = 3;
constexpr int32_t COLLISION_NODE_BRANCHES = 6;
constexpr int32_t COLLISION_NODE_MIN_FILL = 2;
constexpr int32_t COLLISION_TREE_BLOCK_NODES = 1024;

// An axis-aligned rectangle, edges inclusive.
struct CollisionRect
{
    float minX, minY, maxX, maxY;
};

struct CollisionNode;
// A branch: its rectangle and a child node (inner nodes) or an instance (leaves).
struct CollisionBranch
{
    CollisionRect rect;
    void* child;
};
// A node: level 0 is a leaf; a fresh node has count 0 and level -1 until it is placed.
struct CollisionNode
{
    int32_t count;
    int32_t level;
    CollisionBranch branches[COLLISION_NODE_BRANCHES];
};

// A leaf visitor: false stops the search.
using CollisionVisitor = bool (*)(Instance* found, void* context);

class CollisionTree
{
  public:
    explicit CollisionTree(int32_t nodesPerBlock = COLLISION_TREE_BLOCK_NODES);
    // Frees every pool block and the block array.
    virtual ~CollisionTree();
    CollisionTree(const CollisionTree&) = delete;
    CollisionTree& operator=(const CollisionTree&) = delete;

    // A node from the free list, else the next unused node of the last block, else a new block.
    CollisionNode* AllocNode();
    // Puts the node on the free list; blocks go only with the tree.
    void FreeNode(CollisionNode* node);
    // Nodes handed out and not freed; blocks made.
    int32_t NodesInUse() const { return m_nodesInUse; }
    int32_t BlockCount() const { return m_blockCount; }

    // True while a search runs: updates of this tree are refused meanwhile.
    bool searching = false;
    CollisionNode* root = nullptr;

  private:
    int32_t m_nodesPerBlock;
    CollisionNode** m_blocks = nullptr;
    int32_t m_blockCount = 0;
    int32_t m_usedInLastBlock = 0;
    CollisionNode* m_freeList = nullptr;
    int32_t m_nodesInUse = 0;
};

// The union of the node's branch rectangles.
CollisionRect CollisionNode_Cover(const CollisionNode* node);

// Inserts the instance's rectangle at leaf level.
void CollisionTree_Insert(CollisionTree* tree, const CollisionRect& rect, Instance* instance);
// Removes the instance's entry, looking in every branch whose rectangle overlaps `rect` (no overlap
// only where a minimum exceeds a maximum, so a rectangle holding NaN looks everywhere). True when
// the entry was NOT found; the tree is then unchanged.
bool CollisionTree_RemoveRect(CollisionTree* tree, const CollisionRect& rect, Instance* instance);
// Removes with `rect`, and when that misses, with the root's whole cover. True when removed.
bool CollisionTree_RemoveEntry(CollisionTree* tree, const CollisionRect& rect, Instance* instance);
// The rectangle search below `node`: every leaf entry whose rectangle overlaps the query (touching
// edges overlap) is counted and visited. 1 when the walk finished, 0 when a visitor stopped it.
int32_t RTree_Search(CollisionTree* tree, CollisionNode* node, const CollisionRect& query, int32_t* counter,
                     CollisionVisitor visitor, void* context);
// A segment from its left end (x0, y0) by dx (>= 0) and dy.
struct CollisionSegment
{
    float x0, y0, dx, dy;
};
// The segment search below `node`: entries whose rectangle (widened by one pixel to the right and
// bottom) the segment crosses. 1 when finished, 0 when a visitor stopped it.
int32_t CollisionTree_SearchLine(CollisionTree* tree, CollisionNode* node, const CollisionSegment& segment,
                                 int32_t* counter, CollisionVisitor visitor, void* context);

// ---- The module's trees and lists -------------------------------------------------------------------

// Set when some query asked for every object as a collision target: the trees then hold every
// instance.
extern bool g_CollisionAllTargets;
void CollisionTree_SetAllTargets(bool on);

// The tree of a class (0..2), made on first use.
CollisionTree* CollisionTree_Get(int32_t index);
// The collision class of an instance from its layer flags; 0 for null.
int32_t CollisionTree_IndexFor(const Instance* instance);
// The instance flags that keep an instance out of the trees: dead, deactivated, deferred destroy
// and in-tree, and managed while rollback play is on.
uint32_t CollisionTree_SkipMask();

// Puts the instance at the head of the pending-update list when its object takes part in collisions
// (object flag 0x08 or 0x20) or it is solid, and at the head of the moved list when its object has
// collision events (0x08).
void Instance_QueueCollisionUpdate(Instance* instance);
// Recomputes the box of every pending instance that is not dead, deactivated or deferred destroy,
// with the tree update; the list is empty afterwards.
void CollisionTree_FlushPending();
// Called by Compute_BoundingBox with the box it replaced: the instance's entry follows its box when
// the admission rule holds (nothing while a tree concerned is being searched). The entry leaves the
// tree it was inserted into, whatever the instance's class is now.
void CollisionTree_UpdateInstance(Instance* instance, const float oldBox[4]);
// Enters an instance that is in no tree into the tree of its class (its box computed first when out
// of date); used when a query makes an object a collision target.
void CollisionTree_Admit(Instance* instance);
// Compute_BoundingBox with the tree update, then onto the moved list when the object has collision
// events.
void Instance_UpdateBBoxNow(Instance* instance);
// Takes the instance out of the tree that holds it (clearing the in-tree flag) and out of both lists.
// Inline up to the test of whether anything holds it: most instances that leave are in no tree and
// on none of the lists (a new one, one of an object without collisions).
inline void CollisionTree_Remove(Instance* instance);
// CollisionTree_Remove's work for an instance that a tree or a list holds.
void CollisionTree_RemoveHeld(Instance* instance);
// True when some tree holds an entry for the instance (a whole walk of the three trees).
bool CollisionTree_Holds(const Instance* instance);
// Whether the instance is on the pending-update list or the moved list.
bool CollisionTree_IsPending(const Instance* instance);
bool CollisionTree_IsMoved(const Instance* instance);
// The moved list's head: the instance there, null when the list is empty.
Instance* CollisionTree_FirstMoved();
// Puts the instance at the head of the moved list; takes it off.
void CollisionTree_PushMoved(Instance* instance);
void CollisionTree_UnlinkMoved(Instance* instance);
// The collision phase's keep list (through the instances' third collision link): instances whose
// shape can change without a move wait there during the phase and go back on the moved list after.
void CollisionTree_PushKept(Instance* instance);
void CollisionTree_RestoreKept();
// Empties the moved list.
void CollisionTree_ClearMoved();

// Deletes and remakes the three trees and empties both lists, inserting nothing; clears the
// all-targets mark, as the next room starts from empty trees.
void CollisionTree_Reset();

// When this many instances die in one pass, the trees are dropped and made again instead of each
// instance being taken out of them.
constexpr int32_t COLLISION_TREE_REBUILD_DEATHS = 251;
// Deletes the three trees: removals do not touch them until they are made again.
void CollisionTree_Destroy();
// Deletes and remakes the three trees; with a current room, clears the collision-target flag of
// every object when asked, and puts every active instance through the admission rule again.
void CollisionTree_Rebuild(bool clearMarks = false);
// Whether the trees exist, and how many times they were made again.
bool CollisionTree_Exists();
int32_t CollisionTree_RebuildCount();

// Rollback play: managed instances leave the trees (they join the skip mask) and the trees are
// rebuilt; the collision phase finds their collisions by walking the object pairs.
void Run_EnableRollbackCollisions();
void Run_DisableRollbackCollisions();

inline void CollisionTree_Remove(Instance* instance)
{
    const InstanceListLink* links = instance->collisionLinks;
    if ((instance->m_instanceFlags & INSTANCE_IN_TREE) != 0 || instance->collisionTree >= 0 ||
        links[0].owner != nullptr || links[1].owner != nullptr || links[2].owner != nullptr)
        CollisionTree_RemoveHeld(instance);
}
