#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <string>

#include "Code/Code_Serialise.h"
#include "Code/Code_Parse.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "ObjectCleanup.h"
#include "Platform/CRC32.h"
#include "Platform/RadixText.h"
#include "Quillfire.h"

namespace
{

} // namespace

TEST(Parsing, ScriptNumberTextWithPrefixesAndSeparators)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"1_000_000", true, 1000000},
        {"0xFF_FF", true, 65535},
        {"0xff_ff", false, 255},
        {"0b1010_1010", true, 170},
        {"12_", true, 12},
        {"3.5", false, 3},
        {" -42", true, -42},
        {"", false, 0},
        {"0x", false, 0},
        // Groups are digits of the base only: no second prefix, no sign.
        {"0xFF_0x10", false, 0xFF0},
        {"1__000", true, 1000},
        {"1_-5", false, 1},
        {"0b1_1_1", true, 7},
        {"0b12", false, 1},
        {"-5_000", true, -5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int32_t v = -1;
        EXPECT_EQ(ParseInt32(c.text, &v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    double d = 0;
    EXPECT_TRUE(ParseReal(" 2.5", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(ParseReal("2.5x", &d));
    Code_SetStrictNumberParsing(false);
    EXPECT_TRUE(ParseReal("2.5x", &d));
    EXPECT_EQ(d, 2.5);
    Code_SetStrictNumberParsing(true);
    EXPECT_TRUE(ParseReal("ref 7", &d));
    EXPECT_EQ(d, 7);
    EXPECT_FALSE(ParseReal("ref ds_map 7", &d)); // the printed form does not read back
    struct RealCase
    {
        const char* text;
        bool ok;
        double value;
    } reals[] = {{"0x10", true, 16},        {"0b101", true, 5},  {"1e3", true, 1000},
                 {"-inf", true, -INFINITY}, {"1_000", false, 1}, {"", false, 0}};
    for (const RealCase& c : reals)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseReal(c.text, &d), c.ok);
        EXPECT_EQ(d, c.value);
    }
    int64_t i64 = 0;
    EXPECT_TRUE(ParseInt64("0xFFFFFFFF_FFFFFFFF", &i64));
    EXPECT_EQ(i64, -1);
    EXPECT_FALSE(ParseInt64("5x", &i64));
    Code_SetStrictNumberParsing(false);
    EXPECT_TRUE(ParseInt64("5x", &i64));
    EXPECT_EQ(i64, 5);
    int32_t i32 = 0;
    EXPECT_FALSE(ParseInt32("5x", &i32)); // always the whole text
    Code_SetStrictNumberParsing(true);

    // The comparison conversions: the failed byte, the message only when asked, the partial value.
    uint8_t failed = 0;
    EXPECT_EQ(String_ToReal("2.5x", false, &failed), 2.5);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(String_ToInt64("12", true, &failed), 12);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ErrorOf([&] { String_ToInt64("1.5", true, &failed); }),
              "unable to convert string \"1.5\" to int64");
    EXPECT_EQ(ErrorOf([&] { String_ToBool("yes", true, &failed); }),
              "unable to convert string \"yes\" to bool");
    EXPECT_EQ(ErrorOf([&] { String_ToReal("x", true, &failed); }), "unable to convert string \"x\" to float");
    struct BoolCase
    {
        const char* text;
        bool ok;
        bool value;
    } bools[] = {{"TRUE", true, true}, {"2", true, true}, {"0.5", true, false}, {"yes", false, false}};
    for (const BoolCase& c : bools)
    {
        SCOPED_TRACE(c.text);
        bool b = !c.value;
        EXPECT_EQ(ParseBool(c.text, &b), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(b, c.value);
        }
    }
}

TEST(Conversions, NumbersFromEveryKind)
{
    RValue big = RValue::MakeReal(1e300);
    RValue nan = RValue::MakeReal(NAN);
    RValue negative = RValue::MakeReal(-3.9);
    RValue i64 = RValue::MakeInt64(4294967297ll);
    RValue text = Str("12");
    EXPECT_EQ(RValue_ToInt64(&big), INT64_MAX);
    EXPECT_EQ(RValue_ToInt64(&nan), 0);
    EXPECT_EQ(RValue_ToInt32(&big), INT32_MAX);
    EXPECT_EQ(RValue_ToInt32(&negative), -3);
    EXPECT_EQ(RValue_ToInt32(&i64), 1);
    EXPECT_EQ(RValue_ToReal(&text), 12.0);
    EXPECT_EQ(RValue_ToInt64(&text), 12);
    RValue undefined;
    EXPECT_FALSE(RValue_ToBool(&undefined));
    struct Case
    {
        std::function<void()> convert;
        const char* message;
    } errors[] = {
        {[&] { RValue_ToReal(&undefined); }, "REAL argument incorrect type undefined"},
        {[&] { RValue_ToInt32(&undefined); }, "I32 argument is undefined"},
        {[]
         {
             RValue unset = RValue::MakeUnset();
             RValue_ToInt64(&unset);
         },
         "I64 argument is unset"},
        {[]
         {
             RValue s = Str("abc");
             RValue_ToInt32(&s);
         },
         "unable to convert string \"abc\" to integer"},
    };
    for (const Case& c : errors)
    {
        try
        {
            c.convert();
            ADD_FAILURE() << "no error for " << c.message;
        }
        catch (const KQQFLException& e)
        {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ValueText, TextFormsOfValues)
{
    struct Case
    {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue::MakeReal(3.0), "3"},
        {RValue::MakeReal(2.5), "2.50"},
        {RValue::MakeReal(-0.001), "-0.00"},
        {RValue::MakeReal(NAN), "NaN"},
        {RValue::MakeReal(-INFINITY), "-inf"},
        {gs_constTrue, "1"},
        {RValue::MakeInt64(-5), "-5"},
        {RValue(), "undefined"},
        {RValue::MakePtr(nullptr), "null"},
        {RValue::MakeRef(0x2000002, 3), "ref ds_map 3"},
        {Str("a"), "a"},
        {RValue::MakeReal(1e20), "100000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(c.value), c.text);

    // Strings inside arrays are quoted; an array inside itself prints the warning in its slot.
    RValue array;
    *array.ArrayElementForWrite(1) = Str("b");
    GC_PopContext(1);
    *array.ArrayElementForWrite(0) = Str("a");
    GC_PopContext(1);
    EXPECT_EQ(TextOf(array), "[ \"a\",\"b\" ]");
    RValue* self = array.ArrayElementForWrite(2);
    *self = array;
    GC_PopContext(1);
    EXPECT_EQ(TextOf(array), "[ \"a\",\"b\",\"Warning: recursive array found\" ]");
    *array.ArrayElementForWrite(2) = g_undefinedRV; // break the cycle
    GC_PopContext(1);

    RValue empty;
    empty.ArrayElementForWrite(-1);
    GC_PopContext(1);
    EXPECT_EQ(TextOf(empty), "[  ]");
    EXPECT_STREQ(RValue_KindName(&empty), "array");
    RValue unset = RValue::MakeUnset();
    EXPECT_STREQ(RValue_KindName(&unset), "unknown");
}

TEST(Conversions, PointersHashesAndAssetNames)
{
    int dummy = 0;
    RValue array;
    array.ArrayElementForWrite(0);
    GC_PopContext(1);
    struct PtrCase
    {
        RValue value;
        uintptr_t expected;
    } ptrs[] = {
        {RValue::MakeReal(4096.9), 4096},
        {RValue::MakeReal(1e300), static_cast<uintptr_t>(INT64_MAX)}, // saturates, no overflow
        {Str("ff"), 0xFF},
        {RValue::MakeInt32(-1), static_cast<uintptr_t>(-1)},
        {RValue::MakeRef(0x2000001, 5), 5},
        {RValue::MakePtr(&dummy), reinterpret_cast<uintptr_t>(&dummy)},
        {array, reinterpret_cast<uintptr_t>(array.pArray)},
    };
    for (const PtrCase& c : ptrs)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(RValue_ToPtr(&c.value)), c.expected) << TextOf(c.value);
    RValue undefined;
    EXPECT_EQ(ErrorOf([&] { RValue_ToPtr(&undefined); }), "PTR argument is undefined");

    RValue text = Str("key");
    RValue noRecord;
    noRecord.kind = VALUE_STRING;
    EXPECT_EQ(RValue_ToHash(&text), CRC32_String("key"));
    EXPECT_EQ(RValue_ToHash(&noRecord), 0u);
    EXPECT_EQ(RValue_ToHash(&undefined), 1u);
    RValue minusOne = RValue::MakeInt32(-1);
    EXPECT_EQ(RValue_ToHash(&minusOne), UINT64_MAX);
    RValue real = RValue::MakeReal(1.0);
    EXPECT_EQ(RValue_ToHash(&real), 0x3FF0000000000000u);
    RValue unset = RValue::MakeUnset();
    EXPECT_EQ(ErrorOf([&] { RValue_ToHash(&unset); }), "HASH argument is unset");

    char digits[kRadixTextMax];
    EXPECT_STREQ(VM_IntToString(-255, digits, 16), "-ff");

    // No asset table knows the name: the real -1 and false.
    RValue ref = Str("previous");
    EXPECT_FALSE(Code_AssetRefFromName("spr_player", &ref));
    EXPECT_EQ(ref.Kind(), VALUE_REAL);
    EXPECT_EQ(ref.val, -1.0);
    EXPECT_EQ(Ref_TypeFromName("ds_map"), 0x2000002);
    EXPECT_EQ(Ref_TypeFromName("nothing"), -1);
    EXPECT_STREQ(Ref_TypeName(0x100000D), "tileset");
}

TEST(Conversions, StringRepeat)
{
    struct Case
    {
        RValue count;
        RValue text;
        const char* expected;
    } cases[] = {
        {RValue::MakeReal(3), Str("ab"), "ababab"},
        {RValue::MakeReal(0), Str("ab"), ""},
        {RValue::MakeInt32(-2), Str("ab"), ""},
        {RValue::MakeReal(2), RValue::MakeReal(5), ""},
    };
    for (Case& c : cases)
    {
        String_Repeat(&c.count, &c.text);
        EXPECT_EQ(c.count.Kind(), VALUE_STRING);
        EXPECT_EQ(TextOf(c.count), c.expected);
    }
}

namespace
{
// A value written with RValue_Serialise and read back.
RValue RoundTrip(const RValue& value, bool* written, bool* read)
{
    IBuffer buffer(0, buffer_grow, 1);
    *written = RValue_Serialise(&value, &buffer);
    buffer.Seek(0, 0);
    RValue back;
    *read = RValue_Deserialise(&back, &buffer);
    return back;
}

// A buffer holding exactly the given 32-bit words.
IBuffer* Words(std::initializer_list<uint32_t> words)
{
    IBuffer* buffer = new IBuffer(static_cast<int32_t>(words.size() * 4), buffer_fixed, 1);
    for (uint32_t w : words)
    {
        RValue v = RValue::MakeInt64(w);
        buffer->Write(eBuffer_U32, &v);
    }
    buffer->Seek(0, 0);
    return buffer;
}
} // namespace

TEST(Serialisation, EveryStorableKindRoundTrips)
{
    RValue nested;
    *nested.ArrayElementForWrite(0) = RValue::MakeInt32(2);
    GC_PopContext(1);
    RValue array;
    *array.ArrayElementForWrite(2) = nested;
    GC_PopContext(1);
    *array.ArrayElementForWrite(1) = Str("x");
    GC_PopContext(1);
    *array.ArrayElementForWrite(0) = RValue::MakeReal(1.5);
    GC_PopContext(1);
    RValue noText;
    RValue_SetString(&noText, nullptr);
    RValue nullArray;
    nullArray.kind = VALUE_ARRAY;
    RValue nullKind;
    nullKind.kind = VALUE_NULL;
    struct Case
    {
        RValue value;
        uint32_t kind;
        const char* text; // the value's text after the round trip
    } cases[] = {
        {RValue::MakeReal(-2.5), VALUE_REAL, "-2.50"},
        {RValue::MakeReal(NAN), VALUE_REAL, "NaN"},
        {gs_constTrue, VALUE_BOOL, "1"},
        {Str("text"), VALUE_STRING, "text"},
        {noText, VALUE_STRING, ""}, // comes back as the empty text
        {array, VALUE_ARRAY, "[ 1.50,\"x\",[ 2 ] ]"},
        {nullArray, VALUE_ARRAY, "[  ]"}, // comes back empty
        {RValue::MakeInt32(-7), VALUE_INT32, "-7"},
        {RValue::MakeInt64(INT64_MIN), VALUE_INT64, "-9223372036854775808"},
        {RValue::MakeRef(0x2000002, 3), VALUE_REF, "ref ds_map 3"},
        {RValue(), VALUE_UNDEFINED, "undefined"},
        {nullKind, VALUE_NULL, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool written = false;
        bool read = false;
        RValue back = RoundTrip(c.value, &written, &read);
        EXPECT_TRUE(written);
        EXPECT_TRUE(read);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(TextOf(back), c.text);
    }
    RValue unset = RValue::MakeUnset();
    bool written = false;
    bool read = false;
    RValue back = RoundTrip(unset, &written, &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(back.kind, VALUE_UNSET);

    // The stored form: the kind word as u32, then the payload.
    IBuffer buffer(0, buffer_grow, 1);
    RValue one = RValue::MakeReal(1.0);
    RValue_Serialise(&one, &buffer);
    EXPECT_EQ(std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_usedSize),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST(Serialisation, ReaderTakesOnlyStorableKindsAndBoundsLengths)
{
    // Values that must not come back from a file: the record is read past and the value is
    // undefined, so what follows still reads.
    RValue structValue;
    RValue_NewStruct(&structValue);
    int local = 0;
    for (const RValue& refused : {RValue::MakePtr(&local), structValue})
    {
        IBuffer buffer(0, buffer_grow, 1);
        RValue after = RValue::MakeInt32(42);
        RValue_Serialise(&refused, &buffer);
        RValue_Serialise(&after, &buffer);
        buffer.Seek(0, 0);
        RValue back;
        EXPECT_FALSE(RValue_Deserialise(&back, &buffer));
        EXPECT_EQ(back.kind, VALUE_UNDEFINED);
        EXPECT_TRUE(RValue_Deserialise(&back, &buffer));
        EXPECT_EQ(back.v32, 42);
    }

    // Malformed records: refused without reading beyond the data or allocating for a false count.
    struct Case
    {
        const char* what;
        std::initializer_list<uint32_t> words;
    } cases[] = {
        {"unknown kind", {99}},
        {"kind word with marks", {0x80000001u, 0}},
        {"negative array length", {VALUE_ARRAY, 0xFFFFFFFFu}},
        {"array length beyond the data", {VALUE_ARRAY, 0x7FFFFFFFu, VALUE_UNDEFINED}},
        {"element cut short", {VALUE_ARRAY, 2, VALUE_INT32, 5, VALUE_INT64, 1}},
        {"real cut short", {VALUE_REAL, 0}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IBuffer* buffer = Words(c.words);
        RValue back;
        EXPECT_FALSE(RValue_Deserialise(&back, buffer));
        EXPECT_EQ(back.kind, VALUE_UNDEFINED);
        delete buffer;
    }

    // Nesting deeper than the reader follows is refused rather than run off the stack.
    IBuffer deep(0, buffer_grow, 1);
    RValue word;
    for (int i = 0; i < RVALUE_SERIALISE_MAX_DEPTH + 10; ++i)
        for (uint32_t w : {static_cast<uint32_t>(VALUE_ARRAY), 1u})
        {
            word = RValue::MakeInt64(w);
            deep.Write(eBuffer_U32, &word);
        }
    word = RValue::MakeInt64(VALUE_UNDEFINED);
    deep.Write(eBuffer_U32, &word);
    deep.Seek(0, 0);
    RValue back;
    EXPECT_FALSE(RValue_Deserialise(&back, &deep));
    EXPECT_EQ(back.kind, VALUE_UNDEFINED);

    // An array inside itself is cut to an empty array where it meets itself again.
    RValue self;
    *self.ArrayElementForWrite(0) = RValue::MakeReal(1);
    GC_PopContext(1);
    *self.ArrayElementForWrite(1) = self;
    GC_PopContext(1);
    bool written = true;
    bool read = false;
    RValue cut = RoundTrip(self, &written, &read);
    EXPECT_FALSE(written);
    EXPECT_TRUE(read);
    EXPECT_EQ(TextOf(cut), "[ 1,[  ] ]");
    *self.ArrayElementForWrite(1) = g_undefinedRV; // break the cycle
    GC_PopContext(1);
}

TEST(Nursery, AllocationsAreAlignedAndLiveUntilTheReset)
{
    // The base block settles at the largest size a frame needed.
    Nursery_Alloc(5000);
    Nursery_Reset();
    EXPECT_GE(Nursery_BytesLeft(), 5000);
    char* a = static_cast<char*>(Nursery_Alloc(3));
    char* b = static_cast<char*>(Nursery_Alloc(16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    EXPECT_EQ(b, a + 8);
    int32_t left = Nursery_BytesLeft();
    Nursery_ReleaseLast(a); // not the last allocation: nothing
    EXPECT_EQ(Nursery_BytesLeft(), left);
    Nursery_ReleaseLast(b);
    EXPECT_EQ(Nursery_BytesLeft(), left + 16);
    // A temporary value is released at the next reset.
    RValue* temporary = Nursery_AllocValue();
    RValue_SetString(temporary, "temporary");
    QFLString* record = temporary->pString;
    RValue keep(*temporary);
    EXPECT_EQ(record->refCount, 2);
    Nursery_Reset();
    EXPECT_EQ(record->refCount, 1);
}
