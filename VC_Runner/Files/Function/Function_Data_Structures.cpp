#include "Function/Function_Data_Structures.h"

#include <cmath>

#include "Code/Code_Function.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_String.h"
#include "Function/Function_DS_Internal.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Event.h"
#include "Support/DS_Compare.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"

namespace
{
// One table as ds_exists sees it.
struct DsExistsTable
{
    int32_t type;
    int32_t count;
    void* const* items;
};
template <typename T> DsExistsTable ExistsTableOf(int32_t type, const DsTable<T>& table)
{
    return {type, table.count, reinterpret_cast<void* const*>(table.items)};
}
// The table of a ds_exists kind code (1 map, 2 list, 3 stack, 4 queue, 5 grid, 6 priority); type 0
// for any other code.
DsExistsTable ExistsTableOfCode(int32_t code)
{
    switch (code)
    {
        case 1:
            return ExistsTableOf(DS_TYPE_MAP, g_DsMapTable);
        case 2:
            return ExistsTableOf(DS_TYPE_LIST, g_DsListTable);
        case 3:
            return ExistsTableOf(DS_TYPE_STACK, g_DsStackTable);
        case 4:
            return ExistsTableOf(DS_TYPE_QUEUE, g_DsQueueTable);
        case 5:
            return ExistsTableOf(DS_TYPE_GRID, g_DsGridTable);
        case 6:
            return ExistsTableOf(DS_TYPE_PRIORITY, g_DsPriorityTable);
        default:
            return {0, 0, nullptr};
    }
}

// A data-structure reference is valid while its table's slot holds a structure.
bool DsRefExists(int32_t type, int32_t index)
{
    DsMutexScope lock;
    const DsExistsTable table = ExistsTableOfCode(Ref_DsKindCode(type));
    return table.type == type && index >= 0 && index < table.count && table.items[index] != nullptr;
}

DS_BUILTIN(F_DsSetPrecision)
{
    g_DSPrecision = std::fabs(KQGetReal(args, 0));
}

DS_BUILTIN(F_DsExists)
{
    DsMutexScope lock;
    *result = RValue::MakeBool(false);
    const DsExistsTable table = ExistsTableOfCode(KQGetInt32(args, 1));
    int32_t index;
    if (args[0].kind == VALUE_REF)
    {
        if (static_cast<int32_t>(static_cast<uint64_t>(args[0].v64) >> 32) != table.type) return;
        index = static_cast<int32_t>(args[0].v64);
    }
    else
        index = KQGetInt32(args, 0);
    if (table.type == 0 || index < 0 || index >= table.count) return;
    *result = RValue::MakeBool(table.items[index] != nullptr);
}

template <typename T> void DeleteAll(DsTable<T>* table)
{
    for (int32_t i = 0; i < table->count; ++i)
    {
        T* item = table->items[i];
        DsTable_Free(table, i);
        delete item;
    }
}
} // namespace

void DsResult_TakeText(RValue* result, char* text)
{
    RValue value;
    RValue_SetString(&value, text != nullptr ? text : "");
    *result = value;
    MEM_FREE(text);
}

void InitDSFunctions()
{
    Ref_SetValidator(REF_GROUP_DS, DsRefExists);
    Code_Function_Add("ds_set_precision", F_DsSetPrecision, 1);
    Code_Function_Add("ds_exists", F_DsExists, 2);
    DS_RegisterStackFunctions();
    DS_RegisterQueueFunctions();
    DS_RegisterListFunctions();
    DS_RegisterMapFunctions();
    DS_RegisterSecureMapFunctions();
    DS_RegisterPriorityFunctions();
    DS_RegisterGridFunctions();
}

void DS_SetGridAccessors(bool checked)
{
    Code_Function_Replace("ds_grid_set", checked ? F_DsGridSet : F_DsGridSetUnchecked);
    Code_Function_Replace("ds_grid_get", checked ? F_DsGridGet : F_DsGridGetUnchecked);
    // The replacement drops the forms; they serve either accessor.
    DS_SetGridPointerForms();
}

void DS_DestroyAll()
{
    DsMutexScope lock;
    // Maps and lists first: destroying one also destroys the structures its marks name, whose
    // slots are then already free.
    for (int32_t i = 0; i < g_DsMapTable.count; ++i)
        DsMap_Destroy(i);
    DeleteAll(&g_DsListTable);
    DeleteAll(&g_DsStackTable);
    DeleteAll(&g_DsQueueTable);
    DeleteAll(&g_DsGridTable);
    DeleteAll(&g_DsPriorityTable);
    Event_SetAsyncLoadMap(-1);
}
