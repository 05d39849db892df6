#include "Instance/Instance_IdMap.h"

#include "Platform/Hash.h"

namespace
{
Hash<QFLObject>* g_idMap = nullptr;

Hash<QFLObject>& Map()
{
    if (g_idMap == nullptr) g_idMap = new Hash<QFLObject>(512);
    return *g_idMap;
}
} // namespace

namespace
{
// Module start-up: the map exists before any instance is made, and is freed at process exit.
struct InstanceIdMapStartUp
{
    InstanceIdMapStartUp() { InstanceIdMap_Init(); }
    ~InstanceIdMapStartUp() { InstanceIdMap_Free(); }
};
InstanceIdMapStartUp g_instanceIdMapStartUp;
} // namespace

void InstanceIdMap_Init()
{
    Map();
}

void InstanceIdMap_Free()
{
    delete g_idMap;
    g_idMap = nullptr;
}

void InstanceIdMap_Add(int32_t id, QFLObject* instance)
{
    Map().Insert(static_cast<uint32_t>(id), instance);
}

void InstanceIdMap_Remove(int32_t id)
{
    Map().Remove(static_cast<uint32_t>(id));
}

QFLObject* InstanceIdMap_Find(int32_t id)
{
    return g_idMap != nullptr ? g_idMap->Find(static_cast<uint32_t>(id)) : nullptr;
}

int32_t InstanceIdMap_Count()
{
    return g_idMap != nullptr ? g_idMap->Count() : 0;
}

void InstanceIdMap_Clear()
{
    Map().Clear();
}
