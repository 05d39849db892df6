// The memory statistics query behind MemoryManager::DumpStats.
#pragma once

#include <cstdint>

// From the system allocator's statistics (after asking it to release free pages):
// allocated = bytes in use less the pools' free bytes and the free value-cell bytes;
// free = those free bytes; peak = the memory manager's recorded peak, raised to `allocated`
// (and stored) when that is higher.
// Sanitizer builds read the sanitizer allocator's bytes in use instead of glibc's statistics.
void Debug_GetMemoryStats(int64_t* allocated, int64_t* freeBytes, int64_t* peak);
