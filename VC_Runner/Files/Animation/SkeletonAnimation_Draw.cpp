// Skeleton drawing: posed skeletons into the vertex batch (slot blend modes, tint black, clipping),
// bounding-box outlines, the bounds queries, the slot search and the collision tests of the
// bounding-box polygons.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelBounds.h"
#include "Animation/Runtime/SkelClipper.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Instance/Instance.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"

// Render reads this flag on each call. While it is false no blend state is touched, so every slot
// is drawn with whatever blending the caller has set. While it is true the four blend states are
// saved, set again for each slot that has an attachment, and put back at the end.
bool g_SkeletonBlendModes = false;

namespace
{
constexpr double kDrawPi = 3.14159265358979323846;
// Both kinds are lists: each group of three (or two) vertices stands alone, so a batch may be cut
// between groups but not inside one.
constexpr int32_t kDrawTriangleList = 4;
constexpr int32_t kDrawLineList = 2;
// Whole triangles that fit one batch reservation.
constexpr int32_t kDrawChunkIndices = BATCH_MAX_VERTS / 3 * 3;

// The tint uniform as last sent, kept between draws so that Render sends it, and flushes the batch
// for it, only when the shader or the values change.
struct SkeletonTintCache
{
    const CShader* shader = nullptr;
    // Index of the tint uniform in `shader`; a negative index means there is nothing to send, and
    // Render then skips the whole tint step.
    int32_t uniform = -1;
    float values[4] = {0, 0, 0, 0};
};
SkeletonTintCache g_SkeletonTint;

// The world vertices of one attachment: grown to powers of two, never shrunk.
std::vector<float> g_SkeletonWorld;
// Returns a buffer of at least `floats` floats; 10 floats, for instance, give a buffer of 16.
// There is one shared buffer, so the next call hands out the same memory and may move it when it
// grows: finish with one attachment's vertices before asking for the next.
float* SkeletonScratch(int32_t floats)
{
    size_t want = 4;
    while (want < static_cast<size_t>(std::max(floats, 4)))
        want *= 2;
    if (g_SkeletonWorld.size() < want) g_SkeletonWorld.resize(want);
    return g_SkeletonWorld.data();
}

// Picks the source and destination factors that Render writes to the colour and alpha blend states
// alike. Premultiplied pages change the source factor of the normal and additive modes only; a
// mode outside the four listed gets the pair that normal uses for pages that are not
// premultiplied.
void SkeletonBlendFactors(int32_t mode, bool premultiplied, uint32_t* src, uint32_t* dest)
{
    switch (mode)
    {
        case SKEL_BLEND_NORMAL:
            *src = premultiplied ? 2 : 5, *dest = 6;
            return;
        case SKEL_BLEND_ADDITIVE:
            *src = premultiplied ? 2 : 5, *dest = 2;
            return;
        case SKEL_BLEND_MULTIPLY:
            *src = 9, *dest = 6;
            return;
        case SKEL_BLEND_SCREEN:
            *src = 2, *dest = 4;
            return;
        default:
            *src = 5, *dest = 6;
            return;
    }
}

// Cuts off the fraction and keeps the low 8 bits: 127.5 gives 127, while 256 wraps to 0 instead of
// staying at 255. A caller whose value may leave 0..255 has to clamp it first, as
// Skeleton_DrawBounds does with the draw alpha.
uint32_t SkeletonColourByte(double v)
{
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFF;
}

// The temporary skeleton of one draw, deleted (or, when script code destroyed it, left to its
// pin) at the end of the call.
struct SkeletonTemporary
{
    // Either the state of a real instance, which outlives the draw, or one made for this call;
    // `owned` tells them apart, and only an owned one is destroyed here.
    CSkeletonInstance* instance;
    bool owned;
    ~SkeletonTemporary()
    {
        if (owned) CSkeletonInstance::Destroy(instance);
    }
};

// The edge value of the point against the edge a -> b.
float SkeletonEdge(float px, float py, float xa, float ya, float xb, float yb)
{
    // The sign tells the side and 0 means on the line. For the edge (0,0) to (10,0) the point
    // (5,5) gives 5 * 0 - 10 * 5 = -50, and (5,-5) gives +50. Callers compare the signs of all
    // edges of a shape, so the winding of its points decides which sign means inside.
    return (px - xa) * (yb - ya) - (xb - xa) * (py - ya);
}

bool SkeletonBoundsContain(const SkelBounds* bounds, float x, float y)
{
    // Bounds that were never made count as a miss, so the collision tests can pass theirs on
    // unchecked.
    return bounds != nullptr && bounds->ContainsPoint(x, y) != nullptr;
}
bool SkeletonBoundsCross(const SkelBounds* bounds, float x1, float y1, float x2, float y2)
{
    return bounds != nullptr && bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}
} // namespace

// ---- bounds ------------------------------------------------------------------------------------

void SkeletonBounds_Rotate(SkelBounds* bounds, float a, float cx, float cy)
{
    // With no polygons the box is left as it was, since there is no point to rebuild it from.
    if (bounds == nullptr || bounds->count == 0) return;
    const double theta = a * kDrawPi / 180.0;
    const float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    // The first turned point replaces the old box and the later ones widen it. Without that seed
    // the box would still include the extent from before the turn.
    bool first = true;
    for (int i = 0; i < bounds->count; ++i)
    {
        SkelArray<float>& v = bounds->polygons[i]->vertices;
        for (int j = 0; j + 1 < v.Size(); j += 2)
        {
            // Both offsets are taken before either coordinate is overwritten, because each new
            // coordinate needs both old ones. With a = 90 about (0,0), the point (10,0) becomes
            // (0,10).
            const float dx = v[j] - cx, dy = v[j + 1] - cy;
            v[j] = cx + c * dx - s * dy;
            v[j + 1] = cy + s * dx + c * dy;
            if (first)
            {
                bounds->minX = bounds->maxX = v[j];
                bounds->minY = bounds->maxY = v[j + 1];
                first = false;
            }
            bounds->minX = std::min(bounds->minX, v[j]);
            bounds->maxX = std::max(bounds->maxX, v[j]);
            bounds->minY = std::min(bounds->minY, v[j + 1]);
            bounds->maxY = std::max(bounds->maxY, v[j + 1]);
        }
    }
}

void Skeleton_DrawBounds(const SkelBounds* bounds)
{
    if (bounds == nullptr) return;
    std::vector<float> lines;
    const auto line = [&](float x1, float y1, float x2, float y2) {
        lines.insert(lines.end(), {x1, y1, x2, y2});
    };
    // The four sides of the box come first and are added even when there are no polygons, so the
    // line list is never empty below.
    line(bounds->minX, bounds->minY, bounds->minX, bounds->maxY);
    line(bounds->minX, bounds->maxY, bounds->maxX, bounds->maxY);
    line(bounds->maxX, bounds->maxY, bounds->maxX, bounds->minY);
    line(bounds->maxX, bounds->minY, bounds->minX, bounds->minY);
    for (int i = 0; i < bounds->count; ++i)
    {
        const SkelArray<float>& v = bounds->polygons[i]->vertices;
        // A polygon of one point or none has no edge to draw.
        if (v.Size() <= 2) continue;
        for (int j = 0; j + 1 < v.Size(); j += 2)
        {
            // Joins the last point back to the first. With 8 floats, j = 4 leads to k = 6, but at
            // j = 6 the next pair would start at 8, past the end, so k becomes 0.
            const int k = j + 2 < v.Size() - 1 ? j + 2 : 0;
            line(v[j], v[j + 1], v[k], v[k + 1]);
        }
    }
    // Without a shader the lines go through the ordinary line call. With one they are written
    // straight into the batch as textured vertices, the white texture giving the shader something
    // to sample.
    if (Shader_GetCurrent() == nullptr)
    {
        for (size_t i = 0; i < lines.size(); i += 4)
            GR_Draw_Line(lines[i], lines[i + 1], lines[i + 2], lines[i + 3]);
        return;
    }
    CGLTexture* blank = Texture_GetWhiteTexture();
    if (blank == nullptr) return;
    const float z = GR_GetDepth();
    // The draw colour fills the low 24 bits and the alpha the top byte: an alpha of 0.5 becomes
    // 127, or 0x7F. The clamp keeps an alpha above 1 from wrapping round to a small byte.
    const uint32_t colour =
        (GR_GetColour() & 0xFFFFFF) | (SkeletonColourByte(std::clamp(GR_GetAlpha(), 0.0, 1.0) * 255) << 24);
    // Two floats make a vertex and four make a line, so the box alone gives 16 floats and 8
    // vertices.
    const int32_t count = static_cast<int32_t>(lines.size() / 2);
    auto* out = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kDrawLineList, blank, 24, count));
    if (out == nullptr) return;
    for (int32_t i = 0; i < count; ++i)
        out[i] = {lines[2 * i], lines[2 * i + 1], z, colour, 0, 0};
}

// ---- rendering ---------------------------------------------------------------------------------

void CSkeletonSprite::Render(SkelSkeleton* skeleton, uint32_t colour, float alpha, float angle, float cx,
                             float cy)
{
    // Walks the slots in draw order, which is back to front, and turns each attachment into
    // triangles in the vertex batch. The skeleton must already be posed, since nothing here
    // advances the animation; only the turn by `angle` is applied here, vertex by vertex.
    if (skeleton == nullptr) return;
    Skel_SetYDown(true);
    uint32_t saved[4] = {0, 0, 0, 0};
    const uint32_t states[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
    if (g_SkeletonBlendModes)
        for (int i = 0; i < 4; ++i)
            saved[i] = g_RenderStateManager.GetRenderState(states[i]);
    bool shaderChanged = false;
    const CShader* shader = Shader_GetCurrent();
    // The uniform is looked up by name only when the shader differs from that of the last skeleton
    // draw. `shaderChanged` then forces one send, because the cached values were sent to another
    // shader.
    if (shader != g_SkeletonTint.shader)
    {
        g_SkeletonTint.shader = shader;
        g_SkeletonTint.uniform =
            shader != nullptr ? Shader_GetUniformIndex(shader, "qf_SpineTintBlackColour") : -1;
        shaderChanged = true;
    }
    const float red = (colour & 0xFF) / 255.0f, green = ((colour >> 8) & 0xFF) / 255.0f,
                blue = ((colour >> 16) & 0xFF) / 255.0f;
    // The negative divisor makes positive angles turn counter-clockwise on a y-down screen: at 90
    // degrees s is -1, so a point 10 to the right of the centre ends 10 above it.
    const double theta = angle * kDrawPi / -180.0;
    const float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    const float z = GR_GetDepth();
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    // The pair -1 and null already matches the result for a slot without a page, so such a slot at
    // the start needs no lookup.
    int32_t lastPageId = -1;
    CTexturePage* lastPage = nullptr;
    for (SkelSlot* slot : skeleton->drawOrder)
    {
        SkelAttachment* attachment = slot->attachment;
        if (attachment == nullptr)
        {
            // A clip can run over several slots, so the clipper is told of empty slots as well;
            // one of them may be the slot at which the clip ends.
            if (clipper != nullptr) clipper->ClipEnd(slot);
            continue;
        }
        if (g_SkeletonBlendModes)
        {
            uint32_t src, dest;
            SkeletonBlendFactors(slot->data->blendMode, premultiplied, &src, &dest);
            g_RenderStateManager.SetRenderState(RS_SRCBLEND, src);
            g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, src);
            g_RenderStateManager.SetRenderState(RS_DESTBLEND, dest);
            g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, dest);
        }
        // Only regions and meshes carry a colour of their own to multiply in; the other attachment
        // types keep the default.
        SkelColor ac;
        if (attachment->type == SKEL_ATTACHMENT_REGION || attachment->type == SKEL_ATTACHMENT_MESH)
            ac = attachment->color;
        if (g_SkeletonTint.shader != nullptr && g_SkeletonTint.uniform >= 0)
        {
            // A slot without a dark colour sends zeros, so the dark tint of the slot before it
            // does not carry over.
            SkelColor dark{0, 0, 0, 0};
            if (slot->hasDarkColor) dark = slot->darkColor;
            const float values[4] = {red * dark.r, green * dark.g, blue * dark.b, alpha};
            if (shaderChanged || std::memcmp(values, g_SkeletonTint.values, sizeof values) != 0)
            {
                // Vertices already in the batch belong to the old tint. They have to be drawn
                // before the uniform changes, or they would come out with the new one.
                GR_Batch_Flush();
                std::memcpy(g_SkeletonTint.values, values, sizeof values);
                const double send[4] = {values[0], values[1], values[2], values[3]};
                Shader_SetUniformFloats(g_SkeletonTint.uniform, 4, send);
                shaderChanged = false;
            }
        }
        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int32_t vertexFloats = 0, indexCount = 0;
        const SkelAtlasRegion* region = nullptr;
        if (attachment->type == SKEL_ATTACHMENT_CLIPPING)
        {
            // The clipper is made when the first clipping attachment turns up, so a sprite that
            // never clips has none; hence the null tests around it. The `continue` skips ClipEnd
            // for this slot, leaving the new clip in force for the slots that follow.
            if (clipper == nullptr) clipper = SkelClipper::Create();
            clipper->ClipStart(slot, static_cast<SkelClippingAttachment*>(attachment));
            continue;
        }
        if (attachment->type == SKEL_ATTACHMENT_REGION)
        {
            auto* r = static_cast<SkelRegionAttachment*>(attachment);
            // Called before the vertices, uvs and renderer object are read, so that all three
            // belong to the attachment as the sequence step leaves it. The mesh branch keeps the
            // same order.
            SkelAttachment_ApplySequence(slot, r);
            float* world = SkeletonScratch(8);
            r->ComputeWorldVertices(slot->bone, world, 0, 2);
            vertices = world;
            vertexFloats = 8;
            indices = kQuad;
            indexCount = 6;
            uvs = r->uvs;
            region = static_cast<const SkelAtlasRegion*>(r->rendererObject);
        }
        else if (attachment->type == SKEL_ATTACHMENT_MESH)
        {
            auto* m = static_cast<SkelMeshAttachment*>(attachment);
            SkelAttachment_ApplySequence(slot, m);
            float* world = SkeletonScratch(m->worldVerticesLength);
            m->ComputeWorldVertices(slot, 0, m->worldVerticesLength, world, 0, 2);
            vertices = world;
            vertexFloats = m->worldVerticesLength;
            indices = m->triangles.Data();
            indexCount = m->triangles.Size();
            uvs = m->uvs.Data();
            region = static_cast<const SkelAtlasRegion*>(m->rendererObject);
        }
        // A region with no atlas page or no page texture gives -1. The slot then has no page to
        // draw with, but it still takes part in the clipping steps.
        const int32_t pageId = region != nullptr && region->page != nullptr
                                   ? SkeletonPageTexture_GetTexture(static_cast<const SkeletonPageTexture*>(
                                         region->page->rendererObject))
                                   : -1;
        // Slots mostly share a page: it is looked up once per run of the same page.
        if (vertices != nullptr && pageId != lastPageId)
        {
            lastPageId = pageId;
            lastPage = pageId >= 0 ? GR_Texture_GetPage(pageId, 0, 0, 0, 1) : nullptr;
        }
        CTexturePage* page = vertices != nullptr ? lastPage : nullptr;
        if (vertices != nullptr && clipper != nullptr && clipper->IsClipping())
        {
            // From here on the clipper's own arrays replace the attachment's. Triangle, vertex and
            // uv counts may all differ, and a slot clipped away entirely leaves no vertices and is
            // dropped by the test below.
            clipper->ClipTriangles(vertices, vertexFloats, indices, indexCount, uvs, 2);
            vertices = clipper->clippedVertices.Data();
            vertexFloats = clipper->clippedVertices.Size();
            uvs = clipper->clippedUVs.Data();
            indices = clipper->clippedTriangles.Data();
            indexCount = clipper->clippedTriangles.Size();
        }
        // At least one whole vertex is required, because the loop below falls back to vertex 0 for
        // indices that are out of range.
        if (vertices != nullptr && vertexFloats >= 2 && page != nullptr)
        {
            const SkelColor& sk = skeleton->color;
            const SkelColor& sl = slot->color;
            // Four factors multiply: draw colour, attachment, skeleton and slot. With a draw red
            // of 1, an attachment red of 0.5 and the others at 1, the byte is 127. The packed
            // order, red lowest and alpha highest, matches that of `colour`.
            const uint32_t cr = SkeletonColourByte(red * ac.r * sk.r * sl.r * 255.0f);
            const uint32_t cg = SkeletonColourByte(green * ac.g * sk.g * sl.g * 255.0f);
            const uint32_t cb = SkeletonColourByte(blue * ac.b * sk.b * sl.b * 255.0f);
            const uint32_t ca = SkeletonColourByte(ac.a * sk.a * sl.a * alpha * 255.0f);
            const uint32_t packed = cr | (cg << 8) | (cb << 16) | (ca << 24);
            const int32_t vertexCount = vertexFloats / 2;
            // Reserved in chunks of whole triangles: one batch holds at most BATCH_MAX_VERTS.
            for (int32_t start = 0; start < indexCount; start += kDrawChunkIndices)
            {
                // The last chunk takes what is left. The batch has no index buffer here: every
                // index writes a full vertex, so a region of 4 corners takes 6.
                const int32_t n = std::min(kDrawChunkIndices, indexCount - start);
                auto* out =
                    static_cast<GRVertex24*>(GR_Batch_AllocVerts(kDrawTriangleList, page->texture, 24, n));
                // With no room in the batch the rest of this attachment is left out, and the walk
                // goes on with the next slot.
                if (out == nullptr) break;
                for (int32_t k = 0; k < n; ++k)
                {
                    int32_t i = indices[start + k];
                    if (i >= vertexCount) i = 0;
                    const float x = vertices[2 * i] - cx, y = vertices[2 * i + 1] - cy;
                    out[k] = {cx + c * x - s * y, cy + s * x + c * y, z, packed, uvs[2 * i], uvs[2 * i + 1]};
                }
            }
        }
        if (clipper != nullptr) clipper->ClipEnd(slot);
    }
    // Ends a clip whose end slot was not reached. The clipper belongs to the sprite and serves its
    // next draw too, so an open clip would cut into that one.
    if (clipper != nullptr) clipper->ClipEnd();
    if (g_SkeletonBlendModes)
        for (int i = 0; i < 4; ++i)
            g_RenderStateManager.SetRenderState(states[i], saved[i]);
}

// ---- the draws ---------------------------------------------------------------------------------

void CSkeletonSprite::Draw(uint32_t colour, CSprite* sprite, float frame, float x, float y, float xscale,
                           float yscale, float angle, float alpha)
{
    // An instance with its own skeleton state is advanced and drawn from that state; otherwise
    // DrawSkeleton poses a temporary one with the default animation and skin arguments.
    Skel_SetYDown(true);
    CSkeletonInstance* own =
        g_DrawingInstance != nullptr ? g_DrawingInstance->GetSkeletonInstance() : nullptr;
    if (own == nullptr)
    {
        DrawSkeleton(nullptr, nullptr, colour, nullptr, sprite, frame, x, y, xscale, yscale, angle, alpha);
        return;
    }
    if (own->skeleton == nullptr) return;
    // Update may run script code that destroys this state. The pin keeps the memory valid until
    // the function returns, and the test after Update stops the draw when the state is due for
    // deletion or has lost its skeleton.
    SkeletonInstancePin pin(own);
    own->Update(g_DrawingInstance, sprite, frame, x, y, xscale, yscale, angle);
    if (pin.Dead() || own->skeleton == nullptr) return;
    // The centre of the turn is read after Update, which has placed the skeleton for this draw.
    Render(own->skeleton, colour, alpha, angle, own->skeleton->x, own->skeleton->y);
    if (own->drawCollision) Skeleton_DrawBounds(own->bounds);
}

// Uses the skeleton state of `instance` when it has one, so the animation, skin and pose set here
// stay on that instance after the draw. Without one, all of it happens on a temporary that is gone
// when the call returns.
void CSkeletonSprite::DrawSkeleton(const char* animation, const char* skin, uint32_t colour,
                                   Instance* instance, CSprite* sprite, float frame, float x, float y,
                                   float xscale, float yscale, float angle, float alpha)
{
    Skel_SetYDown(true);
    CSkeletonInstance* own = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    SkeletonTemporary temporary{own != nullptr ? own : new CSkeletonInstance(this), own == nullptr};
    CSkeletonInstance* si = temporary.instance;
    SkeletonInstancePin pin(si);
    // Remembered so that a changed animation can be seen after the calls below; the state is then
    // marked dirty before Update.
    const SkelAnimation* before = si->currentAnimation;
    if (animation != nullptr)
    {
        // The animation is set only when its name differs, so drawing the same one each step does
        // not set it afresh. The skin below is handled in the same way.
        if (std::strcmp(si->GetAnimationName(0), animation) != 0)
            si->SetAnimationExt(animation, 0, true, nullptr);
    }
    else
        si->SetAnimationExt(nullptr, 0, true, nullptr);
    if (skin != nullptr)
    {
        if (std::strcmp(si->GetSkinName(), skin) != 0) si->SetSkin(skin);
    }
    else
        si->SetSkin(nullptr);
    if (si->currentAnimation != before) si->dirty = true;
    si->Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    if (!pin.Dead() && si->skeleton != nullptr)
        Render(si->skeleton, colour, alpha, angle, si->skeleton->x, si->skeleton->y);
}

// Takes a time in seconds instead of a frame and always works on a temporary skeleton, so no
// instance's state is changed.
void CSkeletonSprite::DrawSkeletonTime(const char* animation, const char* skin, uint32_t colour, float time,
                                       float x, float y, float xscale, float yscale, float angle, float alpha)
{
    Skel_SetYDown(true);
    SkeletonTemporary temporary{new CSkeletonInstance(this), true};
    CSkeletonInstance* si = temporary.instance;
    SkeletonInstancePin pin(si);
    si->SetAnimationExt(animation, 0, true, nullptr);
    si->SetSkin(skin);
    const SkelTrackEntry* e = si->state != nullptr ? si->state->GetCurrent(0) : nullptr;
    // Length of the current track's animation in game frames: 2 seconds at 60 frames per second
    // make 120. It is 0 when the track holds no animation, which leads to frame 0.
    const double length =
        e != nullptr && e->animation != nullptr ? e->animation->duration * g_FrameRate.Get() : 0.0;
    float frame = 0;
    // Turns the time into the nearest whole frame. With a length of 120 frames over 2 seconds, a
    // time of 0.5 gives floor(120 * 0.5 / 2 + 0.5) = 30. The test on the duration keeps a
    // zero-length animation from dividing by zero.
    if (si->currentAnimation != nullptr && si->currentAnimation->duration > 0)
        frame = static_cast<float>(std::floor(length * time / si->currentAnimation->duration + 0.5));
    si->Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (!pin.Dead() && si->skeleton != nullptr)
        Render(si->skeleton, colour, alpha, angle, si->skeleton->x, si->skeleton->y);
}

// Draws `source` in another animation, skin and place without changing it: the work is done on a
// copy, which starts from no sprite and takes its data from CopyFrom.
void CSkeletonSprite::DrawInstance(CSkeletonInstance* source, const char* animation, const char* skin,
                                   uint32_t colour, float frame, float x, float y, float xscale, float yscale,
                                   float angle, float alpha)
{
    if (source == nullptr || source->skeleton == nullptr) return;
    Skel_SetYDown(true);
    SkeletonTemporary temporary{new CSkeletonInstance(nullptr), true};
    CSkeletonInstance* copy = temporary.instance;
    SkeletonInstancePin pin(copy);
    copy->CopyFrom(source);
    copy->SetAnimationExt(animation, 0, true, nullptr);
    copy->SetSkin(skin);
    copy->Update(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (pin.Dead() || copy->skeleton == nullptr) return;
    // Carries the attachments the source wears now over to the copy, limited to custom ones by the
    // last argument. It comes after Update, since posing the copy could otherwise replace what was
    // set.
    for (const SkelSlot* slot : source->skeleton->slots)
        copy->SetAttachment(slot->data->name, slot->attachment != nullptr ? slot->attachment->name : nullptr,
                            true);
    Render(copy->skeleton, colour, alpha, angle, copy->skeleton->x, copy->skeleton->y);
}

// Poses a temporary skeleton only to get its bounds; the outlines are drawn and the sprite's
// triangles are not.
void CSkeletonSprite::DrawCollision(const char* animation, uint32_t, CSprite* sprite, float frame, float x,
                                    float y, float xscale, float yscale, float angle)
{
    Skel_SetYDown(true);
    SkeletonTemporary temporary{new CSkeletonInstance(this), true};
    CSkeletonInstance* si = temporary.instance;
    SkeletonInstancePin pin(si);
    si->SetAnimationExt(animation, 0, true, nullptr);
    si->Update(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    if (!pin.Dead()) Skeleton_DrawBounds(si->bounds);
}

// ---- slot search -------------------------------------------------------------------------------

void CSkeletonSprite::FindSlotsAtPoint(Instance* instance, const char* animation, const char* skin,
                                       int32_t list, float frame, float x, float y, float xscale,
                                       float yscale, float angle, float px, float py)
{
    // Poses the instance's own state and tests the point against each attachment in draw order.
    // The list is cleared before any early return, so a call that finds nothing leaves it empty
    // instead of holding old names.
    Skel_SetYDown(true);
    {
        DsMutexScope lock;
        if (CDsList* l = DsTable_Get(&g_DsListTable, list)) l->Clear();
    }
    CSkeletonInstance* si = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    if (si == nullptr) return;
    SkeletonInstancePin pin(si);
    // A null animation or skin keeps the current one here, whereas DrawSkeleton passes null on to
    // the setters.
    if (animation != nullptr) si->SetAnimationExt(animation, 0, true, nullptr);
    if (skin != nullptr) si->SetSkin(skin);
    if (si->skeleton == nullptr) return;
    si->Update(instance, nullptr, frame, x, y, xscale, yscale, angle);
    if (pin.Dead()) return;
    std::vector<const char*> hits;
    std::vector<float> world;
    for (const SkelSlot* slot : si->skeleton->drawOrder)
    {
        const SkelAttachment* a = slot->attachment;
        if (a == nullptr) continue;
        bool covered = false;
        if (a->type == SKEL_ATTACHMENT_MESH)
        {
            const auto* m = static_cast<const SkelMeshAttachment*>(a);
            // Resized for each attachment, with a negative length treated as none; the one vector
            // is reused to save allocations.
            world.assign(static_cast<size_t>(std::max(m->worldVerticesLength, 0)), 0.0f);
            m->ComputeWorldVertices(slot, 0, m->worldVerticesLength, world.data(), 0, 2);
            const int32_t vc = m->worldVerticesLength / 2;
            for (int t = 0; !covered && t + 2 < m->triangles.Size(); t += 3)
            {
                const int ia = m->triangles[t], ib = m->triangles[t + 1], ic = m->triangles[t + 2];
                // A triangle that names a vertex past the computed ones is skipped, as its corners
                // would be read from outside `world`.
                if (ia >= vc || ib >= vc || ic >= vc) continue;
                const float ax = world[2 * ia], ay = world[2 * ia + 1], bx = world[2 * ib],
                            by = world[2 * ib + 1], cx = world[2 * ic], cy = world[2 * ic + 1];
                // Inside means negative against all three edges. For the triangle (0,0), (10,0),
                // (0,10) the point (2,2) gives -20, -60 and -20 and is covered. A point exactly on
                // an edge gives 0 and is not.
                covered = SkeletonEdge(px, py, ax, ay, bx, by) < 0 &&
                          SkeletonEdge(px, py, bx, by, cx, cy) < 0 &&
                          SkeletonEdge(px, py, cx, cy, ax, ay) < 0;
            }
        }
        else if (a->type == SKEL_ATTACHMENT_BOUNDING_BOX)
        {
            const auto* b = static_cast<const SkelBoundingBoxAttachment*>(a);
            world.assign(static_cast<size_t>(std::max(b->worldVerticesLength, 0)), 0.0f);
            b->ComputeWorldVertices(slot, 0, b->worldVerticesLength, world.data(), 0, 2);
            const int32_t n = b->worldVerticesLength / 2;
            // Starts as covered when there are points at all, and the first edge that does not
            // give a positive value ends the loop. The sign is the opposite of the mesh test, so
            // these polygons are expected with the opposite winding.
            covered = n > 0;
            for (int32_t i = 0; covered && i < n; ++i)
            {
                const int32_t j = (i + 1) % n;
                covered =
                    SkeletonEdge(px, py, world[2 * i], world[2 * i + 1], world[2 * j], world[2 * j + 1]) > 0;
            }
        }
        else if (a->type == SKEL_ATTACHMENT_REGION)
        {
            float w[8];
            SkelAttachment_ApplySequence(slot, slot->attachment);
            static_cast<const SkelRegionAttachment*>(a)->ComputeWorldVertices(slot->bone, w, 0, 2);
            // The four edges are taken as two opposite pairs; their order does not matter, since
            // the point has to be on the negative side of all of them.
            covered = SkeletonEdge(px, py, w[0], w[1], w[2], w[3]) < 0 &&
                      SkeletonEdge(px, py, w[4], w[5], w[6], w[7]) < 0 &&
                      SkeletonEdge(px, py, w[2], w[3], w[4], w[5]) < 0 &&
                      SkeletonEdge(px, py, w[6], w[7], w[0], w[1]) < 0;
        }
        if (covered) hits.push_back(slot->data->name);
    }
    // The lock is taken again and the list looked up afresh: it was not held during Update, so the
    // list may have been destroyed since it was cleared.
    DsMutexScope lock;
    CDsList* l = DsTable_Get(&g_DsListTable, list);
    if (l == nullptr) return;
    // The hits were gathered in draw order, so going backwards puts the slot on top first.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    {
        RValue v;
        RValue_SetString(&v, *it);
        l->Add(&v);
        v.Release();
    }
}

// ---- bounds queries ----------------------------------------------------------------------------

bool CSkeletonInstance::GetBoundingBox(float frameIn, float x, float y, float xscale, float yscale,
                                       float angleIn, float box[4])
{
    // Poses the skeleton at the given frame and place before it reads the box, so the call changes
    // the state's pose. On false, `box` is left unwritten and must not be read.
    if (skeleton == nullptr) return false;
    const CSprite* sprite =
        g_DrawingInstance != nullptr ? Sprite_Data(g_DrawingInstance->sprite_index) : nullptr;
    SkeletonInstancePin pin(this);
    Update(nullptr, sprite, frameIn, x, y, xscale, yscale, angleIn);
    if (pin.Dead() || bounds == nullptr || bounds->count == 0) return false;
    box[0] = bounds->minX;
    box[1] = bounds->minY;
    box[2] = bounds->maxX;
    box[3] = bounds->maxY;
    return true;
}

// Unlike GetBoundingBox this sets no new frame or position: the bounds are refreshed from the pose
// the skeleton already has.
bool CSkeletonInstance::GetMinMax(float box[4])
{
    if (skeleton == nullptr || bounds == nullptr) return false;
    RefreshBounds();
    if (bounds->count == 0) return false;
    box[0] = bounds->minX;
    box[1] = bounds->minY;
    box[2] = bounds->maxX;
    box[3] = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetBoundsCount()
{
    if (skeleton == nullptr || bounds == nullptr) return 0;
    RefreshBounds();
    // The count depends on the current pose, so an index for GetBounds is good only until the pose
    // or the attachments change.
    return bounds->count;
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, int32_t* pointCount,
                                  std::vector<float>* points)
{
    if (skeleton == nullptr || bounds == nullptr) return false;
    RefreshBounds();
    // Checked after the refresh, because the refresh may change the number of polygons. On false
    // none of the outputs are written.
    if (index < 0 || index >= bounds->count) return false;
    const SkelArray<float>& v = bounds->polygons[index]->vertices;
    *name = bounds->boundingBoxes[index]->name != nullptr ? bounds->boundingBoxes[index]->name : "";
    *pointCount = v.Size() / 2;
    // A copy of the x, y pairs, which stays valid when the bounds are next refreshed; it holds
    // twice `pointCount` floats.
    points->assign(v.begin(), v.end());
    return true;
}

// ---- collision ---------------------------------------------------------------------------------

bool CSkeletonInstance::CollidePoint(float f, float x, float y, float xs, float ys, float a, float px,
                                     float py)
{
    // All the collision tests begin this way: pin, pose at the given frame and place, then look at
    // the bounds only if no script code asked for the state's deletion meanwhile. The pose stays
    // changed afterwards.
    SkeletonInstancePin pin(this);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    return !pin.Dead() && SkeletonBoundsContain(bounds, px, py);
}

bool CSkeletonInstance::CollideLine(float f, float x, float y, float xs, float ys, float a, float x1,
                                    float y1, float x2, float y2)
{
    SkeletonInstancePin pin(this);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    return !pin.Dead() && SkeletonBoundsCross(bounds, x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRectangle(float f, float x, float y, float xs, float ys, float a, float x1,
                                         float y1, float x2, float y2)
{
    SkeletonInstancePin pin(this);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    if (pin.Dead()) return false;
    // Tests one diagonal and then the four sides. The diagonal also finds a polygon that lies
    // wholly inside the rectangle in its path, which no side would touch.
    return SkeletonBoundsCross(bounds, x1, y1, x2, y2) || SkeletonBoundsCross(bounds, x1, y1, x2, y1) ||
           SkeletonBoundsCross(bounds, x2, y1, x2, y2) || SkeletonBoundsCross(bounds, x2, y2, x1, y2) ||
           SkeletonBoundsCross(bounds, x1, y2, x1, y1);
}

bool CSkeletonInstance::CollideEllipse(float f, float x, float y, float xs, float ys, float a, float l,
                                       float t, float r, float b)
{
    SkeletonInstancePin pin(this);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    if (pin.Dead() || bounds == nullptr || skeleton == nullptr) return false;
    const float minX = bounds->minX, minY = bounds->minY, maxX = bounds->maxX, maxY = bounds->maxY;
    const float width = maxX - minX, height = maxY - minY;
    const float dx = skeleton->x - minX, dy = skeleton->y - minY;
    const float ex = (l + r) / 2, ey = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    // Only whole pixels in the overlap of the skeleton's box and the ellipse's box are visited. A
    // box from x = 10 to 50 against an ellipse from 40 to 80 leaves 40 to 50; with no overlap the
    // start normally passes the end and the loop does not run.
    const int32_t i0 = static_cast<int32_t>(std::max(minX, l)), i1 = static_cast<int32_t>(std::min(maxX, r));
    const int32_t j0 = static_cast<int32_t>(std::max(minY, t)), j1 = static_cast<int32_t>(std::min(maxY, b));
    const bool plain = xs == 1 && ys == 1 && std::fabs(a) < 0.0001f;
    const double theta = a * kDrawPi / -180.0;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            // Scales the pixel so that the ellipse becomes the unit circle. With l = 0, r = 20, t
            // = 0, b = 10 the pixel (15,5) gives 0.25 and stays, while (18,9) gives 0.64 + 0.64 =
            // 1.28 and is skipped.
            const float nx = (i - ex) / rx, ny = (j - ey) / ry;
            if (nx * nx + ny * ny > 1) continue;
            float gx, gy;
            if (plain)
            {
                gx = static_cast<float>(i - static_cast<int32_t>(x - dx - 0.5f));
                gy = static_cast<float>(j - static_cast<int32_t>(y - dy - 0.5f));
            }
            else
            {
                gx = std::floor(dx + (c * (i - x) + s * (j - y)) / xs);
                gy = std::floor(dy + (c * (j - y) - s * (i - x)) / ys);
            }
            if (gx < 0 || gx >= width || gy < 0 || gy >= height) continue;
            // The polygon test is the costliest, so it comes last, and the first pixel inside both
            // shapes settles the answer.
            if (SkeletonBoundsContain(bounds, static_cast<float>(i), static_cast<float>(j))) return true;
        }
    return false;
}

bool CSkeletonInstance::CollideSkeleton(float f, float x, float y, float xs, float ys, float a,
                                        CSkeletonInstance* other, float of, float ox, float oy, float oxs,
                                        float oys, float oa)
{
    // Checked before the pins and Update, which work on `other`.
    if (other == nullptr) return false;
    SkeletonInstancePin pin(this);
    SkeletonInstancePin otherPin(other);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    // Both skeletons are posed before either is examined, as the polygons of both must describe
    // the same moment. Script code run by one Update may destroy either state, so both pins are
    // checked afterwards.
    other->Update(nullptr, nullptr, of, ox, oy, oxs, oys, oa);
    if (pin.Dead() || otherPin.Dead() || other->bounds == nullptr) return false;
    for (int p = 0; p < other->bounds->count; ++p)
    {
        const SkelArray<float>& v = other->bounds->polygons[p]->vertices;
        const int n = v.Size() / 2;
        for (int i = 0; i < n; ++i)
        {
            // Wraps the last point to the first, so the closing edge is tested too. An empty
            // polygon never enters the loop, which keeps n = 0 out of the modulo.
            const int k = (i + 1) % n;
            if (SkeletonBoundsCross(bounds, v[2 * i], v[2 * i + 1], v[2 * k], v[2 * k + 1])) return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollideMask(float f, float x, float y, float xs, float ys, float a,
                                    const CSprite* other, const uint8_t* mask, const float* box, int32_t,
                                    float ox, float oy, float oxs, float oys, float oa)
{
    SkeletonInstancePin pin(this);
    Update(nullptr, nullptr, f, x, y, xs, ys, a);
    if (pin.Dead() || other == nullptr || other->frameCount <= 0 || bounds == nullptr || bounds->count == 0 ||
        box == nullptr)
        return false;
    // Limits the scan to the overlap of the two boxes; `box` holds left, top, right and bottom, in
    // that order.
    const int32_t i0 = static_cast<int32_t>(std::max(bounds->minX, box[0]));
    const int32_t i1 = static_cast<int32_t>(std::min(bounds->maxX, box[2]));
    const int32_t j0 = static_cast<int32_t>(std::max(bounds->minY, box[1]));
    const int32_t j1 = static_cast<int32_t>(std::min(bounds->maxY, box[3]));
    const double theta = oa * kDrawPi / -180.0;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            // Takes a room pixel back into the mask: subtract the position, undo the turn, divide
            // by the scale, add the origin. With position (100,50), scale 2, no turn and origin
            // (8,8), the pixel (110,54) lands on mask cell (13,10).
            const int32_t mx = static_cast<int32_t>((c * (i - ox) + s * (j - oy)) / oxs + other->xOrigin);
            const int32_t my = static_cast<int32_t>((c * (j - oy) - s * (i - ox)) / oys + other->yOrigin);
            // The mask bit is looked up before the polygons are searched, so pixels where the
            // other sprite is empty cost little.
            if (!other->MaskBit(mx, my, mask)) continue;
            if (SkeletonBoundsContain(bounds, static_cast<float>(i), static_cast<float>(j))) return true;
        }
    return false;
}
