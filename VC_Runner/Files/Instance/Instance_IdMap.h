// The instance id map: instance id -> instance, a chained hash of 512 buckets.
#pragma once

#include <cstdint>

class QFLObject;

// Made at start-up, freed at process exit.
void InstanceIdMap_Init();
void InstanceIdMap_Free();
void InstanceIdMap_Add(int32_t id, QFLObject* instance);
void InstanceIdMap_Remove(int32_t id);
// The instance with that id, dead and deactivated ones included; null when none.
QFLObject* InstanceIdMap_Find(int32_t id);
int32_t InstanceIdMap_Count();
void InstanceIdMap_Clear();
