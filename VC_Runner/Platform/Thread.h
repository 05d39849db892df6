// The engine's thread object over POSIX threads, with a "wake" mutex and condition variable on
// which the thread sleeps until another thread signals it.
//
// Users create an EngineThread with every field cleared, `passSelf` set and a new "TermMutex" stop
// lock (which the user also deletes, after destroying the thread object).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

class Mutex;

class EngineThread
{
  public:
    using Entry = void (*)(void* argument);

    EngineThread() = default;
    // Joins a thread that was not joined yet, then destroys the wake mutex and condition.
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Stores the entry and user data, makes the wake mutex and condition, sets `running` and creates
    // the thread (default attributes). Returns false, with `running` cleared, when anything fails
    // or the object's thread was started and not joined yet. A joined object can be started again.
    // The name only documents the thread.
    bool Start(Entry entry, void* userData, const char* name);
    // Waits for the thread to end (nothing when it never started or was joined already).
    void Join();

    // Lock or unlock the wake mutex (recursive), counting the holds.
    void LockWake();
    void UnlockWake();
    // Called by the thread itself: takes the wake mutex, gives up every hold beyond one, sleeps on
    // the wake condition (forever for a negative time, else at most `micros` microseconds) and
    // releases the mutex. Every hold the caller had on the wake mutex is gone on return.
    // Returns 0 when woken, 1 on time-out, -1 on any other error.
    int WaitForWake(int64_t micros);
    // Under the wake mutex: when the thread is sleeping, signals it and clears `sleeping`.
    void Wake();

    // The stop request, under the stop lock.
    void RequestStop();
    bool IsStopRequested();

    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    bool IsSleeping() const { return sleeping.load(std::memory_order_acquire); }

    struct WakeBlock
    {
        pthread_mutex_t mutex;
        pthread_cond_t condition;
        std::atomic<int32_t> holds;
    };

    pthread_t handle{};
    int32_t error = 0;
    std::atomic<bool> stopRequest{false}; // set and read under stopLock
    std::atomic<bool> running{false};
    bool passSelf = false;
    void* userData = nullptr;
    Entry entry = nullptr;
    Mutex* stopLock = nullptr; // "TermMutex", made and deleted by the owner
    std::atomic<bool> sleeping{false};
    WakeBlock* wake = nullptr; // null until started

    // The POSIX entry: calls `entry` with the thread object (passSelf) or the user data, then clears
    // `running`.
    static void* ThreadMain(void* self);

  private:
    bool m_joinable = false;
};

// Sleeps `milliseconds` (on the host clock: virtual under test time).
void Thread_SleepMs(int milliseconds);
// The number of hardware threads (at least 1).
int Thread_HardwareConcurrency();
