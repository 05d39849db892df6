/*
 * Turns tile words into textured quads or tileset parts. Tilemap_Draw handles a whole map and
 * Tilemap_DrawTile a single tile; both look the tileset up by index and draw nothing if
 * TilemapDrawable or Tilemap_GetTileTexture refuses it. Those checks must come first, because the
 * helpers divide by the column count. Each word is masked, then TilemapTileId picks the tile for
 * the frame, with 0 meaning skip. The grid flag then chooses the route: vertices written straight
 * into the batch, or one DrawGeneral call per tile. Tilemap_Draw counts its work in file-wide
 * statistics that it clears on entry.
 */
#include "Room/Layer_Tilemap.h"

#include <algorithm>

#include "Background/Background_Main.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"

namespace
{
TilemapDrawStats g_TilemapStats;

struct TilemapQuad
{
    float x0, y0, x1, y1, z;
    float l, r, t, b; // u left/right, v top/bottom after mirror and flip
    // Kept apart from l, r, t and b because a turn changes which corner gets which coordinate, not
    // the coordinates themselves.
    bool rotate;
};

// Two triangles: top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right.
void TilemapWriteQuad(GRVertex24* v, const TilemapQuad& q, const uint32_t* colours)
{
    float tlU = q.l, tlV = q.t, trU = q.r, trV = q.t, blU = q.l, blV = q.b, brU = q.r, brV = q.b;
    if (q.rotate)
    {
        // A clockwise quarter turn: the tile's bottom-left corner lands at the top-left and its
        // top-left at the top-right. The positions do not change, and mirror and flip are already
        // in l, r, t and b, so they act before the turn.
        tlU = q.l, tlV = q.b;
        trU = q.l, trV = q.t;
        blU = q.r, blV = q.b;
        brU = q.r, brV = q.t;
    }
    // Colours run clockwise from the top-left, so bottom-right takes index 2 and bottom-left index
    // 3.
    const GRVertex24 tl{q.x0, q.y0, q.z, colours[0], tlU, tlV};
    const GRVertex24 tr{q.x1, q.y0, q.z, colours[1], trU, trV};
    const GRVertex24 bl{q.x0, q.y1, q.z, colours[3], blU, blV};
    const GRVertex24 br{q.x1, q.y1, q.z, colours[2], brU, brV};
    v[0] = tl, v[1] = tr, v[2] = bl;
    v[3] = bl, v[4] = tr, v[5] = br;
}

// The texture coordinates of tile id `d` with the word's mirror and flip applied.
TilemapQuad TilemapQuadOf(const TilemapTexture& tex, const CBackground* tileset, uint32_t d, uint32_t word, float x0,
                          float y0, float z)
{
    // The caller must have checked columns with TilemapDrawable. With 8 columns, tile 10 lies in
    // column 2 of row 1.
    const auto columns = static_cast<uint32_t>(tileset->columns);
    const float u0 = static_cast<float>(d % columns) * tex.strideU + tex.originU;
    const float v0 = static_cast<float>(d / columns) * tex.strideV + tex.originV;
    const float u1 = u0 + tex.tileU, v1 = v0 + tex.tileV;
    TilemapQuad q{};
    q.x0 = x0, q.y0 = y0;
    q.x1 = x0 + static_cast<float>(tileset->tileWidth), q.y1 = y0 + static_cast<float>(tileset->tileHeight);
    q.z = z;
    const bool mirror = (word & TILE_MIRROR) != 0, flip = (word & TILE_FLIP) != 0;
    // Swapping the two edges mirrors the picture while the quad keeps its place and its winding.
    q.l = mirror ? u1 : u0, q.r = mirror ? u0 : u1;
    q.t = flip ? v1 : v0, q.b = flip ? v0 : v1;
    q.rotate = (word & TILE_ROTATE) != 0;
    return q;
}

// A tile drawn as a part of the tileset: the flags become negative scales and a turn.
void TilemapDrawPart(const TilemapTexture& tex, const CBackground* tileset, uint32_t d, uint32_t word, float x, float y,
                     const uint32_t colours[4], float alpha)
{
    const auto columns = static_cast<uint32_t>(tileset->columns);
    const auto tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    const auto bx = static_cast<float>(tileset->borderX), by = static_cast<float>(tileset->borderY);
    // Cells are spaced by the tile plus a border on both sides. With 32-pixel tiles, a border of
    // 2, 8 columns and scale 1, tile 10 starts at left 2 * 36 + 2 = 74 and top 36 + 2 = 38.
    const float left = static_cast<float>(d % columns) * (tex.scaleX * (tw + 2 * bx)) + tex.scaleX * bx;
    const float top = static_cast<float>(d / columns) * (tex.scaleY * (th + 2 * by)) + tex.scaleY * by;
    const bool mirror = (word & TILE_MIRROR) != 0, flip = (word & TILE_FLIP) != 0, rotate = (word & TILE_ROTATE) != 0;
    float ox, oy;
    // Negative scales and the turn act about the anchor, which has to move so that the tile still
    // covers the area right of and below (x, y). A mirrored tile grows leftward, so its anchor is
    // x + tw. After the clockwise turn the tile's height runs leftward, so an unflipped one is
    // anchored at x + th, and a mirrored one runs upward from y + tw.
    if (!rotate)
        ox = mirror ? tw : 0, oy = flip ? th : 0;
    else
        ox = flip ? 0 : th, oy = mirror ? tw : 0;
    // The part is measured in the item's scaled pixels, and dividing the draw scale by the same
    // factor restores the tile size: at scaleX 0.5 a 32-pixel tile is a 16-pixel part drawn at
    // scale 2.
    tileset->DrawGeneral(colours[0], colours[1], colours[2], colours[3], left, top, tex.scaleX * tw, tex.scaleY * th,
                         x + ox, y + oy, (mirror ? -1.0f : 1.0f) / tex.scaleX, (flip ? -1.0f : 1.0f) / tex.scaleY,
                         rotate ? -90.0f : 0.0f, alpha);
}

// The tile id to draw for a masked word in an animation frame; 0 for none. Indices at or above the
// tile count and entries past the frame table come from data or scripts and are skipped.
uint32_t TilemapTileId(const CBackground* tileset, uint32_t word, int32_t frame)
{
    const uint32_t index = word & TILE_INDEX_MASK;
    // The clamp matters because a negative tile count cast to unsigned would let almost any index
    // through.
    if (index == 0 || index >= static_cast<uint32_t>(std::max(tileset->tileCount, 0))) return 0;
    return tileset->FrameEntry(index, frame);
}

bool TilemapDrawable(const CBackground* tileset)
{
    // Tile sizes are divisors in the culling of Tilemap_Draw, and columns is the divisor that
    // turns a tile id into a cell, so zero must not get past here.
    return tileset != nullptr && tileset->tileWidth > 0 && tileset->tileHeight > 0 && tileset->columns > 0;
}
} // namespace

bool Tilemap_GetTileTexture(const CBackground* tileset, TilemapTexture* out)
{
    *out = TilemapTexture{};
    if (tileset == nullptr) return false;
    const auto tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    const auto bx = static_cast<float>(tileset->borderX), by = static_cast<float>(tileset->borderY);
    const TPageEntry* item = tileset->textureItem;
    // Without a texture item the tileset fills its own texture, so pixels are divided by the
    // tileset's size. For a width of 256, tiles of 32 and a border of 2, tileU is 0.125, originU
    // is 2 / 256 and strideU is 36 / 256.
    if (item == nullptr)
    {
        if (tileset->texture < 0 || !GR_Texture_CheckLoaded(tileset->texture, 0, 1, 0, 0)) return false;
        CTexturePage* page = GR_Texture_GetPage(tileset->texture, 0, 1, 0, 0);
        if (page == nullptr || page->texture == nullptr || tileset->width <= 0 || tileset->height <= 0) return false;
        const auto w = static_cast<float>(tileset->width), h = static_cast<float>(tileset->height);
        out->texture = page->texture;
        out->tileU = tw / w, out->tileV = th / h;
        out->originU = bx / w, out->originV = by / h;
        out->strideU = out->tileU + 2 * (bx / w), out->strideV = out->tileV + 2 * (by / h);
        out->grid = true;
        return true;
    }
    if (!GR_Texture_CheckLoaded(item->texturePage, 0, 1, 0, 0)) return false;
    CTexturePage* page = GR_Texture_GetPage(item->texturePage, 0, 1, 0, 0);
    if (page == nullptr || page->texture == nullptr || item->targetWidth <= 0 || item->targetHeight <= 0 ||
        item->boundingWidth <= 0 || item->boundingHeight <= 0)
        return false;
    out->texture = page->texture;
    const bool untrimmed = item->targetX == 0 && item->targetY == 0 && item->targetWidth == item->boundingWidth &&
                           item->targetHeight == item->boundingHeight;
    // With a trimmed item the tiles no longer sit at a regular offset on the page. Only the
    // texture and the scales are filled in, and callers must check grid before they use the
    // coordinates.
    if (!untrimmed)
    {
        out->scaleX = static_cast<float>(item->sourceWidth) / static_cast<float>(item->boundingWidth);
        out->scaleY = static_cast<float>(item->sourceHeight) / static_cast<float>(item->boundingHeight);
        out->grid = false;
        return true;
    }
    out->scaleX = static_cast<float>(item->sourceWidth) / static_cast<float>(item->targetWidth);
    out->scaleY = static_cast<float>(item->sourceHeight) / static_cast<float>(item->targetHeight);
    const float iw = page->inverseTextureWidth, ih = page->inverseTextureHeight;
    // From here tileset pixels are scaled to page pixels and then to coordinates. On a page 1024
    // wide, an unscaled item at sourceX 100 with 32-pixel tiles and a border of 2 gives tileU 32 /
    // 1024, originU 102 / 1024 and strideU 36 / 1024.
    out->tileU = iw * tw * out->scaleX, out->tileV = ih * th * out->scaleY;
    const float borderU = iw * bx * out->scaleX, borderV = ih * by * out->scaleY;
    out->originU = static_cast<float>(item->sourceX) * iw + borderU;
    out->originV = static_cast<float>(item->sourceY) * ih + borderV;
    out->strideU = out->tileU + 2 * borderU, out->strideV = out->tileV + 2 * borderV;
    out->grid = true;
    return true;
}

// Returns the live record, so the next Tilemap_Draw overwrites what the caller sees; copy it to
// compare two draws.
const TilemapDrawStats& Tilemap_GetDrawStats()
{
    return g_TilemapStats;
}

void Tilemap_Draw(const GRCullRect& rect, const CLayer* layer, CLayerTilemapElement* element, float x, float y,
                  float depth)
{
    // Cleared before any early return, so a map that draws nothing reports zeros and not the
    // previous map's numbers.
    g_TilemapStats = TilemapDrawStats{};
    const CBackground* tileset = Background_Data(element->tileset_index);
    if (!TilemapDrawable(tileset) || element->tiles == nullptr || element->width <= 0 || element->height <= 0) return;
    TilemapTexture tex;
    if (!Tilemap_GetTileTexture(tileset, &tex)) return;
    Tilemap_UnpackTiles(element);
    // Read after the unpack, so that the loops use the array the element holds from then on.
    const uint32_t* tiles = element->tiles;
    // A bit must be set in both masks to count. Clearing a flag bit in either one switches that
    // flag off for the whole map, and clearing index bits can turn cells empty.
    const uint32_t mask = g_TilemapGlobalMask & element->data_mask;
    const auto frame = static_cast<int32_t>(element->frame);
    const float originX = layer != nullptr ? layer->xoffset + element->x : x;
    const float originY = layer != nullptr ? layer->yoffset + element->y : y;
    const auto tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    const int32_t width = element->width, height = element->height;

    if (!tex.grid)
    {
        static const uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        // This route goes through every cell without culling, so cellsVisited ends at width *
        // height.
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                ++g_TilemapStats.cellsVisited;
                const uint32_t word = tiles[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width)] & mask;
                const uint32_t d = TilemapTileId(tileset, word, frame);
                if (d == 0) continue;
                ++g_TilemapStats.tilesDrawn;
                TilemapDrawPart(tex, tileset, d, word, originX + static_cast<float>(column) * tw,
                                originY + static_cast<float>(row) * th, kWhite, 1.0f);
            }
        return;
    }

    const uint32_t* corners = GR_QuadColours(0xFFFFFFFFu, 1.0);
    const uint32_t colours[4] = {corners[0], corners[1], corners[2], corners[3]};
    int32_t c0 = 0, c1 = width, r0 = 0, r1 = height;
    if (!GR_GetSpriteCullOff())
    {
        const auto ox = static_cast<float>(static_cast<int32_t>(originX));
        const auto oy = static_cast<float>(static_cast<int32_t>(originY));
        // The first index rounds down and the end index is exclusive. With an origin of 0,
        // 32-pixel tiles and a rectangle from 100 to 420, c0 is 3 and c1 is 452 / 32 = 14, so
        // columns 3 to 13 are visited; column 13 starts at 416. The clamps keep the indices inside
        // the tile array.
        c0 = std::max(0, static_cast<int32_t>((rect.left - ox) / tw));
        c1 = std::min(width, static_cast<int32_t>((rect.right - ox + tw) / tw));
        r0 = std::max(0, static_cast<int32_t>((rect.top - oy) / th));
        r1 = std::min(height, static_cast<int32_t>((rect.bottom - oy + th) / th));
    }
    // A map wholly outside the rectangle ends here, which also keeps the cell count below
    // positive.
    if (c0 >= c1 || r0 >= r1) return;
    const int64_t cells = static_cast<int64_t>(c1 - c0) * (r1 - r0);
    GRVertex24* v = nullptr;
    int32_t reserved = 0, used = 0;
    for (int32_t row = r0; row < r1; ++row)
        for (int32_t column = c0; column < c1; ++column)
        {
            ++g_TilemapStats.cellsVisited;
            const uint32_t word = tiles[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width)] & mask;
            const uint32_t d = TilemapTileId(tileset, word, frame);
            if (d == 0) continue;
            // True at the first drawn tile, as both start at 0, and again whenever a reservation
            // is full. A range of empty cells therefore takes nothing from the batch.
            if (used == reserved)
            {
                // The current cell is already counted as visited, hence the + 1. For 3000 cells
                // that all draw, the first reservation is 2730 tiles and the second, at cell 2731,
                // is 3000 - 2731 + 1 = 270.
                const int64_t left = cells - g_TilemapStats.cellsVisited + 1;
                reserved = static_cast<int32_t>(std::min<int64_t>(left, TILEMAP_TILES_PER_RESERVATION));
                used = 0;
                v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, tex.texture, 24, reserved * 6));
                // Nothing has to be given back here, because every earlier reservation was filled
                // before this one was asked for.
                if (v == nullptr) return;
                ++g_TilemapStats.reservations;
                g_TilemapStats.largestReservation = std::max(g_TilemapStats.largestReservation, reserved);
            }
            const TilemapQuad q = TilemapQuadOf(tex, tileset, d, word, static_cast<float>(column) * tw + originX,
                                                static_cast<float>(row) * th + originY, depth);
            TilemapWriteQuad(v + static_cast<ptrdiff_t>(used) * 6, q, colours);
            ++used;
            ++g_TilemapStats.tilesDrawn;
        }
    // Room was reserved for every remaining cell, but empty ones wrote no vertices. Only the last
    // reservation can have such a tail, and without this call its unwritten vertices would stay in
    // the batch.
    if (reserved > used) GR_Batch_ReleaseVerts((reserved - used) * 6);
}

void Tilemap_DrawTile(int32_t tilesetIndex, uint32_t word, int32_t frame, float x, float y, float depth)
{
    const CBackground* tileset = Background_Data(tilesetIndex);
    if (!TilemapDrawable(tileset)) return;
    const uint32_t w = word & g_TilemapGlobalMask;
    // An empty tile ends before the texture lookup, so it does not ask for the page.
    if ((w & TILE_INDEX_MASK) == 0) return;
    TilemapTexture tex;
    if (!Tilemap_GetTileTexture(tileset, &tex)) return;
    const int32_t perTile = tileset->framesPerTile;
    // With 4 frames per tile, frame 10 becomes 2. A value of -1 pins the frame to 0, and 0 leaves
    // the frame as given, which also avoids a division by zero.
    if (perTile == -1)
        frame = 0;
    else if (perTile > 0)
        frame %= perTile;
    const uint32_t d = TilemapTileId(tileset, w, frame);
    if (d == 0) return;
    const uint32_t* corners = GR_QuadColours(GR_GetColour(), GR_GetAlpha());
    const uint32_t colours[4] = {corners[0], corners[1], corners[2], corners[3]};
    if (!tex.grid)
    {
        TilemapDrawPart(tex, tileset, d, w, x, y, colours, static_cast<float>(GR_GetAlpha()));
        return;
    }
    auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, tex.texture, 24, 6));
    // A single tile needs exactly six vertices, so there is no surplus to release, and a refused
    // reservation draws nothing.
    if (v != nullptr) TilemapWriteQuad(v, TilemapQuadOf(tex, tileset, d, w, x, y, depth), colours);
}
