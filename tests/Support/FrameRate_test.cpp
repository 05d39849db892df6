/*
 * Drives FrameRate with a test clock, so elapsed time is exact. Each test creates the clock before
 * Timing_Init, which sets the zero that later times count from. With a target, ticks advance by a
 * fixed period; without one, they follow the clock.
 */
#include <gtest/gtest.h>

#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"
#include "host/Clock.h"

TEST(FrameRate, TargetTicksAdvanceByTheTruncatedPeriodWhateverTheRealTime)
{
    host::TestClock clock(5'000'000);
    Timing_Init();
    clock.Advance(123);
    FrameRate fr;
    fr.Init(60);
    EXPECT_EQ(fr.last.load(), 123);
    int64_t previous = fr.last.load();
    const int64_t gaps[] = {0, 1, 50'000, 3, 1'000'000};
    for (int64_t gap : gaps)
    {
        clock.Advance(gap);
        int64_t t = fr.Tick();
        // 1,000,000 / 60 is cut to 16,666, and even the gap of a full second is not caught up.
        EXPECT_EQ(t - previous, 16'666);
        EXPECT_EQ(fr.delta.load(), 16'666);
        previous = t;
    }
    EXPECT_EQ(fr.accumulated.load(), 5 * 16'666);
    EXPECT_EQ(fr.Get(), 60.0);

    // A paused tick still moves the last time on, but adds nothing to the accumulated time.
    fr.paused = true;
    fr.Tick();
    EXPECT_EQ(fr.accumulated.load(), 5 * 16'666);
    EXPECT_EQ(fr.last.load(), previous + 16'666);

    clock.Advance(1000);
    fr.Reset();
    EXPECT_EQ(fr.target.load(), 60.0);
    EXPECT_EQ(fr.accumulated.load(), 0);
    EXPECT_EQ(fr.delta.load(), 0);
    EXPECT_FALSE(fr.paused);
    // Ticks had fallen far behind the clock; Reset brings them level.
    EXPECT_EQ(fr.last.load(), Timing_GetTime());
}

TEST(FrameRate, WithoutTargetTicksFollowTheClock)
{
    host::TestClock clock(1'000'000);
    Timing_Init();
    FrameRate fr;
    fr.Init(0);
    EXPECT_EQ(fr.last.load(), 0);
    EXPECT_EQ(fr.Get(), 30.0); // no tick measured yet
    clock.Advance(10'000);
    EXPECT_EQ(fr.Tick(), 10'000);
    clock.Advance(20'000);
    EXPECT_EQ(fr.Tick(), 30'000);
    EXPECT_EQ(fr.delta.load(), 20'000);
    EXPECT_EQ(fr.accumulated.load(), 30'000);
    // 1,000,000 / 20,000 = 50.
    EXPECT_DOUBLE_EQ(fr.Get(), 50.0);
    fr.Tick(); // no time passed: delta 0 gives the default
    EXPECT_EQ(fr.Get(), 30.0);
}

TEST(FrameRate, PeriodsAreTruncatedAndBounded)
{
    host::TestClock clock;
    Timing_Init();
    struct Case
    {
        // At 3,000,000 the period truncates to 0; at 1e-300 it is capped at 10^15.
        double fps;
        int64_t period;
    } cases[] = {{30, 33'333}, {144, 6'944}, {1'000'000, 1}, {3'000'000, 0}, {1e-300, 1'000'000'000'000'000}};
    for (const auto& c : cases)
    {
        FrameRate fr;
        fr.Init(c.fps);
        int64_t start = fr.last.load();
        EXPECT_EQ(fr.Tick() - start, c.period) << c.fps;
    }
}
