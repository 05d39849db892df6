#include "Code/GC_Bookkeeping.h"

#include <cstring>
#include <utility>

#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Value.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/Assert.h"
#include "Platform/MainThread.h"
#include "Platform/MemArray.h"
#include "Platform/MemoryManager.h"

GC_Generation g_GCGenerations[GC_GENERATION_COUNT];
int32_t g_GCDroppedMark = -1;

void GC_ClearDroppedMark()
{
    g_GCDroppedMark = -1;
}

namespace
{
// The value-cell pool: 16-byte cells carved 65535 at a time from blocks of a little over 1 MB.
constinit MemoryPool g_valueCellPool(16, 65535 * 16 + 48, 65535, 1 << 20);
// The global free-cell list, linked through each cell's first word.
RValue* g_freeCells = nullptr;
int32_t g_freeCellCount = 0;

// A root that keeps its own place (QFLObject::RootPlace): the object and where it keeps its index.
struct GCPlacedRoot
{
    QFLObject* object;
    int32_t* place;
};

// The root set's holder object (object kind 7): the hash of roots, and the list of the roots that
// keep their own place, where adding and removing one is a store and a swap.
class GC_RootSet : public QFLObject
{
  public:
    GC_RootSet() : QFLObject(0, VALUE_UNSET)
    {
        Register();
        m_objectKind = OBJECT_KIND_HOLDER;
    }
    // A freed root set is no longer the root set: the next root makes a new one.
    ~GC_RootSet() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override
    {
        if (!QFLObject::Mark(bitmap, bits)) return false;
        for (auto& entry : m_set)
            GC_MarkDirty(entry.key, 0);
        for (int32_t i = 0; i < m_placed.count; ++i)
            GC_MarkDirty(m_placed[i].object, 0);
        return true;
    }
    void FreeMembers(bool keepHash) override
    {
        ForgetRoots();
        QFLObject::FreeMembers(keepHash);
        delete this;
    }
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override
    {
        ForgetRoots();
        ClearMembers(keepHash, batch);
        delete this;
    }
    // Empties the hash and the placed list; the placed roots are no roots any more.
    void ForgetRoots()
    {
        m_set.Clear();
        for (int32_t i = 0; i < m_placed.count; ++i)
            *m_placed[i].place = -1;
        m_placed.Free();
    }
    void AddPlaced(QFLObject* object, int32_t* place)
    {
        if (*place >= 0) return;
        if (!m_placed.Push(GCPlacedRoot{object, place})) return;
        *place = m_placed.count - 1;
    }
    // False when the object was no placed root.
    bool RemovePlaced(int32_t* place)
    {
        const int32_t at = *place;
        if (at < 0 || at >= m_placed.count || m_placed[at].place != place) return false;
        const GCPlacedRoot last = m_placed[m_placed.count - 1];
        m_placed.RemoveSwap(at);
        if (last.place != place) *last.place = at;
        *place = -1;
        return true;
    }

    GCPointerSet m_set{8};
    MemArray<GCPlacedRoot> m_placed;
};

GC_RootSet* g_rootSet = nullptr;

GC_RootSet::~GC_RootSet()
{
    ForgetRoots();
    if (g_rootSet == this) g_rootSet = nullptr;
}

bool ValidGeneration(int32_t g)
{
    return g >= 0 && g < GC_GENERATION_COUNT;
}

bool InCollectedRange(const QFLObject* o)
{
    return o->m_gcIndex >= g_GCState.rangeStart && o->m_gcIndex < g_GCState.rangeEnd;
}

bool MarkedThisEpoch(const QFLObject* o)
{
    return o->m_lastMarkedEpoch >= g_GCState.epoch;
}

// Module start-up: the collector table exists before any object is made, and the memory
// statistics count the free value cells as free memory.
struct GCBookkeepingStartUp
{
    GCBookkeepingStartUp()
    {
        MemoryManager::SetHeldFreeBytesQuery(GC_ValueCellBytes);
        if (g_GCObjectTable.slots == nullptr) GCObjectTable_Init(&g_GCObjectTable, 128);
        for (GC_Generation& g : g_GCGenerations)
            g.Init();
    }
    ~GCBookkeepingStartUp() { GCObjectTable_Free(&g_GCObjectTable); }
};
GCBookkeepingStartUp g_gcBookkeepingStartUp;
} // namespace

// ---- Generations ---------------------------------------------------------------------------------

void GC_Generation::Init()
{
    remembered.Clear();
    markedCount = freedCount = 0;
    baselineMarked = baselineFreed = 0;
    runningRatio = 0.0f;
    passTime = 0;
    epochDistance = previousEpochDistance = 0;
    lastPass = -1;
    lowestIndex = 0x7FFFFFFF;
    highestIndex = -1;
    secondIndex = -1;
    cycleStamp = g_GCState.passCounter;
}

void GC_Generation::Reset()
{
    Init();
}

void GC_ResetGenerations()
{
    for (GC_Generation& gen : g_GCGenerations)
        gen.Reset();
}

void GC_Generation::Remember(QFLObject* object)
{
    if (object == nullptr) return;
    object->m_flags |= OBJECT_FLAG_REMEMBERED;
    remembered.Insert(object, object);
}

void GC_Generation::Forget(QFLObject* object)
{
    if (object != nullptr) remembered.Remove(object);
}

// ---- Write barrier -------------------------------------------------------------------------------

namespace
{
// The barrier's bookkeeping, out of line: while no pass is marking, only a store into an older
// container records anything.
[[gnu::noinline]] void RecordWriteBarrier(QFLObject* container, QFLObject* object)
{
    // Off the main thread the collector's structures must not be touched: report and stop.
    if (!CheckMainThread(
            "You are copying a struct/array to another struct/array or a data structure on a thread"))
        return;

    const bool marking = g_GCState.passState == 1;
    const int32_t tg = object->m_generation;
    const int32_t cg = container->m_generation;
    const bool objectWanted =
        marking && InCollectedRange(object) && !MarkedThisEpoch(object) && tg <= g_GCState.maxGeneration;
    bool queued = false;
    if (objectWanted && (MarkedThisEpoch(container) || !InCollectedRange(container)))
    {
        GC_MarkDirty(object, 1);
        queued = true;
    }
    if (cg > tg && ValidGeneration(tg) && ValidGeneration(cg))
    {
        g_GCGenerations[tg].Remember(object);
        if (!queued && objectWanted) GC_MarkDirty(object, 1);
        container->m_flags |= OBJECT_FLAG_REMEMBERED;
        for (int32_t g = tg + 1; g < cg; ++g)
            g_GCGenerations[g].Remember(container);
    }
}
} // namespace

void GC_WriteBarrierSlow(QFLObject* container, QFLObject* object)
{
    // GC_WriteBarrier calls it only with the collector on and both objects given.
    QF_ASSERT(container != nullptr && object != nullptr);
    // On the main thread, with no pass marking, a store into a container no older than the object
    // has nothing to record (most stores: a new object into a new one, a root into the root set).
    if (Quillfire_IsMainThread() && g_GCState.passState != 1 && container->m_generation <= object->m_generation)
        return;
    RecordWriteBarrier(container, object);
}

void GC_WriteBarrierArray(QFLObject* container, const QFLArray* array)
{
    if (array != nullptr) GC_WriteBarrier(container, array->holder);
}

void GC_NoteDroppedReference(QFLObject* object)
{
    if (object != nullptr && object->m_generation > g_GCDroppedMark) g_GCDroppedMark = object->m_generation;
}

void GC_NoteDroppedValue(uint32_t kind, int64_t payload)
{
    void* p = reinterpret_cast<void*>(static_cast<intptr_t>(payload));
    if (p == nullptr) return;
    if (kind == VALUE_ARRAY)
        GC_NoteDroppedReference(static_cast<QFLArray*>(p)->holder);
    else if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR)
        GC_NoteDroppedReference(static_cast<QFLObject*>(p));
}

void GC_MarkValueObject(const RValue* value)
{
    GC_MarkValueDirty(value);
}

// ---- Root set ------------------------------------------------------------------------------------

void GC_AddRoot(QFLObject* object)
{
    if (object == nullptr) return;
    if (int32_t* place = object->RootPlace())
    {
        GC_AddPlacedRoot(object, place);
        return;
    }
    if (g_rootSet == nullptr) g_rootSet = new GC_RootSet();
    g_rootSet->m_set.Insert(object, object);
    GC_WriteBarrier(g_rootSet, object);
}

void GC_AddPlacedRoot(QFLObject* object, int32_t* place)
{
    if (g_rootSet == nullptr) g_rootSet = new GC_RootSet();
    g_rootSet->AddPlaced(object, place);
    GC_WriteBarrier(g_rootSet, object);
}

void GC_RemovePlacedRoot(int32_t* place)
{
    if (g_rootSet != nullptr) g_rootSet->RemovePlaced(place);
}

void GC_RemoveRoot(QFLObject* object)
{
    if (object == nullptr || g_rootSet == nullptr) return;
    if (int32_t* place = object->RootPlace())
    {
        g_rootSet->RemovePlaced(place);
        return;
    }
    GCPointerSet& set = g_rootSet->m_set;
    if (!set.Remove(object)) return;
    if (set.Count() * 4 < set.Capacity())
    {
        int32_t want = static_cast<int32_t>(static_cast<float>(set.Count()) * 1.6666666f);
        int32_t capacity = 8;
        while (capacity < want)
            capacity *= 2;
        if (capacity < set.Capacity()) set.Resize(capacity);
    }
}

bool GC_IsRoot(QFLObject* object)
{
    if (g_rootSet == nullptr || object == nullptr) return false;
    if (const int32_t* place = object->RootPlace()) return *place >= 0;
    return g_rootSet->m_set.Contains(object);
}
QFLObject* GC_GetRootSet()
{
    return g_rootSet;
}
int32_t GC_RootCount()
{
    return g_rootSet != nullptr ? g_rootSet->m_set.Count() + g_rootSet->m_placed.count : 0;
}
int32_t GC_RootCapacity()
{
    return g_rootSet != nullptr ? g_rootSet->m_set.Capacity() : 0;
}

// ---- Object list ---------------------------------------------------------------------------------

void GC_ObjectList::Add(QFLObject* object, int32_t force)
{
    if (object == nullptr) return;
    if ((force & 1) == 0 && object->m_generation != generation) return;
    if (count == capacity)
    {
        int32_t grown = capacity == 0 ? 1 : capacity * 2;
        items = static_cast<QFLObject**>(MemoryManager::Reallocate(
            items, static_cast<size_t>(grown) * sizeof(QFLObject*), __FILE__, __LINE__));
        capacity = grown;
    }
    items[count++] = object;
}

void GC_ObjectList::Free()
{
    MEM_FREE(items);
    items = nullptr;
    count = capacity = 0;
}

// ---- Value cells ---------------------------------------------------------------------------------

RValue* GC_AllocValueCell(bool zero)
{
    RValue* cell = g_freeCells;
    if (cell != nullptr)
    {
        g_freeCells = static_cast<RValue*>(cell->ptr);
        --g_freeCellCount;
        if (zero) std::memset(static_cast<void*>(cell), 0, sizeof(RValue));
        return cell;
    }
    return GC_AllocPoolCell(zero);
}

RValue* GC_AllocPoolCell(bool zero)
{
    void* p = g_valueCellPool.Allocate(zero);
    if (p == nullptr) KQError("Memory allocation failed: Attempting to allocate %llu bytes\n", 16ull);
    return static_cast<RValue*>(p);
}

void GC_LinkFreeValue(RValue* cell)
{
    if (cell == nullptr) return;
    cell->ptr = g_freeCells;
    g_freeCells = cell;
    ++g_freeCellCount;
}

void GC_LinkValueToChain(RValue* cell, RValue** head, RValue** tail)
{
    cell->ptr = *head;
    *head = cell;
    if (*tail == nullptr) *tail = cell;
}

void GC_SpliceFreeValues(RValue* head, RValue* tail, int32_t count)
{
    if (head == nullptr || tail == nullptr) return;
    QFLObject::MoveCellEpoch();
    tail->ptr = g_freeCells;
    g_freeCells = head;
    g_freeCellCount += count;
}

int64_t GC_ValueCellBytes()
{
    return (static_cast<int64_t>(g_valueCellPool.FreeCount()) + g_freeCellCount) * 16;
}

int32_t GC_FreeValueCount()
{
    return g_freeCellCount;
}
