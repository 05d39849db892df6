#include "Instance/Instance_IdMap.h"

#include "Instance/Instance.h"
#include "Platform/Hash.h"
#include "Variable/Variable_Access.h"

namespace
{
Hash<QFLObject>* g_idMap = nullptr;

[[gnu::noinline]] void MakeMap()
{
    g_idMap = new Hash<QFLObject>(512);
}

// Inline in every insert: the map is made once, at start-up.
inline Hash<QFLObject>& Map()
{
    if (g_idMap == nullptr) [[unlikely]]
        MakeMap();
    return *g_idMap;
}

// An instance whose node goes with the map no longer holds it.
void ForgetIdMapNodes()
{
    if (g_idMap == nullptr) return;
    for (int32_t b = 0; b < g_idMap->BucketCount(); ++b)
        for (auto* n = g_idMap->BucketAt(b).first; n != nullptr; n = n->next)
            if (Instance* instance = Instance_From(n->value))
                if (instance->idMapNode == n) instance->idMapNode = nullptr;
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

// Variable targets and `with` find instance ids in the map.
const bool kInstanceFinderInstalled = (Variable_SetInstanceFinder(InstanceIdMap_Find), true);

void InstanceIdMap_Init()
{
    Map();
}

void InstanceIdMap_Free()
{
    ForgetIdMapNodes();
    delete g_idMap;
    g_idMap = nullptr;
}

void* InstanceIdMap_Add(int32_t id, QFLObject* instance)
{
    return Map().Insert(static_cast<uint32_t>(id), instance);
}

void InstanceIdMap_RemoveNode(void* node)
{
    if (g_idMap != nullptr && node != nullptr) g_idMap->Unlink(static_cast<Hash<QFLObject>::Node*>(node));
}

void InstanceIdMap_Remove(int32_t id)
{
    auto* node = Map().FindNode(static_cast<uint32_t>(id));
    if (node == nullptr) return;
    if (Instance* instance = Instance_From(node->value))
        if (instance->idMapNode == node) instance->idMapNode = nullptr;
    g_idMap->Unlink(node);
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
    ForgetIdMapNodes();
    Map().Clear();
}

Hash<QFLObject>* InstanceIdMap_Get()
{
    return g_idMap;
}
