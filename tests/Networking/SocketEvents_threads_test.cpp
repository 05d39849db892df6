// Networking events posted from another thread while the main thread delivers: every event arrives,
// once and in the order it was posted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AsyncEvents.h"
#include "SocketTest.h"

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
