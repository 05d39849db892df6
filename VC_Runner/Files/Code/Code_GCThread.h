// The collector thread ("GC Thread") and the hand-over through which the collection pass gives it
// dead objects and arrays to free. The main thread fills the hand-over lists only while the thread
// is idle and then raises the request counter; the thread frees everything into the deferred-release
// batch and raises the completion counter; the main thread finishes the batch (string and array
// releases, free lists, value cells) once the thread is idle again.
//
// QFLObject::FreeMembersInto of every object kind runs on this thread: it may touch only the dying
// object itself, memory-manager memory and the batch (strings and arrays wait in the batch).
#pragma once

#include <cstdint>

class QFLObject;
struct QFLArray;

// Starts the collector thread once (later calls do nothing). False when it could not be started.
bool GC_StartThread();
// Asks the thread to stop, wakes it and waits for it to end. Work it had not started stays queued:
// GC_WaitForThread then does it on the calling thread. The thread can be started again afterwards.
// Nothing when it is not running.
void GC_StopThread();
// True from GC_StartThread until GC_StopThread.
bool GC_ThreadRunning();

// The thread has work it has not completed (completions < requests).
bool GC_ThreadBusy();
// Main thread: waits (spinning, waking the thread) until the thread is idle.
void GC_WaitForThread();

// Main thread, thread idle: queue a dead object (already out of the collector table, its weak
// references detached) or an array record whose holder is dying.
void GC_HandOverObject(QFLObject* object);
void GC_HandOverArray(QFLArray* array);
// Main thread, thread idle: when anything is queued, hands it to the thread (requests + 1). True
// when something was handed over.
bool GC_HandOverToThread();
// Objects and arrays queued and not handed over yet.
int32_t GC_HandOverObjectCount();
int32_t GC_HandOverArrayCount();

// Main thread, thread idle (it waits for that): moves the objects the thread retired onto their
// free lists, releases the strings and arrays of the deferred-release batch, returns its value cells
// and empties the hand-over lists.
void GC_FinishFrees();
// True while a completed hand-over has not been finished by GC_FinishFrees.
bool GC_FreesPending();

// Microseconds the thread's last loop iteration spent working (the "collection_time" figure).
int64_t GC_ThreadFreeTime();

// The thread's pause between iterations, kept from one iteration to the next: at the first
// iteration with a deadline it is 0; afterwards, with x = 0.7 x (deadline - t), it drops to x when x
// is below it and otherwise moves 2% of the way towards deadline - t. Below 1 it is 0.
struct GCThreadPacer
{
    int64_t pause = 0;
    bool started = false;
    // The pause after work that ended at `t`, for an iteration with `deadline`.
    int64_t Next(int64_t deadline, int64_t t);
};

// The deadline of an iteration that starts at `now`: now + min(gap, 40,000 us), where gap is the
// time since the previous iteration while busy, else one frame, never more than one frame; a frame
// is 1,000,000 / rate us, with a rate below 2 taken as 1.
int64_t GC_ThreadDeadline(int64_t now, int64_t previous, bool busy, double rate);
