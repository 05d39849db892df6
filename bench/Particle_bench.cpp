// Particle update and draw: one system of four emitters holding 20,000 live particles (speed,
// gravity, three colours, three alphas, growing size). The update runs beside a plain loop doing
// the same arithmetic on a flat array of the same particles; the draw beside one loop writing the
// same quads straight into the vertex batch. Both sides are timed in the same run (CPU time of the
// thread, the best of five interleaved runs) and the ratios printed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "BenchCpuTime.h"
#include "BenchGL.h"
#include "Code/Code_GC.h"
#include "Extension/Extension_Colour.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Particle/Particle_Main.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kEmitters = 4;
constexpr int32_t kPerEmitter = 5000;
constexpr float kDegToRad = 3.1415927f / 180.0f;

int32_t g_system = -1;
int32_t g_type = -1;
// Copies of the emitters' particles, taken once in main. From then on the two sides age and move
// separately, and only Rewind brings them back to common values.
std::vector<Particle> g_flat;

// A triangle wave from -1 to 1. The fold at 2 needs period * scale to be 4, as both callers keep
// it (24 / 6 and 20 / 5). With period 24, phase 0 gives -1, phase 6 gives 0, phase 12 gives 1 and
// phase 18 folds from 3 back to 1, giving 0.
float FlatWiggle(int32_t phase, int32_t period, float scale)
{
    float p = static_cast<float>(phase % period) * scale;
    if (p > 2) p = 4 - p;
    return p - 1;
}

// The same ageing, motion and appearance as a system's update, on the flat copy.
void FlatUpdate()
{
    // The result is dereferenced unchecked, so main must have created g_type before this runs.
    const ParticleType& t = *ParticleType_Get(g_type);
    for (Particle& p : g_flat)
    {
        ++p.age;
        // An expired particle is only marked. It stays in the array, and the later loops and
        // FlatDraw still process it.
        if (p.age >= p.life) p.alive = false;
    }
    for (Particle& p : g_flat)
    {
        p.xPrevious = p.x;
        p.yPrevious = p.y;
        p.speed = std::max(p.speed + t.speedIncr, 0.0f);
        p.direction += t.dirIncr;
        p.angle += t.angIncr;
        // Speed and gravity are added as vectors. Angles run counter-clockwise while y grows
        // downwards, hence the minus signs in v: gravity at 270 degrees has a sine of -1 and so
        // adds to y.
        const float d0 = p.direction * kDegToRad, gd = t.gravDir * kDegToRad;
        const float h = p.speed * std::cos(d0) + t.gravAmount * std::cos(gd);
        const float v = -p.speed * std::sin(d0) - t.gravAmount * std::sin(gd);
        p.speed = std::sqrt(h * h + v * v);
        const float a = std::atan2(v, h) / kDegToRad;
        // Turns the y-down result of atan2 back into a counter-clockwise angle: moving straight
        // down gives a = 90 and so 270, straight up gives -90 and so 90. The floor below then
        // wraps the angle into one turn, including a 360 left by rounding.
        p.direction = a > 0 ? 360 - a : -a;
        p.direction -= 360.0f * std::floor(p.direction / 360.0f);
        // The seed shifts each particle's phase, so particles of the same age need not sway
        // together. The wiggle bends only this frame's step; the stored direction and speed stay
        // free of it.
        const float pd = FlatWiggle(p.age + 3 * p.seed, 24, 1.0f / 6);
        const float ps = FlatWiggle(p.age + 4 * p.seed, 20, 1.0f / 5);
        const float d = (p.direction + pd * t.dirWiggle) * kDegToRad;
        const float m = p.speed + ps * t.speedWiggle;
        p.x += m * std::cos(d);
        p.y -= m * std::sin(d);
    }
    for (Particle& p : g_flat)
    {
        p.xSize = std::max(p.xSize + t.sizeXIncr, 0.0f);
        p.ySize = std::max(p.ySize + t.sizeYIncr, 0.0f);
        // Maps the life to 0..2, one unit for each pair of colours. At a quarter of the life tt is
        // 0.5, halfway from the first colour to the second; at three quarters it is 1.5, halfway
        // from the second to the third.
        const float tt = std::min(2.0f * static_cast<float>(p.age) / static_cast<float>(p.life), 2.0f);
        p.colour = tt < 1 ? Colour_Merge(p.colours[0], p.colours[1], tt)
                          : Colour_Merge(p.colours[1], p.colours[2], tt - 1);
        p.alpha = Particle_AlphaOverLife(t, p.age, p.life);
    }
}

// The same quads written straight into the batch.
void FlatDraw()
{
    // Shape 1 must match the shape main gives the particle type, or the two draws would sample
    // different textures.
    CGLTexture* texture = GR_Texture_GetGLTexture(Particle_ShapeTexture(1));
    const float z = GR_GetDepth();
    for (const Particle& p : g_flat)
    {
        auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, texture, 24, 6));
        // The centre drops to whole pixels, and dx and dy are half extents: a size of 0.1 gives
        // 3.2 on each side, a quad 6.4 wide.
        const float X = std::trunc(p.x), Y = std::trunc(p.y), dx = 32 * p.xSize, dy = 32 * p.ySize;
        const uint32_t* c = GR_QuadColours(Colour_Multiply(p.colour, 0xFFFFFF), p.alpha);
        v[0] = {X - dx, Y - dy, z, c[0], 0, 0};
        v[1] = {X + dx, Y - dy, z, c[1], 1, 0};
        v[2] = {X + dx, Y + dy, z, c[2], 1, 1};
        // Two triangles share the diagonal, so the corners v[2] and v[0] are written twice to make
        // six vertices.
        v[3] = v[2];
        v[4] = {X - dx, Y + dy, z, c[3], 0, 1};
        v[5] = v[0];
    }
    GR_Batch_Flush();
    g_GL.Finish();
}

void SystemDraw()
{
    ParticleSystem_Draw(g_system, 0xFFFFFF, 1);
    GR_Batch_Flush();
    g_GL.Finish();
}

// Keeps both sides' particles alive and in view between runs.
void Rewind()
{
    for (int32_t e = 0; e < kEmitters; ++e)
    {
        // Assumes the new system numbered its emitters from 0 in order of creation. The const_cast
        // is needed because the getter's pointer is read-only.
        auto* emitter = const_cast<ParticleEmitter*>(ParticleEmitter_Get(g_system, e));
        // Only the first count entries are in use; the array may be longer.
        for (int32_t i = 0; i < emitter->count; ++i)
        {
            Particle& p = emitter->particles[static_cast<size_t>(i)];
            // Position x, direction and size are not reset and carry on from run to run on both
            // sides.
            p.age = 0;
            p.y = 20;
            p.speed = 0.5f;
        }
    }
    for (Particle& p : g_flat)
        p.age = 0, p.y = 20, p.speed = 0.5f;
}
} // namespace

int main()
{
    if (!Bench_StartGL("bench_Particle", kWidth, kHeight)) return 1;
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    Particle_CreateTextures();
    Random_SetSeed(5);

    g_type = ParticleType_Create();
    ParticleType_Shape(g_type, 1);
    // Both limits are equal and far beyond the frames timed here, so no particle expires and the
    // load stays constant.
    ParticleType_Life(g_type, 1000000, 1000000);
    ParticleType_Speed(g_type, 0.5f, 2, 0.01f, 0.2f);
    ParticleType_Direction(g_type, 0, 360, 0.5f, 3);
    ParticleType_Gravity(g_type, 0.02f, 270);
    ParticleType_Colour3(g_type, 0xFF0000, 0x00FF00, 0x0000FF);
    ParticleType_Alpha3(g_type, 1, 0.6f, 0.2f);
    ParticleType_Size(g_type, 0.05f, 0.1f, 0.0001f, 0);
    g_system = ParticleSystem_CreateOnLayer(-1, false);
    for (int32_t e = 0; e < kEmitters; ++e)
    {
        const int32_t emitter = ParticleEmitter_Create(g_system);
        ParticleEmitter_SetRegion(g_system, emitter, 0, kWidth, 0, kHeight, 0, 0);
        ParticleEmitter_Burst(g_system, emitter, g_type, kPerEmitter);
        const ParticleEmitter* made = ParticleEmitter_Get(g_system, emitter);
        // Copied straight after the burst, before any update, so both sides start from the same
        // particles.
        g_flat.insert(g_flat.end(), made->particles.begin(), made->particles.begin() + made->count);
    }
    std::printf("%d live particles in %d emitters\n", ParticleSystem_CountParticles(g_system), kEmitters);

    // Start values far above any real time, so the first run replaces them.
    double update = 1e9, flatUpdate = 1e9, draw = 1e9, flatDraw = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        // Once per run, ahead of all four timings: each draw therefore shows the particles where
        // the updates of its own side have just left them.
        Rewind();
        update = std::min(update, Bench_CpuSecondsPerFrame([] { ParticleSystem_Update(g_system); }, 20));
        flatUpdate = std::min(flatUpdate, Bench_CpuSecondsPerFrame(FlatUpdate, 20));
        draw = std::min(draw, Bench_CpuSecondsPerFrame(SystemDraw, 10));
        flatDraw = std::min(flatDraw, Bench_CpuSecondsPerFrame(FlatDraw, 10));
    }
    // A ratio above 1 means the particle system is slower than the plain loop: 300 us beside 200
    // us prints 1.50.
    std::printf("ParticleSystem_Update: %.1f us, flat loop: %.1f us, ratio %.2f (aim <= 1.5)\n", update * 1e6,
                flatUpdate * 1e6, update / flatUpdate);
    std::printf("ParticleSystem_Draw: %.1f us, straight into the batch: %.1f us, ratio %.2f (aim <= 1.3)\n",
                draw * 1e6, flatDraw * 1e6, draw / flatDraw);
    // The particle data and textures are released before the renderer is shut down.
    Particle_FreeAll();
    GR_Texture_FreeAll();
    ES2Renderer_Shutdown();
    return 0;
}
