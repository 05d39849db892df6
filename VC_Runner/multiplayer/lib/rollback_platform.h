// The platform helpers of the rollback library: a monotonic millisecond clock from program start,
// the process id, on/off switches read from the environment, standard-error lines, the debugger
// trap and the seeding of the C library's random generator. Main thread.
#pragma once

#include <cstdint>

// Milliseconds since the recorded start time (recorded on the first call when not yet recorded).
int32_t Platform_GetCurrentTimeMS();
int32_t Platform_GetProcessID();
// True when the environment variable is set to "true" in any case; false for anything else.
bool Platform_GetConfigBool(const char* name);
// The text and a newline on standard error, flushed.
void Platform_WriteErrorLine(const char* text);
// Stops an attached debugger here (SIGTRAP). Without a tracer it does nothing: the signal would
// end the process.
void Platform_DebugBreak();
// True when /proc/self/status names a tracer.
bool Platform_TracerAttached();
// Seeds rand() with the elapsed milliseconds plus the process id; runs once among the static
// initialisers.
void Platform_SeedRandom();
