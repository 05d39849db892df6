/*
 * Runs the argument getters over tables of values and checks both ways they report a refused
 * value. Each row is handed over as the second of two arguments, so index 1 is what gets read, and
 * it goes through its getter twice. The first run compares the raised message and, for an accepted
 * value, the result; the second runs under ErrorQuietScope and compares the returned fallback and
 * the error mark. The messages take their function name from the current built-in, which the
 * fixture sets before each test and clears afterwards. The mark is shared state, so the loops
 * clear it around every quiet run.
 */
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "ObjectCleanup.h"
#include "Object/QFLObject.h"

namespace
{

// Overwrites the payload after the kind has been set, so a bool can carry a number such as NaN or
// 0.25 while its kind stays bool.
RValue BoolBits(double payload)
{
    RValue v = RValue::MakeBool(false);
    v.val = payload;
    return v;
}

// An object value of a new pooled object of the given object kind (flag bits in the kind word's top
// byte when given).
RValue Object(int32_t objectKind, uint32_t kindFlags = 0)
{
    RValue v;
    QFLObject* object = RValue_NewStruct(&v);
    object->m_objectKind = objectKind;
    // The bits are or-ed in only after the struct exists, so the kind itself is kept: 0x01000000
    // changes the word, yet the refusal message still calls the value a struct.
    v.kind |= kindFlags;
    return v;
}

// Builds the one-element array [ 4 ]. The element is written first and the immutable flag set
// last, so the write never meets an array that is already immutable.
RValue Array(bool immutable)
{
    RValue v;
    v.ArrayElementForWrite(0)->SetReal(4);
    GC_PopContext(1);
    if (immutable) v.pArray->flags |= QFLARRAY_IMMUTABLE;
    return v;
}

// The values index kNames, so both lists must keep the same order; a new getter also needs its
// case in RunGetter.
enum Getter
{
    REAL,
    FLOAT,
    I32,
    U32,
    I64,
    BOOL,
    PTR,
    PTR_OR_INT,
    STRING,
    STRUCT,
    ARRAY,
    ARRAY_MUTABLE,
};

// Declared apart from its definition because GCC does not accept an attribute after the parameter
// list of a definition. The attribute lets the compiler check the arguments from number 2 on
// against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text to 255 characters plus the zero byte instead of running past the
    // array.
    char text[256];
    va_list list;
    va_start(list, format);
    std::vsnprintf(text, sizeof(text), format, list);
    va_end(list);
    return text;
}

// The getter's result as text.
std::string RunGetter(Getter g, const RValue* args, int32_t i)
{
    // Every getter is reduced to text so that one table can hold results of all types. Pointers,
    // structs and arrays become a fixed word or "null", since their addresses differ from run to
    // run.
    switch (g)
    {
        case REAL:
            return Format("%.17g", KQGetReal(args, i));
        case FLOAT:
            // Nine significant digits tell any two floats apart, so the rounding to float stays
            // visible: 0.1 prints as 0.100000001.
            return Format("%.9g", static_cast<double>(KQGetFloat(args, i)));
        case I32:
            return Format("%d", KQGetInt32(args, i));
        case U32:
            return Format("%u", KQGetUint32(args, i));
        case I64:
            return Format("%" PRId64, KQGetInt64(args, i));
        case BOOL:
            return KQGetBool(args, i) ? "true" : "false";
        case PTR:
            return KQGetPtr(args, i) == nullptr ? "null" : "ptr";
        case PTR_OR_INT:
            return Format("%" PRId64, KQGetPtrOrInt(args, i));
        case STRING:
            // The quotes make an empty text visible as '', and the std::string copies the
            // characters at once, so the result does not depend on how long the nursery keeps
            // them.
            return std::string("'") + KQGetString(args, i) + "'";
        case STRUCT:
            return KQGetStruct(args, i) == nullptr ? "null" : "struct";
        case ARRAY:
            return KQGetArray(args, i, false) == nullptr ? "null" : "array";
        case ARRAY_MUTABLE:
            return KQGetArray(args, i, true) == nullptr ? "null" : "array";
    }
    return "?";
}

// Indexed by Getter, only to label a failing row in the trace.
const char* kNames[] = {"REAL", "FLOAT",      "I32",    "U32",    "I64",   "BOOL",
                        "PTR",  "PTR_OR_INT", "STRING", "STRUCT", "ARRAY", "ARRAY_MUTABLE"};

// Every getter reads as the built-in "draw_thing" its second argument (number 2, index 1).
const BuiltinFunctionEntry kDrawThing{"draw_thing", nullptr, 2};

class ArgumentGetters : public ::testing::Test
{
  protected:
    void SetUp() override { Code_Function_SetCurrent(&kDrawThing); }
    void TearDown() override
    {
        Code_Function_SetCurrent(nullptr);
        // Texts that KQGetString placed in the nursery must not be used after this; the rows keep
        // std::string copies.
        Nursery_Reset();
    }
};
} // namespace

TEST_F(ArgumentGetters, ConversionsMessagesAndQuietResults)
{
    int dummy = 0;
    struct Row
    {
        Getter getter;
        RValue value;
        // The result; for a refused value the result in quiet mode.
        std::string result;
        // The whole message of a refused value, "" when accepted.
        std::string message;
    };
    // The messages count arguments from 1, so index 1 appears as "argument 2".
    const std::string n = "draw_thing argument 2 incorrect type ";
    std::vector<Row> rows;
    // Leaving out the message marks the value as accepted; the loop below takes an empty message
    // to mean that no error may be raised or marked.
    auto add = [&](Getter g, RValue v, std::string result, std::string message = "") {
        rows.push_back(Row{g, v, std::move(result), std::move(message)});
    };
    // KQGetInt32: digit-led strings convert, a blank, a minus sign or a point is refused.
    add(I32, Str("12"), "12");
    add(I32, Str("0x10"), "16");
    add(I32, Str(" 12"), "0", n + "(string) expecting a Number (KQGI32)");
    add(I32, Str("-1"), "0", n + "(string) expecting a Number (KQGI32)");
    add(I32, Str(".5"), "0", n + "(string) expecting a Number (KQGI32)");
    add(I32, RValue::MakeReal(3.9), "3");
    add(I32, RValue::MakeReal(-3.9), "-3");
    // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
    add(I32, RValue::MakeInt64(4294967297ll), "1");
    // 10000000000 - 2 x 4294967296 = 1410065408. Clamping to the int32 range would give 2147483647
    // instead.
    add(I32, RValue::MakeReal(1e10), "1410065408"); // int64 first, then the low 32 bits
    add(I32, RValue::MakeReal(NAN), "0");
    add(I32, RValue::MakeRef(kRefDsMap, 7), "7");
    add(I32, Object(OBJECT_KIND_STRUCT), "0"); // JS_ToNumber: NaN
    add(I32, RValue(), "0", n + "(undefined) expecting a Number (KQGI32)");
    add(I32, Array(false), "0", n + "(array) expecting a Number (KQGI32)");
    add(I32, RValue::MakeUnset(), "0", n + "(unknown) expecting a Number (KQGI32)");
    // KQGetUint32.
    add(U32, RValue::MakeReal(-1.5), "4294967295");
    // The fraction is dropped towards zero first, giving -3, which as 32 unsigned bits is
    // 4294967296 - 3 = 4294967293.
    add(U32, RValue::MakeReal(-3.9), "4294967293");
    // Too large a real stops at the highest uint32; keeping the low 32 bits, as for the int64 two
    // rows down, would give 705032704.
    add(U32, RValue::MakeReal(5e9), "4294967295");
    // The lower bound is the lowest int32, -2147483648, whose bits read as 2147483648 unsigned.
    add(U32, RValue::MakeReal(-1e300), "2147483648");
    add(U32, RValue::MakeInt64(4294967297ll), "1");
    add(U32, Str("7"), "7");
    add(U32, RValue::MakePtr(&dummy), "0", n + "(ptr) expecting a Number (KQGU32)");
    // KQGetInt64.
    add(I64, RValue::MakeInt32(-5), "-5");
    add(I64, RValue::MakeRef(kRefDsMap, -1), "-1");
    add(I64, RValue::MakeReal(1e300), "9223372036854775807");
    add(I64, Str("12"), "12");
    add(I64, Array(false), "0", n + "(array) expecting a Number");
    // KQGetReal and KQGetFloat.
    add(REAL, RValue::MakeInt32(-5), "-5");
    add(REAL, RValue::MakeRef(kRefDsMap, 9), "9");
    add(REAL, gs_constTrue, "1");
    add(REAL, Str("2.5"), "2.5");
    add(REAL, Str("abc"), "0", n + "(string) expecting a Number (KQGR)");
    // KQGetReal refuses a leading minus sign, while KQGetFloat below accepts one when a digit
    // follows it; "-" and "-a" are refused by both rules.
    add(REAL, Str("-2"), "0", n + "(string) expecting a Number (KQGR)");
    add(REAL, Kind(VALUE_VEC3), "0", n + "(vec3) expecting a Number (KQGR)");
    add(FLOAT, Str("-1"), "-1");
    add(FLOAT, Str("-"), "0", n + "(string) expecting a Number (KQGF)");
    add(FLOAT, Str("-a"), "0", n + "(string) expecting a Number (KQGF)");
    add(FLOAT, Str(" 1"), "0", n + "(string) expecting a Number (KQGF)");
    add(FLOAT, RValue::MakeReal(0.1), "0.100000001");
    // KQGetBool.
    add(BOOL, RValue::MakeReal(0.5), "false");
    // A real is true only above 0.5, so 0.5 itself is false; the int64 -1 below is false as well,
    // although it is not zero.
    add(BOOL, RValue::MakeReal(0.51), "true");
    add(BOOL, BoolBits(NAN), "true");
    // A bool does not follow the 0.5 rule: a payload of 0.25 counts as true, where a real of 0.5
    // does not.
    add(BOOL, BoolBits(0.25), "true");
    add(BOOL, RValue::MakeInt64(-1), "false");
    add(BOOL, RValue::MakeRef(kRefDsMap, 1), "true");
    add(BOOL, RValue::MakePtr(nullptr), "false");
    add(BOOL, Object(OBJECT_KIND_STRUCT), "true");
    add(BOOL, RValue(), "false");
    add(BOOL, Str("1"), "false", n + "(string) expecting a Boolean (KQGB)");
    add(BOOL, Str("true"), "false", n + "(string) expecting a Boolean (KQGB)");
    add(BOOL, Array(false), "false", n + "(array) expecting a Boolean (KQGB)");
    // KQGetPtr and KQGetPtrOrInt.
    add(PTR, RValue::MakePtr(&dummy), "ptr");
    add(PTR, RValue::MakeReal(1), "null", n + "(number) expecting a Pointer");
    add(PTR_OR_INT, RValue::MakeReal(-7.9), "-7");
    add(PTR_OR_INT, RValue::MakePtr(reinterpret_cast<void*>(0x1234)), "4660");
    add(PTR_OR_INT, RValue::MakeInt32(-2), "-2");
    // The fallback of this getter is -1, not the 0 of the number getters.
    add(PTR_OR_INT, gs_constTrue, "-1", n + "(bool) expecting a Number or Pointer");
    // KQGetString: value text in the nursery; vec kinds, null and unset are refused.
    add(STRING, RValue::MakeReal(3.5), "'3.50'");
    add(STRING, RValue::MakeInt64(-9), "'-9'");
    add(STRING, RValue(), "'undefined'");
    add(STRING, gs_constFalse, "'0'");
    add(STRING, Array(false), "'[ 4 ]'");
    add(STRING, RValue::MakeRef(kRefDsMap, 3), "'ref ds_map 3'");
    add(STRING, Kind(VALUE_NULL), "''", n + "(null) expecting a String (KQGS)");
    add(STRING, Kind(VALUE_VEC4), "''", n + "(vec4) expecting a String (KQGS)");
    add(STRING, RValue::MakeUnset(), "''", n + "(unknown) expecting a String (KQGS)");
    // KQGetStruct: structs and methods, not instances nor kind words with flag bits.
    add(STRUCT, Object(OBJECT_KIND_STRUCT), "struct");
    add(STRUCT, Object(OBJECT_KIND_METHOD), "struct");
    add(STRUCT, Object(OBJECT_KIND_INSTANCE), "null", n + "(struct) needs to be a struct");
    // The same struct that is accepted without flag bits is refused here, so the whole kind word
    // counts, not just the kind.
    add(STRUCT, Object(OBJECT_KIND_STRUCT, 0x01000000u), "null", n + "(struct) needs to be a struct");
    add(STRUCT, RValue::MakeReal(1), "null", n + "(number) needs to be a struct");
    // KQGetArray: the zero-based index in its messages.
    add(ARRAY, Array(true), "array");
    add(ARRAY_MUTABLE, Array(false), "array");
    add(ARRAY, RValue::MakeReal(2), "null", "draw_thing :: argument 1 is not an array");
    // Immutability matters only when a mutable array is asked for; the same kind of array passes
    // the plain ARRAY row above.
    add(ARRAY_MUTABLE, Array(true), "null", "draw_thing :: argument 1 cannot be an immutable array");

    for (Row& row : rows)
    {
        RValue args[2] = {RValue::MakeReal(0), row.value};
        SCOPED_TRACE(std::string(kNames[row.getter]) + " of " + RValue_KindName(&row.value) + " " +
                     (row.value.Kind() == VALUE_STRING ? RValue_StringText(&row.value) : ""));
        std::string result;
        std::string message = ErrorOf([&] { result = RunGetter(row.getter, args, 1); });
        EXPECT_EQ(message, row.message);
        // The result of a refused value is left to the quiet run below, where the getter returns
        // its fallback.
        if (row.message.empty())
        {
            EXPECT_EQ(result, row.result);
        }
        // Quiet mode: the error is only marked and the listed error result comes back.
        Error_ClearMarked();
        {
            ErrorQuietScope quiet;
            EXPECT_EQ(RunGetter(row.getter, args, 1), row.result);
        }
        // The mark outlives the quiet scope, so it can be read here; it must be set exactly when
        // the row expects a message.
        EXPECT_EQ(Error_IsMarked(), !row.message.empty());
        Error_ClearMarked();
    }

    // A string argument is handed out as its own text, no copy; a null record reads as "".
    RValue text = Str("own");
    // Compares the addresses, not the characters, so a copy with equal text would fail.
    EXPECT_EQ(KQGetString(&text, 0), text.pString->text);
    RValue noRecord = Kind(VALUE_STRING);
    EXPECT_STREQ(KQGetString(&noRecord, 0), "");
    // Without a current built-in the messages name "Unknown Function".
    Code_Function_SetCurrent(nullptr);
    EXPECT_EQ(ErrorOf([&] { KQGetBool(&text, 0); }),
              "Unknown Function argument 1 incorrect type (string) expecting a Boolean (KQGB)");
}

namespace
{
// A validator that accepts a single index, so reference 2 passes and reference 3 is refused
// although both have the right type.
bool OnlyTwo(int32_t index)
{
    return index == 2;
}
} // namespace

TEST_F(ArgumentGetters, ReferencesCheckTypeRangeAndTableAndGiveMinusOneAfterAFailedCheck)
{
    int a = 0, c = 0;
    // Slot 1 is empty on purpose: index 1 is below the maximum of 3 and is still refused, which
    // separates the presence check from the range check.
    void* table[3] = {&a, nullptr, &c};
    const std::string n = "draw_thing argument 2 ";
    struct Row
    {
        const char* what;
        RValue value;
        // Receives the whole argument array and reads index 1 itself; std::function lets the rows
        // that use the local table capture it.
        std::function<int64_t(const RValue*)> get;
        int64_t result; // also the result in quiet mode
        // Silence covers only the type mismatch. A string still raises the number getter's message
        // and gives 0, and KQGetRef with a silent mismatch goes on with -1, which then fails the
        // range check as "requested -1".
        std::string message;
    } rows[] = {
        // KQGetRefRaw: the whole payload of a matching reference; a plain number as an index.
        {"raw match", RValue::MakeRef(kRefDsMap, 3),
         [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, false); },
         (static_cast<int64_t>(kRefDsMap) << 32) | 3, ""},
        {"raw number", RValue::MakeReal(4),
         [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, false); }, 4, ""},
        {"raw other type", RValue::MakeRef(kRefDsList, 3),
         [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, false); }, -1,
         n + "incorrect type (ds_list) expecting a ds_map"},
        {"raw undefined", RValue(), [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, false); }, -1,
         n + "incorrect type (undefined) expecting a ds_map"},
        {"raw struct", Object(OBJECT_KIND_STRUCT),
         [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, false); }, -1,
         n + "incorrect type (struct) expecting a ds_map"},
        {"raw silent", RValue::MakeRef(kRefDsList, 3),
         [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, true); }, -1, ""},
        {"raw string", Str("x"), [](const RValue* v) { return KQGetRefRaw(v, 1, kRefDsMap, true); }, 0,
         n + "incorrect type (string) expecting a Number (KQGI32)"},
        // KQGetRef: in range and present; a failed check gives -1 (never the bad index).
        {"ref ok", RValue::MakeRef(kRefDsMap, 2),
         [&](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, table, false, false); }, 2, ""},
        {"ref empty slot", RValue::MakeRef(kRefDsMap, 1),
         [&](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, table, false, false); }, -1,
         n + "invalid reference to (ds_map) - requested 1 max is 3"},
        {"ref past max", RValue::MakeReal(5),
         [&](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, table, false, false); }, -1,
         n + "invalid reference to (ds_map) - requested 5 max is 3"},
        {"ref negative, no table", RValue::MakeInt32(-4),
         [](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, nullptr, false, false); }, -1,
         n + "invalid reference to (ds_map) - requested -4 max is 3"},
        {"ref unchecked", RValue::MakeReal(5),
         [&](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, table, true, false); }, 5, ""},
        {"ref wrong type, silent", RValue::MakeRef(kRefDsList, 0),
         [&](const RValue* v) { return KQGetRef(v, 1, kRefDsMap, 3, table, false, true); }, -1,
         n + "invalid reference to (ds_map) - requested -1 max is 3"},
        // KQGetRefValidated.
        {"validated ok", RValue::MakeRef(kRefScript, 2),
         [](const RValue* v) { return KQGetRefValidated(v, 1, kRefScript, OnlyTwo, false, false); }, 2, ""},
        {"validated refused", RValue::MakeRef(kRefScript, 3),
         [](const RValue* v) { return KQGetRefValidated(v, 1, kRefScript, OnlyTwo, false, false); }, -1,
         n + "invalid reference to (script) - requested 3"},
        {"validated unchecked", RValue::MakeRef(kRefScript, 3),
         [](const RValue* v) { return KQGetRefValidated(v, 1, kRefScript, OnlyTwo, true, false); }, 3, ""},
        {"no validator", RValue::MakeRef(kRefScript, 3),
         [](const RValue* v) { return KQGetRefValidated(v, 1, kRefScript, nullptr, false, false); }, 3, ""},
    };
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RValue args[2] = {RValue(), row.value};
        int64_t result = 0;
        // The getter runs inside ErrorOf, so result keeps its initial 0 if the call does not
        // return; it is compared only for rows without a message.
        EXPECT_EQ(ErrorOf([&] { result = row.get(args); }), row.message);
        if (row.message.empty())
        {
            EXPECT_EQ(result, row.result);
        }
        Error_ClearMarked();
        {
            ErrorQuietScope quiet;
            EXPECT_EQ(row.get(args), row.result);
        }
        // A silent type mismatch in KQGetRefRaw must leave no mark either, since its row has an
        // empty message although the result is -1.
        EXPECT_EQ(Error_IsMarked(), !row.message.empty());
        Error_ClearMarked();
    }
}
