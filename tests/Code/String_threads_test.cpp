// String records released from several threads at once: no release is lost, and the record is
// freed once, by the release of its last reference.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <string>
#include <thread>
#include <vector>

#include "Code/Code_String.h"
#include "Code/Code_StringRelease.h"
#include "Code/Code_Value.h"

TEST(StringThreads, ReleasesFromSeveralThreadsAtOnceLoseNone)
{
    constexpr int kThreads = 4;
    constexpr int kReleasesEach = 5000;
    for (int round = 0; round < 10; ++round)
    {
        RValue text;
        RValue_SetString(&text, "a text shared by four threads");
        QFLString* record = text.pString;
        // The references are taken on this thread before the workers start (increments are plain).
        record->refCount += kThreads * kReleasesEach;
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back(
                [record]
                {
                    for (int i = 0; i < kReleasesEach; ++i)
                        QFLString::Release(record);
                });
        for (std::thread& worker : workers)
            worker.join();
        // Only the value's own reference is left: a lost release would leave more, an extra one
        // would have freed the record under the value.
        ASSERT_EQ(record->refCount, 1);
        EXPECT_STREQ(RValue_StringText(&text), "a text shared by four threads");
    }
}

// Strings of one batch released from several threads at once, their records interleaved over the
// threads so that each block's count is counted down by all of them: every text stays whole until
// its own release, and each block is freed once (a double free or a lost count shows under the
// sanitizers).
TEST(StringThreads, BatchStringsReleasedFromSeveralThreadsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr size_t kCount = 4000;
    for (int round = 0; round < 5; ++round)
    {
        std::vector<RValue> values(kCount);
        StringBatch batch;
        for (size_t i = 0; i < kCount; ++i)
        {
            const std::string text = "cell " + std::to_string(i);
            RValue_SetBatchString(&values[i], &batch, text.data(), static_cast<int64_t>(text.size()));
        }
        if (round % 2 == 0) StringBatch_End(&batch);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back(
                [&values, t]
                {
                    for (size_t i = static_cast<size_t>(t); i < kCount; i += kThreads)
                    {
                        EXPECT_EQ(std::string(RValue_StringText(&values[i])), "cell " + std::to_string(i));
                        values[i].Clear();
                    }
                });
        for (std::thread& worker : workers)
            worker.join();
        StringBatch_End(&batch);
    }
}

// The same strings given back a quarter each by several threads at once, each quarter as one block
// of values (RValue_ReleaseBlockValues), so that the threads' runs of one block meet at the quarters'
// edges; every tenth string is also held by a copy, released on its own. Each block is freed once,
// after the last of its strings, whether the batch had ended first or ends last.
TEST(StringThreads, BatchBlocksOfValuesReleasedFromSeveralThreadsAtOnce)
{
    constexpr int kThreads = 4;
    constexpr size_t kCount = 4000;
    for (int round = 0; round < 4; ++round)
    {
        std::vector<RValue> values(kCount);
        StringBatch batch;
        for (size_t i = 0; i < kCount; ++i)
        {
            const std::string text = "cell " + std::to_string(i);
            RValue_SetBatchString(&values[i], &batch, text.data(), static_cast<int64_t>(text.size()));
        }
        std::vector<RValue> copies;
        for (size_t i = 0; i < kCount; i += 10)
            copies.push_back(values[i]);
        if (round % 2 == 0) StringBatch_End(&batch);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back(
                [&values, t]
                {
                    constexpr size_t kQuarter = kCount / kThreads;
                    RValue_ReleaseBlockValues(values.data() + static_cast<size_t>(t) * kQuarter, kQuarter);
                });
        for (std::thread& worker : workers)
            worker.join();
        // The values' records are gone or held by the copies alone: the values are not read again.
        for (RValue& value : values)
            value.SetUndefined();
        for (size_t i = 0; i < copies.size(); ++i)
        {
            EXPECT_EQ(copies[i].pString->refCount, 1);
            EXPECT_EQ(std::string(RValue_StringText(&copies[i])), "cell " + std::to_string(i * 10));
        }
        copies.clear();
        StringBatch_End(&batch);
    }
}
