#include "Collision/Collision_Tree.h"

#include "Instance/Instance.h"
#include "Object/Object_Class.h"

bool g_CollisionAllTargets = false;

namespace
{
constexpr int32_t kPendingLink = 0;
constexpr int32_t kMovedLink = 1;

// List heads; an empty list's head points at itself.
struct CollisionLists
{
    InstanceListLink pending{&pending, &pending, nullptr};
    InstanceListLink moved{&moved, &moved, nullptr};
};
CollisionLists g_collisionLists;

struct CollisionTreeState
{
    bool exists = true;
    int32_t rebuilds = 0;
};
CollisionTreeState g_collisionTrees;

void UnlinkCollisionLink(InstanceListLink& link)
{
    if (link.owner == nullptr) return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.prev = link.next = &link;
    link.owner = nullptr;
}

void PushCollisionLink(InstanceListLink& head, InstanceListLink& link)
{
    UnlinkCollisionLink(link);
    link.next = head.next;
    link.prev = &head;
    head.next->prev = &link;
    head.next = &link;
    link.owner = &head;
}
} // namespace

void Instance_QueueCollisionUpdate(Instance* instance)
{
    const CObject* object = instance->objectRecord;
    const int32_t objectFlags = object != nullptr ? object->m_flags : 0;
    if ((objectFlags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0 ||
        (instance->m_instanceFlags & INSTANCE_SOLID) != 0)
        PushCollisionLink(g_collisionLists.pending, instance->collisionLinks[kPendingLink]);
    if ((objectFlags & OBJECT_COLLISION) != 0)
        PushCollisionLink(g_collisionLists.moved, instance->collisionLinks[kMovedLink]);
}

void CollisionTree_Remove(Instance* instance)
{
    instance->m_instanceFlags &= ~(INSTANCE_IN_TREE | INSTANCE_TREE_1 | INSTANCE_TREE_2);
    UnlinkCollisionLink(instance->collisionLinks[kPendingLink]);
    UnlinkCollisionLink(instance->collisionLinks[kMovedLink]);
}

bool CollisionTree_IsPending(const Instance* instance)
{
    return instance->collisionLinks[kPendingLink].owner != nullptr;
}

bool CollisionTree_IsMoved(const Instance* instance)
{
    return instance->collisionLinks[kMovedLink].owner != nullptr;
}

void CollisionTree_Reset()
{
    for (InstanceListLink* head : {&g_collisionLists.pending, &g_collisionLists.moved})
        while (head->next != head)
            UnlinkCollisionLink(*head->next);
}

void CollisionTree_Destroy()
{
    g_collisionTrees.exists = false;
}

void CollisionTree_Rebuild()
{
    g_collisionTrees.exists = true;
    ++g_collisionTrees.rebuilds;
}

bool CollisionTree_Exists()
{
    return g_collisionTrees.exists;
}

int32_t CollisionTree_RebuildCount()
{
    return g_collisionTrees.rebuilds;
}
