// The byte-code machine over assembled games: buffers and their preparation, the listing and line
// information, the loop with its frames and returns, exceptions through try records, arithmetic,
// comparison and conversion, and the entry points that reach the machine.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ByteCodeGame.h"
#include "Code/Code_Call.h"
#include "Code/Code_CompiledValues.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "host/Log.h"

using bytecodegame::ByteCodeGame;
using bytecodegame::TestArgs;
using bytecodegame::TestCalls;

namespace
{
// Collects every line a console output is given.
class CaptureOutput : public ConsoleOutput
{
  public:
    // Takes the arguments as a va_list and formats them into a local buffer before appending.
    // vsnprintf keeps the terminator inside the buffer, so one call adds at most 4,095 characters
    // and a longer text is cut there.
    void OutputV(const char* format, va_list args) override
    {
        char line[4096];
        std::vsnprintf(line, sizeof(line), format, args);
        text += line;
    }
    std::string text;
};

// Lays the words out in the machine's own byte order, the way the buffers are read. An empty list
// gives an empty vector. The caller has to keep the vector alive, since a VMBuffer is built on its
// data pointer.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t i = 0;
    // memcpy is used because the byte vector is not declared as an array of words. The index moves
    // on inside the call, so word n lands at byte 4 * n.
    for (uint32_t w : words)
        std::memcpy(&bytes[4 * i++], &w, 4);
    return bytes;
}


std::string Collapse(const std::string& s)
{
    std::istringstream in(s);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}
} // namespace

// ---- Buffers -------------------------------------------------------------------------------------

class VMBuffers : public ByteCodeGame
{
  protected:
    // The base set-up comes first, then 43 more built-ins are added on top of whatever it left. So
    // id 42, which the handler test below calls, exists however many there were before.
    void SetUp() override
    {
        ByteCodeGame::SetUp();
        // Built-in ids up to 42 exist.
        for (int i = 0; i < 43; ++i)
            Code_Function_Add("builtin", bytecodegame::TestCount, 0);
    }
};

TEST_F(VMBuffers, CodeObjectsOnOneBlockShareOnePreparation)
{
    // Two one-word instructions, so word index and instruction index are the same in the offset
    // checks below.
    const std::vector<uint8_t> code = Words({0x840F0001u, 0x9C020000u});
    VMBuffer first(code.data(), static_cast<int32_t>(code.size()), 0, 0);
    VMBuffer second(code.data(), static_cast<int32_t>(code.size()), 0, 0);
    ASSERT_TRUE(VMBuffer_Prepare(&first));
    // Taken after the first preparation and before the second: if the second one allocated
    // anything, the two counts would differ.
    const int64_t allocations = MemoryManager::AllocationCount();
    ASSERT_TRUE(VMBuffer_Prepare(&second));
    EXPECT_EQ(MemoryManager::AllocationCount(), allocations);
    EXPECT_EQ(second.m_handlers, first.m_handlers);
    EXPECT_EQ(second.m_offsetMap, first.m_offsetMap);
    // Releasing the second buffer must clear its own pointer and leave the arrays standing,
    // because the first buffer still uses them. The checks after this read through the first
    // buffer to show it.
    VMBuffer_FreeDebugInfo(&second);
    EXPECT_EQ(second.m_handlers, nullptr);
    ASSERT_NE(first.m_handlers, nullptr);
    EXPECT_EQ(first.m_offsetMap[0], 0);
    EXPECT_EQ(first.m_offsetMap[1], 1);
    // The table index is the low five bits of the instruction's top byte: 0x9C & 0x1F is 28. The
    // same sum gives the other table indices used in these tests, such as 0xD9 to 25 and 0x45 to
    // 5.
    EXPECT_EQ(reinterpret_cast<VMHandler*>(first.m_handlers)[1], g_VMHandlerTable[28]);
}

TEST_F(VMBuffers, PreparationPicksSpecialisedHandlers)
{
    const std::vector<uint8_t> code = Words({
        0xD9020000u, 42u,        // call.i built-in 42
        0xD9020000u, 100005u,    // call.i script 5
        0xD9020000u, 499999u,    // call.i the script named by the first argument
        0x4555FFF9u, 0xA0000000u, // pop.v.v to a local
        0x4555FFF8u, 0xA0000000u, // the same form with another target
        0x07520000u,             // conv.i.v
        0x07500000u,             // conv.d.v
    });
    VMBuffer buffer(code.data(), static_cast<int32_t>(code.size()), 0, 0);
    ASSERT_TRUE(VMBuffer_Prepare(&buffer));
    auto* h = reinterpret_cast<VMHandler*>(buffer.m_handlers);
    // Id 42 lies below 100000 and is a built-in. 100005 is script 100005 - 100000 = 5. 499999 is
    // known only once the arguments are there, so it keeps the general call handler.
    EXPECT_EQ(h[0], VM_HandlerCallBuiltin);
    EXPECT_EQ(h[1], VM_HandlerCallScript);
    EXPECT_EQ(h[2], g_VMHandlerTable[25]);
    // The low half of the pop word is a signed target: 0xFFF9 is -7, a local, and gets the special
    // store. 0xFFF8 is -8 and stays with the general handler.
    EXPECT_EQ(h[3], VM_HandlerLocalStore);
    EXPECT_EQ(h[4], g_VMHandlerTable[5]);
    // An int32 turned into a variable has its own handler, while the double form just after it
    // keeps the general conversion from the table.
    EXPECT_EQ(h[5], VM_HandlerConvIntToVariable);
    EXPECT_EQ(h[6], g_VMHandlerTable[7]);
    // The map goes from word index to instruction index. Word 2 starts the second instruction,
    // hence 1. Word 3 is that instruction's operand, hence -1, which is how a branch into an
    // operand can be told from a valid one.
    EXPECT_EQ(buffer.m_offsetMap[2], 1);
    EXPECT_EQ(buffer.m_offsetMap[3], -1);
}

// A malformed buffer is reported and never runs.
TEST_F(VMBuffers, MalformedBuffersAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> code;
        const char* why;
    };
    // Branch offsets count words from the branch itself. 0xB6000010 goes 16 words on in a one-word
    // buffer, 0xB6000002 lands on the operand 7 of the push after it, and the low 23 bits of
    // 0xB67FFFFF are all ones, which is -1. In the first case a push of a double needs eight
    // operand bytes and finds four.
    const Case cases[] = {
        {"operand past the end", Words({0xC0000000u, 0u}), "runs past the end"},
        {"cut word", {0x01, 0x02}, "whole number of words"},
        {"branch outside", Words({0xB6000010u}), "not to an instruction"},
        {"branch into an operand", Words({0xB6000002u, 0xC0020000u, 7u}), "not to an instruction"},
        {"branch backwards out", Words({0xB67FFFFFu}), "not to an instruction"},
        {"string outside the table", Words({0xC0060000u, 5000u}), "not in the string table"},
        {"unknown built-in", Words({0xD9020000u, 99999u}), "does not exist"},
    };
    for (const Case& c : cases)
    {
        // A collector for each case keeps the messages apart, so the reason found is the one this
        // buffer caused.
        host::LogCollector log;
        VMBuffer buffer(c.code.data(), static_cast<int32_t>(c.code.size()), 0, 0);
        EXPECT_FALSE(VMBuffer_Prepare(&buffer, "qfl_Script_bad")) << c.what;
        EXPECT_TRUE(log.Contains("Error: byte code of qfl_Script_bad is malformed")) << c.what << log.Text();
        EXPECT_TRUE(log.Contains(c.why)) << c.what << log.Text();
        EXPECT_EQ(buffer.m_handlers, nullptr);
        // The refusal has to hold when the buffer is prepared again, here without a name for the
        // report. A buffer that passed the second time could be run with code already found to be
        // bad.
        EXPECT_FALSE(VMBuffer_Prepare(&buffer)) << c.what;
    }
    // A branch to the very end ends the run: that is allowed.
    const std::vector<uint8_t> end = Words({0xB6000001u});
    // One word of code and an offset of 1: the target is word 1, just past the last instruction.
    VMBuffer ok(end.data(), 4, 0, 0);
    EXPECT_TRUE(VMBuffer_Prepare(&ok));
}

TEST_F(VMBuffers, ListingPrintsTheAssemblerTextBack)
{
    // The text is written the way the listing prints it, so the branches carry absolute byte
    // addresses instead of labels. 0x4c is byte 76, or word 19. The lines cover operands of
    // several kinds and sizes: doubles, booleans, a 64-bit number, text, a negative short
    // constant, variable names and a built-in's name.
    const std::string text = "push.d 1.500000\n"
                             "push.i 7\n"
                             "push.b true\n"
                             "push.b false\n"
                             "push.l 123456789012\n"
                             "push.s \"hello\"\n"
                             "push.i.e -3\n"
                             "add.i.d\n"
                             "conv.d.v\n"
                             "pop.v.v #-7 $counter$\n"
                             "push.v #-1 $counter$\n"
                             "call.i test_count #0\n"
                             "set.v.v #lt\n"
                             "bt 0x00000000\n"
                             "b 0x0000004c\n"
                             "ret.v\n";
    ASSERT_TRUE(LoadScript("listed", text));
    CScript* script = Script_GetRecord(Script_Find("listed"));
    ASSERT_NE(script, nullptr);
    CaptureOutput out;
    VM_ListCode("listed", script->m_code->m_pCode, &out);
    // Source and listing are read side by side. A missing listing line fails inside the loop, and
    // a surplus one fails in the last getline after it.
    std::istringstream listing(out.text), source(text);
    std::string got, want;
    int lines = 0;
    while (std::getline(source, want))
    {
        ASSERT_TRUE(std::getline(listing, got)) << want;
        // "[address] offset : bytes" come first.
        const size_t colon = got.find(" : ");
        ASSERT_NE(colon, std::string::npos) << got;
        std::string rest = Collapse(got.substr(colon + 3));
        // After the collapse the bytes column is the first word, so everything past the first
        // blank is the mnemonic with its operands.
        rest = rest.substr(rest.find(' ') + 1);
        // Markers such as "#-7" or "#lt" are taken out of the source line before comparing,
        // because the listing does not show them: "pop.v.v #-7 $counter$" is expected back as
        // "pop.v.v $counter$".
        EXPECT_EQ(rest, Collapse(std::regex_replace(want, std::regex("#\\S+"), ""))) << got;
        ++lines;
    }
    // Guards the loop itself: with no line read from the source, the comparisons above would pass
    // without checking anything.
    EXPECT_EQ(lines, 16);
    EXPECT_FALSE(std::getline(listing, got)) << got;
    // The bytes column: a 12-byte instruction leaves one blank before the mnemonic.
    EXPECT_NE(out.text.find(" 00000000 : 000000c0000000000000f83f push.d"), std::string::npos) << out.text;
}

TEST_F(VMBuffers, LineEntriesAndLineDirectives)
{
    // Pairs of code offset and source position: offset 8 maps to position 10, offset 16 to
    // position 20. The lookup returns the last entry whose offset is not above the one asked for,
    // so 12 gives the first pair, 16 the second, and 4 lies before both and gives null.
    const int32_t table[] = {8, 10, 16, 20};
    VMBuffer lines(reinterpret_cast<const uint8_t*>(table), sizeof(table), 0, 0);
    EXPECT_EQ(VM_FindLineEntry(&lines, 4), nullptr);
    ASSERT_NE(VM_FindLineEntry(&lines, 12), nullptr);
    EXPECT_EQ(VM_FindLineEntry(&lines, 12)->position, 10);
    EXPECT_EQ(VM_FindLineEntry(&lines, 16)->position, 20);
    // An offset far past the last entry still belongs to that entry.
    EXPECT_EQ(VM_FindLineEntry(&lines, 400)->position, 20);
    // Four bytes are less than one eight-byte entry, so the table counts as empty even though the
    // data behind the pointer is valid.
    VMBuffer empty(reinterpret_cast<const uint8_t*>(table), 4, 0, 0);
    EXPECT_EQ(VM_FindLineEntry(&empty, 12), nullptr);

    // Line 3 holds a directive at its second character: lines 3 on are "foo.gml" from 40.
    static const char source[] = "a\nb\n #line foo.gml 40\nc\nd\n#line bar 9\ne";
    struct Case
    {
        int32_t position;
        int32_t line;
        const char* name;
        const char* text;
    };
    // The directive's own line already carries its number, 40, and the following lines count on
    // from there: 41, 42, 43. The "#line bar 9" starts at the first character of its line and
    // changes neither the number nor the name, so the last case still reports 43 in foo.gml.
    const Case cases[] = {
        {0, 1, nullptr, "a"},  {2, 2, nullptr, "b"},   {5, 40, "foo.gml", " #line foo.gml 40"},
        {22, 41, "foo.gml", "c"}, {24, 42, "foo.gml", "d"}, {27, 43, "foo.gml", "#line bar 9"},
    };
    for (const Case& c : cases)
    {
        // The offset is left at 0, since both functions under test work from the source position.
        VMLineEntry entry{0, c.position};
        char* name = nullptr;
        EXPECT_EQ(VM_GetLineInfo(&entry, source, &name), c.line) << c.position;
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.position;
        else
            EXPECT_STREQ(name, c.name) << c.position;
        // The name is handed over to the caller, who frees it in each round. In the first two
        // cases, ahead of the directive, it is still null here.
        VM_Free(name);
        EXPECT_STREQ(VM_GetSourceLine(&entry, source), c.text) << c.position;
    }
    // Without an entry the line is -1, and the name pointer may be null when the caller does not
    // want the name.
    EXPECT_EQ(VM_GetLineInfo(nullptr, source, nullptr), -1);
    EXPECT_STREQ(VM_GetSourceLine(nullptr, source), "<unknown source line>");
}

// ---- The loop and frames -------------------------------------------------------------------------

using VMLoop = ByteCodeGame;

TEST_F(VMLoop, ReturnsAndArguments)
{
    datafile::AssembledGame game;
    // The order matters: script ids start at 100000 in list order, so `three` is 100002, the
    // number `by_argument` pushes. The last number of an entry is its declared argument count, 3
    // for `three`.
    game.functions = {
        {"qfl_Script_falls_off", "push.i.e 5\npopz.i\n"},
        {"qfl_Script_calls_falls_off", "call.i falls_off #0\nret.v\n"},
        {"qfl_Script_three", "call.i test_argkinds #0\nret.v\n", 0, 3},
        {"qfl_Script_calls_three", "push.d 1.0\nconv.d.v\ncall.i three #1\nret.v\n"},
        {"qfl_Script_balanced",
         "push.i.e 9\nconv.i.v\npush.d 1.0\nconv.d.v\ncall.i three #1\npopz.v\nret.v\n"},
        {"qfl_Script_empty_stack", "push.i.e 1\npopz.i\n"},
        {"qfl_Script_by_argument", "push.d 7.0\nconv.d.v\npush.i 100002\nconv.i.v\ncall.i 499999 #2\nret.v\n"},
        {"qfl_Script_exits", "push.d 3.0\nconv.d.v\nexit\n"},
        {"qfl_Script_calls_exits", "call.i exits #0\nret.v\n"},
        {"qfl_Script_ends_in_builtin", "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\n", 0, 1},
        {"qfl_Script_calls_ends_in_builtin",
         "push.i.e 6\nconv.i.v\npush.i.e 9\nconv.i.v\ncall.i ends_in_builtin #1\nadd.v.v\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    // The callee ends without `ret` after dropping its 5, and the caller then returns what the
    // call left on its stack: real 0.
    RValue r = Run("calls_falls_off");
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 0);

    // Declared three, given one: two undefined; the caller finds one result for its one argument.
    EXPECT_STREQ(RValue_StringText(&(r = Run("calls_three"))), "0,5,5");
    // The 9 lies under the argument of the call. If the return removed the three declared values
    // instead of the one that was passed, the 9 would be gone or misplaced when `ret.v` takes it.
    r = Run("balanced");
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 9);

    // At depth 0 with nothing left on the stack the result is untouched.
    RValue marker = RValue::MakeReal(77);
    // The marker is a value the script could not produce, so finding 77 afterwards shows that
    // nothing was written to the result.
    Script_Perform(Script_FindId("empty_stack"), m_self, m_self, 0, &marker, nullptr);
    EXPECT_EQ(marker.val, 77);

    // 499999 runs the script its first argument names (script 2, "three") with the rest.
    EXPECT_STREQ(RValue_StringText(&(r = Run("by_argument"))), "0,5,5");
    // `exit` leaves the 3.0 behind on the stack and gives undefined, unlike falling off the end,
    // which gives real 0.
    r = Run("calls_exits");
    EXPECT_EQ(r.kind, VALUE_UNDEFINED);
    // A function whose last instruction is a built-in call (here of its argument, 9) falls off
    // after it: real 0 for the caller.
    r = Run("calls_ends_in_builtin");
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 6);

    // Called from the engine with one argument, the script sees its declared three.
    EXPECT_STREQ(RValue_StringText(&(r = Run("three", {RValue::MakeInt32(4)}))), "7,5,5");
}

TEST_F(VMLoop, ACallThatEndsWithoutRetReleasesWhatItLeftOnItsStack)
{
    // Each callee ends without `ret` with values still on its stack, among them text (a variable
    // from a built-in, a raw string constant, a string variable made from one, a call's result):
    // its caller gets real 0, and no reference or record of what was left outlives the call, by
    // either loop, on every way to the end that leaves the same values.
    const std::string text = "push.i.e 0\nconv.i.v\ncall.i test_arg #1\n"; // the test's text, as a variable
    // A `ret` or `exit` over such values lets them go with the call too (run as the entry, the
    // returning code releases what lies below its result as well).
    const std::string returnsZero = "push.i.e 0\nconv.i.v\nret.v\n";
    struct Case
    {
        const char* what;
        std::string callee;
        bool exits = false;   // the callee's result is undefined
        bool returns = false; // run as the entry too
    };
    // The callees differ in how the leftover values come about. In the loop case n goes 3, 2, 1,
    // 0, and each round ends with the stack as it found it. In the branch to the end `bf` is taken
    // on 0, so "never" is not pushed. In the last case one way leaves a double and the other an
    // integer, so there is no single layout at the end.
    const Case cases[] = {
        {"a return over text", text + "push.s \"left\"\n" + returnsZero, false, true},
        {"a return over text in a branch", text + "push.i.e 1\nbt yes\nb out\nyes:\n" + returnsZero + "out:\n", false,
         true},
        {"an exit over text", text + "push.s \"left\"\nconv.s.v\nexit\n", true},
        {"a variable", text},
        {"a raw string", "push.s \"left\"\n"},
        {"a string variable", "push.s \"left\"\nconv.s.v\n"},
        {"values of every size", "push.d 2.5\n" + text + "push.i 7\npush.s \"left\"\npush.i.e 1\nconv.i.v\n"},
        {"under a branch's two ways", text + "push.i.e 1\nbf other\npush.s \"a\"\nb out\nother:\npush.s \"b\"\nout:\n"},
        {"a branch to the end", text + "push.i.e 0\nbf out\npush.s \"never\"\npopz.s\nout:\n"},
        {"a loop that leaves what it found", "push.i 3\nconv.i.v\npop.v.v #-7 $n$\nagain:\npush.l.v $n$\n"
                                            "push.i.e 1\nsub.i.v\npop.v.v #-7 $n$\npush.l.v $n$\npush.i.e 0\n"
                                            "set.i.v #gt\nbt again\n" + text},
        {"a script call's result", "call.i gives_text #0\n"},
        {"a call that ends with nothing left", "push.i.e 5\npopz.i\n"},
        // The ways leave different values: the stack is not read (numbers only, nothing to lose).
        {"ways that disagree", "push.i.e 1\nbf other\npush.d 1.0\nb out\nother:\npush.i.e 2\nout:\n"},
    };
    // The whole list runs twice, once in each loop, since both have to release the same values.
    for (const bool debugging : {false, true})
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + (debugging ? " in the debug loop" : ""));
        VMDebugger debugger;
        // A debugger whose server reports itself present is what sends the run through the debug
        // loop. The default one, with no callback set, leaves the normal loop in use.
        if (debugging) debugger.serverPresent = [] { return true; };
        VM_SetDebugger(debugger);
        datafile::AssembledGame game;
        // `leaves` is given one local for the case that stores n. `main` returns the callee's
        // result directly. `main_last` reaches it through `mid`, whose last instruction is the
        // call, so two frames in a row end without `ret`.
        game.functions = {{"qfl_Script_leaves", c.callee, 1},
                          {"qfl_Script_main", "call.i leaves #0\nret.v\n"},
                          {"qfl_Script_main_last", "call.i mid #0\npush.i.e 1\nconv.i.v\nadd.v.v\nret.v\n"},
                          {"qfl_Script_mid", "push.s \"mid\"\nconv.s.v\ncall.i leaves #0\n"},
                          {"qfl_Script_gives_text", text + "ret.v\n"}};
        ASSERT_TRUE(Load(game));
        // Set after loading and before the reference count is read, so the count includes the
        // test's own hold on the string and whatever the leaves add shows as a difference.
        TestArgs() = {Str("text")};
        const int32_t references = TestArgs()[0].pString->refCount;
        int64_t before = 0;
        // Even runs take `main`, odd runs `main_last`. Runs 0 and 1 let both paths make what they
        // keep for later calls, so the memory baseline is read at run 2, and the four runs after
        // that must not move it.
        for (int run = 0; run < 6; ++run)
        {
            if (run == 2) before = MemoryManager::TotalTracked();
            // mid ends with the call: it ends in turn, with its text and the call's result left,
            // and main_last goes on with its 0.
            RValue r = Run(run % 2 == 0 ? "main" : "main_last");
            // The callee's undefined reaches the test only through `main`. In `main_last` the
            // function between them falls off its end and hands on real 0, to which 1 is added, so
            // the result there is real 1 in every case.
            EXPECT_EQ(r.kind, c.exits && run % 2 == 0 ? VALUE_UNDEFINED : VALUE_REAL);
            EXPECT_EQ(r.val, run % 2 == 0 ? 0 : 1);
            if (c.returns)
            {
                EXPECT_EQ(Run("leaves").val, 0);
            }
        }
        // The debugger setting is shared by the whole program, so it is put back before the next
        // case or test runs.
        VM_SetDebugger(VMDebugger{});
        // The string's count shows a reference kept or dropped once too often. The tracked total
        // shows blocks that stayed behind, including those of strings the byte code made itself.
        EXPECT_EQ(TestArgs()[0].pString->refCount, references);
        EXPECT_EQ(MemoryManager::TotalTracked(), before);
    }
}

TEST_F(VMLoop, DeepRecursionGrowsTheStackAndKeepsEveryFrame)
{
    // rec(n) = rec(n - 1) + n, reading its argument again after the call returns.
    const std::string rec = "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\n"
                            "push.i.e 0\nset.i.v #le\nbf recurse\n"
                            "push.i.e 0\nconv.i.v\nret.v\n"
                            "recurse:\n"
                            "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\npush.i.e 1\nsub.i.v\n"
                            "call.i rec #1\n"
                            "push.i.e 0\nconv.i.v\ncall.i test_myarg #1\nadd.v.v\nret.v\n";
    ASSERT_TRUE(LoadScript("rec", rec, 0, 1));
    // A first short run leaves the lasting allocations made, so the baseline below is not
    // disturbed by them.
    Run("rec", {RValue::MakeReal(1)}); // the caches are made
    const int64_t before = MemoryManager::TotalTracked();
    RValue r = Run("rec", {RValue::MakeReal(2000)});
    EXPECT_EQ(r.kind, VALUE_REAL);
    // 2000 * 2001 / 2 = 2,001,000. One wrong addend in the 2,000 returns would change the sum.
    EXPECT_EQ(r.val, 2000.0 * 2001.0 / 2.0);
    EXPECT_EQ(MemoryManager::TotalTracked(), before); // the grown blocks went back
    // A shallow run after the deep one shows the machine still works once the larger stack has
    // been given back: 10 + 9 + ... + 1 = 55.
    r = Run("rec", {RValue::MakeReal(10)});
    EXPECT_EQ(r.val, 55);
}

TEST_F(VMLoop, LargeArgumentCountsGrowTheStackFirst)
{
    // 8,191 declared arguments from the engine and through a byte-code call; dup of 32,768 values.
    datafile::AssembledGame game;
    // `dup.d #n` copies the top n + 1 values. Starting from one double, #0 gives 2, #1 gives 4, #3
    // gives 8, and so on until #16383 gives 32,768. In `dup_short` #3 asks for four values where
    // one is present.
    game.functions = {{"qfl_Script_wide", "call.i test_argkinds #0\nret.v\n", 0, 8191},
                      {"qfl_Script_caller", "call.i wide #0\nret.v\n"},
                      // Doubling to 32,768 values, then one dup of all of them.
                      {"qfl_Script_dups", std::string("push.d 2.0\n") + "dup.d #0\n" + "dup.d #1\n" + "dup.d #3\n" + "dup.d #7\n" + "dup.d #15\n" + "dup.d #31\n" + "dup.d #63\n" + "dup.d #127\n" + "dup.d #255\n" + "dup.d #511\n" + "dup.d #1023\n" + "dup.d #2047\n" + "dup.d #4095\n" + "dup.d #8191\n" + "dup.d #16383\n" + "dup.d #32767\n" + "dup.d #32767\npopz.d\nconv.d.v\nret.v\n"},
                      {"qfl_Script_dup_short", "push.d 2.0\ndup.d #3\nret.d\n"}};
    ASSERT_TRUE(Load(game));
    RValue r = Run("wide");
    // Each missing argument shows as the single digit 5, so the text is 8,191 digits with 8,190
    // commas between them: 16,381 characters.
    EXPECT_EQ(std::strlen(RValue_StringText(&r)), 8191u * 2 - 1);
    r = Run("caller");
    EXPECT_EQ(std::strlen(RValue_StringText(&r)), 8191u * 2 - 1);
    r = Run("dups");
    // Each copy is of the same 2.0, so the value on top is still 2 if the copied block and the
    // grown stack are intact.
    EXPECT_EQ(r.val, 2);
    // A dup of more values than the stack holds reads nothing outside it.
    EXPECT_EQ(ErrorOfRun("dup_short"), "DoDup :: 4 values are not on the stack");
}

namespace
{
// seen(a, b, c), registered for three values: what the call looks like from inside, as
// "name argc block kinds", the block "stack" when it is the caller's values on the machine stack,
// "copy" otherwise.
void VMBuiltinSeen(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The name is read from the global that marks the running built-in, so this text also shows
    // whether the global was set before the call.
    std::string text = std::string(Code_Function_GetName(g_pCurrentBuiltin)) + " " + std::to_string(argc);
    // Both have to hold for "stack": the published argument block is the one received, and it is
    // the very place on the machine stack where the caller's values lie.
    const bool inPlace = args == g_BuiltinCallArguments.args &&
                         reinterpret_cast<uint8_t*>(args) == g_VMCallArguments;
    text += inPlace ? " stack " : " copy ";
    // Three entries are read whatever argc says. That is within bounds because the function is
    // registered for three values and a shorter call gets a padded block. The mask leaves just the
    // kind number of each value.
    for (int32_t i = 0; i < 3; ++i)
        text += (i > 0 ? "," : "") + std::to_string(args[i].kind & KIND_MASK);
    RValue_SetString(result, text.c_str());
}
// seen_outer(id): runs script id, then answers with the running built-in's name and its block's
// count.
void VMBuiltinSeenOuter(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    RValue inner;
    // The nested script calls a built-in itself, which puts its own name and block in the globals.
    // They are read after this returns, so the text shows whether the outer built-in's state was
    // put back.
    Script_Perform(RValue_ToInt32(&args[0]), self, other, 0, &inner, nullptr);
    const std::string text = std::string(Code_Function_GetName(g_pCurrentBuiltin)) + " " +
                             std::to_string(g_BuiltinCallArguments.count) + " after " +
                             RValue_StringText(&inner);
    RValue_SetString(result, text.c_str());
}
// Passed to the loader as the registration step. The usual test built-ins are registered too,
// since the scripts also call test_raise.
void VMRegisterSeenBuiltins()
{
    bytecodegame::RegisterTestBuiltins();
    Code_Function_Add("seen", VMBuiltinSeen, 3);
    Code_Function_Add("seen_outer", VMBuiltinSeenOuter, 1);
}
} // namespace

TEST_F(VMLoop, BuiltinCallsNameTheBuiltinAndTakeTheirValuesInPlace)
{
    datafile::AssembledGame game;
    // Arguments are pushed last to first: `three` pushes "c", 2 and 1, so the built-in sees 1, 2,
    // "c", kinds 0, 0 and 1. The integers show as kind 0 because conv.i.v makes reals. `nested`
    // pushes 100000, the id of the first function in this list.
    game.functions = {
        {"qfl_Script_three", "push.s \"c\"\nconv.s.v\npush.i.e 2\nconv.i.v\npush.i.e 1\nconv.i.v\n"
                             "call.i seen #3\nret.v\n"},
        {"qfl_Script_one", "push.i.e 1\nconv.i.v\ncall.i seen #1\nret.v\n"},
        {"qfl_Script_none", "call.i seen #0\nret.v\n"},
        {"qfl_Script_nested", "push.i 100000\nconv.i.v\ncall.i seen_outer #1\nret.v\n"},
        {"qfl_Script_raises", "push.s \"no\"\nconv.s.v\ncall.i test_raise #1\nret.v\n"},
    };
    m_file = game.Build();
    // The game is built and loaded by hand here, because the scripts need the two built-ins that
    // the callback adds.
    ASSERT_TRUE(datafile::LoadByteCodeGame(m_file, VMRegisterSeenBuiltins));
    // The depth before the runs is the reference value, so the check holds whatever contexts the
    // loader itself has pushed.
    const int32_t contexts = g_GCContextStack.count;
    // Given at least the registered count the built-in reads the caller's values where they lie;
    // given fewer, a block padded with undefined values.
    const struct
    {
        const char* script;
        const char* seen;
    } cases[] = {
        {"three", "seen 3 stack 0,0,1"},
        {"one", "seen 1 copy 0,5,5"},
        {"none", "seen 0 copy 5,5,5"},
        // A built-in that runs byte code calling another finds itself the running one again.
        {"nested", "seen_outer 1 after seen 3 stack 0,0,1"},
    };
    for (const auto& c : cases)
    {
        RValue r = Run(c.script);
        EXPECT_STREQ(RValue_StringText(&r), c.seen) << c.script;
        // Back outside the machine no built-in is running, so the globals must be empty again,
        // also after the nested case, which set them more than once.
        EXPECT_EQ(g_pCurrentBuiltin, nullptr) << c.script;
        EXPECT_EQ(g_BuiltinCallArguments.args, nullptr) << c.script;
        EXPECT_EQ(g_GCContextStack.count, contexts) << c.script;
    }
    // A built-in that raises leaves no running built-in and no pushed collector context behind.
    EXPECT_EQ(ErrorOfRun("raises").substr(0, 2), "no");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(g_BuiltinCallArguments.args, nullptr);
    EXPECT_EQ(g_GCContextStack.count, contexts);
}

TEST_F(VMLoop, TraceSwitchPrintsEveryEntry)
{
    ASSERT_TRUE(LoadScript("traced", "push.i.e 1\nconv.i.v\nret.v\n"));
    host::LogCollector log;
    // The switch is global. It goes off again straight after the run, before the check, so a
    // failing check cannot leave later tests tracing.
    VM_SetScriptTrace(true);
    Run("traced");
    VM_SetScriptTrace(false);
    EXPECT_TRUE(log.Contains("script = qfl_Script_traced")) << log.Text();
}

// ---- Exceptions ----------------------------------------------------------------------------------

namespace
{
// The try prologue: @@try_hook@@(catch, finally).
std::string Try(const std::string& catchLabel, const std::string& finallyLabel)
{
    // The finally address is pushed first so that the catch address ends up on top as the first
    // argument. "-1" in place of a label means there is no such block. The hook's result is
    // dropped, which leaves the stack as it was before the try.
    return "push.i " + finallyLabel + "\nconv.i.v\npush.i " + catchLabel +
           "\nconv.i.v\ncall.i @@try_hook@@ #2\npopz.v\n";
}
// Runs with the caught value on top of the stack. Both calls leave a result that is dropped at
// once, so `ret.v` finds the caught value again and returns it. That lets a test read what was
// thrown as the script's result.
const char* const kCatchEpilogue = "call.i @@finish_catch@@ #0\npopz.v\ncall.i @@try_unhook@@ #0\npopz.v\nret.v\n";
} // namespace

using VMExceptions = ByteCodeGame;

TEST_F(VMExceptions, TakingMoreValuesThanTheStackHoldsIsAScriptError)
{
    // Each body takes more values than its function has: at the entry (depth 0) and one call down,
    // where the frame records below must stay whole for the caller to go on.
    struct Case
    {
        const char* name;
        const char* body;
        const char* error;
    };
    // Small bodies, each short of values in its own way. The move in `smash` is by 0x1800, whose
    // high byte 0x18 is the 24 named in the message. In `call_short` one value is present where
    // the call names three, and in `script_short` the stack is empty before a call that names two.
    const Case cases[] = {
        {"popz_empty", "popz.v\n", "the byte-code stack underflowed in qfl_Script_popz_empty"},
        // Two doubles taken, one given back: the stack pointer never passes the start, the read does.
        {"shr_short", "push.d 1.0\nshr.d.d\npopz.d\n", "the byte-code stack underflowed in qfl_Script_shr_short"},
        {"add_short", "push.d 1.0\nconv.d.v\nadd.v.v\npopz.v\n", "the byte-code stack underflowed in qfl_Script_add_short"},
        {"bf_empty", "bf skip\nskip:\n", "the byte-code stack underflowed in qfl_Script_bf_empty"},
        {"store_empty", "pop.v.v #-7 $x$\n", "the byte-code stack underflowed in qfl_Script_store_empty"},
        // A stack move over the frame record.
        {"smash", "pop.e.i #0x1800\npush.d 0.0\npush.d 0.0\npush.d 0.0\npush.d 0.0\nret.v\n",
         "Pop :: 24 values are not on the stack"},
        {"call_short", "push.d 1.0\nconv.d.v\ncall.i test_count #3\nret.v\n", "call :: 3 values are not on the stack"},
        {"script_short", "call.i fine #2\nret.v\n", "call :: 2 values are not on the stack"},
        {"dup_swap_short", "push.i 1\ndup.i #0x8801\nret.i\n", "DoDup :: 2 values are not on the stack"},
    };
    datafile::AssembledGame game;
    game.functions = {{"qfl_Script_fine", "push.i.e 4\nconv.i.v\nret.v\n"}};
    // Two functions for each case: the faulty body itself, and a caller that pushes 3.0, sets up a
    // try and calls it. The pushed value gives the caller something on its stack below the
    // callee's frame.
    for (const Case& c : cases)
    {
        game.functions.push_back({std::string("qfl_Script_") + c.name, c.body, 1});
        game.functions.push_back({std::string("qfl_Script_calls_") + c.name,
                                  "push.d 3.0\nconv.d.v\n" + Try("handler", "-1") + "call.i " + c.name +
                                      " #0\npopz.v\npush.i.e 0\nconv.i.v\nret.v\nhandler:\n" + kCatchEpilogue});
    }
    ASSERT_TRUE(Load(game));
    for (const Case& c : cases)
    {
        EXPECT_EQ(ErrorOfRun(c.name), c.error) << c.name;
        // After an error at the entry no frame may stay current, or the next run would begin as if
        // it were nested.
        EXPECT_EQ(VM_CurrentFrame, nullptr) << c.name;
        // One call down the error is an exception like any other: the caller catches it.
        RValue r = Run(std::string("calls_") + c.name);
        ASSERT_TRUE(Exception_IsExceptionStruct(&r)) << c.name;
        const RValue* message = r.pObj->FindMember("message");
        ASSERT_NE(message, nullptr) << c.name;
        EXPECT_STREQ(RValue_StringText(message), c.error) << c.name;
        {
            // In quiet mode the error is marked instead of leaving as an exception. The scope ends
            // with the block, so the next case starts with normal error handling.
            ErrorQuietScope quiet;
            RValue marker = RValue::MakeReal(11);
            Script_Perform(Script_FindId(c.name), m_self, m_self, 0, &marker, nullptr);
            EXPECT_TRUE(Error_IsMarked()) << c.name;
            // A run that ends with an error must not write a result, so the marker keeps its 11.
            EXPECT_EQ(marker.val, 11) << c.name;
        }
    }
    // `call_short` names test_count with too few values. A count of 0 shows the error came before
    // the built-in was entered.
    EXPECT_EQ(TestCalls(), 0);
    EXPECT_EQ(Run("fine").val, 4);
}

TEST_F(VMExceptions, BrokenFrameGuardEndsTheRunWithAReport)
{
    datafile::AssembledGame game;
    // `smash` calls a built-in that damages its frame. It is called from `caller`, so there is a
    // frame below it that must not be resumed.
    game.functions = {{"qfl_Script_smash", "call.i test_smash_frame #0\npopz.v\npush.i.e 1\nconv.i.v\nret.v\n"},
                      {"qfl_Script_caller", "push.d 3.0\nconv.d.v\ncall.i smash #0\nret.v\n"},
                      {"qfl_Script_fine", "push.i.e 4\nconv.i.v\nret.v\n"}};
    ASSERT_TRUE(Load(game));
    // The report names the code; the game ends with status 1, not by a signal.
    EXPECT_EXIT(Run("caller"), ::testing::ExitedWithCode(1),
                "the byte-code stack was overwritten \\(frame guard broken\\)(.|\n)*qfl_Script_smash");
    {
        // Quiet, the run ends without reading the broken frame again.
        ErrorQuietScope quiet;
        RValue marker = RValue::MakeReal(11);
        Script_Perform(Script_FindId("caller"), m_self, m_self, 0, &marker, nullptr);
        EXPECT_TRUE(Error_IsMarked());
        EXPECT_EQ(marker.val, 11);
        EXPECT_EQ(VM_CurrentFrame, nullptr);
    }
    // The quiet run above took place in this process, so a plain script afterwards shows the
    // machine can still start from a clean frame.
    EXPECT_EQ(Run("fine").val, 4);
}


TEST_F(VMExceptions, TryRecordsTakeValuesFromDeeperFrames)
{
    datafile::AssembledGame game;
    // Most bodies end in `push 0, ret` after the call that throws. That 0 is returned if the
    // exception is lost, so it can be told from the caught 42 or 7.
    game.functions = {
        {"qfl_Script_thrower", "push.d 42.0\nconv.d.v\ncall.i @@throw@@ #1\npopz.v\npush.i.e 0\nconv.i.v\nret.v\n"},
        {"qfl_Script_middle", "push.d 1.0\nconv.d.v\ncall.i thrower #0\npopz.v\nret.v\n"},
        {"qfl_Script_catcher", "push.d 5.0\nconv.d.v\n" + Try("handler", "-1") +
                                   "call.i middle #0\npopz.v\npush.i.e 0\nconv.i.v\nret.v\nhandler:\n" +
                                   kCatchEpilogue},
        {"qfl_Script_raiser", "push.s \"bad thing\"\nconv.s.v\ncall.i test_raise #1\nret.v\n"},
        {"qfl_Script_catches_raise", Try("handler", "-1") + "call.i raiser #0\npopz.v\npush.i.e 0\nconv.i.v\n"
                                                            "ret.v\nhandler:\n" + kCatchEpilogue},
        {"qfl_Script_finally_only", Try("-1", "fin") + "push.d 7.0\nconv.d.v\ncall.i @@throw@@ #1\npopz.v\n"
                                                        "push.i.e 0\nconv.i.v\nret.v\nfin:\npopz.v\n"
                                                        "call.i test_count #0\npopz.v\n"
                                                        "call.i @@try_unhook@@ #0\npopz.v\n"
                                                        "call.i @@finish_finally@@ #0\npopz.v\n"
                                                        "push.i.e 0\nconv.i.v\nret.v\n"},
        {"qfl_Script_outer", Try("handler", "-1") + "call.i finally_only #0\npopz.v\npush.i.e 0\nconv.i.v\n"
                                                    "ret.v\nhandler:\n" + kCatchEpilogue},
        {"qfl_Script_throws_number", "push.d 5.0\nconv.d.v\ncall.i @@throw@@ #1\nret.v\n"},
        {"qfl_Script_throws_arg", "push.i.e 0\nconv.i.v\ncall.i test_arg #1\ncall.i @@throw@@ #1\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));

    // Two frames down, caught two frames up, resuming with the value on top of the stack.
    RValue r = Run("catcher");
    EXPECT_EQ(r.kind, VALUE_REAL);
    EXPECT_EQ(r.val, 42);
    // The throwing state is cleared by the catch. Left set, it would make the next call look like
    // one that is still unwinding.
    EXPECT_FALSE(VM_IsThrowing());

    // A built-in's script error is caught by the try around the call.
    r = Run("catches_raise");
    ASSERT_TRUE(Exception_IsExceptionStruct(&r));
    const RValue* message = r.pObj->FindMember("message");
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(RValue_StringText(message), "bad thing");

    // Only finally: it runs, and the value unwinds on to the outer catch.
    r = Run("outer");
    EXPECT_EQ(r.val, 7);
    EXPECT_EQ(TestCalls(), 1);

    // No try: a number raises the no-handler error; a struct leaves as it was thrown.
    EXPECT_EQ(ErrorOfRun("throws_number"), "Unable to find a handler for exception 5\n");
    // The same struct object must come out of the run, so the pointer is compared and not the
    // contents. A copy would have the same members but another address.
    RValue thrown;
    KQQFLException_Create(&thrown, nullptr, nullptr, "made", "made long", "s", 3, nullptr, 0);
    TestArgs() = {thrown};
    try
    {
        Run("throws_arg");
        // Reached if the run returns normally. Without it a lost exception would let the test
        // pass.
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const KQQFLException& e)
    {
        EXPECT_EQ(e.Value().kind, VALUE_OBJECT);
        EXPECT_EQ(e.Value().pObj, thrown.pObj);
    }
    // An engine-level error from a built-in, no try: it leaves the machine as it was raised.
    EXPECT_EQ(ErrorOfRun("raiser"), "bad thing");
}

TEST_F(VMExceptions, QuietErrorsEndTheRunWithTheStackBalanced)
{
    datafile::AssembledGame game;
    // `fails` reads its one local before anything is stored in it, with two doubles already on the
    // stack. Neither test_count may run after that, neither the one in `fails` nor the one in its
    // caller.
    game.functions = {
        {"qfl_Script_fails", "push.d 1.0\npush.d 2.0\npush.v #-7 $never$\ncall.i test_count #0\nret.v\n", 1},
        {"qfl_Script_caller", "push.d 3.0\nconv.d.v\ncall.i fails #0\ncall.i test_count #0\nret.v\n"},
        {"qfl_Script_fine", "push.i.e 4\nconv.i.v\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    EXPECT_EQ(ErrorOfRun("fails"), "local variable never(100000) not set before reading it.");
    {
        ErrorQuietScope quiet;
        RValue marker = RValue::MakeReal(11);
        Script_Perform(Script_FindId("caller"), m_self, m_self, 0, &marker, nullptr);
        EXPECT_TRUE(Error_IsMarked());
        // The count would be 1 or 2 if quiet mode let either function go on after the failed read.
        EXPECT_EQ(TestCalls(), 0);
        EXPECT_EQ(marker.val, 11);
        EXPECT_EQ(VM_CurrentFrame, nullptr);
    }
    RValue r = Run("fine");
    EXPECT_EQ(r.val, 4);
}

// ---- Arithmetic, comparison and conversion ------------------------------------------------------

namespace
{
// An operand: its push (the value then left by the push's type) and its type suffix.
struct Operand
{
    // The lines that leave the operand on the stack, with a line break at the end so that pieces
    // can be joined directly.
    std::string push;
    const char* suffix;
};
// Takes the number as text, so the assembler gets the digits exactly as the case spells them, such
// as 1.000001.
Operand D(const char* v)
{
    return {std::string("push.d ") + v + "\n", ".d"};
}
Operand I(int v)
{
    return {"push.i " + std::to_string(v) + "\n", ".i"};
}
Operand L(long long v)
{
    return {"push.l " + std::to_string(v) + "\n", ".l"};
}
Operand B(bool v)
{
    return {std::string("push.b ") + (v ? "true" : "false") + "\n", ".b"};
}
// The text goes between the quotes as it is, so a case must not use a quote in it.
Operand S(const char* v)
{
    return {std::string("push.s \"") + v + "\"\n", ".s"};
}
// Argument n of TestArgs() as a variable.
Operand V(int n)
{
    // A value that byte code has no constant for, such as an array, a reference or NaN, reaches
    // the stack through the built-in. The index is looked up when the script runs.
    return {"push.i.e " + std::to_string(n) + "\nconv.i.v\ncall.i test_arg #1\n", ".v"};
}

// One binary operation, with its operands in the order they are pushed. The expected value is
// ignored when an error text is given, which is why those cases leave it undefined.
struct MathCase
{
    const char* what;
    Operand deeper;
    Operand top;
    std::string op; // "add" or "set #lt" ...
    const char* ret;   // the result's return suffix
    RValue expected;
    const char* error; // expected error text, or null
};

using qfl::Real;
RValue Int(int32_t i)
{
    return RValue::MakeInt32(i);
}
RValue Long(int64_t i)
{
    return RValue::MakeInt64(i);
}
RValue Bool(bool b)
{
    return RValue::MakeBool(b);
}

// The kinds must match before the values are looked at, so real 5 and int32 5 differ. Numbers are
// compared exactly, with no tolerance.
bool SameValue(const RValue& a, const RValue& b)
{
    if ((a.kind & KIND_MASK) != (b.kind & KIND_MASK)) return false;
    switch (a.kind & KIND_MASK)
    {
        case VALUE_REAL:
        // NaN is unequal to itself, so two NaN results need the extra test to count as the same.
        case VALUE_BOOL: return a.val == b.val || (std::isnan(a.val) && std::isnan(b.val));
        case VALUE_STRING: return std::strcmp(RValue_StringText(&a), RValue_StringText(&b)) == 0;
        case VALUE_INT32:
        // An int32 is compared over the full 64 bits as well, so the upper half has to be what
        // MakeInt32 leaves there.
        case VALUE_INT64: return a.v64 == b.v64;
        // Other kinds, such as undefined, count as equal once the kinds are.
        default: return true;
    }
}
} // namespace

using VMMath = ByteCodeGame;

TEST_F(VMMath, OperationsOverOperandKinds)
{
    // 2 to the 64th. Shifting -8.0 right by 1 gives -4, read as unsigned: 2^64 - 4. With the
    // 0x8000 flag a zero comes in at the top: 2^63 - 4. A double cannot hold either exactly, so
    // the expected value rounds to 2^64 or 2^63, just as the result does.
    const double two64 = 18446744073709551616.0;
    // `rem` divides whole parts: 7.9 rem 2.0 is 7 / 2 = 3, and 7 rem 0.5 divides by 0. Shift
    // counts wrap at the operand's width: 33 & 31 = 1 turns 1 into 2, and 66 & 63 = 2 turns 256
    // into 64. Comparison has a tolerance that takes 1 and 1.000001 as equal. The smallest integer
    // over -1 gives itself back.
    const MathCase cases[] = {
        // add: numbers, strings, promotion; raw results against variable results.
        {"i+i raw", I(2), I(3), "add", ".i", Int(5), nullptr},
        {"i+i var", V(0), V(1), "add", ".v", Int(5), nullptr},
        {"i+d raw", I(2), D("0.5"), "add", ".d", Real(2.5), nullptr},
        {"l+i raw", L(1LL << 40), I(1), "add", ".l", Long((1LL << 40) + 1), nullptr},
        {"wrap", I(2147483647), I(1), "add", ".i", Int(-2147483647 - 1), nullptr},
        {"s+s", S("ab"), S("cd"), "add", ".s", Str("abcd"), nullptr},
        {"s+empty", S("ab"), S(""), "add", ".s", Str("ab"), nullptr},
        {"empty+empty", S(""), S(""), "add", ".s", Str(""), nullptr},
        {"\"3\"+4", S("3"), I(4), "add", ".s", RValue(), "DoAdd :: Execution Error"},
        {"4+\"3\"", I(4), S("3"), "add", ".i", Int(7), nullptr},
        {"4.5+\"2.9\"", D("4.5"), S("2.9"), "add", ".d", Real(6.5), nullptr},
        {"d+bad string", D("1.0"), S("ab"), "add", ".d", RValue(), "unable to convert string \"ab\" to float"},
        {"bool raw", B(true), I(1), "add", ".i", RValue(), "DoAdd :: Execution Error"},
        {"var undefined", V(4), I(1), "add", ".v", RValue(), "DoAdd :2: undefined value"},
        {"var array", I(1), V(5), "add", ".v", RValue(), "DoAdd :1: illegal array use"},
        // sub, mul, div
        {"sub undefined", V(4), D("1.0"), "sub", ".v", RValue(), "DoSub :2: undefined value"},
        {"sub string", D("5.0"), S("2"), "sub", ".d", Real(3), nullptr},
        {"sub bad string", D("5.0"), S("x"), "sub", ".d", RValue(), "unable to convert string \"x\" to float"},
        {"3 x \"ab\"", I(3), S("ab"), "mul", ".s", Str("ababab"), nullptr},
        {"\"ab\" x 3", S("ab"), I(3), "mul", ".s", RValue(), "DoMul :: Execution Error"},
        {"mul array", V(5), I(3), "mul", ".v", RValue(), "illegal array use"},
        {"mul undefined", I(3), V(4), "mul", ".v", RValue(), "undefined value"},
        {"div ints", I(7), I(2), "div", ".i", Int(3), nullptr},
        {"div 0", I(7), I(0), "div", ".i", RValue(), "DoDiv :: Divide by zero"},
        {"div d 0", D("7.0"), D("0.0"), "div", ".d", Real(INFINITY), nullptr},
        {"div min", I(-2147483647 - 1), I(-1), "div", ".i", Int(-2147483647 - 1), nullptr},
        {"div lmin", L(INT64_MIN), L(-1), "div", ".l", Long(INT64_MIN), nullptr},
        // rem (integer division) and mod (remainder)
        {"7 rem 2", I(7), I(2), "rem", ".i", Int(3), nullptr},
        {"7.9 rem 2.0", D("7.9"), D("2.0"), "rem", ".d", Real(3), nullptr},
        {"7 rem 0.5", I(7), D("0.5"), "rem", ".d", RValue(), "DoRem :: Divide by zero"},
        {"rem min", I(-2147483647 - 1), I(-1), "rem", ".i", Int(-2147483647 - 1), nullptr},
        {"-7 mod 3", I(-7), I(3), "mod", ".i", Int(-1), nullptr},
        {"7.5 mod 2", D("7.5"), I(2), "mod", ".d", Real(1.5), nullptr},
        {"mod 0", I(7), I(0), "mod", ".i", RValue(), "DoMod :: Divide by zero"},
        {"mod min", L(INT64_MIN), L(-1), "mod", ".l", Long(0), nullptr},
        {"mod var", V(0), V(1), "mod", ".v", Int(2), nullptr},
        // bitwise and shifts
        {"and", I(12), I(10), "and", ".i", Int(8), nullptr},
        {"or d", D("12.0"), I(3), "or", ".d", Real(15), nullptr},
        {"xor b", B(true), B(true), "xor", ".b", Bool(false), nullptr},
        {"and b d", B(true), D("3.0"), "and", ".d", Real(1), nullptr},
        {"shl", I(1), I(4), "shl", ".i", Int(16), nullptr},
        {"shl count masked", I(1), I(33), "shl", ".i", Int(2), nullptr},
        {"shl array", V(5), I(1), "shl", ".v", RValue(), "DoShl :2: illegal array use"},
        {"shl array top", I(1), V(5), "shl", ".v", RValue(), "DoShl :: illegal array use"},
        {"-8 shr 1 d", D("-8.0"), D("1.0"), "shr", ".d", Real(two64 - 4), nullptr},
        {"-8 shr 1 d top bit", D("-8.0"), D("1.0"), "shr #0x8000", ".d", Real(two64 / 2 - 4), nullptr},
        {"-8 shr 1 i", I(-8), I(1), "shr", ".i", Int(-4), nullptr},
        {"shr l count masked", L(256), L(66), "shr", ".l", Long(64), nullptr},
        // set
        {"1 == 1.000001", I(1), D("1.000001"), "set #eq", ".b", Bool(true), nullptr},
        {"1 < 1.000001", I(1), D("1.000001"), "set #lt", ".b", Bool(false), nullptr},
        {"NaN == NaN", V(2), V(2), "set #eq", ".b", Bool(false), nullptr},
        {"NaN > NaN", V(2), V(2), "set #gt", ".b", Bool(true), nullptr},
        {"1 != NaN", I(1), V(2), "set #ne", ".b", Bool(false), nullptr},
        {"undefined == undefined", V(4), V(4), "set #eq", ".b", Bool(true), nullptr},
        {"undefined == 0", V(4), I(0), "set #eq", ".b", Bool(false), nullptr},
        {"undefined != 0", V(4), I(0), "set #ne", ".b", Bool(true), nullptr},
        {"word == 0", S("word"), I(0), "set #eq", ".b", Bool(true), nullptr},
        {"word < 1", S("word"), I(1), "set #lt", ".b", RValue(), "unable to convert string \"word\" to int64"},
        {"s < s", S("abc"), S("abd"), "set #lt", ".b", Bool(true), nullptr},
        {"s == s lengths", S("ab"), S("abc"), "set #eq", ".b", Bool(false), nullptr},
        {"int64 order", L(INT64_MIN), L(INT64_MAX), "set #lt", ".b", Bool(true), nullptr},
        {"array order", V(5), V(5), "set #lt", ".b", RValue(), "DoSet :: illegal array use"},
        {"array equal", V(5), V(5), "set #eq", ".b", Bool(true), nullptr},
        // neg, not on the top value
        {"neg i", I(0), I(5), "popz.i\nneg", ".i", Int(-5), nullptr},
        {"neg var int32", I(0), V(0), "popz.i\nneg", ".v", Int(-2), nullptr},
        {"neg string", I(0), S("2.5"), "popz.i\nneg", ".d", Real(-2.5), nullptr},
        {"neg ref", I(0), V(6), "popz.i\nneg", ".v", RValue(), "DoNeg :1: illegal reference use"},
        {"not b", I(0), B(false), "popz.i\nnot", ".b", Bool(true), nullptr},
        {"not i", I(0), I(5), "popz.i\nnot", ".i", Int(~5), nullptr},
        {"not real", I(0), V(7), "popz.i\nnot", ".v", Real(~int64_t{6}), nullptr},
        {"not array", I(0), V(5), "popz.i\nnot", ".v", RValue(), "DoNot :: illegal array use"},
    };
    RValue array;
    RValue_SetArray(&array, Array_Create());
    // V(n) in the cases is an index into this list, so the order is fixed: V(4) is undefined, V(5)
    // the array, V(6) the reference. V(7) is 6.5, which "not" cuts to 6 before turning its bits
    // round, giving -7.
    const RValue args[] = {Int(2), Int(3), Real(NAN), Real(0), RValue(), array, RValue::MakeRef(0x1000001, 1),
                           Real(6.5)};
    TestArgs().assign(std::begin(args), std::end(args));
    datafile::AssembledGame game;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const MathCase& c = cases[i];
        std::string op = c.op;
        // Flags such as " #lt" belong after the type suffixes, so the name is split at the first
        // blank: "set #lt" over an int32 and a double on top becomes "set.d.i #lt".
        const size_t space = op.find(' ');
        const std::string base = op.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : op.substr(space);
        std::string text;
        // The "popz.i" prefix is a mark in the case table, not an instruction that gets assembled.
        // It is seven characters long with its line break, which is what substr(7) cuts off.
        if (base.rfind("popz.i\n", 0) == 0)
        {
            // A unary operation: only the top operand.
            const std::string unary = base.substr(7);
            // The deeper operand is not pushed here, so the I(0) in the unary cases is filler.
            // "neg i" assembles to push.i 5, neg.i, ret.i.
            text = c.top.push + unary + c.top.suffix + rest + "\n";
        }
        else
            text = c.deeper.push + c.top.push + base + c.top.suffix + c.deeper.suffix + rest + "\n";
        // The return's suffix must fit what the operation leaves: a raw result comes back by its
        // own type, one with a variable operand by ".v".
        text += std::string("ret") + c.ret + "\n";
        game.functions.push_back({"qfl_Script_case" + std::to_string(i), text});
    }
    ASSERT_TRUE(Load(game));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const MathCase& c = cases[i];
        RValue result;
        // Gives the error text, or an empty string when the run went through. In that case the
        // value is in result.
        const std::string error = ErrorOfRun("case" + std::to_string(i), {}, &result);
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error) << c.what;
        else
        {
            EXPECT_EQ(error, "") << c.what;
            EXPECT_TRUE(SameValue(result, c.expected))
                << c.what << ": kind " << (result.kind & KIND_MASK) << " value " << result.val << " / " << result.v64;
        }
    }
}

TEST_F(VMMath, Conversions)
{
    struct Case
    {
        const char* what;
        std::string text;
        RValue expected;
        const char* error;
    };
    // Arguments 0, 1 and 2 of the cases below: undefined, the text "true", and an unset value.
    // Undefined and unset convert to an error with different texts, so both are needed.
    TestArgs() = {RValue(), Str("true"), RValue::MakeUnset()};
    // An int32 becomes a real when turned into a variable while an int64 keeps its kind. To bool,
    // -1 and 0.5 give false and 2 gives true, so it is not a plain test against zero. 1e30 does
    // not fit an int32 and gives the largest one.
    const Case cases[] = {
        {"int32 5 to variable", "push.i 5\nconv.i.v\nret.v\n", Real(5), nullptr},
        {"int32 -1 to bool", "push.i -1\nconv.i.b\nret.b\n", Bool(false), nullptr},
        {"int32 2 to bool", "push.i 2\nconv.i.b\nret.b\n", Bool(true), nullptr},
        {"double 0.5 to bool", "push.d 0.5\nconv.d.b\nret.b\n", Bool(false), nullptr},
        {"double to int saturates", "push.d 1e30\nconv.d.i\nret.i\n", Int(INT32_MAX), nullptr},
        {"double to text", "push.d 2.5\nconv.d.s\nret.s\n", Str("2.5"), nullptr},
        {"int64 to variable", "push.l 7\nconv.l.v\nret.v\n", Long(7), nullptr},
        {"bool to text", "push.b true\nconv.b.s\nret.s\n", Str("true"), nullptr},
        {"string to real", "push.s \"12.5\"\nconv.s.d\nret.d\n", Real(12.5), nullptr},
        {"string to variable", "push.s \"x\"\nconv.s.v\nret.v\n", Str("x"), nullptr},
        {"variable string to s", "push.i.e 1\nconv.i.v\ncall.i test_arg #1\nconv.v.s\nret.s\n", Str("true"),
         nullptr},
        {"undefined to bool", "push.i.e 0\nconv.i.v\ncall.i test_arg #1\nconv.v.b\nret.b\n", Bool(false), nullptr},
        {"undefined to real", "push.i.e 0\nconv.i.v\ncall.i test_arg #1\nconv.v.d\nret.d\n", RValue(),
         "DoConv :1: illegal undefined/null use"},
        {"unset to real", "push.i.e 2\nconv.i.v\ncall.i test_arg #1\nconv.v.d\nret.d\n", RValue(),
         "DoConv :1: Could not find variable"},
    };
    datafile::AssembledGame game;
    for (size_t i = 0; i < std::size(cases); ++i)
        game.functions.push_back({"qfl_Script_conv" + std::to_string(i), cases[i].text});
    ASSERT_TRUE(Load(game));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        RValue result;
        const std::string error = ErrorOfRun("conv" + std::to_string(i), {}, &result);
        if (cases[i].error != nullptr)
            EXPECT_EQ(error, cases[i].error) << cases[i].what;
        else
        {
            EXPECT_EQ(error, "") << cases[i].what;
            EXPECT_TRUE(SameValue(result, cases[i].expected)) << cases[i].what << ": kind " << (result.kind & KIND_MASK);
        }
    }
}

// ---- Variables -----------------------------------------------------------------------------------

using VMVariables = ByteCodeGame;

TEST_F(VMVariables, SelfGlobalAndLocalVariables)
{
    datafile::AssembledGame game;
    // The targets are -1 for self, -5 for global and -7 for a local, which is why the function
    // declares one local. The sum is (2 + 3) * 4 = 20, so a value stored in or read from the wrong
    // place changes the result.
    game.functions = {
        {"qfl_Script_vars",
         "push.d 2.0\nconv.d.v\npop.v.v #-1 $hp$\n"      // self.hp = 2
         "push.d 3.0\nconv.d.v\npop.v.v #-5 $score2$\n"  // global.score2 = 3
         "push.d 4.0\nconv.d.v\npop.v.v #-7 $tmp$\n"     // local tmp = 4 (the specialised store)
         "push.v #-1 $hp$\npush.g.v $score2$\nadd.v.v\n"
         "push.l.v $tmp$\nmul.v.v\nret.v\n",
         1},
    };
    ASSERT_TRUE(Load(game));
    RValue r = Run("vars");
    EXPECT_EQ(r.val, 20);
    // The self variable must be on the instance itself after the run, not just readable from the
    // byte code.
    const RValue* hp = m_self->FindMember("hp");
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->val, 2);
}

// ---- Entry points --------------------------------------------------------------------------------

using VMEntries = ByteCodeGame;

TEST_F(VMEntries, EngineEntryPointsRunByteCode)
{
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_answer", "push.d 42.0\nconv.d.v\nret.v\n"},
        {"qfl_Object_o_Step_0", "push.d 9.0\nconv.d.v\npop.v.v #-1 $stepped$\n"},
    };
    ASSERT_TRUE(Load(game));
    // Script_Perform.
    EXPECT_EQ(Run("answer").val, 42);

    // A byte-code method called from compiled code.
    RValue methodValue;
    auto* method = static_cast<QFLMethod*>(RValue_NewMethodObject(&methodValue));
    // A method object made in the engine has no code of its own here. Linking it to the script's
    // record is what makes the call below enter the machine.
    method->m_script = Script_GetRecord(Script_Find("answer"));
    RValue result;
    KQCallMethod(m_self, m_self, &result, 0, &methodValue, nullptr);
    EXPECT_EQ(result.val, 42);
    // The record is the loaded game's, not the method's, so the link is taken off once the call
    // has been checked.
    method->m_script = nullptr;

    // A byte-code getter behind an accessor pair.
    QFLObject* accessor = QFLObject::AllocPooled(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    RValue getterValue;
    auto* getter = static_cast<QFLMethod*>(RValue_NewMethodObject(&getterValue));
    getter->m_script = Script_GetRecord(Script_Find("answer"));
    accessor->m_fixed[0] = getterValue;
    RValue got;
    JS_CallGetter(m_self, &got, accessor);
    EXPECT_EQ(got.val, 42);
    getter->m_script = nullptr;

    // Code_Execute of a byte-code event.
    CCode event(1, 0);
    ASSERT_NE(event.m_pCode, nullptr);
    // The event ends without `ret` and still counts as a successful run. Its effect is read from
    // the instance, where the store to self put 9.
    EXPECT_TRUE(Code_Execute(m_self, m_self, &event, nullptr, 0));
    const RValue* stepped = m_self->FindMember("stepped");
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(stepped->val, 9);
}
