// The game service's screens in the running game: the leaderboard view state and its release, the
// not-signed-in and signing-in popups (look, timing, the start of play), the Android games-service
// menu, and the pixels of the veils, the popup text and the menu's captions read back from EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "HeldButtons.h"
#include "ServiceGame.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;
using servicegame::ServiceGame;

// The answer of the function below, which is called by the game and gets no test object.
// ScreensGame sets it back to false at both ends of its life.
bool& ScreensController()
{
    static bool attached = false;
    return attached;
}
void ScreensControllerAttached(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(ScreensController());
}

// The game with the input manager's presses and controller answered by the test.
struct ScreensGame : ServiceGame
{
    // The shared state is cleared before the early return, so it is clean even when the game did
    // not start. The tests check Ready themselves before they use the input manager.
    ScreensGame()
    {
        heldbuttons::Held().clear();
        ScreensController() = false;
        if (!game.Ready()) return;
        int32_t id = -1;
        // The function is added only when its name is not found, so a second ScreensGame in the
        // same process does not register it twice.
        if (!Code_Function_Find("test_screens_controller", &id))
            Code_Function_Add("test_screens_controller", ScreensControllerAttached, 0);
        QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
        heldbuttons::Install(input);
        // Puts the test's function in place of the input manager's own member, so the game's
        // scripts get the test's answer when they call it.
        qfl::Set(input, game::var::IsMFiControllerAttached,
                 gamefixture::BuiltinId("test_screens_controller"));
    }
    ~ScreensGame()
    {
        heldbuttons::Held().clear();
        ScreensController() = false;
    }
    // A test state named `name` whose draw fills the screen with `colour`.
    RValue Backdrop(const std::string& name, uint32_t colour)
    {
        // The draw hook is found by the state's name, so the key has to match the name given to
        // State below. The colour is captured by value because the hook runs long after this call.
        gamefixture::Hooks()[name + ":OnDraw"] = [colour](QFLObject*)
        {
            // Starts far outside the screen and is scaled 4000 times, so it covers the view
            // wherever the camera stands.
            gamefixture::Builtin("draw_sprite_ext",
                                 {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000),
                                  qfl::Real(-1000), qfl::Real(4000), qfl::Real(4000), qfl::Real(0),
                                  qfl::Real(colour), qfl::Real(1)});
        };
        return game.State(name);
    }
    // The mName of each state from the bottom of the stack to the top. Stack lists the kinds
    // instead: a test state appears there as "GameState", here under its own name, and a state
    // without a name gives an empty text.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int32_t n = gamefixture::Number(F().Call(game::fn::ds_list_size, states));
        for (int32_t i = 0; i < n; ++i)
            names.push_back(TextOf(
                qfl::Get(F().Call(game::fn::ds_list_find_value, states, qfl::Real(i)), game::var::mName)));
        return names;
    }
    // Takes the name of a camera getter and asks it about the camera of view 0.
    double CameraValue(const char* builtin)
    {
        return Real(
            gamefixture::Builtin(builtin, {qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0)}));
    }
};

// The channels of a read-back pixel (red in the low byte).
struct ScreensRgb
{
    int r, g, b;
};
// Four bytes a pixel, row by row. The coordinates are not checked, so they must lie inside the
// frame.
ScreensRgb ScreensPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
    return {p[0], p[1], p[2]};
}
// The tolerance applies to each channel separately and includes its limit.
bool ScreensNear(const ScreensRgb& a, const ScreensRgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
// The veil of 0x1A1A1A at `alpha` over the colour.
ScreensRgb ScreensVeil(const ScreensRgb& under, double alpha)
{
    // 26 is 0x1A. At 0.85 over 200 this gives 22.1 + 30 = 52.1, rounded to 52.
    auto mix = [&](int c) { return static_cast<int>(std::lround(alpha * 26 + (1 - alpha) * c)); };
    return {mix(under.r), mix(under.g), mix(under.b)};
}

// The frame presented by the next `frames` ticks.
host::FrameImage ScreensCapture(gamefixture::Game& game, int frames)
{
    // Only the last of the frames is returned. The sink is taken off the view before the local
    // capture goes out of scope.
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    game.Frames(frames);
    EAGLView_Get()->RemoveSink(&capture);
    return capture.Last();
}

RValue ScreensButton(ScreensGame& s, const char* name)
{
    const RValue button = s.game.Keep(
        s.F().New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(), game::spr::spr_btn_jump_down.Ref()));
    // The name tells the buttons apart in the log, as "L:OnDraw", once their Draw is replaced by
    // the recording function.
    qfl::Set(qfl::ToObject(button), game::var::mName, qfl::Text(name));
    return button;
}
} // namespace

// The view state goes in the bus update that delivers the close (73); other events leave it and
// reach neither the sound managers nor the screen beneath; without a manager it goes at its first
// update.
TEST(GameServiceScreens, TheViewStateWaitsForTheCloseOfTheView)
{
    ScreensGame s;
    ASSERT_TRUE(s.Ready());
    s.game.RecordManagers();
    s.Push(s.game.State("S"));
    s.Push(s.game.Keep(s.F().New(game::cls::LeaderboardState)));
    // Drops what the two pushes logged, so the counts below begin with the posted event.
    Log().clear();
    s.Post(33, qfl::Real(-4));
    s.game.Frames(2);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "LeaderboardState"}));
    // The last entry shows that the state beneath gets no update either while the view state is on
    // top.
    for (const char* heard : {"sfx:33", "title:33", "S:OnEvent:33", "S:OnUpdate"})
        EXPECT_EQ(std::count(Log().begin(), Log().end(), heard), 0) << heard;
    s.Post(73, qfl::Real(-4));
    // A single frame: the state has to go in the same update that delivers the event, not in the
    // one after.
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "S:OnResume"), 1);

    const RValue manager = qfl::Global(game::glob::leaderboard);
    // The manager is taken away for this part only and put back at the end.
    qfl::SetGlobal(game::glob::leaderboard, qfl::Undefined());
    s.Push(s.game.Keep(s.F().New(game::cls::LeaderboardState)));
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"}));
    qfl::SetGlobal(game::glob::leaderboard, manager);
}

// The not-signed-in popup, with its default key and with another notice: its text, look, the bus
// event of its opening, the rise of its text and its end after 2 s of capped frame time, also when
// each frame takes a whole second.
TEST(GameServiceScreens, TheNotSignedInPopupShowsItsNoticeForTwoSeconds)
{
    ScreensGame s;
    ASSERT_TRUE(s.Ready());
    struct Case
    {
        const char* what;
        RValue key;
        // Tells a call without an argument from one that passes undefined; both must end in the
        // default notice.
        bool given;
        const char* text;
        int64_t tickMicros;
    };
    // A tick of 33,334 microseconds is just over 1/30 s. With the time of a frame capped at 1/30
    // s, both tick lengths need the same 60 updates for 2 s, which the loop below counts.
    const Case cases[] = {
        {"no key", RValue(), false, "not_signed_in@en", 33'334},
        {"undefined", qfl::Undefined(), true, "not_signed_in@en", 33'334},
        {"work in progress", qfl::Text("work_in_progress"), true, "work_in_progress@en", 33'334},
        {"one-second frames", RValue(), false, "not_signed_in@en", 1'000'000},
        {"work in progress, one-second frames", qfl::Text("work_in_progress"), true, "work_in_progress@en",
         1'000'000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.ClearStack();
        s.Push(s.game.State("S"));
        s.game.SetTickMicros(c.tickMicros);
        // Runs one frame with the new tick length before the popup exists.
        s.game.Frames(1);
        const RValue popup = s.game.Keep(c.given ? s.F().New(game::cls::NotSignedInState, c.key)
                                                 : s.F().New(game::cls::NotSignedInState));
        const RValue text = qfl::Get(popup, game::var::mText);
        EXPECT_EQ(TextOf(qfl::Get(text, game::var::mText)), c.text);
        // 0x3046C8 with red in the low byte: red 200, green 70, blue 48. The pixel test at the end
        // of the file looks for this colour.
        EXPECT_EQ(Real(qfl::Get(text, game::var::mColor)), 3163848);
        EXPECT_EQ(Real(qfl::Get(text, game::var::mScale)), 0.65);
        EXPECT_TRUE(qfl::Truth(qfl::Get(text, game::var::mToLocalize)));
        EXPECT_EQ(Real(qfl::Get(text, game::var::hAnchor)), 1);
        EXPECT_EQ(Real(qfl::Get(text, game::var::vAnchor)), 1);
        EXPECT_EQ(Real(qfl::Get(popup, game::var::mTextY)), 30);
        // Cleared before the push, because the event of the opening is among the entries checked.
        Log().clear();
        s.Push(popup);
        int updates = 0;
        double lowest = 30;
        // The limit of 100 ends the loop if the popup stays. The update that removes it is counted
        // too.
        while (updates < 100 && s.Stack().back() == "NotSignedInState")
        {
            s.game.Frames(1);
            ++updates;
            lowest = std::min(lowest, Real(qfl::Get(popup, game::var::mTextY)));
        }
        EXPECT_EQ(updates, 60);
        EXPECT_EQ(ServiceGame::LogOf("bus:59"), (std::vector<std::string>{"bus:59 -4.0"}));
        EXPECT_EQ(Real(qfl::Get(popup, game::var::mTextY)), -24);
        EXPECT_LT(lowest, -24) << "the text overshoots before it settles";
        // The second element of the offset is the height, so the text itself has moved along with
        // mTextY.
        EXPECT_EQ(Real(s.F().Call(game::fn::array_get, qfl::Get(text, game::var::offset), qfl::Real(1))),
                  -24);
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "S:OnUpdate"), 0) << "the popup blocks";
    }
}

// The signing-in popup waits for the service's answer and at least 0.5 s, posts 29 then 3, and the
// closing transition's step takes off the popup and the state beneath it and puts the play state (or
// the tutorial) in place of the next one, also when fewer states lie beneath.
TEST(GameServiceScreens, TheSigningInPopupStartsPlayOnceTheServiceAnswered)
{
    ScreensGame s;
    ASSERT_TRUE(s.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
    struct Case
    {
        const char* what;
        std::vector<std::string> beneath;
        bool playedTutorial;
        bool promptedAtStart;
        // The names expected from the bottom to the top; the empty one is the tutorial, which has
        // no name.
        std::vector<std::string> after;
    };
    // With A, B and C beneath, the popup and C are taken off and B is replaced, which leaves A and
    // the play state. With only C, nothing is left to replace and the play state stands alone.
    const Case cases[] = {
        {"answered at once", {"A", "B", "C"}, true, true, {"A", "GamePlayState"}},
        {"answered later", {"A", "B", "C"}, true, false, {"A", "GamePlayState"}},
        {"tutorial not played", {"A", "B", "C"}, false, true, {"A", ""}},
        {"two states beneath", {"B", "C"}, true, true, {"GamePlayState"}},
        {"one state beneath", {"C"}, true, true, {"GamePlayState"}},
        {"nothing beneath", {}, true, true, {"GamePlayState"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.ClearStack();
        for (const std::string& name : c.beneath)
            s.Push(s.game.State(name));
        // A new manager for each case, so an answer set in one case cannot carry over to the next.
        // It is in place before the popup is made.
        const RValue manager = s.game.Keep(s.F().New(game::cls::TestLeaderboard));
        qfl::SetGlobal(game::glob::leaderboard, manager);
        qfl::Set(qfl::ToObject(manager), game::var::signInPrompted, qfl::Bool(c.promptedAtStart));
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::playedTutorial,
                 qfl::Bool(c.playedTutorial));
        const RValue popup = s.game.Keep(s.F().New(game::cls::SigningInState));
        EXPECT_EQ(TextOf(qfl::Get(qfl::Get(popup, game::var::mText), game::var::mText)), "signing_in@en");
        EXPECT_FALSE(qfl::Truth(qfl::Get(qfl::Get(popup, game::var::mText), game::var::mToLocalize)));
        ConsoleCapture console;
        s.Push(popup);
        Log().clear();
        // 29 frames at 60 a second are 0.483 s, just short of the half second; the single frame
        // further down is the thirtieth.
        s.game.Frames(29);
        EXPECT_TRUE(ServiceGame::LogOf("bus:29").empty()) << "0.5 s at the least";
        if (!c.promptedAtStart)
        {
            // One more second, well past the minimum, so only the missing answer can still hold
            // the popup back.
            s.game.Frames(60);
            EXPECT_TRUE(ServiceGame::LogOf("bus:29").empty()) << "waiting for the answer";
            // The popup has no name, so an empty last entry means it is still on top.
            EXPECT_EQ(s.Names().back(), "");
            qfl::Set(qfl::ToObject(manager), game::var::signInPrompted, qfl::Bool(true));
        }
        s.game.Frames(1);
        const std::vector<std::string> bus = ServiceGame::LogOf("bus:");
        // Later events of the same frame are left out of the comparison. The minimum keeps the
        // range inside the list when fewer than two arrived, so that case fails instead of reading
        // past the end.
        EXPECT_EQ(std::vector<std::string>(bus.begin(), bus.begin() + std::min<size_t>(bus.size(), 2)),
                  (std::vector<std::string>{"bus:29 -4.0", "bus:3 -4.0"}));
        // Gives the closing transition time to reach the step that changes the stack.
        s.game.Frames(60);
        EXPECT_EQ(s.Names(), c.after);
        if (c.after.back() == "GamePlayState") { EXPECT_EQ(Real(qfl::Get(s.Top(), game::var::mMode)), 0); }
        // The name is empty here, so the kind of the state is checked instead.
        if (c.after.back() == "") { EXPECT_EQ(s.Stack().back(), "Tutorial1State"); }
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos) << console.Text();
    }
}

// The Android menu: its entries post their requests (leaderboard: 33 then 64 with showall, and it
// stays; back: 34, then the pop; quit: the pop, then 34), up wins over down, a touch on the menu
// flickers the buttons without choosing, its offset tweens from -18 to -40 in 0.2 s, and in
// controller mode the buttons are not drawn.
TEST(GameServiceScreens, TheAndroidMenuPostsItsRequestsAndFlickersOnATouch)
{
    ScreensGame s;
    ASSERT_TRUE(s.Ready());
    qfl::SetGlobal(game::glob::leaderboard, qfl::Undefined());
    const RValue left = ScreensButton(s, "L"), right = ScreensButton(s, "R"), jump = ScreensButton(s, "J");
    const RValue zone =
        s.game.Keep(s.F().New(game::cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
    // Builds a new menu over a single test state. The buttons and the zone are shared by all the
    // menus of this test.
    auto menu = [&]
    {
        s.ClearStack();
        s.Push(s.game.State("S"));
        const RValue state = s.game.Keep(s.F().New(game::cls::GooglePlayState, left, right, jump, zone));
        s.Push(state);
        return state;
    };
    // The buttons answer as pressed for exactly one frame, so each call makes one step or one
    // choice.
    auto press = [&](std::set<std::string> buttons)
    {
        heldbuttons::Held() = std::move(buttons);
        s.game.Frames(1);
        heldbuttons::Held().clear();
    };
    const RValue gameBus =
        qfl::Get(s.F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0)),
                 game::var::mMessageBus);
    // -1 until the state beneath resumes for the first time.
    double queuedAtResume = -1;
    gamefixture::Hooks()["S:OnResume"] = [&](QFLObject*) {
        // Runs in the moment the menu is popped. An event posted before the pop is still waiting
        // in the queue and gives 1; one posted after it is not there yet and gives 0.
        queuedAtResume = Real(s.F().Call(game::fn::ds_queue_size, qfl::Get(gameBus, game::var::mEventQueue)));
    };

    RValue state = menu();
    EXPECT_EQ(Real(qfl::Get(state, game::var::mStartY)), -18);
    double lowest = 0;
    for (int i = 0; i < 12; ++i)
    {
        s.game.Frames(1);
        lowest = std::min(lowest, Real(qfl::Get(state, game::var::mStartY)));
    }
    EXPECT_EQ(Real(qfl::Get(state, game::var::mStartY)), -40) << "0.2 s at 60 frames a second";
    // The offset passes its end value and comes back, so the lowest value lies beyond -40.
    EXPECT_LT(lowest, -40);
    const RValue options = qfl::Get(state, game::var::mOptions);
    Log().clear();
    // The first entry is highlighted when the menu opens, so no step is needed before the choice.
    press({"select"});
    EXPECT_EQ(ServiceGame::LogOf("bus:"),
              (std::vector<std::string>{"bus:33 -4.0", "bus:64 {\"showall\":true}"}));
    EXPECT_EQ(s.Stack().back(), "GooglePlayState");

    press({"down"});
    EXPECT_EQ(Real(qfl::Get(options, game::var::mIndex)), 1);
    Log().clear();
    press({"select"});
    EXPECT_EQ(ServiceGame::LogOf("bus:"), (std::vector<std::string>{"bus:33 -4.0", "bus:66 {}"}));
    // The index is 1 here; if down won, it would become 2.
    press({"up", "down"});
    EXPECT_EQ(Real(qfl::Get(options, game::var::mIndex)), 0) << "up wins";
    // Two steps from 0 lead to the third entry, back.
    press({"down"});
    press({"down"});
    Log().clear();
    press({"select"});
    EXPECT_EQ(ServiceGame::LogOf("bus:34"), (std::vector<std::string>{"bus:34 -4.0"}));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"S"}));
    EXPECT_EQ(queuedAtResume, 1) << "back: 34 is posted before the pop";

    menu();
    s.game.Frames(1);
    Log().clear();
    press({"quit"});
    EXPECT_EQ(ServiceGame::LogOf("bus:34"), (std::vector<std::string>{"bus:34 -4.0"}));
    EXPECT_EQ(s.Names(), (std::vector<std::string>{"S"}));
    // The first menu left 1 in the variable, so 0 can only come from this pop.
    EXPECT_EQ(queuedAtResume, 0) << "quit: the pop comes first";

    state = menu();
    // Lets the offset settle at -40, the height the touch below is aimed at.
    s.game.Frames(12);
    const RValue flicker = qfl::Get(state, game::var::mUIFlickerBehavior);
    EXPECT_FALSE(qfl::Truth(s.F().CallMember(flicker, game::var::IsFlickering)));
    Log().clear();
    // The middle of the view, and 40 units above it for the height, times 3 for the coordinates
    // PressFrame takes.
    const double x = (s.CameraValue("camera_get_view_width") / 2) * 3;
    const double y = (s.CameraValue("camera_get_view_height") / 2 - 40) * 3;
    s.game.PressFrame(x, y);
    s.game.Frames(1);
    // The complete list of bus entries: none of the requests 33, 34, 64 or 66 is among them, so
    // the touch chose nothing.
    EXPECT_EQ(ServiceGame::LogOf("bus:"), (std::vector<std::string>{"bus:31 -4.0"}));
    EXPECT_TRUE(qfl::Truth(s.F().CallMember(flicker, game::var::IsFlickering)));

    // Replaces each button's Draw with the recording function, so a drawn button leaves an entry
    // under its name.
    for (const char* name : {"L", "R", "J"})
        qfl::Set(qfl::ToObject(name[0] == 'L'   ? left
                               : name[0] == 'R' ? right
                                                : jump),
                 game::var::Draw, gamefixture::BuiltinId("test_state_OnDraw"));
    Log().clear();
    s.game.Frames(1);
    // One entry from each button without a controller. This shows that the recording works, so the
    // empty lists below mean something.
    EXPECT_EQ(ServiceGame::LogOf("L:OnDraw").size() + ServiceGame::LogOf("R:OnDraw").size() +
                  ServiceGame::LogOf("J:OnDraw").size(),
              3u);
    ScreensController() = true;
    gamefixture::Builtin("ds_map_replace",
                         {qfl::Global(game::glob::osInfo), qfl::Text("uiIdiom"), qfl::Real(0)});
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    const RValue resizer =
        s.F().Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
    // Together with the attached controller and the idiom 0, the saved display option has to equal
    // the resizer's current mode. The check that follows confirms that the game now sees
    // controller mode.
    qfl::Set(save, game::var::backboneControllerScreenDisplay, qfl::Get(resizer, game::var::mTateMode));
    ASSERT_TRUE(qfl::Truth(s.F().Call(game::qfl_Script_is_rendering_in_mfi_controller_mode)));
    Log().clear();
    s.game.Frames(1);
    EXPECT_TRUE(ServiceGame::LogOf("L:OnDraw").empty());
    EXPECT_TRUE(ServiceGame::LogOf("J:OnDraw").empty());
}

// Over a flat backdrop the view state's veil mixes 0.85 of 0x1A1A1A into every pixel; the
// not-signed-in popup, 0.25 s after it opened, shows its 0.9 veil and its text in the popup colour
// in a band centred 24 units above the screen's centre; the Android menu draws its three captions.
TEST(GameServiceScreens, TheVeilsTheNoticeAndTheMenuCaptionsOnScreen)
{
    ScreensGame s;
    ASSERT_TRUE(s.Ready());
    // The same colour as 0x0064C8 below, where red is the low byte: 0xC8 is 200 and 0x64 is 100.
    const ScreensRgb backdrop{200, 100, 0};
    s.Push(s.Backdrop("S", 0x0064C8));
    s.Push(s.game.Keep(s.F().New(game::cls::LeaderboardState)));
    const host::FrameImage veiled = ScreensCapture(s.game, 1);
    ASSERT_GT(veiled.width, 0);
    GLTest_WritePng(veiled, "view-state");
    // Works out to 52, 37 and 22.
    const ScreensRgb expected = ScreensVeil(backdrop, 0.85);
    int32_t off = 0;
    for (int32_t y = 0; y < veiled.height; ++y)
        for (int32_t x = 0; x < veiled.width; ++x)
            if (!ScreensNear(ScreensPixel(veiled, x, y), expected, 2)) ++off;
    EXPECT_EQ(off, 0) << "expected " << expected.r << "," << expected.g << "," << expected.b;

    s.ClearStack();
    s.Push(s.Backdrop("S", 0x0064C8));
    s.Push(s.game.Keep(s.F().New(game::cls::NotSignedInState)));
    const host::FrameImage notice = ScreensCapture(s.game, 16);
    GLTest_WritePng(notice, "not-signed-in");
    // A pixel in the corner, away from the text, shows the veil alone: 43, 33 and 23.
    EXPECT_TRUE(ScreensNear(ScreensPixel(notice, 1, 1), ScreensVeil(backdrop, 0.9), 2));
    // Start values no pixel can produce: if nothing matches, bottom stays below top and the ASSERT
    // after the loops fails.
    int32_t top = notice.height, bottom = -1;
    for (int32_t y = 0; y < notice.height; ++y)
        for (int32_t x = 0; x < notice.width; ++x)
            if (ScreensNear(ScreensPixel(notice, x, y), {200, 70, 48}, 6))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, top) << "the text is drawn in the popup colour";
    // Turns view units into pixels of the frame, so the limits below hold at any frame size.
    const double pixelsPerUnit = notice.height / s.CameraValue("camera_get_view_height");
    const double centre = (s.CameraValue("camera_get_view_height") / 2 - 24) * pixelsPerUnit;
    EXPECT_NEAR((top + bottom) / 2.0, centre, 4 * pixelsPerUnit);
    EXPECT_LT(bottom - top, 30 * pixelsPerUnit) << "one line";

    s.ClearStack();
    s.Push(s.Backdrop("S", 0x0064C8));
    const RValue left = ScreensButton(s, "L"), right = ScreensButton(s, "R"), jump = ScreensButton(s, "J");
    const RValue zone =
        s.game.Keep(s.F().New(game::cls::MovementInputZone, qfl::Real(0), qfl::Real(0), left, right));
    s.Push(s.game.Keep(s.F().New(game::cls::GooglePlayState, left, right, jump, zone)));
    s.game.Frames(12);
    // Created after the menu has settled, so it records the calls of the one captured frame only.
    BuiltinRecorder recorder({"draw_text_transformed_color"});
    const host::FrameImage menu = ScreensCapture(s.game, 1);
    GLTest_WritePng(menu, "android-menu");
    std::set<std::string> captions;
    // Argument 2 is the text, after x and y. The set keeps each caption once, so one drawn in
    // several layers still counts as one.
    for (const BuiltinRecorder::Call& call : recorder.Calls())
        captions.insert(call.Text(2));
    EXPECT_EQ(captions, (std::set<std::string>{"leaderboard@en", "achievements@en", "back@en"}));
    int32_t highlighted = 0, plain = 0;
    for (int32_t y = 0; y < menu.height; ++y)
        for (int32_t x = 0; x < menu.width; ++x)
        {
            const ScreensRgb p = ScreensPixel(menu, x, y);
            // The two colours are far apart in blue, 0x24 against 0xAB, so with a tolerance of 6
            // no pixel counts for both.
            if (ScreensNear(p, {0xDD, 0xCB, 0x24}, 6)) ++highlighted;
            if (ScreensNear(p, {0xA3, 0xBE, 0xAB}, 6)) ++plain;
        }
    EXPECT_GT(highlighted, 0) << "the highlighted caption";
    EXPECT_GT(plain, 0) << "the other two";
}
