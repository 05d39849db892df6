// A font's line drawing: each glyph one quad (its rectangle grown by a texel on every side) from
// the font's texture item or glyph cache straight into the vertex batch, or, for the colour forms,
// through the texture-part draws (a line from the font's texture item as one run of the item's
// general draws, up to 64 glyphs a reservation of the batch); sprite fonts draw sprite frames.
#include <cmath>

#include "Extension/Extension_Colour.h"
#include "Font/Font_Class.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// A glyph quad's two triangles, by corner: top-left, top-right, bottom-right, bottom-left.
constexpr uint8_t kFontQuadCorners[6] = {0, 1, 2, 2, 3, 0};

// The page the glyphs are on, with its texture-coordinate scale and the item's position.
struct FontPage
{
    // Stays null when the font has no page id or the lookup finds none, so the drawing code tests
    // it before it reads the texture scale.
    CTexturePage* page = nullptr;
    int32_t id = -1;
    // Added to a glyph's x and y to get its place on the page. Both stay 0 for a font without a
    // texture item, whose glyph positions already count from the corner of its own texture.
    float ix = 0, iy = 0;
};

// Picks the page once for a whole line. The texture item wins; without one the font's own texture
// id is used, which for a run-time font is the glyph cache's texture, set by LoadFreeType.
FontPage FontPageOf(const CFont* font)
{
    FontPage p;
    if (font->textureItem != nullptr)
    {
        p.id = font->textureItem->texturePage;
        p.ix = font->textureItem->sourceX;
        p.iy = font->textureItem->sourceY;
    }
    else
        p.id = font->texture;
    // A negative id means no texture, so the lookup is skipped and the page stays null.
    if (p.id >= 0) p.page = GR_Texture_GetPage(p.id, 0, 0, 0, 1);
    return p;
}

// The kerning amount of `glyph` after `previous`, 0 without a pair.
int32_t FontKerningAfter(const FontGlyph* previous, const FontGlyph* glyph)
{
    // The first glyph of a line has no previous one, and a glyph without pairs skips the search.
    // The pairs belong to the right-hand glyph and are looked up by the left-hand character.
    if (previous == nullptr || glyph == nullptr || glyph->kerningCount == 0) return 0;
    const FontKerning* pairs = glyph->Kerning();
    int32_t low = 0, high = glyph->kerningCount - 1;
    while (low <= high)
    {
        // Binary search, so the pairs must be in ascending character order. With pairs for 65, 84
        // and 86 and a previous character of 86, the first middle is 84, low moves up to 2, and
        // the next middle finds 86.
        const int32_t middle = low + (high - low) / 2;
        // The character is stored in a signed 16-bit field. Going through uint16_t brings 0x8001
        // back as 32769 and not as a negative number, which would break both the match and the
        // order.
        const int32_t c = static_cast<uint16_t>(pairs[middle].character);
        if (c == previous->character) return pairs[middle].amount;
        if (c < previous->character)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

// A line's glyphs from the font's texture item, drawn as the run's parts a batch reservation at a
// time (when `limit` are kept and as the line ends). A run-time font draws each glyph as it is added,
// since looking up the next one may render it into a cache texture.
class FontRunParts
{
  public:
    // Keeps a reference to the run and no copy, so the run must outlive this object. The limit
    // must lie between 1 and GR_ITEM_RUN_PARTS_MAX, or Add would write past the array.
    FontRunParts(const GRItemGeneralRun& run, float xScale, float yScale, int32_t limit)
        : m_run(run), m_sx(xScale), m_sy(yScale), m_limit(limit)
    {
    }
    // Copying is forbidden because the destructor draws: a copy would draw the parts still held a
    // second time.
    FontRunParts(const FontRunParts&) = delete;
    FontRunParts& operator=(const FontRunParts&) = delete;
    // Draws whatever is left below the limit. Callers therefore need no final call, and a return
    // from the middle of a line still draws the glyphs added so far.
    ~FontRunParts() { Draw(); }
    // The glyph's rectangle grown by a texel on every side, drawn at (x, y).
    void Add(const uint32_t corner[4], const FontGlyph* g, float x, float y)
    {
        // Position and size change together. A glyph at x 10 with width 8 becomes a part from 9
        // that is 10 wide, covering texels 9 to 18, one extra on either side.
        m_parts[m_count++] = {corner[0],
                              corner[1],
                              corner[2],
                              corner[3],
                              static_cast<float>(g->x - 1),
                              static_cast<float>(g->y - 1),
                              static_cast<float>(g->width + 2),
                              static_cast<float>(g->height + 2),
                              x,
                              y};
        // Drawing as soon as the limit is reached keeps the next write inside the array. With a
        // limit of 1 each glyph is drawn before Add returns.
        if (m_count == m_limit) Draw();
    }

  private:
    void Draw()
    {
        GR_Texture_DrawItemGeneralRunParts(m_run, m_parts, m_count, m_sx, m_sy);
        // The array is reused from its start for the next group of glyphs.
        m_count = 0;
    }
    const GRItemGeneralRun& m_run;
    float m_sx, m_sy;
    int32_t m_limit;
    int32_t m_count = 0;
    GRItemRunPart m_parts[GR_ITEM_RUN_PARTS_MAX];
};

// One glyph quad into the batch: corners (x0, y0) .. (x1, y1) turned by (c, s) about (ox, oy)
// when `turned`; false when the batch has no room.
bool FontQuad(const FontPage& p, const FontGlyph* g, const uint32_t* colours, float left, float top, float width,
              float height, bool turned, float ox, float oy, float c, float s)
{
    // The 24 is the vertex size and must match GRVertex24, which is what the returned memory is
    // written as. The corner table makes the two triangles from the four vertices filled in below.
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocQuads(p.page->texture, 24, 1, kFontQuadCorners));
    if (v == nullptr) return false;
    // Texels to texture coordinates, including the grown border. For g->x 10, width 8 and an item
    // at 100 on a page 1024 wide, u0 is 109/1024 and u1 is 119/1024: ten texels, the same width +
    // 2 the callers use for the quad.
    const float u0 = (static_cast<float>(g->x) - 1 + p.ix) * p.page->inverseTextureWidth;
    const float u1 = (static_cast<float>(g->x + g->width) + 1 + p.ix) * p.page->inverseTextureWidth;
    const float v0 = (static_cast<float>(g->y) - 1 + p.iy) * p.page->inverseTextureHeight;
    const float v1 = (static_cast<float>(g->y + g->height) + 1 + p.iy) * p.page->inverseTextureHeight;
    // The corners run clockwise from the top left, the order kFontQuadCorners, the colours and the
    // texture coordinates rely on.
    float xs[4] = {left, left + width, left + width, left};
    float ys[4] = {top, top, top + height, top + height};
    if (turned)
        for (int32_t k = 0; k < 4; ++k)
        {
            // Both coordinates are copied first because each result needs both old values. At 90
            // degrees c is 0 and s is 1, so the point (1, 0) lands at (ox, oy - 1): positive
            // angles turn the line upwards.
            const float lx = xs[k], ly = ys[k];
            xs[k] = ox + lx * c + ly * s;
            ys[k] = oy - lx * s + ly * c;
        }
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const float z = GR_GetDepth();
    for (int32_t k = 0; k < 4; ++k)
        v[k] = GRVertex24{xs[k], ys[k], z, colours[k], us[k], vs[k]};
    return true;
}

// How far a distance-field bitmap reaches beyond the glyph's outline on each side. The draws move
// the quad left and up by this much so the outline stays in place; 0 leaves other fonts unmoved.
int32_t FontSpread(const CFont* font)
{
    return font->sdfEnabled ? font->sdfSpread : 0;
}

// The four corner colours of a glyph spanning [p, p + a) of a line of width w. A line whose top
// and bottom edges each have one colour (the outlines and most texts) gives each glyph those two:
// the merge of a colour with itself is the colour's three channels for every position within 1024
// line widths of the line (the float rounding stays far below half a unit there).
void FontGlyphColours(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float p, float a, float w, uint32_t out[4])
{
    // The glyph's two edges as fractions of the line: p 30 and a 10 in a line of 100 give 0.3 and
    // 0.4. A width of zero or less gives 0 for both and avoids the division.
    const float t0 = w > 0 ? p / w : 0, t1 = w > 0 ? (p + a) / w : 0;
    if (c1 == c2 && c3 == c4 && std::fabs(t0) <= 1024 && std::fabs(t1) <= 1024)
    {
        // The mask drops the top byte, so this short way gives the same three channels as a merge
        // would.
        out[0] = out[1] = c1 & 0xFFFFFFu;
        out[2] = out[3] = c4 & 0xFFFFFFu;
        return;
    }
    out[0] = Colour_Merge(c1, c2, t0);
    out[1] = Colour_Merge(c1, c2, t1);
    // The colours go clockwise, so along the bottom edge c4 is the left end and c3 the right end.
    // That is why the arguments are swapped compared with the top edge.
    out[2] = Colour_Merge(c4, c3, t1);
    out[3] = Colour_Merge(c4, c3, t0);
}
} // namespace

void CFont::Draw(const uint32_t* line, uint32_t colour, float x, float y, double alpha)
{
    const float sx = scaleX, sy = scaleY;
    // The offset is in unscaled font units, so it is scaled before the line is moved up by it.
    const float top = y - sy * static_cast<float>(ascenderOffset);
    if (sprite >= 0)
    {
        CSprite* s = Sprite_Data(sprite);
        if (s == nullptr) return;
        float pen = x;
        for (const uint32_t* p = line; *p != 0; ++p)
        {
            // A character without a glyph is skipped and takes no room on the line.
            const FontGlyph* g = FindGlyph(*p, true);
            if (g == nullptr) continue;
            // Spaces draw nothing but still move the pen below. In a sprite font the glyph's width
            // field holds the frame to draw, not a width in pixels.
            if (*p != ' ')
                s->Draw(colour, g->width, pen + sx * g->offset, top + sy * g->yOffset, sx, sy, 0,
                        static_cast<float>(alpha));
            pen += static_cast<float>(g->shift) * sx;
        }
        return;
    }
    const FontPage page = FontPageOf(this);
    // Fetched once for the line, since all its glyphs share the same four corner colours.
    const uint32_t* colours = GR_QuadColours(colour, alpha);
    const float k = static_cast<float>(FontSpread(this));
    float pen = x;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p)
    {
        // This must come before any glyph measure is read. For a run-time font the lookup may
        // render the glyph, and CacheGlyph then rewrites its position, width, height and shift.
        const FontGlyph* g = FindGlyph(*p, true);
        if (g == nullptr)
        {
            // Forgetting the previous glyph stops kerning across the gap that a missing character
            // leaves.
            previous = nullptr;
            continue;
        }
        // Kerning moves the pen before the glyph is placed, so it also shifts everything after it
        // on the line.
        pen += static_cast<float>(FontKerningAfter(previous, g)) * sx;
        previous = g;
        // Blank glyphs have no area and only advance. At scale 1 with the pen at 10, an offset of
        // 1 and a spread of 8, the quad starts at 10 + 1 - 8 - 1 = 2. When the batch has no room
        // the rest of the line is dropped.
        if (page.page != nullptr && g->width * g->height >= 1)
            if (!FontQuad(page, g, colours, pen + sx * (g->offset - k) - 1, top + sy * (g->yOffset - k) - 1,
                          sx * (g->width + 2), sy * (g->height + 2), false, 0, 0, 1, 0))
                return;
        pen += static_cast<float>(g->shift) * sx;
    }
}

// Lays the line out like Draw, but adds the caller's spacing after each character and can place
// the line by its baseline.
void CFont::DrawElement(const uint32_t* line, uint32_t colour, bool baseline, float x, float y, double alpha,
                        int32_t characterSpacing, float spaceExtra)
{
    const float sx = scaleX, sy = scaleY;
    float top = y;
    // With a line height of 20, an ascender offset of 2 and an ascender of 14, the line moves down
    // by 4 units at scale 1.
    if (baseline) top += sy * static_cast<float>(lineHeight - ascenderOffset - ascender);
    if (sprite >= 0)
    {
        CSprite* s = Sprite_Data(sprite);
        if (s == nullptr) return;
        float pen = x + sx * s->xOrigin;
        const float penY = top + sy * s->yOrigin;
        for (const uint32_t* p = line; *p != 0; ++p)
        {
            const FontGlyph* g = FindGlyph(*p, true);
            if (g == nullptr)
            {
                // A missing character still takes its spacing here, unlike in Draw.
                pen += static_cast<float>(characterSpacing);
                continue;
            }
            if (*p != ' ')
                s->Draw(colour, g->width, pen + sx * g->offset, penY + sy * g->yOffset, sx, sy, 0,
                        static_cast<float>(alpha));
            pen += static_cast<float>(g->shift) * sx + static_cast<float>(characterSpacing);
        }
        return;
    }
    const FontPage page = FontPageOf(this);
    if (page.page == nullptr) return;
    const uint32_t* colours = GR_QuadColours(colour, alpha);
    const float k = static_cast<float>(FontSpread(this));
    float pen = x;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p)
    {
        const FontGlyph* g = FindGlyph(*p, true);
        // The spacing is added in final units and is not scaled. With a character spacing of 2 and
        // a space extra of 1.5, a space adds 3.5 and other characters add 2.
        const float extra = static_cast<float>(characterSpacing) + (*p == ' ' ? spaceExtra : 0.0f);
        if (g == nullptr)
        {
            previous = nullptr;
            pen += extra;
            continue;
        }
        pen += static_cast<float>(FontKerningAfter(previous, g)) * sx;
        previous = g;
        if (g->width * g->height >= 1)
            if (!FontQuad(page, g, colours, pen + sx * (g->offset - k) - 1, top + g->yOffset - k - 1,
                          sx * (g->width + 2), sy * (g->height + 2), false, 0, 0, 1, 0))
                return;
        pen += static_cast<float>(g->shift) * sx + extra;
    }
}

// Takes its scale from the arguments and not from the font's scaleX and scaleY. The line is laid
// out along a straight axis, and the turn is applied to each glyph as it is placed.
void CFont::DrawTransformed(const uint32_t* line, uint32_t colour, float x, float y, float xscale, float yscale,
                            float angle, double alpha)
{
    const float sx = xscale, sy = yscale;
    // Degrees to radians: the factor is pi / 180.
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    // Below a thousandth of a degree the line takes the unturned way and its corners are not
    // rotated.
    const bool turned = std::fabs(angle) >= 0.001f;
    if (sprite >= 0)
    {
        CSprite* spr = Sprite_Data(sprite);
        if (spr == nullptr) return;
        float ox = x, oy = y - (turned ? 0 : sy * static_cast<float>(ascenderOffset));
        if (turned)
        {
            const float lx = sx * spr->xOrigin, ly = sx * spr->yOrigin;
            ox += lx * c + ly * s;
            oy += -lx * s + ly * c;
        }
        float pen = 0;
        for (const uint32_t* p = line; *p != 0; ++p)
        {
            const FontGlyph* g = FindGlyph(*p, true);
            if (g == nullptr) continue;
            if (*p != ' ')
            {
                const float lx = pen + sx * g->offset, ly = sy * g->yOffset;
                const float px = turned ? ox + lx * c + ly * s : ox + lx;
                const float py = turned ? oy - lx * s + ly * c : oy + ly;
                // The sprite draw is handed the angle as it came in, while the texture-part draws
                // in DrawTransformedColour are handed radians.
                spr->Draw(colour, g->width, px, py, sx, sy, angle, static_cast<float>(alpha));
            }
            pen += static_cast<float>(g->shift) * sx;
        }
        return;
    }
    const FontPage page = FontPageOf(this);
    if (page.page == nullptr) return;
    const uint32_t* colours = GR_QuadColours(colour, alpha);
    const float k = static_cast<float>(FontSpread(this));
    // The move up by the ascender offset has to follow the turn. At 90 degrees, scale 1 and an
    // offset of 3, rise is -3 and the turned origin is (x - 3, y).
    const float rise = -sy * static_cast<float>(ascenderOffset);
    // Unturned: room coordinates; turned: the line's frame, its origin moved up along the turned y axis.
    const float ox = turned ? x + rise * s : 0, oy = turned ? y + rise * c : 0;
    float pen = turned ? 0 : x;
    const float lineTop = turned ? 0 : y + rise;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p)
    {
        const FontGlyph* g = FindGlyph(*p, true);
        // The previous glyph is kept here, so the next one found is kerned against the last one
        // drawn before the gap.
        if (g == nullptr) continue;
        pen += static_cast<float>(FontKerningAfter(previous, g)) * sx;
        previous = g;
        // The grown texel is scaled with the glyph: at scale 2 with an offset of 1 and no spread,
        // the quad starts at the pen, 2 * (1 - 0 - 1) = 0 units away.
        if (g->width * g->height >= 1)
            if (!FontQuad(page, g, colours, pen + sx * (g->offset - k - 1), lineTop + sy * (g->yOffset - k - 1),
                          sx * (g->width + 2), sy * (g->height + 2), turned, ox, oy, c, s))
                return;
        pen += static_cast<float>(g->shift) * sx;
    }
}

// Spreads the four corner colours over the whole line, so each glyph gets its own slice of the
// gradient.
void CFont::DrawColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                       double alpha, int32_t width)
{
    const float sx = scaleX, sy = scaleY;
    const float top = y - sy * static_cast<float>(ascenderOffset);
    // A negative width has the line measured here. A caller can pass a larger width, so that a
    // short line shows just the first part of the gradient.
    const float w = static_cast<float>(width >= 0 ? width : TextWidth(line, 0));
    uint32_t corner[4];
    // Distance along the gradient. It adds up the advances alone, while the pen also moves by the
    // kerning.
    float along = 0;
    if (sprite >= 0)
    {
        CSprite* s = Sprite_Data(sprite);
        if (s == nullptr) return;
        float pen = x - sx * s->xOrigin;
        const float penY = top - sy * s->yOrigin;
        for (const uint32_t* p = line; *p != 0; ++p)
        {
            const FontGlyph* g = FindGlyph(*p, true);
            if (g == nullptr) continue;
            const float a = sx * static_cast<float>(g->shift);
            if (*p != ' ')
            {
                FontGlyphColours(c1, c2, c3, c4, along, a, w, corner);
                s->DrawGeneral(corner[0], corner[1], corner[2], corner[3], g->width, 0, 0,
                               static_cast<float>(s->width), static_cast<float>(s->height), pen + sx * g->offset,
                               penY + sy * g->yOffset, sx, sy, 0, static_cast<float>(alpha));
            }
            pen += a;
            along += a;
        }
        return;
    }
    const FontPage page = FontPageOf(this);
    if (page.page == nullptr) return;
    const float k = static_cast<float>(FontSpread(this));
    GRItemGeneralRun run;
    // The run carries what all glyphs of the line share. If it can't be started, the glyphs are
    // drawn one at a time below.
    const bool inRun = textureItem != nullptr && GR_Texture_BeginItemGeneralRun(textureItem, 0, alpha, &run);
    // Must stay declared after the run: locals are destroyed in reverse order, and the destructor
    // still draws with the run.
    FontRunParts parts(run, sx, sy, IsFreeType() ? 1 : GR_ITEM_RUN_PARTS_MAX);
    float pen = x;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p)
    {
        const FontGlyph* g = FindGlyph(*p, true);
        if (g == nullptr) continue;
        pen += static_cast<float>(FontKerningAfter(previous, g)) * sx;
        previous = g;
        const float a = sx * static_cast<float>(g->shift);
        if (g->width * g->height >= 1)
        {
            // The slice covers the glyph's advance and not its quad, so neighbouring glyphs meet
            // at the same colour.
            FontGlyphColours(c1, c2, c3, c4, along, a, w, corner);
            const float left = pen + g->offset - k - 1, glyphTop = top + g->yOffset - k - 1;
            // All three ways draw the same grown rectangle at the same place; they differ in where
            // the texture comes from and in whether glyphs are gathered first.
            if (inRun)
                parts.Add(corner, g, left, glyphTop);
            else if (textureItem != nullptr)
                GR_Texture_DrawItemGeneral(textureItem, corner[0], corner[1], corner[2], corner[3], g->x - 1,
                                           g->y - 1, g->width + 2, g->height + 2, left, glyphTop, sx, sy, 0, alpha);
            else
                GR_Texture_DrawGeneral(page.id, corner[0], corner[1], corner[2], corner[3], g->x - 1, g->y - 1,
                                       g->width + 2, g->height + 2, left, glyphTop, sx, sy, 0, alpha);
        }
        pen += a;
        along += a;
    }
}

// Has no separate unturned way: at angle 0 the sine is 0 and the cosine 1, and the turn leaves
// each offset as it is.
void CFont::DrawTransformedColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                                  float y, float xscale, float yscale, float angle, double alpha, int32_t width)
{
    const float sx = xscale, sy = yscale;
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    const float w = static_cast<float>(width >= 0 ? width : TextWidth(line, 0));
    uint32_t corner[4];
    float along = 0;
    if (sprite >= 0)
    {
        CSprite* spr = Sprite_Data(sprite);
        if (spr == nullptr) return;
        const float lx0 = sx * spr->xOrigin, ly0 = sx * spr->yOrigin;
        const float ox = x - (lx0 * c + ly0 * s), oy = y - (-lx0 * s + ly0 * c);
        float pen = 0;
        for (const uint32_t* p = line; *p != 0; ++p)
        {
            const FontGlyph* g = FindGlyph(*p, true);
            if (g == nullptr) continue;
            // The gradient is measured in the font's own scale and the pen in the passed one. With
            // scaleX 1, xscale 3 and a shift of 10, the gradient moves on by 10 and the pen by 30.
            const float a = scaleX * static_cast<float>(g->shift);
            if (*p != ' ')
            {
                const float lx = pen + sx * g->offset, ly = sy * g->yOffset;
                FontGlyphColours(c1, c2, c3, c4, along, a, w, corner);
                spr->DrawGeneral(corner[0], corner[1], corner[2], corner[3], g->width, 0, 0,
                                 static_cast<float>(spr->width), static_cast<float>(spr->height),
                                 ox + lx * c + ly * s, oy - lx * s + ly * c, sx, sy, angle,
                                 static_cast<float>(alpha));
            }
            pen += static_cast<float>(g->shift) * sx;
            along += a;
        }
        return;
    }
    const FontPage page = FontPageOf(this);
    if (page.page == nullptr) return;
    const float k = static_cast<float>(FontSpread(this));
    const float rise = -sy * static_cast<float>(ascenderOffset);
    // The line's origin in room coordinates, moved up along the turned axis; glyph offsets below
    // are turned and added to it.
    const float ox = x + rise * s, oy = y + rise * c;
    GRItemGeneralRun run;
    const bool inRun = textureItem != nullptr && GR_Texture_BeginItemGeneralRun(textureItem, radians, alpha, &run);
    FontRunParts parts(run, sx, sy, IsFreeType() ? 1 : GR_ITEM_RUN_PARTS_MAX);
    float pen = 0;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p)
    {
        const FontGlyph* g = FindGlyph(*p, true);
        if (g == nullptr) continue;
        pen += static_cast<float>(FontKerningAfter(previous, g)) * sx;
        previous = g;
        const float a = scaleX * static_cast<float>(g->shift);
        if (g->width * g->height >= 1)
        {
            FontGlyphColours(c1, c2, c3, c4, along, a, w, corner);
            const float lx = pen + sx * (g->offset - k - 1), ly = sy * (g->yOffset - k - 1);
            // The position is turned here, while the turn of the glyph's own rectangle is left to
            // the draw, which gets the angle through the run or as an argument.
            const float px = ox + lx * c + ly * s, py = oy - lx * s + ly * c;
            if (inRun)
                parts.Add(corner, g, px, py);
            else if (textureItem != nullptr)
                GR_Texture_DrawItemGeneral(textureItem, corner[0], corner[1], corner[2], corner[3], g->x - 1,
                                           g->y - 1, g->width + 2, g->height + 2, px, py, sx, sy, radians, alpha);
            else
                GR_Texture_DrawGeneral(page.id, corner[0], corner[1], corner[2], corner[3], g->x - 1, g->y - 1,
                                       g->width + 2, g->height + 2, px, py, sx, sy, radians, alpha);
        }
        pen += static_cast<float>(g->shift) * sx;
        // Keeps pace with the pen even for blank glyphs, so the colours after a space don't lag
        // behind.
        along += a;
    }
}
