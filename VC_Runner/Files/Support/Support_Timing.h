// The engine clock (microseconds since the clock's base) and sleeping.
#pragma once

#include <cstdint>

#include "host/Clock.h"

// Sets the clock base to now. Called once by the pre-start set-up.
void Timing_Init();
// Microseconds since the base (the first call sets the base when Timing_Init has not run).
int64_t Timing_GetTime();
// The same clock in nanoseconds since the base (Timing_GetTime is this divided by 1000).
int64_t Timing_GetTimeNanos();
// The host's counter fit moved to this clock's base: host::Clock_CounterNanosWith reads the same
// clock as Timing_GetTimeNanos through it, cheaply (the frame profiler's clock). False where the
// host has no counter clock, or under test time.
bool Timing_GetCounterFit(host::ClockCounterFit* fit);
// The base, in the host clock's microseconds (kept for seeding).
int64_t Timing_GetBase();
// Sleeps min(n, 3,000,000) microseconds; nothing for n <= 0.
void Timing_Sleep(int64_t micros);
void Timing_SleepMicroseconds(int64_t micros);
