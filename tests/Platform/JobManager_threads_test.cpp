// The job manager with its worker threads running.
#include <gtest/gtest.h>

#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Code/Code_Error.h"
#include "Platform/JobManager.h"
#include "host/Clock.h"
#include "host/Log.h"
#include "host/System.h"

namespace
{

// The tags of the jobs that have run, in order.
class Record
{
  public:
    void Add(int tag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tags.push_back(tag);
    }
    // Returns a copy made under the lock, so a test can compare it while workers go on adding
    // tags.
    std::vector<int> Tags()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tags;
    }
    bool Has(int tag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int t : m_tags)
            if (t == tag) return true;
        return false;
    }

  private:
    std::mutex m_mutex;
    std::vector<int> m_tags;
};

struct Tagged
{
    Record* record;
    int tag;
    std::function<void()> body; // runs before the tag is recorded
};

// The tag is added after the body returns, so a body that throws leaves no tag and one that waits
// delays it. A recorded tag means the body is done, but the worker may still be finishing the job,
// for example releasing its token.
void RunTagged(void* data)
{
    auto* job = static_cast<Tagged*>(data);
    if (job->body) job->body();
    job->record->Add(job->tag);
}

// A gate that jobs wait at until the test opens it.
class Gate
{
  public:
    // The condition is tested before sleeping and after each wake-up, so a job that arrives after
    // Open passes straight through and a spurious wake-up does not let one pass early.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [&] { return m_open; });
    }
    void Open()
    {
        {
            // The flag is set under the mutex so that a waiter can't test it, miss the
            // notification and then sleep for good. The lock is dropped before notifying, so that
            // the woken threads can take it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_condition.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_open = false;
};

class JobThreads : public testing::Test
{
  protected:
    ~JobThreads() override { host::System_SetHardwareConcurrency(0); }
    // Takes hardware threads, not workers: 3 gives one worker, 4 gives two and 8 gives six. Call
    // it before building the JobManager.
    static void UseWorkers(int hardware) { host::System_SetHardwareConcurrency(hardware); }
};
} // namespace

TEST_F(JobThreads, AJobWaitsForItsTokenWhileALaterJobOnTheSameWorkerRuns)
{
    UseWorkers(3); // one worker
    JobManager jobs;
    Record record;
    int32_t token = jobs.NewTaskToken();
    Tagged waiting{&record, 1, {}};
    Tagged later{&record, 2, {}};
    ASSERT_GE(jobs.AddJob(RunTagged, &waiting, -1, &token, 1), 0);
    ASSERT_GE(jobs.AddJob(RunTagged, &later, -1, nullptr, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return record.Has(2); }));
    EXPECT_FALSE(record.Has(1));
    // A job waiting for its token still counts as queued.
    EXPECT_EQ(jobs.Worker(0)->Queued(), 1);

    jobs.ReleaseTaskToken(token);
    ASSERT_TRUE(WaitUntil([&] { return record.Has(1); }));
    EXPECT_EQ(record.Tags(), (std::vector<int>{2, 1}));
}

TEST_F(JobThreads, AJobDependingOnAnotherJobsTokenSeesItsWork)
{
    UseWorkers(8); // six workers: the two jobs of a chain may run on different threads
    JobManager jobs;
    constexpr int kChains = 40;
    struct Chain
    {
        int produced = 0; // written by the first job, read by the second: ordered by the token
        int seen = -1;
        // Set after `seen` is written. Once the test thread reads true here, it can read `seen`
        // without a race.
        std::atomic<bool> done{false};
    } chains[kChains];
    auto produce = [](void* p) { static_cast<Chain*>(p)->produced = 7; };
    auto consume = [](void* p)
    {
        auto* chain = static_cast<Chain*>(p);
        chain->seen = chain->produced;
        chain->done.store(true);
    };
    for (auto& chain : chains)
    {
        int32_t token = jobs.NewTaskToken();
        ASSERT_GE(jobs.AddJob(produce, &chain, token), 0); // the job holds the token until it has run
        // Must come after the AddJob above: without the job's hold this release would end the
        // token, and the consumer would have nothing to wait for.
        jobs.ReleaseTaskToken(token);
        // The producer may already have finished and its token may be gone. That counts as
        // released, so the consumer is still accepted and can run.
        ASSERT_GE(jobs.AddJob(consume, &chain, -1, &token, 1), 0);
    }
    for (auto& chain : chains)
    {
        ASSERT_TRUE(WaitUntil([&] { return chain.done.load(); }));
        EXPECT_EQ(chain.seen, 7);
    }
}

TEST_F(JobThreads, JobsGoToTheLeastLoadedWorker)
{
    UseWorkers(4); // two workers
    JobManager jobs;
    Record record;
    Gate gate;
    Tagged blocking{&record, 0, [&] { gate.Wait(); }};
    Tagged queuedBehind{&record, 1, {}};
    Tagged elsewhere{&record, 2, {}};

    int64_t blockingId = jobs.AddJob(RunTagged, &blocking);
    // Waits until the blocking job has left the queue and is running. Until then it would count
    // towards worker 0's load and the next job could go to the other worker.
    ASSERT_TRUE(WaitUntil([&] { return jobs.Worker(0)->CurrentJob() == blockingId; }));
    // Both queues are empty: the first worker wins the tie although it is busy.
    jobs.AddJob(RunTagged, &queuedBehind);
    EXPECT_EQ(jobs.Worker(0)->Queued(), 1);
    // Now the second worker has the shorter queue.
    jobs.AddJob(RunTagged, &elsewhere);
    ASSERT_TRUE(WaitUntil([&] { return record.Has(2); }));
    EXPECT_EQ(record.Tags(), (std::vector<int>{2}));

    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return record.Tags().size() == 3; }));
    // Tag 2 came from the second worker while the gate was shut. Worker 0 then finishes 0 before
    // it takes 1.
    EXPECT_EQ(record.Tags(), (std::vector<int>{2, 0, 1}));
}

TEST_F(JobThreads, ManyProducersManyWorkersEveryJobRunsOnce)
{
    UseWorkers(8);
    JobManager jobs;
    constexpr int kProducers = 4;
    constexpr int kJobsEach = 500;
    // One counter per job: producer p uses slots p * 500 to p * 500 + 499, so the four ranges
    // don't overlap and a job run twice shows as 2.
    std::atomic<int> runs[kProducers * kJobsEach] = {};
    auto bump = [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kJobsEach; ++i)
                    jobs.AddJob(bump, &runs[p * kJobsEach + i]);
            });
    for (auto& t : producers)
        t.join();
    // Waits for at least one run per job. The exact count is checked afterwards, so a double run
    // fails there and does not end in a timeout.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            for (auto& r : runs)
                if (r.load() == 0) return false;
            return true;
        }));
    for (auto& r : runs)
        EXPECT_EQ(r.load(), 1);
    for (int32_t i = 0; i < jobs.WorkerCount(); ++i)
        EXPECT_EQ(jobs.Worker(i)->Queued(), 0);
}

TEST_F(JobThreads, AnIdleWorkerEndsAfterTenSecondsAndRestartsOnTheNextJob)
{
    UseWorkers(3);
    host::TestClock clock;
    host::LogCollector log;
    JobManager jobs;
    JobWorker* worker = jobs.Worker(0);
    std::atomic<int> ran{0};
    auto count = [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
    // Both must hold before the clock is moved. A jump made while the worker is still busy would
    // come before its idle time begins and not count towards the ten seconds.
    auto idleAndAsleep = [&] { return worker->State() == kJobWorkerIdle && worker->IsThreadSleeping(); };

    jobs.AddJob(count, &ran);
    ASSERT_TRUE(WaitUntil([&] { return ran.load() == 1; }));
    ASSERT_TRUE(WaitUntil(idleAndAsleep));

    // Test time is in microseconds: this is one short of ten seconds, and the Advance(1) below
    // completes them.
    clock.Advance(9'999'999);
    // Real time, which the test clock ignores. It gives the thread a chance to wake and end too
    // early, if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worker->State(), kJobWorkerIdle); // not yet
    clock.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return worker->State() == kJobWorkerEnded; }));

    // A push joins the old thread and starts a new one.
    jobs.AddJob(count, &ran);
    EXPECT_NE(worker->State(), kJobWorkerEnded);
    ASSERT_TRUE(WaitUntil([&] { return ran.load() == 2; }));

    // Or the frame's reap collects the ended thread first.
    ASSERT_TRUE(WaitUntil(idleAndAsleep));
    clock.Advance(10'000'000);
    ASSERT_TRUE(WaitUntil([&] { return worker->State() == kJobWorkerEnded; }));
    JobManager_SetFrameCounter(5); // 5 % 1 worker: worker 0
    // There is no main-thread job to run; the call is made for its reap. The worker goes from
    // ended to not started, and the next job starts a new thread.
    EXPECT_EQ(jobs.RunMainThreadJobs(0), 0);
    EXPECT_EQ(worker->State(), kJobWorkerNotStarted);
    jobs.AddJob(count, &ran);
    ASSERT_TRUE(WaitUntil([&] { return ran.load() == 3; }));
    EXPECT_FALSE(log.Contains("restarted incorrectly"));
}

TEST_F(JobThreads, ErrorsOnAWorkerThreadArePrintedAndTheWorkerCarriesOn)
{
    UseWorkers(3);
    host::LogCollector log;
    JobManager jobs;
    Record record;
    int32_t token = jobs.NewTaskToken();
    Tagged scriptError{&record, 1, [] { KQError("job failed %d", 1); }};
    // Gives up both holds (the token's first and the job's), leaving nothing for the worker to release.
    Tagged ownRelease{&record, 2,
                      [&]
                      {
                          // The body gives up both holds and returns normally, so tag 2 is
                          // recorded. The error comes from the worker's own release afterwards.
                          jobs.ReleaseTaskToken(token);
                          jobs.ReleaseTaskToken(token);
                      }};
    Tagged plainThrow{&record, 3, [] { throw std::runtime_error("plain failure"); }};
    Tagged fine{&record, 4, {}};
    jobs.AddJob(RunTagged, &scriptError);
    jobs.AddJob(RunTagged, &ownRelease, token);
    jobs.AddJob(RunTagged, &plainThrow);
    jobs.AddJob(RunTagged, &fine);
    // With a single worker and no waiting jobs the four run in order, so tag 4 means that the
    // three errors before it have been dealt with.
    ASSERT_TRUE(WaitUntil([&] { return record.Has(4); }));
    // The tag is recorded from inside the job, so the worker may need a moment more before it has
    // no current job.
    ASSERT_TRUE(WaitUntil([&] { return jobs.Worker(0)->CurrentJob() == -1; }));
    EXPECT_EQ(record.Tags(), (std::vector<int>{2, 4})); // the throwing jobs never reached their tag
    // The log lines lack the newline that ends the ReleaseTaskToken message when it is caught as
    // an exception.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: job failed 1",
                               "Error: JobManager::ReleaseTaskToken() - token 0 doesn't exist",
                               "Error: plain failure",
                           }));
}

TEST_F(JobThreads, TeardownEndsWorkersWithJobsStillWaiting)
{
    UseWorkers(4);
    // Declared outside the manager's scope, as are the jobs' data, because workers may use them
    // until the manager's destructor has joined the threads.
    Record record;
    Tagged blocked{&record, 1, {}};
    Tagged free{&record, 2, {}};
    {
        JobManager jobs;
        int32_t never = jobs.NewTaskToken();
        jobs.AddJob(RunTagged, &blocked, -1, &never, 1);
        jobs.AddJob(RunTagged, &free);
        ASSERT_TRUE(WaitUntil([&] { return record.Has(2); }));
    } // joins the polling worker and the idle one, frees the waiting job
    // Read after the join, so no later tag can appear: teardown drops the waiting job without
    // running it.
    EXPECT_EQ(record.Tags(), (std::vector<int>{2}));
}
