// The remote debugger link driven over 127.0.0.1 by a client thread while the game's byte code runs
// on the main thread: login, the export, a breakpoint and its pause, the paused-state queries,
// evaluation, stepping, resuming, conditions and the disconnect.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ByteCodeInstances.h"
#include "ConsoleCapture.h"
#include "DebugPackets.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Code/Code_Error.h"
#include "DataFile/ByteCodeAssembler.h"
#include "Debug/Debug_GameData.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Profiler.h"
#include "Runner/Runner_CommandLine.h"
#include "Support/Support_Timing.h"
#include "Variable/Variable_Access.h"

using bytecodegame::ByteCodeInstances;
using bytecodegame::TestCalls;
using debugpackets::Client;
using debugpackets::Expression;
using debugpackets::Reader;
using debugpackets::Request;

namespace
{
// Three lines: "a = x" (offsets 0-15), "b = a + 1" (16-47), "test_count(); return b" (48-).
const char kProbe[] = "push.v #-1 $x$\npop.v.v #-7 $a$\n"
                      "push.v #-7 $a$\npush.d 1.0\nadd.d.v\npop.v.v #-7 $b$\n"
                      "call.i test_count #0\npopz.v\npush.v #-7 $b$\nret.v\n";
// Raises at offset 16 (a division by zero).
const char kFail[] = "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n";
const char kProbeSource[] = "a = x\nb = a + 1\nreturn b\n";
const int32_t kProbeLines[] = {0, 0, 16, 6, 48, 16};
constexpr int32_t kLine2 = 16;
constexpr int32_t kLine3 = 48;
constexpr int32_t kInstanceId = 100001;

// The script record of `name` in the export: its code address, or 0.
uint64_t ScriptAddressInExport(Reader r, const std::string& name)
{
    r.U32(), r.U32(), r.U32();          // magic, length, command
    r.U32(), r.U32(), r.U32();          // VER_, version, platform
    if (r.U32() != DEBUG_TAG_CODE) return 0;
    for (uint32_t n = r.U32(), i = 0; i < n && !r.past; ++i)
        r.U32(), r.Text();
    if (r.U32() != DEBUG_TAG_OBJECTS) return 0;
    for (uint32_t n = r.U32(), i = 0; i < n && !r.past; ++i)
    {
        for (int w = 0; w < 6; ++w)
            r.U32();
        r.Text();
        for (int type = 0; type < DEBUG_EVENT_TYPE_COUNT; ++type)
            for (uint32_t e = r.U32(), k = 0; k < e; ++k)
                r.U32(), r.U32(), r.U64(), r.Text();
    }
    if (r.U32() != DEBUG_TAG_SCRIPTS) return 0;
    for (uint32_t n = r.U32(), i = 0; i < n && !r.past; ++i)
    {
        if (r.U32() == 0xFFFFFFFFu)
        {
            r.Text();
            continue;
        }
        const uint64_t address = r.U64();
        r.U64();
        if (r.Text() == name) return address;
    }
    return 0;
}

// Asks for the state until the game reports itself paused (bounded); the reply of the last ask.
Reader WaitForPause(Client& c, int32_t flags)
{
    Reader r;
    for (int tries = 0; tries < 400; ++tries)
    {
        c.Send(Request(11).U32(static_cast<uint32_t>(flags)).Done());
        r = c.ReceiveReply();
        Reader probe = r;
        probe.U32(), probe.U32(), probe.U32();
        if (probe.U32() == 1) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return r;
}

// The reply of a request that sends one.
Reader Ask(Client& c, const debugpackets::Bytes& request)
{
    c.Send(request.Done());
    return c.ReceiveReply();
}
// A command without a reply, then a ping: once the ping is answered the command was handled.
void Tell(Client& c, const debugpackets::Bytes& request)
{
    c.Send(request.Done());
    Ask(c, Request(15));
}
} // namespace

class DebugLink : public ByteCodeInstances
{
  protected:
    void SetUp() override
    {
        ByteCodeInstances::SetUp();
        VM_Init();
        datafile::AssembledGame game;
        game.functions.push_back({"qfl_Script_probe", kProbe, 2});
        game.functions.push_back({"qfl_Script_fail", kFail, 0});
        ASSERT_TRUE(Load(game));
        CCode* code = Script_GetRecord(Script_Find("probe"))->m_code;
        code->m_pText = kProbeSource;
        code->m_pDebugInfo = new VMBuffer(reinterpret_cast<const uint8_t*>(kProbeLines), sizeof(kProbeLines), 0, 0);
        m_instance = Make(kInstanceId, kParent);
        // "x" is the instance's own variable here (the fixture registers no built-in variables).
        RValue ten = RValue::MakeReal(10);
        ASSERT_TRUE(Variable_SetValue(m_instance, Code_Variable_Lookup("x", 0), ARRAY_INDEX_NONE, &ten));
        CommandLine_Parse("-debugport 0");
        DebugLinkSettings settings;
        settings.port = g_CommandLine.debugPort;
        ASSERT_TRUE(Debug_InitRemoteInterface(settings));
        ASSERT_GT(Debug_ServerPort(), 0);
    }
    void TearDown() override
    {
        Debug_FreeRemoteInterface();
        CommandLine_Clear();
        Profiler::SetPaused(false);
        ByteCodeInstances::TearDown();
    }

    // Runs the main thread's side (the link's service each frame, the probe script when the
    // client asks for it) until the client is done; at most 30 s.
    void Serve(const std::function<void(Client&)>& client)
    {
        std::atomic<bool> done{false};
        std::thread thread([&] {
            Client c(Debug_ServerPort());
            EXPECT_TRUE(c.Connected());
            if (c.Connected() && c.LogIn()) client(c);
            c.Close();
            done = true;
        });
        const int64_t end = Timing_GetTime() + 30 * 1000000LL;
        while (!done && Timing_GetTime() < end)
        {
            Debug_Update();
            if (m_failRequests > 0)
            {
                --m_failRequests;
                // The report of an error nothing caught, with a debugger connected: it takes the
                // text and pauses; the game goes on after the resume.
                const std::string error = ErrorOfRun("fail", nullptr, m_instance);
                EXPECT_NE(error, "");
                m_failureShown = Error_DisplayText(error.c_str(), true);
                m_frameAfterFailure = VM_CurrentFrame;
                ++m_runs;
            }
            if (m_runRequests > 0)
            {
                --m_runRequests;
                const std::string error = ErrorOfRun("probe", &m_result, m_instance);
                EXPECT_EQ(error, "");
                ++m_runs;
            }
            Timing_Sleep(1000);
        }
        thread.join();
        // The disconnect reaches the link on the next services.
        for (int i = 0; i < 200 && Debug_IsConnected(); ++i)
        {
            Debug_Update();
            Timing_Sleep(1000);
        }
    }
    // Client side: asks the main thread to run the probe once.
    void RunProbe() { ++m_runRequests; }
    void WaitForRuns(int32_t n)
    {
        for (int i = 0; i < 2000 && m_runs < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    Instance* m_instance = nullptr;
    std::atomic<int32_t> m_runRequests{0};
    std::atomic<int32_t> m_failRequests{0};
    bool m_failureShown = true;
    VMState* m_frameAfterFailure = nullptr;
    std::atomic<int32_t> m_runs{0};
    RValue m_result;
};

TEST_F(DebugLink, ADebuggerBreaksInspectsStepsAndResumes)
{
    ConsoleCapture console;
    datafile::Writer writer(17);
    uint64_t code = 0;
    Serve([&](Client& c) {
        Reader ping = Ask(c, Request(15));
        EXPECT_EQ(ping.b.size(), 16u);
        EXPECT_EQ(ping.U32(), DEBUG_PACKET_MAGIC);
        EXPECT_EQ(ping.U32(), 16u);
        EXPECT_EQ(ping.U32(), 15u);
        EXPECT_EQ(ping.U32(), 0xFFFFFFFFu);

        Reader exported = Ask(c, Request(2));
        {
            Reader head = exported;
            head.U32();
            EXPECT_EQ(head.U32(), exported.b.size()) << "the length field is the packet's size";
        }
        code = ScriptAddressInExport(exported, "probe");
        EXPECT_NE(code, 0u);

        // A breakpoint at the start of line 2.
        Tell(c, Request(9).U32(1).U64(code + kLine2).U32(1).U32(0));
        RunProbe();
        Reader state = WaitForPause(c, 16 | 64);
        state.U32(), state.U32(), state.U32();
        EXPECT_EQ(state.U32(), 1u) << "paused";
        state.U32(), state.U64(); // memory figures
        EXPECT_EQ(state.U64(), code) << "the paused frame's code";
        EXPECT_EQ(state.U32(), static_cast<uint32_t>(kLine2));
        EXPECT_EQ(state.U32(), static_cast<uint32_t>(kInstanceId)) << "self";
        EXPECT_EQ(state.U32(), static_cast<uint32_t>(kInstanceId)) << "other";
        // Locals: a = 10 (the local slot id, then the value record).
        const uint32_t locals = state.U32();
        EXPECT_GE(locals, 1u);
        bool sawTen = false;
        for (uint32_t i = 0; i < locals && !state.past; ++i)
        {
            state.S32();
            const uint32_t kind = state.U32();
            if (kind == 0) sawTen |= state.F64() == 10.0;
        }
        EXPECT_TRUE(sawTen);
        EXPECT_EQ(state.U32(), 0u) << "no self instance without bit 5";
        // Call stack: the running function's arguments, then the frames (none: one entry call).
        EXPECT_EQ(state.U32(), 0u);
        EXPECT_NE(state.U32(), 0xFFFFFFFFu) << "bit 6 asks for the call stack";

        // Query 7: the instance (found) and an id that names nothing.
        Reader instances = Ask(c, Request(7).U32(2).U32(kInstanceId).U32(5));
        instances.U32(), instances.U32(), instances.U32();
        EXPECT_EQ(instances.U32(), 2u);
        EXPECT_EQ(instances.U32(), static_cast<uint32_t>(kInstanceId));
        EXPECT_EQ(instances.U32(), 1u);
        EXPECT_EQ(instances.U32(), static_cast<uint32_t>(kInstanceId));
        EXPECT_EQ(instances.U32(), static_cast<uint32_t>(kParent));
        // The instance's own variables close its record (the last is x = 10); the id 5 names no
        // instance.
        ASSERT_GE(instances.Left(), 24u);
        Reader tail{std::vector<uint8_t>(instances.b.end() - 16, instances.b.end())};
        EXPECT_EQ(tail.F64(), 10.0) << "x";
        EXPECT_EQ(tail.U32(), 5u);
        EXPECT_EQ(tail.U32(), 0u) << "not found";

        // Query 10: "x + 1" in the paused frame, and an unknown name that is never run.
        Expression plusOne;
        plusOne.code = datafile::Assembler::Bytes(writer, "push.v #-1 $x$\npush.d 1.0\nadd.d.v\nret.v\n");
        plusOne.variables = {{"x", {{0, 0}}}};
        Expression unknown;
        unknown.code = datafile::Assembler::Bytes(writer, "call.i test_count #0\npopz.v\npush.v #-1 $nosuch$\nret.v\n");
        unknown.functions = {{"test_count", {4}}};
        unknown.variables = {{"nosuch", {{0, 12}}}};
        Reader values = Ask(c, Request(10).U32(2).U32(7).Add(plusOne.Block()).U32(8).Add(unknown.Block()));
        values.U32(), values.U32(), values.U32();
        EXPECT_EQ(values.U32(), 2u);
        EXPECT_EQ(values.U32(), 7u);
        EXPECT_EQ(values.U32(), 0u) << "a real";
        EXPECT_EQ(values.F64(), 11.0);
        EXPECT_EQ(values.U32(), 8u);
        EXPECT_EQ(values.U32(), 1u) << "a string";
        EXPECT_EQ(values.Text(), "Unable to evaluate");

        // Step over: the next line at the same depth.
        c.Send(Request(6).U32(1).Done());
        Reader stepped = WaitForPause(c, 0);
        stepped.U32(), stepped.U32(), stepped.U32(), stepped.U32(), stepped.U32(), stepped.U64();
        EXPECT_EQ(stepped.U64(), code);
        EXPECT_EQ(stepped.U32(), static_cast<uint32_t>(kLine3));

        c.Send(Request(4).Done());
        WaitForRuns(1);
    });
    EXPECT_EQ(m_runs, 1);
    EXPECT_EQ(m_result.val, 11) << "the script ran to its end after the resume";
    EXPECT_EQ(TestCalls(), 1) << "the probe's own call only: the failing expression never ran";
    EXPECT_TRUE(console.Contains("Debugger connected\n"));
    EXPECT_TRUE(console.Contains("Debugger disconnected\n"));
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(VM_BreakpointCount(), 0) << "the disconnect cleared the breakpoints";
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(g_Profiler.IsEnabled());
}

TEST_F(DebugLink, ConditionsDecideWhetherTheBreakpointPauses)
{
    datafile::Writer writer(17);
    struct Case
    {
        const char* what;
        Expression condition;
        bool pauses;
    };
    Expression half, more, unknown;
    half.code = datafile::Assembler::Bytes(writer, "push.d 0.5\nconv.d.v\nret.v\n");
    more.code = datafile::Assembler::Bytes(writer, "push.d 0.6\nconv.d.v\nret.v\n");
    // The unknown name is patched with all ones and run: reading it raises, so the breakpoint fires.
    unknown.code = datafile::Assembler::Bytes(writer, "push.v #-1 $nosuch$\nret.v\n");
    unknown.variables = {{"nosuch", {{0, 0}}}};
    const Case cases[] = {{"0.5", half, false}, {"0.6", more, true}, {"unknown name", unknown, true}};
    Serve([&](Client& c) {
        const uint64_t code = ScriptAddressInExport(Ask(c, Request(2)), "probe");
        int32_t runs = 0;
        for (const Case& k : cases)
        {
            const std::vector<uint8_t> block = k.condition.Block();
            Tell(c, Request(9).U32(1).U64(code + kLine2).U32(1).U32(static_cast<uint32_t>(block.size())).Add(block));
            RunProbe();
            if (k.pauses)
            {
                Reader state = WaitForPause(c, 0);
                state.U32(), state.U32(), state.U32();
                EXPECT_EQ(state.U32(), 1u) << k.what;
                c.Send(Request(4).Done());
            }
            WaitForRuns(++runs);
            EXPECT_EQ(m_runs, runs) << k.what;
            Tell(c, Request(9).U32(1).U64(code + kLine2).U32(0).U32(0));
        }
    });
    EXPECT_EQ(m_runs, 3);
}

TEST_F(DebugLink, AnErrorNothingCaughtPausesForTheDebuggerWithItsFrame)
{
    Serve([&](Client& c) {
        const uint64_t code = ScriptAddressInExport(Ask(c, Request(2)), "fail");
        EXPECT_NE(code, 0u);
        ++m_failRequests;
        Reader state = WaitForPause(c, 0);
        state.U32(), state.U32(), state.U32();
        EXPECT_EQ(state.U32(), 1u) << "paused by the report";
        state.U32(), state.U64();
        EXPECT_EQ(state.U64(), code) << "the failing frame stays current for the debugger";
        EXPECT_EQ(state.U32(), 16u) << "at the division that raised";
        const std::string bytes(state.b.begin(), state.b.end());
        EXPECT_NE(bytes.find("DoDiv"), std::string::npos) << "the pending error: " << bytes;
        c.Send(Request(4).Done());
        WaitForRuns(1);
    });
    EXPECT_EQ(m_runs, 1);
    EXPECT_FALSE(m_failureShown) << "no error box: the game goes on";
    EXPECT_EQ(m_frameAfterFailure, nullptr) << "the snapshot is gone after the resume";
}
