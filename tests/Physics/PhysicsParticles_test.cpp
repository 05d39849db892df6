// Physics particles: the pending group shape, group slots, destruction and compaction, joining,
// data readback, colours, and particles falling onto a static box.
#include <cmath>

#include "Buffer/IBuffer.h"
#include "PhysicsScene.h"
#include "Physics/Physics_Particles.h"

namespace
{
using physicsscene::kScale;

class PhysicsParticleTest : public physicsscene::PhysicsScene
{
  protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        ASSERT_TRUE(StartPhysics({framegame::Object("o_plain", {})}));
        w = World();
        w->SetParticleRadius(5); // 0.5 m: a grid of 10 px
    }
    PhysicsParticles& P() { return w->Particles(); }
    // A box group of half size 20 px at (x, y): a 5 x 5 grid (the edges are inside).
    int32_t BoxGroup(float x, float y, int32_t category = 0)
    {
        w->BeginParticleGroup(0, 0, x, y, 0, 0, 0, 0, 0xFFFFFF, 1, 1, category);
        w->SetGroupBox(20, 20);
        return w->EndParticleGroup();
    }
    PhysicsWorld* w = nullptr;
};

TEST_F(PhysicsParticleTest, ThePendingShapePersistsAndSlotsAreReusedAndGrow)
{
    w->SetGroupBox(0, 3);
    EXPECT_EQ(P().pendingShape.kind, PhysicsParticleShapeKind::Box);
    EXPECT_FLOAT_EQ(P().pendingShape.halfWidth, 1 * kScale) << "a half width of 0 counts as 1";
    EXPECT_FLOAT_EQ(P().pendingShape.halfHeight, 3 * kScale);

    w->SetGroupPolygon();
    for (int32_t i = 0; i < 9; ++i)
        w->AddGroupPoint(10 * std::cos(i * 0.6f), 10 * std::sin(i * 0.6f));
    EXPECT_EQ(P().pendingShape.points.size(), 8u) << "the ninth point is ignored";

    // Full slots grow to (length x 3 + 3) / 2: 0 -> 1 -> 3 -> 6; the same shape serves every group
    // made in a row.
    const int32_t first = BoxGroup(0, 0);
    EXPECT_EQ(P().slots.size(), 1u);
    const int32_t second = w->EndParticleGroup();
    EXPECT_EQ(P().slots.size(), 3u);
    EXPECT_EQ(w->GetGroupCount(first), 25);
    EXPECT_EQ(w->GetGroupCount(second), 25) << "the same box again";
    EXPECT_EQ(w->EndParticleGroup(), 2);
    EXPECT_EQ(P().slots.size(), 3u);
    EXPECT_EQ(w->EndParticleGroup(), 3);
    EXPECT_EQ(P().slots.size(), 6u);
    {
        // Two full slots (a length growth alone never makes) become 4.
        PhysicsParticles layer(&w->Kit().World());
        PhysicsParticleGroup g;
        layer.slots.assign(2, &g);
        EXPECT_EQ(layer.TakeSlot(&g), 2);
        EXPECT_EQ(layer.slots.size(), 4u);
    }
    w->DestroyParticleGroup(0);
    EXPECT_EQ(w->GetGroupCount(0), 0);
    EXPECT_EQ(w->EndParticleGroup(), 0) << "the lowest empty slot";
    EXPECT_EQ(w->GetGroupCount(0), 25);
}

TEST_F(PhysicsParticleTest, DestroyedParticlesLeaveAtTheNextStepAndGroupsStayContiguous)
{
    const int32_t a = BoxGroup(0, 0, 1);
    const int32_t b = BoxGroup(200, 0, 2);
    const int32_t single = w->CreateParticle(0, 500, 0, 0, 0, 0, 1, 3);
    EXPECT_EQ(single, 50);
    w->DestroyParticle(3);
    w->DestroyParticlesInCircle(180, -20, 3); // one particle of B
    EXPECT_EQ(w->GetParticleCount(), 51) << "until the step";
    EXPECT_NE(P().flags[3] & PHYSICS_PARTICLE_ZOMBIE, 0u);
    w->Update(60, false);
    EXPECT_EQ(w->GetParticleCount(), 49);
    EXPECT_EQ(w->GetGroupCount(a), 24);
    EXPECT_EQ(w->GetGroupCount(b), 24);
    const PhysicsParticleGroup* gb = P().Slot(b);
    EXPECT_EQ(gb->first, 24);
    for (int32_t i = gb->first; i < gb->end; ++i)
        EXPECT_EQ(P().userData[static_cast<size_t>(i)], 2) << i;
    EXPECT_EQ(P().userData[48], 3);

    // Joining A into B puts A's particles right after B's; A's slot empties.
    w->JoinParticleGroups(b, a);
    EXPECT_EQ(w->GetGroupCount(b), 48);
    EXPECT_EQ(w->GetGroupCount(a), 0);
    gb = P().Slot(b);
    EXPECT_EQ(gb->first, 0);
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_EQ(P().userData[static_cast<size_t>(i)], 2) << i;
    for (int32_t i = 24; i < 48; ++i)
        EXPECT_EQ(P().userData[static_cast<size_t>(i)], 1) << i;
    w->JoinParticleGroups(b, b); // nothing
    EXPECT_EQ(w->GetGroupCount(b), 48);

    // A group whose last particle goes by region empties its slot at the step.
    const int32_t lone = [&]
    {
        w->BeginParticleGroup(0, 0, 1000, 1000, 0, 0, 0, 0, 0, 1, 1, 0);
        w->SetGroupCircle(4);
        return w->EndParticleGroup();
    }();
    ASSERT_EQ(w->GetGroupCount(lone), 1);
    w->DestroyParticlesInBox(1000, 1000, 10, 10);
    w->Update(60, false);
    EXPECT_EQ(P().Slot(lone), nullptr);
    EXPECT_EQ(w->GetGroupCount(lone), 0);
    EXPECT_EQ(w->GetGroupValue(lone, PhysicsGroupQuery::Mass), 0);
    EXPECT_EQ(w->GetGroupFlags(lone), 0u);
}

TEST_F(PhysicsParticleTest, RefusedShapesRaiseTheScriptErrorAndMakeNothing)
{
    EXPECT_EQ(ErrorOf([&] { w->EndParticleGroup(); }),
              "physics_particle_group_end: no particle group shape has been set");
    const float two[] = {0, 0, 10, 0};
    const float three[] = {-50, -50, 50, -50, 0, 50};
    w->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_NE(ErrorOf([&] { w->DestroyParticlesInPolygon(two, 2); }), "");
    w->SetGroupPolygon();
    w->AddGroupPoint(0, 0);
    w->AddGroupPoint(10, 0);
    EXPECT_NE(ErrorOf([&] { w->EndParticleGroup(); }), "");
    {
        ErrorQuietScope quiet;
        EXPECT_EQ(w->EndParticleGroup(), -1);
    }
    Error_ClearMarked();
    EXPECT_TRUE(P().slots.empty());
    EXPECT_EQ(w->GetParticleCount(), 1);
    w->DestroyParticlesInPolygon(three, 3);
    w->Update(60, false);
    EXPECT_EQ(w->GetParticleCount(), 0);
}

TEST_F(PhysicsParticleTest, DataReadbackAndColours)
{
    w->CreateParticle(0, 10, 20, 0, 0, 0x0000FF, 0.5f, 7);
    w->CreateParticle(4, 30, 40, 60, 0, 0x00FF00, 1, 0);
    w->CreateParticle(0, 50, 60, 0, 0, 0, 0, 0);
    EXPECT_EQ(P().colours[0], 0x7F0000FFu) << "red, alpha byte 127";
    IBuffer buffer(64, 0, 1);
    buffer.Seek(0, 4);
    w->WriteParticleData(&buffer, 2, 0, 3);
    EXPECT_EQ(buffer.m_position, 4) << "the seek position stays";
    EXPECT_EQ(buffer.m_usedSize, 4 + 6 * 4) << "six 32-bit floats";
    const float expected[6] = {10, 20, 30, 40, 50, 60};
    for (int32_t i = 0; i < 6; ++i)
    {
        RValue v;
        buffer.Peek(4 + 4 * i, 8, &v);
        EXPECT_NEAR(v.val, expected[i], 1e-3) << i;
    }
    IBuffer all(64, 0, 1);
    w->WriteParticleData(&all, 1 | 4 | 8 | 16, 0, 1);
    RValue v;
    all.Peek(12, 5, &v);
    EXPECT_EQ(RValue_ToReal(&v), 0x7FFF0000u) << "alpha, red, green, blue";
    all.Peek(16, 6, &v);
    EXPECT_EQ(RValue_ToReal(&v), 7);
    IBuffer none(64, 0, 1);
    w->WriteParticleData(&none, 31, 3, 3);
    w->WriteParticleData(&none, 31, 1, 0);
    EXPECT_EQ(none.m_usedSize, 0);
}

TEST_F(PhysicsParticleTest, ParticlesFallAndRestOnAStaticBox)
{
    // A static box 200 px wide whose top is at y = 100.
    b2BodyDef def;
    def.position.Set(10, 12);
    b2Body* floor = w->Kit().CreateBody(def);
    b2PolygonShape box;
    box.SetAsBox(10, 2);
    b2FixtureDef fixture;
    fixture.shape = &box;
    w->Kit().CreateFixture(floor, fixture, PhysicsKitFilter{});
    for (int32_t i = 0; i < 20; ++i)
        w->CreateParticle(0, 20 + 8.0f * i, 40 - 2.0f * i, 0, 0, 0xFFFFFF, 1, 0);
    w->CreateParticle(PHYSICS_PARTICLE_WALL, 5, 5, 0, 0, 0, 1, 0);
    for (int32_t frame = 0; frame < 120; ++frame)
        w->Update(60, false);
    const float radius = 5;
    for (int32_t i = 0; i < 20; ++i)
    {
        const b2Vec2 p = P().positions[static_cast<size_t>(i)];
        EXPECT_NEAR(p.y / kScale, 100 - radius, 1.0f) << i;
        EXPECT_NEAR(p.x / kScale, 20 + 8.0f * i, 0.5f) << i;
        EXPECT_FALSE(box.TestPoint(floor->GetTransform(), p)) << i;
        EXPECT_NEAR(P().velocities[static_cast<size_t>(i)].y, 0, 0.2f) << i;
    }
    EXPECT_NEAR(P().positions[20].y / kScale, 5, 1e-4f) << "a wall particle stays";
}
} // namespace
