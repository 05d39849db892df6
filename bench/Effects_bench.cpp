// Legacy effects: one frame of 100 medium explosions made by effect_create_above (through the
// built-in table) plus the update of the above system, beside one frame of 100 bursts of the same
// two types (20 and 1 particles, from a point) made with ParticleEmitter_Burst in a system of its
// own plus its update. Both sides run to their steady particle count first; CPU time of the thread,
// the best of five interleaved runs, and the ratio printed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchCpuTime.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Particle.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Main.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace
{
constexpr int32_t kPerFrame = 100;
// The effect type slots of a medium explosion's two types.
constexpr int32_t kMediumExplosionA = 1, kMediumExplosionB = 4;

int32_t g_effectCall = -1;
int32_t g_system = -1, g_emitter = -1;
int32_t g_typeA = -1, g_typeB = -1;

float Spot(int32_t i)
{
    return static_cast<float>(20 + (i * 37) % 280);
}

void EffectFrame()
{
    for (int32_t i = 0; i < kPerFrame; ++i)
    {
        RValue args[5] = {RValue::MakeReal(EFFECT_EXPLOSION), RValue::MakeReal(Spot(i)),
                          RValue::MakeReal(Spot(i + 3)), RValue::MakeReal(1), RValue::MakeReal(0x4080FF)};
        RValue result;
        Code_Function_Call(g_effectCall, &result, nullptr, nullptr, 5, args);
    }
    ParticleSystem_Update(Effect_AboveSystem());
}

void BurstFrame()
{
    for (int32_t i = 0; i < kPerFrame; ++i)
    {
        const float x = Spot(i), y = Spot(i + 3);
        ParticleEmitter_SetRegion(g_system, g_emitter, x, x, y, y, 0, 0);
        ParticleEmitter_Burst(g_system, g_emitter, g_typeA, 20);
        ParticleEmitter_Burst(g_system, g_emitter, g_typeB, 1);
    }
    ParticleSystem_Update(g_system);
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    Random_SetSeed(3);
    Particle_RegisterFunctions();
    if (!Code_Function_Find("effect_create_above", &g_effectCall)) return 1;

    // The burst side takes the two types as the first medium explosion leaves them.
    EffectFrame();
    g_typeA = Effect_TypeIndex(kMediumExplosionA);
    g_typeB = Effect_TypeIndex(kMediumExplosionB);
    g_system = ParticleSystem_CreateOnLayer(-1, false);
    g_emitter = ParticleEmitter_Create(g_system);
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        EffectFrame();
        BurstFrame();
    }
    std::printf("steady: %d effect particles, %d burst particles\n",
                ParticleSystem_CountParticles(Effect_AboveSystem()), ParticleSystem_CountParticles(g_system));

    double effects = 1e9, bursts = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        effects = std::min(effects, Bench_CpuSecondsPerFrame(EffectFrame, 20));
        bursts = std::min(bursts, Bench_CpuSecondsPerFrame(BurstFrame, 20));
    }
    std::printf("effect_create_above x %d + update: %.1f us, ParticleEmitter_Burst x %d + update: %.1f us, "
                "ratio %.2f (aim <= 1.2)\n",
                kPerFrame, effects * 1e6, kPerFrame, bursts * 1e6, effects / bursts);
    Particle_FreeAll();
    Code_Function_Free();
    return 0;
}
