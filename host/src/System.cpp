/*
 * Gives the hardware's thread count, or 1 where the library reports 0, unless a positive override
 * is set; 0 or less removes it.
 */
#include "host/System.h"

#include <atomic>
#include <thread>

namespace host
{
namespace
{
std::atomic<int> g_override{0};
}

int System_HardwareConcurrency()
{
    int o = g_override.load(std::memory_order_relaxed);
    if (o > 0) return o;
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void System_SetHardwareConcurrency(int threads)
{
    g_override.store(threads > 0 ? threads : 0);
}
} // namespace host
