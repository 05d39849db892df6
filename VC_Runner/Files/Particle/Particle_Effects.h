// The legacy effects: twelve ready-made particle effects (explosion, ring, ellipse, firework, smoke,
// rising smoke, star, spark, flare, cloud, rain, snow) in three sizes, each a fixed recipe of
// particle types and a fixed pattern of particles. The recipes are tuned for 30 frames per second
// and scale their speeds, increments, gravity and lives by the frame-rate factor. Two engine effect
// systems hold them: the below system (depth 50) and the above system (depth -15000).
#pragma once

#include <cstdint>

constexpr int32_t EFFECT_TYPE_COUNT = 35;
constexpr int32_t EFFECT_KIND_COUNT = 12;
constexpr float EFFECT_BELOW_DEPTH = 50;
constexpr float EFFECT_ABOVE_DEPTH = -15000;

enum EffectKind : int32_t
{
    EFFECT_EXPLOSION = 0,
    EFFECT_RING = 1,
    EFFECT_ELLIPSE = 2,
    EFFECT_FIREWORK = 3,
    EFFECT_SMOKE = 4,
    EFFECT_SMOKE_UP = 5,
    EFFECT_STAR = 6,
    EFFECT_SPARK = 7,
    EFFECT_FLARE = 8,
    EFFECT_CLOUD = 9,
    EFFECT_RAIN = 10,
    EFFECT_SNOW = 11,
};

// Makes the below and the above system when their index names no system (persistent, at their
// depths), and the 35 effect types on first use. An effect type that a script destroyed is made
// again, so that no recipe writes to an empty slot.
void Effect_Init();
// Effect_Init, then the recipe of `kind` (0..11; other kinds do nothing) into `system`; sizes 0
// small, 1 medium, 2 large, any other value medium.
void Effect_Create(int32_t system, int32_t kind, int32_t size, uint32_t colour, float x, float y);
// Clears the particles of the below and the above system (layers' effect systems are not touched).
void Effect_Clear();
// The engine effect systems' indices (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// The type index of effect type n (0..34), -1 when the types are not made.
int32_t Effect_TypeIndex(int32_t n);
// The frame-rate factor k: 1 unless both the target rate s (FrameRate::Get, whole) and the
// measured rate f (the fps value) are above 30; then 30 / s when s / f is below 1.2, else 30 / f.
float Effect_RateFactor();
// Forgets the effect types and systems (the type and system tables are being emptied).
void Effect_Reset();
