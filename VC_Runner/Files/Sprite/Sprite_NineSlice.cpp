// Nine-slice settings: the script struct and its properties, the layout of the 3 x 3 grid, the
// all-stretch draw straight into the vertex batch, the cached mesh of the tiled modes, and the
// collector holder that keeps a sprite's setting alive.
#include "Sprite/Sprite_NineSlice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Object/QFLArrayObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr int32_t kNineSliceTriangleList = 4;
constexpr int32_t kNineSliceWordCount = 10;
constexpr float kNineSlicePi = 3.14159265358979f;

QFLObject* g_NineSlicePrototype = nullptr;

// ---- properties ------------------------------------------------------------------------------------

int64_t NineSliceIndexArg(RValue** args, int32_t position)
{
    // A getter passes position 0 and a setter position 1, because a setter has the new value in
    // args[0]. A missing argument list or a null entry gives ARRAY_INDEX_NONE, which the callers
    // read as access to the whole property.
    return args != nullptr && args[position] != nullptr ? RValue_ToInt64(args[position]) : ARRAY_INDEX_NONE;
}

// A scalar property: an index raises the error; false then.
bool NineSliceRefuseIndex(int64_t index)
{
    if (index == ARRAY_INDEX_NONE) return false;
    KQError("trying to index a property which is not an array");
    return true;
}

// The numbers 0 to 3 must stay in step with the template arguments in kNineSliceProperties. There
// is no range check, since `which` comes from those constants. Returning a pointer lets the getter
// and the setter share one mapping.
int32_t* NineSliceBorder(CNineSliceData* n, int32_t which)
{
    int32_t* borders[4] = {&n->left, &n->top, &n->right, &n->bottom};
    return borders[which];
}

template <int32_t Which>
RValue* NineSliceGetBorder(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // When an index is refused, the result stays as the caller passed it in.
    if (NineSliceRefuseIndex(NineSliceIndexArg(args, 0))) return result;
    *result = RValue::MakeReal(*NineSliceBorder(static_cast<CNineSliceData*>(self), Which));
    return result;
}

// Stores the number as given, even if it is negative or larger than the frame, so a script reads
// back what it wrote. The limits are applied only at layout time, by NineSlice_LimitBorders.
template <int32_t Which>
RValue* NineSliceSetBorder(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (NineSliceRefuseIndex(NineSliceIndexArg(args, 1))) return result;
    auto* n = static_cast<CNineSliceData*>(self);
    *NineSliceBorder(n, Which) = RValue_ToInt32(args[0]);
    // A tiled Draw reuses its cached mesh until this flag is set, so without it the new border
    // would not show while size, sprite and frame stay the same.
    n->geometryChanged = true;
    return result;
}

RValue* NineSliceGetEnabled(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (NineSliceRefuseIndex(NineSliceIndexArg(args, 0))) return result;
    *result = RValue::MakeReal(static_cast<CNineSliceData*>(self)->enabled ? 1.0 : 0.0);
    return result;
}

RValue* NineSliceSetEnabled(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (NineSliceRefuseIndex(NineSliceIndexArg(args, 1))) return result;
    // The mesh does not depend on this flag, so geometryChanged is left alone. Draw does not test
    // the flag either; NineSliceEnabled on the sprite reports it to callers.
    static_cast<CNineSliceData*>(self)->enabled = RValue_ToBool(args[0]);
    return result;
}

// The range is tested on the full 64-bit index, and only the number in the message is narrowed.
// The caller must stop on false, as nothing here corrects the index.
bool NineSliceModeIndexOk(int64_t index)
{
    if (index >= 0 && index < NINESLICE_MODE_COUNT) return true;
    KQError("trying to access index %d from an array with %d elements", static_cast<int32_t>(index),
            NINESLICE_MODE_COUNT);
    return false;
}

// With an index it returns one mode as a number. Without one it builds a new array of all five
// modes, which is a snapshot: changing its elements later does not change the setting.
RValue* NineSliceGetTileMode(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    auto* n = static_cast<CNineSliceData*>(self);
    const int64_t index = NineSliceIndexArg(args, 0);
    if (index != ARRAY_INDEX_NONE)
    {
        if (NineSliceModeIndexOk(index)) *result = RValue::MakeReal(n->tileModes[index]);
        return result;
    }
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    result->Clear();
    RValue_SetArray(result, array);
    Array_Resize(array, NINESLICE_MODE_COUNT);
    // The second test keeps the writes inside the array if it ends up shorter than the requested
    // five elements.
    for (int32_t i = 0; i < NINESLICE_MODE_COUNT && i < array->length; ++i)
        array->items[i] = RValue::MakeReal(n->tileModes[i]);
    return result;
}

// Takes either one entry by index or a whole array. A value that is not an array is ignored
// without an error when no index is given, and the modes keep their old values.
RValue* NineSliceSetTileMode(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    auto* n = static_cast<CNineSliceData*>(self);
    const int64_t index = NineSliceIndexArg(args, 1);
    if (index != ARRAY_INDEX_NONE)
    {
        if (!NineSliceModeIndexOk(index)) return result;
        n->tileModes[index] = RValue_ToInt32(args[0]);
        n->geometryChanged = true;
        return result;
    }
    const RValue* value = args[0];
    if ((value->kind & KIND_MASK) != VALUE_ARRAY) return result;
    const QFLArray* array = value->pArray;
    // A longer array is accepted and only its first five elements are read, in the order left,
    // top, right, bottom, centre. Both checks come before the first write, so a refused array
    // changes nothing.
    if (array == nullptr || array->length < NINESLICE_MODE_COUNT)
    {
        KQError("Array passed to tilemode property is too small - should have %d elements",
                NINESLICE_MODE_COUNT);
        return result;
    }
    if (array->items == nullptr)
    {
        KQError("Invalid array passed to tilemode property");
        return result;
    }
    for (int32_t i = 0; i < NINESLICE_MODE_COUNT; ++i)
    {
        int32_t mode = RValue_ToInt32(&array->items[i]);
        if (mode < 0 || mode >= NINESLICE_MODE_COUNT)
        {
            g_ConsoleOutput.Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                mode);
            mode = NINESLICE_STRETCH;
        }
        n->tileModes[i] = mode;
    }
    n->geometryChanged = true;
    return result;
}

const NativeClassProperty kNineSliceProperties[] = {
    {"left", NineSliceGetBorder<0>, NineSliceSetBorder<0>},
    {"top", NineSliceGetBorder<1>, NineSliceSetBorder<1>},
    {"right", NineSliceGetBorder<2>, NineSliceSetBorder<2>},
    {"bottom", NineSliceGetBorder<3>, NineSliceSetBorder<3>},
    {"enabled", NineSliceGetEnabled, NineSliceSetEnabled},
    {"tilemode", NineSliceGetTileMode, NineSliceSetTileMode},
};

// ---- layout -----------------------------------------------------------------------------------------

// One axis of the grid: for each of the three cells its target range (from 0 at the top-left, at
// the unsigned target size) and its source range in frame pixels.
struct NineSliceAxis
{
    // The first subscript is the cell (first border, centre, last border), the second is the start
    // or end of its range.
    float target[3][2];
    float source[3][2];
};

// Borders are limited to the frame, so a script cannot ask for cells outside it.
void NineSliceLayout(float t, int32_t first, int32_t last, int32_t frameSize, NineSliceAxis* axis)
{
    float l, r;
    NineSlice_LimitBorders(first, last, frameSize, &l, &r);
    const float w = static_cast<float>(std::max(frameSize, 0));
    // Borders keep their pixel size and are cut, not scaled, when the target is too small. With a
    // 16-pixel frame and borders 4 and 4, a target of 40 gives cells 0..4, 4..36 and 36..40 from
    // source 0..4, 4..12 and 12..16. A target of 6 gives 0..4, an empty centre and 4..6, the last
    // showing source 12..14.
    const float firstWidth = std::min(t, l);
    const float lastWidth = t < l ? 0 : (t < l + r ? t - l : r);
    const float centreWidth = t >= l + r ? t - l - r : 0;
    axis->target[0][0] = 0;
    axis->target[0][1] = firstWidth;
    axis->target[1][0] = firstWidth;
    axis->target[1][1] = firstWidth + centreWidth;
    axis->target[2][0] = firstWidth + centreWidth;
    axis->target[2][1] = firstWidth + centreWidth + lastWidth;
    axis->source[0][0] = 0;
    axis->source[0][1] = firstWidth;
    axis->source[1][0] = l;
    axis->source[1][1] = w - r;
    axis->source[2][0] = w - r;
    axis->source[2][1] = w - r + lastWidth;
}

// Where a frame's pixels are on its texture: the stored rectangle in frame pixels and the texture
// coordinate of a frame point.
struct NineSliceFrameMap
{
    CGLTexture* texture = nullptr;
    // The edges are in frame pixels, u0 and v0 belong to the left and top edge, and du and dv are
    // the texture steps per frame pixel. The zero defaults matter: the framePages path of
    // NineSliceMapFrame sets neither left and top nor u0 and v0, so it needs a freshly made map.
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, du = 0, dv = 0;

    float U(float fx) const { return u0 + (fx - left) * du; }
    float V(float fy) const { return v0 + (fy - top) * dv; }
};

// Looks in frameItems first and uses framePages only for frames beyond that list; a null item
// fails without trying the page. The frame must not be negative, which Draw ensures by wrapping it
// before passing it on.
bool NineSliceMapFrame(const CSprite* sprite, int32_t frame, NineSliceFrameMap* map)
{
    if (frame < static_cast<int32_t>(sprite->frameItems.size()))
    {
        const TPageEntry* item = sprite->frameItems[static_cast<size_t>(frame)];
        if (item == nullptr) return false;
        CTexturePage* page = GR_Texture_GetPage(item->texturePage, 0, 0, 0, 1);
        // The target sizes are divisors below, so an item with an empty stored rectangle is
        // refused here.
        if (page == nullptr || item->targetWidth <= 0 || item->targetHeight <= 0) return false;
        map->texture = page->texture;
        map->left = item->targetX;
        map->top = item->targetY;
        map->right = map->left + item->targetWidth;
        map->bottom = map->top + item->targetHeight;
        map->u0 = item->sourceX * page->inverseTextureWidth;
        map->v0 = item->sourceY * page->inverseTextureHeight;
        // The stored pixels may be scaled against the frame. If 32 frame pixels are held in 16
        // texture pixels and the inverse width is 1/1024, one frame pixel moves u by 0.5/1024. The
        // cast to float matters, as the integer quotient 16/32 would be 0.
        map->du = static_cast<float>(item->sourceWidth) / item->targetWidth * page->inverseTextureWidth;
        map->dv = static_cast<float>(item->sourceHeight) / item->targetHeight * page->inverseTextureHeight;
        return true;
    }
    if (frame >= static_cast<int32_t>(sprite->framePages.size()) || sprite->width <= 0 || sprite->height <= 0)
        return false;
    CTexturePage* page = GR_Texture_GetPage(sprite->framePages[static_cast<size_t>(frame)], 0, 0, 0, 1);
    if (page == nullptr) return false;
    map->texture = page->texture;
    map->right = static_cast<float>(sprite->width);
    map->bottom = static_cast<float>(sprite->height);
    // Here the whole page stands for the whole frame, so the page's extent is spread over the
    // sprite's size.
    map->du = page->width * page->inverseTextureWidth / static_cast<float>(sprite->width);
    map->dv = page->height * page->inverseTextureHeight / static_cast<float>(sprite->height);
    return true;
}

// Cuts a target range that shows the source range [s0, s1] (s1 < s0 when mirrored) to the part
// whose source lies in [low, high]; false when nothing is left.
bool NineSliceClip(float* t0, float* t1, float* s0, float* s1, float low, float high)
{
    // An empty source range would make the division for `scale` a division by zero.
    if (*s0 == *s1) return false;
    const float c0 = std::clamp(*s0, low, high), c1 = std::clamp(*s1, low, high);
    // A range wholly outside the limits has both ends clamped to the same limit, so equality means
    // nothing is left.
    if (c0 == c1) return false;
    // The scale is negative for a mirrored source, which lets one formula serve both directions.
    // Target 0..40 with source 0..16 and limits 2..16 has scale 2.5 and becomes 5..40. With source
    // 16..0 the scale is -2.5 and the result is 0..35. An empty target with a non-empty source
    // passes as a piece without width.
    const float scale = (*t1 - *t0) / (*s1 - *s0);
    const float n0 = *t0 + (c0 - *s0) * scale, n1 = *t0 + (c1 - *s0) * scale;
    *t0 = n0;
    *t1 = n1;
    *s0 = c0;
    *s1 = c1;
    return true;
}

// One textured piece: the target rectangle (unsigned, from the top-left) and its source rectangle.
struct NineSlicePiece
{
    float x0, x1, y0, y1;
    // s0 and s1 run along x, r0 and r1 along y. Either pair may run backwards in a mirrored tile,
    // while the target values still rise.
    float s0, s1, r0, r1;
};

// The six corners of a piece, signed by the target's mirroring, with the winding turned back when
// exactly one axis is mirrored.
void NineSliceCorners(const NineSlicePiece& p, const NineSliceFrameMap& map, float signX, float signY,
                      float positions[12], float coords[12])
{
    // Corners are numbered top-left, top-right, bottom-right, bottom-left. Both index tables below
    // split the rectangle along the diagonal from corner 0 to corner 2.
    const float px[4] = {p.x0, p.x1, p.x1, p.x0}, py[4] = {p.y0, p.y0, p.y1, p.y1};
    const float u[4] = {map.U(p.s0), map.U(p.s1), map.U(p.s1), map.U(p.s0)};
    const float v[4] = {map.V(p.r0), map.V(p.r0), map.V(p.r1), map.V(p.r1)};
    static constexpr int32_t kForward[6] = {0, 1, 2, 2, 3, 0};
    static constexpr int32_t kReversed[6] = {0, 3, 2, 2, 1, 0};
    const int32_t* order = (signX < 0) != (signY < 0) ? kReversed : kForward;
    for (int32_t k = 0; k < 6; ++k)
    {
        // Only the position takes the sign, while the texture coordinate stays with its corner.
        // That is what mirrors the picture, and the piece then lies on the negative side of the
        // top-left point.
        positions[2 * k] = px[order[k]] * signX;
        positions[2 * k + 1] = py[order[k]] * signY;
        coords[2 * k] = u[order[k]];
        coords[2 * k + 1] = v[order[k]];
    }
}

// A drawn piece clipped to the frame's stored rectangle; false when nothing of it is stored.
bool NineSliceClipPiece(NineSlicePiece* p, const NineSliceFrameMap& map)
{
    // The vertical cut is skipped when the horizontal one fails. On false the piece may already be
    // cut along x, so callers should only drop it or collapse it to a point.
    return NineSliceClip(&p->x0, &p->x1, &p->s0, &p->s1, map.left, map.right) &&
           NineSliceClip(&p->y0, &p->y1, &p->r0, &p->r1, map.top, map.bottom);
}

// Turns cached or grid positions into room positions: offset by the draw position less the origin
// offset, rotated about the draw position.
struct NineSlicePlacement
{
    float x, y, ox, oy, c = 1, s = 0;
    bool turned;

    NineSlicePlacement(float x_, float y_, float ox_, float oy_, float angle)
        : x(x_), y(y_), ox(ox_), oy(oy_), turned(angle != 0)
    {
        if (!turned) return;
        const float a = angle * kNineSlicePi / 180.0f;
        c = std::cos(a);
        s = std::sin(a);
    }
    // A positive angle turns towards smaller y: at 90 degrees a point 10 to the right of the draw
    // position lands at (x, y - 10). Subtracting the origin offset first makes the draw position
    // the pivot.
    void Place(float px, float py, float* outX, float* outY) const
    {
        const float dx = px - ox, dy = py - oy;
        if (!turned)
        {
            *outX = x + dx;
            *outY = y + dy;
            return;
        }
        *outX = x + dx * c + dy * s;
        *outY = y - dx * s + dy * c;
    }
};

uint32_t NineSliceColourWord(uint32_t colour, float alpha)
{
    // The fraction is dropped, so an alpha of 0.5 becomes 127. The clamp keeps values outside 0..1
    // from spilling over the top byte, and whatever the colour had in that byte is replaced.
    const float a = std::clamp(alpha * 255.0f, 0.0f, 255.0f);
    return (colour & 0xFFFFFFu) | (static_cast<uint32_t>(a) << 24);
}

void NineSliceAppend(CNineSliceData* n, const float positions[12], const float coords[12])
{
    // Both arrays share one capacity, counted in vertices of two floats each. It doubles from at
    // least 1, so the first piece gives room for 8 vertices. BuildMesh resets only the count, so
    // later meshes reuse the memory.
    if (n->vertexCount + 6 > n->vertexCapacity)
    {
        int32_t capacity = std::max(n->vertexCapacity, 1);
        while (capacity < n->vertexCount + 6)
            capacity *= 2;
        const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(capacity);
        n->positions = static_cast<float*>(MEM_REALLOC(n->positions, bytes));
        n->texCoords = static_cast<float*>(MEM_REALLOC(n->texCoords, bytes));
        n->vertexCapacity = capacity;
    }
    std::memcpy(n->positions + 2 * n->vertexCount, positions, sizeof(float) * 12);
    std::memcpy(n->texCoords + 2 * n->vertexCount, coords, sizeof(float) * 12);
    n->vertexCount += 6;
}

// The tiles of one direction of a repeated, mirrored or blank cell: target and source ranges.
struct NineSliceTile
{
    float t0, t1, s0, s1;
};

// Tiles of the source size from the cell's start, the last one cut at the cell's end (with its
// source cut in proportion); mirrored tiles (odd ones) show the source backwards.
int32_t NineSliceTiles(float cell0, float cell1, float src0, float src1, bool mirror, bool once,
                       std::vector<NineSliceTile>* out)
{
    out->clear();
    const float size = src1 - src0;
    // Written as negated comparisons so that NaN is refused too. An empty source would otherwise
    // divide by zero in the count.
    if (!(size > 0) || !(cell1 > cell0)) return 0;
    // A cell 4..24 with source 4..12 needs 20/8, rounded up to 3 tiles: 4..12, 12..20 and 20..24,
    // the last showing source 4..8. With `once` there is a single tile at the cell's start, and
    // the rest of a larger cell stays empty.
    const int32_t count = once ? 1 : static_cast<int32_t>(std::ceil((cell1 - cell0) / size));
    for (int32_t k = 0; k < count; ++k)
    {
        const float t0 = cell0 + static_cast<float>(k) * size, t1 = std::min(t0 + size, cell1);
        // Rounding in the count can ask for one tile that starts at the cell's end; it is dropped
        // here.
        if (!(t1 > t0)) break;
        const float cut = t1 - t0;
        // A mirrored tile starts at the source's far end so that it meets its neighbour on the
        // same pixel edge. If it is cut, it keeps the part next to that far end: 4 pixels of
        // source 4..12 run from 12 to 8.
        if (mirror && (k & 1) != 0)
            out->push_back({t0, t1, src1, src1 - cut});
        else
            out->push_back({t0, t1, src0, src0 + cut});
    }
    return static_cast<int32_t>(out->size());
}

// The mode of grid cell (row, column): corners stretch, the edges and the centre their entries.
int32_t NineSliceCellMode(const CNineSliceData* n, int32_t row, int32_t column)
{
    // Translates grid positions into the order of tileModes, which is not row by row. Stretching
    // leaves corners at their pixel size, because NineSliceLayout gives their source and target
    // ranges the same length.
    static constexpr int32_t kEntry[3][3] = {{-1, NINESLICE_TOP, -1},
                                             {NINESLICE_LEFT, NINESLICE_CENTRE, NINESLICE_RIGHT},
                                             {-1, NINESLICE_BOTTOM, -1}};
    const int32_t entry = kEntry[row][column];
    return entry < 0 ? NINESLICE_STRETCH : n->tileModes[entry];
}

int32_t NineSliceWrapFrame(int32_t frame, int32_t count)
{
    // The remainder takes the sign of the dividend, so frame -1 of 4 gives -1 and is raised to 3.
    // The count must not be 0; NineSliceDrawable ensures that before Draw calls this.
    const int32_t r = frame % count;
    return r < 0 ? r + count : r;
}

bool NineSliceDrawable(const CSprite* sprite)
{
    return sprite != nullptr && sprite->type == SPRITE_TYPE_BITMAP && sprite->frameCount >= 1;
}
} // namespace

// ---- the struct ---------------------------------------------------------------------------------------

CNineSliceData::CNineSliceData() : QFLObject(0, VALUE_UNSET)
{
    Register();
    m_objectKind = OBJECT_KIND_NINESLICE;
    SetupClass(this, &g_NineSlicePrototype, "NineSlice", "NineSlicePrototype", kNineSliceProperties,
               static_cast<int32_t>(std::size(kNineSliceProperties)));
}

// The two vertex arrays belong to this object alone. Unregister pairs with the Register call in
// the constructor.
CNineSliceData::~CNineSliceData()
{
    MEM_FREE(positions);
    MEM_FREE(texCoords);
    positions = texCoords = nullptr;
    Unregister();
}

// The object is gone when this returns, so the caller must not touch it again.
void CNineSliceData::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

// With a batch the object is handed over for deletion instead of being deleted here; without one
// this behaves like FreeMembers.
void CNineSliceData::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

// The mesh and its cache key are left out, so the two structs never share vertex arrays and the
// copy builds its own mesh on its first tiled draw.
CNineSliceData* CNineSliceData::Copy() const
{
    auto* copy = new CNineSliceData();
    copy->left = left;
    copy->top = top;
    copy->right = right;
    copy->bottom = bottom;
    copy->enabled = enabled;
    std::copy(std::begin(tileModes), std::end(tileModes), copy->tileModes);
    copy->geometryChanged = true;
    return copy;
}

void NineSlice_LimitBorders(int32_t first, int32_t last, int32_t frameSize, float* limitedFirst,
                            float* limitedLast)
{
    const int32_t size = std::max(frameSize, 0);
    // The first border has priority: in a 16-pixel frame, borders 12 and 10 become 12 and 4. Since
    // l never exceeds size, the upper limit for the last border cannot drop below 0, as std::clamp
    // requires.
    const int32_t l = std::clamp(first, 0, size);
    *limitedFirst = static_cast<float>(l);
    *limitedLast = static_cast<float>(std::clamp(last, 0, size - l));
}

CNineSliceData* NineSlice_ReadFromChunk(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < sizeof(int32_t) * kNineSliceWordCount) return nullptr;
    int32_t words[kNineSliceWordCount];
    // Copying to a local array avoids reading integers through a byte pointer that may not be
    // aligned. The words are taken in the machine's own byte order.
    std::memcpy(words, data, sizeof(words));
    auto* n = new CNineSliceData();
    n->left = words[0];
    n->top = words[1];
    n->right = words[2];
    n->bottom = words[3];
    n->enabled = words[4] != 0;
    std::copy(words + 5, words + kNineSliceWordCount, n->tileModes);
    n->geometryChanged = true;
    return n;
}

// ---- drawing ------------------------------------------------------------------------------------------

void CNineSliceData::Draw(CNineSliceData* n, uint32_t colour, int32_t frame, const CSprite* sprite,
                          bool ignoreOrigin, float x, float y, float targetWidth, float targetHeight,
                          float angle, float alpha)
{
    if (n == nullptr || !NineSliceDrawable(sprite)) return;
    // Wrapping comes before the cache test, so frames -1 and 3 of a four-frame sprite share one
    // mesh.
    frame = NineSliceWrapFrame(frame, sprite->frameCount);
    // A single entry other than stretch sends the whole grid through the mesh, including cells
    // that do stretch.
    const bool tiled = std::any_of(std::begin(n->tileModes), std::end(n->tileModes),
                                   [](int32_t mode) { return mode != NINESLICE_STRETCH; });
    if (tiled)
    {
        // A setting holds one mesh, so drawing it at two sizes in turn rebuilds it each time.
        // Position, angle, colour, alpha and ignoreOrigin are not in the key, because DrawMesh
        // applies them on each draw.
        const bool cached = !n->geometryChanged && n->cacheWidth == targetWidth &&
                            n->cacheHeight == targetHeight && n->cacheSprite == sprite->index &&
                            n->cacheFrame == frame;
        if (!cached) BuildMesh(n, frame, sprite, targetWidth, targetHeight);
        DrawMesh(n, colour, frame, sprite, ignoreOrigin, x, y, angle, alpha);
        return;
    }
    NineSliceFrameMap map;
    if (!NineSliceMapFrame(sprite, frame, &map)) return;
    NineSliceAxis columns, rows;
    NineSliceLayout(std::fabs(targetWidth), n->left, n->right, sprite->width, &columns);
    NineSliceLayout(std::fabs(targetHeight), n->top, n->bottom, sprite->height, &rows);
    const float signX = targetWidth < 0 ? -1.0f : 1.0f, signY = targetHeight < 0 ? -1.0f : 1.0f;
    // The offset keeps the sign of the target size. With origin 8 in a 16-pixel sprite and a
    // target width of -40 it is -20, so positions 0..-40 end up from 20 to -20 around the draw
    // position.
    const float ox = ignoreOrigin ? 0 : static_cast<float>(sprite->xOrigin) * targetWidth / sprite->width;
    const float oy = ignoreOrigin ? 0 : static_cast<float>(sprite->yOrigin) * targetHeight / sprite->height;
    const NineSlicePlacement place(x, y, ox, oy, angle);
    const uint32_t word = NineSliceColourWord(colour, alpha);
    const float z = GR_GetDepth();
    // Nine cells of six vertices make 54, at 24 bytes each. The full block is taken at once, so
    // each cell must write its six vertices even when nothing of it is visible. The frame is
    // looked up earlier so that a failure leaves no unwritten block behind.
    auto* out = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kNineSliceTriangleList, map.texture, 24, 54));
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            NineSlicePiece piece{columns.target[column][0], columns.target[column][1],
                                 rows.target[row][0],       rows.target[row][1],
                                 columns.source[column][0], columns.source[column][1],
                                 rows.source[row][0],       rows.source[row][1]};
            float positions[12], coords[12];
            // A cell with no source or nothing stored keeps its six vertices on one point.
            if (!NineSliceClipPiece(&piece, map))
                piece = {piece.x0, piece.x0, piece.y0, piece.y0, piece.s0, piece.s0, piece.r0, piece.r0};
            NineSliceCorners(piece, map, signX, signY, positions, coords);
            for (int32_t k = 0; k < 6; ++k, ++out)
            {
                float px, py;
                place.Place(positions[2 * k], positions[2 * k + 1], &px, &py);
                *out = {px, py, z, word, coords[2 * k], coords[2 * k + 1]};
            }
        }
}

void CNineSliceData::BuildMesh(CNineSliceData* n, int32_t frame, const CSprite* sprite, float targetWidth,
                               float targetHeight)
{
    // The count is reset before the frame is looked up, so the early return below leaves an empty
    // mesh, which DrawMesh skips.
    n->vertexCount = 0;
    n->cacheWidth = targetWidth;
    n->cacheHeight = targetHeight;
    n->cacheSprite = sprite->index;
    n->cacheFrame = frame;
    n->geometryChanged = false;
    // Stored whether or not the current draw ignores the origin, since that flag does not cause a
    // rebuild and a later draw may need the offset.
    n->originOffset[0] =
        sprite->width > 0 ? static_cast<float>(sprite->xOrigin) * targetWidth / sprite->width : 0;
    n->originOffset[1] =
        sprite->height > 0 ? static_cast<float>(sprite->yOrigin) * targetHeight / sprite->height : 0;
    NineSliceFrameMap map;
    if (!NineSliceMapFrame(sprite, frame, &map)) return;
    NineSliceAxis columns, rows;
    NineSliceLayout(std::fabs(targetWidth), n->left, n->right, sprite->width, &columns);
    NineSliceLayout(std::fabs(targetHeight), n->top, n->bottom, sprite->height, &rows);
    const float signX = targetWidth < 0 ? -1.0f : 1.0f, signY = targetHeight < 0 ? -1.0f : 1.0f;
    std::vector<NineSliceTile> across, down;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            const int32_t mode = NineSliceCellMode(n, row, column);
            if (mode == NINESLICE_HIDE) continue;
            const float* tx = columns.target[column];
            const float* ty = rows.target[row];
            const float* sx = columns.source[column];
            const float* sy = rows.source[row];
            if (mode == NINESLICE_STRETCH)
            {
                // A stretched cell is treated as one tile over the whole cell, so the loops below
                // serve all modes that draw.
                across.assign(1, {tx[0], tx[1], sx[0], sx[1]});
                down.assign(1, {ty[0], ty[1], sy[0], sy[1]});
            }
            else
            {
                const bool mirror = mode == NINESLICE_MIRROR;
                const bool once = mode != NINESLICE_REPEAT && mode != NINESLICE_MIRROR; // blank and unknown
                NineSliceTiles(tx[0], tx[1], sx[0], sx[1], mirror, once, &across);
                NineSliceTiles(ty[0], ty[1], sy[0], sy[1], mirror, once, &down);
            }
            // Each tile across is paired with each tile down: a 32 x 32 centre with an 8 x 8
            // source gives 16 pieces, or 96 vertices. If either list is empty, the cell adds
            // nothing.
            for (const NineSliceTile& a : across)
                for (const NineSliceTile& d : down)
                {
                    NineSlicePiece piece{a.t0, a.t1, d.t0, d.t1, a.s0, a.s1, d.s0, d.s1};
                    // The mesh has no fixed size, so an unstored piece can simply be left out.
                    // Clipping shortens a tile without moving its neighbours, so empty frame
                    // margins stay as gaps between tiles.
                    if (!NineSliceClipPiece(&piece, map)) continue;
                    float positions[12], coords[12];
                    NineSliceCorners(piece, map, signX, signY, positions, coords);
                    NineSliceAppend(n, positions, coords);
                }
        }
}

void CNineSliceData::DrawMesh(CNineSliceData* n, uint32_t colour, int32_t frame, const CSprite* sprite,
                              bool ignoreOrigin, float x, float y, float angle, float alpha)
{
    NineSliceFrameMap map;
    // The map is needed here only for its texture; the coordinates were worked out when the mesh
    // was built.
    if (!NineSliceMapFrame(sprite, frame, &map) || n->vertexCount == 0) return;
    const uint32_t word = NineSliceColourWord(colour, alpha);
    const float z = GR_GetDepth();
    const NineSlicePlacement place(x, y, ignoreOrigin ? 0 : n->originOffset[0],
                                   ignoreOrigin ? 0 : n->originOffset[1], angle);
    // Rounded down to a multiple of 3 so that no triangle is split between two allocations: a
    // limit of 1000 vertices becomes 999. The limits must leave room for at least one triangle, or
    // the loop would not advance.
    const int32_t perAllocation = std::min(GR_Batch_GetMaxVerts(), GR_Batch_GetMaxBytes() / 24) / 3 * 3;
    for (int32_t start = 0; start < n->vertexCount; start += perAllocation)
    {
        const int32_t count = std::min(perAllocation, n->vertexCount - start);
        auto* out =
            static_cast<GRVertex24*>(GR_Batch_AllocVerts(kNineSliceTriangleList, map.texture, 24, count));
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t i = start + k;
            float px, py;
            place.Place(n->positions[2 * i], n->positions[2 * i + 1], &px, &py);
            out[k] = {px, py, z, word, n->texCoords[2 * i], n->texCoords[2 * i + 1]};
        }
    }
}

// ---- the sprite's setting and its holder ----------------------------------------------------------------

NineSliceHolder::NineSliceHolder(CSprite* sprite) : QFLObject(0, VALUE_UNSET), m_pSprite(sprite)
{
    Register();
    m_objectKind = OBJECT_KIND_HOLDER;
    GC_AddRoot(this);
}

bool NineSliceHolder::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    // Reads the setting from the sprite at mark time and keeps no pointer of its own, so a
    // replaced setting needs no change here. After Detach the sprite is null and nothing further
    // is marked.
    if (m_pSprite != nullptr && m_pSprite->m_pNineSlice != nullptr) GC_MarkDirty(m_pSprite->m_pNineSlice, 0);
    return true;
}

void NineSliceHolder::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void NineSliceHolder::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

void NineSliceHolder::Detach()
{
    // The holder can outlive the sprite until it is freed, so the pointer is cleared to keep a
    // later Mark from reading the sprite.
    m_pSprite = nullptr;
    GC_RemoveRoot(this);
}

void CSprite::SetNineSlice(CNineSliceData* nineSlice)
{
    if (!g_GCEnabled)
    {
        // Without the collector the sprite owns its setting and deletes the old one. The
        // comparison keeps it from deleting the very object being set.
        if (m_pNineSlice != nullptr && m_pNineSlice != nineSlice) delete m_pNineSlice;
        m_pNineSlice = nineSlice;
        return;
    }
    m_pNineSlice = nineSlice;
    if (nineSlice != nullptr)
    {
        // One holder is made on first use and kept for later settings, as it follows m_pNineSlice
        // by itself. The old setting is not deleted in this mode; that is left to the collector.
        if (collectorHolder == nullptr) collectorHolder = new NineSliceHolder(this);
        // Called after m_pNineSlice is stored. The holder stands in for the sprite as the object
        // that refers to the new setting.
        GC_WriteBarrier(collectorHolder, nineSlice);
        return;
    }
    // Clearing the setting also gives up the holder, and a later non-null setting makes a new one.
    if (collectorHolder != nullptr)
    {
        collectorHolder->Detach();
        collectorHolder = nullptr;
    }
}

bool CSprite::NineSliceEnabled() const
{
    return m_pNineSlice != nullptr && m_pNineSlice->enabled;
}
