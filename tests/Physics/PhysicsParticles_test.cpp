// Physics particles: the pending group shape, group slots, destruction and compaction, joining,
// data readback, colours, particles falling onto a static box, the forces between particles,
// particles pushing bodies, group transforms following their particles and the flag words.
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>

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
    // 12 px apart: more than the diameter, so they do not press on one another.
    for (int32_t i = 0; i < 14; ++i)
        w->CreateParticle(0, 20 + 12.0f * i, 40 - 2.0f * i, 0, 0, 0xFFFFFF, 1, 0);
    w->CreateParticle(PHYSICS_PARTICLE_WALL, 5, 5, 0, 0, 0, 1, 0);
    for (int32_t frame = 0; frame < 120; ++frame)
        w->Update(60, false);
    const float radius = 5;
    for (int32_t i = 0; i < 14; ++i)
    {
        const b2Vec2 p = P().positions[static_cast<size_t>(i)];
        EXPECT_NEAR(p.y / kScale, 100 - radius, 1.0f) << i;
        EXPECT_NEAR(p.x / kScale, 20 + 12.0f * i, 0.5f) << i;
        EXPECT_FALSE(box.TestPoint(floor->GetTransform(), p)) << i;
        EXPECT_NEAR(P().velocities[static_cast<size_t>(i)].y, 0, 0.2f) << i;
    }
    EXPECT_NEAR(P().positions[14].y / kScale, 5, 1e-4f) << "a wall particle stays";
}

// Two particles 1 m in diameter (radius 5 px), no gravity and no damping, one step of 1/60 s.
TEST_F(PhysicsParticleTest, TouchingParticlesPressAndDampAndShareVelocity)
{
    w->SetGravity(0, 0);
    w->SetParticleDamping(0);
    const float dt = 1.0f / static_cast<float>(w->updateSpeed);
    ASSERT_FLOAT_EQ(dt, 1.0f / 60);
    struct Case
    {
        const char* what;
        float distance; // centre to centre, px
        b2Vec2 va, vb;  // m/s; a at the origin, b along +x
        uint32_t fa, fb;
        b2Vec2 wantA, wantB;
    };
    // w = 1 - distance / d; pressure h = 0.05 x w for each; the pair parts by 2h x w x d / dt.
    const Case cases[] = {
        {"half a diameter: each is driven away at 0.05 x 0.5 x 60 / 2", 5, {0, 0}, {0, 0}, 0, 0, {-0.75f, 0},
         {0.75f, 0}},
        {"against a wall particle the other takes it all", 5, {0, 0}, {0, 0}, PHYSICS_PARTICLE_WALL, 0, {0, 0},
         {1.5f, 0}},
        {"closing at 2 m/s: damping takes 0.2 x 2, pressure adds 0.02 x 0.2 x 60", 8, {1, 0}, {-1, 0}, 0, 0,
         {0.8f - 0.12f, 0}, {-0.8f + 0.12f, 0}},
        {"viscous: 0.25 x 0.2 of the difference shared, damping sees no closing", 8, {0, 1}, {0, -1},
         PHYSICS_PARTICLE_VISCOUS, 0, {-0.12f, 0.95f}, {0.12f, -0.95f}},
        {"a diameter apart they do not touch", 10, {0, 1}, {0, -1}, PHYSICS_PARTICLE_VISCOUS, 0, {0, 1},
         {0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        w->DestroyParticlesInBox(0, 0, 1000, 1000);
        w->Update(60, false);
        ASSERT_EQ(w->GetParticleCount(), 0);
        w->CreateParticle(c.fa, 0, 0, c.va.x / kScale, c.va.y / kScale, 0, 1, 0);
        w->CreateParticle(c.fb, c.distance, 0, c.vb.x / kScale, c.vb.y / kScale, 0, 1, 0);
        w->Update(60, false);
        const b2Vec2 a = P().velocities[0], b = P().velocities[1];
        EXPECT_NEAR(a.x, c.wantA.x, 1e-4f);
        EXPECT_NEAR(a.y, c.wantA.y, 1e-4f);
        EXPECT_NEAR(b.x, c.wantB.x, 1e-4f);
        EXPECT_NEAR(b.y, c.wantB.y, 1e-4f);
        EXPECT_NEAR(P().positions[1].x - P().positions[0].x, c.distance * kScale + dt * (b.x - a.x), 1e-5f)
            << "moved with the new velocities";
    }

    // A squeezed block of 49 spreads out: momentum stays 0, the centre stays, and the particles end
    // about a diameter apart.
    w->DestroyParticlesInBox(0, 0, 1000, 1000);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
            w->CreateParticle(0, 100 + 3.0f * x, 100 + 3.0f * y, 0, 0, 0, 1, 0);
    for (int32_t frame = 0; frame < 240; ++frame)
        w->Update(60, false);
    ASSERT_EQ(w->GetParticleCount(), 49);
    b2Vec2 momentum(0, 0), centre(0, 0);
    float closest = 1e9f;
    for (size_t i = 0; i < 49; ++i)
    {
        momentum += P().velocities[i];
        centre += P().positions[i];
        for (size_t j = i + 1; j < 49; ++j)
            closest = std::min(closest, b2Distance(P().positions[i], P().positions[j]));
    }
    EXPECT_NEAR(momentum.x, 0, 1e-3f);
    EXPECT_NEAR(momentum.y, 0, 1e-3f);
    EXPECT_NEAR(centre.x / 49, 10.9f, 1e-3f);
    EXPECT_NEAR(centre.y / 49, 10.9f, 1e-3f);
    EXPECT_GT(closest, 0.8f) << "no longer squeezed (diameter 1 m)";
}

TEST_F(PhysicsParticleTest, ContactsAreEveryPairCloserThanTheDiameter)
{
    // Random particles, some on the far side of the origin and on cell borders, against every pair.
    std::mt19937 random(119);
    std::uniform_real_distribution<float> place(-60, 60);
    for (int32_t i = 0; i < 300; ++i)
        w->CreateParticle(i % 17 == 0 ? PHYSICS_PARTICLE_WALL : 0, place(random), place(random), 0, 0, 0, 1, 0);
    w->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0);
    w->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0); // one place
    w->DestroyParticle(5);
    P().FindContacts();
    std::set<std::pair<int32_t, int32_t>> found;
    for (const PhysicsParticles::Contact& c : P().Contacts())
    {
        EXPECT_LT(c.a, c.b);
        EXPECT_TRUE(found.insert({c.a, c.b}).second) << "once each";
        EXPECT_GT(c.weight, 0);
        EXPECT_LE(c.weight, 1);
    }
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t i = 0; i < w->GetParticleCount(); ++i)
        for (int32_t j = i + 1; j < w->GetParticleCount(); ++j)
        {
            const uint32_t fi = P().flags[static_cast<size_t>(i)], fj = P().flags[static_cast<size_t>(j)];
            if (i == 5 || j == 5 || (fi & fj & PHYSICS_PARTICLE_WALL) != 0) continue;
            if (b2DistanceSquared(P().positions[static_cast<size_t>(i)], P().positions[static_cast<size_t>(j)]) <
                1.0f)
                expected.insert({i, j});
        }
    EXPECT_EQ(found, expected);
    EXPECT_GT(expected.size(), 20u);
    EXPECT_EQ(found.count({300, 301}), 1u) << "two particles at one place touch";
}

TEST_F(PhysicsParticleTest, ParticlesPushBodies)
{
    // No gravity: a dynamic box 2 m wide (4 kg) at x = 10 m, and a column of seven particles
    // (0.2 m wide, 0.04 kg each, 0.25 m apart) fired at it along the x axis at 5 m/s, symmetric
    // about its centre.
    w->SetGravity(0, 0);
    w->SetParticleDamping(0);
    w->SetParticleRadius(1);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(10, 0);
    b2Body* box = w->Kit().CreateBody(def);
    b2PolygonShape shape;
    shape.SetAsBox(1, 1);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1;
    w->Kit().CreateFixture(box, fixture, PhysicsKitFilter{});
    ASSERT_FLOAT_EQ(box->GetMass(), 4);
    for (int32_t i = 0; i < 7; ++i)
        w->CreateParticle(0, 20, -7.5f + 2.5f * i, 50, 0, 0, 1, 0);
    const float particleMass = P().ParticleMass();
    ASSERT_FLOAT_EQ(particleMass, 0.04f);
    for (int32_t frame = 0; frame < 120; ++frame)
        w->Update(60, false);
    float momentum = box->GetMass() * box->GetLinearVelocity().x;
    for (int32_t i = 0; i < 7; ++i)
    {
        momentum += particleMass * P().velocities[static_cast<size_t>(i)].x;
        EXPECT_LT(P().positions[static_cast<size_t>(i)].x, box->GetPosition().x - 1) << "stays outside";
    }
    EXPECT_NEAR(momentum, 7 * particleMass * 5, 1e-3f) << "the particles' momentum went into the box";
    EXPECT_GT(box->GetLinearVelocity().x, 0.3f) << "nearly all of it: 1.4 kg m/s over 4.28 kg";
    EXPECT_NEAR(box->GetLinearVelocity().y, 0, 1e-4f);
    EXPECT_NEAR(box->GetAngularVelocity(), 0, 0.01f) << "hit evenly about its centre (one after another)";

    // A hit 0.8 m off its centre turns the box: the torque r x F of a push along +x at y = +0.8 m
    // is negative.
    w->DestroyParticlesInBox(0, 0, 10000, 10000);
    box->SetLinearVelocity(b2Vec2(0, 0));
    box->SetAngularVelocity(0);
    const float x = box->GetPosition().x / kScale - 20;
    w->CreateParticle(0, x, 8, 50, 0, 0, 1, 0);
    for (int32_t frame = 0; frame < 120; ++frame)
        w->Update(60, false);
    EXPECT_LT(box->GetAngularVelocity(), -0.03f) << "0.04 kg x 5 m/s x 0.8 m over 2.67 kg m2: about -0.06";
    EXPECT_GT(box->GetLinearVelocity().x, 0.01f);
}

TEST_F(PhysicsParticleTest, AGroupsTransformFollowsItsParticles)
{
    w->SetGravity(0, 0);
    w->SetParticleDamping(0);
    // A 5 x 5 box group at (100, 50) px moving at (30, -20) px/s: its particles are a diameter
    // apart, so nothing presses them.
    w->BeginParticleGroup(0, 0, 100, 50, 0, 30, -20, 0, 0, 1, 1, 0);
    w->SetGroupBox(20, 20);
    const int32_t moving = w->EndParticleGroup();
    // A second one turning at 90 degrees per second about its centre, made turned by 30 degrees.
    w->BeginParticleGroup(0, 0, 400, 50, 30, 0, 0, 90, 0, 1, 1, 0);
    const int32_t turning = w->EndParticleGroup();
    EXPECT_NEAR(w->GetGroupValue(turning, PhysicsGroupQuery::Angle), -30, 1e-4f);
    w->Update(60, false);
    EXPECT_NEAR(w->GetGroupValue(turning, PhysicsGroupQuery::Angle), -30 + 1.5f, 0.01f) << "90 deg/s x 1/60 s";
    EXPECT_NEAR(w->GetGroupValue(turning, PhysicsGroupQuery::X), 400, 0.01f) << "the origin is the centre";
    EXPECT_NEAR(w->GetGroupValue(turning, PhysicsGroupQuery::Y), 50, 0.01f);
    for (int32_t frame = 1; frame < 60; ++frame)
        w->Update(60, false);
    EXPECT_NEAR(w->GetGroupValue(moving, PhysicsGroupQuery::X), 130, 0.01f);
    EXPECT_NEAR(w->GetGroupValue(moving, PhysicsGroupQuery::Y), 30, 0.01f);
    EXPECT_NEAR(w->GetGroupValue(moving, PhysicsGroupQuery::Angle), 0, 1e-4f);
    EXPECT_NEAR(w->GetGroupValue(moving, PhysicsGroupQuery::CentreX), 130, 0.01f);
}
} // namespace

TEST_F(PhysicsParticleTest, FlagWordsAreWrittenByIndexAndByCategory)
{
    for (int32_t category : {7, 8, 7})
        w->CreateParticle(0, 10, 10, 0, 0, 0, 1, category);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<uint32_t> flags;
    };
    const Step steps[] = {
        {"one particle by index", [&] { w->SetParticleFlags(1, 0x30); }, {0, 0x30, 0}},
        {"indices outside 0..count-1 change nothing",
         [&] {
             w->SetParticleFlags(-1, 1);
             w->SetParticleFlags(3, 1);
         },
         {0, 0x30, 0}},
        {"every particle of category 7", [&] { w->SetParticleCategoryFlags(7, 0x41); }, {0x41, 0x30, 0x41}},
        {"category 0 is every particle", [&] { w->SetParticleCategoryFlags(0, 0x100); }, {0x100, 0x100, 0x100}},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(P().flags, step.flags) << step.what;
    }
    // The readback writes the words as unsigned 32-bit values, in index order.
    IBuffer buffer(64, 0, 1);
    w->SetParticleFlags(2, 0xFFFFFFF9u);
    w->WriteParticleData(&buffer, 1, 0, 3);
    EXPECT_EQ(buffer.m_usedSize, 12);
    RValue v;
    buffer.Peek(8, 5, &v);
    EXPECT_EQ(RValue_ToReal(&v), 0xFFFFFFF9u);
    // A destroyed particle keeps its mark however its word is rewritten, and leaves at the step.
    w->DestroyParticle(0);
    w->SetParticleFlags(0, 0);
    EXPECT_NE(P().flags[0] & PHYSICS_PARTICLE_ZOMBIE, 0u);
    w->Update(60, false);
    EXPECT_EQ(w->GetParticleCount(), 2);
}
