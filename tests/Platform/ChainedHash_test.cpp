#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

// The rounded form keeps a power of two of buckets; the exact form keeps the count it is given, and
// since a bucket is key & (n - 1) every key lands below n, appended to its bucket's tail.
TEST(ChainedHash, RoundedAndExactBucketCounts)
{
    struct Case
    {
        int32_t asked;
        bool exact;
        int32_t buckets;
    };
    const Case cases[] = {{5, false, 8}, {256, false, 256}, {5, true, 5}, {256, true, 256}, {0, true, 1}};
    int values[3] = {1, 2, 3};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.asked);
        Hash<int> hash = c.exact ? Hash<int>(c.asked, Hash<int>::ExactSize{}) : Hash<int>(c.asked);
        EXPECT_EQ(hash.BucketCount(), c.buckets);
        for (uint32_t key = 0; key < 64; ++key)
            hash.Insert(key, &values[key % 3]);
        int32_t seen = 0;
        for (int32_t b = 0; b < hash.BucketCount(); ++b)
        {
            uint32_t previous = 0;
            for (auto* n = hash.BucketAt(b).first; n != nullptr; n = n->next, ++seen)
            {
                EXPECT_EQ(&hash.BucketOf(n->key), &hash.BucketAt(b));
                if (n != hash.BucketAt(b).first) { EXPECT_GT(n->key, previous); }
                previous = n->key;
            }
        }
        EXPECT_EQ(seen, 64);
        EXPECT_EQ(hash.Count(), 64);
    }
}

// A removed node is kept for the next insert: a map whose entries leave and come back (the instance
// id map of a game that destroys and creates instances) allocates nothing once it has held as many,
// and a kept node taken again carries its new key and value only, with no link left from its last
// bucket. Clear gives the kept nodes back too.
TEST(ChainedHash, RemovedNodesServeTheNextInserts)
{
    int values[2] = {1, 2};
    Hash<int> hash(8);
    std::vector<Hash<int>::Node*> first;
    for (uint32_t key = 0; key < 40; ++key)
        first.push_back(hash.Insert(key, &values[0]));
    // Every other node goes, from both ends of the buckets' lists.
    for (uint32_t key = 0; key < 40; key += 2)
        hash.Unlink(first[key]);
    EXPECT_TRUE(hash.Remove(39));
    EXPECT_EQ(hash.Count(), 19);

    const int64_t before = MemoryManager::ThreadAllocationCount();
    for (uint32_t key = 100; key < 121; ++key)
    {
        Hash<int>::Node* n = hash.Insert(key, &values[1]);
        EXPECT_EQ(n->next, nullptr) << "a reused node ends its bucket's list";
        EXPECT_EQ(hash.BucketOf(key).last, n);
        EXPECT_TRUE(std::find(first.begin(), first.end(), n) != first.end()) << "a removed node, taken again";
    }
    EXPECT_EQ(MemoryManager::ThreadAllocationCount(), before) << "21 inserts after 21 removals";
    EXPECT_EQ(hash.Count(), 40);
    for (uint32_t key = 0; key < 40; ++key)
        EXPECT_EQ(hash.Find(key), key % 2 == 1 && key != 39 ? &values[0] : nullptr) << key;
    for (uint32_t key = 100; key < 121; ++key)
        EXPECT_EQ(hash.Find(key), &values[1]) << key;
    int32_t listed = 0;
    for (int32_t b = 0; b < hash.BucketCount(); ++b)
        for (auto* n = hash.BucketAt(b).first; n != nullptr; n = n->next)
        {
            EXPECT_EQ(n->next == nullptr ? hash.BucketAt(b).last : n->next->prev, n);
            ++listed;
        }
    EXPECT_EQ(listed, 40);

    // One more than were removed takes a new node.
    hash.Insert(200, &values[1]);
    EXPECT_EQ(MemoryManager::ThreadAllocationCount(), before + 1);
    hash.Clear();
    EXPECT_EQ(hash.Count(), 0);
    EXPECT_EQ(hash.Find(200), nullptr);
}
