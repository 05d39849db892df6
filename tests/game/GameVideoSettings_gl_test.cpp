// The desktop video settings: the record's display flags and its file "video_config.json" (loads,
// bad files, a save folder that cannot be written), the window's size and its delayed centring on
// the desktop window record, the store object's path, and the window type and video screens over a
// plain state standing for the hub: their lists, the mode switches, the screen curve, the rebuild
// on resume, the one store on leaving and the pixels of the dimmed option.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "ExtensionStubFake.h"
#include "GLTest.h"
#include "Graphics/Graphics_Window.h"
#include "SettingsRig.h"
#include "SteadyFrameTime.h"
#include "host/Folders.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using game::build::Answer;
using game::build::ForcedBuildAnswer;
using gamefixture::Member;
using gamefixture::Real;

std::string VideoSaveFile(const std::string& name)
{
    return host::Folders_Get(host::Folder::Save) + name;
}
std::string VideoRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
void VideoWrite(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
size_t VideoLinesWith(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A desktop build on a display of the given size, with the window built-ins in their desktop mode
// (chosen when the game starts, so this comes before the game).
struct VideoDesktop
{
    explicit VideoDesktop(int32_t width = 1920, int32_t height = 1080)
    {
        GR_Window_SetDesktopSwitch(1);
        GR_Window_SetDisplaySize(width, height);
    }
    ~VideoDesktop()
    {
        GR_Window_SetDesktopSwitch(-1);
        GR_Window_SetDisplaySize(0, 0);
    }
    ForcedBuildAnswer desktop{Answer::is_targeting_desktop, true};
};

// The settings rig in a desktop build (VideoDesktop before it): the opener standing for the hub,
// presses given as sets, and what the video tests read of the record, the lists and the pending
// centrings.
struct VideoGame : settingsrig::SettingsRig
{
    // A fresh stack of the opener and `screen` on it.
    RValue Open(const RValue& screen)
    {
        while (!Stack().empty())
            Pop();
        Opener();
        const RValue kept = game.Keep(screen);
        Push(kept);
        return kept;
    }
    void Press(const std::set<std::string>& buttons)
    {
        settingsrig::PressedNames() = buttons;
        game.Frames(1);
        settingsrig::PressedNames().clear();
    }
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states, F().Call(game::fn::ds_list_size, states) - 1);
    }
    RValue Config()
    {
        return F().CallMember(qfl::Global(game::glob::videoConfigManager), game::var::GetConfig);
    }
    double Flags() { return Real(Member(Config(), "displayFlags")); }
    void SetField(const RValue& record, const char* name, double value)
    {
        gamefixture::Builtin("variable_struct_set", {record, qfl::Text(name), qfl::Real(value)});
    }
    RValue Options(const RValue& screen) { return qfl::Get(screen, game::var::mOptions); }
    RValue Option(const RValue& screen, int32_t i)
    {
        return F().Call(game::fn::ds_list_find_value, qfl::Get(Options(screen), game::var::elements),
                        qfl::Real(i));
    }
    int32_t Count(const RValue& screen)
    {
        return gamefixture::Number(
            F().Call(game::fn::ds_list_size, qfl::Get(Options(screen), game::var::elements)));
    }
    std::vector<std::string> Tags(const RValue& screen)
    {
        std::vector<std::string> tags;
        for (int32_t i = 0; i < Count(screen); ++i)
            tags.push_back(TextOf(qfl::Get(Option(screen, i), game::var::mTag)));
        return tags;
    }
    std::vector<std::string> Texts(const RValue& screen)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < Count(screen); ++i)
            texts.push_back(TextOf(qfl::Get(Option(screen, i), game::var::mText)));
        return texts;
    }
    double Index(const RValue& screen) { return Real(qfl::Get(Options(screen), game::var::mIndex)); }
    void Cursor(const RValue& screen, int32_t i)
    {
        F().CallMember(Options(screen), game::var::SetOption, qfl::Real(i));
    }
    // Each pending delayed call, its wait.
    std::vector<double> PendingWaits()
    {
        std::vector<double> waits;
        const int32_t n =
            gamefixture::Number(F().Call(game::fn::instance_number, game::obj::o_DelayedFunctionCall.Ref()));
        for (int32_t i = 0; i < n; ++i)
            waits.push_back(Real(qfl::Get(
                F().Call(game::fn::instance_find, game::obj::o_DelayedFunctionCall.Ref(), qfl::Real(i)),
                game::var::mWaitDuration)));
        return waits;
    }
    void DropPending()
    {
        F().Call(game::fn::instance_destroy, game::obj::o_DelayedFunctionCall.Ref());
        game.Frames(1);
    }
    void Window(const char* builtin, std::vector<RValue> args = {})
    {
        gamefixture::Builtin(builtin, std::move(args));
    }
    // A struct named `name` whose OnEvent logs "<name>:<evt>", standing for the menu mascot.
    RValue Mascot(const char* name)
    {
        RValue made;
        Struct_InitPlain(RValue_NewStruct(&made));
        gamefixture::Builtin("variable_struct_set", {made, qfl::Text("mName"), qfl::Text(name)});
        gamefixture::Builtin("variable_struct_set",
                             {made, qfl::Text("OnEvent"), gamefixture::BuiltinId("test_bus_record")});
        return game.Keep(made);
    }
};

// A fresh record's six fields, in the record's order.
std::vector<double> VideoFields(const RValue& record)
{
    std::vector<double> fields;
    for (const char* name :
         {"version", "windowWidth", "windowHeight", "monitorWidth", "monitorHeight", "displayFlags"})
        fields.push_back(Real(Member(record, name)));
    return fields;
}
} // namespace

TEST(GameVideoSettings, TheRecordsFlags)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    struct Case
    {
        const qfl::MemberName* op;
        double flag;
        double result; // displayFlags afterwards, or the answer of IsFlagSet
    };
    using namespace game;
    const Case cases[] = {{&var::IsFlagSet, 3, 1}, {&var::IsFlagSet, 1, 0}, {&var::IsFlagSet, 4, 0},
                          {&var::IsFlagSet, 2, 1}, {&var::UnsetFlag, 1, 2}, {&var::UnsetFlag, 2, 0},
                          {&var::SetFlag, 4, 6},   {&var::SetFlag, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.op->name) + " " + std::to_string(c.flag));
        const RValue record = s.game.Keep(s.F().New(game::cls::VideoConfig));
        const RValue answer = s.F().CallMember(record, *c.op, qfl::Real(c.flag));
        if (c.op == &var::IsFlagSet)
            EXPECT_EQ(qfl::Truth(answer), c.result != 0);
        else
            EXPECT_EQ(Real(Member(record, "displayFlags")), c.result);
    }
}

// Load on a fresh record: the file's fields by name, the missing ones kept, flag 2 for a file
// without "version"; a bad file keeps every value (a bad value its own) with one console line and
// no script error.
TEST(GameVideoSettings, TheFileLoads)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    struct Case
    {
        const char* what;
        const char* file; // null: no file
        std::vector<double> fields;
        size_t warnings;
    };
    const Case cases[] = {
        {"no file", nullptr, {1, 0, 0, 0, 0, 2}, 0},
        {"flags without version", R"({"displayFlags":5})", {1, 0, 0, 0, 0, 7}, 0},
        {"version and flags 0", R"({"version":1,"displayFlags":0})", {1, 0, 0, 0, 0, 0}, 0},
        {"flags 5.0", R"({"version":1,"displayFlags":5.0})", {1, 0, 0, 0, 0, 5}, 0},
        {"unknown and missing keys",
         R"({"version":3,"windowWidth":800,"colour":"red","x":[1]})",
         {3, 800, 0, 0, 0, 2},
         0},
        {"all six",
         R"({"monitorHeight":1080,"version":1,"windowWidth":900,"windowHeight":500,"monitorWidth":1920,"displayFlags":1})",
         {1, 900, 500, 1920, 1080, 1},
         0},
        {"an open brace", "{", {1, 0, 0, 0, 0, 2}, 1},
        {"an empty file", "", {1, 0, 0, 0, 0, 2}, 1},
        {"an array", "[1,2]", {1, 0, 0, 0, 0, 2}, 1},
        {"a text", R"("x")", {1, 0, 0, 0, 0, 2}, 1},
        {"flags as text", R"({"displayFlags":"x","windowWidth":640})", {1, 640, 0, 0, 0, 2}, 1},
        {"flags not whole", R"({"version":1,"displayFlags":2.5})", {1, 0, 0, 0, 0, 2}, 1},
        {"flags as a bool", R"({"version":1,"displayFlags":true})", {1, 0, 0, 0, 0, 2}, 1},
        {"a width past the doubles", R"({"windowWidth":1e309})", {1, 0, 0, 0, 0, 2}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = VideoSaveFile("video_config.json");
        std::filesystem::remove(path);
        if (c.file != nullptr) VideoWrite(path, c.file);
        const RValue record = s.game.Keep(s.F().New(game::cls::VideoConfig));
        ConsoleCapture console;
        EXPECT_EQ(ErrorOf([&] { s.F().CallMember(record, game::var::Load, qfl::Text("video_config.json")); }),
                  "");
        EXPECT_EQ(VideoFields(record), c.fields);
        EXPECT_EQ(VideoLinesWith(console.Text(), "video_config.json"), c.warnings) << console.Text();
    }
}

// Save writes one line with exactly the six keys, and Load on a fresh record gives them back.
TEST(GameVideoSettings, SaveThenLoadGivesTheSixFieldsBack)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    const RValue record = s.game.Keep(s.F().New(game::cls::VideoConfig));
    const std::vector<double> stored = {1, 1024, 600, 1366, 768, 5};
    const char* names[] = {"version", "windowWidth", "windowHeight", "monitorWidth", "monitorHeight"};
    for (size_t i = 0; i < 5; ++i)
        s.SetField(record, names[i], stored[i]);
    s.F().CallMember(record, game::var::SetFlag, qfl::Real(5));
    s.F().CallMember(record, game::var::UnsetFlag, qfl::Real(2));
    s.F().CallMember(record, game::var::Save, qfl::Text("video_config.json"));
    const std::string text = VideoRead(VideoSaveFile("video_config.json"));
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    const RValue parsed = gamefixture::Builtin("json_parse", {qfl::Text(text.c_str())});
    EXPECT_EQ(Real(gamefixture::Builtin("array_length",
                                        {gamefixture::Builtin("variable_struct_get_names", {parsed})})),
              6)
        << text;
    const RValue fresh = s.game.Keep(s.F().New(game::cls::VideoConfig));
    s.F().CallMember(fresh, game::var::Load, qfl::Text("video_config.json"));
    EXPECT_EQ(VideoFields(fresh), stored);
}

// A save folder that cannot be written: a console line, no script error and the old file as it
// was, for SaveConfig and for a resize handled afterwards. Run in a child that drops root, since
// root writes anywhere.
TEST(GameVideoSettings, ASaveFolderThatCannotBeWrittenKeepsTheOldFile)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    const std::string previous =
        R"({"version":1,"windowWidth":900,"windowHeight":500,"monitorWidth":1920,"monitorHeight":1080,"displayFlags":2})";
    VideoWrite(VideoSaveFile("video_config.json"), previous);
    const std::string dir = host::Folders_Get(host::Folder::Save);
    chmod(dir.c_str(), 0555);
    const pid_t child = fork();
    if (child == 0)
    {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        ConsoleCapture console;
        const RValue manager = qfl::Global(game::glob::videoConfigManager);
        const std::string saved = ErrorOf([&] { s.F().CallMember(manager, game::var::SaveConfig); });
        const bool said = VideoLinesWith(console.Text(), "video_config.json could not be written") == 1;
        // The resizer's handled resize stores the window size and saves.
        const RValue resizer =
            s.F().Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
        qfl::Set(qfl::ToObject(resizer), game::var::mAspect, qfl::Real(0));
        const std::string resized = ErrorOf([&] { s.F().CallMember(resizer, game::var::OnResize); });
        const bool saidAgain = VideoLinesWith(console.Text(), "video_config.json could not be written") == 2;
        _exit(saved.empty() && resized.empty() && said && saidAgain ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    chmod(dir.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(VideoRead(VideoSaveFile("video_config.json")), previous);
}

// The start-up loads the file: flag 2 clear empties the post-processing list; a corrupt file
// starts the game with the defaults and one console line.
TEST(GameVideoSettings, TheStartUpReadsTheFile)
{
    VideoDesktop desktop;
    struct Case
    {
        const char* what;
        const char* file;
        double flags;
        int32_t shaders; // in the post-processing object's list
        size_t warnings;
    };
    const Case cases[] = {{"flag 2 clear", R"({"version":1,"displayFlags":0})", 0, 0, 0},
                          {"a corrupt file", "{", 2, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gamefixture::Game game({}, [&](const std::string&, const std::string& save)
                               { VideoWrite(save + "/video_config.json", c.file); });
        ASSERT_TRUE(game.Ready()) << game.BootText();
        qfl::Frame& f = game.Call().frame;
        const RValue config = f.CallMember(qfl::Global(game::glob::videoConfigManager), game::var::GetConfig);
        EXPECT_EQ(Real(Member(config, "displayFlags")), c.flags);
        const RValue post = f.Call(game::fn::instance_find, game::obj::o_PostProcessing.Ref(), qfl::Real(0));
        EXPECT_EQ(Real(f.Call(game::fn::array_length, qfl::Get(post, game::var::mShader))), c.shaders);
        EXPECT_EQ(VideoLinesWith(game.BootText(), "video_config.json is not JSON"), c.warnings)
            << game.BootText();
    }
}

// The window's size: the best size for the display, or the stored one on the same display when it
// is larger than 200 × 200; the monitor size is taken either way.
TEST(GameVideoSettings, InitWindowSizesTheWindow)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    EXPECT_EQ(GR_Window_Desktop().minWidth, 200);
    EXPECT_EQ(GR_Window_Desktop().minHeight, 200);
    struct Case
    {
        const char* what;
        int32_t displayW, displayH;
        double storedW, storedH;
        bool ignore;
        int32_t width, height;
    };
    const Case cases[] = {
        {"best at 1920x1080", 1920, 1080, 0, 0, false, 1707, 960},
        {"best at 1366x768", 1366, 768, 0, 0, false, 1138, 640},
        {"stored 201x900", 1920, 1080, 201, 900, false, 201, 900},
        {"stored 200x900", 1920, 1080, 200, 900, false, 1707, 960},
        {"stored 900x200", 1920, 1080, 900, 200, false, 1707, 960},
        {"a display 1 wider", 1921, 1080, 1000, 700, false, 1000, 700},
        {"a display 2 wider", 1922, 1080, 1000, 700, false, 1707, 960},
        {"a display 1 lower", 1920, 1079, 1000, 700, false, 1000, 700},
        {"ignoring the stored size", 1920, 1080, 1000, 700, true, 1707, 960},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue config = s.Config();
        s.SetField(config, "monitorWidth", 1920);
        s.SetField(config, "monitorHeight", 1080);
        s.SetField(config, "windowWidth", c.storedW);
        s.SetField(config, "windowHeight", c.storedH);
        GR_Window_SetDisplaySize(c.displayW, c.displayH);
        s.F().CallMember(qfl::Global(game::glob::videoConfigManager), game::var::InitWindow,
                         qfl::Bool(c.ignore));
        EXPECT_EQ(GR_Window_Desktop().width, c.width);
        EXPECT_EQ(GR_Window_Desktop().height, c.height);
        EXPECT_EQ(Real(Member(config, "monitorWidth")), c.displayW);
        EXPECT_EQ(Real(Member(config, "monitorHeight")), c.displayH);
        EXPECT_EQ(Real(s.F().Call(game::fn::window_get_width)), c.width);
    }
}

// The centring comes the delay later, counted in the rig's frames of 1/32 s: window_center, then 10
// pixels up.
TEST(GameVideoSettings, InitWindowCentresTheWindowLater)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    s.DropPending();
    s.Window("window_set_position", {qfl::Real(3), qfl::Real(4)});
    s.F().CallMember(qfl::Global(game::glob::videoConfigManager), game::var::InitWindow, qfl::Bool(true),
                     qfl::Real(0.25));
    EXPECT_EQ(s.PendingWaits(), std::vector<double>{0.25});
    BuiltinRecorder recorder({"window_center", "window_set_position"});
    s.game.Frames(7);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(GR_Window_Desktop().x, 3);
    s.game.Frames(1);
    ASSERT_EQ(recorder.Names(), (std::vector<std::string>{"window_center", "window_set_position"}));
    EXPECT_EQ(GR_Window_Desktop().x, (1920 - 1707) / 2);
    EXPECT_EQ(GR_Window_Desktop().y, 50);
    EXPECT_TRUE(s.PendingWaits().empty());

    // Two calls in quick succession centre twice.
    recorder.Clear();
    s.F().CallMember(qfl::Global(game::glob::videoConfigManager), game::var::InitWindow);
    s.F().CallMember(qfl::Global(game::glob::videoConfigManager), game::var::InitWindow);
    EXPECT_EQ(s.PendingWaits(), (std::vector<double>{0.02, 0.02}));
    s.game.Frames(2);
    EXPECT_EQ(recorder.CallsOf("window_center").size(), 2u);
}

// The file's path: the save area's "video_config.json", or the store's folder on store builds.
TEST(GameVideoSettings, TheFilesPath)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    EXPECT_EQ(TextOf(s.F().Call(game::qfl_Script_get_video_config_path)), "video_config.json");
    ExtensionStubFake store;
    store.Answer("steam_get_folder_number", qfl::Real(12345));
    ForcedBuildAnswer steam(Answer::is_targeting_steam, true);
    s.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_Steamworks.Ref());
    EXPECT_EQ(TextOf(s.F().Call(game::qfl_Script_get_video_config_path)), "12345/video_config.json");
    store.Answer("steam_get_folder_number", qfl::Text("../x"));
    EXPECT_EQ(TextOf(s.F().Call(game::qfl_Script_get_video_config_path)), "video_config.json");
}

// The window type list with and without borderless support, the mode in force highlighted and
// dimmed on entry.
TEST(GameVideoSettings, TheWindowTypeList)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    {
        ForcedBuildAnswer borderless(Answer::is_borderless_window_supported, true);
        const RValue screen = s.Open(s.F().New(game::cls::DesktopWindowTypeState));
        EXPECT_EQ(s.Tags(screen), (std::vector<std::string>{"windowed", "fullscreen", "borderless", "back"}));
        EXPECT_EQ(s.Texts(screen),
                  (std::vector<std::string>{"windowed@en", "fullscreen@en", "borderless@en", "back@en"}));
    }
    const RValue screen = s.Open(s.F().New(game::cls::DesktopWindowTypeState));
    EXPECT_EQ(s.Tags(screen), (std::vector<std::string>{"windowed", "fullscreen", "back"}));

    struct Case
    {
        const char* what;
        bool fullscreen, borderless;
        int32_t inForce;
    };
    const Case cases[] = {
        {"windowed", false, false, 0}, {"fullscreen", true, false, 1}, {"borderless", true, true, 2}};
    ForcedBuildAnswer borderless(Answer::is_borderless_window_supported, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.Window("window_enable_borderless_fullscreen", {qfl::Bool(c.borderless)});
        s.Window("window_set_fullscreen", {qfl::Bool(c.fullscreen)});
        const RValue open = s.Open(s.F().New(game::cls::DesktopWindowTypeState));
        EXPECT_EQ(s.Index(open), c.inForce);
        for (int32_t i = 0; i < 4; ++i)
        {
            const bool dimmed = i == c.inForce;
            EXPECT_EQ(Real(qfl::Get(s.Option(open, i), game::var::mDefaultColor)),
                      dimmed ? 6908272 : 11255459)
                << i;
            EXPECT_EQ(Real(qfl::Get(s.Option(open, i), game::var::mHighlightColor)),
                      dimmed ? 4010395 : 2411485)
                << i;
        }
    }
}

// The switches, on the window record and the display flags; the mode in force changes nothing and
// still posts 33; leaving writes no file.
TEST(GameVideoSettings, TheWindowTypeSwitches)
{
    VideoDesktop desktop;
    // Frames of 1 ms: a centring is still pending when the switch is checked.
    SteadyFrameTime steady(1000);
    ForcedBuildAnswer borderless(Answer::is_borderless_window_supported, true);
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    std::filesystem::remove(VideoSaveFile("video_config.json"));
    const RValue screen = s.Open(s.F().New(game::cls::DesktopWindowTypeState));
    s.game.Frames(1);
    s.DropPending();
    struct Case
    {
        const char* what;
        int32_t option;
        double flags;
        bool fullscreen, borderless;
        int32_t cursor;
        std::vector<double> centring; // the delayed calls it leaves
    };
    const Case cases[] = {
        {"windowed while windowed", 0, 2, false, false, 0, {}},
        {"to fullscreen", 1, 3, true, false, -1, {}},
        {"fullscreen again", 1, 3, true, false, -1, {}},
        {"fullscreen to windowed", 0, 2, false, false, 0, {0.25}},
        {"to borderless", 2, 7, true, true, -1, {}},
        {"borderless to fullscreen", 1, 3, true, false, -1, {}},
        {"fullscreen to borderless", 2, 7, true, true, -1, {}},
        {"borderless to windowed", 0, 2, false, false, 0, {0.02}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.DropPending();
        s.Cursor(screen, c.option);
        gamefixture::Log().clear();
        s.Press({"select"});
        s.game.Frames(1);
        EXPECT_EQ(s.Flags(), c.flags);
        EXPECT_EQ(GR_Window_Desktop().fullscreen, c.fullscreen);
        EXPECT_EQ(GR_Window_Desktop().borderless, c.borderless);
        EXPECT_EQ(GR_Window_Desktop().cursor, c.cursor);
        EXPECT_EQ(s.PendingWaits(), c.centring);
        EXPECT_EQ(VideoGame::Heard(33), 1);
        EXPECT_EQ(Real(qfl::Get(s.Option(screen, c.option), game::var::mDefaultColor)), 6908272);
    }
    // Fullscreen shows the display's size.
    s.Window("window_set_fullscreen", {qfl::Bool(true)});
    EXPECT_EQ(Real(s.F().Call(game::fn::window_get_width)), 1920);
    s.Window("window_set_fullscreen", {qfl::Bool(false)});
    s.Press({"quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_FALSE(std::filesystem::exists(VideoSaveFile("video_config.json")));
}

// "back" chosen with "quit" pressed in the same update leaves this screen only, on both screens.
TEST(GameVideoSettings, BackWithQuitLeavesOneScreen)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    const RValue video = s.Open(s.F().New(game::cls::DesktopVideoState));
    s.game.Frames(1);
    s.Cursor(video, 0);
    s.Press({"select"});
    ASSERT_EQ(s.Stack(),
              (std::vector<std::string>{"GameState", "DesktopVideoState", "DesktopWindowTypeState"}));
    const RValue type = s.Top();
    s.Cursor(type, s.Count(type) - 1);
    s.Press({"select", "quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "DesktopVideoState"}));
    s.Cursor(video, s.Count(video) - 1);
    s.Press({"select", "quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
}

// The video screen's lists by window mode and store handheld; the store object is asked only on
// store builds.
TEST(GameVideoSettings, TheVideoLists)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    ExtensionStubFake store;
    s.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_Steamworks.Ref());
    struct Case
    {
        const char* what;
        bool steam, deck, fullscreen, borderless;
        std::vector<std::string> tags;
        double crtIndex;
    };
    const Case cases[] = {
        {"fullscreen", false, false, true, false, {"fullscreen", "crt", "back"}, 1},
        {"windowed", false, false, false, false, {"windowed", "reset_window_size", "crt", "back"}, 2},
        {"store, not the handheld", true, false, true, false, {"fullscreen", "crt", "back"}, 1},
        {"handheld fullscreen", true, true, true, false, {"crt", "back"}, 0},
        {"handheld windowed", true, true, false, false, {"reset_window_size", "crt", "back"}, 1},
        {"borderless", false, false, true, true, {"fullscreen", "crt", "back"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ForcedBuildAnswer steam(Answer::is_targeting_steam, c.steam);
        store.Answer("steam_is_on_deck", qfl::Real(c.deck ? 1 : 0));
        s.Window("window_enable_borderless_fullscreen", {qfl::Bool(c.borderless)});
        s.Window("window_set_fullscreen", {qfl::Bool(c.fullscreen)});
        const size_t asked = store.Calls().size();
        const RValue screen = s.Open(s.F().New(game::cls::DesktopVideoState));
        EXPECT_EQ(s.Tags(screen), c.tags);
        EXPECT_EQ(Real(qfl::Get(screen, game::var::CRT_INDEX)), c.crtIndex);
        size_t deckCalls = 0;
        const std::vector<ExtensionStubFake::StubCall> calls = store.Calls();
        for (size_t i = asked; i < calls.size(); ++i)
            deckCalls += calls[i].role == "steam_is_on_deck";
        EXPECT_EQ(deckCalls, c.steam ? 1u : 0u);
        if (c.tags[0] == "fullscreen")
        {
            EXPECT_EQ(s.Texts(screen)[0],
                      std::string("display@en: ") + (c.borderless ? "borderless@en" : "fullscreen@en"));
        }
        if (c.tags[0] == "windowed") { EXPECT_EQ(s.Texts(screen)[0], "display@en: windowed@en"); }
    }
}

// The screen curve: the flag and the shader list of every post-processing object, twice back to
// where it was; without one only the flag changes. The caption follows from the next frame.
TEST(GameVideoSettings, TheScreenCurveSwitches)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    s.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
               game::obj::o_PostProcessing.Ref());
    ASSERT_EQ(Real(s.F().Call(game::fn::instance_number, game::obj::o_PostProcessing.Ref())), 2);
    const RValue screen = s.Open(s.F().New(game::cls::DesktopVideoState));
    s.game.Frames(1);
    auto shaders = [&](int32_t i)
    {
        const RValue post =
            s.F().Call(game::fn::instance_find, game::obj::o_PostProcessing.Ref(), qfl::Real(i));
        const RValue list = qfl::Get(post, game::var::mShader);
        std::vector<bool> curve;
        for (int32_t k = 0; k < gamefixture::Number(s.F().Call(game::fn::array_length, list)); ++k)
            curve.push_back(qfl::Equal(s.F().Call(game::fn::array_get, list, qfl::Real(k)),
                                       qfl::Get(post, game::var::curveScreen)));
        return curve;
    };
    const int32_t crt = gamefixture::Number(qfl::Get(screen, game::var::CRT_INDEX));
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "on again" : "off");
        s.Cursor(screen, crt);
        s.Press({"select"});
        EXPECT_EQ(s.Flags(), on ? 2 : 0);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(shaders(i), on ? std::vector<bool>{true} : std::vector<bool>{}) << i;
        s.game.Frames(1);
        EXPECT_EQ(s.Texts(screen)[crt], std::string("crt@en: ") + (on ? "ON" : "OFF"));
    }
    s.F().Call(game::fn::instance_destroy, game::obj::o_PostProcessing.Ref());
    s.game.Frames(1);
    s.Cursor(screen, crt);
    EXPECT_EQ(ErrorOf([&] { s.Press({"select"}); }), "");
    EXPECT_EQ(s.Flags(), 0);
}

// Coming back from the window type screen rebuilds the list for the mode chosen there, with the
// highlight on the first option; "back" and "quit" each store the file once.
TEST(GameVideoSettings, TheVideoScreenRebuildsAndStores)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    const RValue screen = s.Open(s.F().New(game::cls::DesktopVideoState));
    s.game.Frames(1);
    EXPECT_EQ(s.Tags(screen), (std::vector<std::string>{"windowed", "reset_window_size", "crt", "back"}));
    s.Cursor(screen, 0);
    s.Press({"select"});
    const RValue type = s.Top();
    s.Cursor(type, 1);
    s.Press({"select"});
    s.Press({"quit"});
    ASSERT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "DesktopVideoState"}));
    EXPECT_EQ(s.Tags(screen), (std::vector<std::string>{"fullscreen", "crt", "back"}));
    EXPECT_EQ(Real(qfl::Get(screen, game::var::CRT_INDEX)), 1);
    EXPECT_EQ(s.Index(screen), 0);

    struct Case
    {
        const char* what;
        bool back;
    };
    for (const Case& c : {Case{"back", true}, Case{"quit", false}})
    {
        SCOPED_TRACE(c.what);
        const RValue open = s.Open(s.F().New(game::cls::DesktopVideoState));
        s.game.Frames(1);
        std::filesystem::remove(VideoSaveFile("video_config.json"));
        BuiltinRecorder recorder({"file_text_open_write"});
        gamefixture::Log().clear();
        if (c.back) s.Cursor(open, s.Count(open) - 1);
        s.Press({c.back ? "select" : "quit"});
        s.game.Frames(1);
        EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
        EXPECT_EQ(recorder.CallsOf("file_text_open_write").size(), 1u);
        EXPECT_EQ(VideoGame::Heard(34), 1);
        EXPECT_NE(VideoRead(VideoSaveFile("video_config.json")).find("\"displayFlags\":3"),
                  std::string::npos);
    }
}

// The window type screen on screen: with the highlight moved off it, the option of the mode in
// force is the only one drawn in (112, 105, 105).
TEST(GameVideoSettings, TheDimmedOptionOnScreen)
{
    VideoDesktop desktop;
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    s.Window("window_set_fullscreen", {qfl::Bool(true)});
    const RValue screen = s.Open(s.F().New(game::cls::DesktopWindowTypeState));
    s.Cursor(screen, 2);
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    s.game.Frames(2);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    ASSERT_GT(frame.width, 0);
    GLTest_WritePng(frame, "video-window-type");
    const double ppu =
        frame.height /
        Real(gamefixture::Builtin("camera_get_view_height",
                                  {qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0)}));
    std::vector<double> rows;
    for (int32_t i = 0; i < 3; ++i)
        rows.push_back(Real(qfl::Get(s.Option(screen, i), game::var::y)) * ppu);
    int32_t inForce = 0, elsewhere = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
            if (std::abs(p[0] - 112) > 1 || std::abs(p[1] - 105) > 1 || std::abs(p[2] - 105) > 1) continue;
            int32_t nearest = 0;
            for (int32_t i = 1; i < 3; ++i)
                if (std::abs(y - rows[i]) < std::abs(y - rows[nearest])) nearest = i;
            (nearest == 1 ? inForce : elsewhere) += 1;
        }
    EXPECT_GT(inForce, 0);
    EXPECT_EQ(elsewhere, 0);
}

// The default size option: the best size for the display whatever is stored, centred a moment
// later; the mascot hears every message and goes on to the window type screen.
TEST(GameVideoSettings, TheResetOptionAndTheMascot)
{
    VideoDesktop desktop;
    SteadyFrameTime steady(1000);
    VideoGame s;
    ASSERT_TRUE(s.Ready()) << s.game.BootText();
    const RValue mascot = s.Mascot("mascot");
    const RValue screen = s.Open(s.F().New(game::cls::DesktopVideoState, mascot));
    s.game.Frames(1);
    s.DropPending();
    const RValue config = s.Config();
    s.SetField(config, "windowWidth", 1000);
    s.SetField(config, "windowHeight", 700);
    s.Window("window_set_size", {qfl::Real(1000), qfl::Real(700)});
    s.Cursor(screen, 1);
    gamefixture::Log().clear();
    s.Press({"select"});
    EXPECT_EQ(GR_Window_Desktop().width, 1707);
    EXPECT_EQ(GR_Window_Desktop().height, 960);
    EXPECT_EQ(s.PendingWaits(), std::vector<double>{0.02});
    s.game.Frames(1);
    EXPECT_EQ(VideoGame::Logged("mascot:33"), 1);

    s.Cursor(screen, 0);
    s.Press({"select"});
    const RValue type = s.Top();
    EXPECT_TRUE(qfl::Equal(qfl::Get(type, game::var::mMenuRevozor), mascot));
    gamefixture::Log().clear();
    s.Press({"down"});
    s.game.Frames(1);
    EXPECT_EQ(VideoGame::Logged("mascot:27"), 1);
}
