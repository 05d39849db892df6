/*
 * Hands out collector indices for objects and takes them back. Free indices sit on a stack of
 * inclusive ranges, the range pushed last being tried first. A range is only a hint: a candidate
 * counts when its slot is null and lies outside the span in g_GCState. When the stack runs dry, a
 * scan looks for free slots it no longer lists. Growth may move the slot array, so a pointer into
 * it must not be kept across a registration.
 */
#include "Code/GC_ObjectTable.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"

GCObjectTable g_GCObjectTable;

namespace
{
[[gnu::noinline]] void GrowRanges(GCObjectTable* table)
{
    int32_t room = table->rangeRoom < 16 ? 16 : table->rangeRoom * 2;
    table->ranges = static_cast<int32_t*>(MemoryManager::Reallocate(
        table->ranges, static_cast<size_t>(room) * sizeof(int32_t), __FILE__, __LINE__));
    table->rangeRoom = room;
}

// Inline in the release of every collected object: the stack's growth is the rare case.
inline void PushRange(GCObjectTable* table, int32_t first, int32_t last)
{
    if (table->depth + 2 > table->rangeRoom) GrowRanges(table);
    table->ranges[table->depth] = first;
    table->ranges[table->depth + 1] = last;
    table->depth += 2;
}

void Grow(GCObjectTable* table, int32_t rangeSize)
{
    int32_t oldCapacity = table->capacity;
    int32_t capacity = static_cast<int32_t>((static_cast<int64_t>(oldCapacity) + rangeSize) * 3 / 2);
    // The factor alone would leave a capacity of 1 at 1 (1 * 3 / 2), so at least one slot is
    // added; 128 with no range becomes 192.
    if (capacity <= oldCapacity) capacity = oldCapacity + 1;
    table->slots = static_cast<QFLObject**>(MemoryManager::Reallocate(
        table->slots, static_cast<size_t>(capacity) * sizeof(QFLObject*), __FILE__, __LINE__));
    // Reallocation leaves the new tail unset, and a slot counts as free only when it is null.
    std::memset(table->slots + oldCapacity, 0,
                static_cast<size_t>(capacity - oldCapacity) * sizeof(QFLObject*));
    table->capacity = capacity;
    PushRange(table, oldCapacity, capacity - 1);
}

bool OutsideRange(int32_t index, int32_t first, int32_t end)
{
    return index < first || index >= end;
}

// The free-slot scans of registration, in their order; -1 when all three find nothing.
int32_t ScanForFree(const GCObjectTable* table, int32_t first, int32_t end)
{
    // With capacity 10, lastIndex 7 and the range 3 to 5 (end excluded), the scans visit 7 to 9, 0
    // to 2, then 5 and 6.
    const int32_t capacity = table->capacity;
    const int32_t last = table->lastIndex < 0 ? 0 : table->lastIndex;
    const int32_t stop1 = capacity < first ? capacity : first;
    for (int32_t i = last; i < stop1; ++i)
        if (table->slots[i] == nullptr) return i;
    for (int32_t i = (last > end ? last : end); i < capacity; ++i)
        if (table->slots[i] == nullptr) return i;
    for (int32_t i = 0; i < first && i < capacity; ++i)
        if (table->slots[i] == nullptr) return i;
    const int32_t stop3 = capacity < last ? capacity : last;
    for (int32_t i = end; i < stop3; ++i)
        if (table->slots[i] == nullptr) return i;
    return -1;
}
} // namespace

void GCObjectTable_Init(GCObjectTable* table, int32_t capacity)
{
    if (capacity < 1) capacity = 1;
    // The old pointers are overwritten unfreed, so a table in use must go through
    // GCObjectTable_Free first.
    std::memset(table, 0, sizeof(*table));
    table->slots =
        static_cast<QFLObject**>(MEM_ALLOC_ZERO(static_cast<size_t>(capacity) * sizeof(QFLObject*)));
    table->capacity = capacity;
    PushRange(table, 0, capacity - 1);
}

void GCObjectTable_Free(GCObjectTable* table)
{
    MEM_FREE(table->slots);
    MEM_FREE(table->ranges);
    std::memset(table, 0, sizeof(*table));
}

int32_t GC_RegisterObject(GCObjectTable* table, QFLObject* object)
{
    CheckMainThread("You are allocating a struct/array on a thread - this can also be caused by putting an "
                    "object\\array into a data structure (i.e. a ds_map) on a thread");
    // Covers an object made before the module start-up, which then keeps this table, or after the
    // table was freed.
    if (table->slots == nullptr) GCObjectTable_Init(table, 128);

    int32_t first = g_GCState.rangeStart;
    int32_t end = g_GCState.rangeEnd;
    int32_t rangeSize = end - first;
    if (rangeSize < 0)
    {
        rangeSize = 0;
        first = end = 0;
    }

    // Slots inside the range cannot be used, so they don't count as room: capacity 128 with a
    // range of 100 grows once 28 objects are registered, to 342.
    if (table->count >= table->capacity - rangeSize) Grow(table, rangeSize);

    int32_t index = -1;
    while (index < 0 && table->depth >= 2)
    {
        int32_t* top = &table->ranges[table->depth - 2];
        int32_t candidate = top[0];
        // The candidate leaves the stack even if it is refused below, so the loop must end.
        if (candidate >= top[1])
            table->depth -= 2;
        else
            ++top[0];
        if (candidate >= 0 && candidate < table->capacity && OutsideRange(candidate, first, end) &&
            table->slots[candidate] == nullptr)
            index = candidate;
    }
    if (index < 0) index = ScanForFree(table, first, end);
    if (index < 0)
    {
        // Only reachable when the count disagrees with the slots: grow rather than fail.
        index = table->capacity;
        Grow(table, rangeSize);
        table->ranges[table->depth - 2] = index + 1;
        if (index + 1 > table->capacity - 1) table->depth -= 2;
    }

    table->slots[index] = object;
    ++table->count;
    table->lastIndex = index;
    return index;
}

void GCObjectTable_SetFreeRange(GCObjectTable* table, int32_t first)
{
    // Free slots below the new start are on no range now; only the scan finds them.
    table->depth = 0;
    if (first < 0) first = 0;
    if (first < table->capacity) PushRange(table, first, table->capacity - 1);
}

void GC_ReleaseIndex(GCObjectTable* table, int32_t index)
{
    if (index < 0 || index >= table->capacity) return;
    // A second release of the same index must not lower the count again.
    if (table->slots[index] == nullptr) return;
    table->slots[index] = nullptr;
    PushRange(table, index, index);
    --table->count;
    if (index < table->lowestFree) table->lowestFree = index;
}
