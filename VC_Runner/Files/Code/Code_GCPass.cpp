#include "Code/Code_GCPass.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "Code/Code_GCThread.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Timing.h"
#include "host/Clock.h"

namespace
{
// Policy constants.
constexpr int32_t kClockCheckInterval = 32;
constexpr float kAllocationMultiplier = 3.0f;
constexpr float kAverageWeight = 0.02f;
constexpr int32_t kQuietMarked = 200;
constexpr int64_t kQuietTime = 500;
constexpr float kGrowthRatio = 2.0f;
constexpr float kFreedRatioLimit = 4.0f;
constexpr float kRelativeRatio = 0.5f;
constexpr float kRunningRatioFactor = 1.1f;
constexpr float kTimeRatio = 2.0f;
constexpr int32_t kMaxProviders = 16;

// One bit per collector table entry.
uint32_t* g_markBits = nullptr;
int32_t g_markWords = 0;

GC_ObjectList g_rootList;
GCRootProvider g_providers[kMaxProviders];
int32_t g_providerCount = 0;

// The test clock moves only at the frame's wait, so a budget read from it alone would never run out
// and every automatic pass would mark the whole heap in one step, unlike a real run. Under it the
// collector's clock adds the work done: each object or value the drain marks counts this many
// nanoseconds, so passes keep their budget and their times, and stay the same from run to run.
constexpr int64_t kTestClockMarkNanos = 100;
int64_t g_testClockMarkNanos = 0;

// The clock of the mark budget and the pass times.
int64_t PassClock()
{
    if (!host::Clock_IsTestTime()) return Timing_GetTime();
    return Timing_GetTime() + g_testClockMarkNanos / 1000;
}

// Of the pass in progress: the largest epoch distance of the remembered objects it started from.
int32_t g_maxEpochDistance = 0;
// The first error a dispose method raised in this call.
std::exception_ptr g_disposeError;

int32_t MarkBits()
{
    return g_markWords * 32;
}

bool Marked(int32_t index)
{
    return index >= 0 && index < MarkBits() && ((g_markBits[index >> 5] >> (index & 31)) & 1u) != 0;
}

// Grows the bitmap to the table size (new words zeroed); a new pass clears every word.
void SizeBitmap(bool clear)
{
    int32_t words = (g_GCObjectTable.capacity + 31) / 32;
    if (words > g_markWords)
    {
        g_markBits = static_cast<uint32_t*>(MemoryManager::Reallocate(
            g_markBits, static_cast<size_t>(words) * sizeof(uint32_t), __FILE__, __LINE__));
        std::memset(g_markBits + g_markWords, 0, static_cast<size_t>(words - g_markWords) * sizeof(uint32_t));
        g_markWords = words;
    }
    if (clear && g_markBits != nullptr)
        std::memset(g_markBits, 0, static_cast<size_t>(g_markWords) * sizeof(uint32_t));
}

template <typename F> void Capturing(F&& f)
{
    try
    {
        f();
    }
    catch (...)
    {
        if (!g_disposeError) g_disposeError = std::current_exception();
    }
}

// Drains the dirty list. Budget-limited: past the quota the clock is read every 32 entries, and the
// drain stops (false) once the call has run longer than the budget.
bool Drain(bool budgeted, int64_t callStart, int32_t quota)
{
    GCDirtyList& d = g_GCDirtyList;
    int32_t n = 0;
    while (d.processed < d.count)
    {
        const GCDirtyEntry entry = d.entries[d.processed++];
        if (entry.isValue != 0)
        {
            GC_MarkValueObject(static_cast<const RValue*>(entry.pointer));
        }
        else if (entry.pointer != nullptr)
        {
            QFLObject* object = static_cast<QFLObject*>(entry.pointer);
            if (entry.force != 0) g_GCState.forceMark = true;
            object->Mark(g_markBits, MarkBits());
            g_GCState.forceMark = false;
            object->m_flags &= ~OBJECT_FLAG_QUEUED;
        }
        ++n;
        g_testClockMarkNanos += kTestClockMarkNanos;
        if (budgeted && n > quota && (n - quota) % kClockCheckInterval == 0 &&
            PassClock() - callStart > g_GCState.markBudget)
            return false;
    }
    return true;
}

void StartPass(int32_t s)
{
    GCState& st = g_GCState;
    st.passLevel = s;
    ++st.epoch;
    g_GCGenerations[s].passTime = 0;

    int32_t lowest = INT_MAX;
    int32_t highest = -1;
    for (int32_t g = 0; g <= s; ++g)
    {
        if (g_GCGenerations[g].lowestIndex < lowest) lowest = g_GCGenerations[g].lowestIndex;
        if (g_GCGenerations[g].highestIndex > highest) highest = g_GCGenerations[g].highestIndex;
    }
    if (highest >= g_GCObjectTable.capacity) highest = g_GCObjectTable.capacity - 1;
    if (highest < 0 || lowest > highest)
        GC_BeginMarking(0, 0, s);
    else
        GC_BeginMarking(lowest, highest + 1, s);

    g_maxEpochDistance = 0;
    for (auto& entry : g_GCGenerations[s].remembered)
    {
        QFLObject* o = entry.key;
        if ((o->m_flags & OBJECT_FLAG_QUEUED) != 0 || o->m_lastMarkedEpoch >= st.epoch) continue;
        if (o->m_generation == s)
        {
            int32_t distance = static_cast<int32_t>(st.epoch - static_cast<uint32_t>(o->m_creationEpoch));
            if (distance > g_maxEpochDistance) g_maxEpochDistance = distance;
        }
        GC_MarkDirty(o, 1);
    }
}

void QueueRoots(int32_t s)
{
    g_rootList.Clear();
    g_rootList.generation = s;
    g_rootList.Add(GC_GetRootSet(), 1);
    g_rootList.Add(g_pGlobal, 1);
    for (int32_t i = 0; i < g_providerCount; ++i)
        g_providers[i](&g_rootList);
    for (int32_t i = 0; i < g_rootList.count; ++i)
        GC_MarkDirty(g_rootList.items[i], 1);
}

int32_t AllocationQuota()
{
    GCState& st = g_GCState;
    const int32_t count = g_GCObjectTable.count;
    if (st.previousCount >= 0)
    {
        int32_t added = count - st.previousCount;
        if (added < 0) added = 0;
        st.allocationEstimate = st.allocationEstimate * (1.0f - kAverageWeight) +
                                kAllocationMultiplier * static_cast<float>(added) * kAverageWeight;
    }
    st.previousCount = count;
    return static_cast<int32_t>(std::floor(st.allocationEstimate));
}

QFLObject* DeadObjectAt(int32_t index, int32_t s)
{
    if (Marked(index)) return nullptr;
    QFLObject* o = GCObjectTable_Get(&g_GCObjectTable, index);
    return (o != nullptr && o->m_generation <= s) ? o : nullptr;
}

// Calls the "@@Dispose@@" methods of the dead objects; true when any was called.
bool CallDisposeMethods(int32_t s)
{
    GCState& st = g_GCState;
    if (st.disposeSlot < 0) st.disposeSlot = Code_Variable_FindSlot("@@Dispose@@");
    if (st.disposeSlot < 0) return false;
    bool called = false;
    // The calls may register objects (never inside the range) and grow the table: the table is read
    // afresh for every index.
    for (int32_t i = st.rangeStart; i < st.rangeEnd; ++i)
    {
        QFLObject* o = DeadObjectAt(i, s);
        if (o == nullptr || (o->m_flags & OBJECT_FLAG_DISPOSED) != 0) continue;
        const RValue* member = o->GetDisposeMethod();
        if (member == nullptr || member->kind == VALUE_UNSET) continue;
        RValue method; // a borrowed copy: the object keeps the method alive through the call
        method.v64 = member->v64;
        method.flags = member->flags;
        method.kind = member->kind;
        o->m_flags |= OBJECT_FLAG_DISPOSED;
        Capturing(
            [&]
            {
                RValue result;
                if (JS_CallMethod(o, &result, &method, 0, nullptr) == 0) called = true;
            });
        method.SetUndefined();
        // What the call made reachable again is marked, and is not disposed in turn.
        Drain(false, 0, 0);
    }
    return called;
}

// The "dispose" member of a plain struct when it is callable (a borrowed value), else unset.
RValue DisposeMember(QFLObject* o)
{
    RValue member;
    member.kind = VALUE_UNSET;
    if (o->m_objectKind != OBJECT_KIND_STRUCT || o->m_fixed != nullptr) return member;
    RValue found;
    Capturing([&] { JS_GetProperty(o, &found, "dispose"); });
    if ((found.kind & KIND_MASK) == VALUE_OBJECT && JS_IsCallable(&found))
    {
        member.v64 = found.v64;
        member.kind = found.kind;
    }
    found.v64 = 0;
    found.kind = VALUE_UNSET;
    return member;
}

// Calls the "dispose" members of the dead plain structs while every dead object still exists, and
// after each call marks what it made reachable again, so that nothing a dispose call stored away is
// freed (or disposed).
void CallDisposeMembers(int32_t s)
{
    GCState& st = g_GCState;
    if (!st.disposeOnFree) return;
    for (int32_t i = st.rangeStart; i < st.rangeEnd; ++i)
    {
        QFLObject* o = DeadObjectAt(i, s);
        if (o == nullptr) continue;
        RValue method = DisposeMember(o);
        if (method.kind == VALUE_UNSET) continue;
        Capturing(
            [&]
            {
                RValue result;
                JS_CallMethod(o, &result, &method, 0, nullptr);
            });
        method.SetUndefined();
        o->m_flags |= OBJECT_FLAG_DISPOSED;
        Drain(false, 0, 0);
    }
}

// Frees the dead objects of the range (at once, or handed to the collector thread); returns how many
// and counts the marked entries of the range.
int32_t Sweep(int32_t s, bool threaded, int32_t* markedInRange)
{
    GCState& st = g_GCState;
    int32_t freed = 0;
    int32_t marked = 0;
    // The dispose members have run: retirement must not call them again.
    std::optional<GCDisposeOffScope> disposeOff;
    disposeOff.emplace();
    for (int32_t i = st.rangeStart; i < st.rangeEnd; ++i)
    {
        if (Marked(i))
        {
            ++marked;
            continue;
        }
        QFLObject* o = DeadObjectAt(i, s);
        if (o == nullptr) continue;
        if (o->m_gcIndex != i)
        {
            g_ConsoleOutput.Output("Entry in wrong slot - entry = %d, actual = %d\n", o->m_gcIndex, i);
            // Retire it from the slot it was found in; a second slot holding it is cleared too.
            if (o->m_gcIndex >= 0 && GCObjectTable_Get(&g_GCObjectTable, o->m_gcIndex) == o)
                GC_ReleaseIndex(&g_GCObjectTable, o->m_gcIndex);
            o->m_gcIndex = i;
        }
        if ((o->m_flags & OBJECT_FLAG_REMEMBERED) != 0)
            for (int32_t g = 0; g <= s; ++g)
                g_GCGenerations[g].Forget(o);
        if (o == g_ArrayLastWriteHolder) g_ArrayLastWriteHolder = nullptr;
        // Weak references let go first, whatever the object's own retirement does.
        o->DetachWeakRefs();
        if (!threaded)
        {
            Capturing([&] { QFLObject::Free(o, true); });
        }
        else
        {
            GC_ReleaseIndex(&g_GCObjectTable, i);
            o->m_gcIndex = -1;
            if (o->m_objectKind == OBJECT_KIND_ARRAY)
            {
                if (QFLArrayObject* holder = dynamic_cast<QFLArrayObject*>(o); holder && holder->m_array)
                {
                    GC_HandOverArray(holder->m_array);
                    holder->m_array = nullptr;
                }
            }
            GC_HandOverObject(o);
        }
        ++freed;
    }
    disposeOff.reset();
    if (threaded) GC_HandOverToThread();
    *markedInRange = marked;
    return freed;
}

// Generations s - 2 down to 0 hand their remembered objects one generation up.
void MoveRememberedSetsUp(int32_t s)
{
    for (int32_t g = s - 2; g >= 0; --g)
    {
        GCPointerSet& from = g_GCGenerations[g].remembered;
        GCPointerSet& to = g_GCGenerations[g + 1].remembered;
        for (auto& entry : from)
            to.Insert(entry.key, entry.value);
        from.Clear();
    }
}

// Promotes generations below s - 1 by one and packs the objects of generations 0..s's index span
// towards its start; the free ranges become the span's end to the table's end.
void CompactAndPromote(int32_t s)
{
    int32_t lowest = INT_MAX;
    int32_t highest = -1;
    for (int32_t g = 0; g <= s; ++g)
    {
        GC_Generation& gen = g_GCGenerations[g];
        if (gen.lowestIndex < lowest) lowest = gen.lowestIndex;
        if (gen.highestIndex > highest) highest = gen.highestIndex;
        gen.lowestIndex = 0x7FFFFFFF;
        gen.highestIndex = -1;
    }
    GCObjectTable& table = g_GCObjectTable;
    if (highest >= table.capacity) highest = table.capacity - 1;
    if (highest < 0 || lowest > highest) return;
    int32_t last = lowest - 1;
    for (int32_t i = lowest; i <= highest; ++i)
    {
        QFLObject* o = table.slots[i];
        if (o == nullptr) continue;
        if (o->m_generation < s - 1) ++o->m_generation;
        // Every slot between the last placed one and i is free by now.
        const int32_t target = last + 1;
        if (target != i)
        {
            table.slots[target] = o;
            table.slots[i] = nullptr;
            o->m_gcIndex = target;
        }
        if (o->m_generation >= 0 && o->m_generation < GC_GENERATION_COUNT)
            g_GCGenerations[o->m_generation].NoteIndex(target);
        last = target;
    }
    GCObjectTable_SetFreeRange(&table, last < 0 ? 0 : last);
}

void RecordStatistics(int32_t s, int32_t passCounter, int32_t freed, int64_t elapsed)
{
    GC_Generation& gen = g_GCGenerations[s];
    const int32_t marked = g_GCState.markedCount;
    if (gen.lastPass == -1)
    {
        gen.baselineMarked = marked;
        gen.baselineFreed = freed;
    }
    else if (gen.lastPass + 1 < passCounter && s <= 3)
    {
        for (int32_t h = s + 1; h < GC_GENERATION_COUNT; ++h)
        {
            if (g_GCGenerations[h].lastPass <= gen.lastPass) continue;
            gen.baselineMarked = marked;
            gen.runningRatio = marked != 0 ? static_cast<float>(freed) / static_cast<float>(marked) : 4096.0f;
            gen.previousEpochDistance = gen.epochDistance;
        }
    }
    gen.epochDistance = g_maxEpochDistance;
    gen.lastPass = passCounter;
    gen.markedCount = marked;
    gen.freedCount = freed;
    gen.passTime += elapsed;
}

void EndPass()
{
    GCState& st = g_GCState;
    GC_ClearDirtyList();
    st.passState = 0;
    st.rangeStart = st.rangeEnd = 0;
}

int32_t CollectCall(int32_t level, int32_t passCounter, int32_t flags)
{
    GCState& st = g_GCState;
    const bool finish = (flags & GC_COLLECT_FINISH) != 0;
    const int64_t callStart = PassClock();
    const bool newPass = st.passState != 1;
    SizeBitmap(newPass);
    if (newPass)
    {
        if (level < 0 || level >= GC_GENERATION_COUNT) return 0;
        StartPass(level);
    }
    const int32_t s = st.passLevel;
    GC_Generation& gen = g_GCGenerations[s];
    auto addTime = [&] { gen.passTime += PassClock() - callStart; };

    QueueRoots(s);
    const int32_t quota = AllocationQuota();
    if (!Drain(!finish, callStart, quota))
    {
        addTime();
        return 1;
    }

    // The collector thread's previous work is finished before this pass hands over any more.
    if (GC_FreesPending())
    {
        if (!finish && GC_ThreadBusy())
        {
            addTime();
            return 1;
        }
        GC_FinishFrees();
    }
    st.threadedFree = st.threadedFreeRequested;

    if (CallDisposeMethods(s))
    {
        EndPass();
        addTime();
        st.passState = 2;
        return 1;
    }

    CallDisposeMembers(s);
    const bool threaded = st.threadedFree && GC_ThreadRunning() && !finish;
    int32_t markedInRange = 0;
    const int32_t freed = Sweep(s, threaded, &markedInRange);

    if (s > 1) MoveRememberedSetsUp(s);
    if (s > 1 || st.rangeEnd - st.rangeStart > 2 * markedInRange) CompactAndPromote(s);

    const int64_t passElapsed = PassClock() - callStart;
    RecordStatistics(s, passCounter, freed, passElapsed);
    st.collectedLevel = s;
    st.collectionTime = passElapsed;
    EndPass();
    st.collectedThisFrame = true;
    return 1;
}

void ShrinkRememberedSets(int32_t level)
{
    for (int32_t g = 0; g < level && g < GC_GENERATION_COUNT; ++g)
    {
        GCPointerSet& set = g_GCGenerations[g].remembered;
        if (set.Capacity() <= 16 || set.Count() * 16 >= set.Capacity()) continue;
        const int32_t want = static_cast<int32_t>(static_cast<float>(set.Count()) * 1.6666666f);
        int32_t capacity = 16;
        while (capacity < want)
            capacity *= 2;
        if (capacity >= set.Capacity()) continue;
        GCPointerSet smaller(capacity);
        for (auto& entry : set)
            smaller.Insert(entry.key, entry.value);
        set = std::move(smaller);
    }
}

// After the pass call of a step.
void FinishStep()
{
    GCState& st = g_GCState;
    if (st.passState == 1) return;
    st.lastLevel = st.currentLevel;
    if (st.passState == 2)
        st.passState = 0;
    else
        st.currentLevel = GC_ChooseNextLevel(st.currentLevel);
    ++st.passCounter;
}

void ResetStatistics(GC_Generation& gen)
{
    gen.markedCount = gen.freedCount = 0;
    gen.baselineMarked = gen.baselineFreed = 0;
    gen.runningRatio = 0.0f;
    gen.passTime = 0;
    gen.epochDistance = gen.previousEpochDistance = 0;
    gen.lastPass = -1;
    gen.secondIndex = -1;
    gen.cycleStamp = g_GCState.passCounter;
}

// Waits for the collector thread and takes in what it freed.
void FinishThreadWork()
{
    if (GC_FreesPending() || g_GCState.threadedFree) GC_FinishFrees();
}

void Forget(QFLObject** object)
{
    if (*object == nullptr) return;
    GC_RemoveRoot(*object);
    *object = nullptr;
}
} // namespace

int32_t GC_Collect(int32_t level, int32_t passCounter, int32_t flags)
{
    const int32_t result = CollectCall(level, passCounter, flags);
    if (g_disposeError)
    {
        std::exception_ptr error = std::move(g_disposeError);
        g_disposeError = nullptr;
        std::rethrow_exception(error);
    }
    return result;
}

void GC_Step(int32_t level)
{
    GCState& st = g_GCState;
    st.collectedThisFrame = false;
    if (!g_GCEnabled) return;
    const bool requested = st.requested;
    if (!st.automatic && !requested) return;
    ++st.stepCount;

    const bool continuing = st.automatic && !requested && level < 0 && st.passState != 0;
    if (!continuing)
    {
        st.passState = 0;
        if (level >= 0)
            st.currentLevel = level;
        else if (st.droppedRule)
        {
            int32_t dropped = g_GCDroppedMark + 1;
            if (dropped > 3) dropped = 3;
            if (dropped > st.currentLevel) st.currentLevel = dropped;
            GC_ClearDroppedMark();
        }
        ShrinkRememberedSets(st.currentLevel);
    }
    st.requested = false;
    const int32_t flags = (level >= 0 || requested) ? GC_COLLECT_FINISH : 0;
    try
    {
        GC_Collect(st.currentLevel, st.passCounter, flags);
    }
    catch (...)
    {
        FinishStep();
        throw;
    }
    FinishStep();
}

void GC_SetPassStatistics(int32_t level, const GC_PassStatistics& statistics)
{
    if (level < 0 || level >= GC_GENERATION_COUNT) return;
    GC_Generation& gen = g_GCGenerations[level];
    gen.markedCount = statistics.marked;
    gen.freedCount = statistics.freed;
    gen.passTime = statistics.passTime;
    gen.baselineMarked = statistics.baselineMarked;
    gen.baselineFreed = statistics.baselineFreed;
    gen.runningRatio = statistics.runningRatio;
}

int32_t GC_ChooseNextLevel(int32_t level)
{
    if (level < 0 || level >= GC_GENERATION_COUNT) return 0;
    GC_Generation& gen = g_GCGenerations[level];
    const int32_t m = gen.markedCount;
    const int32_t f = gen.freedCount;
    const int64_t t = gen.passTime;
    if (m <= kQuietMarked && t <= kQuietTime) return 0;

    bool rise = false;
    const int32_t baseline = gen.baselineMarked - gen.baselineFreed;
    const float growth = baseline < 1 ? 0.0f : static_cast<float>(m - f) / static_cast<float>(baseline);
    if (growth > kGrowthRatio)
        rise = true;
    else if (level <= 2 && m >= 1)
    {
        const float r = gen.runningRatio;
        if (r == 0.0f)
            rise = true;
        else if (r > 0.0f)
        {
            const float freedRatio = static_cast<float>(f) / static_cast<float>(m);
            rise = freedRatio < kFreedRatioLimit && freedRatio / r < kRelativeRatio;
            gen.runningRatio = r * kRunningRatioFactor;
        }
    }
    if (!rise && (level == 1 || level == 2))
    {
        const int64_t below = g_GCGenerations[level - 1].passTime;
        rise = below >= 1 && static_cast<float>(t) / static_cast<float>(below) > kTimeRatio;
    }
    if (!rise) return 0;
    if (level >= 3)
    {
        g_GCGenerations[3].baselineMarked = g_GCGenerations[3].markedCount;
        return 3;
    }
    return level + 1;
}

namespace
{
bool (*g_gcHeadlessQuery)() = nullptr;
} // namespace

void GC_SetHeadlessQuery(bool (*query)())
{
    g_gcHeadlessQuery = query;
}

void GC_CollectFull()
{
    if (!g_GCEnabled || (g_gcHeadlessQuery != nullptr && g_gcHeadlessQuery())) return;
    GCState& st = g_GCState;
    struct RestoreAutomatic
    {
        bool saved;
        ~RestoreAutomatic() { g_GCState.automatic = saved; }
    } restore{st.automatic};
    st.automatic = true;
    GC_Step(4);
    FinishThreadWork();
}

void GC_EndPass()
{
    EndPass();
}

void GC_Clear()
{
    FinishThreadWork();
    EndPass();
    // Objects remember the epoch they were last marked in: it goes on counting.
    const uint32_t epoch = g_GCState.epoch;
    g_GCState = GCState{};
    g_GCState.epoch = epoch;
    GC_ClearDroppedMark();
    for (GC_Generation& gen : g_GCGenerations)
        ResetStatistics(gen);
}

void GC_SetAutomatic(bool automatic)
{
    g_GCState.automatic = automatic;
}

void GC_ResetAllocationEstimate()
{
    g_GCState.allocationEstimate = 0.0f;
}

void GC_SetThreadedFree(bool threaded)
{
    g_GCState.threadedFreeRequested = threaded;
}

int32_t GC_CollectNext(int32_t level, int32_t flags)
{
    return GC_Collect(level, g_GCState.passCounter++, flags);
}

void GC_Reset()
{
    if (!g_GCEnabled) return;
    FinishThreadWork();
    GCState& st = g_GCState;
    EndPass();
    st.currentLevel = 0;
    st.passCounter = 0;
    st.collectedLevel = -1;
    st.collectionTime = 0;
    for (GC_Generation& gen : g_GCGenerations)
        ResetStatistics(gen);
}

void GC_Shutdown()
{
    if (!g_GCEnabled) return;
    FinishThreadWork();
    if (g_pGlobal != nullptr) GC_RemoveObject(g_pGlobal);
    // Forgotten objects leave the root set as well, so that a later collection can free them.
    Forget(&g_pGlobal);
    Script_ForgetPrototypes();
    Forget(&g_pObjectPrototype);
    g_GCState.disposeSlot = -1;
}

void GC_RemoveObject(QFLObject* object)
{
    if (object == nullptr) return;
    int32_t top = object->m_generation;
    if (top >= GC_GENERATION_COUNT) top = GC_GENERATION_COUNT - 1;
    for (int32_t g = 0; g <= top; ++g)
        g_GCGenerations[g].Forget(object);
    object->m_flags &= ~OBJECT_FLAG_REMEMBERED;
}

void GC_RequestCollection()
{
    g_GCState.requested = true;
    g_GCState.currentLevel = 3;
}

void GC_SetMarkBudget(int64_t micros)
{
    g_GCState.markBudget = micros < 0 ? 0 : micros;
}

void GC_AddRootProvider(GCRootProvider provider)
{
    if (provider == nullptr) return;
    for (int32_t i = 0; i < g_providerCount; ++i)
        if (g_providers[i] == provider) return;
    if (g_providerCount < kMaxProviders) g_providers[g_providerCount++] = provider;
}

void GC_RemoveRootProvider(GCRootProvider provider)
{
    for (int32_t i = 0; i < g_providerCount; ++i)
    {
        if (g_providers[i] != provider) continue;
        g_providers[i] = g_providers[--g_providerCount];
        return;
    }
}

bool GC_IsMarked(int32_t index)
{
    return Marked(index);
}
