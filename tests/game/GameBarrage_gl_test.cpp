// The barrage mode's pieces in the play room with the barrage pools: the hype meter (filling, the
// full announcement by the player's state, hype on and off, the jolt, the head and the flashing
// frame, and a round without a player) and the barrage rotodisc (the top bounce, the revival of a
// harmless disc, the scoring stop, hype-mode scoring and its two red trails).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "PlayerField.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using playerfield::PlayerField;

constexpr double kBarrageDt = 1.0 / 60;
constexpr int32_t kBarrageMode = 2;

double BarrageNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
double BarrageBuiltin(const RValue& instance, const qfl::BuiltinVariableName& variable)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(instance), variable));
}
bool BarrageFlag(const RValue& object, const qfl::MemberName& member)
{
    return qfl::Truth(qfl::Get(object, member));
}
void BarrageTimes(double dt)
{
    qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kBarrageDt));
}
std::vector<int32_t> BarrageEvents(PlayerField& field)
{
    std::vector<int32_t> out;
    for (const auto& m : field.DrainBus())
        out.push_back(m.evt);
    return out;
}
// A barrage disc from its pool at (x, y) flying at (vx, vy).
RValue BarrageLaunch(PlayerField& field, double x, double y, double vx, double vy)
{
    auto& f = field.game.Call().frame;
    const RValue pool =
        Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), game::obj::o_BarrageRoto.Ref()});
    const RValue disc = f.CallMember(pool, game::var::Spawn);
    QFLObject* d = qfl::ToObject(disc);
    qfl::SetBuiltin(d, game::builtin::x, qfl::Real(x));
    qfl::SetBuiltin(d, game::builtin::y, qfl::Real(y));
    f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(vx), qfl::Real(vy));
    return disc;
}
// The active red trail pieces of `disc`.
int BarrageTrails(PlayerField& field, const RValue& disc)
{
    int n = 0;
    auto& f = field.game.Call().frame;
    const RValue id = qfl::GetBuiltin(qfl::ToObject(disc), game::builtin::id);
    for (qfl::With with(f, game::obj::o_RotoRedTrail.Ref()); with.Next();)
        n += qfl::Equal(qfl::Get(f.Self(), game::var::mOwner), id);
    return n;
}
} // namespace

// Filling to 20 and no further, hype on (every player flagged, the emitter on, the level full)
// and off (empty, also when it was off), the head position and the jolt's decay.
TEST(GameHypeMeter, FillsSwitchesHypeAndJolts)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue meter = field.game.Keep(f.New(game::cls::HypeMeter, qfl::Real(10), qfl::Real(20)));
    EXPECT_FALSE(qfl::Truth(f.CallMember(meter, game::var::IsHypeMode)));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 0);
    EXPECT_EQ(Real(f.CallMember(meter, game::var::GetHeadPosition)), 10);
    for (int i = 0; i < 21; ++i)
        f.CallMember(meter, game::var::AddHype, qfl::Real(1));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 0);
    f.CallMember(meter, game::var::AddHype, qfl::Real(25));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);

    const RValue second = field.Create(100, 190, game::obj::o_Player);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    f.CallMember(meter, game::var::AddHype, qfl::Real(10));
    EXPECT_EQ(Real(f.CallMember(meter, game::var::GetHeadPosition, qfl::Real(2))), 10 + 100);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(true));
    EXPECT_TRUE(qfl::Truth(f.CallMember(meter, game::var::IsHypeMode)));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);
    const RValue emitter = qfl::Get(qfl::ToObject(field.player), game::var::mHyperEmitter);
    for (const RValue& p : {field.player, second})
        EXPECT_TRUE(BarrageFlag(p, game::var::mIsHypeMode));
    EXPECT_TRUE(BarrageFlag(emitter, game::var::mActive));
    EXPECT_TRUE(BarrageFlag(emitter, game::var::mVisible));
    f.CallMember(meter, game::var::AddHype, qfl::Real(-5));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 0);
    for (const RValue& p : {field.player, second})
        EXPECT_FALSE(BarrageFlag(p, game::var::mIsHypeMode));
    EXPECT_FALSE(BarrageFlag(emitter, game::var::mActive));
    EXPECT_FALSE(BarrageFlag(emitter, game::var::mVisible));

    f.CallMember(meter, game::var::Shake);
    BarrageTimes(kBarrageDt);
    double offset = BarrageNum(meter, game::var::mOffsetY);
    EXPECT_EQ(offset, 2);
    for (int i = 0; i < 3; ++i)
    {
        f.CallMember(meter, game::var::Update);
        const double next = BarrageNum(meter, game::var::mOffsetY);
        EXPECT_NEAR(next / offset, 0.867, 0.001);
        offset = next;
    }
}

// Full, the meter posts 23 on every update while the player stands or runs, none while it is in
// the air, none in hype; without any player it posts nothing and hype still sets the level.
TEST(GameHypeMeter, AnnouncesItselfFullOnlyWhileThePlayerIsOnTheGround)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue meter = field.game.Keep(f.New(game::cls::HypeMeter, qfl::Real(0), qfl::Real(0)));
    f.CallMember(meter, game::var::AddHype, qfl::Real(20));
    field.DrainBus();
    BarrageTimes(kBarrageDt);
    const RValue fsm = qfl::Get(qfl::ToObject(field.player), game::var::mFSM);
    struct StateCase
    {
        const char* state;
        bool hype;
        size_t posted; // over three updates
    };
    const StateCase cases[] = {
        {"IDLE", false, 3},       {"RUN", false, 3},   {"JUMP", false, 0}, {"FALL", false, 0},
        {"DOUBLEJUMP", false, 0}, {"DEATH", false, 0}, {"IDLE", true, 0},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + (c.hype ? " in hype" : ""));
        qfl::Set(qfl::ToObject(fsm), game::var::mState, qfl::Text(c.state));
        f.CallMember(meter, game::var::ActivateHype, qfl::Bool(c.hype));
        f.CallMember(meter, game::var::AddHype, qfl::Real(20));
        for (int i = 0; i < 3; ++i)
            f.CallMember(meter, game::var::Update);
        EXPECT_EQ(BarrageEvents(field), std::vector<int32_t>(c.posted, 23));
    }
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    f.CallMember(meter, game::var::AddHype, qfl::Real(10));
    Builtin("instance_destroy", {game::obj::o_Player.Ref()});
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(true));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    f.CallMember(meter, game::var::AddHype, qfl::Real(20));
    f.CallMember(meter, game::var::Update);
    EXPECT_TRUE(BarrageEvents(field).empty());
}

// The drawn frame: plain below level 15, flashing at 12 rad/s from 15 and at 25 rad/s in hype; the
// fill's frame is the level; a jolt draws it 2 px lower, 5 % larger and 2.5 % of its width left.
TEST(GameHypeMeter, DrawsItsFlashingFrameAndItsLevel)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue meter = field.game.Keep(f.New(game::cls::HypeMeter, qfl::Real(10), qfl::Real(20)));
    struct FlashCase
    {
        double level;
        bool hype;
        double elapsed;
        double frame;
    };
    const FlashCase cases[] = {
        {14, false, 0.1, 0},  {14, false, 0.3, 0}, {15, false, 0.1, 1}, {15, false, 0.3, 0},
        {15, false, 0.15, 1}, {20, true, 0.15, 0}, {20, true, 0.1, 1},  {20, true, 0.2, 0},
    };
    for (const FlashCase& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.elapsed) + " s");
        f.CallMember(meter, game::var::ActivateHype, qfl::Bool(c.hype));
        if (!c.hype) f.CallMember(meter, game::var::AddHype, qfl::Real(c.level));
        qfl::Set(qfl::ToObject(meter), game::var::_elapsed, qfl::Real(c.elapsed));
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.CallMember(meter, game::var::Draw);
        const auto calls = recorder.CallsOf("draw_sprite_ext");
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].Real(1), 0);
        EXPECT_EQ(calls[0].Real(8), 0.15);
        EXPECT_EQ(calls[1].Real(1), c.frame);
        EXPECT_EQ(calls[2].Text(0), gamefixture::TextOfValue(game::spr::spr_hype_bar_fill.Ref()));
        EXPECT_EQ(calls[2].Real(1), c.level);
    }
    f.CallMember(meter, game::var::Shake);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    f.CallMember(meter, game::var::Draw, qfl::Real(3));
    const auto calls = recorder.CallsOf("draw_sprite_ext");
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_NEAR(calls[i].Real(2), 10 - 2.5, 1e-9);
        EXPECT_NEAR(calls[i].Real(3), 22, 1e-9);
        EXPECT_NEAR(calls[i].Real(4), 3.15, 1e-9);
    }
    EXPECT_NEAR(calls[0].Real(2), 10 - 2.5 + 4, 1e-9);
    EXPECT_NEAR(calls[0].Real(3), 27, 1e-9);
}

// The top bounce: rising with its first hitbox's top at or above the field's top (y 8 or less) it
// turns back and posts 20 {x, 0, -90}; a harmless disc comes back dangerous and replays its overlay
// at 20 frames a second, stopping on frame 7; a dangerous one's overlay is not restarted.
TEST(GameBarrageRoto, BouncesOffTheTopAndRevivesThere)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    struct TopCase
    {
        double y, vy;
        bool bounces;
    };
    const TopCase cases[] = {
        {8.5, -60, false}, {8, -60, true}, {-3, -60, true}, {8, 60, false}, {4, 0, false}};
    for (const TopCase& c : cases)
    {
        SCOPED_TRACE("y " + std::to_string(c.y) + " vy " + std::to_string(c.vy));
        const RValue disc = BarrageLaunch(field, 50, c.y, 0, c.vy);
        BarrageTimes(kBarrageDt);
        f.CallMember(disc, game::var::Update);
        const auto posted = field.DrainBus();
        EXPECT_EQ(BarrageNum(qfl::Get(qfl::ToObject(disc), game::var::mVel), game::var::y),
                  c.bounces ? -c.vy : c.vy);
        ASSERT_EQ(posted.size(), c.bounces ? 1u : 0u);
        if (c.bounces)
        {
            EXPECT_EQ(posted[0].evt, 20);
            EXPECT_EQ(posted[0].text, "angle=-90 x=50 y=0");
        }
        Builtin("instance_deactivate_object", {disc});
    }

    for (const bool harmless : {true, false})
    {
        SCOPED_TRACE(harmless ? "harmless" : "dangerous");
        const RValue disc = BarrageLaunch(field, 50, 8, 0, -60);
        QFLObject* d = qfl::ToObject(disc);
        EXPECT_EQ(BarrageNum(disc, game::var::mFxElapsed), 7);
        qfl::Set(d, game::var::mCollideWithPlayer, qfl::Bool(!harmless));
        qfl::Set(d, game::var::mJumpedOver, qfl::Bool(true));
        qfl::SetBuiltin(d, game::builtin::image_blend, qfl::Real(0));
        qfl::SetBuiltin(d, game::builtin::image_index, qfl::Real(1));
        f.CallMember(disc, game::var::Update);
        EXPECT_TRUE(BarrageFlag(disc, game::var::mCollideWithPlayer));
        EXPECT_FALSE(BarrageFlag(disc, game::var::mJumpedOver));
        EXPECT_EQ(BarrageBuiltin(disc, game::builtin::image_blend), 0xFFFFFF);
        EXPECT_EQ(BarrageBuiltin(disc, game::builtin::image_index), 1);
        std::vector<double> overlay{BarrageNum(disc, game::var::mFxElapsed)};
        for (int i = 0; i < 24; i += 3)
        {
            for (int k = 0; k < 3; ++k)
                f.CallMember(disc, game::var::Update);
            overlay.push_back(BarrageNum(disc, game::var::mFxElapsed));
        }
        if (harmless)
        {
            const std::vector<double> replay{1.0 / 3,  4.0 / 3,  7.0 / 3, 10.0 / 3, 13.0 / 3,
                                             16.0 / 3, 19.0 / 3, 7,       7};
            ASSERT_EQ(overlay.size(), replay.size());
            for (size_t i = 0; i < replay.size(); ++i)
                EXPECT_NEAR(overlay[i], replay[i], 1e-9) << i;
        }
        else
        {
            EXPECT_EQ(overlay, std::vector<double>(overlay.size(), 7));
        }
        field.DrainBus();
        Builtin("instance_deactivate_object", {disc});
    }
}

// Scoring: the frame from before the jump-over, a black tint, harmless, still for 0.075 s of dt
// (not while dt is 0) while it keeps spinning, then exactly its old velocity, the jump-over flag
// kept; scored while the player is in hype mode it goes back to its pool at once.
TEST(GameBarrageRoto, AScoredDiscStopsTurnsHarmlessAndFliesOn)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue disc = BarrageLaunch(field, 70, 100, 37.5, -81.25);
    QFLObject* d = qfl::ToObject(disc);
    f.CallMember(disc, game::var::ChangeToGreen);
    qfl::Set(d, game::var::mJumpedOver, qfl::Bool(true));
    EXPECT_EQ(BarrageBuiltin(disc, game::builtin::image_index), 1);
    f.CallMember(disc, game::var::OnScored);
    EXPECT_EQ(BarrageBuiltin(disc, game::builtin::image_index), 0);
    EXPECT_EQ(BarrageBuiltin(disc, game::builtin::image_blend), 0);
    EXPECT_FALSE(BarrageFlag(disc, game::var::mCollideWithPlayer));
    EXPECT_TRUE(BarrageFlag(disc, game::var::mJumpedOver));
    const RValue vel = qfl::Get(d, game::var::mVel);
    const auto velocity = [&]
    { return std::make_pair(BarrageNum(vel, game::var::x), BarrageNum(vel, game::var::y)); };
    EXPECT_EQ(velocity(), std::make_pair(0.0, 0.0));
    BarrageTimes(0);
    for (int i = 0; i < 10; ++i)
        f.CallMember(disc, game::var::Update);
    EXPECT_EQ(velocity(), std::make_pair(0.0, 0.0));
    BarrageTimes(kBarrageDt);
    const double angle = BarrageBuiltin(disc, game::builtin::image_angle);
    for (int i = 0; i < 4; ++i)
        f.CallMember(disc, game::var::Update);
    EXPECT_EQ(velocity(), std::make_pair(0.0, 0.0));
    EXPECT_GT(BarrageBuiltin(disc, game::builtin::image_angle), angle);
    f.CallMember(disc, game::var::Update);
    EXPECT_EQ(velocity(), std::make_pair(37.5, -81.25));
    EXPECT_TRUE(qfl::Truth(Builtin("instance_exists", {disc})));

    const RValue second = BarrageLaunch(field, 40, 100, 10, 10);
    qfl::Set(qfl::ToObject(field.player), game::var::mIsHypeMode, qfl::Bool(true));
    f.CallMember(second, game::var::OnScored);
    EXPECT_FALSE(qfl::Truth(Builtin("instance_exists", {second})));
}

// The two red trails, each on its own clock and at most one piece a frame: the pre-jump trail from
// the launch until the first jump-over and never again (not after a revival), the jumped-over trail
// only while jumped over and dangerous.
TEST(GameBarrageRoto, LeavesItsRedTrailsOnlyWhenTheyRun)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue disc = BarrageLaunch(field, 70, 100, 0, 0);
    QFLObject* d = qfl::ToObject(disc);
    const auto pieces = [&](int updates, double dt)
    {
        BarrageTimes(dt);
        const int before = BarrageTrails(field, disc);
        for (int i = 0; i < updates; ++i)
            f.CallMember(disc, game::var::Update);
        return BarrageTrails(field, disc) - before;
    };
    EXPECT_EQ(pieces(9, kBarrageDt), 3);
    EXPECT_EQ(pieces(1, 0.5), 1);
    // Jumped over: the pre-jump trail stops; the jumped-over one runs while dangerous.
    f.CallMember(disc, game::var::ChangeToGreen);
    qfl::Set(d, game::var::mJumpedOver, qfl::Bool(true));
    EXPECT_FALSE(BarrageFlag(disc, game::var::mDoTrail));
    EXPECT_EQ(pieces(6, kBarrageDt), 2);
    EXPECT_EQ(pieces(1, 0.5), 1);
    f.CallMember(disc, game::var::OnScored);
    BarrageTimes(kBarrageDt);
    for (int i = 0; i < 5; ++i)
        f.CallMember(disc, game::var::Update);
    EXPECT_EQ(pieces(30, kBarrageDt), 0);
    // Revived at the top: neither trail runs until it is jumped over again.
    qfl::SetBuiltin(d, game::builtin::y, qfl::Real(5));
    f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(0), qfl::Real(-1));
    f.CallMember(disc, game::var::Update);
    EXPECT_TRUE(BarrageFlag(disc, game::var::mCollideWithPlayer));
    f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(0), qfl::Real(0));
    EXPECT_EQ(pieces(30, kBarrageDt), 0);
    qfl::Set(d, game::var::mJumpedOver, qfl::Bool(true));
    EXPECT_GT(pieces(30, kBarrageDt), 0);
}
