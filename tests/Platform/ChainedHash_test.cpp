#include <gtest/gtest.h>

#include <vector>

#include "Platform/Hash.h"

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
