// The tutorial on the real engine in the tutorial room: the base state's hand-over, pause, physics
// switch, forwarding, text outline, colours, panel scale and touch controls; the waypoints; the four
// steps and the whole chain under injected keys into the classic round; the surfaces and buttons
// given back on leaving; the template play state; and a step-2 frame read back from the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "GameSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "Run/Run_Frame.h"
#include "host/Folders.h"
#include "../../game/scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

// The USB HID usages of the arrow keys and the space bar.
constexpr int32_t kTutHidRight = 0x4F, kTutHidLeft = 0x50, kTutHidSpace = 0x2C;

std::string TutClass(const RValue& value)
{
    QFLObject* object = qfl::ToObject(value);
    return object != nullptr && object->m_className != nullptr ? object->m_className : "?";
}
double TutNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
bool TutFlag(const RValue& object, const qfl::MemberName& member)
{
    return qfl::Truth(qfl::Get(object, member));
}
std::string TutText(const RValue& object, const qfl::MemberName& member)
{
    return gamefixture::TextOfValue(qfl::Get(object, member));
}
double TutBuiltin(const RValue& instance, const qfl::BuiltinVariableName& variable)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(instance), variable));
}
std::string TutSaveBytes()
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "save.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A test built-in that answers true (a controller that is attached).
void TutTrue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(true);
}

// The game with the splash left and a listener of the game manager that records what is posted;
// keys are held through the host's input stream, and frames run through the game view's ticks.
class TutorialGame
{
  public:
    TutorialGame()
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        // The first frames make the persistent surfaces (the post-processing's), counted from then on.
        game.Frames(2);
        listener = game.Listener();
        listenerName = gamefixture::TextOfValue(listener);
        Builtin("ds_list_add", {qfl::Get(game::obj::o_GameManager.Ref(), game::var::mListeners), listener});
        int32_t id = -1;
        if (!Code_Function_Find("test_tut_true", &id)) Code_Function_Add("test_tut_true", TutTrue, 0);
    }
    ~TutorialGame() { Hold({}); }
    TutorialGame(const TutorialGame&) = delete;
    TutorialGame& operator=(const TutorialGame&) = delete;

    bool Ready() const { return game.Ready(); }
    qfl::Frame& F() { return game.Call().frame; }
    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }

    // Frames until `done` holds (at most `limit`); the number run, or -1 when it never held.
    int FramesUntil(const std::function<bool()>& done, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            game.Tick();
            if (done()) return i;
        }
        return -1;
    }
    // A new state of `cls` made the top of the stack (ChangeState), entered and its room started.
    RValue Start(qfl::StructClass& cls, int frames = 2)
    {
        const RValue state = game.Keep(F().New(cls));
        F().CallMember(Manager(), game::var::ChangeState, state);
        game.Frames(frames);
        // The room's start can take a frame more (the first game of a process loads its audio).
        FramesUntil(
            [&] { return qfl::Truth(F().Call(game::fn::instance_exists, game::obj::o_Player.Ref())); }, 10);
        gamefixture::Log().clear();
        return state;
    }
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states, F().Call(game::fn::ds_list_size, states) - 1);
    }
    std::vector<std::string> Stack() { return game.Stack(Manager()); }
    // Keys held from the next frame on (the others are released).
    void Hold(const std::set<int32_t>& keys)
    {
        for (int32_t key : m_held)
            if (keys.count(key) == 0) game.Key(false, key);
        for (int32_t key : keys)
            if (m_held.count(key) == 0) game.Key(true, key);
        m_held = keys;
    }
    void Frames(int n) { game.Frames(n); }
    // The tutorial's events (29, 53, 54) posted since the log was last cleared; the player's own
    // (jumps, landings) are left out.
    std::vector<int32_t> Posted()
    {
        std::vector<int32_t> evts;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(listenerName + ":", 0) == 0)
            {
                const int32_t evt = std::stoi(line.substr(listenerName.size() + 1));
                if (evt == 29 || evt == 53 || evt == 54) evts.push_back(evt);
            }
        return evts;
    }
    int32_t PostedCount(int32_t evt)
    {
        const std::vector<int32_t> evts = Posted();
        return static_cast<int32_t>(std::count(evts.begin(), evts.end(), evt));
    }
    RValue Player() { return F().Call(game::fn::instance_find, game::obj::o_Player.Ref(), qfl::Real(0)); }
    double PlayerY() { return TutBuiltin(Player(), game::builtin::y); }
    // Puts the player at (x, y), at rest.
    void PlacePlayer(double x, double y)
    {
        QFLObject* p = qfl::ToObject(Player());
        qfl::SetBuiltin(p, game::builtin::x, qfl::Real(x));
        qfl::SetBuiltin(p, game::builtin::y, qfl::Real(y));
        F().CallMember(qfl::Get(p, game::var::mVel), game::var::Set, qfl::Real(0), qfl::Real(0));
    }
    // A bus message of `evt` handed to the state's OnEvent.
    void Event(const RValue& state, double evt, const RValue& parameters = qfl::Real(-4))
    {
        F().CallMember(state, game::var::OnEvent, F().New(game::cls::Message, qfl::Real(evt), parameters));
    }
    // A struct (or instance) whose method `member` records its calls under `name` ("name:<evt>").
    static void Record(const RValue& holder, const qfl::MemberName& member, const char* name)
    {
        QFLObject* object = qfl::ToObject(holder);
        ASSERT_NE(object, nullptr) << name;
        qfl::Set(object, game::var::mName, qfl::Text(name));
        qfl::Set(object, member, gamefixture::BuiltinId("test_bus_record"));
    }
    // The lines the recorders logged under `name`.
    static std::vector<std::string> Heard(const std::string& name)
    {
        std::vector<std::string> lines;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(name + ":", 0) == 0) lines.push_back(line);
        return lines;
    }
    // A controller attached in the screen layout it is drawn in: the controller display mode.
    void ControllerMode()
    {
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::inputManager)), game::var::IsMFiControllerAttached,
                 gamefixture::BuiltinId("test_tut_true"));
        F().Call(game::fn::ds_map_set, qfl::Global(game::glob::osInfo), qfl::Text("uiIdiom"), qfl::Real(0));
        const RValue tate =
            qfl::Get(F().Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0)),
                     game::var::mTateMode);
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        qfl::Set(save, game::var::backboneControllerScreenDisplay, tate);
        qfl::Set(save, game::var::display, tate);
    }

    gamefixture::Game game;
    RValue listener;
    std::string listenerName;
    // Set by a test whose frames are read for their states, events and draw calls only.
    std::optional<gamefixture::UndrawnFrames> undrawn;

  private:
    std::set<int32_t> m_held;
};
} // namespace

// ToNextRoom waits 0.5 s without a delay or with undefined, else the delay given; then event 29
// and a pushed transition over the step, which is paused (every physics entity's image_speed 0)
// and still on the stack; when the band has closed the step is gone, the next step is the top and
// the tutorial room has started afresh with a new player.
TEST(GameTutorialBase, HandsOverAfterItsDelayThroughTheTransition)
{
    struct DelayCase
    {
        const char* what;
        std::vector<RValue> args;
        int frames;
    };
    for (const DelayCase& c : {DelayCase{"none", {}, 30}, DelayCase{"undefined", {qfl::Undefined()}, 30},
                               DelayCase{"0.75", {qfl::Real(0.75)}, 45}})
    {
        SCOPED_TRACE(c.what);
        TutorialGame t;
        ASSERT_TRUE(t.Ready());
        t.undrawn.emplace();
        const RValue step = t.Start(game::cls::Tutorial2State);
        qfl::Set(qfl::ToObject(t.Player()), game::var::mName, qfl::Text("old")); // marks this player
        if (c.args.empty())
            t.F().CallMember(step, game::var::ToNextRoom);
        else
            t.F().CallMember(step, game::var::ToNextRoom, c.args[0]);
        const int waited = t.FramesUntil([&] { return t.PostedCount(29) > 0; }, 120);
        EXPECT_NEAR(waited, c.frames, 1);
        EXPECT_EQ(t.Stack(), (std::vector<std::string>{"Tutorial2State", "TransitOutState"}));
        t.Frames(1);
        const int entities = Number(Builtin("instance_number", {game::obj::o_PhysicsEntity.Ref()}));
        EXPECT_GT(entities, 0);
        for (int i = 0; i < entities; ++i)
            EXPECT_EQ(TutBuiltin(Builtin("instance_find", {game::obj::o_PhysicsEntity.Ref(), qfl::Real(i)}),
                                 game::builtin::image_speed),
                      0)
                << "paused";
        {
            BuiltinRecorder recorder({"draw_sprite_ext"});
            t.Frames(1);
            int fills = 0;
            for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_sprite_ext"))
                fills += call.Real(0) == game::spr::spr_pixel.index && call.Real(4) == 140 * 3;
            EXPECT_EQ(fills, 1) << "the paused step is still drawn";
        }
        const int closed = t.FramesUntil(
            [&] {
                return t.Stack() == std::vector<std::string>{"Tutorial3State", "TransitInState"};
            },
            60);
        EXPECT_GT(closed, 0);
        t.Frames(1);
        EXPECT_EQ(Run_RoomIndex, game::rm::tutorial.index);
        EXPECT_FALSE(qfl::Truth(Builtin("variable_instance_exists", {t.Player(), qfl::Text("mName")})))
            << "a new player";
        EXPECT_EQ(t.PostedCount(29), 1);
    }
}

// With mPausePhysics the player is neither stepped nor moved while right is held, yet its
// animation keeps its speed; switched back, it walks.
TEST(GameTutorialBase, PausedPhysicsStopsThePlayerButNotItsAnimation)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial2State);
    t.PlacePlayer(70, 100);
    qfl::Set(qfl::ToObject(step), game::var::mPausePhysics, qfl::Bool(true));
    t.Hold({kTutHidRight});
    t.Frames(10);
    EXPECT_EQ(TutBuiltin(t.Player(), game::builtin::x), 70);
    EXPECT_EQ(t.PlayerY(), 100) << "not even gravity";
    EXPECT_EQ(TutBuiltin(t.Player(), game::builtin::image_speed), Real(qfl::Global(game::glob::dtModifier)));
    qfl::Set(qfl::ToObject(step), game::var::mPausePhysics, qfl::Bool(false));
    t.Frames(10);
    EXPECT_GT(TutBuiltin(t.Player(), game::builtin::x), 70);
    EXPECT_GT(t.PlayerY(), 100);
}

// OnEvent hands every message to the in-game music manager, the sound manager and the step's effect
// manager, in that order, and does nothing else (an event 11 or 15 does not count or restart).
TEST(GameTutorialBase, ForwardsMessagesToTheThreeManagersOnly)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial2State);
    t.game.RecordManagers();
    TutorialGame::Record(qfl::Get(step, game::var::mFXManager), game::var::OnEvent, "fx");
    for (const double evt : {11.0, 15.0, 54.0})
        t.Event(step, evt);
    std::vector<std::string> heard;
    for (const std::string& line : gamefixture::Log())
        if (line.rfind("ingame:", 0) == 0 || line.rfind("sfx:", 0) == 0 || line.rfind("fx:", 0) == 0)
            heard.push_back(line);
    EXPECT_EQ(heard, (std::vector<std::string>{"ingame:11", "sfx:11", "fx:11", "ingame:15", "sfx:15", "fx:15",
                                               "ingame:54", "sfx:54", "fx:54"}));
    t.Frames(90);
    EXPECT_EQ(t.Stack(), (std::vector<std::string>{"Tutorial2State"})) << "no restart, no hand-over";
}

// The instruction's outline is 4 thick in English (locale 0), 2.25 in the two Chinese locales (7 and
// 8) and 2 in the others: the step's text draws exactly what the outlined text draws with that
// thickness, at the text's place and colour.
TEST(GameTutorialBase, TheOutlineThicknessFollowsTheLocale)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    const RValue step = t.Start(game::cls::Tutorial2State);
    qfl::Set(qfl::ToObject(step), game::var::mTextWobbleElapsed, qfl::Real(0));
    const RValue text = qfl::Get(step, game::var::mInstructionText);
    auto drawn = [&](const std::function<void()>& draw)
    {
        BuiltinRecorder recorder({"draw_text_ext_transformed", "draw_text_transformed_color"});
        gamesurface::Draw(420, 570, draw, "outline");
        std::vector<std::string> calls;
        for (const BuiltinRecorder::Call& call : recorder.Calls())
            calls.push_back(call.name + " " + std::to_string(call.Real(0)) + "," +
                            std::to_string(call.Real(1)));
        return calls;
    };
    auto outlined = [&](double thickness)
    {
        return drawn(
            [&]
            {
                for (const auto& [y, colour] : {std::pair{244.0, 0x1A1A1A}, std::pair{240.0, 0x24CBDD}})
                    t.F().Call(game::qfl_Script_draw_outline_text_ext_localized, qfl::Real(210), qfl::Real(y),
                               text, qfl::Real(30), qfl::Real(390 / 1.5), qfl::Real(1.5), qfl::Real(colour),
                               qfl::Real(thickness));
            });
    };
    struct LocaleCase
    {
        double locale, thickness;
    };
    QFLObject* texts = qfl::ToObject(qfl::Global(game::glob::textManager));
    for (const LocaleCase c : {LocaleCase{0, 4}, LocaleCase{7, 2.25}, LocaleCase{8, 2.25}, LocaleCase{3, 2}})
    {
        SCOPED_TRACE(c.locale);
        qfl::Set(texts, game::var::mLocale, qfl::Real(c.locale));
        const std::vector<std::string> mine = drawn([&] { t.F().CallMember(step, game::var::DrawText); });
        EXPECT_FALSE(mine.empty());
        EXPECT_EQ(mine, outlined(c.thickness));
        EXPECT_NE(mine, outlined(c.thickness + 1)) << "the thickness shows in what is drawn";
    }
    qfl::Set(texts, game::var::mLocale, qfl::Real(0));
}

// The panel scale: 1.225 in tate mode and on desktop, else 1, fixed for the step's life (a rotation
// and the state's resize leave it).
TEST(GameTutorialBase, ThePanelScaleIsFixedForTheStep)
{
    using game::build::Answer;
    struct ScaleCase
    {
        bool desktop, tate;
        double scale;
    };
    for (const ScaleCase c :
         {ScaleCase{false, false, 1}, ScaleCase{false, true, 1.225}, ScaleCase{true, false, 1.225}})
    {
        SCOPED_TRACE(std::string(c.desktop ? "desktop" : "touch") + (c.tate ? " tate" : ""));
        game::build::ForcedBuildAnswer desktop(Answer::is_targeting_desktop, c.desktop);
        TutorialGame t;
        ASSERT_TRUE(t.Ready());
        t.undrawn.emplace();
        Builtin("variable_instance_set",
                {game::obj::o_ScreenResizer.Ref(), qfl::Text("mTateMode"), qfl::Bool(c.tate)});
        const RValue step = t.Start(game::cls::Tutorial1State);
        EXPECT_NEAR(TutNum(step, game::var::mPanelScale), c.scale, 1e-9);
        Builtin("variable_instance_set",
                {game::obj::o_ScreenResizer.Ref(), qfl::Text("mTateMode"), qfl::Bool(!c.tate)});
        t.F().CallMember(step, game::var::OnResize);
        t.Frames(2);
        EXPECT_NEAR(TutNum(step, game::var::mPanelScale), c.scale, 1e-9);
    }
}

// Touch builds make the three buttons and the movement zone (dragging on), updated and drawn each
// frame; in the controller display mode they are updated but not drawn; desktop builds make none.
TEST(GameTutorialBase, TouchControlsPerBuildAndDisplayMode)
{
    using game::build::Answer;
    struct ControlsCase
    {
        const char* what;
        bool desktop, controller, made, drawn;
    };
    for (const ControlsCase c : {ControlsCase{"touch", false, false, true, true},
                                 ControlsCase{"controller", false, true, true, false},
                                 ControlsCase{"desktop", true, false, false, false}})
    {
        SCOPED_TRACE(c.what);
        game::build::ForcedBuildAnswer desktop(Answer::is_targeting_desktop, c.desktop);
        TutorialGame t;
        ASSERT_TRUE(t.Ready());
        t.undrawn.emplace();
        if (c.controller) t.ControllerMode();
        const RValue step = t.Start(game::cls::Tutorial2State);
        for (const qfl::MemberName* member : {&game::var::mLeftButton, &game::var::mRightButton,
                                              &game::var::mJumpButton, &game::var::mMovementZone})
            EXPECT_EQ(qfl::IsUndefined(qfl::Get(step, *member)), !c.made);
        if (!c.made)
        {
            EXPECT_TRUE(qfl::IsUndefined(qfl::Global(game::glob::leftButton)));
            t.Frames(2);
            continue;
        }
        EXPECT_TRUE(TutFlag(qfl::Get(step, game::var::mMovementZone), game::var::activateOnDrag));
        EXPECT_EQ(qfl::ToObject(qfl::Global(game::glob::jumpButton)),
                  qfl::ToObject(qfl::Get(step, game::var::mJumpButton)));
        const RValue left = qfl::Get(step, game::var::mLeftButton);
        TutorialGame::Record(left, game::var::Draw, "draw");
        QFLObject* button = qfl::ToObject(left);
        const RValue updatedAt = qfl::Get(button, game::var::x);
        qfl::Set(button, game::var::x, qfl::Real(-500));
        gamefixture::Log().clear();
        t.Frames(3);
        EXPECT_EQ(TutorialGame::Heard("draw").size(), c.drawn ? 3u : 0u);
        EXPECT_EQ(TutNum(left, game::var::x), Real(updatedAt)) << "updated: laid out again from its anchor";
    }
}

// A waypoint bobs (y = ystart + 10 sin 6t) with its squash (x scale 1.025 + 0.125 s, y scale
// 0.85 - 0.15 s) while a step updates it; the player's touch meets it once: the tick stands at y 182,
// rises to 162 over 0.5 s on the back-out curve, then hovers by 1; a second touch changes nothing;
// ticks of waypoints met at different heights stand on one line. A waypoint no step drives neither
// bobs nor ticks, yet the player's touch still meets it.
TEST(GameTutorialWaypoint, BobsIsMetOnceAndRaisesItsTick)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial1State);
    qfl::Set(qfl::ToObject(step), game::var::mTutorialDone, qfl::Bool(true)); // no hand-over meanwhile
    auto& f = t.F();
    // The step's own waypoints go, so that only these count.
    f.Call(game::fn::instance_destroy, game::obj::o_TutorialWaypoint.Ref());
    t.PlacePlayer(70, 190);
    const RValue low = t.game.Keep(f.Call(game::qfl_Script_instance_create, qfl::Real(20), qfl::Real(160),
                                          game::obj::o_TutorialWaypoint.Ref()));
    const RValue high = t.game.Keep(f.Call(game::qfl_Script_instance_create, qfl::Real(120), qfl::Real(60),
                                           game::obj::o_TutorialWaypoint.Ref()));
    t.Frames(7);
    const double elapsed = TutNum(low, game::var::mElapsed);
    EXPECT_NEAR(elapsed, 7.0 / 60, 1e-3);
    const double s = std::sin(elapsed * 6);
    // (Instance positions and scales are kept in single precision.)
    EXPECT_NEAR(TutBuiltin(low, game::builtin::y), 160 + 10 * s, 1e-4);
    EXPECT_NEAR(TutBuiltin(low, game::builtin::image_xscale), 1.025 + 0.125 * s, 1e-6);
    EXPECT_NEAR(TutBuiltin(low, game::builtin::image_yscale), 0.85 - 0.15 * s, 1e-6);

    // Touched by the player (the engine's collision event), both in the same frame.
    t.PlacePlayer(20, TutBuiltin(low, game::builtin::y) + 4);
    t.Frames(1);
    EXPECT_TRUE(TutFlag(low, game::var::mWaypointMet));
    EXPECT_EQ(TutNum(low, game::var::mTickOffset), 8) << "the tick at y 182 in the frame of the touch";
    t.PlacePlayer(120, TutBuiltin(high, game::builtin::y) + 4);
    t.Frames(1);
    EXPECT_TRUE(TutFlag(high, game::var::mWaypointMet));
    t.PlacePlayer(70, 190);
    // During the rise the hover waits; at its end the tick stands at 162, both on one line.
    t.Frames(15);
    EXPECT_EQ(TutNum(low, game::var::mTickElapsed), 0);
    EXPECT_GT(TutNum(low, game::var::mTickOffset), 28) << "the back-out curve overshoots";
    t.Frames(20);
    EXPECT_TRUE(TutFlag(low, game::var::mTickTweenFinished));
    EXPECT_EQ(TutNum(low, game::var::mTickOffset), 28);
    EXPECT_EQ(TutNum(high, game::var::mTickOffset), 28);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    gamesurface::Draw(
        420, 570,
        [&]
        {
            for (const RValue& w : {low, high})
                t.F().CallMember(w, game::var::Draw);
        },
        "ticks");
    const std::vector<BuiltinRecorder::Call> ticks = recorder.CallsOf("draw_sprite_ext");
    ASSERT_EQ(ticks.size(), 2u);
    for (const BuiltinRecorder::Call& tick : ticks)
    {
        EXPECT_EQ(tick.Real(0), game::spr::spr_waypoint_tick.index);
        const RValue& w = tick.Real(2) < 210 ? low : high;
        const double hover = std::sin(TutNum(w, game::var::mTickElapsed) * 6);
        EXPECT_NEAR(tick.Real(3) / 3, 162 + hover, 1e-6);
        EXPECT_LE(std::abs(tick.Real(3) / 3 - 162), 1 + 1e-9);
    }
    // A second touch changes nothing.
    t.PlacePlayer(20, TutBuiltin(low, game::builtin::y) + 4);
    t.Frames(1);
    EXPECT_EQ(TutNum(low, game::var::mTickOffset), 28);
    t.Frames(1);
    EXPECT_EQ(TutNum(low, game::var::mTickOffset), 28);
}

// A waypoint in a room no step drives (a test state's, in the play room) neither bobs nor ticks,
// yet the player's touch, the engine's collision event, still meets it.
TEST(GameTutorialWaypoint, UndrivenItStandsStillYetIsMet)
{
    TutorialGame u;
    ASSERT_TRUE(u.Ready());
    u.F().CallMember(TutorialGame::Manager(), game::var::ChangeState, u.game.State("S"));
    Builtin("room_goto", {game::rm::play.Ref()});
    u.Frames(2);
    const RValue lone = u.game.Keep(u.F().Call(game::qfl_Script_instance_create, qfl::Real(40),
                                               qfl::Real(100), game::obj::o_TutorialWaypoint.Ref()));
    u.Frames(5);
    EXPECT_EQ(TutNum(lone, game::var::mElapsed), 0);
    EXPECT_EQ(TutBuiltin(lone, game::builtin::y), 100);
    u.PlacePlayer(40, 104);
    u.Frames(40);
    EXPECT_TRUE(TutFlag(lone, game::var::mWaypointMet)) << "the engine's collision still meets it";
    EXPECT_TRUE(TutFlag(lone, game::var::mTickTweenFinished));
    EXPECT_EQ(TutNum(lone, game::var::mTickElapsed), 0) << "no hover without a step";
}

// Each step's instruction, chosen once at construction: step 1 and 2 have a desktop text of their
// own, steps 3 and 4 one text for every build.
TEST(GameTutorialSteps, TakeTheirInstructionPerBuild)
{
    using game::build::Answer;
    struct TextCase
    {
        qfl::StructClass* cls;
        bool desktop;
        const char* key;
    };
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    for (const TextCase c : {TextCase{&game::cls::Tutorial1State, false, "tutorial_1"},
                             TextCase{&game::cls::Tutorial1State, true, "tutorial_1a"},
                             TextCase{&game::cls::Tutorial2State, false, "tutorial_2"},
                             TextCase{&game::cls::Tutorial2State, true, "tutorial_2a"},
                             TextCase{&game::cls::Tutorial3State, false, "tutorial_3"},
                             TextCase{&game::cls::Tutorial3State, true, "tutorial_3"},
                             TextCase{&game::cls::Tutorial4State, false, "tutorial_4"},
                             TextCase{&game::cls::Tutorial4State, true, "tutorial_4"}})
    {
        SCOPED_TRACE(std::string(c.key) + (c.desktop ? " desktop" : " touch"));
        RValue step;
        {
            game::build::ForcedBuildAnswer desktop(Answer::is_targeting_desktop, c.desktop);
            step = t.game.Keep(t.F().New(*c.cls));
        }
        const std::string text = TutText(step, game::var::mInstructionText);
        EXPECT_EQ(text.rfind(std::string(c.key) + "@", 0), 0u) << text;
        EXPECT_EQ(TutText(step, game::var::mName), "") << "the base's name";
        EXPECT_TRUE(TutFlag(step, game::var::mBlocking));
    }
}

// Step 1: waypoints at (30, 180) and (110, 180); the first met posts 53, the second 54 and starts
// the hand-over once, which leads to step 2 after 0.75 s and the transition; walking back into a
// met waypoint posts nothing. The movement hint shows until left or right is first held.
TEST(GameTutorialStep1, TwoWaypointsOneAfterTheOtherLeadToStep2)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial1State);
    std::vector<std::pair<double, double>> placed;
    for (qfl::With with(t.F(), game::obj::o_TutorialWaypoint.Ref()); with.Next();)
        placed.emplace_back(Real(qfl::GetBuiltin(t.F().Self(), game::builtin::x)),
                            Real(qfl::GetBuiltin(t.F().Self(), game::builtin::ystart)));
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::pair<double, double>>{{30, 180}, {110, 180}}));
    EXPECT_FALSE(TutFlag(step, game::var::mDrawCloud));

    auto hints = [&]
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        t.Frames(1);
        int n = 0;
        for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_sprite_ext"))
            n += call.Real(0) == game::spr::spr_tut_move_hint.index;
        return n;
    };
    EXPECT_EQ(hints(), 1);
    t.PlacePlayer(110, 190);
    t.Frames(3);
    EXPECT_EQ(t.Posted(), (std::vector<int32_t>{53}));
    EXPECT_EQ(hints(), 1) << "meeting a waypoint does not clear the hint";
    t.Hold({kTutHidLeft});
    t.Frames(1);
    t.Hold({});
    EXPECT_TRUE(TutFlag(step, game::var::mHasMoved));
    EXPECT_EQ(hints(), 0);
    t.PlacePlayer(110, 190);
    t.Frames(2);
    EXPECT_EQ(t.Posted(), (std::vector<int32_t>{53})) << "a met waypoint again: nothing";
    t.PlacePlayer(30, 190);
    t.Frames(2);
    EXPECT_EQ(t.Posted(), (std::vector<int32_t>{53, 54}));
    EXPECT_TRUE(TutFlag(step, game::var::mTutorialDone));
    gamefixture::Log().clear();
    const int waited = t.FramesUntil([&] { return t.PostedCount(29) > 0; }, 120);
    EXPECT_NEAR(waited, 45, 2);
    EXPECT_GT(t.FramesUntil([&] { return TutClass(t.Top()) == "Tutorial2State"; }, 60), 0);
    t.Frames(5);
    EXPECT_EQ(t.PostedCount(29), 1);
    EXPECT_EQ(t.Stack(), (std::vector<std::string>{"Tutorial2State"}));
}

// Both waypoints met in one frame: only 54 is posted, and the hand-over starts in that frame, once.
TEST(GameTutorialStep1, BothWaypointsInOneFramePostOnly54)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial1State);
    t.PlacePlayer(70, 190);
    for (qfl::With with(t.F(), game::obj::o_TutorialWaypoint.Ref()); with.Next();)
        qfl::Set(t.F().Self(), game::var::mWaypointMet, qfl::Bool(true));
    t.Frames(1);
    EXPECT_EQ(t.Posted(), (std::vector<int32_t>{54}));
    EXPECT_TRUE(TutFlag(step, game::var::mTutorialDone));
    const int waited = t.FramesUntil([&] { return t.PostedCount(29) > 0; }, 120);
    EXPECT_NEAR(waited, 44, 2);
    t.Frames(40);
    EXPECT_EQ(t.PostedCount(29), 1);
    EXPECT_EQ(t.PostedCount(54), 1);
}

// Steps 2 and 3: the player at the required height, equality included, posts 54 once, lifts the
// tick 150 -> 130 and hands over after 1 s to the next step; a player just below does nothing.
// The jump highlight shows until jump is first held.
TEST(GameTutorialStep23, TheHeightHandsOverOnce)
{
    struct HeightCase
    {
        qfl::StructClass* cls;
        double height;
        const char* next;
    };
    for (const HeightCase c : {HeightCase{&game::cls::Tutorial2State, 150, "Tutorial3State"},
                               HeightCase{&game::cls::Tutorial3State, 125, "Tutorial4State"}})
    {
        SCOPED_TRACE(c.next);
        TutorialGame t;
        ASSERT_TRUE(t.Ready());
        t.undrawn.emplace();
        const RValue step = t.Start(*c.cls);
        EXPECT_EQ(TutNum(step, game::var::mHeightReq), c.height);
        EXPECT_EQ(TutNum(step, game::var::mTickPosY), 150);
        qfl::Set(qfl::ToObject(step), game::var::mPausePhysics, qfl::Bool(true));
        auto highlights = [&]
        {
            BuiltinRecorder recorder({"draw_sprite_ext"});
            t.Frames(1);
            int n = 0;
            for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_sprite_ext"))
                n += call.Real(0) == game::spr::spr_tut_jump_highlight.index;
            return n;
        };
        t.PlacePlayer(70, c.height + 0.001);
        EXPECT_EQ(highlights(), 1);
        {
            BuiltinRecorder recorder({"draw_line_width_color", "draw_set_alpha"});
            t.Frames(1);
            std::vector<std::vector<double>> segments;
            for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_line_width_color"))
                segments.push_back({call.Real(0), call.Real(1), call.Real(2), call.Real(3), call.Real(4),
                                    call.Real(5), call.Real(6)});
            const double y = c.height * 3, green = 7447133, grey = 14935011;
            EXPECT_EQ(segments, (std::vector<std::vector<double>>{{90, y, 330, y, 6, green, green},
                                                                  {0, y, 90, y, 6, grey, green},
                                                                  {330, y, 420, y, 6, green, grey}}));
            const std::vector<BuiltinRecorder::Call> alphas = recorder.CallsOf("draw_set_alpha");
            ASSERT_GE(alphas.size(), 2u);
            EXPECT_GE(alphas[0].Real(0), 0.5);
            EXPECT_LE(alphas[0].Real(0), 1);
            EXPECT_EQ(alphas[1].Real(0), 1) << "the alpha is set back";
        }
        t.Frames(3);
        EXPECT_TRUE(t.Posted().empty());
        t.PlacePlayer(70, c.height);
        t.Frames(1);
        EXPECT_EQ(t.Posted(), (std::vector<int32_t>{54}));
        EXPECT_TRUE(TutFlag(step, game::var::mTutorialDone));
        t.Hold({kTutHidSpace});
        t.Frames(1);
        t.Hold({});
        EXPECT_EQ(highlights(), 0);
        t.PlacePlayer(70, c.height - 30);
        t.Frames(30);
        EXPECT_NEAR(TutNum(step, game::var::mTickPosY), 130, 1e-9);
        EXPECT_EQ(t.PostedCount(54), 1);
        const int waited = t.FramesUntil([&] { return t.PostedCount(29) > 0; }, 120);
        EXPECT_NEAR(waited + 33, 60, 2) << "1 s after the height";
        EXPECT_GT(t.FramesUntil([&] { return TutClass(t.Top()) == c.next; }, 60), 0);
        t.Frames(2);
        EXPECT_EQ(t.PostedCount(29), 1);
    }
}

// Step 4 throws a rotodisc on its 60th, 180th and 300th updates, from (70, -12) at (50, 86.603),
// without any random draw of its own.
TEST(GameTutorialStep4, ThrowsOnTheSixtiethAndEveryHundredTwentiethUpdate)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const RValue step = t.Start(game::cls::Tutorial4State, 0);
    t.Frames(1);
    t.PlacePlayer(20, 190); // out of the discs' way
    double elapsed = TutNum(step, game::var::mElapsed);
    int updates = static_cast<int>(std::lround((elapsed - 1) * 60)); // those before the first throw
    int discs = Number(Builtin("instance_number", {game::obj::o_Roto.Ref()}));
    std::vector<int> throws;
    for (int frame = 0; frame < 320; ++frame)
    {
        t.Frames(1);
        const double now = TutNum(step, game::var::mElapsed);
        if (now != elapsed) ++updates;
        elapsed = now;
        const int count = Number(Builtin("instance_number", {game::obj::o_Roto.Ref()}));
        if (count <= discs) continue;
        discs = count;
        throws.push_back(updates);
        if (throws.size() > 1) continue;
        const RValue disc = t.F().Call(game::fn::instance_find, game::obj::o_Roto.Ref(), qfl::Real(0));
        EXPECT_EQ(TutBuiltin(disc, game::builtin::x), 70);
        EXPECT_EQ(TutBuiltin(disc, game::builtin::y), -12);
        const RValue vel = qfl::Get(disc, game::var::mVel);
        EXPECT_NEAR(TutNum(vel, game::var::x), 50, 1e-3);
        EXPECT_NEAR(TutNum(vel, game::var::y), 86.603, 1e-3);
    }
    EXPECT_EQ(throws, (std::vector<int>{60, 180, 300}));
}

namespace
{
// Event 11 for a landing over `n` rotodiscs.
void TutLanding(TutorialGame& t, const RValue& step, int32_t n)
{
    const RValue array = Builtin("array_create", {qfl::Real(0)});
    for (int32_t i = 0; i < n; ++i)
        Builtin("array_set", {array, qfl::Real(i), Builtin("array_create", {qfl::Real(4), qfl::Real(0)})});
    RValue params;
    QFLObject* made = RValue_NewStruct(&params);
    qfl::Set(made, game::var::array, array);
    qfl::Set(made, game::var::hypeMode, qfl::Bool(false));
    t.Event(step, 11, params);
}
// The counter text the step draws into its panel ("" when none).
std::string TutCounter(TutorialGame& t, const RValue& step)
{
    BuiltinRecorder recorder({"draw_text_ext_transformed"});
    gamesurface::Draw(
        420, 570, [&] { t.F().CallMember(step, game::var::DrawIntoSurface); }, "counter");
    const std::vector<BuiltinRecorder::Call> calls = recorder.CallsOf("draw_text_ext_transformed");
    return calls.empty() ? "" : calls.back().Text(2);
}
} // namespace

// Scoring landings count one each (two discs at once count one) and show as "n/3"; the third
// shows "tutorial_5", posts 54, pauses the physics (the discs stand, the player's flash fades at 3
// per second), raises the tick 126 -> 106 and, 1.5 s later and after the transition, leads into a
// classic round in the play room, or into the menu when the tutorial had been played before.
// Leaving sets playedTutorial and writes save.dat. A landing after success changes nothing: one
// hand-over, one transition, the right state on top.
TEST(GameTutorialStep4, ThreeScoringLandingsCompleteTheTutorial)
{
    struct DoneCase
    {
        bool playedBefore;
        const char* next;
        int32_t room;
    };
    for (const DoneCase c : {DoneCase{false, "GamePlayState", game::rm::play.index},
                             DoneCase{true, "MenuState", game::rm::menu.index}})
    {
        SCOPED_TRACE(c.next);
        TutorialGame t;
        ASSERT_TRUE(t.Ready());
        t.undrawn.emplace();
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        qfl::Set(save, game::var::playedTutorial, qfl::Bool(c.playedBefore));
        const RValue step = t.Start(game::cls::Tutorial4State);
        t.PlacePlayer(20, 190);
        EXPECT_TRUE(TutFlag(step, game::var::mDrawCloud));
        EXPECT_EQ(TutCounter(t, step), "0/3");
        TutLanding(t, step, 2);
        EXPECT_EQ(TutNum(step, game::var::mScore), 1) << "two discs, one jump";
        EXPECT_EQ(TutNum(step, game::var::mScoreScale), 1.5);
        EXPECT_EQ(TutCounter(t, step), "1/3");
        TutLanding(t, step, 1);
        t.Frames(70); // a disc in the field
        gamefixture::Log().clear();
        ASSERT_GT(Number(Builtin("instance_number", {game::obj::o_Roto.Ref()})), 0);
        const RValue disc = t.F().Call(game::fn::instance_find, game::obj::o_Roto.Ref(), qfl::Real(0));
        const double discY = TutBuiltin(disc, game::builtin::y);
        qfl::Set(qfl::ToObject(t.Player()), game::var::mFlashElapsed, qfl::Real(1));

        TutLanding(t, step, 1);
        EXPECT_EQ(TutNum(step, game::var::mScore), 3);
        EXPECT_EQ(TutText(step, game::var::mInstructionText).rfind("tutorial_5@", 0), 0u);
        EXPECT_TRUE(TutFlag(step, game::var::mPausePhysics));
        EXPECT_EQ(TutCounter(t, step), "") << "the counter gives way to the tick";
        TutLanding(t, step, 1); // late: ignored
        EXPECT_EQ(TutNum(step, game::var::mScore), 3);
        t.Frames(10); // the landing's hit pause (no game time) is over
        const double flash = Real(qfl::Get(t.Player(), game::var::mFlashElapsed));
        EXPECT_LT(flash, 1);
        t.Frames(5);
        EXPECT_NEAR(Real(qfl::Get(t.Player(), game::var::mFlashElapsed)), flash - 5 * 3.0 / 60, 1e-3);
        EXPECT_EQ(TutBuiltin(disc, game::builtin::y), discY) << "the discs stand";
        t.Frames(20);
        EXPECT_NEAR(TutNum(step, game::var::mTickPosY), 106, 1e-9);
        const int waited = t.FramesUntil([&] { return t.PostedCount(29) > 0; }, 120);
        EXPECT_NEAR(waited + 35, 90, 2) << "1.5 s after the third landing";
        TutLanding(t, step, 1); // later still, during the transition
        EXPECT_GT(t.FramesUntil([&] { return TutClass(t.Top()) == c.next; }, 60), 0);
        t.Frames(30);
        EXPECT_EQ(t.Stack(), (std::vector<std::string>{c.next}));
        EXPECT_EQ(t.PostedCount(29), 1);
        EXPECT_EQ(t.PostedCount(54), 1);
        EXPECT_EQ(Run_RoomIndex, c.room);
        if (!c.playedBefore) { EXPECT_EQ(TutNum(t.Top(), game::var::mMode), 0) << "classic"; }
        EXPECT_TRUE(TutFlag(qfl::Global(game::glob::saveData), game::var::playedTutorial));
        EXPECT_NE(TutSaveBytes().find("\"playedTutorial\":true"), std::string::npos) << TutSaveBytes();
    }
}

// A death (event 15) restarts the step 1 s later through the transition: a new step with the count
// at 0 and the first throw 1 s away; save.dat stays as it was, byte for byte, and no surface is left
// behind.
TEST(GameTutorialStep4, ADeathRestartsTheStepAndSavesNothing)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    t.F().CallMember(qfl::Global(game::glob::saveData), game::var::SaveToFile);
    const std::string before = TutSaveBytes();
    ASSERT_FALSE(before.empty());
    const int32_t surfaces = GR_Surface_Count();
    const RValue step = t.Start(game::cls::Tutorial4State);
    TutLanding(t, step, 1);
    TutLanding(t, step, 1);
    t.Event(step, 15);
    const int closed = t.FramesUntil([&] { return TutClass(t.Top()) == "TransitOutState"; }, 120);
    EXPECT_NEAR(closed, 60, 2);
    EXPECT_GT(t.FramesUntil(
                  [&] {
                      return t.Stack() == std::vector<std::string>{"Tutorial4State", "TransitInState"};
                  },
                  60),
              0);
    const RValue again = t.game.Keep(
        Builtin("ds_list_find_value", {qfl::Get(TutorialGame::Manager(), game::var::mStates), qfl::Real(0)}));
    EXPECT_NE(qfl::ToObject(again), qfl::ToObject(step));
    EXPECT_EQ(TutNum(again, game::var::mScore), 0);
    EXPECT_LT(TutNum(again, game::var::mElapsed), 1.1) << "the first throw 1 s away again";
    t.Frames(30);
    EXPECT_EQ(t.Stack(), (std::vector<std::string>{"Tutorial4State"}));
    EXPECT_EQ(TutSaveBytes(), before);
    EXPECT_FALSE(TutFlag(qfl::Global(game::glob::saveData), game::var::playedTutorial));
    t.F().CallMember(TutorialGame::Manager(), game::var::ChangeState, t.game.State("S"));
    t.Frames(1);
    EXPECT_EQ(GR_Surface_Count(), surfaces);
}

// Leaving a step, by its hand-over or otherwise, frees its panel's and its clouds' surfaces, clears
// the global touch buttons and destroys the pools.
TEST(GameTutorialSteps, LeavingGivesBackSurfacesButtonsAndPools)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    for (qfl::StructClass* cls : {&game::cls::Tutorial1State, &game::cls::Tutorial2State,
                                  &game::cls::Tutorial3State, &game::cls::Tutorial4State})
    {
        SCOPED_TRACE(cls->Name());
        const int32_t surfaces = GR_Surface_Count();
        t.Start(*cls, 3);
        EXPECT_GT(GR_Surface_Count(), surfaces) << "the panel draws into a surface";
        EXPECT_FALSE(qfl::IsUndefined(qfl::Global(game::glob::leftButton)));
        EXPECT_TRUE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));
        t.F().CallMember(TutorialGame::Manager(), game::var::ChangeState, t.game.State("S"));
        EXPECT_EQ(GR_Surface_Count(), surfaces);
        for (const qfl::GlobalName* button :
             {&game::glob::leftButton, &game::glob::rightButton, &game::glob::jumpButton})
            EXPECT_TRUE(qfl::IsUndefined(qfl::Global(*button)));
        EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));
        t.Frames(2);
    }
}

// The whole tutorial under keys on the test clock: right and left to the two waypoints, a jump, a
// double jump over the higher line, then three jumps over thrown discs (jumping as the next disc
// comes, stepping right off the landing and back), into a classic round in the play room. The
// surfaces are as many as before, and the tutorial is recorded as played.
TEST(GameTutorialChain, KeysLeadFromStep1IntoTheClassicRound)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    t.undrawn.emplace();
    const int32_t surfaces = GR_Surface_Count();
    t.Start(game::cls::Tutorial1State);
    auto until = [&](const char* top, int limit)
    { return t.FramesUntil([&] { return TutClass(t.Top()) == top; }, limit) > 0; };
    auto press = [&](const std::set<int32_t>& keys, int frames)
    {
        t.Hold(keys);
        t.Frames(frames);
        t.Hold({});
    };
    press({kTutHidRight}, 40);
    press({kTutHidLeft}, 80);
    EXPECT_EQ(t.Posted(), (std::vector<int32_t>{53, 54}));
    ASSERT_TRUE(until("Tutorial2State", 200));
    t.Frames(5);
    press({kTutHidSpace}, 10);
    ASSERT_TRUE(until("Tutorial3State", 200));
    t.Frames(5);
    press({kTutHidSpace}, 12);
    t.Frames(3);
    press({kTutHidSpace}, 12);
    ASSERT_TRUE(until("Tutorial4State", 200));
    const RValue step = t.Top();
    // Each disc is jumped as the next one is thrown, 120 updates after its own throw.
    auto thrown = [&]
    {
        double elapsed = TutNum(step, game::var::mElapsed);
        return t.FramesUntil(
                   [&]
                   {
                       const double now = TutNum(step, game::var::mElapsed);
                       const bool dropped = now < elapsed;
                       elapsed = now;
                       return dropped;
                   },
                   200) > 0;
    };
    ASSERT_TRUE(thrown());
    for (int jump = 0; jump < 3; ++jump)
    {
        SCOPED_TRACE(jump);
        if (jump < 2)
            ASSERT_TRUE(thrown());
        else
            t.Frames(120 - 65);
        press({kTutHidSpace}, 12);
        t.Frames(8);
        press({kTutHidRight}, 15);
        t.Frames(15);
        press({kTutHidLeft}, 15);
        EXPECT_EQ(TutNum(step, game::var::mScore), jump + 1)
            << "x " << TutBuiltin(t.Player(), game::builtin::x);
    }
    ASSERT_TRUE(until("GamePlayState", 300));
    t.Frames(30);
    EXPECT_EQ(t.Stack(), (std::vector<std::string>{"GamePlayState"}));
    EXPECT_EQ(Run_RoomIndex, game::rm::play.index);
    EXPECT_TRUE(TutFlag(qfl::Global(game::glob::saveData), game::var::playedTutorial));
    // The round draws: its clouds and its panel are the only surfaces beside what was there before.
    EXPECT_EQ(GR_Surface_Count(), surfaces + 2) << "the tutorial's are gone; the round has its clouds and panel";
    t.F().CallMember(TutorialGame::Manager(), game::var::ChangeState, t.game.State("S"));
    EXPECT_EQ(GR_Surface_Count(), surfaces);
}

// The template play state enters the play room with one camera and the classic pools, steps and
// moves the physics entities (no clamp to the panel), hands every message to its effect manager
// and destroys the pools when it is left.
TEST(GameTutorialTemplate, RunsTheBarePlayRoom)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    const RValue state = t.Start(game::cls::TemplateGamePlayState);
    EXPECT_EQ(Run_RoomIndex, game::rm::play.index);
    EXPECT_EQ(TutText(state, game::var::mName), "");
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CameraMan.Ref()})), 1);
    ASSERT_TRUE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));
    const RValue pools = qfl::Global(game::glob::pools);
    for (const RValue& object : {game::obj::o_Roto.Ref(), game::obj::o_TimeCollectible.Ref()})
        EXPECT_TRUE(qfl::Truth(Builtin("ds_map_exists", {pools, object})));
    EXPECT_FALSE(qfl::Truth(Builtin("ds_map_exists", {pools, game::obj::o_BarrageRoto.Ref()})));
    t.PlacePlayer(-30, 190);
    t.Hold({kTutHidLeft});
    t.Frames(5);
    t.Hold({});
    EXPECT_LT(TutBuiltin(t.Player(), game::builtin::x), -30) << "stepped, moved and not clamped";
    TutorialGame::Record(qfl::Get(state, game::var::mFXManager), game::var::OnEvent, "fx");
    gamefixture::Log().clear();
    t.Event(state, 11);
    t.Event(state, 77);
    t.F().Call(game::qfl_Script_trigger_event, qfl::Real(54), qfl::Real(-4));
    t.Frames(1);
    EXPECT_EQ(TutorialGame::Heard("fx"), (std::vector<std::string>{"fx:11", "fx:77", "fx:54"}));
    t.F().CallMember(TutorialGame::Manager(), game::var::ChangeState, t.game.State("S"));
    EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));
}

// A step-2 frame read back from the panel's surface: the fill of background 0 across the panel
// though the save chose another background, the instruction's 0x24CBDD in its box around (210,
// 240), and the guide line's green at y 450; the screen and the panel are written as PNGs.
TEST(GameTutorialPicture, Step2PanelShowsFillTextAndGuideLine)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    // A second background of other colours, chosen by the save: the tutorial keeps to the first.
    const RValue table = qfl::Global(game::glob::backgrounds);
    const RValue first = Builtin("array_get", {table, qfl::Real(0)});
    const uint32_t fill = static_cast<uint32_t>(
        Real(Builtin("array_get", {qfl::Get(first, game::var::bgColor), qfl::Real(0)})));
    RValue other;
    QFLObject* record = RValue_NewStruct(&other);
    for (const qfl::MemberName* member : {&game::var::bgColor, &game::var::cloudColor})
        qfl::Set(record, *member, Builtin("array_create", {qfl::Real(2), qfl::Real(0xFF0000)}));
    Builtin("array_push", {table, other});
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::gameBackgroundIndex,
             qfl::Real(Number(Builtin("array_length", {table})) - 1));

    const RValue step = t.Start(game::cls::Tutorial2State);
    host::FrameCapture frames;
    EAGLView_Get()->AddSink(&frames);
    t.Frames(2);
    EAGLView_Get()->RemoveSink(&frames);
    ASSERT_GT(frames.Last().width, 0);
    GLTest_WritePng(frames.Last(), "screen");
    const RValue surface = qfl::Get(qfl::Get(step, game::var::mGamePanel), game::var::mSurface);
    ASSERT_TRUE(qfl::Truth(Builtin("surface_exists", {surface})));
    const host::FrameImage panel = gamesurface::Read(surface, 420, 570);
    GLTest_WritePng(panel, "panel");

    for (const auto& [x, y] :
         {std::pair{30, 60}, std::pair{390, 60}, std::pair{30, 380}, std::pair{390, 520}})
        EXPECT_EQ(panel.Pixel(x, y), 0xFF000000u | fill) << x << "," << y;
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    auto near = [&](uint32_t a, uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(channel(a, shift) - channel(b, shift)) > 3) return false;
        return true;
    };
    int text = 0;
    for (int y = 200; y <= 280; ++y)
        for (int x = 90; x <= 330; ++x)
            text += near(panel.Pixel(x, y), 0x24CBDD);
    EXPECT_GT(text, 20) << "the instruction's colour around (210, 240)";
    // The line: green 0x71A25D over the fill at an alpha of 0.5 to 1.
    const uint32_t line = panel.Pixel(210, 450);
    for (int shift : {0, 8, 16})
    {
        const int green = channel(0x71A25D, shift), under = channel(fill, shift);
        EXPECT_GE(channel(line, shift), std::min(green, (green + under) / 2) - 2) << shift;
        EXPECT_LE(channel(line, shift), std::max(green, (green + under) / 2) + 2) << shift;
    }
    EXPECT_FALSE(near(line, fill));
    EXPECT_TRUE(near(panel.Pixel(210, 440), fill)) << "the line is 6 pixels wide";
}

// The field's fill and its clouds take background 0's colours (the first of each pair) though the
// save chose another background.
TEST(GameTutorialPicture, FillAndCloudsTakeBackgroundZero)
{
    TutorialGame t;
    ASSERT_TRUE(t.Ready());
    const RValue table = qfl::Global(game::glob::backgrounds);
    ASSERT_GT(Number(Builtin("array_length", {table})), 1);
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::gameBackgroundIndex, qfl::Real(1));
    const RValue first = Builtin("array_get", {table, qfl::Real(0)});
    const double fill = Real(Builtin("array_get", {qfl::Get(first, game::var::bgColor), qfl::Real(0)}));
    const double cloud = Real(Builtin("array_get", {qfl::Get(first, game::var::cloudColor), qfl::Real(0)}));
    t.Start(game::cls::Tutorial4State);
    BuiltinRecorder recorder({"draw_sprite_ext", "draw_circle_color"});
    t.Frames(1);
    int fills = 0;
    for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_sprite_ext"))
        if (call.Real(0) == game::spr::spr_pixel.index && call.Real(4) == 140 * 3)
        {
            ++fills;
            EXPECT_EQ(call.Real(7), fill);
        }
    EXPECT_EQ(fills, 1);
    const std::vector<BuiltinRecorder::Call> circles = recorder.CallsOf("draw_circle_color");
    ASSERT_FALSE(circles.empty());
    for (const BuiltinRecorder::Call& circle : circles)
        EXPECT_EQ(circle.Real(3), cloud);
}
