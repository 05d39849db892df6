#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Hash.h"
#include "Platform/HashMap.h"

namespace
{
// Hash = key, so that a test can place keys in chosen slots.
struct IdentityTraits
{
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using IdentityMap = HashMap<int32_t, int32_t, IdentityTraits>;

// The slots as text: the key of each slot, "." for an empty one.
template <typename Map> std::string Layout(const Map& map)
{
    std::string out;
    for (int32_t i = 0; i < map.Capacity(); ++i)
    {
        if (i > 0) out += ' ';
        const auto& e = map.Slot(i);
        out += e.hash == 0 ? std::string(".") : std::to_string(e.key);
    }
    return out;
}

// Robin Hood shape: runs have no holes and along a run the distance from home grows by at most one.
template <typename Map> void ExpectRobinHoodShape(const Map& map)
{
    int32_t capacity = map.Capacity();
    int32_t mask = capacity - 1;
    int32_t occupied = 0;
    for (int32_t i = 0; i < capacity; ++i)
    {
        const auto& e = map.Slot(i);
        if (e.hash == 0) continue;
        ++occupied;
        ASSERT_EQ(e.hash, Map::StoredHash(e.key));
        int32_t distance = (i + capacity - (e.hash & mask)) & mask;
        if (distance == 0) continue;
        const auto& before = map.Slot((i + capacity - 1) & mask);
        ASSERT_NE(before.hash, 0) << "hole before slot " << i;
        int32_t beforeDistance = ((i - 1 + capacity) - (before.hash & mask)) & mask;
        ASSERT_GE(beforeDistance, distance - 1) << "slot " << i;
    }
    ASSERT_EQ(occupied, map.Count());
}

uint32_t InverseMod32(uint32_t odd)
{
    uint32_t inverse = odd; // Newton's iteration doubles the correct low bits each step
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - odd * inverse;
    return inverse;
}
} // namespace

TEST(Hash, FunctionsMatchTheirFormulas)
{
    EXPECT_EQ(Hash_Int(0), 1u);
    EXPECT_EQ(Hash_Int(1), 0x9E3779B2u);
    EXPECT_EQ(Hash_Int(-1), 0x61C88650u);
    EXPECT_TRUE(Hash_IntEqual(7, 7));
    EXPECT_FALSE(Hash_IntEqual(7, -7));

    EXPECT_EQ(Hash_Pointer(nullptr), 1u);
    EXPECT_EQ(Hash_Pointer(reinterpret_cast<void*>(0x3F)), 1u);
    EXPECT_EQ(Hash_Pointer(reinterpret_cast<void*>(0x40)), 8u);
    EXPECT_EQ(Hash_Pointer(reinterpret_cast<void*>(UINTPTR_MAX & ~uintptr_t(0x3F))), 0x7FFFFFFAu);
    int a = 0, b = 0;
    EXPECT_TRUE(Hash_PointerEqual(&a, &a));
    EXPECT_FALSE(Hash_PointerEqual(&a, &b));
}

TEST(HashMap, OperationsGiveTheExpectedSlotLayout)
{
    // Keys are their own hash: with 8 slots key k's home slot is k & 7. "+k" inserts k with value
    // 10 * k (a repeated key replaces), "-k" removes k.
    struct Case
    {
        const char* name;
        const char* ops;
        const char* layout;
    } cases[] = {
        {"collisions fill the run", "+1 +9 +17", ". 1 9 17 . . . ."},
        {"removal shifts the run back", "+1 +9 +17 -1", ". 9 17 . . . . ."},
        {"removal from the middle", "+1 +9 +17 -9", ". 1 17 . . . . ."},
        {"shift stops at an entry in its home slot", "+1 +9 +3 -1", ". 9 . 3 . . . ."},
        {"the poorer entry takes the richer one's slot", "+2 +1 +9", ". 1 9 2 . . . ."},
        {"runs wrap around the end", "+7 +15 +23", "15 23 . . . . . 7"},
        {"a wrapped run shifts back across the end", "+7 +15 +23 -7", "23 . . . . . . 15"},
        {"replacing keeps the slot", "+1 +9 +1", ". 1 9 . . . . ."},
        {"removing a missing key changes nothing", "+1 -9 -2", ". 1 . . . . . ."},
        {"key 0 is stored with hash 1", "+0 +1", ". 0 1 . . . . ."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IdentityMap map;
        std::unordered_map<int32_t, int32_t> model;
        std::istringstream ops(c.ops);
        std::string op;
        while (ops >> op)
        {
            int32_t key = std::stoi(op.substr(1));
            if (op[0] == '+')
            {
                EXPECT_EQ(map.Insert(key, key * 10), model.count(key) == 0) << op;
                model[key] = key * 10;
            }
            else
            {
                EXPECT_EQ(map.Remove(key), model.erase(key) == 1) << op;
            }
        }
        EXPECT_EQ(Layout(map), c.layout);
        EXPECT_EQ(map.Count(), static_cast<int32_t>(model.size()));
        for (const auto& [key, value] : model)
        {
            const int32_t* found = map.Find(key);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(*found, value);
        }
        ExpectRobinHoodShape(map);
    }
}

TEST(HashMap, GrowsByDoublingOnceTheCountPassesSixTenths)
{
    struct Case
    {
        int32_t initial;
        int32_t inserts;
        int32_t capacity;
        int32_t threshold;
    } cases[] = {
        {8, 0, 8, 4},    {8, 5, 8, 4},    {8, 6, 16, 9}, {8, 10, 16, 9},
        {8, 11, 32, 19}, {16, 10, 16, 9}, {3, 0, 8, 4},  {17, 0, 32, 19},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << ", inserts " << c.inserts);
        IntHashMap<int32_t> map(c.initial);
        for (int32_t i = 0; i < c.inserts; ++i)
            map.Insert(i * 3, i);
        EXPECT_EQ(map.Capacity(), c.capacity);
        EXPECT_EQ(map.Threshold(), c.threshold);
        EXPECT_EQ(map.Count(), c.inserts);
        for (int32_t i = 0; i < c.inserts; ++i)
        {
            ASSERT_NE(map.Find(i * 3), nullptr);
            EXPECT_EQ(*map.Find(i * 3), i);
        }
        ExpectRobinHoodShape(map);
    }
}

// Resizing moves the entries into the table that inserting them in slot order would build, runs
// that wrap past the last slot and homes that collide in the smaller mask among them; the map
// keeps working afterwards, and a map that never allocated only takes the new capacity.
TEST(HashMap, ResizeBuildsTheTableOfInsertsInSlotOrder)
{
    struct Case
    {
        int32_t from;
        std::vector<int32_t> keys;
        int32_t to;
    } cases[] = {
        {32, {1, 9, 17, 25}, 8},                // one home in the smaller table: one run
        {32, {6, 7, 14, 15, 31}, 8},            // runs that wrap past slot 7
        {64, {3, 35, 19, 51, 4, 36, 63}, 16},   // homes that meet only in the smaller mask
        {16, {}, 8},                            // nothing to move
        {8, {2, 10, 18}, 32},                   // a larger table spreads them out
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to << ", " << c.keys.size()
                                        << " keys");
        IdentityMap map(c.from);
        for (int32_t key : c.keys)
            map.Insert(key, key * 10);
        IdentityMap expected(c.to);
        for (int32_t i = 0; i < map.Capacity(); ++i)
            if (map.Slot(i).hash != 0) expected.Insert(map.Slot(i).key, map.Slot(i).value);
        map.Resize(c.to);
        EXPECT_EQ(map.Capacity(), c.to);
        EXPECT_EQ(map.Threshold(), expected.Threshold());
        EXPECT_EQ(map.Count(), static_cast<int32_t>(c.keys.size()));
        EXPECT_EQ(Layout(map), Layout(expected));
        ExpectRobinHoodShape(map);
        for (int32_t key : c.keys)
        {
            ASSERT_NE(map.Find(key), nullptr) << key;
            EXPECT_EQ(*map.Find(key), key * 10);
        }
        if (!c.keys.empty())
        {
            EXPECT_TRUE(map.Remove(c.keys.front()));
            EXPECT_EQ(map.Find(c.keys.front()), nullptr);
        }
        map.Insert(1000, 1);
        EXPECT_EQ(*map.Find(1000), 1);
        ExpectRobinHoodShape(map);
    }
    IntHashMap<int32_t> unused(64);
    unused.Resize(8);
    EXPECT_EQ(unused.Capacity(), 8);
    EXPECT_EQ(unused.Find(5), nullptr);
    unused.Insert(5, 6);
    EXPECT_EQ(*unused.Find(5), 6);
}

TEST(HashMap, KeysWhoseHashMasksToZeroStillWork)
{
    // 1 + k * 0x9E3779B1 is 0, or 0x80000000, for these keys.
    uint32_t inverse = InverseMod32(0x9E3779B1u);
    for (uint32_t target : {0u, 0x80000000u})
    {
        int32_t key = static_cast<int32_t>((target - 1u) * inverse);
        ASSERT_EQ(Hash_Int(key) & 0x7FFFFFFFu, 0u);
        EXPECT_EQ(IntHashMap<int32_t>::StoredHash(key), 1);

        IntHashMap<int32_t> map;
        for (int32_t other = 0; other < 20; ++other)
            map.Insert(other, other);
        EXPECT_TRUE(map.Insert(key, -5));
        EXPECT_FALSE(map.Insert(key, -6));
        ASSERT_NE(map.Find(key), nullptr);
        EXPECT_EQ(*map.Find(key), -6);
        EXPECT_EQ(map.Count(), 21);
        ExpectRobinHoodShape(map);
        EXPECT_TRUE(map.Remove(key));
        EXPECT_EQ(map.Find(key), nullptr);
        EXPECT_EQ(map.Count(), 20);
    }
}

namespace
{
std::vector<std::pair<int32_t, int32_t>> g_notified;
void Record(IntHashMap<int32_t>::Entry* e)
{
    g_notified.emplace_back(e->key, e->value);
}
} // namespace

TEST(HashMap, CallbackSeesReplacedRemovedAndClearedEntries)
{
    g_notified.clear();
    {
        IntHashMap<int32_t> map(8, Record);
        map.Insert(1, 10);
        map.Insert(2, 20);
        EXPECT_TRUE(g_notified.empty());
        map.Insert(1, 11); // the callback gets the entry before its value changes
        map.Remove(2);
        map.Remove(3); // missing: no call
        map.Insert(4, 40);
        map.Insert(5, 50);
        map.Clear();
        EXPECT_EQ(map.Count(), 0);
        EXPECT_EQ(map.Capacity(), 8);
        map.Insert(6, 60); // still there when the map is destroyed
    }
    using Seen = std::vector<std::pair<int32_t, int32_t>>;
    ASSERT_EQ(g_notified.size(), 6u);
    EXPECT_EQ(g_notified[0], std::make_pair(1, 10));
    EXPECT_EQ(g_notified[1], std::make_pair(2, 20));
    Seen cleared(g_notified.begin() + 2, g_notified.begin() + 5);
    std::sort(cleared.begin(), cleared.end());
    EXPECT_EQ(cleared, (Seen{{1, 11}, {4, 40}, {5, 50}}));
    EXPECT_EQ(g_notified[5], std::make_pair(6, 60));
}

TEST(HashMap, IteratesEveryEntryOnceAndMoves)
{
    IntHashMap<int32_t> map;
    EXPECT_TRUE(map.begin() == map.end());
    for (int32_t i = 0; i < 40; ++i)
        map.Insert(i, i * i);
    for (auto& e : map)
        e.value += 1; // values are writable through the iterator
    std::unordered_map<int32_t, int32_t> seen;
    const auto& constMap = map;
    for (const auto& e : constMap)
        EXPECT_TRUE(seen.emplace(e.key, e.value).second) << "key " << e.key << " seen twice";
    ASSERT_EQ(seen.size(), 40u);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(seen[i], i * i + 1);

    IntHashMap<int32_t> moved(std::move(map));
    EXPECT_EQ(moved.Count(), 40);
    EXPECT_EQ(*moved.Find(39), 39 * 39 + 1);
    EXPECT_EQ(map.Count(), 0); // NOLINT(bugprone-use-after-move): a moved-from map is empty and usable
    EXPECT_EQ(map.Find(39), nullptr);
    map.Insert(1, 2);
    EXPECT_EQ(*map.Find(1), 2);
}

TEST(HashMap, PointerKeys)
{
    std::vector<int> objects(100);
    HashMap<int*, int*> set(16);
    EXPECT_EQ(set.Threshold(), 9);
    for (auto& o : objects)
        set.Insert(&o, &o);
    for (auto& o : objects)
        ASSERT_EQ(*set.Find(&o), &o);
    int outside = 0;
    EXPECT_FALSE(set.Contains(&outside));
    for (size_t i = 0; i < objects.size(); i += 2)
        EXPECT_TRUE(set.Remove(&objects[i]));
    EXPECT_EQ(set.Count(), 50);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(set.Contains(&objects[i]), i % 2 == 1);
}

namespace
{
// Random inserts, replaces, removes and finds, checked against std::unordered_map after each
// operation; `spread` maps a random number to a key.
template <typename Map, typename Spread> void CompareWithModel(uint32_t seed, int operations, Spread spread)
{
    Map map;
    std::unordered_map<int32_t, int32_t> model;
    std::mt19937 random(seed);
    for (int i = 0; i < operations; ++i)
    {
        int32_t key = spread(random() % 600);
        int32_t value = static_cast<int32_t>(random());
        switch (random() % 4)
        {
            case 0:
            case 1:
                ASSERT_EQ(map.Insert(key, value), model.count(key) == 0) << "op " << i;
                model[key] = value;
                break;
            case 2:
                ASSERT_EQ(map.Remove(key), model.erase(key) == 1) << "op " << i;
                break;
            default:
            {
                const int32_t* found = map.Find(key);
                auto it = model.find(key);
                ASSERT_EQ(found != nullptr, it != model.end()) << "op " << i;
                if (found != nullptr)
                {
                    ASSERT_EQ(*found, it->second);
                }
            }
        }
        ASSERT_EQ(map.Count(), static_cast<int32_t>(model.size()));
        if (i % 997 == 0) ExpectRobinHoodShape(map);
    }
    ExpectRobinHoodShape(map);
    int32_t iterated = 0;
    for (const auto& e : map)
    {
        ++iterated;
        ASSERT_EQ(model.at(e.key), e.value);
    }
    EXPECT_EQ(iterated, static_cast<int32_t>(model.size()));
}
} // namespace

TEST(HashMap, RandomOperationsMatchStdUnorderedMap)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        // The engine's integer hash over a dense range, negative keys included.
        CompareWithModel<IntHashMap<int32_t>>(seed, 20000,
                                              [](uint32_t n) { return static_cast<int32_t>(n) - 300; });
        // Long collision runs: the keys share their low bits.
        CompareWithModel<IdentityMap>(seed, 20000,
                                      [](uint32_t n) { return static_cast<int32_t>(n % 150) * 64; });
    }
}
