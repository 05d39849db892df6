/*
 * Keeps the collector's shared state and the work list that feeds its marking. GC_BeginMarking
 * sets the collected range, empties the list and sets the generation limit; GC_MarkDirty and
 * GC_MarkValueDirty then queue objects that pass the flag, epoch and generation tests. The
 * remaining functions set single fields of that state or copy it out as statistics.
 */
#include "Code/Code_GC.h"

#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLObject.h"
#include "Object/QFLArrayObject.h"
#include "Platform/MemoryManager.h"

bool g_GCEnabled = true;

// Separate from the automatic switch in g_GCState: here this flag only decides whether
// GC_PushContext records a container.
void GC_SetEnabled(bool enabled)
{
    g_GCEnabled = enabled;
}

constinit GCState g_GCState{};

void GC_GetStatistics(GC_Statistics* out)
{
    if (out == nullptr) return;
    GC_Statistics s;
    const GCState& st = g_GCState;
    s.enabled = st.automatic;
    s.forceRequested = st.requested;
    // The level counts as a forced generation only while a request is pending; otherwise 0 is
    // reported.
    s.forceGeneration = st.requested ? st.currentLevel : 0;
    s.generationCollected = st.collectedLevel;
    s.valid = st.collectedLevel >= 0 && st.collectedLevel < GC_STATISTICS_GENERATIONS;
    for (int32_t g = 0; g < GC_STATISTICS_GENERATIONS && g < GC_GENERATION_COUNT; ++g)
    {
        s.generations[g].touched = g_GCGenerations[g].markedCount;
        s.generations[g].collected = g_GCGenerations[g].freedCount;
        s.generations[g].traversalTime = g_GCGenerations[g].passTime;
    }
    s.collectionTime = st.collectionTime;
    s.frame = st.stepCount;
    const GCObjectTable& table = g_GCObjectTable;
    s.tableSlots = table.capacity;
    s.tableUsed = table.count;
    // Walks every slot up to capacity, not count, because empty slots can lie between used ones.
    for (int32_t i = 0; i < table.capacity && table.slots != nullptr; ++i)
    {
        const QFLObject* object = table.slots[i];
        if (object == nullptr) continue;
        int32_t g = object->m_generation;
        // Clamped to stay inside liveObjects: a generation of -1 is counted under 0, one past the
        // end under the last.
        if (g < 0) g = 0;
        if (g >= GC_STATISTICS_GENERATIONS) g = GC_STATISTICS_GENERATIONS - 1;
        ++s.liveObjects[g];
    }
    *out = s;
}

void GC_SetAutomaticEnabled(bool enabled)
{
    g_GCState.automatic = enabled;
}

bool GC_IsAutomaticEnabled()
{
    return g_GCState.automatic;
}
GCContextStack g_GCContextStack = {nullptr, 0, 0};
GCDirtyList g_GCDirtyList = {nullptr, 0, 0, 0};

void GC_PushContext(QFLObject* container)
{
    if (!g_GCEnabled) return;
    // Out of memory the stack stays as it was.
    static_cast<void>(g_GCContextStack.Push(container));
}

int32_t GC_GetGeneration()
{
    return g_GCState.currentLevel;
}

void GC_SetGeneration(int32_t level)
{
    g_GCState.currentLevel = level;
}

void GC_SetDisposeOnFree(bool dispose)
{
    g_GCState.disposeOnFree = dispose;
}

void GC_NextEpoch()
{
    ++g_GCState.epoch;
}

void GC_ForceNextMark()
{
    g_GCState.forceMark = true;
}

void GC_BeginMarking(int32_t rangeStart, int32_t rangeEnd, int32_t maxGeneration)
{
    GC_SetCollectedRange(rangeStart, rangeEnd);
    GC_ClearDirtyList();
    g_GCState.passState = 1;
    g_GCState.markedCount = 0;
    g_GCState.maxGeneration = maxGeneration;
}

void GC_SetCollectedRange(int32_t start, int32_t end)
{
    g_GCState.rangeStart = start;
    g_GCState.rangeEnd = end;
}

namespace
{
// An object is queued at most once at a time, and not again in the epoch that marked it: last
// marked in epoch 7, it is refused while the epoch is 7 and can pass once GC_NextEpoch makes it 8.
// Force lifts only the generation limit.
bool ShouldQueue(const QFLObject* object, bool force)
{
    if ((object->m_flags & OBJECT_FLAG_QUEUED) != 0) return false;
    if (object->m_lastMarkedEpoch >= g_GCState.epoch) return false;
    if (!force && object->m_generation > g_GCState.maxGeneration) return false;
    return true;
}

void Append(QFLObject* object, uint8_t force)
{
    GCDirtyList& d = g_GCDirtyList;
    if (d.count == d.capacity)
    {
        // Capacity doubles from 1 (1, 2, 4, 8), and growth may move the block, so pointers to
        // entries must not be kept across an append.
        int32_t capacity = d.capacity == 0 ? 1 : d.capacity * 2;
        d.entries = static_cast<GCDirtyEntry*>(MemoryManager::Reallocate(
            d.entries, static_cast<size_t>(capacity) * sizeof(GCDirtyEntry), __FILE__, __LINE__));
        d.capacity = capacity;
    }
    object->m_flags |= OBJECT_FLAG_QUEUED;
    d.entries[d.count++] = GCDirtyEntry{object, 0, force};
}
} // namespace

void GC_MarkDirty(QFLObject* object, int32_t flags)
{
    if (object == nullptr) return;
    bool force = (flags & 1) != 0;
    if (ShouldQueue(object, force)) Append(object, force ? 1 : 0);
}

// An array is tracked through its holder object, so that is what gets queued; kinds that refer to
// no object give null.
QFLObject* GC_ValueObject(const RValue* value)
{
    if (value == nullptr) return nullptr;
    switch (value->kind & KIND_MASK)
    {
        case VALUE_ARRAY:
            return value->pArray != nullptr ? value->pArray->holder : nullptr;
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:
            return value->pObj;
        default:
            return nullptr;
    }
}

void GC_MarkValueDirty(const RValue* value)
{
    QFLObject* object = GC_ValueObject(value);
    if (object != nullptr && ShouldQueue(object, false)) Append(object, 0);
}

void GC_ClearDirtyList()
{
    GCDirtyList& d = g_GCDirtyList;
    // Entries still waiting lose their queued flag, or ShouldQueue would refuse those objects from
    // then on. The block and its capacity stay for reuse.
    for (int32_t i = d.processed; i < d.count; ++i)
        if (d.entries[i].isValue == 0 && d.entries[i].pointer != nullptr)
            static_cast<QFLObject*>(d.entries[i].pointer)->m_flags &= ~OBJECT_FLAG_QUEUED;
    d.count = 0;
    d.processed = 0;
}
