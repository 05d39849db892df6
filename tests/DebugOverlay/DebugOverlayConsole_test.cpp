// The console window's commands over a running game: arguments as typed, asset names as
// references, variables read by name, unknown commands and script errors in the log.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include <string>

#include "ConsoleCapture.h"
#include "Code/Code_Function.h"
#include "DebugOverlay/DebugOverlay_Log.h"
#include "Object/JS_Object.h"
#include "Runner/Runner_Builtins.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// Fixture over a started game with one room and one placed instance, which the expected instance
// counts rest on.
class OverlayConsole : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{framegame::Object("o_thing", {})};
        Rooms({RoomOf("rm", {framegame::Placed(0, framegame::kFirst)})});
        ASSERT_TRUE(Start());
        Variable_BuiltIn_Init();
        Runner_InstallBuiltinRegistration();
        // The function table is emptied before InitQFLFunctions fills it, and emptied again in
        // TearDown, so no test's entries carry over to the next.
        Code_Function_Free();
        InitQFLFunctions();
    }
    void TearDown() override
    {
        Code_Function_Free();
        FrameTest::TearDown();
    }
    // Runs one command line as the console does.
    std::string Run(const char* text)
    {
        // The splitter takes a writable char pointer, which a literal cannot give. The copy lives
        // until the command has run, so tokens may point into it.
        std::string copy = text;
        char** tokens = nullptr;
        const int32_t n = QFLogWindow::SplitCommandLine(copy.data(), &tokens);
        m_console.ExecuteCommand(n, tokens, false);
        // Only the token array is released, by one std::free; the tokens are not freed one by one.
        std::free(tokens);
        // A null output becomes "", since a std::string must not be built from a null pointer.
        return m_console.LastOutput() != nullptr ? m_console.LastOutput() : "";
    }
    QFLogWindow m_console;
};

TEST_F(OverlayConsole, CommandsCallBuiltinsReadVariablesAndReportErrors)
{
    {
        ConsoleCapture capture;
        Run("show_debug_message \"a b\"");
        EXPECT_TRUE(capture.Contains("a b\n")) << capture.Output();
        EXPECT_FALSE(capture.Contains("\"a b\"")) << "the quotes are not passed";
    }
    EXPECT_EQ(Run("instance_number o_thing"), "1") << "the object's name is a reference to it";
    // The game has a single object, so index 5 counts no instances.
    EXPECT_EQ(Run("instance_number 5"), "0");
    {
        RValue fps;
        Variable_BuiltIn_Get(g_pGlobal, Variable_BuiltIn_Find("fps"), 0, &fps);
        // The expected text comes from the variable itself, cut to a whole number; no frame runs
        // between the two reads.
        EXPECT_EQ(Run("fps"), std::to_string(static_cast<int>(fps.val)));
    }
    {
        ConsoleCapture capture;
        Run("no_such_thing 1");
        EXPECT_EQ(capture.Output(), "ERROR : unknown command \"no_such_thing\"\n");
    }
    {
        ConsoleCapture capture;
        const std::string out = Run("show_debug_message_ext 1 2");
        // rfind with position 0 tests only the start, so more text may follow the first line.
        EXPECT_EQ(out.rfind("ERROR : show_debug_message_ext :: argument 0 is not a string\n", 0), 0u) << out;
        EXPECT_TRUE(capture.Contains("ERROR : ")) << "printed into the log";
    }
}
} // namespace
