// The tilemap built-ins: tilemap elements of a layer, their cells and masks, tile drawing, and the
// tile-word helpers. A tilemap argument is an element id (a tilemap handle's index or a plain id).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Background/Background_Main.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_StrDup.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerCommon.h"
#include "Function/Function_LayerFamilies.h"
#include "Function/Function_Tileset.h"
#include "Graphics/Graphics_Transform.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer_Load.h"
#include "Room/Layer_Tilemap.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"

namespace
{
// The type word put into the tilemap handles returned here. It isn't compared when a handle comes
// back as an argument: TilemapArg reads the number and checks the type of the element it finds.
constexpr int32_t kTilemapRefType = 0x0100000C;

RValue TilemapHandle(int32_t id)
{
    return RValue::MakeRef(kTilemapRefType, id);
}

// The built-ins that return a handle call this with -1 before anything else, so an early return
// leaves a handle that names no tilemap.
void TilemapSetHandle(RValue* result, int32_t id)
{
    *result = TilemapHandle(id);
}

// The tilemap of argument i in the target room; with `onLayer`, only one that sits on a layer.
CLayerTilemapElement* TilemapArg(const RValue* args, int32_t i, bool onLayer = false)
{
    // Ids are looked up in the target room, so the same number can name another element, or none,
    // once the target changes.
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return nullptr;
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElement(room, KQGetInt32(args, i), &layer);
    // The id may belong to a sprite, a background or another kind of element. The static_cast
    // below is valid only because of this type test.
    if (e == nullptr || e->type != LAYER_ELEMENT_TILEMAP) return nullptr;
    // The element is refused only when neither the lookup nor the element itself gives a layer;
    // one of the two is enough.
    if (onLayer && layer == nullptr && e->layer == nullptr) return nullptr;
    return static_cast<CLayerTilemapElement*>(e);
}

void TilemapConsole(const char* line)
{
    // The text goes through "%s", so a percent sign in it is printed and not read as a format.
    g_ConsoleOutput.Output("%s", line);
}

// Tile words and masks use the full 32 bits, so a negative number keeps its bit pattern: -1
// becomes 0xFFFFFFFF.
uint32_t TilemapWordArg(const RValue* args, int32_t i)
{
    return static_cast<uint32_t>(KQGetInt32(args, i));
}

// The cell of a pixel, false off the map. The cell is clamped into the map.
bool TilemapPixelCell(const CLayerTilemapElement* e, const CBackground* tileset, float x, float y, int32_t* cx,
                      int32_t* cy)
{
    // The map's position is relative to its layer, so the layer's offset is added before the pixel
    // is made local. A map without a layer counts as having an offset of zero.
    const float lx = e->layer != nullptr ? e->layer->xoffset : 0, ly = e->layer != nullptr ? e->layer->yoffset : 0;
    const float px = x - (e->x + lx), py = y - (e->y + ly);
    const auto tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    // A tile size of zero would make the reciprocals below infinite, so such a tileset has no
    // cells to hit.
    if (tw <= 0 || th <= 0) return false;
    // The far edge is outside: with tiles 16 wide and 10 columns, px 159 is on the map and 160 is
    // off. For px 35 the column is floor(35 / 16) = 2. The clamp below covers a product with the
    // rounded reciprocal that lands on the column or row count just short of the edge.
    if (px < 0 || py < 0 || px >= tw * static_cast<float>(e->width) || py >= th * static_cast<float>(e->height))
        return false;
    *cx = std::clamp(static_cast<int32_t>(std::floor(px * (1.0f / tw))), 0, std::max(e->width - 1, 0));
    *cy = std::clamp(static_cast<int32_t>(std::floor(py * (1.0f / th))), 0, std::max(e->height - 1, 0));
    return true;
}

// The masked index fits the tileset (a missing tileset accepts any).
bool TilemapIndexFits(const CLayerTilemapElement* e, uint32_t word)
{
    const CBackground* tileset = Background_Data(e->tileset_index);
    if (tileset == nullptr) return true;
    // Only the index bits that survive both masks are tested, so flags never make a word fail.
    // With a data_mask of 0x3F, and the other masks keeping those bits, the word 0x45 is tested as
    // index 5. The callers store the unmasked word.
    const uint32_t index = word & g_TilemapGlobalMask & e->data_mask & TILE_INDEX_MASK;
    // Both sides are widened to 64 bits so that a signed count and an unsigned index compare by
    // value. With 64 tiles, index 63 fits and 64 does not.
    return static_cast<int64_t>(tileset->tileCount) > static_cast<int64_t>(index);
}

// The cell block replaced by a width x height one, the overlap copied; false when it cannot be
// made (the map is left as it was).
bool TilemapResize(CLayerTilemapElement* e, int32_t width, int32_t height)
{
    // The copy below reads e->tiles, so the cells have to be unpacked before the size changes.
    Tilemap_UnpackTiles(e);
    uint32_t* cells = Tilemap_AllocateCells(width, height);
    // The new block is obtained before the old one is touched, so on failure the element still has
    // matching cells, width and height.
    if (cells == nullptr) return false;
    // Rows are copied one at a time because the row length differs between the blocks. Going from
    // 4 x 3 to 6 x 2 copies two rows of 4 cells, 16 bytes each; row 1 is read from cell 4 and
    // written at cell 6. Cells outside the overlap keep what Tilemap_AllocateCells put there.
    if (e->tiles != nullptr)
        for (int32_t row = 0; row < std::min(height, e->height); ++row)
            std::memcpy(cells + static_cast<size_t>(row) * static_cast<size_t>(width),
                        e->tiles + static_cast<size_t>(row) * static_cast<size_t>(e->width),
                        static_cast<size_t>(std::min(width, e->width)) * 4);
    // Cells may still lie inside the loaded WAD data, which is not a block of its own and must not
    // go to VM_Free.
    if (e->tiles != nullptr && !WAD_Contains(e->tiles)) VM_Free(e->tiles);
    // The pointer and both sizes must change together, because a cell is found as column + row *
    // width.
    e->tiles = cells;
    e->width = width, e->height = height;
    return true;
}

// Switches one flag of a tile word: above 0.5 sets it, 0.5 and below clears it, and the other bits
// stay. The word is returned as a signed number, so one with the top bit set comes out negative,
// 0x80000000 as -2147483648.
double TilemapSetBit(uint32_t word, uint32_t bit, float on)
{
    const uint32_t w = on > 0.5f ? (word | bit) : (word & ~bit);
    return static_cast<int32_t>(w);
}

// The common signature of the built-ins. The two object parameters have no names because none of
// these functions use them.
#define TILEMAP_FN(name) void name(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)

TILEMAP_FN(F_LayerTilemapGetId)
{
    TilemapSetHandle(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_tilemap_get_id")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        TilemapConsole("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The first tilemap in the layer's element order wins; further ones on the same layer can't be
    // reached through this function. A layer without any leaves the -1 handle.
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->type == LAYER_ELEMENT_TILEMAP)
        {
            // The cells are unpacked as soon as the handle is given out, though functions that
            // touch cells unpack again for maps reached by a plain id.
            Tilemap_UnpackTiles(static_cast<CLayerTilemapElement*>(e));
            TilemapSetHandle(result, e->id);
            return;
        }
}

TILEMAP_FN(F_LayerTilemapExists)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 2, "layer_tilemap_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        TilemapConsole("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    // Only the given layer is searched, unlike TilemapArg, which looks through the room. An
    // element of another kind that has this id gives 0.
    const CLayerElement* e = LayerFn_FirstElementWithId(layer, KQGetInt32(args, 1));
    LayerFn_Real(result, e != nullptr && e->type == LAYER_ELEMENT_TILEMAP ? 1 : 0);
}

TILEMAP_FN(F_LayerTilemapCreate)
{
    // The arguments are layer, x, y, tileset, width and height, in that order.
    TilemapSetHandle(result, -1);
    if (!LayerFn_Argc(argc, 6, "layer_tilemap_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr)
    {
        KQError("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // A map of no cells, or of more than a block can hold, is made 1 x 1 rather than left without
    // cells for the setters to write into.
    int32_t width = KQGetInt32(args, 4), height = KQGetInt32(args, 5);
    // A zero or negative size never reaches the allocator: a request for 0 x 5 goes straight to
    // the 1 x 1 block.
    uint32_t* cells = width >= 1 && height >= 1 ? Tilemap_AllocateCells(width, height) : nullptr;
    if (cells == nullptr)
    {
        // The sizes are reset along with the block, since they are stored in the element below and
        // bound the later cell accesses.
        width = height = 1;
        cells = Tilemap_AllocateCells(1, 1);
    }
    auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    // The tileset id is stored as given. It is looked up when needed, so a map can exist without
    // its tileset, and functions that need a tile size report it then.
    e->tileset_index = KQGetInt32(args, 3);
    e->x = KQGetFloat(args, 1), e->y = KQGetFloat(args, 2);
    e->width = width, e->height = height;
    e->tiles = cells;
    e->data_mask = TILEMAP_DEFAULT_MASK;
    // The element is filled in completely before it joins the layer; the id that comes back goes
    // into the handle.
    TilemapSetHandle(result, LayerFn_PlaceNewElement(room, layer, e));
}

TILEMAP_FN(F_LayerTilemapDestroy)
{
    // The result is -1 whether or not an element was removed.
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_tilemap_destroy")) return;
    LayerFn_RemoveElement(Layer_GetTargetRoom(), args, 0);
}

// Only the id changes; the cells stay and are not checked against the new tileset's tile count.
// The result is -1 on success too, as in the two position setters below.
TILEMAP_FN(F_TilemapTileset)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "tilemap_tileset")) return;
    if (auto* e = TilemapArg(args, 0)) e->tileset_index = KQGetInt32(args, 1);
}

TILEMAP_FN(F_TilemapX)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "tilemap_x")) return;
    // This is the position within the layer. TilemapPixelCell adds the layer's offset to it, so
    // moving the layer moves the map without changing this value.
    if (auto* e = TilemapArg(args, 0)) e->x = KQGetFloat(args, 1);
}

TILEMAP_FN(F_TilemapY)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "tilemap_y")) return;
    if (auto* e = TilemapArg(args, 0)) e->y = KQGetFloat(args, 1);
}

// Returns true only when a cell was written. Each refusal, including a cell off the map, returns
// false.
TILEMAP_FN(F_TilemapSet)
{
    *result = RValue::MakeBool(false);
    // This check takes the whole message, where LayerFn_Argc takes just the function's name.
    if (!LayerFn_ArgcMessage(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0, true);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    // Unpacking comes before the null test, so that null means a map without cells and not one
    // still packed.
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        TilemapConsole("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t word = TilemapWordArg(args, 1);
    const int32_t cx = KQGetInt32(args, 2), cy = KQGetInt32(args, 3);
    // A cell off the map is refused without a message. The test must come before the write, since
    // a column past the width would otherwise land in the next row.
    if (cx < 0 || cx >= e->width || cy < 0 || cy >= e->height) return;
    if (!TilemapIndexFits(e, word))
    {
        TilemapConsole("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // Cells are stored row by row: in a map 10 wide, column 3 of row 2 is cell 3 + 2 * 10 = 23.
    // The product is taken in size_t so that it can't overflow an int32_t.
    e->tiles[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(e->width)] = word;
    *result = RValue::MakeBool(true);
}

TILEMAP_FN(F_TilemapSetAtPixel)
{
    *result = RValue::MakeBool(false);
    if (!LayerFn_Argc(argc, 4, "tilemap_set_at_pixel")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0, true);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_set_at_pixel() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        KQError("tilemap_set_at_pixel() - tilemap element corrupted\n");
        return;
    }
    const CBackground* tileset = Background_Data(e->tileset_index);
    // The tileset gives the tile size that turns a pixel into a cell, so a missing one is an error
    // here, while tilemap_set can do without it.
    if (tileset == nullptr)
    {
        KQError("tilemap_set_at_pixel() - could not find tileset for this map\n");
        return;
    }
    int32_t cx = 0, cy = 0;
    // The pixel is in room coordinates; one off the map returns false without a message.
    if (!TilemapPixelCell(e, tileset, KQGetFloat(args, 2), KQGetFloat(args, 3), &cx, &cy)) return;
    const uint32_t word = TilemapWordArg(args, 1);
    if (!TilemapIndexFits(e, word))
    {
        TilemapConsole("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    e->tiles[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(e->width)] = word;
    *result = RValue::MakeBool(true);
}

TILEMAP_FN(F_TilemapGetTileset)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_tileset")) return;
    if (auto* e = TilemapArg(args, 0)) LayerFn_Real(result, e->tileset_index);
}

// The shared body of the tile width and height getters. An unknown map gives a quiet -1, while a
// known map whose tileset is missing raises an error under the caller's name.
void TilemapTileSize(RValue* result, int32_t argc, RValue* args, const char* name, bool width)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, name)) return;
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr) return;
    const CBackground* tileset = Background_Data(e->tileset_index);
    if (tileset == nullptr)
    {
        KQError("%s() - could not find tileset for this map", name);
        return;
    }
    LayerFn_Real(result, width ? tileset->tileWidth : tileset->tileHeight);
}

TILEMAP_FN(F_TilemapGetTileWidth)
{
    TilemapTileSize(result, argc, args, "tilemap_get_tile_width", true);
}

TILEMAP_FN(F_TilemapGetTileHeight)
{
    TilemapTileSize(result, argc, args, "tilemap_get_tile_height", false);
}

TILEMAP_FN(F_TilemapGetWidth)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_width")) return;
    if (auto* e = TilemapArg(args, 0)) LayerFn_Real(result, e->width);
}

TILEMAP_FN(F_TilemapGetHeight)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_height")) return;
    if (auto* e = TilemapArg(args, 0)) LayerFn_Real(result, e->height);
}

// The shared body of the width and height setters: one size is replaced, the other kept. The
// result is -1 whether or not the map was resized.
void TilemapSetSize(RValue* result, int32_t argc, RValue* args, const char* name, bool width)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, name)) return;
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr) return;
    const int32_t value = KQGetInt32(args, 1);
    // An unchanged size returns early, which spares a new block and a copy.
    if (value == (width ? e->width : e->height)) return;
    // Both sizes are raised to at least 1, so the map always keeps a cell: setting the width of a
    // 10 x 8 map to 0 makes it 1 x 8.
    const int32_t w = width ? std::max(1, value) : std::max(1, e->width);
    const int32_t h = width ? std::max(1, e->height) : std::max(1, value);
    TilemapResize(e, w, h);
}

TILEMAP_FN(F_TilemapSetWidth)
{
    TilemapSetSize(result, argc, args, "tilemap_set_width", true);
}

TILEMAP_FN(F_TilemapSetHeight)
{
    TilemapSetSize(result, argc, args, "tilemap_set_height", false);
}

TILEMAP_FN(F_TilemapGetX)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_x")) return;
    if (auto* e = TilemapArg(args, 0)) LayerFn_Real(result, e->x);
}

TILEMAP_FN(F_TilemapGetY)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_y")) return;
    if (auto* e = TilemapArg(args, 0)) LayerFn_Real(result, e->y);
}

TILEMAP_FN(F_TilemapGet)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 3, "tilemap_get")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0, true);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        KQError("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t cx = KQGetInt32(args, 1), cy = KQGetInt32(args, 2);
    // Off the map the result stays the -1 set at the top.
    if (cx < 0 || cx >= e->width || cy < 0 || cy >= e->height) return;
    // The stored word is returned whole: neither the global mask nor the map's own mask is
    // applied, and there is no cast to int32_t as in the tile_set functions.
    LayerFn_Real(result, e->tiles[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(e->width)]);
}

// The three pixel queries: the word, the cell column or the cell row of a pixel.
enum class TilemapPixelQuery
{
    Word,
    CellX,
    CellY
};

// The shared body of the three pixel queries. They go through the same checks, so a missing
// tileset is an error for a column or row query as well.
void TilemapAtPixel(RValue* result, int32_t argc, RValue* args, const char* name, TilemapPixelQuery query)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 3, name)) return;
    CLayerTilemapElement* e = TilemapArg(args, 0, true);
    if (e == nullptr)
    {
        g_ConsoleOutput.Output("%s() - couldn't find specified tilemap\n", name);
        return;
    }
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        KQError("%s() - tilemap element corrupted", name);
        return;
    }
    const CBackground* tileset = Background_Data(e->tileset_index);
    if (tileset == nullptr)
    {
        KQError("%s() - could not find tileset for this map", name);
        return;
    }
    const float x = KQGetFloat(args, 1), y = KQGetFloat(args, 2);
    int32_t cx = 0, cy = 0;
    // Both axes must be on the map, so the column query gives -1 when only y is outside, and the
    // row query when only x is.
    if (!TilemapPixelCell(e, tileset, x, y, &cx, &cy)) return;
    const float lx = e->layer != nullptr ? e->layer->xoffset : 0, ly = e->layer != nullptr ? e->layer->yoffset : 0;
    switch (query)
    {
        case TilemapPixelQuery::Word:
            LayerFn_Real(result, e->tiles[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(e->width)]);
            break;
        case TilemapPixelQuery::CellX:
            // The same formula as in TilemapPixelCell, without its clamp, so a change to one
            // belongs in the other. With x 100, a map at 10, a layer offset of 4 and tiles 16
            // wide, it is floor(86 / 16) = 5.
            LayerFn_Real(result, std::floor((x - (e->x + lx)) * (1.0f / static_cast<float>(tileset->tileWidth))));
            break;
        case TilemapPixelQuery::CellY:
            LayerFn_Real(result, std::floor((y - (e->y + ly)) * (1.0f / static_cast<float>(tileset->tileHeight))));
            break;
    }
}

TILEMAP_FN(F_TilemapGetAtPixel)
{
    TilemapAtPixel(result, argc, args, "tilemap_get_at_pixel", TilemapPixelQuery::Word);
}

TILEMAP_FN(F_TilemapGetCellXAtPixel)
{
    TilemapAtPixel(result, argc, args, "tilemap_get_cell_x_at_pixel", TilemapPixelQuery::CellX);
}

TILEMAP_FN(F_TilemapGetCellYAtPixel)
{
    TilemapAtPixel(result, argc, args, "tilemap_get_cell_y_at_pixel", TilemapPixelQuery::CellY);
}

TILEMAP_FN(F_TilemapClear)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "tilemap_clear")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0, true);
    if (e == nullptr) return;
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        KQError("tilemap_clear() - tilemap element corrupted");
        return;
    }
    // Each cell gets the same word, flags included. The word isn't tested against the tileset as
    // tilemap_set does, so no tileset is needed.
    std::fill_n(e->tiles, static_cast<size_t>(e->width) * static_cast<size_t>(e->height), TilemapWordArg(args, 1));
}

// The depth for draw_tilemap and draw_tile: a forced layer depth wins, otherwise the current
// drawing depth is used, clamped.
float TilemapBuiltinDepth()
{
    return Layer_IsDepthForced() ? Layer_GetForcedDepth() : GR_ClampDepth(GR_GetDepth());
}

TILEMAP_FN(F_DrawTilemap)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 3, "draw_tilemap")) return;
    // The map need not sit on a layer here, since the caller gives the position to draw at. The
    // map's own x and y are not read in this function.
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr)
    {
        TilemapConsole("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_UnpackTiles(e);
    if (e->tiles == nullptr)
    {
        KQError("draw_tilemap() - tilemap element corrupted");
        return;
    }
    Tilemap_Draw(GR_View_GetCullRect(), nullptr, e, KQGetFloat(args, 1), KQGetFloat(args, 2), TilemapBuiltinDepth());
}

TILEMAP_FN(F_DrawTile)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 5, "draw_tile")) return;
    // The first argument is a tileset, not a tilemap, so no element or room is involved.
    const int32_t index = KQGetInt32(args, 0);
    const CBackground* tileset = Background_Data(index);
    if (tileset == nullptr)
    {
        TilemapConsole("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t word = TilemapWordArg(args, 1);
    // Only the index bits are compared, so a flipped or rotated tile passes like a plain one. The
    // global mask plays no part in this test.
    if (static_cast<int64_t>(word & TILE_INDEX_MASK) >= static_cast<int64_t>(tileset->tileCount))
    {
        TilemapConsole("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Tilemap_DrawTile(index, word, KQGetInt32(args, 2), KQGetFloat(args, 3), KQGetFloat(args, 4), TilemapBuiltinDepth());
}

TILEMAP_FN(F_TilemapSetGlobalMask)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_set_global_mask")) return;
    // One mask shared by every tilemap. Changing it affects the index test of later writes through
    // TilemapIndexFits; words already stored are not altered.
    g_TilemapGlobalMask = TilemapWordArg(args, 0);
}

// Written out without the macro because the argument count and the arguments are unused: the mask
// is returned whatever was passed.
void F_TilemapGetGlobalMask(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    LayerFn_Real(result, g_TilemapGlobalMask);
}

TILEMAP_FN(F_TilemapSetMask)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "tilemap_set_mask")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    // The mask of this one map, combined with the global mask in TilemapIndexFits. The stored
    // cells keep their bits, so a wider mask set later brings them back into use.
    e->data_mask = TilemapWordArg(args, 1);
}

TILEMAP_FN(F_TilemapGetMask)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_mask")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_get_mask() - couldn't find specified tilemap\n");
        return;
    }
    LayerFn_Real(result, e->data_mask);
}

TILEMAP_FN(F_TilemapGetFrame)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "tilemap_get_frame")) return;
    CLayerTilemapElement* e = TilemapArg(args, 0);
    if (e == nullptr)
    {
        TilemapConsole("tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    LayerFn_Real(result, e->frame);
}

TILEMAP_FN(F_TileSetEmpty)
{
    // The tile word helpers work on a plain number and touch no map; a script has to store the
    // returned word itself. With a wrong argument count they return without writing the result.
    if (!LayerFn_Argc(argc, 1, "tile_set_empty")) return;
    // The index becomes 0 and the flag bits stay, so an emptied cell remembers its flip, mirror
    // and rotation.
    LayerFn_Real(result, static_cast<int32_t>(TilemapWordArg(args, 0) & TILE_FLAGS_MASK));
}

TILEMAP_FN(F_TileSetIndex)
{
    if (!LayerFn_Argc(argc, 2, "tile_set_index")) return;
    // The old index is cleared before the new one is ORed in; otherwise the two would mix, index 5
    // with 2 giving 7.
    LayerFn_Real(result, static_cast<int32_t>((TilemapWordArg(args, 0) & TILE_FLAGS_MASK) | TilemapWordArg(args, 1)));
}

TILEMAP_FN(F_TileSetFlip)
{
    if (!LayerFn_Argc(argc, 2, "tile_set_flip")) return;
    LayerFn_Real(result, TilemapSetBit(TilemapWordArg(args, 0), TILE_FLIP, KQGetFloat(args, 1)));
}

TILEMAP_FN(F_TileSetMirror)
{
    if (!LayerFn_Argc(argc, 2, "tile_set_mirror")) return;
    LayerFn_Real(result, TilemapSetBit(TilemapWordArg(args, 0), TILE_MIRROR, KQGetFloat(args, 1)));
}

TILEMAP_FN(F_TileSetRotate)
{
    if (!LayerFn_Argc(argc, 2, "tile_set_rotate")) return;
    LayerFn_Real(result, TilemapSetBit(TilemapWordArg(args, 0), TILE_ROTATE, KQGetFloat(args, 1)));
}

// The getters' count errors name them "tilemap_tile_get_*".
TILEMAP_FN(F_TileGetEmpty)
{
    if (!LayerFn_Argc(argc, 1, "tilemap_tile_get_empty")) return;
    // Empty means index 0, whatever the flags say, so a word from tile_set_empty counts as empty
    // even with its flip bit set.
    LayerFn_Real(result, (TilemapWordArg(args, 0) & TILE_INDEX_MASK) == 0 ? 1 : 0);
}

TILEMAP_FN(F_TileGetIndex)
{
    if (!LayerFn_Argc(argc, 1, "tilemap_tile_get_index")) return;
    LayerFn_Real(result, TilemapWordArg(args, 0) & TILE_INDEX_MASK);
}

TILEMAP_FN(F_TileGetFlip)
{
    if (!LayerFn_Argc(argc, 1, "tilemap_tile_get_flip")) return;
    // The comparison turns the flag into 1 or 0, so a script never sees the bit's own value. The
    // mirror and rotate getters do the same.
    LayerFn_Real(result, (TilemapWordArg(args, 0) & TILE_FLIP) != 0 ? 1 : 0);
}

TILEMAP_FN(F_TileGetMirror)
{
    if (!LayerFn_Argc(argc, 1, "tilemap_tile_get_mirror")) return;
    LayerFn_Real(result, (TilemapWordArg(args, 0) & TILE_MIRROR) != 0 ? 1 : 0);
}

TILEMAP_FN(F_TileGetRotate)
{
    if (!LayerFn_Argc(argc, 1, "tilemap_tile_get_rotate")) return;
    LayerFn_Real(result, (TilemapWordArg(args, 0) & TILE_ROTATE) != 0 ? 1 : 0);
}

#undef TILEMAP_FN

// Each row holds the script name, the function and its argument count. The count repeats the one
// checked inside the function, so both must change together. The tileset_get rows point to
// functions declared in Function_Tileset.h.
const LayerBuiltin kLayerTilemapTable[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_x", F_TilemapX, 2},
    {"tilemap_y", F_TilemapY, 2},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
    {"tileset_get_texture", F_TilesetGetTexture, 1},
    {"tileset_get_uvs", F_TilesetGetUvs, 1},
    {"tileset_get_name", F_TilesetGetName, 1},
    {"tileset_get_info", F_TilesetGetInfo, 1},
    {"tilemap_get_tileset", F_TilemapGetTileset, 1},
    {"tilemap_get_tile_width", F_TilemapGetTileWidth, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileHeight, 1},
    {"tilemap_get_width", F_TilemapGetWidth, 1},
    {"tilemap_get_height", F_TilemapGetHeight, 1},
    {"tilemap_set_width", F_TilemapSetWidth, 2},
    {"tilemap_set_height", F_TilemapSetHeight, 2},
    {"tilemap_get_x", F_TilemapGetX, 1},
    {"tilemap_get_y", F_TilemapGetY, 1},
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellXAtPixel, 3},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellYAtPixel, 3},
    {"tilemap_clear", F_TilemapClear, 2},
    {"draw_tilemap", F_DrawTilemap, 3},
    {"draw_tile", F_DrawTile, 5},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_mask", F_TilemapGetMask, 1},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tile_set_empty", F_TileSetEmpty, 1},
    {"tile_set_index", F_TileSetIndex, 2},
    {"tile_set_flip", F_TileSetFlip, 2},
    {"tile_set_mirror", F_TileSetMirror, 2},
    {"tile_set_rotate", F_TileSetRotate, 2},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_flip", F_TileGetFlip, 1},
    {"tile_get_mirror", F_TileGetMirror, 1},
    {"tile_get_rotate", F_TileGetRotate, 1},
};
} // namespace

// The one function visible outside this file, and so the way to reach the built-ins above. The
// count comes from the array itself, so a new row needs no other change here. The table has static
// storage: the pointer stays valid and must not be freed.
const LayerBuiltin* LayerFn_TilemapTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerTilemapTable));
    return kLayerTilemapTable;
}
