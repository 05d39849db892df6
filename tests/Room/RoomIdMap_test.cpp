// The rooms' id maps: growth, and lookups after insertions and removals checked against
// std::unordered_map.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "Room/Room_IdMap.h"

namespace
{
// Makes a distinct fake pointer for each key; the tests only compare it. Key 5 gives 5 * 16 + 8 =
// 88. The added 8 keeps key 0 apart from nullptr, which Find returns for an absent key.
void* Record(int32_t key)
{
    return reinterpret_cast<void*>((static_cast<uintptr_t>(static_cast<uint32_t>(key)) << 4) + 8);
}
} // namespace

TEST(RoomIdMap, TheSixthInsertDoublesTheCapacity)
{
    RoomIdMap map;
    for (int32_t key = 0; key < 5; ++key)
        map.Insert(key, Record(key));
    EXPECT_EQ(map.Capacity(), 8);
    map.Insert(5, Record(5));
    EXPECT_EQ(map.Capacity(), 16);
    // Growth must carry over the five entries stored before it.
    for (int32_t key = 0; key < 6; ++key)
        EXPECT_EQ(map.Find(key), Record(key)) << key;
}

TEST(RoomIdMap, InsertAndRemoveAgreeWithTheStandardMap)
{
    // 1903481007 hashes to the empty marker; negative ids are distinct keys.
    std::vector<int32_t> keys = {1903481007, -1, -2, -14, INT32_MIN, INT32_MAX, 0};
    std::mt19937 random(15);
    std::uniform_int_distribution<int32_t> any(-5000, 5000);
    for (int i = 0; i < 600; ++i)
        keys.push_back(any(random));

    RoomIdMap map;
    std::unordered_map<int32_t, void*> expected;
    for (int round = 0; round < 4000; ++round)
    {
        const int32_t key = keys[random() % keys.size()];
        // About one step in three removes. Removing an absent key must return false, as erase then
        // returns 0.
        if (random() % 3 == 0)
        {
            EXPECT_EQ(map.Remove(key), expected.erase(key) == 1) << key;
        }
        else
        {
            // The round in the low 16 bits makes a second insert of a key differ from its first,
            // so a value that was not replaced shows up. The +1 keeps key 0 in round 0 from being
            // null.
            void* value = reinterpret_cast<void*>((static_cast<uintptr_t>(static_cast<uint32_t>(key)) << 16) +
                                                  static_cast<uintptr_t>(round) + 1);
            map.Insert(key, value);
            expected[key] = value;
        }
        ASSERT_EQ(map.Count(), static_cast<int32_t>(expected.size()));
    }
    for (int32_t key : keys)
    {
        auto it = expected.find(key);
        EXPECT_EQ(map.Find(key), it != expected.end() ? it->second : nullptr) << key;
    }
}
