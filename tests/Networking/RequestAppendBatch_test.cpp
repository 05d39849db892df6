// The main thread's appends to the request list while an append batch is open (the per-frame poll
// holds one): the list is always as if each record had been appended when it was made, for the
// main thread's own walks, pushes to the front and frees, while another thread sees them only once
// the outermost batch closes and appends straight into the list meanwhile.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Networking/Networking.h"
#include "Platform/Mutex.h"

namespace
{
// The ids of the listed records from the head, walked on the calling thread.
std::vector<int32_t> RequestIds()
{
    MutexLock lock(Http_Mutex());
    std::vector<int32_t> ids;
    for (const HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
        ids.push_back(r->id);
    return ids;
}

std::vector<int32_t> RequestIdsSeenByAnotherThread()
{
    std::vector<int32_t> ids;
    std::thread([&] { ids = RequestIds(); }).join();
    return ids;
}

void Append(int32_t id)
{
    Http_AddRequest(new HTTP_REQ_CONTEXT(nullptr, id));
}

class RequestAppendBatchTest : public ::testing::Test
{
  protected:
    void SetUp() override { Http_FreeAll(); }
    void TearDown() override { Http_FreeAll(); }
};
} // namespace

TEST_F(RequestAppendBatchTest, AnotherThreadSeesTheBatchOnlyWhenTheOutermostScopeCloses)
{
    Append(1);
    {
        HttpAppendBatchScope outer;
        Append(2);
        Append(3);
        EXPECT_EQ(RequestIdsSeenByAnotherThread(), (std::vector<int32_t>{1}));
        std::thread([] { Append(9); }).join();
        {
            HttpAppendBatchScope inner;
            Append(4);
        }
        EXPECT_EQ(RequestIdsSeenByAnotherThread(), (std::vector<int32_t>{1, 9}));
    }
    EXPECT_EQ(RequestIdsSeenByAnotherThread(), (std::vector<int32_t>{1, 9, 2, 3, 4}));
    EXPECT_EQ(RequestIds(), (std::vector<int32_t>{1, 9, 2, 3, 4}));
}

// What the main thread does to the list inside a batch finds the batched records in place.
TEST_F(RequestAppendBatchTest, TheMainThreadsOwnUsesOfTheListSeeTheBatchedRecords)
{
    struct Case
    {
        const char* name;
        void (*inside)();
        std::vector<int32_t> inScope; // the main thread's walk just after `inside`
        std::vector<int32_t> after;   // the list once the scope closed
    };
    const Case cases[] = {
        {"a walk from the head", [] {}, {1, 2, 3}, {1, 2, 3, 4}},
        {"a push to the front",
         [] { Http_PushRequestFront(new HTTP_REQ_CONTEXT(nullptr, 0)); },
         {0, 1, 2, 3},
         {0, 1, 2, 3, 4}},
        {"freeing the list", [] { Http_FreeAll(); }, {}, {4}},
    };
    for (const Case& c : cases)
    {
        Http_FreeAll();
        Append(1);
        {
            HttpAppendBatchScope batch;
            Append(2);
            Append(3);
            c.inside();
            EXPECT_EQ(RequestIds(), c.inScope) << c.name;
            Append(4);
        }
        EXPECT_EQ(RequestIdsSeenByAnotherThread(), c.after) << c.name;
    }
}

// A scope opened on another thread batches nothing: that thread's appends go straight in.
TEST_F(RequestAppendBatchTest, AScopeOnAnotherThreadLeavesItsAppendsUnbatched)
{
    std::thread(
        []
        {
            HttpAppendBatchScope batch;
            Append(5);
        })
        .join();
    HttpAppendBatchScope batch;
    EXPECT_EQ(RequestIdsSeenByAnotherThread(), (std::vector<int32_t>{5}));
}
