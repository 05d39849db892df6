// The game manager's frame in the running game: the two frame times, the per-frame struct pools,
// the bus delivery and the drawing order, the controller screen check, the controller events and
// the manager's tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripts/BuildAnswers.h"
#include "FakeControllerSource.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "Run/Run_Frame.h"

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
    // The save record's two layouts: 0 without a controller, 1 with one.
    const RValue save = game.Keep(f.New(game::cls::Message));
    qfl::Set(qfl::ToObject(save), game::var::display, qfl::Real(0));
    qfl::Set(qfl::ToObject(save), game::var::backboneControllerScreenDisplay, qfl::Real(1));
    qfl::SetGlobal(game::glob::saveData, save);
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
        if (c.evt >= 0) EXPECT_EQ(Real(qfl::Get(resizer, game::var::mAspect)), 0);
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
