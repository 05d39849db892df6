// The memory figures that the overlay's memory window and the debugger read.
#pragma once

#include <cstdint>

// allocated = bytes in use less the pool bytes and the value-cell bytes; free = those pool and cell
// bytes; peak = the recorded maximum in use, raised to allocated (and stored) when that is larger.
// Any out pointer may be null.
void Debug_GetMemoryStats(uint64_t* allocated, uint64_t* freeBytes, uint64_t* peak);
