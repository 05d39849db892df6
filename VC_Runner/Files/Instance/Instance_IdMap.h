// The instance id map: instance id -> instance, a chained hash of 512 buckets.
#pragma once

#include <cstdint>

class QFLObject;

// Made at start-up, freed at process exit.
void InstanceIdMap_Init();
void InstanceIdMap_Free();
// Returns the instance's node, for InstanceIdMap_RemoveNode.
void* InstanceIdMap_Add(int32_t id, QFLObject* instance);
void InstanceIdMap_Remove(int32_t id);
// Unlinks a node that InstanceIdMap_Add returned (constant time).
void InstanceIdMap_RemoveNode(void* node);
// The instance with that id, dead and deactivated ones included; null when none.
QFLObject* InstanceIdMap_Find(int32_t id);
int32_t InstanceIdMap_Count();
// Calls f(instance) for every entry, bucket by bucket.
template <typename F> void InstanceIdMap_ForEach(F&& f);
void InstanceIdMap_Clear();

#include "Platform/Hash.h"

// The map itself, for walks.
Hash<QFLObject>* InstanceIdMap_Get();

template <typename F> void InstanceIdMap_ForEach(F&& f)
{
    const Hash<QFLObject>* map = InstanceIdMap_Get();
    if (map == nullptr) return;
    for (int32_t b = 0; b < map->BucketCount(); ++b)
        for (const auto* n = map->BucketAt(b).first; n != nullptr; n = n->next)
            f(n->value);
}
