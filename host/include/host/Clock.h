// The host's monotonic clock in microseconds and its calendar date. Tests switch each to a settable
// test time; nothing else in the engine reads the operating system's clock.
#pragma once

#include <cstdint>

namespace host
{
// Microseconds of monotonic time (an arbitrary origin), or the test time while it is set.
int64_t Clock_NowMicros();
// The same clock in nanoseconds (Clock_NowMicros is this divided by 1000), or the test time in
// nanoseconds while it is set.
int64_t Clock_NowNanos();

// The same clock in nanoseconds, read for measuring short spans: off the processor's time-stamp
// counter, scaled to the clock, where the kernel keeps its own clock on that counter (the counter
// then runs at one rate on every core and never stops), and as Clock_NowNanos elsewhere and under
// test time. A counter reading costs a fraction of a system clock reading. The first real reading
// fits the scale over about 2 ms.
int64_t Clock_CounterNanos();
// The counter serves Clock_CounterNanos (false before its first real reading).
bool Clock_CounterInUse();

// The counter's fit to the clock, for a reader that scales the counter itself, in its own code,
// on a path that cannot afford a call: nanos = baseNanos + (ticks - baseTicks) * scale / 2^32.
struct ClockCounterFit
{
    uint64_t baseTicks = 0;
    int64_t baseNanos = 0;
    uint64_t scale = 0;
};
// Fills `fit` and returns true when Clock_CounterNanos reads the counter (fitting it first when no
// real reading has yet); false under test time or where there is no steady counter.
bool Clock_GetCounterFit(ClockCounterFit* fit);
#if defined(__x86_64__) || defined(__i386__)
// Clock_CounterNanos through a fit that Clock_GetCounterFit gave.
inline int64_t Clock_CounterNanosWith(const ClockCounterFit& fit)
{
    const uint64_t ticks = __builtin_ia32_rdtsc();
    // A reading a moment before the fit (another core's counter a few ticks behind) is the fit's.
    const uint64_t since = ticks > fit.baseTicks ? ticks - fit.baseTicks : 0;
    return fit.baseNanos + static_cast<int64_t>((static_cast<unsigned __int128>(since) * fit.scale) >> 32);
}
#else
inline int64_t Clock_CounterNanosWith(const ClockCounterFit&)
{
    return Clock_CounterNanos();
}
#endif

// Switches the clock to test time, starting at `micros`.
void Clock_SetTestTime(int64_t micros);
// Moves test time forward (no effect in real time).
void Clock_AdvanceTestTime(int64_t micros);
// Back to the real clock.
void Clock_UseRealTime();
bool Clock_IsTestTime();

// Sleeps `micros` microseconds. Under test time the sleep is virtual: test time moves forward by
// `micros` and the thread only yields.
void Clock_SleepMicros(int64_t micros);
// Sleeps `micros` microseconds of real time, whatever the clock reads. For threads that wait for
// time to pass rather than make it pass: under test time only the frame's wait moves the clock.
void Clock_SleepRealMicros(int64_t micros);

// Wall-clock time in microseconds since the Unix epoch, always the real one (for the time-outs of
// system waits, which the operating system measures on its own clock).
int64_t Clock_WallMicros();

// The calendar date and time of day in microseconds since the Unix epoch (UTC), as the date
// built-ins read it: the real wall clock, or the test date while one is set. The time-zone setting
// of the date built-ins applies on top of it.
int64_t Clock_DateMicros();
// Sets the test date to `micros` since the epoch; it stands still until set again.
void Clock_SetTestDate(int64_t micros);
// Back to the real date.
void Clock_UseRealDate();

// RAII for tests: test time while it lives, real time afterwards.
class TestClock
{
  public:
    explicit TestClock(int64_t start = 1'000'000) { Clock_SetTestTime(start); }
    ~TestClock() { Clock_UseRealTime(); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    void Advance(int64_t micros) { Clock_AdvanceTestTime(micros); }
    int64_t Now() const { return Clock_NowMicros(); }
};

// RAII for tests: the date built-ins read `micros` since the epoch (UTC) while it lives, the real
// date afterwards.
class TestWallClock
{
  public:
    explicit TestWallClock(int64_t micros) { Clock_SetTestDate(micros); }
    ~TestWallClock() { Clock_UseRealDate(); }
    TestWallClock(const TestWallClock&) = delete;
    TestWallClock& operator=(const TestWallClock&) = delete;
    void Set(int64_t micros) { Clock_SetTestDate(micros); }
};
} // namespace host
