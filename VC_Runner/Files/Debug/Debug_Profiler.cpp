#include "Debug/Debug_Profiler.h"

bool Profiler_IsOn()
{
    return false;
}

void Profiler_BeginScope(int32_t, int32_t, const char*) {}

void Profiler_EndScope() {}

namespace
{
bool g_profilerPaused = false;
} // namespace

void Profiler::SetPaused(bool paused)
{
    g_profilerPaused = paused;
}

bool Profiler::IsPaused()
{
    return g_profilerPaused;
}
