// Particle birth, emission and the once-per-frame update of the systems.
#include <algorithm>
#include <cmath>

#include "Code/Code_Error.h"
#include "Debug/Debug_Profiler.h"
#include "Extension/Extension_Colour.h"
#include "Particle/Particle_Internal.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Random.h"
#include "Run/Run_Frame.h"

namespace
{
constexpr float kParticleDegToRad = 3.1415927f / 180.0f;
constexpr int32_t kParticleProfileKind = 6;
constexpr int32_t kParticleProfileSection = 11;

int32_t ParticleTruncToInt(double v)
{
    // The comparison is negated so that NaN, which fails it, gives INT32_MIN too. Both limits are
    // tested before the cast because casting a double outside the int32_t range is undefined.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// One coordinate of a region by its distribution.
double ParticleDistributionDraw(int32_t distribution)
{
    if (distribution != 1 && distribution != 2) return Particle_Random();
    double g = 0;
    // Rejection sampling: g is uniform over -3..3 and is kept with probability exp(-g²/2), which
    // leaves a bell curve centred on 0.
    do
        g = (Particle_Random() - 0.5) * 6;
    while (!(Particle_Random() < std::exp(-g * g / 2)));
    // Distribution 1 maps -3..3 onto 0..1, so points gather round 0.5.
    if (distribution == 1) return (g + 3) / 6;
    // Distribution 2 wraps the same curve round, so points gather at both ends: g = 0.6 gives 0.1
    // and g = -0.6 gives 0.9.
    return g < 0 ? (g + 6) / 6 : g / 6;
}

bool ParticleRegionKeeps(int32_t shape, double r, double s)
{
    // r and s are positions within a unit square. Measured from its centre, shape 1 keeps the
    // inscribed ellipse and shape 2 the inscribed diamond. The corner (0, 0) gives 0.25 + 0.25 =
    // 0.5, above 0.25, so shape 1 drops it.
    const double t = r - 0.5, q = s - 0.5;
    switch (shape)
    {
        case 1:
            return t * t + q * q <= 0.25;
        case 2:
            return std::fabs(t) + std::fabs(q) <= 0.5;
        default:
            return true;
    }
}

// How many particles a spawn number gives: a negative -k one with chance 1 / k, and a fraction
// one more with its own chance.
int32_t ParticleSpawnCount(double n)
{
    if (n < 0)
    {
        const double k = std::trunc(-n);
        if (Random_NextInt(ParticleTruncToInt(k)) != 0) return 0;
        // The chance has been taken, so n becomes exactly 1 and the fraction test below adds
        // nothing.
        n = 1;
    }
    // For n = 2.25, whole is 2 and f is 0.25, so the result is 2, or 3 about one time in four.
    const double whole = std::trunc(n);
    int32_t w = ParticleTruncToInt(whole);
    const double f = n - whole;
    if (f > 0 && Particle_Random() <= f) ++w;
    return w;
}

// A step or death number as a count: -k makes one with chance 1 / k.
int32_t ParticleChildCount(int32_t number)
{
    if (number >= 0) return number;
    // The number is widened before it is negated, since -INT32_MIN does not fit in an int32_t.
    const double k = -static_cast<double>(number);
    return std::trunc(Particle_Random() * k) == 0 ? 1 : 0;
}

// Appends up to n newborn particles at one point. Space is reserved first because each is built in
// the slot at e->count, which becomes part of the list only when Particle_Init succeeds. The
// reserve can move the list, so a Particle pointer taken earlier must not be used after this call.
void ParticleAppendAt(int32_t system, ParticleEmitter* e, int32_t type, int32_t n, float x, float y)
{
    if (n <= 0 || !ParticleType_Exists(type)) return;
    Particle_Reserve(e, n);
    for (int32_t i = 0; i < n; ++i)
        if (Particle_Init(system, type, &e->particles[static_cast<size_t>(e->count)], x, y)) ++e->count;
}

// A triangle wave between -1 and 1. The period times the scale must be 4: with period 24 and scale
// 1/6, phase 0 gives -1, 6 gives 0, 12 gives 1 and 18 gives 0 again. The phase must not be
// negative, or the remainder would be negative too.
float ParticleWiggle(int32_t phase, int32_t period, float scale)
{
    float p = static_cast<float>(phase % period) * scale;
    if (p > 2) p = 4 - p;
    return p - 1;
}

// Ages the particles, spawns their step and death children, then closes the gaps the dead leave.
// It must run before the motion and appearance passes, which do not test the alive flag.
void ParticleEmitterUpdateLife(int32_t system, ParticleEmitter* e)
{
    bool selfSpawn = false;
    // Particles born in this pass are aged in it too, but spawn nothing before the next one: a type
    // of life 1 that dies into itself, or two types that step each other, would otherwise never
    // let the pass end.
    const int32_t parents = e->count;
    // The bound is read afresh each turn because ParticleAppendAt raises e->count, which is how
    // the newborn get their turn in the same pass.
    for (int32_t i = 0; i < e->count; ++i)
    {
        Particle* p = &e->particles[static_cast<size_t>(i)];
        ++p->age;
        // A null type marks a newborn. It can still die here when its life is 1, but without
        // leaving a death child.
        const ParticleType* type = i < parents ? ParticleType_Get(p->type) : nullptr;
        // The position is copied out before any spawn, since appending can move the list that p
        // points into.
        const float x = p->x, y = p->y;
        const int32_t ownType = p->type;
        if (p->age >= p->life)
        {
            p->alive = false;
            if (type != nullptr)
                ParticleAppendAt(system, e, type->deathType, ParticleChildCount(type->deathNumber), x, y);
            // A dying particle makes no step children, only death children.
            continue;
        }
        if (type == nullptr) continue;
        const int32_t s = ParticleChildCount(type->stepNumber);
        if (s <= 0) continue;
        // A step into its own type is not carried out, only noted, and the other particles still
        // get their turn before the error is raised.
        if (type->stepType == ownType)
        {
            selfSpawn = true;
            continue;
        }
        ParticleAppendAt(system, e, type->stepType, s, x, y);
    }
    // Survivors slide down in place and keep their order. kept never passes i, so no unread
    // particle is overwritten: A, dead, C becomes A, C with a count of 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < e->count; ++i)
    {
        if (!e->particles[static_cast<size_t>(i)].alive) continue;
        if (kept != i) e->particles[static_cast<size_t>(kept)] = e->particles[static_cast<size_t>(i)];
        ++kept;
    }
    e->count = kept;
    // Raised once the dead are gone: the error leaves the update, and a dead particle left in the
    // list would die (and spawn) again in the next one.
    if (selfSpawn) KQError("Error: a particle cannot spawn another of the same type");
}

void ParticleEmitterUpdateMotion(ParticleEmitter* e)
{
    for (int32_t i = 0; i < e->count; ++i)
    {
        Particle& p = e->particles[static_cast<size_t>(i)];
        const ParticleType* type = ParticleType_Get(p.type);
        if (type == nullptr) continue;
        p.xPrevious = p.x;
        p.yPrevious = p.y;
        // Speed stops at 0, so a negative increment slows a particle down but does not turn it
        // round.
        p.speed = std::max(p.speed + type->speedIncr, 0.0f);
        p.direction += type->dirIncr;
        p.angle += type->angIncr;
        // Gravity is added as a vector and the sum is turned back into speed and direction. Angles
        // run counterclockwise while y grows downwards, hence the negated sines. Speed 3 at 0
        // degrees with gravity 4 at 270 gives h = 3, v = 4, speed 5 and a direction of about
        // 306.87.
        if (type->gravAmount != 0)
        {
            const float g = type->gravAmount;
            const float d = p.direction * kParticleDegToRad, gd = type->gravDir * kParticleDegToRad;
            const float h = p.speed * std::cos(d) + g * std::cos(gd);
            const float v = -p.speed * std::sin(d) - g * std::sin(gd);
            p.speed = std::sqrt(h * h + v * v);
            if (h == 0)
                p.direction = v > 0 ? 270.0f : 90.0f;
            else
            {
                // atan2 sees y pointing down, so its sign is reversed here: a = 90 (downwards)
                // becomes 270 and a = -90 (upwards) becomes 90.
                const float a = std::atan2(v, h) / kParticleDegToRad;
                p.direction = a > 0 ? 360 - a : -a;
            }
            // Brings the direction into 0..360. A very small positive a can make 360 - a round to
            // 360, which this turns into 0.
            p.direction -= 360.0f * std::floor(p.direction / 360.0f);
        }
        // The wiggles are worked out from age and seed each frame and never written back to
        // direction or speed, so they do not build up. Different periods and seed factors keep the
        // two out of step, and the seed keeps particles of equal age from swaying together.
        const float pd = ParticleWiggle(p.age + 3 * p.seed, 24, 1.0f / 6);
        const float ps = ParticleWiggle(p.age + 4 * p.seed, 20, 1.0f / 5);
        const float d = (p.direction + pd * type->dirWiggle) * kParticleDegToRad;
        const float m = p.speed + ps * type->speedWiggle;
        p.x += m * std::cos(d);
        p.y -= m * std::sin(d);
    }
}

void ParticleEmitterUpdateAppearance(ParticleEmitter* e)
{
    for (int32_t i = 0; i < e->count; ++i)
    {
        Particle& p = e->particles[static_cast<size_t>(i)];
        const ParticleType* type = ParticleType_Get(p.type);
        if (type == nullptr) continue;
        // Sizes stop at 0, so a shrinking particle vanishes instead of growing again mirrored.
        p.xSize = std::max(p.xSize + type->sizeXIncr, 0.0f);
        p.ySize = std::max(p.ySize + type->sizeYIncr, 0.0f);
        // The colour follows the particle's own mode and colours, copied at birth, whereas the
        // alpha is read from the type. A later change to the type's alpha therefore reaches living
        // particles.
        Particle_UpdateColour(&p);
        p.alpha = Particle_AlphaOverLife(*type, p.age, p.life);
    }
}

double ParticleTimeStep(int32_t unit)
{
    // Unit 1 counts updates, one per call. Other units count g_DeltaTime scaled by a millionth, so
    // 16667 gives a step of about 0.0167.
    if (unit == 1) return 1;
    return static_cast<float>(static_cast<double>(g_DeltaTime) * 0.000001);
}

void ParticleEmitterEmit(int32_t system, int32_t emitter, const ParticleEmitter* e)
{
    ParticleEmitter_SpawnRegion(system, emitter, e->shape, e->distribution, e->type, e->xMin, e->yMin,
                                e->xMax - e->xMin, e->yMax - e->yMin, e->number);
}
} // namespace

// Fills a particle slot from its type. A missing type returns false before anything is written,
// and callers then leave e->count alone so the slot is not taken up.
bool Particle_Init(int32_t system, int32_t type, Particle* p, float x, float y)
{
    const ParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return false;
    p->alive = true;
    p->type = type;
    p->x = p->xPrevious = x;
    p->y = p->yPrevious = y;
    p->speed = static_cast<float>(Particle_RandomRange(t->speedMin, t->speedMax));
    p->direction = static_cast<float>(Particle_RandomRange(t->dirMin, t->dirMax));
    p->angle = static_cast<float>(Particle_RandomRange(t->angMin, t->angMax));
    p->life = ParticleTruncToInt(Particle_RandomRange(t->lifeMin, t->lifeMax));
    p->age = 0;
    p->colourMode = t->colourMode;
    std::copy(std::begin(t->colour), std::end(t->colour), p->colours);
    // Needs age, life, mode and colours to be set already: age 0 is what makes the modes that pick
    // a random colour pick it now.
    Particle_UpdateColour(p);
    p->alpha = t->alpha1;
    // One draw serves both sizes, so width and height grow together: ranges 10..20 and 20..40 with
    // u = 0.5 give 15 by 30.
    const double u = Particle_Random();
    p->xSize = static_cast<float>(t->sizeXMin + (t->sizeXMax - t->sizeXMin) * u);
    p->ySize = static_cast<float>(t->sizeYMin + (t->sizeYMax - t->sizeYMin) * u);
    p->startImage = t->random ? static_cast<int32_t>(Random_NextInt(10000)) : t->subimage;
    p->image = static_cast<float>(p->startImage);
    // In global space particles live in world coordinates, so the system's rotation is added to
    // the direction once, at birth. Turning the system later does not bend the path of particles
    // already out.
    if (const ParticleSystem* s = ParticleSystem_Get(system); s != nullptr && s->globalSpace)
        p->direction += std::atan2(s->matrix[4], s->matrix[0]) * 57.29578f;
    p->seed = static_cast<int32_t>(Random_NextInt(100000));
    return true;
}

void Particle_UpdateColour(Particle* p)
{
    // A life of 0 or less counts as birth too, which keeps the modes that divide by life from
    // dividing by zero.
    const bool atBirth = p->age < 1 || p->life <= 0;
    const uint32_t* c = p->colours;
    auto merge = [](uint32_t a, uint32_t b, float t) { return Colour_Merge(a & 0xFFFFFF, b & 0xFFFFFF, t); };
    switch (p->colourMode)
    {
        case 0:
            p->colour = c[0] & 0xFFFFFF;
            break;
        case 1:
            p->colour = atBirth
                            ? c[0] & 0xFFFFFF
                            : merge(c[0], c[1],
                                    std::min(static_cast<float>(p->age) / static_cast<float>(p->life), 1.0f));
            break;
        case 2:
        {
            if (atBirth)
            {
                p->colour = c[0] & 0xFFFFFF;
                break;
            }
            // t runs over 0..2 across the life, the first half blending colours 0 and 1 and the
            // second half colours 1 and 2. Age 30 of life 40 gives t = 1.5, halfway between
            // colours 1 and 2.
            const float t = std::min(2.0f * static_cast<float>(p->age) / static_cast<float>(p->life), 2.0f);
            p->colour = t < 1 ? merge(c[0], c[1], t) : merge(c[1], c[2], t - 1);
            break;
        }
        case 3:
        case 4:
        {
            // These modes choose their colour once. Later calls leave p->colour as it is, since a
            // new draw each frame would make the particle flicker.
            if (!atBirth) break;
            int32_t v[3];
            // The colours serve as three low and high pairs here, entries 0 and 1 for the first
            // channel up to 4 and 5 for the third.
            for (int32_t k = 0; k < 3; ++k)
                v[k] = ParticleTruncToInt(Particle_RandomRange(c[2 * k], c[2 * k + 1]));
            if (p->colourMode == 3)
                p->colour = static_cast<uint32_t>(v[0] & 255) | static_cast<uint32_t>(v[1] & 255) << 8 |
                            static_cast<uint32_t>(v[2] & 255) << 16;
            else
                p->colour = Colour_HSVToRGB(Colour_Clamp255(static_cast<float>(v[0])),
                                            Colour_Clamp255(static_cast<float>(v[1])),
                                            Colour_Clamp255(static_cast<float>(v[2])));
            break;
        }
        case 5:
            if (atBirth) p->colour = merge(c[0], c[1], static_cast<float>(Particle_Random()));
            break;
        default:
            break;
    }
}

// Spawns particles over a region given by a corner and a size. It does not look at the emitter's
// inUse or enabled flags, so callers that care test them first.
void ParticleEmitter_SpawnRegion(int32_t system, int32_t emitter, int32_t shape, int32_t distribution,
                                 int32_t type, float x, float y, float width, float height, float number)
{
    ParticleSystem* s = Particle_SystemAt(system);
    ParticleEmitter* e = Particle_EmitterAt(system, emitter);
    if (s == nullptr || e == nullptr || !ParticleType_Exists(type)) return;
    double n = number;
    // A relative number is a density over the region's area: 10 over 100 by 100 gives 10 * 10000 *
    // 0.00003 = 3 particles.
    if (e->relative) n = number * width * height * 0.00003;
    const int32_t w = ParticleSpawnCount(n);
    if (w <= 0) return;
    // The region is held as a corner c and two edge vectors a and b, and a point is c + r * a + v
    // * b. This lets a turned or skewed region use the same loop as an upright one.
    float cx = x, cy = y, ax = width, ay = 0, bx = 0, by = height;
    // In global space the corner takes the system's position and the whole matrix, while the edges
    // take no translation because they are differences. With an identity matrix moved by m[12] =
    // 100, s->x = 5 and x = 10 give cx = 115.
    if (s->globalSpace)
    {
        const float* m = s->matrix;
        const float px = s->x + x, py = s->y + y;
        cx = m[0] * px + m[4] * py + m[12];
        cy = m[1] * px + m[5] * py + m[13];
        ax = m[0] * width, ay = m[1] * width;
        bx = m[4] * height, by = m[5] * height;
    }
    Particle_Reserve(e, w);
    for (int32_t made = 0; made < w;)
    {
        double r = 0, q = 0;
        // Both coordinates are drawn again until the shape keeps them, so a rejected point does
        // not lower the number spawned.
        do
        {
            r = ParticleDistributionDraw(distribution);
            q = ParticleDistributionDraw(distribution);
            // With both coordinates drawn towards the ends, points would crowd into the corners.
            // Making one of them uniform spreads them along all four edges.
            if (distribution == 2 && shape != 3)
            {
                if (Particle_Random() < 0.5)
                    r = Particle_Random();
                else
                    q = Particle_Random();
            }
        } while (!ParticleRegionKeeps(shape, r, q));
        // Shape 3 is a line: using r for both edges puts each point on the diagonal from the
        // corner to the one opposite.
        const double v = shape == 3 ? r : q;
        const auto px = static_cast<float>(cx + r * ax + v * bx);
        const auto py = static_cast<float>(cy + r * ay + v * by);
        if (Particle_Init(system, type, &e->particles[static_cast<size_t>(e->count)], px, py)) ++e->count;
        ++made;
    }
}

// Spawns at once over the emitter's own region, with the type and number the caller gives. The
// emitter's delay and interval are neither consulted nor changed.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number)
{
    const ParticleEmitter* e = Particle_EmitterAt(system, emitter);
    if (e == nullptr || !e->inUse || !e->enabled) return;
    ParticleEmitter_SpawnRegion(system, emitter, e->shape, e->distribution, type, e->xMin, e->yMin,
                                e->xMax - e->xMin, e->yMax - e->yMin, number);
}

namespace
{
void ParticleCreateAt(int32_t system, int32_t type, int32_t number, float x, float y, const uint32_t* colour)
{
    ParticleSystem* s = Particle_SystemAt(system);
    if (s == nullptr)
    {
        g_ConsoleOutput.Output("part_particles_create :: particle system does not exist!\n");
        return;
    }
    if (!ParticleType_Exists(type))
    {
        g_ConsoleOutput.Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    int32_t target = -1;
    // The first enabled emitter in use takes the particles, and one is created only when there is
    // none, so repeated calls share an emitter.
    for (size_t i = 0; i < s->emitters.size() && target == -1; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->inUse) target = static_cast<int32_t>(i);
    if (target == -1) target = ParticleEmitter_Create(system);
    ParticleEmitter* e = Particle_EmitterAt(system, target);
    if (number < 1) return;
    Particle_Reserve(e, number);
    for (int32_t i = 0; i < number; ++i)
    {
        Particle* p = &e->particles[static_cast<size_t>(e->count)];
        if (!Particle_Init(system, type, p, x, y)) continue;
        // This must follow Particle_Init, which copies the type's mode and colours. Mode 0 then
        // makes later updates keep the given colour instead of the type's.
        if (colour != nullptr)
        {
            p->colourMode = 0;
            p->colours[0] = *colour;
        }
        ++e->count;
    }
}
} // namespace

void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y)
{
    ParticleCreateAt(system, type, number, x, y, nullptr);
}

void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, uint32_t colour, int32_t number,
                                          float x, float y)
{
    ParticleCreateAt(system, type, number, x, y, &colour);
}

void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y)
{
    ParticleSystem* s = Particle_SystemAt(system);
    if (s == nullptr)
    {
        g_ConsoleOutput.Output("part_particles_burst :: particle system does not exist!\n");
        return;
    }
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr)
    {
        g_ConsoleOutput.Output("part_particles_burst :: particle system asset does not exist!\n");
        return;
    }
    const size_t k = a->emitters.size();
    // Enabled emitters of the system are used again in slot order and new ones are made only to
    // reach k. With two enabled and k = 3, one is created.
    std::vector<int32_t> targets;
    for (size_t i = 0; i < s->emitters.size(); ++i)
        if (s->emitters[i]->enabled) targets.push_back(static_cast<int32_t>(i));
    while (targets.size() < k)
        targets.push_back(ParticleEmitter_Create(system));
    for (size_t i = 0; i < k; ++i)
    {
        // The asset's emitters are taken from last to first: with k = 3, target 0 receives emitter
        // 2 and target 2 receives emitter 0.
        const int32_t at = a->emitters[k - 1 - i];
        const ParticleEmitter* from = ParticleAssetEmitter_Get(at);
        if (from == nullptr)
        {
            // Only an index outside the table is reported. An empty slot inside it is passed over
            // silently.
            if (at < 0 || at >= ParticleAssetEmitter_Count())
                g_ConsoleOutput.Output(
                    "Particle system asset \"%s\": emitter index %d names no emitter; skipped\n",
                    a->name.c_str(), at);
            continue;
        }
        if (!from->enabled) continue;
        ParticleEmitter_SpawnRegion(system, targets[i], from->shape, from->distribution, from->type,
                                    from->xMin + x, from->yMin + y, from->xMax - from->xMin,
                                    from->yMax - from->yMin, from->number);
    }
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (ParticleSystem* s = Particle_SystemAt(system))
        for (auto& e : s->emitters)
        {
            // The storage is released as well as the count reset, and the emitters themselves
            // stay. Particle_Reserve has to run before particles are added again.
            e->particles.clear();
            e->particles.shrink_to_fit();
            e->count = 0;
        }
}

int32_t ParticleSystem_CountParticles(int32_t system)
{
    int32_t n = 0;
    if (const ParticleSystem* s = ParticleSystem_Get(system))
        for (const auto& e : s->emitters)
            n += e->count;
    return n;
}

void ParticleSystem_Update(int32_t index)
{
    ParticleSystem* s = Particle_SystemAt(index);
    if (s == nullptr) return;
    for (size_t i = 0; i < s->emitters.size(); ++i)
    {
        ParticleEmitter* e = s->emitters[i].get();
        // An emitter no longer in use is still updated while draining, so that its remaining
        // particles can finish their lives.
        if (!e->enabled || !(e->inUse || e->draining)) continue;
        const auto emitter = static_cast<int32_t>(i);
        // Life comes first so the dead are not moved and the appearance sees the new age. Emission
        // comes after all three passes, so particles emitted now are first aged in the next
        // update.
        ParticleEmitterUpdateLife(index, e);
        ParticleEmitterUpdateMotion(e);
        ParticleEmitterUpdateAppearance(e);
        // While a delay runs the interval stands still. A delay of 3 in unit 1 emits on the third
        // update, and the interval starts counting on the one after.
        if (e->delay > 0)
        {
            e->delay -= ParticleTimeStep(e->delayUnit);
            if (e->delay <= 0 && e->inUse && e->enabled) ParticleEmitterEmit(index, emitter, e);
            continue;
        }
        // An emitter in mode 1 has no interval, so here it emits only when its delay runs out.
        if (e->mode != 1)
        {
            e->interval -= ParticleTimeStep(e->intervalUnit);
            if (e->interval <= 0 && e->inUse && e->enabled)
            {
                ParticleEmitterEmit(index, emitter, e);
                // A new interval is set after each emission. Without it the interval would stay at
                // or below 0 and the emitter would fire on every update.
                ParticleEmitter_RedrawInterval(e);
            }
        }
        if (e->count == 0) e->draining = false;
    }
}

void ParticleSystem_UpdateAll()
{
    Profiler_BeginScope(kParticleProfileKind, kParticleProfileSection, "ParticleSystem_UpdateAll");
    for (size_t i = 0; i < g_ParticleTables.systems.size(); ++i)
    {
        const ParticleSystem* s = g_ParticleTables.systems[i].get();
        // Systems with automatic update off are passed over and advance only through direct calls
        // to ParticleSystem_Update.
        if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(static_cast<int32_t>(i));
    }
    Profiler_EndScope();
}
