#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Platform/MemoryManager.h"
#include "host/Log.h"

#if defined(QF_ADDRESS_SANITIZER_BUILD)
// Lets a request that the allocator refuses come back as null instead of aborting, so that the
// manager's own failure path can be tested.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace
{
uint32_t Word32(const void* p, int back)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) - back, 4);
    return w;
}

uint64_t Word64(const void* p, int back)
{
    uint64_t w;
    std::memcpy(&w, static_cast<const char*>(p) - back, 8);
    return w;
}

uintptr_t Addr(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

class MemoryManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MemoryManager_Init();
        // The first free makes the 32 address locks (tracked blocks): done here so that the
        // counters the tests read do not move under them.
        MEM_FREE(MEM_ALLOC(1000));
        // Every size class gets its first block now, so that the pools do not grow (a tracked
        // block each) in the middle of a test's reading of the total.
        for (size_t n : {8, 16, 32, 64, 128, 256, 512, 16384})
            MEM_FREE(MEM_ALLOC(n));
    }
};

std::string PointerText(const void* p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%p", p);
    return buffer;
}
} // namespace

TEST_F(MemoryManagerTest, SmallRequestsComeFromTheSizeClassPools)
{
    void* p = MEM_ALLOC(9);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(MemoryManager::IsTracked(p));
    EXPECT_EQ(MemoryManager::PooledItemSize(p), 16);
    EXPECT_EQ(Addr(p) % 16, 0u);

    struct Case
    {
        size_t request;
        int itemSize;
    } cases[] = {{1, 8},   {8, 8},    {16, 16},   {17, 32},   {33, 64},
                 {64, 64}, {65, 128}, {200, 256}, {257, 512}, {512, 512}};
    for (const Case& c : cases)
    {
        void* q = MEM_ALLOC(c.request);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(MemoryManager::PooledItemSize(q), c.itemSize) << c.request;
        EXPECT_EQ(Addr(q) % static_cast<uintptr_t>(c.itemSize), 0u) << c.request;
        EXPECT_FALSE(MemoryManager::IsTracked(q));
        std::memset(q, 0xAB, c.request);
        MEM_FREE(q);
    }
    MEM_FREE(p);
}

TEST_F(MemoryManagerTest, LargerRequestsAreTrackedBlocksWithTheHeader)
{
    for (size_t n : {size_t(513), size_t(16383), size_t(16385), size_t(100000)})
    {
        int64_t before = MemoryManager::TotalTracked();
        void* p = MEM_ALLOC(n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(MemoryManager::IsTracked(p)) << n;
        EXPECT_EQ(MemoryManager::PooledItemSize(p), 0);
        EXPECT_EQ(Word64(p, 32), 0u);
        EXPECT_EQ(Word32(p, 24), static_cast<uint32_t>(n));
        EXPECT_EQ(Word32(p, 20), 0xDEADC0DEu);
        EXPECT_EQ(Word32(p, 16), 0xBAADB00Bu);
        EXPECT_EQ(Word32(p, 12), 0u);
        EXPECT_EQ(Word64(p, 8), 0u);
        EXPECT_EQ(MemoryManager::TotalTracked(), before + static_cast<int64_t>(n));
        std::memset(p, 1, n);
        MEM_FREE(p);
        EXPECT_EQ(MemoryManager::TotalTracked(), before);
    }
}

TEST_F(MemoryManagerTest, Exactly16384BytesComeFromTheirOwnClassAlignedTo16384)
{
    void* items[20];
    for (void*& p : items)
    {
        p = MEM_ALLOC(16384);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MemoryManager::PooledItemSize(p), 16384);
        EXPECT_EQ(Addr(p) % 16384, 0u);
        EXPECT_FALSE(MemoryManager::IsTracked(p));
    }
    for (void* p : items)
        MEM_FREE(p);
}

TEST_F(MemoryManagerTest, ZeroFlagAndEdgeCases)
{
    EXPECT_EQ(MEM_ALLOC(0), nullptr);
    MEM_FREE(nullptr);
    EXPECT_FALSE(MemoryManager::IsTracked(nullptr));
    for (size_t n : {size_t(40), size_t(300), size_t(5000)})
    {
        unsigned char* p = static_cast<unsigned char*>(MEM_ALLOC(n));
        std::memset(p, 0xEE, n);
        MEM_FREE(p);
        unsigned char* z = static_cast<unsigned char*>(MEM_ALLOC_ZERO(n));
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(z[i], 0) << n << " " << i;
        MEM_FREE(z);
    }
}

TEST_F(MemoryManagerTest, AlignedBlocksAreTrackedAndFreeTheWholeBlock)
{
    for (size_t alignment : {size_t(1), size_t(16), size_t(64), size_t(4096), size_t(65536)})
    {
        const size_t size = 300;
        int64_t before = MemoryManager::TotalTracked();
        void* p = MemoryManager::AllocateAligned(size, alignment, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % alignment, 0u) << alignment;
        EXPECT_TRUE(MemoryManager::IsTracked(p)) << alignment;
        // The block is a tracked block of size + alignment - 1 bytes.
        EXPECT_EQ(MemoryManager::TotalTracked(), before + static_cast<int64_t>(size + alignment - 1));
        if (Word32(p, 8) == 0x1234ABCDu)
        {
            uint32_t flag = Word32(p, 4);
            EXPECT_NE(flag & 0x80000000u, 0u);
            const char* block = static_cast<const char*>(p) - (flag & 0x7FFFFFFFu);
            EXPECT_TRUE(MemoryManager::IsTracked(block));
            EXPECT_EQ(Word32(block, 24), static_cast<uint32_t>(size + alignment - 1));
        }
        else
        {
            EXPECT_EQ(Word32(p, 20), 0xDEADC0DEu); // not moved: the block's own pointer
        }
        std::memset(p, 0x5A, size);
        MEM_FREE(p);
        EXPECT_EQ(MemoryManager::TotalTracked(), before) << alignment;
    }
    EXPECT_EQ(MemoryManager::AllocateAligned(0, 64, __FILE__, __LINE__), nullptr);
    // Large alignments always move the pointer: the marker words are there.
    void* big = MemoryManager::AllocateAligned(10, 1 << 20, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Addr(big) % (1 << 20), 0u);
    EXPECT_EQ(Word32(big, 8), 0x1234ABCDu);
    MEM_FREE(big);
}

TEST_F(MemoryManagerTest, TotalsComeBackAfterFreeWhileThePeakStays)
{
    int64_t total0 = MemoryManager::TotalTracked();
    int64_t live0 = 0, blocks0 = 0;
    MemoryManager::LiveFigures(&live0, &blocks0);
    void* p = MEM_ALLOC(3 << 20);
    ASSERT_NE(p, nullptr);
    int64_t peak1 = MemoryManager::PeakTracked();
    EXPECT_EQ(MemoryManager::TotalTracked(), total0 + (3 << 20));
    EXPECT_GE(peak1, total0 + (3 << 20));
    // The live figures count the block once, by the bytes asked for.
    int64_t live1 = 0, blocks1 = 0;
    MemoryManager::LiveFigures(&live1, &blocks1);
    EXPECT_EQ(live1, live0 + (3 << 20));
    EXPECT_EQ(blocks1, blocks0 + 1);
    MEM_FREE(p);
    EXPECT_EQ(MemoryManager::TotalTracked(), total0);
    EXPECT_EQ(MemoryManager::PeakTracked(), peak1);
    MemoryManager::LiveFigures(&live1, &blocks1);
    EXPECT_EQ(live1, live0);
    EXPECT_EQ(blocks1, blocks0);
    MemoryManager::LiveFigures(nullptr, nullptr);
}

TEST_F(MemoryManagerTest, ReallocateKeepsOrMovesBlocks)
{
    // Same size as the class: same pointer.
    void* p = MEM_ALLOC(9);
    EXPECT_EQ(MEM_REALLOC(p, 16), p);
    void* t = MEM_ALLOC(1000);
    EXPECT_EQ(MEM_REALLOC(t, 1000), t);
    MEM_FREE(t);

    // Another size: moved, contents kept, the item goes back to its pool (the next 16-byte
    // request gets it again: the free list is last in, first out).
    std::memcpy(p, "0123456789abcdef", 16);
    char* q = static_cast<char*>(MEM_REALLOC(p, 100));
    ASSERT_NE(q, p);
    EXPECT_EQ(MemoryManager::PooledItemSize(q), 128);
    EXPECT_EQ(std::memcmp(q, "0123456789abcdef", 16), 0);
    for (int i = 16; i < 100; ++i)
        ASSERT_EQ(q[i], 0) << i; // the new block is zeroed
    void* again = MEM_ALLOC(16);
    EXPECT_EQ(again, p);
    MEM_FREE(again);

    // Pool item to tracked block and back, shrinking.
    char* big = static_cast<char*>(MEM_REALLOC(q, 5000));
    EXPECT_TRUE(MemoryManager::IsTracked(big));
    EXPECT_EQ(std::memcmp(big, "0123456789abcdef", 16), 0);
    char* small = static_cast<char*>(MEM_REALLOC(big, 10));
    EXPECT_EQ(MemoryManager::PooledItemSize(small), 16);
    EXPECT_EQ(std::memcmp(small, "0123456789", 10), 0);

    // Zero frees; null allocates zeroed.
    int64_t before = MemoryManager::TotalTracked();
    void* z = MEM_REALLOC(nullptr, 700);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(MemoryManager::TotalTracked(), before + 700);
    EXPECT_EQ(MEM_REALLOC(z, 0), nullptr);
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
    EXPECT_EQ(MEM_REALLOC(nullptr, 0), nullptr);

    // An aligned block: the usable size is kept; the result is an ordinary block.
    char* a = static_cast<char*>(MemoryManager::AllocateAligned(200, 4096, __FILE__, __LINE__));
    std::memset(a, 7, 200);
    char* b = static_cast<char*>(MemoryManager::Reallocate(a, 400));
    ASSERT_NE(b, nullptr);
    before = MemoryManager::TotalTracked(); // the 512-byte pool may have grown
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(b[i], 7) << i;
    EXPECT_EQ(MemoryManager::PooledItemSize(b), 512);

    void* into = small;
    MemoryManager::ReallocateInto(&into, 3000, __FILE__, __LINE__);
    EXPECT_TRUE(MemoryManager::IsTracked(into));
    EXPECT_EQ(std::memcmp(into, "0123456789", 10), 0);
    MEM_FREE(into);
    MEM_FREE(b);
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

// Tracked blocks resized step by step (as an array or a list grows): contents kept, new tails
// zeroed, sizes and the tracked total right whichever block was allocated last.
TEST_F(MemoryManagerTest, TrackedBlocksGrowAndShrinkInTurn)
{
    const int64_t before = MemoryManager::TotalTracked();
    char* a = static_cast<char*>(MEM_ALLOC(5000));
    char* b = static_cast<char*>(MEM_ALLOC(7000));
    EXPECT_EQ(MemoryManager::BlockSize(a), 5000u);
    EXPECT_EQ(MemoryManager::BlockSize(b), 7000u);
    for (int i = 0; i < 5000; ++i)
        a[i] = static_cast<char>(i % 251);
    const size_t sizes[] = {5000, 9000, 300000, 2000000, 20000, 700000};
    for (size_t k = 1; k < std::size(sizes); ++k)
    {
        a = static_cast<char*>(MEM_REALLOC(a, sizes[k]));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(MemoryManager::IsTracked(a));
        EXPECT_EQ(MemoryManager::BlockSize(a), sizes[k]);
        EXPECT_EQ(MemoryManager::BlockSize(b), 7000u);
        EXPECT_EQ(MemoryManager::TotalTracked(), before + static_cast<int64_t>(sizes[k]) + 7000);
        for (size_t i = 0; i < std::min<size_t>(sizes[k], 5000); ++i)
            ASSERT_EQ(a[i], static_cast<char>(i % 251)) << sizes[k] << " " << i;
        // Bytes past the smallest size so far were zero when they appeared.
        if (sizes[k] > sizes[k - 1])
        {
            for (size_t i = std::max<size_t>(sizes[k - 1], 5000); i < sizes[k]; i += 997)
                ASSERT_EQ(a[i], 0) << sizes[k] << " " << i;
        }
        b = static_cast<char*>(MEM_REALLOC(b, 7000 + k)); // another block becomes the last one
        b = static_cast<char*>(MEM_REALLOC(b, 7000));
    }
    MEM_FREE(b);
    EXPECT_EQ(MemoryManager::BlockSize(a), 700000u);
    EXPECT_EQ(MemoryManager::TotalTracked(), before + 700000);
    char* small = static_cast<char*>(MEM_REALLOC(a, 16)); // back into a pool
    EXPECT_EQ(MemoryManager::PooledItemSize(small), 16);
    EXPECT_EQ(std::memcmp(small, "\0\1\2\3", 4), 0);
    MEM_FREE(small);
}

// A block that grew past 1 MiB by reallocation is kept when freed (one that did not is not), and
// the next block that grows past 1 MiB takes its room: the contents copied, none of the kept block's
// old bytes in the new tail, later growth inside that room in place.
TEST_F(MemoryManagerTest, FreedGrownBlocksServeTheNextGrowingBlock)
{
    MemoryManager::ReleaseKeptBlocks();
    EXPECT_EQ(MemoryManager::KeptBytes(), 0);
    const int64_t before = MemoryManager::TotalTracked();

    // Grown in eighths from 5000 bytes, as a list grows.
    auto grow = [](size_t to)
    {
        char* p = static_cast<char*>(MEM_ALLOC(5000));
        for (size_t n = 5000; n < to; n = std::min(to, n + n / 8))
            p = static_cast<char*>(MEM_REALLOC(p, std::min(to, n + n / 8)));
        EXPECT_EQ(MemoryManager::BlockSize(p), to);
        return p;
    };
    MEM_FREE(grow(900000)); // under 1 MiB
    MEM_FREE(MEM_ALLOC(2 << 20)); // never grew
    EXPECT_EQ(MemoryManager::KeptBytes(), 0);

    char* grown = grow(2 << 20);
    std::memset(grown, 0xAB, 2 << 20);
    MEM_FREE(grown);
    EXPECT_GE(MemoryManager::KeptBytes(), 2 << 20);
    EXPECT_EQ(MemoryManager::TotalTracked(), before);

    char* list = static_cast<char*>(MEM_ALLOC(100000));
    for (int i = 0; i < 100000; ++i)
        list[i] = static_cast<char>(i % 251);
    for (size_t size : {size_t(3) << 19, size_t(15) << 17})
    {
        list = static_cast<char*>(MEM_REALLOC(list, size));
        EXPECT_EQ(list, grown) << size;
        EXPECT_EQ(MemoryManager::KeptBytes(), 0) << size;
        EXPECT_EQ(MemoryManager::BlockSize(list), size);
        EXPECT_EQ(MemoryManager::TotalTracked(), before + static_cast<int64_t>(size));
        for (int i = 0; i < 100000; ++i)
            ASSERT_EQ(list[i], static_cast<char>(i % 251)) << size << " " << i;
        for (size_t i = 100000; i < size; ++i)
            ASSERT_EQ(list[i], 0) << size << " " << i;
    }
    MEM_FREE(list);
    EXPECT_GE(MemoryManager::KeptBytes(), 2 << 20);
    MemoryManager::ReleaseKeptBlocks();
    EXPECT_EQ(MemoryManager::KeptBytes(), 0);
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

TEST_F(MemoryManagerTest, ManyItemsOfAClassComeAndGoWithoutLossOrDuplication)
{
    // Enough items to run the thread's cache empty and full several times (batches move between
    // the cache and the pool), but fewer than a pool block holds, so that no pool grows.
    struct Case
    {
        size_t request;
        int itemSize;
        int count;
    } cases[] = {{8, 8, 700}, {30, 32, 1000}, {300, 512, 700}, {16384, 16384, 9}};
    for (const Case& c : cases)
    {
        const int64_t total = MemoryManager::TotalTracked();
        const int64_t poolBytes = MemoryManager::PoolBytes();
        for (int round = 0; round < 2; ++round)
        {
            std::vector<void*> items;
            for (int i = 0; i < c.count; ++i)
            {
                void* p = MEM_ALLOC(c.request);
                ASSERT_EQ(MemoryManager::PooledItemSize(p), c.itemSize) << c.request;
                std::memset(p, i & 0xFF, c.request);
                items.push_back(p);
            }
            EXPECT_EQ(MemoryManager::TotalTracked(), total) << c.request;
            EXPECT_EQ(MemoryManager::PoolBytes(), poolBytes - int64_t(c.count) * c.itemSize) << c.request;
            std::vector<void*> sorted = items;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
                << "an item handed out twice";
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(static_cast<unsigned char*>(items[i])[c.request - 1], i & 0xFF)
                    << c.request << " " << i;
            for (void* p : items)
                MEM_FREE(p);
            EXPECT_EQ(MemoryManager::PoolBytes(), poolBytes) << c.request;
            // Last freed, first handed out again.
            void* again = MEM_ALLOC(c.request);
            EXPECT_EQ(again, items.back()) << c.request;
            MEM_FREE(again);
        }
        MemoryManager::CheckPools();
    }
}

TEST_F(MemoryManagerTest, ReallocatingAForeignPointerHalts)
{
    alignas(16) static char buffer[256] = {};
    EXPECT_DEATH(MemoryManager::Reallocate(buffer + 64, 10),
                 "Why are we reallocing a block that we didn't alloc");
    void* t = MEM_ALLOC(1000);
    EXPECT_DEATH(MemoryManager::Reallocate(static_cast<char*>(t) + 64, 10), "Why are we reallocing a block");
    void* item = MEM_ALLOC(64);
    EXPECT_DEATH(MemoryManager::Reallocate(static_cast<char*>(item) + 8, 10),
                 "Why are we reallocing a block");
    MEM_FREE(item);
    MEM_FREE(t);
}

namespace
{
const std::regex kStatsLine(
    R"((Total memory used|Free memory|Peak memory used) = (-?\d+) \(0x([0-9a-f]{8,})\) bytes (\d+\.\d\d)MB)");

// Checks every statistics line of the log: value, hex and megabytes agree. Returns the names seen.
std::vector<std::string> CheckStatsLines(const host::LogCollector& log)
{
    std::vector<std::string> names;
    for (const std::string& line : log.Lines())
    {
        std::smatch m;
        if (!std::regex_match(line, m, kStatsLine)) continue;
        names.push_back(m[1]);
        long long value = std::stoll(m[2]);
        EXPECT_GT(value, 0) << line;
        EXPECT_EQ(std::stoull(m[3], nullptr, 16), static_cast<unsigned long long>(value)) << line;
        char mb[64];
        std::snprintf(mb, sizeof(mb), "%.2f",
                      static_cast<double>(static_cast<float>(value) / 1024.0f / 1024.0f));
        EXPECT_EQ(m[4], mb) << line;
    }
    return names;
}
} // namespace

TEST_F(MemoryManagerTest, AFailedAllocationPrintsTheStatisticsAndRaisesTheError)
{
    // Keep free items in a pool so that all three figures are non-zero.
    void* keep = MEM_ALLOC(24);
    const size_t huge = SIZE_MAX - 8; // n + 32 overflows
    {
        host::LogCollector log;
        try
        {
            MEM_ALLOC(huge);
            ADD_FAILURE() << "no exception";
        }
        catch (const KQQFLException& e)
        {
            EXPECT_EQ(e.Message(), "Memory allocation failed: Attempting to allocate " +
                                       std::to_string(huge) + " bytes\n");
        }
        std::vector<std::string> names = CheckStatsLines(log);
        EXPECT_EQ(names, (std::vector<std::string>{"Total memory used", "Free memory", "Peak memory used"}));
    }
    // A size the system allocator refuses (not an overflow).
    {
        host::LogCollector log;
        const size_t refused = size_t(1) << 50;
        EXPECT_THROW(MEM_ALLOC(refused), KQQFLException);
        EXPECT_EQ(CheckStatsLines(log).size(), 3u);
    }
    // Quiet-error mode: the error is only marked and the allocation returns null.
    {
        host::LogCollector log;
        ErrorQuietScope quiet;
        Error_ClearMarked();
        EXPECT_EQ(MEM_ALLOC(huge), nullptr);
        EXPECT_TRUE(Error_IsMarked());
        EXPECT_EQ(CheckStatsLines(log).size(), 3u);
        Error_ClearMarked();
        EXPECT_EQ(MemoryManager::AllocateAligned(huge, 64, __FILE__, __LINE__), nullptr);
        EXPECT_TRUE(Error_IsMarked());
        // A failed reallocation returns null and leaves the block allocated.
        Error_ClearMarked();
        void* p = MEM_ALLOC(600);
        std::memset(p, 3, 600);
        EXPECT_EQ(MEM_REALLOC(p, huge), nullptr);
        EXPECT_TRUE(Error_IsMarked());
        void* into = p;
        MemoryManager::ReallocateInto(&into, huge, __FILE__, __LINE__);
        EXPECT_EQ(into, p);
        EXPECT_TRUE(MemoryManager::IsTracked(p));
        EXPECT_EQ(static_cast<unsigned char*>(p)[599], 3);
        MEM_FREE(p);
        // The library entries fail the same way.
        Error_ClearMarked();
        EXPECT_EQ(MemoryManager_LibCalloc(SIZE_MAX / 2, 4), nullptr);
        EXPECT_TRUE(Error_IsMarked());
        Error_ClearMarked();
        EXPECT_EQ(MemoryManager_LibMalloc(huge), nullptr);
        EXPECT_TRUE(Error_IsMarked());
        Error_ClearMarked();
    }
    MEM_FREE(keep);
}

TEST_F(MemoryManagerTest, DumpStatsCallsTheCallbackPerFigureAndHonoursQuiet)
{
    void* keep = MEM_ALLOC(24);
    struct Seen
    {
        std::vector<std::string> names;
        std::vector<int64_t> values;
    } seen;
    auto callback = [](void* user, const char* name, int64_t value)
    {
        static_cast<Seen*>(user)->names.push_back(name);
        static_cast<Seen*>(user)->values.push_back(value);
    };
    {
        host::LogCollector log;
        MemoryManager::DumpStats(callback, &seen, 1);
        EXPECT_TRUE(log.Lines().empty());
    }
    ASSERT_EQ(seen.names, (std::vector<std::string>{"totalUsed", "free", "peakUsage"}));
    EXPECT_GE(seen.values[1], MemoryManager::PoolBytes() - 1024 * 1024); // pools may change a little
    EXPECT_GE(seen.values[2], seen.values[0]);
    // The peak of the statistics is the manager's recorded peak (raised to the bytes in use).
    EXPECT_GE(MemoryManager::PeakTracked(), seen.values[0]);
    {
        host::LogCollector log;
        MemoryManager::DumpStats(nullptr, nullptr, 0);
        EXPECT_EQ(CheckStatsLines(log).size(), 3u);
    }
    EXPECT_GT(MemoryManager::PoolBytes(), 0);
    MEM_FREE(keep);
}

TEST_F(MemoryManagerTest, FreeingAForeignPointerIsReportedAndNotFreed)
{
    char* item = static_cast<char*>(MEM_ALLOC(64)); // before reading the total: may grow a pool
    char* t = static_cast<char*>(MEM_ALLOC(1000));
    std::memset(t, 0x11, 1000);
    int64_t total = MemoryManager::TotalTracked();
    {
        host::LogCollector log;
        MEM_FREE(t + 64);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind("Error: ", 0), 0u) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(PointerText(t + 64)), std::string::npos) << log.Lines()[0];
    }
    EXPECT_EQ(MemoryManager::TotalTracked(), total);
    EXPECT_TRUE(MemoryManager::IsTracked(t));
    EXPECT_EQ(t[999], 0x11);

    // A pointer inside a pool block that is not one of its items.
    {
        host::LogCollector log;
        MEM_FREE(item + 8);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind("Error: ", 0), 0u);
        EXPECT_NE(log.Lines()[0].find(PointerText(item + 8)), std::string::npos);
    }
    // Memory the manager never handed out.
    alignas(16) static char buffer[256] = {};
    {
        host::LogCollector log;
        MEM_FREE(buffer + 128);
        MemoryManager::Free(buffer + 128, true);
        EXPECT_EQ(log.Lines().size(), 2u);
        EXPECT_TRUE(log.Contains("Error: "));
    }
    // The real blocks still free normally; a second free of a tracked block is reported.
    MEM_FREE(item);
    MEM_FREE(t);
    EXPECT_EQ(MemoryManager::TotalTracked(), total - 1000);
    {
        host::LogCollector log;
        MEM_FREE(t);
        EXPECT_TRUE(log.Contains("Error: "));
    }
    EXPECT_EQ(MemoryManager::TotalTracked(), total - 1000);
}

TEST_F(MemoryManagerTest, AddressLockRule)
{
    auto rule = [](uint32_t a) { return static_cast<int>(((a ^ (a >> 8)) * 7) & 31); };
    EXPECT_EQ(MemoryManager::AddressLockIndex(reinterpret_cast<void*>(uintptr_t(0x100))), 7);
    for (uintptr_t a :
         {uintptr_t(0), uintptr_t(0x12345678), uintptr_t(0xFFFFFFFF), uintptr_t(0x7F0012345670ull)})
        EXPECT_EQ(MemoryManager::AddressLockIndex(reinterpret_cast<void*>(a)),
                  rule(static_cast<uint32_t>(a)));
}

TEST_F(MemoryManagerTest, LibraryEntries)
{
    unsigned char* c = static_cast<unsigned char*>(MemoryManager_LibCalloc(25, 40));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(MemoryManager::IsTracked(c));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(c[i], 0);
    void* m = MemoryManager_LibMalloc(30);
    EXPECT_EQ(MemoryManager::PooledItemSize(m), 32);
    char* s = MemoryManager_LibStrDup("quillfire");
    EXPECT_STREQ(s, "quillfire");
    EXPECT_EQ(MemoryManager::PooledItemSize(s), 16);
    EXPECT_EQ(MemoryManager_LibStrDup(nullptr), nullptr);
    char* r = static_cast<char*>(MemoryManager_LibRealloc(s, 2000));
    EXPECT_STREQ(r, "quillfire");
    MemoryManager_LibFree(r);
    MemoryManager_LibFree(m);
    MemoryManager_LibFree(c);
    MemoryManager_LibFree(nullptr);
}

TEST_F(MemoryManagerTest, GlobalMutexIsRecursive)
{
    MemoryManager_CreateGlobalMutex();
    MemoryManager_CreateGlobalMutex();
    MemoryManager_LockGlobal();
    MemoryManager_LockGlobal();
    MemoryManager_UnlockGlobal();
    MemoryManager_UnlockGlobal();
    Mutex m("DsMutex");
    m.Init("DsMutex");
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock());
    m.Unlock();
    m.Unlock();
}

namespace
{
// A pool of the same class outside the size-class table: 64-byte items, 4 per block.
constinit MemoryPool g_testPool(64, 64 * 4 + 16 + 64, 4, 256);
} // namespace

TEST_F(MemoryManagerTest, PoolBlocksFillFreeListOrderAndCheck)
{
    void* items[4];
    for (int i = 0; i < 4; ++i)
    {
        items[i] = g_testPool.Allocate(false);
        ASSERT_NE(items[i], nullptr);
        EXPECT_EQ(Addr(items[i]) % 64, 0u);
        // A fresh item: the block's 0x78 fill (after the link word).
        const unsigned char* b = static_cast<const unsigned char*>(items[i]);
        for (int k = 8; k < 64; ++k)
            ASSERT_EQ(b[k], 0x78) << i << " " << k;
    }
    // The last item carved is the head: items come out from the highest address down.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(Addr(items[i - 1]) - Addr(items[i]), 64u);
    EXPECT_EQ(g_testPool.UsedCount(), 4);
    EXPECT_EQ(g_testPool.FreeCount(), 0);
    EXPECT_EQ(MemoryManager::PooledItemSize(items[0]), 64);

    // Growth: a second block.
    void* fifth = g_testPool.Allocate(true);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(g_testPool.FreeCount(), 3);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(static_cast<unsigned char*>(fifth)[k], 0);

    // MemoryManager::Free finds the owning pool through the block table and the block's second word.
    MEM_FREE(items[2]);
    EXPECT_EQ(g_testPool.FreeCount(), 4);
    EXPECT_EQ(g_testPool.UsedCount(), 4);
    EXPECT_EQ(g_testPool.FreeBytes(), 4 * 64);
    EXPECT_EQ(g_testPool.Allocate(false), items[2]);
    g_testPool.Check();
    MemoryManager::CheckPools();

    // A free-list entry outside every block halts Check.
    alignas(64) static char outside[64];
    EXPECT_DEATH(
        {
            g_testPool.Free(outside);
            g_testPool.Check();
        },
        "MemoryPool::Check");

    for (void* p : items)
        g_testPool.Free(p);
    g_testPool.Free(fifth);
    EXPECT_EQ(g_testPool.UsedCount(), 0);
    g_testPool.Check();
}

TEST_F(MemoryManagerTest, StackPoolCountsInPoolBytes)
{
    static constinit MemoryPool stackPool(32768, 1 << 20, 30, 1 << 20);
    void* item = stackPool.Allocate(false);
    int64_t before = MemoryManager::PoolBytes();
    MemoryManager::SetStackPool(&stackPool);
    EXPECT_EQ(MemoryManager::PoolBytes(), before + 29 * 32768);
    MemoryManager::SetStackPool(nullptr);
    stackPool.Free(item);
}

#ifndef QF_SANITIZER_BUILD
// Only where the global allocation functions are replaced (not in sanitizer builds).
TEST_F(MemoryManagerTest, OperatorNewGoesThroughTheManagerZeroFilled)
{
    unsigned char* small = new unsigned char[40];
    EXPECT_EQ(MemoryManager::PooledItemSize(small), 64);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(small[i], 0);
    std::memset(small, 0xCC, 40);
    delete[] small;
    unsigned char* again = new unsigned char[40];
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(again[i], 0);
    delete[] again;

    int64_t before = MemoryManager::TotalTracked();
    std::vector<char>* v = new std::vector<char>(5000);
    EXPECT_EQ(MemoryManager::TotalTracked(), before + 5000);
    EXPECT_TRUE(MemoryManager::IsTracked(v->data()));
    delete v;
    EXPECT_EQ(MemoryManager::TotalTracked(), before);

    void* zero = ::operator new(0);
    EXPECT_NE(zero, nullptr);
    ::operator delete(zero);

    struct alignas(256) Aligned
    {
        char bytes[256];
    };
    Aligned* a = new Aligned;
    EXPECT_EQ(Addr(a) % 256, 0u);
    EXPECT_TRUE(MemoryManager::IsTracked(a));
    delete a;

    void* nothrow = ::operator new(100, std::nothrow);
    EXPECT_EQ(MemoryManager::PooledItemSize(nothrow), 128);
    ::operator delete(nothrow);
    volatile size_t huge = SIZE_MAX - 8; // volatile: not a compile-time constant size
    host::LogCollector log;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_THROW((void)::operator new(huge), KQQFLException);
    {
        ErrorQuietScope quiet;
        EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
        EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    }
    EXPECT_TRUE(log.Contains("Total memory used = "));
}
#endif
