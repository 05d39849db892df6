// The gameplay, score display and controls screens and the touch button layout editor on the
// settings rig, pushed over plain states standing for the main menu and the settings hub: the options each offers, their
// switches and captions, the stores on exit (or none), the tutorial start, the control modes and
// their input latch, the layout editor's ranges, overlap rule and files, and its rectangles' pixels
// read back from EGL.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "Extensions/LocalServices.h"
#include "GLTest.h"
#include "Graphics/Graphics_Surface.h"
#include "SettingsRig.h"
#include "WidgetTouch.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Real;

int& SettingsPlayTagLookups()
{
    static int lookups = 0;
    return lookups;
}
// The recorder a draw test runs, and how many blend mode calls it had seen at each counted call.
BuiltinRecorder*& SettingsPlayRecorder()
{
    static BuiltinRecorder* recorder = nullptr;
    return recorder;
}
std::vector<size_t>& SettingsPlayBlendsSeen()
{
    static std::vector<size_t> seen;
    return seen;
}
void SettingsPlayCountTagLookup(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    ++SettingsPlayTagLookups();
    if (SettingsPlayRecorder())
        SettingsPlayBlendsSeen().push_back(SettingsPlayRecorder()->CallsOf("gpu_set_blendmode_ext_sepalpha").size());
}

std::string SettingsPlayRead(const std::string& name)
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "/" + name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The settings rig with the stand-ins "M" (main menu) and "H" (settings hub) beneath the screen,
// the hub's touch objects as the menu makes them, and a spy built-in that counts its calls.
struct SettingsPlayGame : settingsrig::SettingsRig
{
    SettingsPlayGame()
    {
        SettingsPlayTagLookups() = 0;
        if (!game.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_settings_play_tag", &id))
            Code_Function_Add("test_settings_play_tag", SettingsPlayCountTagLookup, -1);
    }
    ~SettingsPlayGame() { LocalServices_ClearOverrides(); }

    QFLObject* SaveRecord() { return qfl::ToObject(Save()); }
    // A fresh stack of the menu, the hub and `screen` on them.
    RValue Open(const RValue& screen)
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        while (gamefixture::Number(F().Call(game::fn::ds_list_size, states)) > 0)
            Pop();
        Push(game.State("M"));
        Push(game.State("H"));
        const RValue kept = game.Keep(screen);
        Push(kept);
        gamefixture::Log().clear();
        return kept;
    }
    void Press(std::initializer_list<const char*> buttons) { Frame(buttons); }
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states, F().Call(game::fn::ds_list_size, states) - 1);
    }
    // The hub's touch objects, laid out for the current mode as the menu lays them out.
    void MakeTouchObjects()
    {
        using namespace game;
        left = game.Keep(F().New(cls::UIButton, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
        right = game.Keep(F().New(cls::UIButton, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
        jump = game.Keep(F().New(cls::UIButton, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
        zone = game.Keep(F().New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
        F().Call(qfl_Script_init_basic_buttons, left, right, jump, zone);
    }
    RValue At(const RValue& list, double i) { return F().Call(game::fn::ds_list_find_value, list, qfl::Real(i)); }
    int32_t Size(const RValue& list) { return gamefixture::Number(F().Call(game::fn::ds_list_size, list)); }
    std::vector<std::string> Texts(const RValue& screen)
    {
        std::vector<std::string> texts;
        const RValue elements = qfl::Get(qfl::Get(screen, game::var::mOptions), game::var::elements);
        for (int32_t i = 0; i < Size(elements); ++i)
            texts.push_back(TextOf(qfl::Get(At(elements, i), game::var::mText)));
        return texts;
    }
    std::string Text(const RValue& screen, int32_t i)
    {
        const std::vector<std::string> texts = Texts(screen);
        return i < static_cast<int32_t>(texts.size()) ? texts[i] : "<none>";
    }
    double Num(const RValue& object, const qfl::MemberName& member) { return Real(qfl::Get(object, member)); }
    double SaveNum(const qfl::MemberName& field) { return SaveNumber(field); }
    // Moves the highlight to option i (from the first) with "down" presses.
    void Highlight(int32_t i)
    {
        for (int32_t step = 0; step < i; ++step)
            Press({"down"});
    }
    RValue Config() { return F().CallMember(qfl::Global(game::glob::buttonConfigManager), game::var::GetConfig); }
    void SetTate(bool on)
    {
        const RValue resizer = F().Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
        qfl::Set(qfl::ToObject(resizer), game::var::mTateMode, qfl::Bool(on));
    }

    RValue zone;
};

// The six layout numbers of a button layout file, by key.
std::map<std::string, double> SettingsPlayFileKeys(SettingsPlayGame& s, const std::string& name)
{
    std::map<std::string, double> keys;
    const std::string text = SettingsPlayRead(name);
    if (text == "<none>") return keys;
    const RValue parsed = s.game.Keep(gamefixture::Builtin("json_parse", {qfl::Text(text.c_str())}));
    for (const char* key : {"buttonYOffset", "buttonXOffset", "buttonArrowXOffset", "buttonJumpXOffset",
                            "buttonSize", "buttonSpace"})
        if (qfl::Truth(gamefixture::Builtin("variable_struct_exists", {parsed, qfl::Text(key)})))
            keys[key] = Real(gamefixture::Builtin("variable_struct_get", {parsed, qfl::Text(key)}));
    return keys;
}
} // namespace

// Which options the gameplay screen offers, and where its value options stand.
TEST(GameSettingsPlay, TheGameplayOptionsFollowTheUnlockedModesAndTheTutorial)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    const struct
    {
        double modes;
        bool played;
        std::vector<std::string> texts;
        double timeUp, bgFx, phantom, barrage, ad;
    } cases[] = {
        {1, false,
         {"camera@en", "score_display@en", "timeup_display@en: ON", "background_fx@en: ON", "ad_display@en: MANUAL",
          "back@en"},
         2, 3, -1, -1, 4},
        {5, false,
         {"camera@en", "score_display@en", "timeup_display@en: ON", "background_fx@en: ON", "barrage_fx@en: ON",
          "ad_display@en: MANUAL", "back@en"},
         2, 3, -1, 4, 5},
        {7, true,
         {"camera@en", "score_display@en", "timeup_display@en: ON", "background_fx@en: ON", "phantom_fx@en: ON",
          "barrage_fx@en: ON", "play_tutorial@en", "ad_display@en: MANUAL", "back@en"},
         2, 3, 4, 5, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modes);
        s.SetSave(game::var::unlockedModes, qfl::Real(c.modes));
        s.SetSave(game::var::playedTutorial, qfl::Bool(c.played));
        for (const qfl::MemberName* field :
             {&game::var::timeupDisplay, &game::var::backgroundFX, &game::var::phantomFX, &game::var::barrageFX})
            s.SetSave(*field, qfl::Bool(true));
        s.SetSave(game::var::adMode, qfl::Real(0));
        const RValue screen = s.Open(s.F().New(game::cls::GamePlaySettingsState));
        EXPECT_EQ(s.Texts(screen), c.texts);
        EXPECT_EQ(s.Num(screen, game::var::TIME_UP_IDX), c.timeUp);
        EXPECT_EQ(s.Num(screen, game::var::BG_FX_IDX), c.bgFx);
        EXPECT_EQ(s.Num(screen, game::var::PHANTOM_FX_IDX), c.phantom);
        EXPECT_EQ(s.Num(screen, game::var::BARRAGE_FX_IDX), c.barrage);
        EXPECT_EQ(s.Num(screen, game::var::AD_DISPLAY_IDX), c.ad);
    }
}

// A switch flips its field at once and its caption at the next update; the ad mode cycles; the
// file is written once, when the screen is left; "down" and "select" in one frame move, then select.
TEST(GameSettingsPlay, TheGameplaySwitchesChangeTheRecordAndStoreOnceOnExit)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.SetSave(game::var::unlockedModes, qfl::Real(1));
    s.SetSave(game::var::playedTutorial, qfl::Bool(false));
    s.SetSave(game::var::timeupDisplay, qfl::Bool(true));
    s.SetSave(game::var::adMode, qfl::Real(5));
    const RValue screen = s.Open(s.F().New(game::cls::GamePlaySettingsState));
    EXPECT_EQ(s.Text(screen, 4), "ad_display@en: AUTO");

    s.Highlight(2);
    s.Press({"select"});
    EXPECT_FALSE(qfl::Truth(qfl::Get(s.SaveRecord(), game::var::timeupDisplay)));
    EXPECT_EQ(s.Text(screen, 2), "timeup_display@en: ON") << "the caption follows at the next update";
    s.Press({});
    EXPECT_EQ(s.Text(screen, 2), "timeup_display@en: OFF");
    EXPECT_EQ(s.Heard(33), 1);

    // From the background option, "down" and "select" together choose the ad option.
    s.Press({"down"});
    s.Press({"down", "select"});
    EXPECT_EQ(s.SaveNum(game::var::adMode), 0) << "a stored 5 is brought back into range";
    s.Press({"down", "select"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "GameState"})) << "back was chosen";
    s.Frames(1);
    EXPECT_EQ(s.Saves(), 1);
    EXPECT_EQ(s.Heard(34), 1);
}

// The desktop camera option opens the desktop camera screen with no arguments; the touch one hands on
// the three touch buttons.
TEST(GameSettingsPlay, TheCameraOptionOpensTheScreenOfTheBuild)
{
    for (const bool desktop : {false, true})
    {
        SCOPED_TRACE(desktop);
        std::unique_ptr<settingsrig::DesktopBuild> build;
        if (desktop) build = std::make_unique<settingsrig::DesktopBuild>();
        SettingsPlayGame s;
        ASSERT_TRUE(s.Ready());
        if (!desktop) s.MakeTouchObjects();
        const RValue screen = desktop ? s.Open(s.F().New(game::cls::GamePlaySettingsState))
                                      : s.Open(s.F().New(game::cls::GamePlaySettingsState, s.left, s.right, s.jump,
                                                         s.zone));
        s.Press({"select"});
        const RValue top = s.Top();
        EXPECT_EQ(s.Stack().back(), desktop ? "DesktopCameraSettingsState" : "CameraSettingsState");
        if (!desktop)
        {
            EXPECT_EQ(qfl::ToObject(qfl::Get(top, game::var::mJumpButton)), qfl::ToObject(s.jump));
        }
        EXPECT_EQ(s.Heard(33), 1);
        // Nothing of the gameplay screen is drawn while the camera screen covers it.
        qfl::Set(qfl::ToObject(qfl::Get(screen, game::var::mOptions)), game::var::Draw,
                 gamefixture::BuiltinId("test_settings_play_tag"));
        s.game.Frames(2);
        EXPECT_EQ(SettingsPlayTagLookups(), 0);
        s.Press({"quit"});
        EXPECT_EQ(s.Stack().back(), "GamePlaySettingsState");
        s.game.Frames(1);
        EXPECT_GT(SettingsPlayTagLookups(), 0) << "drawn again once on top";
    }
}

// The tutorial from [menu, hub, gameplay]: 29 then 3, the transition, then the tutorial alone under
// the opening transition, and the gameplay screen stored once on its way out.
TEST(GameSettingsPlay, TheTutorialReplaceTheMenusAfterTheTransition)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.SetSave(game::var::unlockedModes, qfl::Real(1));
    s.SetSave(game::var::playedTutorial, qfl::Bool(true));
    s.Open(s.F().New(game::cls::GamePlaySettingsState));
    s.Highlight(4);
    s.Press({"select"});
    EXPECT_EQ(s.Stack().back(), "TransitOutState");
    s.game.Frames(1);
    const std::vector<int> events = s.Bus();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], 29);
    EXPECT_EQ(events.back(), 3);
    // The band closes over 0.35 s: the tutorial replaces the menus in the frame after it has.
    int frames = 1;
    while (s.Stack().front() != "Tutorial1State" && frames < 40)
    {
        s.game.Frames(1);
        ++frames;
    }
    EXPECT_GE(frames * settingsrig::kTick, 0.35);
    EXPECT_LE(frames * settingsrig::kTick, 0.35 + 2 * settingsrig::kTick);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"Tutorial1State", "TransitInState"}));
    s.game.Frames(1);
    EXPECT_EQ(s.Saves(), 1);
}

// A resize reads the horizontal place again and keeps the vertical offset.
TEST(GameSettingsPlay, AResizeMovesTheGameplayListAcrossOnly)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    const RValue screen = s.Open(s.F().New(game::cls::GamePlaySettingsState));
    const RValue options = qfl::Get(screen, game::var::mOptions);
    const RValue values = qfl::Get(qfl::Global(game::glob::uiLayoutConfigManager), game::var::mValues);
    const double y = Real(s.F().Call(game::fn::array_get, qfl::Get(options, game::var::offset), qfl::Real(1)));
    gamefixture::Builtin("ds_map_replace", {values, qfl::Text("MenuStateContainerX"), qfl::Real(33)});
    gamefixture::Builtin("ds_map_replace", {values, qfl::Text("MenuStateContainerHAnchor"), qfl::Real(2)});
    gamefixture::Builtin("ds_map_replace", {values, qfl::Text("GamePlaySettingsStateOffsetY"), qfl::Real(99)});
    s.F().CallMember(screen, game::var::OnResize);
    EXPECT_EQ(Real(s.F().Call(game::fn::array_get, qfl::Get(options, game::var::offset), qfl::Real(0))), 33);
    EXPECT_EQ(Real(s.F().Call(game::fn::array_get, qfl::Get(options, game::var::offset), qfl::Real(1))), y);
    EXPECT_EQ(s.Num(options, game::var::hAnchor), 2);
}

// The score display screen: its preview's background, the toggle and its caption in the same
// frame, the reset to the exact defaults, no store at all, and the preview released on exit.
TEST(GameSettingsPlay, TheScoreDisplayScreenTogglesResetsAndNeverStores)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.SetSave(game::var::gameBackgroundIndex, qfl::Real(0));
    RValue screen = s.Open(s.F().New(game::cls::ScoreDisplayState));
    EXPECT_EQ(s.Num(qfl::Get(screen, game::var::mBGPreview), game::var::mBackgroundIndex), 0);
    s.Press({"quit"});

    s.SetSave(game::var::gameBackgroundIndex, qfl::Real(-1));
    s.SetSave(game::var::scoreDisplay, qfl::Bool(true));
    screen = s.Open(s.F().New(game::cls::ScoreDisplayState));
    const RValue preview = s.game.Keep(qfl::Get(screen, game::var::mBGPreview));
    const double chosen = s.Num(preview, game::var::mBackgroundIndex);
    EXPECT_GE(chosen, 0) << "a concrete background was chosen";
    const RValue beat = s.game.Keep(gamefixture::Builtin("json_parse", {qfl::Text("{\"beat\":1}")}));
    const RValue halfBeat = s.game.Keep(gamefixture::Builtin("json_parse", {qfl::Text("{\"halfBeat\":1,\"beat\":2}")}));
    s.F().Call(game::qfl_Script_trigger_event, qfl::Real(55), beat);
    s.F().Call(game::qfl_Script_trigger_event, qfl::Real(56), halfBeat);
    s.game.Frames(2);
    EXPECT_EQ(s.Num(preview, game::var::mBackgroundIndex), chosen) << "it stays through beats";

    s.Press({"select"});
    EXPECT_EQ(s.Text(screen, 0), "visibility@en: OFF") << "in the same frame";
    EXPECT_FALSE(qfl::Truth(qfl::Get(preview, game::var::mShowScore)));
    s.Press({"select"});
    EXPECT_EQ(s.Text(screen, 0), "visibility@en: ON");
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.SaveRecord(), game::var::scoreDisplay)));
    s.game.Frames(1);
    EXPECT_EQ(s.Heard(33), 2);

    s.SetSave(game::var::scoreDisplay, qfl::Bool(false));
    s.SetSave(game::var::scoreDisplayOffsetX, qfl::Real(12.5));
    s.SetSave(game::var::scoreDisplayOffsetY, qfl::Real(-7));
    s.SetSave(game::var::scoreDisplaySize, qfl::Real(1.4));
    s.Highlight(2);
    s.Press({"select"});
    EXPECT_EQ(s.SaveNum(game::var::scoreDisplayOffsetX), 0.0);
    EXPECT_EQ(s.SaveNum(game::var::scoreDisplayOffsetY), 0.0);
    EXPECT_EQ(s.SaveNum(game::var::scoreDisplaySize), 1.0);
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.SaveRecord(), game::var::scoreDisplay)));
    EXPECT_EQ(s.Text(screen, 0), "visibility@en: ON");

    s.Press({"down", "select"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "GameState"}));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(screen, game::var::mBGPreview)));
    s.Frames(1);
    EXPECT_EQ(s.Saves(), 0);
}

// The score display screen draws only on top, the blend mode first and then the list; its exit
// frees the preview's surfaces.
TEST(GameSettingsPlay, TheScoreDisplayScreenDrawsOnTopAndFreesItsPreview)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.MakeTouchObjects();
    s.Open(s.game.State("T"));
    s.game.Frames(2);
    const int32_t live = GR_Surface_Count();
    const RValue screen = s.Open(s.F().New(game::cls::ScoreDisplayState, s.left, s.right, s.jump, s.zone));
    qfl::Set(qfl::ToObject(qfl::Get(screen, game::var::mOptions)), game::var::Draw,
             gamefixture::BuiltinId("test_settings_play_tag"));
    {
        BuiltinRecorder recorder({"gpu_set_blendmode_ext_sepalpha"});
        SettingsPlayRecorder() = &recorder;
        SettingsPlayBlendsSeen().clear();
        s.game.Frames(1);
        SettingsPlayRecorder() = nullptr;
        ASSERT_EQ(SettingsPlayBlendsSeen().size(), 1u);
        const std::vector<BuiltinRecorder::Call> blends = recorder.CallsOf("gpu_set_blendmode_ext_sepalpha");
        ASSERT_GE(blends.size(), SettingsPlayBlendsSeen()[0]);
        ASSERT_GT(SettingsPlayBlendsSeen()[0], 0u) << "the mode is set before the list draws";
        const BuiltinRecorder::Call& last = blends[SettingsPlayBlendsSeen()[0] - 1];
        EXPECT_EQ((std::vector<double>{last.Real(0), last.Real(1), last.Real(2), last.Real(3)}),
                  (std::vector<double>{5, 6, 5, 11}));
    }
    EXPECT_GT(GR_Surface_Count(), live) << "the preview drew into its surfaces";
    // The list and the jump button count their draws.
    qfl::Set(qfl::ToObject(s.jump), game::var::Draw, gamefixture::BuiltinId("test_settings_play_tag"));
    SettingsPlayTagLookups() = 0;
    s.game.Frames(1);
    EXPECT_EQ(SettingsPlayTagLookups(), 2) << "the list and the jump button, on top";
    s.Push(s.game.State("T"));
    SettingsPlayTagLookups() = 0;
    s.game.Frames(2);
    EXPECT_EQ(SettingsPlayTagLookups(), 0) << "nothing is drawn while covered";
    s.F().CallMember(s.Manager(), game::var::PopState);
    s.Press({"quit"});
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "GameState"}));
    EXPECT_EQ(GR_Surface_Count(), live);
}

// The preview gets every bus message the screen gets; on desktop builds the position screen is
// the desktop one with the preview alone; the blend mode comes before the list.
TEST(GameSettingsPlay, TheScoreDisplayScreenLendsItsPreview)
{
    settingsrig::DesktopBuild desktop;
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    const RValue screen = s.Open(s.F().New(game::cls::ScoreDisplayState));
    const RValue preview = s.game.Keep(qfl::Get(screen, game::var::mBGPreview));
    qfl::Set(qfl::ToObject(preview), game::var::OnEvent, gamefixture::BuiltinId("test_settings_play_tag"));
    s.Post(91);
    s.game.Frames(1);
    EXPECT_EQ(SettingsPlayTagLookups(), 1);
    s.Highlight(1);
    s.Press({"select"});
    EXPECT_EQ(s.Stack().back(), "DesktopScoreDisplayConfigState");
    EXPECT_EQ(qfl::ToObject(qfl::Get(s.Top(), game::var::mBgDisplay)), qfl::ToObject(preview));
}

// The control modes mirror the layout and the captions follow in the same frame; without haptics
// the tag is never looked up; "reset" writes both files with the defaults; nothing is stored.
TEST(GameSettingsPlay, TheControlsScreenSwitchesModesAndResetsTheLayoutFiles)
{
    for (const char* level : {"0", "2"})
    {
        SCOPED_TRACE(level);
        LocalServices_SetOverride("TapticSupportLevel", level);
        SettingsPlayGame s;
        ASSERT_TRUE(s.Ready());
        s.SetSave(game::var::controls, qfl::Real(0));
        s.MakeTouchObjects();
        const RValue screen = s.Open(s.F().New(game::cls::ButtonModeState, s.left, s.right, s.jump, s.zone));
        const bool haptics = std::string(level) == "2";
        qfl::Set(qfl::ToObject(qfl::Get(screen, game::var::mOptions)), game::var::GetOptionByTag,
                 gamefixture::BuiltinId("test_settings_play_tag"));
        EXPECT_EQ(s.Texts(screen).size(), haptics ? 5u : 4u);
        const double anchors[][2] = {{0, 2}, {2, 0}, {0, 2}};
        for (int step = 0; step < 3; ++step)
        {
            SCOPED_TRACE(step);
            if (step > 0) s.Press({"select"});
            EXPECT_EQ(s.Num(s.left, game::var::hAnchor), anchors[step][0]);
            EXPECT_EQ(s.Num(s.jump, game::var::hAnchor), anchors[step][1]);
            EXPECT_EQ(s.Text(screen, 0), step == 1 ? "mode@en: B" : "mode@en: A");
        }
        EXPECT_EQ(SettingsPlayTagLookups() > 0, haptics);

        // Nothing of the screen is drawn while the layout editor is open, and all of it after.
        qfl::Set(qfl::ToObject(qfl::Get(screen, game::var::mOptions)), game::var::Draw,
                 gamefixture::BuiltinId("test_settings_play_tag"));
        s.Highlight(1);
        s.Press({"select"});
        EXPECT_EQ(s.Stack().back(), "ButtonConfigState");
        SettingsPlayTagLookups() = 0;
        s.game.Frames(2);
        EXPECT_EQ(SettingsPlayTagLookups(), 0);
        s.Press({"quit"});
        s.game.Frames(1);
        EXPECT_GT(SettingsPlayTagLookups(), 0);

        // The stored layout differs from the defaults; the reset writes the defaults anyway.
        qfl::Set(qfl::ToObject(s.Config()), game::var::buttonSize, qfl::Real(1.25));
        s.Highlight(1);
        s.Press({"select"});
        for (const char* file : {"btn_portrait_config.json", "btn_landscape_config.json"})
        {
            SCOPED_TRACE(file);
            const std::map<std::string, double> keys = SettingsPlayFileKeys(s, file);
            EXPECT_EQ(keys, (std::map<std::string, double>{{"buttonArrowXOffset", 0},
                                                           {"buttonJumpXOffset", 0},
                                                           {"buttonSize", 1},
                                                           {"buttonSpace", 0},
                                                           {"buttonXOffset", -1},
                                                           {"buttonYOffset", 0}}));
        }
        s.Press({"quit"});
        s.Frames(1);
        EXPECT_EQ(s.Saves(), 0);
    }
}

// After a mode change with the finger still down no touch button reacts; the first frame with
// nothing held clears the latch, and touches work again from the frame after.
TEST(GameSettingsPlay, TheFingerThatChangedTheModePressesNothing)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.SetSave(game::var::controls, qfl::Real(0));
    s.MakeTouchObjects();
    const RValue screen = s.Open(s.F().New(game::cls::ButtonModeState, s.left, s.right, s.jump, s.zone));
    // The jump button's finger is "select" and holds "any".
    widgettouch::Finger(s.game, host::HostInputType::FingerDown, s.jump, 1);
    s.Hold({"any"});
    s.Frame({"select"});
    ASSERT_EQ(s.SaveNum(game::var::controls), 1) << "the jump button chose the mode";
    for (int frame = 0; frame < 3; ++frame)
    {
        s.game.Frames(1);
        for (const RValue& button : {s.left, s.right, s.jump})
        {
            EXPECT_FALSE(qfl::Truth(qfl::Get(button, game::var::isDown)));
            EXPECT_FALSE(qfl::Truth(qfl::Get(button, game::var::isPressed)));
        }
        EXPECT_EQ(s.SaveNum(game::var::controls), 1);
    }
    widgettouch::Finger(s.game, host::HostInputType::FingerUp, s.jump, 1);
    s.ReleaseAll();
    s.game.Frames(1);
    EXPECT_FALSE(qfl::Truth(qfl::Get(screen, game::var::mIgnoreInput)));
    widgettouch::Finger(s.game, host::HostInputType::FingerDown, s.right, 2);
    s.game.Frames(1);
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.right, game::var::isDown)));
}

// The editor's ranges follow tate mode; a stored size outside them opens at the nearer end and is
// written back; overlapping blocks "select" but not "quit"; the arrows are grey only while open.
TEST(GameSettingsPlay, TheLayoutEditorKeepsItsRangesAndRefusesAnOverlap)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.SetTate(true);
    s.MakeTouchObjects();
    qfl::Set(qfl::ToObject(s.Config()), game::var::buttonSize, qfl::Real(0.8));
    RValue editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
    auto range = [&](const qfl::MemberName& member, int i)
    { return Real(s.F().Call(game::fn::array_get, qfl::Get(editor, member), qfl::Real(i))); };
    EXPECT_EQ(range(game::var::BTN_SIZE_RANGE, 0), 1);
    EXPECT_EQ(range(game::var::BTN_SIZE_RANGE, 1), 2);
    EXPECT_EQ(range(game::var::BTN_OFFSETY_RANGE, 1), 80);
    EXPECT_EQ(s.Num(qfl::Get(editor, game::var::mBtnSizeSlider), game::var::mProgress), 0);
    EXPECT_EQ(s.Num(s.left, game::var::tint), 8421504);
    s.game.Frames(1);
    EXPECT_EQ(s.Num(s.Config(), game::var::buttonSize), 1);
    s.Press({"quit"});
    EXPECT_EQ(SettingsPlayFileKeys(s, "btn_landscape_config.json").at("buttonSize"), 1);
    EXPECT_EQ(s.Num(s.left, game::var::tint), 16777215);
    s.SetTate(false);

    // The jump button moved over the zone: "select" posts 34 and the editor stays; "quit" leaves.
    auto margin = [&](const RValue& widget)
    { return Real(s.F().Call(game::fn::array_get, qfl::Get(widget, game::var::hitboxMargin), qfl::Real(3))); };
    for (const RValue& widget : {s.zone, s.jump})
        s.F().Call(game::fn::array_set, qfl::Get(widget, game::var::hitboxMargin), qfl::Real(3), qfl::Real(-5));
    editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
    EXPECT_EQ(margin(s.zone), 0);
    EXPECT_EQ(margin(s.jump), 0);
    EXPECT_EQ(range(game::var::BTN_SIZE_RANGE, 0), 0.6);
    const RValue sizeSlider = qfl::Get(editor, game::var::mBtnSizeSlider);
    qfl::Set(qfl::ToObject(sizeSlider), game::var::mProgress, qfl::Real(1));
    const RValue jumpSlider = qfl::Get(editor, game::var::mBtnJumpXSlider);
    qfl::Set(qfl::ToObject(jumpSlider), game::var::mProgress, qfl::Real(1));
    s.game.Frames(1);
    ASSERT_TRUE(qfl::Truth(s.F().CallMember(editor, game::var::AreButtonsOverlapping)));
    s.Press({"select"});
    s.game.Frames(1);
    EXPECT_EQ(s.Stack().back(), "ButtonConfigState");
    EXPECT_EQ(s.Bus(), (std::vector<int>{34}));
    s.Press({"quit"});
    EXPECT_EQ(s.Stack().back(), "GameState");
    // The margins are those of play again: setting them for play once more changes nothing.
    const double zoneMargin = margin(s.zone), jumpMargin = margin(s.jump);
    s.F().Call(game::qfl_Script_adjust_button_margin, s.zone, s.jump);
    EXPECT_EQ(margin(s.zone), zoneMargin);
    EXPECT_EQ(margin(s.jump), jumpMargin);
}

// Values nobody touched are written back exactly as they were in both screen modes, even where the
// knob's position maps back to a neighbour of the value (0 over [-20, 22] came back as -3.55e-15);
// a knob that moved still sets its value from the position.
TEST(GameSettingsPlay, TheLayoutEditorWritesUntouchedValuesBackExactly)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.MakeTouchObjects();
    const struct
    {
        bool tate;
        const char* file;
        double y, arrowX, jumpX, size, space;
    } cases[] = {{false, "btn_portrait_config.json", 0, 0, 7, 1.1, 3},
                 {false, "btn_portrait_config.json", 1.7, -13, 0.1, 0.7, 9.9},
                 {true, "btn_landscape_config.json", 33, 0, -7, 1.3, 0.7}};
    const std::pair<const qfl::MemberName*, const char*> fields[] = {
        {&game::var::buttonYOffset, "buttonYOffset"},
        {&game::var::buttonArrowXOffset, "buttonArrowXOffset"},
        {&game::var::buttonJumpXOffset, "buttonJumpXOffset"},
        {&game::var::buttonSize, "buttonSize"},
        {&game::var::buttonSpace, "buttonSpace"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file + std::to_string(c.y));
        s.SetTate(c.tate);
        const double values[] = {c.y, c.arrowX, c.jumpX, c.size, c.space};
        for (int i = 0; i < 5; ++i)
            qfl::Set(qfl::ToObject(s.Config()), *fields[i].first, qfl::Real(values[i]));
        s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
        s.game.Frames(3);
        s.Press({"quit"});
        ASSERT_EQ(s.Stack().back(), "GameState");
        const std::map<std::string, double> saved = SettingsPlayFileKeys(s, c.file);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(s.Num(s.Config(), *fields[i].first), values[i]) << fields[i].second;
            ASSERT_EQ(saved.count(fields[i].second), 1u) << fields[i].second;
            EXPECT_EQ(saved.at(fields[i].second), values[i]) << fields[i].second;
        }
    }
    s.SetTate(false);
    // The space knob moved to its far end: its value is the range's top, the others stay.
    const RValue editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
    s.game.Frames(1);
    qfl::Set(qfl::ToObject(qfl::Get(editor, game::var::mBtnSpaceSlider)), game::var::mProgress, qfl::Real(1));
    s.game.Frames(1);
    s.Press({"quit"});
    EXPECT_EQ(s.Num(s.Config(), game::var::buttonSpace), 10);
    EXPECT_EQ(s.Num(s.Config(), game::var::buttonYOffset), 1.7);
}

// The frame that closes the editor with "select" while the Y slider moves: the layout in memory is
// the one both files hold.
TEST(GameSettingsPlay, TheLayoutEditorClosesWithTheLayoutItWrote)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.MakeTouchObjects();
    const RValue editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
    s.game.Frames(1);
    const double before = s.Num(s.Config(), game::var::buttonYOffset);
    // The knob is grabbed, then dragged in the frame in which the jump button closes the editor.
    const RValue slider = qfl::Get(editor, game::var::mBtnYSlider);
    const RValue knob = qfl::Get(slider, game::var::mKnobPos);
    const double kx = Real(s.F().Call(game::fn::array_get, knob, qfl::Real(0)));
    const double ky = Real(s.F().Call(game::fn::array_get, knob, qfl::Real(1)));
    const auto [wx, wy] = widgettouch::WindowPoint(kx, ky);
    s.game.Touch(host::HostInputType::FingerDown, wx, wy, 3);
    s.game.Frames(1);
    ASSERT_TRUE(qfl::Truth(s.F().CallMember(slider, game::var::IsSliding)));
    const auto [mx, my] = widgettouch::WindowPoint(kx + 30, ky);
    s.game.Touch(host::HostInputType::FingerMove, mx, my, 3);
    s.Press({"select"});
    EXPECT_EQ(s.Stack().back(), "GameState");
    EXPECT_GT(s.Num(slider, game::var::mProgress), 0.2) << "the knob moved in the closing frame";
    EXPECT_EQ(s.Num(s.Config(), game::var::buttonYOffset), before);
    // The tate layout in use is the landscape file's.
    EXPECT_EQ(SettingsPlayFileKeys(s, "btn_landscape_config.json").at("buttonYOffset"), before);
    EXPECT_EQ(SettingsPlayFileKeys(s, "btn_portrait_config.json").size(), 6u) << "both files are rewritten";
    s.game.Touch(host::HostInputType::FingerUp, mx, my, 3);
}

// The editor's rectangles over a black backdrop at the pulse's alpha 0.35: the zone reads a dark red
// while the jump button overlaps it and a dark grey while it does not.
TEST(GameSettingsPlay, TheLayoutEditorMarksAnOverlapInRed)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.MakeTouchObjects();
    gamefixture::Hooks()["M:OnDraw"] = [](QFLObject*)
    {
        gamefixture::Builtin("draw_sprite_ext",
                             {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000), qfl::Real(-1000),
                              qfl::Real(4000), qfl::Real(4000), qfl::Real(0), qfl::Real(0), qfl::Real(1)});
    };
    const struct
    {
        const char* tag;
        bool overlapping;
        int r, g, b;
    } cases[] = {{"layout-editor-clear", false, 79, 79, 79}, {"layout-editor-overlap", true, 79, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const RValue editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
        qfl::Set(qfl::ToObject(qfl::Get(editor, game::var::mBtnSizeSlider)), game::var::mProgress, qfl::Real(0));
        qfl::Set(qfl::ToObject(qfl::Get(editor, game::var::mBtnJumpXSlider)), game::var::mProgress,
                 qfl::Real(c.overlapping ? 1 : 0));
        s.game.Frames(2);
        ASSERT_EQ(qfl::Truth(s.F().CallMember(editor, game::var::AreButtonsOverlapping)), c.overlapping);
        // mElapsed reaches pi / 10 in the captured frame's update: cos(pi / 2) = 0.
        qfl::Set(qfl::ToObject(editor), game::var::mElapsed,
                 qfl::Real(std::numbers::pi / 10 - Real(qfl::Global(game::glob::dt2))));
        host::FrameCapture capture;
        EAGLView_Get()->AddSink(&capture);
        s.game.Frames(1);
        EAGLView_Get()->RemoveSink(&capture);
        const host::FrameImage frame = capture.Last();
        ASSERT_GT(frame.width, 0);
        GLTest_WritePng(frame, c.tag);
        const RValue min = s.F().CallMember(s.zone, game::var::GetMinPt);
        const RValue max = s.F().CallMember(s.zone, game::var::GetMaxPt);
        auto at = [&](const RValue& pair, int i) { return Real(s.F().Call(game::fn::array_get, pair, qfl::Real(i))); };
        // 50 units above the zone's centre, near its left edge: the gap slider's knob lies over the
        // centre's column in this layout.
        const double vx = at(min, 0) + 10, vy = (at(min, 1) + at(max, 1)) / 2 - 50;
        const auto [wx, wy] = widgettouch::WindowPoint(vx, vy);
        const double scale = static_cast<double>(frame.width) / content::kWindowWidth;
        const int32_t px = static_cast<int32_t>(wx * scale), py = static_cast<int32_t>(wy * scale);
        ASSERT_TRUE(px >= 0 && py >= 0 && px < frame.width && py < frame.height);
        const uint8_t* p = &frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4];
        EXPECT_NEAR(p[0], c.r, 2);
        EXPECT_NEAR(p[1], c.g, 2);
        EXPECT_NEAR(p[2], c.b, 2);
        s.Press({"quit"});
    }
}

// A finger on the size or the gap knob keeps "select" from closing the editor; one on the height or
// an offset knob does not.
TEST(GameSettingsPlay, OnlyASizeOrGapDragHoldsTheEditorOpen)
{
    SettingsPlayGame s;
    ASSERT_TRUE(s.Ready());
    s.MakeTouchObjects();
    const struct
    {
        const qfl::MemberName* slider;
        bool closes;
    } cases[] = {{&game::var::mBtnSizeSlider, false},  {&game::var::mBtnSpaceSlider, false},
                 {&game::var::mBtnYSlider, true},      {&game::var::mBtnArrowXSlider, true},
                 {&game::var::mBtnJumpXSlider, true}};
    int64_t finger = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slider->name);
        const RValue editor = s.Open(s.F().New(game::cls::ButtonConfigState, s.left, s.right, s.jump, s.zone));
        s.game.Frames(1);
        const RValue knob = qfl::Get(qfl::Get(editor, *c.slider), game::var::mKnobPos);
        const auto [wx, wy] = widgettouch::WindowPoint(Real(s.F().Call(game::fn::array_get, knob, qfl::Real(0))),
                                                       Real(s.F().Call(game::fn::array_get, knob, qfl::Real(1))));
        ++finger;
        s.game.Touch(host::HostInputType::FingerDown, wx, wy, finger);
        s.Press({"select"});
        EXPECT_EQ(s.Stack().back(), c.closes ? "GameState" : "ButtonConfigState");
        s.game.Touch(host::HostInputType::FingerUp, wx, wy, finger);
        s.game.Frames(1);
        if (!c.closes) s.Press({"quit"});
        EXPECT_EQ(s.Stack().back(), "GameState");
    }
}
