#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Platform/MemoryManager.h"

namespace
{
struct Block
{
    unsigned char* p;
    size_t size;
    unsigned char tag;
};

// Blocks handed from one thread to another, freed by whichever thread takes them.
struct Exchange
{
    std::mutex mutex;
    std::deque<Block> blocks;

    void Put(const Block& b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.push_back(b);
    }
    bool Take(Block* b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (blocks.empty()) return false;
        *b = blocks.front();
        blocks.pop_front();
        return true;
    }
};

void Fill(const Block& b)
{
    std::memset(b.p, b.tag, b.size);
}

// The block still holds its pattern (nobody else was handed the same memory).
bool Intact(const Block& b)
{
    return b.p[0] == b.tag && b.p[b.size / 2] == b.tag && b.p[b.size - 1] == b.tag;
}

void Release(const Block& b)
{
    if (!Intact(b))
        ADD_FAILURE() << "block " << static_cast<void*>(b.p) << " of " << b.size << " bytes overwritten";
    MEM_FREE(b.p);
}
} // namespace

TEST(MemoryManagerThreads, FourThreadsAllocateAndFreeMixedSizesAcrossThreads)
{
    MemoryManager_Init();
    const size_t sizes[] = {1,   8,   9,   16,  24,   33,   64,    100,   128,  200,
                            256, 300, 512, 513, 1000, 4096, 16383, 16384, 20000};
    constexpr int kThreads = 4;
    constexpr int kIterations = 20000;
    Exchange exchange;
    std::atomic<bool> stopStats{false};

    // A fifth thread reads the statistics meanwhile (lock order with pool growth).
    std::thread stats(
        [&]
        {
            while (!stopStats.load())
            {
                MemoryManager::DumpStats(nullptr, nullptr, 1);
                (void)MemoryManager::PoolBytes();
                std::this_thread::yield();
            }
        });

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 rng(1234u + static_cast<unsigned>(t));
                std::vector<Block> mine;
                for (int i = 0; i < kIterations; ++i)
                {
                    size_t size = sizes[rng() % (sizeof(sizes) / sizeof(sizes[0]))];
                    unsigned r = rng() % 10;
                    if (r < 5 || mine.empty())
                    {
                        Block b{static_cast<unsigned char*>(r == 0 ? MEM_ALLOC_ZERO(size) : MEM_ALLOC(size)),
                                size, static_cast<unsigned char>(rng() | 1)};
                        if (b.p == nullptr)
                        {
                            ADD_FAILURE() << "allocation failed";
                            return;
                        }
                        if (r == 0 && (b.p[0] != 0 || b.p[size - 1] != 0)) ADD_FAILURE() << "not zeroed";
                        Fill(b);
                        if (rng() % 3 == 0)
                            exchange.Put(b); // freed by another thread
                        else
                            mine.push_back(b);
                    }
                    else if (r < 7)
                    {
                        size_t k = rng() % mine.size();
                        Release(mine[k]);
                        mine[k] = mine.back();
                        mine.pop_back();
                    }
                    else if (r < 9)
                    {
                        Block b;
                        if (exchange.Take(&b)) Release(b);
                    }
                    else
                    {
                        // Reallocate one of ours, keeping the pattern.
                        size_t k = rng() % mine.size();
                        Block& b = mine[k];
                        if (!Intact(b)) ADD_FAILURE() << "overwritten before realloc";
                        size_t newSize = sizes[rng() % (sizeof(sizes) / sizeof(sizes[0]))];
                        unsigned char* q = static_cast<unsigned char*>(MEM_REALLOC(b.p, newSize));
                        if (q == nullptr)
                        {
                            ADD_FAILURE() << "realloc failed";
                            return;
                        }
                        size_t kept = newSize < b.size ? newSize : b.size;
                        if (q[0] != b.tag || q[kept - 1] != b.tag)
                            ADD_FAILURE() << "realloc lost the contents";
                        b.p = q;
                        b.size = newSize;
                        Fill(b);
                    }
                    if (i % 4096 == 0)
                        (void)MemoryManager::IsTracked(mine.empty() ? nullptr : mine.front().p);
                }
                for (const Block& b : mine)
                    Release(b);
            });
    }
    for (std::thread& th : threads)
        th.join();
    stopStats.store(true);
    stats.join();

    Block b;
    while (exchange.Take(&b))
        Release(b);
    MemoryManager::CheckPools();
}

TEST(MemoryManagerThreads, GlobalMutexGuardsACounter)
{
    MemoryManager_Init();
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    MemoryManager_LockGlobal();
                    MemoryManager_LockGlobal(); // recursive
                    ++counter;
                    MemoryManager_UnlockGlobal();
                    MemoryManager_UnlockGlobal();
                }
            });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(counter, 40000);
}
