// Networking events posted from another thread while the main thread delivers (and posts in append
// batches itself): every event arrives, once and in the order it was posted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AsyncEvents.h"
#include "SocketTest.h"

// Runs a producer thread that posts connect events against a main thread that keeps taking the
// posted list, then checks the collected events by their sprite values. Each event carries a value
// derived from its loop index, so a lost, repeated or swapped event shows at a definite position.
// Both tests join the producer and then take the list once more, so that nothing posted late is
// missed before the counts are compared.
TEST(SocketEventsThreads, PostingWhileTheMainThreadDeliversLosesNothing)
{
    SocketTestScope scope;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    constexpr int32_t kEvents = 600;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (int32_t i = 0; i < kEvents; ++i)
            {
                // Two kinds of post are mixed: every third event carries the socket's id, the
                // others 1000 + i, so the order must hold across both calls.
                if (i % 3 == 0)
                    Network_PostConnectResult(id, true);
                else
                    Network_PostConnectEvent(1000 + i, i, 6510, 50000, "127.0.0.1", i % 2 == 0);
            }
            done = true;
        });
    std::vector<PostedEvent> delivered;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Read before the list is taken: if it is already true, every post came earlier and the
        // take that follows can see them all. The deadline ends the loop if events are missing.
        const bool finished = done.load();
        for (const PostedEvent& e : TakePostedEvents())
            delivered.push_back(e);
        if (finished && static_cast<int32_t>(delivered.size()) >= kEvents) break;
    }
    producer.join();
    for (const PostedEvent& e : TakePostedEvents())
        delivered.push_back(e);
    ASSERT_EQ(static_cast<int32_t>(delivered.size()), kEvents);
    for (int32_t i = 0; i < kEvents; ++i)
    {
        EXPECT_EQ(delivered[i].kind, NETWORK_EVENT_KIND);
        EXPECT_EQ(delivered[i].sprite, i % 3 == 0 ? id : 1000 + i) << i;
    }
}

// The main thread posting inside append batches, as the per-frame poll does, while another thread
// posts straight into the list: every event arrives once, each thread's in the order it posted them.
TEST(SocketEventsThreads, BatchedMainThreadPostsAndAnotherThreadsPostsKeepTheirOrders)
{
    SocketTestScope scope;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    constexpr int32_t kProduced = 600;
    constexpr int32_t kRounds = 200;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (int32_t i = 0; i < kProduced; ++i)
                Network_PostConnectEvent(1000 + i, i, 6510, 50000, "127.0.0.1", true);
            done = true;
        });
    std::vector<PostedEvent> delivered;
    const uint8_t bytes[] = {'b', 'a', 't', 'c', 'h'};
    for (int32_t round = 0; round < kRounds; ++round)
    {
        {
            // The two posts of a round share one batch, which closes before the list is taken
            // below.
            HttpAppendBatchScope batch;
            Network_PostConnectEvent(2000 + round, round, 6510, 50000, "127.0.0.1", true);
            ASSERT_TRUE(Network_PostDataBytes(id, bytes, 5, NETWORK_MESSAGE_NONE));
        }
        for (const PostedEvent& e : TakePostedEvents())
            delivered.push_back(e);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    producer.join();
    for (const PostedEvent& e : TakePostedEvents())
        delivered.push_back(e);
    ASSERT_EQ(static_cast<int32_t>(delivered.size()), kProduced + 2 * kRounds);
    std::vector<double> produced, mainThread;
    // Sprites 1000 to 1999 are the producer's, the rest the main thread's. This holds while
    // kProduced is at most 1000 and the socket id lies outside that range.
    for (const PostedEvent& e : delivered)
        (e.sprite >= 1000 && e.sprite < 2000 ? produced : mainThread).push_back(e.sprite);
    ASSERT_EQ(static_cast<int32_t>(produced.size()), kProduced);
    for (int32_t i = 0; i < kProduced; ++i)
        EXPECT_EQ(produced[static_cast<size_t>(i)], 1000 + i) << i;
    ASSERT_EQ(static_cast<int32_t>(mainThread.size()), 2 * kRounds);
    for (int32_t round = 0; round < kRounds; ++round)
    {
        // Each round adds two entries, the connect event and then the data event: round 3 is at
        // positions 6 and 7.
        EXPECT_EQ(mainThread[static_cast<size_t>(2 * round)], 2000 + round) << round;
        EXPECT_EQ(mainThread[static_cast<size_t>(2 * round + 1)], id) << round;
    }
}
