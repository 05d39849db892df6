// The game manager's frame in the running game: the two frame times, the per-frame struct pools,
// the bus delivery and the drawing order, the controller screen check, the controller events and
// the manager's tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "scripts/BuildAnswers.h"
#include "App/EAGLView.h"
#include "FakeControllerSource.h"
#include "GLTest.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;

RValue GameFrameResizer(gamefixture::Game& game)
{
    return game.Call().frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
}
RValue GameFrameManager(gamefixture::Game& game)
{
    return game.Call().frame.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
}
RValue GameFrameStates()
{
    return qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
}
// Pops every state, so that a case starts from an empty stack.
void GameFrameClear(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    while (gamefixture::Number(f.Call(game::fn::ds_list_size, GameFrameStates())) > 0)
        f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}
// The mName of every state, bottom first.
std::vector<std::string> GameFrameNames(gamefixture::Game& game)
{
    std::vector<std::string> names;
    auto& f = game.Call().frame;
    const int32_t n = gamefixture::Number(f.Call(game::fn::ds_list_size, GameFrameStates()));
    for (int32_t i = 0; i < n; ++i)
        names.push_back(gamefixture::TextOfValue(
            qfl::Get(f.Call(game::fn::ds_list_find_value, GameFrameStates(), qfl::Real(i)), game::var::mName)));
    return names;
}
// The lines of the log that end in `suffix` (one callback's calls), in order.
std::vector<std::string> GameFrameCalls(const std::string& suffix)
{
    std::vector<std::string> calls;
    for (const std::string& line : Log())
        if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            calls.push_back(line);
    return calls;
}
// The smallest rectangle holding every pixel of `colour` (0xBBGGRR) in the frame; w 0 when none.
struct GameFrameBox
{
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive
    int32_t Width() const { return x1 - x0 + 1; }
};
uint32_t GameFramePixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba & 0xFFFFFFu;
}
GameFrameBox GameFrameBoxOf(const host::FrameImage& frame, uint32_t colour)
{
    GameFrameBox box{frame.width, frame.height, -1, -1};
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            if (GameFramePixel(frame, x, y) == colour)
            {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    if (box.x1 < 0) box = GameFrameBox{};
    return box;
}
// The pixels of `colour` inside the rectangle, its edges (where a stretched sprite's border texels
// may blend) left out.
int32_t GameFrameCountInside(const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             uint32_t colour, int32_t* all)
{
    int32_t count = 0;
    *all = 0;
    for (int32_t y = y0 + 1; y < y1; ++y)
        for (int32_t x = x0 + 1; x < x1; ++x)
        {
            ++*all;
            if (GameFramePixel(frame, x, y) == colour) ++count;
        }
    return count;
}
} // namespace

TEST(GameFrame, TheFrameTimesFollowTheClockPauseModifierAndHitPause)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.Frames(2); // into the splash room

    struct TimeCase
    {
        const char* what;
        int64_t micros;
        bool pause;
        double modifier;
        bool hitPause;
        double dt2, dt;
    };
    const TimeCase cases[] = {
        {"a 50 ms frame is capped at 1/30", 50'000, false, 1, false, 1.0 / 30, 1.0 / 30},
        {"a 10 ms frame", 10'000, false, 1, false, 0.01, 0.01},
        {"pause stops dt, dt2 runs on", 10'000, true, 1, false, 0.01, 0},
        {"dtModifier 0.5 halves dt", 10'000, false, 0.5, false, 0.01, 0.005},
        {"a hit pause zeroes dt for the frame", 10'000, false, 1, true, 0.01, 0},
    };
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        game.SetTickMicros(c.micros);
        qfl::SetGlobal(game::glob::pause, qfl::Bool(c.pause));
        qfl::SetGlobal(game::glob::dtModifier, qfl::Real(c.modifier));
        RValue hit;
        if (c.hitPause)
            hit = game.Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                         game::obj::o_HitPause.Ref());
        // The engine's frame time as the frame's start measured it, then the manager's Begin Step.
        g_DeltaTime = c.micros;
        QFLObject* gm = qfl::ToObject(GameFrameManager(game));
        game::qfl_Object_o_GameManager_Step_1(gm, gm);
        EXPECT_NEAR(Real(qfl::Global(game::glob::dt2)), c.dt2, 1e-9);
        EXPECT_NEAR(Real(qfl::Global(game::glob::dt)), c.dt, 1e-9);
        if (c.hitPause) game.Call().frame.Call(game::fn::instance_destroy, hit);
        qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
    }

    // A room start puts dtModifier back to 1.
    qfl::SetGlobal(game::glob::dtModifier, qfl::Real(0.25));
    game.Call().frame.Call(game::fn::room_goto, game::rm::title.Ref());
    game.Frames(2);
    EXPECT_EQ(Real(qfl::Global(game::glob::dtModifier)), 1);

    // After a Begin Step both struct pools hand out their first struct again.
    for (const auto* pool : {&game::glob::CollisionEventPool, &game::glob::Vec2EventPool})
    {
        const RValue first = game.Call().frame.CallMember(qfl::Global(*pool), game::var::Get);
        const RValue second = game.Call().frame.CallMember(qfl::Global(*pool), game::var::Get);
        EXPECT_NE(qfl::ToObject(first), qfl::ToObject(second));
        game.Frames(1);
        EXPECT_EQ(qfl::ToObject(game.Call().frame.CallMember(qfl::Global(*pool), game::var::Get)),
                  qfl::ToObject(first));
    }
    const RValue record = game.Call().frame.CallMember(qfl::Global(game::glob::CollisionEventPool), game::var::Get);
    EXPECT_EQ(Real(qfl::Get(record, game::var::thisHitbox)), -4);
    EXPECT_EQ(Real(qfl::Get(record, game::var::collisionDepth)), -1);
    EXPECT_EQ(Real(qfl::Get(qfl::Get(record, game::var::contactNormal), game::var::x)), 0);
}

TEST(GameFrame, TheStepDeliversAfterEveryUpdateAndTheDrawsReachEveryStateBottomUp)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Frames(2);
    GameFrameClear(game);
    auto& f = game.Call().frame;
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    const RValue listener = game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    const std::string id = gamefixture::TextOfValue(listener);

    // A blocking bottom under a non-blocking top that posts in its OnUpdate: both update, then the
    // event reaches the listener and both states, then both draw from the bottom up.
    f.CallMember(manager, game::var::PushState, game.State("A", true));
    f.CallMember(manager, game::var::PushState, game.State("B", false));
    gamefixture::Hooks()["B:OnUpdate"] = [&](QFLObject*)
    { f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kGachaTick), qfl::Real(-4)); };
    Log().clear();
    game.Frames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"B:OnUpdate", "A:OnUpdate", id + ":42", "B:OnEvent:42",
                                               "A:OnEvent:42", "A:OnDraw", "B:OnDraw", "A:OnDrawGUI",
                                               "B:OnDrawGUI"}));

    // A blocking top: the listener still hears the event, the states beneath do not, and every
    // state is still drawn, the top last.
    gamefixture::Hooks().erase("B:OnUpdate");
    f.CallMember(manager, game::var::PushState, game.State("C", true));
    gamefixture::Hooks()["C:OnUpdate"] = [&](QFLObject*)
    { f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kGachaTick), qfl::Real(-4)); };
    Log().clear();
    game.Frames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"C:OnUpdate", id + ":42", "C:OnEvent:42", "A:OnDraw", "B:OnDraw",
                                               "C:OnDraw", "A:OnDrawGUI", "B:OnDrawGUI", "C:OnDrawGUI"}));
}

TEST(GameFrame, TheControllerCheckFollowsTheStackAndTheBuild)
{
    using game::build::Answer;
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Frames(2);
    auto& f = game.Call().frame;
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    QFLObject* resizer = qfl::ToObject(GameFrameResizer(game));
    ASSERT_NE(resizer, nullptr);
    QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
    ASSERT_NE(input, nullptr);
    // The save record's two layouts: 0 without a controller, 1 with one. The record is the game's
    // own, so the menu the check rebuilds finds every field it reads.
    const RValue save = qfl::Global(game::glob::saveData);
    ASSERT_NE(qfl::ToObject(save), nullptr);
    qfl::Set(qfl::ToObject(save), game::var::display, qfl::Real(0));
    qfl::Set(qfl::ToObject(save), game::var::backboneControllerScreenDisplay, qfl::Real(1));
    // A phone: the controller layouts never change on an iPad.
    f.Call(game::fn::ds_map_set, qfl::Global(game::glob::osInfo), qfl::Text("uiIdiom"), qfl::Real(0));
    const RValue listener = game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    const std::string id = gamefixture::TextOfValue(listener);

    struct CheckCase
    {
        const char* what;
        std::vector<std::pair<std::string, bool>> stack; // mName, blocking; bottom first
        bool attached;                                   // a controller attached
        double tate;                                     // the resizer's tate mode before
        bool desktop;
        std::vector<std::string> after; // the stack's names after the check
        int32_t evt;                    // the event posted (-1 none)
        double tateAfter;
    };
    const std::vector<CheckCase> cases = {
        {"menu, switching", {{"MenuState", true}}, true, 0, false, {"MenuState", "BlackScreenState"}, 33, 1},
        {"menu, undoing", {{"MenuState", true}, {"X", true}}, false, 1, false, {"MenuState", "BlackScreenState"}, 34, 0},
        {"menu under TransitInState waits", {{"MenuState", true}, {"TransitInState", true}}, true, 0, false,
         {"MenuState", "TransitInState"}, -1, 0},
        {"menu under TransitOutState waits", {{"MenuState", true}, {"TransitOutState", true}}, true, 0, false,
         {"MenuState", "TransitOutState"}, -1, 0},
        {"play, switching", {{"GamePlayState", true}}, true, 0, false, {"GamePlayState", "BlackScreenState"}, 33, 1},
        {"play, undoing", {{"GamePlayState", true}}, false, 1, false, {"GamePlayState", "BlackScreenState"}, 33, 0},
        {"play waits while a transition is anywhere on the stack",
         {{"GamePlayState", true}, {"TransitOutState", true}, {"X", false}}, true, 0, false,
         {"GamePlayState", "TransitOutState", "X"}, -1, 0},
        {"a title bottom: nothing", {{"TitleState", true}}, true, 0, false, {"TitleState"}, -1, 0},
        {"a splash bottom under a menu: nothing", {{"SplashVideoState", true}, {"MenuState", true}}, true, 0, false,
         {"SplashVideoState", "MenuState"}, -1, 0},
        {"an empty stack: nothing", {}, true, 0, false, {}, -1, 0},
        {"nothing due: nothing", {{"MenuState", true}}, true, 1, false, {"MenuState"}, -1, 1},
        {"a desktop build never runs it", {{"MenuState", true}}, true, 0, true, {"MenuState"}, -1, 0},
    };
    for (const CheckCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFrameClear(game);
        for (const auto& [name, blocking] : c.stack)
            f.CallMember(manager, game::var::PushState, game.State(name, blocking));
        qfl::Set(input, game::var::_MFiControllerAttached, qfl::Bool(c.attached));
        qfl::Set(resizer, game::var::mTateMode, qfl::Real(c.tate));
        qfl::Set(resizer, game::var::mAspect, qfl::Real(-1));
        Log().clear();
        {
            game::build::ForcedBuildAnswer desktop(Answer::is_targeting_desktop, c.desktop);
            QFLObject* gm = qfl::ToObject(GameFrameManager(game));
            game::qfl_Object_o_GameManager_Alarm_0(gm, gm);
        }
        EXPECT_EQ(GameFrameNames(game), c.after);
        EXPECT_EQ(Real(qfl::Get(resizer, game::var::mTateMode)), c.tateAfter);
        if (c.evt >= 0) { EXPECT_EQ(Real(qfl::Get(resizer, game::var::mAspect)), 0); }
        Log().clear();
        game.Frames(3); // the bus delivers in a later Step (the menu first changes room)
        bool heard = false;
        for (const std::string& line : Log())
            if (line.rfind(id + ":", 0) == 0) heard = heard || line == id + ":" + std::to_string(c.evt);
        EXPECT_EQ(heard, c.evt >= 0);
    }

    // The black screen pops itself in its 5th update; the check is armed one frame after a room
    // start and then every 60 frames.
    GameFrameClear(game);
    f.CallMember(manager, game::var::PushState, f.New(game::cls::BlackScreenState));
    game.Frames(4);
    EXPECT_EQ(GameFrameNames(game), std::vector<std::string>{"BlackScreenState"});
    game.Frames(1);
    EXPECT_TRUE(GameFrameNames(game).empty());
    f.CallMember(manager, game::var::PushState, game.State("MenuState", true));
    qfl::Set(input, game::var::_MFiControllerAttached, qfl::Bool(true));
    qfl::Set(resizer, game::var::mTateMode, qfl::Real(0));
    f.Call(game::fn::room_goto, game::rm::title.Ref());
    game.Frames(1); // the room start arms the check for the next frame
    ASSERT_EQ(GameFrameNames(game), std::vector<std::string>{"MenuState"});
    game.Frames(1);
    EXPECT_EQ(GameFrameNames(game), (std::vector<std::string>{"MenuState", "BlackScreenState"}));

    // Then every 60 frames: a game under way, its layout put back after each cover, is covered
    // again 60 frames after the check last ran, and in no frame between.
    GameFrameClear(game);
    f.CallMember(manager, game::var::PushState, game.State("GamePlayState", true));
    QFLObject* gm = qfl::ToObject(GameFrameManager(game));
    RValue soon = qfl::Real(1);
    ASSERT_TRUE(Variable_BuiltIn_Set(gm, Variable_BuiltIn_Find("alarm"), 0, &soon));
    std::vector<int32_t> covered;
    for (int32_t frame = 1; frame <= 125; ++frame)
    {
        qfl::Set(resizer, game::var::mTateMode, qfl::Real(0));
        game.Frames(1);
        const std::vector<std::string> names = GameFrameNames(game);
        if (names.size() == 2 && names[1] == "BlackScreenState" && qfl::Equal(qfl::Get(resizer, game::var::mTateMode), qfl::Real(1)))
            covered.push_back(frame);
    }
    EXPECT_EQ(covered, (std::vector<int32_t>{1, 61, 121}));
    GameFrameClear(game);
}

TEST(GameFrame, ControllerEventsReachTheInputManagerAndDestroyFreesItsLists)
{
    FakeControllerSource controllers;
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Frames(2);
    auto& f = game.Call().frame;
    QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
    ASSERT_NE(input, nullptr);
    const RValue listener = game.Listener();
    f.Call(game::qfl_Script_message_bus_subscribe, listener);
    const std::string id = gamefixture::TextOfValue(listener);
    const RValue pads = qfl::Get(input, game::var::mGamepadIDs);

    controllers.Connect(7, "MFi");
    Log().clear();
    game.Frames(2); // discovered in one frame's asynchronous events, 90 delivered in the next Step
    EXPECT_EQ(gamefixture::Number(f.Call(game::fn::ds_list_size, pads)), 1);
    EXPECT_TRUE(qfl::Truth(f.CallMember(input, game::var::IsMFiControllerAttached)));
    EXPECT_NE(std::find(Log().begin(), Log().end(), id + ":90"), Log().end());

    controllers.Disconnect(7);
    Log().clear();
    game.Frames(2);
    EXPECT_EQ(gamefixture::Number(f.Call(game::fn::ds_list_size, pads)), 0);
    EXPECT_FALSE(qfl::Truth(f.CallMember(input, game::var::IsMFiControllerAttached)));
    EXPECT_NE(std::find(Log().begin(), Log().end(), id + ":91"), Log().end());

    // Destroy: the input manager's lists and maps go, then the listener list.
    const RValue manager = GameFrameManager(game);
    const RValue listeners = qfl::Get(qfl::ToObject(manager), game::var::mListeners);
    const RValue buttons = qfl::Get(input, game::var::mButtons);
    QFLObject* gm = qfl::ToObject(manager);
    ASSERT_TRUE(qfl::Truth(gamefixture::Builtin("ds_exists", {buttons, qfl::Real(1)})));
    ASSERT_TRUE(qfl::Truth(gamefixture::Builtin("ds_exists", {listeners, qfl::Real(2)})));
    game::qfl_Object_o_GameManager_Destroy_0(gm, gm);
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {buttons, qfl::Real(1)})));
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {pads, qfl::Real(2)})));
    EXPECT_FALSE(qfl::Truth(gamefixture::Builtin("ds_exists", {listeners, qfl::Real(2)})));
    // Fresh ones for the rest of the game's frames.
    qfl::Set(gm, game::var::mListeners, f.Call(game::fn::ds_list_create));
    qfl::SetGlobal(game::glob::inputManager, f.New(game::cls::InputManager));
}

// Two test states draw overlapping blocks of sprite 443 in the room, red beneath and blue on top:
// the manager's Draw reaches both from the bottom up, so the overlap reads back blue.
TEST(GameFrame, TheTopStatesBlockIsDrawnOverTheBlockOfTheStateBeneath)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Frames(2);
    GameFrameClear(game);
    auto& f = game.Call().frame;
    const RValue camera = qfl::GetBuiltin(qfl::ToObject(GameFrameResizer(game)), game::builtin::view_camera, 0);
    // A block from (a, a) to (a + 0.4, a + 0.4) in view fractions.
    auto block = [&](double a, double colour)
    {
        const double vx = Real(gamefixture::Builtin("camera_get_view_x", {camera}));
        const double vy = Real(gamefixture::Builtin("camera_get_view_y", {camera}));
        const double vw = Real(gamefixture::Builtin("camera_get_view_width", {camera}));
        const double vh = Real(gamefixture::Builtin("camera_get_view_height", {camera}));
        gamefixture::Builtin("draw_sprite_ext",
                             {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(vx + vw * a), qfl::Real(vy + vh * a),
                              qfl::Real(vw * 0.4), qfl::Real(vh * 0.4), qfl::Real(0), qfl::Real(colour), qfl::Real(1)});
    };
    constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
    gamefixture::Hooks()["red:OnDraw"] = [&](QFLObject*) { block(0.2, kRed); };
    gamefixture::Hooks()["blue:OnDraw"] = [&](QFLObject*) { block(0.4, kBlue); };
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    // The top is blocking: the state beneath is drawn all the same.
    f.CallMember(manager, game::var::PushState, game.State("red", false));
    f.CallMember(manager, game::var::PushState, game.State("blue", true));
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    game.Frames(2);
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame);
    ASSERT_GT(frame.width, 0);

    const GameFrameBox red = GameFrameBoxOf(frame, kRed), blue = GameFrameBoxOf(frame, kBlue);
    ASSERT_GT(red.Width(), 4);
    ASSERT_GT(blue.Width(), 4);
    // The red block starts up and to the left of the blue one and reaches into it.
    EXPECT_LT(red.x0, blue.x0);
    EXPECT_LT(red.y0, blue.y0);
    EXPECT_GT(red.x1, blue.x0 + 2);
    EXPECT_GT(red.y1, blue.y0 + 2);
    // The whole blue block is blue, the overlap included; the overlap holds no red.
    int32_t all = 0;
    EXPECT_EQ(GameFrameCountInside(frame, blue.x0, blue.y0, blue.x1, blue.y1, kBlue, &all), all);
    EXPECT_EQ(GameFrameCountInside(frame, blue.x0, blue.y0, red.x1, red.y1, kRed, &all), 0);
    EXPECT_GT(all, 0);
    // Outside the blue block the red one is whole.
    EXPECT_EQ(GameFrameCountInside(frame, red.x0, red.y0, blue.x0 - 1, red.y1, kRed, &all), all);
    GameFrameClear(game);
}

// The OnEvent, Draw and Draw GUI walks count the states once; when a callback pops states so that
// the next index lies past the end of the list, the walk stops there without an error.
TEST(GameFrame, AWalkShortenedByItsCallbacksStopsAtTheEndOfTheList)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Frames(2);
    auto& f = game.Call().frame;
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    auto popTwo = [&](QFLObject*)
    {
        f.CallMember(manager, game::var::PopState);
        f.CallMember(manager, game::var::PopState);
    };
    struct WalkCase
    {
        const char* hook;   // the callback that pops two states
        const char* suffix; // the calls looked at
        std::vector<std::string> calls;
    };
    const WalkCase cases[] = {
        {"A:OnDraw", ":OnDraw", {"A:OnDraw"}},
        {"A:OnDrawGUI", ":OnDrawGUI", {"A:OnDrawGUI"}},
        {"C:OnEvent", ":OnEvent:42", {"C:OnEvent:42"}},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.hook);
        GameFrameClear(game);
        for (const char* name : {"A", "B", "C"})
            f.CallMember(manager, game::var::PushState, game.State(name, false));
        gamefixture::Hooks().clear();
        gamefixture::Hooks()[c.hook] = popTwo;
        gamefixture::Hooks()["C:OnUpdate"] = [&](QFLObject*)
        { f.Call(game::qfl_Script_trigger_event, qfl::Real(game::evt::kGachaTick), qfl::Real(-4)); };
        Log().clear();
        game.Frames(1);
        EXPECT_EQ(GameFrameCalls(c.suffix), c.calls);
        EXPECT_EQ(GameFrameNames(game), std::vector<std::string>{"A"});
        EXPECT_TRUE(Quillfire_IsRunning());
    }
    gamefixture::Hooks().clear();
    GameFrameClear(game);
}
