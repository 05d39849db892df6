// The buffer table under concurrent lookups: workers keep finding the buffers they know while the
// main thread grows the table and frees and reuses slots; a found buffer never moves.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "EngineReset.h"

TEST(BufferTableThreads, LookupsDuringGrowthFindTheSameBuffers)
{
    EngineReset reset;
    std::vector<IBuffer*> known;
    for (int32_t i = 0; i < 8; ++i)
        known.push_back(Buffer_Data(Buffer_Create(4, buffer_fixed, 1)));
    std::atomic<bool> done{false};
    std::atomic<int64_t> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
    {
        readers.emplace_back(
            [&]
            {
                while (!done.load(std::memory_order_acquire))
                {
                    for (int32_t i = 0; i < 8; ++i)
                        if (Buffer_Data(i) != known[static_cast<size_t>(i)]) mismatches.fetch_add(1);
                    // The slots being made and freed are looked up too (not used: the main thread
                    // frees them).
                    const int32_t capacity = Buffer_Capacity();
                    for (int32_t i = 8; i < capacity; ++i)
                        (void)Buffer_Data(i);
                }
            });
    }
    for (int round = 0; round < 4; ++round)
    {
        std::vector<int32_t> made;
        for (int32_t i = 0; i < 600; ++i)
            made.push_back(Buffer_Create(16, buffer_grow, 1));
        for (int32_t index : made)
            Buffer_Free(index);
    }
    done.store(true, std::memory_order_release);
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(Buffer_Capacity(), 1024);
}
