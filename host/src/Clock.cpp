/*
 * Reads monotonic, wall and date time, and lets tests replace the monotonic time and the date
 * independently of each other. On x86 the processor's counter is fitted once to the monotonic
 * clock and then converted to nanoseconds; where it is absent or not steady, the system clock is
 * read instead. The monotonic readers check the test flag first, so test time overrides the
 * counter too.
 */
#include "host/Clock.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define HOST_CLOCK_HAS_COUNTER 1
#else
#define HOST_CLOCK_HAS_COUNTER 0
#endif

namespace host
{
namespace
{
std::atomic<bool> g_testMode{false};
std::atomic<int64_t> g_testTime{0};
std::atomic<bool> g_testDateSet{false};
std::atomic<int64_t> g_testDate{0};

int64_t ReadClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}
int64_t ReadMonotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Written only inside the call_once. Readers first see g_counterReady set, or pass through
// EnsureCounterFitted, so they need no lock.
ClockCounterFit g_counter;
bool g_counterUsable = false;
std::once_flag g_counterFitted;
std::atomic<bool> g_counterReady{false};

#if HOST_CLOCK_HAS_COUNTER
// The counter runs at one rate whatever the core's power state, and the kernel trusts it as its own
// clock source (which it does only when the counters of all cores agree).
bool CounterIsSteady()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Bit 8 of edx in this CPUID leaf reports an invariant time-stamp counter.
    if (__get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx) == 0 || (edx & (1u << 8)) == 0) return false;
    FILE* file = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "r");
    if (file == nullptr) return false;
    char name[32] = {};
    const bool read = std::fgets(name, sizeof name, file) != nullptr;
    std::fclose(file);
    // fgets keeps the line's newline, so the comparison includes it.
    return read && std::strcmp(name, "tsc\n") == 0;
}

// A counter reading and the clock's at the same moment: of a few tries, the one whose two clock
// readings lie closest together, taken at their middle.
void ReadCounterAndClock(uint64_t* ticks, int64_t* nanos)
{
    int64_t closest = INT64_MAX;
    for (int i = 0; i < 16; ++i)
    {
        const int64_t before = ReadMonotonicNanos();
        const uint64_t t = __builtin_ia32_rdtsc();
        const int64_t after = ReadMonotonicNanos();
        // The first try normally beats INT64_MAX, so the outputs get set. With clock readings of
        // 1000 and 1040, the counter value is paired with 1020.
        if (after - before < closest)
        {
            closest = after - before;
            *ticks = t;
            *nanos = before + (after - before) / 2;
        }
    }
}

void FitCounter()
{
    if (!CounterIsSteady()) return;
    uint64_t startTicks = 0, endTicks = 0;
    int64_t startNanos = 0, endNanos = 0;
    ReadCounterAndClock(&startTicks, &startNanos);
    // Spins for 2 ms so that reading errors weigh little: 20 ns at one end is 10 parts in a
    // million of the span.
    while (ReadMonotonicNanos() - startNanos < 2'000'000)
    {
    }
    ReadCounterAndClock(&endTicks, &endNanos);
    // Without forward movement on both sides there is no usable rate, and the division below could
    // be by zero.
    if (endTicks <= startTicks || endNanos <= startNanos) return;
    const double nanosPerTick =
        static_cast<double>(endNanos - startNanos) / static_cast<double>(endTicks - startTicks);
    // Nanoseconds per tick as fixed point with 32 fraction bits: a 4 GHz counter gives 0.25,
    // stored as 1073741824. A scale of 0 would make time stand still, so it counts as unusable.
    g_counter.scale = static_cast<uint64_t>(nanosPerTick * 4294967296.0);
    g_counter.baseTicks = endTicks;
    g_counter.baseNanos = endNanos;
    g_counterUsable = g_counter.scale != 0;
}
#else
void FitCounter() {}
#endif

void EnsureCounterFitted()
{
    if (g_counterReady.load(std::memory_order_acquire)) return;
    std::call_once(g_counterFitted, [] { FitCounter(); });
    // Set even when the fit was given up, so the fallback is settled once and the spin is not
    // repeated.
    g_counterReady.store(true, std::memory_order_release);
}
} // namespace

int64_t Clock_CounterNanos()
{
    if (g_testMode.load(std::memory_order_acquire)) return g_testTime.load(std::memory_order_acquire) * 1000;
    EnsureCounterFitted();
    return g_counterUsable ? Clock_CounterNanosWith(g_counter) : ReadMonotonicNanos();
}

bool Clock_CounterInUse()
{
    // Does not start the fit itself, so the answer is false until some other call has done so.
    return g_counterReady.load(std::memory_order_acquire) && g_counterUsable;
}

bool Clock_GetCounterFit(ClockCounterFit* fit)
{
    if (g_testMode.load(std::memory_order_acquire)) return false;
    EnsureCounterFitted();
    if (!g_counterUsable) return false;
    *fit = g_counter;
    return true;
}

int64_t Clock_NowNanos()
{
    if (g_testMode.load(std::memory_order_acquire)) return g_testTime.load(std::memory_order_acquire) * 1000;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t Clock_NowMicros()
{
    if (g_testMode.load(std::memory_order_acquire)) return g_testTime.load(std::memory_order_acquire);
    return ReadClock(CLOCK_MONOTONIC);
}

void Clock_SetTestTime(int64_t micros)
{
    // The time is stored before the flag, so a reader that sees test mode on also sees this time.
    g_testTime.store(micros, std::memory_order_release);
    g_testMode.store(true, std::memory_order_release);
}

void Clock_AdvanceTestTime(int64_t micros)
{
    // Zero and negative steps are ignored, so advancing cannot turn test time back. It does not
    // switch test mode on.
    if (micros > 0) g_testTime.fetch_add(micros, std::memory_order_acq_rel);
}

void Clock_UseRealTime()
{
    g_testMode.store(false, std::memory_order_release);
}

bool Clock_IsTestTime()
{
    return g_testMode.load(std::memory_order_acquire);
}

void Clock_SleepMicros(int64_t micros)
{
    if (micros <= 0) return;
    if (Clock_IsTestTime())
    {
        // In test mode sleeping moves the clock instead of waiting; the yield gives other threads
        // a chance to notice.
        Clock_AdvanceTestTime(micros);
        std::this_thread::yield();
        return;
    }
    Clock_SleepRealMicros(micros);
}

void Clock_SleepRealMicros(int64_t micros)
{
    if (micros <= 0) return;
    timespec ts{static_cast<time_t>(micros / 1'000'000), static_cast<long>((micros % 1'000'000) * 1000)};
    // A signal cuts nanosleep short and leaves the remaining time in `ts`, so the loop sleeps on
    // for just the rest. A sleep of 2500000 starts as 2 s and 500000000 ns.
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

int64_t Clock_WallMicros()
{
    return ReadClock(CLOCK_REALTIME);
}

// Follows the test date but not the test time: advancing the test clock leaves the date where it
// was set.
int64_t Clock_DateMicros()
{
    if (g_testDateSet.load(std::memory_order_acquire)) return g_testDate.load(std::memory_order_acquire);
    return ReadClock(CLOCK_REALTIME);
}

void Clock_SetTestDate(int64_t micros)
{
    g_testDate.store(micros, std::memory_order_release);
    g_testDateSet.store(true, std::memory_order_release);
}

void Clock_UseRealDate()
{
    g_testDateSet.store(false, std::memory_order_release);
}
} // namespace host
