#include "host/Clock.h"

#include <atomic>
#include <ctime>
#include <thread>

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
} // namespace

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
    g_testTime.store(micros, std::memory_order_release);
    g_testMode.store(true, std::memory_order_release);
}

void Clock_AdvanceTestTime(int64_t micros)
{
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
    while (nanosleep(&ts, &ts) != 0)
    {
    }
}

int64_t Clock_WallMicros()
{
    return ReadClock(CLOCK_REALTIME);
}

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
