#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <string>

#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "ObjectCleanup.h"
#include "Quillfire.h"

namespace
{

RValue Str(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}
} // namespace

TEST(Parsing, ScriptNumberTextWithPrefixesAndSeparators)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"1_000_000", true, 1000000}, {"0xFF_FF", true, 65535}, {"0xff_ff", false, 255},
        {"0b1010_1010", true, 170},   {"12_", true, 12},        {"3.5", false, 3},
        {" -42", true, -42},          {"", false, 0},           {"0x", false, 0},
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
    g_StrictNumberParsing = false;
    EXPECT_TRUE(ParseReal("2.5x", &d));
    EXPECT_EQ(d, 2.5);
    g_StrictNumberParsing = true;
    EXPECT_TRUE(ParseReal("ref 7", &d));
    EXPECT_EQ(d, 7);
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
