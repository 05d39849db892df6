// The rotodisc in the play room (its flight, bounces and border hits, spin and facing, trail, the
// top exit, the pool's reset, and the real player jumping over it, scoring it and dying on it), the
// hit pause through the engine's frames, and the pickups' motion and collection.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GLTest.h"
#include "PlayerField.h"
#include "SteadyFrameTime.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;
using playerfield::PlayerField;

constexpr double kRotoDt = 1.0 / 60;
// Instance positions are kept in single precision.
constexpr double kRotoPlace = 1e-4;

double RotoNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
double RotoBuiltin(const RValue& instance, const qfl::BuiltinVariableName& variable)
{
    return Real(qfl::GetBuiltin(qfl::ToObject(instance), variable));
}
bool RotoActive(const RValue& instance)
{
    return qfl::Truth(Builtin("instance_exists", {instance}));
}
// The pool of `object` in the global map of pools.
RValue RotoPool(int32_t object)
{
    return Builtin("ds_map_find_value",
                   {qfl::Global(game::glob::pools), game::Asset<game::AssetKind::Object>{object}.Ref()});
}
// A disc from its pool at (x, y) flying at (vx, vy), as the spawner launches one.
RValue RotoLaunch(PlayerField& field, double x, double y, double vx, double vy)
{
    auto& f = field.game.Call().frame;
    const RValue disc = f.CallMember(RotoPool(game::obj::o_Roto), game::var::Spawn);
    QFLObject* d = qfl::ToObject(disc);
    qfl::SetBuiltin(d, game::builtin::x, qfl::Real(x));
    qfl::SetBuiltin(d, game::builtin::y, qfl::Real(y));
    f.CallMember(qfl::Get(d, game::var::mVel), game::var::Set, qfl::Real(vx), qfl::Real(vy));
    return disc;
}
// The frame times of a play frame, set by hand for a direct call.
void RotoTimes(double dt)
{
    qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kRotoDt));
}
// The active after-images whose owner is `disc`.
int RotoTrails(PlayerField& field, const RValue& disc)
{
    int n = 0;
    auto& f = field.game.Call().frame;
    for (qfl::With with(f, game::obj::o_RotoTrail.Ref()); with.Next();)
        n += qfl::Equal(qfl::Get(f.Self(), game::var::mOwner),
                        qfl::GetBuiltin(qfl::ToObject(disc), game::builtin::id));
    return n;
}
std::vector<std::string> RotoBorderHits(const playerfield::FrameRecord& record)
{
    std::vector<std::string> hits;
    for (const playerfield::PostedMessage& m : record.events)
        if (m.evt == 20) hits.push_back(m.text);
    return hits;
}
} // namespace

// Direct calls of the edge hit with each kind of contact normal: the event's point on the border,
// its angle into the field, and false every time.
TEST(GameRoto, AnEdgeHitPostsItsBorderPointAndReturnsFalse)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue disc = RotoLaunch(field, 37, 120, 0, 0);
    struct EdgeCase
    {
        double nx, ny;
        const char* posted;
    };
    const EdgeCase cases[] = {
        {0, -1, "angle=90 x=37 y=190"},
        {0, 1, "angle=90 x=37 y=190"},
        {1, 0, "angle=0 x=0 y=120"},
        {-1, 0, "angle=180 x=140 y=120"},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.posted);
        RValue ev, normal;
        QFLObject* e = RValue_NewStruct(&ev);
        QFLObject* n = RValue_NewStruct(&normal);
        qfl::Set(n, game::var::x, qfl::Real(c.nx));
        qfl::Set(n, game::var::y, qfl::Real(c.ny));
        qfl::Set(e, game::var::contactNormal, normal);
        const RValue answer = f.CallMember(disc, game::var::OnCollision, ev);
        EXPECT_EQ(answer.Kind(), VALUE_BOOL);
        EXPECT_FALSE(qfl::Truth(answer));
        const auto posted = field.DrainBus();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].evt, 20);
        EXPECT_EQ(posted[0].text, c.posted);
    }
}

// Discs flying in the play room: one above the top moving down stays; the floor and both side walls
// reflect the velocity without loss and each bounce posts its border hit once.
TEST(GameRoto, FliesAndBouncesOffTheFloorAndTheSideWalls)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    const RValue entering = RotoLaunch(field, 70, -12, 0, 100);
    field.Frame({});
    EXPECT_TRUE(RotoActive(entering));
    EXPECT_NEAR(RotoBuiltin(entering, game::builtin::y), -12 + 100 * kRotoDt, kRotoPlace);
    Builtin("instance_deactivate_object", {entering});

    struct BounceCase
    {
        const char* what;
        double x, y, vx, vy;
        double bx, by;      // the velocity after the bounce
        const char* posted; // "" for the floor: its x is the disc's own at the bounce
    };
    const BounceCase cases[] = {
        {"floor", 30, 150, 60, 80, 60, -80, ""},
        {"right wall", 120, 100, 100, 0, -100, 0, "angle=180 x=140 y=100"},
        {"left wall", 20, 60, -90, 0, 90, 0, "angle=0 x=0 y=60"},
    };
    for (const BounceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue disc = RotoLaunch(field, c.x, c.y, c.vx, c.vy);
        std::vector<std::string> hits;
        double hitX = 0;
        for (int i = 0; i < 60 && hits.empty(); ++i)
        {
            hits = RotoBorderHits(field.Frame({}));
            hitX = RotoBuiltin(disc, game::builtin::x);
        }
        ASSERT_EQ(hits.size(), 1u);
        const RValue vel = qfl::Get(qfl::ToObject(disc), game::var::mVel);
        EXPECT_NEAR(RotoNum(vel, game::var::x), c.bx, 1e-9);
        EXPECT_NEAR(RotoNum(vel, game::var::y), c.by, 1e-9);
        if (*c.posted != 0)
            EXPECT_EQ(hits[0], c.posted);
        else
            EXPECT_EQ(hits[0], "angle=90 x=" + gamefixture::TextOfValue(qfl::Real(hitX)) + " y=190");
        // Flying on, the next frames post nothing more.
        EXPECT_TRUE(RotoBorderHits(field.Frame({})).empty());
        Builtin("instance_deactivate_object", {disc});
    }
}

// Rising at one unit a frame from y -6: the disc is kept while its top half is in the field (at
// -8 too) and goes back to its pool on the first frame that starts with y below -8.
TEST(GameRoto, LeavesThroughTheTopOnlyWhenRisingWhollyAboveIt)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    const RValue disc = RotoLaunch(field, 30, -6, 0, -60);
    std::vector<std::pair<double, bool>> seen; // (y at the frame's start, active after it)
    for (int i = 0; i < 4; ++i)
    {
        const double y = RotoBuiltin(disc, game::builtin::y);
        field.Frame({});
        seen.emplace_back(y, RotoActive(disc));
    }
    ASSERT_EQ(seen.size(), 4u);
    const bool kept[] = {true, true, true, false};
    const double starts[] = {-6, -7, -8, -9};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(seen[i].first, starts[i], 1e-9);
        EXPECT_EQ(seen[i].second, kept[i]) << "starting at " << starts[i];
    }
    // Back in the pool, it is the one the pool hands out next, reset.
    const RValue again = field.game.Call().frame.CallMember(RotoPool(game::obj::o_Roto), game::var::Spawn);
    EXPECT_EQ(qfl::ToObject(again), qfl::ToObject(disc));
}

// Spin by the sign of vx (0 turning counter-clockwise), facing by the sign of vx only while it is
// not 0 and only for a disc that flips.
TEST(GameRoto, SpinsAndFacesByItsHorizontalVelocity)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    struct SpinCase
    {
        double vx;
        bool flip;
        double turn;   // image_angle change in a frame at 600 degrees a second
        double facing; // image_xscale after the frame, from -1
    };
    const SpinCase cases[] = {
        {50, true, -10, 1},   {-50, true, 10, -1},      {0, true, 10, -1},
        {50, false, -10, -1}, {0.000001, true, 10, -1},
    };
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE("vx " + std::to_string(c.vx) + (c.flip ? " flips" : " does not flip"));
        const RValue disc = RotoLaunch(field, 70, 100, c.vx, 40);
        QFLObject* d = qfl::ToObject(disc);
        qfl::Set(d, game::var::mRotationSpeed, qfl::Real(600));
        qfl::Set(d, game::var::mToFlipSprite, qfl::Bool(c.flip));
        qfl::SetBuiltin(d, game::builtin::image_xscale, qfl::Real(-1));
        qfl::SetBuiltin(d, game::builtin::image_angle, qfl::Real(100));
        RotoTimes(kRotoDt);
        field.game.Call().frame.CallMember(disc, game::var::Update);
        EXPECT_NEAR(RotoBuiltin(disc, game::builtin::image_angle), 100 + c.turn, kRotoPlace);
        EXPECT_EQ(RotoBuiltin(disc, game::builtin::image_xscale), c.facing);
        Builtin("instance_deactivate_object", {disc});
    }
}

// Green after the jump-over: one after-image every 0.05 s of dt (each with the disc as its owner
// and the disc's position and angle), at most one in a frame however long; none before. Start
// clears the green look, the flag and the trail clock.
TEST(GameRoto, TrailsOncePerTwentiethOfASecondOnceJumpedOver)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    auto& f = field.game.Call().frame;
    const RValue disc = RotoLaunch(field, 70, 100, 0, 0);
    QFLObject* d = qfl::ToObject(disc);
    RotoTimes(kRotoDt);
    for (int i = 0; i < 6; ++i)
        f.CallMember(disc, game::var::Update);
    EXPECT_EQ(RotoTrails(field, disc), 0);

    f.CallMember(disc, game::var::ChangeToGreen);
    EXPECT_EQ(RotoBuiltin(disc, game::builtin::image_index), 1);
    qfl::Set(d, game::var::mJumpedOver, qfl::Bool(true));
    std::vector<int> counts;
    std::multiset<double> angles; // the disc's angle at each update that left a piece
    for (int i = 0; i < 9; ++i)
    {
        f.CallMember(disc, game::var::Update);
        counts.push_back(RotoTrails(field, disc));
        if (counts.size() == 1 ? counts[0] > 0 : counts.back() > counts[counts.size() - 2])
            angles.insert(RotoBuiltin(disc, game::builtin::image_angle));
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    std::multiset<double> pieces;
    for (qfl::With with(f, game::obj::o_RotoTrail.Ref()); with.Next();)
    {
        if (qfl::NotEqual(qfl::Get(f.Self(), game::var::mOwner), qfl::GetBuiltin(d, game::builtin::id)))
            continue;
        EXPECT_EQ(Real(qfl::GetBuiltin(f.Self(), game::builtin::x)), 70);
        EXPECT_EQ(Real(qfl::GetBuiltin(f.Self(), game::builtin::y)), 100);
        pieces.insert(Real(qfl::GetBuiltin(f.Self(), game::builtin::image_angle)));
    }
    EXPECT_EQ(pieces, angles);

    RotoTimes(0.5);
    f.CallMember(disc, game::var::Update);
    EXPECT_EQ(RotoTrails(field, disc), 4);

    f.CallMember(disc, game::var::Start);
    EXPECT_EQ(RotoBuiltin(disc, game::builtin::image_index), 0);
    EXPECT_FALSE(qfl::Truth(qfl::Get(d, game::var::mJumpedOver)));
    EXPECT_EQ(RotoNum(disc, game::var::mElapsed), 0);
}

// With the real player of the play room: a jump over a disc turns it green and the landing parks it
// in its pool; running into it kills the player, green or not.
TEST(GameRoto, TheRealPlayerJumpsOverItScoresItAndDiesOnIt)
{
    using Keys = std::set<int32_t>;
    const auto run = [](int) { return Keys{playerfield::kKeyRight}; };
    {
        PlayerField field(game::rm::play.index);
        ASSERT_TRUE(field.Ready());
        qfl::SetBuiltin(qfl::ToObject(field.player), game::builtin::x, qfl::Real(40));
        const RValue disc = RotoLaunch(field, 100, 184, 0, 0);
        int jumpedAt = 0, landedAt = 0;
        for (int i = 1; i <= 56; ++i)
        {
            const Keys keys = i >= 10 && i <= 30 ? Keys{playerfield::kKeyRight, playerfield::kKeySpace}
                                                 : Keys{playerfield::kKeyRight};
            for (int32_t evt : playerfield::Events(field.Frame(keys)))
            {
                if (evt == 10 && jumpedAt == 0)
                {
                    jumpedAt = i;
                    EXPECT_EQ(RotoBuiltin(disc, game::builtin::image_index), 1);
                    EXPECT_TRUE(RotoActive(disc));
                }
                if (evt == 11 && landedAt == 0) landedAt = i;
                EXPECT_NE(evt, 14);
            }
        }
        ASSERT_GT(jumpedAt, 0);
        ASSERT_GT(landedAt, jumpedAt);
        EXPECT_FALSE(RotoActive(disc));
        const RValue again =
            field.game.Call().frame.CallMember(RotoPool(game::obj::o_Roto), game::var::Spawn);
        EXPECT_EQ(qfl::ToObject(again), qfl::ToObject(disc));
        EXPECT_GT(Real(qfl::Get(qfl::ToObject(field.player), game::var::mHealth)), 0);
    }
    for (const bool green : {false, true})
    {
        SCOPED_TRACE(green ? "green" : "not green");
        PlayerField field(game::rm::play.index);
        ASSERT_TRUE(field.Ready());
        qfl::SetBuiltin(qfl::ToObject(field.player), game::builtin::x, qfl::Real(40));
        const RValue disc = RotoLaunch(field, 100, 184, 0, 0);
        if (green)
        {
            field.game.Call().frame.CallMember(disc, game::var::ChangeToGreen);
            qfl::Set(qfl::ToObject(disc), game::var::mJumpedOver, qfl::Bool(true));
        }
        const auto trace = field.Run(40, run);
        int hits = 0;
        for (const auto& r : trace)
            for (int32_t evt : playerfield::Events(r))
                hits += evt == 14;
        EXPECT_EQ(hits, 1);
        EXPECT_LE(Real(qfl::Get(qfl::ToObject(field.player), game::var::mHealth)), 0);
    }
}

// The hit pause through the engine's frames at a steady 1/60 s: the frames whose dt is 0 while
// dt2 keeps the frame's time, for pauses asked in one frame; dtModifier stays as it was and
// applies again afterwards. A pause asked without a length holds one frame.
TEST(GameRoto, AHitPauseHoldsDtForItsLengthInRealTime)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.LeaveSplash();
    SteadyFrameTime steady(16'667);
    game.Frames(2);
    struct PauseCase
    {
        const char* what;
        std::vector<double> lengths; // -1: no argument
        int least, most;             // frames with dt 0
    };
    const PauseCase cases[] = {
        {"0.5 s", {0.5}, 29, 31},
        {"0.015 s", {0.015}, 0, 1},
        {"0.035 s and 0.5 s", {0.035, 0.5}, 29, 31},
        {"no length", {-1}, 1, 1},
    };
    for (const PauseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qfl::SetGlobal(game::glob::dtModifier, qfl::Real(0.5));
        for (double length : c.lengths)
        {
            if (length < 0)
                game.Call().frame.Call(game::qfl_Script_trigger_hit_pause);
            else
                game.Call().frame.Call(game::qfl_Script_trigger_hit_pause, qfl::Real(length));
        }
        int frozen = 0;
        for (int i = 0; i < 40; ++i)
        {
            game.Frames(1);
            const double dt2 = Real(qfl::Global(game::glob::dt2));
            EXPECT_NEAR(dt2, 0.016667, 1e-9);
            if (Real(qfl::Global(game::glob::dt)) == 0)
                ++frozen;
            else
                EXPECT_NEAR(Real(qfl::Global(game::glob::dt)), dt2 * 0.5, 1e-12);
        }
        EXPECT_GE(frozen, c.least);
        EXPECT_LE(frozen, c.most);
        EXPECT_FALSE(qfl::Truth(Builtin("instance_exists", {game::obj::o_HitPause.Ref()})));
        EXPECT_EQ(Real(qfl::Global(game::glob::dtModifier)), 0.5);
    }
}

// A pickup's Start: whole velocities, sideways in -100..100 and always upwards in -250..-200.
TEST(GamePickup, StartsWithARandomWholeVelocityUpwards)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    Builtin("random_set_seed", {qfl::Real(7)});
    auto& f = field.game.Call().frame;
    const RValue pickup = f.CallMember(RotoPool(game::obj::o_TimeCollectible), game::var::Spawn);
    std::set<double> sideways, upwards;
    for (int i = 0; i < 400; ++i)
    {
        qfl::Set(qfl::ToObject(pickup), game::var::mDoHoverAnim, qfl::Bool(true));
        f.CallMember(pickup, game::var::Start);
        const double vx = RotoNum(pickup, game::var::mVelX), vy = RotoNum(pickup, game::var::mVelY);
        ASSERT_EQ(vx, std::floor(vx));
        ASSERT_EQ(vy, std::floor(vy));
        ASSERT_TRUE(vx >= -100 && vx <= 100) << vx;
        ASSERT_TRUE(vy >= -250 && vy <= -200) << vy;
        ASSERT_FALSE(qfl::Truth(qfl::Get(qfl::ToObject(pickup), game::var::mDoHoverAnim)));
        sideways.insert(vx);
        upwards.insert(vy);
    }
    EXPECT_GT(sideways.size(), 100u);
    EXPECT_EQ(upwards.size(), 51u);
}

// A pickup's flight and rest by direct updates: dropped at floor level it rises, lands on 184,
// stands at 184 - 1.5 (1 + sin(12 dt)) on its first settled update and then bobs within 181..184;
// a frame that carries it past a side puts it on the side moving back; dt 0 holds it.
TEST(GamePickup, RisesLandsBobsAndBouncesOffTheSides)
{
    PlayerField field(game::rm::play.index);
    ASSERT_TRUE(field.Ready());
    Builtin("random_set_seed", {qfl::Real(3)});
    auto& f = field.game.Call().frame;
    const RValue pickup = f.CallMember(RotoPool(game::obj::o_TimeCollectible), game::var::Spawn);
    QFLObject* p = qfl::ToObject(pickup);
    qfl::SetBuiltin(p, game::builtin::x, qfl::Real(70));
    qfl::SetBuiltin(p, game::builtin::y, qfl::Real(184));
    qfl::Set(p, game::var::mVelX, qfl::Real(0));
    const auto step = [&](double dt)
    {
        RotoTimes(dt);
        f.CallMember(pickup, game::var::Update);
        return RotoBuiltin(pickup, game::builtin::y);
    };
    EXPECT_LT(step(kRotoDt), 184);
    int frames = 1;
    while (!qfl::Truth(qfl::Get(p, game::var::mDoHoverAnim)) && frames < 200)
    {
        step(kRotoDt);
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_EQ(RotoBuiltin(pickup, game::builtin::y), 184);
    EXPECT_EQ(RotoNum(pickup, game::var::mVelY), 0);
    EXPECT_NEAR(step(kRotoDt), 184 - 1.5 * (1 + std::sin(12 * kRotoDt)), kRotoPlace);
    EXPECT_NEAR(RotoBuiltin(pickup, game::builtin::y), 182.2, 0.01);
    double low = 184, high = 181;
    for (int i = 0; i < 240; ++i)
    {
        const double y = step(kRotoDt);
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_GE(low, 181 - kRotoPlace);
    EXPECT_LE(high, 184 + kRotoPlace);
    EXPECT_LT(low, 181.1);
    EXPECT_GT(high, 183.9);
    const double resting = RotoBuiltin(pickup, game::builtin::y),
                 clock = RotoNum(pickup, game::var::mElapsed);
    EXPECT_EQ(step(0), resting);
    EXPECT_EQ(RotoNum(pickup, game::var::mElapsed), clock);

    struct SideCase
    {
        double x, vx, dt, wallX;
    };
    const SideCase sides[] = {{130, 600, kRotoDt, 135}, {20, -400, 0.1, 5}};
    for (const SideCase& c : sides)
    {
        SCOPED_TRACE("towards " + std::to_string(c.wallX));
        f.CallMember(pickup, game::var::Start);
        qfl::SetBuiltin(p, game::builtin::x, qfl::Real(c.x));
        qfl::SetBuiltin(p, game::builtin::y, qfl::Real(100));
        qfl::Set(p, game::var::mVelX, qfl::Real(c.vx));
        const double vy = RotoNum(pickup, game::var::mVelY);
        step(0);
        EXPECT_EQ(RotoBuiltin(pickup, game::builtin::x), c.x);
        EXPECT_EQ(RotoBuiltin(pickup, game::builtin::y), 100);
        EXPECT_EQ(RotoNum(pickup, game::var::mVelY), vy);
        step(c.dt);
        EXPECT_EQ(RotoBuiltin(pickup, game::builtin::x), c.wallX);
        EXPECT_EQ(RotoNum(pickup, game::var::mVelX), -c.vx);
        step(kRotoDt);
        EXPECT_NEAR(RotoBuiltin(pickup, game::builtin::x), c.wallX - c.vx * kRotoDt, kRotoPlace);
    }
}

// Touching the living player in an engine frame, each pickup posts its event with its position
// once and goes back to its pool; touching a dead player takes nothing.
TEST(GamePickup, TheLivingPlayerCollectsEachPickupOnce)
{
    struct CollectCase
    {
        int32_t object;
        double health;
        int32_t evt; // 0: nothing posted
    };
    const CollectCase cases[] = {
        {game::obj::o_TimeCollectible, 1, 17},
        {game::obj::o_BarrageCollectible, 1, 18},
        {game::obj::o_TimeCollectible, 0, 0},
        {game::obj::o_BarrageCollectible, -1, 0},
    };
    for (const CollectCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.object) + " with health " + std::to_string(c.health));
        PlayerField field(game::rm::play.index);
        ASSERT_TRUE(field.Ready());
        auto& f = field.game.Call().frame;
        if (c.object == game::obj::o_BarrageCollectible)
        {
            const RValue object = game::Asset<game::AssetKind::Object>{c.object}.Ref();
            f.Call(game::fn::ds_map_set, qfl::Global(game::glob::pools), object,
                   f.New(game::cls::ObjectPool, object, qfl::Real(2)));
        }
        qfl::Set(qfl::ToObject(field.player), game::var::mHealth, qfl::Real(c.health));
        const RValue pickup = f.CallMember(RotoPool(c.object), game::var::Spawn);
        QFLObject* p = qfl::ToObject(pickup);
        qfl::SetBuiltin(p, game::builtin::x, qfl::Real(71));
        qfl::SetBuiltin(p, game::builtin::y, qfl::Real(183));
        std::vector<playerfield::PostedMessage> posted;
        for (int i = 0; i < 3; ++i)
        {
            field.game.Frames(1);
            for (const auto& m : field.DrainBus())
                posted.push_back(m);
        }
        int count = 0;
        for (const auto& m : posted)
            if (m.evt == 17 || m.evt == 18)
            {
                ++count;
                EXPECT_EQ(m.evt, c.evt);
                EXPECT_EQ(m.text, "x=71 y=183");
            }
        EXPECT_EQ(count, c.evt != 0 ? 1 : 0);
        EXPECT_EQ(RotoActive(pickup), c.evt == 0);
    }
}
