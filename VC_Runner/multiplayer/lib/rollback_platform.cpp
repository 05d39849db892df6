/*
 * Wraps the clock, environment, process and signal calls that the rollback library uses. The clock
 * and the random seed share one recorded start time: the static seeder normally records it before
 * main, and later time readings count from there.
 */
#include "multiplayer/lib/rollback_platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <unistd.h>

namespace
{
struct RollbackPlatformClock
{
    bool recorded = false;
    timespec start{};
};

// A function-local static is built on first use, so the clock is ready even when another static
// initialiser asks for the time first.
RollbackPlatformClock& PlatformClock()
{
    static RollbackPlatformClock clock;
    return clock;
}

struct RollbackPlatformSeeder
{
    RollbackPlatformSeeder() { Platform_SeedRandom(); }
};
const RollbackPlatformSeeder g_rollbackPlatformSeeder;
} // namespace

int32_t Platform_GetCurrentTimeMS()
{
    RollbackPlatformClock& clock = PlatformClock();
    if (!clock.recorded)
    {
        clock_gettime(CLOCK_MONOTONIC, &clock.start);
        clock.recorded = true;
        return 0;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 1.9 s to 3.1 s gives 2 * 1000 - 800 = 1200 ms.
    const int64_t ms = static_cast<int64_t>(now.tv_sec - clock.start.tv_sec) * 1000 +
                       (static_cast<int64_t>(now.tv_nsec) - clock.start.tv_nsec) / 1000000;
    return static_cast<int32_t>(ms);
}

int32_t Platform_GetProcessID()
{
    return static_cast<int32_t>(getpid());
}

bool Platform_GetConfigBool(const char* name)
{
    const char* value = name != nullptr ? std::getenv(name) : nullptr;
    return value != nullptr && strcasecmp(value, "true") == 0;
}

void Platform_WriteErrorLine(const char* text)
{
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    std::fflush(stderr);
}

bool Platform_TracerAttached()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    // An unreadable status file counts as no tracer, so Platform_DebugBreak then raises nothing.
    if (file == nullptr) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), file) != nullptr)
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // atoi skips the tab after the colon; a tracer id of 0 means none.
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(file);
    return traced;
}

void Platform_DebugBreak()
{
    if (Platform_TracerAttached()) std::raise(SIGTRAP);
}

void Platform_SeedRandom()
{
    RollbackPlatformClock& clock = PlatformClock();
    int32_t elapsed = 0;
    if (!clock.recorded)
    {
        clock_gettime(CLOCK_MONOTONIC, &clock.start);
        clock.recorded = true;
    }
    else
    {
        elapsed = Platform_GetCurrentTimeMS();
    }
    // When this call records the start, elapsed is 0 and the seed is the process id alone.
    std::srand(static_cast<unsigned>(elapsed + Platform_GetProcessID()));
}
