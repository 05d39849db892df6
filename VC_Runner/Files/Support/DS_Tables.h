// The per-kind tables of data structures: scripts hold a slot index into one of six tables (stacks,
// queues, lists, maps, priority queues, grids), wrapped in a typed reference. Slots are handed out
// lowest free first and tables grow in steps of 16; a table never shrinks, destroying a structure
// only nulls its slot. "DsMutex" guards the list and map tables (and the maps and lists in them)
// against the engine's other threads; the other kinds are used on the main thread only.
#pragma once

#include <cstdint>

#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

struct RValue;
class CDsStack;
class CDsQueue;
class CDsList;
class CDsMap;
class CDsPriority;
class CDsGrid;

template <typename T> struct DsTable
{
    int32_t capacity; // slots the items array holds
    T** items;        // null entries are free slots
    int32_t count;    // slots handed out so far (one past the highest index ever given)
    // No slot below it is free: the search for the lowest free slot starts here. Slots are freed
    // through DsTable_Free, which keeps it so.
    int32_t firstFree = 0;
};

extern DsTable<CDsStack> g_DsStackTable;
extern DsTable<CDsQueue> g_DsQueueTable;
extern DsTable<CDsList> g_DsListTable;
extern DsTable<CDsMap> g_DsMapTable;
extern DsTable<CDsPriority> g_DsPriorityTable;
extern DsTable<CDsGrid> g_DsGridTable;

// The reference types of the six kinds: (type << 32) | slot is a reference's payload.
constexpr int32_t DS_TYPE_LIST = 0x02000001;
constexpr int32_t DS_TYPE_MAP = 0x02000002;
constexpr int32_t DS_TYPE_GRID = 0x02000004;
constexpr int32_t DS_TYPE_QUEUE = 0x02000008;
constexpr int32_t DS_TYPE_STACK = 0x02000010;
constexpr int32_t DS_TYPE_PRIORITY = 0x02000020;

// The first null slot of the table, else a new one at the end (the items array grows to count + 16
// when full). The slot stays null until the caller stores its structure.
// -1 when the items array cannot grow.
template <typename T> int32_t DsTable_Alloc(DsTable<T>* table)
{
    // The slot handed out stays the search's start until it is filled, as a caller may not fill it.
    for (int32_t i = table->firstFree; i < table->count; ++i)
        if (table->items[i] == nullptr)
        {
            table->firstFree = i;
            return i;
        }
    table->firstFree = table->count;
    if (table->count >= table->capacity)
    {
        const int32_t capacity = table->count + 16;
        void* items = MemoryManager::Reallocate(table->items, static_cast<size_t>(capacity) * sizeof(T*),
                                                __FILE__, __LINE__);
        if (items == nullptr) return -1;
        table->items = static_cast<T**>(items);
        for (int32_t i = table->count; i < capacity; ++i)
            table->items[i] = nullptr;
        table->capacity = capacity;
    }
    return table->count++;
}
// Frees the slot (the structure is the caller's to delete); every free of a slot goes through here.
template <typename T> void DsTable_Free(DsTable<T>* table, int32_t index)
{
    QF_ASSERT(index >= 0 && index < table->count);
    table->items[index] = nullptr;
    if (index < table->firstFree) table->firstFree = index;
}
// The structure at the index, null for an index outside 0..count-1 or a free slot.
template <typename T> T* DsTable_Get(const DsTable<T>* table, int32_t index)
{
    // The count is never negative, so one unsigned compare also refuses a negative index.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(table->count) ? table->items[index] : nullptr;
}

// "DsMutex", the recursive lock of the list and map tables; it exists from start-up.
void DsMutex_Lock();
void DsMutex_Unlock();
// True while the calling thread holds "DsMutex".
bool DsMutex_HeldHere();
class DsMutexScope
{
  public:
    DsMutexScope() { DsMutex_Lock(); }
    ~DsMutexScope() { DsMutex_Unlock(); }
    DsMutexScope(const DsMutexScope&) = delete;
    DsMutexScope& operator=(const DsMutexScope&) = delete;
};

// A list slot for a list being built (the caller holds "DsMutex" until it has stored the list).
int32_t DS_AllocListSlot();
// A map slot, under "DsMutex" (the caller keeps it locked until it has stored the map).
int32_t DS_AllocMapSlot();
// The list at the index; an index outside the table or a free slot raises "Data structure with
// index does not exist." and gives null.
CDsList* DS_GetList(int32_t index);

// Destroys the nested map or list that a marked list or map value names (the map mark wins when
// both are set): when the index names a structure of that kind whose clear or destruction is not
// already under way, its slot is freed first and the structure deleted, so marks that lead back to
// it end. Anything else is skipped. The caller holds "DsMutex".
void DS_DestroyMarked(const RValue* value);

// Raw views of the tables: the items array, and *count receives the slots handed out.
CDsStack** DS_GetStackTable(int32_t* count);
CDsQueue** DS_GetQueueTable(int32_t* count);
CDsPriority** DS_GetPriorityTable(int32_t* count);
CDsGrid** DS_GetGridTable(int32_t* count);

// Occupied slots of a table; *highest receives the highest occupied index (-1 when none) and *count
// the slots handed out.
int32_t DS_StackStats(int32_t* highest, int32_t* count);
int32_t DS_QueueStats(int32_t* highest, int32_t* count);
int32_t DS_ListStats(int32_t* highest, int32_t* count);
int32_t DS_MapStats(int32_t* highest, int32_t* count);
int32_t DS_PriorityStats(int32_t* highest, int32_t* count);
int32_t DS_GridStats(int32_t* highest, int32_t* count);
