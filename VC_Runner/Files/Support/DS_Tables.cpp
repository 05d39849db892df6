#include "Support/DS_Tables.h"

#include <atomic>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Container.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"
#include "Support/DS_TablesLock.h"

DsTable<CDsStack> g_DsStackTable = {0, nullptr, 0};
DsTable<CDsQueue> g_DsQueueTable = {0, nullptr, 0};
DsTable<CDsList> g_DsListTable = {0, nullptr, 0};
DsTable<CDsMap> g_DsMapTable = {0, nullptr, 0};
DsTable<CDsPriority> g_DsPriorityTable = {0, nullptr, 0};
DsTable<CDsGrid> g_DsGridTable = {0, nullptr, 0};

// "DsMutex" is a lock word, constant-initialised (it exists before any constructor runs, for
// whichever thread locks it first, and is never destroyed: other threads may lock it to the end):
// 0 free, 1 held, 2 held with a thread waiting. Taking it free and giving it back with no thread
// waiting is one atomic instruction each, without a call; a thread that finds it held sleeps on the
// word until the holder gives it back. Each thread's own depth makes it recursive: only a thread's
// outermost lock and unlock touch the word, which the map built-ins take on every call.
std::atomic<int32_t> g_dsTablesLock{0};
// How often this thread holds "DsMutex".
thread_local constinit int32_t g_dsMutexDepth = 0;

// The lock taken when it was held: marked as waited for, then slept on until it is free.
[[gnu::noinline]] void DsTablesLockContended()
{
    while (g_dsTablesLock.exchange(2, std::memory_order_acquire) != 0)
        g_dsTablesLock.wait(2, std::memory_order_relaxed);
}

namespace
{
template <typename T> int32_t DsTablesStats(const DsTable<T>& table, int32_t* highest, int32_t* count)
{
    int32_t occupied = 0;
    int32_t top = -1;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.items[i] != nullptr)
        {
            ++occupied;
            top = i;
        }
    if (highest != nullptr) *highest = top;
    if (count != nullptr) *count = table.count;
    return occupied;
}
} // namespace

void DsMutex_Lock()
{
    DsMutex_LockInline();
}

void DsMutex_Unlock()
{
    QF_ASSERT(g_dsMutexDepth > 0);
    DsMutex_UnlockInline();
}

bool DsMutex_HeldHere()
{
    return g_dsMutexDepth > 0;
}

int32_t DS_AllocListSlot()
{
    return DsTable_Alloc(&g_DsListTable);
}

int32_t DS_AllocMapSlot()
{
    DsMutexScope lock;
    return DsTable_Alloc(&g_DsMapTable);
}

CDsList* DS_GetList(int32_t index)
{
    CDsList* list = DsTable_Get(&g_DsListTable, index);
    if (list == nullptr) KQError("Data structure with index does not exist.");
    return list;
}

void DS_DestroyMarked(const RValue* value)
{
    const uint32_t marks = value->kind & DS_MARKS;
    if (marks == 0) return;
    RValue index = *value;
    index.kind &= KIND_MASK;
    // Only a number names a slot (a conversion of anything else could raise in the middle of a clear).
    if (!index.IsNumber() && index.kind != VALUE_REF) return;
    const int32_t slot = RValue_ToInt32(&index);
    if ((marks & DS_MARK_MAP) != 0)
    {
        CDsMap* map = DsTable_Get(&g_DsMapTable, slot);
        if (map == nullptr || map->BeingDestroyed()) return;
        DsTable_Free(&g_DsMapTable, slot);
        delete map;
    }
    else
    {
        CDsList* list = DsTable_Get(&g_DsListTable, slot);
        if (list == nullptr || list->BeingDestroyed()) return;
        DsTable_Free(&g_DsListTable, slot);
        delete list;
    }
}

CDsStack** DS_GetStackTable(int32_t* count)
{
    *count = g_DsStackTable.count;
    return g_DsStackTable.items;
}

CDsQueue** DS_GetQueueTable(int32_t* count)
{
    *count = g_DsQueueTable.count;
    return g_DsQueueTable.items;
}

CDsPriority** DS_GetPriorityTable(int32_t* count)
{
    *count = g_DsPriorityTable.count;
    return g_DsPriorityTable.items;
}

CDsGrid** DS_GetGridTable(int32_t* count)
{
    *count = g_DsGridTable.count;
    return g_DsGridTable.items;
}

int32_t DS_StackStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsStackTable, highest, count);
}
int32_t DS_QueueStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsQueueTable, highest, count);
}
int32_t DS_ListStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsListTable, highest, count);
}
int32_t DS_MapStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsMapTable, highest, count);
}
int32_t DS_PriorityStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsPriorityTable, highest, count);
}
int32_t DS_GridStats(int32_t* highest, int32_t* count)
{
    return DsTablesStats(g_DsGridTable, highest, count);
}
