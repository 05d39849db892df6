// The touch and desktop settings hubs in the running game, opened over the real main menu in its
// room: the entry slide, the tap that makes the buttons blink, the layout switch and the rebuilt
// hub, the background cycle (with damaged stored indices), cloud saving signed in and out, the
// language round, the feedback form's address, every way out, and the desktop hub's captions,
// drawing and hand-on of the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeControllerSource.h"
#include "GLTest.h"
#include "Graphics/Graphics_Window.h"
#include "SettingsRig.h"
#include "App/EAGLView.h"
#include "host/Frame.h"
#include "App/OS_Device.h"
#include "scripts/SettingsFrame.h"

namespace
{
using gamefixture::Log;
using host::HostInputType;
using settingsrig::SettingsRig;

std::vector<std::string>& HubOpened()
{
    static std::vector<std::string> urls;
    return urls;
}

bool& HubSignedIn()
{
    static bool signedIn = false;
    return signedIn;
}
void HubSignedInCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(HubSignedIn());
}

// The rig over the main menu in its room, a controller source the test attaches pads through,
// the game service's sign-in answered by HubSignedIn() and url_open recorded.
struct HubRig
{
    FakeControllerSource pads;
    SettingsRig r;
    QFLObject* menu = nullptr;
    RValue hub;

    HubRig()
    {
        HubOpened().clear();
        HubSignedIn() = false;
        OS_SetOpenURLAllowed(false);
        OS_SetOpenURLObserver([](const char* url) { HubOpened().emplace_back(url); });
        if (!r.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_hub_signed_in", &id))
            Code_Function_Add("test_hub_signed_in", HubSignedInCheck, 0);
        QFLObject* board = qfl::ToObject(qfl::Global(game::glob::leaderboard));
        if (board != nullptr)
            qfl::Set(board, game::var::IsUserAutheticated, gamefixture::BuiltinId("test_hub_signed_in"));
    }
    ~HubRig() { OS_SetOpenURLObserver(nullptr); }

    qfl::Frame& F() { return r.F(); }

    // A new main menu in place of the top state, its room entered.
    void EnterMenu()
    {
        const RValue m = r.game.Keep(F().New(game::cls::MenuState));
        F().CallMember(r.Manager(), game::var::ChangeState, m);
        r.Frames(2);
        menu = qfl::ToObject(m);
    }
    // The menu's settings entry: mPaused set, the hub pushed with the menu's four touch members (or,
    // on a desktop build, with 0 and the mascot); the log cleared.
    RValue Open()
    {
        EnterMenu();
        qfl::Set(menu, game::var::mPaused, qfl::Bool(true));
        hub = qfl::Truth(F().Call(game::qfl_Script_is_targeting_desktop))
                  ? F().New(game::cls::DesktopSettingsState, qfl::Real(0),
                            qfl::Get(menu, game::var::mMenuRevozor))
                  : F().New(game::cls::SettingsState, qfl::Get(menu, game::var::mLeftButton),
                            qfl::Get(menu, game::var::mRightButton), qfl::Get(menu, game::var::mJumpButton),
                            qfl::Get(menu, game::var::mMovementZone));
        r.Push(hub);
        Log().clear();
        return hub;
    }

    RValue List() const { return qfl::Get(hub, game::var::mOptions); }
    double Index() const { return SettingsRig::Num(List(), game::var::mIndex); }
    std::string Caption(const char* tag)
    {
        return TextOf(
            qfl::Get(F().CallMember(List(), game::var::GetOptionByTag, qfl::Text(tag)), game::var::mText));
    }
    std::string Text(const char* key) { return TextOf(F().Call(game::qfl_Script_get_text, qfl::Text(key))); }
    std::string Stack()
    {
        std::string text;
        for (const std::string& name : r.Stack())
            text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    }
    // Chooses the option with the tag: the highlight set there, then "select" pressed.
    void Choose(const char* tag, std::initializer_list<const char*> alsoPressed = {})
    {
        const RValue options = qfl::Get(List(), game::var::elements);
        const int n = gamefixture::Number(F().Call(game::fn::ds_list_size, options));
        for (int i = 0; i < n; ++i)
            if (TextOf(qfl::Get(F().Call(game::fn::ds_list_find_value, options, qfl::Real(i)),
                                game::var::mTag)) == tag)
                F().CallMember(List(), game::var::SetOption, qfl::Real(i));
        settingsrig::PressedNames().clear();
        settingsrig::PressedNames().insert("select");
        for (const char* name : alsoPressed)
            settingsrig::PressedNames().insert(name);
        r.Frames(1);
        settingsrig::PressedNames().clear();
    }
    int32_t BackgroundSprite()
    {
        const RValue layer = F().Call(game::fn::layer_get_id, qfl::Text("Background"));
        return gamefixture::Number(gamefixture::Builtin(
            "layer_background_get_sprite", {F().Call(game::fn::layer_background_get_id, layer)}));
    }
    static int32_t Tile(int i)
    {
        const RValue record =
            gamefixture::Builtin("array_get", {qfl::Global(game::glob::backgrounds), qfl::Real(0)});
        return gamefixture::Number(qfl::At(qfl::Get(record, game::var::checkeredSprites), i));
    }
};

bool HubEndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool HubVisible(const RValue& button)
{
    return qfl::Truth(qfl::Get(button, game::var::visible));
}

// Whether the hub's OnDraw draws its list: the list's Draw is replaced by a logging one.
bool HubListDrawn(HubRig& h, const RValue& hub)
{
    QFLObject* list = qfl::ToObject(qfl::Get(hub, game::var::mOptions));
    qfl::Set(list, game::var::mName, qfl::Text("List"));
    qfl::Set(list, game::var::Draw, gamefixture::BuiltinId("test_state_OnDraw"));
    Log().clear();
    h.F().CallMember(hub, game::var::OnDraw);
    return std::count_if(Log().begin(), Log().end(),
                         [](const std::string& line) { return HubEndsWith(line, ":OnDraw"); }) == 1;
}

} // namespace

// Opened from the menu the hub highlights "audio" and its list rises past -100 and settles there
// after 0.2 s; a tap inside the list's box chooses nothing and makes the buttons blink for 1 s.
TEST(GameSettingsHub, TheTouchHubSlidesInAndATapMakesTheButtonsBlink)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    const RValue hub = h.Open();
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState]");
    EXPECT_TRUE(qfl::Truth(qfl::Get(h.menu, game::var::mPaused)));
    double lowest = 0;
    for (int i = 0; i < 7; ++i) // 7/32 s
    {
        h.r.Frame();
        lowest = std::min(lowest, SettingsRig::Num(hub, game::var::mStartY));
    }
    EXPECT_LT(lowest, -100);
    EXPECT_EQ(SettingsRig::Num(hub, game::var::mStartY), -100);
    EXPECT_EQ(h.Index(), 0);
    EXPECT_EQ(h.Caption("audio"), h.Text("audio"));

    Log().clear();
    h.r.Finger(HostInputType::FingerDown, 90, 80);
    h.r.Frame();
    h.r.Finger(HostInputType::FingerUp, 90, 80);
    int hidden = 0;
    for (int i = 0; i < 40; ++i) // 1.25 s
    {
        h.r.Frame();
        hidden += HubVisible(qfl::Get(hub, game::var::mLeftButton)) ? 0 : 1;
    }
    EXPECT_EQ(SettingsRig::Heard(31), 1);
    EXPECT_EQ(SettingsRig::Heard(33), 0);
    EXPECT_GT(hidden, 0);
    for (const qfl::MemberName* b :
         {&game::var::mLeftButton, &game::var::mRightButton, &game::var::mJumpButton})
        EXPECT_TRUE(HubVisible(qfl::Get(hub, *b)));
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState]");
}

// The layout switch, with and without a controller: the field it flips, tate mode, the rebuilt
// menu and hub under the black screen, one store, and the rebuilt hub's first update ignoring the
// buttons while "quit" still works.
TEST(GameSettingsHub, TheLayoutSwitchRebuildsTheMenuAndTheHubBehindABlackScreen)
{
    struct Case
    {
        bool controller;
        double start;
        bool quitWhileIgnoring;
    };
    for (const Case& c :
         {Case{false, 0, false}, Case{false, 1, true}, Case{true, 0, false}, Case{true, 1, true}})
    {
        SCOPED_TRACE(std::string(c.controller ? "controller" : "touch") + " from " + std::to_string(c.start));
        HubRig h;
        ASSERT_TRUE(h.r.Ready());
        const qfl::MemberName& field =
            c.controller ? game::var::backboneControllerScreenDisplay : game::var::display;
        const qfl::MemberName& other =
            c.controller ? game::var::display : game::var::backboneControllerScreenDisplay;
        SettingsRig::SetSave(field, qfl::Real(c.start));
        SettingsRig::SetSave(other, qfl::Real(0));
        if (c.controller) h.pads.Connect(3, "MFi");
        h.r.Frames(2);
        h.Open();
        h.r.Frame();
        // Chosen outside a frame, so that the screen resizer's next step has not laid the view out yet.
        h.F().CallMember(h.List(), game::var::SetOption, qfl::Real(3));
        h.F().CallMember(h.List(), game::var::SelectCurrentOption);
        EXPECT_EQ(SettingsRig::SaveNumber(field), 1 - c.start);
        EXPECT_EQ(SettingsRig::SaveNumber(other), 0);
        EXPECT_EQ(qfl::Truth(h.F().Call(game::qfl_Script_is_tate_mode)), c.start == 0);
        EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,BlackScreenState]");
        const RValue states = qfl::Get(h.r.Manager(), game::var::mStates);
        const RValue menu = h.F().Call(game::fn::ds_list_find_value, states, qfl::Real(0));
        const RValue rebuilt = h.F().Call(game::fn::ds_list_find_value, states, qfl::Real(1));
        EXPECT_NE(qfl::ToObject(menu), h.menu);
        EXPECT_TRUE(qfl::Truth(qfl::Get(menu, game::var::mPaused)));
        EXPECT_EQ(SettingsRig::Num(rebuilt, game::var::mInitialOption), 3);
        EXPECT_TRUE(qfl::Truth(qfl::Get(rebuilt, game::var::mIgnoreInput)));
        for (qfl::With with(h.F(), game::obj::o_ScreenResizer.Ref()); with.Next();)
            EXPECT_EQ(SettingsRig::Num(qfl::Object(h.F().Self()), game::var::mAspect), 0);
        EXPECT_EQ(SettingsRig::Num(h.r.SaveFile(), field), 1 - c.start);
        h.r.Frame();

        for (int i = 0; i < 10 && h.Stack().find("BlackScreenState") != std::string::npos; ++i)
            h.r.Frame();
        ASSERT_EQ(h.Stack(), "[MenuState,SettingsState]");
        h.hub = rebuilt;
        EXPECT_EQ(h.Index(), 3);
        if (c.quitWhileIgnoring)
        {
            h.r.Frame({"quit"});
            EXPECT_EQ(h.Stack(), "[MenuState]");
            continue;
        }
        h.r.Frame({"down", "select"});
        EXPECT_EQ(h.Index(), 3);
        EXPECT_FALSE(qfl::Truth(qfl::Get(rebuilt, game::var::mIgnoreInput)));
        EXPECT_EQ(h.Stack(), "[MenuState,SettingsState]");
        h.r.Frame({"down"});
        EXPECT_EQ(h.Index(), 4);
    }
}

// Attaching a controller while the hub is open changes the layout caption at once, but the option
// still switches the field chosen when the hub opened.
TEST(GameSettingsHub, AnAttachedControllerChangesTheCaptionButNotTheSwitchedField)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    SettingsRig::SetSave(game::var::display, qfl::Real(0));
    SettingsRig::SetSave(game::var::backboneControllerScreenDisplay, qfl::Real(1));
    h.Open();
    h.r.Frame();
    EXPECT_EQ(h.Caption("mode"), h.Text("mode") + ": " + h.Text("phone"));
    h.pads.Connect(5, "MFi");
    h.r.Frames(2);
    EXPECT_EQ(h.Caption("mode"), h.Text("mode") + ": " + h.Text("landscape"));
    h.Choose("mode");
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::display), 1);
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::backboneControllerScreenDisplay), 1);
}

// The background cycle on both hubs: 4 gives -1 and a new random tile, -1 gives tile 0 ("PURPLE" in
// every locale), and a stored index that names no tile counts as -1 for the caption and the cycle.
TEST(GameSettingsHub, TheBackgroundCycleRunsThroughTheTilesAndRepairsABadIndex)
{
    for (bool desktop : {false, true})
    {
        SCOPED_TRACE(desktop ? "desktop" : "touch");
        std::unique_ptr<settingsrig::DesktopBuild> build;
        if (desktop) build = std::make_unique<settingsrig::DesktopBuild>();
        HubRig h;
        ASSERT_TRUE(h.r.Ready());
        SettingsRig::SetSave(game::var::backgroundIndex, qfl::Real(4));
        h.Open();
        h.r.Frame();
        const int32_t before = h.BackgroundSprite();
        h.Choose("background");
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::backgroundIndex), -1);
        EXPECT_NE(h.BackgroundSprite(), before);
        EXPECT_EQ(h.BackgroundSprite(), gamefixture::Number(qfl::Global(game::glob::backgroundTile)));
        EXPECT_EQ(h.Caption("background"), h.Text("background") + ": " + h.Text("random"));
        h.Choose("background");
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::backgroundIndex), 0);
        EXPECT_EQ(h.BackgroundSprite(), HubRig::Tile(0));
        EXPECT_TRUE(HubEndsWith(h.Caption("background"), ": PURPLE"));
        for (int i = 0; i < 12; ++i)
        {
            h.Choose("language");
            EXPECT_TRUE(HubEndsWith(h.Caption("background"), ": PURPLE"));
        }

        const RValue bad[] = {qfl::Real(5), qfl::Real(-2), qfl::Real(2.5), qfl::Real(1e9), qfl::Text("3")};
        for (const RValue& value : bad)
        {
            SettingsRig::SetSave(game::var::backgroundIndex, value);
            h.r.Frame();
            EXPECT_EQ(h.Caption("background"), h.Text("background") + ": " + h.Text("random"));
            h.Choose("background");
            EXPECT_EQ(SettingsRig::SaveNumber(game::var::backgroundIndex), 0);
            EXPECT_EQ(h.BackgroundSprite(), HubRig::Tile(0));
        }
    }
}

// Cloud saving: not signed in, the popup is pushed over the still drawn hub and nothing changes;
// signed in, off -> on posts 33 and 87 under a 3 s processing popup, on -> off a 1 s one.
TEST(GameSettingsHub, CloudSavingSwitchesOnlyWhenSignedIn)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    SettingsRig::SetSave(game::var::cloudSave, qfl::Bool(false));
    const RValue hub = h.Open();
    h.r.Frame();
    const RValue option = h.F().CallMember(h.List(), game::var::GetOptionByTag, qfl::Text("cloud_save"));
    EXPECT_EQ(SettingsRig::Num(option, game::var::mDefaultColor), 6908272);
    EXPECT_EQ(SettingsRig::Num(option, game::var::mHighlightColor), 4010395);
    Log().clear();
    h.Choose("cloud_save");
    h.r.Frame();
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,NotSignedInState]");
    EXPECT_EQ(SettingsRig::Heard(33), 0);
    EXPECT_FALSE(qfl::Truth(SettingsRig::SaveField(game::var::cloudSave)));
    EXPECT_TRUE(HubListDrawn(h, hub));
    h.r.Frames(70);
    ASSERT_EQ(h.Stack(), "[MenuState,SettingsState]");

    HubSignedIn() = true;
    h.r.Frame();
    EXPECT_EQ(SettingsRig::Num(option, game::var::mDefaultColor), 11255459);
    EXPECT_EQ(SettingsRig::Num(option, game::var::mHighlightColor), 2411485);
    Log().clear();
    h.Choose("cloud_save");
    h.r.Frame();
    EXPECT_EQ(SettingsRig::Bus(), (std::vector<int>{33, 87}));
    EXPECT_TRUE(qfl::Truth(SettingsRig::SaveField(game::var::cloudSave)));
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,WaitingState]");
    const RValue states = qfl::Get(h.r.Manager(), game::var::mStates);
    EXPECT_EQ(SettingsRig::Num(h.F().Call(game::fn::ds_list_find_value, states, qfl::Real(2)),
                               game::var::mDuration),
              3 - settingsrig::kTick);
    h.r.Frames(100);
    ASSERT_EQ(h.Stack(), "[MenuState,SettingsState]");
    EXPECT_TRUE(HubEndsWith(h.Caption("cloud_save"), ": ON"));
    h.Choose("cloud_save");
    EXPECT_FALSE(qfl::Truth(SettingsRig::SaveField(game::var::cloudSave)));
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,WaitingState]");
    EXPECT_EQ(SettingsRig::Num(h.F().Call(game::fn::ds_list_find_value, states, qfl::Real(2)),
                               game::var::mDuration),
              1);
}

// Twelve language choices return to the start; after each the save's locale is the text manager's
// and the captions are the new locale's in the same update. Feedback opens the arcade form while
// the build targets the arcade edition, else the other one.
TEST(GameSettingsHub, TheLanguageGoesRoundAndFeedbackOpensTheBuildsForm)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    h.Open();
    h.r.Frame();
    const RValue texts = qfl::Global(game::glob::textManager);
    const double start = SettingsRig::Num(texts, game::var::mLocale);
    for (int i = 1; i <= 12; ++i)
    {
        h.Choose("language");
        EXPECT_EQ(SettingsRig::SaveNumber(game::var::locale), SettingsRig::Num(texts, game::var::mLocale));
        EXPECT_EQ(h.Caption("gameplay"), h.Text("gameplay"));
        EXPECT_EQ(h.Caption("mode").rfind(h.Text("mode") + ": ", 0), 0u);
    }
    EXPECT_EQ(SettingsRig::Num(texts, game::var::mLocale), start);

    for (bool arcade : {true, false})
    {
        game::build::ForcedBuildAnswer forced{game::build::Answer::is_targeting_arcade, arcade};
        HubOpened().clear();
        h.Choose("feedback");
        const std::string key = arcade ? "arcade_feedback_url" : "feedback_url";
        const std::string want = TextOf(gamefixture::Builtin(
            "extension_get_option_value", {qfl::Text("GameSettings"), qfl::Text(key.c_str())}));
        EXPECT_EQ(want.rfind("https://", 0), 0u);
        EXPECT_EQ(HubOpened(), std::vector<std::string>{want});
    }
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState]");
}

// Every way out of both hubs pops once and stores once; "quit" with "back", or with a choice that
// pushed a screen, takes off nothing more, and the menu stays.
TEST(GameSettingsHub, EveryWayOutPopsOnceAndStoresOnce)
{
    struct Case
    {
        bool desktop;
        const char* choose; // nullptr: "quit" alone
        bool quitToo;
        const char* stack;
    };
    const Case cases[] = {
        {false, "back", false, "[MenuState]"},
        {false, nullptr, true, "[MenuState]"},
        {false, "back", true, "[MenuState]"},
        {false, "audio", true, "[MenuState,SettingsState,AudioVolumeState]"},
        {false, "mode", true, "[MenuState,SettingsState,BlackScreenState]"},
        {true, "back", false, "[MenuState]"},
        {true, nullptr, true, "[MenuState]"},
        {true, "back", true, "[MenuState]"},
        {true, "audio", true, "[MenuState,DesktopSettingsState,DesktopAudioVolumeState]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.desktop ? "desktop " : "touch ") + (c.choose ? c.choose : "-") +
                     (c.quitToo ? " + quit" : ""));
        std::unique_ptr<settingsrig::DesktopBuild> build;
        if (c.desktop) build = std::make_unique<settingsrig::DesktopBuild>();
        HubRig h;
        ASSERT_TRUE(h.r.Ready());
        h.Open();
        h.r.Frame();
        Log().clear();
        if (c.choose)
            h.Choose(c.choose, c.quitToo ? std::initializer_list<const char*>{"quit"}
                                         : std::initializer_list<const char*>{});
        else
            h.r.Frame({"quit"});
        EXPECT_EQ(h.Stack(), c.stack);
        h.r.Frame();
        const bool left =
            std::string(c.stack) == "[MenuState]" || std::string(c.choose ? c.choose : "") == "mode";
        EXPECT_EQ(SettingsRig::Saves(), left ? 1 : 0);
        EXPECT_EQ(SettingsRig::Heard(34), left && std::string(c.choose ? c.choose : "") != "mode" ? 1 : 0);
    }
}

// The desktop hub: six captions, "video" highlighted by a hub made with no arguments, the list
// drawn only while the hub or a not-signed-in popup is on top, every message handed to the mascot
// (and no call without one), and OnResize reading the anchor and x again.
TEST(GameSettingsHub, TheDesktopHubListsSixOptionsAndHandsTheBusToTheMascot)
{
    settingsrig::DesktopBuild build;
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    h.r.Opener();
    const RValue mascot = h.r.game.State("Mascot");
    h.hub = h.r.game.Keep(h.F().New(game::cls::DesktopSettingsState));
    h.r.Push(h.hub);
    h.r.Frame();
    EXPECT_EQ(h.Index(), 0);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(h.hub, game::var::mMenuRevozor)));
    const char* tags[] = {"video", "audio", "gameplay", "background", "language", "back"};
    EXPECT_EQ(
        gamefixture::Number(h.F().Call(game::fn::ds_list_size, qfl::Get(h.List(), game::var::elements))), 6);
    for (const char* tag : tags)
        if (std::string(tag) != "background") { EXPECT_EQ(h.Caption(tag), h.Text(tag)); }
    Log().clear();
    h.r.Post(55);
    h.r.Frame();
    EXPECT_EQ(SettingsRig::Logged("Mascot:OnEvent:55"), 0);

    h.r.Pop();
    h.hub = h.r.game.Keep(h.F().New(game::cls::DesktopSettingsState, qfl::Real(4), mascot));
    h.r.Push(h.hub);
    h.r.Frame();
    EXPECT_EQ(h.Index(), 4);
    Log().clear();
    h.r.Post(55);
    h.r.Post(27);
    h.r.Frame();
    EXPECT_EQ(SettingsRig::Logged("Mascot:OnEvent:55"), 1);
    EXPECT_EQ(SettingsRig::Logged("Mascot:OnEvent:27"), 1);

    EXPECT_TRUE(HubListDrawn(h, h.hub));
    h.r.Push(h.F().New(game::cls::NotSignedInState));
    EXPECT_TRUE(HubListDrawn(h, h.hub));
    h.r.Pop();
    h.r.Push(h.r.game.State("Cover"));
    EXPECT_FALSE(HubListDrawn(h, h.hub));
    h.r.Pop();

    const RValue offset = qfl::Get(h.List(), game::var::offset);
    qfl::Set(qfl::ToObject(h.List()), game::var::hAnchor, qfl::Real(-7));
    h.F().Call(game::fn::array_set, offset, qfl::Real(0), qfl::Real(-99));
    h.F().CallMember(h.hub, game::var::OnResize);
    EXPECT_EQ(SettingsRig::Num(h.List(), game::var::hAnchor),
              gamefixture::Real(settingsframe::Layout(h.F(), qfl::Text("MenuStateContainerHAnchor"))));
    EXPECT_EQ(SettingsRig::At(h.List(), game::var::offset, 0),
              gamefixture::Real(settingsframe::Layout(h.F(), qfl::Text("MenuStateContainerX"))));
}

namespace
{
// The top state of the stack.
RValue HubTop(HubRig& h)
{
    const RValue states = qfl::Get(h.r.Manager(), game::var::mStates);
    return h.F().Call(game::fn::ds_list_find_value, states, h.F().Call(game::fn::ds_list_size, states) - 1);
}
// Chooses option `index` of the top screen's list (-1: its last), "select" pressed in one frame.
void HubChooseOnTop(HubRig& h, int index)
{
    const RValue list = qfl::Get(HubTop(h), game::var::mOptions);
    const int n =
        gamefixture::Number(h.F().Call(game::fn::ds_list_size, qfl::Get(list, game::var::elements)));
    h.F().CallMember(list, game::var::SetOption, qfl::Real(index < 0 ? n - 1 : index));
    h.r.Frame({"select"});
}
// The bus events of the road, the highlight's 27 and the music's beats left aside.
std::vector<int> HubRoad()
{
    std::vector<int> road;
    for (int evt : SettingsRig::Bus())
        if (evt == 33 || evt == 34 || evt == 57 || evt == 85) road.push_back(evt);
    return road;
}
} // namespace

// The touch road through the audio screen: the knob's drag posts 57 in each held frame, the audio
// screen and then the hub store once each as they close.
TEST(GameSettingsHub, TheTouchRoadThroughTheAudioScreenStoresTwice)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    h.Open();
    h.r.Frame();
    Log().clear();
    std::vector<std::string> stacks;
    h.Choose("audio");
    h.r.Frame();
    stacks.push_back(h.Stack());
    const RValue music = qfl::Get(HubTop(h), game::var::mMusicVolSlider);
    const double y = SettingsRig::At(music, game::var::mKnobPos, 1);
    h.r.Finger(HostInputType::FingerDown, SettingsRig::At(music, game::var::mKnobPos, 0), y);
    h.r.Frame();
    for (double x : {120.0, 100.0, 90.0})
    {
        h.r.Finger(HostInputType::FingerMove, x, y);
        h.r.Frame();
    }
    h.r.Finger(HostInputType::FingerUp, 90, y);
    h.r.Frame();
    stacks.push_back(h.Stack());
    h.r.Frame({"select"});
    h.r.Frame();
    stacks.push_back(h.Stack());
    HubChooseOnTop(h, -1);
    h.r.Frame();
    stacks.push_back(h.Stack());
    EXPECT_EQ(stacks, (std::vector<std::string>{"[MenuState,SettingsState,AudioVolumeState]",
                                                "[MenuState,SettingsState,AudioVolumeState]",
                                                "[MenuState,SettingsState]", "[MenuState]"}));
    EXPECT_EQ(HubRoad(), (std::vector<int>{33, 57, 57, 57, 57, 34, 85, 34, 85}));
    EXPECT_EQ(SettingsRig::Num(h.r.SaveFile(), game::var::playMusic), 0.5);
}

// The gameplay road stores at the position screen's exit, the gameplay screen's and the hub's, and
// not at the score display screen's; the controls road stores the mode only at the hub's exit.
TEST(GameSettingsHub, TheGameplayAndControlsRoadsStoreWhereTheirScreensDo)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    SettingsRig::SetSave(game::var::controls, qfl::Real(0));
    h.Open();
    h.r.Frame();
    Log().clear();
    std::vector<std::string> stacks;
    std::vector<int> saves;
    auto step = [&]
    {
        h.r.Frame();
        stacks.push_back(h.Stack());
        saves.push_back(SettingsRig::Saves());
    };
    h.Choose("gameplay");
    step();
    HubChooseOnTop(h, 1); // score display
    step();
    HubChooseOnTop(h, 1); // position and size
    step();
    h.r.Frame({"select"});
    step();
    HubChooseOnTop(h, -1);
    step();
    HubChooseOnTop(h, -1);
    step();
    EXPECT_EQ(stacks,
              (std::vector<std::string>{
                  "[MenuState,SettingsState,GamePlaySettingsState]",
                  "[MenuState,SettingsState,GamePlaySettingsState,ScoreDisplayState]",
                  "[MenuState,SettingsState,GamePlaySettingsState,ScoreDisplayState,ScoreDisplayConfigState]",
                  "[MenuState,SettingsState,GamePlaySettingsState,ScoreDisplayState]",
                  "[MenuState,SettingsState,GamePlaySettingsState]", "[MenuState,SettingsState]"}));
    EXPECT_EQ(saves, (std::vector<int>{0, 0, 0, 1, 1, 2}));

    h.Choose("controls");
    step();
    HubChooseOnTop(h, 0); // mode
    step();
    EXPECT_EQ(SettingsRig::SaveNumber(game::var::controls), 1);
    HubChooseOnTop(h, -1);
    step();
    EXPECT_EQ(SettingsRig::Num(h.r.SaveFile(), game::var::controls), 0);
    HubChooseOnTop(h, -1);
    step();
    EXPECT_EQ(stacks.back(), "[MenuState]");
    EXPECT_EQ(saves.back(), 3);
    EXPECT_EQ(SettingsRig::Num(h.r.SaveFile(), game::var::controls), 1);
}

// The desktop road through the video and window type screens: borderless chosen, both screens
// left; the video screen's exit writes "video_config.json" with flags 7, and the window is
// borderless fullscreen.
TEST(GameSettingsHub, TheDesktopRoadThroughTheWindowTypeWritesTheVideoFileOnce)
{
    GR_Window_SetDesktopSwitch(1);
    GR_Window_SetDisplaySize(1920, 1080);
    {
        game::build::ForcedBuildAnswer desktop{game::build::Answer::is_targeting_desktop, true};
        game::build::ForcedBuildAnswer borderless{game::build::Answer::is_borderless_window_supported, true};
        HubRig h;
        ASSERT_TRUE(h.r.Ready());
        const std::string path = host::Folders_Get(host::Folder::Save) + "/" +
                                 TextOf(h.F().Call(game::qfl_Script_get_video_config_path));
        std::filesystem::remove(path);
        h.Open();
        h.r.Frame();
        std::vector<std::string> stacks;
        std::vector<bool> written;
        auto step = [&]
        {
            h.r.Frame();
            stacks.push_back(h.Stack());
            written.push_back(std::filesystem::exists(path));
        };
        h.Choose("video");
        step();
        HubChooseOnTop(h, 0); // the window type
        step();
        HubChooseOnTop(h, 2); // borderless
        step();
        HubChooseOnTop(h, -1);
        step();
        // The screen resizer also writes the file after the window changes size; from here on only
        // the video screen's exit can write it.
        std::filesystem::remove(path);
        HubChooseOnTop(h, -1);
        step();
        EXPECT_EQ(stacks, (std::vector<std::string>{
                              "[MenuState,DesktopSettingsState,DesktopVideoState]",
                              "[MenuState,DesktopSettingsState,DesktopVideoState,DesktopWindowTypeState]",
                              "[MenuState,DesktopSettingsState,DesktopVideoState,DesktopWindowTypeState]",
                              "[MenuState,DesktopSettingsState,DesktopVideoState]",
                              "[MenuState,DesktopSettingsState]"}));
        EXPECT_TRUE(written.back());
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        const RValue file = h.r.game.Keep(gamefixture::Builtin("json_parse", {qfl::Text(line.c_str())}));
        EXPECT_EQ(SettingsRig::Num(file, game::var::displayFlags), 7) << line;
        EXPECT_TRUE(GR_Window_Desktop().fullscreen);
        EXPECT_TRUE(GR_Window_Desktop().borderless);
    }
    GR_Window_SetDesktopSwitch(-1);
    GR_Window_SetDisplaySize(0, 0);
}

namespace
{
// One frame read back from EGL and written as a PNG under `name`.
host::FrameImage HubCapture(HubRig& h, const std::string& name)
{
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    h.r.Frame();
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, "settings-hub-" + name);
    return frame;
}
// The pixels within 2 of the colour (0xBBGGRR) in the box of the option with the tag: the list's
// width, from the option's top to the next option's.
int HubPixelsOf(HubRig& h, const host::FrameImage& frame, const char* tag, uint32_t colour)
{
    const RValue option = h.F().CallMember(h.List(), game::var::GetOptionByTag, qfl::Text(tag));
    const int scale = static_cast<int>(frame.width / 180);
    const int left = static_cast<int>(SettingsRig::Num(h.List(), game::var::x));
    const int top = static_cast<int>(SettingsRig::Num(option, game::var::y));
    int count = 0;
    for (int vy = top; vy < top + 22; ++vy)
        for (int vx = left; vx < left + 160; ++vx)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                {
                    const int px = vx * scale + dx, py = vy * scale + dy;
                    if (px < 0 || py < 0 || px >= static_cast<int>(frame.width) ||
                        py >= static_cast<int>(frame.height))
                        continue;
                    const uint8_t* c = &frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4];
                    if (std::abs(c[0] - static_cast<int>(colour & 0xFF)) <= 2 &&
                        std::abs(c[1] - static_cast<int>((colour >> 8) & 0xFF)) <= 2 &&
                        std::abs(c[2] - static_cast<int>((colour >> 16) & 0xFF)) <= 2)
                        ++count;
                }
    return count;
}
} // namespace

// On EGL, not signed in: the cloud-save option is drawn in (112, 105, 105), highlighted in
// (155, 49, 61), and still drawn under the not-signed-in popup's veil; with the audio screen on top
// the hub's box holds neither colour. Every frame is written as a PNG.
TEST(GameSettingsHub, TheHubOnEgl)
{
    HubRig h;
    ASSERT_TRUE(h.r.Ready());
    h.Open();
    h.r.Frames(8);
    const host::FrameImage plain = HubCapture(h, "plain");
    EXPECT_GT(HubPixelsOf(h, plain, "cloud_save", 6908272), 0);
    EXPECT_EQ(HubPixelsOf(h, plain, "cloud_save", 4010395), 0);

    // The popup lays its veil, 0x1A1A1A at 0.9, over the hub it leaves drawn beneath.
    const auto veiled = [](uint32_t colour)
    {
        uint32_t out = 0;
        for (int shift : {0, 8, 16})
            out |= static_cast<uint32_t>(std::lround(0.1 * ((colour >> shift) & 0xFF) + 0.9 * 0x1A)) << shift;
        return out;
    };
    h.Choose("cloud_save");
    const host::FrameImage popup = HubCapture(h, "not-signed-in");
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,NotSignedInState]");
    EXPECT_GT(HubPixelsOf(h, popup, "cloud_save", veiled(4010395)), 0);
    h.F().CallMember(h.List(), game::var::SetOption, qfl::Real(0));
    const host::FrameImage popupPlain = HubCapture(h, "not-signed-in-unhighlighted");
    EXPECT_GT(HubPixelsOf(h, popupPlain, "cloud_save", veiled(6908272)), 0);
    EXPECT_EQ(HubPixelsOf(h, popupPlain, "cloud_save", veiled(4010395)), 0);
    h.r.Frames(70);
    ASSERT_EQ(h.Stack(), "[MenuState,SettingsState]");

    h.Choose("audio");
    const host::FrameImage audio = HubCapture(h, "under-audio");
    EXPECT_EQ(h.Stack(), "[MenuState,SettingsState,AudioVolumeState]");
    EXPECT_EQ(HubPixelsOf(h, audio, "cloud_save", 6908272), 0);
    EXPECT_EQ(HubPixelsOf(h, audio, "cloud_save", 4010395), 0);
}
