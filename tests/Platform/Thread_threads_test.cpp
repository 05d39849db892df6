/*
 * Runs real threads through EngineThread to check what the entry function receives, how a wait
 * ends and that a stop request reaches a sleeping or a starting thread. Where timing matters, the
 * test first waits until the thread reports that it sleeps, then acts and joins it. Results come
 * back through atomics and are read after the join. The last test covers the sleep and processor
 * count calls, with the host's values set by hand.
 */
#include <gtest/gtest.h>

#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "host/Clock.h"
#include "host/System.h"

namespace
{

// The thread holds a pointer to the mutex beside it, so the pair must stay in one place while in
// use.
struct Made
{
    EngineThread thread;
    Mutex stopLock{"TermMutex"};
    Made(bool passSelf = true)
    {
        thread.passSelf = passSelf;
        thread.stopLock = &stopLock;
    }
};

std::atomic<void*> g_argument{nullptr};
void RecordArgument(void* argument)
{
    g_argument.store(argument);
}
} // namespace

TEST(EngineThread, EntryGetsTheThreadOrTheUserData)
{
    int data = 0;
    for (bool passSelf : {true, false})
    {
        Made made(passSelf);
        g_argument.store(nullptr);
        ASSERT_TRUE(made.thread.Start(RecordArgument, &data, "test"));
        EXPECT_EQ(made.thread.error, 0);
        ASSERT_NE(made.thread.wake, nullptr);
        made.thread.Join();
        EXPECT_FALSE(made.thread.IsRunning());
        EXPECT_EQ(g_argument.load(), passSelf ? static_cast<void*>(&made.thread) : static_cast<void*>(&data));
        // A joined thread object can run again.
        ASSERT_TRUE(made.thread.Start(RecordArgument, &data, "again"));
        made.thread.Join();
    }
}

namespace
{
struct WaitProbe
{
    int64_t micros;
    int extraHolds;
    // -2 means the wait has not returned yet; WaitForWake itself gives 0 for a wake and 1 for a
    // time-out.
    std::atomic<int> result{-2};
    std::atomic<int> holdsAfter{-1};
};

void WaitOnce(void* argument)
{
    auto* thread = static_cast<EngineThread*>(argument);
    auto* probe = static_cast<WaitProbe*>(thread->userData);
    // The wait has to release these nested holds as well as its own, or Wake could not get in.
    for (int i = 0; i < probe->extraHolds; ++i)
        thread->LockWake();
    probe->result.store(thread->WaitForWake(probe->micros));
    probe->holdsAfter.store(thread->wake->holds.load());
}
} // namespace

TEST(EngineThread, WaitForWakeEndsOnAWakeOrAtItsDeadline)
{
    struct Case
    {
        const char* name;
        bool testTime;
        int64_t micros;
        int extraHolds;
        std::function<void(EngineThread&)> act; // once the thread sleeps
        int result;
    } cases[] = {
        {"woken, no time-out", false, -1, 0, [](EngineThread& t) { t.Wake(); }, 0},
        {"woken while holding the wake mutex twice", false, 10'000'000, 2, [](EngineThread& t) { t.Wake(); },
         0},
        {"time-out on the real clock", false, 2'000, 0, [](EngineThread&) {}, 1},
        {"time-out once test time reaches the deadline", true, 10'000'000, 0,
         [](EngineThread&) { host::Clock_AdvanceTestTime(10'000'000); }, 1},
        {"test time short of the deadline keeps it waiting", true, 10'000'000, 1,
         [](EngineThread& t)
         {
             // Test time starts at 1,000,000 and the wait is 10,000,000 long, so it ends at
             // 11,000,000. This step reaches 10,999,999, one microsecond short.
             host::Clock_AdvanceTestTime(9'999'999);
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             EXPECT_TRUE(t.IsSleeping());
             t.Wake();
         },
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.testTime) host::Clock_SetTestTime(1'000'000);
        WaitProbe probe{c.micros, c.extraHolds};
        Made made;
        ASSERT_TRUE(made.thread.Start(WaitOnce, &probe, "waiter"));
        // The result is tested too because the 2 ms wait can end before this thread ever sees the
        // other one asleep.
        ASSERT_TRUE(WaitUntil([&] { return made.thread.IsSleeping() || probe.result.load() != -2; }));
        c.act(made.thread);
        made.thread.Join();
        host::Clock_UseRealTime();
        EXPECT_EQ(probe.result.load(), c.result);
        EXPECT_EQ(probe.holdsAfter.load(), 0); // every hold is given up
        EXPECT_FALSE(made.thread.IsSleeping());
    }
}

namespace
{
// The owner's side of the stop protocol: the loop checks the request under the wake mutex before
// sleeping, and the owner makes it under the same mutex.
void LoopUntilStopped(void* argument)
{
    auto* thread = static_cast<EngineThread*>(argument);
    for (;;)
    {
        thread->LockWake();
        if (thread->IsStopRequested())
        {
            thread->UnlockWake();
            return;
        }
        // The wait gives up the hold taken above, so each pass starts by locking again.
        thread->WaitForWake(-1);
    }
}
} // namespace

TEST(EngineThread, AStopRequestMadeUnderTheWakeMutexIsNeverMissed)
{
    for (int round = 0; round < 200; ++round)
    {
        Made made;
        ASSERT_TRUE(made.thread.Start(LoopUntilStopped, nullptr, "loop"));
        // Even rounds stop a thread that is asleep; odd rounds race the request against its start.
        if (round % 2 == 0)
        {
            ASSERT_TRUE(WaitUntil([&] { return made.thread.IsSleeping(); }));
        }
        // With the mutex held, the thread is either still before its check, and will see the
        // request, or already waiting, and gets the wake.
        made.thread.LockWake();
        made.thread.RequestStop();
        made.thread.Wake();
        made.thread.UnlockWake();
        made.thread.Join();
        EXPECT_FALSE(made.thread.IsRunning());
    }
}

TEST(EngineThread, SleepAndHardwareConcurrencyGoThroughTheHost)
{
    {
        host::TestClock clock;
        int64_t start = clock.Now();
        Thread_SleepMs(1500);
        EXPECT_EQ(clock.Now() - start, 1'500'000);
        Thread_SleepMs(0);
        EXPECT_EQ(clock.Now() - start, 1'500'000);
    }
    host::System_SetHardwareConcurrency(5);
    EXPECT_EQ(Thread_HardwareConcurrency(), 5);
    host::System_SetHardwareConcurrency(0);
    EXPECT_GE(Thread_HardwareConcurrency(), 1);
}
