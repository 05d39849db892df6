// Vector sprite drawing: the display-list walk of an SWF frame with its stencil clip layers, the SVG
// shape, vector tiling, and the shape draw that transforms a mesh's fill and line (with their
// fringes) into a fixed scratch and streams them into the vertex batch.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"

namespace
{
constexpr int32_t kVectorTriangleList = 4;
constexpr uint32_t kVectorStencilAlways = 8, kVectorStencilEqual = 3;
constexpr uint32_t kVectorStencilKeep = 1, kVectorStencilIncrement = 7, kVectorStencilDecrement = 8;
constexpr uint32_t kVectorAddressClamp = 1, kVectorAddressRepeat = 0;
constexpr float kVectorDegToRad = 0.017453292f;

// The transformed vertices of the mesh being drawn: fill, fill fringe, line, line fringe.
float g_vectorScratch[4][VECTOR_MAX_MESH_VERTS * 2];

// Takes 64 bits so that the products of the colour transform reach the clamp without overflowing.
int32_t VectorClampByte(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

// Red goes in the low byte and alpha in the top one: {255, 128, 0, 255} gives 0xFF0080FF. The
// channels must already lie in 0..255, since a larger or negative one would spill into its
// neighbours; callers clamp them first.
uint32_t VectorPack(const int32_t c[4])
{
    return static_cast<uint32_t>(c[0]) | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]) << 16 |
           static_cast<uint32_t>(c[3]) << 24;
}

// Treats the point as a row vector: m[12] and m[13] are the translation, and z plays no part.
void VectorApply(const Matrix& m, float x, float y, float* ox, float* oy)
{
    *ox = m[0] * x + m[4] * y + m[12];
    *oy = m[1] * x + m[5] * y + m[13];
}

Matrix VectorTranslate(float x, float y)
{
    Matrix m = Matrix_Identity();
    m[12] = x;
    m[13] = y;
    return m;
}

Matrix VectorScale(float x, float y)
{
    Matrix m = Matrix_Identity();
    m[0] = x;
    m[5] = y;
    return m;
}

// (u, v) -> (u cos + v sin, -u sin + v cos): counter-clockwise on a screen whose y grows down.
Matrix VectorRotate(float degrees)
{
    // For example, 90 degrees takes (1, 0) to (0, -1), which is upwards on such a screen.
    const float t = degrees * kVectorDegToRad;
    Matrix m = Matrix_Identity();
    m[0] = std::cos(t);
    m[4] = std::sin(t);
    m[1] = -std::sin(t);
    m[5] = std::cos(t);
    return m;
}

// The sprite matrix T(-origin / unit) S(unit * scale) R(angle) T(x, y).
Matrix VectorSpriteMatrix(float unit, float xo, float yo, float x, float y, float xs, float ys, float angle)
{
    // The origin is in pixels but is subtracted before scaling, so it is first turned into shape
    // units. With unit 0.05 and origin 10 the shift is -200 units, and at scale 1 a shape
    // coordinate of 300 lands 100 * 0.05 = 5 pixels from the position.
    Matrix m = Matrix_Multiply(VectorTranslate(-xo / unit, -yo / unit), VectorScale(unit * xs, unit * ys));
    m = Matrix_Multiply(m, VectorRotate(angle));
    return Matrix_Multiply(m, VectorTranslate(x, y));
}

// Maps gradient space (-16384..16384) onto 0..1.
Matrix VectorGradientBase()
{
    // The offset is written after the scale and is not scaled itself: -16384 gives -0.5 + 0.5 = 0,
    // and 16384 gives 1.
    Matrix m = VectorScale(1.0f / 32768.0f, 1.0f / 32768.0f);
    m[12] = m[13] = 0.5f;
    return m;
}

// Splits the draw colour into a tint for the mesh body and one for its fringe. The top byte of
// `colour` is ignored; opacity comes from `alpha` alone, so 0.5 gives 127. The fringe keeps the
// colour but has alpha 0, which makes an edge fade out across its width.
void VectorColours(uint32_t colour, float alpha, int32_t body[4], int32_t fringe[4])
{
    body[0] = fringe[0] = static_cast<int32_t>(colour & 0xFF);
    body[1] = fringe[1] = static_cast<int32_t>((colour >> 8) & 0xFF);
    body[2] = fringe[2] = static_cast<int32_t>((colour >> 16) & 0xFF);
    // A NaN would pass through the clamp, and converting it to an integer is undefined, so it
    // counts as transparent.
    const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha * 255.0f, 0.0f, 255.0f);
    body[3] = static_cast<int32_t>(a);
    fringe[3] = 0;
}

// The fringe width in shape units for about `level` pixels under matrix W.
float VectorFringeWidth(const Matrix& w, float level)
{
    // Sends the shape's origin and the points one unit along x and y through the whole transform,
    // and measures how far apart they land on the viewport. Only the larger distance counts, so
    // under uneven scaling the fringe is thinner in pixels along the less stretched axis.
    Matrix world, view, projection;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    const Matrix t = Matrix_Multiply(Matrix_Multiply(Matrix_Multiply(w, world), view), projection);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    GR_D3D_GetViewport(&vx, &vy, &vw, &vh);
    const float z = GR_GetDepth();
    float p[3][2];
    const float points[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int32_t i = 0; i < 3; ++i)
    {
        // The depth is the one the emitted vertices get, so a perspective projection is measured
        // where the shape is drawn.
        const float in[4] = {points[i][0], points[i][1], z, 1};
        float out[4];
        Matrix_TransformPoint(t, in, out);
        const float inv = out[3] != 0 ? 1.0f / out[3] : 1.0f;
        p[i][0] = out[0] * inv * static_cast<float>(vw);
        p[i][1] = out[1] * inv * static_cast<float>(vh);
    }
    const float d1 = std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]);
    const float d2 = std::hypot(p[2][0] - p[0][0], p[2][1] - p[0][1]);
    // Projected coordinates span 2 across the viewport, hence the half. If one shape unit covers 4
    // pixels, the distance above is 8, s is 4, and the fringe is 0.25 units at level 1.
    const float s = 0.5f * std::max(d1, d2);
    // A matrix that collapses the shape or gives no finite length falls back to one shape unit
    // times the level.
    return (s > 0 && std::isfinite(s) ? 1.0f / s : 1.0f) * level;
}

// The texture position of the sprite's first frame entry, for drawing with a shader.
struct VectorTexturePosition
{
    CGLTexture* texture = nullptr;
    float u = 0, v = 0;
    bool shader = false;
};

// Untextured parts use this when a shader is set: every vertex then points at the top left corner
// of the first frame entry. If there is no entry or no page, the result keeps its defaults, and
// `shader` stays false even with a shader active.
VectorTexturePosition VectorFirstEntry(const CSprite* sprite)
{
    VectorTexturePosition out;
    const TPageEntry* e = sprite->frameItems.empty() ? nullptr : sprite->frameItems.front();
    if (e == nullptr) return out;
    CTexturePage* page = GR_Texture_GetPage(e->texturePage, 0, 0, 0, 1);
    if (page == nullptr) return out;
    out.texture = page->texture;
    out.u = e->sourceX * page->inverseTextureWidth;
    out.v = e->sourceY * page->inverseTextureHeight;
    out.shader = Shader_GetCurrent() != nullptr;
    return out;
}

// One vertex of a mesh part: its transformed position, colour and texture position.
struct VectorEmit
{
    // All arrays hold x, y pairs under the same vertex number, so fringe vertex i is the displaced
    // partner of body vertex i.
    const float* positions;       // transformed body positions
    const float* fringePositions; // transformed fringe positions
    uint32_t body, fringe;
    // Textured fills: shape position -> texture position.
    bool textured;
    // Applied in this order: the matrix first, then the scale, then the offset.
    const Matrix* uvMatrix;
    float uvScaleU, uvScaleV, uvOffsetU, uvOffsetV;
    const float* shapePositions; // untransformed
    const float* offsets;        // fringe offsets (shape space)
    float fringeWidth;
    // Plain fills: constant texture position with a shader.
    bool shader;
    // The whole part shares this one position, unlike textured fills, which work theirs out for
    // each vertex.
    float u, v;
    CGLTexture* texture;
};

// Writes one vertex, taking position and colour from the body or the fringe set. The index is not
// checked here; it relies on the check made when the mesh was read.
template <typename V> void VectorPut(V* out, const VectorEmit& e, uint16_t index, bool fringe, float z)
{
    const float* p = fringe ? e.fringePositions : e.positions;
    out->x = p[2 * index];
    out->y = p[2 * index + 1];
    out->z = z;
    out->colour = fringe ? e.fringe : e.body;
    // Decided at compile time, because the smaller vertex type has no u and v to assign.
    if constexpr (sizeof(V) == sizeof(GRVertex24))
    {
        if (e.textured)
        {
            float sx = e.shapePositions[2 * index], sy = e.shapePositions[2 * index + 1];
            // The shape position moves by the same offset as the drawn one, so the texture runs on
            // across the fringe instead of being stretched over it.
            if (fringe)
            {
                sx += e.offsets[2 * index] * e.fringeWidth;
                sy += e.offsets[2 * index + 1] * e.fringeWidth;
            }
            float u, v;
            VectorApply(*e.uvMatrix, sx, sy, &u, &v);
            out->u = u * e.uvScaleU + e.uvOffsetU;
            out->v = v * e.uvScaleV + e.uvOffsetV;
        }
        else
        {
            out->u = e.u;
            out->v = e.v;
        }
    }
}

// Fringe edges (two triangles each) then triangles, in reservations the batch can hold.
template <typename V>
void VectorEmitPart(const VectorEmit& e, const std::vector<uint16_t>* fringeEdges,
                    const std::vector<uint16_t>& triangles)
{
    // Vertices are written out unindexed, so each triangle takes three, and a part too large for
    // one reservation is split on whole edges or triangles.
    const int32_t maxV = GR_Batch_GetMaxVerts();
    const float z = GR_GetDepth();
    const uint32_t layout = sizeof(V);
    CGLTexture* texture = e.textured || e.shader ? e.texture : nullptr;
    if (fringeEdges != nullptr)
    {
        const size_t edges = fringeEdges->size() / 2;
        // An edge takes 6 vertices: a batch limit of 1000 gives 166 edges, or 996 vertices, at a
        // time. The minimum of 1 keeps the loop advancing when the limit is below 6.
        const size_t step = static_cast<size_t>(std::max(1, maxV / 6));
        for (size_t first = 0; first < edges; first += step)
        {
            const size_t n = std::min(step, edges - first);
            V* out = static_cast<V*>(GR_Batch_AllocVerts(kVectorTriangleList, texture, layout,
                                                         static_cast<int32_t>(n * 6)));
            // Without a reservation the rest of the part is dropped, its triangles included.
            if (out == nullptr) return;
            for (size_t k = first; k < first + n; ++k)
            {
                // Each edge a-b becomes a strip between the body and the fringe, made of the
                // triangles (a, b, a') and (a', b, b'). The body corners carry the full colour and
                // the primed ones the fringe colour, and the blend between them softens the edge.
                const uint16_t a = (*fringeEdges)[2 * k], b = (*fringeEdges)[2 * k + 1];
                VectorPut(out++, e, a, false, z);
                VectorPut(out++, e, b, false, z);
                VectorPut(out++, e, a, true, z);
                VectorPut(out++, e, a, true, z);
                VectorPut(out++, e, b, false, z);
                VectorPut(out++, e, b, true, z);
            }
        }
    }
    const size_t count = triangles.size() / 3;
    const size_t step = static_cast<size_t>(std::max(1, maxV / 3));
    for (size_t first = 0; first < count; first += step)
    {
        const size_t n = std::min(step, count - first);
        V* out =
            static_cast<V*>(GR_Batch_AllocVerts(kVectorTriangleList, texture, layout, static_cast<int32_t>(n * 3)));
        if (out == nullptr) return;
        for (size_t k = 3 * first; k < 3 * (first + n); ++k)
            VectorPut(out++, e, triangles[k], false, z);
    }
}

// Picks the vertex layout: the larger one when texture positions are needed, for a textured fill
// or for a shader, and otherwise the one with position and colour only.
void VectorEmitAny(const VectorEmit& e, const std::vector<uint16_t>* fringeEdges,
                   const std::vector<uint16_t>& triangles)
{
    if (e.textured || e.shader)
        VectorEmitPart<GRVertex24>(e, fringeEdges, triangles);
    else
        VectorEmitPart<GRVertex16>(e, fringeEdges, triangles);
}

// `count` vertices through M into `out`; with offsets, the fringe vertices beside them.
void VectorTransform(const Matrix& m, const float* in, uint32_t count, float* out)
{
    // There is no bound on `count` here; callers keep it within what the scratch holds.
    for (uint32_t i = 0; i < count; ++i)
        VectorApply(m, in[2 * i], in[2 * i + 1], &out[2 * i], &out[2 * i + 1]);
}

void VectorTransformFringe(const Matrix& m, const float* body, const float* offsets, uint32_t count, float f,
                           float* out)
{
    // Reads the body positions after their transform, so VectorTransform must run first. The
    // offset is a direction, so only the scale and rotation terms apply, the translation already
    // being in the body. With a scale of 2 and f = 0.25, an offset of (1, 0) lands 0.5 to the
    // right of its body vertex.
    for (uint32_t i = 0; i < count; ++i)
    {
        const float ox = offsets[2 * i] * f, oy = offsets[2 * i + 1] * f;
        out[2 * i] = body[2 * i] + m[0] * ox + m[4] * oy;
        out[2 * i + 1] = body[2 * i + 1] + m[1] * ox + m[5] * oy;
    }
}

// Solid colour channels through the body (or fringe) colour and the colour transform.
void VectorSolidColour(uint32_t c, const int32_t tint[4], const int32_t multiply[4], const int32_t add[4],
                       int32_t out[4])
{
    // A fixed-point product in which 256 stands for one. A channel of 255 under a tint of 255 and
    // a multiplier of 256 gives 65025 >> 8 = 254, and stays 254 after the second step. The addend
    // comes last, so it can lift even a channel with a tint of 0, such as the fringe's alpha.
    for (int32_t k = 0; k < 4; ++k)
    {
        const int64_t ck = (c >> (8 * k)) & 0xFF;
        out[k] = VectorClampByte(add[k] + ((((ck * tint[k]) >> 8) * multiply[k]) >> 8));
    }
}

// The texture supplies the fill's own colour, so there is one product fewer than for solid fills:
// a tint of 255 with a multiplier of 256 stays 255.
void VectorTexturedColour(const int32_t tint[4], const int32_t multiply[4], const int32_t add[4], int32_t out[4])
{
    for (int32_t k = 0; k < 4; ++k)
        out[k] = VectorClampByte(add[k] + static_cast<int64_t>(tint[k]) * multiply[k] / 256);
}

void VectorSetAddress(uint32_t mode)
{
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, mode);
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, mode);
}

// The whole index part as a frame number of the timeline (negative remainders wrapped).
int32_t VectorReduce(int32_t frame, int32_t count)
{
    // An empty timeline gives -1, which the caller must test. With 5 frames, 7 becomes 2 and -1
    // becomes 4.
    if (count <= 0) return -1;
    int32_t r = frame % count;
    if (r < 0) r += count;
    return r;
}

// The copies of one tiled axis: first position and count.
void VectorTileAxis(bool tiled, float position, float start, float extent, float scale, float size,
                    float origin, float* first, int32_t* count, float* step)
{
    // The tile size is positive even for a mirrored sprite, whose origin is then measured from the
    // opposite edge: size 32, origin 10 and scale -1 give -10 + 32 = 22.
    const float t = std::fabs(scale) * size;
    float o = origin * scale;
    if (o < 0) o += t;
    *step = t;
    // An untiled axis gets a single copy at its own position. Written as !(t > 0), the test also
    // catches NaN, and it keeps a zero size away from the divisions below.
    if (!tiled || !(t > 0) || !std::isfinite(t))
    {
        *first = position;
        *count = 1;
        return;
    }
    // u is how far the tile grid is shifted from the start of the area, brought into 0..t. For
    // position 70, start 0, origin 0 and size 32 it is 6, so the first copy goes to 6 - 32 = -26
    // and covers the gap before 6.
    float u = position - start - o;
    // The inner remainder can be negative; adding t and reducing again wraps it, so -10 becomes 22
    // for a size of 32.
    if ((u < 0 || u >= t)) u = std::fmod(t + std::fmod(u, t), t);
    *first = start + o + u - (u > 0 ? t : 0);
    // The extra copy makes up for the first one starting before the area. An extent of 100 with
    // size 32 gives 4 + 1 = 5 copies, at -26, 6, 38, 70 and 102. An area with no positive count
    // gets none.
    const float n = std::ceil(extent / t) + 1;
    // A limit on the copies of one axis keeps a tiny tile over a huge area from running for ever.
    *count = n > 0 && std::isfinite(n) ? static_cast<int32_t>(std::min(n, 65536.0f)) : 0;
}
} // namespace

// Draws the meshes in stored order, each with its fill first and its line on top. Every part is
// transformed into the shared scratch and copied into the batch before the next one overwrites it,
// so calls must not overlap. `f` is the fringe width in shape units, and `u`, `v` and `texture`
// serve the untextured parts when `shader` is set.
void CSprite::DrawVectorShape(const SWFItem* shape, const Matrix& m, bool antiAlias, bool shader,
                              const Matrix& gradientBase, const int32_t body[4], const int32_t fringe[4],
                              float f, float u, float v, const int32_t multiply[4], const int32_t add[4],
                              const int32_t fringeAdd[4], CGLTexture* texture)
{
    if (shape == nullptr || shape->type != SWF_ITEM_SHAPE || shape->groups.empty()) return;
    float* fill = g_vectorScratch[0];
    float* fillFringe = g_vectorScratch[1];
    float* line = g_vectorScratch[2];
    float* lineFringe = g_vectorScratch[3];
    for (const VectorStyleGroup& group : shape->groups)
        for (const VectorMesh& mesh : group.meshes)
        {
            // A style number outside the group means the mesh has no fill; its line is still
            // considered below.
            if (mesh.fillStyle >= 0 && mesh.fillStyle < group.fillStyleCount && mesh.fillTriangleCount > 0)
            {
                // The top bit of the count is a flag, not vertices.
                const uint32_t n = mesh.FillVertices();
                if (n > VECTOR_MAX_MESH_VERTS)
                {
                    g_ConsoleOutput.Output("SWF/Vector subshape has too many verts!!\n");
                    // Leaves the whole mesh, so its line is not drawn either.
                    continue;
                }
                VectorTransform(m, mesh.fillVertices.data(), n, fill);
                const bool fringes = antiAlias && mesh.fillFringeOffsetCount > 0;
                if (fringes)
                {
                    if (mesh.fillFringeOffsetCount > VECTOR_MAX_MESH_VERTS)
                    {
                        g_ConsoleOutput.Output("SWF/Vector subshape has too many aa verts!!\n");
                        continue;
                    }
                    // A fringe vertex is built from the body vertex with the same number, so the
                    // count stops at the shorter of the two lists.
                    VectorTransformFringe(m, fill, mesh.fillFringeOffsets.data(),
                                          std::min(n, mesh.fillFringeOffsetCount), f, fillFringe);
                }
                const VectorFillStyle* style = group.fillStyles[static_cast<size_t>(mesh.fillStyle)];
                // The colours start at 0 and are filled in once the style is known. A scale of 1
                // and an offset of 0 suit a fill whose matrix already yields texture positions.
                VectorEmit e{fill, fillFringe, 0, 0, false, nullptr, 1, 1, 0, 0, mesh.fillVertices.data(),
                             mesh.fillFringeOffsets.data(), f, shader, u, v, texture};
                const std::vector<uint16_t>* edges = fringes ? &mesh.fillFringeEdges : nullptr;
                Matrix uvMatrix;
                int32_t bc[4], fc[4];
                bool draw = style != nullptr;
                if (draw && style->kind == VECTOR_FILL_SOLID)
                {
                    // The body and fringe colours differ in their tint and in their addend, while
                    // the multiplier is common to both.
                    VectorSolidColour(style->colour, body, multiply, add, bc);
                    VectorSolidColour(style->colour, fringe, multiply, fringeAdd, fc);
                }
                else if (draw && style->kind == VECTOR_FILL_GRADIENT)
                {
                    e.textured = true;
                    if (style->frameIndex == -1)
                    {
                        e.texture = style->glTexture;
                        // The style's matrix leads from the shape to gradient space, and the base
                        // then maps that to 0..1.
                        uvMatrix = Matrix_Multiply(style->matrix, gradientBase);
                        draw = e.texture != nullptr;
                    }
                    else
                    {
                        // A negative index turns into a huge unsigned number, fails the comparison
                        // and leaves the fill undrawn.
                        const TPageEntry* entry = static_cast<size_t>(style->frameIndex) < frameItems.size()
                                                      ? frameItems[static_cast<size_t>(style->frameIndex)]
                                                      : nullptr;
                        CTexturePage* page =
                            entry != nullptr ? GR_Texture_GetPage(entry->texturePage, 0, 0, 0, 1) : nullptr;
                        draw = page != nullptr && page->texture != nullptr;
                        if (draw)
                        {
                            e.texture = page->texture;
                            uvMatrix = Matrix_Multiply(style->matrix, gradientBase);
                            // One less than the size, so that gradient position 1 falls on the
                            // last column of the entry and not on whatever lies beside it on the
                            // page. With 256 columns from x = 10, it maps to column 265.
                            e.uvScaleU = static_cast<float>(entry->sourceWidth - 1) * page->inverseTextureWidth;
                            e.uvScaleV = static_cast<float>(entry->sourceHeight - 1) * page->inverseTextureHeight;
                            e.uvOffsetU = entry->sourceX * page->inverseTextureWidth;
                            e.uvOffsetV = entry->sourceY * page->inverseTextureHeight;
                        }
                    }
                    // Positions beyond the ends of a separate ramp texture then keep its end
                    // colours instead of starting the ramp again.
                    if (draw) VectorSetAddress(kVectorAddressClamp);
                }
                else if (draw && style->kind == VECTOR_FILL_BITMAP)
                {
                    e.textured = true;
                    const SWFItem* bitmap =
                        style->bitmapItem >= 0 && vectorData != nullptr &&
                                static_cast<size_t>(style->bitmapItem) < vectorData->swfItems.size()
                            ? vectorData->swfItems[static_cast<size_t>(style->bitmapItem)]
                            : nullptr;
                    draw = bitmap != nullptr && bitmap->type == SWF_ITEM_BITMAP;
                    if (draw && bitmap->frameIndex < 0)
                    {
                        e.texture = bitmap->glTexture;
                        // A zero width or height is refused here because the scales below divide
                        // by them.
                        draw = e.texture != nullptr && bitmap->width > 0 && bitmap->height > 0;
                        // This matrix yields bitmap pixels, which the scales turn into 0..1: pixel
                        // 32 of a bitmap 64 wide gives 0.5.
                        uvMatrix = style->matrix;
                        if (draw)
                        {
                            e.uvScaleU = 1.0f / static_cast<float>(bitmap->width);
                            e.uvScaleV = 1.0f / static_cast<float>(bitmap->height);
                        }
                    }
                    else if (draw)
                    {
                        const TPageEntry* entry = static_cast<size_t>(bitmap->frameIndex) < frameItems.size()
                                                      ? frameItems[static_cast<size_t>(bitmap->frameIndex)]
                                                      : nullptr;
                        CTexturePage* page =
                            entry != nullptr ? GR_Texture_GetPage(entry->texturePage, 0, 0, 0, 1) : nullptr;
                        draw = page != nullptr && page->texture != nullptr && entry->boundingWidth != 0 &&
                               entry->boundingHeight != 0;
                        if (draw)
                        {
                            e.texture = page->texture;
                            uvMatrix = style->matrix;
                            // The matrix counts pixels of the entry's bounding size, while the
                            // page may hold it at another size. With a bounding width of 200
                            // stored in 100 columns, pixel 50 lies 25 columns into the entry.
                            e.uvScaleU = static_cast<float>(entry->sourceWidth) / entry->boundingWidth *
                                         page->inverseTextureWidth;
                            e.uvScaleV = static_cast<float>(entry->sourceHeight) / entry->boundingHeight *
                                         page->inverseTextureHeight;
                            e.uvOffsetU = entry->sourceX * page->inverseTextureWidth;
                            e.uvOffsetV = entry->sourceY * page->inverseTextureHeight;
                        }
                    }
                    if (draw)
                        VectorSetAddress(style->bitmapFillKind == 0 || style->bitmapFillKind == 2
                                             ? kVectorAddressRepeat
                                             : kVectorAddressClamp);
                }
                else
                    draw = false;
                if (draw)
                {
                    if (e.textured)
                    {
                        VectorTexturedColour(body, multiply, add, bc);
                        VectorTexturedColour(fringe, multiply, fringeAdd, fc);
                        // Points at a local that outlives the emit call below, which is the only
                        // reader.
                        e.uvMatrix = &uvMatrix;
                    }
                    e.body = VectorPack(bc);
                    e.fringe = VectorPack(fc);
                    VectorEmitAny(e, edges, mesh.fillTriangles);
                }
            }
            if (mesh.lineStyle >= 0 && mesh.lineStyle < group.lineStyleCount && mesh.lineTriangleCount > 0)
            {
                // Unlike a fill, an oversized line is cut to the scratch's capacity instead of
                // being refused. The 16-bit indices reach at most 65535, so they stay within the
                // scratch.
                const uint32_t n = std::min(mesh.lineVertexCount, VECTOR_MAX_MESH_VERTS);
                VectorTransform(m, mesh.lineVertices.data(), n, line);
                const bool fringes = antiAlias && mesh.lineFringeOffsetCount > 0;
                if (fringes)
                    VectorTransformFringe(m, line, mesh.lineFringeOffsets.data(),
                                          std::min({n, mesh.lineFringeOffsetCount, VECTOR_MAX_MESH_VERTS}), f,
                                          lineFringe);
                const uint32_t colour = group.lineColours[static_cast<size_t>(mesh.lineStyle)];
                int32_t bc[4], fc[4];
                VectorSolidColour(colour, body, multiply, add, bc);
                VectorSolidColour(colour, fringe, multiply, fringeAdd, fc);
                // The null shape positions and offsets are allowed only because the line is
                // untextured, in which case VectorPut never reads them.
                const VectorEmit e{line,  lineFringe, VectorPack(bc), VectorPack(fc), false, nullptr, 1, 1, 0, 0,
                                   nullptr, nullptr,    f,              shader,         u,     v,       texture};
                VectorEmitAny(e, fringes ? &mesh.lineFringeEdges : nullptr, mesh.lineTriangles);
            }
        }
}

void CSprite::DrawSWFItem(const SWFDisplayObject* object, const Matrix& parent, const Matrix& gradientBase,
                          const int32_t body[4], const int32_t fringe[4], bool antiAlias)
{
    if (object == nullptr || vectorData == nullptr) return;
    // The object's own placement applies first, then the placement of the sprite.
    const Matrix w = Matrix_Multiply(object->matrix, parent);
    // Measured anew for each object, because its matrix changes how many pixels a shape unit
    // covers. The 1 is a filler: without anti-aliasing no fringe is built.
    const float f = antiAlias ? VectorFringeWidth(w, Vector_GetSWFFringeLevel()) : 1.0f;
    const VectorTexturePosition at = VectorFirstEntry(this);
    if (object->hasShape == 0 || object->item < 0 ||
        static_cast<size_t>(object->item) >= vectorData->swfItems.size())
        return;
    DrawVectorShape(vectorData->swfItems[static_cast<size_t>(object->item)], w, antiAlias, at.shader, gradientBase,
                    body, fringe, f, at.u, at.v, object->multiply, object->add, object->fringeAdd, at.texture);
}

// The counterpart of DrawSWFItem for a single shape, which has no display object to supply a
// placement or a colour transform.
void CSprite::DrawSVGShape(const Matrix& m, const Matrix& gradientBase, const int32_t body[4],
                           const int32_t fringe[4], bool antiAlias)
{
    if (vectorData == nullptr || vectorData->svgShape == nullptr) return;
    const float f = antiAlias ? VectorFringeWidth(m, Vector_GetSVGFringeLevel()) : 1.0f;
    const VectorTexturePosition at = VectorFirstEntry(this);
    // Stands in for a display object's colour transform. As 256 is one, a multiplier of 255
    // darkens slightly: a full solid channel under a full tint ends at 253, a textured one at 254.
    static constexpr int32_t kMultiply[4] = {255, 255, 255, 255}, kZero[4] = {0, 0, 0, 0};
    DrawVectorShape(&vectorData->svgShape->shape, m, antiAlias, at.shader, gradientBase, body, fringe, f, at.u,
                    at.v, kMultiply, kZero, kZero, at.texture);
}

void CSprite::DrawSWF(int32_t frame, uint32_t colour, float xo, float yo, float x, float y, float xscale,
                      float yscale, float angle, float alpha)
{
    // The data stays alive for the draw even if a script error frees the sprite under it.
    const std::shared_ptr<SpriteVectorData> data = vectorData;
    if (data == nullptr || data->swfItems.empty() || data->swfTimeline == nullptr) return;
    // Wraps by the number of frames held in the list, not by the timeline's stored count, so the
    // result can index the list directly.
    const int32_t index = VectorReduce(frame, static_cast<int32_t>(data->swfTimeline->frames.size()));
    if (index < 0) return;
    // Declared before the first state change and kept until the function returns.
    const SpriteDrawStateGuard guard;
    RenderStateManager& rs = g_RenderStateManager;
    // Remembered so that leaving a mask pass brings back the caller's own write settings, which
    // may have been off, instead of forcing writes on.
    const uint32_t colourWrite = rs.GetRenderState(RS_COLORWRITEENABLE);
    const uint32_t depthWrite = rs.GetRenderState(RS_ZWRITEENABLE);
    int32_t body[4], fringe[4];
    VectorColours(colour, alpha, body, fringe);
    const Matrix m = VectorSpriteMatrix(VECTOR_TWIP_SCALE, xo, yo, x, y, xscale, yscale, angle);
    const Matrix g = VectorGradientBase();
    const std::vector<SWFDisplayObject>& objects = data->swfTimeline->frames[static_cast<size_t>(index)].objects;
    // The clip layers now in force, as pointers into the frame's object list, which does not
    // change during the draw.
    std::vector<const SWFDisplayObject*> open;
    open.reserve(objects.size());
    // Mask pass: the shape changes only the stencil, by one wherever it is drawn, and leaves
    // colour and depth alone.
    const auto writeStencil = [&](uint32_t pass)
    {
        rs.SetRenderState(RS_STENCILFUNC, kVectorStencilAlways);
        rs.SetRenderState(RS_STENCILPASS, pass);
        rs.SetRenderState(RS_COLORWRITEENABLE, 0);
        rs.SetRenderState(RS_ZWRITEENABLE, 0);
    };
    // Content pass: draws only where the stencil equals the number of open layers, meaning inside
    // all of them. With two open, a pixel covered by just one holds 1 and is rejected. It reads
    // the size of `open`, so it must run after a layer has been added or removed.
    const auto testStencil = [&]()
    {
        rs.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(open.size()));
        rs.SetRenderState(RS_STENCILFUNC, kVectorStencilEqual);
        rs.SetRenderState(RS_STENCILPASS, kVectorStencilKeep);
        rs.SetRenderState(RS_COLORWRITEENABLE, colourWrite);
        rs.SetRenderState(RS_ZWRITEENABLE, depthWrite);
    };
    for (const SWFDisplayObject& object : objects)
    {
        // Closes the layers that end before this object. A layer with clipDepth 5 still applies to
        // an object at depth 5 and is closed by one at depth 6.
        for (size_t i = 0; i < open.size();)
        {
            if (open[i]->clipDepth >= object.depth)
            {
                ++i;
                continue;
            }
            // Drawing the same shape again with a decrement takes back what it added when it was
            // opened. The fringe is off both times, so the same triangles are covered.
            writeStencil(kVectorStencilDecrement);
            DrawSWFItem(open[i], m, g, body, fringe, false);
            // The next layer moves into position i, so i is not advanced here.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            testStencil();
        }
        const bool clip = object.clipDepth > 0;
        if (clip)
        {
            // Added before its mask is drawn, so that the test set up afterwards already counts
            // it.
            open.push_back(&object);
            rs.SetRenderState(RS_STENCILENABLE, 1);
            writeStencil(kVectorStencilIncrement);
        }
        // With no layer in force, objects draw without a stencil test.
        if (open.empty()) rs.SetRenderState(RS_STENCILENABLE, 0);
        // A clip layer's shape goes through the ordinary draw but reaches only the stencil. It
        // gets no fringe, which would extend the mask beyond the fill and line triangles.
        DrawSWFItem(&object, m, g, body, fringe, clip ? false : g_SWFAntiAlias);
        if (clip) testStencil();
    }
    // Layers that last to the end of the frame are taken back here, so that their counts do not
    // remain in the stencil for later draws.
    if (!open.empty())
    {
        writeStencil(kVectorStencilDecrement);
        for (const SWFDisplayObject* layer : open)
            DrawSWFItem(layer, m, g, body, fringe, false);
    }
}

void CSprite::DrawSVG(uint32_t colour, float xo, float yo, float x, float y, float xscale, float yscale,
                      float angle, float alpha)
{
    // Holds the data for the length of the draw, as in DrawSWF.
    const std::shared_ptr<SpriteVectorData> data = vectorData;
    if (data == nullptr || data->svgShape == nullptr) return;
    const SpriteDrawStateGuard guard;
    int32_t body[4], fringe[4];
    VectorColours(colour, alpha, body, fringe);
    // The unit is 1 because this shape's coordinates count as pixels at scale 1, not as
    // twentieths.
    const Matrix m = VectorSpriteMatrix(1.0f, xo, yo, x, y, xscale, yscale, angle);
    DrawSVGShape(m, VectorGradientBase(), body, fringe, g_SVGAntiAlias);
}

void CSprite::DrawTiledSWF(int32_t frame, bool across, bool down, uint32_t colour, float x, float y, float xscale,
                           float yscale, float left, float top, float areaWidth, float areaHeight, float alpha)
{
    // A zero scale would leave a tile without any size.
    if (xscale == 0 || yscale == 0) return;
    float x0, y0, sx, sy;
    int32_t nx, ny;
    // x0 and y0 are where the origin of the first copy goes, not its corner, so the full origin is
    // still passed to each draw.
    VectorTileAxis(across, x, left, areaWidth, xscale, static_cast<float>(width), static_cast<float>(xOrigin), &x0,
                   &nx, &sx);
    VectorTileAxis(down, y, top, areaHeight, yscale, static_cast<float>(height), static_cast<float>(yOrigin), &y0,
                   &ny, &sy);
    // Goes row by row, each copy being a complete draw with its own clip layers: 5 across and 3
    // down make 15 draws. Copies are not rotated, and a count of 0 on either axis draws nothing.
    for (int32_t r = 0; r < ny; ++r)
        for (int32_t c = 0; c < nx; ++c)
            DrawSWF(frame, colour, static_cast<float>(xOrigin), static_cast<float>(yOrigin),
                    x0 + static_cast<float>(c) * sx, y0 + static_cast<float>(r) * sy, xscale, yscale, 0, alpha);
}

// Uses the same placement as DrawTiledSWF, but without a frame number, since there is only one
// shape.
void CSprite::DrawTiledSVG(bool across, bool down, uint32_t colour, float x, float y, float xscale, float yscale,
                           float left, float top, float areaWidth, float areaHeight, float alpha)
{
    if (xscale == 0 || yscale == 0) return;
    float x0, y0, sx, sy;
    int32_t nx, ny;
    VectorTileAxis(across, x, left, areaWidth, xscale, static_cast<float>(width), static_cast<float>(xOrigin), &x0,
                   &nx, &sx);
    VectorTileAxis(down, y, top, areaHeight, yscale, static_cast<float>(height), static_cast<float>(yOrigin), &y0,
                   &ny, &sy);
    // Positions are multiplied out from the first copy rather than summed up, so rounding errors
    // do not build up along a row.
    for (int32_t r = 0; r < ny; ++r)
        for (int32_t c = 0; c < nx; ++c)
            DrawSVG(colour, static_cast<float>(xOrigin), static_cast<float>(yOrigin),
                    x0 + static_cast<float>(c) * sx, y0 + static_cast<float>(r) * sy, xscale, yscale, 0, alpha);
}
