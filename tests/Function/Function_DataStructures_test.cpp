// The "DS.." family: tables and references, argument errors, the list, map, stack, queue, priority
// and grid built-ins, the release-mode switch of the grid accessors, the direct-call forms, the
// event-map helpers and the registration.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_CompiledValues.h"
#include "ObjectCleanup.h"
#include "SaveArea.h"
#include "ScriptTest.h"

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Function/Function_Data_Structures.h"
#include "Motion/Motion_Grid.h"
#include "Quillfire.h"
#include "Run/Run_Event.h"
#include "Support/DS_Compare.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_CSV.h"
#include "host/Log.h"
#include "EngineReset.h"

namespace
{
// The slot index sits in the low 32 bits of a reference's payload, so the narrowing cast alone
// extracts it. This holds for values of kind VALUE_REF only: on a real the same cast would return
// the low half of the double's bits, which is why plain numbers in the tests are built from
// IndexOf and not passed to it.
int32_t IndexOf(const RValue& reference)
{
    return static_cast<int32_t>(reference.v64);
}

// The high 32 bits of the payload hold the structure type (DS_TYPE_LIST, DS_TYPE_GRID and so on),
// above the index that IndexOf takes. The payload is made unsigned before the shift so that no
// sign bit is drawn in from the top.
int32_t TypeOf(const RValue& reference)
{
    return static_cast<int32_t>(static_cast<uint64_t>(reference.v64) >> 32);
}

// Reads the function table at the moment of the call, so two results for one name differ exactly
// when the accessor registered under it was exchanged in between. The Grids case relies on this to
// see the release switch swap the grid accessors and put the same ones back.
BuiltinFunction EntryOf(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    BuiltinFunction implementation = nullptr;
    Code_Function_GetEntry(id, nullptr, &implementation, nullptr);
    return implementation;
}

// Builds a script array holding the values in their order, element i at index i. The vector is
// taken by value because Array_SetElement is handed the address of each element, so the caller's
// values stay out of it.
RValue ArrayOf(std::vector<RValue> values)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (size_t i = 0; i < values.size(); ++i)
        Array_SetElement(&array, &values[i], nullptr, static_cast<int32_t>(i));
    return array;
}

// The console output holds the whole text (its lines each end in '\n').
bool Logged(const host::LogCollector& log, const std::string& text)
{
    // This is a plain substring search over the collected text, so a sought text that ends in '\n'
    // also proves that the message ends there, while one without it may match only the start of a
    // longer message.
    return log.Text().find(text) != std::string::npos;
}

// What a built-in call ends with: its result (every bit of the kind, and the text), the error it
// raised and what it wrote on the console.
struct BuiltinOutcome
{
    std::string result, error, console;
};

// Built-in `name` called with `args` into a result set to `preset` first: through KQCallBuiltin
// (`pointers`: the pointer form, where the built-in has one) or Code_Function_Call (the accessor in
// the table).
BuiltinOutcome CallBuiltinOneWay(const char* name, std::vector<RValue> args, const RValue& preset, bool pointers)
{
    // The arguments and the preset arrive as copies, so a built-in that alters its arguments or
    // its result slot cannot influence the second call of a pair. Callers run the same case once
    // with each value of `pointers` and compare the two outcomes.
    int32_t id = -1;
    Code_Function_Find(name, &id);
    // The pointers lead into `args`, so that vector must not grow or shrink between this loop and
    // the call; an insertion could move the elements and leave the pointers dangling.
    std::vector<RValue*> pointerArgs;
    for (RValue& a : args)
        pointerArgs.push_back(&a);
    RValue result = preset;
    const int32_t argc = static_cast<int32_t>(args.size());
    // Collecting starts after the name lookup and the copying of the preset, so that the console
    // text belongs to the one call made below.
    host::LogCollector log;
    BuiltinOutcome out;
    out.error = ErrorOf(
        [&]
        {
            if (pointers)
                KQCallBuiltin(nullptr, nullptr, &result, argc, id, pointerArgs.data());
            else
                Code_Function_Call(id, &result, nullptr, nullptr, argc, args.data());
        });
    // The raw `kind` field is written out, not Kind(), so a mark left in the kind's top byte makes
    // two outcomes differ even where the values read the same. A real 2 becomes the number of
    // VALUE_REAL, a space and "2".
    out.result = std::to_string(result.kind) + " " + TextOf(result);
    out.console = log.Text();
    return out;
}

// Each case starts from empty structure tables and a freshly filled function table. EngineReset is
// a member, so it is constructed before SetUp runs and destroyed after TearDown; the Registration
// case depends on that order, since it expects the entries of InitDSFunctions to begin at id 0 and
// to be the whole table.
class DataStructures : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitDSFunctions();
        DS_DestroyAll();
    }
    void TearDown() override
    {
        // The cases change settings that outlive them in the process: the unchecked grid
        // accessors, the comparison precision and the structure tables. All are put back here and
        // not at the end of a case, because an ASSERT that fails leaves the case early and would
        // skip its own last lines.
        Quillfire_SetFastVertexFunctions(false);
        DS_DestroyAll();
        MPGrid_FreeAll();
        DS_SetPrecision(1e-08);
        Nursery_Reset();
    }
    EngineReset m_reset;
};

// No table has an occupied slot after the reset; slots handed out by earlier cases of the process
// stay handed out, free.
TEST_F(DataStructures, TablesReferencesAndExists)
{
    using Stats = int32_t (*)(int32_t*, int32_t*);
    for (Stats stats : {DS_StackStats, DS_QueueStats, DS_PriorityStats, DS_GridStats})
    {
        // The outputs start at values that no correct answer can be, so a stats function that
        // forgot to write one of them would fail: 7 is not -1, and -7 is not a count of zero or
        // more.
        int32_t highest = 7;
        int32_t count = -7;
        EXPECT_EQ(stats(&highest, &count), 0);
        EXPECT_EQ(highest, -1);
        EXPECT_GE(count, 0);
    }

    // Indices are handed out from the lowest free slot. The first two lists get 0 and 1; after
    // list 0 is destroyed the next one gets 0 again although 1 is still taken. Many later cases
    // lean on this to know which index a new structure has.
    const RValue first = Call("ds_list_create");
    EXPECT_EQ(first.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(TypeOf(first), DS_TYPE_LIST);
    EXPECT_EQ(IndexOf(first), 0);
    EXPECT_EQ(IndexOf(Call("ds_list_create")), 1);
    Call("ds_list_destroy", {first});
    EXPECT_EQ(IndexOf(Call("ds_list_create")), 0);

    // Seventeen stacks take slots 0 to 16, one more than sixteen slots can hold, and the table
    // then reports a capacity of 32. Each stack holds its own number, so finding 3 on top of stack
    // 3 afterwards shows that the contents stayed with their slots while the table filled.
    std::vector<RValue> stacks;
    for (int i = 0; i < 17; ++i)
    {
        stacks.push_back(Call("ds_stack_create"));
        Call("ds_stack_push", {stacks.back(), R(i)});
    }
    EXPECT_EQ(IndexOf(stacks[16]), 16);
    EXPECT_EQ(g_DsStackTable.capacity, 32);
    EXPECT_EQ(Call("ds_stack_top", {stacks[3]}).val, 3);
    int32_t highest = 0;
    int32_t count = 0;
    EXPECT_EQ(DS_StackStats(&highest, &count), 17);
    EXPECT_EQ(highest, 16);

    const RValue map = Call("ds_map_create");
    ASSERT_EQ(IndexOf(map), 0);
    struct Case
    {
        RValue structure;
        double code;
        bool exists;
    };
    // A reference must agree with the type code: map 0 exists as code 1 and not as code 2, even
    // though a list 0 exists. A plain number carries no type, so the code alone picks the table: 0
    // with code 2 finds list 0, and 5 finds nothing because just two lists are alive. Code 9 names
    // no table and gives false for both.
    const Case cases[] = {
        {map, 1, true}, {map, 2, false}, {R(0), 2, true}, {R(0), 9, false}, {map, 9, false}, {R(5), 2, false},
    };
    for (const Case& c : cases)
    {
        const RValue exists = Call("ds_exists", {c.structure, R(c.code)});
        EXPECT_EQ(exists.kind, static_cast<uint32_t>(VALUE_BOOL));
        EXPECT_EQ(exists.val != 0, c.exists) << TextOf(c.structure) << " code " << c.code;
    }

    // A negative precision is stored as its magnitude, here -0.5 as 0.5. The setting is global,
    // which is why TearDown writes the usual value back.
    Call("ds_set_precision", {R(-0.5)});
    EXPECT_EQ(g_DSPrecision, 0.5);
}

TEST_F(DataStructures, ArgumentErrors)
{
    const RValue map = Call("ds_map_create");
    // The map has index 0, and this call makes a list 0 as well. With both alive, ds_list_size on
    // the map cannot fail for want of a slot, so the error must come from comparing the
    // reference's type.
    Call("ds_list_create");
    EXPECT_EQ(ErrorOfCall("ds_list_size", {map}), "ds_list_size argument 1 incorrect type (ds_map) expecting a ds_list");

    const RValue stack = Call("ds_stack_create");
    const RValue queue = Call("ds_queue_create");
    EXPECT_EQ(ErrorOfCall("ds_stack_push", {queue, R(1)}),
              "ds_stack_push argument 1 incorrect type (ds_queue) expecting a ds_stack");
    // The number after "max is" is the table's count, not the number of living stacks, so the
    // expected text is built from the table. It may be larger than this case alone would explain,
    // because slots from earlier cases stay counted.
    Call("ds_stack_destroy", {stack});
    EXPECT_EQ(ErrorOfCall("ds_stack_destroy", {stack}),
              "ds_stack_destroy argument 1 invalid reference to (ds_stack) - requested 0 max is " +
                  std::to_string(g_DsStackTable.count));

    const RValue list = Call("ds_list_create");
    Call("ds_list_destroy", {list});
    Call("ds_map_destroy", {map});
    // Destroying a list or a map a second time passes without an error, unlike the stack above.
    // The tolerance belongs to the destroy call only: reading the size of the same dead map still
    // raises the invalid reference error.
    EXPECT_EQ(ErrorOfCall("ds_list_destroy", {list}), "");
    EXPECT_EQ(ErrorOfCall("ds_map_destroy", {map}), "");
    EXPECT_EQ(ErrorOfCall("ds_map_size", {map}),
              "ds_map_size argument 1 invalid reference to (ds_map) - requested 0 max is " +
                  std::to_string(g_DsMapTable.count));
}

TEST_F(DataStructures, Lists)
{
    const RValue list = Call("ds_list_create");
    {
        // ds_list_set answers a negative index with a console line and carries on, leaving the
        // list empty, while ds_list_set_pre raises an error for the same index. The inner scope
        // ends the collecting before the raising form is tried.
        host::LogCollector log;
        Call("ds_list_set", {list, R(-1), R(4)});
        EXPECT_TRUE(Logged(log, "LIST " + std::to_string(IndexOf(list)) + " index is negative (-1)\n"));
    }
    EXPECT_EQ(Call("ds_list_size", {list}).val, 0);
    EXPECT_EQ(ErrorOfCall("ds_list_set_pre", {list, R(-1), R(4)}), "DS_LIST index is negative (-1)\n");

    Call("ds_list_add", {list, R(10), R(11), Str("twelve")});
    EXPECT_EQ(Call("ds_list_size", {list}).val, 3);
    // The post form returns the element it replaced (11) and the pre form returns the value just
    // stored (20), as with post- and pre-increment in a script. Position 3 is one past the last of
    // three elements and reads as undefined.
    EXPECT_EQ(Call("ds_list_set_post", {list, R(1), R(21)}).val, 11);
    EXPECT_EQ(Call("ds_list_set_pre", {list, R(0), R(20)}).val, 20);
    EXPECT_EQ(Call("ds_list_find_value", {list, R(1)}).val, 21);
    EXPECT_EQ(Call("ds_list_find_value", {list, R(3)}).Kind(), VALUE_UNDEFINED);

    // Marking returns the element's value, and the mark is then seen by ds_list_is_map alone:
    // ds_list_find_value hands back a kind equal to plain VALUE_REAL, which shows that the mark is
    // stripped on reading. Marking position 7 of a three-element list returns -1.
    const RValue marked = Call("ds_list_mark_as_map", {list, R(0)});
    EXPECT_EQ(marked.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(marked.val, 20);
    EXPECT_NE(Call("ds_list_is_map", {list, R(0)}).val, 0);
    EXPECT_EQ(Call("ds_list_is_list", {list, R(0)}).val, 0);
    EXPECT_EQ(Call("ds_list_find_value", {list, R(0)}).kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(Call("ds_list_mark_as_list", {list, R(7)}).val, -1);
    // The mark names map 20, which does not exist: destroying the list skips it.
    Call("ds_list_destroy", {list});
}

// Compiled code's list size and clear read a list reference or an index in place: for every value
// they give the size, the cleared list and the error that the built-ins give.
TEST_F(DataStructures, CompiledListSizeAndClearDoWhatTheBuiltInsDo)
{
    // The records pair a built-in's name with its id, -1 until the lookup fills it in. The lookups
    // are asserted, so the case stops before a compiled call is made with an id that names no
    // function.
    FunctionNameRecord size{"ds_list_size", -1};
    FunctionNameRecord clear{"ds_list_clear", -1};
    ASSERT_TRUE(Code_Function_Find(size.name, &size.id));
    ASSERT_TRUE(Code_Function_Find(clear.name, &clear.id));
    const qfl::FunctionInfo info{"qfl_Script_list_test", 0};
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    qfl::EventFrame frame(info, self, other);

    // This list takes slot 0 so that the list under test gets index 1. That is the number written
    // by the text "1", and it keeps the list apart from index 0, which the map below has in its
    // own table.
    Call("ds_list_create");
    const RValue list = Call("ds_list_create");
    const RValue gone = Call("ds_list_create");
    Call("ds_list_destroy", {gone});
    const RValue map = Call("ds_map_create");
    const double at = IndexOf(list);
    // The forms cover a reference, the index as a real, a fraction (1.75 for index 1), a dead list
    // in both forms, a reference of another type, and numbers below the table, above it and beyond
    // the int32 range. What each one should do is not written down here; the built-in's own answer
    // is the expectation.
    const RValue values[] = {list,  R(at),  R(at + 0.75), gone,     R(IndexOf(gone)), map,
                             R(-1), R(1e6), R(1e12),      Str("1"), qfl::Undefined(), qfl::Bool(true)};
    // Brings the list to three elements again whatever the last value did to it. Without this a
    // clear that did nothing could pass, because the list would already be empty from the round
    // before.
    const auto refill = [&list]
    {
        Call("ds_list_clear", {list});
        Call("ds_list_add", {list, R(10), Str("eleven"), R(12)});
    };
    for (const RValue& value : values)
    {
        refill();
        // Both results start undefined and stay so when the call raises. The kinds and values are
        // therefore compared for failing values too, where they show that neither way left a
        // partial result.
        RValue expected;
        const std::string sizeError = ErrorOf([&] { expected = Call("ds_list_size", {value}); });
        RValue got;
        EXPECT_EQ(ErrorOf([&] { got = qfl::ListSize(frame, size, value); }), sizeError) << TextOf(value);
        EXPECT_EQ(got.Kind(), expected.Kind()) << TextOf(value);
        EXPECT_EQ(got.val, expected.val) << TextOf(value);

        const std::string clearError = ErrorOfCall("ds_list_clear", {value});
        // The built-in clears first and its effect is measured: 0 elements are left if the value
        // names this list, 3 if it names something else or raises. After a refill the compiled
        // clear has to leave the same number, so clearing a wrong list is caught as well as not
        // clearing the right one.
        const double leftByCall = Call("ds_list_size", {list}).val;
        refill();
        EXPECT_EQ(ErrorOf([&] { qfl::ListClear(frame, clear, value); }), clearError) << TextOf(value);
        EXPECT_EQ(Call("ds_list_size", {list}).val, leftByCall) << TextOf(value);
    }
    // Several of the values above raise an error in the middle of a call. The lock must have been
    // given back on those paths too, or the next access from another thread would wait on it.
    EXPECT_FALSE(DsMutex_HeldHere());
}

// Compiled code's list read takes a list reference or an index and a real position in place: for
// every list value and position it gives what the built-in gives (the element without its marks,
// undefined past either end) and the error the built-in raises.
TEST_F(DataStructures, CompiledListReadDoesWhatTheBuiltInDoes)
{
    FunctionNameRecord find{"ds_list_find_value", -1};
    ASSERT_TRUE(Code_Function_Find(find.name, &find.id));
    const qfl::FunctionInfo info{"qfl_Script_list_read_test", 0};
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    qfl::EventFrame frame(info, self, other);

    Call("ds_list_create");
    const RValue list = Call("ds_list_create");
    const RValue gone = Call("ds_list_create");
    Call("ds_list_destroy", {gone});
    const RValue map = Call("ds_map_create");
    Call("ds_list_add", {list, R(10), Str("eleven"), R(12)});
    // The element at position 2 carries a map mark. The comparison below uses the raw `kind`, so a
    // compiled read that copied the element with its mark would differ from the built-in, which
    // returns it without.
    Call("ds_list_mark_as_map", {list, R(2)});
    const double at = IndexOf(list);
    const RValue lists[] = {list, R(at), R(at + 0.75), gone, map, R(-1), Str("1"), qfl::Undefined()};
    // Around the truncation toward zero lie the telling positions: 1.9 falls on element 1, -0.5
    // lies between 0 and -1, and 3 is one past the end. 1e12 does not fit an int32 and NaN has no
    // integer value at all, so a direct conversion to int32 would be undefined in C++ for both.
    const RValue positions[] = {R(0),   R(1),     R(1.9),   R(2),    R(3),       R(-0.5),         R(-1),
                                R(1e12), R(std::numeric_limits<double>::quiet_NaN()), Str("1"), qfl::Bool(true), qfl::Undefined()};
    for (const RValue& value : lists)
        for (const RValue& position : positions)
        {
            SCOPED_TRACE(TextOf(value) + " at " + TextOf(position));
            RValue expected;
            const std::string error =
                ErrorOf([&] { expected = Call("ds_list_find_value", {value, position}); });
            RValue got;
            EXPECT_EQ(ErrorOf([&] { got = qfl::ListAt(frame, find, value, position); }), error);
            EXPECT_EQ(got.kind, expected.kind);
            EXPECT_EQ(TextOf(got), TextOf(expected));
        }
}

// Compiled code's clear leaves a list that a clear would not change (nothing held, no block, no
// holder) without taking the lock, and hands every other list to the clear under the lock: for each
// form the list ends as the built-in's clear leaves its twin (its count, its block and its holder).
TEST_F(DataStructures, CompiledListClearLeavesABareListAndClearsEveryOtherAsTheBuiltInDoes)
{
    FunctionNameRecord clear{"ds_list_clear", -1};
    ASSERT_TRUE(Code_Function_Find(clear.name, &clear.id));
    const qfl::FunctionInfo info{"qfl_Script_list_clear_test", 0};
    QFLObject* self = nullptr;
    QFLObject* other = nullptr;
    qfl::EventFrame frame(info, self, other);
    struct Form
    {
        const char* name;
        // A plain function pointer suffices because the fill steps capture nothing; the list they
        // work on is passed in. That lets one step prepare both twins in the same way.
        void (*fill)(const RValue& list);
        // Whether the filled list counts as bare before the clear. Being empty is not enough: a
        // list cleared after holding reals has size 0 but keeps its block, and one whose struct
        // was deleted keeps its holder, so both are false.
        bool bare;
    };
    const Form forms[] = {
        {"never filled", [](const RValue&) {}, true},
        {"cleared after it held reals (its block kept)",
         [](const RValue& list)
         {
             Call("ds_list_add", {list, R(1), R(2)});
             Call("ds_list_clear", {list});
         },
         false},
        {"holding reals and a text", [](const RValue& list) { Call("ds_list_add", {list, R(1), Str("two")}); }, false},
        {"a struct added and deleted (its holder kept)",
         [](const RValue& list)
         {
             RValue s;
             RValue_NewStruct(&s);
             Call("ds_list_add", {list, s});
             Call("ds_list_delete", {list, R(0)});
         },
         false},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        const RValue compiled = Call("ds_list_create");
        const RValue builtin = Call("ds_list_create");
        form.fill(compiled);
        form.fill(builtin);
        // The list objects are looked up after the filling and read directly, since block,
        // capacity and holder cannot be seen through script calls. The pointers stay in use across
        // the clears, which change the lists' contents and not the objects in the table.
        const CDsList* a = DsTable_Get(&g_DsListTable, IndexOf(compiled));
        const CDsList* b = DsTable_Get(&g_DsListTable, IndexOf(builtin));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Confirms the premise of the row. If a form stopped being bare, or became so, the clear
        // would take the other path and the case would still pass without testing what its name
        // says.
        EXPECT_EQ(a->Bare(), form.bare);
        qfl::ListClear(frame, clear, compiled);
        Call("ds_list_clear", {builtin});
        EXPECT_EQ(a->Size(), 0);
        EXPECT_EQ(a->m_items != nullptr, b->m_items != nullptr);
        EXPECT_EQ(a->m_capacity, b->m_capacity);
        EXPECT_EQ(a->m_holder != nullptr, b->m_holder != nullptr);
        EXPECT_EQ(a->Bare(), b->Bare());
        EXPECT_FALSE(DsMutex_HeldHere());
        Call("ds_list_destroy", {compiled});
        Call("ds_list_destroy", {builtin});
    }
}

TEST_F(DataStructures, Maps)
{
    const RValue map = Call("ds_map_create");
    // Adding does not overwrite: the second add of "a" returns 0 and the value stays 1. Replace
    // does store under an absent key but returns 0 for it, and 1 when the key was there, as the
    // two calls for "b" show.
    EXPECT_EQ(Call("ds_map_add", {map, Str("a"), R(1)}).val, 1);
    EXPECT_EQ(Call("ds_map_add", {map, Str("a"), R(2)}).val, 0);
    EXPECT_EQ(Call("ds_map_find_value", {map, Str("a")}).val, 1);
    EXPECT_EQ(Call("ds_map_replace", {map, Str("b"), R(3)}).val, 0);
    EXPECT_EQ(Call("ds_map_replace", {map, Str("b"), R(4)}).val, 1);
    EXPECT_EQ(Call("ds_map_set_post", {map, Str("b"), R(5)}).val, 4);
    // With no earlier value to return, the post form gives back the new one: 6 for the absent key
    // "c", where the present key "b" gave its old value 4.
    EXPECT_EQ(Call("ds_map_set_post", {map, Str("c"), R(6)}).val, 6);
    EXPECT_EQ(Call("ds_map_find_value", {map, Str("c")}).val, 6);

    // Both refusals must come before anything is stored. The map may not be put into itself, and
    // the list was destroyed just before, so its reference names an empty slot; the two exists
    // checks that follow show that neither key was created.
    EXPECT_EQ(ErrorOfCall("ds_map_replace_map", {map, Str("m"), map}), "Unable to use same map for replace");
    const RValue list = Call("ds_list_create");
    Call("ds_list_destroy", {list});
    EXPECT_EQ(ErrorOfCall("ds_map_replace_list", {map, Str("l"), list}), "Invalid list index for value");
    EXPECT_EQ(Call("ds_map_exists", {map, Str("m")}).val, 0);
    EXPECT_EQ(Call("ds_map_exists", {map, Str("l")}).val, 0);

    const RValue nested = Call("ds_list_create");
    EXPECT_EQ(Call("ds_map_add_list", {map, Str("n"), nested}).val, 1);
    EXPECT_EQ(Call("ds_map_find_value", {map, Str("n")}).kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_NE(Call("ds_map_is_list", {map, Str("n")}).val, 0);
    EXPECT_EQ(Call("ds_map_is_map", {map, Str("n")}).val, 0);
    // An absent key gives undefined and not false, so a script can tell "no such entry" from "an
    // entry that is not a map".
    EXPECT_EQ(Call("ds_map_is_map", {map, Str("zz")}).Kind(), VALUE_UNDEFINED);

    RValue keys = Call("ds_map_keys_to_array", {map});
    ASSERT_EQ(keys.Kind(), VALUE_ARRAY);
    EXPECT_EQ(keys.pArray->GetLength(), 4);
    // With an array as second argument the keys are appended to that array and the same array is
    // returned, not a copy: 2 given elements and 4 keys make 6. Element 1 is still "y", and
    // element 2 is the first key in the order that the call without an array gave.
    RValue given = ArrayOf({Str("x"), Str("y")});
    RValue appended = Call("ds_map_keys_to_array", {map, given});
    ASSERT_EQ(appended.Kind(), VALUE_ARRAY);
    EXPECT_EQ(appended.pArray, given.pArray);
    EXPECT_EQ(given.pArray->GetLength(), 6);
    EXPECT_EQ(TextOf(*given.pArray->GetElement(1)), "y");
    EXPECT_EQ(TextOf(*given.pArray->GetElement(2)), TextOf(*keys.pArray->GetElement(0)));
    // Searching backwards from position 0 can match at the start only, so this tests the error's
    // opening words and leaves open how the offending value is described after them.
    EXPECT_EQ(ErrorOfCall("ds_map_keys_to_array", {map, R(3)}).rfind("expected array got ", 0), 0u);

    // The source and the destination are the same map. A copy that emptied the destination first
    // would have nothing left to read, so the size of 4 and the value of "a" are checked
    // afterwards.
    Call("ds_map_copy", {map, map});
    EXPECT_EQ(Call("ds_map_size", {map}).val, 4);
    EXPECT_EQ(Call("ds_map_find_value", {map, Str("a")}).val, 1);
    // Destroying the map destroys the list its mark names.
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Call("ds_exists", {nested, R(2)}).val, 0);
}

// The map lookup of compiled code gives what ds_map_find_value gives wherever its map argument is
// a map's reference, and leaves every other argument (with its errors) to the built-in.
TEST_F(DataStructures, DirectMapFind)
{
    const RValue map = Call("ds_map_create");
    const RValue nested = Call("ds_list_create");
    Call("ds_map_add", {map, Str("text"), Str("found")});
    Call("ds_map_add", {map, R(5), R(50)});
    Call("ds_map_add_list", {map, Str("list"), nested});
    const RValue destroyed = Call("ds_map_create");
    Call("ds_map_destroy", {destroyed});
    struct Case
    {
        const char* name;
        RValue map;
        RValue key;
        // Whether the compiled lookup answers by itself. An absent key is still answered directly,
        // with undefined; false is for map arguments that it hands back untouched so that the
        // built-in can deal with them and raise its errors.
        bool direct;
    };
    const Case cases[] = {
        {"a text", map, Str("text"), true},
        {"an absent key", map, Str("none"), true},
        {"an int32 key meeting a real one", map, RValue::MakeInt32(5), true},
        {"a marked value", map, Str("list"), true},
        {"the map's number", R(IndexOf(map)), Str("text"), false},
        {"a destroyed map", destroyed, Str("text"), false},
        {"a slot past the table", RValue::MakeRef(DS_TYPE_MAP, g_DsMapTable.count + 5), Str("text"), false},
        {"a list", nested, Str("text"), false},
        {"undefined", RValue(), Str("text"), false},
    };
    for (const Case& c : cases)
    {
        // The result holds a text beforehand, so that a refused lookup can be seen to leave it
        // alone, and an answered one has to replace a value that owns a reference.
        RValue direct = Str("earlier");
        const std::string builtinError = ErrorOfCall("ds_map_find_value", {c.map, c.key});
        EXPECT_EQ(qfl::MapFindValue(&direct, c.map, c.key), c.direct) << c.name;
        if (!c.direct)
        {
            EXPECT_EQ(TextOf(direct), "earlier") << c.name;
            continue;
        }
        EXPECT_EQ(builtinError, "") << c.name;
        const RValue builtin = Call("ds_map_find_value", {c.map, c.key});
        EXPECT_EQ(direct.kind, builtin.kind) << c.name;
        EXPECT_EQ(TextOf(direct), TextOf(builtin)) << c.name;
    }
    // The text found is a reference of its own: the map's entry outlives it.
    RValue text;
    const RValue key = Str("text");
    ASSERT_TRUE(qfl::MapFindValue(&text, map, key));
    ASSERT_EQ(text.Kind(), VALUE_STRING);
    // The record is read again after `text` lets go of it. That is valid because the map's entry
    // holds a reference of its own: the count is at least 2 while both hold it, and falls by
    // exactly one on Clear.
    const QFLString* record = text.pString;
    const int32_t held = record->refCount;
    EXPECT_GE(held, 2);
    text.Clear();
    EXPECT_EQ(record->refCount, held - 1);
    EXPECT_EQ(TextOf(Call("ds_map_find_value", {map, key})), "found");
}

// A constant key of compiled code (qfl::MapKey) carries the hash the map files its text under and
// the run's kept record of its text, and finds what ds_map_find_value finds for that text: a key
// stored under another record of the text too, an absent key, another map argument left to the
// built-in.
TEST_F(DataStructures, ConstantKeyMapFind)
{
    const qfl::MapKeyText& key = qfl::MapKey<"constant key">();
    const RValue text = Str("constant key");
    EXPECT_EQ(key.hash, CDsMap::KeyHash(&text));
    EXPECT_EQ(key.key.pString, String_KeptRecord("constant key"));
    // Asking for the same literal twice gives the same object, so compiled code pays for the hash
    // and the kept record once. It also lets the rows below hold their keys by reference.
    EXPECT_EQ(&qfl::MapKey<"constant key">(), &key);

    const RValue map = Call("ds_map_create");
    Call("ds_map_add", {map, Str("constant key"), Str("found")});
    // One entry is filed under a record made by Str, the other under the kept record itself.
    // Together they show that a constant key matches by text and hash where the records differ,
    // and also where the pointers are equal.
    RValue kept;
    RValue_SetKeptString(&kept, String_KeptRecord("kept key"));
    Call("ds_map_add", {map, kept, R(5)});
    struct Case
    {
        const char* name;
        RValue map;
        const qfl::MapKeyText& key;
        const char* text;
        bool direct;
    };
    const Case cases[] = {
        {"a key of another record", map, key, "constant key", true},
        {"a key of the kept record", map, qfl::MapKey<"kept key">(), "kept key", true},
        {"an absent key", map, qfl::MapKey<"constant">(), "constant", true},
        {"the map's number", R(IndexOf(map)), key, "constant key", false},
    };
    for (const Case& c : cases)
    {
        RValue direct = Str("earlier");
        EXPECT_EQ(qfl::MapFindValue(&direct, c.map, c.key), c.direct) << c.name;
        if (!c.direct)
        {
            EXPECT_EQ(TextOf(direct), "earlier") << c.name;
            continue;
        }
        const RValue builtin = Call("ds_map_find_value", {c.map, Str(c.text)});
        EXPECT_EQ(direct.kind, builtin.kind) << c.name;
        EXPECT_EQ(TextOf(direct), TextOf(builtin)) << c.name;
    }
}

TEST_F(DataStructures, StacksQueuesAndPriorities)
{
    const RValue stack = Call("ds_stack_create");
    const RValue queue = Call("ds_queue_create");
    const RValue priority = Call("ds_priority_create");
    // The character at position 3, just after "ds_", picks the structure: 's' in "ds_stack_pop"
    // takes the stack, 'q' in "ds_queue_head" the queue. A name from another family added to this
    // loop would be sent the queue.
    for (const char* name : {"ds_stack_pop", "ds_stack_top", "ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_EQ(Call(name, {name[3] == 's' ? stack : queue}).Kind(), VALUE_UNDEFINED) << name;
    // The two queries disagree on an empty priority queue: delete_min returns the real 0, while
    // find_min returns undefined. Scripts can see the difference, so both answers are pinned down.
    const RValue none = Call("ds_priority_delete_min", {priority});
    EXPECT_EQ(none.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(none.val, 0);
    EXPECT_EQ(Call("ds_priority_find_min", {priority}).Kind(), VALUE_UNDEFINED);

    Call("ds_stack_push", {stack, R(1), R(2), R(3)});
    EXPECT_EQ(Call("ds_stack_pop", {stack}).val, 3);
    EXPECT_EQ(Call("ds_stack_top", {stack}).val, 2);
    Call("ds_queue_enqueue", {queue, Str("one"), R(2), R(3)});
    EXPECT_EQ(TextOf(Call("ds_queue_dequeue", {queue})), "one");
    EXPECT_EQ(Call("ds_queue_head", {queue}).val, 2);
    EXPECT_EQ(Call("ds_queue_tail", {queue}).val, 3);
    // "low" and "low too" share the priority 1. Deleting the minimum takes "low", the one added
    // first, and leaves two entries.
    Call("ds_priority_add", {priority, Str("low"), R(1)});
    Call("ds_priority_add", {priority, Str("high"), R(9)});
    Call("ds_priority_add", {priority, Str("low too"), R(1)});
    EXPECT_EQ(TextOf(Call("ds_priority_find_max", {priority})), "high");
    EXPECT_EQ(TextOf(Call("ds_priority_delete_min", {priority})), "low");
    EXPECT_EQ(Call("ds_priority_size", {priority}).val, 2);

    // A text read with the legacy flag comes back differently: the priority reads 0.7 as true, the
    // stack as the integer 0.
    const RValue stackText = Call("ds_stack_write", {stack});
    const RValue priorityText = Call("ds_priority_write", {priority});
    const RValue stackCopy = Call("ds_stack_create");
    Call("ds_stack_read", {stackCopy, stackText, R(0.7)});
    EXPECT_EQ(Call("ds_stack_top", {stackCopy}).val, 2);
    // Both copies are read from one text and differ in the flag alone, so the different maximum
    // can come from nothing else. The text is opaque here: only its effect when read is compared.
    const RValue current = Call("ds_priority_create");
    const RValue legacy = Call("ds_priority_create");
    Call("ds_priority_read", {current, priorityText, R(0)});
    Call("ds_priority_read", {legacy, priorityText, R(0.7)});
    EXPECT_EQ(TextOf(Call("ds_priority_find_max", {current})), "high");
    EXPECT_NE(TextOf(Call("ds_priority_find_max", {legacy})), "high");
}

TEST_F(DataStructures, Grids)
{
    EXPECT_EQ(ErrorOfCall("ds_grid_create", {R(-1), R(5)}), "ds_grid_create :: invalid ds_grid size (-1, 5)");
    // A width of 0 is a valid size, unlike a negative one, and the height of 5 is kept although
    // the grid has no cells.
    const RValue empty = Call("ds_grid_create", {R(0), R(5)});
    EXPECT_EQ(TypeOf(empty), DS_TYPE_GRID);
    EXPECT_EQ(Call("ds_grid_width", {empty}).val, 0);
    EXPECT_EQ(Call("ds_grid_height", {empty}).val, 5);

    const RValue grid = Call("ds_grid_create", {R(4), R(3)});
    const std::string index = std::to_string(IndexOf(grid));
    {
        // Column 4 is the first one outside a width of 4. The checked accessors report it on the
        // console and go on: the write is dropped and the read returns undefined, with no script
        // error raised.
        host::LogCollector log;
        Call("ds_grid_set", {grid, R(4), R(0), R(1)});
        EXPECT_TRUE(Logged(log, "Grid " + index + ", index out of bounds writing [4,0] - size is [4,3]\n"));
        EXPECT_EQ(Call("ds_grid_get", {grid, R(4), R(0)}).Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(Logged(log, "Grid " + index + ", index out of bounds reading [4,0] - size is [4,3]\n"));
    }
    Call("ds_grid_set", {grid, R(1), R(2), R(7)});
    EXPECT_EQ(Call("ds_grid_set_post", {grid, R(1), R(2), R(9)}).val, 7);
    EXPECT_EQ(Call("ds_grid_set_pre", {grid, R(1), R(2), R(11)}).val, 11);
    EXPECT_EQ(Call("ds_grid_get", {grid, R(1), R(2)}).val, 11);
    // The region covers cells (0,0) and (1,0). With 11 already in cell (1,2) and new cells
    // starting at 0, the sum over the whole grid is 11 + 2 + 2 = 15; a region taken with an
    // exclusive end would give less.
    Call("ds_grid_add_region", {grid, R(0), R(0), R(1), R(0), R(2)});
    EXPECT_EQ(Call("ds_grid_get_sum", {grid, R(0), R(0), R(3), R(2)}).val, 15);

    // The release mode puts the unchecked accessors into the table, which report nothing.
    const BuiltinFunction checkedSet = EntryOf("ds_grid_set");
    const BuiltinFunction checkedGet = EntryOf("ds_grid_get");
    Quillfire_SetFastVertexFunctions(true);
    EXPECT_FALSE(g_DSGridCheck);
    EXPECT_NE(EntryOf("ds_grid_set"), checkedSet);
    EXPECT_NE(EntryOf("ds_grid_get"), checkedGet);
    {
        host::LogCollector log;
        Call("ds_grid_set", {grid, R(4), R(0), R(1)});
        EXPECT_EQ(Call("ds_grid_get", {grid, R(0), R(3)}).Kind(), VALUE_UNDEFINED);
        Call("ds_grid_set", {grid, R(3), R(2), R(5)});
        EXPECT_EQ(Call("ds_grid_get", {grid, R(3), R(2)}).val, 5);
        // The direct calls obey the same switch as the table's accessors, so the outside write at
        // row 3 and the outside read at column -1 must stay silent too. The result starts at 8 to
        // show that an outside read overwrites it with undefined.
        const RValue one = R(1);
        QFL_ds_grid_set(IndexOf(grid), 0, 3, &one);
        RValue out = R(8);
        EXPECT_EQ(QFL_ds_grid_get(&out, IndexOf(grid), -1, 0)->Kind(), VALUE_UNDEFINED);
        EXPECT_FALSE(log.Contains("out of bounds"));
    }
    Quillfire_SetFastVertexFunctions(false);
    EXPECT_TRUE(g_DSGridCheck);
    EXPECT_EQ(EntryOf("ds_grid_set"), checkedSet);
    EXPECT_EQ(EntryOf("ds_grid_get"), checkedGet);

    const RValue destroyed = Call("ds_grid_create", {R(2), R(2)});
    Call("ds_grid_destroy", {destroyed});
    // With the check on again, the read of a dead grid raises and still sets the result to
    // undefined. Without that the caller would go on with the stale 8.
    RValue out = R(8);
    EXPECT_EQ(ErrorOf([&] { QFL_ds_grid_get(&out, IndexOf(destroyed), 0, 0); }),
              "Data structure with index does not exist.");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    const RValue seven = R(7);
    QFL_ds_grid_set(IndexOf(grid), 2, 1, &seven);
    EXPECT_EQ(QFL_ds_grid_get(&out, IndexOf(grid), 2, 1)->val, 7);
}

TEST_F(DataStructures, GridToMotionGrid)
{
    const RValue grid = Call("ds_grid_create", {R(10), R(10)});
    // This motion grid is 10 by 8 cells against 10 by 10, a mismatch in height alone. The index
    // after it names no motion grid yet, which gives the other error; both must be raised before
    // any cell is copied.
    const int32_t small = MPGrid_Create(0, 0, 10, 8, 16, 16);
    EXPECT_EQ(ErrorOfCall("ds_grid_to_mp_grid", {grid, R(small)}),
              "ds_grid_to_mp_grid :: Error, grid sizes do not match");
    EXPECT_EQ(ErrorOfCall("ds_grid_to_mp_grid", {grid, R(small + 1)}),
              "ds_grid_to_mp_grid :: Invalid source or destination grid");
    const int32_t motion = MPGrid_Create(0, 0, 10, 10, 16, 16);
    // A cell whose value is not zero becomes -1, blocked; the text "1" counts by its number. Cell
    // (4,3) is checked because it mirrors (3,4): it would be -1 if columns and rows were exchanged
    // in the copy.
    Call("ds_grid_set", {grid, R(3), R(4), R(3)});
    Call("ds_grid_set", {grid, R(9), R(0), Str("1")});
    Call("ds_grid_to_mp_grid", {grid, R(motion)});
    EXPECT_EQ(MPGrid_GetCell(motion, 3, 4), -1);
    EXPECT_EQ(MPGrid_GetCell(motion, 9, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(motion, 4, 3), 0);
    EXPECT_EQ(MPGrid_GetCell(motion, 0, 0), 0);
}

// The direct cell write of compiled code over every pair of kinds (the inline copy takes the
// values that own nothing, the engine's store the others): the cell ends equal to the value and
// of its kind, the cell beside it untouched; a string written over is released, which the leak
// check sees.
TEST_F(DataStructures, DirectGridWriteOverEveryPairOfKinds)
{
    const RValue grid = Call("ds_grid_create", {R(2), R(1)});
    const RValue values[] = {R(1.5), Str("text"), RValue::MakeInt32(3), RValue::MakeInt64(-4), qfl::Bool(true),
                             qfl::Undefined()};
    for (bool release : {true, false})
    {
        Quillfire_SetFastVertexFunctions(release);
        for (const RValue& old : values)
            for (const RValue& value : values)
            {
                // The first write puts the old kind in place, the second is the pair under test.
                // Six kinds over six kinds, with the switch on and off, make 72 pairs, and every
                // change from a counted value to a plain one and back is among them.
                QFL_ds_grid_set(IndexOf(grid), 1, 0, &old);
                QFL_ds_grid_set(IndexOf(grid), 1, 0, &value);
                RValue out;
                QFL_ds_grid_get(&out, IndexOf(grid), 1, 0);
                EXPECT_EQ(out.Kind(), value.Kind()) << old.Kind() << " then " << value.Kind();
                EXPECT_TRUE(qfl::Equal(out, value)) << old.Kind() << " then " << value.Kind();
                // The neighbouring cell still holds the 0 it was created with, so a write that was
                // wider than one cell, or that landed one cell early, would show here.
                EXPECT_EQ(Call("ds_grid_get", {grid, R(0), R(0)}).val, 0);
            }
    }
}

// The direct cell write's other ends, for a value of each kind: a grid index that names no grid
// raises the error and a cell outside the grid is reported, both only with the check on; a value
// written over its own cell leaves the cell as it was (the leak and address checks see a string's
// reference kept once).
TEST_F(DataStructures, DirectGridWriteOfEachKindOutsideAndOverItself)
{
    const RValue grid = Call("ds_grid_create", {R(2), R(1)});
    // A second grid is made and destroyed while the first one lives, so its index is a slot inside
    // the table that is empty. That is a different refusal from an index past the table's end.
    const RValue gone = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_destroy", {gone});
    const RValue values[] = {R(1.5), Str("text"), RValue::MakeInt32(3), RValue::MakeInt64(-4), qfl::Bool(true),
                             qfl::Undefined()};
    const std::string outside =
        "Grid " + std::to_string(IndexOf(grid)) + ", index out of bounds writing [2,0] - size is [2,1]";
    for (bool release : {false, true})
    {
        Quillfire_SetFastVertexFunctions(release);
        for (const RValue& value : values)
        {
            SCOPED_TRACE(testing::Message() << (release ? "unchecked" : "checked") << " kind " << value.Kind());
            EXPECT_EQ(ErrorOf([&] { QFL_ds_grid_set(IndexOf(gone), 0, 0, &value); }),
                      release ? "" : "Data structure with index does not exist.");
            {
                host::LogCollector log;
                QFL_ds_grid_set(IndexOf(grid), 2, 0, &value);
                EXPECT_EQ(Logged(log, outside), !release);
            }
            QFL_ds_grid_set(IndexOf(grid), 1, 0, &value);
            // The value passed next is the cell itself, so source and destination are one address.
            // A write that released the old content before copying the new would read a string it
            // had just let go; the kind and the value must survive the round trip.
            const RValue* cell = g_DsGridTable.items[IndexOf(grid)]->Cell(1, 0);
            QFL_ds_grid_set(IndexOf(grid), 1, 0, cell);
            RValue out;
            QFL_ds_grid_get(&out, IndexOf(grid), 1, 0);
            EXPECT_EQ(out.Kind(), value.Kind());
            EXPECT_TRUE(qfl::Equal(out, value));
            EXPECT_EQ(Call("ds_grid_get", {grid, R(0), R(0)}).val, 0);
        }
    }
    Quillfire_SetFastVertexFunctions(false);
}

// The direct accesses and the pointer forms keep the last grid they found by its index; each change
// below gives the grid at that index another block, another size or another grid, and the accesses
// made after it must reach the new cells (the address check sees a write into a block let go) and
// refuse the cells that are gone.
TEST_F(DataStructures, CellAccessesFollowTheGridAtAnIndexThroughEveryChange)
{
    const RValue source = Call("ds_grid_create", {R(4), R(3)});
    Call("ds_grid_set", {source, R(3), R(2), R(6)});
    // The text form is taken while the source is 4 by 3, so reading it into a smaller grid changes
    // that grid's size as well as its cells.
    const std::string text = TextOf(Call("ds_grid_write", {source}));
    struct Case
    {
        const char* change;
        // The steps return a reference because the last one destroys the grid and creates another.
        // std::function is used since two of the steps capture the source grid or its text.
        std::function<RValue(const RValue& grid)> apply; // the reference to the grid afterwards
        int32_t width, height;                           // the size afterwards
    };
    const Case cases[] = {
        {"resized larger",
         [](const RValue& g)
         {
             Call("ds_grid_resize", {g, R(4), R(3)});
             return g;
         },
         4, 3},
        {"resized smaller",
         [](const RValue& g)
         {
             Call("ds_grid_resize", {g, R(1), R(1)});
             return g;
         },
         1, 1},
        {"copied from a larger grid",
         [&](const RValue& g)
         {
             Call("ds_grid_copy", {g, source});
             return g;
         },
         4, 3},
        {"read from a larger grid's text",
         [&](const RValue& g)
         {
             Call("ds_grid_read", {g, Str(text.c_str())});
             return g;
         },
         4, 3},
        {"destroyed and its index given to a larger grid",
         [](const RValue& g)
         {
             Call("ds_grid_destroy", {g});
             const RValue next = Call("ds_grid_create", {R(4), R(3)});
             // The case is only meaningful if the new grid lands in the slot of the old one: the
             // accesses go on using the bare index, and a lookup kept from before would then point
             // at an object that is gone.
             EXPECT_EQ(IndexOf(next), IndexOf(g));
             return next;
         },
         4, 3},
    };
    const int32_t setId = []
    {
        int32_t id = -1;
        Code_Function_Find("ds_grid_set", &id);
        return id;
    }();
    const int32_t getId = []
    {
        int32_t id = -1;
        Code_Function_Find("ds_grid_get", &id);
        return id;
    }();
    for (bool pointers : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.change << (pointers ? ", pointer forms" : ", direct calls"));
            // Unchecked mode is on while the sweep runs, since it touches cells outside the
            // smaller grids on purpose and must get undefined without console lines.
            Quillfire_SetFastVertexFunctions(true);
            const RValue before = Call("ds_grid_create", {R(2), R(1)});
            const int32_t index = IndexOf(before);
            auto set = [&](int32_t x, int32_t y, double v)
            {
                // The value lives on this stack frame, so the write has to copy what it needs
                // before returning. The pointer form gets the same call as four separate values,
                // the grid as a plain index.
                RValue value = R(v);
                if (!pointers) return QFL_ds_grid_set(index, x, y, &value);
                RValue grid = R(index), rx = R(x), ry = R(y), result;
                RValue* args[4] = {&grid, &rx, &ry, &value};
                KQCallBuiltin(nullptr, nullptr, &result, 4, setId, args);
            };
            auto get = [&](int32_t x, int32_t y)
            {
                RValue out;
                // Both ways return a pointer to the local result. Dereferencing it in the return
                // statement copies the value out while that local is still alive.
                if (!pointers) return *QFL_ds_grid_get(&out, index, x, y);
                RValue grid = R(index), rx = R(x), ry = R(y);
                RValue* args[3] = {&grid, &rx, &ry};
                return *KQCallBuiltin(nullptr, nullptr, &out, 3, getId, args);
            };
            set(1, 0, 5); // the grid is now the one last found
            EXPECT_EQ(get(1, 0).val, 5);
            const RValue after = c.apply(before);
            // The sweep covers 4 by 3 cells, the largest size any step leaves. After the shrink to
            // 1 by 1 even cell (1,0), which was served a moment ago, has to read as undefined.
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 4; ++x)
                {
                    const bool inside = x < c.width && y < c.height;
                    set(x, y, 100 + x + 10 * y);
                    EXPECT_EQ(get(x, y).Kind(), inside ? VALUE_REAL : VALUE_UNDEFINED) << x << "," << y;
                    if (!inside) continue;
                    // The table's own grid is read here, past any kept lookup. If the write and
                    // the read both used a stale block they would agree with each other, and this
                    // comparison is what would tell. The value 100 + x + 10 * y differs for each
                    // cell, (3,2) holding 123.
                    EXPECT_EQ(g_DsGridTable.items[index]->Cell(x, y)->val, 100 + x + 10 * y) << x << "," << y;
                }
            EXPECT_EQ(Call("ds_grid_width", {after}).val, c.width);
            Call("ds_grid_destroy", {after});
            // Checked again, the index names no grid: the direct read raises its error, the pointer form
            // hands the call to the accessor, which raises the built-in's.
            Quillfire_SetFastVertexFunctions(false);
            // The grid was destroyed in unchecked mode just before. The direct read and the
            // pointer form word their errors differently, so the pointer form's expectation is
            // taken from a normal call with the same arguments.
            EXPECT_EQ(ErrorOf([&] { get(0, 0); }), pointers ? ErrorOfCall("ds_grid_get", {R(index), R(0), R(0)})
                                                             : "Data structure with index does not exist.");
        }
}

// A grid knows whether a cell may hold a counted value (a string, array or struct); while none does,
// the direct write and the pointer form store a number without reading the cell they replace. Each
// writer below stores into a grid that those accesses have just found, holding only numbers; then a
// number is written over every cell through the access, which must release every string the cells
// held (each cell's reference is given back). The changes that only move or keep the cells leave the
// grid marked, those that make every cell anew of a number leave it unmarked.
TEST_F(DataStructures, NumbersWrittenOverTheCellsOfEveryWriterReleaseWhatTheyHeld)
{
    // The area supplies the file for the row that loads a grid from disk. One line of two fields,
    // "a" and "text", gives that grid two distinct strings.
    SaveArea area;
    SaveArea::Put(area.SavePath("t.csv"), "a,text\n");
    const RValue strings = Call("ds_grid_create", {R(2), R(2)});
    Call("ds_grid_set", {strings, R(1), R(0), Str("text")});
    const std::string stringsText = TextOf(Call("ds_grid_write", {strings}));
    const RValue numbers = Call("ds_grid_create", {R(2), R(2)});
    const std::string numbersText = TextOf(Call("ds_grid_write", {numbers}));
    int32_t setId = -1;
    Code_Function_Find("ds_grid_set", &setId);
    auto setText = [](const RValue& g) { Call("ds_grid_set", {g, R(1), R(0), Str("text")}); };
    struct Writer
    {
        const char* name;
        std::function<void(const RValue& grid)> store;
        // What HoldsCounted must answer after the writer. A false negative is the dangerous
        // direction: a number would then be stored over a string without the string being
        // released.
        bool marked;    // the grid is marked afterwards
        // Distinct string records are counted, not cells. ds_grid_clear with a string fills four
        // cells and still gives 1, because they share one record. Arrays and structs mark the grid
        // too but are not strings, hence marked with 0.
        size_t strings; // the strings its cells hold then
    };
    const Writer writers[] = {
        {"ds_grid_set", setText, true, 1},
        {"ds_grid_set_pre",
         [](const RValue& g) {
             Call("ds_grid_set_pre", {g, R(1), R(0), Str("text")});
         },
         true, 1},
        {"ds_grid_set_post",
         [](const RValue& g) {
             Call("ds_grid_set_post", {g, R(1), R(0), Str("text")});
         },
         true, 1},
        {"ds_grid_set of an array",
         [](const RValue& g) {
             Call("ds_grid_set", {g, R(1), R(0), Arr({R(1)})});
         },
         true, 0},
        {"ds_grid_set of a struct",
         [](const RValue& g) {
             Call("ds_grid_set", {g, R(1), R(0), NewPlainStruct()});
         },
         true, 0},
        {"ds_grid_add of a string to a number",
         [](const RValue& g) {
             Call("ds_grid_add", {g, R(1), R(0), Str("text")});
         },
         true, 1},
        {"ds_grid_add of two strings",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_add", {g, R(1), R(0), Str(" joined")});
         },
         true, 1},
        {"ds_grid_set_region",
         [](const RValue& g) {
             Call("ds_grid_set_region", {g, R(0), R(0), R(1), R(0), Str("text")});
         },
         true, 1},
        {"ds_grid_add_region",
         [](const RValue& g) {
             Call("ds_grid_add_region", {g, R(0), R(0), R(1), R(0), Str("text")});
         },
         true, 1},
        {"ds_grid_set_disk",
         [](const RValue& g) {
             Call("ds_grid_set_disk", {g, R(1), R(0), R(1), Str("text")});
         },
         true, 1},
        {"ds_grid_add_disk",
         [](const RValue& g) {
             Call("ds_grid_add_disk", {g, R(1), R(0), R(1), Str("text")});
         },
         true, 1},
        {"ds_grid_set_grid_region",
         [&](const RValue& g) {
             Call("ds_grid_set_grid_region", {g, strings, R(0), R(0), R(1), R(1), R(0), R(0)});
         },
         true, 1},
        {"ds_grid_add_grid_region",
         [&](const RValue& g) {
             Call("ds_grid_add_grid_region", {g, strings, R(0), R(0), R(1), R(1), R(0), R(0)});
         },
         true, 1},
        {"ds_grid_clear with a string",
         [](const RValue& g) {
             Call("ds_grid_clear", {g, Str("text")});
         },
         true, 1},
        {"ds_grid_copy of a grid with a string",
         [&](const RValue& g) {
             Call("ds_grid_copy", {g, strings});
         },
         true, 1},
        {"ds_grid_read of a text with a string",
         [&](const RValue& g) {
             Call("ds_grid_read", {g, Str(stringsText.c_str())});
         },
         true, 1},
        {"the direct write of a string",
         [](const RValue& g)
         {
             const RValue text = Str("text");
             QFL_ds_grid_set(IndexOf(g), 1, 0, &text);
         },
         true, 1},
        {"the pointer form of ds_grid_set with a string",
         [&](const RValue& g)
         {
             RValue grid = g, x = R(1), y = R(0), text = Str("text"), result;
             RValue* args[4] = {&grid, &x, &y, &text};
             KQCallBuiltin(nullptr, nullptr, &result, 4, setId, args);
         },
         true, 1},
        {"DsGrid_Set",
         [](const RValue& g)
         {
             const RValue text = Str("text");
             EXPECT_TRUE(DsGrid_Set(IndexOf(g), 1, 0, &text));
         },
         true, 1},
        {"lines of a file into the grid",
         [](const RValue& g)
         {
             // The line is a writable char array and not a pointer to a literal, because the
             // function takes `char*` lines.
             char line[] = "a,text";
             char* lines[] = {line};
             EXPECT_TRUE(Support_FillGridFromCSV(lines, 1, IndexOf(g)));
         },
         true, 2},
        {"a file read into a new grid at the grid's index",
         [](const RValue& g)
         {
             // The grid is destroyed first so that the loaded one takes its slot. The marking has
             // to follow the new grid at that index, not what the earlier one was known to hold.
             Call("ds_grid_destroy", {g});
             EXPECT_EQ(Support_LoadCSV("t.csv"), IndexOf(g));
         },
         true, 2},
        // A string stored, then the cells kept or moved.
        {"ds_grid_resize",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_resize", {g, R(3), R(2)});
         },
         true, 1},
        {"ds_grid_shuffle",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_shuffle", {g});
         },
         true, 1},
        {"ds_grid_sort",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_sort", {g, R(1), R(0)});
         },
         true, 1},
        {"ds_grid_multiply",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_multiply", {g, R(1), R(0), R(2)});
         },
         true, 1},
        // A string stored, then every cell made anew of a number.
        {"ds_grid_clear with a number",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_clear", {g, R(4)});
         },
         false, 0},
        {"ds_grid_copy of a grid of numbers",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_copy", {g, numbers});
         },
         false, 0},
        {"ds_grid_read of a text of numbers",
         [&](const RValue& g)
         {
             setText(g);
             Call("ds_grid_read", {g, Str(numbersText.c_str())});
         },
         false, 0},
    };
    for (bool pointers : {false, true})
        for (bool release : {false, true})
            for (const Writer& w : writers)
            {
                SCOPED_TRACE(testing::Message() << w.name << (pointers ? ", pointer form" : ", direct write")
                                                << (release ? ", unchecked" : ", checked"));
                Quillfire_SetFastVertexFunctions(release);
                // Each writer gets a new grid of zeros, unmarked. The number written into it
                // before the writer runs makes it the grid the accesses found last, so a
                // remembered state would be in use when the writer stores its string.
                const RValue grid = Call("ds_grid_create", {R(2), R(2)});
                const int32_t index = IndexOf(grid);
                auto set = [&](int32_t x, int32_t y)
                {
                    RValue value = R(7);
                    if (!pointers) return QFL_ds_grid_set(index, x, y, &value);
                    RValue g = R(index), rx = R(x), ry = R(y), result;
                    RValue* args[4] = {&g, &rx, &ry, &value};
                    KQCallBuiltin(nullptr, nullptr, &result, 4, setId, args);
                };
                set(0, 0); // the grid is now the one last found
                w.store(grid);
                // The grid is looked up after the writer has run, because one writer replaces the
                // object at this index.
                const CDsGrid* cells = g_DsGridTable.items[index];
                ASSERT_NE(cells, nullptr);
                EXPECT_EQ(cells->HoldsCounted(), w.marked);
                // A copy of each string the cells hold, and the references the cells give back.
                std::vector<RValue> held;
                std::vector<int32_t> expected;
                for (int32_t i = 0; i < cells->m_width * cells->m_height; ++i)
                {
                    const RValue& cell = cells->m_cells[i];
                    if ((cell.kind & KIND_MASK) != VALUE_STRING) continue;
                    size_t n = 0;
                    // A linear search for a record already listed: cells that share a string must
                    // be counted against one entry. It leaves n equal to the size when the record
                    // is new.
                    while (n < held.size() && held[n].pString != cell.pString)
                        ++n;
                    if (n == held.size())
                    {
                        held.push_back(cell);
                        // The count is read after the copy went into `held`, so it includes that
                        // copy's reference, and each cell that holds the record then takes one
                        // off. Two cells sharing a record that nothing else holds give 2 + 1 = 3,
                        // less 2, so 1 must remain after the overwriting.
                        expected.push_back(cell.pString->refCount);
                    }
                    --expected[n];
                }
                EXPECT_EQ(held.size(), w.strings);
                for (int32_t y = 0; y < cells->m_height; ++y)
                    for (int32_t x = 0; x < cells->m_width; ++x)
                        set(x, y);
                for (int32_t i = 0; i < cells->m_width * cells->m_height; ++i)
                    EXPECT_EQ(cells->m_cells[i].val, 7) << i;
                // A higher count than expected means that a cell was overwritten without releasing
                // its string; a lower one means that a string was released twice. The copies in
                // `held` keep the records readable until this comparison.
                for (size_t n = 0; n < held.size(); ++n)
                    EXPECT_EQ(held[n].pString->refCount, expected[n]) << TextOf(held[n]);
                Call("ds_grid_destroy", {R(index)});
            }
    Quillfire_SetFastVertexFunctions(false);
}

// Positions and indices outside the grid or the table never reach memory outside them.
TEST_F(DataStructures, AccessorsStayInsideTheirGrid)
{
    const RValue grid = Call("ds_grid_create", {R(3), R(2)});
    const RValue empty = Call("ds_grid_create", {R(0), R(0)});
    // The first four lie one step outside each side of the 3 by 2 grid. The last two are the ends
    // of the int32 range, where a cell number worked out before the bounds test would overflow.
    // The smallest int32 is written as a subtraction because 2147483648 does not fit an int.
    const int32_t positions[][2] = {
        {-1, 0}, {0, -1}, {3, 0}, {0, 2}, {-2147483647 - 1, 0}, {2147483647, 2147483647}};
    // A grid with cells, one with none, and two numbers that name no grid, one below the table and
    // one far above it. For the empty grid every position is outside, whatever the arithmetic.
    const int32_t indices[] = {IndexOf(grid), IndexOf(empty), -1, 9999};
    const RValue value = Str("v");
    for (bool release : {true, false})
    {
        Quillfire_SetFastVertexFunctions(release);
        host::LogCollector log;
        for (const auto& p : positions)
        {
            // While the check is on, the indices that name no grid raise an error on each access.
            // Errors are silenced for these direct calls and the marked one cleared afterwards, so
            // that the script calls at the end of the round start without it.
            Error_SetQuiet(true);
            for (int32_t index : indices)
            {
                QFL_ds_grid_set(index, p[0], p[1], &value);
                RValue out = R(1);
                EXPECT_EQ(QFL_ds_grid_get(&out, index, p[0], p[1])->Kind(), VALUE_UNDEFINED);
            }
            Error_SetQuiet(false);
            Error_ClearMarked();
            Call("ds_grid_set", {grid, R(p[0]), R(p[1]), value});
            EXPECT_EQ(Call("ds_grid_get", {grid, R(p[0]), R(p[1])}).Kind(), VALUE_UNDEFINED);
        }
    }
    // The grid was created with zeros and none of the writes was inside it, so the sum of its six
    // cells is still 0.
    EXPECT_EQ(Call("ds_grid_get_sum", {grid, R(0), R(0), R(2), R(1)}).val, 0);
}

// The accessors read a grid reference or number and real coordinates in place; every other form
// goes through the argument getters, so each form below names the cell the getters make of it (a
// real truncated toward zero to 64 bits, then its low 32 bits) or raises the getters' error.
TEST_F(DataStructures, GridAccessorsReadEveryArgumentForm)
{
    const RValue grid = Call("ds_grid_create", {R(3), R(2)});
    const RValue map = Call("ds_map_create");
    const RValue gone = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_destroy", {gone});
    const RValue number = R(IndexOf(grid));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Form
    {
        RValue grid, x, y;
        // The cell that the form should reach after conversion, not the numbers as given. Negative
        // means that nothing is written, either because the position is outside or because the
        // call raises.
        int32_t cellX, cellY; // the cell written and read; -1: none
        // The text leaves out the built-in's name, which is put in front where the two calls are
        // compared, since set and get word the rest alike.
        std::string error;    // of the checked accessors (the unchecked ones report the same)
    };
    const std::string badGrid = "argument 1 incorrect type (ds_map) expecting a ds_grid";
    const std::string goneGrid = "argument 1 invalid reference to (ds_grid) - requested " +
                                 std::to_string(IndexOf(gone)) + " max is " + std::to_string(g_DsGridTable.count);
    // Worked by the rule above: 4294967298 is 2^32 + 2, whose low half is 2. -1e300 ends at the
    // smallest 64-bit integer, whose low half is 0, and NaN also gives 0, so that form reaches
    // cell (0,0). 1e300 ends at the largest, whose low half is all ones, giving -1 and a position
    // outside.
    const Form forms[] = {
        {grid, R(2), R(1), 2, 1, ""},
        {number, R(1), R(0), 1, 0, ""},
        {RValue::MakeInt32(IndexOf(grid)), R(1), R(1), 1, 1, ""},
        {grid, R(1.9), R(0.5), 1, 0, ""},
        {grid, R(-0.9), R(-0.5), 0, 0, ""},
        {grid, R(4294967298.0), R(1), 2, 1, ""},
        {grid, R(-1e300), R(nan), 0, 0, ""},
        {grid, R(1e300), R(0), -1, -1, ""},
        {grid, R(-9223372036854775808.0), R(1), 0, 1, ""},
        {grid, RValue::MakeInt32(2), RValue::MakeInt64(1), 2, 1, ""},
        {grid, RValue::MakeBool(true), Str("1"), 1, 1, ""},
        {grid, R(3), R(0), -1, -1, ""},
        {map, R(0), R(0), -1, -1, badGrid},
        {gone, R(0), R(0), -1, -1, goneGrid},
        {grid, RValue(), R(0), -1, -1, "argument 2 incorrect type (undefined) expecting a Number (KQGI32)"},
    };
    for (bool release : {false, true})
    {
        Quillfire_SetFastVertexFunctions(release);
        host::LogCollector log;
        int32_t row = 0;
        for (const Form& form : forms)
        {
            SCOPED_TRACE(testing::Message() << (release ? "unchecked" : "checked") << " form " << row);
            // With the grid zeroed for each form, the sum further down equals the written value
            // only if exactly that one value was stored. The sum finds stray writes and the read
            // of (cellX, cellY) finds the place.
            Call("ds_grid_clear", {grid, R(0)});
            // The value rises with the row, so something left over from an earlier form cannot be
            // taken for this one's.
            const RValue value = R(10 + row++);
            const std::string setError = ErrorOfCall("ds_grid_set", {form.grid, form.x, form.y, value});
            EXPECT_EQ(setError, form.error.empty() ? "" : "ds_grid_set " + form.error);
            RValue got;
            const std::string getError = ErrorOf([&] { got = Call("ds_grid_get", {form.grid, form.x, form.y}); });
            EXPECT_EQ(getError, form.error.empty() ? "" : "ds_grid_get " + form.error);
            const bool inside = form.cellX >= 0;
            EXPECT_EQ(Call("ds_grid_get_sum", {grid, R(0), R(0), R(2), R(1)}).val, inside ? value.val : 0);
            if (inside)
            {
                EXPECT_EQ(Call("ds_grid_get", {grid, R(form.cellX), R(form.cellY)}).val, value.val);
                EXPECT_EQ(got.Kind(), VALUE_REAL);
                EXPECT_EQ(got.val, value.val);
            }
            else
            {
                EXPECT_EQ(got.Kind(), VALUE_UNDEFINED);
            }
        }
        // The two forms outside the grid: reported by the checked accessors only.
        const std::string outside = "Grid " + std::to_string(IndexOf(grid)) + ", index out of bounds writing [-1,0]";
        EXPECT_EQ(Logged(log, outside), !release);
        EXPECT_EQ(Logged(log, "index out of bounds reading [3,0]"), !release);
    }
    Quillfire_SetFastVertexFunctions(false);

    // A cell changes kind both ways through the accessors, and a string result is replaced by a
    // real read.
    Call("ds_grid_set", {grid, R(1), R(1), Str("text")});
    EXPECT_EQ(TextOf(Call("ds_grid_get", {grid, R(1), R(1)})), "text");
    Call("ds_grid_set", {grid, R(1), R(1), R(4)});
    EXPECT_EQ(Call("ds_grid_get", {grid, R(1), R(1)}).val, 4);
    // The accessor is called by its id because the case needs to supply the result slot itself,
    // already holding a string, and Call hands back a result of its own.
    int32_t getId = -1;
    Code_Function_Find("ds_grid_get", &getId);
    RValue result = Str("old");
    RValue args[3] = {grid, R(1), R(1)};
    Code_Function_Call(getId, &result, nullptr, nullptr, 3, args);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.val, 4);
}

// KQCallBuiltin hands ds_grid_set and ds_grid_get to their pointer forms, which serve the plain
// cases themselves: every call gives what the accessor in the table gives (result, cell, console
// and error alike), checked and unchecked, and a replaced accessor gets every call.
TEST_F(DataStructures, GridPointerFormsDoWhatTheAccessorsDo)
{
    const RValue grid = Call("ds_grid_create", {R(3), R(2)});
    const RValue map = Call("ds_map_create");
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        RValue preset; // the result before the call
        RValue cell;   // cell (1, 1) before the call
    };
    // The rows state no expected outcome; each is run both ways and the two outcomes must agree.
    // The order matters at one place: row 9, a plain ds_grid_get of cell (1,1), is used by number
    // after the loop, so a row added before it shifts that use.
    const Case cases[] = {
        {"ds_grid_set", {grid, R(1), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {R(IndexOf(grid)), R(1.5), R(1), R(5)}, R(3), R(2)},
        {"ds_grid_set", {grid, R(1), R(1), Str("text")}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(1), R(1), R(5)}, RValue(), Str("old")},
        {"ds_grid_set", {grid, R(1), R(1), R(5)}, Str("owned result"), R(2)},
        {"ds_grid_set", {grid, R(3), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, Str("1"), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {map, R(1), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(1), R(1)}, RValue(), R(2)},
        {"ds_grid_get", {grid, R(1), R(1)}, RValue(), R(2)},
        {"ds_grid_get", {grid, R(1), R(1)}, Str("owned result"), R(2)},
        {"ds_grid_get", {grid, R(1), R(1)}, R(8), Str("text")},
        {"ds_grid_get", {grid, R(1), R(-1)}, R(8), R(2)},
        {"ds_grid_get", {grid, RValue(), R(1)}, R(8), R(2)},
        {"ds_grid_get", {grid, R(1)}, R(8), R(2)},
        // Reals the int32 conversion cannot hold: 2^32 + 1 wraps to 1 as the getters convert it.
        {"ds_grid_set", {grid, R(4294967297.0), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(1), R(-4294967295.0), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {R(IndexOf(grid) + 4294967296.0), R(1), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(std::numeric_limits<double>::quiet_NaN()), R(1), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(1), R(1e300), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(-0.5), R(1.9), R(5)}, RValue(), R(2)},
        {"ds_grid_set", {grid, R(2147483648.0), R(1), R(5)}, RValue(), R(2)},
    };
    struct Outcome
    {
        std::string result, cell, console, error;
        // The defaulted comparison covers all four texts, so the two ways must match in what they
        // print and raise as well as in what they return.
        bool operator==(const Outcome&) const = default;
    };
    auto run = [&](const Case& c, bool pointers)
    {
        // Both runs of a row start from the same grid: zeros everywhere and the row's own content
        // in cell (1,1). Otherwise the second run would see what the first had written.
        Call("ds_grid_clear", {grid, R(0)});
        Call("ds_grid_set", {grid, R(1), R(1), c.cell});
        const BuiltinOutcome call = CallBuiltinOneWay(c.name, c.args, c.preset, pointers);
        return Outcome{call.result, TextOf(Call("ds_grid_get", {grid, R(1), R(1)})), call.console, call.error};
    };
    for (bool release : {false, true})
    {
        Quillfire_SetFastVertexFunctions(release);
        int32_t row = 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (release ? "unchecked" : "checked") << " case " << row++);
            EXPECT_EQ(run(c, true), run(c, false));
        }
    }
    Quillfire_SetFastVertexFunctions(false);

    // A replaced accessor is called for the plain cases too, and the accessors' switch gives the
    // forms back.
    Code_Function_Replace("ds_grid_get", [](RValue* r, QFLObject*, QFLObject*, int32_t, RValue*) { r->SetReal(-5); });
    // Row 9 is a read the pointer form would normally serve by itself. Getting -5 shows that
    // replacing the accessor in the table took the form out of the way; the 2 after
    // DS_SetGridAccessors is the cell's real content again.
    EXPECT_EQ(run(cases[9], true).result, std::to_string(VALUE_REAL) + " -5");
    DS_SetGridAccessors(true);
    EXPECT_EQ(run(cases[9], true).result, std::to_string(VALUE_REAL) + " 2");
    int32_t getId = -1;
    Code_Function_Find("ds_grid_get", &getId);
    // Asserted and not just expected, because the next line indexes the array of forms with this
    // id and would read past its end otherwise.
    ASSERT_LT(getId, g_BuiltinPointerFormCount);
    EXPECT_NE(g_BuiltinPointerForms[getId], nullptr);
}

// The grid pointer forms know the last grid by the grid argument that named it (its kind and
// payload): every form of argument naming one of two grids, taken in turn, writes the grid it names
// and becomes the key; a grid made in a destroyed grid's slot is found anew through the old key.
TEST_F(DataStructures, GridPointerFormsKnowTheLastGridByItsArgument)
{
    const RValue first = Call("ds_grid_create", {R(3), R(2)});
    const RValue second = Call("ds_grid_create", {R(4), R(4)});
    // Index 0 is required by a row below: the bits of the second grid's reference, read as a
    // double, make a tiny number that truncates to 0, and the row expects that to name `first`.
    ASSERT_EQ(IndexOf(first), 0);
    RValue marked = first;
    marked.kind |= 0x01000000u; // a mark in the kind's top byte
    struct Case
    {
        const char* name;
        RValue grid;
        // A reference to one of the two variables above, not a copy, since the loop decides which
        // grid is the other one by comparing addresses.
        const RValue& names;
    };
    // The order is part of the test. The real follows directly on the reference with the same 64
    // bits, so a lookup that compared the payload and not the kind would write to the second grid.
    // The neighbours of the other rows likewise change the kind, the payload or the mark.
    const Case cases[] = {
        {"reference", first, first},
        {"index", R(IndexOf(first)), first},
        {"other grid's reference", second, second},
        // A real with the payload of that reference is a number near 0, naming the first grid.
        {"real of the reference's bits", R(std::bit_cast<double>(second.v64)), first},
        {"fraction of its index", R(IndexOf(second) + 0.75), second},
        {"marked reference", marked, first},
        {"other grid's index", R(IndexOf(second)), second},
        {"reference again", first, first},
    };
    int32_t setId = -1;
    Code_Function_Find("ds_grid_set", &setId);
    auto set = [&](RValue grid, double x, double y, double value)
    {
        RValue rx = R(x);
        RValue ry = R(y);
        RValue rv = R(value);
        RValue* args[4] = {&grid, &rx, &ry, &rv};
        RValue result = R(-1);
        KQCallBuiltin(nullptr, nullptr, &result, 4, setId, args);
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    };
    double written = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        set(c.grid, 1, 1, ++written);
        // Kind() drops the mark, so a marked reference is kept under the same key as the plain
        // one. The payload is stored bit for bit, which tells 1 from 1.75 although both name grid
        // 1.
        EXPECT_EQ(g_DsGridLookup.argumentKind, c.grid.Kind());
        EXPECT_EQ(g_DsGridLookup.argumentPayload, c.grid.v64);
        EXPECT_EQ(Call("ds_grid_get", {c.names, R(1), R(1)}).val, written);
        // The value just written is new in each round, so finding it in the other grid as well
        // could only mean that the write went to both or to the wrong one.
        const RValue& other = &c.names == &first ? second : first;
        EXPECT_NE(Call("ds_grid_get", {other, R(1), R(1)}).val, written);
    }

    Call("ds_grid_destroy", {first});
    // The new grid is 2 by 3 where the old one was 3 by 2, so cell (1,2) exists in the new one
    // alone. The last row left the old reference as the key, and writing through it has to find
    // the new grid's size and cells.
    const RValue reused = Call("ds_grid_create", {R(2), R(3)});
    ASSERT_EQ(IndexOf(reused), IndexOf(first));
    set(first, 1, 2, 99);
    EXPECT_EQ(Call("ds_grid_get", {reused, R(1), R(2)}).val, 99);
}

// The grid forms serve a compiled call's count (four arguments to ds_grid_set, three to
// ds_grid_get) and an undefined result in one test; every call that test leaves out (another
// count, a result that owns nothing or a string, a mark in the top byte of any argument's kind or
// of the result's) ends as the accessor in the table ends it: the same result, cell, console and
// error, checked and unchecked.
TEST_F(DataStructures, GridFormsPastTheirOneTestDoWhatTheAccessorsDo)
{
    const RValue grid = Call("ds_grid_create", {R(3), R(2)});
    // Takes its value by copy, so the unmarked original can be used again in other rows. The bit
    // lies outside what Kind() returns, and a test on the whole `kind` field sees it.
    auto marked = [](RValue value)
    {
        value.kind |= 0x01000000u;
        return value;
    };
    struct Case
    {
        const char* label;
        const char* name;
        std::vector<RValue> args;
        RValue preset; // the result before the call
    };
    // Apart from the two plain rows, each row departs from a plain call in the count, the result
    // or one mark, some of them with a position outside as well. If a row fails, its label
    // therefore says which condition the form treats differently from the accessor.
    const Case cases[] = {
        {"set", "ds_grid_set", {grid, R(1), R(1), R(5)}, RValue()},
        {"set, fifth argument", "ds_grid_set", {grid, R(1), R(1), R(5), R(7)}, RValue()},
        {"set, fifth argument, outside", "ds_grid_set", {grid, R(3), R(1), R(5), R(7)}, RValue()},
        {"set, real result", "ds_grid_set", {grid, R(1), R(1), R(5)}, R(3)},
        {"set, string result", "ds_grid_set", {grid, R(1), R(1), R(5)}, Str("owned result")},
        {"set, marked result", "ds_grid_set", {grid, R(1), R(1), R(5)}, marked(RValue())},
        {"set, marked grid", "ds_grid_set", {marked(grid), R(1), R(1), R(5)}, RValue()},
        {"set, marked column", "ds_grid_set", {grid, marked(R(1)), R(1), R(5)}, RValue()},
        {"set, marked row", "ds_grid_set", {grid, R(1), marked(R(1)), R(5)}, RValue()},
        {"set, marked value", "ds_grid_set", {grid, R(1), R(1), marked(R(5))}, RValue()},
        {"set, marked column, outside", "ds_grid_set", {grid, marked(R(-1)), R(1), R(5)}, RValue()},
        {"get", "ds_grid_get", {grid, R(1), R(1)}, RValue()},
        {"get, fourth argument", "ds_grid_get", {grid, R(1), R(1), R(7)}, RValue()},
        {"get, fourth argument, outside", "ds_grid_get", {grid, R(1), R(2), R(7)}, RValue()},
        {"get, real result", "ds_grid_get", {grid, R(1), R(1)}, R(3)},
        {"get, string result", "ds_grid_get", {grid, R(1), R(1)}, Str("owned result")},
        {"get, marked result", "ds_grid_get", {grid, R(1), R(1)}, marked(RValue())},
        {"get, marked grid", "ds_grid_get", {marked(grid), R(1), R(1)}, RValue()},
        {"get, marked column", "ds_grid_get", {grid, marked(R(1)), R(1)}, RValue()},
        {"get, marked row", "ds_grid_get", {grid, R(1), marked(R(1))}, RValue()},
        {"get, marked row, outside", "ds_grid_get", {grid, R(1), marked(R(2))}, RValue()},
    };
    struct Outcome
    {
        std::string result, cell, console, error;
        bool operator==(const Outcome&) const = default;
    };
    auto run = [&](const Case& c, bool pointers)
    {
        Call("ds_grid_clear", {grid, R(2)});
        const BuiltinOutcome call = CallBuiltinOneWay(c.name, c.args, c.preset, pointers);
        const RValue cell = Call("ds_grid_get", {grid, R(1), R(1)});
        // The cell's raw kind is part of the outcome because a marked value may be stored: if one
        // way kept the mark in the cell and the other dropped it, the texts would be the same and
        // the kinds would not.
        return Outcome{call.result, std::to_string(cell.kind) + " " + TextOf(cell), call.console, call.error};
    };
    for (bool release : {false, true})
    {
        Quillfire_SetFastVertexFunctions(release);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (release ? "unchecked " : "checked ") << c.label);
            EXPECT_EQ(run(c, true), run(c, false));
        }
    }
    Quillfire_SetFastVertexFunctions(false);
}

TEST_F(DataStructures, EventMapHelpers)
{
    // Each triple is a key, a number and a text; a null text means that the number is the value.
    // The key "a" comes twice and the first one stays: the map has one entry, the real 1, and the
    // later text is dropped.
    const int32_t event = DsMap_CreateFromTriples(2, "a", 1.0, static_cast<const char*>(nullptr), "a", 0.0, "text");
    const RValue eventMap = RValue::MakeReal(event);
    EXPECT_EQ(Call("ds_map_size", {eventMap}).val, 1);
    const RValue a = Call("ds_map_find_value", {eventMap, Str("a")});
    EXPECT_EQ(a.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(a.val, 1);
    // Returns 1 although "a" is already there and keeps its value, so the result says that the map
    // exists and not that an entry was added. For a destroyed map, further down, it is 0.
    EXPECT_EQ(DsMap_AddRealChecked(event, "a", 5), 1);
    EXPECT_EQ(DsMap_AddRealChecked(event, "b", 5), 1);
    EXPECT_EQ(Call("ds_map_find_value", {eventMap, Str("a")}).val, 1);
    {
        // DS_GetMap may be called only with the structure lock held, and the map it returns is
        // used inside the same scope. An index of -1 gives null and no error.
        DsMutexScope lock;
        EXPECT_EQ(DS_GetMap(event)->Size(), 2);
        EXPECT_EQ(DS_GetMap(-1), nullptr);
    }
    // The call without the lock stops the process on an assertion that names DsMutex_HeldHere. The
    // death test runs it in a child process, so the tables of this one are not affected.
    EXPECT_DEATH(DS_GetMap(event), "DsMutex_HeldHere");

    const RValue maps[3] = {Call("ds_map_create"), Call("ds_map_create"), Call("ds_map_create")};
    // The middle of three maps is removed, so the freed slot lies between two living ones. The
    // helpers report it as absent, and Ext_DsMapCreate then has to reuse that very index.
    Call("ds_map_destroy", {maps[1]});
    EXPECT_EQ(DsMap_AddRealChecked(IndexOf(maps[1]), "k", 1), 0);
    EXPECT_FALSE(DsMap_AddReal(IndexOf(maps[1]), "k", 1));
    EXPECT_FALSE(DsMap_AddString(99999, "k", "v"));
    const int32_t created = Ext_DsMapCreate();
    EXPECT_EQ(created, IndexOf(maps[1]));
    Ext_DsMapAddInt(created, "int", 7);
    // A second add under the same key is dropped here as well, leaving 7. The integer is kept as a
    // real, the kind that scripts get for numbers.
    Ext_DsMapAddInt(created, "int", 8);
    Ext_DsMapAddString(created, "text", "hello");
    const RValue seven = Call("ds_map_find_value", {R(created), Str("int")});
    EXPECT_EQ(seven.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(seven.val, 7);
    EXPECT_EQ(TextOf(Call("ds_map_find_value", {R(created), Str("text")})), "hello");
    // For an unknown map the Ext_ form raises an error where DsMap_AddReal just returned false.
    // Only part of the message is looked for, because its tail holds the table's count.
    EXPECT_NE(ErrorOf([] { Ext_DsMapAddReal(99999, "k", 1); }).find("invalid reference to (ds_map)"),
              std::string::npos);

    // At least one structure of each kind is alive before the sweep, so the zero counts afterwards
    // show that DS_DestroyAll emptied all six tables.
    Call("ds_grid_create", {R(2), R(2)});
    Call("ds_priority_create");
    Call("ds_queue_create");
    Call("ds_stack_create");
    Call("ds_list_create");
    Event_SetAsyncLoadMap(event);
    DS_DestroyAll();
    // The async-load entry held the index of a map that is now gone. It has to be -1 afterwards,
    // or a later event would use whatever map takes that slot next.
    EXPECT_EQ(g_EventMaps.asyncLoad, -1);
    using Stats = int32_t (*)(int32_t*, int32_t*);
    for (Stats stats : {DS_StackStats, DS_QueueStats, DS_ListStats, DS_MapStats, DS_PriorityStats, DS_GridStats})
    {
        int32_t highest = 0;
        // The second output may be null when the caller wants the highest index alone.
        EXPECT_EQ(stats(&highest, nullptr), 0);
        EXPECT_EQ(highest, -1);
    }
}

TEST_F(DataStructures, Registration)
{
    struct Family
    {
        const char* prefix;
        // Names without their prefix, paired with the registered argument count; -1 stands for a
        // variable number, as with push and add, which take several values in one call.
        std::vector<std::pair<const char*, int32_t>> members;
    };
    // The rows follow the order of registration, since the loop below compares them with the table
    // entry by entry. A new built-in belongs at the same place in both, and the total of 137 has
    // to grow with it.
    const Family families[] = {
        {"ds_", {{"set_precision", 1}, {"exists", 2}}},
        {"ds_stack_",
         {{"create", 0}, {"destroy", 1}, {"clear", 1}, {"copy", 2}, {"size", 1}, {"empty", 1}, {"push", -1},
          {"pop", 1}, {"top", 1}, {"write", 1}, {"read", 2}}},
        {"ds_queue_",
         {{"create", 0}, {"destroy", 1}, {"clear", 1}, {"copy", 2}, {"size", 1}, {"empty", 1}, {"enqueue", -1},
          {"dequeue", 1}, {"head", 1}, {"tail", 1}, {"write", 1}, {"read", 2}}},
        {"ds_list_",
         {{"create", 0},     {"destroy", 1},      {"clear", 1},        {"copy", 2},        {"size", 1},
          {"empty", 1},      {"add", -1},         {"insert", 3},       {"replace", 3},     {"delete", 2},
          {"find_index", 2}, {"find_value", 2},   {"is_map", 2},       {"is_list", 2},     {"mark_as_list", 2},
          {"mark_as_map", 2}, {"sort", 2},        {"shuffle", 1},      {"write", 1},       {"read", 2},
          {"set", 3},        {"set_post", 3},     {"set_pre", 3}}},
        {"ds_map_",
         {{"create", 0},          {"destroy", 1},       {"clear", 1},           {"copy", 2},
          {"size", 1},            {"empty", 1},         {"add", 3},             {"set", 3},
          {"set_pre", 3},         {"set_post", 3},      {"add_list", 3},        {"add_map", 3},
          {"replace", 3},         {"replace_list", 3},  {"replace_map", 3},     {"delete", 2},
          {"exists", 2},          {"keys_to_array", -1}, {"values_to_array", -1}, {"find_value", 2},
          {"is_map", 2},          {"is_list", 2},       {"find_previous", 2},   {"find_next", 2},
          {"find_first", 1},      {"find_last", 1},     {"write", 1},           {"read", 2},
          {"secure_save", 2},     {"secure_load", 1},   {"secure_load_buffer", 1}, {"secure_save_buffer", 2}}},
        {"ds_priority_",
         {{"create", 0}, {"destroy", 1}, {"clear", 1}, {"copy", 2}, {"size", 1}, {"empty", 1}, {"add", 3},
          {"change_priority", 3}, {"find_priority", 2}, {"delete_value", 2}, {"delete_min", 1}, {"find_min", 1},
          {"delete_max", 1}, {"find_max", 1}, {"write", 1}, {"read", 2}}},
        {"ds_grid_",
         {{"create", 2},          {"destroy", 1},          {"copy", 2},               {"resize", 3},
          {"width", 1},           {"height", 1},           {"clear", 2},              {"set", 4},
          {"set_pre", 4},         {"set_post", 4},         {"add", 4},                {"multiply", 4},
          {"set_region", 6},      {"add_region", 6},       {"multiply_region", 6},    {"set_disk", 5},
          {"add_disk", 5},        {"multiply_disk", 5},    {"set_grid_region", 8},    {"add_grid_region", 8},
          {"multiply_grid_region", 8}, {"get", 3},         {"get_sum", 5},            {"get_max", 5},
          {"get_min", 5},         {"get_mean", 5},         {"get_disk_sum", 4},       {"get_disk_max", 4},
          {"get_disk_min", 4},    {"get_disk_mean", 4},    {"value_exists", 6},       {"value_x", 6},
          {"value_y", 6},         {"value_disk_exists", 5}, {"value_disk_x", 5},      {"value_disk_y", 5},
          {"shuffle", 1},         {"write", 1},            {"read", 2},               {"sort", 3},
          {"to_mp_grid", -1}}},
    };
    ASSERT_EQ(Code_Function_Count(), 137);
    int32_t n = 0;
    for (const Family& family : families)
        for (const auto& [suffix, argc] : family.members)
        {
            const char* name = nullptr;
            // Starts at -2 because -1 is a valid registered count; an entry that was not filled in
            // would otherwise pass for a variable one.
            int32_t registered = -2;
            Code_Function_GetEntry(n++, &name, nullptr, &registered);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(std::string(name), std::string(family.prefix) + suffix);
            EXPECT_EQ(registered, argc) << name;
        }
    // The table was asserted to hold 137 entries and the loop must have visited as many, so
    // neither a row left out here nor an extra registration goes unnoticed.
    EXPECT_EQ(n, 137);
}
} // namespace
