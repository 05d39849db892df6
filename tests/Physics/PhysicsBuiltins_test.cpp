// The physics built-ins: their table, and the rows whose rules go beyond the operations they call
// (targets, the ray query's results, instance arguments of joints, results, the world's absence).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "BuiltinCall.h"
#include "Debug/Debug_Export.h"
#include "Function/Function_Physics.h"
#include "PhysicsScene.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
using physicsscene::Body;

// These numbers are positions in the object list that SetUp hands to StartPhysics: 0 is o_plain, 1
// is o_box. The third entry, o_none, is written as a bare 2 in the tests.
constexpr int32_t kPlain = 0, kBox = 1;

// The Part's list: every built-in of the family in its table order, with its registered count.
const std::vector<std::pair<std::string, int32_t>> kExpectedRows = {
    {"physics_world_create", 1},
    {"physics_world_gravity", 2},
    {"physics_world_update_speed", 1},
    {"physics_world_update_iterations", 1},
    {"physics_world_draw_debug", 1},
    {"physics_pause_enable", 1},
    {"physics_fixture_create", 0},
    {"physics_fixture_set_kinematic", 1},
    {"physics_fixture_set_awake", 2},
    {"physics_fixture_set_density", 2},
    {"physics_fixture_set_restitution", 2},
    {"physics_fixture_set_friction", 2},
    {"physics_fixture_set_collision_group", 2},
    {"physics_fixture_set_sensor", 2},
    {"physics_fixture_set_linear_damping", 2},
    {"physics_fixture_set_angular_damping", 2},
    {"physics_fixture_set_circle_shape", 2},
    {"physics_fixture_set_box_shape", 3},
    {"physics_fixture_set_edge_shape", 5},
    {"physics_fixture_set_polygon_shape", 1},
    {"physics_fixture_set_chain_shape", 2},
    {"physics_fixture_add_point", 3},
    {"physics_fixture_bind", 2},
    {"physics_fixture_bind_ext", 4},
    {"physics_fixture_delete", 1},
    {"physics_apply_force", 4},
    {"physics_apply_impulse", 4},
    {"physics_apply_angular_impulse", 1},
    {"physics_apply_local_force", 4},
    {"physics_apply_local_impulse", 4},
    {"physics_apply_torque", 1},
    {"physics_mass_properties", 4},
    {"physics_draw_debug", 0},
    {"physics_test_overlap", 4},
    {"physics_remove_fixture", 2},
    {"physics_get_friction", 1},
    {"physics_get_density", 1},
    {"physics_get_restitution", 1},
    {"physics_set_friction", 2},
    {"physics_set_density", 2},
    {"physics_set_restitution", 2},
    {"physics_joint_distance_create", 7},
    {"physics_joint_rope_create", 8},
    {"physics_joint_revolute_create", 11},
    {"physics_joint_prismatic_create", 13},
    {"physics_joint_pulley_create", 12},
    {"physics_joint_wheel_create", 12},
    {"physics_joint_gear_create", 5},
    {"physics_joint_weld_create", 8},
    {"physics_joint_friction_create", 7},
    {"physics_joint_enable_motor", 2},
    {"physics_joint_get_value", 2},
    {"physics_joint_set_value", 3},
    {"physics_joint_delete", 1},
    {"physics_particle_create", 8},
    {"physics_particle_delete", 1},
    {"physics_particle_delete_region_circle", 3},
    {"physics_particle_delete_region_box", 4},
    {"physics_particle_delete_region_poly", 1},
    {"physics_particle_set_flags", 2},
    {"physics_particle_set_category_flags", 2},
    {"physics_particle_draw", 4},
    {"physics_particle_draw_ext", 9},
    {"physics_particle_count", 0},
    {"physics_particle_get_data", 2},
    {"physics_particle_get_data_particle", 3},
    {"physics_particle_group_begin", 12},
    {"physics_particle_group_circle", 1},
    {"physics_particle_group_box", 2},
    {"physics_particle_group_polygon", 0},
    {"physics_particle_group_add_point", 2},
    {"physics_particle_group_end", 0},
    {"physics_particle_group_join", 2},
    {"physics_particle_group_delete", 1},
    {"physics_particle_group_count", 1},
    {"physics_particle_group_get_data", 3},
    {"physics_particle_group_get_mass", 1},
    {"physics_particle_group_get_inertia", 1},
    {"physics_particle_group_get_centre_x", 1},
    {"physics_particle_group_get_centre_y", 1},
    {"physics_particle_group_get_vel_x", 1},
    {"physics_particle_group_get_vel_y", 1},
    {"physics_particle_group_get_ang_vel", 1},
    {"physics_particle_group_get_x", 1},
    {"physics_particle_group_get_y", 1},
    {"physics_particle_group_get_angle", 1},
    {"physics_particle_set_group_flags", 2},
    {"physics_particle_get_group_flags", 1},
    {"physics_particle_get_max_count", 0},
    {"physics_particle_get_radius", 0},
    {"physics_particle_get_density", 0},
    {"physics_particle_get_damping", 0},
    {"physics_particle_get_gravity_scale", 0},
    {"physics_particle_set_max_count", 1},
    {"physics_particle_set_radius", 1},
    {"physics_particle_set_density", 1},
    {"physics_particle_set_damping", 1},
    {"physics_particle_set_gravity_scale", 1},
    {"physics_raycast", 5},
};

// The position in the function table is part of what is checked, not just the presence of each
// name, so a row that is added, dropped or moved has to change in kExpectedRows as well.
TEST(PhysicsBuiltinTable, TheNinetyNineRowsInOrderWithTheirArgumentCounts)
{
    // The table is emptied first so that InitPhysicsFunctions supplies its only rows. Index n of
    // the table then lines up with index n of kExpectedRows.
    Code_Function_Free();
    InitPhysicsFunctions();
    // Both sizes are asserted before the loop, which indexes kExpectedRows from 0 to 98 without a
    // bounds check of its own.
    ASSERT_EQ(kExpectedRows.size(), 99u);
    ASSERT_EQ(Code_Function_Count(), 99);
    for (int32_t n = 0; n < 99; ++n)
    {
        const char* name = nullptr;
        // No expected count is -1, so an entry whose count was not filled in fails the comparison
        // below.
        int32_t argc = -1;
        Code_Function_GetEntry(n, &name, nullptr, &argc);
        EXPECT_EQ(name, kExpectedRows[static_cast<size_t>(n)].first) << n;
        EXPECT_EQ(argc, kExpectedRows[static_cast<size_t>(n)].second) << name;
    }
    Code_Function_Free();
}

// Runs the tests in a started room with a physics world of 0.1 metres per pixel, so 10 pixels are
// one world unit. The helpers go through the built-ins by name, which is why the function table
// has to be filled before a test body runs.
class PhysicsBuiltinTest : public physicsscene::PhysicsScene
{
  protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        // The list order fixes the object indices used by Create and by the target arguments. A
        // failure here is fatal, and the test body is then skipped while TearDown still runs.
        ASSERT_TRUE(StartPhysics(
            {framegame::Object("o_plain", {}), Body("o_box", {}, 0), framegame::Object("o_none", {})}));
        // The table is rebuilt after the scene has started, so it holds just the physics rows
        // whatever was in it before.
        Code_Function_Free();
        InitPhysicsFunctions();
    }
    void TearDown() override
    {
        Code_Function_Free();
        PhysicsScene::TearDown();
        // Joint records are reached through static functions of PhysicsJoint and not through the
        // scene. Without this call a joint made in one test could still be found by its id in the
        // next.
        PhysicsJoint::FreeAll();
    }
    // A fixture record of a box with the half size (pixels) made through the built-ins.
    static RValue BoxFixture(double half)
    {
        // The result is the id of the record. One record can be bound to several instances, and
        // the tests below reuse it that way.
        RValue f = Call("physics_fixture_create");
        Call("physics_fixture_set_box_shape", {f, R(half), R(half)});
        return f;
    }
    static RValue Id(const Instance* i) { return R(i->m_id); }
    static double Member(const RValue& s, const char* name)
    {
        // A member that is absent yields -12345, far from each expected value, so the check fails
        // with a readable number instead of following a null pointer. The value is read as a real,
        // which does not suit the "instance" member.
        RValue* v = s.pObj->FindMember(name);
        return v != nullptr ? v->val : -12345;
    }
};

// The boxes have a half size of 10, so their left faces lie at 35 - 10 = 25 and 75 - 10 = 65. On a
// ray from x 0 to x 100 these are the fractions 0.25 and 0.65 expected below.
TEST_F(PhysicsBuiltinTest, TheRayCastNeedsFiveArgumentsAndReportsTheClosestHitInPixels)
{
    Instance* near = Create(kPlain, 35, 0);
    Instance* far = Create(kPlain, 75, 0);
    const RValue box = BoxFixture(10);
    Call("physics_fixture_bind", {box, Id(near)});
    Call("physics_fixture_bind", {box, Id(far)});

    // With four arguments the built-in raises its own text; the target is the fifth one.
    EXPECT_EQ(ErrorOfCall("physics_raycast", {R(0), R(0), R(100), R(0)}),
              "physics_raycast() :: must have at least 5 parameters");
    // Both boxes lie on the ray, but without a sixth argument just the closest hit is kept, still
    // wrapped in an array of length 1.
    const RValue hit = Call("physics_raycast", {R(0), R(0), R(100), R(0), R(kPlain)});
    ASSERT_EQ(hit.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(hit.pArray->GetLength(), 1);
    const RValue& first = *hit.pArray->GetElement(0);
    EXPECT_NEAR(Member(first, "fraction"), 0.25, 1e-5);
    EXPECT_NEAR(Member(first, "hitpointX"), 25, 1e-3);
    EXPECT_NEAR(Member(first, "hitpointY"), 0, 1e-5);
    // The normal points out of the face that was hit, back towards the start of the ray, so a ray
    // running to the right meets a normal of -1 in x.
    EXPECT_NEAR(Member(first, "normalX"), -1, 1e-5);
    // The member is a reference to the instance with its id in the low 32 bits. The upper half is
    // masked off before the comparison.
    EXPECT_EQ(static_cast<int32_t>(first.pObj->FindMember("instance")->v64 & 0xFFFFFFFF), near->m_id);

    // A sixth argument of 1 asks for all hits. The farther instance is listed first on purpose:
    // element 0 then has the fraction 0.65, which shows that the results follow the target list
    // and are not sorted by distance.
    const RValue all = Call("physics_raycast", {R(0), R(0), R(100), R(0), Arr({Id(far), Id(near)}), R(1)});
    ASSERT_EQ(all.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(all.pArray->GetLength(), 2) << "every hit, in target order";
    EXPECT_NEAR(Member(*all.pArray->GetElement(0), "fraction"), 0.65, 1e-5);
    // The boxes reach only 10 pixels from y 0, so a ray at y 50 misses both. The answer is
    // undefined and not an empty array, so a caller has to test the kind before it takes a length.
    EXPECT_EQ(Call("physics_raycast", {R(0), R(50), R(100), R(50), R(kPlain)}).Kind(),
              static_cast<uint32_t>(VALUE_UNDEFINED));
    // An empty target list leaves nothing to test and gives the same undefined as a miss.
    EXPECT_EQ(Call("physics_raycast", {R(0), R(0), R(100), R(0), Arr({})}).Kind(),
              static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(PhysicsBuiltinTest, TargetsAndInstanceArgumentsResolveAsTheRowsSay)
{
    // The spacing of 100 pixels keeps the boxes of half size 4 apart, so an overlap found below
    // comes from the placement passed to the call alone.
    Instance* a = Create(kPlain, 0, 0);
    Instance* b = Create(kPlain, 100, 0);
    Instance* c = Create(kPlain, 200, 0);
    const RValue box = BoxFixture(4);
    // Earlier fixtures give each a different next bound id: 0, 1 and 2.
    Call("physics_fixture_bind", {box, Id(b)});
    // The second bind to this instance is what moves its next id on to 2; a has no fixture yet and
    // b has one.
    Call("physics_fixture_bind", {box, Id(c)});
    Call("physics_fixture_bind", {box, Id(c)});
    // An object index binds the fixture to each of its instances in turn, giving the ids 0, 1 and
    // 2, and the call returns the last of them.
    EXPECT_EQ(Call("physics_fixture_bind", {box, R(kPlain)}).val, 2) << "the third instance's bound id";
    // The instance a had no fixture before, so the bind through the object index must have given
    // it its body.
    for (const Instance* i : {a, b, c})
        EXPECT_NE(i->physicsObject, nullptr);
    // This has to run before an instance of object 2 is created further down, as does the "Unable
    // to find instance" check.
    EXPECT_EQ(Call("physics_fixture_bind", {box, R(2)}).val, -1) << "an object without instances";

    // -1: the caller against itself, placed where it is (overlap) or far away (none).
    EXPECT_EQ(Call("physics_test_overlap", {R(0), R(0), R(0), R(-1)}, a).val, 1);
    EXPECT_EQ(Call("physics_test_overlap", {R(500), R(500), R(0), R(-1)}, a).val, 0);
    // Placed at (100, 0), the caller's box lies on b. Its own body at x 0 reaches only to 4 and
    // cannot be what is met.
    EXPECT_EQ(Call("physics_test_overlap", {R(100), R(0), R(0), R(kPlain)}, a).val, 1);
    // No caller with a body is passed here, so -1 has nothing to test and the call raises an error
    // instead of answering 0.
    EXPECT_EQ(ErrorOfCall("physics_test_overlap", {R(0), R(0), R(0), R(-1)}),
              "The instance does not have an associated physics representation");

    // A revolute joint from the caller (-1) to the first instance of an object.
    Instance* boxed = Create(kBox, 300, 0);
    // The anchor (300, 0) is the centre of the box instance. The result is an id, which
    // PhysicsJoint::Find turns back into the record.
    const RValue joint = Call("physics_joint_revolute_create",
                              {R(-1), R(kBox), R(300), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)}, a);
    const PhysicsJoint* record = PhysicsJoint::Find(static_cast<int32_t>(joint.val));
    ASSERT_NE(record, nullptr);
    // The order of the instance arguments decides which body is A and which is B: the caller comes
    // first, then the instance found through the object.
    EXPECT_EQ(record->joint->GetBodyA(), a->physicsObject->body);
    EXPECT_EQ(record->joint->GetBodyB(), boxed->physicsObject->body);
    EXPECT_EQ(ErrorOf(
                  [&] {
                      Call("physics_joint_distance_create", {R(-1), R(2), R(0), R(0), R(0), R(0), R(0)}, a);
                  }),
              "Unable to find instance: 2");
    // Object 2 has an instance from here on, but no fixture was bound to it. The instance is found
    // and the call then fails for want of a body, with a different text from the one above.
    Instance* bodiless = Create(2, 0, 0);
    EXPECT_EQ(ErrorOf(
                  [&] {
                      Call("physics_joint_weld_create",
                           {R(-1), Id(bodiless), R(0), R(0), R(0), R(0), R(0), R(0)}, a);
                  }),
              "physics_joint_weld_create: An instance does not have an associated physics representation");
    // Naming the caller twice gives the same body on both sides. The text is the condition of
    // Box2D's own assertion, raised as an engine error, and the space at its end is part of the
    // comparison.
    EXPECT_EQ(
        ErrorOf(
            [&] {
                Call("physics_joint_weld_create", {R(-1), R(-1), R(0), R(0), R(0), R(0), R(0), R(0)}, a);
            }),
        "def->bodyA != def->bodyB ")
        << "one instance twice";
}

TEST_F(PhysicsBuiltinTest, ResultsDataAndAFrozenWorld)
{
    // get_data answers -1 also when it wrote.
    const int32_t buffer = Buffer_Create(64, 1, 1);
    // The arguments run flags, x, y, velocity x and y, colour, alpha, category, so this particle
    // rests at (10, 20) pixels.
    Call("physics_particle_create", {R(0), R(10), R(20), R(0), R(0), R(0xFF), R(1), R(0)});
    // The result cannot tell success from failure, so the buffer is inspected for what was
    // written.
    EXPECT_EQ(Call("physics_particle_get_data", {R(buffer), R(2)}).val, -1);
    IBuffer* data = Buffer_Data(buffer);
    // One particle with the selector 2 takes 8 bytes, and the value at offset 0 is its x in
    // pixels.
    EXPECT_EQ(data->m_usedSize, 8);
    RValue x;
    data->Peek(0, 8, &x);
    EXPECT_NEAR(x.val, 10, 1e-4);
    EXPECT_EQ(ErrorOfCall("physics_particle_get_data", {R(buffer + 7), R(2)}), "Illegal Buffer Index");
    EXPECT_EQ(Call("physics_particle_group_get_mass", {R(3)}).val, 0) << "an empty slot reads 0";

    // Update speed 0: no step, but instances still follow their bodies.
    Instance* box = Create(kBox, 50, 0);
    Call("physics_world_update_speed", {R(0)});
    // The position is given in world units. At 0.1 metres per pixel, (7, 8) becomes the pixel
    // position (70, 80) that the instance must show after the frames.
    box->physicsObject->SetPosition(7, 8);
    Frames(10);
    EXPECT_NEAR(box->x, 70, 1e-3);
    EXPECT_NEAR(box->y, 80, 1e-3);
    Call("physics_world_update_speed", {R(60)});

    // Without a world: the common text, a row's own text, and -1 set before the error.
    const RValue fixture = BoxFixture(1);
    // The pointer is cleared together with the delete, because it is how the room shows that it
    // has no world. The instances keep their physics records, so no frame is run after this.
    delete Run_Room->m_physicsWorld;
    Run_Room->m_physicsWorld = nullptr;
    EXPECT_EQ(ErrorOfCall("physics_world_gravity", {R(0), R(10)}),
              "The current room does not have a physics world representation");
    EXPECT_EQ(ErrorOfCall("physics_particle_count", {}),
              "physics_particle_count() The current room does not have a physics world representation");
    {
        // ErrorOfCall gives the text but not the result. Inside the quiet scope the call returns
        // in spite of the error, so the -1 can be read; the mark left by the error is cleared
        // afterwards.
        ErrorQuietScope quiet;
        EXPECT_EQ(Call("physics_particle_count").val, -1);
    }
    Error_ClearMarked();
    // The fixture was made while the world still existed and the target has instances, so the
    // absent world is the only reason left for the failure.
    EXPECT_EQ(ErrorOfCall("physics_fixture_bind", {fixture, R(kPlain)}),
              "Cannot bind a fixture if no physics world exists for the current room");
    // A scale of 0 is refused before any world is made, so the room is still without one for the
    // next call.
    EXPECT_EQ(ErrorOfCall("physics_world_create", {R(0)}),
              "physics_world_create: the pixels-to-metres scale must be a positive number");
    // Gives the room a world again, at the scale the test began with.
    Call("physics_world_create", {R(0.1)});
    ASSERT_NE(Run_Room->m_physicsWorld, nullptr);
    Buffer_Delete(buffer);
}
} // namespace

// The debugger's instance record carries the body: its flags, and the world-unit values as the
// physics variables read them; an instance without a body gives 18 zero words.
TEST_F(PhysicsBuiltinTest, TheDebuggerRecordCarriesTheBody)
{
    // The record reads the physics variables through the built-in variable table.
    Variable_BuiltIn_Init();
    Instance* moving = Create(kPlain, 40, 30);
    // No fixture is bound to this one, so it has no body and serves as the all-zero case at the
    // end.
    Instance* still = Create(kPlain, 0, 0);
    const RValue box = BoxFixture(10);
    // The density goes on the record before the bind. The body is then dynamic and has a mass,
    // which words 70 and 73 check.
    Call("physics_fixture_set_density", {box, R(1)});
    Call("physics_fixture_bind", {box, Id(moving)});
    ASSERT_NE(moving->physicsObject, nullptr);
    // The bytes are copied out with an explicit length, since the record contains zero bytes and
    // the buffer dies when the lambda returns.
    auto record = [](Instance* i)
    {
        IBuffer buffer;
        Debug_WriteInstance(&buffer, i);
        return std::string(reinterpret_cast<const char*>(buffer.m_data), buffer.m_usedSize);
    };
    // Words are counted from 1: word 57 starts at byte 4 * 56 = 224. The caller has to make sure
    // that the record is long enough.
    auto word = [](const std::string& bytes, int n)
    {
        uint32_t w = 0;
        std::memcpy(&w, bytes.data() + 4 * (n - 1), 4);
        return w;
    };
    // Reads the same four bytes as a float, without converting the integer value.
    auto real = [&](const std::string& bytes, int n)
    {
        const uint32_t w = word(bytes, n);
        float f = 0;
        std::memcpy(&f, &w, 4);
        return f;
    };
    const std::string bytes = record(moving);
    // Word 74 is the last one read and ends at byte 296.
    ASSERT_GE(bytes.size(), 74u * 4);
    const PhysicsObject& body = *moving->physicsObject;
    EXPECT_EQ(word(bytes, 57), 1u) << "active";
    EXPECT_EQ(word(bytes, 58), 0u) << "fixed rotation";
    // The position is reported in pixels, although the body itself stands at (4, 3) in world
    // units. The centre of mass agrees with it because the box is centred on the body.
    EXPECT_NEAR(real(bytes, 64), 40, 1e-3) << "phy_position_x";
    EXPECT_NEAR(real(bytes, 65), 30, 1e-3) << "phy_position_y";
    EXPECT_NEAR(real(bytes, 68), 40, 1e-3) << "phy_com_x";
    EXPECT_EQ(word(bytes, 70), 1u) << "dynamic";
    EXPECT_EQ(word(bytes, 71), 0u) << "kinematic";
    EXPECT_FLOAT_EQ(real(bytes, 72), body.GetInertia());
    EXPECT_FLOAT_EQ(real(bytes, 73), body.GetMass());
    // Equality with GetMass would also hold if both were 0, so the sign is checked separately.
    EXPECT_GT(real(bytes, 73), 0);
    // The word says asleep, the opposite of IsAwake, so an awake body writes 0.
    EXPECT_EQ(word(bytes, 74), body.IsAwake() ? 0u : 1u);

    const std::string none = record(still);
    // Items 57 to 74 are the 18 words of the body part.
    for (int n = 57; n <= 74; ++n)
        EXPECT_EQ(word(none, n), 0u) << "item " << n;
    Variable_BuiltIn_Free();
}
