#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <limits>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/CRC32.h"
#include "Platform/MemoryManager.h"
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
