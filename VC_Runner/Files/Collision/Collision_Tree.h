// The collision bookkeeping of instances: the pending-update list (instances whose bounding box
// must reach the collision tree) and the moved list (instances whose collision events must be looked
// for), both linked through the instances' own collision links, and the all-targets mark. Main
// thread only.
#pragma once

#include <cstdint>

class Instance;

// Set when some query asked for every object as a collision target: the trees then hold every
// instance.
extern bool g_CollisionAllTargets;

// Puts the instance at the head of the pending-update list when its object takes part in collisions
// (object flag 0x08 or 0x20) or it is solid, and at the head of the moved list when its object has
// collision events (0x08).
void Instance_QueueCollisionUpdate(Instance* instance);
// Takes the instance out of its collision tree (clearing the in-tree flag) and out of both lists.
void CollisionTree_Remove(Instance* instance);
// Whether the instance is on the pending-update list or the moved list.
bool CollisionTree_IsPending(const Instance* instance);
bool CollisionTree_IsMoved(const Instance* instance);
// Empties both lists.
void CollisionTree_Reset();

// When this many instances die in one pass, the trees are dropped and made again instead of each
// instance being taken out of them.
constexpr int32_t COLLISION_TREE_REBUILD_DEATHS = 251;
// Drops the trees: removals do not touch them until they are made again.
void CollisionTree_Destroy();
// Makes the trees again, empty (the instances are inserted as their boxes are next updated).
void CollisionTree_Rebuild();
// Whether the trees exist, and how many times they were made again.
bool CollisionTree_Exists();
int32_t CollisionTree_RebuildCount();
