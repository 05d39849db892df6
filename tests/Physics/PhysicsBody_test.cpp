// Fixture records and bodies: body types, the phy_ variables, polygon and chain points, shape
// errors and the checks that keep bad shapes away from the kit.
#include "PhysicsScene.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
using physicsscene::Body;

// Runs fixture records through a physics world over three objects and checks the bodies that come
// out. A test shapes a PhysicsFixture, binds it to an instance with BindFixture and then reads the
// body through i->physicsObject, or creates an instance whose object already carries a shape.
// Fixture sizes and body positions are in world units of 10 px, while instance positions, bind
// offsets, ray ends and the phy_ variables are in pixels.
class PhysicsBodyTest : public physicsscene::PhysicsScene
{
  protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        Variable_BuiltIn_Init();
        // o_circle: centre (8, 8), radius 8 px.
        datafile::ObjectEntry circle = Body("o_circle", {}, 0);
        circle.collisionShape = 0;
        circle.vertices = {{8, 8}, {8, 0}};
        // The order here fixes the object indices that Create takes: 0 is o_plain, which gets no
        // body until a test binds one, 1 is o_box and 2 is o_circle.
        ASSERT_TRUE(StartPhysics({framegame::Object("o_plain", {}), Body("o_box", {}, 0.5f), circle}));
    }
    void TearDown() override
    {
        Variable_BuiltIn_Free();
        PhysicsScene::TearDown();
    }
    Instance* Plain(float x = 0, float y = 0) { return Create(0, x, y); }
    // The half size is in world units, so the default of 1 gives a box reaching 10 px to each side
    // of its centre.
    static PhysicsFixture* Box(float density, float half = 1)
    {
        PhysicsFixture* f = PhysicsFixture::Create();
        f->SetBoxShape(half, half);
        f->SetDensity(density);
        return f;
    }
    static bool SetVar(Instance* self, const char* name, double value)
    {
        RValue v = RValue::MakeReal(value);
        return Variable_BuiltIn_Set(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &v);
    }
    // A failed read is reported with the variable's name and the test goes on, with out left as it
    // was constructed.
    static RValue GetVar(Instance* self, const char* name)
    {
        RValue out;
        EXPECT_TRUE(Variable_BuiltIn_Get(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, &out)) << name;
        return out;
    }
};

TEST_F(PhysicsBodyTest, BodyTypeComesFromTheFirstFixtureAndVelocityMakesStaticKinematic)
{
    Instance* i = Plain(100, 50);
    // Density 0 on the first fixture gives a static body, type 0. The later fixture of density 1
    // gets the next id but does not turn the body dynamic.
    EXPECT_EQ(World()->BindFixture(Box(0), i, false, 0, 0), 0);
    EXPECT_EQ(i->physicsObject->GetType(), 0);
    EXPECT_EQ(World()->BindFixture(Box(1), i, false, 0, 0), 1);
    EXPECT_EQ(i->physicsObject->GetType(), 0); // the body already had a fixture

    PhysicsFixture* kinematic = Box(0);
    kinematic->SetKinematic();
    Instance* k = Plain();
    World()->BindFixture(kinematic, k, false, 0, 0);
    EXPECT_EQ(k->physicsObject->GetType(), 1);

    // Writing a zero velocity leaves the static body as it is; only a non-zero one makes it
    // kinematic, type 1, and wakes it.
    EXPECT_TRUE(SetVar(i, "phy_linear_velocity_x", 0));
    EXPECT_EQ(i->physicsObject->GetType(), 0);
    EXPECT_TRUE(SetVar(i, "phy_linear_velocity_x", 20));
    EXPECT_EQ(i->physicsObject->GetType(), 1);
    EXPECT_TRUE(i->physicsObject->IsAwake());
    // 20 px per second is stored as 2 units per second, and reading the variable scales it back to
    // 20.
    EXPECT_FLOAT_EQ(i->physicsObject->GetLinearVelocityX(), 2);
    EXPECT_NEAR(GetVar(i, "phy_linear_velocity_x").val, 20, 1e-4);
    EXPECT_NEAR(GetVar(i, "phy_position_x").val, 100, 1e-4);
    // This speed is in pixels per step: 20 px per second over 60 steps a second is about 0.333.
    EXPECT_NEAR(GetVar(i, "phy_speed_x").val, 20.0 / 60, 1e-5);
    EXPECT_EQ(GetVar(i, "phy_kinematic").val, 1);
    EXPECT_TRUE(SetVar(i, "phy_rotation", 45));
    EXPECT_NEAR(GetVar(i, "phy_rotation").val, 45, 1e-4);
    // An instance without a body reads as undefined instead of raising an error.
    EXPECT_EQ(GetVar(Plain(), "phy_mass").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(PhysicsBodyTest, PolygonPointsStayConvexClockwiseAndAtMostEight)
{
    PhysicsFixture* f = PhysicsFixture::Create();
    f->SetPolygonShape();
    // With y growing downwards, right and then down is a clockwise turn, so all three points are
    // accepted.
    for (auto [x, y] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}})
        EXPECT_TRUE(f->AddPoint(x, y));

    PhysicsFixture* wrong = PhysicsFixture::Create();
    wrong->SetPolygonShape();
    EXPECT_TRUE(wrong->AddPoint(0, 0));
    EXPECT_TRUE(wrong->AddPoint(0, 10));
    // Two points have no turn to check, so the order is judged from the third on. Here the path
    // goes down and then right, which is anti-clockwise.
    EXPECT_EQ(ErrorOf([&] { wrong->AddPoint(10, 10); }), "ERROR: The polygon shape for fixture " +
                                                             std::to_string(wrong->id) +
                                                             " is concave or ordered anti-clockwise");
    EXPECT_EQ(wrong->points.size(), 2u); // the refused point is not kept

    // Eight points of a clockwise octagon, then a ninth is refused.
    PhysicsFixture* octagon = PhysicsFixture::Create();
    octagon->SetPolygonShape();
    for (int32_t n = 0; n < 8; ++n)
    {
        // With y growing downwards, a rising angle walks the circle clockwise, which is the order
        // AddPoint accepts.
        const float a = 3.1415927f * 2 * static_cast<float>(n) / 8;
        EXPECT_TRUE(octagon->AddPoint(std::cos(a), std::sin(a))) << n;
    }
    EXPECT_FALSE(octagon->AddPoint(0.5f, 0.5f));
    EXPECT_EQ(octagon->points.size(), 8u);

    PhysicsFixture* chain = PhysicsFixture::Create();
    chain->SetChainShape(false);
    // The limit of eight belongs to polygons; a chain takes the ninth point and grows its storage
    // ahead of the count, to 12.
    for (int32_t n = 0; n < 9; ++n)
        EXPECT_TRUE(chain->AddPoint(static_cast<float>(n), 0));
    EXPECT_EQ(chain->points.size(), 9u);
    EXPECT_EQ(chain->pointCapacity, 12);

    PhysicsFixture* edge = PhysicsFixture::Create();
    edge->SetEdgeShape(0, 0, 1, 1);
    EXPECT_FALSE(edge->AddPoint(2, 2));
    // Choosing a shape anew starts it with no points, whatever the record held before.
    edge->SetPolygonShape();
    EXPECT_TRUE(edge->points.empty());

    PhysicsFixture* none = PhysicsFixture::Create();
    EXPECT_EQ(ErrorOf([&] { none->AddPoint(1, 1); }),
              "physics_fixture_add_point called without shape having been set");
}

TEST_F(PhysicsBodyTest, ShapesTheKitWouldRefuseAreScriptErrorsAndMakeNoBody)
{
    Instance* i = Plain();
    PhysicsFixture* none = PhysicsFixture::Create();
    EXPECT_EQ(ErrorOf([&] { World()->BindFixture(none, i, false, 0, 0); }),
              "No fixture shape data present for o_plain\n");
    {
        // The same bind runs twice, once for the error text and once quietly for its return value
        // of -1. The braces end the quiet scope before the next ErrorOf call.
        ErrorQuietScope quiet;
        EXPECT_EQ(World()->BindFixture(none, i, false, 0, 0), -1);
    }
    Error_ClearMarked();

    PhysicsFixture* two = PhysicsFixture::Create();
    two->SetPolygonShape();
    two->AddPoint(0, 0);
    two->AddPoint(1, 0);
    EXPECT_EQ(ErrorOf([&] { World()->BindFixture(two, i, false, 0, 0); }),
              "Too few vertices in polygon shape fixture for o_plain");

    struct Case
    {
        const char* what;
        std::function<void(PhysicsFixture*)> shape;
    };
    // Each entry shapes a fresh record, and the bind has to turn it down before any body is made.
    const Case cases[] = {
        {"collinear polygon",
         [](PhysicsFixture* f)
         {
             f->SetPolygonShape();
             f->AddPoint(0, 0);
             f->AddPoint(1, 0);
             f->AddPoint(2, 0);
         }},
        {"polygon points too close",
         [](PhysicsFixture* f)
         {
             f->SetPolygonShape();
             f->AddPoint(0, 0);
             f->AddPoint(0.001f, 0);
             f->AddPoint(0.001f, 0.001f);
         }},
        {"chain links too short",
         [](PhysicsFixture* f)
         {
             f->SetChainShape(false);
             f->AddPoint(0, 0);
             f->AddPoint(0, 0);
         }},
        {"loop of two points",
         [](PhysicsFixture* f)
         {
             f->SetChainShape(true);
             f->AddPoint(0, 0);
             f->AddPoint(1, 0);
         }},
        {"circle of radius 0", [](PhysicsFixture* f) { f->SetCircleShape(0); }},
        {"box of NaN size", [](PhysicsFixture* f) { f->SetBoxShape(std::nanf(""), 1); }},
        {"edge of one point", [](PhysicsFixture* f) { f->SetEdgeShape(1, 1, 1, 1); }},
    };
    for (const Case& c : cases)
    {
        PhysicsFixture* f = PhysicsFixture::Create();
        c.shape(f);
        EXPECT_NE(ErrorOf([&] { World()->BindFixture(f, i, false, 0, 0); }), "") << c.what;
        // Opened after ErrorOf and closed at the end of each pass, so the next case's error text
        // is still caught.
        ErrorQuietScope quiet;
        EXPECT_EQ(World()->BindFixture(f, i, false, 0, 0), -1) << c.what;
        // All cases share one instance, so a body left behind by any of them would show here.
        EXPECT_EQ(i->physicsObject, nullptr) << c.what;
    }
    Error_ClearMarked();
    // A position the kit cannot take makes no body either.
    i->x = std::nanf("");
    // The box is an ordinary one that binds elsewhere, so the refusal comes from the instance's x
    // alone.
    ErrorQuietScope quiet;
    EXPECT_EQ(World()->BindFixture(Box(1), i, false, 0, 0), -1);
    EXPECT_EQ(i->physicsObject, nullptr);
}

TEST_F(PhysicsBodyTest, FixturesAreRemovedByIdAndRayCastsFindTheNearestHit)
{
    Instance* i = Plain(100, 100);
    const int32_t first = World()->BindFixture(Box(1), i, false, 0, 0);
    // The offset of 50 px puts this box's centre at x = 150 and its left side at 140, behind the
    // first box as seen by the ray.
    const int32_t second = World()->BindFixture(Box(1), i, false, 50, 0);
    EXPECT_EQ(i->physicsObject->FixtureCount(), 2);
    EXPECT_GT(i->physicsObject->GetMass(), 0);
    // A ray from the left hits the first box's left side at x = 90 px.
    const PhysicsRayHit hit = i->physicsObject->RayCast(0, 100, 200, 100, 1);
    EXPECT_TRUE(hit.hit);
    // The fraction is the share of the ray's length up to the hit: 90 of 200 px is 0.45. The
    // normal points back towards the ray's start.
    EXPECT_NEAR(hit.fraction, 90.0f / 200, 1e-3f);
    EXPECT_NEAR(hit.normalX, -1, 1e-5f);
    EXPECT_TRUE(i->physicsObject->RemoveFixture(first));
    EXPECT_FALSE(i->physicsObject->RemoveFixture(first));
    EXPECT_EQ(i->physicsObject->FixtureCount(), 1);
    // With the first box gone the ray reaches the second one, at 140 of 200 px, or 0.7.
    EXPECT_NEAR(i->physicsObject->RayCast(0, 100, 200, 100, 1).fraction, 140.0f / 200, 1e-3f);
    EXPECT_EQ(i->physicsObject->GetDensity(second), 1);
    // An id that is no longer on the body reads as density 0.
    EXPECT_EQ(i->physicsObject->GetDensity(first), 0);
    // The next bind onto the body gets a new id, never an old one.
    EXPECT_EQ(World()->BindFixture(Box(1), i, false, 0, 0), 2);

    Instance* other = Plain(100, 100);
    World()->BindFixture(Box(0), other, false, 0, 0);
    // The test position is in world units: (10, 10) is pixel (100, 100), right on the other box.
    // At (30, 10) the boxes of i are centred at x = 300 and 350 px, clear of the other's 90 to
    // 110.
    EXPECT_TRUE(World()->TestOverlap(i, other, 10, 10, 0));
    EXPECT_FALSE(World()->TestOverlap(i, other, 30, 10, 0));
}

TEST_F(PhysicsBodyTest, BodiesGoWithTheirInstancesAndWithTheWorld)
{
    Instance* i = Create(1, 0, 0);
    ASSERT_NE(i->physicsObject, nullptr);
    EXPECT_EQ(World()->Kit().World().GetBodyCount(), 1);
    // The object's density of 0.5 makes the body dynamic, type 2, as soon as the instance is
    // created.
    EXPECT_EQ(i->physicsObject->GetType(), 2);
    Command_InstanceDestroy(i);
    World()->Update(60, false); // the step removes the dead instance's body
    EXPECT_EQ(World()->Kit().World().GetBodyCount(), 0);

    Instance* kept = Create(1, 0, 0);
    delete Run_Room->m_physicsWorld;
    // Deleting the world clears the instance's body pointer but not the room's pointer to the
    // world, so that is reset here before anything can follow it.
    Run_Room->m_physicsWorld = nullptr;
    EXPECT_EQ(kept->physicsObject, nullptr);
}
TEST_F(PhysicsBodyTest, ObjectShapesBecomeBodiesAtTheirInstances)
{
    // The circle's body sits at its centre; the instance stays at its own position.
    Instance* circle = Create(2, 100, 100);
    ASSERT_NE(circle->physicsObject, nullptr);
    // The instance at 100 px plus the centre's offset of 8 px is 108 px, or 10.8 units. The step
    // must take that offset off again, or the instance would drift to 108.
    EXPECT_NEAR(BodyOf(circle)->GetPosition().x, 10.8f, 1e-5f);
    EXPECT_NEAR(BodyOf(circle)->GetPosition().y, 10.8f, 1e-5f);
    EXPECT_NEAR(FixtureOf(circle)->GetShape()->m_radius, 0.8f, 1e-6f);
    World()->Update(60, false);
    EXPECT_NEAR(circle->x, 100, 1e-4f);
    EXPECT_NEAR(circle->y, 100, 1e-4f);
    EXPECT_EQ(PhysicsFixture::Count(), 0); // the set-up's record is gone

    // Only the y scale changes, so the circle would become an ellipse. The rebuild raises an error
    // and leaves the instance without its former body.
    circle->SetImageYScale(2);
    EXPECT_EQ(
        ErrorOf([&] { circle->RebuildPhysicsBody(Run_Room); }),
        "Image scale for physics object using circle collision should not vary across axes: o_circle\n");
    EXPECT_EQ(circle->physicsObject, nullptr);

    // A mirrored box keeps its points clockwise: its body is made all the same.
    Instance* mirrored = Create(1, 50, 50);
    // A negative x scale flips the order of the points, which would read as anti-clockwise unless
    // the rebuild turned it round.
    mirrored->SetImageXScale(-1);
    mirrored->RebuildPhysicsBody(Run_Room);
    ASSERT_NE(mirrored->physicsObject, nullptr);
    EXPECT_EQ(mirrored->physicsObject->GetType(), 2);
}
} // namespace
