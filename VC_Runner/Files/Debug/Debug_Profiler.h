// Profiler markers. Profiling is never switched on in this build, so a marker costs one test.
#pragma once

#include <cstdint>

bool Profiler_IsOn();
void Profiler_BeginScope(int32_t kind, int32_t id, const char* name);
// Ends the innermost marker when profiling is on.
void Profiler_EndScope();

// The profiler's pause: while paused no frame is profiled. The debugger pauses it while the game is
// stopped, and the byte-code machine when a breakpoint fires.
class Profiler
{
  public:
    static void SetPaused(bool paused);
    static bool IsPaused();
};
