// The main program as a runner of byte-code games: a data file whose header carries the game id of
// no linked compiled game runs the byte code of its CODE chunk through the interpreter, and a bad
// byte-code program ends in the interpreter's error report, never in a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DataFile/ByteCodeAssembler.h"
#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
// A game id that no game linked into the main program carries.
constexpr uint32_t kByteCodeGameId = 0x42434731;

// One object whose Create event is `createCode`, one room holding one instance of it, and, when
// given, a script file's top-level code run at start-up; written into "<root>/bundle/games/game.ios".
// Returns the folder switches.
std::string WriteByteCodeGame(const TempDir& root, const std::string& createCode, const std::string& topLevelCode = "")
{
    datafile::Writer w(17);
    datafile::Assembler code(w);
    const size_t create = code.Add("qfl_Object_o_speaker_Create_0", createCode);
    std::vector<uint32_t> globalInit;
    if (!topLevelCode.empty())
        globalInit.push_back(static_cast<uint32_t>(code.Add("qfl_GlobalScript_setup", topLevelCode)));
    datafile::GameFile game;
    game.header = datafile::Gen8Header{};
    game.header->gameId = kByteCodeGameId;
    game.header->roomOrder = {0};
    game.header->gameSpeed = 1000.0f;
    game.code = code.Code();
    game.globalInit = globalInit;
    datafile::VariableChunk variables = code.Variables();
    variables.instanceCount = 0;
    variables.endRecord = true;
    game.variables = variables;
    game.functions = code.Functions();
    datafile::ObjectEntry speaker;
    speaker.name = "o_speaker";
    speaker.events.resize(1);
    speaker.events[0].push_back(datafile::SingleActionEvent(0, static_cast<int32_t>(create)));
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{speaker};
    datafile::RoomEntry room;
    room.name = "rm_bytecode";
    datafile::RoomInstance instance;
    instance.id = 100001;
    room.instances = {instance};
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    datafile::WriteGame(w, game);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::string path = root.File("bundle/games/game.ios");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return "--bundle " + root.File("bundle") + " --save " + root.File("save");
}
} // namespace

TEST(RunnerByteCode, AFileOfNoLinkedGameRunsItsOwnByteCode)
{
    TempDir root;
    const std::string folders = WriteByteCodeGame(root, "push.s \"byte code says hello\"\n"
                                                        "conv.s.v\n"
                                                        "call.i show_debug_message #1\n"
                                                        "popz.v\n"
                                                        "push.s \"and goodbye\"\n"
                                                        "conv.s.v\n"
                                                        "call.i show_debug_message #1\n"
                                                        "popz.v\n",
                                                 // The top-level code runs at start-up, before the room.
                                                 "push.s \"top-level code ran\"\n"
                                                 "conv.s.v\n"
                                                 "call.i show_debug_message #1\n"
                                                 "popz.v\n");
    const RunnerProcessResult run = RunnerProcess_Run(folders + " --headless --test-clock --frames 3");
    EXPECT_EQ(run.status, 0) << run.output;
    const size_t topLevel = run.output.find("top-level code ran\n");
    const size_t hello = run.output.find("byte code says hello\n");
    ASSERT_NE(hello, std::string::npos) << run.output;
    EXPECT_LT(topLevel, hello) << run.output;
    EXPECT_NE(run.output.find("and goodbye\n", hello), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("summary: frames 3, room rm_bytecode, instances 1"), std::string::npos)
        << run.output;
    // No compiled game was bound to the file.
    EXPECT_EQ(run.output.find("Compiled game:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("calling a constructor directly"), std::string::npos) << run.output;
}

TEST(RunnerByteCode, AMalformedProgramEndsInTheInterpretersErrorReport)
{
    struct Case
    {
        const char* what;
        const char* code;
        const char* report;
    };
    const Case cases[] = {
        {"an unknown break", "break.e #-99\n", "Unhandled break instruction"},
        {"a string added to a number", "push.i.e 1\npush.s \"x\"\nadd.s.i\npopz.v\n", "ERROR in"},
        {"a read of a variable never set", "push.v #-1 $never_set$\npopz.v\n", "not set before reading it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string folders = WriteByteCodeGame(root, c.code);
        const RunnerProcessResult run = RunnerProcess_Run(folders + " --headless --test-clock --frames 3");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("o_speaker"), std::string::npos) << run.output;
    }
}

TEST(RunnerByteCode, TopLevelCodeThatTakesMissingValuesEndsInAReport)
{
    // The top-level code's stack is empty: the shift takes two values that are not there. The run
    // ends with the script error naming the code, not by a signal.
    TempDir root;
    const std::string folders = WriteByteCodeGame(root, "popz.v\n", "shr.d.d\npopz.d\n");
    const RunnerProcessResult run = RunnerProcess_Run(folders + " --headless --test-clock --frames 3");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the byte-code stack underflowed in qfl_GlobalScript_setup"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("summary:"), std::string::npos) << run.output;
}

// --test-date sets the calendar date that the date built-ins read for the whole run; a value that
// is no calendar day is refused before the engine starts, as every bad switch is.
TEST(RunnerByteCode, TheTestDateSwitchSetsTheDateBuiltIns)
{
    TempDir root;
    const std::string folders = WriteByteCodeGame(root, "push.v #-6 $current_month$\n"
                                                        "call.i show_debug_message #1\n"
                                                        "popz.v\n"
                                                        "push.v #-6 $current_day$\n"
                                                        "call.i show_debug_message #1\n"
                                                        "popz.v\n"
                                                        "push.v #-6 $current_year$\n"
                                                        "call.i show_debug_message #1\n"
                                                        "popz.v\n");
    const RunnerProcessResult run =
        RunnerProcess_Run(folders + " --headless --test-clock --frames 2 --test-date 2024-10-27");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("10\n27\n2024\n"), std::string::npos) << run.output;
    // A leap day is a day; the last one of February otherwise is the 28th.
    EXPECT_EQ(RunnerProcess_Run(folders + " --headless --test-clock --frames 1 --test-date 2024-02-29").status, 0);

    const char* const refused[] = {"2024-13-01", "2023-02-29", "2024-04-31", "2024-00-10", "2024-10-00",
                                   "2024-1-27",  "24-10-27",   "2024-10-27x", "",          "2024/10/27"};
    for (const char* value : refused)
    {
        SCOPED_TRACE(value);
        const RunnerProcessResult bad =
            RunnerProcess_Run(folders + " --headless --test-clock --frames 1 --test-date '" + value + "'");
        EXPECT_EQ(bad.status, 2) << bad.output;
        EXPECT_NE(bad.output.find("--test-date needs a date YYYY-MM-DD"), std::string::npos) << bad.output;
    }
    const RunnerProcessResult missing = RunnerProcess_Run(folders + " --headless --frames 1 --test-date");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("--test-date needs a value"), std::string::npos) << missing.output;
}
