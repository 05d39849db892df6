// The room physics world: sub-steps, units, categories and contacts, collision events, pause,
// paths and the world's re-creation.
#include <cmath>

#include "ConsoleCapture.h"
#include "PhysicsScene.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
using physicsscene::Body;
using physicsscene::Hits;
using physicsscene::kScale;

// Drives the room's physics world by whole frames or by hand-made contacts and checks what reaches
// the instances. StartPhysics builds a room from object entries, whose order gives the object
// indexes that events and Create refer to. An update cuts the frame into kit steps and copies body
// positions back to the instances; contacts are gathered as entries per pair, and ProcessContacts
// turns them into collision events. Tests that push manifolds themselves run no step first, so
// they control the exact points and normals. Events write to a log that TakeLog returns and
// empties.
class PhysicsWorldTest : public physicsscene::PhysicsScene
{
};

TEST_F(PhysicsWorldTest, SubStepsCutEachFrameIntoStepsOfTheUpdateSpeed)
{
    struct Case
    {
        int32_t updateSpeed, fps;
        std::vector<float> steps;
    };
    // A frame lasts 1/fps and is cut into steps of 1/updateSpeed, the last one shortened to fit.
    // At 90 and 60 the frame is 1.5 steps long: one full step, then half a step. At 50 the frame
    // is shorter than one step, so a single step of 1/60 covers it. A speed or rate of 0 gives no
    // step.
    const Case cases[] = {
        {120, 60, {1.0f / 120, 1.0f / 120}},
        {50, 60, {1.0f / 60}},
        {90, 60, {1.0f / 90, 0.5f / 90}},
        {0, 60, {}},
        {60, 0, {}},
    };
    for (const Case& c : cases)
    {
        PhysicsWorld world(c.updateSpeed, kScale);
        std::vector<PhysicsKitStep> steps;
        PhysicsKit_RecordSteps(&steps);
        world.Update(c.fps, false);
        // The recorder holds the address of a local vector, so it is switched off before the
        // vector goes out of scope, and before the assertion below can leave the test early.
        PhysicsKit_RecordSteps(nullptr);
        ASSERT_EQ(steps.size(), c.steps.size()) << c.updateSpeed;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_NEAR(steps[i].timeStep, c.steps[i], 1e-6f) << c.updateSpeed << " step " << i;
            EXPECT_EQ(steps[i].velocityIterations, 10);
            EXPECT_EQ(steps[i].positionIterations, 10);
        }
    }
}

TEST_F(PhysicsWorldTest, InstancesFollowTheirBodiesInPixelsAndDegrees)
{
    ASSERT_TRUE(StartPhysics({Body("o_wall", {}, 0)}));
    Instance* wall = Create(0, 0, 0);
    ASSERT_NE(wall->physicsObject, nullptr);
    // The physics object takes metres: (3, 4) at scale 0.1 becomes (30, 40) px on the instance.
    // The quarter turn comes back as image_angle -90 because the two angles run in opposite
    // directions.
    wall->physicsObject->SetPosition(3, 4);
    wall->physicsObject->SetRotation(90); // the kit's angle, π/2
    EXPECT_NEAR(BodyOf(wall)->GetAngle(), 3.1415927f / 2, 1e-6f);
    World()->Update(60, false);
    EXPECT_NEAR(wall->x, 30, 1e-4f);
    EXPECT_NEAR(wall->y, 40, 1e-4f);
    EXPECT_NEAR(wall->image_angle, -90, 1e-4f);
    // The update moved the instance, so its bounding box has to be marked for recalculation.
    EXPECT_NE(wall->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);

    // A bind with offset (10, 0) px at image_angle 90 moves the shape by (0, -1) m in the body.
    Instance* turned = Create(0, 100, 100);
    // Create has already given the instance a body, made at angle 0. It is removed so that the
    // bind below makes a new one at image_angle 90.
    PhysicsWorld_DeleteBody(turned);
    turned->SetImageAngle(90);
    PhysicsFixture* box = PhysicsFixture::Create();
    box->SetBoxShape(1, 1);
    ASSERT_EQ(World()->BindFixture(box, turned, false, 10, 0), 0);
    const auto* shape = static_cast<const b2PolygonShape*>(FixtureOf(turned)->GetShape());
    EXPECT_NEAR(shape->m_centroid.x, 0, 1e-5f);
    EXPECT_NEAR(shape->m_centroid.y, -1, 1e-5f);
    // The offset moves the shape inside the body and not the body itself, which stays at the
    // instance's 100 px x 0.1 = 10 m.
    EXPECT_NEAR(BodyOf(turned)->GetPosition().x, 10, 1e-5f);
    EXPECT_NEAR(BodyOf(turned)->GetPosition().y, 10, 1e-5f);
    // The template keeps its own size and can be bound again: offset and angle go into the shape
    // made for the body.
    EXPECT_EQ(box->halfWidth, 1); // the template is unchanged
}

// A box falling onto a floor below it, in four pairs side by side: the pair collides when the box
// has a collision event with the floor, or when both share a positive group (a negative one keeps
// them apart even with the event).
TEST_F(PhysicsWorldTest, OnlyObjectsWithCollisionEventsOrAPositiveGroupCollide)
{
    struct Case
    {
        bool event;
        int32_t group;
        bool collides;
    };
    const Case cases[] = {{false, 0, false}, {true, 0, true}, {false, 1, true}, {true, -1, false}};
    std::vector<datafile::ObjectEntry> objects;
    std::vector<datafile::RoomInstance> placed;
    for (int32_t n = 0; n < 4; ++n)
    {
        // Pair n owns objects 2n and 2n + 1, which holds as long as the box is pushed before the
        // floor below. Instance ids follow the same numbering from kFirst, so pair 3 has objects 6
        // and 7.
        const int32_t box = 2 * n, floor = 2 * n + 1;
        std::vector<framegame::LoggedEvent> events;
        if (cases[n].event) events.push_back(Hits(floor, "hit"));
        datafile::ObjectEntry b = Body(("o_box" + std::to_string(n)).c_str(), events, 0.5f);
        datafile::ObjectEntry f = Body(("o_floor" + std::to_string(n)).c_str(), {}, 0);
        b.physicsGroup = f.physicsGroup = cases[n].group;
        objects.push_back(b);
        objects.push_back(f);
        placed.push_back(framegame::Placed(box, framegame::kFirst + box, 100 * n, 0));
        placed.push_back(framegame::Placed(floor, framegame::kFirst + floor, 100 * n, 32));
    }
    ASSERT_TRUE(StartPhysics(objects, placed));
    Frames(120);
    for (int32_t n = 0; n < 4; ++n)
    {
        const Instance* box = Find(framegame::kFirst + 2 * n);
        ASSERT_NE(box, nullptr);
        // A box that lands rests with its centre 16 px above the floor's, at 32 - 16 = 16. One
        // that passes through is far beyond 100 after 120 frames.
        if (cases[n].collides)
            EXPECT_NEAR(box->y, 16, 1.0f) << "pair " << n;
        else
            EXPECT_GT(box->y, 100) << "pair " << n;
    }
}

TEST_F(PhysicsWorldTest, CategoriesPerObjectSharedByInheritingChildrenAtMost32)
{
    // o_0 collides with every other object o_1 .. o_33; o_parent with o_0, its children only
    // through it.
    std::vector<datafile::ObjectEntry> objects;
    objects.push_back(Body("o_0", {}, 0));
    for (int32_t n = 1; n <= 33; ++n)
        objects.push_back(Body(("o_" + std::to_string(n)).c_str(), {Hits(0, "hit")}, 0));
    // o_0 to o_33 take indexes 0 to 33, so the parent is 34 and its children are 35 and 36.
    const int32_t parent = static_cast<int32_t>(objects.size());
    objects.push_back(Body("o_parent", {Hits(0, "hit")}, 0));
    objects.push_back(Body("o_child1", {}, 0, parent));
    objects.push_back(Body("o_child2", {}, 0, parent));
    ASSERT_TRUE(StartPhysics(objects));
    PhysicsWorld* world = World();

    // Asking for a category assigns one. The parent therefore takes a slot before any instance
    // exists, and the two children add none.
    const int32_t parentSlot = world->GetCategoryForObject(parent);
    EXPECT_GE(parentSlot, 0);
    EXPECT_EQ(world->GetCategoryForObject(parent + 1), parentSlot);
    EXPECT_EQ(world->GetCategoryForObject(parent + 2), parentSlot);
    EXPECT_EQ(world->Category(parentSlot).objectIndex, parent);

    // The hub is created before its partners, so its fixture's mask has to be brought up to date
    // as each of them gets a category.
    Instance* hub = Create(0, 0, 0);
    Instance* thirtieth = nullptr;
    for (int32_t n = 1; n <= 30; ++n)
    {
        thirtieth = Create(n, 50.0f * n, 0);
        ASSERT_NE(thirtieth->physicsObject, nullptr) << n;
    }
    // Slots: o_parent, o_0, o_1 .. o_30 take all 32.
    const std::string full =
        "Unable to assign a collision category for object o_31.\nConsider using parenting to "
        "reduce collision overheads where possible.";
    // o_31 would need a 33rd category, one more than the 32 bits of a filter word can hold.
    EXPECT_EQ(ErrorOf([&] { world->GetCategoryForObject(31); }), full);
    Instance* late = nullptr;
    {
        ErrorQuietScope quiet;
        // With errors quiet the creation runs to its end: the instance gets a body but no slot,
        // and a filter whose two words are 0.
        late = Create(31, 2000, 0);
    }
    Error_ClearMarked();
    ASSERT_NE(late->physicsObject, nullptr);
    EXPECT_EQ(late->physicsObject->categorySlot, -1);
    const PhysicsKitFilter& none = PhysicsKit_GetFilter(FixtureOf(late));
    EXPECT_EQ(none.categoryBits, 0u);
    EXPECT_EQ(none.maskBits, 0u);
    EXPECT_FALSE(PhysicsKit_ShouldCollide(none, PhysicsKit_GetFilter(FixtureOf(hub))));
    // The hub's mask learned every partner bound after it.
    const PhysicsKitFilter& hubFilter = PhysicsKit_GetFilter(FixtureOf(hub));
    EXPECT_TRUE(PhysicsKit_ShouldCollide(hubFilter, PhysicsKit_GetFilter(FixtureOf(thirtieth))));
}

TEST_F(PhysicsWorldTest, ARestingPairRaisesOneEventPerInstancePerFrameAndASensorOneInAll)
{
    datafile::ObjectEntry box =
        Body("o_box", {Hits(1, "box hits floor"), Hits(2, "box enters sensor")}, 0.5f);
    datafile::ObjectEntry floor = Body("o_floor", {Hits(0, "floor hits box")}, 0);
    datafile::ObjectEntry sensor = Body("o_sensor", {}, 0);
    // A sensor reports overlaps but does not hold the box up, so the box goes on down to the
    // floor.
    sensor.isSensor = 1;
    ASSERT_TRUE(StartPhysics({box, floor, sensor},
                             {framegame::Placed(0, framegame::kFirst, 0, 8),
                              framegame::Placed(1, framegame::kFirst + 1, 0, 32),
                              framegame::Placed(2, framegame::kFirst + 2, 0, 14)},
                             120)); // two sub-steps a frame
    // The box lands after about 24 frames and falls asleep (raising nothing more) after about 55.
    Frames(32);
    // After 32 frames the box is down and still awake, and the five frames checked below end at
    // 37, before it falls asleep.
    std::vector<std::string> log = TakeLog();
    const std::string boxId = std::to_string(framegame::kFirst);
    // At rest the box still covers the sensor, at about 16 against 14, yet the whole stay gives a
    // single event.
    EXPECT_EQ(Count(log, "box enters sensor " + boxId), 1);
    for (int frame = 0; frame < 5; ++frame)
    {
        Frames(1);
        log = TakeLog();
        // The pair touches in both sub-steps of the frame, but each side gets its event once a
        // frame, not once a step.
        EXPECT_EQ(Count(log, "box hits floor " + boxId), 1) << frame;
        EXPECT_EQ(Count(log, "floor hits box " + std::to_string(framegame::kFirst + 1)), 1) << frame;
        EXPECT_EQ(Count(log, "box enters sensor " + boxId), 0) << frame;
    }
}

// Contact entries pushed by hand: manifolds of 2 and 1 points, read from both instances' events.
TEST_F(PhysicsWorldTest, ContactPointsNumberAcrossManifoldsAndNormalsPointAway)
{
    std::vector<std::string> seen;
    // Runs inside a collision event, the time when the world has a current contact, and writes all
    // that a script could read into one string for comparison.
    auto record = [&seen](Instance* self, Instance*)
    {
        const PhysicsWorld* world = Run_Room->m_physicsWorld;
        std::string s = "points " + std::to_string(world->GetCollisionPointCount(self));
        // Three points are pushed below, so index 3 asks for one too many and must be refused,
        // which appears as "none".
        for (int32_t i = 0; i < 4; ++i)
        {
            float x = 0, y = 0, nx = 0, ny = 0;
            if (!world->GetCollisionPoint(self, i, &x, &y) || !world->GetCollisionNormal(self, i, &nx, &ny))
            {
                s += " | none";
                continue;
            }
            char text[96];
            // Coordinates are rounded because converting from metres leaves small float errors.
            // Normals are printed as they are, so a negated 0 appears as -0 in the expected text.
            std::snprintf(text, sizeof(text), " | %g,%g n %g,%g", std::round(x), std::round(y), nx, ny);
            s += text;
        }
        // The instance variables read the same: point 2 and the normal of point 0.
        RValue px, ny;
        Variable_BuiltIn_Get(self, Variable_BuiltIn_Find("phy_collision_x"), 2, &px);
        Variable_BuiltIn_Get(self, Variable_BuiltIn_Find("phy_col_normal_y"), 0, &ny);
        char text[64];
        std::snprintf(text, sizeof(text), " | x2 %g ny0 %g", std::round(px.val), ny.val);
        seen.push_back(s + text);
    };
    // Fills the built-in variable table that the lookups by name need, and frees it even when an
    // assertion ends the test early.
    struct VariablesScope
    {
        VariablesScope() { Variable_BuiltIn_Init(); }
        ~VariablesScope() { Variable_BuiltIn_Free(); }
    } variables;
    ASSERT_TRUE(
        StartPhysics({Body("o_a", {Hits(1, "a", record)}, 0), Body("o_b", {Hits(0, "b", record)}, 0)}));
    Instance* a = Create(0, 0, 0);
    Instance* b = Create(1, 500, 0);
    b2Manifold two, one;
    two.pointCount = 2;
    one.pointCount = 1;
    b2WorldManifold twoWorld, oneWorld;
    twoWorld.normal.Set(0, 1);
    // World manifold points are in metres: (1, 2) is read as (10, 20) px in the events.
    twoWorld.points[0].Set(1, 2);
    twoWorld.points[1].Set(3, 4);
    oneWorld.normal.Set(1, 0);
    oneWorld.points[0].Set(5, 6);
    World()->Contacts().PushManifold(FixtureOf(a), FixtureOf(b), two, twoWorld);
    // The swapped fixtures still fall into the first entry, and numbering goes on: the first
    // manifold holds points 0 and 1, this one point 2. Its normal is kept as given, (1, 0) for a,
    // and b reads each normal negated.
    World()->Contacts().PushManifold(FixtureOf(b), FixtureOf(a), one, oneWorld); // the same pair
    EXPECT_EQ(World()->Contacts().Count(), 1);
    World()->ProcessContacts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "points 3 | 10,20 n 0,1 | 30,40 n 0,1 | 50,60 n 1,0 | none | x2 50 ny0 1");
    EXPECT_EQ(seen[1], "points 3 | 10,20 n -0,-1 | 30,40 n -0,-1 | 50,60 n -1,-0 | none | x2 50 ny0 -1");
    // Outside the events there is no current contact.
    EXPECT_EQ(World()->GetCollisionPointCount(a), 0);

    // A ninth manifold of a pair is dropped with a warning.
    ConsoleCapture console;
    for (int32_t n = 0; n < 9; ++n)
        World()->Contacts().PushManifold(FixtureOf(a), FixtureOf(b), one, oneWorld);
    EXPECT_TRUE(console.Contains("WARNING: Too many manifolds in collision\n"));
    seen.clear();
    World()->ProcessContacts();
    ASSERT_EQ(seen.size(), 2u);
    // Eight manifolds of one point each are kept, so 8 points are reported. Searching back from
    // position 0 tests only the start of the string.
    EXPECT_EQ(seen[0].rfind("points 8 ", 0), 0u) << seen[0];
}

TEST_F(PhysicsWorldTest, AnEventThatDestroysTheOtherInstanceStopsItsEvent)
{
    // The first event of the entry destroys the partner whose own event would come next.
    auto destroyOther = [](Instance*, Instance* other) { Command_InstanceDestroy(other); };
    ASSERT_TRUE(StartPhysics({Body("o_a", {Hits(1, "a", destroyOther)}, 0), Body("o_b", {Hits(0, "b")}, 0)}));
    Instance* a = Create(0, 0, 0);
    Instance* b = Create(1, 500, 0);
    b2Manifold m;
    m.pointCount = 1;
    b2WorldManifold w;
    World()->Contacts().PushManifold(FixtureOf(a), FixtureOf(b), m, w);
    // Drops whatever was logged while the room started and the instances were created, so that the
    // comparison below sees just the events.
    framegame::Log().clear();
    World()->ProcessContacts();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a " + std::to_string(a->m_id)}));
}

// B's event turns B into an object without physics: its body and fixtures go while two entries
// still name its fixture; neither entry raises anything more.
TEST_F(PhysicsWorldTest, ABodyDestroyedInsideAnEventIsForgottenByThePendingContacts)
{
    // Index 3 is o_plain, the entry below that has no physics.
    auto change = [](Instance* self, Instance*) { self->ChangeObject(3); };
    ASSERT_TRUE(
        StartPhysics({Body("o_a", {Hits(1, "a")}, 0), Body("o_b", {Hits(0, "b"), Hits(2, "b", change)}, 0),
                      Body("o_c", {Hits(1, "c")}, 0), framegame::Object("o_plain", {})}));
    Instance* a = Create(0, 0, 0);
    Instance* b = Create(1, 500, 0);
    Instance* c = Create(2, 1000, 0);
    b2Manifold m;
    m.pointCount = 1;
    b2WorldManifold w;
    // Entries are handled from the last pushed to the first: the b and c pair comes up before this
    // one. Its change of object is why neither a nor b logs anything for this pair and c's event
    // is dropped as well.
    World()->Contacts().PushManifold(FixtureOf(a), FixtureOf(b), m, w);
    World()->Contacts().PushManifold(FixtureOf(b), FixtureOf(c), m, w);
    framegame::Log().clear();
    World()->ProcessContacts();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"b " + std::to_string(b->m_id)}));
    EXPECT_EQ(b->physicsObject, nullptr);
    EXPECT_EQ(World()->Contacts().Count(), 0);
}

TEST_F(PhysicsWorldTest, PauseStopsBodiesAndPathsStillMoveStaticAndKinematicBodies)
{
    ASSERT_TRUE(StartPhysics({Body("o_box", {}, 0.5f), Body("o_wall", {}, 0)}));
    Instance* box = Create(0, 0, 0);
    PhysicsWorld* world = World();
    world->paused = true;
    world->Update(60, false);
    // Compared exactly: a paused world must not move the box even by a rounding error.
    EXPECT_EQ(BodyOf(box)->GetPosition().y, 0);
    world->paused = false;
    world->Update(60, false);
    EXPECT_GT(BodyOf(box)->GetPosition().y, 0);

    const int32_t path = Path_Add();
    Path_Data(path)->SetClosed(false);
    Path_Data(path)->AddPoint(0, 0, 100);
    Path_Data(path)->AddPoint(100, 0, 100);
    Instance* wall = Create(1, 0, 200);
    // The path is followed from the wall's own place, so y stays 200 although the path's points
    // lie at y = 0.
    wall->StartPath(path, true, 0, 4, 1, 0);
    world->paused = true;
    // The world is still paused, yet the wall goes 4 px along the path in this frame and its body
    // goes with it, to 4 x 0.1 = 0.4 m.
    world->Update(60, true);
    EXPECT_NEAR(wall->x, 4, 1e-4f);
    EXPECT_NEAR(BodyOf(wall)->GetPosition().x, 4 * kScale, 1e-5f);
    EXPECT_NEAR(BodyOf(wall)->GetPosition().y, 200 * kScale, 1e-5f);
}

TEST_F(PhysicsWorldTest, InAPhysicsRoomInstancesWithoutABodyOnlyMoveByScript)
{
    ASSERT_TRUE(StartPhysics({framegame::Object("o_plain", {})}));
    Instance* plain = Create(0, 10, 10);
    plain->SetHSpeed(5);
    plain->gravity = 1;
    plain->friction = 0.5f;
    Frames(3);
    EXPECT_EQ(plain->x, 10);
    EXPECT_EQ(plain->y, 10);
    // Unchanged speed shows that friction was not applied either: the whole built-in motion is
    // skipped, not just the change of position.
    EXPECT_EQ(plain->hspeed, 5);
}

TEST_F(PhysicsWorldTest, TheRunningRoomCopiesTheWorldOfItsEntry)
{
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{framegame::Object("o_plain", {})};
    // 50.9 gives an update speed of 50: the fraction is dropped, not rounded up.
    m_game.header->gameSpeed = 50.9f;
    datafile::RoomEntry room = RoomOf("r_physics", {});
    room.physicsWorld = 1;
    room.gravityX = 2.7f; // whole numbers, toward zero
    // Cutting toward zero makes this -9; rounding down would make it -10.
    room.gravityY = -9.9f;
    room.pixelsToMetres = 0.25f;
    Rooms({room});
    ASSERT_TRUE(Start());
    const PhysicsWorld* asset = Room_Data(0)->m_physicsWorld;
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(World(), nullptr);
    // The running room has a world of its own, so what play changes in it does not reach the asset
    // that the room is entered from.
    EXPECT_NE(World(), asset);
    for (const PhysicsWorld* w : {asset, static_cast<const PhysicsWorld*>(World())})
    {
        EXPECT_EQ(w->updateSpeed, 50);
        EXPECT_EQ(w->scale, 0.25f);
        EXPECT_EQ(w->GetGravityX(), 2);
        EXPECT_EQ(w->GetGravityY(), -9);
        EXPECT_EQ(w->iterations, 10);
    }
}

TEST_F(PhysicsWorldTest, CreatingTheWorldAgainKeepsBodiesGravityAndIterations)
{
    ASSERT_TRUE(StartPhysics({Body("o_box", {}, 0.5f)}));
    PhysicsWorld* world = World();
    Instance* box = Create(0, 0, 0);
    world->SetGravity(3, 4);
    world->iterations = 7;
    // Set before the world is created again, since the update speed is taken from the current
    // frame rate; the scale comes from the argument.
    g_FrameRate.Init(30);
    PhysicsWorld_CreateForRoom(Run_Room, 0.5f);
    // The existing world is adjusted in place, so pointers to it and the bodies inside it stay
    // valid.
    EXPECT_EQ(World(), world);
    EXPECT_NE(box->physicsObject, nullptr);
    EXPECT_EQ(world->Kit().World().GetBodyCount(), 1);
    EXPECT_EQ(world->GetGravityX(), 3);
    EXPECT_EQ(world->GetGravityY(), 4);
    EXPECT_EQ(world->iterations, 7);
    EXPECT_EQ(world->scale, 0.5f);
    EXPECT_EQ(world->updateSpeed, 30);

    // A room with no world yet gets a new one, with the default gravity of 10 downwards and not
    // the values set on the running room's world.
    CRoom bare;
    PhysicsWorld_CreateForRoom(&bare, 0.25f);
    ASSERT_NE(bare.m_physicsWorld, nullptr);
    EXPECT_EQ(bare.m_physicsWorld->updateSpeed, 30);
    EXPECT_EQ(bare.m_physicsWorld->GetGravityY(), 10);
}
} // namespace
