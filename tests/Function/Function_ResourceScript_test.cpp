// The path, script, timeline and object built-ins of the resource family: indirect calls and the
// arguments they hand on, the path queries and edits, timeline moments and the object parent chain.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "EngineReset.h"
#include "ObjectGame.h"
#include "ScriptTest.h"

#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Function/Function_Resource.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine.h"

namespace
{
// Type halves of a reference value, in the form RefType returns them. They are written out here
// instead of being taken from the engine headers, so a changed type number makes these tests fail.
constexpr int32_t kRefObject = 0x1000000;
constexpr int32_t kRefPath = 0x1000004;
constexpr int32_t kRefTimeline = 0x1000007;

// What the recording functions saw, one "a,b,c" line per call.
std::vector<std::string> g_resourceCalls;
// Both recorders overwrite this with the pending-new count they find while running. The start
// value -99 differs from the 0 and 1 the tests work with, so it shows that no recorder has run.
int32_t g_pendingNewSeen = -99;

// Built-ins receive an array of values and scripts an array of pointers, so exactly one of the two
// parameters is used. When `pointers` is set, `values` is never read and may be null. With argc 0
// neither is touched and the text is empty, which is how a call without arguments is recorded.
std::string JoinArguments(int32_t argc, RValue* const* pointers, const RValue* values)
{
    std::string text;
    for (int32_t i = 0; i < argc; ++i)
        text += (i > 0 ? "," : "") + TextOf(pointers != nullptr ? *pointers[i] : values[i]);
    return text;
}

// Returns the bare argument count, while RecordScript returns 100 more, so the result alone tells
// which kind of function ran: two arguments give 2 here and 102 there.
void RecordBuiltin(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    g_resourceCalls.push_back(JoinArguments(argc, nullptr, args));
    g_pendingNewSeen = g_PendingNewCount;
    result->SetReal(argc);
}

// A built-in of three fixed arguments that reads the third whatever it is given.
void ThirdArgumentBuiltin(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Reads the third slot without looking at the argument count. The caller therefore has to
    // provide all three slots that the registration promises, even when it was given fewer values.
    g_resourceCalls.push_back(TextOf(args[2]));
    result->SetReal(3);
}

// Takes its arguments through pointers and must return `result` as well as fill it, as the
// compiled-function signature demands.
RValue* RecordScript(QFLObject*, QFLObject*, RValue* result, int32_t argc, RValue** args)
{
    g_resourceCalls.push_back(JoinArguments(argc, args, nullptr));
    g_pendingNewSeen = g_PendingNewCount;
    result->SetReal(100 + argc);
    return result;
}

// The name carries the prefix "qfl_Script_" and equals the one SetUp gives the CScript. Asked for
// the script's name, script_get_name answers without the prefix: "scr_record".
CompiledFunctionEntry g_recordEntry{"qfl_Script_scr_record",
                                    reinterpret_cast<CompiledFunctionPointer>(RecordScript), nullptr};

// The index is the low half of the 64-bit value. Narrowing to 32 bits before the signed cast drops
// the type and keeps negative indices: low bits 0xFFFFFFFF come back as -1, which the parent test
// relies on.
int32_t RefIndex(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v.v64));
}

// The type is the high half. The shift is done on an unsigned value, so no sign bits are pulled in
// from the top.
int32_t RefType(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}

// Registers two built-ins and one script anew for each test and keeps the numbers by which the
// tests call them.
class ResourceScript : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitResourceFunctions();
        // The count -1 registers a built-in that takes any number of arguments; `t_third` below is
        // registered with a fixed count of 3.
        Code_Function_Add("t_record", RecordBuiltin, -1);
        // The new entry is the last one, so its index is the count less one. This has to be read
        // before the next Code_Function_Add moves the count on.
        m_record = Code_Function_Count() - 1;
        Code_Function_Add("t_third", ThirdArgumentBuiltin, 3);
        m_third = Code_Function_Count() - 1;
        auto* script = new CScript("qfl_Script_scr_record");
        script->m_compiled = &g_recordEntry;
        // Script ids are the script's slot plus FUNCTION_ID_SCRIPT. The offset keeps them apart
        // from built-in indices, since script_execute accepts both kinds of number.
        m_script = FUNCTION_ID_SCRIPT + Script_Add(script);
        // The recorders write to globals, which outlive the fixture object, so every test starts
        // by emptying them.
        g_resourceCalls.clear();
        g_pendingNewSeen = -99;
    }
    void TearDown() override { testgame::Remove(); }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so it encloses
    // all registrations and the loaded game.
    EngineReset m_reset;
    int32_t m_record = -1;
    int32_t m_third = -1;
    int32_t m_script = -1;
};

TEST_F(ResourceScript, ScriptExecuteExtHandsOnTheChosenElements)
{
    // One call of script_execute_ext. An empty `error` means that the call must raise nothing.
    struct Case
    {
        const char* what;
        std::vector<RValue> rest; // the arguments after the function
        const char* passed;       // what the function saw; null: not called
        const char* error;
    };
    // The offset may equal the array length: with three elements, 3 hands on nothing and 4 is
    // refused, hence the range 0..3 in the message. A count below zero also hands on nothing but
    // still makes the call. A non-array is reported as such only when no offset follows; with one
    // it is treated as having length 0, so the range check answers first with 0..0.
    const std::vector<Case> cases = {
        {"offset 1", {Arr({R(1), R(2), R(3)}), R(1)}, "2,3", ""},
        {"offset 1, count 1", {Arr({R(1), R(2), R(3)}), R(1), R(1)}, "2", ""},
        {"negative count", {Arr({R(1), R(2), R(3)}), R(0), R(-4)}, "", ""},
        {"whole array", {Arr({R(1), R(2), R(3)})}, "1,2,3", ""},
        {"offset at the end", {Arr({R(1), R(2), R(3)}), R(3)}, "", ""},
        {"only the function", {}, "", ""},
        {"offset past the end",
         {Arr({R(1), R(2), R(3)}), R(4)},
         nullptr,
         "array base offset 4 is out of range 0..3"},
        {"negative offset",
         {Arr({R(1), R(2), R(3)}), R(-1)},
         nullptr,
         "array base offset -1 is out of range 0..3"},
        {"not an array", {R(7)}, nullptr, "script_execute_ext : argument 2 is not an array"},
        {"not an array, offset", {R(7), R(2)}, nullptr, "array base offset 2 is out of range 0..0"},
    };
    // Each case runs against a built-in and a script, because the chosen elements reach them in
    // different forms, as values and as pointers, and both have to agree.
    for (const int32_t function : {m_record, m_script})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (function == m_script ? " (script)" : " (built-in)"));
            g_resourceCalls.clear();
            // The script goes in as a reference and the built-in as a plain number, so both ways
            // of naming a function are covered. `function` already includes the script offset in
            // the first case.
            std::vector<RValue> args{function == m_script ? RValue::MakeRef(kRefScript, function)
                                                          : R(function)};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            EXPECT_EQ(ErrorOfCall("script_execute_ext", args), c.error);
            // Null and "" are different expectations: null demands that the function was not
            // reached, "" that it was called once with no arguments.
            if (c.passed == nullptr)
                EXPECT_TRUE(g_resourceCalls.empty());
            else
                EXPECT_EQ(g_resourceCalls, std::vector<std::string>{c.passed});
        }
}

TEST_F(ResourceScript, ScriptExecuteCallsBuiltinsAndScripts)
{
    // Starts from a known count, so that the 1 seen inside the call and the 0 after it can both be
    // put down to script_execute.
    g_PendingNewCount = 0;
    // A built-in gets the rest of the arguments directly.
    RValue result = Call("script_execute", {R(m_record), R(5), Str("a")});
    EXPECT_EQ(g_resourceCalls, std::vector<std::string>{"5,a"});
    EXPECT_EQ(result.val, 2);
    EXPECT_EQ(g_pendingNewSeen, 1) << "a constructor may be called this way";
    EXPECT_EQ(g_PendingNewCount, 0);

    // A fixed-count built-in given fewer values reads undefined for the missing ones.
    g_resourceCalls.clear();
    // One value for a built-in of three: slots two and three have to be filled in by the caller,
    // and the recorder shows the third.
    Call("script_execute", {R(m_third), R(1)});
    EXPECT_EQ(g_resourceCalls, std::vector<std::string>{"undefined"});

    // A script gets copies and its result comes back.
    g_resourceCalls.clear();
    result = Call("script_execute", {RValue::MakeRef(kRefScript, m_script), R(7), Str("b")});
    EXPECT_EQ(g_resourceCalls, std::vector<std::string>{"7,b"});
    EXPECT_EQ(result.val, 102);
    // The same script through the array form: one element and no offset gives 100 + 1.
    result = Call("script_execute_ext", {RValue::MakeRef(kRefScript, m_script), Arr({R(1)})});
    EXPECT_EQ(result.val, 101);

    // No such script: refused, the pending-new count restored.
    for (const int32_t missing : {m_script + 1, 99999, -1, m_script + FUNCTION_ID_SCRIPT})
    {
        // The numbers tried are the id just after the newest script, a large number, a negative
        // one, and a script id with the offset added twice.
        SCOPED_TRACE(missing);
        EXPECT_EQ(ErrorOfCall("script_execute", {R(missing), R(1)}),
                  "Trying to execute non-existing script.");
        EXPECT_EQ(g_PendingNewCount, 0);
    }

    // A method value stands for its function.
    g_resourceCalls.clear();
    const RValue method = NewNativeMethod(RecordBuiltin);
    Call("script_execute", {method, R(9)});
    EXPECT_EQ(g_resourceCalls, std::vector<std::string>{"9"});
    // The method was made from the C++ function alone, yet the name is the one SetUp registered
    // for that function.
    EXPECT_EQ(TextOf(Call("script_get_name", {method})), "t_record");

    // Names: a script id, a built-in index, nothing and a number past the built-ins.
    EXPECT_EQ(TextOf(Call("script_get_name", {RValue::MakeRef(kRefScript, m_script)})), "scr_record");
    EXPECT_EQ(TextOf(Call("script_get_name", {R(m_record)})), "t_record");
    EXPECT_EQ(TextOf(Call("script_get_name", {R(-1)})), "<undefined>");
    EXPECT_EQ(TextOf(Call("script_get_name", {R(99999)})), "<unknown>");
    EXPECT_EQ(Call("script_exists", {RValue::MakeRef(kRefScript, m_script)}).val, 1);
    EXPECT_EQ(Call("script_exists", {RValue()}).val, 0);
}

TEST_F(ResourceScript, PathQueriesAndEdits)
{
    const RValue added = Call("path_add");
    // Stops the test here if the kind is wrong, since RefType and RefIndex read the 64-bit field
    // and mean nothing for a plain number.
    ASSERT_EQ(added.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(RefType(added), kRefPath);
    const int32_t path = RefIndex(added);
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}})
        Call("path_add_point", {added, R(x), R(y), R(50)});
    EXPECT_EQ(Call("path_get_number", {added}).val, 3);
    // A point index past the end is answered with a default, 0 for the position and 1 for the
    // speed. That differs from the -1 given further down when the path itself is missing.
    EXPECT_EQ(Call("path_get_point_x", {added, R(99)}).val, 0);
    EXPECT_EQ(Call("path_get_point_speed", {added, R(99)}).val, 1);
    EXPECT_EQ(Call("path_get_point_y", {added, R(2)}).val, 100);
    EXPECT_EQ(Call("path_get_closed", {added}).val, 1);
    // A new path is closed, so the way back from (100,100) to (0,0) counts: 100 + 100 + 141.42 =
    // 341.42.
    EXPECT_NEAR(Call("path_get_length", {added}).val, 200 + std::sqrt(20000.0), 1e-3);

    // Out-of-range settings raise no error: a precision of 20 is stored as 8, and a kind of 5
    // reads back as 0.
    Call("path_set_precision", {added, R(20)});
    EXPECT_EQ(Call("path_get_precision", {added}).val, 8);
    Call("path_set_kind", {added, R(5)});
    EXPECT_EQ(Call("path_get_kind", {added}).val, 0);
    // Opening the path has to come before the position queries. The length drops to 200, so 0.25
    // lies 50 along the first side; on the closed path it would be about 85.
    Call("path_set_closed", {added, R(0)});
    EXPECT_EQ(Call("path_get_x", {added, R(0.25)}).val, 50);
    EXPECT_EQ(Call("path_get_speed", {added, R(0.25)}).val, 50);

    const RValue copy = Call("path_duplicate", {added});
    ASSERT_EQ(copy.kind, static_cast<uint32_t>(VALUE_REAL)) << "a plain number";
    // The plain number works wherever the reference did, so the path built-ins take either form.
    EXPECT_EQ(Call("path_get_number", {copy}).val, 3);
    Call("path_append", {copy, added});
    EXPECT_EQ(Call("path_get_number", {copy}).val, 6);
    Call("path_shift", {copy, R(10), R(0)});
    EXPECT_EQ(Call("path_get_point_x", {copy, R(0)}).val, 10);
    // The name is built from the slot number, and the copy took the slot right after the original.
    EXPECT_EQ(TextOf(Call("path_get_name", {copy})), "__newpath" + std::to_string(path + 1));

    // An emptied slot passes the range check and then finds no path.
    EXPECT_EQ(Call("path_delete", {copy}).val, 1);
    EXPECT_EQ(Call("path_exists", {copy}).val, 0);
    EXPECT_EQ(Call("path_get_length", {copy}).val, -1);
    EXPECT_EQ(Call("path_get_closed", {copy}).val, 0);
    EXPECT_EQ(Call("path_get_point_x", {copy, R(0)}).val, -1);
    EXPECT_EQ(TextOf(Call("path_get_name", {R(55)})), "<undefined>");
    EXPECT_EQ(ErrorOfCall("path_delete", {copy}), "Trying to delete non-existing path.");
    EXPECT_EQ(ErrorOfCall("path_duplicate", {copy}), "Trying to duplicate non-existing path.");
    // The two append errors tell which side is missing: the first argument is the target, the
    // second the source.
    EXPECT_EQ(ErrorOfCall("path_append", {copy, added}), "Appending to non-existing path.");
    EXPECT_EQ(ErrorOfCall("path_append", {added, copy}), "Appending a non-existing path.");
    EXPECT_EQ(ErrorOfCall("path_assign", {added, added}), "ERROR: Can not assign a path to itself!");
    EXPECT_EQ(ErrorOfCall("path_assign", {copy, added}), "") << "the empty slot gets a path";
    EXPECT_EQ(Call("path_exists", {copy}).val, 1);
    EXPECT_NE(ErrorOfCall("path_get_kind", {R(55)}), "") << "out of range";
    {
        ErrorQuietScope quiet;
        // Here the value returned by a refused call is wanted, not its message, so ErrorOfCall is
        // not used and the error is cleared by hand afterwards.
        EXPECT_EQ(Call("path_duplicate", {R(55)}).val, 0);
        Error_ClearMarked();
    }
}

TEST_F(ResourceScript, TimelineMoments)
{
    const RValue first = Call("timeline_add");
    ASSERT_EQ(first.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(RefType(first), kRefTimeline);
    const RValue second = Call("timeline_add");
    // An existing timeline without moments answers 0; a missing one answers -1, as checked after
    // the delete.
    EXPECT_EQ(Call("timeline_max_moment", {first}).val, 0) << "no moments";

    auto* other = new CScript("qfl_Script_scr_other");
    const int32_t otherScript = FUNCTION_ID_SCRIPT + Script_Add(other);
    // Moments are added out of order and time 10 twice. The result is two moments sorted by time,
    // 4 then 10, and the later script replaces the earlier one at 10.
    Call("timeline_moment_add_script", {first, R(10), RValue::MakeRef(kRefScript, m_script)});
    Call("timeline_moment_add_script", {first, R(4), RValue::MakeRef(kRefScript, m_script)});
    Call("timeline_moment_add_script", {first, R(10), RValue::MakeRef(kRefScript, otherScript)});
    EXPECT_EQ(Call("timeline_size", {first}).val, 2);
    EXPECT_EQ(Call("timeline_max_moment", {first}).val, 10);
    // Looks at the engine's own object, because the order and the code of the moments are checked
    // there. The pointer is not used after the timeline is deleted below.
    const CTimeLine* timeline = TimeLine_Data(RefIndex(first));
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->GetMomentTime(0), 4);
    EXPECT_EQ(timeline->GetMomentCode(1), TimeLine_ScriptCode(otherScript)) << "the second script is kept";

    // With moment 4 gone, the moment at 10 moves from position 1 to position 0.
    Call("timeline_moment_clear", {first, R(4)});
    EXPECT_EQ(timeline->GetMomentCode(0), TimeLine_ScriptCode(otherScript));
    Call("timeline_clear", {first});
    EXPECT_EQ(Call("timeline_size", {first}).val, 0);

    // Deleting the first moves the second down; the last slot is then empty.
    EXPECT_EQ(Call("timeline_delete", {first}).val, 1);
    EXPECT_EQ(Call("timeline_exists", {second}).val, 0);
    EXPECT_EQ(Call("timeline_max_moment", {second}).val, -1);
    EXPECT_EQ(Call("timeline_size", {second}).val, -1);
    EXPECT_EQ(Call("timeline_exists", {RValue()}).val, 0);
    EXPECT_EQ(TextOf(Call("timeline_get_name", {second})), "<undefined>");
    EXPECT_EQ(ErrorOfCall("timeline_delete", {second}), "Trying to delete non-existing timeline.");
}

TEST_F(ResourceScript, ObjectPropertiesAndAncestors)
{
    // The parent argument is a position in the list passed to Build: o_parent names 0 (o_grand),
    // o_child names 1 (o_parent), and -1 means no parent. Reordering the list breaks these links
    // and the constants below.
    datafile::ObjectEntry grand = objectgame::Object("o_grand", -1);
    grand.solid = 1;
    grand.sprite = 4;
    const std::vector<uint8_t> file =
        objectgame::Build({grand, objectgame::Object("o_parent", 0), objectgame::Object("o_child", 1),
                           objectgame::Object("o_lone", -1)});
    ASSERT_TRUE(objectgame::Load(file));
    const int32_t kGrand = 0, kParent = 1, kChild = 2, kLone = 3;

    struct Case
    {
        int32_t object, ancestor;
        double expected;
    };
    // Covers a direct parent, a grandparent, the reversed direction, the object itself, which does
    // not count as its own ancestor, and unrelated objects.
    for (const Case& c : {Case{kChild, kParent, 1}, Case{kChild, kGrand, 1}, Case{kParent, kChild, 0},
                          Case{kChild, kChild, 0}, Case{kLone, kGrand, 0}, Case{kGrand, kLone, 0}})
    {
        SCOPED_TRACE(std::to_string(c.object) + " of " + std::to_string(c.ancestor));
        // The object is passed as a number and the ancestor as a reference, so both forms are
        // exercised in one call.
        EXPECT_EQ(Call("object_is_ancestor", {R(c.object), RValue::MakeRef(kRefObject, c.ancestor)}).val,
                  c.expected);
    }

    const RValue none = Call("object_get_parent", {R(kLone)});
    ASSERT_EQ(none.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(RefType(none), kRefObject);
    // Having no parent is still reported as an object reference, with index -1, not as a plain
    // number.
    EXPECT_EQ(RefIndex(none), -1);
    EXPECT_EQ(RefIndex(Call("object_get_parent", {R(kChild)})), kParent);

    EXPECT_EQ(Call("object_get_solid", {R(kGrand)}).val, 1);
    EXPECT_EQ(Call("object_get_sprite", {R(kGrand)}).val, 4);
    Call("object_set_solid", {R(kGrand), R(0)});
    Call("object_set_persistent", {R(kLone), R(1)});
    Call("object_set_mask", {R(kLone), R(9)});
    EXPECT_EQ(Call("object_get_solid", {R(kGrand)}).val, 0);
    EXPECT_EQ(Call("object_get_persistent", {R(kLone)}).val, 1);
    EXPECT_EQ(Call("object_get_mask", {R(kLone)}).val, 9);
    EXPECT_EQ(TextOf(Call("object_get_name", {R(kChild)})), "o_child");
    EXPECT_EQ(Call("object_exists", {R(kChild)}).kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_FALSE(Call("object_exists", {RValue()}).val);

    // A parent loop made behind the loader's back: the walk ends all the same.
    Object_Get(kGrand)->m_parentIndex = kChild;
    // The chain now runs child, parent, grand and back to child without meeting o_lone, so a walk
    // that stopped only at -1 or at a match would never return.
    EXPECT_EQ(Call("object_is_ancestor", {R(kChild), R(kLone)}).val, 0);
    // Breaks the loop again before TearDown removes the objects.
    Object_Get(kGrand)->m_parentIndex = -1;
}

TEST_F(ResourceScript, StubsAndTheTpeQuery)
{
    const int32_t sprite = Sprite_CreateNew();
    // A string is refused even when it spells a number. The message counts arguments from 0, so
    // "argument 1" is the second one, whereas script_execute_ext above counts from 1.
    EXPECT_EQ(ErrorOfCall("sprite_get_tpe", {R(sprite), Str("0")}),
              "sprite_get_tpe argument 1 should be a Real!");
    EXPECT_EQ(Call("sprite_get_tpe", {R(sprite), R(0)}).val, 0);
    // The three cache-size setters take their arguments and answer 0.
    EXPECT_EQ(Call("sprite_set_cache_size", {R(sprite), R(10)}).val, 0);
    EXPECT_EQ(Call("font_set_cache_size", {R(0), R(10)}).val, 0);
    EXPECT_EQ(Call("sprite_set_cache_size_ext", {R(sprite), R(0), R(10)}).val, 0);
}
} // namespace
