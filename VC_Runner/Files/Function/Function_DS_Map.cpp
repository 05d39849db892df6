// The map built-ins and the direct-call add of compiled code. Every one holds "DsMutex" from before
// it resolves its map to after it has written its result (released on errors too), since maps are
// also read and filled by other threads (HTTP, JSON conversion, event maps).
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_DS_Internal.h"
#include "Function/Function_Data_Structures.h"
#include "Support/DS_Map.h"

namespace
{
CDsMap* MapArg(const RValue* args, int32_t i = 0)
{
    return DsArg_Get(args, i, DS_TYPE_MAP, g_DsMapTable);
}

// A copy of the value whose kind word keeps its low 28 bits and carries the mark.
RValue MarkedCopy(const RValue* value, uint32_t mark)
{
    RValue marked(*value);
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    return marked;
}

DS_BUILTIN(F_DsMapCreate)
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocMapSlot();
    if (slot < 0) return;
    g_DsMapTable.items[slot] = argc >= 1 ? new CDsMap(KQGetInt32(args, 0)) : new CDsMap;
    *result = RValue::MakeRef(DS_TYPE_MAP, slot);
}

// Only the range is checked: destroying a freed index does nothing.
DS_BUILTIN(F_DsMapDestroy)
{
    DsMutexScope lock;
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_MAP, g_DsMapTable, false);
    if (index >= 0) DsMap_Destroy(index);
}

DS_BUILTIN(F_DsMapClear)
{
    DsMutexScope lock;
    if (CDsMap* map = MapArg(args)) map->Clear();
}

DS_BUILTIN(F_DsMapCopy)
{
    DsMutexScope lock;
    CDsMap* destination = MapArg(args);
    if (destination == nullptr) return;
    const CDsMap* source = MapArg(args, 1);
    if (source != nullptr) destination->Assign(source);
}

DS_BUILTIN(F_DsMapSize)
{
    DsMutexScope lock;
    if (const CDsMap* map = MapArg(args)) *result = RValue::MakeReal(map->Size());
}

DS_BUILTIN(F_DsMapEmpty)
{
    DsMutexScope lock;
    if (const CDsMap* map = MapArg(args)) *result = RValue::MakeReal(map->Empty() ? 1 : 0);
}

DS_BUILTIN(F_DsMapAdd)
{
    DsMutexScope lock;
    *result = RValue::MakeReal(0);
    if (CDsMap* map = MapArg(args)) *result = RValue::MakeReal(map->Add(&args[1], &args[2]) ? 1 : 0);
}

DS_BUILTIN(F_DsMapSet)
{
    DsMutexScope lock;
    if (CDsMap* map = MapArg(args)) map->Set(&args[1], &args[2]);
}

DS_BUILTIN(F_DsMapSetPre)
{
    DsMutexScope lock;
    CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    *result = args[2];
    map->Set(&args[1], &args[2]);
}

DS_BUILTIN(F_DsMapSetPost)
{
    DsMutexScope lock;
    if (CDsMap* map = MapArg(args)) map->Set(&args[1], &args[2], result);
}

// ds_map_add of the third argument, resolved as a list or map but stored as given, with its mark.
template <typename T> void MapAddMarked(RValue* result, const RValue* args, int32_t type, const DsTable<T>& table,
                                        uint32_t mark)
{
    DsMutexScope lock;
    *result = RValue::MakeReal(0);
    CDsMap* map = MapArg(args);
    if (map == nullptr || DsArg_Index(args, 2, type, table) < 0) return;
    const RValue marked = MarkedCopy(&args[2], mark);
    *result = RValue::MakeReal(map->Add(&args[1], &marked) ? 1 : 0);
}

DS_BUILTIN(F_DsMapAddList)
{
    MapAddMarked(result, args, DS_TYPE_LIST, g_DsListTable, DS_MARK_LIST);
}

DS_BUILTIN(F_DsMapAddMap)
{
    MapAddMarked(result, args, DS_TYPE_MAP, g_DsMapTable, DS_MARK_MAP);
}

DS_BUILTIN(F_DsMapReplace)
{
    DsMutexScope lock;
    if (CDsMap* map = MapArg(args)) *result = RValue::MakeReal(map->Replace(&args[1], &args[2]) ? 1 : 0);
}

DS_BUILTIN(F_DsMapReplaceList)
{
    DsMutexScope lock;
    CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    if (DsTable_Get(&g_DsListTable, KQGetInt32(args, 2)) == nullptr)
    {
        KQError("Invalid list index for value");
        return;
    }
    const RValue marked = MarkedCopy(&args[2], DS_MARK_LIST);
    *result = RValue::MakeReal(map->Replace(&args[1], &marked) ? 1 : 0);
}

DS_BUILTIN(F_DsMapReplaceMap)
{
    DsMutexScope lock;
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_MAP, g_DsMapTable);
    if (index < 0) return;
    const int32_t value = KQGetInt32(args, 2);
    if (value == index)
    {
        KQError("Unable to use same map for replace");
        return;
    }
    if (DsTable_Get(&g_DsMapTable, value) == nullptr)
    {
        KQError("Invalid map index for value");
        return;
    }
    const RValue marked = MarkedCopy(&args[2], DS_MARK_MAP);
    *result = RValue::MakeReal(g_DsMapTable.items[index]->Replace(&args[1], &marked) ? 1 : 0);
}

DS_BUILTIN(F_DsMapDelete)
{
    DsMutexScope lock;
    if (CDsMap* map = MapArg(args)) map->Delete(&args[1]);
}

DS_BUILTIN(F_DsMapExists)
{
    DsMutexScope lock;
    if (const CDsMap* map = MapArg(args)) *result = RValue::MakeReal(map->Exists(&args[1]) ? 1 : 0);
}

// The keys (or values) appended to the given array, or to a new one: the array grows once, to its
// length plus the map's size, since the last element is written first.
void MapToArray(RValue* result, int32_t argc, const RValue* args, bool keys)
{
    DsMutexScope lock;
    const CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    int32_t position = 0;
    if (argc >= 2)
    {
        if ((args[1].kind & KIND_MASK) != VALUE_ARRAY)
        {
            KQError("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        *result = args[1];
        if (result->pArray != nullptr) position = result->pArray->GetLength();
    }
    else
        RValue_SetArray(result, Array_Create());
    std::vector<const RValue*> items;
    items.reserve(static_cast<size_t>(map->Size()));
    for (int32_t b = 0; b < map->m_table->BucketCount(); ++b)
        for (const CDsMap::Node* n = map->m_table->BucketAt(b).first; n != nullptr; n = n->next)
            items.push_back(keys ? &n->value->key : &n->value->value);
    for (size_t i = items.size(); i-- > 0;)
    {
        RValue plain(*items[i]);
        plain.kind &= KIND_MASK;
        Array_SetElement(result, &plain, nullptr, position + static_cast<int32_t>(i));
    }
}

DS_BUILTIN(F_DsMapKeysToArray)
{
    MapToArray(result, argc, args, true);
}

DS_BUILTIN(F_DsMapValuesToArray)
{
    MapToArray(result, argc, args, false);
}

DS_BUILTIN(F_DsMapFindValue)
{
    DsMutexScope lock;
    const CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    if (const DsMapEntry* entry = map->Find(&args[1])) DsResult_CopyPlain(result, &entry->value);
}

// A mark of the key's value as a bool, undefined for an absent key.
void MapIsMarked(RValue* result, const RValue* args, uint32_t mark)
{
    DsMutexScope lock;
    const CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    if (const DsMapEntry* entry = map->Find(&args[1])) *result = RValue::MakeBool((entry->value.kind & mark) != 0);
}

DS_BUILTIN(F_DsMapIsMap)
{
    MapIsMarked(result, args, DS_MARK_MAP);
}

DS_BUILTIN(F_DsMapIsList)
{
    MapIsMarked(result, args, DS_MARK_LIST);
}

// One of the key walks: the result is the plain key of the entry it finds, undefined for none.
template <DsMapEntry* (CDsMap::*Walk)(const RValue*) const> DS_BUILTIN(F_DsMapFindKey)
{
    DsMutexScope lock;
    const CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    if (const DsMapEntry* entry = (map->*Walk)(&args[1])) DsResult_CopyPlain(result, &entry->key);
}

template <DsMapEntry* (CDsMap::*End)() const> DS_BUILTIN(F_DsMapFindEnd)
{
    DsMutexScope lock;
    const CDsMap* map = MapArg(args);
    if (map == nullptr) return;
    if (const DsMapEntry* entry = (map->*End)()) DsResult_CopyPlain(result, &entry->key);
}

DS_BUILTIN(F_DsMapWrite)
{
    DsMutexScope lock;
    DsResult_Write(result, MapArg(args));
}

DS_BUILTIN(F_DsMapRead)
{
    DsMutexScope lock;
    DsArg_Read(MapArg(args), argc, args);
}
} // namespace

void DS_RegisterMapFunctions()
{
    Code_Function_Add("ds_map_create", F_DsMapCreate, 0);
    Code_Function_Add("ds_map_destroy", F_DsMapDestroy, 1);
    Code_Function_Add("ds_map_clear", F_DsMapClear, 1);
    Code_Function_Add("ds_map_copy", F_DsMapCopy, 2);
    Code_Function_Add("ds_map_size", F_DsMapSize, 1);
    Code_Function_Add("ds_map_empty", F_DsMapEmpty, 1);
    Code_Function_Add("ds_map_add", F_DsMapAdd, 3);
    Code_Function_Add("ds_map_set", F_DsMapSet, 3);
    Code_Function_Add("ds_map_set_pre", F_DsMapSetPre, 3);
    Code_Function_Add("ds_map_set_post", F_DsMapSetPost, 3);
    Code_Function_Add("ds_map_add_list", F_DsMapAddList, 3);
    Code_Function_Add("ds_map_add_map", F_DsMapAddMap, 3);
    Code_Function_Add("ds_map_replace", F_DsMapReplace, 3);
    Code_Function_Add("ds_map_replace_list", F_DsMapReplaceList, 3);
    Code_Function_Add("ds_map_replace_map", F_DsMapReplaceMap, 3);
    Code_Function_Add("ds_map_delete", F_DsMapDelete, 2);
    Code_Function_Add("ds_map_exists", F_DsMapExists, 2);
    Code_Function_Add("ds_map_keys_to_array", F_DsMapKeysToArray, -1);
    Code_Function_Add("ds_map_values_to_array", F_DsMapValuesToArray, -1);
    Code_Function_Add("ds_map_find_value", F_DsMapFindValue, 2);
    Code_Function_Add("ds_map_is_map", F_DsMapIsMap, 2);
    Code_Function_Add("ds_map_is_list", F_DsMapIsList, 2);
    Code_Function_Add("ds_map_find_previous", F_DsMapFindKey<&CDsMap::FindPrevious>, 2);
    Code_Function_Add("ds_map_find_next", F_DsMapFindKey<&CDsMap::FindNext>, 2);
    Code_Function_Add("ds_map_find_first", F_DsMapFindEnd<&CDsMap::FindFirst>, 1);
    Code_Function_Add("ds_map_find_last", F_DsMapFindEnd<&CDsMap::FindLast>, 1);
    Code_Function_Add("ds_map_write", F_DsMapWrite, 1);
    Code_Function_Add("ds_map_read", F_DsMapRead, 2);
}

bool QFL_ds_map_add(int32_t index, const RValue* key, const RValue* value)
{
    DsMutexScope lock;
    CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr)
    {
        KQError("Data structure with index %d, does not exist", index);
        return false;
    }
    return map->Add(key, value);
}
