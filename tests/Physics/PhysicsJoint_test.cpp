// Joints: creation with its conversions, the joint values by id, the rope over the kit's distance
// joint, the joints of a destroyed instance, gears, and the pairs the kit must never see.
#include <cmath>

#include "BuiltinCall.h"
#include "Function/Function_Physics.h"
#include "Instance/Instance_Destroy.h"
#include "PhysicsScene.h"
#include "Physics/Physics_Joint.h"

namespace
{
using physicsscene::Body;

// Builds joints in a running physics room and compares what scripts read, mostly in pixels, with
// what the kit holds in metres. The tests place instances through the scene, take their physics
// objects, create joints through the world and look them up by the returned id. Joint records are
// found by static lookup and not through a world, so they are cleared after each test and counted
// as differences. The two constants are object indexes, not body types.
constexpr int32_t kStatic = 0, kDynamic = 1;

class PhysicsJointTest : public physicsscene::PhysicsScene
{
  protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        // The order of this list gives the indexes in kStatic and kDynamic, so a new object
        // belongs at the end.
        ASSERT_TRUE(StartPhysics({Body("o_static", {}, 0), Body("o_dynamic", {}, 1)}));
        // The function table is emptied before the physics functions go in; ErrorOfCall below
        // finds one of them by its script name.
        Code_Function_Free();
        InitPhysicsFunctions();
    }
    void TearDown() override
    {
        Code_Function_Free();
        PhysicsScene::TearDown();
        // Last, once the scene has been taken down: the joint records are static and would
        // otherwise still be counted and found in the next test.
        PhysicsJoint::FreeAll();
    }
    PhysicsObject* Made(int32_t object, float x, float y) { return Create(object, x, y)->physicsObject; }
};

TEST_F(PhysicsJointTest, CreationAndValuesConvertUnitsAndIgnoreWhatDoesNotApply)
{
    PhysicsWorld* w = World();
    PhysicsObject* a = Made(kStatic, 0, 0);
    PhysicsObject* b = Made(kDynamic, 20, 0);
    PhysicsObject* c = Made(kDynamic, 0, 50);

    // The reference angle of 90 script degrees is kept with its sign turned: -90 x π / 180 =
    // -1.5708, which value 8 reads back in radians.
    const int32_t weld = w->CreateWeldJoint(a, b, 10, 0, 90, 0, 0, false);
    ASSERT_GE(weld, 1);
    EXPECT_NEAR(PhysicsJoint::Find(weld)->GetValue(8), -3.1415927f / 2, 1e-6f);

    // Anchors 20 px apart at scale 0.1: a kit length of 2 m.
    const int32_t distance = w->CreateDistanceJoint(a, c, 0, 0, 20, 0, false);
    PhysicsJoint* d = PhysicsJoint::Find(distance);
    ASSERT_NE(d, nullptr);
    auto* kit = static_cast<b2DistanceJoint*>(d->joint);
    EXPECT_NEAR(kit->GetLength(), 2, 1e-5f);
    // Reading divides by the scale, 2 / 0.1 = 20 px, but the write below is taken as metres.
    // Writing back the number just read therefore makes the joint ten times as long.
    EXPECT_NEAR(d->GetValue(15), 20, 1e-4f);
    d->SetValue(15, 20);
    EXPECT_NEAR(kit->GetLength(), 20, 1e-5f) << "written in metres, unscaled";
    EXPECT_NEAR(kit->GetMinLength(), 20, 1e-5f) << "a rigid joint holds the new length";

    const int32_t prismatic = w->CreatePrismaticJoint(a, b, 0, 0, 1, 0, -10, 10, true, 5, 1, false, false);
    PhysicsJoint* p = PhysicsJoint::Find(prismatic);
    ASSERT_NE(p, nullptr);
    // An id that does not belong to the joint's kind reads as 0 and raises nothing, so the table
    // mixes such ids with real values.
    struct Read
    {
        PhysicsJoint* joint;
        int32_t id;
        float expected;
    };
    const Read reads[] = {
        {p, 21, 0}, // revolute only
        {p, 25, 0}, // past the last id
        {p, -1, 0}, // below the first
        {p, 14, 5}, // maximum motor force
        {p, 7, 1},  // motor speed
        {d, 16, 0}, // pulley only
        {d, 18, 0}, // frequency
        {p, 0, 0},  // anchor A x in pixels
    };
    for (const Read& r : reads)
        EXPECT_NEAR(r.joint->GetValue(r.id), r.expected, 1e-5f) << "value " << r.id;
    // The limit was switched on at creation so that a write landing in another kind's setting
    // would show up here.
    p->SetValue(21, 1);
    EXPECT_EQ(p->GetValue(21), 0);
    EXPECT_TRUE(static_cast<b2PrismaticJoint*>(p->joint)->IsLimitEnabled()) << "the write changed nothing";
    EXPECT_NEAR(PhysicsJoint::Find(prismatic)->GetValue(11), 0, 1e-4f);

    // A soft distance joint takes its stiffness from the frequency and the bodies' masses, again
    // when a mass changes, and becomes a spring without limits.
    d->SetValue(18, 4);
    d->SetValue(17, 0.5f);
    const float before = kit->GetStiffness();
    EXPECT_GT(before, 0);
    // As a rigid joint it had its minimum at 20 m; a spring has to be free to shorten.
    EXPECT_LT(kit->GetMinLength(), 1);
    // The static body a adds no mass, so the stiffness depends on c alone and ten times the mass
    // gives ten times the stiffness. With two moving bodies the ratio would differ.
    c->SetMassData(10 * c->GetMass(), 0, 0, 0);
    EXPECT_NEAR(kit->GetStiffness(), before * 10, before * 0.01f);
    // Both settings read back exactly as written: the mass change recalculates the stiffness from
    // them and leaves them alone.
    EXPECT_EQ(d->GetValue(18), 4);
    EXPECT_EQ(d->GetValue(17), 0.5f);
}

TEST_F(PhysicsJointTest, GearsNeedRevoluteOrPrismaticJointsAndGoBeforeThem)
{
    PhysicsWorld* w = World();
    PhysicsObject* ground = Made(kStatic, 0, 0);
    PhysicsObject* a = Made(kDynamic, 40, 0);
    PhysicsObject* b = Made(kDynamic, 80, 0);
    PhysicsJoint* distance = PhysicsJoint::Find(w->CreateDistanceJoint(ground, a, 0, 0, 40, 0, false));
    PhysicsJoint* weld = PhysicsJoint::Find(w->CreateWeldJoint(ground, b, 80, 0, 0, 0, 0, false));
    const int32_t before = PhysicsJoint::Count();
    // Neither joint can be geared here: the answer is -1 and no record stays behind.
    EXPECT_EQ(w->CreateGearJoint(a, b, distance, weld, 1), -1);
    EXPECT_EQ(PhysicsJoint::Count(), before);

    // Both joints name the ground first and the moving body second, because the kit's gear couples
    // the second bodies of its two joints.
    PhysicsJoint* hinge =
        PhysicsJoint::Find(w->CreateRevoluteJoint(ground, a, 40, 0, 0, 0, false, 0, 0, false, false));
    PhysicsJoint* slide =
        PhysicsJoint::Find(w->CreatePrismaticJoint(ground, b, 80, 0, 1, 0, 0, 0, false, 0, 0, false, false));
    // Only one of the pair geared: the kit's assertion, as a script error, before the kit is called.
    EXPECT_NE(ErrorOf([&] { w->CreateGearJoint(a, b, hinge, weld, 1); }), "");
    const int32_t gear = w->CreateGearJoint(a, b, hinge, slide, 2);
    ASSERT_GE(gear, 1);
    // Deleting the revolute joint takes the gear with it (the kit's gear would point at nothing).
    EXPECT_TRUE(PhysicsJoint::Destroy(hinge->id));
    EXPECT_EQ(PhysicsJoint::Find(gear), nullptr);
    // Stepping is part of the check: a gear still in the kit would read the deleted hinge while
    // solving.
    for (int frame = 0; frame < 5; ++frame)
        w->Update(60, false);
}

TEST_F(PhysicsJointTest, ARopeKeepsItsMaximumLengthUnderLoad)
{
    PhysicsObject* anchor = Made(kStatic, 100, 0);
    // The load starts 30 px below the anchor on a rope of 40 px, so it falls freely for 10 px
    // before the rope takes hold.
    Instance* load = Create(kDynamic, 100, 30);
    const int32_t rope = World()->CreateRopeJoint(anchor, load->physicsObject, 100, 0, 100, 30, 40, false);
    PhysicsJoint* r = PhysicsJoint::Find(rope);
    ASSERT_NE(r, nullptr);
    // The record's kind is what tells a rope from a distance joint, as the kit's own joint type is
    // the same for both.
    EXPECT_EQ(r->kind, PHYSICS_JOINT_ROPE);
    EXPECT_NEAR(r->GetValue(22), 40, 1e-3f);
    Frames(120);
    const b2Vec2 a = r->joint->GetAnchorA(), b = r->joint->GetAnchorB();
    const float length = (a - b).Length() / physicsscene::kScale;
    EXPECT_LT(length, 40.5f);
    EXPECT_GT(length, 38.0f) << "the load hangs on the rope";
    EXPECT_GT(load->y, 30) << "it fell until the rope held it";
    r->SetValue(22, 6); // metres
    // 6 m / 0.1 = 60 px: like the distance joint's length, this is read in pixels and written in
    // metres.
    EXPECT_NEAR(r->GetValue(22), 60, 1e-3f);
    EXPECT_EQ(r->GetValue(15), 0) << "the rope's value ids are a rope's, not a distance joint's";
}

TEST_F(PhysicsJointTest, ADestroyedInstanceTakesItsJointsWithIt)
{
    Instance* a = Create(kStatic, 0, 0);
    Instance* b = Create(kDynamic, 30, 0);
    const int32_t joint =
        World()->CreateDistanceJoint(a->physicsObject, b->physicsObject, 0, 0, 30, 0, false);
    ASSERT_GE(joint, 1);
    Instance_Destroy(b, false, true);
    Frames(1); // the step deletes the bodies of dead instances
    EXPECT_EQ(PhysicsJoint::Find(joint), nullptr);
    EXPECT_EQ(ErrorOfCall("physics_joint_get_value", {R(joint), R(0)}), "A joint does not exist");
    // The kit links a joint into the lists of both its bodies, so the surviving body must lose its
    // entry too.
    EXPECT_EQ(a->physicsObject->body->GetJointList(), nullptr);
}

TEST_F(PhysicsJointTest, TheKitNeverSeesAPairThatIsNotTwoBodiesOfTheWorld)
{
    PhysicsWorld* w = World();
    PhysicsObject* a = Made(kDynamic, 0, 0);
    PhysicsObject* b = Made(kDynamic, 30, 0);
    PhysicsWorld other(60, physicsscene::kScale);
    b2BodyDef def;
    // Wraps a body of the second world by hand, with no instance behind it.
    PhysicsObject stranger(&other, other.Kit().CreateBody(def));
    struct Case
    {
        const char* what;
        std::function<int32_t()> create;
    };
    const Case cases[] = {
        {"the same body twice",
         [&] { return w->CreateRevoluteJoint(a, a, 0, 0, 0, 0, false, 0, 0, false, false); }},
        {"a body of another world", [&] { return w->CreateWeldJoint(a, &stranger, 0, 0, 0, 0, 0, false); }},
        {"no body", [&] { return w->CreateFrictionJoint(a, nullptr, 0, 0, 1, 1, false); }},
        {"a lower limit above the upper",
         [&] { return w->CreateRevoluteJoint(a, b, 0, 0, 10, -10, true, 0, 0, false, false); }},
        {"a negative friction maximum", [&] { return w->CreateFrictionJoint(a, b, 0, 0, -1, 1, false); }},
        {"a pulley ratio of 0",
         [&] { return w->CreatePulleyJoint(a, b, 0, -50, 30, -50, 0, 0, 0, 0, 0, false); }},
        {"a prismatic axis of length 0",
         [&] { return w->CreatePrismaticJoint(a, b, 0, 0, 0, 0, 0, 0, false, 0, 0, false, false); }},
        {"an anchor that is not a number",
         [&] { return w->CreateDistanceJoint(a, b, NAN, 0, 30, 0, false); }},
    };
    const int32_t before = PhysicsJoint::Count();
    for (const Case& c : cases)
    {
        int32_t id = 0;
        EXPECT_NE(ErrorOf([&] { id = c.create(); }), "") << c.what;
        // The run above shows that an error is raised; this one silences errors so that the call
        // comes back and its return value can be read.
        ErrorQuietScope quiet;
        EXPECT_EQ(c.create(), -1) << c.what;
    }
    // The quiet runs leave the error marked, which must not carry over into what follows.
    Error_ClearMarked();
    EXPECT_EQ(PhysicsJoint::Count(), before);
    EXPECT_EQ(a->body->GetJointList(), nullptr);
    stranger.body = nullptr; // the other world frees its own body
}
} // namespace
