// Drawing tilemaps and single tiles. A tile word holds the tile index in bits 0-18 (0: empty), the
// mirror (bit 28), flip (bit 29) and rotate (bit 30) flags; drawing masks it with the global mask
// and the tilemap's own. Tiles on a tileset addressable as a grid go straight into the batch,
// visiting only the cells inside the cull rectangle; others draw one part of the tileset each.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Transform.h"

class CBackground;
class CGLTexture;
struct CLayer;
struct CLayerTilemapElement;

constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
constexpr uint32_t TILE_FLAGS_MASK = 0xFFF80000;
constexpr uint32_t TILEMAP_DEFAULT_MASK = 0x7FFFFFFF;
// Tiles a grid reservation holds at most (the batch's vertex limit over 6).
constexpr int32_t TILEMAP_TILES_PER_RESERVATION = 2730;

// Where a tileset's tiles lie on their texture, in texture coordinates.
struct TilemapTexture
{
    CGLTexture* texture = nullptr;
    float tileU = 0, tileV = 0;     // a tile's size
    float originU = 0, originV = 0; // tile 0's top-left
    float strideU = 0, strideV = 0; // from one cell to the next
    float scaleX = 1, scaleY = 1;   // the texture item's scale
    bool grid = false;              // tiles addressable as a grid on the page
};
// False when there is no page to draw with (a texture of -1, a bad item, a page not loaded yet).
bool Tilemap_GetTileTexture(const CBackground* tileset, TilemapTexture* out);

// With a layer, the origin is the layer offset plus the element's position and `depth` is the
// layer pass's; with null (draw_tilemap) the origin is (x, y).
void Tilemap_Draw(const GRCullRect& rect, const CLayer* layer, CLayerTilemapElement* element, float x, float y,
                  float depth);
// One tile at (x, y) with the draw colour and alpha (draw_tile); the global mask alone applies.
void Tilemap_DrawTile(int32_t tileset, uint32_t word, int32_t frame, float x, float y, float depth);

// What the last Tilemap_Draw did: the cells it visited and the tiles it reserved room for.
struct TilemapDrawStats
{
    int64_t cellsVisited = 0;
    int32_t reservations = 0;
    int32_t largestReservation = 0;
    int32_t tilesDrawn = 0;
};
const TilemapDrawStats& Tilemap_GetDrawStats();
