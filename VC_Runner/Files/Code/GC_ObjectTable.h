// The collector's table of live objects: every collected object has a collector index, its slot in
// this table. Registration never hands out a slot inside the index range that a running collection
// pass is working through.
#pragma once

#include <cstdint>

class QFLObject;

struct GCObjectTable
{
    QFLObject** slots; // indexed by collector index; null = free
    int32_t capacity;
    int32_t count;      // registered objects
    int32_t lastIndex;  // the index given out most recently
    int32_t* ranges;    // free index ranges {first, last} (inclusive), used as a stack
    int32_t depth;      // int32 values on the range stack (two per range)
    int32_t rangeRoom;  // int32 values the range stack has room for
    int32_t lowestFree; // the lowest index returned since the table was made
};

extern GCObjectTable g_GCObjectTable;

// Makes an empty table of `capacity` null slots whose single free range is {0, capacity - 1}.
void GCObjectTable_Init(GCObjectTable* table, int32_t capacity);
void GCObjectTable_Free(GCObjectTable* table);

// Stores the object in a free slot and returns its index (reports a call off the main thread and
// carries it out all the same).
int32_t GC_RegisterObject(GCObjectTable* table, QFLObject* object);
// Clears the slot of `index` and returns it to the free ranges.
void GC_ReleaseIndex(GCObjectTable* table, int32_t index);

// Replaces the free ranges by the single range {first, capacity - 1} (none when first is not below
// the capacity). The range may start on an occupied entry: registration skips occupied entries.
void GCObjectTable_SetFreeRange(GCObjectTable* table, int32_t first);

// The object at a collector index (null when free or out of range).
inline QFLObject* GCObjectTable_Get(const GCObjectTable* table, int32_t index)
{
    return (index >= 0 && index < table->capacity) ? table->slots[index] : nullptr;
}
