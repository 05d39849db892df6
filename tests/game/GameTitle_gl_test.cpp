// The title screen in the running game on 1/64 s frames: its room start, the falling discs (their
// spawns, spin, facing, parking and wall hits), the intro and its skip, the way out through the
// cloud transition, the beat pulse, the drawing, the quit button and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameDevice.h"
#include "GameFixture.h"
#include "Run/Run_Frame.h"
#include "SteadyFrameTime.h"
#include "host/Frame.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// 1/64 is a power of two, so sums of this step are exact in a double: 128 frames make exactly 2.0.
// The equality checks on the clocks below rely on that and would need tolerances with a step such
// as 1/60.
constexpr int64_t kTitleTick = 15'625; // 1/64 s
constexpr double kTitleDt = 1.0 / 64;
constexpr int32_t kTitleHidBackspace = 0x2A;

RValue TitleManager()
{
    return qfl::Global(game::glob::gameStateManager);
}
std::string TitleStack(gamefixture::Game& game)
{
    std::string text;
    // The names run from the bottom of the stack to the top, so a state pushed over the title
    // reads "[TitleState,TransitOutState]". An empty stack gives "[]".
    for (const std::string& name : game.Stack(TitleManager()))
        text += (text.empty() ? "" : ",") + name;
    return "[" + text + "]";
}
// A game whose only state is a new TitleState, in the title room after its room start; a listener
// hears the bus from then on.
QFLObject* TitleStart(gamefixture::Game& game, RValue* listener = nullptr)
{
    game.SetTickMicros(kTitleTick);
    game.LeaveSplash();
    // The listener has to subscribe before the state change, or it would miss what the title posts
    // while its room starts.
    if (listener != nullptr)
    {
        *listener = game.Listener();
        game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, *listener);
    }
    // Kept alive with the game: a case reads the title's members after the state stack let it go.
    const RValue title = game.Keep(game.Call().frame.New(game::cls::TitleState));
    game.Call().frame.CallMember(TitleManager(), game::var::ChangeState, title);
    // The state change needs a frame to bring in the title room; the members the cases read, such
    // as the pool, are looked at after this.
    game.Frames(1);
    return qfl::ToObject(title);
}
double TitleMember(QFLObject* object, const qfl::MemberName& name)
{
    return Real(qfl::Get(object, name));
}
int32_t TitleActiveDiscs()
{
    // instance_number leaves out deactivated instances, and a parked disc is deactivated. This is
    // the number of discs in play, not the size of the pool.
    return Number(Builtin("instance_number", {game::obj::o_TitleRoto.Ref()}));
}
// The view of camera 0.
struct TitleView
{
    double left, top, width, height;
};
TitleView TitleViewOf(gamefixture::Game& game)
{
    // Read afresh on each call and returned as a copy, so a view taken before camera_set_view_size
    // does not follow the change and has to be fetched again.
    const RValue camera = qfl::GetBuiltin(gamefixture::GameDevice::Resizer(game), game::builtin::view_camera, 0);
    return {Real(Builtin("camera_get_view_x", {camera})), Real(Builtin("camera_get_view_y", {camera})),
            Real(Builtin("camera_get_view_width", {camera})), Real(Builtin("camera_get_view_height", {camera}))};
}
// The lines of the log that a listener wrote for bus event `evt`.
int TitleHeard(const RValue& listener, int evt)
{
    int n = 0;
    // The whole line is compared, so event 1 does not also count 10 or 29. The count covers
    // everything since the log was last cleared, not just the latest frame.
    for (const std::string& line : Log())
        n += line == gamefixture::TextOfValue(listener) + ":" + std::to_string(evt) ? 1 : 0;
    return n;
}
// The last message queued on the bus.
RValue TitleLastQueued(gamefixture::Game& game)
{
    const RValue manager =
        game.Call().frame.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
    const RValue bus = qfl::Get(manager, game::var::mMessageBus);
    // The tail is the newest entry and reading it does not remove it. Call this right after the
    // post: once a frame has delivered the queue the message is no longer there.
    return Builtin("ds_queue_tail", {qfl::Get(bus, game::var::mEventQueue)});
}
uint32_t TitlePixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    // Four bytes a pixel, row after row; memcpy reads them without an aligned pointer. On a
    // little-endian machine the alpha is the top byte, so the mask below leaves the three colour
    // bytes.
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba & 0xFFFFFFu;
}
} // namespace

TEST(GameTitle, TheRoomStartMakesTheCameraAThousandParkedDiscsAndStartsTheMusic)
{
    // Declared before the game, so it is destroyed after it and covers every frame the game runs.
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    RValue listener;
    QFLObject* title = TitleStart(game, &listener);
    EXPECT_EQ(Run_RoomIndex, game::rm::title.index);
    EXPECT_EQ(Number(Builtin("instance_number", {game::obj::o_CameraMan.Ref()})), 1);
    const RValue pool = qfl::Get(title, game::var::mRotoPool);
    ASSERT_EQ(Real(qfl::Get(pool, game::var::mPoolSize)), 1000);
    EXPECT_EQ(TitleActiveDiscs(), 0) << "all parked";
    const RValue discs = qfl::Get(pool, game::var::mPool);
    int parked = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // The pool's own array is walked because a deactivated disc is not reached through its
        // object type. Discs are counted instead of checked one by one, so a broken pool gives one
        // failure and not a thousand.
        QFLObject* disc = qfl::ToObject(Builtin("array_get", {discs, qfl::Real(i)}));
        parked += disc != nullptr && Real(qfl::GetBuiltin(disc, game::builtin::x)) == -1000 &&
                          Real(qfl::GetBuiltin(disc, game::builtin::y)) == -1000
                      ? 1
                      : 0;
    }
    EXPECT_EQ(parked, 1000);
    // A disc: two hitboxes (its sprite's and sprite 479's), walls its only targets, a bounce, no
    // animation.
    QFLObject* disc = qfl::ToObject(Builtin("array_get", {discs, qfl::Real(0)}));
    EXPECT_EQ(Number(Builtin("ds_list_size", {qfl::Get(disc, game::var::mHitboxs)})), 2);
    const RValue targets = qfl::Get(disc, game::var::mCollisionTargets);
    ASSERT_EQ(Number(Builtin("array_length", {targets})), 1);
    EXPECT_EQ(Number(qfl::Get(Builtin("array_get", {targets, qfl::Real(0)}), game::var::objType)),
              game::obj::o_Wall.index);
    EXPECT_TRUE(qfl::Truth(qfl::Get(disc, game::var::mBounce)));
    EXPECT_EQ(Real(qfl::GetBuiltin(disc, game::builtin::image_speed)), 0);
    // Messages wait in the bus's queue, so another frame is run before the count. Exactly 1 means
    // that the music is neither missed nor started twice.
    game.Frames(1);
    EXPECT_EQ(TitleHeard(listener, 0), 1) << "bus event 0: the title track";
}

TEST(GameTitle, DiscsSpawnTenPerTickAboveTheViewAndAreParkedBelowItOnTheNextTick)
{
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* title = TitleStart(game);
    const RValue camera = qfl::GetBuiltin(gamefixture::GameDevice::Resizer(game), game::builtin::view_camera, 0);
    for (const double width : {400.0, 439.0})
    {
        SCOPED_TRACE(width);
        Builtin("camera_set_view_size", {camera, qfl::Real(width), qfl::Real(320)});
        const TitleView view = TitleViewOf(game);
        ASSERT_EQ(view.width, width);
        // The discs already in play are remembered because they have moved for more than one step.
        // The spawn checks below hold for new discs alone.
        std::vector<QFLObject*> older;
        for (qfl::With with(game.Call().frame, game::obj::o_TitleRoto.Ref()); with.Next();)
            older.push_back(game.Call().frame.Self());
        // Puts the spawn clock one frame short of its 0.2 s tick, so the next frame completes it
        // and makes exactly one batch of ten.
        qfl::Set(title, game::var::mElapsed, qfl::Real(0.2 - kTitleDt));
        game.Frames(1);
        ASSERT_EQ(TitleActiveDiscs(), static_cast<int32_t>(older.size()) + 10);
        for (qfl::With with(game.Call().frame, game::obj::o_TitleRoto.Ref()); with.Next();)
        {
            QFLObject* disc = game.Call().frame.Self();
            if (std::find(older.begin(), older.end(), disc) != older.end()) continue;
            const RValue vel = qfl::Get(disc, game::var::mVel);
            const double vx = Real(qfl::Get(vel, game::var::x)), vy = Real(qfl::Get(vel, game::var::y));
            // Where the spawn put it, before this frame's physics step moved it by its velocity.
            const double x0 = Real(qfl::GetBuiltin(disc, game::builtin::x)) - vx * kTitleDt;
            const double y0 = Real(qfl::GetBuiltin(disc, game::builtin::y)) - vy * kTitleDt;
            EXPECT_NEAR(x0, std::round(x0), 1e-9);
            EXPECT_GE(x0, view.left);
            EXPECT_LE(x0, view.left + view.width);
            EXPECT_NEAR(y0, std::round(y0), 1e-9);
            // Rounded first, since taking the step back can leave -20.0000000001, which would fall
            // outside the range for no real reason.
            EXPECT_GE(std::round(y0), -20);
            EXPECT_LE(std::round(y0), -10);
            EXPECT_GE(vx, -15);
            EXPECT_LE(vx, 15);
            EXPECT_GE(vy, 50);
            EXPECT_LE(vy, 80);
            EXPECT_EQ(std::fabs(Real(qfl::GetBuiltin(disc, game::builtin::image_xscale))), 1);
        }
    }
    Builtin("camera_set_view_size", {camera, qfl::Real(400), qfl::Real(320)});

    // A clock of 0.45 s: one batch in each of the next two frames, none in the third.
    qfl::Set(title, game::var::mElapsed, qfl::Real(0.45));
    std::vector<int32_t> added;
    for (int f = 0; f < 3; ++f)
    {
        const int32_t before = TitleActiveDiscs();
        game.Frames(1);
        added.push_back(TitleActiveDiscs() - before);
    }
    // Each batch takes 0.2 off the clock and a frame makes at most one. 0.45 + 1/64 = 0.466 leaves
    // 0.266, the next frame's 0.281 leaves 0.081, and the third reaches just 0.097. Setting the
    // clock to zero would give 10, 0, 0, and catching up within one frame 20, 0, 0.
    EXPECT_EQ(added, (std::vector<int32_t>{10, 10, 0}));

    // A disc below the view's bottom + 10 is parked on the next tick, not before.
    const TitleView view = TitleViewOf(game);
    const RValue disc = game.Call().frame.CallMember(qfl::Get(title, game::var::mRotoPool), game::var::Spawn);
    QFLObject* low = qfl::ToObject(disc);
    // With no velocity the disc stays where the next line puts it, half a unit past the limit, so
    // the moment it is parked depends on the tick alone.
    game.Call().frame.CallMember(qfl::Get(low, game::var::mVel), game::var::Set, qfl::Real(0), qfl::Real(0));
    qfl::SetBuiltin(low, game::builtin::y, qfl::Real(view.top + view.height + 10.5));
    qfl::Set(title, game::var::mElapsed, qfl::Real(0));
    // 12 frames are 0.1875 s, short of the 0.2 s tick; the 13th makes 0.203. The disc is past the
    // limit all that time, which shows that the limit is looked at on the tick and not on every
    // frame.
    game.Frames(12);
    EXPECT_TRUE(qfl::Truth(Builtin("instance_exists", {disc}))) << "no tick yet";
    game.Frames(1);
    EXPECT_FALSE(qfl::Truth(Builtin("instance_exists", {disc}))) << "parked on the tick";
}

TEST(GameTitle, ADiscSpinsFacesItsDriftLeavesAtTheTopAndReportsItsWallHits)
{
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* title = TitleStart(game);
    auto& f = game.Call().frame;
    struct SpinCase
    {
        const char* what;
        double vx, vy, y, xscaleBefore;
        double angle, xscale;
        bool parked;
    };
    // The turn is 800 degrees a second, 80 in the 0.1 s step, negative when moving right and
    // positive otherwise, zero included. The facing changes only with a sideways speed, so
    // straight down keeps -1. Leaving at the top needs both an upward speed and y below -8: -9 is
    // parked, -8 is not, and a falling disc at -20 stays.
    const SpinCase cases[] = {
        {"moving right turns clockwise", 30, 60, 100, -1, -80, 1, false},
        {"moving left turns counter-clockwise", -20, 60, 100, 1, 80, -1, false},
        {"straight down keeps its facing", 0, 60, 100, -1, 80, -1, false},
        {"rising out through the top", 10, -50, -9, 1, -80, 1, true},
        {"rising, its centre half a sprite below the top", 10, -50, -8, 1, -80, 1, false},
        {"falling above the top", 10, 50, -20, 1, -80, 1, false},
    };
    // Update takes no step argument and is called below without a frame around it, so the length
    // of the step is set in the global.
    qfl::SetGlobal(game::glob::dt, qfl::Real(0.1));
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue made = f.CallMember(qfl::Get(title, game::var::mRotoPool), game::var::Spawn);
        QFLObject* disc = qfl::ToObject(made);
        f.CallMember(qfl::Get(disc, game::var::mVel), game::var::Set, qfl::Real(c.vx), qfl::Real(c.vy));
        qfl::SetBuiltin(disc, game::builtin::y, qfl::Real(c.y));
        qfl::SetBuiltin(disc, game::builtin::image_angle, qfl::Real(0));
        qfl::SetBuiltin(disc, game::builtin::image_xscale, qfl::Real(c.xscaleBefore));
        f.CallMember(disc, game::var::Update);
        // Compares angles modulo a full turn, so an angle kept as 280 passes for -80: the
        // remainder of 360 by 360 is 0.
        EXPECT_NEAR(std::remainder(Real(qfl::GetBuiltin(disc, game::builtin::image_angle)) - c.angle, 360), 0, 1e-9);
        EXPECT_EQ(Real(qfl::GetBuiltin(disc, game::builtin::image_xscale)), c.xscale);
        EXPECT_EQ(!qfl::Truth(Builtin("instance_exists", {made})), c.parked);
        // Takes the disc out of play before the next row, as most rows leave it active.
        Builtin("instance_deactivate_object", {made});
    }

    // A wall hit posts event 20 with the fixed places of the whole game, and lets the step move on.
    struct HitCase
    {
        double nx;
        double x, y, angle; // the payload; y -1 for the disc's own y
    };
    // A negative x stands for the disc's own place too. With the disc at (57, 123), a normal with
    // nx = 0 reports (57, 190) at 90 degrees, nx = 1 reports (0, 123) at 0, and nx = -1 reports
    // (140, 123) at 180.
    const HitCase hits[] = {{0, -1, 190, 90}, {1, 0, -1, 0}, {-1, 140, -1, 180}};
    const RValue made = f.CallMember(qfl::Get(title, game::var::mRotoPool), game::var::Spawn);
    QFLObject* disc = qfl::ToObject(made);
    qfl::SetBuiltin(disc, game::builtin::x, qfl::Real(57));
    qfl::SetBuiltin(disc, game::builtin::y, qfl::Real(123));
    for (const HitCase& h : hits)
    {
        SCOPED_TRACE(h.nx);
        const RValue event = f.New(game::cls::CollisionEvent);
        f.CallMember(qfl::Get(event, game::var::contactNormal), game::var::Set, qfl::Real(h.nx), qfl::Real(0));
        const RValue answer = f.CallMember(disc, game::var::OnCollision, event);
        // Undefined would also count as not true, so this check alone would accept a handler that
        // returned nothing; the next one rules that out.
        EXPECT_FALSE(qfl::Truth(answer));
        EXPECT_FALSE(qfl::IsUndefined(answer)) << "false, not nothing";
        const RValue message = TitleLastQueued(game);
        EXPECT_EQ(Real(qfl::Get(message, game::var::evt)), 20);
        const RValue payload = qfl::Get(message, game::var::parameters);
        EXPECT_EQ(Real(qfl::Get(payload, game::var::x)), h.x < 0 ? 57 : h.x);
        EXPECT_EQ(Real(qfl::Get(payload, game::var::y)), h.y < 0 ? 123 : h.y);
        EXPECT_EQ(Real(qfl::Get(payload, game::var::angle)), h.angle);
    }
}

TEST(GameTitle, TheIntroShowsTheTitleAtTwoSecondsAndAPressSkipsItThenLeavesForTheMenu)
{
    SteadyFrameTime steady(kTitleTick);
    {
        SCOPED_TRACE("the intro runs out");
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, members and the bus are read
        RValue listener;
        QFLObject* title = TitleStart(game, &listener);
        // 127 / 64 = 1.984, one frame short. The frame run by TitleStart does not count towards
        // the intro clock, or the title would already show here.
        game.Frames(127);
        EXPECT_FALSE(qfl::Truth(qfl::Get(title, game::var::mShowTitle))) << "1.984 s";
        EXPECT_EQ(TitleHeard(listener, 1), 0);
        game.Frames(1);
        EXPECT_EQ(TitleMember(title, game::var::mIntroElapsed), 2);
        EXPECT_TRUE(qfl::Truth(qfl::Get(title, game::var::mShowTitle))) << "2 s";
        QFLObject* camera = qfl::ToObject(
            game.Call().frame.Call(game::fn::instance_find, game::obj::o_CameraMan.Ref(), qfl::Real(0)));
        ASSERT_NE(camera, nullptr);
        // The camera's end step of the same frame has faded it by one frame already.
        EXPECT_DOUBLE_EQ(TitleMember(camera, game::var::mAlpha), 1 - 2.5 * kTitleDt);
        EXPECT_DOUBLE_EQ(TitleMember(camera, game::var::mFadeSpeed), 2.5);
        EXPECT_EQ(TitleMember(camera, game::var::mColor), 0xF0F6F0);
        game.Frames(1);
        EXPECT_EQ(TitleHeard(listener, 1), 1) << "bus event 1, once";
    }
    {
        SCOPED_TRACE("a press skips the intro; a later one leaves");
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready());
        const gamefixture::UndrawnFrames undrawn; // states, members and the bus are read
        RValue listener;
        QFLObject* title = TitleStart(game, &listener);
        game.Frames(50);
        game.PressFrame();
        // The skip moves the clock to 2.5, beyond the 2 s at which the title shows. The press
        // itself must not leave the title as well, which the stack check below proves.
        EXPECT_EQ(TitleMember(title, game::var::mIntroElapsed), 2.5);
        EXPECT_FALSE(qfl::Truth(qfl::Get(title, game::var::mShowTitle))) << "shown on the next frame";
        EXPECT_EQ(TitleStack(game), "[TitleState]");
        game.Frames(1);
        EXPECT_TRUE(qfl::Truth(qfl::Get(title, game::var::mShowTitle)));
        game.Frames(1);
        EXPECT_EQ(TitleHeard(listener, 1), 1);

        // With gameplay time stopped the clock stays at 2.5: a press there changes nothing.
        qfl::Set(title, game::var::mIntroElapsed, qfl::Real(2.5));
        qfl::SetGlobal(game::glob::pause, qfl::Bool(true));
        game.PressFrame();
        EXPECT_EQ(TitleMember(title, game::var::mIntroElapsed), 2.5);
        EXPECT_EQ(TitleStack(game), "[TitleState]");
        qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
        // With the pause lifted, one frame moves the clock to 2.515625, just past the boundary, so
        // the next press is one that leaves.
        game.Frames(1);

        // Past 2.5 s a press posts event 29 and pushes the closing transition.
        Log().clear();
        game.PressFrame();
        EXPECT_EQ(TitleStack(game), "[TitleState,TransitOutState]");
        EXPECT_EQ(TitleHeard(listener, 29), 1);
        const double clock = TitleMember(title, game::var::mIntroElapsed);
        game.Frames(5);
        // A second press while the closing transition runs must not post event 29 again or push
        // another transition. The state under it gets no updates, so its clock stands still.
        game.PressFrame();
        EXPECT_EQ(TitleMember(title, game::var::mIntroElapsed), clock) << "no updates under the transition";
        EXPECT_EQ(TitleHeard(listener, 29), 1);
        EXPECT_EQ(TitleStack(game), "[TitleState,TransitOutState]");
        // The transition takes 0.7 s: 64 * 7 / 10 is 44 in whole numbers. Six of those frames have
        // run, five plus the press, and two are added for the rounding and the change of state,
        // which makes 40.
        game.Frames(64 * 7 / 10 - 6 + 2);
        EXPECT_EQ(TitleStack(game), "[MenuState]");
        // The title has left the stack by now; it can still be read because TitleStart had the
        // game keep it.
        EXPECT_TRUE(qfl::IsUndefined(qfl::Get(title, game::var::mRotoPool))) << "the pool dropped";
        EXPECT_EQ(Run_RoomIndex, game::rm::menu.index);
    }
}

TEST(GameTitle, TheBeatPulsesTheScaleWhichEasesBackInRealTime)
{
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    const gamefixture::UndrawnFrames undrawn; // states, members and the bus are read
    QFLObject* title = TitleStart(game);
    for (const bool paused : {false, true})
    {
        SCOPED_TRACE(paused ? "gameplay time stopped" : "running");
        qfl::SetGlobal(game::glob::pause, qfl::Bool(paused));
        game.Call().frame.Call(game::qfl_Script_trigger_event, qfl::Real(55), qfl::Real(-4));
        game.Frames(1);
        // The beat sets the scale and does not add to it: the second round starts from 1.084375
        // and must come to 1.1 again, not more.
        EXPECT_EQ(TitleMember(title, game::var::mScale), 1.1);
        game.Frames(1);
        // The scale shrinks by 1 a second: 1.1 - 1 / 64 = 1.084375. The same number with the pause
        // on shows that the easing does not use gameplay time.
        EXPECT_NEAR(TitleMember(title, game::var::mScale), 1.084375, 1e-12);
    }
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
    // The lower title's animation wraps by subtraction.
    qfl::Set(title, game::var::mShowTitle, qfl::Bool(true));
    qfl::Set(title, game::var::mIntroElapsed, qfl::Real(3));
    qfl::Set(title, game::var::mBottomTitleAnimation, qfl::Real(9.95));
    // Called directly with its own step of 0.1 s, so no frame adds to the numbers. The part beyond
    // the end of the animation is kept, giving 0.95; a reset to zero would lose it and make the
    // animation stutter.
    game.Call().frame.CallMember(title, game::var::OnUpdate, qfl::Real(0.1));
    EXPECT_NEAR(TitleMember(title, game::var::mBottomTitleAnimation), 0.95, 1e-9);
}

TEST(GameTitle, TheTitleDrawsItsLayersInOrderScaledForTheControllerLayout)
{
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* title = TitleStart(game);
    gamefixture::GameDevice device(game, "iPhone10,3"); // a phone: the controller layout is not an iPad's
    auto& f = game.Call().frame;
    const TitleView view = TitleViewOf(game);
    const double cx = view.left + view.width / 2, cy = view.top + view.height / 2 - 40;
    // Each call makes a new recorder that lives for this one OnDraw, so the lists of two draws
    // never mix. The calls are returned by value because the recorder is gone when the lambda
    // ends.
    auto draw = [&]
    {
        BuiltinRecorder recorder({"draw_sprite_ext", "gpu_set_blendmode", "draw_text_transformed_color"});
        f.CallMember(title, game::var::OnDraw);
        return recorder.Calls();
    };
    EXPECT_TRUE(draw().empty()) << "nothing before the title shows";

    qfl::Set(title, game::var::mShowTitle, qfl::Bool(true));
    qfl::Set(title, game::var::mScale, qfl::Real(1.1));
    // Fixed clocks make the waves below predictable: 0.3 x 10 puts the bobbing at sin(3.0) x 2 =
    // 0.28, and 2.7 x 6 is the angle of the glow.
    qfl::Set(title, game::var::mTitleElapsed, qfl::Real(0.3));
    qfl::Set(title, game::var::mIntroElapsed, qfl::Real(2.7));
    struct LayoutCase
    {
        const char* what;
        bool controller;
        double s, inset;
    };
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
    for (const LayoutCase& c : {LayoutCase{"the phone layout", false, 1, 0},
                                LayoutCase{"the controller's screen mode 1", true, 1.5, 20}})
    {
        SCOPED_TRACE(c.what);
        // The three members are written together in each round, the plain one included, so nothing
        // carries over from the controller round to another layout.
        qfl::Set(input, game::var::_MFiControllerAttached, qfl::Bool(c.controller));
        qfl::Set(save, game::var::backboneControllerScreenDisplay, qfl::Real(c.controller ? 1 : 0));
        qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mTateMode, qfl::Real(c.controller ? 1 : 0));
        const auto calls = draw();
        std::vector<BuiltinRecorder::Call> sprites, texts;
        std::vector<std::string> order;
        for (const auto& call : calls)
        {
            if (call.name == "draw_sprite_ext")
            {
                sprites.push_back(call);
                order.push_back("sprite " + std::to_string(Number(call.args[0])));
            }
            else if (call.name == "gpu_set_blendmode")
                order.push_back("blend " + std::to_string(Number(call.args[0])));
            else
                texts.push_back(call);
        }
        // Blend mode 1 is additive and 0 is normal. Each glow is the same sprite drawn a second
        // time between the two, and the last entry returns to normal so that later drawing is not
        // added too. Text draws are kept in a list of their own and do not appear here.
        EXPECT_EQ(order, (std::vector<std::string>{"sprite 443", "sprite 547", "sprite 546", "blend 1", "sprite 546",
                                                   "blend 0", "sprite 445", "blend 1", "sprite 445", "blend 0"}));
        ASSERT_EQ(sprites.size(), 6u);
        // The dim layer over the view.
        EXPECT_EQ(sprites[0].Real(2), view.left);
        EXPECT_EQ(sprites[0].Real(3), view.top);
        EXPECT_EQ(sprites[0].Real(4), view.width);
        EXPECT_EQ(sprites[0].Real(5), view.height);
        EXPECT_EQ(sprites[0].Real(7), 0x1A1A1A);
        EXPECT_EQ(sprites[0].Real(8), 0.25);
        // The upper title at half the pulse, the lower at the whole pulse, the glow's alpha.
        EXPECT_NEAR(sprites[1].Real(4), 1.05 * c.s, 1e-12);
        EXPECT_NEAR(sprites[1].Real(3), cy + std::sin(3.0) * 2, 1e-9);
        EXPECT_NEAR(sprites[2].Real(4), 1.1 * c.s, 1e-12);
        EXPECT_EQ(sprites[2].Real(8), 1);
        // The sine is moved into 0 to 1 before it is scaled, so the alpha stays within 0 to 0.3.
        // At 2.7 s it is (-0.472 x 0.5 + 0.5) x 0.3 = 0.079.
        const double glow = (std::sin(2.7 * 6) * 0.5 + 0.5) * 0.3;
        EXPECT_NEAR(sprites[3].Real(8), glow, 1e-9);
        EXPECT_GE(sprites[3].Real(8), 0);
        EXPECT_LE(sprites[3].Real(8), 0.3);
        // The badge beside the title.
        EXPECT_NEAR(sprites[4].Real(2), cx + 76 * c.s, 1e-9);
        EXPECT_NEAR(sprites[4].Real(4), 1.1 * c.s, 1e-12);
        EXPECT_NEAR(sprites[5].Real(8), glow, 1e-9);
        // The version text and the maker line, each in nine outlined draws.
        ASSERT_EQ(texts.size(), 18u);
        // Entries 8 and 17 are the ninth passes of the two outlined texts: the text itself, drawn
        // without an offset. That is why its x can be compared with the bare margin, 4 from the
        // left or 24 with the inset.
        EXPECT_EQ(texts[8].Text(2), "v1.30.0");
        EXPECT_NEAR(texts[8].Real(0), view.left + 4 + c.inset, 1e-9);
        EXPECT_EQ(texts[17].Text(2), "MARROWBY GAMES");
    }
    // The controller round came last and left its layout on, so it is switched off before the next
    // draw.
    qfl::Set(input, game::var::_MFiControllerAttached, qfl::Bool(false));
    qfl::Set(gamefixture::GameDevice::Resizer(game), game::var::mTateMode, qfl::Bool(false));

    // While a screen capture exists the version text is left out and the maker line kept.
    f.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_ScreenCapture.Ref());
    std::vector<std::string> drawn;
    for (const auto& call : draw())
        if (call.name == "draw_text_transformed_color") drawn.push_back(call.Text(2));
    EXPECT_EQ(drawn, std::vector<std::string>(9, "MARROWBY GAMES"));
}

TEST(GameTitle, QuitEndsTheGameOnThisBuildButNotOnADesktopTarget)
{
    SteadyFrameTime steady(kTitleTick);
    for (const bool desktop : {false, true})
    {
        SCOPED_TRACE(desktop ? "the desktop answer forced" : "this build");
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready());
        const gamefixture::UndrawnFrames undrawn; // the stack and the recorded calls are read
        TitleStart(game);
        game.Frames(2);
        BuiltinRecorder recorder({"game_end"});
        recorder.Script("game_end", qfl::Undefined());
        {
            // The forced answer ends with this block, so it has to cover the frame that handles
            // the key and not just the key event.
            game::build::ForcedBuildAnswer forced(game::build::Answer::is_targeting_desktop, desktop);
            game.Key(true, kTitleHidBackspace);
            game.Frames(1);
            // Released after one frame, so that frame sees the key go down. The frame after the
            // block must not turn the release into a second quit.
            game.Key(false, kTitleHidBackspace);
        }
        game.Frames(1);
        EXPECT_EQ(recorder.CallsOf("game_end").size(), desktop ? 0u : 1u);
        EXPECT_EQ(TitleStack(game), "[TitleState]");
    }
}

TEST(GameTitle, TheUpperTitleShowsAfterTheIntro)
{
    SteadyFrameTime steady(kTitleTick);
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    QFLObject* title = TitleStart(game);
    // 130 / 64 = 2.03 s, just past the 2 s at which the title shows.
    game.Frames(130);
    ASSERT_TRUE(qfl::Truth(qfl::Get(title, game::var::mShowTitle)));
    // The discs parked and no more spawned, and the flash of the title's appearance gone, for an
    // unobstructed shot.
    qfl::SetGlobal(game::glob::pause, qfl::Bool(true));
    // The pause has to come first: with gameplay time running, the next tick would spawn ten new
    // discs in front of the title.
    Builtin("instance_deactivate_object", {game::obj::o_TitleRoto.Ref()});
    for (qfl::With with(game.Call().frame, game::obj::o_CameraMan.Ref()); with.Next();)
        qfl::Set(game.Call().frame.Self(), game::var::mAlpha, qfl::Real(0));
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    game.Frames(1);
    // The view holds a plain pointer to the capture, so it is removed as soon as the one frame is
    // drawn, well before the capture goes out of scope.
    EAGLView_Get()->RemoveSink(&capture);
    const host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, "title");
    const TitleView view = TitleViewOf(game);
    // The same bobbing as in the drawing, taken from the title's own clock, so the sampled point
    // follows the sprite wherever the wave has put it.
    const double b1 = std::sin(TitleMember(title, game::var::mTitleElapsed) * 10) * 2;
    const double x = view.width / 2, y = view.height / 2 - 40 + b1;
    // From view units to picture pixels. x and y are measured from the view's corner, as the
    // picture is, so the view's left and top are not added.
    const int32_t px = static_cast<int32_t>(x * frame.width / view.width);
    const int32_t py = static_cast<int32_t>((y - 1) * frame.height / view.height);
    // Sprite 547 is the upper title. Both sides are masked to the three colour bytes, so the
    // picture's alpha has no part in the comparison.
    EXPECT_EQ(TitlePixel(frame, px, py), content::FrameColour(547, 0) & 0xFFFFFFu) << px << "," << py;
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
}
