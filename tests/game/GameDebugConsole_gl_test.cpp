// The game's debug console in the running game: its command table and commands, the history
// queue, the screen logs, the debug-draw targets and the opening step behind "-debugconsole".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GLTest.h"
#include "DebugConsoleScene.h"
#include "GameFixture.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_CommandLine.h"
#include "host/Folders.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Number;
using gamefixture::TextOfValue;
using gamefixture::DebugConsoleScene;
} // namespace

// The steps build on one another: "goto menu" closes the console that Open() put up and leaves the
// game in the menu room, and "screenshot" at the end takes its file name from that room. Moving a
// step changes what the later ones start from.
TEST(GameDebugConsole, TheCommandTableRunsRegisteredCommandsByTheirExactFirstWord)
{
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    ASSERT_NE(s.Self(), nullptr);
    EXPECT_EQ(s.Self()->m_objectKind, OBJECT_KIND_INSTANCE);

    // A second "restart" throws and the first handler stays.
    const RValue commands = qfl::Get(s.Self(), game::var::mCommands);
    // Kept for comparison after the rejected call. The Real(1) passed as the second handler would
    // show up here if AddCommand stored it before throwing.
    const RValue first = s.f().Call(game::fn::ds_map_find_value, commands, qfl::Text("restart"));
    ASSERT_FALSE(qfl::IsUndefined(first));
    EXPECT_EQ(
        s.Thrown([&]
                 { s.f().CallMember(s.Self(), game::var::AddCommand, qfl::Text("restart"), qfl::Real(1)); }),
        "Debug command already added.");
    EXPECT_TRUE(qfl::Equal(s.f().Call(game::fn::ds_map_find_value, commands, qfl::Text("restart")), first));
    // The sum also shows that the rejected "restart" added no entry. A command registered on
    // either side has to be counted here.
    EXPECT_EQ(Number(s.f().Call(game::fn::ds_map_size, commands)), 5 + 16) << "its own and the game's";

    // "debugdraw" toggles the pass; extra words, case and a leading blank decide what runs.
    struct LineCase
    {
        const char* line;
        bool toggles;
    };
    // The name ends at the first blank, so "debugdraw now" looks up "debugdraw", while "
    // debugdraw" does not find it. The lookup is case-sensitive, and a line without a match is
    // dropped without a report.
    const LineCase lines[] = {{"debugdraw", true},  {"debugdraw now", true},
                              {"Debugdraw", false}, {" debugdraw", false},
                              {"", false},          {"nosuch", false}};
    for (const LineCase& c : lines)
    {
        SCOPED_TRACE(c.line);
        // Read anew for each line because the flag carries over from the previous one. The first
        // line flips it, the second flips it back, and the other four must leave it as it was.
        const bool before = qfl::Truth(qfl::Get(s.Self(), game::var::mDebugDraw));
        s.Command(c.line);
        EXPECT_EQ(qfl::Truth(qfl::Get(s.Self(), game::var::mDebugDraw)), before != c.toggles);
        EXPECT_EQ(s.EntryText(1), "") << "only failures reach the history";
    }

    // "goto" alone: the caught error reaches the history in red; nothing else changes.
    s.Open();
    // Taken after Open(), so the console's own state is on top. The same list after a failed
    // command means that state is on the stack again; one entry fewer after "goto menu" means it
    // is gone.
    const std::vector<std::string> open = s.Stack();
    ASSERT_EQ(open.back(), "DebugConsoleState");
    s.Command("goto");
    // Colours hold red in the lowest byte, so 255 is pure red and 16777215, used for ordinary
    // lines, is white.
    EXPECT_EQ(s.EntryColor(1), 255);
    EXPECT_FALSE(s.EntryText(1).empty());
    EXPECT_TRUE(s.Active());
    EXPECT_TRUE(s.Paused());
    EXPECT_EQ(s.Stack(), open);

    // "goto menu" changes the room, closes the console and pops its state.
    s.Command("goto menu");
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.Paused());
    EXPECT_EQ(s.Stack().size(), open.size() - 1);
    // The room index is read after two frames so that the requested change has taken effect.
    s.game.Frames(2);
    EXPECT_EQ(Run_RoomIndex, game::rm::menu.index);

    // "restart now" runs "restart": the debug-draw targets are cleared; "Restart" leaves them.
    const RValue targets = qfl::Get(s.Self(), game::var::mDebugDrawObjs);
    // The entry goes straight into the list, past AddDebugDrawTarget and its check for
    // OnDebugDraw. Its value is of no interest here, as the test just counts entries.
    s.f().Call(game::fn::ds_list_add, targets, qfl::Real(-4));
    // The two lines that must not match come first; after a successful "restart" the list would be
    // empty and they would prove nothing.
    for (const char* line : {"Restart", " restart"})
    {
        s.Command(line);
        EXPECT_EQ(Number(s.f().Call(game::fn::ds_list_size, targets)), 1) << line;
    }
    s.Command("restart now");
    EXPECT_EQ(Number(s.f().Call(game::fn::ds_list_size, targets)), 0);
    s.game.Frames(2);
    EXPECT_EQ(Run_RoomIndex, game::rm::menu.index);

    // "screenshot" in the menu room writes "menu.png" into the save area.
    s.Open();
    s.Command("screenshot");
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.Paused());
    EXPECT_TRUE(std::filesystem::exists(host::Folders_Get(host::Folder::Save) + "/menu.png"));
}

// Entry 0 is the input line, entry 1 the newest line of the history and entry 4 the oldest. Both
// Log and a posted message shift the history by one place and leave entry 0 empty.
TEST(GameDebugConsole, MessagesAndLogMoveLinesThroughTheHistory)
{
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    const char* const history[] = {"one", "two", "three", "four"};
    for (const char* line : history)
    {
        qfl::Set(qfl::ToObject(s.Entry(0)), game::var::text, qfl::Text(line));
        // The argument becomes the alpha of the logged line, as the 0.5 further down shows. After
        // the loop, entries 1 to 4 read "four", "three", "two", "one".
        s.f().CallMember(s.Self(), game::var::Log, qfl::Real(1));
    }
    ASSERT_EQ(s.EntryText(4), "one");

    // The posted line enters at 1 and pushes "four" to 2, "three" to 3 and "two" to 4, which drops
    // "one".
    s.Post(1, "x");
    EXPECT_EQ(s.EntryText(1), "x");
    EXPECT_EQ(s.EntryColor(1), 255);
    EXPECT_EQ(s.EntryAlpha(1), 1);
    EXPECT_EQ(s.EntryText(0), "");
    EXPECT_EQ(s.EntryColor(0), 16777215);
    EXPECT_EQ(s.EntryAlpha(0), 1);
    EXPECT_EQ(s.EntryText(4), "two") << "the old entry 4 is dropped";

    qfl::Set(qfl::ToObject(s.Entry(0)), game::var::text, qfl::Text("typed"));
    // Log hands back the text it moved, so a caller still has the typed line after entry 0 has
    // been emptied.
    EXPECT_EQ(TextOfValue(s.f().CallMember(s.Self(), game::var::Log, qfl::Real(0.5))), "typed");
    EXPECT_EQ(s.EntryText(1), "typed");
    EXPECT_EQ(s.EntryAlpha(1), 0.5);
    EXPECT_EQ(s.EntryColor(1), 16777215);
    EXPECT_EQ(s.EntryText(2), "x");
    EXPECT_EQ(s.EntryText(0), "");
}

// Pinned lines stand before the unpinned ones in mScreenLogs, and the name at index i of
// mScreenLogsPinNames belongs to the line at index i. Code that inserts or drops a pinned line has
// to keep both lists in step.
TEST(GameDebugConsole, ScreenLogsKeepPinsFirstWithinTheirLimits)
{
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    struct LogLine
    {
        std::string text;
        const char* pin; // nullptr: unpinned
    };
    // Builds calls without a pin, counted from 1: lines(3, "u") gives u1, u2, u3.
    auto lines = [](int n, const char* prefix)
    {
        std::vector<LogLine> made;
        for (int i = 1; i <= n; ++i)
            made.push_back({prefix + std::to_string(i), nullptr});
        return made;
    };
    // Both ends are included: numbered(2, 4, "u") gives u2, u3, u4.
    auto numbered = [](int from, int to, const char* prefix)
    {
        std::vector<std::string> made;
        for (int i = from; i <= to; ++i)
            made.push_back(prefix + std::to_string(i));
        return made;
    };
    auto with = [](std::vector<LogLine> a, const std::vector<LogLine>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct LogCase
    {
        const char* what;
        std::vector<LogLine> calls;
        std::vector<std::string> logs;
        std::vector<std::string> pins;
    };
    // The limit depends on what is added. The 21st unpinned line pushes out u1 and leaves 20,
    // whereas a pin added to ten unpinned lines trims the list to 10: p and u2 to u10. With nine
    // unpinned lines the pin is the tenth, so nothing is lost. Printing under a name already in
    // use replaces that line where it stands.
    const LogCase cases[] = {
        {"21 unpinned lines", lines(21, "u"), numbered(2, 21, "u"), {}},
        {"a pin replaced", {{"a", "fps"}, {"b", "fps"}}, {"b"}, {"fps"}},
        {"9 unpinned and a pin",
         with(lines(9, "u"), {{"p", "pin"}}),
         join({"p"}, numbered(1, 9, "u")),
         {"pin"}},
        {"10 unpinned and a pin",
         with(lines(10, "u"), {{"p", "pin"}}),
         join({"p"}, numbered(2, 10, "u")),
         {"pin"}},
        {"a later pin below the earlier ones",
         {{"a", "first"}, {"u1", nullptr}, {"u2", nullptr}, {"b", "second"}},
         {"a", "b", "u1", "u2"},
         {"first", "second"}},
        {"a number is stored as its text", {{"", nullptr}}, {""}, {}},
    };
    for (const LogCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the lines and the pin names together; a leftover "fps" pin would otherwise head
        // the list of the following case.
        s.f().CallMember(s.Self(), game::var::ClearScreenLog);
        for (const LogLine& line : c.calls)
        {
            if (line.pin == nullptr)
                s.f().Call(game::qfl_Script_print_to_screen, qfl::Text(line.text.c_str()));
            else
                s.f().Call(game::qfl_Script_print_to_screen, qfl::Text(line.text.c_str()),
                           qfl::Text(line.pin));
        }
        EXPECT_EQ(s.List(game::var::mScreenLogs), c.logs);
        EXPECT_EQ(s.List(game::var::mScreenLogsPinNames), c.pins);
    }
    s.f().CallMember(s.Self(), game::var::ClearScreenLog);
    s.f().CallMember(s.Self(), game::var::LogToScreen, qfl::Real(12));
    EXPECT_EQ(s.List(game::var::mScreenLogs), std::vector<std::string>{"12"});
}

// The list is checked when a target is added and again when it is drawn: adding refuses duplicates
// and instances without OnDebugDraw, and the pass copes with targets destroyed since then.
TEST(GameDebugConsole, DebugDrawTargetsAreKeptOnceAndSkippedWhenGone)
{
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    const RValue target = s.game.Listener();
    // The handler is a recording builtin, so each run of OnDebugDraw leaves a line in the
    // fixture's log. The second instance gets no handler, which makes it the one to be refused.
    qfl::Set(qfl::ToObject(target), game::var::OnDebugDraw, gamefixture::BuiltinId("test_bus_record"));
    const RValue plain = s.f().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                    qfl::Real(gamefixture::kListenerObject));
    auto add = [&](const RValue& who) { s.f().CallMember(s.Self(), game::var::AddDebugDrawTarget, who); };
    add(target);
    // A repeated add is ignored without an error, unlike the add of `plain`, which throws and
    // leaves the list unchanged.
    add(target);
    EXPECT_EQ(s.List(game::var::mDebugDrawObjs).size(), 1u);
    EXPECT_EQ(s.Thrown([&] { add(plain); }), "OnDebugDraw not implemented for o_TestListener");
    EXPECT_EQ(s.List(game::var::mDebugDrawObjs).size(), 1u);

    // Off: nothing drawn; "debugdraw" turns the pass on, and the target's OnDebugDraw runs.
    gamefixture::Log().clear();
    s.game.Frames(1);
    EXPECT_TRUE(gamefixture::Log().empty());
    s.Command("debugdraw");
    s.game.Frames(1);
    // The whole log is compared, so the target must have been drawn exactly once in that frame.
    EXPECT_EQ(gamefixture::Log(), std::vector<std::string>{TextOfValue(target) + ":?"});

    // A destroyed target stays listed and is skipped.
    s.f().Call(game::fn::instance_destroy, target);
    // The pass is still on from the single "debugdraw" above, so an empty log here is due to the
    // missing instance.
    gamefixture::Log().clear();
    s.game.Frames(1);
    EXPECT_TRUE(gamefixture::Log().empty());
    EXPECT_EQ(s.List(game::var::mDebugDrawObjs).size(), 1u);
}

TEST(GameDebugConsole, TheGraveAccentOpensTheConsoleOnlyWithTheSwitch)
{
    // USB HID usage codes, in which the letters run in alphabetical order from 0x04 for 'a'; the
    // typing loop relies on that, giving 0x04 + 3 = 0x07 for 'd'.
    constexpr int32_t kHidGrave = 0x35, kHidEnter = 0x28, kHidUp = 0x52;
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    s.game.Frames(2);
    // Press and release each get a frame of their own, so that a letter typed twice in a row, such
    // as the "g" in "debugdraw", arrives as two presses.
    auto type = [&](int32_t hid, int32_t character)
    {
        s.game.Key(true, hid, character);
        s.game.Frames(1);
        s.game.Key(false, hid);
        s.game.Frames(1);
    };
    const std::vector<std::string> before = s.Stack();
    type(kHidGrave, '`');
    EXPECT_FALSE(s.Active()) << "without -debugconsole the Step does nothing";
    EXPECT_EQ(s.Stack(), before);

    // The parsed switches outlive this scene, which is why the test ends by parsing an empty list;
    // tests run later in the same process would otherwise see the console enabled.
    CommandLine_ParseTokens({"-debugconsole"});
    const bool pausedBefore = s.Paused();
    type(kHidGrave, '`');
    ASSERT_TRUE(s.Active());
    EXPECT_TRUE(s.Paused());
    EXPECT_EQ(s.Stack().back(), "DebugConsoleState");
    for (const char c : std::string("debugdraw"))
        type(0x04 + (c - 'a'), c);
    // The exact match also shows that the grave accent that opened the console was not typed into
    // the line.
    EXPECT_EQ(s.EntryText(0), "debugdraw");
    type(kHidEnter, '\r');
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.Self(), game::var::mDebugDraw)));
    EXPECT_EQ(s.EntryText(1), "debugdraw");
    EXPECT_EQ(s.EntryText(0), "");
    // Up copies the newest history line back into the input line.
    type(kHidUp, 0);
    EXPECT_EQ(s.EntryText(0), "debugdraw");
    // The console stayed open after "debugdraw", so this press closes it and brings back the
    // earlier pause flag and stack.
    type(kHidGrave, '`');
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(s.Paused(), pausedBefore);
    EXPECT_EQ(s.Stack(), before);
    CommandLine_ParseTokens({});
}

TEST(GameDebugConsole, TheOpenPanelAndTheScreenLogsAreDrawnInTheGui)
{
    DebugConsoleScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    s.game.LeaveSplash();
    s.game.Frames(2);
    s.Open();
    qfl::Set(qfl::ToObject(s.Entry(0)), game::var::text, qfl::Text("MMMMMMMM"));
    s.f().Call(game::qfl_Script_print_to_screen, qfl::Text("MMMMMMMM"), qfl::Text("fps"));
    s.f().Call(game::qfl_Script_print_to_screen, qfl::Text("MMMMMMMMMMMM"));
    host::FrameCapture capture;
    // The view holds a pointer to a local object, so the sink is removed before the first ASSERT
    // below, which could leave the function early.
    EAGLView_Get()->AddSink(&capture);
    s.game.Frames(2);
    const host::FrameImage frame = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    ASSERT_GT(frame.width, 0);
    GLTest_WritePng(frame, "console");

    // GUI units to frame pixels.
    const double w = gamefixture::Real(s.f().Call(game::fn::display_get_gui_width));
    const double h = gamefixture::Real(s.f().Call(game::fn::display_get_gui_height));
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const double sx = frame.width / w, sy = frame.height / h;
    auto pixel = [&](double gx, double gy)
    { return frame.Pixel(static_cast<int32_t>(gx * sx), static_cast<int32_t>(gy * sy)); };
    // Channel 0 is red, 1 green and 2 blue: for 0x640000, channel 2 is 0x64 = 100 and the other
    // two are 0.
    auto channel = [](uint32_t p, int n) { return static_cast<int>((p >> (8 * n)) & 0xFF); };
    auto isBand = [&](uint32_t p)
    {
        return std::abs(channel(p, 0)) <= 2 && std::abs(channel(p, 1)) <= 2 &&
               std::abs(channel(p, 2) - 100) <= 2;
    };
    // Whether a pixel of the GUI rows [top, bottom) and columns [5, 120) passes `test`.
    auto anyIn = [&](double top, double bottom, auto test)
    {
        // Steps of one frame pixel, expressed in GUI units, so that thin glyph strokes are not
        // stepped over when the frame is larger than the GUI.
        for (double gy = top; gy < bottom; gy += 1 / sy)
            for (double gx = 5; gx < 120; gx += 1 / sx)
                if (test(pixel(gx, gy))) return true;
        return false;
    };
    // The two tests exclude each other, since red needs green and blue below 60 and white needs
    // them above 200. The band's blue of 100 passes neither.
    auto red = [&](uint32_t p) { return channel(p, 0) > 200 && channel(p, 1) < 60 && channel(p, 2) < 60; };
    auto white = [&](uint32_t p)
    { return channel(p, 0) > 200 && channel(p, 1) > 200 && channel(p, 2) > 200; };

    // The band: from H - 110 to the bottom, in 0x640000 (blue 100).
    EXPECT_TRUE(isBand(pixel(w - 3, h - 1))) << std::hex << pixel(w - 3, h - 1);
    EXPECT_TRUE(isBand(pixel(w - 3, h - 108)));
    EXPECT_TRUE(isBand(pixel(w / 2, h - 60)));
    EXPECT_FALSE(isBand(pixel(w - 3, h - 113)));
    // The input line stands on H - 5: white glyphs above it, only band below it.
    EXPECT_TRUE(anyIn(h - 20, h - 5, white));
    EXPECT_FALSE(anyIn(h - 4, h, white));
    // The screen logs: the pinned line red from y 30, the unpinned one white from y 44.
    EXPECT_TRUE(anyIn(30, 44, red));
    EXPECT_FALSE(anyIn(30, 44, white));
    EXPECT_TRUE(anyIn(44, 58, white));
    EXPECT_FALSE(anyIn(44, 58, red));
}
