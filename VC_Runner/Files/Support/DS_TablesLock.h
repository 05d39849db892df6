// "DsMutex" taken and given back inline, for the lookups that hold it for a few instructions (a
// compiled-code map read): the same lock word and depth as DsMutex_Lock and DsMutex_Unlock, which
// are these two steps behind a call.
#pragma once

#include <atomic>
#include <cstdint>

// The lock word: 0 free, 1 held, 2 held with a thread waiting.
extern std::atomic<int32_t> g_dsTablesLock;
// How often this thread holds "DsMutex" (constant-initialised: read without a wrapper call).
extern thread_local constinit int32_t g_dsMutexDepth;

// The lock found held: marked as waited for, then slept on until it is free.
void DsTablesLockContended();

[[gnu::always_inline]] inline void DsMutex_LockInline()
{
    if (g_dsMutexDepth++ != 0) return;
    int32_t free = 0;
    if (!g_dsTablesLock.compare_exchange_strong(free, 1, std::memory_order_acquire,
                                                std::memory_order_relaxed))
        DsTablesLockContended();
}

[[gnu::always_inline]] inline void DsMutex_UnlockInline()
{
    if (--g_dsMutexDepth != 0) return;
    if (g_dsTablesLock.exchange(0, std::memory_order_release) == 2) g_dsTablesLock.notify_one();
}

// DsMutexScope with the inline steps.
class DsMutexInlineScope
{
  public:
    DsMutexInlineScope() { DsMutex_LockInline(); }
    ~DsMutexInlineScope() { DsMutex_UnlockInline(); }
    DsMutexInlineScope(const DsMutexInlineScope&) = delete;
    DsMutexInlineScope& operator=(const DsMutexInlineScope&) = delete;
};
