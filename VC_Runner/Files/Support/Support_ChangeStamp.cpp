/*
 * One relaxed atomic counter gives concurrent advances distinct values but orders no other memory.
 */
#include "Support/Support_ChangeStamp.h"

#include <atomic>

namespace
{
std::atomic<int32_t> g_changeStamp{1};
}

int32_t ChangeStamp_Get()
{
    return g_changeStamp.load(std::memory_order_relaxed);
}

int32_t ChangeStamp_Next()
{
    return g_changeStamp.fetch_add(1, std::memory_order_relaxed);
}
