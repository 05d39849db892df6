// The memory figures of the overlay's memory window: allocated memory follows a large block, the
// peak keeps the highest figure after the block is gone, and any figure may be left out.
#include <gtest/gtest.h>

#include <cstdint>

#include "Debug/Debug_Memory.h"
#include "Platform/MemoryManager.h"

namespace
{
TEST(DebugMemory, AllocatedFollowsABlockAndThePeakKeepsIt)
{
    constexpr uint64_t kBlock = 32u << 20;
    uint64_t before = 0, freeBefore = 0, peakBefore = 0;
    Debug_GetMemoryStats(&before, &freeBefore, &peakBefore);
    EXPECT_GE(peakBefore, before);
    void* block = MemoryManager::Allocate(kBlock, __FILE__, __LINE__, true);
    ASSERT_NE(block, nullptr);
    uint64_t during = 0, peakDuring = 0;
    Debug_GetMemoryStats(&during, nullptr, &peakDuring);
    EXPECT_GE(during, before + kBlock - (1u << 20));
    EXPECT_GE(peakDuring, during);
    MemoryManager::Free(block);
    uint64_t after = 0, peakAfter = 0;
    Debug_GetMemoryStats(&after, nullptr, &peakAfter);
    EXPECT_LT(after, during - kBlock / 2);
    EXPECT_GE(peakAfter, during) << "the peak stays";
    Debug_GetMemoryStats(nullptr, nullptr, nullptr);
}
} // namespace
