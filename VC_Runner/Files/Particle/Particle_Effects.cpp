/*
 * Makes the ready-made effects, from explosions to snow, out of ordinary particle types and
 * particles. Effect_Create first runs Effect_Init, then packs its arguments and a frame-rate
 * factor into a Recipe and passes it to the function for the kind. That function rewrites the type
 * slot for its effect and size, then creates the particles in the caller's system. g_effects holds
 * the type slots and two systems, one below and one above, between calls. Effect_Reset returns
 * that record to its unmade state, and the next Effect_Init fills it again.
 */
#include "Particle/Particle_Effects.h"

#include <cmath>

#include "Particle/Particle_Internal.h"
#include "Particle/Particle_Main.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"

namespace
{
constexpr int32_t kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9,
                  kShapeExplosion = 10, kShapeSnow = 13;

// The first type slot of each recipe's types, one per size (rain and snow have one type).
constexpr int32_t kExplosionA = 0, kExplosionB = 3, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15,
                  kSmokeUp = 18, kStar = 21, kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34;

// Index -1 means no system yet. The entries of types mean nothing until typesMade is set.
struct EffectState
{
    int32_t below = -1;
    int32_t above = -1;
    bool typesMade = false;
    int32_t types[EFFECT_TYPE_COUNT] = {};
};
EffectState g_effects;

// A value of three sizes.
struct Sized
{
    float small, medium, large;
    // Sizes other than 0 and 2 read as medium, the same rule as in Recipe::Type and
    // EffectSizeIndex.
    float operator[](int32_t size) const { return size == 0 ? small : size == 2 ? large : medium; }
};

// The recipes' arithmetic for one effect: values scaled by k, lives divided by it and rounded.
struct Recipe
{
    int32_t system;
    int32_t size;
    uint32_t colour;
    float x, y;
    float k;

    // K and Life balance each other: at k 0.5 a speed of 4 becomes 2 and a life of 20 steps
    // becomes 40, so the particle still covers 80 units.
    float K(float v) const { return v * k; }
    int32_t Life(float steps) const { return static_cast<int32_t>(std::lround(steps / k)); }
    // Each effect with sizes owns three slots in a row, so a large ring uses slot 6 + 2 = 8.
    int32_t Type(int32_t first) const { return g_effects.types[first + (size == 0 || size == 2 ? size : 1)]; }
    // The type with its defaults, then its shape.
    int32_t Fresh(int32_t type, int32_t shape) const
    {
        // Slots are reused with a new k each time, so settings left from the last use must go
        // first. Living particles of the slot are drawn with the rewritten type as well.
        ParticleType_Clear(type);
        ParticleType_Shape(type, shape);
        return type;
    }
    void Make(int32_t type, int32_t number, float px, float py, uint32_t c) const
    {
        ParticleSystem_CreateParticlesColour(system, type, c, number, px, py);
    }
    void Make(int32_t type, int32_t number) const { Make(type, number, x, y, colour); }
};

int32_t EffectSizeIndex(int32_t size)
{
    return size == 0 || size == 2 ? size : 1;
}

// Two layers: 20 pieces in the effect's colour that fly out and slow down, and one growing cloud
// that stays in place in colour 0.
void EffectExplosion(const Recipe& r)
{
    const int32_t s = EffectSizeIndex(r.size);
    const float size = Sized{0.1f, 0.3f, 0.4f}[s];
    const int32_t a = r.Fresh(r.Type(kExplosionA), kShapeExplosion);
    ParticleType_Size(a, size, size, r.K(Sized{0.05f, 0.1f, 0.2f}[s]), 0);
    ParticleType_Orientation(a, 0, 360, 0, 0, false);
    ParticleType_Direction(a, 0, 360, 0, 0);
    // The negative increment brakes the pieces: at k 1 a medium one starts at 4 and loses 0.18 a
    // step, about 3.06 over 17 steps.
    ParticleType_Speed(a, r.K(Sized{2, 4, 7}[s]), r.K(Sized{2, 4, 7}[s]), r.K(Sized{-0.1f, -0.18f, -0.2f}[s]),
                       0);
    ParticleType_Alpha2(a, 0.6f, 0);
    ParticleType_Life(a, r.Life(Sized{10, 12, 15}[s]), r.Life(Sized{15, 17, 20}[s]));
    const int32_t b = r.Fresh(r.Type(kExplosionB), kShapeExplosion);
    ParticleType_Size(b, size, size, r.K(Sized{0.1f, 0.2f, 0.4f}[s]), 0);
    ParticleType_Orientation(b, 0, 360, 0, 0, false);
    ParticleType_Alpha2(b, 0.8f, 0);
    const int32_t life = r.Life(Sized{15, 17, 20}[s]);
    ParticleType_Life(b, life, life);
    r.Make(a, 20);
    r.Make(b, 1, r.x, r.y, 0);
}

// One particle that starts at size 0, grows by the increment and fades out. A medium ring living
// 15 steps at k 1 reaches 0.25 * 15 = 3.75, and at k 0.5 it reaches the same size in 30 steps. The
// ellipse has slots of its own, so its half height does not flatten living rings.
void EffectRing(const Recipe& r, int32_t first, const Sized& increment, bool ellipse)
{
    const int32_t s = EffectSizeIndex(r.size);
    const int32_t t = r.Fresh(r.Type(first), kShapeRing);
    ParticleType_Size(t, 0, 0, r.K(increment[s]), 0);
    if (ellipse) ParticleType_Scale(t, 1, 0.5f);
    ParticleType_Alpha2(t, 1, 0);
    ParticleType_Life(t, r.Life(Sized{10, 13, 18}[s]), r.Life(Sized{12, 15, 20}[s]));
    r.Make(t, 1);
}

void EffectFirework(const Recipe& r)
{
    const int32_t s = EffectSizeIndex(r.size);
    const int32_t t = r.Fresh(r.Type(kFirework), kShapeFlare);
    ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
    // The wide speed range fills the burst, where a single speed would leave a hollow circle.
    ParticleType_Speed(t, r.K(0.5f), r.K(Sized{3, 6, 8}[s]), 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Alpha2(t, 1, 0.4f);
    ParticleType_Life(t, r.Life(Sized{15, 20, 30}[s]), r.Life(Sized{25, 30, 40}[s]));
    // Direction 270 is straight down, so the sparks sink as they fade.
    ParticleType_Gravity(t, r.K(Sized{0.1f, 0.15f, 0.17f}[s]), 270);
    r.Make(t, static_cast<int32_t>(Sized{75, 150, 250}[s]));
}

void EffectSmoke(const Recipe& r, bool rising)
{
    const int32_t s = EffectSizeIndex(r.size);
    const int32_t t = r.Fresh(r.Type(rising ? kSmokeUp : kSmoke), kShapeExplosion);
    ParticleType_Size(t, Sized{0.2f, 0.4f, 0.4f}[s], Sized{0.4f, 0.7f, 1.0f}[s], r.K(-0.01f), 0);
    ParticleType_Alpha2(t, 0.4f, 0);
    const int32_t life = r.Life(Sized{25, 30, 50}[s]);
    ParticleType_Life(t, life, life);
    if (rising)
    {
        ParticleType_Speed(t, r.K(Sized{3, 5, 6}[s]), r.K(Sized{4, 6, 7}[s]), 0, 0);
        ParticleType_Direction(t, 90, 90, 0, 0);
    }
    const auto count = static_cast<int32_t>(Sized{6, 11, 16}[s]);
    const float h = Sized{5, 15, 30}[s];
    for (int32_t n = 0; n < count; ++n)
    {
        // Puffs are scattered in whole units over a square of side 2h around the point. With h 15,
        // a random value of 0.5 gives 15, which puts the puff at the centre.
        const float a = std::floor(static_cast<float>(Particle_Random()) * 2 * h);
        const float b = std::floor(static_cast<float>(Particle_Random()) * 2 * h);
        r.Make(t, 1, r.x - h + a, r.y - h + b, r.colour);
    }
}

// Star, spark and flare: one shrinking, turning particle.
void EffectGlint(const Recipe& r, int32_t first, int32_t shape)
{
    const int32_t s = EffectSizeIndex(r.size);
    const int32_t t = r.Fresh(r.Type(first), shape);
    // Size, shrink and life are matched so that a spark or flare reaches 0 as it dies: at k 1 a
    // medium one loses 0.03 in each of 25 steps, which is 0.75.
    const float size = Sized{0.4f, 0.75f, 1.2f}[s];
    if (shape == kShapeStar)
        ParticleType_Size(t, s == 0 ? 0.4f : 0.3f, s == 0 ? 0.3f : size,
                          r.K(Sized{-0.02f, -0.03f, -0.04f}[s]), 0);
    else
        ParticleType_Size(t, size, size, r.K(Sized{-0.02f, -0.03f, -0.04f}[s]), 0);
    ParticleType_Orientation(t, 0, 360, 0, 0, false);
    const int32_t life = r.Life(Sized{20, 25, 30}[s]);
    ParticleType_Life(t, life, life);
    r.Make(t, 1);
}

void EffectCloud(const Recipe& r)
{
    const int32_t s = EffectSizeIndex(r.size);
    const int32_t t = r.Fresh(r.Type(kCloud), kShapeExplosion);
    const float size = Sized{2, 4, 8}[s];
    ParticleType_Size(t, size, size, 0, 0);
    ParticleType_Scale(t, 1, 0.5f);
    // Three alphas let the cloud fade in from nothing and out again, where most recipes here start
    // visible.
    ParticleType_Alpha3(t, 0, 0.3f, 0);
    const int32_t life = r.Life(100);
    ParticleType_Life(t, life, life);
    r.Make(t, 1);
}

// Rain and snow fall over the whole current room from just above it; x and y are not used.
void EffectWeather(const Recipe& r, bool snow)
{
    // The area and the fall time come from the room, so without one nothing is made.
    if (Run_Room == nullptr) return;
    const int32_t s = EffectSizeIndex(r.size);
    const auto width = static_cast<float>(Run_Room->m_width);
    const auto height = static_cast<float>(Run_Room->m_height);
    // Rain and snow have a single slot each, so their type is not picked by size. Size sets only
    // the number of particles per call.
    const int32_t t = r.Fresh(g_effects.types[snow ? kSnow : kRain], snow ? kShapeSnow : kShapeLine);
    int32_t count;
    if (snow)
    {
        ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
        ParticleType_Alpha1(t, 0.6f);
        ParticleType_Orientation(t, 0, 360, 0, 0, false);
        ParticleType_Speed(t, r.K(2.5f), r.K(3), 0, 0);
        ParticleType_Direction(t, 240, 300, 0, 20);
        // Life follows the room height so that a flake lasts the whole fall: height 480 gives 240
        // steps at k 1, or 600 units at speed 2.5.
        const int32_t life = r.Life(height * 0.5f);
        ParticleType_Life(t, life, life);
        count = static_cast<int32_t>(Sized{1, 3, 7}[s]);
    }
    else
    {
        ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
        // The last argument makes the line shape turn with its direction of travel, so drops are
        // drawn as streaks.
        ParticleType_Orientation(t, 0, 0, 0, 0, true);
        ParticleType_Speed(t, r.K(7), r.K(7), 0, 0);
        ParticleType_Direction(t, 260, 260, 0, 0);
        ParticleType_Alpha1(t, 0.4f);
        // Rain is faster and needs fewer steps: height 480 gives 96 at k 1, or 672 units at speed
        // 7.
        const int32_t life = r.Life(height * 0.2f);
        ParticleType_Life(t, life, life);
        count = static_cast<int32_t>(Sized{2, 5, 9}[s]);
    }
    for (int32_t n = 0; n < count; ++n)
    {
        const auto u = static_cast<float>(Particle_Random());
        const auto v = static_cast<float>(Particle_Random());
        // The strip is wider than the room because the fall is slanted. For width 640 and u 0.5,
        // rain starts at x 384 and snow at 324, since snow drifts both ways and its strip is moved
        // left by 60. With v 0.5 the start is at y -20, above the room.
        r.Make(t, 1, u * 1.2f * width - (snow ? 60.0f : 0.0f), -30 + 20 * v, r.colour);
    }
}

void EffectCreateTypes()
{
    for (int32_t& type : g_effects.types)
        type = ParticleType_Create();
    g_effects.typesMade = true;
}

// A system of the engine's own, made when the index names none.
void EffectEnsureSystem(int32_t* index, float depth)
{
    // An existing system is kept with its particles, which makes repeated calls harmless to
    // running effects.
    if (ParticleSystem_Exists(*index)) return;
    *index = ParticleSystem_CreateOnLayer(-1, true);
    ParticleSystem_SetDepth(*index, depth);
}
} // namespace

// Can be called again at any time: it makes what is missing and keeps the rest. Effect_Create
// relies on this before it reads a type slot.
void Effect_Init()
{
    EffectEnsureSystem(&g_effects.below, EFFECT_BELOW_DEPTH);
    EffectEnsureSystem(&g_effects.above, EFFECT_ABOVE_DEPTH);
    if (!g_effects.typesMade)
    {
        EffectCreateTypes();
        return;
    }
    // A script may have destroyed an effect type: it is made again in a slot of its own.
    for (int32_t& type : g_effects.types)
        if (!ParticleType_Exists(type)) type = ParticleType_Create();
}

// The particles go into the system the caller names, which need not be one of the two made here.
// An unknown kind creates no particles, though the systems and types are made by then.
void Effect_Create(int32_t system, int32_t kind, int32_t size, uint32_t colour, float x, float y)
{
    Effect_Init();
    // The factor is taken once, so speeds, growth and lives within one effect agree even if the
    // measured rate changes later.
    const Recipe r{system, size, colour, x, y, Effect_RateFactor()};
    switch (kind)
    {
        case EFFECT_EXPLOSION:
            EffectExplosion(r);
            break;
        case EFFECT_RING:
            EffectRing(r, kRing, Sized{0.15f, 0.25f, 0.4f}, false);
            break;
        case EFFECT_ELLIPSE:
            EffectRing(r, kEllipse, Sized{0.2f, 0.35f, 0.6f}, true);
            break;
        case EFFECT_FIREWORK:
            EffectFirework(r);
            break;
        case EFFECT_SMOKE:
            EffectSmoke(r, false);
            break;
        case EFFECT_SMOKE_UP:
            EffectSmoke(r, true);
            break;
        case EFFECT_STAR:
            EffectGlint(r, kStar, kShapeStar);
            break;
        case EFFECT_SPARK:
            EffectGlint(r, kSpark, kShapeSpark);
            break;
        case EFFECT_FLARE:
            EffectGlint(r, kFlare, kShapeFlare);
            break;
        case EFFECT_CLOUD:
            EffectCloud(r);
            break;
        case EFFECT_RAIN:
            EffectWeather(r, false);
            break;
        case EFFECT_SNOW:
            EffectWeather(r, true);
            break;
        default:
            break;
    }
}

// Removes the particles of the two own systems and keeps the systems and types. Effects created in
// another system are not touched.
void Effect_Clear()
{
    ParticleSystem_ClearParticles(g_effects.below);
    ParticleSystem_ClearParticles(g_effects.above);
}

int32_t Effect_BelowSystem()
{
    return g_effects.below;
}

int32_t Effect_AboveSystem()
{
    return g_effects.above;
}

// Gives -1 for a number out of range and also before the types have been made.
int32_t Effect_TypeIndex(int32_t n)
{
    if (!g_effects.typesMade || n < 0 || n >= EFFECT_TYPE_COUNT) return -1;
    return g_effects.types[n];
}

// The recipes are written for 30 steps a second, and this scales them down for faster games. A
// target or measured rate of 30 or less gives 1.
float Effect_RateFactor()
{
    const double target = std::trunc(g_FrameRate.Get());
    const auto measured = static_cast<double>(g_Fps);
    if (!(target > 30) || !(measured > 30)) return 1;
    // Close to the target the steady target rate is used, so small dips do not alter effects:
    // target 60 with 58 measured gives 0.5. At 40 measured the ratio is 1.5, so the measured rate
    // counts and gives 0.75.
    return static_cast<float>(target / measured < 1.2 ? 30 / target : 30 / measured);
}

// Only forgets the indices: the systems and types they name are not destroyed here.
void Effect_Reset()
{
    g_effects = EffectState{};
}
