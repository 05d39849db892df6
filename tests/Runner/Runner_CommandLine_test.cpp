// The engine's command line: tokens, the switch table, the argument list and the command line
// built for the next start.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Debug/Debug_Overlay.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "host/Log.h"

namespace
{
// Feeds command lines to the parser, as text or as ready tokens, and checks what lands in the
// globals: g_CommandLine, the debug flag words, the argument list and the current command line.
// Tests share these globals, so the fixture clears them before and after each test, and the table
// tests that parse clear them again for each case. The last tests walk the restart loop: a current
// command line is parsed, a game change or an exit path is put in place,
// Quillfire_BuildNextCommandLine works out the next command line, and its tokens are parsed as the
// next start would do.
class CommandLineTest : public ::testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        // -debugoutput turns printing on and later parses leave it on, so it is switched off here
        // to keep it out of the next test.
        g_NullOutput.SetPrinting(false);
    }
    static void Reset()
    {
        CommandLine_Clear();
        CommandLine_ClearGameChange();
        CommandLine_Current() = CommandLine{};
        Runner_ClearGameData();
    }
};
} // namespace

TEST_F(CommandLineTest, Tokens)
{
    // Quotes only switch blanks between separating and belonging, and are dropped wherever they
    // stand: a"b c"d is the single token "ab cd". An overlong token is cut at
    // COMMANDLINE_MAX_TOKEN and its rest is skipped, so the 5000-letter case still gives "b" as
    // its second token.
    struct Case
    {
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"-game \"/path with blanks/game.ios\"", {"-game", "/path with blanks/game.ios"}},
        {"  -a\t-b\r\n-c  ", {"-a", "-b", "-c"}},
        {"-game \"/unterminated path -debug", {"-game", "/unterminated path -debug"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        {"x\x80y\xffz", {"x", "y", "z"}},     // bytes 0x80..0xFF separate outside quotes
        {"\"caf\xc3\xa9\"", {"caf\xc3\xa9"}}, // and belong to the token inside them
        {"", {}},
        {" \t ", {}},
        {std::string(5000, 'a') + " b", {std::string(COMMANDLINE_MAX_TOKEN, 'a'), "b"}},
    };
    // The message shows at most 40 characters, because one case is over 5000 long.
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine_Split(c.text.c_str()), c.tokens) << c.text.substr(0, 40);

    // The cursor moves past each token.
    const char* cursor = "one two";
    std::string token;
    ASSERT_TRUE(CommandLine_NextToken(&cursor, &token));
    EXPECT_EQ(token, "one");
    // The cursor stops on the separator, not after it; the next call skips the blank before it
    // reads "two".
    EXPECT_STREQ(cursor, " two");
    ASSERT_TRUE(CommandLine_NextToken(&cursor, &token));
    EXPECT_FALSE(CommandLine_NextToken(&cursor, &token));
    // A call that finds no token empties the output, so the "two" of the previous call does not
    // linger.
    EXPECT_EQ(token, "");
}

TEST_F(CommandLineTest, EverySwitchAndItsSetting)
{
    using Check = std::function<bool(const CommandLineSettings&)>;
    // Rows with two value switches show what is shared: -record and -playback write the same
    // recordFile, so the later one wins while both flags stay set. A number too large for an int
    // is clamped, 99999999999 to 2147483647. For -monitor, "main" gives choice 0, "span" choice 2,
    // and a number gives choice 1 with the number kept beside it.
    struct Case
    {
        const char* line;
        // The -audiodebug rows ignore the argument, because their result is in the global flag
        // words and not in the settings.
        Check check;
    } cases[] = {
        {"-game \"/g/a b.ios\"", [](auto& s) { return s.gamePath == "/g/a b.ios"; }},
        {"-game a -game b", [](auto& s) { return s.gamePath == "b"; }},
        {"-exit next.ios", [](auto& s) { return s.exitPath == "next.ios"; }},
        {"-trace", [](auto& s) { return s.trace; }},
        {"-vmtrace", [](auto& s) { return s.vmTrace; }},
        {"-ext", [](auto& s) { return s.extensionCallsOff; }},
        {"-noerrors", [](auto& s) { return s.noErrors; }},
        {"-oldexec", [](auto& s) { return s.oldExec; }},
        {"-noaudio", [](auto& s) { return !s.audioEnabled; }},
        {"-inawindow", [](auto& s) { return s.inAWindow; }},
        {"-minidump", [](auto& s) { return s.crashDumpMode == CrashDumpMode::Normal; }},
        {"-fullminidump", [](auto& s) { return s.crashDumpMode == CrashDumpMode::Full; }},
        {"-minidumpdir /d -dir /e -kqdebugpath /k", [](auto& s)
         { return s.crashDumpDirectory == "/d" && s.directory == "/e" && s.debugSymbolPath == "/k"; }},
        {"-record in.rec", [](auto& s) { return s.record && !s.playback && s.recordFile == "in.rec"; }},
        {"-record a -playback b", [](auto& s) { return s.record && s.playback && s.recordFile == "b"; }},
        {"-steam", [](auto& s) { return s.steam; }},
        {"-software -vanillaGFX -multivb -novb -compresstextures -manualvsync -nodirectinput -runTest",
         [](auto& s)
         {
             return s.software && s.vanillaGraphics && s.multiVertexBuffers && s.noVertexBuffers &&
                    s.compressTextures && s.manualVSync && s.noDirectInput && s.runTest;
         }},
        {"-intel", [](auto& s) { return s.intel; }},
        {"-audiodebug", [](auto&) { return g_DebugFlags == COMMANDLINE_AUDIO_DEBUG_FLAGS; }},
        {"-debug -audiodebug",
         [](auto&) {
             // -audiodebug adds its bits to those of -debug, but it leaves the collapsed set with
             // the overlay bits alone.
             return g_DebugFlags == (COMMANDLINE_DEBUG_OVERLAY_FLAGS | COMMANDLINE_AUDIO_DEBUG_FLAGS) &&
                    g_DebugCollapsedFlags == COMMANDLINE_DEBUG_OVERLAY_FLAGS;
         }},
        {"-networkdebug", [](auto& s) { return s.networkDebug; }},
        {"-output out.txt", [](auto& s) { return s.outputFile == "out.txt"; }},
        {"-headless", [](auto& s) { return s.headless && s.crashDumpMode == CrashDumpMode::Normal; }},
        {"-profiledump prof.json 120",
         [](auto& s) { return s.profileDumpFile == "prof.json" && s.profileDumpSeconds == 120; }},
        {"-sleepmargin 4", [](auto& s) { return s.hasSleepMargin && s.sleepMargin == 4; }},
        {"-sleepmargin 99999999999", [](auto& s) { return s.sleepMargin == 2147483647; }},
        {"-wallpaper", [](auto& s) { return s.wallpaper; }},
        {"-monitor span", [](auto& s) { return s.monitorChoice == 2; }},
        {"-monitor main", [](auto& s) { return s.monitorChoice == 0; }},
        {"-monitor 2", [](auto& s) { return s.monitorChoice == 1 && s.monitorNumber == 2; }},
        // Unknown tokens are ignored; a value switch at the end gets an empty value.
        {"-bogus -trace", [](auto& s) { return s.trace; }},
        {"-game", [](auto& s) { return s.gamePath.empty(); }},
        {"-trace -exit", [](auto& s) { return s.trace && s.exitPath.empty(); }},
        // A value is never read as a switch, even when it looks like one.
        {"-game -debug", [](auto& s) { return s.gamePath == "-debug" && !s.debug; }},
        {"-dir -trace", [](auto& s) { return s.directory == "-trace" && !s.trace; }},
    };
    for (const Case& c : cases)
    {
        // Some settings survive a parse. Without this, the trace flag set by "-trace -exit" would
        // still be on at "-dir -trace", which expects it off.
        Reset();
        CommandLine_Parse(c.line);
        EXPECT_TRUE(c.check(g_CommandLine)) << c.line;
    }
}

TEST_F(CommandLineTest, DebugCountsOnlyBeforeTheGameSwitch)
{
    // The first start's command line begins with -game, so a -debug appended to it has no effect.
    CommandLine_Parse("-debug -game \"/g/game.ios\"");
    EXPECT_TRUE(g_CommandLine.debug);
    EXPECT_EQ(g_DebugFlags, COMMANDLINE_DEBUG_OVERLAY_FLAGS);
    EXPECT_EQ(g_DebugCollapsedFlags, COMMANDLINE_DEBUG_OVERLAY_FLAGS);
    EXPECT_TRUE(g_CommandLine.physicsAssertHook);

    Reset();
    CommandLine_Parse("-game \"/g/game.ios\" -debug");
    EXPECT_FALSE(g_CommandLine.debug);
    EXPECT_EQ(g_DebugFlags, 0u);
    EXPECT_FALSE(g_CommandLine.physicsAssertHook);

    // "Earlier" means in the same command line: a game path left by an earlier parse does not count.
    Reset();
    CommandLine_Parse("-game a");
    // gamePath still holds "a" at this point, so a filled gamePath cannot be the sign that -game
    // came first; the parser has to track that for each parse.
    CommandLine_Parse("-debug");
    EXPECT_TRUE(g_CommandLine.debug);
}

TEST_F(CommandLineTest, EachParseResetsOnlyItsOwnSettings)
{
    // -debug stands before -game so that it takes effect; after it, the check that the next parse
    // resets it would prove nothing.
    CommandLine_Parse(
        "-debug -ext -record r -oldexec -noaudio -inawindow -audiodebug -trace -steam -game g -exit x");
    // -headless names none of the settings checked below, so every change in them comes from the
    // reset at the start of the parse.
    CommandLine_Parse("-headless");
    // A reference to the global, so the checks after the later parses see the new values.
    const CommandLineSettings& s = g_CommandLine;
    EXPECT_FALSE(s.debug);
    EXPECT_FALSE(s.extensionCallsOff);
    EXPECT_FALSE(s.record);
    EXPECT_FALSE(s.oldExec);
    EXPECT_TRUE(s.audioEnabled);
    EXPECT_FALSE(s.inAWindow);
    EXPECT_EQ(g_DebugFlags, 0u);
    // Kept from the earlier parse.
    EXPECT_TRUE(s.trace);
    EXPECT_TRUE(s.steam);
    EXPECT_EQ(s.gamePath, "g");
    EXPECT_EQ(s.exitPath, "x");
    // Only the record flag is reset. The file name stays, so a filled recordFile does not mean
    // that recording is on.
    EXPECT_EQ(s.recordFile, "r");

    // A null text resets and keeps the argument list of the last parse.
    CommandLine_Parse("-noaudio a b");
    CommandLine_Parse(nullptr);
    EXPECT_TRUE(s.audioEnabled);
    EXPECT_EQ(CommandLine_Arguments(), (std::vector<std::string>{"-noaudio", "a", "b"}));
}

TEST_F(CommandLineTest, TheArgumentListKeepsTheFirst100Tokens)
{
    std::string line;
    // t0 to t98 take places 1 to 99, which makes -game the 100th token, its path the 101st and
    // -noaudio the 102nd.
    for (int i = 0; i < 99; ++i)
        line += "t" + std::to_string(i) + " ";
    line += "-game \"/the/101st token.ios\" -noaudio";
    CommandLine_Parse(line.c_str());
    const auto& args = CommandLine_Arguments();
    ASSERT_EQ(args.size(), static_cast<size_t>(COMMANDLINE_MAX_ARGUMENTS));
    EXPECT_EQ(args[0], "t0");
    EXPECT_EQ(args[99], "-game");
    // Parsed all the same.
    EXPECT_EQ(g_CommandLine.gamePath, "/the/101st token.ios");
    EXPECT_FALSE(g_CommandLine.audioEnabled);

    // A parse with text replaces the list instead of adding to it, even when the list was full.
    CommandLine_Parse("-game x");
    EXPECT_EQ(CommandLine_Arguments(), (std::vector<std::string>{"-game", "x"}));
}

TEST_F(CommandLineTest, DebugOutputMakesTheSilentLogPrint)
{
    host::LogCollector log;
    // Printing is still off, so this text is dropped and not held back for later; the exact
    // comparison below would show it.
    g_NullOutput.Output("before\n");
    CommandLine_Parse("-debugoutput dbg.txt");
    EXPECT_TRUE(g_CommandLine.debugOutput);
    EXPECT_EQ(g_CommandLine.debugOutputFile, "dbg.txt");
    g_NullOutput.Output("after %d\n", 1);
    EXPECT_EQ(log.Text(), "after 1\n");
    // It stays on for later parses.
    CommandLine_Parse("-game g");
    EXPECT_TRUE(g_NullOutput.IsPrinting());
}

TEST_F(CommandLineTest, TheNextStartRunsTheSameGameWhenNothingChanged)
{
    CommandLine_Current() = CommandLine_ForGame("/bundle/games/game.ios");
    EXPECT_EQ(CommandLine_Current().text, "-game \"/bundle/games/game.ios\"");
    CommandLine_ParseTokens(CommandLine_Current().tokens);
    // With no pending game change and no exit path, the build leaves the current command line as
    // it was, and the same game starts again.
    Quillfire_BuildNextCommandLine();
    EXPECT_EQ(CommandLine_Current().text, "-game \"/bundle/games/game.ios\"");
    CommandLine_ParseTokens(CommandLine_Current().tokens);
    EXPECT_EQ(g_CommandLine.gamePath, "/bundle/games/game.ios");
}

TEST_F(CommandLineTest, AGameChangeCarriesItsValuesAsTokens)
{
    struct Case
    {
        std::string file;
        std::string parameters;
    } cases[] = {
        {"/games/other.ios", "level=3"},
        {"/games/with blank.ios", ""},
        // Script-supplied text with quotes and switches stays inside its value.
        {"evil\" -debug -noaudio -game \"/elsewhere.ios", "x\" -inawindow -record \"/tmp/spy"},
        {"-debug", "-game"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        Reset();
        CommandLine_Current() = CommandLine_ForGame("/bundle/games/game.ios");
        CommandLine_RequestGameChange(c.file, c.parameters);
        // The build prints the new command line only when the change has parameters, so the output
        // is captured to check both outcomes.
        testing::internal::CaptureStdout();
        Quillfire_BuildNextCommandLine();
        std::string out = testing::internal::GetCapturedStdout();
        // The build uses up the request; left pending, it would be applied again at the next
        // start.
        EXPECT_FALSE(g_PendingGameChange.pending);

        // The text puts plain quotes round each value and does not escape quotes inside it.
        // Splitting the third case's text would end the path at evil and yield -debug as a switch
        // of its own, so the next start parses the tokens, where each value is one whole entry.
        std::string text = "-game \"" + c.file + "\"";
        if (!c.parameters.empty()) text += " -exit \"" + c.parameters + "\"";
        EXPECT_EQ(CommandLine_Current().text, text);
        EXPECT_EQ(out, c.parameters.empty() ? "" : text + "\n");

        CommandLine_ParseTokens(CommandLine_Current().tokens);
        EXPECT_EQ(g_CommandLine.gamePath, c.file);
        EXPECT_EQ(g_CommandLine.exitPath, c.parameters);
        EXPECT_FALSE(g_CommandLine.debug);
        EXPECT_TRUE(g_CommandLine.audioEnabled);
        EXPECT_FALSE(g_CommandLine.inAWindow);
        EXPECT_FALSE(g_CommandLine.record);
        // A switch and its value are two tokens. Empty parameters leave out the -exit pair
        // altogether instead of passing an empty value.
        EXPECT_EQ(CommandLine_Arguments().size(), c.parameters.empty() ? 2u : 4u);
    }
}

TEST_F(CommandLineTest, TheEndOfAChildGameReturnsToTheExitGame)
{
    CommandLine_Current() = CommandLine_ForGame("/games/child.ios");
    CommandLine_ParseTokens({"-exit", "/games/parent game.ios"});
    GameHeader child;
    child.projectName = "Child";
    // A loaded header with a name makes it visible below that the build clears the child's game
    // data.
    Runner_SetGameHeader(child);
    Quillfire_BuildNextCommandLine();
    EXPECT_EQ(CommandLine_Current().text, "-game \"/games/parent game.ios\"");
    // The exit path is used up when it becomes the game; otherwise the parent would start itself
    // again when it ends.
    EXPECT_TRUE(g_CommandLine.exitPath.empty());
    EXPECT_STREQ(g_GameHeader.projectName, "");
    CommandLine_ParseTokens(CommandLine_Current().tokens);
    EXPECT_EQ(g_CommandLine.gamePath, "/games/parent game.ios");

    // A pending game change wins over the exit game.
    CommandLine_ParseTokens({"-exit", "/games/parent.ios"});
    CommandLine_RequestGameChange("/games/third.ios", "");
    Quillfire_BuildNextCommandLine();
    EXPECT_EQ(CommandLine_Current().text, "-game \"/games/third.ios\"");
    // The exit path is not used up here. It outlives the next parse as well, so the third game can
    // still return to the parent.
    EXPECT_EQ(g_CommandLine.exitPath, "/games/parent.ios");
}
