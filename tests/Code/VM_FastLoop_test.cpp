// The fast loop of the byte-code machine: the forms it runs in place (local reads and stores, local
// array elements, the fused compare-and-branch and arithmetic sequences) give what the handlers give
// for every kind of value, fall back to the handlers for the kinds they do not take, and never reuse
// a local's cell past a call or a nested entry.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <string>

#include "ByteCodeGame.h"
#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Platform/MemoryManager.h"
#include "host/Log.h"

using bytecodegame::ByteCodeGame;
using bytecodegame::TestArgs;
using bytecodegame::TestCalls;

namespace
{
class VMFastLoop : public ByteCodeGame
{
};

// x := TestArgs()[0] (any kind), then the text that follows.
std::string WithLocal(const std::string& rest)
{
    return "push.i 0\nconv.i.v\ncall.i test_arg #1\npop.v.v #-7 $x$\n" + rest;
}
} // namespace

TEST_F(VMFastLoop, CompareAndBranchOverLocalKinds)
{
    // push.l, an int32 constant, set.i.v, bf: 1 when the comparison holds, else 0.
    struct Case
    {
        const char* what;
        RValue local;
        const char* compare;
        const char* constant;
        double expected;
        const char* error;
    };
    const Case cases[] = {
        {"real below", RValue::MakeReal(2.5), "lt", "3", 1, nullptr},
        {"real within epsilon is equal", RValue::MakeReal(3.000001), "eq", "3", 1, nullptr},
        {"real within epsilon is not less", RValue::MakeReal(2.999999), "lt", "3", 0, nullptr},
        {"int32 greater", RValue::MakeInt32(-2), "gt", "-3", 1, nullptr},
        {"int32 equal", RValue::MakeInt32(7), "ne", "7", 0, nullptr},
        {"bool as real", RValue::MakeBool(true), "ge", "1", 1, nullptr},
        {"NaN is not equal", RValue::MakeReal(NAN), "eq", "0", 0, nullptr},
        {"NaN is not unequal", RValue::MakeReal(NAN), "ne", "0", 0, nullptr},
        {"int64 through the handler", RValue::MakeInt64(1LL << 40), "gt", "1", 1, nullptr},
        {"text that is no number equals 0", Str("word"), "eq", "0", 1, nullptr},
        {"text that is no number ordered", Str("word"), "lt", "1", 0,
         "unable to convert string \"word\" to int64"},
        {"undefined is unequal", RValue(), "ne", "0", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestArgs() = {c.local};
        const std::string text =
            WithLocal(std::string("push.l.v $x$\npush.i ") + c.constant + "\nset.i.v #" + c.compare +
                      "\nbf no\npush.i.e 1\nconv.i.v\nret.v\nno:\n" + "push.i.e 0\nconv.i.v\nret.v\n");
        ASSERT_TRUE(LoadScript("compare", text, 1));
        RValue r;
        if (!RunsCleanly("compare", c.error, &r)) continue;
        EXPECT_EQ(r.kind, VALUE_REAL);
        EXPECT_EQ(r.val, c.expected);
    }
}

TEST_F(VMFastLoop, CompareAndBranchTakesWhatTheComparisonGives)
{
    // Every comparison kind with bt and with bf, over reals (within and beyond the tolerance, which
    // is also widened), int32s and a bool: the sequence run as one gives what the comparison and the
    // branch give run on their own (a branch after the push.l splits them).
    const char* const kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    const RValue locals[] = {RValue::MakeReal(2.5),    RValue::MakeReal(3),     RValue::MakeReal(3.000001),
                             RValue::MakeReal(3.6),    RValue::MakeReal(-1e300), RValue::MakeInt32(2),
                             RValue::MakeInt32(3),     RValue::MakeInt32(4),    RValue::MakeBool(true)};
    const double before = g_MathEpsilon;
    int32_t taken = 0;
    for (const char* kind : kinds)
        for (const char* branch : {"bt", "bf"})
        {
            const std::string rest = std::string("push.i 3\nset.i.v #") + kind + "\n" + branch +
                                     " yes\npush.i.e 0\nconv.i.v\nret.v\nyes:\npush.i.e 1\nconv.i.v\nret.v\n";
            datafile::AssembledGame game;
            game.functions = {{"qfl_Script_fused", WithLocal("push.l.v $x$\n" + rest), 1},
                              {"qfl_Script_split", WithLocal("push.l.v $x$\nb at\nat:\n" + rest), 1}};
            ASSERT_TRUE(Load(game));
            for (const double eps : {before, 0.75})
                for (size_t i = 0; i < sizeof(locals) / sizeof(locals[0]); ++i)
                {
                    SCOPED_TRACE(std::string(kind) + " " + branch + ", epsilon " + std::to_string(eps) + ", local " +
                                 std::to_string(i));
                    Code_SetMathEpsilon(eps);
                    TestArgs() = {locals[i]};
                    RValue fused;
                    RValue split;
                    EXPECT_EQ(ErrorOfRun("fused", {}, &fused), "");
                    EXPECT_EQ(ErrorOfRun("split", {}, &split), "");
                    EXPECT_EQ(fused.val, split.val);
                    taken += fused.val == 1 ? 1 : 0;
                }
        }
    Code_SetMathEpsilon(before);
    // bt and bf take opposite ways: half of all the runs jump.
    EXPECT_EQ(taken, 2 * 6 * 9);
}

TEST_F(VMFastLoop, ArithmeticSequencesOverLocalKinds)
{
    // y := x OP operand, pushed (ret) or stored into a local first; also with the local's push on its
    // own (a branch after it), so that a constant operand and the operation run as their own pair.
    struct Case
    {
        const char* what;
        RValue local;
        const char* operand; // the push of the second operand
        const char* operation;
        RValue expected;
        const char* error;
    };
    const Case cases[] = {
        {"real + immediate", RValue::MakeReal(1.5), "push.i.e 2", "add.i.v", RValue::MakeReal(3.5), nullptr},
        {"real - int32 constant", RValue::MakeReal(10), "push.i 4", "sub.i.v", RValue::MakeReal(6), nullptr},
        {"real * double", RValue::MakeReal(3), "push.d 0.5", "mul.d.v", RValue::MakeReal(1.5), nullptr},
        {"real * negative immediate", RValue::MakeReal(2.5), "push.i.e -2", "mul.i.v", RValue::MakeReal(-5), nullptr},
        {"real / int32 constant", RValue::MakeReal(9), "push.i 4", "div.i.v", RValue::MakeReal(2.25), nullptr},
        {"real / local real", RValue::MakeReal(9), "push.l.v $x$", "div.v.v", RValue::MakeReal(1), nullptr},
        {"real + local real", RValue::MakeReal(1.25), "push.l.v $x$", "add.v.v", RValue::MakeReal(2.5),
         nullptr},
        {"real - real variable", RValue::MakeReal(4), "push.d 0.5\nconv.d.v", "sub.v.v",
         RValue::MakeReal(3.5), nullptr},
        {"real / real variable", RValue::MakeReal(3), "push.d 0.5\nconv.d.v", "div.v.v", RValue::MakeReal(6),
         nullptr},
        {"real * local real", RValue::MakeReal(3), "push.l.v $x$", "mul.v.v", RValue::MakeReal(9), nullptr},
        {"real / 0 is infinite", RValue::MakeReal(1), "push.i.e 0", "div.i.v", RValue::MakeReal(INFINITY),
         nullptr},
        {"int32 + immediate stays int32", RValue::MakeInt32(2), "push.i.e 3", "add.i.v", RValue::MakeInt32(5),
         nullptr},
        {"int32 wraps", RValue::MakeInt32(2147483647), "push.i.e 1", "add.i.v",
         RValue::MakeInt32(-2147483647 - 1), nullptr},
        {"text + text", Str("ab"), "push.l.v $x$", "add.v.v", Str("abab"), nullptr},
        {"undefined", RValue(), "push.i.e 1", "add.i.v", RValue(), "DoAdd :2: undefined value"},
    };
    for (const Case& c : cases)
        for (const bool store : {false, true})
            for (const bool split : {false, true})
            {
                SCOPED_TRACE(std::string(c.what) + (store ? " (stored)" : " (pushed)") +
                             (split ? " (split)" : ""));
                TestArgs() = {c.local};
                const std::string tail = store ? "pop.v.v #-7 $y$\npush.l.v $y$\nret.v\n" : "ret.v\n";
                const std::string text = WithLocal(std::string("push.l.v $x$\n") + (split ? "b at\nat:\n" : "") +
                                                   c.operand + "\n" + c.operation + "\n" + tail);
                ASSERT_TRUE(LoadScript("arith", text, 2));
                RValue r;
                if (RunsCleanly("arith", c.error, &r)) ExpectValue(r, c.expected);
            }
}

TEST_F(VMFastLoop, IntConstantsConvertedAtOncePushTheirReal)
{
    // push.i or push.i.e followed by conv.i.v push the real in one step; a branch to the conversion
    // alone converts what is on top then (here 7 pushed before the branch).
    struct Case
    {
        const char* what;
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"immediate", "push.i.e -3\nconv.i.v\nret.v\n", -3},
        {"int32 constant", "push.i 100000\nconv.i.v\nret.v\n", 100000},
        {"int32 extremes", "push.i -2147483648\nconv.i.v\npush.i 2147483647\nconv.i.v\nadd.v.v\nret.v\n", -1},
        {"branch to the conversion", "push.i.e 7\nb convert\npush.i.e 1\nconvert:\nconv.i.v\nret.v\n", 7},
        {"the pair after a branch target", "b pair\npair:\npush.i.e 9\nconv.i.v\nret.v\n", 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadScript("constant", c.text));
        RValue r;
        EXPECT_EQ(ErrorOfRun("constant", {}, &r), "");
        EXPECT_EQ(r.kind, VALUE_REAL);
        EXPECT_EQ(r.val, c.expected);
    }
}

TEST_F(VMFastLoop, ABranchToTheOperationAfterAConstantRunsItAlone)
{
    // push.i.e 1 and add.i.v run as one pair, but the branch lands on add.i.v with 5 and 3 on the
    // stack.
    ASSERT_TRUE(LoadScript("branch", "push.i.e 5\nconv.i.v\npush.i.e 3\nb op\npush.i.e 1\nop:\nadd.i.v\nret.v\n"));
    RValue r;
    EXPECT_EQ(ErrorOfRun("branch", {}, &r), "");
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 8);
}

TEST_F(VMFastLoop, LocalArrayElementsAsTheArrayLayerGivesThem)
{
    // x := an array of one element (TestArgs), then x[index] read, or x[index] := 9 and read back.
    // The caller's array shows what the store did to the array it shares with the local.
    struct Case
    {
        const char* what;
        RValue element;
        int32_t index;
        bool store;
        bool copyOnWrite;
        bool immutable;
        RValue expected;   // what the script returns
        double callerAfter; // the caller's element 0 afterwards (-1: it holds its text)
        int32_t lengthAfter;
        const char* error;
    };
    const Case cases[] = {
        {"real read", RValue::MakeReal(2.5), 0, false, false, false, RValue::MakeReal(2.5), 2.5, 1, nullptr},
        {"int32 read", RValue::MakeInt32(7), 0, false, false, false, RValue::MakeInt32(7), 7, 1, nullptr},
        {"text read", Str("ab"), 0, false, false, false, Str("ab"), -1, 1, nullptr},
        {"read past the end", RValue::MakeReal(1), 3, false, false, false, RValue(), 1, 1,
         "Variable Index [3] out of range [1]"},
        {"read below 0", RValue::MakeReal(1), -1, false, false, false, RValue(), 1, 1,
         "Variable Index [-1] out of range [1]"},
        {"real over real in place", RValue::MakeReal(1), 0, true, false, false, RValue::MakeReal(9), 9, 1, nullptr},
        {"real over real of a shared array copies", RValue::MakeReal(1), 0, true, true, false,
         RValue::MakeReal(9), 1, 1, nullptr},
        {"real over text", Str("ab"), 0, true, false, false, RValue::MakeReal(9), 9, 1, nullptr},
        {"real past the end grows", RValue::MakeReal(1), 2, true, false, false, RValue::MakeReal(9), 1, 3, nullptr},
        {"immutable", RValue::MakeReal(1), 0, true, false, true, RValue(), 1, 1, "Unable to write to immutable array"},
    };
    const bool savedCopyOnWrite = g_ArrayCopyOnWrite;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Array_SetCopyOnWrite(c.copyOnWrite);
        RValue array;
        RValue_SetArray(&array, Array_Create());
        Array_SetElement(&array, &c.element, nullptr, 0);
        if (c.immutable) array.pArray->flags |= QFLARRAY_IMMUTABLE;
        // With copy-on-write the array is stamped with another owner than the running code.
        int otherOwner = 0;
        if (c.copyOnWrite) array.pArray->owner = &otherOwner;
        TestArgs() = {array};
        const std::string index = "push.i " + std::to_string(c.index) + "\n";
        const std::string store = c.store ? "push.d 9.0\nconv.d.v\n" + index + "pop.v.v #-7 $x$[]\n" : "";
        ASSERT_TRUE(LoadScript("element", WithLocal(store + index + "push.v #-7 $x$[]\nret.v\n"), 1));
        RValue r;
        if (RunsCleanly("element", c.error, &r)) ExpectValue(r, c.expected);
        const QFLArray* after = TestArgs()[0].pArray;
        ASSERT_EQ(after->length, c.lengthAfter);
        if (c.callerAfter < 0)
            EXPECT_STREQ(RValue_StringText(&after->items[0]), "ab");
        else if ((after->items[0].kind & KIND_MASK) == VALUE_INT32)
            EXPECT_EQ(after->items[0].v32, c.callerAfter);
        else
            EXPECT_EQ(after->items[0].val, c.callerAfter);
        if (c.lengthAfter > 2)
        {
            EXPECT_EQ(after->items[2].val, 9);
        }
        TestArgs().clear();
    }
    Array_SetCopyOnWrite(savedCopyOnWrite);
}

TEST_F(VMFastLoop, StoresOverEveryOldKindKeepReferencesRight)
{
    // A local holding text, then a number, then text again, then undefined, 1,000 times: nothing the
    // stores replace is lost or kept.
    const std::string text = "push.i 0\nconv.i.v\npop.v.v #-7 $i$\n"
                             "loop:\n"
                             "push.l.v $i$\npush.i 1000\nset.i.v #lt\nbf end\n"
                             "push.s \"text\"\nconv.s.v\npop.v.v #-7 $x$\n"
                             "push.l.v $i$\npop.v.v #-7 $x$\n"
                             "push.l.v $x$\npush.l.v $x$\npop.v.v #-7 $y$\npop.v.v #-7 $x$\n"
                             "push.s \"more\"\nconv.s.v\npop.v.v #-7 $y$\n"
                             "push.s \"again\"\nconv.s.v\npop.v.v #-7 $x$\n"
                             "push.l.v $x$\npop.v.v #-7 $y$\n"
                             "push.l.v $i$\npush.i.e 1\nadd.i.v\npop.v.v #-7 $i$\n"
                             "b loop\n"
                             "end:\n"
                             "push.l.v $y$\nret.v\n";
    ASSERT_TRUE(LoadScript("stores", text, 3));
    Run("stores"); // the caches are made
    const int64_t before = MemoryManager::TotalTracked();
    {
        RValue r = Run("stores");
        EXPECT_STREQ(RValue_StringText(&r), "again");
    }
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

TEST_F(VMFastLoop, LocalCellsAreNotReusedPastCallsOrNestedEntries)
{
    datafile::AssembledGame game;
    // rec(n): x := n; x + rec(n - 1) after the call (each frame reads its own x).
    const std::string rec = "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\npop.v.v #-7 $x$\n"
                            "push.l.v $x$\npush.i.e 0\nset.i.v #le\nbf recurse\n"
                            "push.l.v $x$\nret.v\n"
                            "recurse:\n"
                            "push.l.v $x$\npush.i.e 1\nsub.i.v\ncall.i rec #1\n"
                            "push.l.v $x$\nadd.v.v\nret.v\n";
    // nest(): x := the next count; below 3 runs itself again as a nested entry; returns its own x.
    const std::string nest = "call.i test_count #0\npop.v.v #-7 $x$\n"
                             "push.l.v $x$\npush.i.e 3\nset.i.v #lt\nbf done\n"
                             "push.i.e 0\nconv.i.v\ncall.i test_arg #1\ncall.i test_perform #1\npopz.v\n"
                             "done:\npush.l.v $x$\nret.v\n";
    game.functions = {{"qfl_Script_rec", rec, 1, 1}, {"qfl_Script_nest", nest, 1}};
    ASSERT_TRUE(Load(game));

    RValue r = Run("rec", {RValue::MakeReal(10)});
    EXPECT_EQ(r.val, 55);

    TestCalls() = 0;
    TestArgs() = {RValue::MakeReal(Script_FindId("nest"))};
    r = Run("nest");
    EXPECT_EQ(TestCalls(), 3);
    EXPECT_EQ(r.val, 1);
}

TEST_F(VMFastLoop, LocalCellsFoundBeforeACallServeTheCallerAfterIt)
{
    // No built-in runs between the caller's reads of x before and after each call: the cells found
    // before the call serve after it only when they are the caller's own. Each function reads its
    // argument through the argument target.
    const std::string takeArgument = "push.v #-13 $@0$\npop.v.v #-7 $x$\n";
    // argrec(n) = n + argrec(n - 1), 0 at 0: recursion by script id.
    const std::string argrec = takeArgument + "push.l.v $x$\npush.i.e 0\nset.i.v #le\nbf recurse\n"
                                              "push.l.v $x$\nret.v\n"
                                              "recurse:\n"
                                              "push.l.v $x$\npush.i.e 1\nsub.i.v\ncall.i argrec #1\n"
                                              "push.l.v $x$\nadd.v.v\nret.v\n";
    // outer(n) = n + inner(n + 4), inner(a) = 2a: another function's x between the caller's reads.
    const std::string outer = takeArgument + "push.l.v $x$\npush.i.e 4\nadd.i.v\ncall.i inner #1\n"
                                             "push.l.v $x$\nadd.v.v\nret.v\n";
    const std::string inner = takeArgument + "push.l.v $x$\npush.l.v $x$\nadd.v.v\nret.v\n";
    // valrec(n): argrec through a method value made from its own script id (the machine's value call).
    const int32_t valrecId = FUNCTION_ID_SCRIPT + 3;
    const std::string valrec = takeArgument + "push.l.v $x$\npush.i.e 0\nset.i.v #le\nbf recurse\n"
                                              "push.l.v $x$\nret.v\n"
                                              "recurse:\n"
                                              "push.l.v $x$\npush.i.e 1\nsub.i.v\n"
                                              "push.i -1\nconv.i.v\npush.i " +
                               std::to_string(valrecId) +
                               "\nconv.i.v\ncall.v #1\n"
                               "push.l.v $x$\nadd.v.v\nret.v\n";
    datafile::AssembledGame game;
    game.functions = {{"qfl_Script_argrec", argrec, 1, 1},
                      {"qfl_Script_outer", outer, 1, 1},
                      {"qfl_Script_inner", inner, 1, 1},
                      {"qfl_Script_valrec", valrec, 1, 1}};
    ASSERT_TRUE(Load(game));
    ASSERT_EQ(Script_FindId("valrec"), valrecId);
    struct Case
    {
        const char* script;
        double argument;
        double expected;
    };
    const Case cases[] = {{"argrec", 10, 55}, {"outer", 3, 17}, {"valrec", 10, 55}, {"argrec", 30, 465}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        RValue r;
        EXPECT_EQ(ErrorOfRun(c.script, {RValue::MakeReal(c.argument)}, &r), "");
        EXPECT_EQ(r.kind, VALUE_REAL);
        EXPECT_EQ(r.val, c.expected);
    }
}

TEST_F(VMFastLoop, LocalsKeptForTheNextRunHoldNothingOfTheLastOne)
{
    // keep(): x := 5 when the test argument is true (or a new text when it is a text); returns x.
    // The next run of the same code gets the locals object back: what it finds there is unset.
    const std::string text = "push.i.e 0\nconv.i.v\ncall.i test_arg #1\nconv.v.b\nbf read\n"
                             "push.i 5\nconv.i.v\npop.v.v #-7 $x$\n"
                             "push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v\npop.v.v #-7 $t$\n"
                             "read:\npush.l.v $x$\nret.v\n";
    ASSERT_TRUE(LoadScript("keep", text, 2));
    struct Case
    {
        bool set;
        const char* error;
    };
    const Case cases[] = {{true, nullptr}, {false, "local variable x("}, {true, nullptr}, {false, "local variable x("}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set ? "set" : "not set");
        TestArgs() = {RValue::MakeBool(c.set)};
        RValue r;
        if (RunsCleanly("keep", c.error, &r))
        {
            EXPECT_EQ(r.val, 5);
        }
    }
    // The text a run left in its locals goes with the run.
    TestArgs() = {RValue::MakeBool(true)};
    Run("keep");
    const int64_t before = MemoryManager::TotalTracked();
    Run("keep");
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
}

TEST_F(VMFastLoop, LocalsOfAValueCallHoldNothingOfItsLastRun)
{
    // keep() as above, called as a method value made from its script id: a value call takes the
    // locals object the last run of the same code left, which holds nothing of that run.
    const std::string keep = "push.i.e 0\nconv.i.v\ncall.i test_arg #1\nconv.v.b\nbf read\n"
                             "push.i 5\nconv.i.v\npop.v.v #-7 $x$\n"
                             "read:\npush.l.v $x$\nret.v\n";
    const std::string call = "push.i -1\nconv.i.v\npush.i " + std::to_string(FUNCTION_ID_SCRIPT) +
                             "\nconv.i.v\ncall.v #0\nret.v\n";
    datafile::AssembledGame game;
    game.functions = {{"qfl_Script_keep", keep, 1}, {"qfl_Script_call_keep", call}};
    ASSERT_TRUE(Load(game));
    ASSERT_EQ(Script_FindId("keep"), FUNCTION_ID_SCRIPT);
    for (const bool set : {true, false, true, false})
    {
        SCOPED_TRACE(set ? "set" : "not set");
        TestArgs() = {RValue::MakeBool(set)};
        RValue r;
        const std::string error = ErrorOfRun("call_keep", {}, &r);
        if (!set)
        {
            EXPECT_NE(error.find("local variable x("), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(r.val, 5);
    }
}

TEST_F(VMFastLoop, ArgumentPushesCopyWhatTheArgumentHolds)
{
    // twice(a) = a + a, reading its argument twice through the argument target, and again through a
    // local it is stored in at once; kept(a) returns that local at once, called by call_kept; a
    // missing argument reads undefined.
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_twice", "push.v #-13 $@0$\npush.v #-13 $@0$\nadd.v.v\nret.v\n", 0, 1},
        {"qfl_Script_second", "push.v #-13 $@1$\nret.v\n", 0, 1},
        {"qfl_Script_stored",
         "push.v #-13 $@0$\npop.v.v #-7 $a$\npush.l.v $a$\npush.l.v $a$\nadd.v.v\nret.v\n", 1, 1},
        {"qfl_Script_kept", "push.v #-13 $@0$\npop.v.v #-7 $a$\npush.l.v $a$\nret.v\n", 1, 1},
        {"qfl_Script_call_kept", "push.v #-13 $@0$\ncall.i kept #1\nret.v\n", 0, 1},
    };
    ASSERT_TRUE(Load(game));
    struct Case
    {
        const char* what;
        RValue argument;
        RValue expected;
    };
    const Case cases[] = {
        {"real", RValue::MakeReal(1.5), RValue::MakeReal(3)},
        {"int32", RValue::MakeInt32(4), RValue::MakeInt32(8)},
        {"text", Str("ab"), Str("abab")},
    };
    const auto expectValue = [](const RValue& r, const RValue& expected)
    {
        ASSERT_EQ(r.kind, expected.kind);
        if ((r.kind & KIND_MASK) == VALUE_STRING)
        {
            EXPECT_STREQ(RValue_StringText(&r), RValue_StringText(&expected));
        }
        else if ((r.kind & KIND_MASK) == VALUE_INT32)
        {
            EXPECT_EQ(r.v32, expected.v32);
        }
        else if ((r.kind & KIND_MASK) == VALUE_REAL)
        {
            EXPECT_EQ(r.val, expected.val);
        }
    };
    for (const Case& c : cases)
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(std::string(c.what) + (run == 0 ? "" : " again"));
            expectValue(Run("twice", {c.argument}), c.expected);
            expectValue(Run("stored", {c.argument}), c.expected);
            expectValue(Run("call_kept", {c.argument}), c.argument);
        }
    expectValue(Run("call_kept", {}), RValue());
    // The text argument keeps its own reference: the caller's value is whole after the calls.
    RValue text = Str("kept");
    const int64_t before = MemoryManager::TotalTracked();
    for (int i = 0; i < 3; ++i)
        for (const char* script : {"twice", "stored", "call_kept"})
            Run(script, {text});
    EXPECT_EQ(MemoryManager::TotalTracked(), before);
    EXPECT_STREQ(RValue_StringText(&text), "kept");
    EXPECT_EQ(Run("second", {RValue::MakeReal(1)}).kind, VALUE_UNDEFINED);
}

TEST_F(VMFastLoop, ScriptCallsKeepTheirLocalsInFrameSlotsAsALocalsObjectHoldsThem)
{
    // slots(): x := 7, s := a text, then the case's tail. A script call keeps such locals in its
    // frame until something other than the fast loop's local reads and stores runs in it (here o :=
    // an object, a read of an unset local, a call of code that runs on the caller's locals), and in
    // a locals object from then on: results, error texts and references are a locals object's.
    const std::string head = "push.i 7\nconv.i.v\npop.v.v #-7 $x$\n"
                             "push.i 1\nconv.i.v\ncall.i test_arg #1\npop.v.v #-7 $s$\n";
    const std::string toObject = "push.i 0\nconv.i.v\ncall.i test_arg #1\npop.v.v #-7 $o$\n";
    struct Case
    {
        const char* what;
        std::string tail;
        const char* text;
        double real;
        const char* error;
    };
    const Case cases[] = {
        {"text from a slot", "push.l.v $s$\nret.v\n", "text", 0, nullptr},
        {"a number from a slot", "push.l.v $x$\nret.v\n", nullptr, 7, nullptr},
        {"text after the locals moved", toObject + "push.l.v $s$\nret.v\n", "text", 0, nullptr},
        {"a number after the locals moved", toObject + "push.l.v $x$\npush.i.e 1\nadd.i.v\nret.v\n", nullptr, 8,
         nullptr},
        {"a number stored after the locals moved, read by code on them",
         toObject + "push.i 9\nconv.i.v\npop.v.v #-7 $x$\ncall.i peek #0\nret.v\n", nullptr, 9, nullptr},
        {"an unset local", "push.l.v $o$\nret.v\n", nullptr, 0, "local variable o("},
        {"an error leaves the call", "push.l.v $s$\ncall.i test_raise #1\nret.v\n", nullptr, 0, "text"},
        {"code on the caller's locals", "call.i peek #0\nret.v\n", nullptr, 7, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        datafile::AssembledGame game;
        // slots() is called by id and as a method value made from its id.
        game.functions = {{"qfl_Script_slots", head + c.tail, 3},
                          {"qfl_Script_main", "call.i slots #0\nret.v\n"},
                          {"qfl_Script_peek", "push.l.v $x$\nret.v\n"},
                          {"qfl_Script_main_value", "push.i -1\nconv.i.v\npush.i " +
                                                        std::to_string(FUNCTION_ID_SCRIPT) +
                                                        "\nconv.i.v\ncall.v #0\nret.v\n"}};
        ASSERT_TRUE(Load(game));
        ASSERT_EQ(Script_FindId("slots"), FUNCTION_ID_SCRIPT);
        Script_GetRecord(Script_Find("peek"))->m_code->m_flags |= 4;
        RValue object;
        JS_NewObject(&object);
        TestArgs() = {object, Str("text")};
        const int32_t references = TestArgs()[1].pString->refCount;
        int64_t before = 0;
        for (int run = 0; run < 4; ++run)
        {
            if (run == 2) before = MemoryManager::TotalTracked();
            RValue r;
            const std::string error = ErrorOfRun(run % 2 == 0 ? "main" : "main_value", {}, &r);
            if (c.error != nullptr)
                EXPECT_NE(error.find(c.error), std::string::npos) << error;
            else if (c.text != nullptr)
                EXPECT_STREQ(RValue_StringText(&r), c.text);
            else
                EXPECT_EQ(r.val, c.real);
        }
        // Nothing a run put in its locals outlives it (a raised error keeps its own records, as it
        // does from any code).
        EXPECT_EQ(TestArgs()[1].pString->refCount, references);
        if (c.error == nullptr)
        {
            EXPECT_EQ(MemoryManager::TotalTracked(), before);
        }
    }

    // rec(n) = n + rec(n - 1), 0 at 0, 1,500 calls deep, by script id, through a method value
    // made from its own id and through a method object of its own script (the test argument 1):
    // the stack block moves many times under the calls' slots (inside the call instruction, after
    // the caller's slots were last read), and each call still reads and writes its own x.
    const std::string recHead = "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\npop.v.v #-7 $x$\n"
                                "push.l.v $x$\npush.i.e 0\nset.i.v #le\nbf recurse\n"
                                "push.l.v $x$\nret.v\n"
                                "recurse:\n"
                                "push.l.v $x$\npush.i.e 1\nsub.i.v\n";
    const std::string recTail = "push.l.v $x$\nadd.v.v\npop.v.v #-7 $x$\npush.l.v $x$\nret.v\n";
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_rec", recHead + "call.i rec #1\n" + recTail, 1, 1},
        {"qfl_Script_recv",
         recHead + "push.i -1\nconv.i.v\npush.i " + std::to_string(FUNCTION_ID_SCRIPT + 1) +
             "\nconv.i.v\ncall.v #1\n" + recTail,
         1, 1},
        {"qfl_Script_recm",
         recHead + "push.i -1\nconv.i.v\npush.i.e 1\nconv.i.v\ncall.i test_arg #1\ncall.v #1\n" + recTail, 1,
         1}};
    ASSERT_TRUE(Load(game));
    ASSERT_EQ(Script_FindId("recv"), FUNCTION_ID_SCRIPT + 1);
    RValue method;
    static_cast<QFLMethod*>(RValue_NewMethodObject(&method))->m_script =
        Script_GetRecord(Script_Find("recm"));
    TestArgs() = {RValue::MakeReal(0), method};
    for (const char* script : {"rec", "recv", "recm", "recm"})
    {
        SCOPED_TRACE(script);
        EXPECT_EQ(Run(script, {RValue::MakeReal(1500)}).val, 1500.0 * 1501 / 2);
    }
}

TEST_F(VMFastLoop, ScriptCallsOnceTheirEntryIsKnownEnterAsTheFirstCallDid)
{
    // The first call of a script finds out how it is entered; later calls with at least its
    // declared arguments enter it directly. Each case runs three times: padding, extra arguments,
    // frame-slot locals and no locals give the same every time, and what changes the entry after
    // it is known (the constructor mark, the trace switch, code on the caller's locals) is seen by
    // the next call.
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_kinds2", "call.i test_argkinds #0\nret.v\n", 0, 2},
        {"qfl_Script_twice",
         "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\npop.v.v #-7 $a$\npush.l.v $a$\npush.l.v $a$\nadd.v.v\nret.v\n",
         1, 1},
        {"qfl_Script_two", "push.s \"b\"\nconv.s.v\npush.d 1.0\nconv.d.v\ncall.i kinds2 #2\nret.v\n"},
        {"qfl_Script_one", "push.d 1.0\nconv.d.v\ncall.i kinds2 #1\nret.v\n"},
        {"qfl_Script_three",
         "push.i.e 3\nconv.i.v\npush.s \"b\"\nconv.s.v\npush.d 1.0\nconv.d.v\ncall.i kinds2 #3\nret.v\n"},
        {"qfl_Script_nested",
         "push.i 21\nconv.i.v\ncall.i twice #1\ncall.i twice #1\npush.i.e 1\nconv.i.v\nadd.v.v\nret.v\n"},
        {"qfl_Script_local_then_call", "push.i 5\nconv.i.v\npop.v.v #-7 $a$\ncall.i twice_local #0\nret.v\n", 1},
        {"qfl_Script_twice_local", "push.l.v $a$\npush.l.v $a$\nadd.v.v\nret.v\n", 1},
    };
    ASSERT_TRUE(Load(game));
    struct Case
    {
        const char* script;
        const char* text;
        double real;
    };
    const Case cases[] = {
        {"two", "0,1", 0},       {"one", "0,5", 0},    {"three", "0,1,0", 0},
        {"nested", nullptr, 85}, {"two", "0,1", 0},    {"one", "0,5", 0},
    };
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.script) + " in round " + std::to_string(round));
            RValue r = Run(c.script);
            if (c.text != nullptr)
                EXPECT_STREQ(RValue_StringText(&r), c.text);
            else
                EXPECT_EQ(r.val, c.real);
        }

    CCode* kinds = Script_GetRecord(Script_Find("kinds2"))->m_code;
    kinds->m_flags |= static_cast<int32_t>(0x80000000u);
    EXPECT_EQ(ErrorOfRun("one"), "calling a constructor directly - constructors should only be called using new");
    kinds->m_flags &= 0x7FFFFFFF;
    RValue again = Run("two");
    EXPECT_STREQ(RValue_StringText(&again), "0,1");

    {
        host::LogCollector log;
        VM_SetScriptTrace(true);
        Run("two");
        VM_SetScriptTrace(false);
        EXPECT_TRUE(log.Contains("script call = qfl_Script_kinds2")) << log.Text();
    }

    // twice_local on its own locals reads an unset local; on its caller's it reads the caller's 5.
    EXPECT_NE(ErrorOfRun("local_then_call").find("local variable a("), std::string::npos);
    EXPECT_NE(ErrorOfRun("local_then_call").find("local variable a("), std::string::npos);
    Script_GetRecord(Script_Find("twice_local"))->m_code->m_flags |= 4;
    EXPECT_EQ(Run("local_then_call").val, 10);
}
