// Pages and items as textured quads in the vertex batch: whole pages, trimmed items, parts, corner
// colours and tiling. Every vertex is {x, y, depth, colour, u, v}.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

namespace
{
constexpr int32_t kTriangleList = 4;
constexpr int32_t kTriangleFan = 6;
// A quad's two triangles, by corner: top-left, top-right, bottom-right, bottom-left.
constexpr uint8_t kPageQuadCorners[6] = {0, 1, 2, 2, 3, 0};
// The most parts one reservation of a run takes.
constexpr int32_t kPageRunPartsMax = GR_ITEM_RUN_PARTS_MAX;

// Corner offsets measured in screen pixels from (x, y), turned by `angle` (radians, counter-
// clockwise on the y-down screen) unless it counts as zero.
struct PageTurn
{
    float x, y, c, s;
    // Decided once from the angle; Corner then takes either the plain sum or the full rotation.
    bool turned;

    // An angle exactly at the threshold counts as turned. The sign does not matter, since the
    // absolute value is compared.
    PageTurn(float ox, float oy, float angle, float threshold)
        : x(ox), y(oy), c(std::cos(angle)), s(std::sin(angle)), turned(std::fabs(angle) >= threshold)
    {
    }
    // The turn of an angle whose cosine, sine and test against the threshold are known.
    PageTurn(float ox, float oy, float cosine, float sine, bool isTurned)
        : x(ox), y(oy), c(cosine), s(sine), turned(isTurned)
    {
    }
    // With a quarter turn (c = 0, s = 1) the offset (10, 0) lands at (x, y - 10), which is
    // straight up on the screen.
    void Corner(float px, float py, float* outX, float* outY) const
    {
        // Skipping the rotation keeps edges exactly axis-aligned, free of the small errors a
        // cosine and sine near 1 and 0 would bring in.
        if (!turned)
        {
            *outX = x + px;
            *outY = y + py;
            return;
        }
        *outX = x + px * c + py * s;
        *outY = y - px * s + py * c;
    }
};

// The general draws react to smaller angles than the others: 0.0005 radians is drawn straight by
// GR_Texture_DrawItem but turned by GR_Texture_DrawItemGeneral.
constexpr float kTurnDraw = 0.001f;
constexpr float kTurnGeneral = 0.0001f;

// Six vertices of a quad: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
// A quad whose four corners have alpha 0 gives fragments of alpha 0 with the default shaders
// (texel times vertex colour), which leave every target pixel as it was when blending is on with a
// source colour factor of zero or the source alpha, destination factors of one or one minus the
// source alpha (saturate is one in the alpha channel), an add or reverse-subtract equation (max in
// the alpha channel too), and no fog, lighting, depth or stencil test. The states are read as GL
// has them: a change still pending is sent first, as the quad's reservation would send it.
bool PageQuadLeavesTarget(const uint32_t colours[4])
{
    // The cheapest test comes first: one corner with some alpha is enough to need drawing, and
    // usual quads leave here before a state is read or a batch flushed.
    for (int32_t k = 0; k < 4; ++k)
        if ((colours[k] >> 24) != 0) return false;
    // A shader that is set or pending may turn alpha 0 into something visible, so the shortcut
    // holds only when no such shader or change is in play.
    if (!GR_IsDeviceReady() || Shader_GetCurrent() != nullptr || Shader_GetPending() != nullptr ||
        Shader_IsChangePending() || ShaderManager_IsChangePending())
        return false;
    // Has to come before the reads below, which return the states as sent and would otherwise
    // judge this quad by the states of earlier ones.
    if (g_RenderStateManager.AnyDirty()) GR_Batch_Flush();
    for (uint32_t state : {RS_ZTESTENABLE, RS_FOGENABLE, RS_LIGHTING, RS_STENCILENABLE})
        if (GR_GetSentRenderState(state) != 0) return false;
    if (GR_GetSentRenderState(RS_BLENDENABLE) == 0) return false;
    const uint32_t source = GR_GetSentRenderState(RS_SRCBLEND), dest = GR_GetSentRenderState(RS_DESTBLEND);
    const uint32_t destAlpha = GR_GetSentRenderState(RS_DESTBLENDALPHA);
    const uint32_t colourEquation = GR_GetSentRenderState(RS_BLENDOP);
    const uint32_t alphaEquation = GR_GetSentRenderState(RS_BLENDOPALPHA);
    // With source alpha 0 the source term is 0 under either accepted source factor, and the target
    // is multiplied by 1 or by 1 - 0, so the sum is the old pixel. The source factor for alpha
    // needs no test, as the source alpha it multiplies is 0 itself.
    return (source == 1 || source == 5) && (dest == 2 || dest == 6) &&
           (destAlpha == 2 || destAlpha == 4 || destAlpha == 6 || destAlpha == 11) &&
           (colourEquation < 2 || colourEquation > 4) && alphaEquation != 2 && alphaEquation != 3;
}

// The quad into the batch, or nothing where its pixels would leave the target as it was.
void PageQuad(CGLTexture* texture, const PageTurn& turn, float left, float top, float right, float bottom,
              const uint32_t colours[4], float u0, float v0, float u1, float v1)
{
    // Tested before the reservation, because vertices once reserved in the batch must be filled.
    if (PageQuadLeavesTarget(colours)) return;
    // Four corner vertices are written per quad, 24 bytes each; the corner list tells the batch
    // how they form the two triangles. The order of v[0] to v[3] below must therefore stay
    // clockwise from the top left.
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocQuads(texture, 24, 1, kPageQuadCorners));
    const float z = GR_GetDepth();
    float x[4], y[4];
    turn.Corner(left, top, &x[0], &y[0]);
    turn.Corner(right, top, &x[1], &y[1]);
    turn.Corner(right, bottom, &x[2], &y[2]);
    turn.Corner(left, bottom, &x[3], &y[3]);
    v[0] = {x[0], y[0], z, colours[0], u0, v0};
    v[1] = {x[1], y[1], z, colours[1], u1, v0};
    v[2] = {x[2], y[2], z, colours[2], u1, v1};
    v[3] = {x[3], y[3], z, colours[3], u0, v1};
}

// Alpha 0.5 gives 127.5, which becomes 128 when rounded and 127 when cut off. The clamp comes
// before the cast, so 2.0 gives 255 and a negative alpha gives 0 instead of a value outside the
// byte.
uint32_t PageAlphaByte(double alpha, bool rounded)
{
    double a = alpha * 255.0;
    if (rounded) a = std::round(a);
    return static_cast<uint32_t>(std::clamp(a, 0.0, 255.0));
}

// Corner colours with the alpha byte, and the corner ids when the option is on.
void PageCornerColours(uint32_t out[4], const uint32_t in[4], double alpha, bool rounded)
{
    // The top byte of the incoming colours is dropped: a corner's alpha comes from the `alpha`
    // argument alone.
    const uint32_t a = PageAlphaByte(alpha, rounded) << 24;
    for (uint32_t k = 0; k < 4; ++k)
    {
        uint32_t c = a | (in[k] & 0xFFFFFFu);
        // The corner number replaces the lowest bit of two colour channels: bit 0 of the number
        // goes to bit 0 and bit 1 to bit 16. White at corner 2 becomes 0xFFFFFE, at corner 1
        // 0xFEFFFF.
        if (GR_GetCornerIdOption()) c = (c & ~0x010001u) | (k & 1) | ((k >> 1) << 16);
        out[k] = c;
    }
}

// The ready page record for drawing, or null.
CTexturePage* PageReady(int32_t page)
{
    // A page that is not loaded gives null here, so whole-page draws show nothing while it loads.
    // PageOfItem differs: it may return a record that shows a replacement.
    if (!GR_Texture_CheckLoaded(page, 0, 0, 0, 1)) return nullptr;
    return GR_Texture_Find(page);
}

CTexturePage* PageOfItem(const TPageEntry* item)
{
    // The record may carry a substitute texture, but its reciprocals are still the page's own, so
    // texture coordinates come out as for the real page.
    return item != nullptr ? GR_Texture_GetPage(item->texturePage, 0, 0, 0, 1) : nullptr;
}

// Writes into the item itself, which is why the callers take it non-const. GR_Texture_DrawItemPart
// divides by these sizes and relies on this having run first.
void ItemFixTargetSize(TPageEntry* item)
{
    if (item->targetWidth == 0) item->targetWidth = 1;
    if (item->targetHeight == 0) item->targetHeight = 1;
}

// The part of an item's frame rectangle that covers its trimmed image: the start column and row
// in the image, the size cut to the image, and the amount cut before the image.
struct ItemPart
{
    float column, row, width, height, cutX, cutY;
};

// For targetX 4 and targetWidth 10, a part with left 0 and width 8 gives cutX 4, column 0 and
// width 4. With left 6 it gives cutX 0, column 2 and width 8. With left 20 the column is 16 and
// the width -6, so the result is false and there is nothing to draw.
bool ItemClip(const TPageEntry* item, float left, float top, float width, float height, ItemPart* part)
{
    part->cutX = part->cutY = 0;
    if (left < item->targetX)
    {
        part->cutX = item->targetX - left;
        width -= part->cutX;
        part->column = 0;
    }
    else
        part->column = left - item->targetX;
    // Follows the branch above because it needs the final column and the width already shortened
    // by the cut.
    width = std::min(width, item->targetWidth - part->column);
    if (top < item->targetY)
    {
        part->cutY = item->targetY - top;
        height -= part->cutY;
        part->row = 0;
    }
    else
        part->row = top - item->targetY;
    height = std::min(height, item->targetHeight - part->row);
    part->width = width;
    part->height = height;
    return width > 0 && height > 0;
}

// The start point moved by the cut amounts along the turned axes.
PageTurn ItemPartStart(const ItemPart& part, float x, float y, float xScale, float yScale, float angle, float threshold)
{
    // The cut is scaled and then turned about (x, y), so a clipped part stays where it would lie
    // in the full rectangle. With cutX 4, scale 2 and a quarter turn the start moves 8 pixels up.
    PageTurn turn(x, y, angle, threshold);
    float sx, sy;
    turn.Corner(part.cutX * xScale, part.cutY * yScale, &sx, &sy);
    return PageTurn(sx, sy, angle, threshold);
}

bool PageIsOrthographic()
{
    Matrix projection;
    GR_Transform_GetMatrix(1, &projection);
    // These two elements tell how w follows from depth: 0 and 1 leave it constant, while a
    // perspective projection makes it vary with z.
    return projection[11] == 0.0f && projection[15] == 1.0f;
}

// A tiler's first cell position along one axis and the number of cells over [low, high).
void ItemTileAxis(bool tiled, float cell, float low, float high, float* start, int32_t* count)
{
    // Written as !(cell > 0) so that a NaN is caught along with zero and negative sizes; `start`
    // then stays as given. Otherwise, for start 40, cell 32 and the range 0 to 100, fmod gives 8
    // and the start becomes 8 - 32 = -24. The count is (31 + 100) / 32 + 2, cut to 6, so the cells
    // reach 168. Starting one cell early covers the left edge for positive and negative remainders
    // alike.
    if (!tiled || !(cell > 0))
    {
        *count = 1;
        return;
    }
    *start = low + std::fmod(*start - low, cell) - cell;
    *count = static_cast<int32_t>((cell - 1 + high - low) / cell + 2);
}

// The page tiler's column or row start.
float PageTileStart(bool tiled, float position, int32_t size, float areaStart)
{
    // With position 40, size 32 and an area from 0, the remainder 8 is moved back to -24. With an
    // area from 100 the loop steps on through 8 and 40 to 72, the first cell that reaches into the
    // area. The size must be positive, which GR_Texture_DrawTiled checks before calling.
    float p = std::round(position);
    if (!tiled) return p;
    p = std::fmod(p, static_cast<float>(size));
    if (p > 0) p -= static_cast<float>(size);
    while (p + static_cast<float>(size) < areaStart)
        p += static_cast<float>(size);
    return p;
}
} // namespace

bool GR_Texture_Draw(int32_t page, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, float angle, double alpha)
{
    CTexturePage* p = PageReady(page);
    if (p == nullptr) return false;
    // The 8 x 8 size is written to the record and stays there, so the reciprocals are set with it
    // to keep the quad's texture coordinates at 0 to 1.
    if (p->width == 0 || p->height == 0)
    {
        p->width = p->height = 8;
        p->textureWidth = p->textureHeight = 8;
        p->inverseTextureWidth = p->inverseTextureHeight = 0.125f;
    }
    // The origin is scaled too and lands on (x, y), the point the quad turns about: origin 16 at
    // scale 2 puts the left edge 32 pixels before x.
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    PageQuad(p->texture, PageTurn(x, y, angle, kTurnDraw), left, top, left + xScale * p->width,
             top + yScale * p->height, GR_QuadColours(colour, alpha), 0, 0, p->width * p->inverseTextureWidth,
             p->height * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawItem(TPageEntry* item, uint32_t colour, float xOrigin, float yOrigin, float x, float y,
                         float xScale, float yScale, float angle, double alpha)
{
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    ItemFixTargetSize(item);
    // The trimmed image starts targetX, targetY inside the frame, so that offset reduces the
    // origin: origin 10, targetX 3 and scale 2 give left = -14. The source rectangle is stretched
    // over the target size.
    const float left = -(xOrigin - item->targetX) * xScale, top = -(yOrigin - item->targetY) * yScale;
    PageQuad(p->texture, PageTurn(x, y, angle, kTurnDraw), left, top, left + xScale * item->targetWidth,
             top + yScale * item->targetHeight, GR_QuadColours(colour, alpha), item->sourceX * p->inverseTextureWidth,
             item->sourceY * p->inverseTextureHeight, (item->sourceX + item->sourceWidth) * p->inverseTextureWidth,
             (item->sourceY + item->sourceHeight) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawSimple(int32_t page, float x, float y)
{
    CTexturePage* p = PageReady(page);
    if (p == nullptr) return false;
    // White leaves the texels' colour as it is, and the alpha is the current drawing alpha instead
    // of an argument.
    PageQuad(p->texture, PageTurn(x, y, 0, kTurnDraw), 0, 0, p->width, p->height, GR_QuadColours(0xFFFFFF, GR_GetAlpha()),
             0, 0, p->width * p->inverseTextureWidth, p->height * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawItemSimple(TPageEntry* item, float x, float y)
{
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    ItemFixTargetSize(item);
    // (x, y) is the corner of the untrimmed frame, so the visible quad begins at the target offset
    // from it.
    PageQuad(p->texture, PageTurn(x, y, 0, kTurnDraw), item->targetX, item->targetY,
             item->targetX + item->targetWidth, item->targetY + item->targetHeight,
             GR_QuadColours(0xFFFFFF, GR_GetAlpha()), item->sourceX * p->inverseTextureWidth,
             item->sourceY * p->inverseTextureHeight, (item->sourceX + item->sourceWidth) * p->inverseTextureWidth,
             (item->sourceY + item->sourceHeight) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawItemPos(const TPageEntry* item, uint32_t colour, float x1, float y1, float x2, float y2, float x3,
                            float y3, float x4, float y4, double alpha)
{
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    // The whole source rectangle is spread over the four given points; the item's target offset
    // and size play no part, so the item can stay const. Through GR_Texture_DrawQuad the quad is
    // batched even when its alpha is 0.
    const float positions[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    return GR_Texture_DrawQuad(p->texture, GR_QuadColours(colour, alpha), positions,
                               item->sourceX * p->inverseTextureWidth, item->sourceY * p->inverseTextureHeight,
                               (item->sourceX + item->sourceWidth) * p->inverseTextureWidth,
                               (item->sourceY + item->sourceHeight) * p->inverseTextureHeight);
}

bool GR_Texture_DrawPart(int32_t page, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xScale, float yScale, float angle, double alpha)
{
    CTexturePage* p = PageReady(page);
    if (p == nullptr) return false;
    // `left` and `top` only choose the texels; the part's own corner is placed at (x, y) and is
    // the point it turns about. The rectangle is not clipped to the page.
    PageQuad(p->texture, PageTurn(x, y, angle, kTurnDraw), 0, 0, xScale * width, yScale * height,
             GR_QuadColours(colour, alpha), left * p->inverseTextureWidth, top * p->inverseTextureHeight,
             (left + width) * p->inverseTextureWidth, (top + height) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawItemPart(TPageEntry* item, uint32_t colour, float left, float top, float width, float height,
                             float x, float y, float xScale, float yScale, float angle, double alpha)
{
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    ItemFixTargetSize(item);
    ItemPart part;
    // A part that lies wholly in the trimmed border is a valid call with nothing to draw, hence
    // true.
    if (!ItemClip(item, left, top, width, height, &part)) return true;
    const PageTurn turn = ItemPartStart(part, x, y, xScale, yScale, angle, kTurnDraw);
    // Texels per frame pixel, for an image stored at another size than it is shown. With
    // sourceWidth 50 and targetWidth 100 the ratio is 0.5, so column 20 reads from texel 10 of the
    // item.
    const float rx = static_cast<float>(item->sourceWidth) / item->targetWidth;
    const float ry = static_cast<float>(item->sourceHeight) / item->targetHeight;
    PageQuad(p->texture, turn, 0, 0, part.width * xScale, part.height * yScale, GR_QuadColours(colour, alpha),
             (item->sourceX + part.column * rx) * p->inverseTextureWidth,
             (item->sourceY + part.row * ry) * p->inverseTextureHeight,
             (item->sourceX + (part.column + part.width) * rx) * p->inverseTextureWidth,
             (item->sourceY + (part.row + part.height) * ry) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t page, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            double alpha)
{
    CTexturePage* p = PageReady(page);
    if (p == nullptr) return false;
    const uint32_t in[4] = {c1, c2, c3, c4};
    uint32_t colours[4];
    // Alpha is cut off here, while the item version rounds it: 0.5 gives 127 for a page and 128
    // for an item.
    PageCornerColours(colours, in, alpha, false);
    PageQuad(p->texture, PageTurn(x, y, angle, kTurnGeneral), 0, 0, xScale * width, yScale * height, colours,
             left * p->inverseTextureWidth, top * p->inverseTextureHeight, (left + width) * p->inverseTextureWidth,
             (top + height) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_DrawItemGeneral(TPageEntry* item, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left,
                                float top, float width, float height, float x, float y, float xScale, float yScale,
                                float angle, double alpha)
{
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    ItemFixTargetSize(item);
    ItemPart part;
    if (!ItemClip(item, left, top, width, height, &part)) return true;
    part.width = std::min<float>(part.width, item->targetWidth);
    part.height = std::min<float>(part.height, item->targetHeight);
    const PageTurn turn = ItemPartStart(part, x, y, xScale, yScale, angle, kTurnGeneral);
    const uint32_t in[4] = {c1, c2, c3, c4};
    uint32_t colours[4];
    PageCornerColours(colours, in, alpha, true);
    // Columns and rows are added to the source position one to one, without the source to target
    // ratio that GR_Texture_DrawItemPart applies.
    PageQuad(p->texture, turn, 0, 0, part.width * xScale, part.height * yScale, colours,
             (item->sourceX + part.column) * p->inverseTextureWidth,
             (item->sourceY + part.row) * p->inverseTextureHeight,
             (item->sourceX + part.column + part.width) * p->inverseTextureWidth,
             (item->sourceY + part.row + part.height) * p->inverseTextureHeight);
    return true;
}

bool GR_Texture_BeginItemGeneralRun(TPageEntry* item, float angle, double alpha, GRItemGeneralRun* run)
{
    CTexturePage* p = PageOfItem(item);
    // A replacement may give way to the real texture between two parts, so such an item is left to
    // the one by one draws. On false, `run` is not written.
    if (p == nullptr || p->texture == nullptr || p->substitute) return false;
    // Each draw of such a page would ask for the group again.
    const TextureGroup* group = TextureGroup_Get(p->group);
    if (group != nullptr && group->loadType == TEXTURE_GROUP_DYNAMIC && !group->loaded) return false;
    // Done once here, which lets the run's draw functions treat the item as const.
    ItemFixTargetSize(item);
    const PageTurn turn(0, 0, angle, kTurnGeneral);
    // The run is a snapshot: it holds bare pointers to the item and the page record, and the
    // option and alpha as they are now. It must not be used after either is released, and a later
    // change of the corner id option does not reach it.
    run->item = item;
    run->page = p;
    run->c = turn.c;
    run->s = turn.s;
    run->turned = turn.turned;
    run->alphaBits = PageAlphaByte(alpha, true) << 24;
    run->cornerIds = GR_GetCornerIdOption();
    return true;
}

void GR_Texture_DrawItemGeneralRun(const GRItemGeneralRun& run, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float left, float top, float width, float height, float x, float y, float xScale,
                                   float yScale)
{
    const TPageEntry* item = run.item;
    const CTexturePage* p = run.page;
    ItemPart part;
    if (!ItemClip(item, left, top, width, height, &part)) return;
    part.width = std::min<float>(part.width, item->targetWidth);
    part.height = std::min<float>(part.height, item->targetHeight);
    float sx, sy;
    // Built from the stored cosine and sine, so no trigonometry is done per part. It gives the
    // same start as ItemPartStart does for a single draw.
    PageTurn(x, y, run.c, run.s, run.turned).Corner(part.cutX * xScale, part.cutY * yScale, &sx, &sy);
    const uint32_t in[4] = {c1, c2, c3, c4};
    uint32_t colours[4];
    // The same packing as in PageCornerColours, with the alpha bits and the option taken from the
    // run.
    for (uint32_t k = 0; k < 4; ++k)
    {
        uint32_t c = run.alphaBits | (in[k] & 0xFFFFFFu);
        if (run.cornerIds) c = (c & ~0x010001u) | (k & 1) | ((k >> 1) << 16);
        colours[k] = c;
    }
    PageQuad(p->texture, PageTurn(sx, sy, run.c, run.s, run.turned), 0, 0, part.width * xScale,
             part.height * yScale, colours, (item->sourceX + part.column) * p->inverseTextureWidth,
             (item->sourceY + part.row) * p->inverseTextureHeight,
             (item->sourceX + part.column + part.width) * p->inverseTextureWidth,
             (item->sourceY + part.row + part.height) * p->inverseTextureHeight);
}

void GR_Texture_DrawItemGeneralRunParts(const GRItemGeneralRun& run, const GRItemRunPart* parts, int32_t count,
                                        float xScale, float yScale)
{
    // Quads of alpha 0 may leave the target as it was: each part is judged as it is drawn alone.
    if (run.alphaBits == 0 || count > kPageRunPartsMax)
    {
        // This path also serves a count above GR_ITEM_RUN_PARTS_MAX, which the fixed array below
        // could not hold.
        for (int32_t n = 0; n < count; ++n)
        {
            const GRItemRunPart& q = parts[n];
            GR_Texture_DrawItemGeneralRun(run, q.c1, q.c2, q.c3, q.c4, q.left, q.top, q.width, q.height, q.x, q.y,
                                          xScale, yScale);
        }
        return;
    }
    const TPageEntry* item = run.item;
    const CTexturePage* p = run.page;
    const float z = GR_GetDepth();
    // Collected locally first, because the number of quads left after clipping is not known until
    // the loop ends and the batch is asked for exactly that many. PageQuadLeavesTarget can be left
    // out here: alphaBits is not 0, so each corner has some alpha and the test would answer false.
    GRVertex24 quads[kPageRunPartsMax * 4];
    GRVertex24* v = quads;
    for (int32_t n = 0; n < count; ++n)
    {
        const GRItemRunPart& q = parts[n];
        ItemPart part;
        // `v` does not advance for a clipped part, so the quads stay packed without gaps.
        if (!ItemClip(item, q.left, q.top, q.width, q.height, &part)) continue;
        part.width = std::min<float>(part.width, item->targetWidth);
        part.height = std::min<float>(part.height, item->targetHeight);
        float sx, sy;
        PageTurn(q.x, q.y, run.c, run.s, run.turned).Corner(part.cutX * xScale, part.cutY * yScale, &sx, &sy);
        const uint32_t in[4] = {q.c1, q.c2, q.c3, q.c4};
        uint32_t colours[4];
        for (uint32_t k = 0; k < 4; ++k)
        {
            uint32_t c = run.alphaBits | (in[k] & 0xFFFFFFu);
            if (run.cornerIds) c = (c & ~0x010001u) | (k & 1) | ((k >> 1) << 16);
            colours[k] = c;
        }
        const PageTurn turn(sx, sy, run.c, run.s, run.turned);
        const float right = part.width * xScale, bottom = part.height * yScale;
        const float u0 = (item->sourceX + part.column) * p->inverseTextureWidth;
        const float v0 = (item->sourceY + part.row) * p->inverseTextureHeight;
        const float u1 = (item->sourceX + part.column + part.width) * p->inverseTextureWidth;
        const float v1 = (item->sourceY + part.row + part.height) * p->inverseTextureHeight;
        float x[4], y[4];
        turn.Corner(0, 0, &x[0], &y[0]);
        turn.Corner(right, 0, &x[1], &y[1]);
        turn.Corner(right, bottom, &x[2], &y[2]);
        turn.Corner(0, bottom, &x[3], &y[3]);
        v[0] = {x[0], y[0], z, colours[0], u0, v0};
        v[1] = {x[1], y[1], z, colours[1], u1, v0};
        v[2] = {x[2], y[2], z, colours[2], u1, v1};
        v[3] = {x[3], y[3], z, colours[3], u0, v1};
        v += 4;
    }
    // Four vertices make a quad: 10 parts with 3 clipped away leave 28 vertices and so 7 quads.
    const int32_t written = static_cast<int32_t>(v - quads) / 4;
    if (written == 0) return;
    void* out = GR_Batch_AllocQuads(p->texture, 24, written, kPageQuadCorners);
    std::memcpy(out, quads, sizeof(GRVertex24) * 4 * static_cast<size_t>(written));
}

bool GR_Texture_DrawTiled(int32_t page, bool horizontal, bool vertical, uint32_t colour, float xOrigin, float yOrigin,
                          float x, float y, float xScale, float yScale, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, double alpha)
{
    CTexturePage* p = PageReady(page);
    if (p == nullptr) return false;
    // The step between cells is cut to whole pixels while w and h below keep the fraction. A width
    // of 10 at scale 1.55 steps by 15 and draws quads 15.5 wide, so neighbours overlap by half a
    // pixel.
    const int32_t tw = static_cast<int32_t>(p->width * xScale), th = static_cast<int32_t>(p->height * yScale);
    // A step of 0 would keep the loops below from ever advancing, and a negative one would run
    // away from their end, so mirrored scales are refused as well.
    if (tw <= 0 || th <= 0) return false;
    const uint32_t in[4] = {colour, colour, colour, colour};
    uint32_t colours[4];
    PageCornerColours(colours, in, alpha, true);
    const float w = p->width * xScale, h = p->height * yScale;
    const float u1 = p->width * p->inverseTextureWidth, v1 = p->height * p->inverseTextureHeight;
    const float z = GR_GetDepth();
    // An axis that is not tiled gets one pass through the breaks below, and that only if its
    // position lies before the end of the area.
    for (float X = PageTileStart(horizontal, x, tw, areaLeft); X < areaLeft + areaWidth; X += static_cast<float>(tw))
    {
        for (float Y = PageTileStart(vertical, y, th, areaTop); Y < areaTop + areaHeight; Y += static_cast<float>(th))
        {
            // The origin is taken off after the area test, so it shifts the whole pattern without
            // changing which cells are chosen.
            const float x0 = X - xOrigin * xScale, y0 = Y - yOrigin * yScale;
            GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kTriangleFan, p->texture, 24, 4));
            v[0] = {x0, y0, z, colours[0], 0, 0};
            v[1] = {x0 + w, y0, z, colours[1], u1, 0};
            v[2] = {x0 + w, y0 + h, z, colours[2], u1, v1};
            v[3] = {x0, y0 + h, z, colours[3], 0, v1};
            if (!vertical) break;
        }
        if (!horizontal) break;
    }
    return true;
}

bool GR_Texture_DrawItemTiled(TPageEntry* item, bool horizontal, bool vertical, uint32_t colour, float xOrigin,
                              float yOrigin, float x, float y, float xScale, float yScale, double alpha)
{
    if (item == nullptr || std::fabs(xScale) < 0.0001f || std::fabs(yScale) < 0.0001f) return false;
    CTexturePage* p = PageOfItem(item);
    if (p == nullptr) return false;
    if (!PageIsOrthographic()) horizontal = vertical = false;
    // With no axis to tile this is a plain draw, where the origin counts and a negative scale
    // mirrors the item about it.
    if (!horizontal && !vertical)
        return GR_Texture_DrawItem(item, colour, xOrigin, yOrigin, x, y, xScale, yScale, 0, alpha);
    ItemFixTargetSize(item);
    // The cell is the item's bounding size, not its trimmed image, so the transparent border is
    // kept as spacing. Absolute scales keep the cells running right and down even when the image
    // is mirrored.
    const float cw = std::fabs(xScale) * item->boundingWidth, ch = std::fabs(yScale) * item->boundingHeight;
    const GRCullRect& area = GR_View_GetCullRect();
    int32_t columns = 1, rows = 1;
    // A zero cell size (a record without a bounding box) is not tiled along that axis.
    ItemTileAxis(horizontal, cw, area.left, area.right, &x, &columns);
    ItemTileAxis(vertical, ch, area.top, area.bottom, &y, &rows);
    if (columns <= 0 || rows <= 0) return false;
    const uint32_t* colours = GR_QuadColours(colour, alpha);
    const float u0 = item->sourceX * p->inverseTextureWidth, v0 = item->sourceY * p->inverseTextureHeight;
    const float u1 = (item->sourceX + item->sourceWidth) * p->inverseTextureWidth;
    const float v1 = (item->sourceY + item->sourceHeight) * p->inverseTextureHeight;
    const float qw = item->targetWidth * xScale, qh = item->targetHeight * yScale;
    const float z = GR_GetDepth();
    // Six vertices per cell, as the batch gets a plain triangle list; counted in 64 bits because
    // many small cells could overflow 32.
    int64_t remaining = static_cast<int64_t>(columns) * rows * 6;
    int32_t run = 0;
    GRVertex24* v = nullptr;
    for (int32_t r = 0; r < rows; ++r)
    {
        const float y0 = y + item->targetY * std::fabs(yScale) + static_cast<float>(r) * ch;
        for (int32_t c = 0; c < columns; ++c)
        {
            if (run == 0)
            {
                int64_t n = std::min<int64_t>(remaining, GR_Batch_GetMaxVerts());
                // A reservation must hold whole cells, or `run` would step past 0 and never ask
                // for more. With a limit of 1000 vertices, 1000 - 1000 % 6 = 996 are taken, enough
                // for 166 cells.
                if (n >= 7) n -= n % 6;
                run = static_cast<int32_t>(n);
                v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kTriangleList, p->texture, 24, run));
            }
            // The offset uses the absolute scale, whereas qw and qh keep their sign: with a
            // negative scale the quad extends left or up from this point.
            const float x0 = x + item->targetX * std::fabs(xScale) + static_cast<float>(c) * cw;
            v[0] = {x0, y0, z, colours[0], u0, v0};
            v[1] = {x0 + qw, y0, z, colours[1], u1, v0};
            v[2] = {x0 + qw, y0 + qh, z, colours[2], u1, v1};
            // The second triangle repeats the top-left and bottom-right corners, since the list
            // has no shared vertices.
            v[3] = v[0];
            v[4] = v[2];
            v[5] = {x0, y0 + qh, z, colours[3], u0, v1};
            v += 6;
            // When this reaches 0 the next cell makes a new reservation; `remaining` keeps that
            // one from being larger than the cells still to be written.
            run -= 6;
            remaining -= 6;
        }
    }
    return true;
}

bool GR_Texture_DrawQuad(CGLTexture* texture, const uint32_t colours[4], const float positions[8], float leftU,
                         float topV, float rightU, float bottomV)
{
    // Puts the quad in the batch without asking PageQuadLeavesTarget, and takes the positions as
    // final coordinates, with no origin, scale or turn applied.
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocQuads(texture, 24, 1, kPageQuadCorners));
    const float z = GR_GetDepth();
    v[0] = {positions[0], positions[1], z, colours[0], leftU, topV};
    v[1] = {positions[2], positions[3], z, colours[1], rightU, topV};
    v[2] = {positions[4], positions[5], z, colours[2], rightU, bottomV};
    v[3] = {positions[6], positions[7], z, colours[3], leftU, bottomV};
    return true;
}
