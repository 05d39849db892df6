/*
 * Turns variable names into integer slot ids and back. NewUserId gives a name the next index of
 * the instance table plus 100000 and also enters it in the hash map, which answers later lookups.
 * The legacy list numbers its own names from the same base and stays out of the map, so
 * g_VariableNamesNewFormat decides which table an id is translated back through. Freeing the map
 * moves a generation number on, which lets holders of slot ids notice that they must look them up
 * again.
 */
#include "Code/Code_Variable.h"

#include <cstring>

#include "Code/Code_Runtime.h"
#include "Object/QFLObject.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Hash.h"
#include "Variable/Variable_BuiltIn.h"

bool g_VariableNamesNewFormat = true;

void Code_Variable_SetNamesNewFormat(bool newFormat)
{
    g_VariableNamesNewFormat = newFormat;
}

uint32_t Hash_String(const char* text)
{
    if (text == nullptr) text = "";
    return MurmurHash3_32(text, std::strlen(text), 0);
}

bool Hash_StringEqual(const char* a, const char* b)
{
    // Two nulls are equal and a null never equals a string, so strcmp only gets non-null pointers.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

namespace
{
using NameMap = HashMap<const char*, int32_t, StringHashTraits>;

// A growable array of owned names.
struct NameTable
{
    char** names = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    void Free()
    {
        // Runs to capacity, not count: entries past count are still null, because Resize and
        // Reserve zero them.
        for (int32_t i = 0; i < capacity; ++i)
            VM_Free(names[i]);
        MEM_FREE(names);
        names = nullptr;
        capacity = count = 0;
    }
    // Drops the old names first. Only capacity is set; count stays 0, so the next name added takes
    // index 0.
    void Resize(int32_t size)
    {
        Free();
        if (size <= 0) return;
        names = static_cast<char**>(MEM_ALLOC_ZERO(static_cast<size_t>(size) * sizeof(char*)));
        capacity = size;
    }
    void Reserve(int32_t index, bool byHalf)
    {
        if (index < capacity) return;
        // By half, capacity runs 0, 1, 2, 4, 7, 11; otherwise it grows by one. An index beyond
        // that raises it to index + 1.
        int32_t grown = byHalf ? (3 * capacity + 2) / 2 : capacity + 1;
        if (grown <= index) grown = index + 1;
        names = static_cast<char**>(
            MemoryManager::Reallocate(names, static_cast<size_t>(grown) * sizeof(char*), __FILE__, __LINE__));
        // The grown tail has no defined content until it is zeroed, and Free and the name lookups
        // read entries there as either null or an owned string.
        std::memset(names + capacity, 0, static_cast<size_t>(grown - capacity) * sizeof(char*));
        capacity = grown;
    }
};

NameTable g_instanceNames;
NameTable g_globalNames;
NameTable g_legacyNames;
NameMap* g_nameMap = nullptr;

// Moves on whenever the name map goes: slot ids found before it may name other variables after.
uint32_t g_nameMapGeneration = 1;

void FreeNameMap()
{
    // Native class prototypes hold their properties under this map's slots.
    QFLObject::ForgetClassPrototypes();
    // Counted even when there is no map, so each Code_Variable_Init moves the generation on too.
    ++g_nameMapGeneration;
    if (g_nameMap == nullptr) return;
    for (auto& entry : *g_nameMap)
        VM_Free(const_cast<char*>(entry.key));
    delete g_nameMap;
    g_nameMap = nullptr;
}

NameMap& Map()
{
    if (g_nameMap == nullptr) g_nameMap = new NameMap(8);
    return *g_nameMap;
}

int32_t MapFind(const char* name)
{
    if (g_nameMap == nullptr || name == nullptr) return -1;
    const int32_t* id = g_nameMap->Find(name);
    return id != nullptr ? *id : -1;
}

void MapInsert(const char* name, int32_t id)
{
    // Map() creates the map on first use, so names can be entered before Code_Variable_Init.
    NameMap& map = Map();
    if (int32_t* existing = map.Find(name))
    {
        *existing = id;
        return;
    }
    // Only a new key is copied; a known name keeps its stored key and just takes the new id.
    // FreeNameMap releases these copies.
    map.Insert(VM_StrDup(name), id);
}

// With count at 3 the name gets id 100003. Table and map each own a separate copy, since they are
// freed separately.
int32_t NewUserId(const char* name)
{
    int32_t n = g_instanceNames.count;
    g_instanceNames.Reserve(n, true);
    VM_Free(g_instanceNames.names[n]);
    g_instanceNames.names[n] = VM_StrDup(name);
    g_instanceNames.count = n + 1;
    MapInsert(name, VARIABLE_FIRST_USER_SLOT + n);
    return VARIABLE_FIRST_USER_SLOT + n;
}

struct VariableNamesCleanup
{
    ~VariableNamesCleanup() { Code_Variable_Free(); }
};
VariableNamesCleanup g_variableNamesCleanup;
} // namespace

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount, int32_t)
{
    // The counts only presize the tables. Resizing also empties them, so instance numbering then
    // restarts at 100000.
    if (globalCount != 0) g_globalNames.Resize(globalCount);
    if (instanceCount != 0) g_instanceNames.Resize(instanceCount);
    FreeNameMap();
    g_nameMap = new NameMap(8);
}

void Code_Variable_Free()
{
    g_instanceNames.Free();
    g_globalNames.Free();
    g_legacyNames.Free();
    FreeNameMap();
}

int32_t Code_Variable_FindSlot(const char* name)
{
    return MapFind(name);
}

int32_t Code_Variable_Find(const char* name)
{
    if (name == nullptr) return -1;
    // The map goes first, so an id entered with Code_Variable_Add hides a built-in of the same
    // name here, whereas Code_Variable_Lookup prefers the built-in.
    int32_t id = MapFind(name);
    if (id >= 0) return id;
    return Variable_BuiltIn_Find(name);
}

int32_t Code_Variable_FindOrAdd(const char* name)
{
    if (name == nullptr) return -1;
    int32_t id = MapFind(name);
    if (id >= 0) return id;
    id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    return NewUserId(name);
}

int32_t Code_Variable_FindOrAddGlobal(const char* name, int32_t, int32_t)
{
    return Code_Variable_FindOrAdd(name);
}

int32_t Code_Variable_FindOrAddLegacy(const char* name)
{
    if (name == nullptr) return -1;
    int32_t id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    // Legacy names are found by a linear scan, as they are never entered in the map;
    // Code_Variable_Find does not see them.
    for (int32_t i = 0; i < g_legacyNames.count; ++i)
        if (g_legacyNames.names[i] != nullptr && std::strcmp(g_legacyNames.names[i], name) == 0)
            return VARIABLE_FIRST_USER_SLOT + i;
    int32_t n = g_legacyNames.count;
    g_legacyNames.Reserve(n, false);
    g_legacyNames.names[n] = VM_StrDup(name);
    g_legacyNames.count = n + 1;
    return VARIABLE_FIRST_USER_SLOT + n;
}

void Code_Variable_Add(const char* name, int32_t id)
{
    if (name != nullptr) MapInsert(name, id);
}

const char* Code_Variable_GetName(int32_t id)
{
    if (id < VARIABLE_FIRST_USER_SLOT) return Variable_BuiltIn_GetName(id);
    int32_t n = id - VARIABLE_FIRST_USER_SLOT;
    // Both tables count from 100000, so one id can stand for a different name in each.
    const NameTable& table = g_VariableNamesNewFormat ? g_instanceNames : g_legacyNames;
    if (n < table.count && table.names[n] != nullptr) return table.names[n];
    return "<unknown variable>";
}

bool Code_Variable_IsUserSlot(int32_t id)
{
    if (id < VARIABLE_FIRST_USER_SLOT) return false;
    const int32_t n = id - VARIABLE_FIRST_USER_SLOT;
    const NameTable& table = g_VariableNamesNewFormat ? g_instanceNames : g_legacyNames;
    return n < table.count && table.names[n] != nullptr;
}

int32_t Code_Variable_Lookup(const char* name, int32_t scope)
{
    if (name == nullptr) return -1;
    int32_t id = Variable_BuiltIn_Find(name);
    if (id >= 0) return id;
    if (scope == 0 || scope == 1 || scope == 2 || scope == 4) return MapFind(name);
    return -1;
}

int32_t Code_Variable_InstanceCount()
{
    return g_instanceNames.count;
}
int32_t Code_Variable_LegacyCount()
{
    return g_legacyNames.count;
}
int32_t Code_Variable_MapCount()
{
    return g_nameMap != nullptr ? g_nameMap->Count() : 0;
}
int32_t Code_Variable_MapCapacity()
{
    return g_nameMap != nullptr ? g_nameMap->Capacity() : 0;
}
bool Code_Variable_MapExists()
{
    return g_nameMap != nullptr;
}

uint32_t Code_Variable_MapGeneration()
{
    return g_nameMapGeneration;
}
