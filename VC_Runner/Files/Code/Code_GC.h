// The driving side of the script-object collector: its state, the context stack that tells the
// write barrier which container is being written, and the dirty list through which marking
// proceeds. The pass and the per-frame step are in Code_GCPass, the collector thread in
// Code_GCThread.
#pragma once

#include <cstdint>

#include "Platform/MemArray.h"

class QFLObject;
struct RValue;

// The generational collector is on (from the start). While off, the write barrier does nothing,
// new objects get no generation bookkeeping and the context stack is not pushed.
extern bool g_GCEnabled;
void GC_SetEnabled(bool enabled);

struct GCState
{
    uint32_t epoch = 1;     // advanced per pass; objects remember the epoch they were last marked in
    int32_t passState = 0;  // 0 idle, 1 marking, 2 dispose calls made (sweep postponed)
    int32_t rangeStart = 0; // collector indices [rangeStart, rangeEnd) being collected
    int32_t rangeEnd = 0;
    int32_t maxGeneration = 0; // the highest generation being collected
    bool forceMark = false;    // the next QFLObject::Mark ignores the generation limit
    int32_t markedCount = 0;   // objects marked in this pass
    int32_t currentLevel = 0;  // the generation level new objects are given
    int32_t passCounter = 0;
    bool disposeOnFree = true; // freeing a plain struct calls its "dispose" member
    int32_t disposeSlot = -1;  // slot id of "@@Dispose@@", -1 until known

    // Driving the passes (Code_GCPass).
    bool automatic = true;             // the per-frame step runs (gc_enable)
    bool requested = false;            // gc_collect asked the next step for a finished collection
    bool threadedFree = true;          // dead objects are freed on the collector thread
    bool threadedFreeRequested = true; // copied into threadedFree at the end of each pass
    bool droppedRule = true;           // the automatic step looks at the dropped-reference mark
    bool collectedThisFrame = false;   // a pass finished in this frame's step
    int32_t passLevel = 0;             // the level of the pass in progress
    int32_t lastLevel = 0;             // the level of the last completed pass
    int32_t stepCount = 0;             // steps run so far
    int64_t markBudget = 100;          // microseconds a budget-limited call may mark for
    float allocationEstimate = 0.0f;   // average of 3 x the new objects per call
    int32_t previousCount = -1;        // the table count at the previous call, -1 before the first
    int32_t collectedLevel = -1;       // the generation the last finished pass collected, -1 before one
    int64_t collectionTime = 0;        // microseconds the last finished pass took
};
extern GCState g_GCState;

// The collector's figures that the overlay's memory window shows and changes.
constexpr int32_t GC_STATISTICS_GENERATIONS = 5;
struct GC_GenerationFigures
{
    int32_t touched = 0;       // objects the generation's last pass marked
    int32_t collected = 0;     // objects it freed
    int64_t traversalTime = 0; // microseconds of marking and sweeping it took
};
struct GC_Statistics
{
    bool enabled = true;                // the per-frame step collects by itself (gc_enable)
    bool forceRequested = false;        // a finished collection is asked of the next step
    int32_t forceGeneration = 0;        // the generation it collects
    int32_t generationCollected = -1;   // the generation last collected (-1 none)
    bool valid = false;                 // a pass has finished since the collector was reset
    GC_GenerationFigures generations[GC_STATISTICS_GENERATIONS];
    int64_t collectionTime = 0;         // microseconds of the last finished pass
    int32_t frame = 0;                  // steps the collector has run
    int32_t tableSlots = 0;             // the object table's slots
    int32_t tableUsed = 0;              // and the slots in use
    int32_t liveObjects[GC_STATISTICS_GENERATIONS] = {}; // live objects per generation (4: 4 and above)
};
// The figures as they are now (the live counts walk the object table).
void GC_GetStatistics(GC_Statistics* out);
// The memory window's switch: whether the per-frame step collects by itself.
void GC_SetAutomaticEnabled(bool enabled);
bool GC_IsAutomaticEnabled();

// The container currently being written (top of the stack).
using GCContextStack = MemArray<QFLObject*>;
extern GCContextStack g_GCContextStack;

// Pushes a container (only while the collector is enabled).
void GC_PushContext(QFLObject* container);
// count := max(count - n, 0).
inline void GC_PopContext(int32_t n)
{
    int32_t c = g_GCContextStack.count - n;
    g_GCContextStack.count = c > 0 ? c : 0;
}
// The top container, null when the stack is empty.
inline QFLObject* GC_CurrentContext()
{
    return g_GCContextStack.count > 0 ? g_GCContextStack.items[g_GCContextStack.count - 1] : nullptr;
}

// Pushes a container for the life of the scope.
class GCContextScope
{
  public:
    explicit GCContextScope(QFLObject* container) : m_count(g_GCContextStack.count)
    {
        GC_PushContext(container);
    }
    ~GCContextScope()
    {
        if (g_GCContextStack.count > m_count) GC_PopContext(g_GCContextStack.count - m_count);
    }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;

  private:
    int32_t m_count;
};

// The generation new objects are given, and setting it (the pass chooses it after each pass).
int32_t GC_GetGeneration();
void GC_SetGeneration(int32_t level);

// Whether freeing a plain struct calls its "dispose" member (on from the start).
void GC_SetDisposeOnFree(bool dispose);
// Frees without "dispose" calls for the life of the scope, then puts the setting back.
class GCDisposeOffScope
{
  public:
    GCDisposeOffScope() : m_saved(g_GCState.disposeOnFree) { GC_SetDisposeOnFree(false); }
    ~GCDisposeOffScope() { GC_SetDisposeOnFree(m_saved); }
    GCDisposeOffScope(const GCDisposeOffScope&) = delete;
    GCDisposeOffScope& operator=(const GCDisposeOffScope&) = delete;

  private:
    bool m_saved;
};

// Starts a new marking epoch: every object counts as unmarked again.
void GC_NextEpoch();
// The next QFLObject::Mark ignores the generation limit (the force is used up by that mark).
void GC_ForceNextMark();
// Marking begins over collector indices [rangeStart, rangeEnd) for generations 0..maxGeneration:
// the dirty list is emptied and the marked count starts again (a pass starts so).
void GC_BeginMarking(int32_t rangeStart, int32_t rangeEnd, int32_t maxGeneration);
// The collector indices [start, end) being collected (none: both 0).
void GC_SetCollectedRange(int32_t start, int32_t end);

// The dirty list: objects (and values) queued for marking.
struct GCDirtyEntry
{
    void* pointer;
    uint8_t isValue;
    uint8_t force;
};
struct GCDirtyList
{
    GCDirtyEntry* entries;
    int32_t count;
    int32_t capacity;
    int32_t processed;
};
extern GCDirtyList g_GCDirtyList;

// Queues an object for marking (bit 0 of flags: force). Nothing when it is already queued, already
// marked in this epoch, or (without force) of a generation above the one being collected.
void GC_MarkDirty(QFLObject* object, int32_t flags);
// The collected object a value holds: an array's holder, an object or an accessor's object; null
// for every other kind.
QFLObject* GC_ValueObject(const RValue* value);
// Queues the object behind an array (its holder), object or accessor value, without force.
void GC_MarkValueDirty(const RValue* value);
// Empties the dirty list, clearing the queued flag of the entries not processed yet.
void GC_ClearDirtyList();
