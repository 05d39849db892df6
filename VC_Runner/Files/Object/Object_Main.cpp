/*
 * Owns the object records and finds them by index or name. Each record sits in a hash, which the
 * name search and the freeing walk, and in a plain array that serves index lookups; Add keeps the
 * two in step. OBJT_Load creates all records first, links them and merges their events next, and
 * adds the internal object last. Object_FreeAll releases everything, so record pointers must not
 * be kept across it or a reload.
 */
#include "Object/Object_Main.h"

#include <cstring>
#include <algorithm>
#include <string>

#include "Instance/Instance_Iterator.h"
#include "Object/Object_Class.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_Timing.h"

int32_t Object_Count = 0;
int32_t Object_InternalIndex = 0;
bool g_ObjectAnyManaged = false;
ObjectIndexTable g_objectsByIndex;

namespace
{
constexpr const char* kInternalPrefix = "__KQInternalObject__";

Hash<CObject>* g_objects = nullptr;

void Add(CObject* object)
{
    // Created on demand, so adding a record also works straight after Object_FreeAll.
    if (g_objects == nullptr) g_objects = new Hash<CObject>(512);
    g_objects->Insert(static_cast<uint32_t>(object->m_index), object);
    ObjectIndexTable& table = g_objectsByIndex;
    const int32_t index = object->m_index;
    // A negative index stays in the hash only, and Object_Get returns null for it.
    if (index < 0) return;
    if (index >= table.count)
    {
        // Growth at least doubles: with count 4, index 4 gives 8 slots, while index 9 gives 10.
        // The new slots are nulled because Object_Get reads a null slot as no record.
        const int32_t count = std::max(index + 1, table.count * 2);
        auto* grown =
            static_cast<CObject**>(MEM_REALLOC(table.records, sizeof(CObject*) * static_cast<size_t>(count)));
        std::fill(grown + table.count, grown + count, nullptr);
        table.records = grown;
        table.count = count;
    }
    if (table.records[index] == nullptr) table.records[index] = object;
}

// Cuts the parent link of every record whose parent chain leads back to it.
void CutParentCycles()
{
    for (int32_t i = 0; i < Object_Count; ++i)
    {
        CObject* o = Object_Get(i);
        if (o == nullptr || o->m_pParent == nullptr) continue;
        const CObject* p = o->m_pParent;
        int32_t steps = 0;
        // The step limit ends walks that enter a loop not containing `o`. With parents 1 -> 2 -> 3
        // -> 2, the walk from 1 never returns to 1 and stops at the limit; object 2 then finds
        // itself and is cut, which leaves 3 with a normal chain.
        while (p != nullptr && p != o && steps++ < Object_Count)
            p = p->m_pParent;
        if (p != o) continue;
        // Logged before the cut, since the message needs the old m_parentIndex.
        g_ConsoleOutput.Output("Warning: object %s is its own ancestor; its parent link to %s is cut\n",
                               Object_GetName(i), Object_GetName(o->m_parentIndex));
        o->m_pParent->m_children.Remove(i);
        o->m_pParent = nullptr;
        o->m_parentIndex = -1;
    }
}
} // namespace

void Object_Init()
{
    Object_FreeAll();
    g_objects = new Hash<CObject>(512);
}

void Object_InstallChunkReader()
{
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("OBJT"), OBJT_Load);
}

bool OBJT_Load(const DataChunk& chunk)
{
    g_NullOutput.Output("OBJT_Load()\n");
    DataList entries;
    if (!chunk.ReadList(0, &entries)) return false;
    // Checked before Object_FreeAll, so a list refused here leaves the loaded objects in place.
    if (entries.count >= 100000)
        return chunk.file->Fail("OBJT: %u objects, more than object indices can name", entries.count);
    Object_FreeAll(); // a second OBJT chunk replaces the first
    g_objects = new Hash<CObject>(512);
    Object_Count = static_cast<int32_t>(entries.count);
    for (uint32_t i = 0; i < entries.count; ++i)
    {
        const uint32_t offset = entries.At(i);
        // An empty entry still uses up its index, so later objects keep their positions in the
        // list.
        if (offset == 0) continue;
        CObject* object = new CObject(static_cast<int32_t>(i));
        // Added before it is filled, so the table already owns the record if loading fails and
        // Object_FreeAll will delete it.
        Add(object);
        if (!object->LoadFromData(chunk, offset, g_GameHeader.version)) return false;
        const char* name = nullptr;
        const uint32_t at = offset - chunk.bodyOffset; // inside the body: LoadFromData checked it
        if (!chunk.ReadStringAt(at, &name)) return false;
        object->SetName(name);
    }
    Object_LinkAll();
    // Comes after linking, so the internal object has no parent or merged events. With 3 entries
    // it gets index 3 and Object_Count becomes 4.
    Object_InternalIndex = Object_AddInternalObject();
    return true;
}

void Object_LinkAll()
{
    // Links need every record to exist already, as a parent may have a higher index than its
    // child.
    for (int32_t i = 0; i < Object_Count; ++i)
    {
        CObject* o = Object_Get(i);
        if (o == nullptr) continue;
        o->m_pParent = nullptr;
        if (o->m_parentIndex >= 100000) continue;
        CObject* parent = Object_Get(o->m_parentIndex);
        if (parent == nullptr) continue;
        o->m_pParent = parent;
        parent->m_children.Insert(i, o);
    }
    // Must precede the event passes, which follow parent links and rely on each chain ending.
    CutParentCycles();

    const int64_t start = Timing_GetTime();
    for (int32_t i = 0; i < Object_Count; ++i)
        if (CObject* o = Object_Get(i)) o->InheritParentEvents();
    // A separate pass, so every table holds its inherited events before the first collision merge.
    for (int32_t i = 0; i < Object_Count; ++i)
        if (CObject* o = Object_Get(i)) o->MergeParentEvents();
    g_ConsoleOutput.Output("Collision Event time(microsecs)=%ld\n",
                           static_cast<long>(Timing_GetTime() - start));
}

int32_t Object_AddInternalObject()
{
    const int32_t index = Object_Count;
    CObject* object = new CObject(index);
    const std::string name = kInternalPrefix + std::to_string(index);
    object->SetName(name.c_str());
    Add(object);
    ++Object_Count;
    return index;
}

bool Object_Prepare()
{
    g_NullOutput.Output("Preparing %d objects:\n", Object_Count);
    return true;
}

bool Object_Exists(int32_t index)
{
    return Object_Get(index) != nullptr;
}

const char* Object_GetName(int32_t index)
{
    const CObject* o = Object_Get(index);
    // A record without a name also gives "<undefined>", so the result is never null.
    return o != nullptr && o->m_pName != nullptr ? o->m_pName : "<undefined>";
}

int32_t Object_Find(const char* name)
{
    if (g_objects == nullptr || name == nullptr) return -1;
    // A linear, case-sensitive scan of all records, the internal object included. When names
    // repeat, bucket order decides which one is found, not the lowest index.
    for (int32_t b = 0; b < g_objects->BucketCount(); ++b)
        for (auto* n = g_objects->BucketAt(b).first; n != nullptr; n = n->next)
            if (n->value->m_pName != nullptr && std::strcmp(n->value->m_pName, name) == 0)
                return n->value->m_index;
    return -1;
}

void Object_GetIndices(std::vector<int32_t>& out)
{
    if (g_objects == nullptr) return;
    for (int32_t b = 0; b < g_objects->BucketCount(); ++b)
        for (auto* n = g_objects->BucketAt(b).first; n != nullptr; n = n->next)
        {
            const char* name = n->value->m_pName;
            // 20 is the length of kInternalPrefix and must change with it. Unnamed records are
            // kept, and the indices arrive in bucket order, not sorted.
            if (name == nullptr || std::strncmp(name, kInternalPrefix, 20) != 0)
                out.push_back(n->value->m_index);
        }
}

void Object_ClearAllInstanceLists()
{
    if (g_objects == nullptr) return;
    // Runs before any list node is freed.
    Instance_SettleWithWalks();
    for (int32_t b = 0; b < g_objects->BucketCount(); ++b)
        for (auto* n = g_objects->BucketAt(b).first; n != nullptr; n = n->next)
        {
            n->value->m_instances.Clear();
            n->value->m_instancesAndDescendants.Clear();
        }
}

void Object_FreeAll()
{
    if (g_objects != nullptr)
    {
        // Records are deleted through the hash alone; the index array holds the same pointers and
        // only its storage is freed.
        for (int32_t b = 0; b < g_objects->BucketCount(); ++b)
            for (auto* n = g_objects->BucketAt(b).first; n != nullptr; n = n->next)
                delete n->value;
        delete g_objects;
        g_objects = nullptr;
    }
    MEM_FREE(g_objectsByIndex.records);
    // With count back at 0, Object_Get returns null for every index instead of reading the freed
    // array.
    g_objectsByIndex = ObjectIndexTable{};
    Object_Count = 0;
    Object_InternalIndex = 0;
    g_ObjectAnyManaged = false;
}
