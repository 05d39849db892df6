// The byte-code machine's debugging support: breakpoints patched into the byte code, conditions,
// stepping by source line and pause requests, with a test debug server in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByteCodeGame.h"
#include "DebugPackets.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "DataFile/ByteCodeAssembler.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Server.h"

using bytecodegame::ByteCodeGame;
using bytecodegame::TestCalls;

namespace
{
struct Stop
{
    const void* source;
    int32_t offset;
};
std::vector<Stop>& Stops()
{
    static std::vector<Stop> stops;
    return stops;
}
// What the pause loop does at the first stop (null: nothing).
void (*&AtFirstStop())()
{
    static void (*action)() = nullptr;
    return action;
}
int32_t RecordStop()
{
    Stops().push_back({VM_CurrentFrame->source, VM_CurrentFrame->currentInstruction});
    if (Stops().size() == 1 && AtFirstStop() != nullptr) AtFirstStop()();
    return 0;
}
int g_server = 0;

// Steps from the stop: mode, the stop's source and line, the current depth.
void StepFromHere(int32_t mode)
{
    const VMState* s = VM_CurrentFrame;
    int32_t depth = 0;
    for (const VMState* t = s; t != nullptr; t = t->outer)
        depth += t->depth + 1;
    DebugStepState step = g_DebugStepState;
    step.mode = mode;
    step.source = s->source;
    step.line = VM_GetLineInfo(VM_FindLineEntry(s->lineInfo, s->currentInstruction), s->source, nullptr);
    step.depth = depth;
    Debug_SetStepState(step);
}

const char kSourceA[] = "a1\na2\na3\n";
const char kSourceB[] = "b1\nb2\n";
// Code offset -> source position: A's line 1 from 0, line 2 from 12; B's line 2 from 8.
const int32_t kLinesA[] = {0, 0, 12, 3};
const int32_t kLinesB[] = {0, 0, 8, 3};
} // namespace

class VMDebug : public ByteCodeGame
{
  protected:
    void SetUp() override
    {
        ByteCodeGame::SetUp();
        VM_Init();
        Stops().clear();
        AtFirstStop() = nullptr;
        Debug_SetStepState(DebugStepState{});
        Debug_SetServer(&g_server);
        Debug_SetPauseLoopHook(RecordStop);
        Profiler::SetPaused(false);
    }
    void TearDown() override
    {
        VM_RemoveBreakpoints();
        VM_ClearBreakpoints();
        Debug_SetServer(nullptr);
        Debug_SetPauseLoopHook(nullptr);
        Debug_SetStepState(DebugStepState{});
        ByteCodeGame::TearDown();
    }
    VMBuffer* Buffer(const char* script)
    {
        CCode* code = Script_GetRecord(Script_Find(script))->m_code;
        EXPECT_TRUE(VMBuffer_Prepare(code->m_pCode));
        return code->m_pCode;
    }
    uint8_t* At(const char* script, int32_t offset)
    {
        return const_cast<uint8_t*>(Buffer(script)->m_code) + offset;
    }
    // Gives the script its source text and line table.
    void SetLines(const char* script, const char* source, const int32_t* table, size_t bytes)
    {
        CCode* code = Script_GetRecord(Script_Find(script))->m_code;
        code->m_pText = source;
        code->m_pDebugInfo =
            new VMBuffer(reinterpret_cast<const uint8_t*>(table), static_cast<int32_t>(bytes), 0, 0);
    }
};

// A loop runs `call.i test_count` (at offset 24) twice.
const char* const kLoop = "push.d 0.0\nconv.d.v\npop.v.v #-7 $i$\nloop:\ncall.i test_count #0\npopz.v\n"
                          "push.v #-7 $i$\npush.d 1.0\nadd.d.v\npop.v.v #-7 $i$\npush.v #-7 $i$\npush.d 2.0\n"
                          "set.d.v #lt\nbt loop\npush.v #-7 $i$\nret.v\n";

TEST_F(VMDebug, BreakpointsFireAndRunTheReplacedInstruction)
{
    ASSERT_TRUE(LoadScript("loop", kLoop, 1));
    VMBuffer* buffer = Buffer("loop");
    const std::vector<uint8_t> loaded(buffer->m_code, buffer->m_code + buffer->m_length);
    VM_AddBreakpoint(At("loop", 24), 0, nullptr);
    VM_InsertBreakpoints();
    EXPECT_NE(std::memcmp(buffer->m_code, loaded.data(), loaded.size()), 0);
    RValue r = Run("loop");
    EXPECT_EQ(r.val, 2);
    EXPECT_EQ(TestCalls(), 2);
    ASSERT_EQ(Stops().size(), 2u);
    EXPECT_EQ(Stops()[0].offset, 24);
    EXPECT_TRUE(Profiler::IsPaused());
    VM_RemoveBreakpoints();
    EXPECT_EQ(std::memcmp(buffer->m_code, loaded.data(), loaded.size()), 0);
}

TEST_F(VMDebug, ConditionsDecideWhetherABreakpointFires)
{
    datafile::Writer writer(17);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> condition;
        size_t stops;
    };
    // Each condition travels as the debugger's block: a label, the byte code and empty fix-up lists.
    auto block = [](std::vector<uint8_t> code) {
        debugpackets::Expression e;
        e.code = std::move(code);
        return e.Block();
    };
    std::vector<uint8_t> malformed = {0x10, 0x00, 0x00, 0xB6}; // a branch out of the code
    const Case cases[] = {
        {"0.5", block(datafile::Assembler::Bytes(writer, "push.d 0.5\nconv.d.v\nret.v\n")), 0},
        {"0.6", block(datafile::Assembler::Bytes(writer, "push.d 0.6\nconv.d.v\nret.v\n")), 2},
        {"raises", block(datafile::Assembler::Bytes(writer, "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n")), 2},
        {"malformed code", block(malformed), 2},
        {"malformed block", malformed, 2},
    };
    ASSERT_TRUE(LoadScript("loop", kLoop, 1));
    for (const Case& c : cases)
    {
        Stops().clear();
        VM_ClearBreakpoints();
        VM_AddBreakpoint(At("loop", 24), static_cast<int32_t>(c.condition.size()), c.condition.data());
        VM_InsertBreakpoints();
        EXPECT_EQ(Run("loop").val, 2) << c.what;
        EXPECT_EQ(Stops().size(), c.stops) << c.what;
        VM_RemoveBreakpoints();
    }
}

TEST_F(VMDebug, TheTableTakesOnlyInstructionStartsAnd255Entries)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "push.i.e 1\npopz.i\n";
    ASSERT_TRUE(LoadScript("long", "push.i 7\npopz.i\n" + text));
    // Inside an operand, outside any buffer: ignored.
    VM_AddBreakpoint(At("long", 4), 0, nullptr);
    uint8_t outside[8] = {};
    VM_AddBreakpoint(outside, 0, nullptr);
    EXPECT_EQ(VM_BreakpointCount(), 0);
    for (int i = 0; i < 256; ++i)
        VM_AddBreakpoint(At("long", 8 + 4 * i), 0, nullptr);
    EXPECT_EQ(VM_BreakpointCount(), 255);
    VM_AddBreakpoint(At("long", 8), 0, nullptr); // already there
    EXPECT_EQ(VM_BreakpointCount(), 255);
    VM_RemoveBreakpoint(At("long", 8));
    EXPECT_EQ(VM_BreakpointCount(), 254);
}

TEST_F(VMDebug, SteppingAndPauseRequests)
{
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_a", "call.i b #0\npopz.v\ncall.i test_count #0\npopz.v\npush.i.e 0\nconv.i.v\nret.v\n"},
        {"qfl_Script_b", "call.i test_count #0\npopz.v\npush.i.e 1\nconv.i.v\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    SetLines("a", kSourceA, kLinesA, sizeof(kLinesA));
    SetLines("b", kSourceB, kLinesB, sizeof(kLinesB));

    // Step over the call on A's line 1: the next stop is A's line 2, not inside B.
    VM_AddBreakpoint(At("a", 0), 0, nullptr);
    VM_InsertBreakpoints();
    AtFirstStop() = [] { StepFromHere(1); };
    Run("a");
    ASSERT_EQ(Stops().size(), 2u);
    EXPECT_EQ(Stops()[1].source, kSourceA);
    EXPECT_EQ(Stops()[1].offset, 12);
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();

    // Step out of B: the first new line in another source at no greater depth is A's, after the call.
    Stops().clear();
    VM_AddBreakpoint(At("b", 0), 0, nullptr);
    VM_InsertBreakpoints();
    AtFirstStop() = [] { StepFromHere(2); };
    Run("a");
    ASSERT_EQ(Stops().size(), 2u);
    EXPECT_EQ(Stops()[1].source, kSourceA);
    EXPECT_EQ(Stops()[1].offset, 8);
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();

    // A pause request breaks before the next instruction, once.
    Stops().clear();
    AtFirstStop() = nullptr;
    DebugStepState pause = g_DebugStepState;
    pause.pauseRequest = 1;
    Debug_SetStepState(pause);
    Run("a");
    ASSERT_EQ(Stops().size(), 1u);
    EXPECT_EQ(Stops()[0].offset, 0);
    EXPECT_EQ(g_DebugStepState.pauseRequest, 0);
    EXPECT_EQ(TestCalls(), 6);
}

// An error raised by byte code names the innermost function (here the built-in), the frame's line
// and its source text; without line information the report names the running code alone.
TEST_F(VMDebug, ByteCodeErrorReportsNameTheScriptAndLine)
{
    datafile::AssembledGame game;
    game.functions = {
        {"qfl_Script_a", "call.i test_count #0\npopz.v\ncall.i test_raise #0\npopz.v\npush.i.e 0\nconv.i.v\nret.v\n"},
        {"qfl_Script_c", "call.i test_raise #0\npopz.v\npush.i.e 0\nconv.i.v\nret.v\n"},
    };
    ASSERT_TRUE(Load(game));
    SetLines("a", kSourceA, kLinesA, sizeof(kLinesA));
    struct Case
    {
        const char* script;
        const char* longMessageEnd;
        const char* name;
        double line;
    };
    const Case cases[] = {
        {"a", "\nraised\n at test_raise (line 2) - a2\n", "test_raise", 2},
        {"c", "\nraised\nat qfl_Script_c\n", "test_raise", 0},
    };
    for (const Case& c : cases)
    {
        RValue thrown;
        try
        {
            Run(c.script);
        }
        catch (KQQFLException& e)
        {
            thrown = *KQGetThrownValue(e);
        }
        ASSERT_EQ(thrown.Kind(), VALUE_OBJECT) << c.script;
        const RValue* longMessage = thrown.pObj->FindMember("longMessage");
        ASSERT_NE(longMessage, nullptr);
        const std::string text = RValue_StringText(longMessage);
        EXPECT_TRUE(text.ends_with(c.longMessageEnd)) << text;
        EXPECT_STREQ(RValue_StringText(thrown.pObj->FindMember("script")), c.name);
        EXPECT_EQ(thrown.pObj->FindMember("line")->val, c.line) << c.script;
    }
}
