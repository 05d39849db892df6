/*
 * Runs an entry function on a POSIX thread and lets that thread sleep until another one wakes it
 * or a time passes. Start builds the wake block once and keeps it for later starts, and the
 * destructor frees it after joining. WaitForWake and Wake meet under the block's mutex, with
 * `sleeping` telling the waker whether there is anyone to signal. Stopping is only a request: the
 * entry function has to ask for it and return by itself.
 */
#include "Platform/Thread.h"

#include <cerrno>
#include <ctime>
#include <new>

#include "Platform/ConsoleOutput.h"
#include "Platform/Mutex.h"
#include "host/Clock.h"
#include "host/System.h"

namespace
{
// A wait of at most ~100 years keeps the deadline arithmetic in range.
constexpr int64_t kMaxWaitMicros = 100LL * 365 * 24 * 3600 * 1'000'000;

// The real-time clock's time `micros` from now, for pthread_cond_timedwait.
timespec WallDeadline(int64_t micros)
{
    if (micros > kMaxWaitMicros) micros = kMaxWaitMicros;
    int64_t at = host::Clock_WallMicros() + micros;
    timespec ts;
    // A time of 5,250,000 microseconds becomes 5 seconds and 250,000,000 nanoseconds, which keeps
    // the nanoseconds below one second as the timed wait requires.
    ts.tv_sec = static_cast<time_t>(at / 1'000'000);
    ts.tv_nsec = static_cast<long>((at % 1'000'000) * 1000);
    return ts;
}

void DestroyWakeBlock(EngineThread::WakeBlock* block)
{
    pthread_cond_destroy(&block->condition);
    pthread_mutex_destroy(&block->mutex);
    delete block;
}
} // namespace

EngineThread::~EngineThread()
{
    // The thread may still use the wake block, so it has to end before the block is destroyed.
    Join();
    if (wake != nullptr)
    {
        DestroyWakeBlock(wake);
        wake = nullptr;
    }
}

bool EngineThread::Start(Entry threadEntry, void* data, const char*)
{
    // The flag stays set after the entry function has returned, until Join; `running` being false
    // is therefore not enough to start again.
    if (m_joinable) return false;
    userData = data;
    entry = threadEntry;

    // The wake block exists before the thread does: the thread may wait on it at once.
    if (wake == nullptr)
    {
        auto* block = new (std::nothrow) WakeBlock;
        if (block == nullptr)
        {
            running.store(false, std::memory_order_release);
            return false;
        }
        block->holds.store(0, std::memory_order_relaxed);
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // WaitForWake locks again even when its caller already holds the mutex, which would
        // deadlock on a plain one.
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        int rc = pthread_mutex_init(&block->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
        if (rc != 0)
        {
            g_ConsoleOutput.Output("Error creating thread wake mutex\n");
            delete block;
            running.store(false, std::memory_order_release);
            return false;
        }
        if (pthread_cond_init(&block->condition, nullptr) != 0)
        {
            g_ConsoleOutput.Output("Error creating thread wake condition variable\n");
            pthread_mutex_destroy(&block->mutex);
            delete block;
            running.store(false, std::memory_order_release);
            return false;
        }
        wake = block;
    }

    // Set before the thread exists, because a short entry function could finish and clear the flag
    // first, and a later store here would then leave it set for good.
    running.store(true, std::memory_order_release);
    error = pthread_create(&handle, nullptr, &EngineThread::ThreadMain, this);
    if (error != 0)
    {
        running.store(false, std::memory_order_release);
        return false;
    }
    m_joinable = true;
    return true;
}

void* EngineThread::ThreadMain(void* self)
{
    auto* thread = static_cast<EngineThread*>(self);
    thread->entry(thread->passSelf ? thread : thread->userData);
    // The release store pairs with the acquire load in IsRunning: whoever reads false also sees
    // what the entry function wrote.
    thread->running.store(false, std::memory_order_release);
    return nullptr;
}

void EngineThread::Join()
{
    if (!m_joinable) return;
    pthread_join(handle, nullptr);
    m_joinable = false;
}

void EngineThread::LockWake()
{
    if (wake == nullptr) return;
    pthread_mutex_lock(&wake->mutex);
    // The count changes only while the mutex is held, so relaxed order is enough; UnlockWake
    // lowers it before letting go for the same reason.
    wake->holds.fetch_add(1, std::memory_order_relaxed);
}

void EngineThread::UnlockWake()
{
    if (wake == nullptr) return;
    wake->holds.fetch_sub(1, std::memory_order_relaxed);
    pthread_mutex_unlock(&wake->mutex);
}

int EngineThread::WaitForWake(int64_t micros)
{
    if (wake == nullptr) return -1;
    // A caller with two holds reaches a count of 3 here, and the loop gives up two. One hold
    // always remains until the condition wait releases it, so a caller that checks for work under
    // LockWake and then waits cannot miss a Wake in between.
    LockWake();
    // The condition wait releases the mutex only once.
    while (wake->holds.load(std::memory_order_relaxed) > 1)
        UnlockWake();

    int result = 0;
    if (micros < 0)
    {
        sleeping.store(true, std::memory_order_release);
        result = pthread_cond_wait(&wake->condition, &wake->mutex) == 0 ? 0 : -1;
    }
    else if (host::Clock_IsTestTime())
    {
        // Test time only moves when a test moves it: wait in short real slices and time out once the
        // host clock has passed the deadline. Only Wake clears `sleeping`.
        int64_t deadline = host::Clock_NowMicros() + micros;
        sleeping.store(true, std::memory_order_release);
        while (sleeping.load(std::memory_order_acquire))
        {
            if (host::Clock_NowMicros() >= deadline)
            {
                result = 1;
                break;
            }
            // A slice that times out after 1 ms is no error; the loop goes round to read the host
            // clock again.
            timespec slice = WallDeadline(1000);
            int rc = pthread_cond_timedwait(&wake->condition, &wake->mutex, &slice);
            if (rc != 0 && rc != ETIMEDOUT)
            {
                result = -1;
                break;
            }
        }
    }
    else
    {
        timespec until = WallDeadline(micros);
        sleeping.store(true, std::memory_order_release);
        int rc = pthread_cond_timedwait(&wake->condition, &wake->mutex, &until);
        result = rc == 0 ? 0 : (rc == ETIMEDOUT ? 1 : -1);
    }
    // After a time-out or an error nobody else has cleared the flag. Clearing it before the unlock
    // keeps a later Wake from signalling a thread that no longer waits.
    sleeping.store(false, std::memory_order_release);
    UnlockWake();
    return result;
}

void EngineThread::Wake()
{
    if (wake == nullptr) return;
    LockWake();
    if (sleeping.load(std::memory_order_acquire))
    {
        pthread_cond_signal(&wake->condition);
        // The sleeper cannot return from its wait until the mutex is released, so it finds the
        // flag already cleared. A second Wake before the next sleep does nothing.
        sleeping.store(false, std::memory_order_release);
    }
    UnlockWake();
}

void EngineThread::RequestStop()
{
    // Without a stop lock the atomic flag alone carries the request.
    if (stopLock != nullptr) stopLock->Lock();
    stopRequest.store(true, std::memory_order_release);
    if (stopLock != nullptr) stopLock->Unlock();
}

bool EngineThread::IsStopRequested()
{
    if (stopLock != nullptr) stopLock->Lock();
    bool requested = stopRequest.load(std::memory_order_acquire);
    if (stopLock != nullptr) stopLock->Unlock();
    return requested;
}

void Thread_SleepMs(int milliseconds)
{
    // Widening before the multiplication matters: 3,000,000 ms is 3,000,000,000 microseconds, too
    // many for a 32-bit int.
    if (milliseconds > 0) host::Clock_SleepMicros(static_cast<int64_t>(milliseconds) * 1000);
}

int Thread_HardwareConcurrency()
{
    return host::System_HardwareConcurrency();
}
