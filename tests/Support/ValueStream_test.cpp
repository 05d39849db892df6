#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_ValueStream.h"
#include "Support/Support_Stream.h"
#include "host/Log.h"

namespace
{
std::string Hex(const SupportStream& s)
{
    char* text = nullptr;
    s.ToHex(&text);
    std::string out = text != nullptr ? text : "";
    MEM_FREE(text);
    return out;
}

// A stream to read from, holding the given 32-bit words.
struct Words
{
    SupportStream stream;
    Words(std::initializer_list<uint32_t> words)
    {
        for (uint32_t w : words)
            stream.WriteU32(w);
        stream.size = stream.position;
        stream.position = 0;
    }
};

RValue Read(SupportStream* s, DSReadMode mode)
{
    RValue v = Str("released first");
    ReadValue(&v, s, mode);
    return v;
}
} // namespace

// The records of a list holding the real 1, the string a, undefined and true, after the list's
// version word and count: the text that the list writer produces.
TEST(ValueStream, RecordLayoutOfTheCommonKinds)
{
    SupportStream s;
    s.WriteU32(303);
    s.WriteU32(4);
    for (const RValue& v : {RValue::MakeReal(1), Str("a"), RValue(), gs_constTrue})
        WriteValue(&s, &v);
    const std::string hex = Hex(s);
    EXPECT_EQ(hex.size(), 90u);
    EXPECT_EQ(hex, "2F01000004000000"
                   "00000000000000000000F03F"
                   "010000000100000061"
                   "05000000"
                   "0D000000000000000000F03F");

    // The other payloads: ints as u32, 64-bit payloads whole, arrays as a count and records.
    SupportStream t;
    RValue array;
    *array.ArrayElementForWrite(0) = RValue::MakeInt32(-2);
    GC_PopContext(1);
    RValue nullArray;
    nullArray.kind = VALUE_ARRAY;
    for (const RValue& v :
         {RValue::MakeInt64(0x0102030405060708ll), RValue::MakeRef(0x2000002, 7), array, nullArray})
        WriteValue(&t, &v);
    EXPECT_EQ(Hex(t), "0A0000000807060504030201"
                      "0F0000000700000002000002"
                      "020000000100000007000000FEFFFFFF"
                      "0200000000000000");
}

TEST(ValueStream, CurrentRecordsReadBack)
{
    RValue nested;
    *nested.ArrayElementForWrite(1) = Str("in");
    GC_PopContext(1);
    RValue array;
    *array.ArrayElementForWrite(0) = nested;
    GC_PopContext(1);
    RValue noText;
    RValue_SetString(&noText, nullptr);
    struct Case
    {
        RValue value;
        uint32_t kind;
        const char* text;
    } cases[] = {
        {RValue::MakeReal(-0.5), VALUE_REAL, "-0.50"},
        {gs_constFalse, VALUE_BOOL, "0"},
        {Str("text"), VALUE_STRING, "text"},
        {noText, VALUE_STRING, ""},
        {array, VALUE_ARRAY, "[ [ 0,\"in\" ] ]"},
        {RValue::MakeInt32(INT32_MIN), VALUE_INT32, "-2147483648"},
        {RValue::MakeInt64(-3), VALUE_INT64, "-3"},
        {RValue::MakeRef(0x4000001, 100001), VALUE_REF, "ref instance 100001"},
        {RValue(), VALUE_UNDEFINED, "undefined"},
    };
    SupportStream s;
    for (const Case& c : cases)
        WriteValue(&s, &c.value);
    s.size = s.position;
    s.position = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        RValue back = Read(&s, eDSRead_Current);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(TextOf(back), c.text);
    }
    EXPECT_EQ(s.position, s.size);
    // Past the end: zero counts and zero values, never an error.
    RValue back = Read(&s, eDSRead_Current);
    EXPECT_EQ(back.kind, VALUE_REAL);
    EXPECT_EQ(back.val, 0.0);
}

// What the writer cannot store, and what the reader does not take back from a text.
TEST(ValueStream, UnsupportedKindsPointersAndMarks)
{
    host::LogCollector log;
    RValue structValue;
    RValue_NewStruct(&structValue);
    int local = 0;
    SupportStream s;
    for (const RValue& v : {structValue, RValue::MakePtr(&local), RValue::MakeInt32(9)})
        WriteValue(&s, &v);
    EXPECT_TRUE(log.Contains("Attempting to WriteValue for unsupported type 6"));
    s.size = s.position;
    s.position = 0;
    log.Clear();
    RValue back = Read(&s, eDSRead_Current);
    EXPECT_EQ(back.kind, VALUE_UNDEFINED);
    EXPECT_TRUE(log.Contains("Attempting to ReadValue for unsupported type 6"));
    back = Read(&s, eDSRead_Current); // the pointer: its payload is skipped
    EXPECT_EQ(back.kind, VALUE_UNDEFINED);
    back = Read(&s, eDSRead_Current);
    EXPECT_EQ(back.kind, VALUE_INT32);
    EXPECT_EQ(back.v32, 9);

    // A kind word with the top marks is never taken as its low kind.
    for (DSReadMode mode : {eDSRead_Current, eDSRead_Version1})
    {
        Words w{0x80000001u, 0};
        EXPECT_EQ(Read(&w.stream, mode).kind, VALUE_UNDEFINED) << mode;
    }
    // Version 1 keeps a bare kind only when it holds no reference.
    Words bare{VALUE_INT64, VALUE_OBJECT};
    EXPECT_EQ(Read(&bare.stream, eDSRead_Version1).kind, VALUE_INT64);
    EXPECT_EQ(Read(&bare.stream, eDSRead_Version1).kind, VALUE_UNDEFINED);
}

TEST(ValueStream, OlderFormsOfArraysAndTheLegacyForm)
{
    // Version 2: a count of 1 means a plain array whose length follows; another count is rows.
    Words plain{VALUE_ARRAY, 1, 2, VALUE_INT32, 5, VALUE_INT32, 6};
    EXPECT_EQ(TextOf(Read(&plain.stream, eDSRead_Version2)), "[ 5,6 ]");
    Words rows{VALUE_ARRAY, 3, 1, VALUE_INT32, 1, 0, 2, VALUE_INT32, 2, VALUE_INT32, 3};
    EXPECT_EQ(TextOf(Read(&rows.stream, eDSRead_Version2)), "[ [ 1 ],[  ],[ 2,3 ] ]");
    // Version 1: always rows; a zero-length string has no text.
    Words v1{VALUE_ARRAY, 1, 2, VALUE_STRING, 0, VALUE_INT32, 4};
    RValue back = Read(&v1.stream, eDSRead_Version1);
    EXPECT_EQ(TextOf(back), "[ [ ,0 ] ]"); // the bare int32 keeps a zero payload
    RValue first = *back.pArray->items[0].pArray->items;
    EXPECT_EQ(first.Kind(), VALUE_STRING);
    EXPECT_EQ(first.pString->text, nullptr);
    EXPECT_EQ(v1.stream.position, 24); // the int32's payload is not read in version 1

    // Legacy: kind, a real and a string, always giving the string.
    SupportStream legacy;
    legacy.WriteU32(VALUE_REAL);
    legacy.WriteF64(12.0);
    legacy.WriteString("twelve");
    legacy.size = legacy.position;
    legacy.position = 0;
    back = Read(&legacy, eDSRead_Legacy);
    EXPECT_EQ(back.Kind(), VALUE_STRING);
    EXPECT_EQ(TextOf(back), "twelve");
}

// Counts that the text cannot hold, nesting deeper than the reader follows and arrays inside
// themselves: bounded work, no failure.
TEST(ValueStream, CorruptCountsDeepNestingAndCycles)
{
    Words huge{VALUE_ARRAY, 0xFFFFFFFFu, VALUE_INT32, 1};
    RValue back = Read(&huge.stream, eDSRead_Current);
    ASSERT_EQ(back.Kind(), VALUE_ARRAY);
    EXPECT_EQ(TextOf(back), "[ 1,0 ]"); // the 8 bytes left hold two records at most
    Words rows{VALUE_ARRAY, 0x40000000u, 0xFFFFFFF0u};
    back = Read(&rows.stream, eDSRead_Version2);
    ASSERT_EQ(back.Kind(), VALUE_ARRAY);
    EXPECT_LE(back.pArray->length, 1);
    Words text{VALUE_STRING, 0xFFFFFF00u, 0x00636261u};
    back = Read(&text.stream, eDSRead_Current);
    EXPECT_EQ(TextOf(back), "abc");

    SupportStream deep;
    for (int i = 0; i < 3 * DS_STREAM_MAX_DEPTH; ++i)
    {
        deep.WriteU32(VALUE_ARRAY);
        deep.WriteU32(1);
    }
    deep.WriteU32(VALUE_INT32);
    deep.WriteU32(1);
    deep.size = deep.position;
    deep.position = 0;
    back = Read(&deep, eDSRead_Current);
    EXPECT_EQ(back.Kind(), VALUE_ARRAY);
    EXPECT_EQ(deep.position, deep.size); // the rest counts as missing

    RValue self;
    *self.ArrayElementForWrite(0) = Str("x");
    GC_PopContext(1);
    *self.ArrayElementForWrite(1) = self;
    GC_PopContext(1);
    SupportStream cyclic;
    WriteValue(&cyclic, &self);
    cyclic.size = cyclic.position;
    cyclic.position = 0;
    EXPECT_EQ(TextOf(Read(&cyclic, eDSRead_Current)), "[ \"x\",[  ] ]");
    *self.ArrayElementForWrite(1) = g_undefinedRV; // break the cycle
    GC_PopContext(1);
}
