#include "Platform/JobManager.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Platform/ConsoleOutput.h"
#include "Platform/ErrorRaiser.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Support/Support_Timing.h"

JobManager* g_JobManager = nullptr;

JobManager* JobManager_Start()
{
    if (g_JobManager == nullptr) g_JobManager = new JobManager();
    return g_JobManager;
}

namespace
{
std::atomic<int64_t> g_nextJobId{0};
std::atomic<int64_t> g_frameCounter{0};

constexpr int32_t kInitialRingCapacity = 8;
constexpr int32_t kMaxCandidates = 8;

// Prints an error that a job raised on a worker thread, where nothing could catch it.
void PrintJobError(const char* text)
{
    size_t length = std::strlen(text);
    bool newline = length > 0 && text[length - 1] == '\n';
    g_ConsoleOutput.Output("Error: %s%s", text, newline ? "" : "\n");
}

void PrintCurrentException()
{
    try
    {
        throw;
    }
    // A script error's what() is its message.
    catch (const std::exception& e)
    {
        PrintJobError(e.what());
    }
    catch (...)
    {
        PrintJobError("unknown exception in a job");
    }
}

void FreeJob(Job* job)
{
    MEM_FREE(job->dependencies);
    MEM_FREE(job);
}
} // namespace

void JobManager_SetFrameCounter(int64_t frame)
{
    g_frameCounter.store(frame, std::memory_order_relaxed);
}
int64_t JobManager_GetFrameCounter()
{
    return g_frameCounter.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------
// JobWorker

JobWorker::JobWorker(JobManager* manager, int32_t index, bool hasThread)
    : m_manager(manager), m_hasThread(hasThread), m_index(index)
{
    m_capacity = kInitialRingCapacity;
    m_ring = static_cast<Job**>(MEM_ALLOC_ZERO(sizeof(Job*) * m_capacity));
}

JobWorker::~JobWorker()
{
    Stop();
    while (m_read != m_write)
    {
        FreeJob(m_ring[m_read]);
        m_read = (m_read + 1) % m_capacity;
    }
    MEM_FREE(m_ring);
}

int32_t JobWorker::Capacity()
{
    MutexLock lock(m_lock);
    return m_capacity;
}

int32_t JobWorker::HighWater()
{
    MutexLock lock(m_lock);
    return m_highWater;
}

bool JobWorker::IsThreadSleeping()
{
    MutexLock own(m_ownerLock);
    return m_thread != nullptr && m_thread->IsSleeping();
}

int64_t JobWorker::PushJob(JobFunction function, void* userData, int32_t token, const int32_t* dependencies,
                           int32_t dependencyCount)
{
    if (function == nullptr) return -1;
    // Acquire first: a misuse report may throw, and nothing is allocated or queued yet.
    if (token >= 0) m_manager->AcquireTaskToken(token);

    Job* job = static_cast<Job*>(MEM_ALLOC(sizeof(Job)));
    job->id = g_nextJobId.fetch_add(1, std::memory_order_relaxed) + 1;
    job->function = function;
    job->userData = userData;
    job->token = token >= 0 ? token : -1; // only an acquired token is released
    job->dependencies = nullptr;
    job->dependencyCount = 0;
    if (dependencies != nullptr && dependencyCount > 0)
    {
        job->dependencies = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * dependencyCount));
        std::memcpy(job->dependencies, dependencies, sizeof(int32_t) * dependencyCount);
        job->dependencyCount = dependencyCount;
    }
    int64_t id = job->id;

    // The wake mutex is held from before the job is queued until after the thread is signalled, so
    // a worker that is about to sleep either sees the job or gets the signal.
    EngineThread* heldWake = nullptr;
    if (m_hasThread)
    {
        m_ownerLock.Lock();
        heldWake = m_thread;
        if (heldWake != nullptr) heldWake->LockWake();
    }

    m_lock.Lock();
    if (m_queued.load(std::memory_order_relaxed) >= m_capacity - 1)
    {
        int32_t oldCapacity = m_capacity;
        m_capacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
        m_ring = static_cast<Job**>(MEM_REALLOC(m_ring, sizeof(Job*) * m_capacity));
        // A wrapped queue continues after the old end.
        if (m_write < m_read)
        {
            std::memcpy(m_ring + oldCapacity, m_ring, sizeof(Job*) * m_write);
            m_write += oldCapacity;
        }
    }
    m_ring[m_write] = job;
    m_write = (m_write + 1) % m_capacity;
    int32_t queued = m_queued.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (queued > m_highWater) m_highWater = queued;

    if (m_hasThread)
    {
        int32_t state = m_state.load(std::memory_order_acquire);
        if (state == kJobWorkerStopping || state == kJobWorkerEnded)
        {
            // The thread is leaving (or has left) its loop without looking at the queue again:
            // finish it off and start a new one for this job. Leaving needs none of our locks.
            m_thread->Join();
            if (heldWake == m_thread)
            {
                heldWake->UnlockWake();
                heldWake = nullptr;
            }
            DestroyThread();
            m_state.store(kJobWorkerNotStarted, std::memory_order_release);
            state = kJobWorkerNotStarted;
        }
        if (state == kJobWorkerNotStarted)
            Start();
        else if (state == kJobWorkerIdle)
            m_thread->Wake();
    }
    m_lock.Unlock();

    if (m_hasThread)
    {
        if (heldWake != nullptr) heldWake->UnlockWake();
        m_ownerLock.Unlock();
    }
    return id;
}

bool JobWorker::Start()
{
    if (!m_hasThread) return false;
    MutexLock own(m_ownerLock);
    if (m_thread != nullptr)
    {
        g_ConsoleOutput.Output("Job worker thread %d being restarted incorrectly\n", m_index);
        StopThread();
    }

    auto* thread = new EngineThread;
    thread->passSelf = true;
    thread->stopLock = new Mutex("TermMutex");
    // Set before the thread exists: the thread reads both.
    m_thread = thread;
    m_state.store(kJobWorkerRunning, std::memory_order_release);
    if (thread->Start(&JobWorker::ThreadMain, this, "Job Worker Thread")) return true;

    m_state.store(kJobWorkerNotStarted, std::memory_order_release);
    DestroyThread();
    return false;
}

void JobWorker::DestroyThread()
{
    if (m_thread == nullptr) return;
    Mutex* stopLock = m_thread->stopLock;
    delete m_thread;
    delete stopLock;
    m_thread = nullptr;
}

void JobWorker::ThreadMain(void* argument)
{
    auto* thread = static_cast<EngineThread*>(argument);
    auto* worker = static_cast<JobWorker*>(thread->userData);
    while (!thread->IsStopRequested())
        worker->Step();
    worker->m_state.store(kJobWorkerEnded, std::memory_order_release);
}

bool JobWorker::Step()
{
    if (m_queued.load(std::memory_order_acquire) > 0)
    {
        m_state.store(kJobWorkerRunning, std::memory_order_release);
        if (RunOneJob()) return true;
        if (m_hasThread) Timing_Sleep(kBlockedPollMicros);
        return false;
    }

    // Only the worker's own thread gets here for a pool worker, and m_thread does not change while
    // that thread runs.
    EngineThread* thread = m_hasThread ? m_thread : nullptr;
    if (thread != nullptr)
    {
        thread->LockWake();
        // A stop request is made under the wake mutex: seeing none here means its wake-up will
        // find this thread sleeping.
        if (thread->IsStopRequested())
        {
            thread->UnlockWake();
            return true;
        }
    }

    bool sleep = false;
    m_lock.Lock();
    if (m_queued.load(std::memory_order_acquire) == 0)
    {
        if (m_state.load(std::memory_order_acquire) != kJobWorkerIdle)
        {
            m_idleSince = Timing_GetTime();
            m_state.store(kJobWorkerIdle, std::memory_order_release);
        }
        else if (thread != nullptr && Timing_GetTime() - m_idleSince >= kIdleExitMicros)
        {
            m_state.store(kJobWorkerStopping, std::memory_order_release);
            thread->Wake();
            thread->RequestStop();
            m_lock.Unlock();
            thread->UnlockWake();
            return true;
        }
        sleep = true;
    }
    m_lock.Unlock();

    if (thread == nullptr) return true;
    // Sleep only when the queue was seen empty under the locks; a job queued since then has
    // already tried to wake a thread that was not yet sleeping.
    if (sleep)
        thread->WaitForWake(kIdleExitMicros);
    else
        thread->UnlockWake();
    return true;
}

bool JobWorker::RunOneJob()
{
    if (m_queued.load(std::memory_order_acquire) == 0) return true;

    m_lock.Lock();
    Job* job = nullptr;
    int32_t at = m_read;
    for (; at != m_write; at = (at + 1) % m_capacity)
    {
        Job* candidate = m_ring[at];
        if (!m_manager->AnyTokenLive(candidate->dependencies, candidate->dependencyCount))
        {
            job = candidate;
            break;
        }
    }
    if (job == nullptr)
    {
        m_lock.Unlock();
        return false;
    }
    if (at != m_read) m_ring[at] = m_ring[m_read];
    m_ring[m_read] = nullptr;
    m_read = (m_read + 1) % m_capacity;
    m_queued.fetch_sub(1, std::memory_order_acq_rel);
    m_lock.Unlock();

    ExecuteJob(job);
    return true;
}

void JobWorker::ExecuteJob(Job* job)
{
    // Worker threads print what a job raises and carry on; on the main thread the first error is
    // passed on once the job is done with.
    std::exception_ptr failure;
    auto handle = [&]
    {
        if (m_hasThread)
            PrintCurrentException();
        else if (!failure)
            failure = std::current_exception();
    };

    m_currentJob.store(job->id, std::memory_order_release);
    try
    {
        job->function(job->userData);
    }
    catch (...)
    {
        handle();
    }
    if (job->token >= 0)
    {
        try
        {
            m_manager->ReleaseTaskToken(job->token);
        }
        catch (...)
        {
            handle();
        }
    }
    m_currentJob.store(-1, std::memory_order_release);
    FreeJob(job);
    if (failure) std::rethrow_exception(failure);
}

void JobWorker::Reap()
{
    if (!m_hasThread) return;
    MutexLock own(m_ownerLock);
    EngineThread* thread = m_thread;
    if (thread == nullptr) return;
    thread->LockWake();
    m_lock.Lock();
    bool ended = m_state.load(std::memory_order_acquire) == kJobWorkerEnded;
    if (ended) thread->Join();
    m_lock.Unlock();
    thread->UnlockWake();
    if (!ended) return;
    DestroyThread();
    m_state.store(kJobWorkerNotStarted, std::memory_order_release);
    // A thread only ends with its queue empty, and a push onto an ending worker restarts it; this
    // keeps any job from being stranded all the same.
    if (m_queued.load(std::memory_order_acquire) > 0) Start();
}

void JobWorker::StopThread()
{
    m_thread->LockWake();
    m_thread->RequestStop();
    m_thread->Wake();
    m_thread->UnlockWake();
    m_thread->Join();
    DestroyThread();
}

void JobWorker::Stop()
{
    if (!m_hasThread) return;
    MutexLock own(m_ownerLock);
    if (m_thread == nullptr) return;
    StopThread();
    m_state.store(kJobWorkerNotStarted, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// JobManager

JobManager::JobManager()
{
    int threads = Thread_HardwareConcurrency();
    m_workerCount = threads < 4 ? 1 : threads - 2;
    m_workers = new JobWorker*[m_workerCount];
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[i] = new JobWorker(this, i, true);
    m_mainThreadWorker = new JobWorker(this, -1, false);
}

JobManager::~JobManager()
{
    Shutdown();
    for (int32_t i = 0; i < m_workerCount; ++i)
        delete m_workers[i];
    delete[] m_workers;
    delete m_mainThreadWorker;
    if (g_JobManager == this) g_JobManager = nullptr;
}

void JobManager::Shutdown()
{
    for (int32_t i = 0; i < m_workerCount; ++i)
        m_workers[i]->Stop();
}

int64_t JobManager::AddJob(JobFunction function, void* userData, int32_t token, const int32_t* dependencies,
                           int32_t dependencyCount, bool mainThread)
{
    if (mainThread || m_workerCount == 0)
        return m_mainThreadWorker->PushJob(function, userData, token, dependencies, dependencyCount);

    auto emptyAndIdle = [](JobWorker* w) { return w->Queued() == 0 && w->State() == kJobWorkerIdle; };

    JobWorker* chosen = m_workers[m_workerCount >= 9 ? rand() % m_workerCount : 0];
    if (!emptyAndIdle(chosen))
    {
        // The least loaded of up to 8 candidates (the first seen wins ties); an empty idle one at once.
        chosen = nullptr;
        int32_t candidates = m_workerCount < kMaxCandidates ? m_workerCount : kMaxCandidates;
        for (int32_t k = 0; k < candidates; ++k)
        {
            JobWorker* w = m_workers[m_workerCount <= kMaxCandidates ? k : rand() % m_workerCount];
            if (emptyAndIdle(w))
            {
                chosen = w;
                break;
            }
            if (chosen == nullptr || w->Queued() < chosen->Queued()) chosen = w;
        }
    }
    if (chosen == nullptr) return -1;
    return chosen->PushJob(function, userData, token, dependencies, dependencyCount);
}

int32_t JobManager::NewTaskToken()
{
    MutexLock lock(m_lock);
    int32_t token;
    // After wrapping, tokens still held are skipped rather than handed out twice.
    do
    {
        token = m_nextToken.load(std::memory_order_relaxed);
        m_nextToken.store(token == INT32_MAX ? 0 : token + 1, std::memory_order_relaxed);
    } while (m_tokens.Contains(token));
    m_tokens.Insert(token, 1);
    return token;
}

void JobManager::SetNextTaskToken(int32_t token)
{
    MutexLock lock(m_lock);
    m_nextToken.store(token < 0 ? 0 : token, std::memory_order_relaxed);
}

void JobManager::AcquireTaskToken(int32_t token)
{
    bool missing = false;
    m_lock.Lock();
    if (int32_t* count = m_tokens.Find(token))
        ++*count;
    else
        missing = true;
    m_lock.Unlock();
    if (missing) ErrorRaiser_Raise("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token)
{
    bool missing = false;
    bool invalid = false;
    int32_t count = 0;
    m_lock.Lock();
    if (int32_t* entry = m_tokens.Find(token))
    {
        count = *entry;
        if (count == 1)
            m_tokens.Remove(token);
        else if (count > 1)
            --*entry;
        else
            invalid = true;
    }
    else
    {
        missing = true;
    }
    m_lock.Unlock();
    if (missing)
        ErrorRaiser_Raise("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    else if (invalid)
        ErrorRaiser_Raise("JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an "
                "acquire?\n",
                token, count - 1);
}

bool JobManager::AnyTokenLive(const int32_t* tokens, int32_t count)
{
    if (tokens == nullptr || count <= 0) return false;
    MutexLock lock(m_lock);
    for (int32_t i = 0; i < count; ++i)
        if (m_tokens.Contains(tokens[i])) return true;
    return false;
}

int64_t JobManager::RunMainThreadJobs(int64_t micros)
{
    // Engine times are far from the int64 limits; a budget clamped to 2^60 keeps the sums in range.
    constexpr int64_t kBudgetLimit = int64_t(1) << 60;
    if (micros > kBudgetLimit) micros = kBudgetLimit;
    if (micros < -kBudgetLimit) micros = -kBudgetLimit;
    int64_t now = Timing_GetTime();
    int64_t deadline = now + micros;
    while (m_mainThreadWorker->Queued() > 0)
    {
        bool ran = m_mainThreadWorker->Step();
        now = Timing_GetTime();
        if (now >= deadline) break;
        // Every queued job waits on a token: poll instead of spinning until the deadline.
        if (!ran)
        {
            int64_t left = deadline - now;
            Timing_Sleep(left < JobWorker::kBlockedPollMicros ? left : JobWorker::kBlockedPollMicros);
            if (Timing_GetTime() >= deadline) break;
        }
    }

    int64_t frame = JobManager_GetFrameCounter() % m_workerCount;
    if (frame < 0) frame += m_workerCount;
    m_workers[frame]->Reap();

    now = Timing_GetTime();
    return deadline > now ? deadline - now : 0;
}
