// The object-side bookkeeping of the generational, incremental collector: generation records with
// their remembered sets, the write barrier that every store of an object or array reference into a
// container passes, dropped-reference tracking, the root set, the per-pass object list and the
// pooled 16-byte value cells that hold object members.
#pragma once

#include <cstdint>

#include "Code/Code_GC.h"
#include "Platform/HashMap.h"

class QFLObject;
struct QFLArray;
struct RValue;

constexpr int32_t GC_GENERATION_COUNT = 5;

// Object flags that the bookkeeping reads and sets.
constexpr int32_t OBJECT_FLAG_QUEUED = 0x10;     // in the collector's dirty list
constexpr int32_t OBJECT_FLAG_REMEMBERED = 0x20; // remembered by a generation

// A pointer-keyed set (key and value: the object), the shape of the remembered sets and the root set.
using GCPointerSet = HashMap<QFLObject*, QFLObject*>;

struct GC_Generation
{
    // The objects of this generation that older containers refer to.
    GCPointerSet remembered{16};

    // Statistics that the collection pass keeps (this module only resets them).
    int32_t markedCount;
    int32_t freedCount;
    int32_t baselineMarked;
    int32_t baselineFreed;
    float runningRatio;
    int64_t passTime;
    int32_t epochDistance;
    int32_t previousEpochDistance;
    int32_t lastPass; // -1 before the generation's first pass

    int32_t lowestIndex;  // 0x7FFFFFFF when none
    int32_t highestIndex; // -1 when none
    int32_t secondIndex;
    int32_t cycleStamp;

    // A 16-bucket remembered set and the reset indices and statistics.
    void Init();
    // Empties the remembered set at its capacity and resets the indices and statistics.
    void Reset();
    // Sets the object's remembered flag and adds it to the set.
    void Remember(QFLObject* object);
    // Removes it from the set (nothing for null).
    void Forget(QFLObject* object);
    void NoteIndex(int32_t index)
    {
        if (index < lowestIndex) lowestIndex = index;
        if (index > highestIndex) highestIndex = index;
    }
    bool IsRemembered(QFLObject* object) const { return remembered.Contains(object); }
};

extern GC_Generation g_GCGenerations[GC_GENERATION_COUNT];
// Empties every generation's remembered set and resets its indices and statistics.
void GC_ResetGenerations();

// The highest generation of an object that lost a reference by being overwritten with undefined
// since the last collection step; -1 when none.
extern int32_t g_GCDroppedMark;
void GC_ClearDroppedMark();

// The write barrier: `object` is being stored into `container`. Without a container (a copy into
// a local or an argument, the common case of compiled code) or an object there is nothing to
// record, and the barrier returns at once, on any thread. GC_WriteBarrierSlow is its part out of
// line, for the collector on and both objects given only: call GC_WriteBarrier.
void GC_WriteBarrierSlow(QFLObject* container, QFLObject* object);
inline void GC_WriteBarrier(QFLObject* container, QFLObject* object)
{
    if (g_GCEnabled && container != nullptr && object != nullptr) GC_WriteBarrierSlow(container, object);
}
// The barrier for an array reference: the stored object is the array's holder.
void GC_WriteBarrierArray(QFLObject* container, const QFLArray* array);

// Raises the dropped-reference mark to the object's generation (nothing for null).
void GC_NoteDroppedReference(QFLObject* object);
// The same for the old payload of a value of kind array (its holder), object or accessor.
void GC_NoteDroppedValue(uint32_t kind, int64_t payload);
// Queues the object a value refers to (an array's holder, an object, an accessor's object).
void GC_MarkValueObject(const RValue* value);

// The root set: objects that survive every collection (class prototypes, method prototypes, the
// shared struct prototype, time-source callbacks, script statics). The holder object is made by the
// first GC_AddRoot.
void GC_AddRoot(QFLObject* object);
void GC_RemoveRoot(QFLObject* object);
// GC_AddRoot and GC_RemoveRoot for an object whose RootPlace() is `place` (an instance, which its
// room roots and unroots one by one), without asking the object for its place.
void GC_AddPlacedRoot(QFLObject* object, int32_t* place);
void GC_RemovePlacedRoot(int32_t* place);
bool GC_IsRoot(QFLObject* object);
QFLObject* GC_GetRootSet();
int32_t GC_RootCount();
int32_t GC_RootCapacity();

// The objects a pass gathers: non-null objects of the list's generation, or any with force bit 0.
struct GC_ObjectList
{
    QFLObject** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t generation = 0;

    void Add(QFLObject* object, int32_t force);
    void Clear() { count = 0; }
    void Free();
};

// Value cells: the 16-byte values that object members live in, from a pool of 1 MB blocks or the
// global free-cell list (a list linked through each cell's first word).
RValue* GC_AllocValueCell(bool zero);
// A cell from the pool only (under its lock): the collector thread may not touch the free-cell list.
RValue* GC_AllocPoolCell(bool zero);
// Pushes a cell on the global free-cell list.
void GC_LinkFreeValue(RValue* cell);
// Pushes a cell on a chain (head, tail); the tail is set when the chain was empty.
void GC_LinkValueToChain(RValue* cell, RValue** head, RValue** tail);
// Splices a chain of `count` cells onto the global free-cell list.
void GC_SpliceFreeValues(RValue* head, RValue* tail, int32_t count);
// Bytes held in free cells: (pool free count + free-list count) * 16.
int64_t GC_ValueCellBytes();
int32_t GC_FreeValueCount();
