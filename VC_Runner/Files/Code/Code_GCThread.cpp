#include "Code/Code_GCThread.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sched.h>

#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"

namespace
{
// The longest pause of the thread between iterations.
constexpr int64_t kPacingCap = 40'000;

template <typename T> struct GrowList
{
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Add(T item)
    {
        if (count == capacity)
        {
            int32_t grown = capacity == 0 ? 1 : capacity * 2;
            items = static_cast<T*>(
                MemoryManager::Reallocate(items, static_cast<size_t>(grown) * sizeof(T), __FILE__, __LINE__));
            capacity = grown;
        }
        items[count++] = item;
    }
};

// The hand-over. The lists and the batch belong to the main thread while the thread is idle and to
// the thread while it is busy; the counters order the two (release on raise, acquire on read).
GrowList<QFLObject*> g_deadObjects;
GrowList<QFLArray*> g_deadArrays;
GCFreeBatch g_batch;
std::atomic<int32_t> g_requests{0};
std::atomic<int32_t> g_completions{0};
std::atomic<int64_t> g_freeTime{0};
// Main thread: a hand-over whose results GC_FinishFrees has not taken in yet.
bool g_finishPending = false;

EngineThread* g_thread = nullptr;
Mutex* g_stopLock = nullptr;
bool g_atExitRegistered = false;

// Frees an array record whose holder is dying: elements that hold strings or arrays move to cells
// of the batch (released on the main thread), the rest are dropped; the items and the record go.
void FreeArrayInto(QFLArray* array, GCFreeBatch* batch)
{
    if (array == nullptr)
    {
        g_ConsoleOutput.Output("NULL array found in free list\n");
        return;
    }
    if (array->holder == nullptr) g_ConsoleOutput.Output("Array in free list is malformed\n");
    if (array->items != nullptr)
    {
        for (int32_t i = 0; i < array->length; ++i)
        {
            RValue* element = &array->items[i];
            batch->DeferRelease(element);
            element->SetUndefined();
        }
        MEM_FREE(array->items);
    }
    // A record kept inside its holder goes with the holder, which is handed over with it and freed
    // after the arrays.
    if (array->holder == nullptr || array != &array->holder->m_record) MEM_FREE(array);
}

// The thread's share of a hand-over.
void FreeHandedOver()
{
    for (int32_t i = g_deadArrays.count - 1; i >= 0; --i)
        FreeArrayInto(g_deadArrays.items[i], &g_batch);
    g_deadArrays.count = 0;
    for (int32_t i = 0; i < g_deadObjects.count; ++i)
        QFLObject::FreeInto(g_deadObjects.items[i], true, &g_batch);
    g_deadObjects.count = 0;
}

void ThreadLoop(void* argument)
{
    EngineThread* self = static_cast<EngineThread*>(argument);
    GCThreadPacer pacer;
    bool first = true;
    int64_t previous = 0;
    while (!self->IsStopRequested())
    {
        const int64_t now = Timing_GetTime();
        const bool busy = GC_ThreadBusy();
        const bool withDeadline = !first;
        const int64_t deadline = withDeadline ? GC_ThreadDeadline(now, previous, busy, g_FrameRate.Get()) : 0;
        if (busy)
        {
            FreeHandedOver();
            g_completions.fetch_add(1, std::memory_order_release);
        }
        if (withDeadline)
        {
            const int64_t t = Timing_GetTime();
            g_freeTime.store(t - now, std::memory_order_relaxed);
            // The pause is a wait on the wake condition, so that a waiting main thread or a stop
            // request cuts it short (and a test clock is not moved by it).
            const int64_t pause = pacer.Next(deadline, t);
            if (pause > 0) self->WaitForWake(pause);
        }
        previous = now;
        first = false;
    }
}

void StopAtExit()
{
    GC_StopThread();
}
} // namespace

int64_t GCThreadPacer::Next(int64_t deadline, int64_t t)
{
    if (!started)
    {
        started = true;
        pause = 0;
        return 0;
    }
    const double x = 0.7 * static_cast<double>(deadline - t);
    if (x < static_cast<double>(pause))
        pause = static_cast<int64_t>(x);
    else
        pause += static_cast<int64_t>(0.02 * static_cast<double>(deadline - t - pause));
    if (pause < 1) pause = 0;
    return pause;
}

int64_t GC_ThreadDeadline(int64_t now, int64_t previous, bool busy, double rate)
{
    if (!(rate >= 2.0)) rate = 1.0;
    const int64_t frame = static_cast<int64_t>(1'000'000.0 / rate);
    int64_t gap = busy ? now - previous : frame;
    if (gap > frame) gap = frame;
    return now + (gap < kPacingCap ? gap : kPacingCap);
}

bool GC_StartThread()
{
    if (g_thread != nullptr) return true;
    if (g_stopLock == nullptr) g_stopLock = new Mutex("TermMutex");
    EngineThread* thread = new EngineThread();
    thread->passSelf = true;
    thread->stopLock = g_stopLock;
    if (!thread->Start(ThreadLoop, nullptr, "GC Thread"))
    {
        delete thread;
        return false;
    }
    g_thread = thread;
    if (!g_atExitRegistered)
    {
        g_atExitRegistered = true;
        std::atexit(StopAtExit);
    }
    return true;
}

void GC_StopThread()
{
    if (g_thread == nullptr) return;
    g_thread->RequestStop();
    while (g_thread->IsRunning())
    {
        g_thread->Wake();
        sched_yield();
    }
    g_thread->Join();
    delete g_thread;
    g_thread = nullptr;
}

bool GC_ThreadRunning()
{
    return g_thread != nullptr;
}

bool GC_ThreadBusy()
{
    return g_completions.load(std::memory_order_acquire) < g_requests.load(std::memory_order_acquire);
}

void GC_WaitForThread()
{
    while (GC_ThreadBusy())
    {
        if (g_thread == nullptr)
        {
            // No thread to do the work (stopped with work queued): do it here.
            FreeHandedOver();
            g_completions.fetch_add(1, std::memory_order_release);
            continue;
        }
        g_thread->Wake();
        sched_yield();
    }
}

void GC_HandOverObject(QFLObject* object)
{
    if (object != nullptr) g_deadObjects.Add(object);
}

void GC_HandOverArray(QFLArray* array)
{
    g_deadArrays.Add(array);
}

bool GC_HandOverToThread()
{
    if (g_deadObjects.count == 0 && g_deadArrays.count == 0) return false;
    g_finishPending = true;
    g_requests.fetch_add(1, std::memory_order_release);
    return true;
}

int32_t GC_HandOverObjectCount()
{
    return g_deadObjects.count;
}

int32_t GC_HandOverArrayCount()
{
    return g_deadArrays.count;
}

void GC_FinishFrees()
{
    GC_WaitForThread();
    QFLObject::SplicePendingFreeLists();
    g_batch.Finish();
    g_deadObjects.count = 0;
    g_deadArrays.count = 0;
    g_finishPending = false;
}

bool GC_FreesPending()
{
    return g_finishPending;
}

int64_t GC_ThreadFreeTime()
{
    return g_freeTime.load(std::memory_order_relaxed);
}
