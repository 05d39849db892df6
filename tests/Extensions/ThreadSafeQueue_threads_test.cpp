// The thread-safe queue: first in, first out, nil when empty, and producers on several threads
// with one consumer lose and duplicate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Extensions/ThreadSafeQueue.h"

// Checks the queue first on one thread, for order and the empty result, then with several
// producers feeding one consumer. There every value is unique, so a tally per value exposes a loss
// as 0 and a duplicate as 2.
TEST(ThreadSafeQueue, GivesObjectsInOrderThenNil)
{
    ThreadSafeQueue<std::shared_ptr<std::string>> queue;
    for (const char* text : {"A", "B", "C"}) queue.Enqueue(std::make_shared<std::string>(text));
    EXPECT_EQ(queue.Size(), 3u);
    for (const char* text : {"A", "B", "C"})
    {
        std::shared_ptr<std::string> object = queue.Dequeue();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(*object, text);
    }
    EXPECT_EQ(queue.Dequeue(), nullptr);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(ThreadSafeQueue, FourProducersAndOneConsumerLoseAndDuplicateNothing)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 5000;
    ThreadSafeQueue<int> queue;
    std::atomic<int> producing{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            // Producer 2's item 7 is 10007, and dividing by kEach gives the producer back.
            for (int i = 0; i < kEach; ++i) queue.Enqueue(p * kEach + i);
            producing.fetch_sub(1);
        });
    std::vector<int> seen(kProducers * kEach, 0);
    // Starts at -1 because producer 0's first value is 0 and must count as later.
    std::vector<int> lastOf(kProducers, -1);
    bool ordered = true;
    for (;;)
    {
        // Read before draining: a producer counts down only after its last Enqueue, so a zero here
        // means that the drain below sees everything. Read afterwards, values queued in between
        // could be left behind.
        const bool done = producing.load() == 0;
        int value = 0;
        while (queue.Dequeue(&value))
        {
            ASSERT_GE(value, 0);
            ASSERT_LT(value, kProducers * kEach);
            ++seen[value];
            // Each producer's objects arrive in the order it queued them.
            ordered = ordered && value > lastOf[value / kEach];
            lastOf[value / kEach] = value;
        }
        if (done) break;
        std::this_thread::yield();
    }
    for (std::thread& t : producers) t.join();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(ordered);
    for (int v = 0; v < kProducers * kEach; ++v) ASSERT_EQ(seen[v], 1) << v;
}
