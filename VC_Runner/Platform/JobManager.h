// The job manager: short jobs run on a small pool of worker threads, each with its own ring queue,
// plus one queue whose jobs run on the main thread during the frame wait. A job may depend on task
// tokens: it waits in its queue while any of them is still held.
//
// Lock order: a worker's owner lock (pushes, reaping and teardown), the worker thread's wake
// mutex, the worker's "JobWorker" lock, the "JobManager" lock. Job functions run with no engine
// lock held.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/HashMap.h"
#include "Platform/Mutex.h"

class EngineThread;
class JobManager;

using JobFunction = void (*)(void* userData);

struct Job
{
    int64_t id;
    JobFunction function;
    void* userData;
    int32_t token;         // released when the job has run; -1 for none
    int32_t* dependencies; // owned copy of the tokens the job waits for; null for none
    int32_t dependencyCount;
};

// Worker states.
enum JobWorkerState : int32_t
{
    kJobWorkerNotStarted = 0, // or the thread was reaped
    kJobWorkerRunning = 1,
    kJobWorkerIdle = 2,     // waiting on its wake condition
    kJobWorkerStopping = 3, // asked to stop after being idle
    kJobWorkerEnded = 4,    // the thread left its loop
};

class JobWorker
{
  public:
    static constexpr int64_t kIdleExitMicros = 10'000'000;
    static constexpr int64_t kBlockedPollMicros = 250;

    // `index` -1 and no thread for the main-thread queue.
    JobWorker(JobManager* manager, int32_t index, bool hasThread);
    // Stops the thread and frees the jobs still queued (they do not run).
    ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // Queues a job; returns its id, or -1 for a null function. Acquires `token` (when >= 0) and
    // copies the dependency tokens. Starts, restarts or wakes the thread as needed.
    int64_t PushJob(JobFunction function, void* userData, int32_t token, const int32_t* dependencies,
                    int32_t dependencyCount);
    // Makes and starts the thread (state 1); false when it could not be created (state stays 0).
    bool Start();
    // The thread's entry (with the EngineThread as argument).
    static void ThreadMain(void* thread);
    // One turn of the worker's loop: runs one runnable job, or goes idle (the thread sleeps on its
    // wake condition; after 10 s idle it asks itself to stop). Returns false when jobs are queued
    // but none is runnable.
    bool Step();
    // Runs the first queued job none of whose dependency tokens is live; false when there is none
    // (true when nothing is queued). On the main thread an exception from the job or from releasing
    // its token is rethrown after the job is freed; on a worker thread it is printed.
    bool RunOneJob();
    // Joins and destroys a thread that has ended (state 4 -> 0).
    void Reap();
    // Teardown: asks the thread to stop, wakes it, joins and destroys it (state 0). Queued jobs stay.
    void Stop();

    int32_t Index() const { return m_index; }
    bool HasThread() const { return m_hasThread; }
    int32_t State() const { return m_state.load(std::memory_order_acquire); }
    int32_t Queued() const { return m_queued.load(std::memory_order_acquire); }
    int64_t CurrentJob() const { return m_currentJob.load(std::memory_order_acquire); }
    int32_t Capacity();
    int32_t HighWater();
    // True while the worker's thread exists and sleeps on its wake condition.
    bool IsThreadSleeping();

  private:
    void DestroyThread();
    // Asks the thread to stop, wakes it, joins and destroys it (owner lock held, thread exists).
    void StopThread();
    void ExecuteJob(Job* job);

    JobManager* m_manager;
    bool m_hasThread;
    EngineThread* m_thread = nullptr; // changed only by holders of m_ownerLock, while no thread runs
    Job** m_ring = nullptr;
    int32_t m_read = 0;
    int32_t m_write = 0;
    std::atomic<int32_t> m_queued{0};
    int32_t m_capacity = 0;
    int32_t m_highWater = 0;
    int32_t m_index;
    std::atomic<int32_t> m_state{kJobWorkerNotStarted};
    std::atomic<int64_t> m_currentJob{-1};
    Mutex m_lock{"JobWorker"};
    Mutex m_ownerLock{"JobWorkerOwner"};
    int64_t m_idleSince = -1;
};

class JobManager
{
  public:
    // Makes the workers (1 when the machine has fewer than 4 hardware threads, else threads - 2)
    // and the main-thread queue. No thread starts until a worker gets its first job.
    JobManager();
    // Shutdown, then frees the workers and the jobs still queued.
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Stops and joins every worker thread. Queued jobs stay queued (a later push restarts a worker).
    void Shutdown();

    // Queues a job on a pool worker, or on the main-thread queue when `mainThread` is set or there
    // are no pool workers. Returns the job id, or -1 when the job could not be queued.
    int64_t AddJob(JobFunction function, void* userData, int32_t token = -1,
                   const int32_t* dependencies = nullptr, int32_t dependencyCount = 0,
                   bool mainThread = false);

    // A new task token with reference count 1.
    int32_t NewTaskToken();
    // Reference count + 1 / - 1 (the token is gone when it drops to 0). Misuse is raised as a
    // script error once the manager's lock is released.
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);
    // True when any of the tokens is still held.
    bool AnyTokenLive(const int32_t* tokens, int32_t count);
    // The token NewTaskToken tries next (tokens restart at 0 after the largest int32).
    void SetNextTaskToken(int32_t token);

    // Runs main-thread jobs until the queue is empty or `micros` have passed (a job that started
    // before the deadline finishes), then reaps one pool worker whose thread has ended (the one
    // whose index is the frame counter modulo the worker count). Returns the time left, at least 0.
    int64_t RunMainThreadJobs(int64_t micros);

    int32_t WorkerCount() const { return m_workerCount; }
    JobWorker* Worker(int32_t index) const { return m_workers[index]; }
    JobWorker* MainThreadWorker() const { return m_mainThreadWorker; }

  private:
    JobWorker** m_workers = nullptr;
    int32_t m_workerCount = 0;
    JobWorker* m_mainThreadWorker = nullptr;
    std::atomic<int32_t> m_nextToken{0};
    IntHashMap<int32_t> m_tokens; // task token -> reference count
    Mutex m_lock{"JobManager"};
};

// The game's job manager (made at game start-up); null until then.
extern JobManager* g_JobManager;
// Makes the game's job manager when there is none yet; gives it (deleting it clears g_JobManager).
JobManager* JobManager_Start();

// The frame counter that RunMainThreadJobs uses to pick the worker it reaps; the frame loop sets
// it every frame.
void JobManager_SetFrameCounter(int64_t frame);
int64_t JobManager_GetFrameCounter();
