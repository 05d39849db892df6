/*
 * Answers the script-level collision queries (points, rectangles, circles, ellipses, lines and an
 * instance's own shape) against instances and tilemaps. Where a built-in takes a handle,
 * CollideEach walks its values and CollideClassify sorts each into a tilemap or an instance
 * target. Tilemap tests begin with TileCollisionBegin, which fills a TileCollision that the later
 * steps read, and then visit cells through TileWalk, or one cell for a point; instance targets go
 * to the Command_ functions. Single queries stop at the first hit, while list queries gather every
 * hit in a temporary list that Collision_CollectToList orders and appends to the script's list.
 */
#include "Function/Function_GameCollision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Array.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Query.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/QFLObject.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Layer_Tilemap.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"

namespace
{
// ---- Tilemaps ------------------------------------------------------------------------------------

// Cell indices never leave +-2^30 before they are clamped to the map.
constexpr float kTileCellLimit = 1073741824.0f;

// What every tilemap test reads, found by TileCollisionBegin.
struct TileCollision
{
    // Borrowed pointers: the struct lives on the stack for one test and frees nothing.
    const CLayerTilemapElement* map = nullptr;
    const CBackground* tileset = nullptr;
    const CSprite* sprite = nullptr; // the tileset's collision sprite
    // Null when the tileset is not precise, so Tilemap_InstancePlace can pass a null mask on when
    // only the instance's sprite is precise.
    const uint8_t* mask = nullptr;   // its frame-0 mask when it is precise
    bool precise = false;            // collisionKind precise
    // World position of the top left corner of cell (0, 0): the element's position plus its
    // layer's offset.
    float originX = 0, originY = 0;
    float tileWidth = 0, tileHeight = 0;
    // Reciprocals of the tile size, so that positions become cell units by a multiplication.
    // TileCollisionBegin refuses sizes of zero or less before it divides.
    float invWidth = 0, invHeight = 0;
    // Whole tiles in one row of the collision sprite. At least 1, because TileCollisionBegin
    // refuses a sprite narrower than a tile, so the division and remainder in Quad have no zero
    // divisor.
    uint32_t columns = 0;
    int32_t frame = 0; // the animation frame, within the tileset's frames

    // The image tile of cell (c, r), 0 for an empty cell: the index cleared by the masks, an index
    // past the tile count and a table entry of 0 are all empty.
    uint32_t ImageTile(int32_t c, int32_t r, uint32_t* word) const
    {
        *word =
            map->tiles[static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(map->width)] &
            map->data_mask & g_TilemapGlobalMask;
        // The read above has no bounds check: c and r must already lie within the map, which
        // TileSpan and the range test in Tilemap_PointPlace see to. The whole masked word goes
        // back to the caller, since Quad still needs its mirror, flip and turn bits.
        const uint32_t index = *word & TILE_INDEX_MASK;
        // With a tileCount of 20, indices 1 to 19 can name a tile; 20 is already empty.
        if (index == 0 || index >= static_cast<uint32_t>(tileset->tileCount)) return 0;
        // The lookup takes the animation frame, so the same cell may give another image tile, or
        // none, as the map animates.
        return tileset->FrameEntry(index, frame);
    }
    // World corners in the order top left, top right, bottom right, bottom left. The tests rely on
    // corner[0] holding the least x and y and corner[2] the greatest. With originX 100 and
    // tileWidth 16, column 3 runs from 148 to 164.
    SpriteTileCell Cell(int32_t c, int32_t r) const
    {
        const float left = originX + static_cast<float>(c) * tileWidth,
                    top = originY + static_cast<float>(r) * tileHeight;
        const float right = left + tileWidth, bottom = top + tileHeight;
        return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
    }
    // The image rectangle of image tile t with the tile word's mirror, flip and quarter turns.
    SpriteTileQuad Quad(uint32_t t, uint32_t word, float* srcLeft = nullptr, float* srcTop = nullptr) const
    {
        // Image tiles are numbered row by row across the sprite: with 8 columns of 16 by 16 tiles,
        // t = 11 is column 3 of row 1, so left = 48 and top = 16.
        const float left = static_cast<float>(t % columns) * tileWidth,
                    top = static_cast<float>(t / columns) * tileHeight;
        const float right = left + tileWidth, bottom = top + tileHeight;
        // The two outputs go together: srcTop is written whenever srcLeft is given. They hold the
        // corner before any mirror or turn, which Tilemap_PointPlace needs to clamp to the source
        // rectangle.
        if (srcLeft != nullptr) *srcLeft = left, *srcTop = top;
        // q.p[i] is the image point shown at cell corner i, so a mirror, flip or turn is just a
        // reordering of the four points. The order of the steps matters, because a mirror followed
        // by a quarter turn differs from the turn followed by the mirror.
        SpriteTileQuad q{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
        if ((word & TILE_MIRROR) != 0) std::swap(q.p[0], q.p[1]), std::swap(q.p[2], q.p[3]);
        // Reversing the four points exchanges top with bottom and keeps left and right: the cell's
        // top left now shows the image's bottom left.
        if ((word & TILE_FLIP) != 0) q = {{q.p[3], q.p[2], q.p[1], q.p[0]}};
        // The top two bits count clockwise quarter turns, 0 to 3.
        switch (word >> 30)
        {
            // One quarter turn clockwise: the image's top left point moves to the cell's top right
            // corner, p[1].
            case 1:
                q = {{q.p[3], q.p[0], q.p[1], q.p[2]}};
                break;
            case 2:
                q = {{q.p[2], q.p[3], q.p[0], q.p[1]}};
                break;
            // Three turns clockwise, the same as one the other way: the image's top left point
            // ends at the cell's bottom left corner.
            case 3:
                q = {{q.p[1], q.p[2], q.p[3], q.p[0]}};
                break;
            default:
                break;
        }
        return q;
    }
};

// The common start: the element in the target room, its tileset (missing: the script error named
// for the test) and the tileset's collision sprite. False when the test cannot hit.
bool TileCollisionBegin(int32_t id, const char* testName, TileCollision* t)
{
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return false;
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, id, &layer);
    // The type is checked before the cast below. The layer is required too, because its offset is
    // part of the map's origin.
    if (element == nullptr || element->type != LAYER_ELEMENT_TILEMAP || layer == nullptr) return false;
    auto* map = static_cast<CLayerTilemapElement*>(element);
    if (map->tiles == nullptr || map->width <= 0 || map->height <= 0) return false;
    const CBackground* tileset = Background_Data(map->tileset_index);
    if (tileset == nullptr)
    {
        // Of the failures tested here, a missing tileset is the one reported to the script; the
        // others quietly count as no hit.
        KQError("%s() - could not find tileset for this map", testName);
        return false;
    }
    const CSprite* sprite = Sprite_Data(tileset->collisionSprite);
    if (sprite == nullptr || sprite->frameCount < 1) return false;
    // A tileset whose tiles cannot be laid out on the sprite never collides.
    if (tileset->tileWidth <= 0 || tileset->tileHeight <= 0 || sprite->width < tileset->tileWidth)
        return false;
    // A positive framesPerTile is also needed by the fmod below, and the frames table by
    // FrameEntry.
    if (tileset->framesPerTile <= 0 || tileset->tileCount <= 0 || tileset->frames == nullptr) return false;
    // Must come before any cell is read. The tiles pointer is tested again afterwards because
    // unpacking may change it.
    Tilemap_UnpackTiles(map);
    if (map->tiles == nullptr) return false;
    t->map = map;
    t->tileset = tileset;
    t->sprite = sprite;
    t->precise = sprite->collisionKind == SPRITE_COLLISION_PRECISE;
    // Frame 0 of the collision sprite serves all animation frames; the animation changes which
    // image tile a cell shows, not which mask is read.
    t->mask = t->precise ? sprite->GetMaskData(0) : nullptr;
    t->originX = map->x + layer->xoffset;
    t->originY = map->y + layer->yoffset;
    t->tileWidth = static_cast<float>(tileset->tileWidth);
    t->tileHeight = static_cast<float>(tileset->tileHeight);
    t->invWidth = 1.0f / t->tileWidth;
    t->invHeight = 1.0f / t->tileHeight;
    t->columns = static_cast<uint32_t>(sprite->width / tileset->tileWidth);
    // The frame is cut toward zero and wrapped into 0 to framesPerTile - 1. With 4 frames, 9.7
    // becomes 9 and then 1, while -1.5 becomes -1 and then 3 through the correction below. The
    // wrap is done on floats so that a huge frame is small before it is cast; an infinite or NaN
    // frame gives 0.
    const float frame = std::trunc(map->frame);
    const int32_t whole =
        std::isfinite(frame)
            ? static_cast<int32_t>(std::fmod(frame, static_cast<float>(tileset->framesPerTile)))
            : 0;
    t->frame = whole < 0 ? whole + tileset->framesPerTile : whole;
    return true;
}

// The cells under an extent: first = max(0, trunc((low - origin) / size)), last = min(count - 1,
// trunc((high - origin) / size)); empty for NaN.
struct TileSpan
{
    // These defaults describe an empty span, so a loop from first to last runs no pass when the
    // constructor returns early.
    int32_t first = 0, last = -1;
    TileSpan(float low, float high, float origin, float inv, int32_t count)
    {
        const float a = std::trunc((low - origin) * inv), b = std::trunc((high - origin) * inv);
        if (std::isnan(a) || std::isnan(b)) return;
        // Clamped as floats, before the cast, so that far positions cannot overflow the integer.
        // The lower end may reach count and the upper end may fall to -1, which leaves first >
        // last for an extent wholly past the map. With origin 0, cells of 32 and a count of 10, an
        // extent from 40 to 100 gives cells 1 to 3. Truncation goes toward zero, so an extent
        // ending at -0.4 cells still visits cell 0; the mask tests compare the edges again.
        first = static_cast<int32_t>(std::clamp(a, 0.0f, static_cast<float>(count)));
        last = static_cast<int32_t>(std::clamp(b, -1.0f, static_cast<float>(count - 1)));
    }
};

// The common ending of a hit. A null list means the caller wants just the yes or no; otherwise one
// reference to the whole map is added, not one for each cell.
bool TileHit(int32_t id, CDsList* list)
{
    if (list != nullptr)
    {
        const RValue ref = RValue::MakeRef(GAME_TILEMAP_REF_TYPE, id);
        list->Add(&ref);
    }
    return true;
}

// Calls `test(c, r, cell, image tile, word)` for each non-empty cell under the extent, columns
// outer; true at the first that returns true.
template <typename Test>
bool TileWalk(const TileCollision& t, float minX, float minY, float maxX, float maxY, Test&& test)
{
    // Both spans are clamped to the map, which keeps ImageTile's unchecked read in range. A NaN
    // edge gives an empty span, so `test` is not called at all.
    const TileSpan cols(minX, maxX, t.originX, t.invWidth, t.map->width);
    const TileSpan rows(minY, maxY, t.originY, t.invHeight, t.map->height);
    for (int32_t c = cols.first; c <= cols.last; ++c)
        for (int32_t r = rows.first; r <= rows.last; ++r)
        {
            uint32_t word = 0;
            const uint32_t image = t.ImageTile(c, r, &word);
            if (image != 0 && test(c, r, t.Cell(c, r), image, word)) return true;
        }
    return false;
}

// ---- Handles ---------------------------------------------------------------------------------------

constexpr int32_t kCollideRefObject = 0x1000000;
// Raised when a tilemap is to be tested against the caller's own shape and the caller has none, by
// Collision_PlaceHandle and F_InstancePlaceList.
constexpr const char* kCollideNotInstance = "current self is not an instance";

// Builds the 64-bit payload of an instance reference: the type in the high half, the id in the low
// half. The id passes through uint32_t first, since a negative id would otherwise be sign-extended
// over the type.
int64_t CollideInstancePayload(const Instance* instance)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(INSTANCE_REF_TYPE)) << 32) |
                                static_cast<uint32_t>(instance->m_id));
}

// Reads back the high half of the payload; the low half, taken by a cast to int32_t, is the id.
int32_t CollideRefType(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}

// What one handle value is: a tilemap (its element id) or an instance target.
struct CollideHandle
{
    bool tilemap = false;
    int32_t value = 0;
};

// Sorts one value (an array element, or the handle itself when `strict`): only the handle itself
// raises the error of a reference of another type, named for `name`.
CollideHandle CollideClassify(const RValue& v, bool strict, const char* name)
{
    if (v.Kind() == VALUE_REF)
    {
        const int32_t type = CollideRefType(v);
        if (type == GAME_TILEMAP_REF_TYPE) return {true, static_cast<int32_t>(v.v64)};
        if (strict && type != kCollideRefObject && type != INSTANCE_REF_TYPE)
            KQError("%s being called with handle that isn't a tilemap, instance or object %d\n", name, type);
        // Object and instance references both shrink to their number here, so the Command_
        // functions get the same kind of target as from a plain number.
        return {false, static_cast<int32_t>(v.v64)};
    }
    // An array element that is no number finds nothing, without an error.
    if (!strict && !v.IsNumber()) return {false, -4};
    return {false, RValue_ToInt32(&v)};
}

// Runs `test(handle, value)` over the handle's values in order (an array's elements one by one);
// stops at the first that returns true and gives its index (-1 for the handle itself), or -2.
template <typename Test> int32_t CollideEach(const RValue* handle, const char* name, Test&& test)
{
    // Arrays are opened one level deep: an array inside the array is no number to CollideClassify
    // and finds nothing. The callers below ignore the returned index and take their answer from
    // what `test` captured.
    if (handle->Kind() == VALUE_ARRAY)
    {
        const QFLArray* array = handle->pArray;
        const int32_t n = array != nullptr ? array->length : 0;
        // The count is fixed at the start, so elements added during the walk are not visited, and
        // the length is read again on each pass in case the array has become shorter. The element
        // is copied for the same reason: it stays valid if the array changes under `test`.
        for (int32_t i = 0; i < n && i < array->length; ++i)
        {
            const RValue element = array->items[i];
            if (test(CollideClassify(element, false, name), element)) return i;
        }
        return -2;
    }
    return test(CollideClassify(*handle, true, name), *handle) ? -1 : -2;
}
} // namespace

bool Tilemap_PointPlace(int32_t tilemap, CDsList* list, float x, float y)
{
    TileCollision t;
    if (!TileCollisionBegin(tilemap, "Tilemap_PointPlace", &t)) return false;
    // The point in cell units: with origin 0 and tiles of 16, x = 40 gives u = 2.5, which is
    // halfway across column 2.
    const float u = (x - t.originX) * t.invWidth, v = (y - t.originY) * t.invHeight;
    // Written as a negated range test so that NaN fails it as well. It has to precede the casts
    // and ImageTile, which rely on a cell inside the map.
    if (!(u >= 0 && v >= 0 && u < static_cast<float>(t.map->width) && v < static_cast<float>(t.map->height)))
        return false;
    const auto c = static_cast<int32_t>(u), r = static_cast<int32_t>(v);
    uint32_t word = 0;
    const uint32_t image = t.ImageTile(c, r, &word);
    if (image == 0) return false;
    // Without a precise tileset the whole cell is solid, so finding a non-empty tile is enough.
    if (!t.precise) return TileHit(tilemap, list);
    float srcLeft = 0, srcTop = 0;
    const SpriteTileQuad q = t.Quad(image, word, &srcLeft, &srcTop);
    const SpriteTileCell cell = t.Cell(c, r);
    // How far across and down the cell the point lies, from 0 at the left or top edge toward 1 at
    // the other.
    const float fx = (x - cell.corner[0].x) * t.invWidth, fy = (y - cell.corner[0].y) * t.invHeight;
    // Walks from the image point at the cell's top left along its top edge by fx and along its
    // left edge by fy. As Quad has already reordered the points, mirrored and turned tiles need no
    // cases of their own: for a mirrored 16 pixel tile at srcLeft 0, p[0].x is 16 and p[1].x is 0,
    // so fx = 0.25 gives 12.
    const float px = q.p[0].x + fx * (q.p[1].x - q.p[0].x) + fy * (q.p[3].x - q.p[0].x);
    const float py = q.p[0].y + fx * (q.p[1].y - q.p[0].y) + fy * (q.p[3].y - q.p[0].y);
    // Rounding can land on the tile's far edge, a pixel that belongs to the neighbouring tile in
    // the sprite. For a source from 0 to 16 the clamp turns 16 into 15.
    const float ix = std::clamp(std::nearbyint(px), srcLeft, srcLeft + t.tileWidth - 1);
    const float iy = std::clamp(std::nearbyint(py), srcTop, srcTop + t.tileHeight - 1);
    // The source rectangle lies inside +-2^30 for any tile the sprite can hold; beyond that, no bit.
    if (!(std::fabs(ix) < kTileCellLimit && std::fabs(iy) < kTileCellLimit)) return false;
    if (!t.sprite->MaskBit(static_cast<int32_t>(ix), static_cast<int32_t>(iy), t.mask)) return false;
    return TileHit(tilemap, list);
}

bool Tilemap_CollisionRect(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                           float y2)
{
    TileCollision t;
    if (!TileCollisionBegin(tilemap, "Tilemap_CollisionRect", &t)) return false;
    // The corners may come in any order. fmin and fmax also pass over a single NaN, so an axis
    // becomes NaN, and its span empty, just when both of its values are NaN.
    const float minX = std::fmin(x1, x2), maxX = std::fmax(x1, x2), minY = std::fmin(y1, y2),
                maxY = std::fmax(y1, y2);
    // The mask is consulted when the query asks for precision and the tileset has it; either one
    // alone leaves the coarser test.
    const bool byMask = precise && t.precise;
    const bool hit = TileWalk(
        t, minX, minY, maxX, maxY,
        [&](int32_t, int32_t, const SpriteTileCell& cell, uint32_t image, uint32_t word)
        {
            // TileWalk has already found a non-empty cell under the rectangle, which is all the
            // coarse test asks.
            if (!byMask) return true;
            // A rectangle that just touches the cell's left or top edge stays in, while one that
            // starts on its bottom edge is out, so stacked cells do not both claim the shared row.
            if (maxX < cell.corner[0].x || minY >= cell.corner[2].y || maxY < cell.corner[0].y) return false;
            return t.sprite->RectAgainstTile(t.mask, cell, t.Quad(image, word), minX, minY, maxX, maxY);
        });
    // Recorded after the walk, so a map hit by the rectangle enters the list once however many
    // cells lie under it.
    return hit && TileHit(tilemap, list);
}

bool Tilemap_CollisionEllipse(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                              float y2)
{
    TileCollision t;
    if (!TileCollisionBegin(tilemap, "Tilemap_CollisionRect", &t)) return false;
    const float minX = std::fmin(x1, x2), maxX = std::fmax(x1, x2), minY = std::fmin(y1, y2),
                maxY = std::fmax(y1, y2);
    const bool byMask = precise && t.precise;
    const bool hit = TileWalk(
        t, minX, minY, maxX, maxY,
        [&](int32_t, int32_t, const SpriteTileCell& cell, uint32_t image, uint32_t word)
        {
            // Even the coarse form needs geometry here: the walk covers the ellipse's bounding
            // box, and a cell in a corner of that box may lie outside the curve.
            if (!byMask) return CSprite::EllipseAgainstCell(cell, minX, minY, maxX, maxY);
            if (maxX < cell.corner[0].x || cell.corner[2].y <= minY || maxY < cell.corner[0].y) return false;
            return t.sprite->EllipseAgainstTile(t.mask, cell, t.Quad(image, word), minX, minY, maxX, maxY);
        });
    return hit && TileHit(tilemap, list);
}

bool Tilemap_CollisionLine(int32_t tilemap, CDsList* list, bool precise, float x1, float y1, float x2,
                           float y2)
{
    TileCollision t;
    if (!TileCollisionBegin(tilemap, "Tilemap_CollisionLine", &t)) return false;
    float ax = x1, ay = y1, bx = x2, by = y2;
    // Orders the ends by x, moving each y with its x so that the segment stays the same. ax and bx
    // can then serve as the horizontal extent, but y may still run either way, hence the separate
    // minY and maxY.
    if (bx < ax) std::swap(ax, bx), std::swap(ay, by);
    const float minY = std::fmin(ay, by), maxY = std::fmax(ay, by);
    const bool byMask = precise && t.precise;
    const bool hit =
        TileWalk(t, ax, minY, bx, maxY,
                 [&](int32_t, int32_t, const SpriteTileCell& cell, uint32_t image, uint32_t word)
                 {
                     // The walk visits the segment's bounding box, and a slanted line misses part
                     // of it, so each cell is tested against the segment itself.
                     if (!byMask) return CSprite::SegmentAgainstCell(cell, ax, ay, bx, by);
                     const float left = cell.corner[0].x, right = cell.corner[2].x, top = cell.corner[0].y,
                                 bottom = cell.corner[2].y;
                     if (bx < left || bottom <= minY || maxY < top) return false;
                     // The segment clipped to the cell's column; a vertical one stays whole.
                     float sx = ax, sy = ay, ex = bx, ey = by;
                     // Keeps the slope from dividing by zero. For a segment from (0, 0) to (100,
                     // 50) and a column from 32 to 64, the slope is 0.5 and the clipped piece runs
                     // from (32, 16) to (64, 32).
                     if (bx != ax)
                     {
                         const float slope = (by - ay) / (bx - ax);
                         sx = std::fmax(ax, left), sy = ay + (sx - ax) * slope;
                         ex = std::fmin(bx, right), ey = ay + (ex - ax) * slope;
                     }
                     // If both ends of the clipped piece lie above the cell, or both at or below
                     // its bottom, a straight line cannot enter it in between. This drops cells in
                     // the right column but the wrong row before the mask is read.
                     if ((sy < top && ey < top) || (sy >= bottom && ey >= bottom)) return false;
                     return t.sprite->SegmentAgainstTile(t.mask, cell, t.Quad(image, word), sx, sy, ex, ey);
                 });
    return hit && TileHit(tilemap, list);
}

// Tests the instance as if it stood at (x, y) by really moving it there and putting it back
// afterwards. The returns for a missing instance, sprite or tilemap come before the move, so they
// leave nothing to undo.
bool Tilemap_InstancePlace(int32_t tilemap, CDsList* list, Instance* instance, bool precise, float x, float y)
{
    if (instance == nullptr) return false;
    const CSprite* own = Sprite_Data(instance->CollisionSpriteIndex());
    if (own == nullptr || own->frameCount < 1) return false;
    TileCollision t;
    if (!TileCollisionBegin(tilemap, "Tilemap_InstancePlace", &t)) return false;

    // The box must be current before it is saved: Restore puts it back and clears the dirty flag,
    // which would otherwise mark a stale box as valid.
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, true);
    // Put back on every way out, a script error from the box of the new position included.
    struct Restore
    {
        Instance* instance;
        float x, y, box[4];
        ~Restore()
        {
            // The position goes back first because SetPosition may mark the box dirty again; the
            // saved box already belongs to that position, so it is copied in and the flag cleared
            // without a new computation.
            instance->SetPosition(x, y);
            std::copy(box, box + 4, instance->bbox);
            instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
        }
    } restore{instance,
              instance->x,
              instance->y,
              {instance->bbox[0], instance->bbox[1], instance->bbox[2], instance->bbox[3]}};
    instance->SetPosition(x, y);
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(instance, false);
    // A copy of the box at the tested position, which the cell tests below use.
    float box[4];
    std::copy(std::begin(instance->bbox), std::end(instance->bbox), box);
    const bool ownPrecise = own->collisionKind == SPRITE_COLLISION_PRECISE;
    const float image = std::trunc(instance->GetImageIndex());
    // Beyond +-2^30, and for NaN, where the comparison is false, the frame is 0 and the cast is
    // not made. Smaller negative frames are passed on as they are.
    const int32_t frame = std::fabs(image) < kTileCellLimit ? static_cast<int32_t>(image) : 0;

    // The box's far edges stop at the map's far corner.
    const float farX = t.originX + t.tileWidth * static_cast<float>(t.map->width);
    const float farY = t.originY + t.tileHeight * static_cast<float>(t.map->height);
    const bool hit =
        TileWalk(t, box[0], box[1], std::fmin(box[2], farX), std::fmin(box[3], farY),
                 [&](int32_t, int32_t, const SpriteTileCell& cell, uint32_t imageTile, uint32_t word)
                 {
                     // Here one precise side is enough, the tileset or the instance's sprite,
                     // unlike the shape queries, where the tileset's own kind decides. The
                     // position and the image scale and angle go along so that the instance's mask
                     // can be placed over the tile.
                     if (precise && (t.precise || ownPrecise))
                         return own->MaskAgainstTile(frame, box, cell, t.Quad(imageTile, word), t.mask,
                                                     t.sprite, x, y, instance->image_xscale,
                                                     instance->image_yscale, instance->image_angle);
                     const float left = cell.corner[0].x, top = cell.corner[0].y, right = cell.corner[2].x,
                                 bottom = cell.corner[2].y;
                     // The overlap of box and cell has to span a pixel boundary on both axes after
                     // rounding; the near edge rounds a half down and the far edge rounds it up.
                     // An overlap from 10.0 to 10.4 gives 10 and 10 and is no hit, while 10.0 to
                     // 10.5 gives 10 and 11 and is one.
                     return std::floor(std::fmax(left, box[0]) + 0.49999f) !=
                                std::floor(std::fmin(box[2], right) + 0.5f) &&
                            std::floor(std::fmax(box[1], top) + 0.49999f) !=
                                std::floor(std::fmin(box[3], bottom) + 0.5f);
                 });

    return hit && TileHit(tilemap, list);
}

// Gives the payload of the first hit as a 64-bit reference, or -1 for none, the form that
// F_InstancePlace turns back into a value. `self` is null when the caller is no instance; this
// matters for tilemaps, while instance targets go on with `caller` itself.
int64_t Collision_PlaceHandle(QFLObject* caller, const RValue* handle, float x, float y)
{
    Instance* self = Instance_From(caller);
    int64_t found = -1;
    CollideEach(handle, "Collision test",
                [&](const CollideHandle& h, const RValue& value)
                {
                    if (h.tilemap)
                    {
                        if (self == nullptr)
                        {
                            KQErrorText(kCollideNotInstance);
                            return false;
                        }
                        if (!Tilemap_InstancePlace(h.value, nullptr, self, true, x, y)) return false;
                        // A value classed as a tilemap is already a reference, so its bits are
                        // returned unchanged, type included.
                        found = value.v64;
                        return true;
                    }
                    const Instance* hit = Command_InstancePlace(caller, h.value, nullptr, x, y);
                    if (hit == nullptr) return false;
                    found = CollideInstancePayload(hit);
                    return true;
                });
    return found;
}

// ---- Built-ins -----------------------------------------------------------------------------------

namespace
{
// The caller's own tree for the queries that keep to it.
int32_t CollideClass(QFLObject* self)
{
    return CollisionTree_ClassOfCaller(self);
}

// notme applies only to an instance caller.
bool CollideNotMe(QFLObject* self, bool notme)
{
    return notme && Instance_From(self) != nullptr;
}

void CollideSetInstance(RValue* result, const Instance* instance)
{
    if (instance != nullptr)
        *result = RValue::MakeRef(INSTANCE_REF_TYPE, instance->m_id);
    else
        result->SetReal(-4.0);
}

// The single form of a query: the tilemap test `tile(id)` for tilemaps, `find(target)` for the
// rest; the result is the first hit (the tilemap value itself for a tilemap) or -4.
template <typename Tile, typename Find>
void CollideSingle(RValue* result, const RValue* handle, const char* name, Tile&& tile, Find&& find)
{
    // Set before the walk so that an empty array, or a handle that hits nothing, leaves -4 as the
    // answer.
    result->SetReal(-4.0);
    CollideEach(handle, name,
                [&](const CollideHandle& h, const RValue& value)
                {
                    if (h.tilemap)
                    {
                        if (!tile(h.value)) return false;
                        *result = value;
                        return true;
                    }
                    const Instance* hit = find(h.value);
                    if (hit == nullptr) return false;
                    CollideSetInstance(result, hit);
                    return true;
                });
}

// One ordering record of a collected entry.
struct CollideOrdered
{
    // The reference that goes into the script's list, and the squared distance that orders it.
    RValue value;
    float distance;
};

// The element's own position (not offset by its layer), (0, 0) when it cannot be found.
void CollideTilemapPosition(int32_t id, float* x, float* y)
{
    *x = *y = 0;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = nullptr;
    const CLayerElement* element = room != nullptr ? Layer_FindElement(room, id, &layer) : nullptr;
    if (element == nullptr || element->type != LAYER_ELEMENT_TILEMAP) return;
    *x = static_cast<const CLayerTilemapElement*>(element)->x;
    *y = static_cast<const CLayerTilemapElement*>(element)->y;
}

// Moves what the temporary list collected into the script's list (appended after its contents),
// nearer first when ordered; the count collected.
int32_t Collision_CollectToList(const CDsList& collected, CDsList* list, bool ordered, float x, float y)
{
    const int32_t n = collected.Size();
    std::vector<CollideOrdered> records;
    records.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const RValue& entry = *collected.GetItem(i);
        float ex = 0, ey = 0;
        RValue value;
        // The temporary list holds two kinds of entry: instances from the Command_ functions as
        // raw pointers, and tilemaps from TileHit as references. Pointers become references here
        // so that the script's list holds ids, not addresses.
        if (entry.Kind() == VALUE_PTR)
        {
            const auto* instance = static_cast<const Instance*>(entry.ptr);
            value = RValue::MakeRef(INSTANCE_REF_TYPE, instance != nullptr ? instance->m_id : -1);
            if (instance != nullptr) ex = instance->x, ey = instance->y;
        }
        else if (entry.Kind() == VALUE_REF)
        {
            value = entry;
            // The room lookup is skipped when the distance will not be used.
            if (ordered) CollideTilemapPosition(static_cast<int32_t>(entry.v64), &ex, &ey);
        }
        else
            continue;
        const float dx = ex - x, dy = ey - y;
        // The squared distance sorts the same as the distance, without a root: an entry at (3, 4)
        // measured from (0, 0) stores 25.
        records.push_back({value, dx * dx + dy * dy});
    }
    // A NaN distance has no place among the others: such entries go last.
    if (ordered)
        std::stable_sort(records.begin(), records.end(),
                         [](const CollideOrdered& a, const CollideOrdered& b)
                         {
                             // Comparing NaN with < alone would break the consistent ordering that
                             // std::stable_sort requires. A number goes before a NaN, two NaNs
                             // count as equal, and equal entries keep the order in which they were
                             // collected.
                             const bool an = std::isnan(a.distance), bn = std::isnan(b.distance);
                             if (an != bn) return bn;
                             return !an && a.distance < b.distance;
                         });
    for (const CollideOrdered& r : records)
        list->Add(&r.value);
    return n;
}

// The list form of a query: every value of the handle runs into a temporary list, which is then
// moved into the list argument. Nothing happens (and no result is set) for a bad list.
template <typename Tile, typename Find>
void CollideList(RValue* result, const RValue* handle, const char* name, const RValue* listArg, bool ordered,
                 float ox, float oy, Tile&& tile, Find&& find)
{
    // Looked up before any test runs, so a bad list costs no collision work.
    CDsList* list = DS_GetList(RValue_ToInt32(listArg));
    if (list == nullptr) return;
    // Hits gather apart from the script's list so that sorting touches the new entries and leaves
    // earlier contents in place. Nothing here drops duplicates.
    CDsList collected;
    CollideEach(handle, name,
                [&](const CollideHandle& h, const RValue&)
                {
                    if (h.tilemap)
                        tile(h.value, &collected);
                    else
                        find(h.value, &collected);
                    // Returning false on a hit too keeps CollideEach going to the handle's last
                    // value.
                    return false;
                });
    result->SetReal(Collision_CollectToList(collected, list, ordered, ox, oy));
}

// A plain -1 or -2 (a real) becomes the caller's or the other instance's id, on a copy.
RValue CollideOwnTarget(const RValue& handle, QFLObject* self, QFLObject* other)
{
    RValue copy = handle;
    // Arrays and references pass through unchanged, so a -1 or -2 inside an array is not replaced.
    // When the caller or the other is no instance the number stays as it was.
    if (handle.Kind() != VALUE_REAL) return copy;
    const Instance* who = handle.val == -1   ? Instance_From(self)
                          : handle.val == -2 ? Instance_From(other)
                                             : nullptr;
    if (who != nullptr) copy.SetReal(who->m_id);
    return copy;
}

// The third argument is optional, so args[2] is read once argc shows that it is there. Both
// branches give 1 for a place where nothing was found.
void F_PlaceEmpty(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    if (argc < 3)
    {
        result->SetReal(Command_PlaceEmpty(self, -3, x, y) ? 1.0 : 0.0);
        return;
    }
    result->SetReal(Collision_PlaceHandle(self, &args[2], x, y) == -1 ? 1.0 : 0.0);
}

void F_PlaceFree(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    result->SetReal(Command_PlaceFree(self, x, y) ? 1.0 : 0.0);
}

void F_PlaceMeeting(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    // The local copy has to live until Collision_PlaceHandle returns, as it is passed by address.
    const RValue handle = CollideOwnTarget(args[2], self, other);
    result->SetReal(Collision_PlaceHandle(self, &handle, x, y) != -1 ? 1.0 : 0.0);
}

// On the grid when |v - step * q| < 0.001 for q = v / step rounded to nearest (ties to even).
bool CollideOnGrid(double v, double step)
{
    // A step of zero, a negative step or NaN puts no condition on that axis, so the position
    // counts as snapped there.
    if (!(step > 0)) return true;
    // With step 16, v = 31.9995 gives q = 2 and a difference of 0.0005, which is on the grid; v =
    // 40 gives 2.5, rounded to the even 2, and a difference of 8, which is not. The clamp below
    // holds the multiple within the 32-bit range.
    const double q = std::nearbyint(v / step);
    const double whole = std::isnan(q) ? 0.0 : std::clamp(q, -2147483648.0, 2147483647.0);
    return std::fabs(v - step * whole) < 0.001;
}

void F_PlaceSnapped(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const double hsnap = KQGetReal(args, 0), vsnap = KQGetReal(args, 1);
    const Instance* instance = Instance_From(self);
    // A caller that is no instance has no position and gives 0.
    const bool snapped =
        instance != nullptr && CollideOnGrid(instance->x, hsnap) && CollideOnGrid(instance->y, vsnap);
    result->SetReal(snapped ? 1.0 : 0.0);
}

void F_InstancePlace(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    const int64_t found = Collision_PlaceHandle(self, &args[2], x, y);
    if (found == -1)
    {
        result->SetReal(-4.0);
        return;
    }
    // Rebuilds the reference from the payload; the type in its high half already tells an instance
    // from a tilemap.
    RValue ref;
    ref.v64 = found;
    ref.kind = VALUE_REF;
    *result = ref;
}

void F_InstancePlaceList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    // Ordering measures from the tested (x, y), not from where the instance stands now.
    const bool ordered = KQGetBool(args, 4);
    Instance* instance = Instance_From(self);
    CollideList(
        result, &args[2], "instance_place_list", &args[3], ordered, x, y,
        [&](int32_t id, CDsList* list)
        {
            // Checked for each tilemap value rather than at the start, so a handle without
            // tilemaps raises no error for a caller that is no instance.
            if (instance == nullptr)
                KQErrorText(kCollideNotInstance);
            else
                Tilemap_InstancePlace(id, list, instance, true, x, y);
        },
        [&](int32_t target, CDsList* list) { Command_InstancePlace(self, target, list, x, y); });
}

void F_InstancePosition(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    // Taken once, before the query, and shared by all values of the handle.
    const int32_t cls = CollideClass(self);
    CollideSingle(
        result, &args[2], "instance_position",
        [&](int32_t id) { return Tilemap_PointPlace(id, nullptr, x, y); },
        [&](int32_t target) { return Command_InstancePosition(cls, target, nullptr, x, y); });
}

void F_InstancePositionList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    const bool ordered = KQGetBool(args, 4);
    const int32_t cls = CollideClass(self);
    CollideList(
        result, &args[2], "instance_position_list", &args[3], ordered, x, y,
        [&](int32_t id, CDsList* list) { Tilemap_PointPlace(id, list, x, y); },
        [&](int32_t target, CDsList* list) { Command_InstancePosition(cls, target, list, x, y); });
}

void F_PositionMeeting(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    // Resolved before classification, because there a plain -1 or -2 would go on as an ordinary
    // target number.
    const RValue handle = CollideOwnTarget(args[2], self, other);
    // A local result, since the script gets a yes or no rather than what was hit.
    RValue found;
    CollideSingle(
        &found, &handle, "position_meeting",
        [&](int32_t id) { return Tilemap_PointPlace(id, nullptr, x, y); },
        [&](int32_t target) { return Command_CollisionPoint(self, target, true, false, nullptr, x, y); });
    // CollideSingle leaves the real -4 for a miss, whereas a hit is a reference to an instance or
    // a tilemap, so the kind and the value together tell them apart.
    result->SetReal(found.Kind() == VALUE_REAL && found.val == -4.0 ? 0.0 : 1.0);
}

void F_CollisionPoint(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    // prec reaches instance targets but not tilemaps: Tilemap_PointPlace has no such parameter and
    // follows the tileset's collision kind.
    const bool prec = KQGetBool(args, 3), notme = CollideNotMe(self, KQGetBool(args, 4));
    CollideSingle(
        result, &args[2], "collision_point",
        [&](int32_t id) { return Tilemap_PointPlace(id, nullptr, x, y); },
        [&](int32_t target) { return Command_CollisionPoint(self, target, prec, notme, nullptr, x, y); });
}

void F_CollisionPointList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    const bool prec = KQGetBool(args, 3), notme = CollideNotMe(self, KQGetBool(args, 4));
    // The list forms put the list and the ordering flag after the arguments of the single form,
    // here at 5 and 6.
    const bool ordered = KQGetBool(args, 6);
    CollideList(
        result, &args[2], "collision_point_list", &args[5], ordered, x, y,
        [&](int32_t id, CDsList* list) { Tilemap_PointPlace(id, list, x, y); },
        [&](int32_t target, CDsList* list)
        { Command_CollisionPoint(self, target, prec, notme, list, x, y); });
}

// The shared cores of the rectangle and line queries: both read (x1, y1, x2, y2, handle, prec, notme)
// and test the caller's collision class against the tiles with `tile` and instances with `find`.
using CollideBoxTile = bool (*)(int32_t, CDsList*, bool, float, float, float, float);
using CollideBoxFind = Instance* (*)(QFLObject*, int32_t, int32_t, bool, bool, CDsList*, float, float, float,
                                     float);

// Rectangles and lines differ just in the two functions passed in, so a change to how arguments
// are read here affects both. A null list asks those functions for a hit without collecting.
void CollideBoxQuery(RValue* result, QFLObject* self, const RValue* args, const char* name, CollideBoxTile tile,
                     CollideBoxFind find)
{
    const float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1), x2 = KQGetFloat(args, 2),
                y2 = KQGetFloat(args, 3);
    const bool prec = KQGetBool(args, 5), notme = CollideNotMe(self, KQGetBool(args, 6));
    const int32_t cls = CollideClass(self);
    CollideSingle(
        result, &args[4], name, [&](int32_t id) { return tile(id, nullptr, prec, x1, y1, x2, y2); },
        [&](int32_t target) { return find(self, cls, target, prec, notme, nullptr, x1, y1, x2, y2); });
}

// The list form orders by distance from the box's centre (`fromCentre`) or from (x1, y1).
void CollideBoxListQuery(RValue* result, QFLObject* self, const RValue* args, const char* name, bool fromCentre,
                         CollideBoxTile tile, CollideBoxFind find)
{
    const float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1), x2 = KQGetFloat(args, 2),
                y2 = KQGetFloat(args, 3);
    const bool prec = KQGetBool(args, 5), notme = CollideNotMe(self, KQGetBool(args, 6));
    const bool ordered = KQGetBool(args, 8);
    const int32_t cls = CollideClass(self);
    // The ordering origin is (50, 20) for a rectangle from (0, 0) to (100, 40), and the first end
    // for a line. Distances run to each entry's own position, not to the point where the shape
    // meets it.
    CollideList(
        result, &args[4], name, &args[7], ordered, fromCentre ? (x1 + x2) / 2 : x1, fromCentre ? (y1 + y2) / 2 : y1,
        [&](int32_t id, CDsList* list) { tile(id, list, prec, x1, y1, x2, y2); },
        [&](int32_t target, CDsList* list) { find(self, cls, target, prec, notme, list, x1, y1, x2, y2); });
}

void F_CollisionRectangle(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    CollideBoxQuery(result, self, args, "collision_rectangle", Tilemap_CollisionRect, Command_CollisionRectangle);
}

void F_CollisionRectangleList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    CollideBoxListQuery(result, self, args, "collision_rectangle_list", true, Tilemap_CollisionRect,
                        Command_CollisionRectangle);
}

// The shared cores of the circle and ellipse queries.
void Collision_EllipseQuery(QFLObject* self, const RValue* handle, bool prec, bool notme, RValue* result,
                            float x1, float y1, float x2, float y2)
{
    CollideSingle(
        result, handle, "Collision test",
        [&](int32_t id) { return Tilemap_CollisionEllipse(id, nullptr, prec, x1, y1, x2, y2); },
        [&](int32_t target)
        { return Command_CollisionEllipse(self, target, prec, notme, nullptr, x1, y1, x2, y2); });
}

// The ordering origin comes in separately as (ox, oy), since the circle and ellipse callers each
// know their own centre.
void Collision_EllipseListQuery(QFLObject* self, const RValue* handle, bool prec, bool notme, RValue* result,
                                const RValue* listArg, bool ordered, float x1, float y1, float x2, float y2,
                                float ox, float oy)
{
    CollideList(
        result, handle, "Collision test", listArg, ordered, ox, oy,
        [&](int32_t id, CDsList* list) { Tilemap_CollisionEllipse(id, list, prec, x1, y1, x2, y2); },
        [&](int32_t target, CDsList* list)
        { Command_CollisionEllipse(self, target, prec, notme, list, x1, y1, x2, y2); });
}

void F_CollisionCircle(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1), r = KQGetFloat(args, 2);
    const bool prec = KQGetBool(args, 4), notme = CollideNotMe(self, KQGetBool(args, 5));
    // A circle is the ellipse of the square around it: x = 100 and r = 20 give 80 to 120. The
    // tilemap test sorts the corners, so a negative r covers the same square there.
    Collision_EllipseQuery(self, &args[3], prec, notme, result, x - r, y - r, x + r, y + r);
}

void F_CollisionCircleList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1), r = KQGetFloat(args, 2);
    const bool prec = KQGetBool(args, 4), notme = CollideNotMe(self, KQGetBool(args, 5));
    const bool ordered = KQGetBool(args, 7);
    // Passes the circle's centre as given instead of working it out again from the box.
    Collision_EllipseListQuery(self, &args[3], prec, notme, result, &args[6], ordered, x - r, y - r, x + r,
                               y + r, x, y);
}

void F_CollisionEllipse(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1), x2 = KQGetFloat(args, 2),
                y2 = KQGetFloat(args, 3);
    const bool prec = KQGetBool(args, 5), notme = KQGetBool(args, 6);
    Collision_EllipseQuery(self, &args[4], prec, notme, result, x1, y1, x2, y2);
}

void F_CollisionEllipseList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1), x2 = KQGetFloat(args, 2),
                y2 = KQGetFloat(args, 3);
    const bool prec = KQGetBool(args, 5), notme = KQGetBool(args, 6);
    const bool ordered = KQGetBool(args, 8);
    // Orders from the middle of the box, worked out from its corners, which may come in any order.
    Collision_EllipseListQuery(self, &args[4], prec, notme, result, &args[7], ordered, x1, y1, x2, y2,
                               (x1 + x2) / 2, (y1 + y2) / 2);
}

void F_CollisionLine(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    CollideBoxQuery(result, self, args, "collision_line", Tilemap_CollisionLine, Command_CollisionLine);
}

void F_CollisionLineList(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    // `false` measures from (x1, y1), so an ordered list starts with the entries nearest the
    // line's first end.
    CollideBoxListQuery(result, self, args, "collision_line_list", false, Tilemap_CollisionLine,
                        Command_CollisionLine);
}
} // namespace

// Binds the script names to their handlers. The handlers read args by fixed index, so a change in
// a script function's argument order has to be made there as well. The names used in error
// messages are passed separately by the queries and do not follow a renaming here.
void Game_RegisterCollisionFunctions()
{
    Code_Function_Add("place_empty", F_PlaceEmpty, 2);
    Code_Function_Add("place_free", F_PlaceFree, 2);
    Code_Function_Add("place_meeting", F_PlaceMeeting, 3);
    Code_Function_Add("place_snapped", F_PlaceSnapped, 2);
    Code_Function_Add("instance_place", F_InstancePlace, 3);
    Code_Function_Add("instance_place_list", F_InstancePlaceList, 5);
    Code_Function_Add("instance_position", F_InstancePosition, 3);
    Code_Function_Add("instance_position_list", F_InstancePositionList, 4);
    Code_Function_Add("position_meeting", F_PositionMeeting, 3);
    Code_Function_Add("collision_point", F_CollisionPoint, 5);
    Code_Function_Add("collision_point_list", F_CollisionPointList, 7);
    Code_Function_Add("collision_rectangle", F_CollisionRectangle, 7);
    Code_Function_Add("collision_rectangle_list", F_CollisionRectangleList, 9);
    Code_Function_Add("collision_circle", F_CollisionCircle, 6);
    Code_Function_Add("collision_circle_list", F_CollisionCircleList, 8);
    Code_Function_Add("collision_ellipse", F_CollisionEllipse, 7);
    Code_Function_Add("collision_ellipse_list", F_CollisionEllipseList, 9);
    Code_Function_Add("collision_line", F_CollisionLine, 7);
    Code_Function_Add("collision_line_list", F_CollisionLineList, 9);
}
