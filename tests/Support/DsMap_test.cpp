#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/CRC32.h"
#include "Platform/MemoryManager.h"
#include "Platform/CRC32.h"
#include "Support/DS_Compare.h"
#include "Support/DS_Map.h"

namespace
{
std::string Entries(const CDsMap& map)
{
    std::string s;
    for (const DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->key))
        s += (s.empty() ? "" : " ") + TextOf(e->key) + "=" + TextOf(e->value);
    return s;
}
// A change of the low 40 bits of a real's bits that keeps its CRC-32 (the CRC of eight bytes is
// linear in their bits, so 40 bits hold such a change): a pair of reals with one hash.
uint64_t SameHashChange()
{
    const uint32_t zero = CRC32_Word64(0);
    uint32_t vectors[32] = {};
    uint64_t changes[32] = {};
    for (int bit = 0; bit < 40; ++bit)
    {
        uint32_t v = CRC32_Word64(uint64_t{1} << bit) ^ zero;
        uint64_t change = uint64_t{1} << bit;
        for (int lead = 31; lead >= 0 && v != 0; --lead)
        {
            if (((v >> lead) & 1u) == 0) continue;
            if (vectors[lead] == 0)
            {
                vectors[lead] = v;
                changes[lead] = change;
                break;
            }
            v ^= vectors[lead];
            change ^= changes[lead];
        }
        if (v == 0) return change;
    }
    return 0;
}
// The real whose bits are `a`'s changed by `change`: another real of a's hash.
double SameHashTwin(double a, uint64_t change)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof(bits));
    bits ^= change;
    double twin = 0;
    std::memcpy(&twin, &bits, sizeof(twin));
    return twin;
}
} // namespace

// Numbers of different kinds that are equal meet in one key, reals that differ in their last bits
// do not, and -0 is the key 0.
TEST(DsMap, NumericKeys)
{
    CDsMap map;
    RValue one = RValue::MakeReal(1);
    RValue two = RValue::MakeReal(2);
    RValue int5 = RValue::MakeInt32(5);
    RValue real5 = RValue::MakeReal(5.0);
    RValue int64_5 = RValue::MakeInt64(5);
    EXPECT_TRUE(map.Add(&int5, &one));
    EXPECT_FALSE(map.Add(&real5, &two));
    EXPECT_FALSE(map.Add(&int64_5, &two));
    EXPECT_EQ(map.Size(), 1);
    RValue out;
    map.Set(&real5, &two, &out);
    EXPECT_EQ(TextOf(out), "1");
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(map.FindFirst()->key.kind, VALUE_REAL);
    EXPECT_EQ(TextOf(map.Find(&int5)->value), "2");

    RValue sum = RValue::MakeReal(0.1 + 0.2);
    RValue third = RValue::MakeReal(0.3);
    EXPECT_TRUE(map.Add(&sum, &one));
    EXPECT_TRUE(map.Add(&third, &two));
    EXPECT_EQ(map.Size(), 3);

    RValue negativeZero = RValue::MakeReal(-0.0);
    RValue zero = RValue::MakeReal(0.0);
    RValue intZero = RValue::MakeInt32(0);
    EXPECT_TRUE(map.Add(&negativeZero, &one));
    EXPECT_FALSE(map.Add(&zero, &two));
    ASSERT_NE(map.Find(&intZero), nullptr);
    EXPECT_EQ(TextOf(map.Find(&zero)->value), "1");

    // NaN never equals itself, so each NaN is a new key that no lookup finds; an infinity is one
    // key, apart from the other infinity.
    RValue nan = RValue::MakeReal(std::numeric_limits<double>::quiet_NaN());
    RValue inf = RValue::MakeReal(std::numeric_limits<double>::infinity());
    RValue minusInf = RValue::MakeReal(-std::numeric_limits<double>::infinity());
    EXPECT_TRUE(map.Add(&nan, &one));
    EXPECT_TRUE(map.Add(&nan, &two));
    EXPECT_EQ(map.Find(&nan), nullptr);
    EXPECT_TRUE(map.Add(&inf, &one));
    EXPECT_FALSE(map.Add(&inf, &two));
    EXPECT_TRUE(map.Add(&minusInf, &two));
    EXPECT_EQ(TextOf(map.Find(&inf)->value), "1");
    EXPECT_EQ(TextOf(map.Find(&minusInf)->value), "2");
}

// Strings are keys by their text; a string never meets the number it spells.
TEST(DsMap, StringKeys)
{
    CDsMap map;
    RValue one = RValue::MakeReal(1);
    RValue two = RValue::MakeReal(2);
    RValue a, sameA, empty, five;
    RValue_SetString(&a, "alpha");
    RValue_SetString(&sameA, "alpha");
    RValue_SetString(&empty, "");
    RValue_SetString(&five, "5");
    RValue number5 = RValue::MakeReal(5);
    EXPECT_TRUE(map.Add(&a, &one));
    EXPECT_FALSE(map.Add(&sameA, &two));
    EXPECT_TRUE(map.Add(&empty, &two));
    EXPECT_TRUE(map.Add(&number5, &one));
    EXPECT_EQ(map.Find(&five), nullptr);
    EXPECT_EQ(TextOf(map.Find(&sameA)->value), "1");
    EXPECT_EQ(TextOf(map.Find(&empty)->value), "2");
}

// A text key meets a key of another record by its text up to its first NUL, whatever the records'
// lengths and the bytes past that NUL: texts of every length up to past sixteen bytes, constant and
// copied, one byte apart, of one hash (the text with the hash's polynomial added into its first
// five bytes), and texts that differ only past a NUL inside them.
TEST(DsMap, TextKeysMeetByTheirTextUpToItsEnd)
{
    struct Case
    {
        std::string stored;
        std::string looked;
        bool meet;
    };
    std::vector<Case> cases = {
        {std::string("abcd\0xyz", 8), std::string("abcd\0qrs", 8), true},
        {std::string("abcdefgh\0ijk", 12), std::string("abcdefgh\0xyz", 12), true},
        {std::string("ab\0cdefgh", 9), "ab", true},
        {"abcd", std::string("abcd\0", 5), true},
        {"abcdefgh", "abcdefgi", false},
        {"abcd", "abce", false},
    };
    std::string text;
    for (int length = 1; length <= 20; ++length)
    {
        text += static_cast<char>('a' + length);
        cases.push_back({text, text, true});
        cases.push_back({text, text.substr(0, length - 1) + "#", false});
        cases.push_back({"#" + text.substr(1), text, false});
        if (length >= 5)
        {
            std::string sameHash = text;
            const unsigned char polynomial[5] = {0x41, 0x06, 0x71, 0xDB, 0x01};
            for (int i = 0; i < 5; ++i)
                sameHash[i] = static_cast<char>(sameHash[i] ^ polynomial[i]);
            ASSERT_EQ(CRC32_String(sameHash.c_str()), CRC32_String(text.c_str()));
            cases.push_back({text, sameHash, false});
        }
    }
    const RValue one = RValue::MakeReal(1);
    for (const Case& c : cases)
        for (const bool constant : {false, true})
        {
            CDsMap map;
            RValue stored;
            if (constant)
                RValue_SetConstString(&stored, c.stored.c_str());
            else
                RValue_SetStringLength(&stored, c.stored.data(), static_cast<int64_t>(c.stored.size()));
            RValue looked;
            RValue_SetStringLength(&looked, c.looked.data(), static_cast<int64_t>(c.looked.size()));
            ASSERT_TRUE(map.Add(&stored, &one));
            EXPECT_EQ(map.Find(&looked) != nullptr, c.meet)
                << "\"" << c.stored << "\" and \"" << c.looked << "\", constant " << constant;
            stored.Clear();
            looked.Clear();
        }
}

// Iteration runs bucket 0 upward and, within a bucket, in insertion order; it is the same order when
// the map keeps its hash index.
TEST(DsMap, IterationOrder)
{
    for (int keys : {40, 400})
    {
        SCOPED_TRACE(keys);
        CDsMap map(4);
        RValue v = RValue::MakeReal(0);
        for (int i = keys - 1; i >= 0; --i) // inserted in descending order
        {
            RValue k = RValue::MakeReal(i);
            map.Add(&k, &v);
        }
        uint32_t bucket = 0;
        double previous = keys;
        int walked = 0;
        for (const DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->key), ++walked)
        {
            const uint32_t b = CDsMap::KeyHash(&e->key) & 3u;
            ASSERT_GE(b, bucket);
            if (b != bucket) previous = keys;
            EXPECT_LT(e->key.val, previous); // later insertions come later within a bucket
            bucket = b;
            previous = e->key.val;
        }
        EXPECT_EQ(walked, keys);
        EXPECT_EQ(map.FindPrevious(&map.FindFirst()->key), nullptr);
        EXPECT_EQ(map.FindNext(&map.FindLast()->key), nullptr);
        EXPECT_EQ(map.FindPrevious(&map.FindLast()->key)->value.kind, VALUE_REAL);
    }
    CDsMap empty;
    EXPECT_EQ(empty.FindFirst(), nullptr);
    EXPECT_EQ(empty.FindLast(), nullptr);
}

// Lookups, replacement and deletion agree with a plain walk at every size, with and without the
// hash index.
TEST(DsMap, LookupsAtEverySize)
{
    CDsMap map;
    for (int i = 0; i < 3000; ++i)
    {
        RValue k = (i % 2 == 0) ? RValue::MakeReal(i) : Str(std::to_string(i).c_str());
        RValue v = RValue::MakeReal(i);
        ASSERT_TRUE(map.Add(&k, &v));
        if (i % 7 == 0)
        {
            map.Delete(&k);
            ASSERT_FALSE(map.Exists(&k));
        }
    }
    int count = 0;
    for (int i = 0; i < 3000; ++i)
    {
        RValue k = (i % 2 == 0) ? RValue::MakeReal(i) : Str(std::to_string(i).c_str());
        const DsMapEntry* e = map.Find(&k);
        if (i % 7 == 0)
            EXPECT_EQ(e, nullptr) << i;
        else if (e == nullptr || e->value.val != i)
            ADD_FAILURE() << i;
        else
            ++count;
    }
    EXPECT_EQ(count, map.Size());
    RValue k = Str("11");
    RValue v = Str("eleven");
    EXPECT_TRUE(map.Replace(&k, &v));
    EXPECT_EQ(TextOf(map.Find(&k)->value), "eleven");
    RValue fresh = Str("fresh");
    EXPECT_FALSE(map.Replace(&fresh, &v));
    EXPECT_TRUE(map.Exists(&fresh));
}

// Two real keys of one hash, apart at an exact precision and equal at a loose one: a find gives
// the first of them in iteration order wherever the index holds each, also after a removal put
// the later one in front of the earlier one's place and after the index grows.
TEST(DsMap, KeysOfOneHashFindTheFirstInOrder)
{
    const uint64_t change = SameHashChange();
    ASSERT_NE(change, 0u);
    const double aBits = 1.5;
    const double bBits = SameHashTwin(aBits, change);
    RValue a = RValue::MakeReal(aBits);
    RValue b = RValue::MakeReal(bBits);
    ASSERT_EQ(CDsMap::KeyHash(&a), CDsMap::KeyHash(&b));
    ASSERT_NE(aBits, bBits);

    DS_SetPrecision(0);
    CDsMap map;
    for (int i = 0; i < 100; ++i)
    {
        RValue k = RValue::MakeReal(1000 + i);
        RValue v = RValue::MakeReal(i);
        ASSERT_TRUE(map.Add(&k, &v));
    }
    RValue one = RValue::MakeReal(1);
    RValue two = RValue::MakeReal(2);
    ASSERT_TRUE(map.Add(&a, &one));
    ASSERT_TRUE(map.Add(&b, &two));
    map.Delete(&a);
    ASSERT_TRUE(map.Add(&a, &one)); // now after b, in b's bucket and before b in the index
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        DS_SetPrecision(0);
        ASSERT_NE(map.Find(&a), nullptr);
        EXPECT_EQ(map.Find(&a)->value.val, 1);
        EXPECT_EQ(map.Find(&b)->value.val, 2);
        DS_SetPrecision(1e-3);
        EXPECT_EQ(map.Find(&a)->value.val, 2);
        EXPECT_EQ(map.Find(&b)->value.val, 2);
        // Enough keys more that the index is made again at a larger size.
        DS_SetPrecision(0);
        for (int i = 0; i < 400; ++i)
        {
            RValue k = RValue::MakeReal(5000 + 400 * round + i);
            ASSERT_TRUE(map.Add(&k, &one));
        }
    }
    DS_SetPrecision(1e-08);
}

// A find given the key's hash finds the entry Find finds, for every kind of key, in a map of an
// event's few entries (chains read in place) and in one large enough for the index, with two real
// keys of one hash among them: the stored key's own record, another record of its text, a number
// of another kind, absent keys, and the twins at a loose precision.
TEST(DsMap, FindHashedFindsWhatFindFinds)
{
    const uint64_t change = SameHashChange();
    ASSERT_NE(change, 0u);
    const double aBits = 2.5;
    const double bBits = SameHashTwin(aBits, change);
    for (const int filler : {0, 100})
    {
        SCOPED_TRACE(filler);
        CDsMap map;
        std::vector<RValue> stored = {
            Str("type"), Str("buffer"), RValue::MakeReal(7), RValue::MakeReal(aBits), RValue::MakeReal(bBits),
            Str("")};
        for (int i = 0; i < filler; ++i)
            stored.push_back(i % 2 == 0 ? RValue::MakeReal(1000 + i)
                                        : Str(("key" + std::to_string(i)).c_str()));
        for (size_t i = 0; i < stored.size(); ++i)
        {
            RValue v = RValue::MakeReal(static_cast<double>(i));
            ASSERT_TRUE(map.Add(&stored[i], &v));
        }
        std::vector<RValue> looked = {Str("type"),
                                      Str("buffer"),
                                      Str("typ"),
                                      Str("types"),
                                      Str(""),
                                      RValue::MakeInt32(7),
                                      RValue::MakeInt64(7),
                                      RValue::MakeReal(7.5),
                                      RValue::MakeReal(aBits),
                                      RValue::MakeReal(bBits),
                                      Str("key51"),
                                      RValue()};
        for (const DsMapEntry* e = map.FindFirst(); e != nullptr; e = map.FindNext(&e->key))
            looked.push_back(e->key); // the stored records themselves
        for (const double precision : {0.0, 1e-3})
        {
            DS_SetPrecision(precision);
            for (const RValue& k : looked)
                EXPECT_EQ(map.FindHashed(&k, CDsMap::KeyHash(&k)), map.Find(&k))
                    << TextOf(k) << " at precision " << precision;
        }
        DS_SetPrecision(1e-08);
        const RValue own = map.Find(&looked[0])->key;
        EXPECT_EQ(map.FindHashed(&own, CDsMap::KeyHash(&own))->value.val, 0);
        EXPECT_EQ(map.FindHashed(&looked[2], CDsMap::KeyHash(&looked[2])), nullptr);
    }
}

// Two real keys equal within the precision whose hashes share their top 16 bits but differ below
// them: the index tells them apart by the whole hash, so each finds only itself.
TEST(DsMap, KeysOfOneIndexTagAndTwoHashesStayApart)
{
    const double aBits = 3.0;
    RValue a = RValue::MakeReal(aBits);
    const uint32_t aHash = CDsMap::KeyHash(&a);
    RValue b;
    bool found = false;
    uint64_t bits = 0;
    std::memcpy(&bits, &aBits, sizeof(bits));
    for (uint64_t step = 1; step < (uint64_t{1} << 22) && !found; ++step)
    {
        const uint64_t near = bits + step;
        double d = 0;
        std::memcpy(&d, &near, sizeof(d));
        b = RValue::MakeReal(d);
        const uint32_t hash = CDsMap::KeyHash(&b);
        found = hash != aHash && (hash >> 16) == (aHash >> 16);
    }
    ASSERT_TRUE(found);
    ASSERT_EQ(RValue_Compare(&a, &b, 0, g_DSPrecision), 0);

    CDsMap map;
    for (int i = 0; i < 200; ++i)
    {
        RValue k = RValue::MakeReal(1000 + i);
        ASSERT_TRUE(map.Add(&k, &k));
    }
    RValue one = RValue::MakeReal(1);
    ASSERT_TRUE(map.Add(&a, &one));
    EXPECT_FALSE(map.Exists(&b));
    RValue two = RValue::MakeReal(2);
    ASSERT_TRUE(map.Add(&b, &two));
    EXPECT_EQ(map.Find(&a)->value.val, 1);
    EXPECT_EQ(map.Find(&b)->value.val, 2);
    map.Delete(&a);
    EXPECT_FALSE(map.Exists(&a));
    EXPECT_EQ(map.Find(&b)->value.val, 2);
}

// A removed entry's block serves the next entry: once the map has grown (and while its index
// has room), rounds of deletes and adds of as many keys allocate nothing, and every key reads back.
TEST(DsMap, RemovedEntriesBlocksServeTheNextEntries)
{
    CDsMap map;
    for (int i = 0; i < 300; ++i)
    {
        RValue k = RValue::MakeReal(i);
        ASSERT_TRUE(map.Add(&k, &k));
    }
    const int64_t before = MemoryManager::ThreadAllocationCount();
    for (int round = 1; round <= 3; ++round)
        for (int i = 0; i < 300; i += 30)
        {
            RValue old = RValue::MakeReal(300 * (round - 1) + i);
            map.Delete(&old);
            RValue k = RValue::MakeReal(300 * round + i);
            ASSERT_TRUE(map.Add(&k, &k));
        }
    EXPECT_EQ(MemoryManager::ThreadAllocationCount() - before, 0);
    EXPECT_EQ(map.Size(), 300);
    for (int i = 0; i < 300; ++i)
    {
        RValue k = RValue::MakeReal(i % 30 == 0 ? 900 + i : i);
        const DsMapEntry* e = map.Find(&k);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->value.val, k.val);
    }
}

TEST(DsMap, AssignAndKeyChecks)
{
    CDsMap map;
    map.AddKeyValue("a", "x", 0);
    map.AddKeyValue("b", nullptr, 2);
    EXPECT_FALSE(map.AddKeyValue("a", nullptr, 3));
    map.Assign(&map);
    EXPECT_EQ(Entries(map), Entries(map));
    EXPECT_EQ(map.Size(), 2);
    CDsMap copy(1);
    copy.Assign(&map);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(TextOf(copy.Find(&map.FindFirst()->key)->value), TextOf(map.FindFirst()->value));

    CDsMap small(0);
    EXPECT_EQ(small.BucketCount(), 256);
    CDsMap odd(5);
    EXPECT_EQ(odd.BucketCount(), 5);

    RValue nullKey = Kind(VALUE_NULL);
    RValue v = RValue::MakeReal(1);
    EXPECT_EQ(ErrorOf([&] { map.Set(&nullKey, &v); }), "Illegal key type for ds_map");
}

// A map's reserved entry blocks (inline ones and a reserved array of any size, past the most a map
// may hold too) hold entries as allocated ones do: the same entries in the same order through adds,
// deletes that free blocks for later adds, replaces, a clear and an assign; adds within the
// reserve allocate nothing.
TEST(DsMap, ReservedEntriesBehaveAsAllocatedOnes)
{
    auto run = [](CDsMap& map)
    {
        std::string trace;
        for (int32_t i = 0; i < 20; ++i)
        {
            RValue k = Str(("k" + std::to_string(i)).c_str());
            RValue v = RValue::MakeReal(i);
            map.Add(&k, &v);
        }
        for (int32_t i = 0; i < 20; i += 3)
        {
            RValue k = Str(("k" + std::to_string(i)).c_str());
            map.Delete(&k);
        }
        trace += Entries(map) + " | ";
        for (int32_t i = 0; i < 10; ++i)
        {
            RValue k = RValue::MakeReal(100 + i);
            RValue v = Str(("n" + std::to_string(i)).c_str());
            map.Add(&k, &v);
        }
        RValue k4 = Str("k4");
        RValue replaced = Str("four");
        map.Replace(&k4, &replaced);
        trace += Entries(map) + " | " + std::to_string(map.Size()) + " | ";
        map.Clear();
        for (int32_t i = 0; i < 5; ++i)
        {
            RValue k = RValue::MakeReal(i);
            RValue v = Str(("c" + std::to_string(i)).c_str());
            map.Add(&k, &v);
        }
        trace += Entries(map) + " | ";
        CDsMap source;
        source.AddKeyValue("a", "x", 0);
        source.AddKeyValue("b", nullptr, 2);
        map.Assign(&source);
        return trace + Entries(map);
    };
    CDsMap plain(256);
    const std::string want = run(plain);
    EXPECT_NE(want.find("k4=four"), std::string::npos);
    for (int32_t reserved : {1, 2, 3, 8, 25, DS_MAP_MOST_RESERVED, 500})
    {
        CDsMap map(256, reserved);
        EXPECT_EQ(run(map), want) << reserved;
    }

    CDsMap reserved(256, 8);
    const int64_t before = MemoryManager::AllocationCount();
    for (int32_t i = 0; i < 8; ++i)
    {
        RValue k = RValue::MakeReal(i);
        RValue v = RValue::MakeReal(-i);
        reserved.Add(&k, &v);
    }
    EXPECT_EQ(MemoryManager::AllocationCount() - before, 0);
    RValue ninth = RValue::MakeReal(8);
    reserved.Add(&ninth, &ninth);
    EXPECT_EQ(reserved.Size(), 9);
    EXPECT_EQ(TextOf(reserved.Find(&ninth)->value), "8");
}

// AddNew takes the key and the value with their references (a string's count does not move, the
// caller's values become undefined) and gives the order plain adds give; a container value goes in
// as a copy would, and the map's clear releases what it took.
TEST(DsMap, AddNewTakesTheValuesItIsGiven)
{
    CDsMap added(256, 4);
    CDsMap taken(256, 4);
    RValue text = Str("a text that is long enough to live in its own block");
    QFLString* record = text.pString;
    const int32_t count = record->refCount;
    const char* keys[] = {"type", "id", "buffer", "ip", "port"};
    for (int32_t i = 0; i < 5; ++i)
    {
        RValue k = Str(keys[i]);
        RValue v = i == 3 ? text : RValue::MakeReal(i);
        added.Add(&k, &v);
        RValue k2 = Str(keys[i]);
        RValue v2 = v;
        taken.AddNew(&k2, CDsMap::KeyHash(&k2), &v2);
        EXPECT_EQ(k2.kind, VALUE_UNDEFINED);
        EXPECT_EQ(v2.kind, VALUE_UNDEFINED);
    }
    EXPECT_EQ(Entries(taken), Entries(added));
    // The text's holders: `text`, and one entry in each map.
    EXPECT_EQ(record->refCount, count + 2);
    RValue array;
    RValue_SetArray(&array, Array_Create());
    const int64_t payload = array.v64;
    RValue arrayKey = Str("array");
    taken.AddNew(&arrayKey, CDsMap::KeyHash(&arrayKey), &array);
    EXPECT_EQ(array.kind, VALUE_UNDEFINED);
    RValue lookup = Str("array");
    ASSERT_NE(taken.Find(&lookup), nullptr);
    EXPECT_EQ(taken.Find(&lookup)->value.kind & KIND_MASK, VALUE_ARRAY);
    EXPECT_EQ(taken.Find(&lookup)->value.v64, payload);
    taken.Clear();
    EXPECT_EQ(record->refCount, count + 1);
}

// AddNewInOrder leaves a map as AddNew of the same keys one by one leaves it: keys given in the
// order of their buckets, out of it, several in one bucket, more than the reserved blocks and the
// inline buckets hold, into a map that holds keys already, and with a container value.
TEST(DsMap, AddNewInOrderGivesWhatAddNewGives)
{
    // Real keys grouped by their bucket of a 256-bucket map.
    auto bucketOf = [](double d)
    {
        RValue k = RValue::MakeReal(d);
        return CDsMap::KeyHash(&k) & 255u;
    };
    std::vector<std::vector<double>> byBucket(256);
    for (int32_t d = 0; d < 4000; ++d)
        byBucket[bucketOf(d)].push_back(d);
    // `count` keys from distinct buckets, `shared` of them followed by a second key of their bucket.
    auto keysFor = [&](int32_t count, int32_t shared)
    {
        std::vector<double> keys;
        for (uint32_t b = 0; b < 256 && static_cast<int32_t>(keys.size()) < count + shared; b += 7)
        {
            if (byBucket[b].empty()) continue;
            keys.push_back(byBucket[b][0]);
            if (shared > 0 && byBucket[b].size() > 1)
            {
                keys.push_back(byBucket[b][1]);
                --shared;
            }
        }
        return keys;
    };
    struct Case
    {
        const char* name;
        std::vector<double> keys;
        int32_t reserved;
        int32_t prefilled; // keys added with Add before
        int32_t arrayAt;   // the key whose value is an array (-1: none)
    };
    std::vector<double> unsorted = keysFor(7, 0);
    std::swap(unsorted[0], unsorted[5]);
    std::swap(unsorted[2], unsorted[3]);
    const Case cases[] = {
        {"in bucket order", keysFor(7, 0), 8, 0, -1},
        {"out of bucket order", unsorted, 8, 0, -1},
        {"shared buckets", keysFor(4, 3), 8, 0, -1},
        {"past the reserved and inline", keysFor(16, 0), 8, 0, -1},
        {"into a filled map", keysFor(6, 1), 8, 3, -1},
        {"a container value", keysFor(5, 0), 8, 0, 2},
        {"nothing reserved", keysFor(5, 1), 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDsMap oneByOne(256, c.reserved);
        CDsMap inOrder(256, c.reserved);
        for (int32_t i = 0; i < c.prefilled; ++i)
        {
            RValue k = Str(("first" + std::to_string(i)).c_str());
            RValue v = RValue::MakeReal(-i);
            oneByOne.Add(&k, &v);
            inOrder.Add(&k, &v);
        }
        const size_t n = c.keys.size();
        std::vector<RValue> keys(n), values(n);
        std::vector<uint32_t> hashes(n);
        for (size_t i = 0; i < n; ++i)
        {
            RValue k = RValue::MakeReal(c.keys[i]);
            RValue v;
            if (static_cast<int32_t>(i) == c.arrayAt)
                RValue_SetArray(&v, Array_Create());
            else
                v = Str(("v" + std::to_string(i)).c_str());
            RValue k2 = k;
            RValue v2 = v;
            oneByOne.AddNew(&k2, CDsMap::KeyHash(&k), &v2);
            keys[i] = k;
            values[i] = v;
            hashes[i] = CDsMap::KeyHash(&k);
        }
        inOrder.AddNewInOrder(keys.data(), hashes.data(), values.data(), static_cast<int32_t>(n));
        EXPECT_EQ(Entries(inOrder), Entries(oneByOne));
        EXPECT_EQ(inOrder.Size(), oneByOne.Size());
        for (size_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(keys[i].kind, VALUE_UNDEFINED) << i;
            EXPECT_EQ(values[i].kind, VALUE_UNDEFINED) << i;
            RValue k = RValue::MakeReal(c.keys[i]);
            ASSERT_NE(inOrder.Find(&k), nullptr) << i;
            EXPECT_EQ(TextOf(inOrder.Find(&k)->value), TextOf(oneByOne.Find(&k)->value)) << i;
        }
        // Removals and adds after the fill work on both alike.
        RValue gone = RValue::MakeReal(c.keys[n / 2]);
        oneByOne.Delete(&gone);
        inOrder.Delete(&gone);
        RValue late = Str("late");
        oneByOne.Add(&late, &late);
        inOrder.Add(&late, &late);
        EXPECT_EQ(Entries(inOrder), Entries(oneByOne));
    }
}

// Every write of a map's entries counts in Writes, each one seen on a map of a few entries (in
// reserved blocks and allocated ones alike); the reads count nothing. Whoever lent the map keeps
// the count and knows afterwards from it alone whether the map was written.
TEST(DsMap, EveryWriteCountsAndNoReadDoes)
{
    struct Case
    {
        const char* name;
        void (*act)(CDsMap& map);
        bool writes;
    };
    static const RValue kA = RValue::MakeReal(1);
    const Case cases[] = {
        {"Add of a new key", [](CDsMap& m) { m.Add(&kA, &kA); }, true},
        {"Add of a present key", [](CDsMap& m) { const RValue k = RValue::MakeReal(10); m.Add(&k, &kA); }, false},
        {"AddHashed", [](CDsMap& m) { m.AddHashed(&kA, CDsMap::KeyHash(&kA), &kA); }, true},
        {"AddKeyValue", [](CDsMap& m) { m.AddKeyValue("new", nullptr, 1); }, true},
        {"AddNew",
         [](CDsMap& m)
         {
             RValue k = RValue::MakeReal(1), v = RValue::MakeReal(2);
             m.AddNew(&k, CDsMap::KeyHash(&k), &v);
         },
         true},
        {"AddNewInOrder",
         [](CDsMap& m)
         {
             RValue k = RValue::MakeReal(1), v = RValue::MakeReal(2);
             const uint32_t hash = CDsMap::KeyHash(&k);
             m.AddNewInOrder(&k, &hash, &v, 1);
         },
         true},
        {"Set of a present key to the value it holds",
         [](CDsMap& m) { const RValue k = RValue::MakeReal(10), v = RValue::MakeReal(100); m.Set(&k, &v); }, true},
        {"Set of a new key", [](CDsMap& m) { m.Set(&kA, &kA); }, true},
        {"Replace of a present key to the value it holds",
         [](CDsMap& m) { const RValue k = RValue::MakeReal(20), v = RValue::MakeReal(200); m.Replace(&k, &v); },
         true},
        {"Replace of a new key", [](CDsMap& m) { m.Replace(&kA, &kA); }, true},
        {"Delete of a present key", [](CDsMap& m) { const RValue k = RValue::MakeReal(30); m.Delete(&k); }, true},
        {"Delete of an absent key", [](CDsMap& m) { m.Delete(&kA); }, false},
        {"Clear", [](CDsMap& m) { m.Clear(); }, true},
        {"Assign of another map",
         [](CDsMap& m)
         {
             CDsMap other;
             m.Assign(&other);
         },
         true},
        {"Assign of itself", [](CDsMap& m) { m.Assign(&m); }, false},
        {"Read", [](CDsMap& m) { m.Read("", false); }, true},
        {"NoteWrite", [](CDsMap& m) { m.NoteWrite(); }, true},
        {"the reads",
         [](CDsMap& m)
         {
             const RValue k = RValue::MakeReal(10);
             m.Find(&k);
             m.FindHashed(&k, CDsMap::KeyHash(&k));
             m.FindNext(m.FindFirst() != nullptr ? &m.FindFirst()->key : &k);
             m.FindLast();
             m.FindPrevious(&k);
             char* text = nullptr;
             m.Write(&text);
             MEM_FREE(text);
             m.MarkValues();
         },
         false},
    };
    for (const Case& c : cases)
    {
        // Two entries in the map's own blocks, the third allocated.
        CDsMap map(8, 2);
        for (const double key : {10, 20, 30})
        {
            const RValue k = RValue::MakeReal(key), v = RValue::MakeReal(key * 10);
            map.Add(&k, &v);
        }
        const uint64_t before = map.Writes();
        c.act(map);
        EXPECT_EQ(map.Writes() != before, c.writes) << c.name;
    }
}
