/*
 * Offsets the host clock by a base so that times count from engine start. Timing_Init sets the
 * base; otherwise the first reading sets it through EnsureBase, exactly once even with several
 * threads. The microsecond, nanosecond and counter-fit readings subtract the same base and so
 * agree.
 */
#include "Support/Support_Timing.h"

#include <atomic>
#include <mutex>

#include "host/Clock.h"

namespace
{
std::atomic<bool> g_started{false};
std::atomic<int64_t> g_base{0};
int64_t g_baseCopy = 0;

std::once_flag g_lazyBase;

void EnsureBase()
{
    if (g_started.load(std::memory_order_acquire)) return;
    std::call_once(g_lazyBase,
                   []
                   {
                       // Timing_Init may have run since the check outside; its base must not be
                       // replaced.
                       if (g_started.load(std::memory_order_acquire)) return;
                       int64_t now = host::Clock_NowMicros();
                       g_base.store(now, std::memory_order_release);
                       g_baseCopy = now;
                       // Stored last, with release order: a thread that sees true also sees the
                       // base.
                       g_started.store(true, std::memory_order_release);
                   });
}
} // namespace

void Timing_Init()
{
    int64_t now = host::Clock_NowMicros();
    g_base.store(now, std::memory_order_release);
    g_baseCopy = now;
    g_started.store(true, std::memory_order_release);
}

int64_t Timing_GetTime()
{
    EnsureBase();
    return host::Clock_NowMicros() - g_base.load(std::memory_order_acquire);
}

int64_t Timing_GetTimeNanos()
{
    EnsureBase();
    return host::Clock_NowNanos() - g_base.load(std::memory_order_acquire) * 1000;
}

bool Timing_GetCounterFit(host::ClockCounterFit* fit)
{
    EnsureBase();
    if (!host::Clock_GetCounterFit(fit)) return false;
    fit->baseNanos -= g_base.load(std::memory_order_acquire) * 1000;
    return true;
}

int64_t Timing_GetBase()
{
    return g_baseCopy;
}

void Timing_Sleep(int64_t micros)
{
    if (micros <= 0) return;
    if (micros > 3'000'000) micros = 3'000'000;
    int64_t end = Timing_GetTime() + micros;
    int64_t left = micros;
    while (left > 0)
    {
        host::Clock_SleepMicros(left);
        // A sleep may end early, so the time left is measured again until the end is reached.
        left = end - Timing_GetTime();
    }
}

void Timing_SleepMicroseconds(int64_t micros)
{
    Timing_Sleep(micros);
}
