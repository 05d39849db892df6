#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{

// A string value without a record: it reads as empty.
RValue NullString()
{
    RValue v;
    v.kind = VALUE_STRING;
    return v;
}

using qfl::Real;
RValue I32(int32_t i)
{
    return RValue::MakeInt32(i);
}
RValue I64(int64_t i)
{
    return RValue::MakeInt64(i);
}

// Kind, and the payload or text, of a value.
::testing::AssertionResult Same(const RValue& actual, const RValue& expected)
{
    if (actual.kind != expected.kind)
        return ::testing::AssertionFailure() << "kind " << actual.kind << ", expected " << expected.kind;
    bool equal = true;
    switch (actual.kind)
    {
        case VALUE_STRING:
            equal = TextOf(actual) == TextOf(expected);
            break;
        case VALUE_REAL:
        case VALUE_BOOL:
            equal = actual.val == expected.val;
            break;
        case VALUE_INT32:
            equal = actual.v32 == expected.v32;
            break;
        default:
            equal = actual.v64 == expected.v64;
            break;
    }
    if (equal) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "value " << TextOf(actual) << ", expected " << TextOf(expected);
}
} // namespace

// Every in-place operator over the kinds it meets: the result's kind and value, or the script error
// (and then the left operand keeps its value).
TEST(ValueOperators, InPlaceArithmeticByKind)
{
    using Op = std::function<void(RValue&, const RValue&)>;
    const Op add = [](RValue& l, const RValue& r) { l += r; };
    const Op sub = [](RValue& l, const RValue& r) { l -= r; };
    const Op mul = [](RValue& l, const RValue& r) { l *= r; };
    const Op div = [](RValue& l, const RValue& r) { l /= r; };
    const Op mod = [](RValue& l, const RValue& r) { l %= r; };
    const Op addInt = [](RValue& l, const RValue& r) { l += r.v32; };
    const Op addDouble = [](RValue& l, const RValue& r) { l += r.val; };
    const Op orInt = [](RValue& l, const RValue& r) { l |= r.v32; };
    const Op inc = [](RValue& l, const RValue&) { ++l; };
    const Op dec = [](RValue& l, const RValue&) { --l; };

    struct Case
    {
        const char* what;
        RValue left;
        Op op;
        RValue right;
        RValue expected; // unset when an error is expected
        const char* error;
    };
    const Case cases[] = {
        {"int32 max += 1 wraps", I32(INT32_MAX), add, I32(1), I32(INT32_MIN), ""},
        {"int32 += int64", I32(5), add, I64(1), I64(6), ""},
        {"int32 += real", I32(5), add, Real(0.5), Real(5.5), ""},
        {"int32 += bool stays int32", I32(5), add, gs_constTrue, I32(6), ""},
        {"bool += 1", gs_constTrue, addInt, I32(1), Real(2.0), ""},
        {"bool += real", gs_constTrue, add, Real(1), Real(2.0), ""},
        {"int64 += real", I64(2), add, Real(0.25), Real(2.25), ""},
        {"int64 max += int32 wraps", I64(INT64_MAX), add, I32(1), I64(INT64_MIN), ""},
        {"int32 += double", I32(1), addDouble, Real(0.5), Real(1.5), ""},
        {"string + string", Str("a"), add, Str("b"), Str("ab"), ""},
        {"string += number", Str("a"), add, Real(1), {}, "unable to add a number to string"},
        {"string += int", Str("a"), addInt, I32(1), {}, "unable to add a number to string"},
        {"undefined += 1",
         RValue(),
         add,
         Real(1),
         {},
         "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
        {"string - number", Str("3"), sub, Real(1), Real(2), ""},
        {"int32 - int64", I32(1), sub, I64(3), I64(-2), ""},
        {"number * string repeats", Real(3), mul, Str("ab"), Str("ababab"), ""},
        {"0 * string is empty", I32(0), mul, Str("ab"), Str(""), ""},
        {"string * number",
         Str("ab"),
         mul,
         Real(3),
         {},
         "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
        {"int32 * int32 wraps", I32(0x10000), mul, I32(0x10000), I32(0), ""},
        {"int32 * real", I32(3), mul, Real(0.5), Real(1.5), ""},
        {"7 / 2", I32(7), div, I32(2), I32(3), ""},
        {"-7 / 2", I32(-7), div, I32(2), I32(-3), ""},
        {"int32 min / -1", I32(INT32_MIN), div, I32(-1), I32(INT32_MIN), ""},
        {"7 / 0", I32(7), div, I32(0), {}, "divide by zero"},
        {"int64 / int32 0", I64(7), div, I32(0), {}, "divide by zero"},
        {"int32 / real", I32(7), div, Real(2), Real(3.5), ""},
        {"real / 0.0 is infinite", Real(1), div, Real(0), Real(INFINITY), ""},
        {"int64 / ptr", I64(7), div, RValue::MakePtr(nullptr), {}, "invalid type for /="},
        {"7 % 0 silently", I32(7), mod, I32(0), I32(7), ""},
        {"-7 % 2", I32(-7), mod, I32(2), I32(-1), ""},
        {"int32 min % -1", I32(INT32_MIN), mod, I32(-1), I32(0), ""},
        {"int64 % int32", I64(6), mod, I32(4), I64(2), ""},
        {"7.0 % 0", Real(7), mod, Real(0), {}, "unable to mod by 0"},
        {"int32 % real 0", I32(7), mod, Real(0), {}, "unable to mod by 0"},
        {"7.5 % 2", Real(7.5), mod, I32(2), Real(1.5), ""},
        {"6.7 |= 1", Real(6.7), orInt, I32(1), Real(7.0), ""},
        {"int64 |= -1", I64(4), orInt, I32(-1), I64(-1), ""},
        {"++ string", Str("4"), inc, RValue(), Real(5), ""},
        {"-- int32 min wraps", I32(INT32_MIN), dec, RValue(), I32(INT32_MAX), ""},
        {"++ undefined",
         RValue(),
         inc,
         RValue(),
         {},
         "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        {"string - text", Str("x"), sub, Real(1), {}, "unable to convert string \"x\" to number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RValue left = c.left;
        RValue right = c.right;
        std::string error = ErrorOf([&] { c.op(left, right); });
        if (c.error[0] == '\0')
        {
            EXPECT_EQ(error, "");
            EXPECT_TRUE(Same(left, c.expected));
        }
        else
        {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_TRUE(Same(left, c.left));
        }
    }
}

TEST(ValueOperators, TwoOperandFormsLeaveTheirOperands)
{
    RValue five = I32(5);
    RValue a = Str("a");
    EXPECT_TRUE(Same(five + 1, I32(6)));
    EXPECT_TRUE(Same(five + 0.5, Real(5.5)));
    EXPECT_TRUE(Same(five + 0.5f, Real(5.5)));
    EXPECT_TRUE(Same(2 + five, Real(7)));
    EXPECT_TRUE(Same(int64_t{2} + five, I64(7)));
    EXPECT_TRUE(Same(five - 1, Real(4)));
    EXPECT_TRUE(Same(five - int64_t{1}, I64(4)));
    EXPECT_TRUE(Same(10 - five, Real(5)));
    EXPECT_TRUE(Same(five * 2, Real(10)));
    EXPECT_TRUE(Same(3 * a, Str("aaa")));
    EXPECT_TRUE(Same(five / 2.0, Real(2.5)));
    EXPECT_TRUE(Same(10.0 / five, Real(2)));
    EXPECT_TRUE(Same(five % 3, Real(2)));
    EXPECT_TRUE(Same(a + Str("b"), Str("ab")));
    EXPECT_TRUE(Same(five++, I32(5)));
    EXPECT_TRUE(Same(five--, I32(6)));
    EXPECT_TRUE(Same(five, I32(5)));
    EXPECT_TRUE(Same(a, Str("a")));
    // A failing two-operand form releases its copy (the sanitizer sees no leak) and leaves the left.
    EXPECT_EQ(ErrorOf([&] { RValue r = a + 1; }), "unable to add a number to string");
    EXPECT_EQ(a.pString->refCount, 1);
}

TEST(ValueOperators, QuietModeContinuesWithTheStatedValue)
{
    ErrorQuietScope quiet;
    Error_ClearMarked();
    RValue q = I32(7);
    q /= I32(0);
    EXPECT_TRUE(Error_IsMarked());
    EXPECT_TRUE(Same(q, I32(0)));
    Error_ClearMarked();
    RValue m = Real(7);
    m %= Real(0);
    EXPECT_TRUE(Error_IsMarked());
    EXPECT_TRUE(Same(m, Real(7)));
    Error_ClearMarked();
}

TEST(ValueOperators, ComparisonsMapTheOrdering)
{
    RValue undefined;
    RValue five = Real(5);
    RValue ten = Str("10");
    EXPECT_TRUE(five == 5);
    EXPECT_TRUE(five == int64_t{5});
    EXPECT_TRUE(five < 6);
    EXPECT_TRUE(five <= 5.0);
    EXPECT_TRUE(five > 4.5);
    EXPECT_TRUE(five >= int64_t{5});
    EXPECT_FALSE(five < 5);
    EXPECT_TRUE(ten > 9);
    // Not ordered: every relational test is false.
    EXPECT_FALSE(undefined < 1);
    EXPECT_FALSE(undefined >= 1);
    EXPECT_FALSE(undefined == 0);
}

TEST(ValueCompare, OrderAcrossKinds)
{
    RValue structA;
    RValue structB;
    RValue_NewStruct(&structA);
    RValue_NewStruct(&structB);
    RValue array;
    array.ArrayElementForWrite(0);
    GC_PopContext(1);
    struct Case
    {
        const char* what;
        RValue a;
        RValue b;
        double precision;
        int32_t expected;
    };
    const Case cases[] = {
        {"0.1 + 0.2 vs 0.3", Real(0.1 + 0.2), Real(0.3), 1e-8, 0},
        {"1 vs 1.5", Real(1), Real(1.5), 1e-8, -1},
        {"inf vs inf", Real(INFINITY), Real(INFINITY), 1e-8, 0},
        {"NaN vs 5", Real(NAN), Real(5), 1e-8, 1},
        {"bool vs real", gs_constTrue, Real(1), 0, 0},
        {"real vs int32 in single precision", Real(16777217), I32(16777216), 0.5, 0},
        {"real vs int64", Real(16777217), I64(16777216), 0.5, 1},
        {"int64 vs int32", I64(-1), I32(-1), 0, 0},
        {"int32 vs bool", I32(0), gs_constTrue, 0, -1},
        {"string 10 vs 9", Str("10"), Real(9), 1e-8, 1},
        {"9 vs string 10", Real(9), Str("10"), 1e-8, -1},
        {"string abc vs 9", Str("abc"), Real(9), 1e-8, 1},
        {"9 vs string abc", Real(9), Str("abc"), 1e-8, 1},
        {"abc vs abd", Str("abc"), Str("abd"), 0, -1},
        {"string without a record vs empty", NullString(), Str(""), 0, 0},
        {"string without a record vs a", NullString(), Str("a"), 0, 1},
        {"undefined vs 0", RValue(), Real(0), 0, -2},
        {"undefined vs undefined", RValue(), RValue(), 0, 0},
        {"undefined vs string", RValue(), Str("a"), 0, 1},
        {"string vs undefined", Str("a"), RValue(), 0, 1},
        {"struct vs itself", structA, structA, 0, 0},
        {"different structs", structA, structB, 0, structA.ptr < structB.ptr ? 1 : -1},
        {"real vs array", Real(1), array, 0, 1},
        {"array vs undefined", array, RValue(), 0, 1},
        {"array vs itself", array, array, 0, 0},
        {"real vs ptr", Real(1), RValue::MakePtr(nullptr), 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RValue_Compare(&c.a, &c.b, 0, c.precision), c.expected);
    }
    // With errors enabled the failed conversion is reported.
    RValue abc = Str("abc");
    RValue nine = Real(9);
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&abc, &nine, 1, 1e-8); }),
              "unable to convert string \"abc\" to float");
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&array, &nine, 1, 1e-8); }), "Illegal array use");
    RValue unset = RValue::MakeUnset();
    EXPECT_EQ(ErrorOf([&] { RValue_Compare(&unset, &nine, 0, 1e-8); }), "Cannot compare unset variables");
}

// Copies take one reference and releases drop one, exactly; self-assignment changes nothing.
TEST(ValueLifetime, CopiesAndAssignmentsCountReferences)
{
    RValue s = Str("text");
    QFLString* record = s.pString;
    {
        RValue copy(s);
        EXPECT_EQ(record->refCount, 2);
        RValue assigned;
        assigned = s;
        EXPECT_EQ(record->refCount, 3);
        assigned = assigned;
        assigned.AssignStatic(assigned);
        EXPECT_EQ(record->refCount, 3);
        assigned = g_undefinedRV;
        EXPECT_EQ(record->refCount, 2);
        EXPECT_EQ(assigned.kind, VALUE_UNDEFINED);
        RValue raw;
        RValue_CopyConstruct(&raw, &s);
        EXPECT_EQ(record->refCount, 3);
    }
    EXPECT_EQ(record->refCount, 1);

    // A constant string never frees its text; a null text has no constant bit.
    RValue constant;
    RValue_SetConstString(&constant, "literal");
    EXPECT_EQ(constant.pString->length, 7u | QFLSTRING_CONSTANT);
    RValue nullConstant;
    RValue_SetConstString(&nullConstant, nullptr);
    EXPECT_EQ(nullConstant.pString->length, 0u);
    RValue joined = constant + Str("!");
    EXPECT_FALSE(joined.pString->IsConstant());
    EXPECT_EQ(TextOf(joined), "literal!");

    // A static record is copied; its text is shared and, being constant, never freed.
    static char literal[] = "static";
    const QFLString staticRecord = {literal, 1, 6u | QFLSTRING_CONSTANT};
    RValue fromStatic = Str("old");
    RValue_SetStaticString(&fromStatic, &staticRecord);
    EXPECT_EQ(fromStatic.pString->text, literal);
    EXPECT_NE(fromStatic.pString, &staticRecord);
    EXPECT_EQ(TextOf(fromStatic), "static");

    // Arrays count references and take the owner stamp while copy-on-write is on.
    int ownerA = 0;
    Array_SetOwner(&ownerA);
    RValue array;
    ASSERT_NE(array.ArrayElementForWrite(2), nullptr);
    GC_PopContext(1);
    QFLArray* a = array.pArray;
    EXPECT_EQ(a->refCount, 1);
    {
        RValue copy(array);
        EXPECT_EQ(a->refCount, 2);
        EXPECT_EQ(a->owner, &ownerA);
    }
    EXPECT_EQ(a->refCount, 1);
    Array_SetOwner(nullptr);
}

TEST(ValueLifetime, UndefinedOverAnObjectNotesTheDroppedReference)
{
    RValue object;
    QFLObject* o = RValue_NewStruct(&object);
    o->m_generation = 3;
    GC_ClearDroppedMark();
    object = g_undefinedRV;
    EXPECT_EQ(g_GCDroppedMark, 3);

    GC_ClearDroppedMark();
    RValue nullArray;
    nullArray.kind = VALUE_ARRAY;
    nullArray = g_undefinedRV;
    EXPECT_EQ(g_GCDroppedMark, -1);
}

TEST(ValueLifetime, ArgumentBlockCopiesAndPads)
{
    RValue s = Str("arg");
    RValue n = Real(2);
    RValue* passed[] = {&s, &n};
    {
        ArgumentArray args(2, 4, passed);
        ASSERT_EQ(args.Count(), 4);
        EXPECT_EQ(s.pString->refCount, 2);
        EXPECT_TRUE(Same(args[1], Real(2)));
        EXPECT_EQ(args[3].kind, VALUE_UNDEFINED);
        EXPECT_EQ(args.Pointers()[2], &args[2]);
    }
    EXPECT_EQ(s.pString->refCount, 1);
}

// Element reads outside the array raise the bounds message and give null.
TEST(ValueArrays, ElementReadsAreBoundChecked)
{
    RValue array;
    *array.ArrayElementForWrite(2) = Real(7);
    GC_PopContext(1);
    ASSERT_EQ(array.pArray->length, 3);
    EXPECT_TRUE(Same(*array[2], Real(7)));
    EXPECT_TRUE(Same(*array[0], Real(0)));
    struct Case
    {
        int index;
        const char* message;
    } cases[] = {
        {-1, "index out of bounds request -1 maximum size is 3"},
        {3, "index out of bounds request 3 maximum size is 3"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ErrorOf([&] { array[c.index]; }), c.message);
        ErrorQuietScope quiet;
        EXPECT_EQ(array[c.index], nullptr);
    }
    RValue number = Real(1);
    EXPECT_EQ(ErrorOf([&] { number[0]; }), "trying to index variable that is not an array");
    ErrorQuietScope quiet;
    EXPECT_EQ(number[0], &number);
}

// With copy-on-write on, a write through a value whose array another owner shares copies it first.
TEST(ValueArrays, CopyOnWriteSeparatesSharedArrays)
{
    int frameA = 0;
    int frameB = 0;
    Array_SetOwner(&frameA);
    RValue original;
    *original.ArrayElementForWrite(0) = Real(1);
    GC_PopContext(1);

    Array_SetOwner(&frameB);
    RValue shared(original);
    EXPECT_EQ(shared.pArray, original.pArray);
    *shared.ArrayElementForWrite(0) = Real(2);
    GC_PopContext(1);
    EXPECT_NE(shared.pArray, original.pArray);
    EXPECT_TRUE(Same(*original[0], Real(1)));
    EXPECT_TRUE(Same(*shared[0], Real(2)));
    EXPECT_EQ(original.pArray->refCount, 1);

    // The writer's own array is written in place.
    QFLArray* own = shared.pArray;
    *shared.ArrayElementForWrite(1) = Real(3);
    GC_PopContext(1);
    EXPECT_EQ(shared.pArray, own);
    EXPECT_EQ(own->length, 2);

    // Growing a shared array through an element write copies it first: the other owner's array
    // keeps its length.
    RValue grown(original);
    RValue handle;
    EXPECT_TRUE(Array_GetElement(&handle, &grown, nullptr, 4, true, true));
    EXPECT_EQ(handle.kind, VALUE_PTR);
    EXPECT_EQ(grown.pArray->length, 5);
    EXPECT_EQ(original.pArray->length, 1);

    // With copy-on-write off the array is shared and written in place.
    Array_SetCopyOnWrite(false);
    RValue alias(original);
    *alias.ArrayElementForWrite(0) = Real(9);
    GC_PopContext(1);
    EXPECT_TRUE(Same(*original[0], Real(9)));
    Array_SetCopyOnWrite(true);
    Array_SetOwner(nullptr);

    // Reading past the end records the index error and gives real 0.
    RValue out;
    Array_ClearIndexError();
    EXPECT_FALSE(Array_GetElement(&out, &original, nullptr, 1, false, false));
    EXPECT_TRUE(g_ArrayIndexError.pending);
    EXPECT_EQ(g_ArrayIndexError.index, 1);
    EXPECT_EQ(g_ArrayIndexError.bound, 1);
    EXPECT_TRUE(Same(out, Real(0)));
}

TEST(ValueObjects, ToObjectByKind)
{
    RValue object;
    QFLObject* o = RValue_NewStruct(&object);
    EXPECT_EQ(RValue_ToObject(&object), o);
    RValue text = Str("x");
    EXPECT_EQ(RValue_ToObject(&text), nullptr);
    // No instance exists yet: a number names none.
    RValue id = Real(100001);
    EXPECT_EQ(ErrorOf([&] { RValue_ToObject(&id); }),
              "Unable to find any instance for object index '100001' name '(null)'");
    // The kind word is compared whole: flag bits in its top byte make it no object.
    object.kind |= 0x80000000u;
    EXPECT_EQ(RValue_ToObject(&object), nullptr);
    object.kind = VALUE_OBJECT;
}

// A string is one block (its record with the text behind it) whichever way it is made, and an array
// is its holder plus its items: a frame that makes a few of them allocates no more than that.
TEST(ValueLifetime, StringsAndArraysTakeOneBlockEach)
{
    const auto allocations = [](const std::function<void()>& make)
    {
        const int64_t before = MemoryManager::AllocationCount();
        make();
        return MemoryManager::AllocationCount() - before;
    };
    RValue text;
    EXPECT_EQ(allocations([&] { RValue_SetString(&text, "a text of some length, past sixteen bytes"); }), 1);
    EXPECT_EQ(TextOf(text), "a text of some length, past sixteen bytes");
    RValue part;
    EXPECT_EQ(allocations([&] { RValue_SetStringLength(&part, "abcdef", 3); }), 1);
    EXPECT_EQ(TextOf(part), "abc");
    EXPECT_EQ(part.pString->Length(), 3);
    RValue empty;
    EXPECT_EQ(allocations([&] { RValue_SetStringLength(&empty, "", 0); }), 1);
    EXPECT_EQ(TextOf(empty), "");
    RValue filled;
    EXPECT_EQ(allocations([&] { std::memcpy(RValue_SetStringBuffer(&filled, 4), "wxyz", 4); }), 1);
    EXPECT_EQ(TextOf(filled), "wxyz");
    EXPECT_EQ(allocations([&] { RValue_ConcatString(&part, &filled); }), 1);
    EXPECT_EQ(TextOf(part), "abcwxyz");
    EXPECT_FALSE(part.pString->IsConstant());
    {
        // A copy shares the block; the last release frees it (the memory manager aborts on a bad
        // free, and the leak checks of the sanitizer builds see a lost one).
        RValue copy(text);
        EXPECT_EQ(copy.pString, text.pString);
        EXPECT_EQ(text.pString->refCount, 2);
    }
    EXPECT_EQ(text.pString->refCount, 1);
    for (RValue* v : {&text, &part, &empty, &filled})
        v->Clear();
    // Every length of a text's start, across the widths it is copied in, holds exactly its bytes
    // and its terminator.
    const char* source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    for (int64_t length = 0; length <= 40; ++length)
    {
        RValue cut;
        RValue_SetStringLength(&cut, source, length);
        EXPECT_EQ(TextOf(cut), std::string(source, static_cast<size_t>(length))) << length;
        EXPECT_EQ(cut.pString->Length(), length);
        EXPECT_EQ(cut.pString->text[length], '\0') << length;
        cut.Clear();
    }

    // The array record lives in its holder: a two-element array is the holder and the items.
    EXPECT_EQ(allocations(
                  [&]
                  {
                      QFLArray* array = Array_Create();
                      RValue_SetArray(&text, array);
                      Array_Resize(array, 2);
                  }),
              2);
    ASSERT_NE(text.pArray, nullptr);
    EXPECT_EQ(text.pArray->holder->m_array, text.pArray);
    EXPECT_EQ(text.pArray->length, 2);
    text.Clear();
}

// Strings of a batch are strings like any other: each a record of its own, of one reference and a
// copy of its text, the longer ones with records not cut from the batch's blocks. Released in any
// order, before and after the batch ends, and with a copy outliving the rest, they give their
// blocks back once the last of them goes (the live blocks' bytes are as before).
TEST(BatchStrings, EachIsItsOwnStringAndTheBlockGoesWithTheLast)
{
    // The memory manager makes its lasting tables on the first free of the process: before the count.
    MEM_FREE(MEM_ALLOC(16));
    const int64_t trackedBefore = MemoryManager::TotalTracked();
    std::string letters;
    for (int i = 0; i < 1200; ++i)
        letters += static_cast<char>('a' + i % 26);
    constexpr size_t kCount = 1500; // about three blocks
    std::vector<RValue> values(kCount);
    StringBatch batch;
    for (size_t i = 0; i < kCount; ++i)
        RValue_SetBatchString(&values[i], &batch, letters.data() + i % 26,
                              static_cast<int64_t>((i * 7) % 41));
    RValue longer;
    RValue_SetBatchString(&longer, &batch, letters.data(), 1025);
    RValue longest;
    RValue_SetBatchString(&longest, &batch, letters.data(), 1024);
    for (size_t i = 0; i < kCount; ++i)
    {
        const int32_t length = static_cast<int32_t>((i * 7) % 41);
        ASSERT_EQ(values[i].kind, VALUE_STRING);
        ASSERT_EQ(values[i].pString->Length(), length);
        EXPECT_EQ(values[i].pString->refCount, 1);
        EXPECT_EQ(std::string(RValue_StringText(&values[i])),
                  letters.substr(i % 26, static_cast<size_t>(length)));
    }
    EXPECT_EQ(std::string(RValue_StringText(&longer)), letters.substr(0, 1025));
    EXPECT_FALSE(longer.pString->IsConstant());
    EXPECT_EQ(std::string(RValue_StringText(&longest)), letters.substr(0, 1024));

    RValue copy = values[1];
    for (size_t i = 0; i < kCount; i += 2)
        values[i].Clear();
    StringBatch_End(&batch);
    for (size_t i = 1; i < kCount; i += 2)
        values[i].Clear();
    longer.Clear();
    longest.Clear();
    EXPECT_GT(MemoryManager::TotalTracked(), trackedBefore); // the copy's block
    EXPECT_EQ(std::string(RValue_StringText(&copy)), letters.substr(1, 7));
    copy.Clear();
    EXPECT_EQ(MemoryManager::TotalTracked(), trackedBefore);
    StringBatch_End(&batch); // an ended batch holds no block
    EXPECT_EQ(MemoryManager::TotalTracked(), trackedBefore);
}

// The inline cut of a short record makes what RValue_SetBatchString makes: texts of 0 to 16 bytes,
// read 16 bytes at a time, each in a record of its own in the block with its terminator; a longer
// text, or a block's rest too short for the 16 bytes written, is refused with nothing cut, and the
// full call then takes it (across several blocks). The records are checked after all are made, so
// a cut's 16-byte copy running into an earlier record would show.
TEST(BatchStrings, ShortCutsAreRecordsOfTheirOwnAndStopShortOfTheBlocksEnd)
{
    MEM_FREE(MEM_ALLOC(16));
    const int64_t trackedBefore = MemoryManager::TotalTracked();
    std::string letters;
    for (int i = 0; i < 64; ++i)
        letters += static_cast<char>('A' + i % 58);
    constexpr size_t kCount = 2000; // about four blocks
    std::vector<RValue> values(kCount);
    StringBatch batch;
    int32_t refused = 0;
    for (size_t i = 0; i < kCount; ++i)
    {
        const int64_t length = static_cast<int64_t>(i % 18);
        const char* text = letters.data() + i % 32;
        char* const next = batch.next;
        const int32_t made = batch.made;
        QFLString* record = StringBatch_CutShort(&batch, text, length);
        if (record == nullptr)
        {
            ++refused;
            EXPECT_TRUE(length > 16 || batch.end - next < 40) << i;
            EXPECT_EQ(batch.next, next);
            EXPECT_EQ(batch.made, made);
            RValue_SetBatchString(&values[i], &batch, text, length);
            continue;
        }
        EXPECT_EQ(reinterpret_cast<char*>(record), next);
        EXPECT_LE(reinterpret_cast<char*>(record) + 40, batch.end) << i;
        values[i].pString = record;
        values[i].flags = 0;
        values[i].kind = VALUE_STRING;
    }
    EXPECT_GT(refused, static_cast<int32_t>(kCount / 18)); // the 17-byte texts and a few blocks' ends
    for (size_t i = 0; i < kCount; ++i)
    {
        const QFLString* record = values[i].pString;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Length(), static_cast<int32_t>(i % 18));
        EXPECT_EQ(record->refCount, 1);
        EXPECT_TRUE(record->IsConstant());
        EXPECT_EQ(record->text, reinterpret_cast<const char*>(record + 1));
        EXPECT_EQ(std::string(RValue_StringText(&values[i])), letters.substr(i % 32, i % 18)) << i;
    }
    StringBatch_End(&batch);
    for (RValue& value : values)
        value.Clear();
    EXPECT_EQ(MemoryManager::TotalTracked(), trackedBefore);
}

// A kept record is one per text for the run: copies made and dropped, and a count driven to zero
// and below, free nothing, and the text stays readable.
TEST(KeptStrings, OneRecordPerTextThatNoReleaseFrees)
{
    const QFLString* kept = String_KeptRecord("kept text of the value test");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(String_KeptRecord("kept text of the value test"), kept);
    EXPECT_NE(String_KeptRecord("another kept text"), kept);
    EXPECT_EQ(String_KeptRecord(nullptr), nullptr);
    for (int i = 0; i < 1000; ++i)
    {
        RValue value;
        RValue_SetKeptString(&value, kept);
        RValue copy = value;
        EXPECT_EQ(copy.pString, kept);
    }
    auto* record = const_cast<QFLString*>(kept);
    record->refCount = 1;
    QFLString::Release(record);
    QFLString::Release(record);
    RValue after;
    RValue_SetKeptString(&after, kept);
    EXPECT_STREQ(RValue_StringText(&after), "kept text of the value test");
    EXPECT_EQ(after.pString->Length(), 27);
    EXPECT_EQ(String_KeptRecord("kept text of the value test"), kept);
}
