// The barrage mode's pieces in the play room with the barrage pools: the hype meter (filling, the
// full announcement by the player's state, hype on and off, the jolt, the head and the flashing
// frame, and a round without a player) and the barrage rotodisc (the top bounce, the revival of a
// harmless disc, the scoring stop, hype-mode scoring and its two red trails).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameSurface.h"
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
    EXPECT_TRUE(BarrageFlag(emitter, game::var::_active));
    EXPECT_TRUE(BarrageFlag(emitter, game::var::_visible));
    f.CallMember(meter, game::var::AddHype, qfl::Real(-5));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 20);
    f.CallMember(meter, game::var::ActivateHype, qfl::Bool(false));
    EXPECT_EQ(BarrageNum(meter, game::var::mAmt), 0);
    for (const RValue& p : {field.player, second})
        EXPECT_FALSE(BarrageFlag(p, game::var::mIsHypeMode));
    EXPECT_FALSE(BarrageFlag(emitter, game::var::_active));
    EXPECT_FALSE(BarrageFlag(emitter, game::var::_visible));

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

namespace
{
// The barrage spawner of a round in the play room with the barrage pools: the play state stands in
// as a record of its score and panel scale, and the random generator is seeded.
class BarrageRound
{
  public:
    explicit BarrageRound(uint32_t seed = 1) : field(game::rm::play.index, kBarrageMode)
    {
        if (!field.Ready()) return;
        Builtin("random_set_seed", {qfl::Real(seed)});
        QFLObject* s = RValue_NewStruct(&state);
        qfl::Set(s, game::var::mScore, qfl::Real(0));
        qfl::Set(s, game::var::mPanelScale, qfl::Real(1));
        field.game.Keep(state);
        spawner =
            field.game.Keep(F().New(game::cls::BarrageRotoSpawner, qfl::Real(20), qfl::Real(120), state));
        F().CallMember(spawner, game::var::OnRoomStart);
    }
    bool Ready() const { return field.Ready(); }
    qfl::Frame& F() { return field.game.Call().frame; }
    QFLObject* S() { return qfl::ToObject(spawner); }
    RValue Meter() { return qfl::Get(S(), game::var::mHypeMeter); }
    double Num(const qfl::MemberName& member) { return BarrageNum(spawner, member); }
    void Set(const qfl::MemberName& member, const RValue& value) { qfl::Set(S(), member, value); }
    void SetScore(double score) { qfl::Set(qfl::ToObject(state), game::var::mScore, qfl::Real(score)); }
    int Alive(int32_t object = game::obj::o_BarrageRoto)
    {
        return gamefixture::Number(
            Builtin("instance_number", {game::Asset<game::AssetKind::Object>{object}.Ref()}));
    }
    void Update(double dt = kBarrageDt)
    {
        BarrageTimes(dt);
        F().CallMember(spawner, game::var::Update);
    }
    void Park(int32_t object = game::obj::o_BarrageRoto)
    {
        for (qfl::With with(F(), game::Asset<game::AssetKind::Object>{object}.Ref()); with.Next();)
            F().Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(F().Self(), game::builtin::id));
    }
    // `n` dangerous barrage discs standing in the field.
    void Standing(int n)
    {
        for (int i = 0; i < n; ++i)
            BarrageLaunch(field, 30 + 10 * i, 100, 0, 0);
    }
    RValue Message(double evt, const RValue& parameters)
    {
        RValue m;
        QFLObject* mm = RValue_NewStruct(&m);
        qfl::Set(mm, game::var::evt, qfl::Real(evt));
        qfl::Set(mm, game::var::parameters, parameters);
        return m;
    }

    PlayerField field;
    RValue state, spawner;
};

// The sign of a disc's horizontal flight and its direction in degrees (-180..180).
std::pair<double, double> BarrageFlight(const RValue& disc)
{
    const RValue vel = qfl::Get(qfl::ToObject(disc), game::var::mVel);
    const double vx = BarrageNum(vel, game::var::x), vy = BarrageNum(vel, game::var::y);
    return {std::hypot(vx, vy), std::atan2(-vy, vx) * 180 / M_PI};
}
} // namespace

// At 1/60 s updates the ticks come on updates 1, 90, 195, 300, ...; five live discs hold the
// spawning in phase 0, a tick at the cap using up its interval; over a round of rising scores the
// live discs never pass the phase's cap, and the score 150 reaches the last phase with 13.
TEST(GameBarrageSpawner, TicksEveryIntervalUpToThePhaseCap)
{
    {
        BarrageRound round;
        ASSERT_TRUE(round.Ready());
        std::vector<int> spawned;
        for (int update = 1; update <= 730; ++update)
        {
            const int before = round.Alive();
            round.Update();
            if (round.Alive() > before) spawned.push_back(update);
            if (update == 650)
            {
                for (qfl::With with(round.F(), game::obj::o_BarrageRoto.Ref()); with.Next();)
                {
                    round.F().Call(game::fn::instance_deactivate_object,
                                   qfl::GetBuiltin(round.F().Self(), game::builtin::id));
                    break;
                }
            }
        }
        EXPECT_EQ(spawned, (std::vector<int>{1, 90, 195, 300, 405, 720}));
    }
    BarrageRound rising;
    ASSERT_TRUE(rising.Ready());
    for (int i = 0; i < 200; ++i)
    {
        rising.SetScore(i);
        rising.Update(1.75);
        ASSERT_LE(rising.Alive(), 5 + rising.Num(game::var::mSpawnStateIndex)) << "update " << i;
    }
    EXPECT_EQ(rising.Num(game::var::mSpawnStateIndex), 8);
    EXPECT_EQ(rising.Alive(), 13);
}

// The phase changes: the first three by time in phase or by score, the rest by score only.
TEST(GameBarrageSpawner, MovesThroughItsPhasesByTimeAndScore)
{
    struct PhaseCase
    {
        double score;
        int from;
        double seconds;
        int to;
    };
    const PhaseCase cases[] = {
        {0, 0, 14.75, 0},  {0, 0, 15, 1},    {5, 0, 0.25, 1},   {0, 1, 15, 2},
        {15, 1, 0.25, 2},  {0, 2, 19.75, 2}, {0, 2, 20, 3},     {25, 2, 0.25, 3},
        {39, 3, 100, 3},   {40, 3, 0.25, 4}, {60, 4, 0.25, 5},  {80, 5, 0.25, 6},
        {100, 6, 0.25, 7}, {149, 7, 100, 7}, {150, 7, 0.25, 8}, {1000, 8, 100, 8},
    };
    BarrageRound round;
    ASSERT_TRUE(round.Ready());
    for (const PhaseCase& c : cases)
    {
        SCOPED_TRACE("score " + std::to_string(c.score) + " from " + std::to_string(c.from) + " for " +
                     std::to_string(c.seconds) + " s");
        round.SetScore(c.score);
        round.Set(game::var::mSpawnStateIndex, qfl::Real(c.from));
        round.Set(game::var::mStateElapsed, qfl::Real(0));
        for (double t = 0; t < c.seconds - 1e-9; t += 0.25)
        {
            round.Update(0.25);
            round.Park();
        }
        EXPECT_EQ(round.Num(game::var::mSpawnStateIndex), c.to);
    }
}

// Phase 0 takes the sides of the twelve-entry table in turn from its random start, wrapping; later
// phases draw them; every disc leans 25 to 40 degrees off straight down at speed 100.
TEST(GameBarrageSpawner, ThrowsTheFirstPhaseByItsTableOfSides)
{
    BarrageRound round(5);
    ASSERT_TRUE(round.Ready());
    const double table[] = {-1, 1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1};
    const int start = static_cast<int>(round.Num(game::var::mSpawnDirsIdx));
    ASSERT_TRUE(start >= 0 && start < 12);
    std::set<double> later;
    for (int i = 0; i < 40; ++i)
    {
        if (i == 30) round.Set(game::var::mSpawnStateIndex, qfl::Real(1));
        round.Park();
        round.F().CallMember(round.spawner, game::var::OnSpawn);
        RValue disc;
        for (qfl::With with(round.F(), game::obj::o_BarrageRoto.Ref()); with.Next();)
            disc = qfl::GetBuiltin(round.F().Self(), game::builtin::id);
        const auto [speed, dir] = BarrageFlight(disc);
        EXPECT_NEAR(speed, 100, 1e-4);
        const double side = dir > -90 ? 1 : -1;
        EXPECT_TRUE(side > 0 ? dir >= -65 - 1e-6 && dir <= -50 + 1e-6
                             : dir >= -130 - 1e-6 && dir <= -115 + 1e-6)
            << dir;
        const double x = BarrageBuiltin(disc, game::builtin::x);
        EXPECT_TRUE(x >= 20 && x <= 120 && x == std::floor(x)) << x;
        EXPECT_EQ(BarrageBuiltin(disc, game::builtin::y), -12);
        if (i < 30)
            EXPECT_EQ(side, table[(start + i) % 12]) << "disc " << i;
        else
            later.insert(side);
    }
    EXPECT_EQ(round.Num(game::var::mSpawnDirsIdx), (start + 30) % 12);
    EXPECT_EQ(later.size(), 2u);
}

// Hiding by a wall: ten seconds within 30 px of one throws a corner disc from the other side at
// that bottom corner at speed 125 and clears both durations; 30..55 px away drains at 3 a second,
// farther clears at once; while a corner disc is out the durations stand still; without a player
// they stay as they are.
TEST(GameBarrageSpawner, ThrowsACornerDiscAtAPlayerHidingByAWall)
{
    struct CornerCase
    {
        double px;
        double fromX, toX, aimX;
    };
    const CornerCase corners[] = {{25, 100, 120, 0}, {115, 20, 40, 140}};
    for (const CornerCase& c : corners)
    {
        SCOPED_TRACE("player at " + std::to_string(c.px));
        BarrageRound round;
        ASSERT_TRUE(round.Ready());
        qfl::SetBuiltin(qfl::ToObject(round.field.player), game::builtin::x, qfl::Real(c.px));
        for (int i = 0; i < 599; ++i)
        {
            round.Update();
            round.Park();
        }
        EXPECT_EQ(round.Alive(game::obj::o_CornerRoto), 0);
        round.Update();
        round.Park();
        ASSERT_EQ(round.Alive(game::obj::o_CornerRoto), 1);
        EXPECT_EQ(round.Num(game::var::mCornerHideDurationL), 0);
        EXPECT_EQ(round.Num(game::var::mCornerHideDurationR), 0);
        const RValue corner = Builtin("instance_find", {game::obj::o_CornerRoto.Ref(), qfl::Real(0)});
        const double x = BarrageBuiltin(corner, game::builtin::x);
        EXPECT_TRUE(x >= c.fromX && x <= c.toX && x == std::floor(x)) << x;
        EXPECT_EQ(BarrageBuiltin(corner, game::builtin::y), -12);
        EXPECT_EQ(
            gamefixture::TextOfValue(qfl::GetBuiltin(qfl::ToObject(corner), game::builtin::sprite_index)),
            gamefixture::TextOfValue(game::spr::spr_roto_corner.Ref()));
        EXPECT_EQ(BarrageNum(corner, game::var::mRotationSpeed), 800);
        const auto [speed, dir] = BarrageFlight(corner);
        EXPECT_NEAR(speed, 125, 1e-4);
        EXPECT_NEAR(dir, std::atan2(-(190 - -12), c.aimX - x) * 180 / M_PI, 1e-4);
        // While it is out, the durations stand still.
        for (int i = 0; i < 120; ++i)
            round.Update();
        EXPECT_EQ(round.Num(game::var::mCornerHideDurationL), 0);
        EXPECT_EQ(round.Num(game::var::mCornerHideDurationR), 0);
        EXPECT_EQ(round.Alive(game::obj::o_CornerRoto), 1);
    }

    BarrageRound round;
    ASSERT_TRUE(round.Ready());
    QFLObject* player = qfl::ToObject(round.field.player);
    struct DrainCase
    {
        double px, left, right;
    };
    const DrainCase drains[] = {{40, 2, 0}, {60, 0, 0}, {100, 0, 2}, {70, 0, 0}};
    for (const DrainCase& c : drains)
    {
        SCOPED_TRACE("player at " + std::to_string(c.px));
        qfl::SetBuiltin(player, game::builtin::x, qfl::Real(c.px));
        round.Set(game::var::mCornerHideDurationL, qfl::Real(5));
        round.Set(game::var::mCornerHideDurationR, qfl::Real(5));
        for (int i = 0; i < 60; ++i)
        {
            round.Update();
            round.Park();
        }
        EXPECT_NEAR(round.Num(game::var::mCornerHideDurationL), c.left, 1e-9);
        EXPECT_NEAR(round.Num(game::var::mCornerHideDurationR), c.right, 1e-9);
    }
    Builtin("instance_destroy", {game::obj::o_Player.Ref()});
    round.Set(game::var::mCornerHideDurationL, qfl::Real(3));
    round.Update();
    EXPECT_EQ(round.Num(game::var::mCornerHideDurationL), 3);
}

// The cool-down after a landing in hype mode, by the live discs and the discs cleared: 4 cleared
// with 5 alive in phase 0 waits 5 s, with 2 alive 2 s; 1 cleared with 3 alive stays queued. During
// it nothing spawns and the spawn clock stands, while the score still moves the phase on.
TEST(GameBarrageSpawner, CoolsDownAfterAHypeLanding)
{
    struct CoolCase
    {
        int cleared, alive;
        double length; // 0: stays queued
    };
    const CoolCase cases[] = {{4, 5, 5}, {4, 2, 2}, {1, 3, 0}, {1, 4, 5}};
    for (const CoolCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cleared) + " cleared, " + std::to_string(c.alive) + " alive");
        BarrageRound round;
        ASSERT_TRUE(round.Ready());
        round.Set(game::var::mElapsed, qfl::Real(1));
        round.Standing(c.alive);
        RValue params;
        QFLObject* p = RValue_NewStruct(&params);
        qfl::Set(p, game::var::hypeMode, qfl::Bool(true));
        qfl::Set(p, game::var::array, Builtin("array_create", {qfl::Real(c.cleared), qfl::Real(0)}));
        round.F().CallMember(round.spawner, game::var::OnEvent, round.Message(11, params));
        EXPECT_TRUE(BarrageFlag(round.spawner, game::var::mCoolDownQueued));
        round.Update();
        if (c.length == 0)
        {
            EXPECT_TRUE(BarrageFlag(round.spawner, game::var::mCoolDownQueued));
            EXPECT_EQ(round.Num(game::var::mSpawnState), 0);
            continue;
        }
        EXPECT_FALSE(BarrageFlag(round.spawner, game::var::mCoolDownQueued));
        EXPECT_EQ(round.Num(game::var::mSpawnState), 1);
        EXPECT_NEAR(round.Num(game::var::mCoolDown), c.length - kBarrageDt, 1e-9);
        round.SetScore(5);
        const int frames = static_cast<int>(std::lround(c.length * 60)) - 1;
        for (int i = 1; i < frames; ++i)
            round.Update();
        EXPECT_EQ(round.Num(game::var::mSpawnState), 1);
        EXPECT_EQ(round.Alive(), c.alive);
        EXPECT_EQ(round.Num(game::var::mElapsed), 1);
        EXPECT_EQ(round.Num(game::var::mSpawnStateIndex), 1);
        round.Update();
        EXPECT_EQ(round.Num(game::var::mSpawnState), 0);
    }

    // A landing outside hype mode queues nothing and posts nothing.
    BarrageRound round;
    ASSERT_TRUE(round.Ready());
    RValue params;
    QFLObject* p = RValue_NewStruct(&params);
    qfl::Set(p, game::var::hypeMode, qfl::Bool(false));
    qfl::Set(p, game::var::array, Builtin("array_create", {qfl::Real(3), qfl::Real(0)}));
    round.field.DrainBus();
    round.F().CallMember(round.spawner, game::var::OnEvent, round.Message(11, params));
    EXPECT_FALSE(BarrageFlag(round.spawner, game::var::mCoolDownQueued));
    EXPECT_TRUE(BarrageEvents(round.field).empty());
}

// The hype events: a pickup jolts the meter, adds 1 (not in hype), posts 19 with the level and
// sends a trail to the meter's head; 23 switches hype on; a landing in hype mode posts 24 {count}
// that the same bus delivery brings back, switching hype off.
TEST(GameBarrageSpawner, FeedsTheMeterAndSwitchesHypeMode)
{
    BarrageRound round;
    ASSERT_TRUE(round.Ready());
    auto& f = round.F();
    QFLObject* panel = qfl::ToObject(qfl::Global(game::glob::gamePanel));
    qfl::Set(panel, game::var::x, qfl::Real(20));
    qfl::Set(panel, game::var::y, qfl::Real(30));
    qfl::Set(qfl::ToObject(round.state), game::var::mPanelScale, qfl::Real(3));
    round.field.DrainBus();
    for (const bool hype : {false, true})
    {
        SCOPED_TRACE(hype ? "in hype" : "filling");
        if (hype) f.CallMember(round.spawner, game::var::OnEvent, round.Message(23, qfl::Real(-4)));
        EXPECT_EQ(qfl::Truth(f.CallMember(round.Meter(), game::var::IsHypeMode)), hype);
        for (qfl::With with(f, game::obj::o_TimeCollectibleTrail.Ref()); with.Next();)
            f.Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(f.Self(), game::builtin::id));
        RValue at;
        QFLObject* a = RValue_NewStruct(&at);
        qfl::Set(a, game::var::x, qfl::Real(40));
        qfl::Set(a, game::var::y, qfl::Real(100));
        f.CallMember(round.spawner, game::var::OnEvent, round.Message(18, at));
        const RValue meter = round.Meter();
        EXPECT_EQ(BarrageNum(meter, game::var::mOffsetY), 2);
        EXPECT_EQ(BarrageNum(meter, game::var::mAmt), hype ? 20 : 1);
        const auto posted = round.field.DrainBus();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].evt, 19);
        EXPECT_EQ(posted[0].text, std::string("amt=") + (hype ? "20" : "1") + " x=40 y=100");
        int trails = 0;
        for (qfl::With with(f, game::obj::o_TimeCollectibleTrail.Ref()); with.Next();)
        {
            ++trails;
            EXPECT_EQ(Real(qfl::GetBuiltin(f.Self(), game::builtin::x)), 20 + 40 * 3);
            EXPECT_EQ(Real(qfl::GetBuiltin(f.Self(), game::builtin::y)), 30 + 100 * 3);
            EXPECT_NEAR(Real(qfl::Get(f.Self(), game::var::mTargetX)),
                        BarrageNum(meter, game::var::x) + BarrageNum(meter, game::var::mAmt) / 20 * 100 * 3,
                        1e-9);
            EXPECT_EQ(Real(qfl::Get(f.Self(), game::var::mTargetY)), BarrageNum(meter, game::var::y));
        }
        EXPECT_EQ(trails, 1);
    }

    // The landing in hype mode through the game's own bus delivery, within one frame.
    RValue handler;
    qfl::MakeMethod(&handler,
                    game::qfl_Script_OnEvent_40_anon_40_1200_40_BarrageRotoSpawner_40_BarrageRotoSpawner,
                    round.S());
    const RValue state = round.field.game.State("barrage", false);
    qfl::Set(qfl::ToObject(state), game::var::OnEvent, handler);
    f.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
    round.field.game.Frames(1);
    round.field.DrainBus();
    RValue params;
    QFLObject* p = RValue_NewStruct(&params);
    qfl::Set(p, game::var::hypeMode, qfl::Bool(true));
    qfl::Set(p, game::var::array, Builtin("array_create", {qfl::Real(2), qfl::Real(0)}));
    f.Call(game::qfl_Script_trigger_event, qfl::Real(11), params);
    round.field.game.Frames(1);
    EXPECT_FALSE(qfl::Truth(f.CallMember(round.Meter(), game::var::IsHypeMode)));
    EXPECT_EQ(BarrageNum(round.Meter(), game::var::mAmt), 0);
    EXPECT_TRUE(BarrageFlag(round.spawner, game::var::mCoolDownQueued));
    EXPECT_EQ(round.Num(game::var::mCoolDownClearedRotodiscs), 2);
    EXPECT_TRUE(round.field.DrainBus().empty());
}

// The pickup question, the meter drawn only while the player lives, and the clean-up before and
// after the ghost layer's first draw.
TEST(GameBarrageSpawner, AnswersDrawsAndCleansUp)
{
    {
        BarrageRound round;
        ASSERT_TRUE(round.Ready());
        auto& f = round.F();
        struct PickupCase
        {
            double level;
            bool hype, answer;
        };
        for (const PickupCase& c :
             {PickupCase{19, false, true}, PickupCase{20, false, false}, PickupCase{0, true, false}})
        {
            f.CallMember(round.Meter(), game::var::ActivateHype, qfl::Bool(c.hype));
            if (!c.hype) f.CallMember(round.Meter(), game::var::AddHype, qfl::Real(c.level));
            EXPECT_EQ(qfl::Truth(f.CallMember(round.spawner, game::var::ShouldSpawnCollectible)), c.answer)
                << c.level << (c.hype ? " in hype" : "");
        }
        for (const double health : {1.0, 0.0})
        {
            qfl::Set(qfl::ToObject(round.field.player), game::var::mHealth, qfl::Real(health));
            BuiltinRecorder recorder({"draw_sprite_ext"});
            f.CallMember(round.spawner, game::var::DrawUI);
            EXPECT_EQ(recorder.CallsOf("draw_sprite_ext").size(), health > 0 ? 3u : 0u);
        }
        const RValue speeds = qfl::Get(round.S(), game::var::mRotoSpeed);
        f.CallMember(round.spawner, game::var::Cleanup);
        EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {speeds, qfl::Real(1)})));
        EXPECT_TRUE(qfl::IsUndefined(round.Meter()));
        const RValue phases = qfl::Get(round.S(), game::var::mSpawnStates);
        ASSERT_EQ(gamefixture::Number(Builtin("array_length", {phases})), 9);
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_TRUE(qfl::IsUndefined(Builtin("array_get", {phases, qfl::Real(i)})));
    }
    BarrageRound round;
    ASSERT_TRUE(round.Ready());
    round.field.game.LeaveSplash();
    round.F().CallMember(round.spawner, game::var::Draw);
    const RValue surface = qfl::Get(round.S(), game::var::mSurface);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {surface})));
    round.F().CallMember(round.spawner, game::var::Cleanup);
    EXPECT_FALSE(qfl::Truth(Builtin("surface_exists", {surface})));
}

// The batch drawing by mode over a scene of a flipped classic disc at (70, 95), a dangerous and a
// harmless barrage disc and a corner disc: modes 0 and 1 draw every disc alike, plainly; mode 2
// draws the dangerous barrage disc with its overlay (at 2.4, never mirrored, right over it), skips
// the harmless one and draws the corner disc last; other modes draw nothing.
TEST(GameRotodiscBatch, DrawsTheRoundsDiscsByMode)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue classic = field.Create(70, 95, game::obj::o_Roto);
    qfl::SetBuiltin(qfl::ToObject(classic), game::builtin::image_xscale, qfl::Real(-1));
    qfl::Set(qfl::ToObject(classic), game::var::mCollideWithPlayer, qfl::Bool(false));
    const RValue dangerous = BarrageLaunch(field, 40, 50, 0, 0);
    qfl::SetBuiltin(qfl::ToObject(dangerous), game::builtin::image_xscale, qfl::Real(-1));
    qfl::SetBuiltin(qfl::ToObject(dangerous), game::builtin::image_angle, qfl::Real(30));
    qfl::Set(qfl::ToObject(dangerous), game::var::mFxElapsed, qfl::Real(3));
    const RValue harmless = BarrageLaunch(field, 60, 60, 0, 0);
    qfl::Set(qfl::ToObject(harmless), game::var::mCollideWithPlayer, qfl::Bool(false));
    const RValue corner = f.CallMember(
        Builtin("ds_map_find_value", {qfl::Global(game::glob::pools), game::obj::o_CornerRoto.Ref()}),
        game::var::Spawn);
    qfl::SetBuiltin(qfl::ToObject(corner), game::builtin::x, qfl::Real(100));
    qfl::SetBuiltin(qfl::ToObject(corner), game::builtin::y, qfl::Real(20));

    const auto draw = [&](const RValue& mode)
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        f.Call(game::qfl_Script_draw_all_rotodiscs, mode);
        std::vector<std::vector<double>> calls;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        {
            std::vector<double> args;
            for (size_t i = 1; i < call.args.size(); ++i)
                args.push_back(call.Real(i));
            args.insert(args.begin(),
                        call.Text(0) == gamefixture::TextOfValue(game::spr::spr_barrage_overlay.Ref()));
            calls.push_back(args);
        }
        return calls;
    };
    const auto classicCalls = draw(qfl::Real(0));
    EXPECT_EQ(classicCalls, draw(qfl::Real(1)));
    ASSERT_EQ(classicCalls.size(), 4u);
    bool found = false;
    for (const auto& c : classicCalls)
        if (c[2] == 210 && c[3] == 285)
        {
            found = true;
            EXPECT_EQ(c[4], -3);
            EXPECT_EQ(c[5], 3);
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(draw(qfl::Real(3)).empty());
    EXPECT_TRUE(draw(qfl::Undefined()).empty());

    const auto barrage = draw(qfl::Real(2));
    ASSERT_EQ(barrage.size(), 3u);
    // The dangerous disc, mirrored, then its overlay over it.
    EXPECT_EQ(barrage[0], (std::vector<double>{0, 0, 120, 150, -3, 3, 30, 0xFFFFFF, 1}));
    EXPECT_EQ(barrage[1][0], 1);
    EXPECT_EQ(barrage[1][1], 3);
    EXPECT_EQ(std::vector<double>(barrage[1].begin() + 2, barrage[1].end()),
              (std::vector<double>{120, 150, 0.8 * 3, 0.8 * 3, 30, 0xFFFFFF, 1}));
    EXPECT_EQ(barrage[2][2], 300);
    EXPECT_EQ(barrage[2][3], 60);
}

// The phantom round's after-image: none on the first scoring landing, exactly one active after
// every later one, other events change nothing; the image fades out over 0.35 s, flickering.
TEST(GameGlitchImage, ShowsOneImageFromTheSecondScoringLandingOn)
{
    PlayerField field(game::rm::play.index, 1);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue spawner = field.game.Keep(f.New(game::cls::GlitchPlayerImageSpawner));
    const auto images = [&]
    { return gamefixture::Number(Builtin("instance_number", {game::obj::o_PhantomPlayerFx.Ref()})); };
    const auto hear = [&](double evt)
    {
        RValue m;
        qfl::Set(RValue_NewStruct(&m), game::var::evt, qfl::Real(evt));
        f.CallMember(spawner, game::var::OnEvent, m);
    };
    hear(11);
    EXPECT_EQ(images(), 0);
    EXPECT_EQ(BarrageNum(spawner, game::var::mTriggerCount), 1);
    for (int landing = 2; landing <= 4; ++landing)
    {
        hear(11);
        EXPECT_EQ(images(), 1) << "landing " << landing;
    }
    for (const double evt : {14.0, 15.0, 10.0})
        hear(evt);
    EXPECT_EQ(BarrageNum(spawner, game::var::mTriggerCount), 4);
    EXPECT_EQ(images(), 1);

    const RValue image = Builtin("instance_find", {game::obj::o_PhantomPlayerFx.Ref(), qfl::Real(0)});
    EXPECT_NEAR(BarrageBuiltin(image, game::builtin::image_alpha), 0.7, 1e-6);
    BarrageTimes(kBarrageDt);
    int draws = 0;
    std::vector<double> alphas;
    while (qfl::Truth(Builtin("instance_exists", {image})) && draws < 60)
    {
        f.CallMember(image, game::var::Draw);
        ++draws;
        alphas.push_back(BarrageBuiltin(image, game::builtin::image_alpha));
    }
    EXPECT_EQ(draws, 21);
    EXPECT_NEAR(alphas[8], 0.7, 1e-6);
    EXPECT_EQ(alphas[9], 0.625);
    EXPECT_EQ(BarrageBuiltin(image, game::builtin::x), BarrageBuiltin(field.player, game::builtin::x));
}

namespace
{
// A constructor as a value, as the play state hands one to SetSpawner.
RValue BarrageConstructor(int32_t code)
{
    return Builtin("method", {qfl::Undefined(), qfl::Real(code)});
}
} // namespace

// The builder's chain for each mode as the play state runs it: the spawner made into the holder
// with its range and the play state, the pickup object, the chain's results; the default
// multiplier of 1 and a rule given the flag; without a shader holder the draw bracket and the
// events do nothing, and after Cleanup nothing with one either.
TEST(GameModeBuilder, EquipsARoundByMode)
{
    PlayerField field(game::rm::play.index, kBarrageMode);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    RValue state;
    QFLObject* s = RValue_NewStruct(&state);
    qfl::Set(s, game::var::mScore, qfl::Real(0));
    qfl::Set(s, game::var::mPanelScale, qfl::Real(1));
    field.game.Keep(state);
    struct ModeCase
    {
        const char* spawner;
        int32_t code;
        double minX, maxX;
        RValue pickup;
    };
    const ModeCase cases[] = {
        {"RotoSpawner", game::IdOf(game::code::qfl_Script_RotoSpawner), 12, 128,
         game::obj::o_TimeCollectible.Ref()},
        {"BarrageRotoSpawner", game::IdOf(game::code::qfl_Script_BarrageRotoSpawner), 20, 120,
         game::obj::o_BarrageCollectible.Ref()},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.spawner);
        const RValue builder = field.game.Keep(f.New(game::cls::GameModeBuilder));
        RValue holder;
        RValue_NewStruct(&holder);
        field.game.Keep(holder);
        RValue chain = f.CallMember(builder, game::var::SetSpawner, BarrageConstructor(c.code),
                                    qfl::Real(c.minX), qfl::Real(c.maxX), state, holder);
        EXPECT_EQ(qfl::ToObject(chain), qfl::ToObject(builder));
        chain =
            f.CallMember(chain, game::var::SetShader, qfl::Global(game::glob::gamePanel), qfl::Undefined());
        EXPECT_EQ(qfl::ToObject(chain), qfl::ToObject(builder));
        EXPECT_FALSE(BarrageFlag(builder, game::var::mHasCollectible));
        chain = f.CallMember(chain, game::var::SetCollectibleType, c.pickup);
        EXPECT_EQ(qfl::ToObject(chain), qfl::ToObject(builder));
        EXPECT_TRUE(BarrageFlag(builder, game::var::mHasCollectible));
        EXPECT_TRUE(qfl::Equal(qfl::Get(builder, game::var::mCollectibleType), c.pickup));
        EXPECT_TRUE(BarrageFlag(builder, game::var::mDrawCloud));
        QFLObject* spawner = qfl::ToObject(qfl::Get(holder, game::var::spawner));
        ASSERT_NE(spawner, nullptr);
        EXPECT_STREQ(spawner->m_className, c.spawner);
        EXPECT_EQ(Real(qfl::Get(spawner, game::var::SPAWN_MIN_X)), c.minX);
        EXPECT_EQ(Real(qfl::Get(spawner, game::var::SPAWN_MAX_X)), c.maxX);
        EXPECT_EQ(qfl::ToObject(qfl::Get(spawner, game::var::mGamePlayState)), s);
        for (const RValue& flag : {qfl::Bool(true), qfl::Bool(false), qfl::Real(0.6), qfl::Undefined()})
            EXPECT_EQ(Real(f.CallMember(builder, game::var::GetScoreMultiplier, flag)), 1);

        BuiltinRecorder recorder({"shader_set", "shader_reset"});
        f.CallMember(builder, game::var::StartDraw);
        f.CallMember(builder, game::var::EndDraw);
        RValue message;
        qfl::Set(RValue_NewStruct(&message), game::var::evt, qfl::Real(11));
        f.CallMember(builder, game::var::OnEvent, message);
        EXPECT_TRUE(recorder.Calls().empty());
        EXPECT_TRUE(BarrageFlag(field.player, game::var::mVisible));
    }

    const RValue builder = field.game.Keep(f.New(game::cls::GameModeBuilder));
    EXPECT_TRUE(qfl::IsUndefined(
        f.CallMember(builder, game::var::SetScoreMultiplierFunc, gamefixture::BuiltinId("real"))));
    EXPECT_EQ(Real(f.CallMember(builder, game::var::GetScoreMultiplier, qfl::Real(0.6))), 0.6);
    const RValue panel = field.game.Keep(f.New(game::cls::MonochromePanel));
    f.CallMember(builder, game::var::SetShader, qfl::Global(game::glob::gamePanel), panel);
    {
        BuiltinRecorder recorder({"shader_set", "shader_reset"});
        f.CallMember(builder, game::var::StartDraw);
        f.CallMember(builder, game::var::EndDraw);
        EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"shader_set", "shader_reset"}));
    }
    f.CallMember(builder, game::var::Cleanup);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(builder, game::var::mShaderUpdater)));
    BuiltinRecorder recorder({"shader_set", "shader_reset"});
    f.CallMember(builder, game::var::StartDraw);
    f.CallMember(builder, game::var::EndDraw);
    RValue message;
    qfl::Set(RValue_NewStruct(&message), game::var::evt, qfl::Real(11));
    f.CallMember(builder, game::var::OnEvent, message);
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(Real(qfl::Get(panel, game::var::mShowGlitchDisplay)), 0);
}

// The phantom panel's events, with and without the shader: the first score hides every player
// behind the glitch, stops the trail, flashes the camera, makes one fade-out and posts 5; a second
// changes nothing; the death removes the fade-outs and shows the player; a finished fade-out leaves
// the disappear effect 7 units above the player. Only with the shader is one set.
TEST(GameModeBuilder, TheMonochromePanelHidesThePlayerFromTheFirstScore)
{
    for (const bool useShader : {true, false})
    {
        SCOPED_TRACE(useShader ? "with the shader" : "without the shader");
        PlayerField field(game::rm::play.index, 1);
        ASSERT_TRUE(field.Ready());
        auto& f = field.game.Call().frame;
        const RValue camera = field.Create(0, 0, game::obj::o_CameraMan);
        const RValue second = field.Create(100, 190, game::obj::o_Player);
        const RValue panel = field.game.Keep(f.New(game::cls::MonochromePanel, qfl::Bool(useShader)));
        const auto hear = [&](double evt)
        {
            RValue m;
            QFLObject* mm = RValue_NewStruct(&m);
            qfl::Set(mm, game::var::evt, qfl::Real(evt));
            qfl::Set(mm, game::var::parameters, qfl::Real(-4));
            f.CallMember(panel, game::var::OnEvent, m);
        };
        const auto count = [](int32_t object)
        {
            return gamefixture::Number(
                Builtin("instance_number", {game::Asset<game::AssetKind::Object>{object}.Ref()}));
        };
        field.DrainBus();
        hear(11);
        EXPECT_EQ(Real(qfl::Get(panel, game::var::mShowGlitchDisplay)), 1);
        for (const RValue& p : {field.player, second})
            EXPECT_FALSE(BarrageFlag(p, game::var::mVisible));
        EXPECT_FALSE(
            BarrageFlag(qfl::Get(qfl::ToObject(field.player), game::var::mTrailRenderer), game::var::active));
        EXPECT_NEAR(BarrageNum(camera, game::var::mAlpha), 0.75, 1e-9);
        EXPECT_NEAR(BarrageNum(camera, game::var::mFadeSpeed), 1.5, 1e-9);
        EXPECT_EQ(BarrageNum(camera, game::var::mColor), 0xE3E3E3);
        EXPECT_EQ(count(game::obj::o_PhantomPlayerFadeOut), 1);
        EXPECT_EQ(BarrageEvents(field), (std::vector<int32_t>{5}));
        qfl::Set(qfl::ToObject(camera), game::var::mAlpha, qfl::Real(0));
        hear(11);
        EXPECT_EQ(count(game::obj::o_PhantomPlayerFadeOut), 1);
        EXPECT_TRUE(BarrageEvents(field).empty());
        EXPECT_EQ(BarrageNum(camera, game::var::mAlpha), 0);

        // The fade-out is drawn by the panel's StartDraw either way; the shader only with it.
        {
            BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset"});
            BarrageTimes(kBarrageDt);
            f.CallMember(panel, game::var::StartDraw);
            f.CallMember(panel, game::var::EndDraw);
            EXPECT_EQ(recorder.CallsOf("draw_sprite_ext").size(), 1u);
            EXPECT_EQ(recorder.CallsOf("shader_set").size(), useShader ? 1u : 0u);
            EXPECT_EQ(recorder.CallsOf("shader_reset").size(), useShader ? 1u : 0u);
        }

        hear(6);
        ASSERT_EQ(count(game::obj::o_DisappearFx), 1);
        const RValue fx = Builtin("instance_find", {game::obj::o_DisappearFx.Ref(), qfl::Real(0)});
        EXPECT_EQ(BarrageBuiltin(fx, game::builtin::x), BarrageBuiltin(field.player, game::builtin::x));
        EXPECT_EQ(BarrageBuiltin(fx, game::builtin::y), BarrageBuiltin(field.player, game::builtin::y) - 7);
        hear(14);
        EXPECT_EQ(count(game::obj::o_PhantomPlayerFadeOut), 0);
        EXPECT_EQ(Real(qfl::Get(panel, game::var::mShowGlitchDisplay)), 0);
        for (const RValue& p : {field.player, second})
            EXPECT_TRUE(BarrageFlag(p, game::var::mVisible));
        hear(14);
        EXPECT_EQ(Real(qfl::Get(panel, game::var::mShowGlitchDisplay)), 0);
    }
}

// The shader's inputs: every handle found, the noise offset stepping 0, 1, 2, 3, 0 once per 0.1 s
// of dt2 and never twice in a frame, the glitch flag, and the panel's rectangle at the scale taken
// anew at each draw (after a switch to tate mode too).
TEST(GameModeBuilder, TheMonochromePanelFeedsItsShader)
{
    PlayerField field(game::rm::play.index, 1);
    ASSERT_TRUE(field.Ready());
    field.game.LeaveSplash();
    auto& f = field.game.Call().frame;
    const RValue panel = field.game.Keep(f.New(game::cls::MonochromePanel));
    const double scale = BarrageNum(panel, game::var::mPanelScale);
    EXPECT_TRUE(scale == 1 || scale == 1.225) << scale;
    BuiltinRecorder recorder({"shader_get_uniform", "shader_get_sampler_index", "shader_set_uniform_f",
                              "shader_set_uniform_f_array", "texture_set_stage"});
    const auto draw = [&](double dt2)
    {
        qfl::SetGlobal(game::glob::dt2, qfl::Real(dt2));
        f.CallMember(panel, game::var::StartDraw);
        f.CallMember(panel, game::var::EndDraw);
        return BarrageNum(panel, game::var::mOffsetIdx);
    };
    std::vector<double> steps;
    for (int i = 0; i < 30; ++i)
        steps.push_back(draw(kBarrageDt));
    EXPECT_EQ(steps[4], 0);
    EXPECT_EQ(steps[5], 1);
    EXPECT_EQ(steps[11], 2);
    EXPECT_EQ(steps[17], 3);
    EXPECT_EQ(steps[23], 0);
    EXPECT_EQ(steps.back(), 1);
    EXPECT_EQ(draw(0.5), 2);
    std::set<std::string> names;
    for (const auto& call : recorder.CallsOf("shader_get_uniform"))
        names.insert(call.Text(1));
    EXPECT_EQ(names, (std::set<std::string>{"u_vOffset", "u_fShow", "u_surfacePosSize"}));
    ASSERT_FALSE(recorder.CallsOf("texture_set_stage").empty());
    EXPECT_NE(recorder.CallsOf("texture_set_stage")[0].Real(0), -1);
    for (const auto& call : recorder.CallsOf("shader_set_uniform_f_array"))
        EXPECT_NE(call.Real(0), -1);
    EXPECT_NE(recorder.CallsOf("shader_set_uniform_f")[0].Real(0), -1);
    EXPECT_EQ(recorder.CallsOf("shader_set_uniform_f").back().Real(1), 0);

    const auto rectangle = [&]
    {
        recorder.Clear();
        draw(0);
        std::string rect;
        for (const auto& call : recorder.CallsOf("shader_set_uniform_f_array"))
            rect = call.Text(1);
        return rect;
    };
    const std::string drawn = scale == 1 ? "[ 0,0,140,190 ]" : "[ 0,0,171.50,232.75 ]";
    EXPECT_EQ(rectangle(), drawn);
    // A scale taken under an earlier screen set-up does not stay: the next draw takes it anew.
    qfl::Set(qfl::ToObject(panel), game::var::mPanelScale, qfl::Real(0.5));
    EXPECT_EQ(rectangle(), drawn);
    EXPECT_EQ(BarrageNum(panel, game::var::mPanelScale), scale);
}

namespace
{
bool BarrageNear(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}
int BarrageChannel(uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}
} // namespace

// Pictures on EGL: a panel surface of a known colour composited through the monochrome shader reads grey
// at its luma without the glitch, and with it grey lifted by the noise: brighter at nearly every
// point, by amounts that vary as the noise does, and moved by the next noise offset; the ghost layer
// lays a harmless disc over a known fill at 0.15 and leaves the fill elsewhere; a dangerous barrage
// disc shows under its overlay; the hype bar at level 10 shows its fill's frame 10.
TEST(GameBarragePictures, TheShaderTheGhostLayerTheOverlayAndTheHypeBar)
{
    PlayerField field(game::rm::play.index, 1);
    ASSERT_TRUE(field.Ready());
    field.game.LeaveSplash();
    auto& f = field.game.Call().frame;
    const RValue panel = field.game.Keep(f.New(game::cls::MonochromePanel));
    // A dark colour, so that the noise has room above its grey.
    const uint32_t dark = 0x203040;
    const double luma =
        0.299 * BarrageChannel(dark, 0) + 0.587 * BarrageChannel(dark, 8) + 0.114 * BarrageChannel(dark, 16);
    // A panel surface of that colour, composited as the panel is: the surface's texture
    // coordinates run 0..1 across it. The noise clock stands still, so each draw uses the offset set
    // here.
    const RValue content = Builtin("surface_create", {qfl::Real(64), qfl::Real(64)});
    Builtin("surface_set_target", {content});
    Builtin("draw_clear", {qfl::Real(dark)});
    Builtin("surface_reset_target");
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0));
    const auto composite = [&](int show, int offset)
    {
        qfl::Set(qfl::ToObject(panel), game::var::mShowGlitchDisplay, qfl::Real(show));
        qfl::Set(qfl::ToObject(panel), game::var::mOffsetIdx, qfl::Real(offset));
        return gamesurface::Draw(
            80, 80,
            [&]
            {
                f.CallMember(panel, game::var::StartDraw);
                Builtin("draw_surface", {content, qfl::Real(8), qfl::Real(8)});
                f.CallMember(panel, game::var::EndDraw);
            },
            "GameBarrage_monochrome_" + std::to_string(show) + "_" + std::to_string(offset));
    };
    const host::FrameImage plain = composite(0, 0);
    const host::FrameImage noisy = composite(1, 0);
    const host::FrameImage moved = composite(1, 1);
    int points = 0, brighter = 0, movedPoints = 0;
    std::set<int> lifts;
    for (int y = 10; y < 72; y += 4)
        for (int x = 10; x < 72; x += 4)
        {
            ++points;
            for (const host::FrameImage* image : {&plain, &noisy, &moved})
            {
                const uint32_t p = image->Pixel(x, y);
                ASSERT_EQ(BarrageChannel(p, 0), BarrageChannel(p, 8)) << x << "," << y << std::hex << " " << p;
                ASSERT_EQ(BarrageChannel(p, 0), BarrageChannel(p, 16)) << x << "," << y << std::hex << " " << p;
            }
            const int grey = BarrageChannel(plain.Pixel(x, y), 0);
            EXPECT_NEAR(grey, luma, 1.5) << x << "," << y;
            const int lift = BarrageChannel(noisy.Pixel(x, y), 0) - grey;
            EXPECT_GE(lift, -1) << x << "," << y;
            brighter += lift > 2 ? 1 : 0;
            lifts.insert(lift);
            movedPoints += BarrageChannel(moved.Pixel(x, y), 0) != BarrageChannel(noisy.Pixel(x, y), 0) ? 1 : 0;
        }
    EXPECT_GE(brighter * 10, points * 9) << brighter << " of " << points << " points lifted by the noise";
    EXPECT_GE(lifts.size(), 16u) << "the lift follows the noise, not one constant";
    EXPECT_GE(movedPoints * 4, points * 3) << movedPoints << " of " << points << " points moved with the offset";
    Builtin("surface_free", {content});

    // The ghost layer of a barrage spawner over a fill.
    RValue state;
    QFLObject* s = RValue_NewStruct(&state);
    qfl::Set(s, game::var::mScore, qfl::Real(0));
    qfl::Set(s, game::var::mPanelScale, qfl::Real(1));
    field.game.Keep(state);
    const RValue spawner =
        field.game.Keep(f.New(game::cls::BarrageRotoSpawner, qfl::Real(20), qfl::Real(120), state));
    const RValue harmless = field.Create(20, 20, game::obj::o_Roto);
    qfl::Set(qfl::ToObject(harmless), game::var::mCollideWithPlayer, qfl::Bool(false));
    const uint32_t fill = 0xFF204060;
    const host::FrameImage ghost = gamesurface::Draw(
        120, 120,
        [&]
        {
            Builtin("draw_clear", {qfl::Real(fill & 0xFFFFFF)});
            f.CallMember(spawner, game::var::Draw);
        },
        "GameBarrage_ghost");
    const uint32_t disc = content::FrameColour(game::spr::spr_roto_default.index, 0);
    uint32_t mixed = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        mixed |= static_cast<uint32_t>(
                     std::lround(BarrageChannel(disc, shift) * 0.15 + BarrageChannel(fill, shift) * 0.85))
                 << shift;
    EXPECT_TRUE(BarrageNear(ghost.Pixel(62, 62), mixed)) << std::hex << ghost.Pixel(62, 62) << " " << mixed;
    EXPECT_TRUE(BarrageNear(ghost.Pixel(100, 100), fill)) << std::hex << ghost.Pixel(100, 100);
    f.CallMember(spawner, game::var::Cleanup);
    Builtin("instance_destroy", {harmless});

    // A dangerous barrage disc under its overlay (at its last frame), by the batch drawing.
    const RValue dangerous = field.Create(20, 20, game::obj::o_BarrageRoto);
    const host::FrameImage overlay = gamesurface::Draw(
        120, 120, [&] { f.Call(game::qfl_Script_draw_all_rotodiscs, qfl::Real(2)); }, "GameBarrage_overlay");
    EXPECT_TRUE(BarrageNear(overlay.Pixel(38, 62), disc | 0xFF000000)) << std::hex << overlay.Pixel(38, 62);
    EXPECT_TRUE(BarrageNear(overlay.Pixel(62, 62),
                            content::FrameColour(game::spr::spr_barrage_overlay.index, 7) | 0xFF000000))
        << std::hex << overlay.Pixel(62, 62);
    Builtin("instance_destroy", {dangerous});

    // The hype bar at level 10 at (10, 10).
    const RValue meter = field.game.Keep(f.New(game::cls::HypeMeter, qfl::Real(10), qfl::Real(10)));
    f.CallMember(meter, game::var::AddHype, qfl::Real(10));
    const host::FrameImage bar = gamesurface::Draw(
        130, 30, [&] { f.CallMember(meter, game::var::Draw); }, "GameBarrage_hypebar");
    const uint32_t level = content::FrameColour(game::spr::spr_hype_bar_fill.index, 10) | 0xFF000000;
    EXPECT_TRUE(BarrageNear(bar.Pixel(60, 14), level)) << std::hex << bar.Pixel(60, 14);
    EXPECT_FALSE(
        BarrageNear(level, content::FrameColour(game::spr::spr_hype_bar_fill.index, 9) | 0xFF000000));
}
