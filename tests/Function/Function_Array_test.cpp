// The array built-ins: element access and mutation, the range rule, deep equality, sorting and
// shuffling, searches, the callback built-ins (also callbacks that change the array they visit),
// de-duplication and the set operations.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ScriptTest.h"

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Function/Function_Array.h"
#include "Function/Function_Math.h"
#include "Function/Function_Misc.h"
#include "Platform/Random.h"

namespace
{
// Renders the elements as text so that a whole array can be compared in one check. Strings get
// quotes, which keeps the number 1 ("1") apart from the string "1" ("\"1\"").
std::vector<std::string> ArrayItems(const RValue& array)
{
    std::vector<std::string> out;
    // The marker item matters because an empty array gives an empty list; without it, a result
    // that is no array would pass wherever an empty array is expected.
    if (array.Kind() != VALUE_ARRAY || array.pArray == nullptr) return {"<not an array>"};
    for (int32_t i = 0; i < array.pArray->length; ++i)
    {
        const RValue& e = array.pArray->items[i];
        out.push_back(e.Kind() == VALUE_STRING ? "\"" + TextOf(e) + "\"" : TextOf(e));
    }
    return out;
}

using Strings = std::vector<std::string>;

// The array the callbacks below change, and what they were called with.
RValue* g_visited = nullptr;
// Raised by Add, Even and Subtract only. SetUp clears it, and a test that checks the count clears
// it again just before the call.
int32_t g_calls = 0;
// Texts in the order of the calls, written by Index, Record and PopVisited. It keeps growing until
// a test clears it.
std::vector<std::string> g_arraySeen;

double Num(const RValue& v)
{
    return RValue_ToReal(&v);
}

// The reducer: args[0] is the running value and args[1] the element. With fewer than two arguments
// it answers 0, but the call still counts.
void Add(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    ++g_calls;
    result->SetReal(argc >= 2 ? Num(args[0]) + Num(args[1]) : 0);
}
// Parity is taken after the cast to an integer, so a fraction is dropped first: 2.9 would count as
// 2 and be even.
void Even(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ++g_calls;
    *result = RValue::MakeBool(static_cast<int64_t>(Num(args[0])) % 2 == 0);
}
void LessThan3(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    *result = RValue::MakeBool(Num(args[0]) < 3);
}
void Double(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(2 * Num(args[0]));
}
// Used as a comparator, a negative result puts args[0] first, so the order is ascending: for 1 and
// 3 it gives -2 and 1 stays in front.
void Subtract(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ++g_calls;
    result->SetReal(Num(args[0]) - Num(args[1]));
}
// Leaves the result untouched. As a comparator it therefore makes array_sort raise "I32 argument
// is undefined", which the tests use to end a sort with an error.
void ArrayNothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}
// Stands in for the element maker of array_create_ext: it gets the position and answers ten times
// that, so three elements become 0, 10, 20.
void Index(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_arraySeen.push_back(TextOf(args[0]));
    result->SetReal(10 * Num(args[0]));
}
// Records (element, index) and answers true.
void Record(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The form is element@index, so the string "7@2" means that the 7 at position 2 was visited.
    g_arraySeen.push_back(TextOf(args[0]) + "@" + TextOf(args[1]));
    *result = RValue::MakeBool(true);
}
// Comparators that change the array being sorted.
void PushWhileSorting(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Each comparison adds twenty elements, so the array's block has to grow while the sort is
    // still running.
    for (int i = 0; i < 20; ++i)
        Call("array_push", {*g_visited, R(100 + i)});
    // The arguments are read after the pushes, so a correct order also shows that the compared
    // values outlived the change to the array.
    result->SetReal(Num(args[0]) - Num(args[1]));
}
// The opposite of the growing comparator: the first comparison already leaves the array with no
// elements, and the sort must still finish from the values it began with.
void EmptyWhileSorting(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Call("array_resize", {*g_visited, R(0)});
    result->SetReal(Num(args[0]) - Num(args[1]));
}
// Sorts another array ascending by Subtract inside each comparison, then compares descending.
RValue* g_inner = nullptr;
// Function index of t_subtract as a plain integer, because the comparator below has no access to
// the fixture's members. SetUp fills it in before a test body runs.
int32_t g_subtractIndex = -1;
void SortOtherWhileSorting(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // This starts a sort with its own comparator while the outer sort is in the middle of a
    // comparison, so both are active at once.
    Call("array_sort", {*g_inner, R(g_subtractIndex)});
    // The operands are swapped against Subtract on purpose. If the outer sort went on with the
    // inner sort's comparator, its result would come out ascending and the test would notice.
    result->SetReal(Num(args[1]) - Num(args[0]));
}
// A callback that pops the visited array.
void PopVisited(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The text is taken before the pop, since the pop may remove the very element being visited.
    g_arraySeen.push_back(TextOf(args[0]));
    Call("array_pop", {*g_visited});
    *result = RValue::MakeBool(true);
}

// Gives each test a function table of its own, with the callbacks above registered in it. The
// built-ins receive a callback as a number, its index in that table.
class Arrays : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The table is emptied before the math and misc built-ins go in, so functions left by an
        // earlier test cannot shift the indices or answer to the same names.
        Code_Function_Free();
        InitMathFunctions();
        InitMiscFunctions();
        m_add = Register("t_add", Add);
        m_even = Register("t_even", Even);
        m_lt3 = Register("t_lt3", LessThan3);
        m_double = Register("t_double", Double);
        m_subtract = Register("t_subtract", Subtract);
        // Register returns the index as a real, so it is cast back here. This must follow the
        // registration of t_subtract.
        g_subtractIndex = static_cast<int32_t>(m_subtract.val);
        m_nothing = Register("t_nothing", ArrayNothing);
        m_index = Register("t_index", Index);
        m_record = Register("t_record", Record);
        m_push = Register("t_push", PushWhileSorting);
        m_empty = Register("t_empty", EmptyWhileSorting);
        m_sortOther = Register("t_sort_other", SortOtherWhileSorting);
        m_pop = Register("t_pop", PopVisited);
        // Several rows rely on this tolerance: 1.000001 equals 1 and a search for 2.000001 finds
        // 2, as both differ by 0.000001, which is below 0.00001.
        Code_SetMathEpsilon(1e-05);
        g_calls = 0;
        g_arraySeen.clear();
    }
    void TearDown() override
    {
        // Both pointers refer to local variables of a test body, which are gone by now. A callback
        // run later must not follow them.
        g_visited = g_inner = nullptr;
        // A raised error leaves a mark behind, which would otherwise reach the next test.
        Error_ClearMarked();
        Code_Function_Free();
        MethodCache_Clear();
        Nursery_Reset();
    }
    static RValue Register(const char* name, BuiltinFunction f)
    {
        Code_Function_Add(name, f, -1);
        // A new function goes to the end of the table, so its index is the count less one: when
        // the table holds 40 functions after the add, the index is 39.
        return R(Code_Function_Count() - 1);
    }
    // Reals that hold function indices. They are valid only until the table is freed;
    // SortingOrders frees it midway and must not use them after that.
    RValue m_add, m_even, m_lt3, m_double, m_subtract, m_nothing, m_index, m_record, m_push, m_empty,
        m_sortOther, m_pop;
};

// Pins how an offset and a length become a start, a count and a step. Fractions are cut off, so
// 1.7 and 2.9 act as 1 and 2. A negative offset counts from the end, and an offset outside the
// array is clamped: of 5 elements, -1 starts at 4, -10 at 0 and 10 at 4. A negative length walks
// backwards.
TEST_F(Arrays, RangeRule)
{
    struct Case
    {
        // The number of elements in the array.
        int32_t n;
        // The offset and the length as a script passes them, before any rounding or clamping.
        double o, l;
        // The count is limited to what lies in the walking direction: offset 2 with length -10 can
        // reach positions 2, 1 and 0 only, so it is 3 with step -1.
        int32_t start, count, step;
    } cases[] = {
        {5, 0, 5, 0, 5, 1},   {5, 10, 1, 4, 1, 1},   {5, -1, 1, 4, 1, 1},  {5, -10, 2, 0, 2, 1},
        {5, 3, -2, 3, 2, -1}, {5, 2, -10, 2, 3, -1}, {5, 1.7, 2.9, 1, 2, 1}, {0, 0, 3, 0, 0, 1},
        {5, 0, 0, 0, 0, 1},   {5, -1, -3, 4, 3, -1},
    };
    for (const Case& c : cases)
    {
        ArrayRange r = Array_RangeOf(c.n, c.o, c.l);
        // Comparing the three numbers as one list prints them together on a failure. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((std::vector<int32_t>{r.start, r.count, r.step}), (std::vector<int32_t>{c.start, c.count, c.step}))
            << c.n << " " << c.o << " " << c.l;
    }
}

TEST_F(Arrays, Mutations)
{
    struct Case
    {
        const char* name;
        RValue array;
        // The arguments that follow the array itself.
        std::vector<RValue> rest;
        Strings expected;
    };
    // This array and the next are both source and destination of array_copy. The expected items
    // match a copy that runs from the last position down: 1,2,3,4 copied from 0 to 1 gives
    // 1,1,2,3, while from 1 to 0 the 4 is written to position 2, then read again for 1 and 0.
    RValue same = Arr({R(1), R(2), R(3), R(4)});
    RValue same2 = Arr({R(1), R(2), R(3), R(4)});
    // Starts empty and must grow to take the two copied items. Source offset 2 with length -2
    // reads 3 and then 2, and they arrive in that order.
    RValue dest = Arr({});
    // Destination index -1 means position 3 of 4, so 5 replaces the last 9 and 6 extends the array
    // to five elements.
    RValue dest2 = Arr({R(9), R(9), R(9), R(9)});
    // Insert and delete use the offset rule of RangeRule with one exception: an insert past the
    // end is not clamped but pads with zeros. Inserting at 10 into three elements gives seven
    // zeros and then the value at position 10. Deleting at 10 does clamp and removes the last
    // element. Deleting at 3 with length -2 removes positions 3 and 2.
    Case cases[] = {
        {"array_insert", Arr({R(1), R(2), R(3)}), {R(-1), Str("x")}, {"1", "2", "\"x\"", "3"}},
        {"array_insert", Arr({R(1), R(2), R(3)}), {R(-10), Str("x")}, {"\"x\"", "1", "2", "3"}},
        {"array_insert",
         Arr({R(1), R(2), R(3)}),
         {R(10), Str("x")},
         {"1", "2", "3", "0", "0", "0", "0", "0", "0", "0", "\"x\""}},
        {"array_insert", Arr({R(1)}), {R(0), R(7), R(8)}, {"7", "8", "1"}},
        {"array_delete", Arr({R(0), R(1), R(2), R(3), R(4)}), {R(1), R(2)}, {"0", "3", "4"}},
        {"array_delete", Arr({R(0), R(1), R(2), R(3), R(4)}), {R(3), R(-2)}, {"0", "1", "4"}},
        {"array_delete", Arr({R(0), R(1), R(2), R(3), R(4)}), {R(10), R(1)}, {"0", "1", "2", "3"}},
        {"array_delete", Arr({R(0), R(1), R(2), R(3), R(4)}), {R(-1), R(1)}, {"0", "1", "2", "3"}},
        {"array_delete", Arr({}), {R(0), R(1)}, {}},
        {"array_copy", same, {R(1), same, R(0), R(3)}, {"1", "1", "2", "3"}},
        {"array_copy", same2, {R(0), same2, R(1), R(3)}, {"4", "4", "4", "4"}},
        {"array_copy", dest, {R(0), Arr({R(1), R(2), R(3)}), R(2), R(-2)}, {"3", "2"}},
        {"array_copy", dest2, {R(-1), Arr({R(5), R(6)}), R(0), R(2)}, {"9", "9", "9", "5", "6"}},
        {"array_push", Arr({R(1)}), {}, {"1"}},
        {"array_push", Arr({R(1)}), {R(2), R(3)}, {"1", "2", "3"}},
        {"array_resize", Arr({R(1), R(2)}), {R(-1)}, {}},
        {"array_resize", Arr({R(1)}), {R(3)}, {"1", "0", "0"}},
        {"array_set", Arr({R(1), R(2), R(3)}), {R(5), R(7)}, {"1", "2", "3", "0", "0", "7"}},
        {"array_set_pre", Arr({R(1), R(2), R(3)}), {R(3), R(7)}, {"1", "2", "3", "7"}},
        {"array_set_2D", Arr({}), {R(4), R(2), Str("v")}, {"0", "0", "0", "0", "[ 0,0,\"v\" ]"}},
    };
    for (Case& c : cases)
    {
        // Copying the value copies the reference and not the elements, so what the built-in does
        // to args[0] is seen through c.array afterwards.
        std::vector<RValue> args{c.array};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        Call(c.name, args);
        // Names repeat in the table, so the first argument after the array is printed to tell the
        // rows apart.
        EXPECT_EQ(ArrayItems(c.array), c.expected) << c.name << " " << TextOf(c.rest.empty() ? R(0) : c.rest[0]);
    }
}

// Values pushed one at a time land in order whatever room the block has: from an empty array,
// through the block's growth, after a resize gave most of it back and after one left it large;
// strings between the reals take their references; an immutable array is refused and unchanged.
TEST_F(Arrays, PushOneAtATime)
{
    RValue a = Arr({});
    Strings expected;
    // The value pushed is the position it should land on, taken from the expected list. Array and
    // list must therefore have the same length whenever a round starts.
    const auto push = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t v = static_cast<int32_t>(expected.size());
            // Makes positions 5, 22, 39 and so on strings, so that growth has to carry counted
            // values along with plain numbers.
            if (v % 17 == 5)
            {
                Call("array_push", {a, Str(("s" + std::to_string(v)).c_str())});
                expected.push_back("\"s" + std::to_string(v) + "\"");
            }
            else
            {
                Call("array_push", {a, R(v)});
                expected.push_back(std::to_string(v));
            }
            // A failed ASSERT leaves only this lambda; the test body goes on and compares the
            // contents anyway.
            ASSERT_EQ(a.pArray->length, static_cast<int32_t>(expected.size()));
            ASSERT_GE(a.pArray->capacity, a.pArray->length);
        }
    };
    push(300);
    EXPECT_EQ(ArrayItems(a), expected);
    Call("array_resize", {a, R(3)});
    // The list is cut in step with the array, so the next round starts at 3 and puts "s5" at
    // position 5 again.
    expected.resize(3);
    push(40);
    EXPECT_EQ(ArrayItems(a), expected);
    // The array has 43 elements here. Growing to 200 adds zeros and cutting to 150 drops 50 of
    // them, so positions 43 to 149 are zeros and the next push lands at 150.
    Call("array_resize", {a, R(200)});
    Call("array_resize", {a, R(150)});
    expected.resize(150, "0");
    push(10);
    EXPECT_EQ(ArrayItems(a), expected);
    // Position 5 holds the "s5" of the second round. A reference kept too many by the push would
    // show up here as a count of 3.
    const RValue text = a.pArray->items[5];
    EXPECT_EQ(text.pString->refCount, 2); // the element's and this copy's

    RValue frozen = Arr({R(1)});
    frozen.pArray->flags |= QFLARRAY_IMMUTABLE;
    EXPECT_EQ(ErrorOfCall("array_push", {frozen, R(2)}), "array_push :: argument 0 cannot be an immutable array");
    frozen.pArray->flags &= ~QFLARRAY_IMMUTABLE;
    EXPECT_EQ(ArrayItems(frozen), (Strings{"1"}));
}

TEST_F(Arrays, PopShiftCreateAndLengths)
{
    RValue a = Arr({Str("a"), R(2), R(3)});
    EXPECT_EQ(TextOf(Call("array_pop", {a})), "3");
    EXPECT_EQ(TextOf(Call("array_shift", {a})), "a");
    EXPECT_EQ(ArrayItems(a), (Strings{"2"}));
    RValue empty = Arr({});
    // Taking from an empty array is no error; both ends answer undefined.
    EXPECT_EQ(Call("array_pop", {empty}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("array_shift", {empty}).kind, VALUE_UNDEFINED);

    EXPECT_EQ(ArrayItems(Call("array_create", {R(3)})), (Strings{"0", "0", "0"}));
    // A negative size is treated as zero, and the fill value then goes unused.
    EXPECT_EQ(ArrayItems(Call("array_create", {R(-2), Str("x")})), (Strings{}));
    RValue b = Arr({R(1)});
    // The fill value is stored as it is: both elements refer to the one array b, so a change made
    // through one would show in the other.
    RValue twice = Call("array_create", {R(2), b});
    EXPECT_EQ(twice.pArray->items[0].pArray, b.pArray);
    EXPECT_EQ(twice.pArray->items[1].pArray, b.pArray);

    // One element is a row of two and the other a plain number, so the outer length and the row
    // length can both be asked for, as well as the length of a row that is none.
    RValue grid = Arr({Arr({R(1), R(2)}), R(5)});
    EXPECT_EQ(Call("array_length", {grid}).val, 2);
    EXPECT_EQ(Call("array_length_1d", {grid}).val, 2);
    EXPECT_EQ(Call("array_length", {Str("abc")}).val, 0);
    EXPECT_EQ(Call("array_length_2d", {grid, R(0)}).val, 2);
    EXPECT_EQ(Call("array_length_2d", {grid, R(1)}).val, 0);
    EXPECT_EQ(Call("array_height_2d", {grid}).val, 2);
    EXPECT_EQ(Call("array_height_2d", {grid, R(1)}).val, 0);
}

// Indices follow no wrap-around here, unlike the offsets of the range rule: -1 is an error.
// Writing past the end is refused by array_set_post, although array_set and array_set_pre accept
// such an index and grow the array.
TEST_F(Arrays, ElementReadsAndWritesReportIndexErrors)
{
    RValue a = Arr({R(1), R(2), R(3)});
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"array_get", {a, R(5)}, "array_get :: Index [5] out of range [3]"},
        {"array_get", {a, R(-1)}, "array_get :: Index [-1] out of range [3]"},
        {"array_get", {R(4), R(0)}, "array_get :: argument 0 is not an array 0(00000000)"},
        {"array_set", {a, R(-1), R(0)}, "array_set :: variable Index [-1] out of range [3]"},
        {"array_set", {R(1), R(0), R(0)}, "array_set :: argument 0 is not an array"},
        {"array_set", {a, R(0)}, "array_set :: takes 3 arguments"},
        {"array_set_post", {a, R(3), R(9)}, "array_set_post :: variable Index [3] out of range [3]"},
        {"array_get_2D", {a, R(0), R(0)}, "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", {a, R(9), R(0)}, "array_get_2D :: first referenced entry is not an array"},
        {"array_equals", {a}, "array_equals :: takes 2 arguments"},
        {"array_equals", {a, R(1)}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {a, R(0), a, R(0)}, "array_copy :: takes 5 arguments"},
        {"array_insert", {a, R(0)}, "array_insert :: takes at least 3 arguments."},
        {"array_delete", {a, R(0)}, "array_delete :: takes 3 arguments."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.message) << c.name;
    // The refused calls, the writes among them, must have left the array as it was.
    EXPECT_EQ(ArrayItems(a), (Strings{"1", "2", "3"}));

    // Inside a try the read gives the number 0.
    {
        ErrorQuietScope quiet;
        RValue r = Call("array_get", {a, R(5)});
        EXPECT_EQ(r.kind, VALUE_REAL);
        EXPECT_EQ(r.val, 0);
        // Under the quiet scope the error is only marked, so the mark is the one sign that the 0
        // is not a real element.
        EXPECT_TRUE(Error_IsMarked());
    }
    // The mark outlives the scope and has to be cleared by hand before further calls.
    Error_ClearMarked();

    // The pointer form: a for-write read makes the number element a row and hands out its slot.
    RValue row = Call("array_get", {a, R(1), gs_constTrue});
    ASSERT_EQ(row.kind, VALUE_PTR);
    // The write goes through the pointer into element 1 of the original array. Index 2 of the
    // fresh row pads positions 0 and 1 with zeros.
    Call("array_set", {row, R(2), Str("w")});
    EXPECT_EQ(ArrayItems(a), (Strings{"1", "[ 0,0,\"w\" ]", "3"}));
    EXPECT_EQ(TextOf(Call("array_get_2D", {a, R(1), R(2)})), "w");
    // The post form hands back the value that was replaced, here "w", while the pre form below
    // returns the value just written.
    RValue old = Call("array_set_2D_post", {a, R(1), R(2), R(8)});
    EXPECT_EQ(TextOf(old), "w");
    EXPECT_EQ(Call("array_set_2D_pre", {a, R(1), R(0), R(6)}).val, 6);
    EXPECT_EQ(ArrayItems(a), (Strings{"1", "[ 6,0,8 ]", "3"}));
}

TEST_F(Arrays, EveryMutatingBuiltInRefusesAnImmutableArray)
{
    RValue a = Arr({R(3), R(1), R(2)});
    // The flag sits on the array and not on the value, so the copies of a in the table below are
    // immutable as well.
    a.pArray->flags |= QFLARRAY_IMMUTABLE;
    // The indices and arguments are valid ones, so immutability is the only ground for a refusal.
    const std::vector<std::pair<const char*, std::vector<RValue>>> calls = {
        {"array_set", {a, R(0), R(9)}},           {"array_set_pre", {a, R(0), R(9)}},
        {"array_set_post", {a, R(0), R(9)}},      {"array_set_2D", {a, R(0), R(0), R(9)}},
        {"array_copy", {a, R(0), a, R(1), R(1)}}, {"array_resize", {a, R(0)}},
        {"array_push", {a, R(9)}},                {"array_pop", {a}},
        {"array_shift", {a}},                     {"array_insert", {a, R(0), R(9)}},
        {"array_delete", {a, R(0), R(1)}},        {"array_sort", {a, gs_constTrue}},
        {"array_shuffle_ext", {a}},               {"array_filter_ext", {a, m_even}},
        {"array_map_ext", {a, m_double}},         {"array_unique_ext", {a}},
        {"array_reverse_ext", {a}},
    };
    for (const auto& [name, args] : calls)
    {
        std::string error = ErrorOfCall(name, args);
        EXPECT_TRUE(error == std::string(name) + " :: argument 0 cannot be an immutable array" ||
                    error == "Unable to write to immutable array")
            << name << ": " << error;
    }
    EXPECT_EQ(ArrayItems(a), (Strings{"3", "1", "2"}));
}

TEST_F(Arrays, DeepEquality)
{
    // The 0 at position 1 is a placeholder. An array cannot be named in its own initialiser, so
    // the reference to itself is stored by the next call.
    RValue selfish = Arr({R(1), R(0)});
    Array_SetElement(&selfish, &selfish, nullptr, 1);
    // A second cycle of the same shape but a separate array. Comparing the two cannot end early on
    // identity, and a plain recursive comparison would never finish.
    RValue selfish2 = Arr({R(1), R(0)});
    Array_SetElement(&selfish2, &selfish2, nullptr, 1);
    struct Case
    {
        RValue a, b;
        bool equal;
    } cases[] = {
        {Arr({R(1), Arr({R(2)})}), Arr({R(1), Arr({R(2)})}), true},
        {Arr({R(1)}), Arr({Str("1")}), true},
        {Arr({R(1), R(2)}), Arr({R(1), R(2), R(3)}), false},
        {Arr({Arr({R(1)})}), Arr({Arr({R(1), R(2)})}), false},
        {Arr({R(1.000001)}), Arr({R(1)}), true},
        {selfish, selfish, true},
        {selfish, selfish2, true},
    };
    // Elements are compared as values: 1 equals the string "1", and nested arrays are compared by
    // content and length.
    for (const Case& c : cases)
        EXPECT_EQ(Call("array_equals", {c.a, c.b}).val, c.equal ? 1.0 : 0.0) << TextOf(c.b);
    // Cut the cycles, so that the arrays can go.
    RValue zero = R(0);
    Array_SetElement(&selfish, &zero, nullptr, 1);
    Array_SetElement(&selfish2, &zero, nullptr, 1);
}

TEST_F(Arrays, Algorithms)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        Strings expected; // the result's items, or its text as one item when it is no array
        // How often the callback must have run; -1 leaves it unchecked. Without an initial value
        // array_reduce starts from the first element, so three elements need two calls. With the
        // initial value 10 they need three, giving 16.
        int32_t calls = -1;
    };
    // The forms ending in _ext that work in place return the number of elements handled, not an
    // array. De-duplication also looks at the type, so 1, "1" and the 64-bit integer 1 remain
    // distinct, although array_contains finds 1 when asked for "1". With offset 2 and length -2
    // array_reverse reads 3 then 2 and returns them reversed as 2, 3.
    const Case cases[] = {
        {"array_get_index", {Arr({R(1), R(2), R(3)}), R(2.000001)}, {"1"}},
        {"array_get_index", {Arr({R(1), R(2), R(3)}), R(4)}, {"-1"}},
        {"array_contains", {Arr({R(1)}), Str("1")}, {"1"}},
        {"array_contains_ext", {Arr({R(1), R(1)}), Arr({R(1), R(2)}), gs_constTrue}, {"1"}},
        {"array_contains_ext", {Arr({R(1), R(2), R(2)}), Arr({R(1), R(2)}), gs_constTrue}, {"0"}},
        {"array_contains_ext", {Arr({R(5)}), Arr({})}, {"1"}},
        {"array_contains_ext", {Arr({}), Arr({R(1)})}, {"0"}},
        {"array_find_index", {Arr({R(5), R(6), R(7)}), m_even}, {"1"}},
        {"array_find_index", {Arr({R(5), R(6), R(7)}), m_even, R(-1), R(-3)}, {"1"}},
        {"array_any", {Arr({}), m_even}, {"0"}},
        {"array_all", {Arr({}), m_even}, {"1"}},
        {"array_reduce", {Arr({R(1), R(2), R(3)}), m_add}, {"6"}, 2},
        {"array_reduce", {Arr({R(1), R(2), R(3)}), m_add, R(10)}, {"16"}, 3},
        {"array_reduce", {Arr({}), m_add, R(5)}, {"5"}, 0},
        {"array_reduce", {Arr({R(4)}), m_add}, {"4"}, 0},
        {"array_filter", {Arr({R(1), R(2), R(3), R(4)}), m_even}, {"2", "4"}},
        {"array_filter_ext", {Arr({R(1), R(2), R(3), R(4)}), m_even}, {"2"}},
        {"array_map", {Arr({R(1), R(2)}), m_double}, {"2", "4"}},
        {"array_map", {Arr({R(1), R(2)}), m_double, R(1), R(-2)}, {"4", "2"}},
        {"array_map_ext", {Arr({R(1), R(2)}), m_double}, {"2"}},
        {"array_copy_while", {Arr({R(1), R(2), R(5), R(2)}), m_lt3}, {"1", "2"}},
        {"array_create_ext", {R(3), m_index}, {"0", "10", "20"}},
        {"array_create_ext", {R(0), m_index}, {}},
        {"array_unique", {Arr({R(1), Str("1"), R(1), R(2)})}, {"1", "\"1\"", "2"}},
        {"array_unique", {Arr({R(1), RValue::MakeInt64(1)})}, {"1", "1"}},
        {"array_unique_ext", {Arr({R(1), R(1), R(2), R(2)})}, {"2"}},
        {"array_union", {Arr({R(1), R(2)}), Arr({R(2), R(3)})}, {"1", "2", "3"}},
        {"array_intersection", {Arr({R(1), R(2), R(2), R(3)}), Arr({R(2), R(3), R(4)}), Arr({R(3), R(2)})}, {"2", "3"}},
        {"array_intersection", {Arr({R(1)}), Arr({})}, {}},
        {"array_concat", {Arr({R(1)}), Arr({}), Arr({R(2), R(3)})}, {"1", "2", "3"}},
        {"array_reverse", {Arr({R(1), R(2), R(3), R(4)})}, {"4", "3", "2", "1"}},
        {"array_reverse", {Arr({R(1), R(2), R(3), R(4)}), R(2), R(-2)}, {"2", "3"}},
        {"array_reverse_ext", {Arr({R(1), R(2), R(3), R(4)}), R(1), R(2)}, {"2"}},
        {"array_first", {Arr({R(7), R(8)})}, {"7"}},
        {"array_last", {Arr({R(7), R(8)})}, {"8"}},
        {"array_first", {Arr({})}, {"undefined"}},
    };
    for (const Case& c : cases)
    {
        // Both records are shared by the rows, so they are reset before each call.
        g_calls = 0;
        g_arraySeen.clear();
        RValue r = Call(c.name, c.args);
        Strings got = r.Kind() == VALUE_ARRAY ? ArrayItems(r) : Strings{TextOf(r)};
        EXPECT_EQ(got, c.expected) << c.name;
        if (c.calls >= 0)
        {
            EXPECT_EQ(g_calls, c.calls) << c.name;
        }
    }

    // The in-place forms leave the rest of the range as it was.
    RValue a = Arr({R(1), R(2), R(3), R(4)});
    // The kept values 2 and 4 move to the front and the length stays 4, so positions 2 and 3 still
    // hold the old 3 and 4.
    Call("array_filter_ext", {a, m_even});
    EXPECT_EQ(ArrayItems(a), (Strings{"2", "4", "3", "4"}));
    RValue u = Arr({R(1), R(1), R(2), R(2)});
    // The distinct values 1 and 2 are written to positions 0 and 1, and the old 2, 2 stay behind
    // them.
    Call("array_unique_ext", {u});
    EXPECT_EQ(ArrayItems(u), (Strings{"1", "2", "2", "2"}));
    RValue v = Arr({R(1), R(2), R(3), R(4)});
    Call("array_reverse_ext", {v, R(1), R(2)});
    EXPECT_EQ(ArrayItems(v), (Strings{"1", "3", "2", "4"}));

    // The reduce of an offset -1, length -3 range starts at the last element.
    g_arraySeen.clear();
    // The index handed to the callback is the position in the array, not a count of visits, so it
    // runs 2, 1, 0.
    Call("array_foreach", {Arr({R(5), R(6), R(7)}), m_record, R(-1), R(-3)});
    EXPECT_EQ(g_arraySeen, (Strings{"7@2", "6@1", "5@0"}));

    // The sort row needs two elements, because with fewer there would be nothing to compare and
    // the callback would not be called.
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    } errors[] = {
        {"array_reduce", {Arr({}), m_add}, "array_reduce :: called with both empty array and no initial value"},
        {"array_map", {Arr({})}, "array_map : requires at least 2 arguments"},
        {"array_concat", {Arr({})}, "array_concat :: needs at least 2 arguments to operate on"},
        {"array_union", {Arr({})}, "array_union :: needs at least 2 arguments to operate on"},
        {"array_intersection", {Arr({})}, "array_intersection :: needs at least 2 arguments to operate on"},
        {"array_filter", {Arr({}), Str("f")}, "array_filter :: argument 1 is neither a method or a function"},
        {"array_sort", {Arr({R(2), R(1)}), m_nothing}, "I32 argument is undefined"},
        {"array_concat", {Arr({}), R(1)}, "array_concat :: argument 1 is not an array"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ErrorOfCall(e.name, e.args), e.message) << e.name;
    {
        ErrorQuietScope quiet;
        // When the error is quiet, the call returns undefined instead of an array.
        EXPECT_EQ(Call("array_concat", {Arr({})}).kind, VALUE_UNDEFINED);
    }
    Error_ClearMarked();
}

TEST_F(Arrays, SortingOrders)
{
    // Numbers and strings have a fixed order between them: ascending puts the numbers first,
    // descending reverses the whole sequence.
    RValue mixed = Arr({R(3), Str("b"), R(1), Str("a")});
    Call("array_sort", {mixed, gs_constTrue});
    EXPECT_EQ(ArrayItems(mixed), (Strings{"1", "3", "\"a\"", "\"b\""}));
    Call("array_sort", {mixed, gs_constFalse});
    EXPECT_EQ(ArrayItems(mixed), (Strings{"\"b\"", "\"a\"", "3", "1"}));

    // NaN compares false with any number, so a plain less-than would give no consistent order. The
    // test pins its place at the end when ascending.
    const double nan = std::nan("");
    RValue reals = Arr({R(2), R(nan), R(-1), R(0.5)});
    Call("array_sort", {reals, gs_constTrue});
    EXPECT_EQ(ArrayItems(reals), (Strings{"-1", "0.50", "2", "NaN"}));

    // A number 1 is a function index, not an order: here the comparator registered at index 1.
    Code_Function_Free();
    // The table is rebuilt so that the position of each function is known: t_nothing takes index 0
    // and t_subtract index 1. The built-ins are added afterwards because they would otherwise take
    // these places.
    MethodCache_Clear();
    Code_Function_Add("t_nothing", ArrayNothing, 2);
    Code_Function_Add("t_subtract", Subtract, 2);
    InitMathFunctions();
    RValue numbers = Arr({R(3), R(1), R(2)});
    g_calls = 0;
    Call("array_sort", {numbers, R(1)});
    // The sorted result alone proves nothing, since an ascending sort gives the same one. Only the
    // count shows that the comparator ran.
    EXPECT_GT(g_calls, 0);
    EXPECT_EQ(ArrayItems(numbers), (Strings{"1", "2", "3"}));
}

TEST_F(Arrays, SortWithAComparator)
{
    RValue a = Arr({R(5), R(3), R(9), R(1)});
    Call("array_sort", {a, m_subtract});
    EXPECT_EQ(ArrayItems(a), (Strings{"1", "3", "5", "9"}));
    // An entry left on the stack after a finished sort would still be there for the next one.
    EXPECT_TRUE(g_ArraySortStack.empty());

    // A comparator that sorts another array inside each comparison.
    RValue inner = Arr({R(2), R(1)});
    // Must be set before the sort, as the comparator reads through it on its first call.
    g_inner = &inner;
    RValue outer = Arr({R(1), R(3), R(2)});
    Call("array_sort", {outer, m_sortOther});
    EXPECT_EQ(ArrayItems(outer), (Strings{"3", "2", "1"}));
    EXPECT_EQ(ArrayItems(inner), (Strings{"1", "2"}));
    EXPECT_TRUE(g_ArraySortStack.empty());

    // A comparator that raises leaves the stack as it was.
    EXPECT_NE(ErrorOfCall("array_sort", {a, m_nothing}), "");
    // The error leaves the sort midway, so its entry has to be removed on that path too.
    EXPECT_TRUE(g_ArraySortStack.empty());
}

TEST_F(Arrays, CallbacksThatChangeTheArrayStayInBounds)
{
    // Sort comparators that grow or empty the array being sorted.
    RValue grown = Arr({R(4), R(2), R(3), R(1), R(5), R(0), R(7), R(6)});
    g_visited = &grown;
    Call("array_sort", {grown, m_push});
    // An ASSERT, because the next check takes eight items from the start and would run past the
    // end of a shorter list.
    ASSERT_GE(grown.pArray->length, 8);
    const Strings items = ArrayItems(grown);
    // Only the first eight are compared. The values from 100 up that follow depend on how many
    // comparisons the sort made.
    EXPECT_EQ(Strings(items.begin(), items.begin() + 8), (Strings{"0", "1", "2", "3", "4", "5", "6", "7"}));
    RValue emptied = Arr({R(4), R(2), R(3), R(1), R(5), R(0), R(7), R(6)});
    g_visited = &emptied;
    Call("array_sort", {emptied, m_empty});
    // The comparator emptied the array, yet all eight values are back: the sort writes its result
    // into the array and restores the length.
    EXPECT_EQ(ArrayItems(emptied), (Strings{"0", "1", "2", "3", "4", "5", "6", "7"}));

    // Visits that pop: the positions past the new end are passed over.
    for (const char* name : {"array_foreach", "array_filter", "array_map", "array_filter_ext", "array_map_ext",
                             "array_find_index", "array_any", "array_copy_while", "array_reduce"})
    {
        // Strings rather than numbers, so that a popped element gives up a reference while it is
        // being visited.
        RValue a = Arr({Str("a"), Str("b"), Str("c"), Str("d")});
        g_visited = &a;
        g_arraySeen.clear();
        Call(name, {a, m_pop});
        // Only upper bounds are checked, as the number of visits differs between the built-ins.
        // What matters is that no call visits more than the four positions present at the start.
        EXPECT_LE(g_arraySeen.size(), 4u) << name;
        EXPECT_LE(a.pArray->length, 4) << name;
    }
}

TEST_F(Arrays, ShuffleRepeatsUnderOneSeed)
{
    RValue a = Arr({R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7)});
    Random_SetSeed(42);
    RValue first = Call("array_shuffle", {a});
    // The first shuffle used up random numbers, so the seed has to be set again to repeat the
    // sequence.
    Random_SetSeed(42);
    RValue second = Call("array_shuffle", {a});
    EXPECT_EQ(ArrayItems(first), ArrayItems(second));
    EXPECT_EQ(ArrayItems(a), (Strings{"0", "1", "2", "3", "4", "5", "6", "7"}));
    Strings sorted = ArrayItems(first);
    // Sorting the items as text gives numeric order here because they are single digits. The
    // comparison then shows that nothing was lost or doubled.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ArrayItems(a));

    // Offset 2, length -2: the two elements ending at index 2.
    RValue b = Arr({R(0), R(1), R(2), R(3)});
    // Several seeds, so that a wrong range is not hidden by one lucky order.
    for (int seed = 0; seed < 8; ++seed)
    {
        Random_SetSeed(seed);
        Strings part = ArrayItems(Call("array_shuffle", {b, R(2), R(-2)}));
        std::sort(part.begin(), part.end());
        EXPECT_EQ(part, (Strings{"1", "2"}));
        RValue c = Arr({R(0), R(1), R(2), R(3)});
        Random_SetSeed(seed);
        Call("array_shuffle_ext", {c, R(2), R(-2)});
        Strings inPlace = ArrayItems(c);
        // Only the two ends are checked. Positions 1 and 2 are the range being shuffled, so their
        // order depends on the seed.
        EXPECT_EQ(inPlace.front(), "0");
        EXPECT_EQ(inPlace.back(), "3");
    }
}

TEST_F(Arrays, DirectCallForms)
{
    RValue a = Arr({R(1), R(2)});
    RValue r;
    // This form takes a native integer index and writes into r, without an argument list.
    QFL_array_get(&r, &a, 1, false);
    EXPECT_EQ(r.val, 2);
    // Writing at 3 into two elements grows the array to four and fills position 2 with 0. The
    // later messages therefore name the length 4.
    QFL_array_set(&a, 3, &r);
    EXPECT_EQ(ArrayItems(a), (Strings{"1", "2", "0", "2"}));
    RValue notArray = R(1);
    // Reading from something that is no array gives undefined here, where the built-in array_get
    // raises an error.
    QFL_array_get(&r, &notArray, 0, false);
    EXPECT_EQ(r.kind, VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOf([&] { QFL_array_get(&r, &a, 9, false); }), "array_get :: Index [9] out of range [4]");
    EXPECT_EQ(ErrorOf([&] { QFL_array_set(&notArray, 0, &r); }), "array_set :: argument 0 is not an array");
    EXPECT_EQ(ErrorOf([&] { QFL_array_set(&a, -1, &r); }), "array_set :: variable Index [-1] out of range [4]");
}
} // namespace
