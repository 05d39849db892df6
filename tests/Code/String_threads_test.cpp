// String records released from several threads at once: no release is lost, and the record is
// freed once, by the release of its last reference.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <thread>
#include <vector>

#include "Code/Code_String.h"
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
