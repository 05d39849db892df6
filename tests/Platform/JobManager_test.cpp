// The job manager's single-threaded parts: worker set-up, task tokens and the main-thread queue.
// Nothing here gives a job to a pool worker, so no worker thread starts.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Platform/JobManager.h"
#include "host/Clock.h"
#include "host/System.h"

namespace
{
// Checks the parts of the job manager that need no pool thread: the worker count, the holds on
// task tokens and the main-thread queue. The queue tests pass RunProbe to AddJob with a Probe as
// its data and true as the last argument, then drain the queue through RunMainThreadJobs or
// RunOneJob and compare the tags collected in a vector. Probes are queued by address, so they have
// to stay in place until they have run. The hardware thread count is set before a manager is
// built, because the worker count follows from it.
class JobManagerTest : public testing::Test
{
  protected:
    // Three hardware threads give one worker, so Worker(0) is the whole pool unless a test sets
    // another count.
    JobManagerTest() { host::System_SetHardwareConcurrency(3); }
    // Also runs when an ASSERT ends a test early, so a count set by one test does not carry over
    // to the next.
    ~JobManagerTest() override { host::System_SetHardwareConcurrency(0); }
};

// A main-thread job: appends its tag to `ran`, moves test time on by `cost` and runs `then`.
struct Probe
{
    Probe(std::vector<int>* r, int t, int64_t c = 0, std::function<void()> f = {})
        : ran(r), tag(t), cost(c), then(std::move(f))
    {
    }
    std::vector<int>* ran;
    int tag;
    int64_t cost;
    std::function<void()> then;
};

void RunProbe(void* data)
{
    auto* probe = static_cast<Probe*>(data);
    probe->ran->push_back(probe->tag);
    host::Clock_AdvanceTestTime(probe->cost);
    // Comes last, so a `then` that throws leaves the tag recorded and the time spent. The error
    // test relies on this when it expects tag 1 in `ran`.
    if (probe->then) probe->then();
}

void Nothing(void*) {}
} // namespace

TEST_F(JobManagerTest, WorkerCountFollowsTheHardwareThreads)
{
    // The table follows max(1, hardware - 2): 8 threads give 6 workers, while 1 and 2 threads
    // still give one.
    struct Case
    {
        int hardware;
        int workers;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}, {8, 6}, {16, 14}};
    for (const auto& c : cases)
    {
        host::System_SetHardwareConcurrency(c.hardware);
        JobManager jobs;
        ASSERT_EQ(jobs.WorkerCount(), c.workers) << c.hardware << " hardware threads";
        for (int32_t i = 0; i < jobs.WorkerCount(); ++i)
        {
            JobWorker* w = jobs.Worker(i);
            EXPECT_EQ(w->Index(), i);
            EXPECT_TRUE(w->HasThread());
            EXPECT_EQ(w->State(), kJobWorkerNotStarted); // threads start with the first job
            EXPECT_EQ(w->Capacity(), 8);
            EXPECT_EQ(w->CurrentJob(), -1);
        }
        // The main-thread worker is not among Worker(0) to Worker(count - 1). Its index of -1 sets
        // it apart, and it has no thread of its own to start.
        EXPECT_EQ(jobs.MainThreadWorker()->Index(), -1);
        EXPECT_FALSE(jobs.MainThreadWorker()->HasThread());
    }
}

// Tokens are counted. NewTaskToken gives the first hold and each acquire adds one, so `a` has 1 +
// 2 = 3 holds and stays live until the third release.
TEST_F(JobManagerTest, TokensLiveUntilEveryHoldIsReleased)
{
    JobManager jobs;
    int32_t a = jobs.NewTaskToken();
    int32_t b = jobs.NewTaskToken();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    jobs.AcquireTaskToken(a);
    jobs.AcquireTaskToken(a);
    int32_t both[] = {a, b};
    for (int hold = 3; hold > 0; --hold)
    {
        EXPECT_TRUE(jobs.AnyTokenLive(&a, 1)) << hold << " holds left";
        jobs.ReleaseTaskToken(a);
    }
    EXPECT_FALSE(jobs.AnyTokenLive(&a, 1));
    // One live token is enough: `a` is gone, but `b` still has its first hold.
    EXPECT_TRUE(jobs.AnyTokenLive(both, 2));
    jobs.ReleaseTaskToken(b);
    EXPECT_FALSE(jobs.AnyTokenLive(both, 2));
    // An empty list has nothing live, even when the pointer is null.
    EXPECT_FALSE(jobs.AnyTokenLive(nullptr, 0));
}

TEST_F(JobManagerTest, TokenNumbersWrapAndSkipTokensStillHeld)
{
    JobManager jobs;
    int32_t zero = jobs.NewTaskToken();
    ASSERT_EQ(zero, 0);
    // Moves the counter to its upper end directly. The next token is INT32_MAX, after which
    // numbering goes on from 0 and not into negative values, which mean "no token".
    jobs.SetNextTaskToken(INT32_MAX);
    EXPECT_EQ(jobs.NewTaskToken(), INT32_MAX);
    EXPECT_EQ(jobs.NewTaskToken(), 1); // 0 is still held
    jobs.ReleaseTaskToken(zero);
    // With its last hold released, 0 is free again and is handed out once the counter returns to
    // it.
    jobs.SetNextTaskToken(0);
    EXPECT_EQ(jobs.NewTaskToken(), 0);
}

// Runs each misuse twice on fresh managers: first with errors thrown, where the full message
// including its newline is compared, then in quiet mode, where the call returns and leaves a mark.
// The AddJob case reports AcquireTaskToken because queuing a job takes a hold on its token.
TEST_F(JobManagerTest, TokenMisuseIsAScriptError)
{
    struct Case
    {
        const char* name;
        std::function<void(JobManager&)> misuse;
        std::string message;
    } cases[] = {
        {"acquire an unknown token", [](JobManager& j) { j.AcquireTaskToken(42); },
         "JobManager::AcquireTaskToken() - token 42 doesn't exist\n"},
        {"release an unknown token", [](JobManager& j) { j.ReleaseTaskToken(-3); },
         "JobManager::ReleaseTaskToken() - token -3 doesn't exist\n"},
        {"release once more than acquired",
         [](JobManager& j)
         {
             // The manager is new, so t is 0, the number in the expected message. Its holds go 1,
             // 2, 1, 0, and the third release finds no token.
             int32_t t = j.NewTaskToken();
             j.AcquireTaskToken(t);
             j.ReleaseTaskToken(t);
             j.ReleaseTaskToken(t);
             j.ReleaseTaskToken(t);
         },
         "JobManager::ReleaseTaskToken() - token 0 doesn't exist\n"},
        {"queue a job with an unknown token",
         [](JobManager& j) { j.AddJob(Nothing, nullptr, 7, nullptr, 0, true); },
         "JobManager::AcquireTaskToken() - token 7 doesn't exist\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            JobManager jobs;
            try
            {
                c.misuse(jobs);
                ADD_FAILURE() << "no error raised";
            }
            catch (const KQQFLException& e)
            {
                EXPECT_EQ(e.Message(), c.message);
            }
            // Nothing was left queued and the manager still works.
            EXPECT_EQ(jobs.MainThreadWorker()->Queued(), 0);
            EXPECT_GE(jobs.NewTaskToken(), 0);
        }
        {
            // Quiet mode only marks the error.
            JobManager jobs;
            ErrorQuietScope quiet;
            // Cleared before the call so that the mark seen afterwards comes from this misuse, and
            // again at the end so that it does not reach the next case.
            Error_ClearMarked();
            c.misuse(jobs);
            EXPECT_TRUE(Error_IsMarked());
            Error_ClearMarked();
        }
    }
}

TEST_F(JobManagerTest, MainThreadJobsRunOnlyInsideRunMainThreadJobsInOrder)
{
    host::TestClock clock;
    JobManager jobs;
    std::vector<int> ran;
    Probe probes[] = {{&ran, 1}, {&ran, 2}, {&ran, 3}};
    // Ids start above 0 and rise, so the -1 returned for a refused job can't be mistaken for one.
    int64_t last = 0;
    for (auto& p : probes)
    {
        // Any negative token means none: nothing is acquired or released for it.
        int64_t id = jobs.AddJob(RunProbe, &p, p.tag == 3 ? -5 : -1, nullptr, 0, true);
        EXPECT_GT(id, last);
        last = id;
    }
    // A null function is refused on either queue. The checks below show that the refusals started
    // no worker and left the count at the three probes.
    EXPECT_EQ(jobs.AddJob(nullptr, nullptr, -1, nullptr, 0, true), -1);
    EXPECT_EQ(jobs.AddJob(nullptr, nullptr), -1);
    EXPECT_EQ(jobs.Worker(0)->State(), kJobWorkerNotStarted);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(jobs.MainThreadWorker()->Queued(), 3);

    // The probes cost no test time, so the whole budget comes back.
    EXPECT_EQ(jobs.RunMainThreadJobs(5000), 5000);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(jobs.MainThreadWorker()->Queued(), 0);
    EXPECT_EQ(jobs.RunMainThreadJobs(5000), 5000); // nothing left
}

// The deadline is checked between jobs and does not interrupt one. With a budget of 5,000 the
// second job starts at 3,000 and ends at 6,000; the third stays queued and the time left is
// reported as 0.
TEST_F(JobManagerTest, MainThreadJobsStopAtTheDeadline)
{
    struct Case
    {
        int64_t budget;
        std::vector<int64_t> costs;
        size_t ran;
        int64_t left;
    } cases[] = {
        {10'000, {3'000, 3'000}, 2, 4'000},
        {5'000, {3'000, 3'000, 3'000}, 2, 0}, // the second job ends past the deadline: 0, not -1000
        {6'000, {3'000, 3'000, 3'000}, 2, 0}, // exactly at the deadline
        {10'000, {0, 0, 0}, 3, 10'000},
        {0, {1'000, 1'000}, 1, 0}, // one job always runs, so the queue keeps moving
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget << ", " << c.costs.size() << " jobs");
        host::TestClock clock;
        JobManager jobs;
        std::vector<int> ran;
        std::vector<Probe> probes;
        for (size_t i = 0; i < c.costs.size(); ++i)
            probes.emplace_back(&ran, static_cast<int>(i), c.costs[i]);
        // Queued in a second loop, after the vector has its final size. Growth would move the
        // probes and leave the queue with stale addresses.
        for (auto& p : probes)
            jobs.AddJob(RunProbe, &p, -1, nullptr, 0, true);

        int64_t start = clock.Now();
        EXPECT_EQ(jobs.RunMainThreadJobs(c.budget), c.left);
        EXPECT_EQ(ran.size(), c.ran);
        // The clock moves by the cost of the jobs that ran, which can exceed the budget: 6,000
        // spent out of 5,000 in the second case.
        int64_t spent = 0;
        for (size_t i = 0; i < c.ran; ++i)
            spent += c.costs[i];
        EXPECT_EQ(clock.Now() - start, spent);

        // The rest runs on the next call.
        jobs.RunMainThreadJobs(1'000'000);
        EXPECT_EQ(ran.size(), c.costs.size());
    }
}

TEST_F(JobManagerTest, AMainThreadJobWaitsForItsTokensWhileLaterJobsRun)
{
    host::TestClock clock;
    JobManager jobs;
    std::vector<int> ran;
    int32_t gate = jobs.NewTaskToken();
    int32_t done = jobs.NewTaskToken();
    Probe waiting{&ran, 1};
    Probe free{&ran, 2};
    // The third argument is the token the job holds, while the fourth and fifth list the tokens it
    // waits for.
    jobs.AddJob(RunProbe, &waiting, done, &gate, 1, true); // holds `done` until it has run
    jobs.AddJob(RunProbe, &free, -1, nullptr, 0, true);
    jobs.ReleaseTaskToken(done); // the job's hold remains

    // With only a blocked job left the call polls until the budget is spent, and returns 0.
    int64_t start = clock.Now();
    // Both probes cost 0, so the 2,000 that pass come from the polling itself. The free job runs
    // although it was queued behind the blocked one.
    EXPECT_EQ(jobs.RunMainThreadJobs(2'000), 0);
    EXPECT_EQ(clock.Now() - start, 2'000);
    EXPECT_EQ(ran, (std::vector<int>{2}));
    EXPECT_TRUE(jobs.AnyTokenLive(&done, 1));

    // This was the gate's single hold, so the job can run at once and the budget comes back whole.
    jobs.ReleaseTaskToken(gate);
    EXPECT_EQ(jobs.RunMainThreadJobs(2'000), 2'000);
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    EXPECT_FALSE(jobs.AnyTokenLive(&done, 1)); // released when the job finished
}

TEST_F(JobManagerTest, AMainThreadJobErrorReachesTheCallerAfterTheJobIsDone)
{
    struct Case
    {
        const char* name;
        // Whether the failing job is queued with a token of its own. If not, the body gets -1.
        bool ownToken;
        std::function<void(JobManager&, int32_t token)> body;
        std::string message;
    } cases[] = {
        {"the job raises a script error", false, [](JobManager&, int32_t) { KQError("bad %d", 5); }, "bad 5"},
        {"the job releases its own token", true, [](JobManager& j, int32_t t) { j.ReleaseTaskToken(t); },
         "JobManager::ReleaseTaskToken() - token 0 doesn't exist\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        host::TestClock clock;
        JobManager jobs;
        std::vector<int> ran;
        int32_t token = c.ownToken ? jobs.NewTaskToken() : -1;
        Probe failing{&ran, 1, 0, [&] { c.body(jobs, token); }};
        Probe next{&ran, 2};
        jobs.AddJob(RunProbe, &failing, token, nullptr, 0, true);
        // Leaves the job's hold as the last one. In the second case the body releases it (1 to 0),
        // so the manager's own release after the job finds token 0 gone and raises the expected
        // message.
        if (token >= 0) jobs.ReleaseTaskToken(token);
        jobs.AddJob(RunProbe, &next, -1, nullptr, 0, true);
        try
        {
            jobs.RunMainThreadJobs(1'000);
            ADD_FAILURE() << "no error";
        }
        catch (const KQQFLException& e)
        {
            EXPECT_EQ(e.Message(), c.message);
        }
        // By the time the error arrives the failed job is off the queue and no longer current. The
        // next call therefore goes on with `next` and does not run the failed job again.
        EXPECT_EQ(jobs.MainThreadWorker()->CurrentJob(), -1);
        EXPECT_EQ(jobs.MainThreadWorker()->Queued(), 1);
        jobs.RunMainThreadJobs(1'000);
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    }
}

// The ring starts with 8 slots and doubles. It grows when an eighth job arrives: 7 jobs leave it
// at 8, 8 jobs make it 16 and 20 make it 32.
TEST_F(JobManagerTest, TheRingGrowsAndKeepsItsOrderWhenWrapped)
{
    struct Case
    {
        int first;  // jobs queued
        int run;    // of which this many run
        int second; // then this many more are queued
        int32_t capacity;
        // The most jobs queued at one time, not the total added. For {7, 3, 6} that is 7 - 3 + 6 =
        // 10, although 13 were added.
        int32_t highWater;
    } cases[] = {
        {7, 0, 0, 8, 7},    {8, 0, 0, 16, 8},
        {20, 0, 0, 32, 20}, {5, 5, 10, 16, 10}, // the queue has wrapped when it grows
        {7, 3, 6, 16, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " / " << c.run << " / " << c.second);
        JobManager jobs;
        JobWorker* queue = jobs.MainThreadWorker();
        std::vector<int> ran;
        std::vector<Probe> probes;
        probes.reserve(c.first + c.second);
        for (int i = 0; i < c.first + c.second; ++i)
            probes.emplace_back(&ran, i);
        for (int i = 0; i < c.first; ++i)
            jobs.AddJob(RunProbe, &probes[i], -1, nullptr, 0, true);
        // Runs jobs one at a time without a budget, which moves the head of the ring forward.
        // After five runs, ten more jobs pass the end of the 8 slots before the ring grows.
        for (int i = 0; i < c.run; ++i)
            ASSERT_TRUE(queue->RunOneJob());
        for (int i = c.first; i < c.first + c.second; ++i)
            jobs.AddJob(RunProbe, &probes[i], -1, nullptr, 0, true);
        EXPECT_EQ(queue->Capacity(), c.capacity);
        EXPECT_EQ(queue->HighWater(), c.highWater);
        while (queue->Queued() > 0)
            ASSERT_TRUE(queue->RunOneJob());
        // Tags equal queue positions, so the expected order is 0, 1, 2 and so on, whatever copying
        // the growth did.
        std::vector<int> expected(c.first + c.second);
        for (int i = 0; i < c.first + c.second; ++i)
            expected[i] = i;
        EXPECT_EQ(ran, expected);
    }
}
