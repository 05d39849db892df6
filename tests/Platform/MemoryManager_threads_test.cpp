#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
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

namespace
{
// The 64-byte class: the tracked bytes of one of its pool blocks and the free bytes it adds.
constexpr int64_t k64BlockBytes = 524368;
constexpr int64_t k64BlockItemBytes = 8191 * 64;

// Lets the test thread look at the memory manager while a worker is parked.
struct ReleaseGate
{
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;

    void Reach(int s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = s;
        changed.notify_all();
    }
    void WaitFor(int s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage >= s; });
    }
};
} // namespace

TEST(MemoryManagerThreads, AnExitingThreadReturnsItsCachedItemsToThePools)
{
    MemoryManager_Init();
    // The pools' first blocks are made here, so that the worker's requests need no growth.
    for (size_t n : {size_t(64), size_t(16384)})
        MEM_FREE(MEM_ALLOC(n));
    const int64_t total = MemoryManager::TotalTracked();
    const int64_t poolBytes = MemoryManager::PoolBytes();
    const int64_t cached = MemoryManager::CachedBytes();

    ReleaseGate gate;
    std::thread worker(
        [&]
        {
            std::vector<void*> items;
            for (int i = 0; i < 300; ++i)
                items.push_back(MEM_ALLOC(64));
            for (int i = 0; i < 5; ++i)
                items.push_back(MEM_ALLOC(16384));
            for (void* p : items)
                MEM_FREE(p);
            gate.Reach(1);
            gate.WaitFor(2);
        });
    gate.WaitFor(1);
    // Everything the worker freed is free pool memory, part of it in the worker's cache.
    const int64_t workerCached = MemoryManager::CachedBytes() - cached;
    const int64_t inPoolLists = MemoryManager::PoolBytes() - MemoryManager::CachedBytes();
    EXPECT_GT(workerCached, 0);
    EXPECT_EQ(MemoryManager::PoolBytes(), poolBytes);
    EXPECT_EQ(MemoryManager::TotalTracked(), total);
    gate.Reach(2);
    worker.join();

    // Its cache went back to the pools' free lists.
    EXPECT_EQ(MemoryManager::CachedBytes(), cached);
    EXPECT_EQ(MemoryManager::PoolBytes() - MemoryManager::CachedBytes(), inPoolLists + workerCached);
    MemoryManager::CheckPools();
}

namespace
{
std::atomic<int> g_lateRequests{0};

// A thread-specific value destructor made after the memory manager's: it runs after the exiting
// thread's cache was returned, and allocates and frees once more.
void AllocateAtThreadExit(void*)
{
    for (size_t n : {size_t(24), size_t(64), size_t(2000)})
    {
        unsigned char* p = static_cast<unsigned char*>(MEM_ALLOC_ZERO(n));
        if (p == nullptr || p[0] != 0 || p[n - 1] != 0) return;
        std::memset(p, 0x5C, n);
        MEM_FREE(p);
    }
    g_lateRequests.fetch_add(1);
}
} // namespace

TEST(MemoryManagerThreads, RequestsAfterTheThreadCacheIsReturnedUseThePoolsDirectly)
{
    MemoryManager_Init();
    for (size_t n : {size_t(24), size_t(64)})
        MEM_FREE(MEM_ALLOC(n)); // makes the manager's thread-specific key (and the pools' blocks)
    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key, AllocateAtThreadExit), 0);
    const int64_t total = MemoryManager::TotalTracked();
    const int64_t poolBytes = MemoryManager::PoolBytes();
    const int64_t cached = MemoryManager::CachedBytes();

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                MEM_FREE(MEM_ALLOC(64));
                pthread_setspecific(key, &key);
            });
    for (std::thread& th : threads)
        th.join();

    EXPECT_EQ(g_lateRequests.load(), 4);
    EXPECT_EQ(MemoryManager::TotalTracked(), total);
    EXPECT_EQ(MemoryManager::CachedBytes(), cached);
    EXPECT_EQ(MemoryManager::PoolBytes(), poolBytes);
    MemoryManager::CheckPools();
    pthread_key_delete(key);
}

TEST(MemoryManagerThreads, ItemsFreedOnAnotherThreadAreHandedOutAgain)
{
    MemoryManager_Init();
    MEM_FREE(MEM_ALLOC(64));
    const int64_t total = MemoryManager::TotalTracked();
    const int64_t poolBytes = MemoryManager::PoolBytes();

    // A producer allocates 64-byte items that a consumer frees, with at most kWindow in flight:
    // the pool needs few items unless freed items fail to come back to the producer.
    constexpr int kItems = 200000;
    constexpr size_t kWindow = 512;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> queue;
    bool done = false;
    std::thread consumer(
        [&]
        {
            for (;;)
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return done || !queue.empty(); });
                if (queue.empty()) return;
                std::deque<Block> taken;
                taken.swap(queue);
                lock.unlock();
                changed.notify_all();
                for (const Block& b : taken)
                    Release(b);
            }
        });
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kItems; ++i)
            {
                Block b{static_cast<unsigned char*>(MEM_ALLOC(64)), 64, static_cast<unsigned char>(i | 1)};
                Fill(b);
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return queue.size() < kWindow; });
                queue.push_back(b);
                changed.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            changed.notify_all();
        });
    producer.join();
    consumer.join();

    // Growth is whole 64-byte blocks, each adding its items to the free bytes once all is freed.
    const int64_t grown = MemoryManager::TotalTracked() - total;
    EXPECT_EQ(grown % k64BlockBytes, 0);
    EXPECT_LE(grown / k64BlockBytes, 2);
    EXPECT_EQ(MemoryManager::PoolBytes() - poolBytes, grown / k64BlockBytes * k64BlockItemBytes);
    MemoryManager::CheckPools();
}

// Every allocation counts once, whether a thread's cache or a pool served it, and a thread's count
// stays in the total after the thread ends.
TEST(MemoryManagerThreads, AllocationCountSeesCachedAllocationsOfLiveAndEndedThreads)
{
    MemoryManager_Init();
    constexpr int kItems = 1000;
    auto allocateAndFree = []
    {
        std::vector<void*> items;
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < kItems; ++i)
                items.push_back(MemoryManager::Allocate(16, __FILE__, __LINE__, false));
            for (void* p : items)
                MemoryManager::Free(p);
            items.clear();
        }
    };
    int64_t before = MemoryManager::AllocationCount();
    allocateAndFree();
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 2 * kItems);

    before = MemoryManager::AllocationCount();
    std::thread worker(allocateAndFree);
    worker.join();
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 2 * kItems);

    // A thread's own count takes its cached, uncached (large) and aligned requests, and nothing
    // another thread asks for.
    const int64_t own = MemoryManager::ThreadAllocationCount();
    int64_t workerOwn = -1;
    std::thread other(
        [&]
        {
            const int64_t start = MemoryManager::ThreadAllocationCount();
            allocateAndFree();
            workerOwn = MemoryManager::ThreadAllocationCount() - start;
        });
    other.join();
    EXPECT_EQ(workerOwn, 2 * kItems);
    EXPECT_EQ(MemoryManager::ThreadAllocationCount(), own);
    // With no other thread about, the thread's count moves as the total does.
    const int64_t total = MemoryManager::AllocationCount();
    void* large = MemoryManager::Allocate(1 << 20, __FILE__, __LINE__, false);
    void* aligned = MemoryManager::AllocateAligned(64, 64, __FILE__, __LINE__);
    void* small = MemoryManager::Allocate(16, __FILE__, __LINE__, false);
    MemoryManager::ReallocateInto(&small, 4096, __FILE__, __LINE__);
    EXPECT_GE(MemoryManager::ThreadAllocationCount() - own, 4);
    EXPECT_EQ(MemoryManager::ThreadAllocationCount() - own, MemoryManager::AllocationCount() - total);
    MemoryManager::Free(small);
    MemoryManager::Free(aligned);
    MemoryManager::Free(large);
}

// Requests that no thread cache serves (tracked, aligned, reallocated and first pooled blocks) count
// once each on a thread whose cache is active, in the thread's own count while it runs and in the
// total after it ends.
TEST(MemoryManagerThreads, UncachedRequestsOfAThreadCountOnceAndStayAfterItEnds)
{
    MemoryManager_Init();
    constexpr int kRounds = 300;
    const int64_t before = MemoryManager::AllocationCount();
    const int64_t own = MemoryManager::ThreadAllocationCount();
    int64_t workerOwn = -1;
    std::thread worker(
        [&]
        {
            const int64_t start = MemoryManager::ThreadAllocationCount();
            void* item = MemoryManager::Allocate(16, __FILE__, __LINE__, false); // the cache is now active
            std::vector<void*> blocks;
            for (int i = 0; i < kRounds; ++i)
            {
                const size_t size = 576 + static_cast<size_t>(i);
                blocks.push_back(MemoryManager::Allocate(size, __FILE__, __LINE__, true));
                blocks.push_back(MemoryManager::AllocateAligned(100, 64, __FILE__, __LINE__));
            }
            for (void*& b : blocks)
                MemoryManager::ReallocateInto(&b, 2048, __FILE__, __LINE__);
            for (void* b : blocks)
                MemoryManager::Free(b);
            MemoryManager::Free(item);
            workerOwn = MemoryManager::ThreadAllocationCount() - start;
        });
    worker.join();
    // 1 item, 2 * kRounds blocks, 2 * kRounds reallocations.
    EXPECT_EQ(workerOwn, 1 + 4 * kRounds);
    EXPECT_EQ(MemoryManager::ThreadAllocationCount(), own);
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 1 + 4 * kRounds);
}
