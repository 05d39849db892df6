// The legacy effects: their 35 types, the below and above systems and the layers' effect systems,
// the recipes scaled by the frame-rate factor, and effect types that a script destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuiltinCall.h"
#include "EngineReset.h"
#include "Function/Function_Particle.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Main.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"

namespace
{
constexpr int32_t kRefLayerForEffects = 0x8000006;

// The live particles of every emitter of the system.
std::vector<Particle> EffectParticles(int32_t system)
{
    std::vector<Particle> out;
    if (const ParticleSystem* s = ParticleSystem_Get(system))
        for (const auto& e : s->emitters)
            out.insert(out.end(), e->particles.begin(), e->particles.begin() + e->count);
    return out;
}

class LegacyEffects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Random_SetSeed(7);
        m_room.m_width = 320;
        m_room.m_height = 480;
        Run_SetRoom(&m_room);
        Code_Function_Free();
        Particle_RegisterFunctions();
        m_target = g_FrameRate.target;
        m_fps = g_Fps;
    }
    void TearDown() override
    {
        g_FrameRate.target = m_target;
        g_Fps = m_fps;
        Particle_FreeAll();
        m_room.ClearLayers();
        Run_SetRoom(nullptr);
        Code_Function_Free();
    }
    static void Rates(double target, int32_t measured)
    {
        g_FrameRate.target = target;
        g_Fps = measured;
    }
    static void Above(int32_t kind, int32_t size, uint32_t colour = 0xFF8040)
    {
        Call("effect_create_above", {R(kind), R(100), R(200), R(size), R(colour)});
    }

    EngineReset m_reset;
    CRoom m_room;
    double m_target = 0;
    int32_t m_fps = 0;
};
} // namespace

TEST_F(LegacyEffects, TheFirstEffectTakesTheNext35Types)
{
    Rates(30, 30);
    Above(EFFECT_RING, 1);
    for (int32_t n = 0; n < EFFECT_TYPE_COUNT; ++n)
        EXPECT_TRUE(ParticleType_Exists(Effect_TypeIndex(n))) << n;
    const RValue made = Call("part_type_create");
    EXPECT_GE(static_cast<int32_t>(made.v64 & 0xFFFFFFFF), 35);
    // Later effects reuse them.
    Above(EFFECT_EXPLOSION, 2);
    Call("effect_create_below", {R(EFFECT_STAR), R(0), R(0), R(0), R(0)});
    EXPECT_EQ(ParticleType_TableSize(), 36);

    // Both systems are persistent, at their depths once the change is applied.
    ParticleSystem_RelayerQueued();
    const ParticleSystem& below = *ParticleSystem_Get(Effect_BelowSystem());
    const ParticleSystem& above = *ParticleSystem_Get(Effect_AboveSystem());
    EXPECT_FALSE(below.destroyAtRoomEnd);
    EXPECT_EQ(below.depth, 50);
    EXPECT_EQ(above.depth, -15000);
    EXPECT_EQ(Layer_GetFromID(&m_room, ParticleSystem_GetLayer(Effect_AboveSystem()))->depth, -15000);
    EXPECT_EQ(EffectParticles(Effect_BelowSystem()).size(), 1u);

    // A destroyed system is made again by the next effect.
    ParticleSystem_Destroy(Effect_BelowSystem());
    Call("effect_create_below", {R(EFFECT_SPARK), R(0), R(0), R(0), R(0)});
    EXPECT_TRUE(ParticleSystem_Exists(Effect_BelowSystem()));
    EXPECT_EQ(EffectParticles(Effect_BelowSystem()).size(), 1u);
}

// The rate factor k: 30 / s when the measured rate keeps up with the target s, else 30 / f; 1 at
// 30 frames a second or below.
TEST_F(LegacyEffects, TheRateFactorScalesTheRecipes)
{
    struct Case
    {
        double target;
        int32_t measured;
        float k;
    };
    const Case cases[] = {{60, 60, 0.5f}, {30, 30, 1}, {60, 45, 30.0f / 45},
                          {60, 55, 0.5f}, {60, 20, 1}, {0, 60, 1}};
    for (const Case& c : cases)
    {
        Rates(c.target, c.measured);
        EXPECT_FLOAT_EQ(Effect_RateFactor(), c.k) << c.target << " " << c.measured;
    }

    // At k = 0.5 a small explosion's 20 type A particles start at speed 1 and live 20 to 29 steps;
    // the one of type B is black.
    Rates(60, 60);
    Above(EFFECT_EXPLOSION, 0);
    std::vector<Particle> made = EffectParticles(Effect_AboveSystem());
    ASSERT_EQ(made.size(), 21u);
    for (size_t n = 0; n < 20; ++n)
    {
        EXPECT_FLOAT_EQ(made[n].speed, 1) << n;
        EXPECT_GE(made[n].life, 20) << n;
        EXPECT_LE(made[n].life, 29) << n;
        EXPECT_EQ(made[n].colours[0], 0xFF8040u) << n;
    }
    EXPECT_EQ(made[20].colours[0], 0u);
    EXPECT_EQ(made[20].colourMode, 0);
    EXPECT_EQ(made[20].life, 30) << "15 / k";

    // At 30 frames a second the table's values stand.
    Call("effect_clear");
    Rates(30, 30);
    Above(EFFECT_EXPLOSION, 0);
    made = EffectParticles(Effect_AboveSystem());
    ASSERT_EQ(made.size(), 21u);
    for (size_t n = 0; n < 20; ++n)
    {
        EXPECT_FLOAT_EQ(made[n].speed, 2) << n;
        EXPECT_GE(made[n].life, 10) << n;
        EXPECT_LE(made[n].life, 14) << n;
    }
}

// Rain and snow fall over the current room whatever x and y are given.
TEST_F(LegacyEffects, RainAndSnowCoverTheRoom)
{
    for (const auto& [target, k] : {std::pair{60.0, 0.5}, {30.0, 1.0}})
    {
        Rates(target, static_cast<int32_t>(target));
        Call("effect_clear");
        Above(EFFECT_RAIN, 2);
        const std::vector<Particle> rain = EffectParticles(Effect_AboveSystem());
        ASSERT_EQ(rain.size(), 9u);
        for (const Particle& p : rain)
        {
            EXPECT_EQ(p.life, std::lround(96 / k));
            EXPECT_FLOAT_EQ(p.direction, 260);
            EXPECT_FLOAT_EQ(p.speed, static_cast<float>(7 * k));
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 1.2f * 320);
            EXPECT_GE(p.y, -30);
            EXPECT_LT(p.y, -10);
        }
    }
    Call("effect_clear");
    Above(EFFECT_SNOW, 0);
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 1u);
    Above(EFFECT_SMOKE, 0);
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 7u) << "6 of smoke";
    Above(EFFECT_FIREWORK, 1);
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 157u) << "150 of a medium firework";
    Above(99, 1);
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 157u) << "no such kind";

    // Without a current room there is no rain.
    Call("effect_clear");
    Run_SetRoom(nullptr);
    Effect_Create(Effect_AboveSystem(), EFFECT_RAIN, 2, 0, 0, 0);
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 0u);
    Run_SetRoom(&m_room);
}

// A layer keeps its own effect system, which effect_clear leaves alone; effect_create_depth makes
// a run-time layer of that depth once.
TEST_F(LegacyEffects, LayersKeepTheirOwnEffectSystems)
{
    Rates(30, 30);
    CLayer* layer = Layer_Create(&m_room, 40, "Sparks");
    const RValue handle = RValue::MakeRef(kRefLayerForEffects, layer->id);
    Call("effect_create_layer", {handle, R(EFFECT_RING), R(5), R(5), R(0), R(0xFF)});
    Call("effect_create_layer", {Str("sparks"), R(EFFECT_RING), R(5), R(5), R(0), R(0xFF)});
    const int32_t kept = layer->effectParticleSystem;
    ASSERT_TRUE(ParticleSystem_Exists(kept));
    EXPECT_EQ(ParticleSystem_GetLayer(kept), layer->id);
    EXPECT_TRUE(ParticleSystem_Get(kept)->destroyAtRoomEnd);
    Above(EFFECT_RING, 0);
    Call("effect_clear");
    EXPECT_EQ(EffectParticles(Effect_AboveSystem()).size(), 0u);
    EXPECT_EQ(EffectParticles(kept).size(), 2u);

    // A kept index whose system is gone, its slot taken by a script's system, gets a new one.
    ParticleSystem_Destroy(kept);
    const int32_t scripts = ParticleSystem_CreateOnLayer(-1, false);
    ASSERT_EQ(scripts, kept);
    Call("effect_create_layer", {handle, R(EFFECT_RING), R(5), R(5), R(0), R(0xFF)});
    EXPECT_NE(layer->effectParticleSystem, scripts);
    EXPECT_EQ(EffectParticles(scripts).size(), 0u);

    Call("effect_create_depth", {R(-7), R(EFFECT_FLARE), R(1), R(1), R(1), R(0)});
    Call("effect_create_depth", {R(-7), R(EFFECT_FLARE), R(1), R(1), R(1), R(0)});
    CLayer* made = Layer_FindByDepth(&m_room, -7, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->dynamic);
    EXPECT_EQ(EffectParticles(made->effectParticleSystem).size(), 2u);

    EXPECT_EQ(ErrorOfCall("effect_create_layer", {R(12345), R(0), R(0), R(0), R(0), R(0)}),
              "effect_create_layer invalid argument 1 layer ID (12345) does not exist");
}

// A script that destroys an effect type does not leave the recipes writing to an empty slot: the
// next effect makes that type again.
TEST_F(LegacyEffects, ADestroyedEffectTypeIsMadeAgain)
{
    Rates(30, 30);
    Above(EFFECT_RING, 1);
    std::vector<int32_t> before;
    for (int32_t n = 0; n < EFFECT_TYPE_COUNT; ++n)
        before.push_back(Effect_TypeIndex(n));
    Call("effect_clear");
    for (int32_t index : before)
        Call("part_type_destroy", {R(index)});
    Above(EFFECT_RING, 1);
    Above(EFFECT_EXPLOSION, 0);
    for (int32_t n = 0; n < EFFECT_TYPE_COUNT; ++n)
        EXPECT_TRUE(ParticleType_Exists(Effect_TypeIndex(n))) << n;
    const std::vector<Particle> made = EffectParticles(Effect_AboveSystem());
    ASSERT_EQ(made.size(), 22u);
    EXPECT_TRUE(ParticleType_Exists(made[0].type));
    EXPECT_EQ(ParticleType_Get(made[0].type)->shape, 6) << "the ring's shape in its remade type";
}
