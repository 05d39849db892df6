// Pooled allocation and free of 16..512-byte blocks through the memory manager, against the
// system's malloc/free, on 1 and 4 threads. Prints the pooled/malloc time ratio of each pair
// at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Platform/MemoryManager.h"

namespace
{
// Must stay a power of two: the loops wrap their index with & (kSizeCount - 1), so 1024 follows
// 1023 back to entry 0.
constexpr int kSizeCount = 1024;
constexpr int kBatch = 256;

// A fixed sequence of request sizes between 16 and 512 bytes.
struct Sizes
{
    size_t value[kSizeCount];
    Sizes()
    {
        uint32_t x = 12345;
        for (size_t& v : value)
        {
            // The unsigned product wraps modulo 2^32, so every run gets the same sizes. The first
            // step gives 87628868; shifted right by 8 that is 342300, % 497 leaves 364, and the
            // size is 380. The shift drops the low bits, which repeat soonest in such a generator.
            x = x * 1664525u + 1013904223u;
            v = 16 + (x >> 8) % 497;
        }
    }
};
const Sizes g_sizes;

struct PoolAllocator
{
    static void* Alloc(size_t n) { return MEM_ALLOC(n); }
    static void Free(void* p) { MEM_FREE(p); }
};

struct MallocAllocator
{
    static void* Alloc(size_t n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

// One allocation and its free per item.
template <class A> void BM_Pair(benchmark::State& state)
{
    // Threads share the read-only table but start 97 entries apart: thread 3 begins at entry 291.
    int i = state.thread_index() * 97;
    for (auto _ : state)
    {
        size_t n = g_sizes.value[i++ & (kSizeCount - 1)];
        char* p = static_cast<char*>(A::Alloc(n));
        p[0] = 1;
        p[n - 1] = 2;
        // Lets the pointer escape, so the compiler cannot drop the allocation, the writes and the
        // free as unused work.
        benchmark::DoNotOptimize(p);
        A::Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// kBatch allocations, then their frees in the same order.
template <class A> void BM_Batch(benchmark::State& state)
{
    void* blocks[kBatch];
    int i = state.thread_index() * 97;
    for (auto _ : state)
    {
        for (void*& b : blocks)
        {
            size_t n = g_sizes.value[i++ & (kSizeCount - 1)];
            char* p = static_cast<char*>(A::Alloc(n));
            p[0] = 1;
            p[n - 1] = 2;
            b = p;
        }
        benchmark::DoNotOptimize(blocks);
        for (void* b : blocks)
            A::Free(b);
    }
    // One iteration counts as 256 items, which keeps the rate per block, as in BM_Pair.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void PoolPair(benchmark::State& s)
{
    BM_Pair<PoolAllocator>(s);
}
void MallocPair(benchmark::State& s)
{
    BM_Pair<MallocAllocator>(s);
}
void PoolBatch(benchmark::State& s)
{
    BM_Batch<PoolAllocator>(s);
}
void MallocBatch(benchmark::State& s)
{
    BM_Batch<MallocAllocator>(s);
}

// The names matter: main pairs results by swapping the prefix Pool for Malloc, so both sides need
// the same ending and the same options.
BENCHMARK(PoolPair)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocPair)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(PoolBatch)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocBatch)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nPooled time per item / malloc time per item (below 1: the pools are faster):\n");
    for (const auto& [name, poolRate] : reporter.itemsPerSecond)
    {
        if (name.rfind("Pool", 0) != 0) continue;
        // "PoolBatch" plus any suffix becomes "MallocBatch" plus that suffix.
        std::string other = "Malloc" + name.substr(4);
        auto it = reporter.itemsPerSecond.find(other);
        if (it == reporter.itemsPerSecond.end() || poolRate <= 0) continue;
        // Rates are inverse to times, so the malloc rate goes on top: 50 million/s pooled against
        // 25 million/s is 20 ns against 40 ns, ratio 0.50.
        std::printf("  %-32s %6.1f ns/item pooled, %6.1f ns/item malloc, ratio %.2f\n", name.c_str(),
                    1e9 / poolRate, 1e9 / it->second, it->second / poolRate);
    }
    return 0;
}
