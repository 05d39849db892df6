// The physics entity on real instances in a test room: falling, sliding and bouncing against walls,
// contacts handled earliest first, overlaps with moving targets and static colliders, the skipped
// cases (itself, collision off, dt 0), the event sort and the radius query; the wall collider's
// hitbox, make_hitbox on an exact bounding box, merged walls and the real bounding-box edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Real;

// The test assets: a 16x16 block (origin at its top-left, full bounding box), a 16x16 sprite with
// the origin at (8,16) and the bounding box columns 2-13, rows 4-15, a physics body of each and a
// child of the second; a room with an "Instances" layer and a wall placed at scale (3,1).
constexpr int32_t kPhysicsBlockSprite = 2000;
constexpr int32_t kPhysicsInsetSprite = 2001;
constexpr int32_t kPhysicsBody = 110;
constexpr int32_t kPhysicsInsetBody = 111;
constexpr int32_t kPhysicsInsetChild = 112;
constexpr int32_t kPhysicsRoom = 20;
constexpr int32_t kPhysicsPlacedWallId = 109001;
// Instance positions are single-precision floats.
constexpr double kPhysicsPixel = 1e-4;

content::TestAssets PhysicsAssets()
{
    content::TestAssets assets;
    assets.sprites.push_back(
        {{kPhysicsBlockSprite, "spr_test_block", 1, 16, 16, 0, 0, 1.0f, 1}, 0, 0, 15, 15});
    assets.sprites.push_back(
        {{kPhysicsInsetSprite, "spr_test_inset", 1, 16, 16, 8, 16, 1.0f, 1}, 2, 4, 13, 15});
    const std::pair<int32_t, std::pair<int32_t, int32_t>> objects[] = {
        {kPhysicsBody, {game::obj::o_PhysicsEntity, kPhysicsBlockSprite}},
        {kPhysicsInsetBody, {game::obj::o_PhysicsEntity, kPhysicsInsetSprite}},
        {kPhysicsInsetChild, {kPhysicsInsetBody, kPhysicsInsetSprite}},
    };
    for (const auto& [index, parentAndSprite] : objects)
    {
        datafile::ObjectEntry o;
        o.name = "o_TestPhysics" + std::to_string(index);
        o.parent = parentAndSprite.first;
        o.sprite = parentAndSprite.second;
        assets.objects.emplace_back(index, o);
    }
    datafile::RoomEntry room = content::TestRoom("rm_test_physics", 400, 400);
    datafile::RoomInstance wall;
    wall.objectIndex = game::obj::o_Wall;
    wall.id = kPhysicsPlacedWallId;
    wall.x = 300;
    wall.y = 300;
    wall.xscale = 3;
    room.instances.push_back(wall);
    room.layers[0].instances = {kPhysicsPlacedWallId};
    assets.rooms.emplace_back(kPhysicsRoom, room);
    return assets;
}

// What the entities' OnCollision saw, in call order.
struct PhysicsSeen
{
    double self, other, time, nx, ny;
};
std::vector<PhysicsSeen>& PhysicsLog()
{
    static std::vector<PhysicsSeen> log;
    return log;
}
double PhysicsNumber(const RValue& v)
{
    return Real(v);
}
void PhysicsRecordCollision(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    if (argc < 1) return;
    const RValue& ev = args[0];
    const RValue normal = qfl::Get(ev, game::var::contactNormal);
    PhysicsLog().push_back({PhysicsNumber(qfl::GetBuiltin(self, game::builtin::id)),
                            PhysicsNumber(qfl::Get(qfl::Get(ev, game::var::otherHitbox), game::var::_obj)),
                            PhysicsNumber(qfl::Get(ev, game::var::contactTime)),
                            PhysicsNumber(qfl::Get(normal, game::var::x)),
                            PhysicsNumber(qfl::Get(normal, game::var::y))});
    *result = qfl::Bool(false);
}

RValue PhysicsCall(CompiledScriptFunction function, std::vector<RValue> args = {})
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    QFLObject* self = g_pGlobal;
    RValue result;
    function(self, self, &result, static_cast<int32_t>(pointers.size()),
             pointers.empty() ? nullptr : pointers.data());
    return result;
}

// The game in the test room, with the recording callback, and the scene's makers and readers.
class PhysicsWorld
{
  public:
    PhysicsWorld() : game(PhysicsAssets())
    {
        if (!game.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_physics_collision", &id))
            Code_Function_Add("test_physics_collision", PhysicsRecordCollision, 1);
        Builtin("room_goto", {qfl::Real(kPhysicsRoom)});
        game.Frames(2);
        PhysicsLog().clear();
    }
    ~PhysicsWorld() { PhysicsLog().clear(); }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    bool Ready() const { return game.Ready() && Run_RoomIndex == kPhysicsRoom; }

    // A wall at (x, y) scaled to sx x sy cells after its Create, with hitbox 0 over the scaled
    // sprite (what its Create gives a wall created at that scale).
    RValue Wall(double x, double y, double sx = 1, double sy = 1)
    {
        const RValue wall = Create(x, y, game::obj::o_Wall);
        Builtin("variable_instance_set", {wall, qfl::Text("image_xscale"), qfl::Real(sx)});
        Builtin("variable_instance_set", {wall, qfl::Text("image_yscale"), qfl::Real(sy)});
        game.Call().frame.CallMember(Hitbox(wall, 0), game::var::Init, qfl::Real(0), qfl::Real(0),
                                     qfl::Real(16 * sx), qfl::Real(16 * sy));
        return wall;
    }
    // A 16x16 body at (x, y) moving at (vx, vy), colliding with every instance of `targets`
    // (none: mCollisionTargets stays undefined), reporting to the recording callback.
    RValue Body(double x, double y, double vx, double vy, const std::vector<int32_t>& targets = {},
                bool bounce = false, const std::vector<double>& hitboxIndices = {})
    {
        const RValue body = Create(x, y, kPhysicsBody);
        QFLObject* b = qfl::ToObject(body);
        game.Call().frame.CallMember(qfl::Get(b, game::var::mVel), game::var::Set, qfl::Real(vx),
                                     qfl::Real(vy));
        qfl::Set(b, game::var::mBounce, qfl::Bool(bounce));
        qfl::Set(b, game::var::OnCollision, gamefixture::BuiltinId("test_physics_collision"));
        if (!targets.empty())
        {
            const RValue list = Builtin("array_create", {qfl::Real(static_cast<double>(targets.size()))});
            qfl::Set(b, game::var::mCollisionTargets, list);
            for (size_t i = 0; i < targets.size(); ++i)
            {
                RValue target;
                QFLObject* t = RValue_NewStruct(&target);
                qfl::Set(t, game::var::objType, qfl::Real(targets[i]));
                if (!hitboxIndices.empty())
                {
                    const RValue indices = Builtin("array_create", {qfl::Real(2)});
                    qfl::Set(t, game::var::hitboxIndices, indices);
                    for (int k = 0; k < 2; ++k)
                        Builtin("array_set",
                                {indices, qfl::Real(k), qfl::Real(hitboxIndices[static_cast<size_t>(k)])});
                }
                Builtin("array_set", {list, qfl::Real(static_cast<double>(i)), target});
            }
        }
        return body;
    }
    RValue Create(double x, double y, int32_t object)
    {
        return PhysicsCall(game::qfl_Script_instance_create, {qfl::Real(x), qfl::Real(y), qfl::Real(object)});
    }
    // One physics step of every entity at time step dt.
    void Step(double dt)
    {
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        PhysicsCall(game::qfl_Script_update_physics);
    }
    // Destroys every physics entity (their Clean Up runs).
    void Clear()
    {
        Builtin("instance_destroy", {game::obj::o_PhysicsEntity.Ref()});
        PhysicsLog().clear();
    }

    static RValue Hitbox(const RValue& instance, int index)
    {
        return Builtin("ds_list_find_value",
                       {qfl::Get(qfl::ToObject(instance), game::var::mHitboxs), qfl::Real(index)});
    }
    static double X(const RValue& instance)
    {
        return Real(qfl::GetBuiltin(qfl::ToObject(instance), game::builtin::x));
    }
    static double Y(const RValue& instance)
    {
        return Real(qfl::GetBuiltin(qfl::ToObject(instance), game::builtin::y));
    }
    static double Vx(const RValue& instance)
    {
        return Real(qfl::Get(qfl::Get(qfl::ToObject(instance), game::var::mVel), game::var::x));
    }
    static double Vy(const RValue& instance)
    {
        return Real(qfl::Get(qfl::Get(qfl::ToObject(instance), game::var::mVel), game::var::y));
    }
    static double Id(const RValue& instance)
    {
        return Real(qfl::GetBuiltin(qfl::ToObject(instance), game::builtin::id));
    }

    gamefixture::Game game;
};

// The script's own box tests of hitbox `a` (of `body`) against `b` (of `wall`) over a step of 0.1 s
// on the record `expected`: an overlap of positive depth, else the swept test.
bool ScriptKeepsPair(const RValue& a, const RValue& b, const RValue& body, const RValue& wall, const RValue& expected)
{
    bool hit = qfl::Truth(PhysicsCall(game::qfl_Script_discrete_aabb, {a, b, expected}));
    if (hit) hit = qfl::Greater(qfl::Get(expected, game::var::collisionDepth), qfl::Real(0));
    if (hit) return true;
    qfl::Set(qfl::ToObject(expected), game::var::collisionDepth, qfl::Real(-1));
    return qfl::Truth(PhysicsCall(game::qfl_Script_swept_aabb,
                                  {a, qfl::Get(qfl::ToObject(body), game::var::mVel), b,
                                   qfl::Get(qfl::ToObject(wall), game::var::mVel), qfl::Real(0.1), expected}));
}
} // namespace

TEST(GamePhysics, AFallingBoxRestsJustAboveTheFloorAndKeepsSliding)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    world.Wall(0, 100, 10, 1);
    // Bottom at 96, falling 60 px in the step: the contact comes after 4 px.
    const RValue box = world.Body(20, 80, 30, 600, {game::obj::o_Wall});
    world.Step(0.1);
    EXPECT_NEAR(PhysicsWorld::Y(box) + 16, 100 - 0.1 * 0.1, kPhysicsPixel)
        << "the bottom stops 0.1 x dt above the top";
    EXPECT_NEAR(PhysicsWorld::Vy(box), 600 * (4.0 / 60) - 0.1, 1e-6);
    EXPECT_NEAR(PhysicsWorld::X(box), 23, kPhysicsPixel);
    ASSERT_EQ(PhysicsLog().size(), 1u);
    EXPECT_NEAR(PhysicsLog()[0].time, 4.0 / 60, 1e-6);
    EXPECT_EQ(PhysicsLog()[0].ny, -1);
    for (int frame = 0; frame < 3; ++frame)
        world.Step(0.1);
    EXPECT_NEAR(PhysicsWorld::Y(box) + 16, 100 - 0.01, kPhysicsPixel)
        << "resting: no sinking, no bouncing up";
    EXPECT_NEAR(PhysicsWorld::X(box), 32, kPhysicsPixel) << "sideways it slides on";
    EXPECT_NEAR(PhysicsWorld::Vx(box), 30, 1e-9);

    // With hitboxIndices [1, 0] the entity's second box meets the floor: 20 px below the first.
    world.Clear();
    world.Wall(0, 100, 10, 1);
    const RValue legs = world.Body(20, 60, 0, 600, {game::obj::o_Wall}, false, {1, 0});
    const RValue second = world.game.Call().frame.New(
        game::cls::Hitbox, qfl::GetBuiltin(qfl::ToObject(legs), game::builtin::id));
    world.game.Call().frame.CallMember(second, game::var::Init, qfl::Real(0), qfl::Real(20), qfl::Real(16),
                                       qfl::Real(16));
    Builtin("ds_list_add", {qfl::Get(qfl::ToObject(legs), game::var::mHitboxs), second});
    world.Step(0.1);
    EXPECT_NEAR(PhysicsWorld::Y(legs) + 36, 100 - 0.1 * 0.1, kPhysicsPixel);
}

TEST(GamePhysics, ContactsAreHandledEarliestFirstEachWithTheVelocityTheEarlierLeft)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    // Moving (10, 10) px in the step from (0, 0): a side wall at x 19 is met at 0.3, a floor at y 23
    // at 0.7. The floor is created first, so the detection lists it first.
    struct OrderCase
    {
        const char* what;
        double floorLeft;
        double endX, endY; // where the box ends
        double floorTime;  // the floor event's time after its own re-test
    };
    const OrderCase cases[] = {
        {"both reached: each stops just short", -50, 3 - 0.01, 7 - 0.01, 0.7},
        // A floor beyond the wall's face is reached only by the uncorrected movement.
        {"the floor is out of reach once the side stops the box", 19.5, 3 - 0.01, 10, 0},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        const RValue floor = world.Wall(c.floorLeft, 23, 8, 1);
        const RValue side = world.Wall(19, -50, 1, 10);
        const RValue box = world.Body(0, 0, 100, 100, {game::obj::o_Wall});
        world.Step(0.1);
        EXPECT_NEAR(PhysicsWorld::X(box), c.endX, kPhysicsPixel);
        EXPECT_NEAR(PhysicsWorld::Y(box), c.endY, kPhysicsPixel);
        ASSERT_EQ(PhysicsLog().size(), 2u) << "both contacts are reported";
        EXPECT_EQ(PhysicsLog()[0].other, PhysicsWorld::Id(side)) << "the side (0.3) is handled first";
        EXPECT_NEAR(PhysicsLog()[0].time, 0.3, 1e-6);
        EXPECT_EQ(PhysicsLog()[0].nx, -1);
        EXPECT_EQ(PhysicsLog()[1].other, PhysicsWorld::Id(floor));
        if (c.floorTime > 0) { EXPECT_NEAR(PhysicsLog()[1].time, c.floorTime, 1e-6); }
    }
}

TEST(GamePhysics, ABounceEndsTheStepAtTheFirstStaticContactWithTheVelocityMirrored)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    world.Wall(-50, 23, 10, 1);
    const RValue side = world.Wall(19, -50, 1, 10);
    const RValue disc = world.Body(0, 0, 100, 100, {game::obj::o_Wall}, true);
    world.Step(0.1);
    EXPECT_NEAR(PhysicsWorld::X(disc), 3, kPhysicsPixel) << "at the contact point";
    EXPECT_NEAR(PhysicsWorld::Y(disc), 3, kPhysicsPixel);
    EXPECT_EQ(PhysicsWorld::Vx(disc), -100);
    EXPECT_EQ(PhysicsWorld::Vy(disc), 100);
    ASSERT_EQ(PhysicsLog().size(), 1u) << "the later floor contact is dropped";
    EXPECT_EQ(PhysicsLog()[0].other, PhysicsWorld::Id(side));
    // The next step moves on with the mirrored velocity, into the floor 4 px below: a bounce there.
    world.Step(0.1);
    EXPECT_NEAR(PhysicsWorld::X(disc), -1, kPhysicsPixel);
    EXPECT_NEAR(PhysicsWorld::Y(disc), 7, kPhysicsPixel);
    EXPECT_EQ(PhysicsWorld::Vx(disc), -100);
    EXPECT_EQ(PhysicsWorld::Vy(disc), -100);
}

TEST(GamePhysics, MovingTargetsOverlapsAndTheSkippedCases)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    struct SkipCase
    {
        const char* what;
        double dt;
        bool collisionEnabled;
        bool targetsArray;
        size_t events;
        double endX;
    };
    const SkipCase cases[] = {
        {"an overlap with a moving target: an event, no velocity change", 0.1, true, true, 1, 5},
        {"dt 0: no movement, the callback still runs", 0, true, true, 1, 0},
        {"collision off: no event, still integrated", 0.1, false, true, 0, 5},
        {"targets that are no array count as none", 0.1, true, false, 0, 5},
    };
    for (const SkipCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        // The mover lists its own object: it skips itself and meets the other body, which overlaps
        // it by 6 across and 14 down, so the normal is on the x axis, pointing away from it.
        const RValue mover = world.Body(0, 0, 50, 0, {kPhysicsBody});
        const RValue still = world.Body(10, 2, 0, 0);
        qfl::Set(qfl::ToObject(mover), game::var::mCollisionEnabled, qfl::Bool(c.collisionEnabled));
        if (!c.targetsArray)
            qfl::Set(qfl::ToObject(mover), game::var::mCollisionTargets, qfl::Real(kPhysicsBody));
        world.Step(c.dt);
        ASSERT_EQ(PhysicsLog().size(), c.events);
        if (c.events == 1)
        {
            EXPECT_EQ(PhysicsLog()[0].self, PhysicsWorld::Id(mover));
            EXPECT_EQ(PhysicsLog()[0].other, PhysicsWorld::Id(still));
            EXPECT_EQ(PhysicsLog()[0].nx, -1);
            EXPECT_EQ(PhysicsLog()[0].ny, 0);
            EXPECT_EQ(PhysicsLog()[0].time, 0) << "an overlap is a contact at the start";
        }
        EXPECT_NEAR(PhysicsWorld::X(mover), c.endX, kPhysicsPixel);
        EXPECT_EQ(PhysicsWorld::Vx(mover), 50);
        EXPECT_EQ(PhysicsWorld::Vx(still), 0);
        EXPECT_EQ(PhysicsWorld::X(still), 10);
    }
}

// Calls of the stand-ins for an entity's detection, response and callback, by role.
enum PhysicsRole
{
    kPhysicsDetect,
    kPhysicsRespond,
    kPhysicsCallback,
    kPhysicsRoles
};
int* PhysicsCalls()
{
    static int calls[kPhysicsRoles] = {};
    return calls;
}
// A stand-in that counts its calls and gives `answer`.
template <PhysicsRole R, bool Answer>
void PhysicsStandIn(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    ++PhysicsCalls()[R];
    *result = qfl::Bool(Answer);
}

// The step leaves uncalled a detection that can find nothing: targets of an object without
// instances, no targets, collision off. Whatever else may find something, report an error or is no
// longer the entity's own detection still runs it, with its result, its callbacks and its errors.
TEST(GamePhysics, ADetectionThatCanFindNothingIsLeftOutAndEveryOtherFormRuns)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    for (const auto& [name, function] :
         {std::pair{"test_physics_detect", &PhysicsStandIn<kPhysicsDetect, true>},
          std::pair{"test_physics_respond", &PhysicsStandIn<kPhysicsRespond, false>},
          std::pair{"test_physics_callback", &PhysicsStandIn<kPhysicsCallback, false>}})
    {
        int32_t id = -1;
        if (!Code_Function_Find(name, &id)) Code_Function_Add(name, function, -1);
    }
    enum class Form
    {
        kTargetWithoutInstances,
        kNoTargets,
        kTargetsNoArray,
        kCollisionOff,
        kTargetWithAnInstance,
        kEventAlreadyListed,
        kDetectionReplaced,
        kObjTypeText,
    };
    struct FormCase
    {
        const char* what;
        Form form;
        int callbacks;
        int responses;
        int detections;
        const char* error;
        double endX;
    };
    const FormCase cases[] = {
        {"a target object without instances: nothing found", Form::kTargetWithoutInstances, 0, 0, 0, "", 5},
        {"an empty target array", Form::kNoTargets, 0, 0, 0, "", 5},
        {"targets that are no array", Form::kTargetsNoArray, 0, 0, 0, "", 5},
        {"collision off, the target overlapping", Form::kCollisionOff, 0, 0, 0, "", 5},
        {"a target with an instance: its overlap found", Form::kTargetWithAnInstance, 1, 1, 0, "", 5},
        {"an event listed before the step: answered and handed to the callback", Form::kEventAlreadyListed, 1,
         1, 0, "", 5},
        {"a detection replaced by another function: that one runs", Form::kDetectionReplaced, 0, 1, 1, "", 5},
        {"an objType that is no number: the with statement's error", Form::kObjTypeText, 0, 0, 0,
         "unable to convert string \"wall\" to integer", 0},
    };
    for (const FormCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        std::fill(PhysicsCalls(), PhysicsCalls() + kPhysicsRoles, 0);
        const bool overlapping = c.form == Form::kTargetWithAnInstance || c.form == Form::kCollisionOff;
        const int32_t target = overlapping ? kPhysicsBody : kPhysicsInsetChild;
        const RValue mover = world.Body(0, 0, 50, 0, {target});
        world.Body(10, 2, 0, 0);
        QFLObject* m = qfl::ToObject(mover);
        qfl::Set(m, game::var::OnCollision, gamefixture::BuiltinId("test_physics_callback"));
        qfl::Set(m, game::var::DoCollisionResponse, gamefixture::BuiltinId("test_physics_respond"));
        const RValue first = Builtin("array_get", {qfl::Get(m, game::var::mCollisionTargets), qfl::Real(0)});
        switch (c.form)
        {
            case Form::kNoTargets:
                qfl::Set(m, game::var::mCollisionTargets, Builtin("array_create", {qfl::Real(0)}));
                break;
            case Form::kTargetsNoArray:
                qfl::Set(m, game::var::mCollisionTargets, qfl::Real(kPhysicsInsetChild));
                break;
            case Form::kCollisionOff:
                qfl::Set(m, game::var::mCollisionEnabled, qfl::Bool(false));
                break;
            case Form::kEventAlreadyListed:
            {
                RValue listed;
                RValue_NewStruct(&listed);
                Builtin("ds_list_add", {qfl::Get(m, game::var::_collisionEvents), listed});
                break;
            }
            case Form::kDetectionReplaced:
                qfl::Set(m, game::var::DoCollisionDetection, gamefixture::BuiltinId("test_physics_detect"));
                break;
            case Form::kObjTypeText:
                qfl::Set(qfl::ToObject(first), game::var::objType, qfl::Text("wall"));
                break;
            case Form::kTargetWithoutInstances:
            case Form::kTargetWithAnInstance:
                break;
        }
        std::string error;
        try
        {
            world.Step(0.1);
        }
        catch (const KQQFLException& e)
        {
            const RValue* message = e.Value().pObj->FindMember("message");
            error = message != nullptr ? gamefixture::TextOfValue(*message) : "<no message>";
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(PhysicsCalls()[kPhysicsCallback], c.callbacks);
        EXPECT_EQ(PhysicsCalls()[kPhysicsRespond], c.responses);
        EXPECT_EQ(PhysicsCalls()[kPhysicsDetect], c.detections);
        EXPECT_NEAR(PhysicsWorld::X(mover), c.endX, kPhysicsPixel);
    }
    world.Clear();
}

// Pairs that meet nothing share one record of the event pool: a step takes records by its contacts.
TEST(GamePhysics, APairThatMeetsNothingLeavesItsRecordToTheNext)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    for (int i = 0; i < 6; ++i)
        world.Wall(200 + 32 * i, 200);
    world.Wall(20, 0);
    const RValue body = world.Body(0, 0, 600, 0, {game::obj::o_Wall});
    auto eventPoolIndex = [] { return Real(qfl::Get(qfl::Global(game::glob::CollisionEventPool), game::var::index)); };
    const double before = eventPoolIndex();
    world.Step(0.1);
    ASSERT_EQ(PhysicsLog().size(), 1u);
    EXPECT_NEAR(PhysicsLog()[0].time, 4.0 / 60, 1e-9);
    // The contact's record, and at most the one that the pairs after it tested and left.
    EXPECT_LE(eventPoolIndex() - before, 2) << "records taken by a step over seven walls";
    EXPECT_NEAR(PhysicsWorld::X(body), 4 - 0.01, kPhysicsPixel);
}

// A stand-in edge method: the box's left edge at x = 15, wherever its owner is.
void PhysicsLeftAt15(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Real(15);
}
// A stand-in vector method that stores nothing.
void PhysicsStoreNothing(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
}

// The detection tests most pairs on their numbers instead of calling the box tests; whatever way it
// takes, its record ends as the script's own steps leave one (discrete_aabb, then, when that finds
// nothing, the depth -1 and swept_aabb), a contact past the end of the step included, and only a
// contact within the step is kept. A replaced edge or vector method is still called.
TEST(GamePhysics, ThePairsRecordEndsAsTheBoxTestsLeaveIt)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    for (const auto& [name, function] : {std::pair{"test_physics_left_at_15", &PhysicsLeftAt15},
                                         std::pair{"test_physics_store_nothing", &PhysicsStoreNothing}})
    {
        int32_t id = -1;
        if (!Code_Function_Find(name, &id)) Code_Function_Add(name, function, 0);
    }
    enum class Change
    {
        kNone,
        kWallLeftReplaced, // the wall's hitbox holds its own GetLeft
        kNormalSetReplaced // the records' normal vectors hold their own Set
    };
    struct PairCase
    {
        const char* what;
        double vx, vy, wallX, wallY;
        Change change;
        bool kept;
    };
    // A 16x16 body at (0, 0), a 16x16 wall, steps of 0.1.
    const PairCase cases[] = {
        {"right into the wall within the step (the y slab infinite)", 100, 0, 20, 0, Change::kNone, true},
        {"right and down, the wall reached past the step", 100, 10, 60, 0, Change::kNone, false},
        {"away from the wall", -100, 0, 20, 0, Change::kNone, false},
        {"onto the wall's corner (equal near times)", 100, 100, 20, 20, Change::kNone, true},
        {"beside the wall's row", 100, 0, 20, 40, Change::kNone, false},
        {"still", 0, 0, 20, 0, Change::kNone, false},
        {"a far wall whose left edge method says 15: an overlap", 100, 0, 200, 0, Change::kWallLeftReplaced,
         true},
        {"a normal whose Set stores nothing", 100, 0, 20, 0, Change::kNormalSetReplaced, true},
    };
    auto& f = world.game.Call().frame;
    const RValue pool = qfl::Global(game::glob::CollisionEventPool);
    const RValue records = qfl::Get(pool, game::var::pool);
    // The pool's next record, filled with values no test writes.
    auto nextRecord = [&](Change change)
    {
        const RValue record = Builtin("ds_list_find_value", {records, qfl::Get(pool, game::var::index)});
        QFLObject* r = qfl::ToObject(record);
        qfl::Set(r, game::var::contactTime, qfl::Real(99));
        qfl::Set(r, game::var::collisionDepth, qfl::Real(98));
        qfl::Set(r, game::var::thisHitbox, qfl::Real(-4));
        qfl::Set(r, game::var::otherHitbox, qfl::Real(-4));
        for (const qfl::MemberName* vector :
             {&game::var::contactNormal, &game::var::thisVel, &game::var::otherVel})
            f.CallMember(qfl::Get(r, *vector), game::var::Set, qfl::Real(7), qfl::Real(7));
        if (change == Change::kNormalSetReplaced)
            qfl::Set(qfl::ToObject(qfl::Get(r, game::var::contactNormal)), game::var::Set,
                     gamefixture::BuiltinId("test_physics_store_nothing"));
        return record;
    };
    auto members = [](const RValue& record)
    {
        std::vector<double> numbers;
        for (const qfl::MemberName* member : {&game::var::contactTime, &game::var::collisionDepth})
            numbers.push_back(Real(qfl::Get(record, *member)));
        for (const qfl::MemberName* vector :
             {&game::var::contactNormal, &game::var::thisVel, &game::var::otherVel})
            for (const qfl::MemberName* axis : {&game::var::x, &game::var::y})
                numbers.push_back(Real(qfl::Get(qfl::Get(record, *vector), *axis)));
        return numbers;
    };
    for (const PairCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        const RValue wall = world.Wall(c.wallX, c.wallY);
        const RValue body = world.Body(0, 0, c.vx, c.vy, {game::obj::o_Wall});
        const RValue a = PhysicsWorld::Hitbox(body, 0);
        const RValue b = PhysicsWorld::Hitbox(wall, 0);
        if (c.change == Change::kWallLeftReplaced)
            qfl::Set(qfl::ToObject(b), game::var::GetLeft, gamefixture::BuiltinId("test_physics_left_at_15"));
        qfl::SetGlobal(game::glob::dt, qfl::Real(0.1));

        // The script's steps on a record of their own, before anything moves.
        const RValue expected = nextRecord(c.change);
        PhysicsCall(game::qfl_Script_get_collision_event);
        EXPECT_EQ(ScriptKeepsPair(a, b, body, wall, expected), c.kept);

        const RValue actual = nextRecord(c.change);
        world.Step(0.1);
        EXPECT_EQ(PhysicsLog().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(members(actual), members(expected));
        for (const qfl::MemberName* box : {&game::var::thisHitbox, &game::var::otherHitbox})
        {
            const RValue want = qfl::Get(expected, *box), got = qfl::Get(actual, *box);
            ASSERT_EQ(got.Kind(), want.Kind());
            if (want.Kind() == VALUE_OBJECT)
                EXPECT_EQ(got.pObj, want.pObj);
            else
                EXPECT_EQ(Real(got), Real(want));
        }
    }
}

// A box the detection has read keeps no edge once its owner, offset, size, owner id or edge method
// changes: a still body reads the wall's box in a first step, the box is changed, and the moving
// body's next step meets the wall as the script's own tests of the changed box do.
TEST(GamePhysics, AWallReadInAnEarlierStepIsReadAgainAfterAChange)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    enum class Change
    {
        kNone,
        kOwnerMoved,     // the wall at x = 20
        kOffsetSet,      // _pos.x = 20 - x
        kOffsetReplaced, // _pos a new vector (20 - x, 0)
        kSizeSet,        // dim.x = 36
        kOwnerRenamed,   // _obj the id of a still body at x = 20 (no wall: not itself a target)
        kLeftReplaced    // the box holds its own GetLeft (15)
    };
    struct ReadCase
    {
        const char* what;
        double wallX, vx;
        Change change;
        bool kept;
    };
    // A 16x16 body at (0, 0), a 16x16 wall 24 px away, a step of 0.1 that moves the body 10 px.
    const ReadCase cases[] = {
        {"unchanged: the wall out of reach", 40, 100, Change::kNone, false},
        {"the wall's owner moved within reach", 40, 100, Change::kOwnerMoved, true},
        {"the box's offset set within reach", 40, 100, Change::kOffsetSet, true},
        {"the box's offset replaced by a vector within reach", 40, 100, Change::kOffsetReplaced, true},
        {"the box grown to within reach of a body moving left", -40, -100, Change::kSizeSet, true},
        {"the box given to an owner within reach", 40, 100, Change::kOwnerRenamed, true},
        {"the box's left edge method replaced", 200, 100, Change::kLeftReplaced, true},
    };
    int32_t id = -1;
    if (!Code_Function_Find("test_physics_left_at_15", &id))
        Code_Function_Add("test_physics_left_at_15", PhysicsLeftAt15, 0);
    auto& f = world.game.Call().frame;
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        const RValue wall = world.Wall(c.wallX, 0);
        const RValue body = world.Body(0, 0, 0, 0, {game::obj::o_Wall});
        world.Step(0.1);
        ASSERT_TRUE(PhysicsLog().empty());

        const RValue b = PhysicsWorld::Hitbox(wall, 0);
        QFLObject* box = qfl::ToObject(b);
        switch (c.change)
        {
            case Change::kNone:
                break;
            case Change::kOwnerMoved:
                qfl::SetBuiltin(qfl::ToObject(wall), game::builtin::x, qfl::Real(20));
                break;
            case Change::kOffsetSet:
                qfl::Set(qfl::ToObject(qfl::Get(box, game::var::_pos)), game::var::x,
                         qfl::Real(20 - c.wallX));
                break;
            case Change::kOffsetReplaced:
                qfl::Set(box, game::var::_pos, f.New(game::cls::Vec2, qfl::Real(20 - c.wallX), qfl::Real(0)));
                break;
            case Change::kSizeSet:
                qfl::Set(qfl::ToObject(qfl::Get(box, game::var::dim)), game::var::x, qfl::Real(36));
                break;
            case Change::kOwnerRenamed:
                qfl::Set(box, game::var::_obj, qfl::Real(PhysicsWorld::Id(world.Body(20, 0, 0, 0))));
                break;
            case Change::kLeftReplaced:
                qfl::Set(box, game::var::GetLeft, gamefixture::BuiltinId("test_physics_left_at_15"));
                break;
        }
        f.CallMember(qfl::Get(qfl::ToObject(body), game::var::mVel), game::var::Set, qfl::Real(c.vx),
                     qfl::Real(0));
        qfl::SetGlobal(game::glob::dt, qfl::Real(0.1));

        // The script's own tests of the changed box, on a record of their own.
        const RValue expected = PhysicsCall(game::qfl_Script_get_collision_event);
        const RValue a = PhysicsWorld::Hitbox(body, 0);
        EXPECT_EQ(ScriptKeepsPair(a, b, body, wall, expected), c.kept);

        world.Step(0.1);
        ASSERT_EQ(PhysicsLog().size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            EXPECT_EQ(PhysicsLog()[0].time, Real(qfl::Get(expected, game::var::contactTime)));
        }
    }
    world.Clear();
}

TEST(GamePhysics, AnEntityStartingInsideAStaticColliderIsPushedOut)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    struct InsideCase
    {
        const char* what;
        double vx, vy;
        bool bounce;
        double endVx, endVy;
    };
    const InsideCase cases[] = {
        {"falling: out on top, the fall stopped, the slide kept", 30, 300, false, 30, 0},
        {"still: out on top", 0, 0, false, 0, 0},
        {"bouncing: out on top, the fall mirrored", 30, 300, true, 30, -300},
    };
    for (const InsideCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        world.Clear();
        world.Wall(0, 100, 10, 1);
        // Its bottom 0.5 px below the floor's top.
        const RValue box = world.Body(20, 84.5, c.vx, c.vy, {game::obj::o_Wall}, c.bounce);
        world.Step(0.1);
        EXPECT_NEAR(PhysicsWorld::Y(box) + 16, 100, kPhysicsPixel) << "the bottom on the floor's top";
        EXPECT_NEAR(PhysicsWorld::Vx(box), c.endVx, 1e-9);
        EXPECT_NEAR(PhysicsWorld::Vy(box), c.endVy, 1e-9);
        ASSERT_EQ(PhysicsLog().size(), 1u);
        EXPECT_EQ(PhysicsLog()[0].ny, -1);
        // Touching now, it stays on the floor: the swept test takes over.
        world.Step(0.1);
        EXPECT_LE(PhysicsWorld::Y(box) + 16, 100 + kPhysicsPixel);
    }
}

TEST(GamePhysics, TheSortTheClosestIndexAndTheRadiusQuery)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    auto& f = world.game.Call().frame;
    const RValue body = world.Body(0, 0, 0, 0);
    QFLObject* b = qfl::ToObject(body);
    const RValue events = qfl::Get(b, game::var::_collisionEvents);
    auto event = [&](double time)
    {
        const RValue ev = PhysicsCall(game::qfl_Script_get_collision_event);
        qfl::Set(qfl::ToObject(ev), game::var::contactTime, qfl::Real(time));
        return ev;
    };
    auto times = [&]()
    {
        std::vector<double> out;
        const int n = gamefixture::Number(Builtin("ds_list_size", {events}));
        for (int i = 0; i < n; ++i)
            out.push_back(Real(
                qfl::Get(Builtin("ds_list_find_value", {events, qfl::Real(i)}), game::var::contactTime)));
        return out;
    };
    EXPECT_EQ(gamefixture::Number(f.CallMember(body, game::var::GetClosestCollisionIndex, events)), -4);
    for (double t : {0.4, 0.1, 0.3, 0.2})
        Builtin("ds_list_add", {events, event(t)});
    EXPECT_EQ(gamefixture::Number(f.CallMember(body, game::var::GetClosestCollisionIndex, events)), 1);
    f.CallMember(body, game::var::SortCollisionTargets);
    EXPECT_EQ(times(), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    // Times within the epsilon are equal: neither swapped nor the later taken as closer.
    Builtin("ds_list_clear", {events});
    const RValue first = event(0.5);
    const RValue second = event(0.500004);
    const RValue third = event(0.499998);
    for (const RValue& ev : {first, second, third})
        Builtin("ds_list_add", {events, ev});
    EXPECT_EQ(gamefixture::Number(f.CallMember(body, game::var::GetClosestCollisionIndex, events)), 0);
    f.CallMember(body, game::var::SortCollisionTargets);
    EXPECT_EQ(qfl::ToObject(Builtin("ds_list_find_value", {events, qfl::Real(0)})), qfl::ToObject(first));
    EXPECT_EQ(qfl::ToObject(Builtin("ds_list_find_value", {events, qfl::Real(2)})), qfl::ToObject(third));
    Builtin("ds_list_clear", {events});

    // The overlap test writes the contact time 0, whatever the pooled record held.
    const RValue stale = event(0.9);
    PhysicsCall(game::qfl_Script_discrete_aabb,
                {PhysicsWorld::Hitbox(body, 0), PhysicsWorld::Hitbox(body, 0), stale});
    EXPECT_EQ(Real(qfl::Get(stale, game::var::contactTime)), 0);

    // The radius query: strictly within, never inst itself.
    const RValue near = world.Body(1, 1, 0, 0);
    world.Body(3, 4, 0, 0); // exactly at the radius
    world.Body(10, 0, 0, 0);
    const RValue found = Builtin("ds_list_create");
    PhysicsCall(game::qfl_Script_get_surrounding_instances,
                {body, qfl::Real(kPhysicsBody), qfl::Real(5), found});
    ASSERT_EQ(gamefixture::Number(Builtin("ds_list_size", {found})), 1);
    EXPECT_EQ(Real(Builtin("ds_list_find_value", {found, qfl::Real(0)})), PhysicsWorld::Id(near));
    Builtin("ds_list_destroy", {found});
}

TEST(GamePhysics, WallsHitboxesAndMergedWalls)
{
    PhysicsWorld world;
    ASSERT_TRUE(world.Ready());
    auto& f = world.game.Call().frame;
    auto box = [&](const RValue& hitbox)
    {
        const RValue pos = qfl::Get(hitbox, game::var::_pos);
        const RValue dim = qfl::Get(hitbox, game::var::dim);
        return std::vector<double>{Real(qfl::Get(pos, game::var::x)), Real(qfl::Get(pos, game::var::y)),
                                   Real(qfl::Get(dim, game::var::x)), Real(qfl::Get(dim, game::var::y))};
    };

    // The wall the room placed at scale (3, 1): hitbox 0 over the scaled sprite, static.
    const RValue placed = Builtin("instance_find", {game::obj::o_Wall.Ref(), qfl::Real(0)});
    ASSERT_NE(qfl::ToObject(placed), nullptr);
    EXPECT_EQ(box(PhysicsWorld::Hitbox(placed, 0)), (std::vector<double>{0, 0, 48, 16}));
    EXPECT_TRUE(qfl::Truth(qfl::Get(qfl::ToObject(placed), game::var::mStatic)));
    EXPECT_FALSE(qfl::Truth(qfl::Get(qfl::ToObject(placed), game::var::mBounce)));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(qfl::ToObject(placed), game::var::mCollisionTargets)));
    // The entity's hooks come from o_Entity's Create.
    EXPECT_TRUE(qfl::IsUndefined(f.CallMember(placed, game::var::Update)));
    EXPECT_TRUE(qfl::IsUndefined(f.CallMember(placed, game::var::PostUpdate)));

    // make_hitbox: the unscaled bounding box about the origin (hitbox 0 from Create, from the
    // instance's sprite); with an object as target every instance of it and of its descendants
    // gets one more, whatever its scale.
    const RValue parent = world.Create(50, 50, kPhysicsInsetBody);
    const RValue child = world.Create(80, 50, kPhysicsInsetChild);
    const RValue other = world.Create(110, 50, kPhysicsBody);
    Builtin("variable_instance_set", {parent, qfl::Text("image_xscale"), qfl::Real(3)});
    Builtin("variable_instance_set", {child, qfl::Text("image_yscale"), qfl::Real(0.5)});
    PhysicsCall(game::qfl_Script_make_hitbox, {qfl::Real(kPhysicsInsetSprite), qfl::Real(kPhysicsInsetBody)});
    auto count = [](const RValue& who) {
        return gamefixture::Number(
            Builtin("ds_list_size", {qfl::Get(qfl::ToObject(who), game::var::mHitboxs)}));
    };
    for (const RValue& who : {parent, child})
    {
        ASSERT_EQ(count(who), 2);
        EXPECT_EQ(box(PhysicsWorld::Hitbox(who, 0)), (std::vector<double>{-6, -12, 12, 12}));
        EXPECT_EQ(box(PhysicsWorld::Hitbox(who, 1)), (std::vector<double>{-6, -12, 12, 12}));
        EXPECT_EQ(Real(qfl::Get(PhysicsWorld::Hitbox(who, 1), game::var::_obj)), PhysicsWorld::Id(who));
        EXPECT_NE(qfl::ToObject(PhysicsWorld::Hitbox(who, 0)), qfl::ToObject(PhysicsWorld::Hitbox(who, 1)));
    }
    EXPECT_EQ(count(other), 1) << "an instance of another object gets none";
    EXPECT_EQ(box(PhysicsWorld::Hitbox(other, 0)), (std::vector<double>{0, 0, 16, 16}));

    // The real bounding-box edges of a wall at x = 100.3.
    const RValue wall = world.Wall(100.3, 200);
    EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(wall), game::builtin::bbox_left)), 100);
    EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(wall), game::builtin::bbox_right)), 115);
    EXPECT_NEAR(Real(PhysicsCall(game::qfl_Script_bbox_left_real, {wall})), 100.3, kPhysicsPixel);
    EXPECT_NEAR(Real(PhysicsCall(game::qfl_Script_bbox_right_real, {wall})), 116.3, kPhysicsPixel);

    // Clean Up destroys the entity's two lists.
    const RValue lists[] = {qfl::Get(qfl::ToObject(wall), game::var::mHitboxs),
                            qfl::Get(qfl::ToObject(wall), game::var::_collisionEvents)};
    for (const RValue& list : lists)
        EXPECT_TRUE(qfl::Truth(Builtin("ds_exists", {list, qfl::Real(2)})));
    Builtin("instance_destroy", {wall});
    for (const RValue& list : lists)
        EXPECT_FALSE(qfl::Truth(Builtin("ds_exists", {list, qfl::Real(2)})));

    // Merged walls: hitbox 0 covers the whole merged rectangle, so neighbours leave no seam.
    world.Clear();
    for (int i = 0; i < 4; ++i)
        world.Create(i * 16, 0, game::obj::o_Wall);
    world.Create(0, 16, game::obj::o_Wall);
    PhysicsCall(game::qfl_Script_merge_colliders,
                {game::obj::o_Wall.Ref(), qfl::Real(16), qfl::Real(4), qfl::Real(2)});
    ASSERT_EQ(gamefixture::Number(Builtin("instance_number", {game::obj::o_Wall.Ref()})), 2);
    const RValue row = Builtin("instance_position", {qfl::Real(40), qfl::Real(8), game::obj::o_Wall.Ref()});
    const RValue cell = Builtin("instance_position", {qfl::Real(8), qfl::Real(24), game::obj::o_Wall.Ref()});
    EXPECT_EQ(box(PhysicsWorld::Hitbox(row, 0)), (std::vector<double>{0, 0, 64, 16}));
    EXPECT_EQ(box(PhysicsWorld::Hitbox(cell, 0)), (std::vector<double>{0, 0, 16, 16}));
    // Side by side, the two boxes meet: the row's bottom edge is the cell's top edge.
    EXPECT_EQ(Real(f.CallMember(PhysicsWorld::Hitbox(row, 0), game::var::GetBottom)),
              Real(f.CallMember(PhysicsWorld::Hitbox(cell, 0), game::var::GetTop)));
}
