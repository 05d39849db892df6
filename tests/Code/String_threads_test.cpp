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

// A kept record is one per text for the run and is shared by values on any thread: copies made and
// dropped on several threads at once (whose plain increments may race and lose counts) and a count
// driven to zero and below free nothing, and the text stays readable.
TEST(StringThreads, KeptRecordsOutliveRacingCopiesAndZeroCounts)
{
    const QFLString* kept = String_KeptRecord("kept text of the thread test");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(String_KeptRecord("kept text of the thread test"), kept);
    EXPECT_NE(String_KeptRecord("another kept text"), kept);
    EXPECT_EQ(String_KeptRecord(nullptr), nullptr);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [kept]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    RValue value;
                    RValue_SetKeptString(&value, kept);
                    RValue copy = value;
                    EXPECT_EQ(RValue_StringText(&copy)[0], 'k');
                }
            });
    for (std::thread& worker : workers)
        worker.join();
    auto* record = const_cast<QFLString*>(kept);
    record->refCount = 1;
    QFLString::Release(record);
    QFLString::Release(record);
    RValue after;
    RValue_SetKeptString(&after, kept);
    EXPECT_STREQ(RValue_StringText(&after), "kept text of the thread test");
    EXPECT_EQ(after.pString, kept);
    EXPECT_EQ(String_KeptRecord("kept text of the thread test"), kept);
}
