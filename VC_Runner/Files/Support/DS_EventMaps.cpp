/*
 * Builds and fills maps in g_DsMapTable for native callers on any thread. The four Ext_ adders,
 * DsMap_AddReal, DsMap_AddString and DsMap_AddRealChecked turn their argument into an RValue where
 * needed and pass it to EventMapAdd, which looks the map up and adds the pair under one hold of
 * the lock. The `report` flag separates the two families: the Ext_ adders pass true and announce a
 * bad index, the DsMap_ adders pass false and only return a result.
 */
#include "Support/DS_EventMaps.h"

#include <cstdarg>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/Assert.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/DS_TablesLock.h"

namespace
{
// The pair (string key, value) added to the map at the index; false for no map or a present key.
// A missing map is an error of the caller: raised on the main thread, where script code catches it,
// and only reported elsewhere.
bool EventMapAdd(int32_t index, const char* key, const RValue* value, bool report)
{
    // A null key is refused before the lock is taken and without a message, even when `report` is
    // true.
    if (key == nullptr) return false;
    DsMutexScope lock;
    CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr)
    {
        if (!report) return false;
        // g_pCurrentBuiltin is consulted on the main thread only; another thread passes null
        // rather than name a builtin it is not running.
        const char* name = Code_Function_GetName(Quillfire_IsMainThread() ? g_pCurrentBuiltin : nullptr);
        if (Quillfire_IsMainThread())
            KQError("%s argument %d invalid reference to (%s) - requested %d max is %d", name, 1, "ds_map", index,
                    g_DsMapTable.count);
        else
            g_ConsoleOutput.Output("%s argument %d invalid reference to (%s) - requested %d max is %d\n", name, 1,
                                   "ds_map", index, g_DsMapTable.count);
        return false;
    }
    RValue keyValue;
    RValue_SetString(&keyValue, key);
    return map->Add(&keyValue, value);
}
} // namespace

int32_t DsMap_CreateFromTriples(int32_t n, ...)
{
    CDsMap* map = new CDsMap;
    va_list triples;
    va_start(triples, n);
    for (int32_t i = 0; i < n; ++i)
    {
        // The arguments must arrive in exactly these types, because variadic arguments are not
        // converted to fit: a literal 1 in place of 1.0 would be read wrongly. With n of 0 or less
        // the loop is skipped and an empty map is registered.
        const char* key = va_arg(triples, const char*);
        const double real = va_arg(triples, double);
        const char* text = va_arg(triples, const char*);
        map->AddKeyValue(key, text, real);
    }
    va_end(triples);
    return DsMap_Register(map);
}

int32_t DsMap_Register(CDsMap* map)
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocMapSlot();
    if (slot < 0)
    {
        delete map;
        return -1;
    }
    g_DsMapTable.items[slot] = map;
    return slot;
}

void DsMap_Destroy(int32_t index)
{
    DsMutexScope lock;
    CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr) return;
    // The slot is given up and the map deleted within one hold of the lock, so no thread that
    // looks maps up under it can meet the index between the two steps.
    DsTable_Free(&g_DsMapTable, index);
    delete map;
}

CDsMap* DS_GetMap(int32_t index)
{
    // The assertion has to come before the scope: once the scope has taken the lock, this thread
    // would hold it in any case and the check could no longer catch a caller without it. The scope
    // ends on return, so it does not protect the returned pointer.
    QF_ASSERT(DsMutex_HeldHere());
    DsMutexInlineScope lock;
    return DsTable_Get(&g_DsMapTable, index);
}

int32_t DsMap_AddRealChecked(int32_t index, const char* key, double real)
{
    if (key == nullptr) return 0;
    DsMutexScope lock;
    // The lookup tells an index without a map (0) from a key already present (1), which
    // EventMapAdd reports alike as false. The outer lock stays held across both steps, so the map
    // found here is the one that is filled.
    if (DsTable_Get(&g_DsMapTable, index) == nullptr) return 0;
    const RValue value = RValue::MakeReal(real);
    EventMapAdd(index, key, &value, false);
    return 1;
}

bool DsMap_AddReal(int32_t index, const char* key, double real)
{
    const RValue value = RValue::MakeReal(real);
    return EventMapAdd(index, key, &value, false);
}

bool DsMap_AddString(int32_t index, const char* key, const char* text)
{
    RValue value;
    RValue_SetString(&value, text);
    return EventMapAdd(index, key, &value, false);
}

int32_t Ext_DsMapCreate()
{
    DsMutexScope lock;
    const int32_t slot = DS_AllocMapSlot();
    if (slot >= 0) g_DsMapTable.items[slot] = new CDsMap;
    return slot;
}

void Ext_DsMapAddInt(int32_t index, const char* key, int32_t value)
{
    const RValue real = RValue::MakeReal(value);
    EventMapAdd(index, key, &real, true);
}

void Ext_DsMapAddReal(int32_t index, const char* key, double value)
{
    const RValue real = RValue::MakeReal(value);
    EventMapAdd(index, key, &real, true);
}

void Ext_DsMapAddString(int32_t index, const char* key, const char* text)
{
    RValue value;
    RValue_SetString(&value, text);
    EventMapAdd(index, key, &value, true);
}

void Ext_DsMapAddValue(int32_t index, const char* key, const RValue* value)
{
    EventMapAdd(index, key, value, true);
}
