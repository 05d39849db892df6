// Profiler markers. Profiling is never switched on in this build, so a marker costs one test.
#pragma once

#include <cstdint>

bool Profiler_IsOn();
void Profiler_BeginScope(int32_t kind, int32_t id, const char* name);
// Ends the innermost marker when profiling is on.
void Profiler_EndScope();
