// The memory statistics query behind MemoryManager::DumpStats.
#include <malloc.h>

#include <atomic>

#include "Platform/MemoryManager.h"

#ifdef QF_SANITIZER_BUILD
#include <cstddef>
// From the sanitizer runtime (ASan, TSan); declared here because not every compiler ships the
// sanitizer headers.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{
// The system allocator's bytes in use. The query leaves the allocator's free memory alone: the
// overlay's memory window asks every frame, and handing the free heap back to the system each time
// made every later allocation fault its pages in again.
int64_t StatsSystemBytesInUse()
{
#ifdef QF_SANITIZER_BUILD
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}
std::atomic<int64_t (*)()> g_heldFreeBytesQuery{nullptr};
} // namespace

void MemoryManager::SetHeldFreeBytesQuery(int64_t (*query)())
{
    g_heldFreeBytesQuery.store(query);
}

void MemoryManager::QueryStats(int64_t* allocated, int64_t* freeBytes, int64_t* peak)
{
    int64_t poolBytes = MemoryManager::PoolBytes();
    // The free value cells that script objects keep for their members.
    int64_t (*heldFree)() = g_heldFreeBytesQuery.load();
    int64_t cellBytes = heldFree != nullptr ? heldFree() : 0;
    // The freed blocks kept for growing blocks.
    int64_t keptBytes = MemoryManager::KeptBytes();
    int64_t used = StatsSystemBytesInUse() - poolBytes - cellBytes - keptBytes;
    if (used < 0) used = 0;
    int64_t recordedPeak = MemoryManager::RaisePeak(used);
    if (allocated != nullptr) *allocated = used;
    if (freeBytes != nullptr) *freeBytes = poolBytes + cellBytes + keptBytes;
    if (peak != nullptr) *peak = recordedPeak;
}
