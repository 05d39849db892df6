// The collision layer's records and box tests in the running game: vectors and their pooled
// temporaries, hitboxes on struct and instance owners, make_hitbox from a sprite's bounding box,
// the collision-record pool, and one table of swept, ray and discrete box tests with the members
// each writes and the pooled vectors each takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "Platform/MemoryManager.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;

// A game function called with the global object as self and other.
RValue CollisionCall(CompiledScriptFunction function, std::vector<RValue> args = {})
{
    // The argument list is taken by value and is not resized once this list of addresses is built,
    // so the pointers stay valid for the whole call. The callee gets the count and the pointer
    // array separately, and a call without arguments passes a null array with count 0.
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    QFLObject* self = g_pGlobal;
    RValue result;
    function(self, self, &result, static_cast<int32_t>(pointers.size()), pointers.empty() ? nullptr : pointers.data());
    return result;
}

// Turns a value into its object pointer, which the tests use both as the target of qfl::Set and to
// compare identity: two values name the same record when their pointers are equal, whatever their
// members hold.
QFLObject* CollisionObject(const RValue& value)
{
    // RValue_ToObject takes a non-const pointer, so the const argument is copied first.
    RValue copy = value;
    return RValue_ToObject(&copy);
}

double CollisionX(const RValue& v)
{
    return Real(qfl::Get(v, game::var::x));
}
double CollisionY(const RValue& v)
{
    return Real(qfl::Get(v, game::var::y));
}

// A constructed (not pooled) vector, kept alive.
RValue CollisionVec(gamefixture::Game& game, double x, double y)
{
    // Going through New instead of get_vec2 leaves the pool index alone, so building test data
    // does not disturb the counts of pooled vectors.
    return game.Keep(game.Call().frame.New(game::cls::Vec2, qfl::Real(x), qfl::Real(y)));
}

// An owner struct at (x, y) with a velocity mVel, and a hitbox of size w x h at its position.
RValue CollisionBox(gamefixture::Game& game, double x, double y, double vx, double vy, double w = 16, double h = 16)
{
    // The box is wired in three steps: the owner gets its position and velocity, the hitbox is
    // constructed around the owner struct, and Init then sets offset and size. With offset (0, 0)
    // the left edge equals the owner's x, so a box at x 20 with the default width spans 20 to 36.
    auto& f = game.Call().frame;
    const RValue owner = game.Keep(f.New(game::cls::Message));
    QFLObject* o = CollisionObject(owner);
    qfl::Set(o, game::var::x, qfl::Real(x));
    qfl::Set(o, game::var::y, qfl::Real(y));
    qfl::Set(o, game::var::mVel, CollisionVec(game, vx, vy));
    const RValue hitbox = game.Keep(f.New(game::cls::Hitbox, owner));
    f.CallMember(hitbox, game::var::Init, qfl::Real(0), qfl::Real(0), qfl::Real(w), qfl::Real(h));
    return hitbox;
}
// The same box on an instance of the listener object: the owner is named by its id, as make_hitbox
// names it, so that the box tests find it through the instance id map.
RValue CollisionInstanceBox(gamefixture::Game& game, double x, double y, double vx, double vy, double w = 16,
                            double h = 16)
{
    auto& f = game.Call().frame;
    // Two boxes in one test need different positions, so they rely on Listener() giving a separate
    // instance per call.
    const RValue owner = game.Listener();
    QFLObject* o = qfl::ToObject(owner);
    // An instance holds x and y as built-in variables, so they go through SetBuiltin. mVel is an
    // ordinary variable and uses the same Set as on a struct.
    qfl::SetBuiltin(o, game::builtin::x, qfl::Real(x));
    qfl::SetBuiltin(o, game::builtin::y, qfl::Real(y));
    qfl::Set(o, game::var::mVel, CollisionVec(game, vx, vy));
    const RValue hitbox = game.Keep(f.New(game::cls::Hitbox, qfl::GetBuiltin(o, game::builtin::id)));
    f.CallMember(hitbox, game::var::Init, qfl::Real(0), qfl::Real(0), qfl::Real(w), qfl::Real(h));
    return hitbox;
}
// Follows the hitbox to its owner and returns the owner's own mVel vector. Tests pass this as the
// velocity argument and read it again after the call to see what a response did to it.
RValue CollisionVelocity(const RValue& hitbox)
{
    return qfl::Get(qfl::Get(hitbox, game::var::_obj), game::var::mVel);
}

// Returns how far a pool has been used in the current frame. Subtracting two readings gives the
// number of records a call took. Any name other than "vec2" selects the collision-record pool.
double CollisionPoolIndex(const char* which)
{
    // The std::string makes this a comparison of text; comparing the two char pointers would test
    // addresses.
    const RValue pool = qfl::Global(std::string(which) == "vec2" ? game::glob::Vec2EventPool
                                                                 : game::glob::CollisionEventPool);
    return Real(qfl::Get(pool, game::var::index));
}
// The number of records the pool holds, as opposed to the index, which tells how many of them are
// in use this frame.
double CollisionPoolSize(const qfl::GlobalName& pool)
{
    return Real(qfl::Get(qfl::Global(pool), game::var::size));
}
} // namespace

// Runs as one long sequence on a single game. Later parts reuse vectors, the listener instance and
// the pools as earlier parts left them, so the order of the blocks matters, above all around the
// calls that advance a frame.
TEST(GameCollisionCore, VectorsHitboxesAndTheRecordPools)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;

    // Construction defaults, Set without defaults, get_vec2's defaults.
    struct MadeCase
    {
        std::vector<RValue> args;
        double x, y;
    };
    // The third row passes undefined for x, which must take the default 0 just as a left-out
    // argument does, while the given y of 5 is kept.
    const MadeCase made[] = {{{}, 0, 0}, {{qfl::Real(3)}, 3, 0}, {{qfl::Undefined(), qfl::Real(5)}, 0, 5}};
    for (const MadeCase& m : made)
    {
        // The number of constructor arguments is fixed where New is called, so each list length
        // needs its own call.
        RValue v;
        if (m.args.empty())
            v = f.New(game::cls::Vec2);
        else if (m.args.size() == 1)
            v = f.New(game::cls::Vec2, m.args[0]);
        else
            v = f.New(game::cls::Vec2, m.args[0], m.args[1]);
        EXPECT_EQ(CollisionX(v), m.x);
        EXPECT_EQ(CollisionY(v), m.y);
    }
    const RValue seven = CollisionCall(game::qfl_Script_get_vec2, {qfl::Real(7)});
    EXPECT_EQ(CollisionX(seven), 7);
    EXPECT_EQ(CollisionY(seven), 0);
    const RValue v = CollisionVec(game, 3, 3);
    // With a single argument x becomes 1 and y turns undefined, unlike the constructor, which
    // would fill in 0. The next block therefore sets both members again before doing arithmetic.
    f.CallMember(v, game::var::Set, qfl::Real(1));
    EXPECT_EQ(CollisionX(v), 1);
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(v, game::var::y))) << "Set has no defaults";

    // In-place arithmetic.
    f.CallMember(v, game::var::Set, qfl::Real(3), qfl::Real(3));
    f.CallMember(v, game::var::Add, qfl::Real(1), qfl::Real(-2));
    EXPECT_EQ(CollisionX(v), 4);
    EXPECT_EQ(CollisionY(v), 1);
    // A 3-4-5 triangle keeps the results exact: 9 + 16 = 25, and the root is 5.
    f.CallMember(v, game::var::Set, qfl::Real(3), qfl::Real(-4));
    EXPECT_EQ(Real(f.CallMember(v, game::var::MagnitudeSq)), 25);
    EXPECT_EQ(Real(f.CallMember(v, game::var::Magnitude)), 5);
    const double before = CollisionPoolIndex("vec2");
    const RValue unit = f.CallMember(v, game::var::NormalizeCopy);
    EXPECT_EQ(CollisionPoolIndex("vec2"), before) << "the copy is constructed, not pooled";
    EXPECT_EQ(CollisionX(v), 3) << "the original is unchanged";
    EXPECT_DOUBLE_EQ(CollisionX(unit), 0.6);
    EXPECT_DOUBLE_EQ(CollisionY(unit), -0.8);
    // Scaling to (6, -8) gives length 10, so the in-place Normalize below has real work to do and
    // must come back to (0.6, -0.8).
    f.CallMember(v, game::var::Scale, qfl::Real(2));
    EXPECT_EQ(CollisionX(v), 6);
    EXPECT_EQ(CollisionY(v), -8);
    f.CallMember(v, game::var::Normalize);
    EXPECT_DOUBLE_EQ(CollisionX(v), 0.6);
    EXPECT_DOUBLE_EQ(CollisionY(v), -0.8);

    // A vector within the epsilon of zero: IsZero, and Normalize throws a script exception that a
    // script try catches, leaving the vector as it was.
    const RValue tiny = CollisionVec(game, 0.000004, 0.000003);
    // The length of this vector is 0.000005. It is not exactly zero, so the check shows that
    // IsZero works with a tolerance and not by comparing with 0.
    EXPECT_TRUE(qfl::Truth(f.CallMember(tiny, game::var::IsZero)));
    EXPECT_FALSE(qfl::Truth(f.CallMember(v, game::var::IsZero)));
    for (const qfl::MemberName* method : {&game::var::Normalize, &game::var::NormalizeCopy})
    {
        std::string caught;
        // The exception is a script value, so it is caught through qfl::TryCatch and turned into
        // text. If nothing were thrown, caught would stay empty and the comparison below would
        // fail.
        qfl::TryCatch([&]() { f.CallMember(tiny, *method); },
                      [&](const RValue& e) { caught = gamefixture::TextOfValue(e); });
        EXPECT_EQ(caught, "Cannot normalize zero vector");
        EXPECT_EQ(CollisionX(tiny), 0.000004);
        EXPECT_EQ(CollisionY(tiny), 0.000003);
    }

    // The vector functions: out may be an input; division by zero gives inf and NaN, no error.
    const RValue a = CollisionVec(game, 5, 7);
    // The calls that follow build on each other. The dot product is 5*2 + 7*3 = 31; subtracting
    // into a gives (3, 4); adding that to b, with b as output, gives (5, 7); halving a gives (1.5,
    // 2). Changing one step changes the expected values of the later ones.
    const RValue b = CollisionVec(game, 2, 3);
    EXPECT_EQ(Real(CollisionCall(game::qfl_Script_vec2_dot, {a, b})), 31);
    CollisionCall(game::qfl_Script_vec2_subtract, {a, b, a});
    EXPECT_EQ(CollisionX(a), 3);
    EXPECT_EQ(CollisionY(a), 4);
    CollisionCall(game::qfl_Script_vec2_add, {a, b, b});
    EXPECT_EQ(CollisionX(b), 5);
    EXPECT_EQ(CollisionY(b), 7);
    CollisionCall(game::qfl_Script_vec2_scale, {a, qfl::Real(0.5), a});
    EXPECT_EQ(CollisionX(a), 1.5);
    EXPECT_EQ(CollisionY(a), 2);
    // x is 1/0, which is positive infinity, and y is 0/0, which is NaN. The output vector starts
    // at (9, 9), so a component that was not written would show.
    const RValue out = CollisionCall(game::qfl_Script_vec2_divide,
                                     {CollisionVec(game, 1, 0), CollisionVec(game, 0, 0), CollisionVec(game, 9, 9)});
    EXPECT_TRUE(std::isinf(CollisionX(out)) && CollisionX(out) > 0);
    EXPECT_TRUE(std::isnan(CollisionY(out)));

    // A hitbox follows its owner, a struct or an instance.
    const RValue owner = game.Keep(f.New(game::cls::Message));
    qfl::Set(CollisionObject(owner), game::var::x, qfl::Real(100));
    qfl::Set(CollisionObject(owner), game::var::y, qfl::Real(50));
    const RValue instance = game.Listener();
    QFLObject* inst = qfl::ToObject(instance);
    ASSERT_NE(inst, nullptr);
    qfl::SetBuiltin(inst, game::builtin::x, qfl::Real(100));
    qfl::SetBuiltin(inst, game::builtin::y, qfl::Real(50));
    // The two owners start at the same position and go through the same steps, so one set of
    // expected edges serves both.
    for (const RValue& who : {owner, instance})
    {
        const RValue hb = game.Keep(f.New(game::cls::Hitbox, who));
        // The offset (-8, -16) puts the owner at the middle of the bottom edge. At (100, 50) this
        // gives left 92, top 34, right 92 + 16 = 108 and bottom 34 + 16 = 50.
        f.CallMember(hb, game::var::Init, qfl::Real(-8), qfl::Real(-16), qfl::Real(16), qfl::Real(16));
        // The edges are read anew on each call. The second call, after the owner has moved but
        // without another Init, would repeat the old numbers if the hitbox had stored absolute
        // edges.
        auto edges = [&]()
        {
            return std::vector<double>{Real(f.CallMember(hb, game::var::GetLeft)), Real(f.CallMember(hb, game::var::GetTop)),
                                       Real(f.CallMember(hb, game::var::GetRight)),
                                       Real(f.CallMember(hb, game::var::GetBottom))};
        };
        EXPECT_EQ(edges(), (std::vector<double>{92, 34, 108, 50}));
        // Tells the two owner kinds apart by identity, because their positions are stored
        // differently: built-in variables on the instance, plain members on the struct.
        if (CollisionObject(who) == inst)
        {
            qfl::SetBuiltin(inst, game::builtin::x, qfl::Real(110.5));
            qfl::SetBuiltin(inst, game::builtin::y, qfl::Real(60));
        }
        else
        {
            qfl::Set(CollisionObject(owner), game::var::x, qfl::Real(110.5));
            qfl::Set(CollisionObject(owner), game::var::y, qfl::Real(60));
        }
        EXPECT_EQ(edges(), (std::vector<double>{102.5, 44, 118.5, 60}));
    }

    // make_hitbox: the sprite's unscaled bounding box about its origin, one per instance the target
    // names (here every instance of the listener object).
    const RValue second = game.Listener();
    // make_hitbox adds its hitboxes to the list in mHitboxs, so both instances get an empty list
    // before the first call.
    for (const RValue& who : {instance, second})
        qfl::Set(qfl::ToObject(who), game::var::mHitboxs, Builtin("ds_list_create"));
    qfl::SetBuiltin(inst, game::builtin::image_index, qfl::Real(0));
    // The scale of 3 is there to be ignored: the expected width below stays 16, where a scaled box
    // would be 48 wide.
    Builtin("variable_instance_set", {instance, qfl::Text("image_xscale"), qfl::Real(3)});
    // This call names one instance and the next one names the object. The first instance therefore
    // ends up with two hitboxes, in call order, and the second with one.
    CollisionCall(game::qfl_Script_make_hitbox, {game::spr::spr_char_overlay.Ref(), instance}); // 16x16 @8,16
    CollisionCall(game::qfl_Script_make_hitbox,
                  {game::spr::spr_capsule.Ref(), qfl::Real(gamefixture::kListenerObject)}); // 12x20 @6,10
    struct Expected
    {
        // The offset is the negated origin of the sprite: an origin at (8, 16) gives (-8, -16).
        double ox, oy, w, h;
    };
    const std::pair<RValue, std::vector<Expected>> lists[] = {
        {instance, {{-8, -16, 16, 16}, {-6, -10, 12, 20}}},
        {second, {{-6, -10, 12, 20}}},
    };
    for (const auto& [who, expected] : lists)
    {
        const RValue list = qfl::Get(qfl::ToObject(who), game::var::mHitboxs);
        ASSERT_EQ(gamefixture::Number(Builtin("ds_list_size", {list})), static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const RValue hb = Builtin("ds_list_find_value", {list, qfl::Real(static_cast<double>(i))});
            // The hitbox holds its owner's id, not the object itself, so the comparison is made
            // with the built-in id.
            EXPECT_TRUE(qfl::Equal(qfl::Get(hb, game::var::_obj), qfl::GetBuiltin(qfl::ToObject(who), game::builtin::id)));
            const RValue pos = qfl::Get(hb, game::var::_pos);
            const RValue dim = qfl::Get(hb, game::var::dim);
            EXPECT_EQ(CollisionX(pos), expected[i].ox) << i;
            EXPECT_EQ(CollisionY(pos), expected[i].oy) << i;
            EXPECT_EQ(CollisionX(dim), expected[i].w) << i;
            EXPECT_EQ(CollisionY(dim), expected[i].h) << i;
        }
    }

    // The vector pool: the 1001st record of a frame grows the pool to 2000; the next frame starts
    // at the first record again and the size stays.
    game.Frames(1);
    ASSERT_EQ(CollisionPoolSize(game::glob::Vec2EventPool), 1000);
    // The frame's own work may already have taken vectors, so the loop counts from this index and
    // not from 0. If start were 3, the loop would run 998 times, and its last pass, i = 997, would
    // take record 3 + 997 + 1 = 1001.
    const double start = CollisionPoolIndex("vec2");
    RValue first;
    for (int i = 0; i < 1001 - start; ++i)
    {
        const RValue got = CollisionCall(game::qfl_Script_get_vec2, {qfl::Real(i), qfl::Real(-i)});
        // Kept for the identity check in the next frame.
        if (i == 0) first = got;
        if (i == 1000 - start)
        {
            // The vector taken at the moment of growth must also carry its arguments, so its x and
            // y are checked along with the new size.
            EXPECT_EQ(CollisionPoolSize(game::glob::Vec2EventPool), 2000);
            EXPECT_EQ(CollisionX(got), i);
            EXPECT_EQ(CollisionY(got), -i);
        }
    }
    game.Frames(1);
    EXPECT_EQ(CollisionPoolSize(game::glob::Vec2EventPool), 2000);
    EXPECT_EQ(CollisionPoolIndex("vec2"), start);
    // If the frame takes nothing before the test does, the first vector of the earlier frame was
    // the pool's first record, and the same object must come out again now.
    if (start == 0)
    {
        EXPECT_EQ(CollisionObject(CollisionCall(game::qfl_Script_get_vec2)), CollisionObject(first));
    }

    // The record pool hands out its records again with their old members.
    game.Frames(1);
    // The same pattern as for the vectors: remember the index, mark one record, advance a frame,
    // and look whether the marked record comes back.
    const double eventStart = CollisionPoolIndex("event");
    const RValue record = CollisionCall(game::qfl_Script_get_collision_event);
    qfl::Set(CollisionObject(record), game::var::collisionDepth, qfl::Real(12.5));
    // The normal is changed through the vector the record already holds, so finding -1 again later
    // shows that this inner vector was reused without being cleared.
    f.CallMember(qfl::Get(record, game::var::contactNormal), game::var::Set, qfl::Real(0), qfl::Real(-1));
    game.Frames(1);
    EXPECT_EQ(CollisionPoolIndex("event"), eventStart);
    if (eventStart == 0)
    {
        const RValue again = CollisionCall(game::qfl_Script_get_collision_event);
        EXPECT_EQ(CollisionObject(again), CollisionObject(record));
        EXPECT_EQ(Real(qfl::Get(again, game::var::collisionDepth)), 12.5);
        EXPECT_EQ(CollisionY(qfl::Get(again, game::var::contactNormal)), -1);
    }
    // GetOtherObjectIndex: the object of the other box's owner.
    const RValue hb = game.Keep(f.New(game::cls::Hitbox, instance));
    // The record now leads through its other hitbox to the listener instance, whose object index
    // is the expected answer.
    qfl::Set(CollisionObject(record), game::var::otherHitbox, hb);
    EXPECT_EQ(gamefixture::Number(f.CallMember(record, game::var::GetOtherObjectIndex)), gamefixture::kListenerObject);
}

// Runs a table of cases, each with a freshly filled record, and checks both what a test writes and
// what it must leave alone. The blocks after the table cover overridden edge methods, owners that
// move between calls, the resolved step and the mirrored velocity.
TEST(GameCollisionCore, TheBoxTestsWriteTheirMembersAndTakeTheirPooledVectors)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;
    enum class Test
    {
        Swept,
        Resolve,
        Ray2,
        Ray,
        Discrete
    };
    struct BoxCase
    {
        const char* what;
        Test test;
        double ax, ay, avx, avy; // A at (ax, ay), 16 x 16, velocity; for the ray tests: origin and direction
        double bx, by, bvx, bvy; // B at (bx, by), 16 x 16, velocity; for the ray tests: the box's corner
        double dt;               // the time step (the ray tests' scale)
        bool result;
        // A false flag is also a check: the pre-filled value must still be in the record. Result
        // and writes are separate matters, since a swept contact outside the step returns false
        // and yet fills in time, normal and pair.
        bool writesTime, writesNormal, writesPair, writesDepth;
        // Times are fractions of the step: the gap divided by the relative movement. With A's
        // right edge at 16, B's left edge at 20 and 600 * 0.1 = 60 of movement, the time is 4 /
        // 60. An overlap of 6 at movement 10 gives -0.6, and a gap of 10.5 gives 1.05.
        double time, nx, ny, depth;
        // Left empty where the velocity is not checked. In the head-on resolve row, 600 * 4/60 =
        // 40 would just reach B; a further 0.1 comes off, which leaves 39.9. In the floor row only
        // the y part shrinks, to 39.9 as well, and x stays 50.
        std::optional<std::pair<double, double>> velocityAfter; // A's velocity after the call
        double pooled; // vectors taken from Vec2EventPool (ray_aabb's two corners; the tests themselves take none)
    };
    // Stands in the depth column of rows whose writesDepth is false. There the record's depth is
    // compared with its pre-filled value, so the NaN itself is not used.
    const double nan = std::nan("");
    // The less obvious rows rest on how the slab times meet. On the grown top edge with no y
    // movement the time is 0/0, so nothing is hit. A far time below 0 means the box lies behind
    // and nothing is written, while a far time of exactly 0, as in the touching-and-leaving row,
    // still fills the record. When both axes are entered at the same time, as in the corner rows
    // at 16/100, the vertical normal wins.
    const BoxCase cases[] = {
        {"swept: a contact at 4/60 of the step", Test::Swept, 0, 0, 600, 0, 20, 0, 0, 0, 0.1, true, true, true, true,
         false, 4.0 / 60, -1, 0, nan, std::pair{600.0, 0.0}, 0},
        {"resolve: stops just short and keeps sliding", Test::Resolve, 0, 0, 600, 0, 20, 0, 0, 0, 0.1, true, true, true,
         true, false, 4.0 / 60, -1, 0, nan, std::pair{39.9, 0.0}, 0},
        {"resolve: sliding along the floor keeps the sideways part", Test::Resolve, 0, 0, 50, 300, 4, 20, 0, 0, 0.1,
         true, true, true, true, false, 4.0 / 30, 0, -1, nan, std::pair{50.0, 300 - 300 * (1 - 4.0 / 30) - 0.1}, 0},
        {"swept: equal velocities, overlapping", Test::Swept, 0, 0, 10, 10, 5, 0, 10, 10, 0.1, false, false, false,
         false, false, 0, 0, 0, nan, std::pair{10.0, 10.0}, 0},
        {"resolve: both still", Test::Resolve, 0, 0, 0, 0, 5, 0, 0, 0, 0.1, false, false, false, false, false, 0, 0, 0,
         nan, std::pair{0.0, 0.0}, 0},
        {"swept: d.y 0 on the grown top edge is NaN", Test::Swept, 0, -16, 600, 0, 20, 0, 0, 0, 0.1, false, false,
         false, false, false, 0, 0, 0, nan, std::nullopt, 0},
        {"swept: overlapping at the start", Test::Swept, 0, 0, 100, 0, 10, 0, 0, 0, 0.1, false, true, true, true, false,
         -0.6, -1, 0, nan, std::nullopt, 0},
        {"swept: contact exactly at the start", Test::Swept, 0, 0, 100, 0, 16, 0, 0, 0, 0.1, true, true, true, true,
         false, 0, -1, 0, nan, std::nullopt, 0},
        {"swept: contact exactly at the end", Test::Swept, 0, 0, 100, 0, 26, 0, 0, 0, 0.1, true, true, true, true, false,
         1, -1, 0, nan, std::nullopt, 0},
        {"swept: contact after the step", Test::Swept, 0, 0, 100, 0, 26.5, 0, 0, 0, 0.1, false, true, true, true, false,
         1.05, -1, 0, nan, std::nullopt, 0},
        {"swept: moving away from B", Test::Swept, 0, 0, -100, 10, 20, 0, 0, 0, 0.1, false, false, false, false, false,
         0, 0, 0, nan, std::nullopt, 0},
        {"swept: passing beside B", Test::Swept, 0, 0, 100, 1, 20, 40, 0, 0, 0.1, false, false, false, false, false, 0,
         0, 0, nan, std::nullopt, 0},
        {"swept: touching B's grown box at the start and leaving it", Test::Swept, 0, 0, -100, -100, 16, 16, 0, 0, 0.1,
         false, true, true, true, false, -3.2, 0, 1, nan, std::nullopt, 0},
        {"swept: B moving into a still A", Test::Swept, 0, 0, 0, 0, 20, 0, -600, 0, 0.1, true, true, true, true, false,
         4.0 / 60, -1, 0, nan, std::pair{0.0, 0.0}, 0},
        {"swept: an exact corner hit downwards gets the vertical normal", Test::Swept, 0, 0, 100, 100, 32, 32, 0, 0, 1,
         true, true, true, true, false, 0.16, 0, -1, nan, std::nullopt, 0},
        {"swept: an exact corner hit upwards", Test::Swept, 32, 32, -100, -100, 0, 0, 0, 0, 1, true, true, true, true,
         false, 0.16, 0, 1, nan, std::nullopt, 0},
        {"ray_aabb2: origin inside the box, negative time", Test::Ray2, 8, 8, 10, 0, -6, -8, 0, 0, 1, true, true, true,
         false, false, -1.4, -1, 0, nan, std::nullopt, 0},
        {"ray_aabb2: the box behind the origin", Test::Ray2, 8, 8, 10, 0, -40, -8, 0, 0, 1, false, false, false, false,
         false, 0, 0, 0, nan, std::nullopt, 0},
        {"ray_aabb2: the slabs miss", Test::Ray2, 8, 8, 10, 10, 20, -40, 0, 0, 1, false, false, false, false, false, 0,
         0, 0, nan, std::nullopt, 0},
        {"ray_aabb: against an instance's bounding box", Test::Ray, 0, 8, 40, 0, 20, 0, 0, 0, 1, true, true, true, false,
         false, 0.5, -1, 0, nan, std::nullopt, 2},
        {"discrete: touching vertical edges", Test::Discrete, 0, 0, 0, 0, 16, 0, 0, 0, 0, true, true, true, true, true,
         0, -1, 0, 0, std::nullopt, 0},
        {"discrete: identical boxes", Test::Discrete, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, true, true, true, true, 0, 0, 1,
         16, std::nullopt, 0},
        {"discrete: ox equal to oy picks the y axis", Test::Discrete, 0, 0, 0, 0, 8, 8, 0, 0, 0, true, true, true, true,
         true, 0, 0, -1, 8, std::nullopt, 0},
        {"discrete: A right of B by a deeper x", Test::Discrete, 12, 2, 0, 0, 0, 0, 0, 0, 0, true, true, true, true,
         true, 0, 1, 0, 4, std::nullopt, 0},
        {"discrete: apart by one pixel", Test::Discrete, 0, 0, 0, 0, 17, 0, 0, 0, 0, false, false, false, false, false,
         0, 0, 0, nan, std::nullopt, 0},
        {"discrete: apart within the epsilon counts as touching", Test::Discrete, 0, 0, 0, 0, 16.000001, 0, 0, 0, 0,
         true, true, true, true, true, 0, -1, 0, -0.000001, std::nullopt, 0},
    };
    // Each box case runs on struct owners and on instances named by their ids.
    for (const bool onInstances : {false, true})
        for (const BoxCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(onInstances ? "instance owners" : "struct owners");
            // The ray tests take plain vectors and not hitboxes, so the kind of owner makes no
            // difference to them and the second pass would only repeat them.
            const bool ray = c.test == Test::Ray2 || c.test == Test::Ray;
            if (onInstances && ray) continue;
            // A pooled record pre-filled with values no test writes.
            const RValue event = CollisionCall(game::qfl_Script_get_collision_event);
            // A pooled record arrives with whatever it last held, so the members checked below are
            // set here first. Without that, leftovers could be taken for writes of the test under
            // examination.
            QFLObject* e = CollisionObject(event);
            ASSERT_NE(e, nullptr);
            qfl::Set(e, game::var::contactTime, qfl::Real(77));
            f.CallMember(qfl::Get(e, game::var::contactNormal), game::var::Set, qfl::Real(9), qfl::Real(9));
            // A plain number in place of a hitbox. It can be read back as a number as long as the
            // function has stored no hitbox here.
            qfl::Set(e, game::var::thisHitbox, qfl::Real(-4));
            qfl::Set(e, game::var::otherHitbox, qfl::Real(-4));
            f.CallMember(qfl::Get(e, game::var::thisVel), game::var::Set, qfl::Real(55), qfl::Real(55));
            f.CallMember(qfl::Get(e, game::var::otherVel), game::var::Set, qfl::Real(55), qfl::Real(55));
            qfl::Set(e, game::var::collisionDepth, qfl::Real(-99));

            RValue a, b, result;
            RValue rayInstance;
            if (ray)
            {
                // For the ray rows a is the origin and b the direction. These rows all have
                // writesPair false, so a and b are not compared with the record's hitboxes.
                a = CollisionVec(game, c.ax, c.ay);
                b = CollisionVec(game, c.avx, c.avy);
            }
            else if (onInstances)
            {
                a = CollisionInstanceBox(game, c.ax, c.ay, c.avx, c.avy);
                b = CollisionInstanceBox(game, c.bx, c.by, c.bvx, c.bvy);
            }
            else
            {
                a = CollisionBox(game, c.ax, c.ay, c.avx, c.avy);
                b = CollisionBox(game, c.bx, c.by, c.bvx, c.bvy);
            }
            if (c.test == Test::Ray)
            {
                // A struct with an instance's bounding-box members, 16 x 16 at (bx, by).
                rayInstance = game.Keep(f.New(game::cls::Message));
                // Plain members are enough for ray_aabb here. The box starts at bx 20, so a ray
                // from x 0 with direction 40 enters it at 20 / 40 = 0.5.
                QFLObject* r = CollisionObject(rayInstance);
                qfl::Set(r, game::var::bbox_left, qfl::Real(c.bx));
                qfl::Set(r, game::var::bbox_top, qfl::Real(c.by));
                qfl::Set(r, game::var::bbox_right, qfl::Real(c.bx + 16));
                qfl::Set(r, game::var::bbox_bottom, qfl::Real(c.by + 16));
            }
            // Read after all the set-up and right before the call, so that the difference covers
            // the tested function alone. The arguments built in the switch are constructed vectors
            // and do not move the index.
            const double poolBefore = CollisionPoolIndex("vec2");
            switch (c.test)
            {
                case Test::Swept:
                case Test::Resolve:
                    // The velocities passed are the owners' own mVel vectors and not copies.
                    // velocityAfter reads A's vector again after the call and so sees what resolve
                    // has done to it, or that swept has left it unchanged.
                    result = CollisionCall(
                        c.test == Test::Swept ? game::qfl_Script_swept_aabb
                                              : game::qfl_Script_resolve_swept_aabb,
                        {a, CollisionVelocity(a), b, CollisionVelocity(b), qfl::Real(c.dt), event});
                    break;
                case Test::Ray2:
                    // The box for this test is 32 wide and high, not 16. In the first ray row it
                    // spans x -6 to 26 around an origin at 8, so the ray enters at (-6 - 8) / 10 =
                    // -1.4 and leaves at 1.8. That counts as a hit here, whereas swept_aabb
                    // returns false for a negative time.
                    result = CollisionCall(game::qfl_Script_ray_aabb2,
                                           {a, b, qfl::Real(c.dt), CollisionVec(game, c.bx, c.by),
                                            CollisionVec(game, c.bx + 32, c.by + 32), event});
                    break;
                case Test::Ray:
                    result =
                        CollisionCall(game::qfl_Script_ray_aabb, {a, b, qfl::Real(c.dt), rayInstance, event});
                    break;
                case Test::Discrete:
                    // No velocities are passed, yet the record's velocity vectors are expected to
                    // change from 55 to those of the owners, which are 0 in the discrete rows. The
                    // depth is the smaller overlap: A at (12, 2) against B at the origin overlaps
                    // by 4 in x and 14 in y, so the depth is 4 and the normal lies along x.
                    result = CollisionCall(game::qfl_Script_discrete_aabb, {a, b, event});
                    break;
            }
            EXPECT_EQ(qfl::Truth(result), c.result);
            EXPECT_EQ(CollisionPoolIndex("vec2") - poolBefore, c.pooled) << "pooled vectors";

            const double time = Real(qfl::Get(e, game::var::contactTime));
            if (c.writesTime)
                EXPECT_NEAR(time, c.time, 1e-9);
            else
                EXPECT_EQ(time, 77);
            const RValue normal = qfl::Get(e, game::var::contactNormal);
            if (c.writesNormal)
            {
                EXPECT_EQ(CollisionX(normal), c.nx);
                EXPECT_EQ(CollisionY(normal), c.ny);
            }
            else
            {
                EXPECT_EQ(CollisionX(normal), 9);
                EXPECT_EQ(CollisionY(normal), 9);
            }
            if (c.writesPair)
            {
                // The hitboxes are compared by identity, since another box with the same numbers
                // would not do.
                EXPECT_EQ(CollisionObject(qfl::Get(e, game::var::thisHitbox)), CollisionObject(a));
                EXPECT_EQ(CollisionObject(qfl::Get(e, game::var::otherHitbox)), CollisionObject(b));
                EXPECT_EQ(CollisionX(qfl::Get(e, game::var::thisVel)), c.avx);
                EXPECT_EQ(CollisionY(qfl::Get(e, game::var::thisVel)), c.avy);
                EXPECT_EQ(CollisionX(qfl::Get(e, game::var::otherVel)), c.bvx);
                EXPECT_EQ(CollisionY(qfl::Get(e, game::var::otherVel)), c.bvy);
                // If the record shared A's vector, a later change to A's velocity would also
                // change the recorded one.
                EXPECT_NE(CollisionObject(qfl::Get(e, game::var::thisVel)),
                          CollisionObject(CollisionVelocity(a)))
                    << "the velocities are copied into the record's own vectors";
            }
            else
            {
                EXPECT_EQ(Real(qfl::Get(e, game::var::thisHitbox)), -4);
                EXPECT_EQ(Real(qfl::Get(e, game::var::otherHitbox)), -4);
                EXPECT_EQ(CollisionX(qfl::Get(e, game::var::thisVel)), 55);
            }
            // An instance keeps its position in single precision (16.000001 is held as 16.0000019).
            if (c.writesDepth)
                EXPECT_NEAR(Real(qfl::Get(e, game::var::collisionDepth)), c.depth, onInstances ? 1e-5 : 1e-9);
            else
                EXPECT_EQ(Real(qfl::Get(e, game::var::collisionDepth)), -99);
            // Velocities live in vector structs for both owner kinds, so the tight tolerance holds
            // for instances too, unlike the depth above.
            if (c.velocityAfter)
            {
                EXPECT_NEAR(CollisionX(CollisionVelocity(a)), c.velocityAfter->first, 1e-9);
                EXPECT_NEAR(CollisionY(CollisionVelocity(a)), c.velocityAfter->second, 1e-9);
            }
        }

    // On instance owners too, an edge method that a box holds itself is the one called, and an
    // owner that moved since the last test is read where it stands now.
    {
        // A covers 0 to 16 in y and B 100 to 116, while in x they already overlap by 8. The bottom
        // edge of A alone therefore decides whether they meet.
        const RValue a = CollisionInstanceBox(game, 0, 0, 0, 0);
        const RValue b = CollisionInstanceBox(game, -8, 100, 0, 0);
        const RValue far = CollisionInstanceBox(game, 0, 100, 0, 0);
        auto overlaps = [&]()
        {
            return qfl::Truth(CollisionCall(game::qfl_Script_discrete_aabb,
                                            {a, b, CollisionCall(game::qfl_Script_get_collision_event)}));
        };
        EXPECT_FALSE(overlaps()) << "B lies 84 below A";
        // Stores a GetBottom on A itself that runs with the far box as its self. It answers 100 +
        // 16 = 116, which reaches past B's top at 100.
        qfl::Set(qfl::ToObject(a), game::var::GetBottom,
                 Builtin("method", {far, qfl::Get(qfl::ToObject(far), game::var::GetBottom)}));
        EXPECT_TRUE(overlaps()) << "A's own GetBottom, bound to the box 100 lower, reaches B";
        const RValue c = CollisionInstanceBox(game, 0, 0, 0, 0);
        const RValue d = CollisionInstanceBox(game, 8, 100, 0, 0);
        const RValue event = CollisionCall(game::qfl_Script_get_collision_event);
        EXPECT_FALSE(qfl::Truth(CollisionCall(game::qfl_Script_discrete_aabb, {c, d, event})));
        // The owner is reached through the id held in _obj and moved without touching the hitbox.
        // D then spans 4 to 20 in y, which gives a y overlap of 12, while the x overlap stays 16 -
        // 8 = 8.
        qfl::SetBuiltin(qfl::ToObject(qfl::Get(d, game::var::_obj)), game::builtin::y, qfl::Real(4));
        EXPECT_TRUE(qfl::Truth(CollisionCall(game::qfl_Script_discrete_aabb, {c, d, event})));
        EXPECT_EQ(Real(qfl::Get(event, game::var::collisionDepth)), 8) << "the x overlap, 8 against 12";
    }

    // A step at the resolved velocity ends 0.01 short of the other box.
    {
        const RValue a = CollisionBox(game, 0, 0, 600, 0);
        const RValue b = CollisionBox(game, 20, 0, 0, 0);
        const RValue event = CollisionCall(game::qfl_Script_get_collision_event);
        CollisionCall(game::qfl_Script_resolve_swept_aabb,
                      {a, CollisionVelocity(a), b, CollisionVelocity(b), qfl::Real(0.1), event});
        // The resolved speed of 39.9 over 0.1 moves A by 3.99, so its right edge goes from 16 to
        // 19.99, just before B's left edge at 20.
        EXPECT_NEAR(Real(f.CallMember(a, game::var::GetRight)) + CollisionX(CollisionVelocity(a)) * 0.1,
                    Real(f.CallMember(b, game::var::GetLeft)) - 0.01, 1e-9);
    }

    // deflect_about_normal mirrors in place and takes no pooled vector.
    struct DeflectCase
    {
        // The normal, then the velocity expected when (3, -4) is mirrored about it as v - 2(v.n)n.
        // For (0, 1) the dot product is -4, so y becomes -4 + 8 = 4. The flipped normal (0, -1)
        // gives the same result, so its sign does not matter.
        double nx, ny, x, y;
    };
    for (const DeflectCase& d : {DeflectCase{0, 1, 3, 4}, DeflectCase{1, 0, -3, -4}, DeflectCase{0, -1, 3, 4}})
    {
        // Built anew for each normal, because the function overwrites the velocity it is given.
        const RValue velocity = CollisionVec(game, 3, -4);
        const double poolBefore = CollisionPoolIndex("vec2");
        EXPECT_TRUE(qfl::IsUndefined(
            CollisionCall(game::qfl_Script_deflect_about_normal, {velocity, CollisionVec(game, d.nx, d.ny)})));
        EXPECT_EQ(CollisionX(velocity), d.x) << d.nx << "," << d.ny;
        EXPECT_EQ(CollisionY(velocity), d.y) << d.nx << "," << d.ny;
        EXPECT_EQ(CollisionPoolIndex("vec2"), poolBefore);
    }
}

// Guards against allocations in the steady state: after one warm-up round, 100 further frames of
// the same work must leave the tracked allocation count where it was. Each round must run in a
// frame of its own, since the pools start over only with a new frame.
TEST(GameCollisionCore, SteadyFramesOfBoxTestsAllocateNothingOnceThePoolsHaveGrown)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.Call();
    const RValue a = CollisionBox(game, 0, 0, 600, 0);
    const RValue b = CollisionBox(game, 20, 0, 0, 0);
    // Overlaps A by 8 on both axes, so the discrete test in each round takes its full path and
    // writes a record.
    const RValue c = CollisionBox(game, 8, 8, 0, 0);
    // One frame's work: 60 swept tests, 60 responses and 60 discrete tests, no pooled vector and 180
    // records.
    auto frameOfTests = [&]()
    {
        // Three records per pass make 180 a frame, which fits the pool of 500. Three rounds
        // without a new frame between them would need 540 and make the pool grow.
        for (int i = 0; i < 60; ++i)
        {
            CollisionCall(game::qfl_Script_swept_aabb, {a, CollisionVelocity(a), b, CollisionVelocity(b), qfl::Real(0.1),
                                                        CollisionCall(game::qfl_Script_get_collision_event)});
            // The response below changes A's velocity; each round starts from the same one.
            game.Call().frame.CallMember(CollisionVelocity(a), game::var::Set, qfl::Real(600), qfl::Real(0));
            CollisionCall(game::qfl_Script_resolve_swept_aabb,
                          {a, CollisionVelocity(a), b, CollisionVelocity(b), qfl::Real(0.1),
                           CollisionCall(game::qfl_Script_get_collision_event)});
            CollisionCall(game::qfl_Script_discrete_aabb, {a, c, CollisionCall(game::qfl_Script_get_collision_event)});
        }
    };
    // The allocation count is the whole process's: the audio group's loader thread finishes first.
    for (int frame = 0; frame < 600 && gamefixture::Builtin("audio_group_is_loaded", {qfl::Real(1)}).val == 0; ++frame)
        game.Frames(1);
    // The wait above gives up after 600 frames, loaded or not. This extra frame puts the pool
    // indexes back at their start before the warm-up round.
    game.Frames(1);
    frameOfTests(); // warm-up
    EXPECT_EQ(CollisionPoolSize(game::glob::Vec2EventPool), 1000) << "the box tests take no pooled vectors";
    EXPECT_EQ(CollisionPoolSize(game::glob::CollisionEventPool), 500);
    // Nor may the collector's passes count: they are not the box tests'.
    gamefixture::Builtin("gc_enable", {qfl::Real(0)});
    int64_t allocated = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        game.Frames(1);
        // Read after the frame has advanced, so allocations made by the frame itself are left out
        // and only those of the box tests add up. The std::vectors in CollisionCall allocate on
        // each call, yet the expected total is 0, so this count covers only allocations that go
        // through the tracked path.
        const int64_t before = MemoryManager::ThreadAllocationCount();
        frameOfTests();
        allocated += MemoryManager::ThreadAllocationCount() - before;
    }
    // Switched on again before the checks, so the collector does not stay off for whatever runs
    // next.
    gamefixture::Builtin("gc_enable", {qfl::Real(1)});
    EXPECT_EQ(allocated, 0) << "tracked allocations over 100 steady frames of box tests";
    EXPECT_EQ(CollisionPoolSize(game::glob::Vec2EventPool), 1000) << "the vector pool never grows";
}

namespace
{
// A number value.
RValue V(double d)
{
    return qfl::Real(d);
}

// A struct standing in for an instance: x, y and image_angle.
RValue SteerThing(gamefixture::Game& game, double x, double y, double angle)
{
    const RValue thing = game.Keep(game.Call().frame.New(game::cls::Message));
    QFLObject* o = CollisionObject(thing);
    qfl::Set(o, game::var::x, qfl::Real(x));
    qfl::Set(o, game::var::y, qfl::Real(y));
    qfl::Set(o, game::var::image_angle, qfl::Real(angle));
    return thing;
}
double SteerAngle(const RValue& thing)
{
    return Real(qfl::Get(thing, game::var::image_angle));
}
} // namespace

TEST(GameCollisionCore, SteeringAndSpaceHelpers)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    auto& f = game.Call().frame;

    EXPECT_EQ(Real(CollisionCall(game::qfl_Script_point_distance_sq, {V(0), V(0), V(3), V(4)})), 25);
    EXPECT_EQ(Real(CollisionCall(game::qfl_Script_point_distance_sq, {V(1), V(1), V(1), V(1)})), 0);

    // The panel exists from start-up (the unit's top-level code); the conversion reads it now.
    const RValue panel = qfl::Global(game::glob::gamePanel);
    ASSERT_NE(CollisionObject(panel), nullptr) << "gamePanel is made at start-up";
    // Moving the panel after start-up shows that to_room_space reads its position at the time of
    // the call.
    qfl::Set(CollisionObject(panel), game::var::x, qfl::Real(5));
    qfl::Set(CollisionObject(panel), game::var::y, qfl::Real(7));
    struct RoomCase
    {
        // Left empty, the script is called with two arguments only, which must behave like a scale
        // of 1. The point is scaled first and the panel position added afterwards: 5 + 10 * 2 = 25
        // and 7 + 20 * 2 = 47.
        std::optional<double> scale;
        double x, y;
    };
    for (const RoomCase& c : {RoomCase{std::nullopt, 15, 27}, RoomCase{2.0, 25, 47}})
    {
        std::vector<RValue> args = {V(10), V(20)};
        if (c.scale) args.push_back(V(*c.scale));
        const RValue point = CollisionCall(game::qfl_Script_to_room_space, args);
        ASSERT_TRUE(Real(Builtin("is_array", {point})));
        EXPECT_EQ(Real(Builtin("array_length", {point})), 2);
        EXPECT_EQ(Real(Builtin("array_get", {point, V(0)})), c.x);
        EXPECT_EQ(Real(Builtin("array_get", {point, V(1)})), c.y);
    }

    // tween_dir_vec closes 7.5 % of the gap per call, in place, without dt.
    const RValue current = CollisionVec(game, 0, 0);
    const RValue target = CollisionVec(game, 100, 0);
    CollisionCall(game::qfl_Script_tween_dir_vec, {current, target});
    EXPECT_DOUBLE_EQ(CollisionX(current), 7.5);
    // The second step works on what is left: 7.5 + 0.075 * 92.5 = 14.4375. The optional third
    // argument replaces the fraction, so 1 closes the whole gap at once.
    CollisionCall(game::qfl_Script_tween_dir_vec, {current, target});
    EXPECT_DOUBLE_EQ(CollisionX(current), 14.4375);
    EXPECT_EQ(CollisionY(current), 0);
    CollisionCall(game::qfl_Script_tween_dir_vec, {current, target, V(1)});
    EXPECT_DOUBLE_EQ(CollisionX(current), 100);

    // Turning: at most |turnSpeed| x dt a call, a snap when the rest fits, no wrapping.
    qfl::SetGlobal(game::glob::dt, V(0.5));
    struct TurnCase
    {
        const char* what;
        double direction, turnSpeed, start, angle;
    };
    // A direction of 270 lies 90 degrees clockwise from 0, so the thing turns down to -45 and the
    // stored angle is not brought back to 315. The negative turn speed there acts by its size
    // alone.
    const TurnCase turns[] = {
        {"within reach: snaps onto the direction", 30, 90, 0, 30},
        {"beyond reach: turns by the maximum", 120, 90, 0, 45},
        {"the short way round, not wrapped", 270, -90, 0, -45},
        {"turn speed 0 towards another direction", 30, 0, 0, 0},
        {"turn speed 0 already facing: snaps", 30, 0, 30.000005, 30},
    };
    for (const TurnCase& t : turns)
    {
        SCOPED_TRACE(t.what);
        const RValue thing = SteerThing(game, 0, 0, t.start);
        // Places the target 100 away in the wanted direction. Angles run counter-clockwise while y
        // grows downwards, hence the minus sign on the sine: direction 30 becomes roughly (86.6,
        // -50).
        const double rad = t.direction * M_PI / 180;
        CollisionCall(game::qfl_Script_rotate_to,
                      {thing, V(100 * std::cos(rad)), V(-100 * std::sin(rad)), V(t.turnSpeed)});
        EXPECT_NEAR(SteerAngle(thing), t.angle, 1e-3);
    }
    const RValue pointer = SteerThing(game, 0, 0, 0);
    // No turn speed is passed: the pointer takes the full angle in one call. A target straight
    // below lies at 270.
    CollisionCall(game::qfl_Script_point_in_dir, {pointer, V(0), V(10)});
    EXPECT_NEAR(SteerAngle(pointer), 270, 1e-3);

    // Moving: a step past the target snaps onto it; on the target nothing changes.
    qfl::SetGlobal(game::glob::dt, V(1));
    struct MoveCase
    {
        const char* what;
        bool pan;
        // Start position and angle, the target, the speed, and the expected end state. The start
        // angle of 33 points away from the target in the pan rows and must survive, because pan_to
        // moves without turning.
        double x, y, angle, tx, ty, speed, endX, endY, endAngle;
    };
    // A speed of 100 towards a target 10 away ends at 10 and not at 100, while a speed of 4 ends
    // at 4. In the swept-past row the thing flies along angle 0 and misses (10, 1) by one pixel,
    // yet it still ends on the target.
    const MoveCase moves[] = {
        {"pan_to overshoot", true, 0, 0, 33, 10, 0, 100, 10, 0, 33},
        {"pan_to short of the target", true, 0, 0, 33, 10, 0, 4, 4, 0, 33},
        {"pan_to on the target", true, 5, 5, 33, 5, 5, 100, 5, 5, 33},
        {"move_to swept past at a distance", false, 0, 0, 0, 10, 1, 100, 10, 1, 0},
        {"move_to on the target", false, 5, 5, 33, 5, 5, 100, 5, 5, 33},
    };
    for (const MoveCase& m : moves)
    {
        SCOPED_TRACE(m.what);
        const RValue thing = SteerThing(game, m.x, m.y, m.angle);
        // move_to takes one argument more than pan_to. It is 0 here, so the thing keeps its angle
        // and flies along it.
        if (m.pan)
            CollisionCall(game::qfl_Script_pan_to, {thing, V(m.tx), V(m.ty), V(m.speed)});
        else
            CollisionCall(game::qfl_Script_move_to, {thing, V(m.tx), V(m.ty), V(0), V(m.speed)});
        EXPECT_NEAR(CollisionX(thing), m.endX, 1e-4);
        EXPECT_NEAR(CollisionY(thing), m.endY, 1e-4);
        EXPECT_NEAR(SteerAngle(thing), m.endAngle, 1e-4);
    }

    // On a real instance the steps write its built-in variables.
    const RValue instance = game.Listener();
    QFLObject* inst = qfl::ToObject(instance);
    qfl::SetBuiltin(inst, game::builtin::x, V(0));
    qfl::SetBuiltin(inst, game::builtin::y, V(0));
    // The order of the two calls matters. This one turns the instance to 90 degrees, straight up,
    // with a speed large enough for any turn; the move below then follows that angle and changes y
    // by -4.
    CollisionCall(game::qfl_Script_rotate_to, {instance, V(0), V(-10), V(1000)});
    EXPECT_NEAR(Real(Builtin("variable_instance_get", {instance, qfl::Text("image_angle")})), 90, 1e-3);
    CollisionCall(game::qfl_Script_move_to, {instance, V(0), V(-10), V(0), V(4)});
    EXPECT_NEAR(Real(qfl::GetBuiltin(inst, game::builtin::x)), 0, 1e-4);
    EXPECT_NEAR(Real(qfl::GetBuiltin(inst, game::builtin::y)), -4, 1e-4);
    (void)f;
}

namespace
{
// A one-cell wall of the merge tests: 16x16 at (0,0), no events of its own.
constexpr int32_t kMergeCell = 101;

// Builds the extra assets the merge test starts its game with: one object that has the wall sprite
// and no events, so the cells do nothing by themselves between creation and merging.
content::TestAssets MergeAssets()
{
    content::TestAssets assets;
    datafile::ObjectEntry cell;
    cell.name = "o_TestMergeCell";
    cell.sprite = 1116; // spr_wall
    cell.persistent = 1;
    // The entry is registered under kMergeCell, the index the test later uses to create, find and
    // destroy the cells.
    assets.objects.emplace_back(kMergeCell, cell);
    return assets;
}

// One collider as the merge leaves it. Position is in pixels, but w and h are the image scales,
// which count cells: {0, 16, 2, 2} is a block of 32 x 32 pixels in the second row.
struct MergeRect
{
    double x, y, w, h;
    // The comparison is exact. That works because the positions are multiples of 16 and the scales
    // whole numbers, which doubles hold without rounding.
    bool operator==(const MergeRect&) const = default;
};
// Lets a failed comparison print the rectangles in readable form. It sits in the same namespace as
// MergeRect so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const MergeRect& r)
{
    return out << "{" << r.x << "," << r.y << "," << r.w << "," << r.h << "}";
}

// The instances of the merge-cell object, in instance order.
std::vector<MergeRect> MergeRects()
{
    std::vector<MergeRect> rects;
    const int count = static_cast<int>(Real(Builtin("instance_number", {qfl::Real(kMergeCell)})));
    for (int n = 0; n < count; ++n)
    {
        const RValue inst = Builtin("instance_find", {qfl::Real(kMergeCell), qfl::Real(n)});
        rects.push_back({Real(qfl::Get(inst, game::var::x)), Real(qfl::Get(inst, game::var::y)),
                         Real(qfl::Get(inst, game::var::image_xscale)), Real(qfl::Get(inst, game::var::image_yscale))});
    }
    return rects;
}
} // namespace

// Lays out cells from a text grid, merges them, and compares the remaining instances with the
// expected rectangles. All the cases share one game, so each one clears its cells at the end.
TEST(GameCollisionCore, MergeCollidersGrowsRectanglesRightThenDown)
{
    gamefixture::Game game(MergeAssets());
    ASSERT_TRUE(game.Ready());
    constexpr double c = 16;
    struct MergeCase
    {
        const char* what;
        // The extent handed to merge_colliders. It is kept apart from the text grid, so that the
        // last two rows can pass 0 while cells do exist and must stay unmerged.
        int columns, rows;
        std::vector<const char*> grid; // '#' a wall cell
        std::vector<MergeRect> rects;
    };
    // The partial-row case fixes the order of growth. Going right first gives a 2x1 rectangle and
    // one cell left over, while going down first would give a 1x2 column and a single cell at the
    // top right. A rectangle grows downwards only when the next row is filled over its whole
    // width.
    const MergeCase cases[] = {
        {"a full row over a 2x2 block", 4, 3, {"####", "##..", "##.."}, {{0, 0, 4, 1}, {0, c, 2, 2}}},
        {"a hole in the second row", 3, 2, {"###", "#.#"}, {{0, 0, 3, 1}, {0, c, 1, 1}, {2 * c, c, 1, 1}}},
        {"a lone last cell", 3, 2, {"...", "..#"}, {{2 * c, c, 1, 1}}},
        {"a partial lower row stays out of the block", 2, 2, {"##", "#."}, {{0, 0, 2, 1}, {0, c, 1, 1}}},
        {"no columns: nothing changes", 0, 2, {"#.", ".#"}, {{0, 0, 1, 1}, {c, c, 1, 1}}},
        {"no rows: nothing changes", 2, 0, {"##"}, {{0, 0, 1, 1}, {c, 0, 1, 1}}},
    };
    for (const MergeCase& m : cases)
    {
        SCOPED_TRACE(m.what);
        for (int j = 0; j < static_cast<int>(m.grid.size()); ++j)
            for (int i = 0; m.grid[j][i] != '\0'; ++i)
                if (m.grid[j][i] == '#')
                    CollisionCall(game::qfl_Script_instance_create,
                                  {qfl::Real(i * c), qfl::Real(j * c), qfl::Real(kMergeCell)});
        CollisionCall(game::qfl_Script_merge_colliders,
                      {qfl::Real(kMergeCell), qfl::Real(c), qfl::Real(m.columns), qfl::Real(m.rows)});
        // The order in which instances are found is not part of the check, so the result is sorted
        // by y and then x, the order in which the expected lists are written.
        std::vector<MergeRect> got = MergeRects();
        std::sort(got.begin(), got.end(), [](const MergeRect& a, const MergeRect& b)
                  { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        EXPECT_EQ(got, m.rects);
        // Naming the object destroys all of its instances. Cells left behind would be merged and
        // counted in the next case.
        Builtin("instance_destroy", {qfl::Real(kMergeCell)});
    }
}
