/*
 * Asks the memory manager for its three signed figures and hands them out unsigned, so a negative
 * one, say -16, reads as 0.
 */
#include "Debug/Debug_Memory.h"

#include "Platform/MemoryManager.h"

void Debug_GetMemoryStats(uint64_t* allocated, uint64_t* freeBytes, uint64_t* peak)
{
    int64_t a = 0;
    int64_t f = 0;
    int64_t p = 0;
    MemoryManager::QueryStats(&a, &f, &p);
    if (allocated != nullptr) *allocated = a > 0 ? static_cast<uint64_t>(a) : 0;
    if (freeBytes != nullptr) *freeBytes = f > 0 ? static_cast<uint64_t>(f) : 0;
    if (peak != nullptr) *peak = p > 0 ? static_cast<uint64_t>(p) : 0;
}
