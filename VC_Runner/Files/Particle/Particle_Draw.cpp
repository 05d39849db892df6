// Drawing the particles of a system: sprites through the sprite draw, game-supplied shape items
// through the item draw, built-in shapes as raw triangles in the vertex batch.
#include <cmath>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Extension/Extension_Colour.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Particle/Particle_Internal.h"
#include "Particle/Particle_Main.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// DrawEmitter saves and restores these four states by position, so its saved array runs parallel
// to this one.
constexpr uint32_t kParticleBlendStates[4] = {6, 7, 34, 35};
constexpr int32_t kParticleTriangleList = 4;

// A triangle wave with a period of 16 that runs from -1 to 1 for phases of 0 or more: phase 0
// gives -1, 4 gives 0, 8 gives 1 and 12 gives 0 again.
float ParticleDrawWiggle(int32_t phase)
{
    float p = static_cast<float>(phase % 16) * 0.25f;
    if (p > 2) p = 4 - p;
    return p - 1;
}

// The length of a sprite's animation: its frame count, or the first animation's duration in
// seconds for a skeleton sprite.
double ParticleSpriteSpan(const CSprite* sprite, bool* skeleton)
{
    *skeleton = false;
    if (sprite->skeleton != nullptr && sprite->skeleton->skeletonData != nullptr)
    {
        *skeleton = true;
        const auto& animations = sprite->skeleton->skeletonData->animations;
        // A skeleton without animations has span 0, which holds a stretched particle at its start
        // image.
        return animations.Size() > 0 ? animations[0]->duration : 0;
    }
    return sprite->frameCount;
}

// Writes one shape as two triangles around (px, py). The quad is 64 units on a side before xs and
// ys, and angle is in degrees.
void ParticleDrawShapeQuad(CGLTexture* texture, float px, float py, float xs, float ys, float angle,
                           uint32_t colour, float alpha)
{
    auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kParticleTriangleList, texture, 24, 6));
    // Without room in the batch this one shape is dropped. Otherwise all six reserved vertices are
    // filled below.
    if (v == nullptr) return;
    // Only the centre is cut to whole units, toward zero (10.7 becomes 10, -10.7 becomes -10). The
    // corners keep their fractions, so scaling and turning stay smooth.
    const float X = std::trunc(px), Y = std::trunc(py);
    const float dx = 32 * xs, dy = 32 * ys;
    const float cx[4] = {-dx, dx, dx, -dx}, cy[4] = {-dy, -dy, dy, dy};
    float x[4], y[4];
    if (std::fabs(angle) >= 0.0001f)
    {
        const float a = angle * 0.017453292f, c = std::cos(a), s = std::sin(a);
        for (int32_t k = 0; k < 4; ++k)
        {
            // With y growing downward a positive angle turns counterclockwise: at 90 degrees the
            // offset (32, 0) becomes (0, -32), straight up.
            x[k] = X + cx[k] * c + cy[k] * s;
            y[k] = Y - cx[k] * s + cy[k] * c;
        }
    }
    else
        for (int32_t k = 0; k < 4; ++k)
        {
            x[k] = X + cx[k];
            y[k] = Y + cy[k];
        }
    const uint32_t* colours = GR_QuadColours(colour, alpha);
    const float z = GR_GetDepth();
    // Corners run top left, top right, bottom right, bottom left. Both triangles share the
    // diagonal from corner 0 to corner 2.
    constexpr int32_t order[6] = {0, 1, 2, 2, 3, 0};
    constexpr float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int32_t k = 0; k < 6; ++k)
    {
        const int32_t c = order[k];
        v[k] = GRVertex24{x[c], y[c], z, colours[c], us[c], vs[c]};
    }
}
} // namespace

// Draws the particles from first up to but not including end, moving by step, which may be
// negative. Colour and alpha are the caller's tint on top of those of the system and the particle.
void ParticleSystem_DrawEmitter(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                uint32_t colour, float alpha)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    ParticleEmitter* e = Particle_EmitterAt(system, emitter);
    // A step of 0 would never move i, so it is refused along with a missing system or emitter.
    if (s == nullptr || e == nullptr || step == 0) return;
    // The states are read before any particle changes them, so the restore returns to the caller's
    // blending and not to a fixed mode.
    uint32_t saved[4];
    for (int32_t k = 0; k < 4; ++k)
        saved[k] = g_RenderStateManager.GetRenderState(kParticleBlendStates[k]);
    auto restoreBlend = [&saved]()
    {
        for (int32_t k = 0; k < 4; ++k)
            g_RenderStateManager.SetRenderState(kParticleBlendStates[k], saved[k]);
    };
    const float ox = s->globalSpace ? 0 : s->x, oy = s->globalSpace ? 0 : s->y;
    bool additive = false;
    for (int32_t i = first; step > 0 ? i < end : i > end; i += step)
    {
        if (i < 0 || i >= e->count) break;
        Particle& p = e->particles[static_cast<size_t>(i)];
        const ParticleType* type = ParticleType_Get(p.type);
        // A particle that cannot be drawn is left out alone: the ones after it still draw.
        if (p.life < 1 || type == nullptr) continue;
        // A type whose sprite does not exist falls back to its shape.
        CSprite* sprite = Sprite_Exists(type->sprite) ? Sprite_Data(type->sprite) : nullptr;
        TPageEntry* item = nullptr;
        CGLTexture* texture = nullptr;
        if (sprite != nullptr)
        {
            if (sprite->frameCount <= 0 && sprite->skeleton == nullptr) continue;
        }
        else
        {
            if (type->shape < 0 || type->shape >= PARTICLE_SHAPE_COUNT) continue;
            // A shape item takes precedence. The built-in texture is looked up only without one,
            // and page -1 means there is none.
            item = g_ParticleTables.shapeItems[type->shape];
            if (item == nullptr)
            {
                const int32_t page = g_ParticleTables.shapeTextures[type->shape];
                texture = page != -1 ? GR_Texture_GetGLTexture(page) : nullptr;
                if (texture == nullptr) continue;
            }
        }
        // Animation advances here, once per draw, so an unstretched particle stands still while
        // its system is not drawn.
        if (sprite != nullptr && type->animate)
        {
            bool skeleton = false;
            const double span = ParticleSpriteSpan(sprite, &skeleton);
            if (type->stretch)
                p.image = static_cast<float>(p.startImage + span * p.age / p.life);
            else if (!skeleton)
                p.image += 1;
            else if (const double rate = g_FrameRate.Get(); rate != 0)
                p.image += static_cast<float>(1 / rate);
        }
        // The seed shifts each particle's phase so that neighbours do not wiggle together, and
        // doubling it here separates turning from size. Age 5 with seed 3 gives phases 11 and 8,
        // so pa is 0.25 and pz is 1.
        const float pa = ParticleDrawWiggle(p.age + 2 * p.seed);
        const float pz = ParticleDrawWiggle(p.age + p.seed);
        const float angle = p.angle + (type->angRelative ? p.direction : 0) + pa * type->angWiggle;
        const float xs = (p.xSize + pz * type->sizeXWiggle) * type->xScale;
        const float ys = (p.ySize + pz * type->sizeYWiggle) * type->yScale;
        // Blending changes only where additive and normal particles meet, so a run of one kind
        // shares its state.
        if (type->additive && !additive)
        {
            GR_SetBlendModeKind(1);
            additive = true;
        }
        else if (!type->additive && additive)
        {
            restoreBlend();
            additive = false;
        }
        const uint32_t c =
            Colour_Multiply(s->colour & 0xFFFFFF, Colour_Multiply(p.colour & 0xFFFFFF, colour & 0xFFFFFF));
        const float a = s->alpha * p.alpha * alpha;
        const float x = ox + p.x, y = oy + p.y;
        if (sprite != nullptr)
            sprite->Draw(c, p.image, x, y, xs, ys, angle, a);
        else if (item != nullptr)
            GR_Texture_DrawItem(item, c, 32, 32, x, y, xs, ys, angle * 0.017453292f, a);
        else
            ParticleDrawShapeQuad(texture, x, y, xs, ys, angle, c, a);
    }
    // The loop can end, or break on a bad index, while additive blending is still on.
    if (additive) restoreBlend();
}

void ParticleSystem_Draw(int32_t index, uint32_t colour, float alpha)
{
    const ParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    Matrix saved;
    // Particles of a global-space system hold world positions, so the current world matrix must
    // not move them. It is set aside for the whole system and put back after the last emitter.
    if (s->globalSpace)
    {
        GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
        GR_View_SetChanged();
    }
    for (size_t i = 0; i < s->emitters.size(); ++i)
    {
        const ParticleEmitter* e = s->emitters[i].get();
        if (!e->enabled) continue;
        const auto emitter = static_cast<int32_t>(i);
        // Later draws cover earlier ones, so this picks which end of the list lies on top.
        // Backwards, 3 particles go 2, 1, 0, and an empty emitter starts at -1, equal to its end,
        // and draws nothing.
        if (s->oldToNew)
            ParticleSystem_DrawEmitter(index, emitter, 0, e->count, 1, colour, alpha);
        else
            ParticleSystem_DrawEmitter(index, emitter, e->count - 1, -1, -1, colour, alpha);
    }
    if (s->globalSpace)
    {
        GR_Transform_SetMatrix(MATRIX_WORLD, saved);
        GR_View_SetChanged();
    }
}
