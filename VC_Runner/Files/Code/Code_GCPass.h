// The collection pass and the per-frame step of the script-object collector.
//
// A pass collects generations 0..s over the collector indices those generations span: it marks from
// the roots (the root set, the global object, what the root providers add, and the remembered set of
// generation s) through the dirty list, under a time budget unless it runs to completion; it calls
// the "@@Dispose@@" methods of dead objects (and then postpones the sweep to a later pass) and the
// "dispose" members of dead plain structs (before anything is freed); it frees the dead objects, at
// once or on the collector thread; it promotes and compacts; and it keeps the statistics from which
// the step chooses how many generations the next pass collects.
#pragma once

#include <cstdint>

class QFLObject;
struct GC_ObjectList;

// GC_Collect flag: run to completion, without a budget, freeing at once.
constexpr int32_t GC_COLLECT_FINISH = 1;

// One call of the pass at level s (0..4; others end at once with 0). Starts a pass when none is in
// progress, else continues the one in progress. Returns 1 when it worked. An error raised by a
// dispose method is passed on once the pass has put its structures in order.
int32_t GC_Collect(int32_t level, int32_t passCounter, int32_t flags);
// The per-frame step (level -1: automatic). Nothing while the collector is off, or while automatic
// collection is off and no collection was requested.
void GC_Step(int32_t level);
// A finished collection of all five generations (nothing while the collector is off or the engine
// runs headless).
void GC_CollectFull();
// Installs the question whether the engine runs headless (the command line's module answers it);
// with none installed it is not.
void GC_SetHeadlessQuery(bool (*query)());
// GC_Collect with the next pass counter.
int32_t GC_CollectNext(int32_t level, int32_t flags);
// Ends the pass in progress: no pass, no collected range, an empty dirty list.
void GC_EndPass();
// Finishes pending work and puts the collector's state, settings and every generation's statistics
// back to their start values (the remembered sets and index ranges stay, as for GC_Reset; so does
// the marking epoch, which objects remember).
void GC_Clear();
// gc_enable: whether the per-frame step collects by itself.
void GC_SetAutomatic(bool automatic);
// Forgets the new objects counted so far: the marking a budgeted call does regardless of its budget
// starts again from none.
void GC_ResetAllocationEstimate();
// Whether dead objects are freed on the collector thread (taking effect at the end of a pass).
void GC_SetThreadedFree(bool threaded);
// Finishes pending work, abandons a pass in progress and resets level, pass counter and every
// generation's statistics. The remembered sets and index ranges stay: they describe live objects.
void GC_Reset();
// Finishes pending work and forgets the global object, the prototypes and the "@@Dispose@@" slot.
void GC_Shutdown();
// Removes the object from the remembered sets of generations 0 up to its own.
void GC_RemoveObject(QFLObject* object);

// The statistics of a generation's last pass that choose the level of the next one.
struct GC_PassStatistics
{
    int32_t marked = 0;
    int32_t freed = 0;
    int64_t passTime = 0;
    int32_t baselineMarked = 0;
    int32_t baselineFreed = 0;
    float runningRatio = 0.0f;
};
// Replaces a generation's pass statistics (as a finished pass of that level would leave them);
// nothing for a level out of range.
void GC_SetPassStatistics(int32_t level, const GC_PassStatistics& statistics);

// gc_collect: the next step collects generations 0..3 from scratch, to completion.
void GC_RequestCollection();
// gc_target_frame_time: the marking budget in microseconds (negative values become 0).
void GC_SetMarkBudget(int64_t micros);

// The level after a finished pass at `level`, from that generation's statistics (and the running
// ratio it updates). Levels outside 0..4 give 0.
int32_t GC_ChooseNextLevel(int32_t level);

// Engine-held objects that are not in the root set (the running room's, the camera's, the
// debugger's) are added by root providers: each is called at every pass call and adds its objects
// to the list with force (GC_ObjectList::Add(object, 1)).
using GCRootProvider = void (*)(GC_ObjectList* roots);
void GC_AddRootProvider(GCRootProvider provider);
void GC_RemoveRootProvider(GCRootProvider provider);

// The mark bitmap of the current pass: whether collector index `index` was marked.
bool GC_IsMarked(int32_t index);
