#include "Debug/Debug_Profiler.h"

bool Profiler_IsOn()
{
    return false;
}

void Profiler_BeginScope(int32_t, int32_t, const char*) {}

void Profiler_EndScope() {}
