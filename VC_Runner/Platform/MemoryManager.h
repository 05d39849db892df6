// All engine memory goes through the memory manager: small requests come from size-class pools,
// the rest are tracked system blocks behind a 32-byte header that records the size.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager
{
  public:
    // Statistics callback: called once per non-zero figure with ("totalUsed" | "free" | "peakUsage").
    using StatsCallback = void (*)(void* user, const char* name, int64_t value);

    // 0 bytes gives null. On failure prints the statistics and raises the allocation error.
    static void* Allocate(size_t size, const char* file, int line, bool zero);
    // Pools first, else a tracked block; null on failure (nothing reported).
    static void* AllocateBlock(size_t size, bool zero);
    // Null does nothing. `alreadyLocked`: the caller holds the address lock (or needs none).
    static void Free(void* p, bool alreadyLocked = false);
    static void* Reallocate(void* p, size_t size, const char* file, int line);
    static void* Reallocate(void* p, size_t size);
    // Reallocates the block that *pp holds and stores the result back in *pp.
    static void ReallocateInto(void** pp, size_t size, const char* file, int line);
    // `alignment` is a power of two. 0 bytes gives null. The block is not zeroed.
    static void* AllocateAligned(size_t size, size_t alignment, const char* file, int line);
    // True for a tracked block or an aligned pointer into one; false for pool items and null.
    static bool IsTracked(const void* p);
    // Bit 0 of `quiet` suppresses printing.
    static void DumpStats(StatsCallback callback, void* user, int quiet);
    // Free bytes held in the pools.
    static int64_t PoolBytes();

    // Requested bytes of the live tracked blocks, and the peak of that total.
    static int64_t TotalTracked();
    static int64_t PeakTracked();
};

// Turns the pools on (only the first call acts). Until then every request is a tracked block.
void MemoryManager_Init();

// "MemoryManagerMutex": a recursive mutex made on first use; guards string reference counts.
void MemoryManager_CreateGlobalMutex();
void MemoryManager_LockGlobal();
void MemoryManager_UnlockGlobal();

// Allocation hooks for libraries that accept them.
void* MemoryManager_LibCalloc(size_t count, size_t size);
void* MemoryManager_LibMalloc(size_t size);
void MemoryManager_LibFree(void* p);
char* MemoryManager_LibStrDup(const char* text);
void* MemoryManager_LibRealloc(void* p, size_t size);

#define MEM_ALLOC(size) MemoryManager::Allocate((size), __FILE__, __LINE__, false)
#define MEM_ALLOC_ZERO(size) MemoryManager::Allocate((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(p, size) MemoryManager::Reallocate((p), (size), __FILE__, __LINE__)
#define MEM_FREE(p) MemoryManager::Free(p)
