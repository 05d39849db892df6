// The map's bucket table against Platform/Hash, which it replaces under CDsMap: the same chains in
// every bucket through inserts and removals, with and without its bucket array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/Hash.h"
#include "Support/DS_Map.h"
#include "Support/DS_MapTable.h"

namespace
{
// Every bucket's chain, as "bucket:value value ..." lines, read bucket by bucket.
template <typename Table>
std::string DsMapTableChains(const Table& table, const std::vector<DsMapEntry>& entries)
{
    std::string out;
    for (int32_t b = 0; b < table.BucketCount(); ++b)
    {
        if (table.BucketAt(b).first == nullptr) continue;
        out += std::to_string(b) + ":";
        for (auto* n = table.BucketAt(b).first; n != nullptr; n = n->next)
            out += " " + std::to_string(n->value - entries.data());
        out += "\n";
    }
    return out;
}

// The buckets NextUsedBucket reports, in order.
std::string DsMapTableUsed(const DsMapTable& table)
{
    std::string out;
    for (int32_t b = table.NextUsedBucket(0); b < table.BucketCount(); b = table.NextUsedBucket(b + 1))
        out += std::to_string(b) + ":\n";
    return out;
}

std::string DsMapTableBucketsOf(const std::string& chains)
{
    std::string out;
    size_t at = 0;
    while (at < chains.size())
    {
        const size_t colon = chains.find(':', at);
        out += chains.substr(at, colon - at) + ":\n";
        at = chains.find('\n', colon) + 1;
    }
    return out;
}
} // namespace

// Random inserts and removals (the keys crowded into a few buckets, then spread, so that small
// tables cross from the inline buckets to the array) leave the chains of Hash, bucket for bucket.
TEST(DsMapTable, ChainsMatchThePlatformHash)
{
    struct Case
    {
        int32_t buckets;
        uint32_t keySpread; // keys are drawn from 0..keySpread-1
        bool arrayAtEnd;
        bool rising = false; // keys mostly rise (runs of buckets past every one in use), then wrap
    };
    const Case cases[] = {
        {256, 8, false},      {256, 12, false},       {256, 100000, true},
        {5, 100000, false},   {4, 1000, false},       {1, 50, false},
        {1024, 100000, true}, {256, 12, false, true}, {256, 100000, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.buckets);
        SCOPED_TRACE(c.keySpread);
        SCOPED_TRACE(c.rising);
        std::vector<DsMapEntry> entries(400);
        DsMapTable table(c.buckets);
        Hash<DsMapEntry> reference(c.buckets, Hash<DsMapEntry>::ExactSize{});
        std::vector<std::pair<DsMapTable::Node*, Hash<DsMapEntry>::Node*>> live;
        std::mt19937 random(static_cast<uint32_t>(c.buckets * 31 + c.keySpread));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const uint32_t key = c.rising ? static_cast<uint32_t>((i * 3 + random() % 3) % c.keySpread)
                                          : static_cast<uint32_t>(random() % c.keySpread);
            live.emplace_back(table.Insert(key, &entries[i]), reference.Insert(key, &entries[i]));
            if (random() % 3 == 0)
            {
                const size_t gone = random() % live.size();
                table.Unlink(live[gone].first);
                reference.Unlink(live[gone].second);
                live.erase(live.begin() + static_cast<long>(gone));
            }
            const std::string chains = DsMapTableChains(reference, entries);
            ASSERT_EQ(DsMapTableChains(table, entries), chains) << "after " << i;
            ASSERT_EQ(DsMapTableUsed(table), DsMapTableBucketsOf(chains));
            ASSERT_EQ(table.Count(), reference.Count());
        }
        EXPECT_EQ(table.HasArray(), c.arrayAtEnd);
        for (auto& [node, referenceNode] : live)
        {
            table.Unlink(node);
            reference.Unlink(referenceNode);
        }
        EXPECT_EQ(DsMapTableChains(table, entries), "");
        EXPECT_EQ(table.NextUsedBucket(0), table.BucketCount());
    }
}

// A table of 256 buckets makes its array only with the first node into a bucket past the inline
// ones, and a cleared table reads empty in both forms.
TEST(DsMapTable, ArrayOnlyPastTheInlineBuckets)
{
    std::vector<DsMapEntry> entries(DS_MAP_TABLE_INLINE + 2);
    DsMapTable table(256);
    EXPECT_EQ(table.NextUsedBucket(0), 256);
    for (int32_t i = 0; i < DS_MAP_TABLE_INLINE; ++i)
        table.Insert(static_cast<uint32_t>(255 - 20 * i), &entries[static_cast<size_t>(i)]);
    table.Insert(255, &entries[DS_MAP_TABLE_INLINE]); // a bucket already in use
    EXPECT_FALSE(table.HasArray());
    EXPECT_EQ(table.BucketOf(255).first->next->value, &entries[DS_MAP_TABLE_INLINE]);
    table.Insert(256 + 7, &entries[DS_MAP_TABLE_INLINE + 1]); // bucket 7: one more bucket
    EXPECT_TRUE(table.HasArray());
    EXPECT_EQ(table.NextUsedBucket(0), 7);
    EXPECT_EQ(table.BucketAt(7).first->value, &entries[DS_MAP_TABLE_INLINE + 1]);
    EXPECT_EQ(table.Count(), DS_MAP_TABLE_INLINE + 2);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.NextUsedBucket(0), 256);
    EXPECT_EQ(table.BucketAt(255).first, nullptr);

    DsMapTable small(256);
    small.Insert(3, &entries[0]);
    small.Clear();
    EXPECT_FALSE(small.HasArray());
    EXPECT_EQ(small.BucketAt(3).first, nullptr);
    EXPECT_EQ(small.NextUsedBucket(0), 256);
}

// An event-sized map walks its keys bucket by bucket, insertion order within a bucket, and a map
// with keys in more buckets than the inline ones walks the same way.
TEST(DsMapTable, MapIterationByBucket)
{
    for (int keys : {7, 40})
    {
        SCOPED_TRACE(keys);
        CDsMap map;
        std::vector<std::pair<uint32_t, int>> expected; // (bucket, insertion)
        for (int i = 0; i < keys; ++i)
        {
            RValue k;
            RValue_SetString(&k, ("key" + std::to_string(i)).c_str());
            RValue v = RValue::MakeReal(i);
            map.Add(&k, &v);
            expected.emplace_back(CDsMap::KeyHash(&k) & 255u, i);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> walked;
        for (const DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->key))
            walked.push_back(static_cast<int>(e->value.val));
        ASSERT_EQ(walked.size(), expected.size());
        for (size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ(walked[i], expected[i].second) << i;
        EXPECT_EQ(map.m_table->HasArray(), keys > DS_MAP_TABLE_INLINE);
    }
}
