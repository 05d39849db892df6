/*
 * Keeps the collision trees in step with the instances' bounding boxes, along with three circular
 * lists threaded through links inside the instances. A queued instance waits until the flush
 * recomputes its box; the old box is then handed back here, and the entry leaves the tree under
 * that box and returns under the new one. The in-tree flag and stored tree index on the instance
 * must change together with the tree, since later removals rely on them. Inserts and moves that
 * reach a tree while it is searched return without effect.
 */
#include "Collision/Collision_Tree.h"

#include <algorithm>
#include <cstddef>

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Assert.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "multiplayer/Rollback_State.h"

bool g_CollisionAllTargets = false;

namespace
{
// Indices into an instance's collisionLinks array. Each list has its own link there, so one
// instance can be on all three lists at once.
constexpr int32_t kPendingLink = 0;
constexpr int32_t kMovedLink = 1;
constexpr int32_t kKeptLink = 2;
constexpr uint32_t kTreeBaseSkipMask = INSTANCE_SKIP_MASK | INSTANCE_IN_TREE;

// List heads; an empty list's head points at itself.
struct CollisionTreeModule
{
    // The initialisers store the heads' own addresses, so this object must stay where it was built
    // and must not be copied.
    InstanceListLink pending{&pending, &pending, nullptr};
    InstanceListLink moved{&moved, &moved, nullptr};
    InstanceListLink kept{&kept, &kept, nullptr};
    CollisionTree* trees[COLLISION_TREE_CLASSES] = {nullptr, nullptr, nullptr};
    uint32_t skipMask = kTreeBaseSkipMask;
    bool destroyed = false;
    int32_t rebuilds = 0;
};
CollisionTreeModule g_collisionTree;


// A null owner means the link is on no list, which makes a second unlink do nothing.
void UnlinkCollisionLink(InstanceListLink& link)
{
    if (link.owner == nullptr) return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.prev = link.next = &link;
    link.owner = nullptr;
}

// Unlinking first means a repeated push moves the instance to the front instead of entering it
// twice. The old first link must be patched through head.next before head.next is overwritten; on
// an empty list that link is the head itself, so its prev comes out right too.
void PushCollisionLink(InstanceListLink& head, InstanceListLink& link)
{
    UnlinkCollisionLink(link);
    link.next = head.next;
    link.prev = &head;
    head.next->prev = &link;
    head.next = &link;
    link.owner = &head;
}

// The instance whose link number `which` is `link`. The instance record has no virtual base, so a
// field's offset is the same in every instance.
Instance* CollisionLinkInstance(InstanceListLink* link, int32_t which)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kLinksOffset = offsetof(Instance, collisionLinks);
#pragma GCC diagnostic pop
    // Steps back to link 0 of the array and then to the start of the instance, so `which` must
    // match the list the link came from: a moved link is number 1, hence link - 1.
    return reinterpret_cast<Instance*>(reinterpret_cast<char*>(link - which) - kLinksOffset);
}

void EmptyCollisionList(InstanceListLink& head)
{
    while (head.next != &head)
        UnlinkCollisionLink(*head.next);
}

// Orders each pair of edges, in case a box has its sides swapped: {10, 0, 4, 8} becomes {4, 0, 10,
// 8}.
CollisionRect NormalisedCollisionBox(const float box[4])
{
    return {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
            std::max(box[1], box[3])};
}

void DeleteCollisionTrees()
{
    for (CollisionTree*& tree : g_collisionTree.trees)
    {
        delete tree;
        tree = nullptr;
    }
}

void RemakeCollisionTrees()
{
    DeleteCollisionTrees();
    for (int32_t i = 0; i < COLLISION_TREE_CLASSES; ++i)
        g_collisionTree.trees[i] = new CollisionTree();
    g_collisionTree.destroyed = false;
}

// The admission rule of the trees.
bool AdmittedToCollisionTree(const Instance* instance)
{
    const CObject* object = instance->objectRecord;
    if (object == nullptr || (object->m_flags & OBJECT_IN_COLLISION_TREE) == 0) return false;
    const uint32_t flags = instance->m_instanceFlags;
    // The skip flags bar only newcomers: an instance that already has an entry keeps following its
    // box.
    if ((flags & INSTANCE_IN_TREE) == 0 && (flags & INSTANCE_SKIP_MASK) != 0) return false;
    if (g_RollbackGameOn && (flags & INSTANCE_MANAGED) != 0) return false;
    return g_CollisionAllTargets || (object->m_flags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0 ||
           (flags & INSTANCE_SOLID) != 0;
}

// Takes the entry out of the tree that holds it, with `box` first and the root's cover after.
void RemoveCollisionEntry(Instance* instance, const CollisionRect& box)
{
    // Goes by the stored index, not by the instance's present layer flags, which may have changed
    // since the insertion. When the tree has been deleted, only the instance's own marks are
    // cleared.
    const int32_t index = instance->collisionTree;
    if (index >= 0 && index < COLLISION_TREE_CLASSES && g_collisionTree.trees[index] != nullptr)
        CollisionTree_RemoveEntry(g_collisionTree.trees[index], box, instance);
    instance->collisionTree = -1;
    instance->m_instanceFlags &= ~INSTANCE_IN_TREE;
}

bool CollisionNodeHolds(const CollisionNode* node, const Instance* instance)
{
    for (int32_t i = 0; i < node->count; ++i)
    {
        if (node->level == 0 ? node->branches[i].child == instance
                             : CollisionNodeHolds(static_cast<const CollisionNode*>(node->branches[i].child),
                                                  instance))
            return true;
    }
    return false;
}
} // namespace

void CollisionTree_SetAllTargets(bool on)
{
    g_CollisionAllTargets = on;
}

CollisionTree* CollisionTree_Get(int32_t index)
{
    if (index < 0 || index >= COLLISION_TREE_CLASSES) index = 0;
    if (g_collisionTree.trees[index] == nullptr) g_collisionTree.trees[index] = new CollisionTree();
    g_collisionTree.destroyed = false;
    return g_collisionTree.trees[index];
}

int32_t CollisionTree_IndexFor(const Instance* instance)
{
    if (instance == nullptr) return 0;
    // Class 2 wins when both layer flags are set.
    if ((instance->m_instanceFlags & INSTANCE_TREE_2) != 0) return 2;
    return (instance->m_instanceFlags & INSTANCE_TREE_1) != 0 ? 1 : 0;
}

uint32_t CollisionTree_SkipMask()
{
    return g_collisionTree.skipMask;
}

void Instance_QueueCollisionUpdate(Instance* instance)
{
    const CObject* object = instance->objectRecord;
    const int32_t objectFlags = object != nullptr ? object->m_flags : 0;
    if ((objectFlags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0 ||
        (instance->m_instanceFlags & INSTANCE_SOLID) != 0)
        PushCollisionLink(g_collisionTree.pending, instance->collisionLinks[kPendingLink]);
    if ((objectFlags & OBJECT_COLLISION) != 0)
        PushCollisionLink(g_collisionTree.moved, instance->collisionLinks[kMovedLink]);
}

void CollisionTree_FlushPending()
{
    InstanceListLink& head = g_collisionTree.pending;
    while (head.next != &head)
    {
        InstanceListLink* link = head.next;
        Instance* instance = CollisionLinkInstance(link, kPendingLink);
        // The link comes off before the flags are tested, so a skipped instance leaves the list as
        // well and the loop advances.
        UnlinkCollisionLink(*link);
        if ((instance->m_instanceFlags & INSTANCE_SKIP_MASK) == 0) Compute_BoundingBox(instance, true);
    }
}

void CollisionTree_UpdateInstance(Instance* instance, const float oldBox[4])
{
    const int32_t index = CollisionTree_IndexFor(instance);
    CollisionTree* tree = CollisionTree_Get(index);
    if (tree->searching) return;
    // After a layer change the holding tree differs from the target tree, so both must be idle
    // before anything is touched.
    const int32_t held = instance->collisionTree;
    const bool inTree = (instance->m_instanceFlags & INSTANCE_IN_TREE) != 0 && held >= 0;
    if (inTree && g_collisionTree.trees[held] != nullptr && g_collisionTree.trees[held]->searching) return;
    // Must come before the removal, which clears the in-tree flag this rule reads. A refusal
    // leaves the present entry as it is.
    if (!AdmittedToCollisionTree(instance)) return;
    // bbox already has the new values, so the entry is looked up by the old ones: for a move from
    // {0, 0, 10, 10} to {50, 0, 60, 10} the removal searches x from 0 to 10 and the insertion uses
    // 50 to 60.
    if (inTree) RemoveCollisionEntry(instance, NormalisedCollisionBox(oldBox));
    CollisionTree_Insert(tree, NormalisedCollisionBox(instance->bbox), instance);
    instance->collisionTree = index;
    instance->m_instanceFlags |= INSTANCE_IN_TREE;
}

void CollisionTree_Admit(Instance* instance)
{
    if ((instance->m_instanceFlags & INSTANCE_IN_TREE) != 0) return;
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, false);
    const int32_t index = CollisionTree_IndexFor(instance);
    CollisionTree* tree = CollisionTree_Get(index);
    if (tree->searching) return;
    CollisionTree_Insert(tree, NormalisedCollisionBox(instance->bbox), instance);
    instance->collisionTree = index;
    instance->m_instanceFlags |= INSTANCE_IN_TREE;
}

void Instance_UpdateBBoxNow(Instance* instance)
{
    Compute_BoundingBox(instance, true);
    if (instance->objectRecord != nullptr && (instance->objectRecord->m_flags & OBJECT_COLLISION) != 0)
        PushCollisionLink(g_collisionTree.moved, instance->collisionLinks[kMovedLink]);
}

void CollisionTree_RemoveHeld(Instance* instance)
{
    // The entry may have been stored under an earlier box than bbox; the removal then falls back
    // to the root's whole cover.
    if ((instance->m_instanceFlags & INSTANCE_IN_TREE) != 0 || instance->collisionTree >= 0)
        RemoveCollisionEntry(instance, NormalisedCollisionBox(instance->bbox));
    const InstanceListLink* links = instance->collisionLinks;
    if (links[0].owner == nullptr && links[1].owner == nullptr && links[2].owner == nullptr) return;
    for (InstanceListLink& link : instance->collisionLinks)
        UnlinkCollisionLink(link);
}

bool CollisionTree_Holds(const Instance* instance)
{
    for (const CollisionTree* tree : g_collisionTree.trees)
        if (tree != nullptr && CollisionNodeHolds(tree->root, instance)) return true;
    return false;
}

bool CollisionTree_IsPending(const Instance* instance)
{
    return instance->collisionLinks[kPendingLink].owner != nullptr;
}

bool CollisionTree_IsMoved(const Instance* instance)
{
    return instance->collisionLinks[kMovedLink].owner != nullptr;
}

// Only looks: the instance stays at the head until it is unlinked, so a loop over this must take
// it off to get any further.
Instance* CollisionTree_FirstMoved()
{
    InstanceListLink& head = g_collisionTree.moved;
    return head.next == &head ? nullptr : CollisionLinkInstance(head.next, kMovedLink);
}

void CollisionTree_PushMoved(Instance* instance)
{
    PushCollisionLink(g_collisionTree.moved, instance->collisionLinks[kMovedLink]);
}

void CollisionTree_UnlinkMoved(Instance* instance)
{
    UnlinkCollisionLink(instance->collisionLinks[kMovedLink]);
}

void CollisionTree_PushKept(Instance* instance)
{
    PushCollisionLink(g_collisionTree.kept, instance->collisionLinks[kKeptLink]);
}

void CollisionTree_RestoreKept()
{
    // Pushing at the head twice restores the order: instances kept as A, then B, are listed B, A
    // here, and land on the moved list as A, B.
    InstanceListLink& head = g_collisionTree.kept;
    while (head.next != &head)
    {
        InstanceListLink* link = head.next;
        Instance* instance = CollisionLinkInstance(link, kKeptLink);
        UnlinkCollisionLink(*link);
        CollisionTree_PushMoved(instance);
    }
}

void CollisionTree_ClearMoved()
{
    EmptyCollisionList(g_collisionTree.moved);
}

void CollisionTree_Reset()
{
    RemakeCollisionTrees();
    for (InstanceListLink* head : {&g_collisionTree.pending, &g_collisionTree.moved, &g_collisionTree.kept})
        EmptyCollisionList(*head);
    g_CollisionAllTargets = false;
}

void CollisionTree_Destroy()
{
    // The entries vanish while the instances keep their in-tree flags and indices;
    // CollisionTree_Rebuild is what clears those.
    DeleteCollisionTrees();
    g_collisionTree.destroyed = true;
}

void CollisionTree_Rebuild(bool clearMarks)
{
    RemakeCollisionTrees();
    ++g_collisionTree.rebuilds;
    if (Run_Room == nullptr) return;
    if (clearMarks)
        for (int32_t i = 0; i < Object_Count; ++i)
            if (CObject* object = Object_Get(i)) object->m_flags &= ~OBJECT_COLLISION_TARGET;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
    {
        // The old marks refer to deleted trees. They go first because the skip mask includes the
        // in-tree bit and would otherwise shut out each instance that had an entry.
        i->m_instanceFlags &= ~INSTANCE_IN_TREE;
        i->collisionTree = -1;
        i->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(i);
        // These boxes are computed at once, yet the instances also stay on the pending list if
        // they were queued above, so the next flush computes them again.
        if ((i->m_instanceFlags & g_collisionTree.skipMask) == 0 && i->objectRecord != nullptr &&
            (i->objectRecord->m_flags & OBJECT_IN_COLLISION_TREE) != 0)
            Compute_BoundingBox(i, true);
    }
    for (Instance* i = Run_Room->m_inactiveInstances.first; i != nullptr; i = i->nextActive)
    {
        i->m_instanceFlags &= ~INSTANCE_IN_TREE;
        i->collisionTree = -1;
    }
}

bool CollisionTree_Exists()
{
    return !g_collisionTree.destroyed;
}

int32_t CollisionTree_RebuildCount()
{
    return g_collisionTree.rebuilds;
}

void Run_EnableRollbackCollisions()
{
    // The mask must change before the rebuild, which tests each active instance against it.
    g_collisionTree.skipMask |= INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}

void Run_DisableRollbackCollisions()
{
    g_collisionTree.skipMask &= ~INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}
