// The controls around the input manager in the running game: the touch button layout records and
// their files in the save area, the layout values by build and window shape, the key repeater of
// the selection screens (its frames and its bar on screen), the haptic ticks through the haptics
// extension class, and the desktop button prompts (their choice by screen, keyboard or controller
// mode and button images, and their pixels).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Objects.h"
#include "Extensions/LocalServices.h"
#include "Extensions/TapticEngine.h"
#include "FakeControllerSource.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "IO/LoadSave_Files.h"
#include "ScriptCallGame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using gamefixture::TextOfValue;
constexpr auto CReal = qfl::Real;

constexpr int32_t kControlsHidA = 0x04, kControlsHidD = 0x07;

// The six numbers of a layout record, in member order.
const qfl::MemberName* const kControlsLayoutMembers[] = {
    &game::var::buttonYOffset,     &game::var::buttonXOffset, &game::var::buttonArrowXOffset,
    &game::var::buttonJumpXOffset, &game::var::buttonSize,    &game::var::buttonSpace};
using ControlsRecord = std::array<double, 6>;

std::string ControlsSavePath(const std::string& name)
{
    return host::Folders_Get(host::Folder::Save) + "/" + name;
}
void ControlsPut(const std::string& name, const std::string& text)
{
    std::ofstream(ControlsSavePath(name), std::ios::binary) << text;
}
// The file's bytes; "<none>" when it does not exist.
std::string ControlsRead(const std::string& name)
{
    std::ifstream in(ControlsSavePath(name), std::ios::binary);
    if (!in) return "<none>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ControlsGame : public gamefixture::ScriptCallGame
{
  public:
    ControlsGame() : ScriptCallGame(content::TestAssets{}) {}

    ControlsRecord Record(const RValue& config)
    {
        ControlsRecord values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = Num(config, *kControlsLayoutMembers[i]);
        return values;
    }
    void SetRecord(const RValue& config, const ControlsRecord& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            Set(config, *kControlsLayoutMembers[i], CReal(values[i]));
    }
    // The keys of the JSON object of a layout file and their numbers.
    std::map<std::string, double> FileKeys(const std::string& name)
    {
        std::map<std::string, double> keys;
        const RValue parsed = Builtin("json_parse", {qfl::Text(ControlsRead(name).c_str())});
        const RValue names = Builtin("variable_struct_get_names", {parsed});
        const int32_t n = gamefixture::Number(Builtin("array_length", {names}));
        for (int32_t i = 0; i < n; ++i)
        {
            const std::string key = TextOfValue(Builtin("array_get", {names, CReal(i)}));
            keys[key] = Real(Builtin("variable_struct_get", {parsed, qfl::Text(key.c_str())}));
        }
        return keys;
    }
    RValue Resizer() { return Builtin("instance_find", {game::obj::o_ScreenResizer.Ref(), CReal(0)}); }
    void SetTate(bool on) { Set(Resizer(), game::var::mTateMode, qfl::Bool(on)); }
};
} // namespace

// A layout file of each kind read into a record that holds its own values, then written back: the
// six numbers of the file are taken (finite numbers only), the earlier layout's single offset is
// upgraded, and whatever the file holds, the record stays usable and its file is one JSON line of
// exactly its six numbers.
TEST(GameControls, ALayoutFileGivesOnlyItsSixFiniteNumbersAndSavesAsOneLine)
{
    ControlsGame c;
    ASSERT_TRUE(c.game.Ready());
    const ControlsRecord base = {1, -1, 2, 3, 1.25, 4};
    struct FileCase
    {
        const char* what;
        const char* text; // null: no file
        ControlsRecord loaded;
    } const cases[] = {
        {"no file", nullptr, base},
        {"the earlier layout's offset", R"({"buttonXOffset":12})", {1, -1, 12, 12, 1.25, 4}},
        {"the offset at 0 is upgraded too",
         R"({"buttonXOffset":0,"buttonArrowXOffset":9})",
         {1, -1, 0, 0, 1.25, 4}},
        {"a negative offset other than -1",
         R"({"buttonXOffset":-5,"buttonJumpXOffset":7})",
         {1, -5, 2, 7, 1.25, 4}},
        {"an extra key", R"({"buttonSize":2,"extra":7})", {1, -1, 2, 3, 2, 4}},
        {"no buttonSize", R"({"buttonYOffset":-20,"buttonSpace":10})", {-20, -1, 2, 3, 1.25, 10}},
        {"an empty file", "", base},
        {"cut short", "{", base},
        {"an array", "[1,2]", base},
        {"a text", R"({"buttonSize":"x"})", base},
        {"null", R"({"buttonSize":null})", base},
        {"a bool", R"({"buttonArrowXOffset":true})", base},
        {"too large for a number", R"({"buttonSpace":1e999})", base},
        {"a method's name", R"({"Save":1,"Load":2})", base},
    };
    for (const FileCase& f : cases)
    {
        SCOPED_TRACE(f.what);
        std::filesystem::remove(ControlsSavePath("case.json"));
        if (f.text != nullptr) ControlsPut("case.json", f.text);
        const RValue record = c.New(game::cls::ButtonConfig);
        c.SetRecord(record, base);
        EXPECT_NO_THROW(c.Call(record, game::var::Load, qfl::Text("case.json")));
        EXPECT_EQ(c.Record(record), f.loaded);
        EXPECT_NO_THROW(c.Call(record, game::var::Save, qfl::Text("case.json")));
        const std::string line = ControlsRead("case.json");
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        const std::map<std::string, double> keys = c.FileKeys("case.json");
        ASSERT_EQ(keys.size(), 6u) << line;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(keys.at(kControlsLayoutMembers[i]->name), f.loaded[i])
                << kControlsLayoutMembers[i]->name;
        EXPECT_FALSE(std::filesystem::exists(ControlsSavePath("case.json.tmp")));
    }
}

// The manager's two records and two files: defaults without files, both files written by
// SaveConfig and read back by the next start's LoadConfig, the tate record in the landscape file,
// a reset that writes nothing, and a failed write that leaves the files as they were.
TEST(GameControls, TheManagerKeepsTheNormalAndTheTateRecordInTheirOwnFiles)
{
    ControlsGame c;
    ASSERT_TRUE(c.game.Ready());
    const ControlsRecord defaults = {0, -1, 0, 0, 1, 0};
    auto fresh = [&]
    {
        const RValue manager = c.New(game::cls::ButtonConfigManager);
        c.Call(manager, game::var::LoadConfig);
        return manager;
    };
    auto record = [&](const RValue& manager, int32_t i)
    { return c.F().Call(game::fn::array_get, qfl::Get(manager, game::var::mConfigFiles), CReal(i)); };
    const std::string portrait = "btn_portrait_config.json", landscape = "btn_landscape_config.json";

    const RValue first = fresh();
    EXPECT_EQ(c.Record(c.Call(first, game::var::GetConfig)), defaults);
    EXPECT_EQ(ControlsRead(portrait), "<none>");
    c.Call(first, game::var::SaveConfig);
    for (const std::string& file : {portrait, landscape})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(ControlsRead(file).find_first_of("\r\n"), std::string::npos);
        const std::map<std::string, double> keys = c.FileKeys(file);
        EXPECT_EQ(keys.size(), 6u);
        EXPECT_EQ(keys.at("buttonXOffset"), -1);
    }
    EXPECT_EQ(c.Record(record(fresh(), 0)), defaults);

    // In tate mode the record in use is record 1; the editor's changes reach the landscape file.
    c.SetTate(true);
    const RValue tate = c.Call(first, game::var::GetConfig);
    EXPECT_EQ(qfl::ToObject(tate), qfl::ToObject(record(first, 1)));
    c.SetRecord(tate, {40, -1, 60, 70, 1.8, 5});
    c.SetTate(false);
    c.SetRecord(c.Call(first, game::var::GetConfig), {-10, -1, 5, -5, 0.75, 2});
    c.Call(first, game::var::SaveConfig);
    const RValue second = fresh();
    EXPECT_EQ(c.Record(record(second, 0)), (ControlsRecord{-10, -1, 5, -5, 0.75, 2}));
    EXPECT_EQ(c.Record(record(second, 1)), (ControlsRecord{40, -1, 60, 70, 1.8, 5}));

    // A reset without a save: the records have the defaults, the next start has the files' values.
    c.Call(second, game::var::Reset);
    EXPECT_EQ(c.Record(record(second, 0)), defaults);
    EXPECT_EQ(c.Record(record(second, 1)), defaults);
    EXPECT_EQ(c.Record(record(fresh(), 1)), (ControlsRecord{40, -1, 60, 70, 1.8, 5}));

    // A disk that takes only 10 bytes: both saves fail and both files keep their last whole line.
    const std::string before = ControlsRead(portrait) + ControlsRead(landscape);
    LoadSave_SetWriteByteLimit(10);
    EXPECT_NO_THROW(c.Call(second, game::var::SaveConfig));
    LoadSave_SetWriteByteLimit(-1);
    EXPECT_EQ(ControlsRead(portrait) + ControlsRead(landscape), before);
    EXPECT_EQ(ControlsRead(portrait + ".tmp"), "<none>");
}

// A layout file emptied by a write that never finished does not keep the game from starting: the
// start-up's manager has the defaults for it and the other file's values.
TEST(GameControls, TheGameStartsOverALayoutFileThatIsNoJson)
{
    gamefixture::Game game({},
                           [](const std::string&, const std::string& save)
                           {
                               std::filesystem::create_directories(save);
                               std::ofstream(save + "/btn_portrait_config.json") << "";
                               std::ofstream(save + "/btn_landscape_config.json") << R"({"buttonSize":1.5})";
                           });
    ASSERT_TRUE(game.Ready()) << game.BootText();
    const RValue manager = qfl::Global(game::glob::buttonConfigManager);
    const RValue files = qfl::Get(manager, game::var::mConfigFiles);
    EXPECT_EQ(
        Real(qfl::Get(game.Call().frame.Call(game::fn::array_get, files, CReal(0)), game::var::buttonSize)),
        1);
    EXPECT_EQ(
        Real(qfl::Get(game.Call().frame.Call(game::fn::array_get, files, CReal(1)), game::var::buttonSize)),
        1.5);
}

// The layout values: the phone column, fixed; on desktop the fixed column and the band of the
// window's ratio (the display's with the fullscreen flag), the band replaced by the next resize.
TEST(GameControls, LayoutValuesComeFromTheBuildAndTheWindowsShape)
{
    ControlsGame c;
    ASSERT_TRUE(c.game.Ready());
    auto value = [&](const RValue& manager, const char* name)
    { return c.Call(manager, game::var::GetValue, qfl::Text(name)); };
    auto count = [&](const RValue& manager)
    { return gamefixture::Number(Builtin("ds_map_size", {qfl::Get(manager, game::var::mValues)})); };
    BuiltinRecorder recorder(
        {"window_get_width", "window_get_height", "display_get_width", "display_get_height"});
    auto window = [&](double w, double h, double dw = 1920, double dh = 1080)
    {
        recorder.Script("window_get_width", CReal(w));
        recorder.Script("window_get_height", CReal(h));
        recorder.Script("display_get_width", CReal(dw));
        recorder.Script("display_get_height", CReal(dh));
    };

    window(1440, 960);
    const RValue phone = c.New(game::cls::UILayoutConfigManager);
    EXPECT_EQ(count(phone), 23);
    EXPECT_EQ(Real(value(phone, "MenuStateContainerX")), 0);
    EXPECT_EQ(Real(value(phone, "MenuStateContainerHAnchor")), 1);
    EXPECT_EQ(Real(value(phone, "CharacterSelectStateAnimOffset")), 20);
    EXPECT_TRUE(qfl::Truth(value(phone, "BackgroundSelectStateDrawLabel")));
    EXPECT_TRUE(qfl::IsUndefined(value(phone, "SteamLeaderboardStateOffsetX")));
    c.Call(phone, game::var::OnResize);
    EXPECT_EQ(Real(value(phone, "MenuStateContainerX")), 0) << "the phone values never change";
    EXPECT_TRUE(recorder.CallsOf("window_get_width").empty());

    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    qfl::SetGlobal(game::glob::videoConfigManager, c.New(game::cls::VideoConfigManager));
    const RValue config = c.Call(qfl::Global(game::glob::videoConfigManager), game::var::GetConfig);
    struct ShapeCase
    {
        const char* what;
        double w, h;
        bool fullscreen;
        double dw, dh;
        double containerX, anchor, modeX, leaderboardX;
    } const shapes[] = {
        {"1920 x 1080: wide", 1920, 1080, false, 1440, 960, 150, 1, 160, -100},
        {"1920 x 1200, ratio 1.6: wide", 1920, 1200, false, 1920, 1080, 150, 1, 160, -100},
        {"1440 x 960, ratio 1.5: narrow", 1440, 960, false, 1920, 1080, 10, 2, 20, 40},
        {"1550 x 1000: middle", 1550, 1000, false, 1920, 1080, 20, 2, 30, 40},
        {"fullscreen: the display's 4:3 decides", 1920, 1080, true, 1024, 768, 10, 2, 20, 40},
        {"fullscreen: the display's 16:9 decides", 1024, 768, true, 1920, 1080, 150, 1, 160, -100},
    };
    for (const ShapeCase& s : shapes)
    {
        SCOPED_TRACE(s.what);
        c.Set(config, game::var::displayFlags, RValue::MakeInt64(s.fullscreen ? 3 : 2));
        window(s.w, s.h, s.dw, s.dh);
        const RValue manager = c.New(game::cls::UILayoutConfigManager);
        EXPECT_EQ(count(manager), 25);
        EXPECT_EQ(Real(value(manager, "MenuStateContainerX")), s.containerX);
        EXPECT_EQ(Real(value(manager, "MenuStateContainerHAnchor")), s.anchor);
        EXPECT_EQ(Real(value(manager, "ModeSelectionStateOffsetX")), s.modeX);
        EXPECT_EQ(Real(value(manager, "SteamLeaderboardStateOffsetX")), s.leaderboardX);
    }

    // Wide, then the window turns narrow: the eight band values change, the fixed ones stay.
    c.Set(config, game::var::displayFlags, RValue::MakeInt64(2));
    window(1920, 1080);
    const RValue manager = c.New(game::cls::UILayoutConfigManager);
    window(1440, 960);
    c.Call(manager, game::var::OnResize);
    const std::pair<const char*, double> narrow[] = {{"MenuStateContainerX", 10},
                                                     {"MenuStateContainerHAnchor", 2},
                                                     {"ModeSelectionStateOffsetX", 20},
                                                     {"ModeSelectionStateHAnchor", 2},
                                                     {"SelectStateHAnchor", 2},
                                                     {"ScoreDisplayStateBGPreviewOffsetX", 45},
                                                     {"SteamLeaderboardStateHAnchor", 0},
                                                     {"SteamLeaderboardStateOffsetX", 40},
                                                     {"MenuStateContainerY", 55},
                                                     {"SelectStateCheckboxHAnchor", 2},
                                                     {"BackgroundSelectStateNameAnimOffset", -18},
                                                     {"NewModeUnlockStateTitleY", -26}};
    for (const auto& [name, expected] : narrow)
        EXPECT_EQ(Real(value(manager, name)), expected) << name;
    EXPECT_FALSE(qfl::Truth(value(manager, "BackgroundSelectStateDrawLabel")));
    EXPECT_EQ(count(manager), 25);
    EXPECT_TRUE(qfl::IsUndefined(value(manager, "menuStateContainerX"))) << "names are exact";
    EXPECT_TRUE(qfl::IsUndefined(c.Call(manager, game::var::GetValue)));
}

namespace
{
// The running game with a probe state on top whose update sets dt2 to 1/60 and runs a key
// repeater, and whose draw draws it; each frame's flags and the repeater's stage are kept.
class RepeaterGame : public gamefixture::ScriptCallGame
{
  public:
    RepeaterGame() : ScriptCallGame(content::TestAssets{})
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        F().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState,
                       game.State("probe", true));
        gamefixture::Hooks()["probe:OnUpdate"] = [this](QFLObject*)
        {
            if (qfl::IsUndefined(repeater)) return;
            qfl::SetGlobal(game::glob::dt2, CReal(1.0 / 60));
            Call(repeater, game::var::Update);
            left = qfl::Truth(qfl::Global(game::glob::leftRepeatPress));
            right = qfl::Truth(qfl::Global(game::glob::rightRepeatPress));
        };
        gamefixture::Hooks()["probe:OnDraw"] = [this](QFLObject*)
        {
            if (!qfl::IsUndefined(repeater)) Call(repeater, game::var::Draw);
        };
    }
    double Stage() { return Num(repeater, game::var::mRepeatIndex); }
    double Elapsed() { return Num(repeater, game::var::mElapsed); }
    // Runs `frames` frames and gives the ones (counted from 1) in which `flag` was raised.
    std::vector<int32_t> Repeats(int32_t frames, const bool& flag)
    {
        std::vector<int32_t> raised;
        for (int32_t k = 1; k <= frames; ++k)
        {
            game.Frames(1);
            if (flag) raised.push_back(k);
        }
        return raised;
    }

    RValue repeater = qfl::Undefined();
    bool left = false, right = false;
};
} // namespace

// The repeat schedule at 60 frames a second, which direction wins, a change of direction, a reset,
// and a flag that outlives its screen.
TEST(GameControls, TheKeyRepeaterSpeedsUpWhileADirectionIsHeld)
{
    RepeaterGame r;
    ASSERT_TRUE(r.game.Ready());
    r.repeater = r.New(game::cls::KeyRepeater);
    using Frames = std::vector<int32_t>;

    // Pressed: nothing in the press frame, then repeats after 0.4, 0.65, 0.85 and 1.05 s of held
    // time and every 0.1 s after that; each flag stands for one frame.
    r.game.Key(true, kControlsHidA, 'a');
    r.game.Frames(1);
    EXPECT_FALSE(r.left);
    EXPECT_EQ(r.Stage(), 0);
    EXPECT_EQ(r.Elapsed(), 0) << "the press frame adds no time";
    EXPECT_EQ(r.Repeats(76, r.left), (Frames{24, 39, 51, 63, 69, 75}));
    EXPECT_EQ(r.Stage(), 4);
    EXPECT_FALSE(r.right);

    // One frame with both up resets the stage and the time.
    r.game.Key(false, kControlsHidA);
    r.game.Frames(1);
    EXPECT_EQ(r.Stage(), 0);
    EXPECT_EQ(r.Elapsed(), 0);

    // Right held for 30 frames (one repeat at 24), then left pressed while right stays held: the
    // press frame keeps stage 1 and the 6 frames gathered; left wins the next repeat 9 frames on.
    r.game.Key(true, kControlsHidD, 'd');
    r.game.Frames(1);
    EXPECT_EQ(r.Repeats(30, r.right), Frames{24});
    const double gathered = r.Elapsed();
    EXPECT_NEAR(gathered, 0.1, 1e-9);
    r.game.Key(true, kControlsHidA, 'a');
    r.game.Frames(1);
    EXPECT_EQ(r.Stage(), 1);
    EXPECT_EQ(r.Elapsed(), gathered);
    EXPECT_FALSE(r.left || r.right);
    EXPECT_EQ(r.Repeats(9, r.left), Frames{9});
    EXPECT_FALSE(r.right);

    // Both let go, then both pressed in one frame: the first repeat 24 frames on is left's only.
    r.game.Key(false, kControlsHidA);
    r.game.Key(false, kControlsHidD);
    r.game.Frames(1);
    r.game.Key(true, kControlsHidA, 'a');
    r.game.Key(true, kControlsHidD, 'd');
    r.game.Frames(1);
    bool anyRight = false;
    for (int32_t k = 1; k <= 24; ++k)
    {
        r.game.Frames(1);
        anyRight = anyRight || r.right;
        EXPECT_EQ(r.left, k == 24) << k;
    }
    EXPECT_FALSE(anyRight);

    // The screen is left in the frame of a repeat: the next frame's start clears the flag, so a
    // screen without a repeater does not read a press of "left".
    r.repeater = qfl::Undefined();
    r.game.Key(false, kControlsHidA);
    r.game.Key(false, kControlsHidD);
    r.game.Frames(1);
    qfl::SetGlobal(game::glob::leftRepeatPress, qfl::Bool(true));
    bool pressed = true;
    gamefixture::Hooks()["probe:OnUpdate"] = [&](QFLObject*)
    {
        pressed = qfl::Truth(r.F().CallMember(qfl::Global(game::glob::inputManager),
                                              game::var::CheckButtonPressed, qfl::Text("left")));
    };
    r.game.Frames(1);
    EXPECT_FALSE(pressed);
    EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::leftRepeatPress)));
}

// The bar over the left arrow: its frame centred on the movement zone's x, 26 units above the
// arrow's y (a 32-unit arrow at scale 1), filled halfway after 12 of the 24 frames of the first
// wait, and gone at the steady rate.
TEST(GameControls, TheKeyRepeatersBarFillsAboveTheLeftArrow)
{
    RepeaterGame r;
    ASSERT_TRUE(r.game.Ready());
    std::vector<RValue> set;
    for (int i = 0; i < 2; ++i)
        set.push_back(
            r.New(game::cls::UIButton, game::spr::spr_btn_left.Ref(), game::spr::spr_btn_left_down.Ref()));
    set.push_back(
        r.New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(), game::spr::spr_btn_jump_down.Ref()));
    set.push_back(r.New(game::cls::MovementInputZone, CReal(0), CReal(0), set[0], set[1]));
    r.F().Call(game::qfl_Script_init_basic_buttons, set[0], set[1], set[2], set[3]);
    r.repeater = r.New(game::cls::KeyRepeater, set[0], set[1], set[2], set[3]);
    const double x = r.Num(set[3], game::var::x), y = r.Num(set[0], game::var::y);
    ASSERT_EQ(x, std::floor(x));
    ASSERT_EQ(y, std::floor(y));

    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    r.game.Key(true, kControlsHidA, 'a');
    r.game.Frames(13);
    const host::FrameImage half = capture.Last();
    GLTest_WritePng(half, "key_repeater_bar");
    EXPECT_EQ(r.Stage(), 0);
    // A view unit is 3 x 3 pixels: the middle pixel of unit (vx, vy).
    auto unit = [](const host::FrameImage& frame, double vx, double vy, uint32_t colour)
    {
        return GLTest_RegionIs(frame, static_cast<int32_t>(vx) * 3 + 1, static_cast<int32_t>(vy) * 3 + 1, 1,
                               1, colour);
    };
    const uint32_t frameColour = content::FrameColour(game::spr::spr_keyrepeat_frame, 0);
    const uint32_t fill = 0xFF71A15Du; // red 93, green 161, blue 113
    EXPECT_TRUE(unit(half, x - 11, y - 26, frameColour))
        << "the frame's top edge, one right of its marked corner";
    EXPECT_FALSE(unit(half, x - 13, y - 26, frameColour));
    EXPECT_TRUE(unit(half, x + 11, y - 19, frameColour)) << "its bottom-right corner";
    EXPECT_FALSE(unit(half, x + 12, y - 19, frameColour)) << "24 wide";
    for (const double dy : {-23.0, -21.0})
    {
        EXPECT_TRUE(unit(half, x - 9, y + dy, fill)) << dy;
        EXPECT_TRUE(unit(half, x - 9 + 25, y + dy, fill)) << "26 units long";
        EXPECT_FALSE(unit(half, x - 9 + 26, y + dy, fill));
    }
    EXPECT_FALSE(unit(half, x, y - 20, fill)) << "3 units high";
    EXPECT_FALSE(unit(half, x - 10, y - 22, fill)) << "3 right of the frame's edge";

    // Held on to the fourth repeat (frame 63 of holding): no bar at stage 4.
    r.game.Frames(51);
    ASSERT_EQ(r.Stage(), 4);
    const host::FrameImage steady = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    GLTest_WritePng(steady, "key_repeater_steady");
    EXPECT_FALSE(unit(steady, x - 12, y - 26, frameColour));
    EXPECT_FALSE(unit(steady, x - 9, y - 22, fill));
}

namespace
{
// The haptics extension's object of the running game.
TapticEngine* ControlsTaptic()
{
    for (ExtensionObject* object : g_ExtensionObjects)
        if (auto* taptic = dynamic_cast<TapticEngine*>(object)) return taptic;
    return nullptr;
}

// A device of the given haptic support level, with extension objects of its own: the objects live
// once per process, so the ones an earlier game made are given up before and after.
struct HapticsLevel
{
    explicit HapticsLevel(const char* level)
    {
        Extension_FreeObjects();
        LocalServices_SetOverride("TapticSupportLevel", level);
    }
    ~HapticsLevel()
    {
        LocalServices_ClearOverrides();
        Extension_FreeObjects();
    }
};

class HapticsGame : private HapticsLevel
{
  public:
    explicit HapticsGame(const char* level) : HapticsLevel(level) {}

    qfl::Frame& F() { return game.Call().frame; }
    // A bus event posted, and the frames that deliver it.
    void Post(int32_t evt)
    {
        F().Call(game::qfl_Script_trigger_event, CReal(evt), CReal(-4));
        game.Frames(2);
    }
    void EnterRoom(const game::Asset<game::AssetKind::Room>& room)
    {
        F().Call(game::fn::room_goto, room.Ref());
        game.Frames(2);
    }

    gamefixture::Game game;
};
} // namespace

// Level 2: one prepared generator; a tick (a selection change and a new prepare) for each press
// event once the title room has started, however often it is entered, while useHaptics is on; the
// generator released with the object. Level 1: no generator and no calls.
TEST(GameControls, HapticTicksFollowTouchControlPressesFromTheTitleRoomOn)
{
    {
        HapticsGame h("2");
        ASSERT_TRUE(h.game.Ready());
        TapticEngine* taptic = ControlsTaptic();
        ASSERT_NE(taptic, nullptr);
        EXPECT_TRUE(taptic->HasSelectionGenerator());
        EXPECT_EQ(taptic->Counts().selectionPrepares, 1);
        h.Post(52);
        EXPECT_EQ(taptic->Counts().selectionChanges, 0) << "before the title room";

        h.game.LeaveSplash();
        for (int i = 0; i < 3; ++i)
        {
            h.EnterRoom(game::rm::title);
            h.EnterRoom(game::rm::menu);
        }
        struct TickCase
        {
            const char* what;
            int32_t evt;
            bool useHaptics;
            int32_t ticks;
        } const cases[] = {
            {"a press", 52, true, 1},
            {"another event", 33, true, 0},
            {"haptics off", 52, false, 0},
            {"on again", 52, true, 1},
        };
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        for (const TickCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            const TapticEngineCounts before = taptic->Counts();
            qfl::Set(save, game::var::useHaptics, qfl::Bool(c.useHaptics));
            h.Post(c.evt);
            EXPECT_EQ(taptic->Counts().selectionChanges - before.selectionChanges, c.ticks);
            EXPECT_EQ(taptic->Counts().selectionPrepares - before.selectionPrepares, c.ticks);
        }
        h.F().Call(game::fn::instance_destroy, game::obj::o_Haptics.Ref());
        h.game.Frames(1);
        EXPECT_FALSE(taptic->HasSelectionGenerator());
    }
    {
        HapticsGame h("1");
        ASSERT_TRUE(h.game.Ready());
        TapticEngine* taptic = ControlsTaptic();
        ASSERT_NE(taptic, nullptr);
        h.game.LeaveSplash();
        h.EnterRoom(game::rm::title);
        h.Post(52);
        EXPECT_FALSE(taptic->HasSelectionGenerator());
        EXPECT_EQ(taptic->Counts().selectionPrepares, 0);
        EXPECT_EQ(taptic->Counts().selectionChanges, 0);
    }
}

namespace
{
// The running game with the prompt handler the desktop start-up makes, over a stack of test states
// named as the screens are (instanceof gives the name of a state's prototype).
class PromptGame : public gamefixture::ScriptCallGame
{
  public:
    PromptGame() : ScriptCallGame(content::TestAssets{})
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
    }
    void MakeHandler()
    {
        handler = F().Call(game::qfl_Script_instance_create, CReal(0), CReal(0),
                           game::obj::o_DesktopButtonPromptHandler.Ref());
    }
    RValue Screen(const char* name)
    {
        const RValue state = game.State(name, true);
        const RValue prototype = New(game::cls::GameState);
        qfl::ToObject(prototype)->m_className = name;
        qfl::ToObject(state)->m_prototype = qfl::ToObject(prototype);
        return state;
    }
    void Stack(const std::vector<const char*>& names, bool showTitle = false)
    {
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        const RValue states = qfl::Get(manager, game::var::mStates);
        Builtin("ds_list_clear", {states});
        for (const char* name : names)
        {
            const RValue state = Screen(name);
            Set(state, game::var::mShowTitle, qfl::Bool(showTitle));
            Builtin("ds_list_add", {states, state});
        }
    }
    RValue Prompt(const qfl::MemberName& list, int32_t i)
    {
        return F().Call(game::fn::array_get, qfl::Get(handler, list), CReal(i));
    }
    struct Shown
    {
        std::string corner0, corner1, centre;
        double image0 = -1;
        bool operator==(const Shown&) const = default;
    };
    // One frame's prompts: the texts the prompts were given ("" for one not drawn) and corner
    // prompt 0's image (-1 for none).
    Shown Frame()
    {
        const std::pair<const qfl::MemberName*, int32_t> prompts[] = {
            {&game::var::mCornerPrompts, 0}, {&game::var::mCornerPrompts, 1}, {&game::var::mCenterPrompt, 0}};
        for (const auto& [list, i] : prompts)
        {
            Set(Prompt(*list, i), game::var::mText, qfl::Text(""));
            Set(Prompt(*list, i), game::var::mSprite, qfl::Undefined());
        }
        game.Frames(1);
        Shown shown;
        shown.corner0 = TextOfValue(qfl::Get(Prompt(game::var::mCornerPrompts, 0), game::var::mText));
        shown.corner1 = TextOfValue(qfl::Get(Prompt(game::var::mCornerPrompts, 1), game::var::mText));
        shown.centre = TextOfValue(qfl::Get(Prompt(game::var::mCenterPrompt, 0), game::var::mText));
        const RValue corner0 = Prompt(game::var::mCornerPrompts, 0);
        if (!qfl::IsUndefined(qfl::Get(corner0, game::var::mSprite)))
            shown.image0 = Num(corner0, game::var::mSpriteImgIndex);
        return shown;
    }
    double Mode() { return Num(handler, game::var::mMode); }
    double Sprite() { return Num(handler, game::var::mButtonSprite); }

    RValue handler;
};
void PrintTo(const PromptGame::Shown& s, std::ostream* os)
{
    *os << "{" << s.corner0 << " | " << s.corner1 << " | " << s.centre << " | " << s.image0 << "}";
}
} // namespace

// Which prompts each screen shows, in keyboard and in controller mode.
TEST(GameControls, ThePromptsFollowTheScreenOnTop)
{
    PromptGame p;
    ASSERT_TRUE(p.game.Ready());
    p.MakeHandler();
    EXPECT_EQ(p.Mode(), 1) << "no controller";
    EXPECT_EQ(p.Sprite(), game::spr::spr_pad_buttons.index);
    const std::string jump = TextOfValue(p.F().Call(game::qfl_Script_get_text, qfl::Text("jump")));
    using Shown = PromptGame::Shown;
    struct ScreenCase
    {
        const char* what;
        std::vector<const char*> stack;
        bool showTitle;
        double mode;
        Shown shown;
    } const cases[] = {
        {"the menu", {"MenuState"}, false, 1, {"confirm@en [SPACE]", "", "", -1}},
        {"a transition", {"MenuState", "TransitOutState"}, false, 1, {}},
        {"an unlock", {"MenuState", "RotodiscUnlockState"}, false, 1, {}},
        {"a settings screen over the menu",
         {"MenuState", "SettingsState"},
         false,
         1,
         {"back@en [ESC]", "confirm@en [SPACE]", "", -1}},
        {"a selection screen",
         {"MenuState", "CharacterSelectState"},
         false,
         1,
         {"include_in_random@en [TAB]", "confirm@en [SPACE]", "", -1}},
        {"the leaderboard", {"MenuState", "SteamLeaderboardState"}, false, 1, {"back@en [ESC]", "", "", -1}},
        {"a tutorial", {"Tutorial2State"}, false, 1, {"", "", jump + " [SPACE / W / UP]", -1}},
        {"the title before it shows", {"TitleState"}, false, 1, {}},
        {"the title shown", {"TitleState"}, true, 1, {"", "", "start_game@en [SPACE]", -1}},
        {"play", {"GamePlayState"}, false, 1, {}},
        {"an empty stack", {}, false, 1, {}},
        {"a selection screen, controller",
         {"MenuState", "BackgroundSelectState"},
         false,
         0,
         {"include_in_random@en", "confirm@en", "", 2}},
        {"the menu, controller", {"MenuState"}, false, 0, {"confirm@en", "", "", 0}},
        {"over the menu, controller",
         {"MenuState", "StatsState"},
         false,
         0,
         {"back@en", "confirm@en", "", 1}},
        {"neither mode", {"MenuState"}, false, 2, {}},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        p.Stack(c.stack, c.showTitle);
        p.Set(p.handler, game::var::mMode, CReal(c.mode));
        EXPECT_EQ(p.Frame(), c.shown);
    }
    p.Stack({});
}

// The mode follows the last device used: a key press gives the keyboard, a used controller
// (a face button, the d-pad, the stick beyond 0.3 sideways) the controller, also in a frame with a
// key press; the images follow the controller's kind; entering the title room sets the mode from
// whether a controller is connected.
TEST(GameControls, ThePromptsFollowTheLastDeviceUsed)
{
    FakeControllerSource pads;
    PromptGame p;
    ASSERT_TRUE(p.game.Ready());
    pads.Connect(5, "Generic Pad");
    p.game.Frames(2);
    p.MakeHandler();
    EXPECT_EQ(p.Mode(), 0) << "a controller connected at creation";
    p.Stack({"MenuState"});
    p.game.Frames(3);
    EXPECT_EQ(p.Mode(), 0) << "untouched, it stays";

    ControllerReading& pad = *pads.Find(5);
    struct UseCase
    {
        const char* what;
        int32_t button;
        float x, y;
        double mode;
    } const uses[] = {
        {"face button 1", 11, 0, 0, 0},
        {"face button 4", 14, 0, 0, 0},
        {"d-pad down", 18, 0, 0, 0},
        {"the stick straight up", -1, 0, -1, 1},
        {"the stick sideways at 0.3", -1, 0.3f, 0, 1},
        {"the stick sideways beyond 0.3", -1, -0.31f, 0, 0},
    };
    for (const UseCase& u : uses)
    {
        SCOPED_TRACE(u.what);
        p.game.Key(true, kControlsHidA, 'a');
        p.game.Frames(1);
        p.game.Key(false, kControlsHidA);
        p.game.Frames(1);
        EXPECT_EQ(p.Mode(), 1) << "a key press";
        EXPECT_EQ(p.Frame().corner0, "confirm@en [SPACE]");
        if (u.button >= 0) pad.buttons[u.button] = 1;
        pad.axes[0] = u.x;
        pad.axes[1] = u.y;
        p.game.Frames(1);
        EXPECT_EQ(p.Mode(), u.mode);
        if (u.button >= 0) pad.buttons[u.button] = 0;
        pad.axes[0] = pad.axes[1] = 0;
        p.game.Frames(1);
    }

    // A face button held while a key goes down: the key press comes before the step.
    pad.buttons[11] = 1;
    p.game.Key(true, kControlsHidA, 'a');
    EXPECT_EQ(p.Frame().corner0, "confirm@en");
    EXPECT_EQ(p.Mode(), 0);
    pad.buttons[11] = 0;
    p.game.Key(false, kControlsHidA);
    p.game.Frames(1);

    // Images: "XInput" in any letter case gives the second set, also without being used.
    struct PadCase
    {
        const char* name;
        int32_t sprite;
    } const kinds[] = {{"Generic Pad", game::spr::spr_pad_buttons.index},
                       {"xINPUT Gamepad", game::spr::spr_pad_buttons_xinput.index},
                       {"Controller (XInput STANDARD GAMEPAD)", game::spr::spr_pad_buttons_xinput.index},
                       {"X Input", game::spr::spr_pad_buttons.index}};
    for (const PadCase& k : kinds)
    {
        SCOPED_TRACE(k.name);
        pads.Disconnect(5);
        p.game.Frames(2);
        pads.Connect(5, k.name);
        p.game.Frames(2);
        EXPECT_EQ(p.Sprite(), k.sprite);
    }
    // No controller: the images stay, and entering the title room chooses the keyboard.
    pads.Disconnect(5);
    p.game.Frames(2);
    EXPECT_EQ(p.Sprite(), game::spr::spr_pad_buttons.index);
    p.Set(p.handler, game::var::mMode, CReal(0));
    p.Stack({});
    p.F().Call(game::fn::room_goto, game::rm::title.Ref());
    p.game.Frames(2);
    EXPECT_EQ(p.Mode(), 1);
    pads.Connect(6, "Generic Pad");
    p.game.Frames(2);
    p.Set(p.handler, game::var::mMode, CReal(1));
    p.F().Call(game::fn::room_goto, game::rm::title.Ref());
    p.game.Frames(2);
    EXPECT_EQ(p.Mode(), 0);
    {
        // A store build on the handheld would choose the second set; this build's store object
        // says it is not on one.
        game::build::ForcedBuildAnswer steam(game::build::Answer::is_targeting_steam, true);
        p.F().Call(game::qfl_Script_instance_create, CReal(0), CReal(0), game::obj::o_Steamworks.Ref());
        p.game.Frames(1);
        EXPECT_EQ(p.Sprite(), game::spr::spr_pad_buttons.index);
    }
}

// The menu's prompt on screen: text and no button image for the keyboard; the first set's image
// for a controller, the second set's once an XInput pad is used.
TEST(GameControls, ThePromptsPaintTextOrTheControllersImage)
{
    FakeControllerSource pads;
    // A desktop build: its start-up makes the handler.
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    PromptGame p;
    ASSERT_TRUE(p.game.Ready()) << p.game.BootText();
    ASSERT_EQ(gamefixture::Number(p.F().Call(game::fn::instance_number,
                                             game::obj::o_DesktopButtonPromptHandler.Ref())),
              1);
    p.handler = Builtin("instance_find", {game::obj::o_DesktopButtonPromptHandler.Ref(), CReal(0)});
    p.Stack({"MenuState"});
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    // Pixels of `colour` in the bottom-right corner (units 90..180 x 270..320 of the view).
    auto count = [](const host::FrameImage& frame, uint32_t colour)
    {
        int32_t n = 0;
        for (int32_t y = 270 * 3; y < 320 * 3; ++y)
            for (int32_t x = 90 * 3; x < 180 * 3; ++x)
                n += frame.Pixel(x, y) == colour ? 1 : 0;
        return n;
    };
    const uint32_t first = content::FrameColour(game::spr::spr_pad_buttons, 0);
    const uint32_t second = content::FrameColour(game::spr::spr_pad_buttons_xinput, 0);

    p.game.Frames(1);
    const host::FrameImage keyboard = capture.Last();
    GLTest_WritePng(keyboard, "prompts_keyboard");
    EXPECT_GT(count(keyboard, 0xFFFFFFFFu), 20) << "the white text";
    EXPECT_EQ(count(keyboard, first), 0);

    pads.Connect(5, "Generic Pad");
    p.game.Frames(2);
    pads.Find(5)->buttons[11] = 1;
    p.game.Frames(2);
    ASSERT_EQ(p.Mode(), 0);
    const host::FrameImage controller = capture.Last();
    GLTest_WritePng(controller, "prompts_controller");
    EXPECT_GT(count(controller, first), 20);

    pads.Disconnect(5);
    p.game.Frames(2);
    pads.Connect(6, "XInput Pad");
    p.game.Frames(2);
    pads.Find(6)->buttons[11] = 1;
    p.game.Frames(2);
    const host::FrameImage xinput = capture.Last();
    EAGLView_Get()->RemoveSink(&capture);
    GLTest_WritePng(xinput, "prompts_xinput");
    EXPECT_GT(count(xinput, second), 20);
    EXPECT_EQ(count(xinput, first), 0);
    p.Stack({});
}
