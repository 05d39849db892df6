// The game's own console commands in the running game, submitted as command lines on the console's
// bus over an opened console: the command frame (closed, unpaused, the top popped; on a failure
// reopened, paused and the error in red in the history), the stacks each command leaves, and what
// each writes to the save, the globals, the instances and the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "DebugConsoleScene.h"
#include "GLTest.h"
#include "PngRead.h"
#include "GameFixture.h"
#include "Run/Run_Frame.h"
#include "host/Folders.h"
#include "host/Frame.h"
#include "host/Png.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;
using gamefixture::TextOfValue;

// The console over a stack of test states (bottom first), opened as the grave accent opens it.
struct CommandScene : gamefixture::DebugConsoleScene
{
    CommandScene()
    {
        if (game.Ready()) game.LeaveSplash();
    }
    RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    void Reset(const std::vector<std::string>& names)
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        f().Call(game::fn::ds_list_clear, states);
        for (const std::string& name : names)
            f().Call(game::fn::ds_list_add, states,
                     name == "GamePlayState" ? game.Keep(f().New(game::cls::GamePlayState))
                                             : game.State(name));
        Open();
        // The history's line 1 is cleared so that a failure shows as a new line there.
        qfl::Set(qfl::ToObject(Entry(1)), game::var::text, qfl::Text(""));
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int32_t n = Number(f().Call(game::fn::ds_list_size, states));
        for (int32_t i = 0; i < n; ++i)
        {
            const RValue state = f().Call(game::fn::ds_list_find_value, states, qfl::Real(i));
            const RValue name = qfl::Get(state, game::var::mName);
            const char* cls = qfl::ToObject(state)->m_className;
            const std::string text = qfl::Truth(Builtin("is_string", {name})) ? TextOfValue(name) : "";
            names.push_back(!text.empty() ? text : std::string(cls != nullptr ? cls : "?"));
        }

        return names;
    }
    RValue State(int32_t i)
    {
        return f().Call(game::fn::ds_list_find_value, qfl::Get(Manager(), game::var::mStates), qfl::Real(i));
    }
    // The failure line of the last command: the history's line 1 when it is red, else "".
    std::string Failure() { return EntryColor(1) == 255 ? EntryText(1) : std::string(); }
    // The game bus's queued events, drained.
    std::vector<RValue> DrainBus()
    {
        const RValue gm = Builtin("instance_find", {game::obj::o_GameManager.Ref(), qfl::Real(0)});
        const RValue queue = qfl::Get(qfl::Get(gm, game::var::mMessageBus), game::var::mEventQueue);
        std::vector<RValue> messages;
        while (Number(Builtin("ds_queue_size", {queue})) > 0)
            messages.push_back(Builtin("ds_queue_dequeue", {queue}));
        return messages;
    }
    std::string SaveFile()
    {
        std::ifstream in(host::Folders_Get(host::Folder::Save) + "/save.dat", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};
} // namespace

// Each command line over an opened console: the stack it leaves, whether the console ended open
// and paused, and the failure it reported.
TEST(GameCustomCommands, EachCommandRunsInTheCommandFrame)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    using Names = std::vector<std::string>;
    struct LineCase
    {
        const char* line;
        Names before; // below the console's state
        Names after;
        bool open;           // mActive and pause at the end
        const char* failure; // a part of the reported text; "" none, "*" any
    } const cases[] = {
        {"tickets 5", {"bottom"}, {"bottom"}, false, ""},
        {"tickets five", {"bottom"}, {"bottom"}, true, "*"},
        {"genoutline 32", {"bottom"}, {"bottom"}, true, "*"},
        {"genoutline 32 32", {"bottom"}, {"bottom", "OutlineGenState"}, false, ""},
        {"genoutline 0 32", {"bottom"}, {"bottom"}, true, "genoutline: cell sizes must be positive"},
        {"genoutline 32 -1", {"bottom"}, {"bottom"}, true, "genoutline: cell sizes must be positive"},
        {"changestate GamePlayState x", {"bottom"}, {"GamePlayState"}, false, ""},
        {"changestate MenuState x", {"bottom"}, {"MenuState"}, false, ""},
        {"changestate NoSuch", {"bottom"}, {"bottom"}, true, "*"},
        {"changestate", {"bottom"}, {"bottom"}, true, "*"},
        {"restartgame", {"GamePlayState", "PauseState"}, {"GamePlayState"}, false, ""},
        {"restartgame", {}, {"GamePlayState"}, false, ""},
        {"bgtile 3", {"bottom"}, {"GamePlayState"}, true, ""},
        {"mergecsv", {"bottom"}, {"bottom", "MergeCSVState"}, false, ""},
        {"t", {"bottom"}, {"PhantomModeUnlockState"}, false, ""},
        {"sunray", {"bottom"}, {"SunRayState"}, false, ""},
        {"unlock 0", {"bottom"}, {"bottom"}, true, "Character already unlocked"},
        {"unlock 44", {"bottom"}, {"bottom"}, true, "Character already unlocked"},
        {"musictest", {"bottom"}, {"bottom"}, true, "*"},
        {"bgindex", {"bottom"}, {"bottom"}, true, "*"},
        {"Hype", {"bottom"}, {"bottom", "DebugConsoleState"}, true, ""},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        s.Reset(c.before);
        const RValue bottom = c.before.empty() ? qfl::Undefined() : s.State(0);
        s.Command(c.line);
        EXPECT_EQ(s.Names(), c.after);
        EXPECT_EQ(s.Active(), c.open);
        EXPECT_EQ(s.Paused(), c.open);
        const std::string failure = s.Failure();
        if (std::string(c.failure) == "*")
            EXPECT_FALSE(failure.empty());
        else if (*c.failure == '\0')
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        if (std::string(c.line) == "restartgame" && !c.before.empty())
        {
            EXPECT_NE(qfl::ToObject(s.State(0)), qfl::ToObject(bottom)) << "a new play state";
        }
    }
}

// What the commands write: the tickets and the save file, a fresh save, the background tile and
// index, the variables of every instance of an object, the harness instances, the hype event, the
// consumed button, the owned character's refusal and the player's collision targets.
TEST(GameCustomCommands, CommandsWriteTheSaveTheGlobalsAndTheInstances)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    const double tickets = Real(qfl::Get(save, game::var::tickets));
    s.Reset({"bottom"});
    s.Command("tickets 5");
    EXPECT_EQ(Real(qfl::Get(save, game::var::tickets)), tickets + 5);
    EXPECT_NE(s.SaveFile().find("\"tickets\":" + std::to_string(static_cast<int>(tickets + 5))),
              std::string::npos)
        << s.SaveFile();
    s.Reset({"bottom"});
    s.Command("tickets five");
    EXPECT_EQ(Real(qfl::Get(save, game::var::tickets)), tickets + 5);

    s.Reset({"bottom"});
    s.Command("clearsave");
    QFLObject* fresh = qfl::ToObject(qfl::Global(game::glob::saveData));
    EXPECT_NE(fresh, save);
    EXPECT_EQ(Real(qfl::Get(fresh, game::var::tickets)), 10);
    EXPECT_NE(s.SaveFile().find("\"tickets\":10"), std::string::npos);

    s.Reset({"bottom"});
    s.Command("bgtile 3");
    EXPECT_EQ(Real(qfl::Global(game::glob::backgroundTile)),
              Real(Builtin("asset_get_index", {qfl::Text("s_BackgroundTile3")})));
    s.Reset({"bottom"});
    s.Command("bgtile nothing");
    EXPECT_EQ(Real(qfl::Global(game::glob::backgroundTile)), -1);
    // The play state on top hears the bus's messages.
    s.f().Call(game::qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    s.game.Frames(2);
    EXPECT_TRUE(s.game.Ready());
    EXPECT_EQ(s.Names(), std::vector<std::string>{"GamePlayState"});

    s.Reset({"bottom", "middle"});
    s.Command("bgindex 2");
    EXPECT_EQ(Real(qfl::Get(s.State(0), game::var::mBgIndex)), 2);
    EXPECT_FALSE(qfl::Truth(Builtin("variable_struct_exists", {s.State(1), qfl::Text("mBgIndex")})));

    for (int i = 0; i < 2; ++i)
    {
        s.Reset({"bottom"});
        s.Command("localizetest");
    }
    EXPECT_EQ(Number(s.f().Call(game::fn::instance_number, game::obj::o_LocalizationTest.Ref())), 2);
    // The harnesses would go on to walk their screens over the states the later commands need.
    Builtin("instance_destroy", {game::obj::o_LocalizationTest.Ref()});

    s.DrainBus();
    s.Reset({"bottom"});
    s.Command("hype");
    const std::vector<RValue> posted = s.DrainBus();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Number(qfl::Get(posted[0], game::var::evt)), 23);
    const RValue parameters = qfl::Get(posted[0], game::var::parameters);
    EXPECT_TRUE(qfl::Truth(Builtin("is_struct", {parameters})));
    EXPECT_EQ(Number(Builtin("array_length", {Builtin("variable_struct_get_names", {parameters})})), 0);
    s.Reset({"bottom"});
    s.Command("Hype");
    EXPECT_TRUE(s.DrainBus().empty());

    s.Reset({"bottom"});
    s.Command("exportsave");
    EXPECT_TRUE(qfl::Truth(
        Builtin("ds_map_exists", {qfl::Get(qfl::Global(game::glob::inputManager), game::var::mConsumed),
                                  qfl::Text("select")})));

    // An owned character: the thrown text is the report, nothing more is raised, nothing changes.
    QFLObject* record = qfl::ToObject(qfl::Global(game::glob::saveData));
    const double count = Real(qfl::Get(record, game::var::unlockCount));
    s.Reset({"bottom"});
    s.Command("unlock 0");
    EXPECT_EQ(s.Failure(), "Character already unlocked");
    EXPECT_EQ(Real(qfl::Get(record, game::var::unlockCount)), count);
    s.DrainBus();
    s.Reset({"bottom"});
    s.Command("unlock 7");
    EXPECT_EQ(s.Failure(), "");
    EXPECT_EQ(Real(qfl::Get(record, game::var::unlockCount)), count + 1);
    EXPECT_TRUE(qfl::Truth(s.f().Call(game::qfl_Script_is_character_unlocked, qfl::Real(7))));
    const std::vector<RValue> unlocked = s.DrainBus();
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(Number(qfl::Get(unlocked[0], game::var::evt)), 71);

    // In the play room, with its player and a second one.
    s.f().Call(game::fn::room_goto, game::rm::play.Ref());
    s.game.Frames(2);
    s.f().Call(game::qfl_Script_instance_create, qfl::Real(40), qfl::Real(190), game::obj::o_Player.Ref());
    ASSERT_EQ(Number(s.f().Call(game::fn::instance_number, game::obj::o_Player.Ref())), 2);
    s.Reset({"bottom"});
    s.Command("setreal o_Player probe 3");
    EXPECT_EQ(s.Failure(), "");
    for (int i = 0; i < 2; ++i)
    {
        const RValue player = Builtin("instance_find", {game::obj::o_Player.Ref(), qfl::Real(i)});
        EXPECT_EQ(Real(Builtin("variable_instance_get", {player, qfl::Text("probe")})), 3);
    }
    s.Reset({"bottom"});
    s.Command("musictest");
    EXPECT_FALSE(s.Failure().empty()) << "no state holds a game timer";
    for (int i = 0; i < 2; ++i)
    {
        const RValue player = Builtin("instance_find", {game::obj::o_Player.Ref(), qfl::Real(i)});
        const RValue targets = qfl::Get(player, game::var::mCollisionTargets);
        ASSERT_EQ(Number(Builtin("array_length", {targets})), 1);
        EXPECT_EQ(Real(qfl::Get(Builtin("array_get", {targets, qfl::Real(0)}), game::var::objType)),
                  game::obj::o_Wall.index);
    }
}

namespace
{
void CommandsPut(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = host::Folders_Get(host::Folder::Save) + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string CommandsRead(const std::string& name)
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "/" + name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

// The CSV merge through "mergecsv", with the dialogs' answers scripted: the import of a locale file
// named after its last backslash, the merged table written line by line, and the failures.
TEST(GameCustomCommands, TheCsvMergeImportsALocaleAndWritesTheMergedTable)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    BuiltinRecorder dialogs({"get_open_filename", "get_save_filename"});
    auto table = [&](int32_t locale)
    {
        return s.f().Call(game::fn::array_get,
                          qfl::Get(qfl::Global(game::glob::textManager), game::var::mTexts),
                          qfl::Real(locale));
    };
    auto text = [&](int32_t locale, const char* key)
    { return s.f().Call(game::fn::ds_map_find_value, table(locale), qfl::Text(key)); };
    auto merge = [&](const char* open, const char* save)
    {
        dialogs.Script("get_open_filename", qfl::Text(open));
        dialogs.Script("get_save_filename", qfl::Text(save));
        s.Reset({"bottom"});
        s.Command("mergecsv");
        s.game.Frames(1);
    };
    CommandsPut("tr/de.csv", "menu_play,\"Spielen, jetzt\"\nconfirm,a\\nb\nonly_here,x\n");
    Builtin("ds_map_delete", {table(10), qfl::Text("back")});
    merge("tr\\de.csv", "merged.csv");
    EXPECT_EQ(s.Failure(), "");
    EXPECT_EQ(s.Names(), std::vector<std::string>{"bottom"}) << "the tool popped itself";
    EXPECT_EQ(TextOfValue(text(2, "menu_play")), "Spielen, jetzt");
    EXPECT_EQ(TextOfValue(text(2, "confirm")), "a\nb");
    EXPECT_EQ(dialogs.CallsOf("get_open_filename").at(0).Text(0), "CSV file|*.csv");

    const std::string merged = CommandsRead("merged.csv");
    // Each line ends as file_text_writeln ends it, with CR LF in the text file.
    const std::string header = "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\r\n";
    ASSERT_EQ(merged.substr(0, header.size()), header);
    const int32_t english = Number(Builtin("ds_map_size", {table(0)}));
    EXPECT_EQ(std::count(merged.begin(), merged.end(), '\n'), english + 1);
    EXPECT_NE(merged.find("\nconfirm|confirm@en|confirm@br|a\\nb|confirm@es|confirm@fr|confirm@it|confirm@ru|"
                          "confirm@cn|confirm@tw|confirm@jp|confirm@kr|confirm@vi\r\n"),
              std::string::npos);
    EXPECT_NE(merged.find("\nback|back@en|back@br|back@de|back@es|back@fr|back@it|back@ru|back@cn|back@tw|"
                          "back@jp|undefined|back@vi\r\n"),
              std::string::npos);
    EXPECT_EQ(merged.find("only_here"), std::string::npos) << "keys of a locale alone are not written";

    // A path with forward slashes only: no import, the export still runs.
    CommandsPut("tr/pt_br.csv", "confirm,Confirmar\n");
    merge("tr/pt_br.csv", "second.csv");
    EXPECT_EQ(TextOfValue(text(1, "confirm")), "confirm@br");
    EXPECT_NE(CommandsRead("second.csv"), "<none>");
    // With the backslash it imports into table 1; a cancelled save keeps the import, writes nothing.
    merge("tr\\pt_br.csv", "");
    EXPECT_EQ(TextOfValue(text(1, "confirm")), "Confirmar");
    EXPECT_EQ(dialogs.CallsOf("get_save_filename").size(), 3u);
    // A cancelled open: nothing read, no save dialog.
    merge("", "third.csv");
    EXPECT_EQ(dialogs.CallsOf("get_save_filename").size(), 3u);
    EXPECT_EQ(CommandsRead("third.csv"), "<none>");

    // English has no locale file: the command reports the script error, the file is closed.
    const RValue probe = Builtin("file_text_open_read", {qfl::Text("tr/de.csv")});
    Builtin("file_text_close", {probe});
    CommandsPut("tr/en.csv", "confirm,English\n");
    merge("tr\\en.csv", "fourth.csv");
    EXPECT_FALSE(s.Failure().empty());
    EXPECT_EQ(CommandsRead("fourth.csv"), "<none>");
    const RValue next = Builtin("file_text_open_read", {qfl::Text("tr/de.csv")});
    EXPECT_EQ(Real(next), Real(probe)) << "the file table has no file left open";
    Builtin("file_text_close", {next});
}

namespace
{
// A transparent sheet of w x h with the given opaque pixels, as a PNG in the save area.
void CommandsSheet(const std::string& name, int32_t w, int32_t h,
                   const std::vector<std::pair<int32_t, int32_t>>& opaque)
{
    host::FrameImage sheet;
    sheet.Resize(w, h);
    std::fill(sheet.rgba.begin(), sheet.rgba.end(), 0);
    for (const auto& [x, y] : opaque)
    {
        uint8_t* p = &sheet.rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = 200, p[1] = 60, p[2] = 30, p[3] = 255;
    }
    std::string error;
    ASSERT_TRUE(host::Png_Write(host::Folders_Get(host::Folder::Save) + "/" + name, sheet, &error)) << error;
}
} // namespace

// The outline generator through "genoutline": the shapes grown twice by a pixel in the outline
// colour under the sprite itself, the top two rows of every row of cells cleared, the sheet's size
// kept, and both surfaces freed when the tool pops itself.
TEST(GameCustomCommands, TheOutlineGeneratorOutlinesEveryCellAndCropsItsTopRows)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    BuiltinRecorder dialogs({"get_open_filename", "get_save_filename"});
    constexpr uint32_t kSprite = 0xFF1E3CC8u, kOutline = 0xFF1A1A1Au;
    struct SheetCase
    {
        const char* what;
        int32_t w, h;
        const char* cells;
        std::vector<std::pair<int32_t, int32_t>> opaque;
        // (x, y, colour): 0 for transparent
        std::vector<std::array<uint32_t, 3>> expect;
    } const sheets[] = {
        {"64 x 32 in cells of 32",
         64,
         32,
         "genoutline 32 32",
         {{10, 10}, {40, 2}},
         {{10, 10, kSprite},
          {8, 10, kOutline},
          {10, 12, kOutline},
          {9, 9, kOutline},
          {12, 10, kOutline},
          {11, 11, kOutline},
          {8, 8, 0},
          {12, 12, 0},
          {7, 10, 0},
          {40, 2, kSprite},
          {40, 3, kOutline},
          {40, 1, 0},
          {40, 0, 0},
          {63, 31, 0}}},
        {"100 high in cells of 32",
         32,
         100,
         "genoutline 32 32",
         {{10, 34}, {10, 98}},
         {{10, 34, kSprite},
          {10, 33, 0},
          {10, 32, 0},
          {10, 35, kOutline},
          {10, 36, kOutline},
          {10, 98, kSprite},
          {10, 97, 0},
          {10, 96, 0},
          {10, 99, kOutline},
          {11, 98, kOutline}}},
    };
    for (const SheetCase& c : sheets)
    {
        SCOPED_TRACE(c.what);
        CommandsSheet("sheet.png", c.w, c.h, c.opaque);
        std::filesystem::remove(host::Folders_Get(host::Folder::Save) + "/outlined.png");
        dialogs.Script("get_open_filename", qfl::Text("sheet.png"));
        dialogs.Script("get_save_filename", qfl::Text("outlined.png"));
        s.Reset({"bottom"});
        s.Command(c.cells);
        EXPECT_EQ(s.Failure(), "");
        ASSERT_EQ(s.Names(), (std::vector<std::string>{"bottom", "OutlineGenState"}));
        const RValue tool = s.State(1);
        const RValue surfaces[] = {qfl::Get(tool, game::var::mSurface), qfl::Get(tool, game::var::mSurface2)};
        const PngPixels result = ReadPngPixels(host::Folders_Get(host::Folder::Save) + "/outlined.png");
        ASSERT_EQ(result.width, c.w);
        ASSERT_EQ(result.height, c.h);
        host::FrameImage copy;
        copy.Resize(result.width, result.height);
        std::memcpy(copy.rgba.data(), result.pixels.data(), copy.rgba.size());
        GLTest_WritePng(copy, std::to_string(c.w) + "x" + std::to_string(c.h));
        for (const auto& [x, y, colour] : c.expect)
        {
            const uint32_t pixel = result.pixels[static_cast<size_t>(y) * result.width + x];
            if (colour == 0)
                EXPECT_EQ(pixel >> 24, 0u) << x << "," << y;
            else
                EXPECT_EQ(pixel, colour) << x << "," << y;
        }
        s.game.Frames(1);
        EXPECT_EQ(s.Names(), std::vector<std::string>{"bottom"});
        for (const RValue& surface : surfaces)
            EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {surface})));
    }
    // A cancelled save dialog writes nothing.
    dialogs.Script("get_save_filename", qfl::Text(""));
    std::filesystem::remove(host::Folders_Get(host::Folder::Save) + "/outlined.png");
    s.Reset({"bottom"});
    s.Command("genoutline 32 32");
    EXPECT_EQ(s.Failure(), "");
    EXPECT_FALSE(std::filesystem::exists(host::Folders_Get(host::Folder::Save) + "/outlined.png"));
}

// The sun-ray state through "sunray": the play room, the rays at a third of the view's size
// stretched over the light grey backdrop, turning by 24 degrees per second of unscaled time also
// while paused, and a lost ray surface made again at the view's size.
TEST(GameCustomCommands, TheSunRayStateTurnsItsRaysOverTheBackdrop)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    s.Reset({"bottom"});
    s.Command("sunray");
    s.game.Frames(3);
    ASSERT_EQ(s.Names(), std::vector<std::string>{"SunRayState"});
    EXPECT_EQ(Run_RoomIndex, game::rm::play.index);
    const RValue state = s.State(0);
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    const double vw = Real(Builtin("camera_get_view_width", {camera}));
    const double vh = Real(Builtin("camera_get_view_height", {camera}));
    auto surface = [&] { return qfl::Get(state, game::var::mSunnySurface); };
    EXPECT_EQ(Real(Builtin("surface_get_width", {surface()})), std::floor(vw / 3));
    EXPECT_EQ(Real(Builtin("surface_get_height", {surface()})), std::floor(vh / 3));

    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    s.game.Frames(1);
    const host::FrameImage frame = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    GLTest_WritePng(frame, "sunrays");
    auto near = [](uint32_t pixel, uint32_t r, uint32_t g, uint32_t b)
    {
        auto close = [](uint32_t a, uint32_t e) { return a + 3 >= e && a <= e + 3; };
        return close(pixel & 0xFF, r) && close((pixel >> 8) & 0xFF, g) && close((pixel >> 16) & 0xFF, b);
    };
    int32_t backdrop = 0, rays = 0, other = 0;
    for (int32_t y = 0; y < frame.height; y += 2)
        for (int32_t x = 0; x < frame.width; x += 2)
        {
            const uint32_t p = frame.Pixel(x, y);
            if (near(p, 227, 227, 227))
                ++backdrop;
            else if (near(p, 244, 189, 138))
                ++rays;
            else
                ++other;
        }
    const int32_t samples = backdrop + rays + other;
    EXPECT_GT(backdrop, samples / 4);
    EXPECT_GT(rays, samples / 4);
    EXPECT_LT(other, samples / 20) << "the wedges' edges only";

    // One second of frames at 60 a second, paused for the second half.
    QFLObject* burst = qfl::ToObject(qfl::Get(state, game::var::mSunnyBG));
    const double before = Real(qfl::Get(burst, game::var::mAngle));
    s.game.Frames(30);
    qfl::SetGlobal(game::glob::pause, qfl::Bool(true));
    s.game.Frames(30);
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
    EXPECT_NEAR(Real(qfl::Get(burst, game::var::mAngle)), before - 24, 0.05);

    // A lost surface comes back at the view's size.
    Builtin("surface_free", {surface()});
    s.game.Frames(1);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {surface()})));
    EXPECT_EQ(Real(Builtin("surface_get_width", {surface()})), std::floor(vw / 3));
    s.f().CallMember(s.Manager(), game::var::PopState);
}
