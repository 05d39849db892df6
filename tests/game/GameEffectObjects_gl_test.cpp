// The effect objects of play in the running game: the pickup effects and the time pickup's trail,
// the rotodisc after-images, ghost and smoke, the hype-mode echoes and burst, the phantom images and
// the golden goose's sparkles, each handed out by the real pools and stepped and drawn by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "PlayerField.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using playerfield::PlayerField;

constexpr int32_t kEoClassic = 0;
constexpr int32_t kEoBarrage = 2;
constexpr int32_t kEoPhantom = 1;

double EoNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(qfl::ToObject(object), member));
}
double EoVar(const RValue& object, const qfl::BuiltinVariableName& variable)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(object), variable));
}
void EoSetVar(const RValue& object, const qfl::BuiltinVariableName& variable, double value)
{
    qfl::SetBuiltin(qfl::ToObject(object), variable, qfl::Real(value));
}
bool EoActive(const RValue& instance)
{
    return qfl::Truth(Builtin("instance_exists", {instance}));
}
RValue EoPool(int32_t object)
{
    return Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), qfl::Real(object)});
}
RValue EoSpawn(PlayerField& field, int32_t object)
{
    return field.game.Call().frame.CallMember(EoPool(object), game::var::Spawn);
}
void EoTimes(double dt, double dt2)
{
    qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(dt2));
}
double EoAt(const RValue& object, const qfl::MemberName& member, int32_t i)
{
    return Real(Builtin("array_get", {qfl::Get(qfl::ToObject(object), member), qfl::Real(i)}));
}
// The draw_sprite_ext calls a recorder saw: sprite, frame, x, y, xscale, yscale, angle, colour, alpha.
std::vector<std::vector<double>> EoDraws(const BuiltinRecorder& recorder)
{
    std::vector<std::vector<double>> out;
    for (const BuiltinRecorder::Call& c : recorder.CallsOf("draw_sprite_ext"))
    {
        std::vector<double> args;
        for (size_t k = 0; k < 9; ++k)
            args.push_back(c.Real(k));
        out.push_back(args);
    }
    return out;
}
using EoStep = void (*)(QFLObject*, QFLObject*);
void EoRun(EoStep step, const RValue& instance)
{
    QFLObject* self = qfl::ToObject(instance);
    QFLObject* other = self;
    step(self, other);
}
} // namespace

// ---- pickups --------------------------------------------------------------------------------------

// The time pickup's sparkle rises 20 units a second of game time, flips its strength at the first
// step past each 0.025 s, stands still at dt 0, parks after 0.25 s and at its animation's end.
TEST(GamePickupFx, TheSparkleRisesFlickersAndParksAtItsTimeOrItsAnimationsEnd)
{
    PlayerField field(playerfield::kRoom, kEoClassic);
    ASSERT_TRUE(field.Ready());
    const RValue fx = EoSpawn(field, game::obj::o_CollectibleFx1);
    EoSetVar(fx, game::builtin::y, 100);
    EoSetVar(fx, game::builtin::image_speed, 0);
    constexpr double dt = 1.0 / 64;
    EoTimes(0, 1.0 / 60);
    EoRun(game::qfl_Object_o_CollectibleFx1_Step_0, fx);
    EXPECT_EQ(EoVar(fx, game::builtin::y), 100) << "dt 0";
    EXPECT_NEAR(EoVar(fx, game::builtin::image_alpha), 0.45, 1e-6) << "a float";
    EoTimes(dt, dt);
    std::vector<int> flips;
    double alpha = EoVar(fx, game::builtin::image_alpha);
    for (int step = 1; step <= 16; ++step)
    {
        EoRun(game::qfl_Object_o_CollectibleFx1_Step_0, fx);
        const double now = EoVar(fx, game::builtin::image_alpha);
        EXPECT_TRUE(std::abs(now - 0.45) < 1e-6 || std::abs(now - 0.9) < 1e-6) << now;
        if (now != alpha) flips.push_back(step);
        alpha = now;
        EXPECT_TRUE(EoActive(fx)) << "step " << step;
    }
    EXPECT_NEAR(EoVar(fx, game::builtin::y), 95, 1e-9) << "5 units in 0.25 s";
    // The k-th flip comes at the first step whose time passes k * 0.025.
    ASSERT_GE(flips.size(), 9u);
    for (size_t k = 1; k <= 9; ++k)
    {
        EXPECT_GT(flips[k - 1] * dt, k * 0.025) << k;
        EXPECT_LE((flips[k - 1] - 1) * dt, k * 0.025 + 1e-9) << k;
    }
    EoRun(game::qfl_Object_o_CollectibleFx1_Step_0, fx);
    EXPECT_FALSE(EoActive(fx)) << "past 0.25 s";

    // Handed out again near the end of its 20 frames (a reuse keeps its frame), the animation's end
    // parks it long before its own time.
    const RValue again = EoSpawn(field, game::obj::o_CollectibleFx1);
    ASSERT_TRUE(qfl::Equal(again, fx));
    EoSetVar(again, game::builtin::image_speed, 1);
    EoSetVar(again, game::builtin::image_index, 18);
    field.game.Frames(3);
    EXPECT_FALSE(EoActive(again));
    EXPECT_LT(EoNum(again, game::var::mElapsed), 0.1);
}

// The count pop-up: frame count - 1 drawn over its white outline at the eased scale, height on dt,
// width on dt2; a bright new colour on every draw from 15 on; one at a time; parked after 0.4 s.
TEST(GamePickupFx, TheCountPopUpEasesDrawsOverItsOutlineFlashesFromFifteenAndShowsOneAtATime)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue manager = field.game.Keep(f.New(game::cls::FXManager));
    const auto count = [&](double amt, double x, double y)
    {
        RValue parameters;
        RValue_NewStruct(&parameters);
        qfl::Set(qfl::ToObject(parameters), game::var::x, qfl::Real(x));
        qfl::Set(qfl::ToObject(parameters), game::var::y, qfl::Real(y));
        qfl::Set(qfl::ToObject(parameters), game::var::amt, qfl::Real(amt));
        f.CallMember(manager, game::var::OnEvent, f.New(game::cls::Message, qfl::Real(19), parameters));
        return Builtin("instance_find", {game::obj::o_BarrageCollectibleFx1.Ref(), qfl::Real(0)});
    };
    const auto live = []
    { return gamefixture::Number(Builtin("instance_number", {game::obj::o_BarrageCollectibleFx1.Ref()})); };

    const RValue first = count(1, 40, 100);
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(EoVar(first, game::builtin::image_index), 0);
    EXPECT_EQ(EoVar(first, game::builtin::image_xscale), 1.5);
    EXPECT_EQ(EoVar(first, game::builtin::image_speed), 0);
    EXPECT_EQ(EoVar(first, game::builtin::y), 86);
    EoTimes(1.0 / 60, 1.0 / 30);
    EoRun(game::qfl_Object_o_BarrageCollectibleFx1_Step_0, first);
    EXPECT_NEAR(EoVar(first, game::builtin::y), 86 - 12 * 12.0 / 60, 1e-5);
    EXPECT_NEAR(EoVar(first, game::builtin::image_xscale), 1.5 - 0.5 * 12.0 / 30, 1e-6);
    EoTimes(0, 1.0 / 30);
    EoRun(game::qfl_Object_o_BarrageCollectibleFx1_Step_0, first);
    EXPECT_NEAR(EoVar(first, game::builtin::y), 86 - 12 * 12.0 / 60, 1e-5) << "height on dt";
    EXPECT_NEAR(EoVar(first, game::builtin::image_xscale), 1 + 0.3 * 0.6, 1e-6) << "width on dt2";
    {
        BuiltinRecorder recorder({"draw_sprite_ext", "irandom_range"});
        f.CallMember(first, game::var::Draw);
        const auto draws = EoDraws(recorder);
        ASSERT_EQ(draws.size(), 2u);
        const double s = 3 * EoVar(first, game::builtin::image_xscale);
        EXPECT_EQ(draws[0], (std::vector<double>{963, 0, 120, 3 * EoVar(first, game::builtin::y), s, s, 0,
                                                 16777215, 1}));
        EXPECT_EQ(draws[1], (std::vector<double>{1081, 0, 120, 3 * EoVar(first, game::builtin::y), s, s, 0,
                                                 2411485, 1}));
        EXPECT_TRUE(recorder.CallsOf("irandom_range").empty());
    }

    // A second count replaces the first at once; from 15 on each draw takes a new colour.
    const RValue second = count(20, 60, 120);
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(EoVar(second, game::builtin::image_index), 19);
    EXPECT_NEAR(EoNum(second, game::var::mScaleAmt), 1.25, 1e-12);
    {
        BuiltinRecorder recorder({"draw_sprite_ext", "irandom_range"});
        std::set<double> colours;
        for (int draw = 0; draw < 8; ++draw)
            f.CallMember(second, game::var::Draw);
        const auto draws = EoDraws(recorder);
        ASSERT_EQ(draws.size(), 16u);
        for (size_t i = 0; i < draws.size(); i += 2)
        {
            EXPECT_EQ(draws[i][7], 16777215) << "the outline stays white";
            EXPECT_NEAR(draws[i][4], 3 * 1.5 * 1.25, 1e-9);
            const uint32_t c = static_cast<uint32_t>(draws[i + 1][7]);
            for (int shift = 0; shift < 24; shift += 8)
            {
                EXPECT_GE((c >> shift) & 0xFF, 150u);
                EXPECT_LE((c >> shift) & 0xFF, 255u);
            }
            colours.insert(draws[i + 1][7]);
        }
        EXPECT_GT(colours.size(), 1u) << "a new colour per draw";
        ASSERT_EQ(recorder.CallsOf("irandom_range").size(), 24u);
        for (const BuiltinRecorder::Call& call : recorder.CallsOf("irandom_range"))
            EXPECT_EQ(std::make_pair(call.Real(0), call.Real(1)), std::make_pair(150.0, 255.0));
    }
    EoTimes(1.0 / 64, 1.0 / 64);
    int steps = 0;
    while (EoActive(second) && steps < 40)
    {
        EoRun(game::qfl_Object_o_BarrageCollectibleFx1_Step_0, second);
        ++steps;
    }
    EXPECT_EQ(steps, 26) << "parked on the first step past 0.4 s";
}

// The trail from a taken pickup to its bar: the history starts on the start point, the first step
// samples, the head closes 30 % of the way per step at dt2 1/30, then one unit per step, then snaps;
// it parks when its oldest point is on the target.
TEST(GamePickupFx, TheTrailSamplesItsHeadFliesToItsTargetAndParksWhenItsOldestPointArrives)
{
    PlayerField field(playerfield::kRoom, kEoClassic);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    EoTimes(0, 1.0 / 30);
    const auto trail = [&](double x0, double y0, double tx, double ty)
    {
        const RValue t = EoSpawn(field, game::obj::o_TimeCollectibleTrail);
        f.CallMember(t, game::var::SetPositions, qfl::Real(x0), qfl::Real(y0), qfl::Real(tx), qfl::Real(ty));
        return t;
    };

    {
        const RValue t = trail(10, 300, 110, 300);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::make_pair(EoAt(t, game::var::mPosX, i), EoAt(t, game::var::mPosY, i)),
                      std::make_pair(10.0, 300.0));
        EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, t);
        EXPECT_NEAR(EoVar(t, game::builtin::x), 40, 1e-9) << "30 % of 100";
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(EoAt(t, game::var::mPosX, i), i < 2 ? 40 : 10, 1e-9) << i;
        // Steps of 30 % of what is left while they are a unit or longer, then single units, then
        // the snap onto the target; the trail parks once the last sample has reached it.
        std::vector<double> steps;
        double x = EoVar(t, game::builtin::x);
        int n = 1;
        while (EoActive(t) && n < 200)
        {
            EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, t);
            ++n;
            steps.push_back(EoVar(t, game::builtin::x) - x);
            x = EoVar(t, game::builtin::x);
        }
        EXPECT_FALSE(EoActive(t));
        EXPECT_EQ(x, 110);
        ASSERT_GT(steps.size(), 12u);
        EXPECT_NEAR(steps[0], 0.3 * 70, 1e-9);
        size_t units = 0;
        for (size_t i = 1; i < steps.size(); ++i)
        {
            EXPECT_LE(steps[i], steps[i - 1] + 1e-9) << i;
            if (std::abs(steps[i] - 1) < 1e-9) ++units;
        }
        EXPECT_GE(units, 2u) << "a unit per step near the end";
        EXPECT_GE(EoAt(t, game::var::mPosX, 5), 108) << "the oldest point within 2";
    }

    // Within 2 of the target: parked on the first step. The same x as the target: it still arrives.
    {
        const RValue close = trail(50, 50, 51.5, 51);
        EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, close);
        EXPECT_FALSE(EoActive(close));
        const RValue straight = trail(70, 400, 70, 20);
        int n = 0;
        while (EoActive(straight) && n < 300)
        {
            EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, straight);
            ++n;
        }
        EXPECT_FALSE(EoActive(straight));
        EXPECT_EQ(std::make_pair(EoVar(straight, game::builtin::x), EoVar(straight, game::builtin::y)),
                  std::make_pair(70.0, 20.0));
    }

    // The draw: oldest first, frame 2 at scale 1 in room coordinates, alphas 0.067 up to 0.4 for the
    // newest; points on the target are left out.
    {
        const RValue t = trail(10, 300, 110, 200);
        EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, t);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        QFLObject* self = qfl::ToObject(t);
        QFLObject* other = self;
        game::qfl_Object_o_TimeCollectibleTrail_Draw_0(self, other);
        const auto draws = EoDraws(recorder);
        ASSERT_EQ(draws.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
        {
            const size_t i = 5 - k;
            EXPECT_NEAR(draws[k][8], (6.0 - i) / 6 * 0.4, 1e-9) << k;
            EXPECT_EQ(draws[k][0], 1082);
            EXPECT_EQ(draws[k][1], 2);
            EXPECT_EQ(std::make_pair(draws[k][4], draws[k][5]), std::make_pair(1.0, 1.0));
            EXPECT_EQ(draws[k][7], 16777215);
            EXPECT_EQ(draws[k][2], EoAt(t, game::var::mPosX, static_cast<int32_t>(i)));
        }
        EXPECT_NEAR(draws[5][2], 40, 1e-9);
        EXPECT_NEAR(draws[5][3], 270, 1e-9);
        f.CallMember(t, game::var::SetPositions, qfl::Real(110), qfl::Real(200), qfl::Real(110),
                     qfl::Real(200));
        recorder.Clear();
        game::qfl_Object_o_TimeCollectibleTrail_Draw_0(self, other);
        EXPECT_TRUE(EoDraws(recorder).empty()) << "every point on the target";
        Builtin("instance_deactivate_object", {t});
    }
}

// ---- rotodiscs ------------------------------------------------------------------------------------

// The after-images fade from 0.5 (4 a second, red 3 a second) and park when faded or when their
// disc is gone, at once, even at dt 0.
TEST(GameRotoFx, TheAfterImagesFadeOutOnGameTimeAndGoWithTheirDisc)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    struct TrailCase
    {
        int32_t object;
        EoStep step;
        double dt; // 1/16 of alpha per step either way: 8 steps to 0
    };
    const TrailCase cases[] = {{game::obj::o_RotoTrail, game::qfl_Object_o_RotoTrail_Step_0, 1.0 / 64},
                               {game::obj::o_RotoRedTrail, game::qfl_Object_o_RotoRedTrail_Step_0, 1.0 / 48}};
    for (const TrailCase& c : cases)
    {
        SCOPED_TRACE(c.object);
        const RValue disc = field.Create(50, 50, gamefixture::kListenerObject);
        const RValue trail = EoSpawn(field, c.object);
        EXPECT_EQ(EoNum(trail, game::var::mOwner), -4);
        EXPECT_EQ(EoVar(trail, game::builtin::image_alpha), 0.5);
        qfl::Set(qfl::ToObject(trail), game::var::mOwner, disc);
        EoTimes(c.dt, c.dt);
        int steps = 0;
        while (EoActive(trail) && steps < 20)
        {
            EoRun(c.step, trail);
            ++steps;
        }
        EXPECT_EQ(steps, 8) << "0.125 s for the plain one, 1/6 s for the red one";

        const RValue again = EoSpawn(field, c.object);
        ASSERT_TRUE(qfl::Equal(again, trail));
        qfl::Set(qfl::ToObject(again), game::var::mOwner, disc);
        EoTimes(0, c.dt);
        EoRun(c.step, again);
        EXPECT_TRUE(EoActive(again)) << "dt 0 with its disc there";
        Builtin("instance_deactivate_object", {disc});
        EoRun(c.step, again);
        EXPECT_FALSE(EoActive(again)) << "its disc parked";
        EXPECT_EQ(EoVar(again, game::builtin::image_alpha), 0.5);
        Builtin("instance_destroy", {disc});
    }
}

// The ghost of a scored disc: still on its first step, then it hops 32.4 to 48.4 units, drifts 50
// to 100 units a second, tumbles, flickers, drops smoke every 0.1 s and parks below the ground.
TEST(GameRotoFx, TheGhostHopsFallsFlickersSmokesAndParksBelowTheGround)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    const auto smokes = []
    { return gamefixture::Number(Builtin("instance_number", {game::obj::o_SmokeFx.Ref()})); };
    constexpr double dt = 1.0 / 1000;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        const RValue ghost = EoSpawn(field, game::obj::o_DestroyedRotodisc);
        EoSetVar(ghost, game::builtin::x, 70);
        EoSetVar(ghost, game::builtin::y, 120);
        EoSetVar(ghost, game::builtin::image_speed, 0);
        EXPECT_EQ(EoVar(ghost, game::builtin::image_blend), 4408642);
        const double vx = EoNum(ghost, game::var::mVelX), vy = EoNum(ghost, game::var::mVelY);
        const double spin = EoNum(ghost, game::var::mRotationSpeed);
        EXPECT_GE(std::abs(vx), 50);
        EXPECT_LE(std::abs(vx), 100);
        EXPECT_GE(-vy, 180);
        EXPECT_LE(-vy, 220);
        EXPECT_LT(spin * vx, 0) << "it rolls the way it travels";
        EXPECT_GE(std::abs(spin), 800);
        EXPECT_LE(std::abs(spin), 1000);
        EoTimes(dt, dt);
        EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
        EXPECT_EQ(std::make_pair(EoVar(ghost, game::builtin::x), EoVar(ghost, game::builtin::y)),
                  std::make_pair(70.0, 120.0))
            << "the first step stands still";
        // Keep it off the walls to see the hop: rise until it turns.
        qfl::Set(qfl::ToObject(ghost), game::var::mVelX, qfl::Real(0));
        double top = 120;
        for (int step = 0; step < 600; ++step)
        {
            EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
            top = std::min(top, EoVar(ghost, game::builtin::y));
            const double a = EoVar(ghost, game::builtin::image_alpha);
            ASSERT_TRUE(std::abs(a - 0.9 / 3.5) < 1e-6 || std::abs(a - 1.4 / 3.5) < 1e-6) << a;
        }
        EXPECT_NEAR(120 - top, vy * vy / 1000, 0.15);
        EXPECT_GE(120 - top, 32.4 - 0.15);
        EXPECT_LE(120 - top, 48.4);
        Builtin("instance_deactivate_object", {ghost});
    }

    // The alpha flips every 0.025 s, smoke every 0.1 s at the ghost; dt 0 stops all of it.
    const RValue ghost = EoSpawn(field, game::obj::o_DestroyedRotodisc);
    EoSetVar(ghost, game::builtin::x, 70);
    EoSetVar(ghost, game::builtin::y, 100);
    qfl::Set(qfl::ToObject(ghost), game::var::mVelX, qfl::Real(0));
    EoTimes(1.0 / 64, 1.0 / 64);
    EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
    const int32_t before = smokes();
    int flips = 0;
    double alpha = EoVar(ghost, game::builtin::image_alpha);
    for (int step = 0; step < 40; ++step) // 0.625 s
    {
        EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
        flips += EoVar(ghost, game::builtin::image_alpha) != alpha ? 1 : 0;
        alpha = EoVar(ghost, game::builtin::image_alpha);
    }
    EXPECT_EQ(smokes() - before, 6);
    EXPECT_GE(flips, 23);
    EXPECT_LE(flips, 25);
    const RValue puff = Builtin("instance_find", {game::obj::o_SmokeFx.Ref(), qfl::Real(0)});
    EXPECT_EQ(EoVar(puff, game::builtin::x), 70);
    EoTimes(0, 1.0 / 64);
    const double y = EoVar(ghost, game::builtin::y), angle = EoVar(ghost, game::builtin::image_angle);
    for (int step = 0; step < 20; ++step)
        EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
    EXPECT_EQ(EoVar(ghost, game::builtin::y), y);
    EXPECT_EQ(EoVar(ghost, game::builtin::image_angle), angle);
    EXPECT_EQ(EoVar(ghost, game::builtin::image_alpha), alpha);
    EXPECT_EQ(smokes() - before, 6);
    Builtin("instance_deactivate_object", {game::obj::o_SmokeFx.Ref()});

    // In the running game it outlives its sprite's two-frame cycle and parks only once its box is
    // wholly below the ground line.
    EoSetVar(ghost, game::builtin::image_speed, 1);
    int frames = 0;
    double lastTop = 0;
    while (EoActive(ghost) && frames < 300)
    {
        lastTop = EoVar(ghost, game::builtin::bbox_top);
        field.game.Frames(1);
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(EoActive(ghost));
    EXPECT_LE(lastTop, 190);
    EXPECT_GT(EoVar(ghost, game::builtin::bbox_top), 190);
}

// The walls: touching x 0 moving left turns the velocity and keeps the spin; touching x 140 moving
// right turns both; a ghost touching a wall while already moving away keeps going (no jitter).
TEST(GameRotoFx, TheGhostBouncesOnlyTowardsAWallAndTheRightWallTurnsItsSpin)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    struct WallCase
    {
        double x, velX;
        double wantVelX, wantSpin;
    };
    const WallCase cases[] = {
        {4, -60, 60, 900},    // left wall, towards it
        {136, 60, -60, -900}, // right wall, towards it
        {4, 60, 60, 900},     // left wall, moving away
        {136, -60, -60, 900}, // right wall, moving away
    };
    EoTimes(1.0 / 60, 1.0 / 60);
    for (const WallCase& c : cases)
    {
        SCOPED_TRACE(c.x + c.velX);
        const RValue ghost = EoSpawn(field, game::obj::o_DestroyedRotodisc);
        EoSetVar(ghost, game::builtin::x, c.x);
        EoSetVar(ghost, game::builtin::y, 100);
        EoSetVar(ghost, game::builtin::image_angle, 0);
        qfl::Set(qfl::ToObject(ghost), game::var::mFirstFrame, qfl::Bool(false));
        qfl::Set(qfl::ToObject(ghost), game::var::mVelX, qfl::Real(c.velX));
        qfl::Set(qfl::ToObject(ghost), game::var::mRotationSpeed, qfl::Real(900));
        EoRun(game::qfl_Object_o_DestroyedRotodisc_Step_0, ghost);
        EXPECT_EQ(EoNum(ghost, game::var::mVelX), c.wantVelX);
        EXPECT_EQ(EoNum(ghost, game::var::mRotationSpeed), c.wantSpin);
        EXPECT_GE(EoVar(ghost, game::builtin::bbox_left), -1.5);
        EXPECT_LE(EoVar(ghost, game::builtin::bbox_right), 141.5);
        Builtin("instance_deactivate_object", {ghost});
    }
}

// A smoke puff: a random frame of its four, mirrors of ±1, a whole-degree angle 0..360 and alpha
// 0.55 that fades at 3 a second of game time; at dt 0 it stays.
TEST(GameRotoFx, ASmokePuffPicksItsLookAtRandomAndFadesOnGameTime)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    {
        BuiltinRecorder recorder({"irandom_range", "irandom", "choose"});
        const RValue puff = EoSpawn(field, game::obj::o_SmokeFx);
        ASSERT_EQ(recorder.CallsOf("irandom_range").size(), 1u);
        EXPECT_EQ(std::make_pair(recorder.CallsOf("irandom_range")[0].Real(0),
                                 recorder.CallsOf("irandom_range")[0].Real(1)),
                  std::make_pair(0.0, 3.0));
        ASSERT_EQ(recorder.CallsOf("irandom").size(), 1u);
        EXPECT_EQ(recorder.CallsOf("irandom")[0].Real(0), 360);
        EXPECT_EQ(recorder.CallsOf("choose").size(), 2u);
        Builtin("instance_deactivate_object", {puff});
    }
    std::set<double> frames;
    for (int i = 0; i < 60; ++i)
    {
        const RValue puff = EoSpawn(field, game::obj::o_SmokeFx);
        const double angle = EoVar(puff, game::builtin::image_angle);
        EXPECT_EQ(angle, std::floor(angle));
        EXPECT_GE(angle, 0);
        EXPECT_LE(angle, 360);
        EXPECT_EQ(std::abs(EoVar(puff, game::builtin::image_xscale)), 1);
        EXPECT_EQ(std::abs(EoVar(puff, game::builtin::image_yscale)), 1);
        frames.insert(EoVar(puff, game::builtin::image_index));
        EXPECT_NEAR(EoVar(puff, game::builtin::image_alpha), 0.55, 1e-6);
        Builtin("instance_deactivate_object", {puff});
    }
    EXPECT_EQ(frames, (std::set<double>{0, 1, 2, 3}));
    const RValue puff = EoSpawn(field, game::obj::o_SmokeFx);
    EoTimes(0, 1.0 / 60);
    EoRun(game::qfl_Object_o_SmokeFx_Step_0, puff);
    EXPECT_NEAR(EoVar(puff, game::builtin::image_alpha), 0.55, 1e-6);
    EoTimes(1.0 / 60, 1.0 / 60);
    int steps = 0;
    while (EoActive(puff) && steps < 30)
    {
        EoRun(game::qfl_Object_o_SmokeFx_Step_0, puff);
        ++steps;
    }
    EXPECT_GE(steps, 11) << "0.55 / 3 s";
    EXPECT_LE(steps, 12);
    EXPECT_EQ(EoVar(puff, game::builtin::image_alpha), 0);
}

// ---- hype mode ------------------------------------------------------------------------------------

namespace
{
RValue EoEmitter(PlayerField& field)
{
    auto& f = field.game.Call().frame;
    const RValue emitter = field.game.Keep(f.New(game::cls::HypeModeFx));
    f.CallMember(emitter, game::var::Init);
    return emitter;
}
void EoUpdate(PlayerField& field, const RValue& emitter, double x, double y, double sprite, double frame)
{
    field.game.Call().frame.CallMember(emitter, game::var::Update, qfl::Real(x), qfl::Real(y),
                                       qfl::Real(sprite), qfl::Real(frame));
}
} // namespace

// The ring of echoes: at most one per update every 0.075 s of dt, the index wrapping 9 -> 0; paused,
// no new echo while the old ones swell to 1.85 on dt2; the echo sprite table.
TEST(GameHypeFx, TheEchoRingTakesOneEchoPerIntervalOfGameTimeAndGrowsItsEchoesOnRealTime)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue emitter = EoEmitter(field);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(EoAt(emitter, game::var::mParticlePositionX, i), -100);
        EXPECT_TRUE(qfl::IsUndefined(Builtin(
            "array_get", {qfl::Get(qfl::ToObject(emitter), game::var::mParticleSpriteIndex), qfl::Real(i)})));
    }
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(emitter, game::var::SetVisible, qfl::Bool(true));
        f.CallMember(emitter, game::var::Draw, qfl::Real(1));
        EXPECT_TRUE(recorder.CallsOf("draw_sprite_ext").empty()) << "a fresh ring draws nothing";
    }
    EoTimes(1.0 / 60, 1.0 / 60);
    EoUpdate(field, emitter, 50, 190, 233, 1);
    EXPECT_EQ(EoNum(emitter, game::var::mIndex), 0) << "inactive: no echo";
    f.CallMember(emitter, game::var::SetActive, qfl::Bool(true));
    std::vector<double> indices;
    for (int update = 1; update <= 47; ++update) // 0.783 s: ten echoes
    {
        const double before = EoNum(emitter, game::var::mIndex);
        EoUpdate(field, emitter, 50, 190, 233, 1);
        const double after = EoNum(emitter, game::var::mIndex);
        if (after != before)
        {
            EXPECT_EQ(after, std::fmod(before + 1, 10)) << "one echo per update";
            indices.push_back(after);
            const double t = update / 60.0;
            EXPECT_GE(t + 1e-9, indices.size() * 0.075);
            EXPECT_LT(t - 1.0 / 60, indices.size() * 0.075);
        }
    }
    EXPECT_EQ(indices, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    for (int i = 0; i < 10; ++i)
    {
        const double x = EoAt(emitter, game::var::mParticlePositionX, i);
        EXPECT_GE(x, 48);
        EXPECT_LE(x, 52);
        EXPECT_EQ(x, std::floor(x));
        EXPECT_EQ(EoAt(emitter, game::var::mParticleSpriteIndex, i), game::spr::spr_hype_swap_to_4.index)
            << "character 0's idle pose has its echo sprite";
    }
    // Paused: dt 0, dt2 on. No echo, but every echo grows by dt2 * 6 up to 1.85.
    EoTimes(0, 1.0 / 60);
    const double newest = EoAt(emitter, game::var::mParticleScale, 9);
    EoUpdate(field, emitter, 50, 190, 233, 1);
    EXPECT_EQ(EoNum(emitter, game::var::mIndex), 0);
    EXPECT_NEAR(EoAt(emitter, game::var::mParticleScale, 9), std::min(newest + 0.1, 1.85), 1e-9);
    for (int update = 0; update < 20; ++update)
        EoUpdate(field, emitter, 50, 190, 233, 1);
    EXPECT_EQ(EoNum(emitter, game::var::mIndex), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(EoAt(emitter, game::var::mParticleScale, i), 1.85);

    // The table: the eight poses of the first character to their echo sprites; others pass.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Real(f.CallMember(emitter, game::var::GetFinalSpriteIndex, qfl::Real(230 + i))), 970 + i)
            << i;
    for (const double other : {229.0, 238.0, 970.0, 600.0})
        EXPECT_EQ(Real(f.CallMember(emitter, game::var::GetFinalSpriteIndex, qfl::Real(other))), other);
}

// The echoes' draw: through sh_FlatColor with "u_fColor" set once per echo, even slots #C84630, odd
// slots from #E3E3E3 to #D86444 over ten seconds; alpha 1 / 0.5 / 0 at scale 1 / 1.5 / 1.85; facing
// -1 mirrors; hidden draws nothing.
TEST(GameHypeFx, TheEchoesDrawThroughTheFlatColourShaderInTheirAlternatingColours)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue emitter = EoEmitter(field);
    QFLObject* e = qfl::ToObject(emitter);
    const double scales[] = {1, 1.5, 1.85};
    for (int i = 0; i < 3; ++i)
    {
        Builtin("array_set", {qfl::Get(e, game::var::mParticleScale), qfl::Real(i), qfl::Real(scales[i])});
        Builtin("array_set",
                {qfl::Get(e, game::var::mParticleSpriteIndex), qfl::Real(i), qfl::Real(970 + i)});
        Builtin("array_set",
                {qfl::Get(e, game::var::mParticlePositionX), qfl::Real(i), qfl::Real(10 * (i + 1))});
        Builtin("array_set", {qfl::Get(e, game::var::mParticlePositionY), qfl::Real(i), qfl::Real(190)});
        Builtin("array_set", {qfl::Get(e, game::var::mParticleImgIndex), qfl::Real(i), qfl::Real(1)});
    }
    f.CallMember(emitter, game::var::SetVisible, qfl::Bool(true));
    f.CallMember(emitter, game::var::SetActive, qfl::Bool(true));
    // The colour a uniform call sets: its four channels after the uniform handle.
    const auto rgb = [](const BuiltinRecorder::Call& call)
    {
        std::vector<long> out;
        EXPECT_EQ(call.args.size(), 5u);
        for (size_t k = 0; k < 4; ++k)
            out.push_back(std::lround(call.Real(k + 1) * 255));
        return out;
    };
    struct ColourCase
    {
        double activeElapsed;
        std::vector<long> odd;
    };
    const ColourCase colours[] = {{0, {227, 227, 227, 255}},
                                  {5, {(227 + 216) / 2, (227 + 100 + 1) / 2, (227 + 68 + 1) / 2, 255}},
                                  {10, {216, 100, 68, 255}},
                                  {30, {216, 100, 68, 255}}};
    for (const ColourCase& c : colours)
    {
        SCOPED_TRACE(c.activeElapsed);
        qfl::Set(e, game::var::_activeElapsed, qfl::Real(c.activeElapsed));
        BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset",
                                  "shader_set_uniform_f", "shader_get_uniform"});
        f.CallMember(emitter, game::var::Draw, qfl::Real(-1));
        const auto draws = EoDraws(recorder);
        ASSERT_EQ(draws.size(), 3u);
        ASSERT_EQ(recorder.CallsOf("shader_set").size(), 1u);
        EXPECT_EQ(recorder.CallsOf("shader_set")[0].Real(0), game::sh::sh_FlatColor.index);
        EXPECT_EQ(recorder.CallsOf("shader_reset").size(), 1u);
        ASSERT_EQ(recorder.CallsOf("shader_get_uniform").size(), 1u);
        EXPECT_EQ(gamefixture::TextOfValue(recorder.CallsOf("shader_get_uniform")[0].args[1]), "u_fColor");
        const auto uniforms = recorder.CallsOf("shader_set_uniform_f");
        ASSERT_EQ(uniforms.size(), 3u) << "once per echo";
        EXPECT_EQ(rgb(uniforms[0]), (std::vector<long>{200, 70, 48, 255}));
        const std::vector<long> odd = rgb(uniforms[1]);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(odd[k], c.odd[k], 1) << k;
        EXPECT_EQ(rgb(uniforms[2]), (std::vector<long>{200, 70, 48, 255}));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(draws[i][0], 970 + i);
            EXPECT_EQ(draws[i][2], 30 * (i + 1)) << "the same places mirrored";
            EXPECT_NEAR(draws[i][4], -3 * scales[i], 1e-6);
            EXPECT_NEAR(draws[i][5], 3 * scales[i], 1e-6);
            EXPECT_EQ(draws[i][7], 16777215);
        }
        EXPECT_NEAR(draws[0][8], 1, 1e-9);
        EXPECT_NEAR(draws[1][8], 0.5, 1e-9);
        EXPECT_NEAR(draws[2][8], 0, 1e-9);
    }
    f.CallMember(emitter, game::var::SetVisible, qfl::Bool(false));
    BuiltinRecorder recorder({"draw_sprite_ext", "shader_set"});
    f.CallMember(emitter, game::var::Draw, qfl::Real(1));
    EXPECT_TRUE(recorder.CallsOf("draw_sprite_ext").empty());
    EXPECT_TRUE(recorder.CallsOf("shader_set").empty());
}

// The burst: the ring image stands on the ground under the player and settles from 1.5 towards 1;
// an orb spirals out from 8 units above the player and parks after about 1.18 s at about 302
// degrees, 200 units out; both outlive their sprites' cycles in the running game.
TEST(GameHypeFx, TheBurstRingFollowsThePlayerAndTheOrbsSpiralOut)
{
    PlayerField field(playerfield::kRoom, kEoBarrage);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue ring = EoSpawn(field, game::obj::o_HypeModeActivateFx);
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(ring, game::var::Draw);
        EXPECT_TRUE(recorder.CallsOf("draw_sprite_ext").empty()) << "no player";
    }
    const RValue player = field.Player(70, 150);
    EXPECT_EQ(EoVar(ring, game::builtin::image_xscale), 1.5);
    EoTimes(1.0 / 60, 1.0 / 60);
    EoRun(game::qfl_Object_o_HypeModeActivateFx_Step_0, ring);
    EXPECT_NEAR(EoVar(ring, game::builtin::image_xscale), 1.5 - 0.5 * 5 / 60.0, 1e-6);
    EXPECT_NEAR(EoVar(ring, game::builtin::image_yscale), 1.5 - 0.5 * 5 / 60.0, 1e-6);
    EoSetVar(player, game::builtin::x, 44);
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(ring, game::var::Draw);
        const auto draws = EoDraws(recorder);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(std::make_pair(draws[0][2], draws[0][3]), std::make_pair(132.0, 570.0));
    }
    for (int step = 0; step < 120; ++step)
        EoRun(game::qfl_Object_o_HypeModeActivateFx_Step_0, ring);
    EXPECT_NEAR(EoVar(ring, game::builtin::image_xscale), 1, 1e-3);
    Builtin("instance_deactivate_object", {ring});

    const RValue orb = EoSpawn(field, game::obj::o_HypeModeActivateOrb);
    EXPECT_EQ(std::make_pair(EoVar(orb, game::builtin::x), EoVar(orb, game::builtin::y)),
              std::make_pair(44.0, 150.0));
    qfl::Set(qfl::ToObject(orb), game::var::mAngle, qfl::Real(90));
    EoRun(game::qfl_Object_o_HypeModeActivateOrb_Step_0, orb);
    EXPECT_NEAR(EoVar(orb, game::builtin::x), 44, 0.01);
    EXPECT_NEAR(EoVar(orb, game::builtin::y), 142, 0.05) << "straight above, 8 units up";
    int steps = 1;
    while (EoActive(orb) && steps < 200)
    {
        EoRun(game::qfl_Object_o_HypeModeActivateOrb_Step_0, orb);
        ++steps;
    }
    EXPECT_NEAR(steps / 60.0, 1 / 0.85, 1.0 / 60);
    const double dx = EoVar(orb, game::builtin::x) - 44, dy = EoVar(orb, game::builtin::y) - 142;
    EXPECT_NEAR(std::hypot(dx, dy), 200, 6) << "at mT just past 1";
    double angle = std::atan2(-dy, dx) * 180 / M_PI;
    if (angle < 0) angle += 360;
    EXPECT_NEAR(angle, 302, 2);

    // In the running game an orb lives on past its four-frame sprite.
    const RValue again = EoSpawn(field, game::obj::o_HypeModeActivateOrb);
    ASSERT_TRUE(qfl::Equal(again, orb));
    field.game.Frames(12);
    EXPECT_TRUE(EoActive(again));
    EXPECT_GT(EoNum(again, game::var::mT), 0.1);
    Builtin("instance_deactivate_object", {again});
}

// ---- phantom mode and the golden goose -------------------------------------------------------------

// The fade-out blinks every 0.1 s of game time with the player's pose, stands still at dt 0, and
// after 2 s parks and posts event 6 exactly once.
TEST(GamePhantomFx, TheFadeOutBlinksForTwoSecondsThenPostsItsEventOnce)
{
    PlayerField field(playerfield::kRoom, kEoPhantom);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue player = field.Player(60, 190);
    const RValue fade = field.Create(0, 0, game::obj::o_PhantomPlayerFadeOut);
    EXPECT_EQ(EoNum(fade, game::var::mMaxDuration), 2);
    field.DrainBus();
    EoTimes(0, 1.0 / 60);
    for (int draw = 0; draw < 30; ++draw)
        f.CallMember(fade, game::var::Draw);
    EXPECT_EQ(EoNum(fade, game::var::mDuration), 2) << "dt 0";
    EXPECT_EQ(EoVar(fade, game::builtin::image_alpha), 1);
    EXPECT_EQ(EoVar(fade, game::builtin::x), 60);
    EoTimes(1.0 / 60, 1.0 / 60);
    std::vector<double> alphas;
    BuiltinRecorder recorder({"draw_sprite_ext"});
    int draws = 0;
    while (EoActive(fade) && draws < 200)
    {
        EoSetVar(player, game::builtin::x, 60 + draws);
        f.CallMember(fade, game::var::Draw);
        ++draws;
    }
    const auto drawn = EoDraws(recorder);
    ASSERT_GE(drawn.size(), 119u);
    EXPECT_EQ(drawn.size(), static_cast<size_t>(draws - 1)) << "the last call only ends it";
    EXPECT_GE(draws, 121);
    EXPECT_LE(draws, 122);
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i][2], 3 * (60.0 + i)) << "it follows the player";
    // Runs of one alpha, six draws long after the first.
    std::vector<int> runs{1};
    for (size_t i = 1; i < drawn.size(); ++i)
        if (drawn[i][8] == drawn[i - 1][8])
            ++runs.back();
        else
            runs.push_back(1);
    EXPECT_EQ(drawn[0][8], 1);
    ASSERT_GE(runs.size(), 19u);
    EXPECT_GE(runs[0], 5) << "the first toggle comes on the draw that reaches 0.1 s";
    EXPECT_LE(runs[0], 6);
    for (size_t r = 1; r + 1 < runs.size(); ++r)
        EXPECT_EQ(runs[r], 6) << r;
    int sixes = 0;
    for (const auto& m : field.DrainBus())
        sixes += m.evt == 6 ? 1 : 0;
    EXPECT_EQ(sixes, 1);
}

// The glimpse: alpha 0.7 x fade, 0.625 x fade from the first frame past 0.15 s, parked after 21
// frames with a last draw at alpha 0 (never below); character 45 asks for a random sprite each frame.
TEST(GamePhantomFx, TheGlimpseFadesFlickersAndEndsWithoutAFlash)
{
    PlayerField field(playerfield::kRoom, kEoPhantom);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue player = field.Player(60, 190);
    const RValue glimpse = EoSpawn(field, game::obj::o_PhantomPlayerFx);
    EoTimes(0, 1.0 / 60);
    BuiltinRecorder recorder({"draw_sprite_ext", "irandom"});
    int draws = 0;
    while (EoActive(glimpse) && draws < 60)
    {
        f.CallMember(glimpse, game::var::Draw);
        ++draws;
    }
    EXPECT_EQ(draws, 21);
    const auto drawn = EoDraws(recorder);
    ASSERT_EQ(drawn.size(), 21u);
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        const double fade = std::max(0.0, (0.35 - (i + 1) / 60.0) / 0.35);
        const double strength = i >= 9 && i < 18 ? 0.625 : 0.7;
        EXPECT_NEAR(drawn[i][8], strength * fade, 1e-5) << i;
        EXPECT_GE(drawn[i][8], 0) << i;
        EXPECT_EQ(drawn[i][0], EoVar(player, game::builtin::sprite_index));
    }
    EXPECT_NEAR(drawn.back()[8], 0, 1e-9) << "the last draw shows nothing";
    EXPECT_TRUE(recorder.CallsOf("irandom").empty()) << "not the random character";

    // At 30 frames a second the time runs out past 0: the last draw is held at alpha 0.
    EoTimes(0, 1.0 / 30);
    const RValue slow = EoSpawn(field, game::obj::o_PhantomPlayerFx);
    recorder.Clear();
    draws = 0;
    while (EoActive(slow) && draws < 60)
    {
        f.CallMember(slow, game::var::Draw);
        ++draws;
    }
    EXPECT_EQ(draws, 11);
    EXPECT_EQ(EoDraws(recorder).back()[8], 0);

    // Character 45 wears its own sprites; each frame shows another character's in the same pose.
    qfl::Set(qfl::ToObject(player), game::var::mCharIndex, qfl::Real(45));
    EoSetVar(player, game::builtin::sprite_index,
             Real(Builtin("asset_get_index", {qfl::Text("s_DeVuziroRun")})));
    const RValue next = EoSpawn(field, game::obj::o_PhantomPlayerFx);
    recorder.Clear();
    for (int draw = 0; draw < 5; ++draw)
        f.CallMember(next, game::var::Draw);
    EXPECT_EQ(recorder.CallsOf("irandom").size(), 5u) << "a random character every frame";
    for (const auto& d : EoDraws(recorder))
        EXPECT_GE(d[0], 0) << "a character's sprite";
    Builtin("instance_deactivate_object", {next});
}

// The goose's sparkles: fresh random values on every hand-out, drawn at mLife / mMaxLife, still at
// dt 0, the last draw at alpha 0, parked in the next step; an eleventh live one grows the pool.
TEST(GamePhantomFx, TheGooseSparklesDriftFadeAndGrowTheirPool)
{
    PlayerField field(playerfield::kRoom, kEoClassic);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    std::vector<RValue> live;
    std::set<double> frames;
    for (int i = 0; i < 11; ++i)
    {
        const RValue p = EoSpawn(field, game::obj::o_DoriziRazazParticles);
        live.push_back(p);
        const double life = EoNum(p, game::var::mLife);
        EXPECT_GE(life, 0.3);
        EXPECT_LE(life, 0.7);
        EXPECT_EQ(EoNum(p, game::var::mMaxLife), life);
        EXPECT_GE(EoNum(p, game::var::mSpeedY), -5);
        EXPECT_LE(EoNum(p, game::var::mSpeedY), -3);
        EXPECT_EQ(std::abs(EoVar(p, game::builtin::image_xscale)), 1);
        EXPECT_EQ(std::abs(EoVar(p, game::builtin::image_yscale)), 1);
        EXPECT_EQ(EoVar(p, game::builtin::image_speed), 0);
        frames.insert(EoVar(p, game::builtin::image_index));
    }
    EXPECT_GT(Real(qfl::Get(qfl::ToObject(EoPool(game::obj::o_DoriziRazazParticles)), game::var::mPoolSize)),
              10);
    for (const double frame : frames)
        EXPECT_TRUE(frame >= 0 && frame <= 3 && frame == std::floor(frame)) << frame;

    const RValue p = live[0];
    QFLObject* o = qfl::ToObject(p);
    EoSetVar(p, game::builtin::y, 100);
    qfl::Set(o, game::var::mMaxLife, qfl::Real(0.5));
    qfl::Set(o, game::var::mLife, qfl::Real(0.25 + 1.0 / 64));
    qfl::Set(o, game::var::mSpeedY, qfl::Real(-4));
    BuiltinRecorder recorder({"draw_sprite_ext"});
    EoTimes(0, 1.0 / 64);
    f.CallMember(p, game::var::Draw);
    EXPECT_EQ(EoVar(p, game::builtin::y), 100) << "dt 0";
    EXPECT_EQ(EoNum(p, game::var::mLife), 0.25 + 1.0 / 64);
    EoTimes(1.0 / 64, 1.0 / 64);
    f.CallMember(p, game::var::Draw);
    EXPECT_EQ(EoVar(p, game::builtin::y), 100 - 4.0 / 64);
    EXPECT_EQ(EoDraws(recorder).back()[8], 0.5) << "half its life left";
    qfl::Set(o, game::var::mLife, qfl::Real(0.01));
    EoRun(game::qfl_Object_o_DoriziRazazParticles_Step_0, p);
    EXPECT_TRUE(EoActive(p));
    f.CallMember(p, game::var::Draw);
    EXPECT_EQ(EoDraws(recorder).back()[8], 0) << "its last draw, past its life, at alpha 0";
    EoRun(game::qfl_Object_o_DoriziRazazParticles_Step_0, p);
    EXPECT_FALSE(EoActive(p)) << "parked in the next step";
    for (const RValue& other : live)
        Builtin("instance_deactivate_object", {other});
}

// ---- pictures -------------------------------------------------------------------------------------

namespace
{
uint32_t EoPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    uint32_t rgba = 0;
    std::memcpy(&rgba, &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4], 4);
    return rgba & 0xFFFFFF;
}
// Each channel of 0xBBGGRR `colour` times `k`.
uint32_t EoScaled(uint32_t colour, double k)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= static_cast<uint32_t>(std::lround(k * ((colour >> shift) & 0xFF))) << shift;
    return out;
}
bool EoNear(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}
} // namespace

// An echo through the flat-colour shader paints the ring of a painted sprite in #C84630 and leaves
// its transparent middle as it was; a goose sparkle at half its life reads half its colour over
// black; the pickup trail shows its sampled head in room coordinates.
TEST(GameEffectPixels, TheEchoTintsOnlyOpaqueTexelsTheSparkleFadesAndTheTrailShowsItsHead)
{
    // A room of the view's size (180 x 320), shown at three window pixels per room pixel.
    constexpr int32_t kRoom = 24;
    content::TestAssets assets;
    datafile::RoomEntry room = content::TestRoom("rm_test_fx_objects", 180, 320);
    room.flags |= 1;
    datafile::RoomView view0;
    view0.enabled = 1;
    view0.viewWidth = 180;
    view0.viewHeight = 320;
    view0.portWidth = static_cast<int32_t>(content::kWindowWidth);
    view0.portHeight = static_cast<int32_t>(content::kWindowHeight);
    room.views.push_back(view0);
    assets.rooms.emplace_back(kRoom, room);
    gamefixture::Game game(assets);
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    Builtin("room_goto", {qfl::Real(kRoom)});
    game.Frames(2);
    auto& f = game.Call().frame;
    f.Call(game::qfl_Script_init_pools, qfl::Real(kEoClassic));
    const RValue emitter = game.Keep(f.New(game::cls::HypeModeFx));
    f.CallMember(emitter, game::var::Init);
    RValue sparkle = qfl::Undefined();
    double clear = 0;
    bool clearing = true, echo = false;
    const RValue state = game.State("fx");
    gamefixture::Hooks()["fx:OnDraw"] = [&](QFLObject*)
    {
        if (clearing) f.Call(game::fn::draw_clear_alpha, qfl::Real(clear), qfl::Real(1));
        if (echo) f.CallMember(emitter, game::var::Draw, qfl::Real(1));
        if (!qfl::IsUndefined(sparkle)) f.CallMember(sparkle, game::var::Draw);
    };
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    auto capture = [&](const char* name)
    {
        host::FrameCapture sink;
        EAGLView_Get()->AddSink(&sink);
        game.Frames(1);
        EAGLView_Get()->RemoveSink(&sink);
        GLTest_WritePng(sink.Last(), name);
        return sink.Last();
    };
    // Room pixels to frame pixels, three to one from the origin.
    auto at = [](const host::FrameImage& frame, double rx, double ry)
    { return EoPixel(frame, static_cast<int32_t>(rx * 3), static_cast<int32_t>(ry * 3)); };

    // The echo: the 16-unit panel frame (a 1-texel ring) at (30, 60), so room pixels 90..138 x
    // 180..228, over #204060.
    {
        QFLObject* e = qfl::ToObject(emitter);
        Builtin("array_set", {qfl::Get(e, game::var::mParticleScale), qfl::Real(0), qfl::Real(1)});
        Builtin("array_set", {qfl::Get(e, game::var::mParticleSpriteIndex), qfl::Real(0),
                              game::spr::spr_panel_frame.Ref()});
        Builtin("array_set", {qfl::Get(e, game::var::mParticlePositionX), qfl::Real(0), qfl::Real(30)});
        Builtin("array_set", {qfl::Get(e, game::var::mParticlePositionY), qfl::Real(0), qfl::Real(60)});
        f.CallMember(emitter, game::var::SetVisible, qfl::Bool(true));
        echo = true;
        clear = 0x20 + 0x40 * 256 + 0x60 * 65536;
        const host::FrameImage frame = capture("hype_echo");
        ASSERT_GT(frame.width, 0);
        const uint32_t under = 0x604020, red = 0x3046C8;
        struct Spot
        {
            double rx, ry;
            uint32_t want;
        };
        const Spot spots[] = {{91, 200, red},    {136, 200, red},   {114, 181, red},
                              {114, 226, red},   {94, 200, under},  {134, 200, under},
                              {114, 204, under}, {104, 214, under}, {124, 194, under},
                              {80, 204, under},  {145, 204, under}};
        for (const Spot& s : spots)
            EXPECT_TRUE(EoNear(at(frame, s.rx, s.ry), s.want, 2))
                << s.rx << "," << s.ry << ": " << std::hex << at(frame, s.rx, s.ry);
        echo = false;
    }

    // The sparkle at half its life over black, centred on (90, 180).
    {
        clear = 0;
        sparkle = game.Keep(f.CallMember(EoPool(game::obj::o_DoriziRazazParticles), game::var::Spawn));
        EoSetVar(sparkle, game::builtin::x, 30);
        EoSetVar(sparkle, game::builtin::y, 60);
        EoSetVar(sparkle, game::builtin::image_index, 1);
        qfl::Set(qfl::ToObject(sparkle), game::var::mSpeedY, qfl::Real(0));
        qfl::Set(qfl::ToObject(sparkle), game::var::mMaxLife, qfl::Real(1e6));
        qfl::Set(qfl::ToObject(sparkle), game::var::mLife, qfl::Real(0.5e6));
        const host::FrameImage frame = capture("goose_sparkle");
        const uint32_t half = EoScaled(content::FrameColour(game::spr::spr_fx_sparkle, 1) & 0xFFFFFF, 0.5);
        for (const auto& [rx, ry] : {std::pair{90.0, 180.0}, std::pair{75.0, 195.0}, std::pair{105.0, 170.0}})
            EXPECT_TRUE(EoNear(at(frame, rx, ry), half, 2))
                << rx << "," << ry << ": " << std::hex << at(frame, rx, ry) << " for " << half;
        EXPECT_TRUE(EoNear(at(frame, 120, 180), 0, 1)) << "black beside it";
        Builtin("instance_deactivate_object", {sparkle});
        sparkle = qfl::Undefined();
    }

    // The trail from (30, 250) towards (170, 250): its first step samples the head 30 % of the way
    // on (72, 250) into points 0 and 1; no later sample comes. Over the room's own colour the head
    // shows 0.6 of the trail colour (alphas 0.4 over 1/3) and the start about 0.53 (the four oldest).
    {
        const RValue trail = f.CallMember(EoPool(game::obj::o_TimeCollectibleTrail), game::var::Spawn);
        f.CallMember(trail, game::var::SetPositions, qfl::Real(30), qfl::Real(250), qfl::Real(170),
                     qfl::Real(250));
        EoTimes(0, 1.0 / 30);
        EoRun(game::qfl_Object_o_TimeCollectibleTrail_Step_0, trail);
        qfl::Set(qfl::ToObject(trail), game::var::mTrailInterval, qfl::Real(1e9));
        ASSERT_NEAR(EoAt(trail, game::var::mPosX, 0), 72, 1e-9);
        // The trail draws itself in the room's draw, which a clear in the state's draw could wipe.
        clearing = false;
        const host::FrameImage frame = capture("pickup_trail");
        const uint32_t colour = content::FrameColour(game::spr::spr_fx_time_trail, 2) & 0xFFFFFF;
        const uint32_t under = at(frame, 52, 251);
        EXPECT_EQ(at(frame, 73, 270), under) << "nothing below the head";
        const auto mix = [&](double k) { return EoScaled(colour, k) + EoScaled(under, 1 - k); };
        const double start = 1 - (1 - 0.4 / 6) * (1 - 0.8 / 6) * (1 - 1.2 / 6) * (1 - 1.6 / 6);
        for (const auto& [rx, k] : {std::pair{73.0, 0.6}, std::pair{66.0, 0.6}, std::pair{31.0, start}})
            EXPECT_TRUE(EoNear(at(frame, rx, 251), mix(k), 3))
                << rx << ": " << std::hex << at(frame, rx, 251) << " for " << mix(k);
        Builtin("instance_deactivate_object", {trail});
    }
}
