// The per-pixel collision tests of a sprite placed like an instance: masks against masks, and
// points, rectangles, ellipses and segments against a mask, in the whole-pixel and the pixel-centre
// forms; the boxes and masks they read: the bounding box in its three modes, the scaled box of an
// instance, stored masks from the game data and run-time masks built from the CPU bitmaps or from
// the texture pages read back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Instance/Instance.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
constexpr float kMaskPi = 3.1415927f;
// In degrees. The point tests, the whole-pixel rectangle test and the ellipse test treat smaller
// angles as no rotation; the sprite against sprite, pixel-centre rectangle and tile tests compare
// with g_MathEpsilon instead.
constexpr float kMaskAngleEpsilon = 0.0001f;

// Exact for coordinates above -32768.
float MaskFloor(float v)
{
    // Adding 32768 makes the value positive, where truncating is the same as flooring: -2.3
    // becomes 32765.7, truncates to 32765 and gives -3, while truncating -2.3 itself would give
    // -2.
    return std::trunc(v + 32768.0f) - 32768.0f;
}
float MaskCeil(float v)
{
    // The mirror of MaskFloor: for 2.3 it truncates 32765.7 to 32765 and gives 3. Here the
    // coordinate has to be below 32768.
    return 32768.0f - std::trunc(32768.0f - v);
}

// Every conversion of a coordinate to a whole number goes through here: truncated toward zero and
// limited to +-2^30, a NaN to the lower limit (outside every box), so that no coordinate, however
// large, converts out of range.
constexpr int32_t kMaskIntLimit = 1 << 30;
int32_t MaskInt(float v)
{
    // Written as a negated comparison because a NaN fails every comparison and so takes this
    // branch.
    if (!(v > -static_cast<float>(kMaskIntLimit))) return -kMaskIntLimit;
    if (v >= static_cast<float>(kMaskIntLimit)) return kMaskIntLimit;
    return static_cast<int32_t>(v);
}

// No walk takes more samples than this along one axis.
constexpr int32_t kMaskMaxSamples = 65536;

// Pixel centres from floor(low) + 0.5 while below ceil(high): counted, so that the walk ends even
// where adding 1 to a float no longer changes it.
struct MaskCentres
{
    double first = 0;
    int32_t count = 0;
    MaskCentres(float low, float high)
    {
        // For low 10.2 and high 12.5 this gives 10 and 13, so the centres are 10.5, 11.5 and 12.5.
        // The ends are rounded outward, which means a centre can lie just outside the range that
        // was asked for.
        const float l = MaskFloor(low), h = MaskCeil(high);
        // Negated so that a NaN end, like an inverted range, leaves the count at 0.
        if (!(h > l)) return;
        first = static_cast<double>(l) + 0.5;
        // Limited while still a double, so even an infinite range converts to a valid count.
        count = static_cast<int32_t>(std::fmin(static_cast<double>(h) - static_cast<double>(l), kMaskMaxSamples));
    }
    // Each centre is worked out from the first one in double, so rounding errors do not add up
    // along the walk.
    float At(int32_t k) const { return static_cast<float>(first + k); }
};

// Whole numbers from trunc(low) to trunc(high), both included; empty for a NaN end.
struct MaskWhole
{
    // The initial pair 0 and -1 is an empty range, and it stays when an end is NaN.
    int32_t first = 0, last = -1;
    MaskWhole(float low, float high)
    {
        if (std::isnan(low) || std::isnan(high)) return;
        first = MaskInt(low);
        const int32_t end = MaskInt(high);
        // From -0.5 to 2.9 the walk visits 0, 1 and 2. An inverted range gets last = first - 1, so
        // a loop over it runs no step and last - first + 1 is 0, which some callers use as an
        // array size.
        last = end >= first ? static_cast<int32_t>(std::min<int64_t>(end, int64_t{first} + kMaskMaxSamples - 1))
                            : first - 1;
    }
};

// A zero scale cannot be inverted. The tests return false on it before they build a MaskPlacement,
// whose mapping divides by both scales.
bool MaskScaleZero(float sx, float sy)
{
    return sx == 0 || sy == 0;
}

// A rectangle with a NaN edge covers nothing.
bool MaskRectIsNumber(float left, float top, float right, float bottom)
{
    return !std::isnan(left) && !std::isnan(top) && !std::isnan(right) && !std::isnan(bottom);
}

// Declared ahead because the constructor of MaskView needs it.
void MaskBoxOf(const CSprite* sprite, float box[4]);

// A frame's mask with its geometry worked out once: the box it was made for and its row size.
// Bit answers as CSprite::MaskBit does.
struct MaskView
{
    // Borrowed, not owned: the mask must outlive the view. Null means that there is no mask and
    // the box alone is the shape, so every query then answers as a hit and leaves the box test to
    // the caller.
    const uint8_t* bits;
    int32_t left = 0, top = 0, right = -1, bottom = -1, rowBytes = 0;
    MaskView(const CSprite* sprite, const uint8_t* mask) : bits(mask)
    {
        if (mask == nullptr) return;
        float box[4];
        // The geometry comes from the box the mask was made for, not from the current bounding
        // box. The box may have changed since, and reading old bits with a new row size would
        // shear the mask.
        MaskBoxOf(sprite, box);
        left = MaskInt(box[0]), top = MaskInt(box[1]), right = MaskInt(box[2]), bottom = MaskInt(box[3]);
        rowBytes = CSprite::MaskRowBytesOf(box);
    }
    // For walks that fix a frame row and column apart: a row's byte offset (-1 outside the mask,
    // 0 without one) and a column's byte with its bit (bit -1 outside, 0 without a mask).
    int32_t RowOffset(int32_t y) const
    {
        if (bits == nullptr) return 0;
        return y < top || y > bottom ? -1 : (y - top) * rowBytes;
    }
    struct Column
    {
        int32_t byte, bit;
    };
    Column ColumnOf(int32_t x) const
    {
        if (bits == nullptr) return {0, 0};
        if (x < left || x > right) return {0, -1};
        // The leftmost pixel is the highest bit of its byte. For x - left = 10 this is byte 1 and
        // bit 0x80 >> 2 = 0x20.
        return {(x - left) / 8, 0x80 >> ((x - left) % 8)};
    }
    bool Hit(int32_t rowOffset, Column c) const
    {
        // The column must not be one with bit -1: as a number that has all bits set and would
        // match any byte that is not 0. Callers skip such columns first. A bit of 0 means no mask,
        // so only the row decides.
        return rowOffset >= 0 && (c.bit == 0 || (bits[rowOffset + c.byte] & c.bit) != 0);
    }
    bool Bit(int32_t x, int32_t y) const
    {
        if (bits == nullptr) return true;
        if (x < left || y < top || x > right || y > bottom) return false;
        const int32_t cx = x - left;
        // The same bit as in ColumnOf: for cx = 10 byte 1 is shifted right by 7 - 2 = 5, which
        // brings 0x20 down to 1. The offset is formed in size_t, so large masks do not overflow
        // it.
        return (bits[static_cast<size_t>(y - top) * static_cast<size_t>(rowBytes) + static_cast<size_t>(cx / 8)] >>
                    (7 - cx % 8) &
                1) != 0;
    }
};

// The frame's whole-pixel bounding box.
struct MaskIntBox
{
    int32_t left, top, right, bottom;
    // The edges are truncated and both belong to the box: left 2 and right 5 cover the four
    // columns 2 to 5.
    explicit MaskIntBox(const CSprite* s)
        : left(MaskInt(s->bboxLeft)), top(MaskInt(s->bboxTop)), right(MaskInt(s->bboxRight)), bottom(MaskInt(s->bboxBottom))
    {
    }
    bool Column(int32_t fx) const { return fx >= left && fx <= right; }
    bool Row(int32_t fy) const { return fy >= top && fy <= bottom; }
};

// The pixel-centre form of one sprite: a frame point inside [bboxLeft, bboxRight + 1) x
// [bboxTop, bboxBottom + 1) and, with a mask, on a set bit.
struct MaskSampler
{
    MaskView view;
    float uLow, uHigh, vLow, vHigh;
    // The box edges name the last pixel, so the open upper limit is one further: a box from 0 to
    // 15 accepts u from 0 up to but not including 16.
    MaskSampler(const CSprite* s, const uint8_t* mask)
        : view(s, mask), uLow(s->bboxLeft), uHigh(s->bboxRight + 1), vLow(s->bboxTop), vHigh(s->bboxBottom + 1)
    {
    }
    bool InU(float u) const { return u >= uLow && u < uHigh; }
    bool InV(float v) const { return v >= vLow && v < vHigh; }
    // Inside the box the point is a frame coordinate, in range for a plain conversion.
    bool Inside(float u, float v) const
    {
        return InU(u) && InV(v) && view.Bit(static_cast<int32_t>(u), static_cast<int32_t>(v));
    }
};

int32_t MaskWrap(int32_t value, int32_t count)
{
    // The remainder takes the sign of the value in C++, so a negative one is lifted: -1 with count
    // 4 gives 3, and 5 gives 1. The count must be greater than 0.
    const int32_t r = value % count;
    return r < 0 ? r + count : r;
}

// A room point to frame coordinates for a sprite placed at (x, y) with scales and an angle.
struct MaskPlacement
{
    // With c = 1 and s = 0, the values without rotation, Map gives the same point as U and V. An
    // unrotated sprite can therefore go through the rotated formulas unchanged.
    float x, y, sx, sy, c = 1, s = 0, ox, oy;
    bool rotated;
    MaskPlacement(const CSprite* sprite, float x_, float y_, float sx_, float sy_, float angle, bool rotate)
        : x(x_), y(y_), sx(sx_), sy(sy_), ox(static_cast<float>(sprite->xOrigin)),
          oy(static_cast<float>(sprite->yOrigin)), rotated(rotate)
    {
        if (!rotate) return;
        // The negated angle undoes the instance's turn. At 90 degrees c is 0 and s is -1, so with
        // scales of 1 the offset (0, -10), ten pixels above the position, maps to ten pixels right
        // of the origin in the frame.
        const float a = -angle * kMaskPi / 180.0f;
        c = std::cos(a);
        s = std::sin(a);
    }
    // Without rotation u follows from the room x alone and v from the room y.
    float U(float px) const { return (px - x) / sx + ox; }
    float V(float py) const { return (py - y) / sy + oy; }
    // The frame point of an offset (dx, dy) from the position.
    void Map(float dx, float dy, float* u, float* v) const { MapParts(c * dx, s * dx, c * dy, s * dy, u, v); }
    // The same from the four products, for walks that form each once per row or column. Dividing
    // by a scale of +-1 is multiplying by it, exactly.
    void MapParts(float cdx, float sdx, float cdy, float sdy, float* u, float* v) const
    {
        if (unit)
        {
            *u = (cdx + sdy) * sx + ox;
            *v = (-sdx + cdy) * sy + oy;
            return;
        }
        *u = (cdx + sdy) / sx + ox;
        *v = (-sdx + cdy) / sy + oy;
    }
    // Its initialiser reads sx and sy, so this member has to stay declared after them.
    bool unit = std::fabs(sx) == 1 && std::fabs(sy) == 1;
};

// The pixel-centre form: inside the frame's box and, with a mask, on a set bit.
bool MaskSampleInside(const CSprite* sprite, const uint8_t* mask, float u, float v)
{
    // Negated so that a NaN coordinate counts as outside.
    if (!(u >= sprite->bboxLeft && u < sprite->bboxRight + 1 && v >= sprite->bboxTop && v < sprite->bboxBottom + 1))
        return false;
    return mask == nullptr || sprite->MaskBit(MaskInt(u), MaskInt(v), mask);
}

bool MaskPixelInBox(const CSprite* sprite, int32_t fx, int32_t fy)
{
    return fx >= MaskInt(sprite->bboxLeft) && fx <= MaskInt(sprite->bboxRight) && fy >= MaskInt(sprite->bboxTop) &&
           fy <= MaskInt(sprite->bboxBottom);
}

// The whole-pixel form of one sprite at pixel (i, j). Without rotation the frame column follows
// from i alone and the row from j (Column, Row, then Accept); with it, Accepts maps the pixel.
struct MaskCompatSide
{
    const CSprite* sprite;
    MaskView view;
    MaskIntBox box;
    MaskPlacement place;
    bool rotated;
    bool identity;
    // The position rounded to whole pixels, read only on the identity path.
    int32_t rx, ry;

    MaskCompatSide(const CSprite* s, const uint8_t* mask, const MaskPlacement& p, bool identity_, int32_t rx_, int32_t ry_)
        : sprite(s), view(s, mask), box(s), place(p), rotated(p.rotated), identity(identity_), rx(rx_), ry(ry_)
    {
    }
    int32_t Column(int32_t i) const
    {
        // With whole-pixel positions no division is needed: at rx = 100 and an x origin of 16,
        // room column 90 is frame column 6. The sum is formed in 64 bits because its terms may
        // each be near 2^30, and it is then limited like the results of MaskInt.
        if (identity)
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{i} - rx + sprite->xOrigin, -kMaskIntLimit, kMaskIntLimit));
        // For position 100, scale 2 and origin 16, room column 109 gives 4.5 + 16 = 20.5 and so
        // frame column 20.
        return MaskInt((static_cast<float>(i) - place.x) / place.sx + place.ox);
    }
    int32_t Row(int32_t j) const
    {
        if (identity)
            return static_cast<int32_t>(std::clamp<int64_t>(int64_t{j} - ry + sprite->yOrigin, -kMaskIntLimit, kMaskIntLimit));
        return MaskInt((static_cast<float>(j) - place.y) / place.sy + place.oy);
    }
    // The rotated form from the products of the pixel's offsets (see MaskPlacement::MapParts).
    bool AcceptsParts(float cdx, float sdx, float cdy, float sdy) const
    {
        float u, v;
        place.MapParts(cdx, sdx, cdy, sdy, &u, &v);
        // A rotated sample must first fall on the frame image itself. Without a mask that is all
        // it has to do: the bounding box is asked only together with the mask bits.
        if (!(u >= 0 && u < static_cast<float>(sprite->width) && v >= 0 && v < static_cast<float>(sprite->height)))
            return false;
        if (view.bits == nullptr) return true;
        const auto fx = static_cast<int32_t>(u), fy = static_cast<int32_t>(v);
        return box.Column(fx) && box.Row(fy) && view.Bit(fx, fy);
    }
};

bool MaskScaleIsOne(float s, float e)
{
    // The limits are formed in double and then narrowed, so they are compared with the scale at
    // its own precision.
    return s >= static_cast<float>(1.0 - e) && s <= static_cast<float>(1.0 + e);
}

// The frame pixel of a whole-pixel sample (i, j) relative to the position: the plain offset
// without scale and rotation, else the floored frame point of the pixel's centre.
void MaskCompatPixel(const MaskPlacement& place, bool plain, float i, float j, int32_t* fx, int32_t* fy)
{
    if (plain)
    {
        *fx = MaskInt(std::trunc(i - place.x + 0.5f + place.ox));
        *fy = MaskInt(std::trunc(j - place.y + 0.5f + place.oy));
        return;
    }
    // The half pixel added to each offset aims at the pixel's centre. Flooring sends a frame
    // coordinate between -1 and 0 to pixel -1, outside the frame, where truncating would put it on
    // pixel 0.
    float u, v;
    place.Map(i - place.x + 0.5f, j - place.y + 0.5f, &u, &v);
    *fx = MaskInt(MaskFloor(u));
    *fy = MaskInt(MaskFloor(v));
}

// ((d / r)^2 of one axis of an ellipse; a half-axis of 0 admits its centre line alone.
float MaskEllipseTerm(float d, float r)
{
    // The infinite term makes the sum fail every comparison with 1, so points off the centre line
    // are rejected without a division by zero. A negative or NaN half-axis takes the same way.
    if (r > 0) return (d / r) * (d / r);
    return d == 0 ? 0.0f : HUGE_VALF;
}

// How a tile test carries a room point inside a cell onto the tileset sprite's image.
struct MaskTileMapping
{
    // Corner 0 is the cell's top left and corner 2 its bottom right in the room; corners 1 and 3
    // are top right and bottom left. The points of the quad on the image are paired with them by
    // index.
    float left, top, right, bottom;
    float p0x, p0y, ux, uy, vx, vy; // image = P0 + (q.x - left) * u + (q.y - top) * v
    float minX, minY, maxX, maxY;   // the tile on the image: the box of P0, P1 and P2
    bool usable;

    MaskTileMapping(const SpriteTileCell& cell, const SpriteTileQuad& quad)
        : left(cell.corner[0].x), top(cell.corner[0].y), right(cell.corner[2].x), bottom(cell.corner[2].y),
          p0x(quad.p[0].x), p0y(quad.p[0].y)
    {
        const float w = cell.corner[1].x - cell.corner[0].x, h = cell.corner[3].y - cell.corner[0].y;
        // An empty, inverted or infinite cell is marked unusable. The steps are then 0 instead of
        // a division by zero, and the tile tests return false before they map anything.
        usable = w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
        // Image pixels per room pixel along each cell axis: a tile 16 image pixels wide on a cell
        // 32 wide has ux = 0.5. A mirrored tile gets a negative step, and a turned one gets its
        // steps in the other component, so neither needs a case of its own.
        ux = usable ? (quad.p[1].x - quad.p[0].x) / w : 0;
        uy = usable ? (quad.p[1].y - quad.p[0].y) / w : 0;
        vx = usable ? (quad.p[3].x - quad.p[0].x) / h : 0;
        vy = usable ? (quad.p[3].y - quad.p[0].y) / h : 0;
        // P0 and P2 are opposite corners, so with P1 they span the tile's box on the image,
        // whichever way round the tile lies.
        minX = std::fmin(quad.p[0].x, std::fmin(quad.p[1].x, quad.p[2].x));
        maxX = std::fmax(quad.p[0].x, std::fmax(quad.p[1].x, quad.p[2].x));
        minY = std::fmin(quad.p[0].y, std::fmin(quad.p[1].y, quad.p[2].y));
        maxY = std::fmax(quad.p[0].y, std::fmax(quad.p[1].y, quad.p[2].y));
    }
    void Image(float qx, float qy, float* ix, float* iy) const
    {
        // With left = 64, p0x = 32, ux = 0.5 and vx = 0, the room point at 74.5 lies 10.5 into the
        // cell and lands on image column 37.25.
        const float dx = qx - left, dy = qy - top;
        *ix = p0x + dx * ux + dy * vx;
        *iy = p0y + dx * uy + dy * vy;
    }
    // Open at the maximum, so the first pixel of the next tile on the image is not counted as part
    // of this one.
    bool OnTile(float ix, float iy) const { return ix >= minX && ix < maxX && iy >= minY && iy < maxY; }
    // The pixel-centre test of a room point: on the tile and, with a tile mask, on a set bit of the
    // tileset sprite's box.
    bool Hits(const MaskView& tileMask, float qx, float qy) const
    {
        float ix, iy;
        Image(qx, qy, &ix, &iy);
        return OnTile(ix, iy) && tileMask.Bit(MaskInt(ix), MaskInt(iy));
    }
    // The point test of a segment: both ends of the tile included, a whole part equal to the
    // tile's maximum read as the pixel before it.
    bool HitsPoint(const MaskView& tileMask, float qx, float qy) const
    {
        float ix, iy;
        Image(qx, qy, &ix, &iy);
        if (!(ix >= minX && ix <= maxX && iy >= minY && iy <= maxY)) return false;
        if (tileMask.bits == nullptr) return true;
        int32_t px = MaskInt(ix), py = MaskInt(iy);
        // A point exactly on the far edge would otherwise read the neighbouring tile: on a tile
        // from 32 to 48, an ix of 48 becomes pixel 47.
        if (px == MaskInt(maxX)) --px;
        if (py == MaskInt(maxY)) --py;
        return tileMask.Bit(px, py);
    }
};
// Masks of boxes beyond these sizes are not made: the box alone then stands for the shape.
constexpr float kMaskMaxSide = 65536;
// The side limit alone is not enough: 65536 rows of 8192 bytes would be 2^29 bytes, eight times
// this limit.
constexpr int64_t kMaskMaxBytes = int64_t{1} << 26;

// Pixels from low to high inclusive (whole part), 0 for an inverted or unusable range.
int32_t MaskExtent(float low, float high)
{
    // Both ends count: from 2 to 5 there are 4 pixels. The limit is applied before the conversion,
    // and a NaN fails the test below and gives 0.
    const float n = std::trunc(high - low + 1);
    return n > 0 ? static_cast<int32_t>(std::min(n, kMaskMaxSide)) : 0;
}

// The box a frame's mask was made for: the run-time masks', the stored masks' when the reader
// gave it, else the current box.
void MaskBoxOf(const CSprite* sprite, float box[4])
{
    // The order, run-time masks before stored ones, must match CSprite::GetMaskData. If the two
    // chose differently, the bits of one mask would be read with the geometry of the other.
    if (!sprite->runtimeMasks.empty())
    {
        std::copy(sprite->runtimeMaskBox, sprite->runtimeMaskBox + 4, box);
        return;
    }
    if (sprite->maskData != nullptr && sprite->storedMaskWidth > 0)
    {
        box[0] = static_cast<float>(sprite->storedMaskLeft);
        box[1] = static_cast<float>(sprite->storedMaskTop);
        // The right and bottom edges are inclusive, hence the -1: a stored mask 32 wide at left 0
        // ends at column 31.
        box[2] = static_cast<float>(sprite->storedMaskLeft + sprite->storedMaskWidth - 1);
        box[3] = static_cast<float>(sprite->storedMaskTop + sprite->storedMaskHeight - 1);
        return;
    }
    box[0] = sprite->bboxLeft;
    box[1] = sprite->bboxTop;
    box[2] = sprite->bboxRight;
    box[3] = sprite->bboxBottom;
}
} // namespace

int32_t CSprite::MaskRowBytesOf(const float* box)
{
    // Rounded up to whole bytes, so each row starts on a byte: 10 columns take 2 bytes, and the
    // last 6 bits of the second are unused.
    return (MaskExtent(box[0], box[2]) + 7) / 8;
}

int32_t CSprite::MaskRowsOf(const float* box)
{
    return MaskExtent(box[1], box[3]);
}

int32_t CSprite::MaskSizeOf(const float* box)
{
    // A box of 10 by 4 pixels needs 4 rows of 2 bytes, 8 in all. The product is formed in 64 bits,
    // and a size past the limit is given as 0, which the mask builders take as no mask.
    const int64_t size = static_cast<int64_t>(MaskRowsOf(box)) * MaskRowBytesOf(box);
    return size <= kMaskMaxBytes ? static_cast<int32_t>(size) : 0;
}

// This and the next two measure the current bounding box. Existing masks are read with the box
// from MaskBoxOf, which can be a different one.
int32_t CSprite::MaskRowBytes() const
{
    const float box[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    return MaskRowBytesOf(box);
}

int32_t CSprite::MaskRows() const
{
    const float box[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    return MaskRowsOf(box);
}

int32_t CSprite::MaskSize() const
{
    const float box[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    return MaskSizeOf(box);
}

// Null means that the frame has no mask, and the collision tests then let the box stand for the
// shape. Frame numbers wrap in both directions, so with 4 masks frame 5 reads mask 1 and frame -1
// reads mask 3; without maskPerFrame the first mask serves each frame. The pointer is into memory
// the sprite holds or refers to, and rebuilding or freeing the run-time masks ends its use.
const uint8_t* CSprite::GetMaskData(int32_t frame) const
{
    if (!runtimeMasks.empty())
    {
        const int32_t count = static_cast<int32_t>(runtimeMasks.size());
        const std::vector<uint8_t>& mask =
            runtimeMasks[static_cast<size_t>(maskPerFrame ? MaskWrap(frame, count) : 0)];
        return mask.empty() ? nullptr : mask.data();
    }
    if (maskData == nullptr || maskCount <= 0) return nullptr;
    const int32_t n = maskPerFrame ? MaskWrap(frame, maskCount) : 0;
    float box[4];
    MaskBoxOf(this, box);
    // Stored masks lie back to back: at 8 bytes each, mask 3 starts at byte 24. The size must come
    // from the box they were made for, or a changed bounding box would shift every mask after the
    // first.
    return maskData + static_cast<size_t>(n) * static_cast<size_t>(MaskSizeOf(box));
}

bool CSprite::MaskBit(int32_t x, int32_t y, const uint8_t* mask) const
{
    // Works out the geometry again on each call, which suits single points; walks over many pixels
    // build one MaskView and keep it.
    return MaskView(this, mask).Bit(x, y);
}

// The pixel-centre test of two sprites. It walks the centres in the overlap of the two room boxes,
// maps each one back into both frames, and ends at the first that is solid in both. The boxes are
// given as left, top, right, bottom and only limit the walk, so a box smaller than its sprite
// hides collisions.
bool CSprite::PreciseCollision(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                               const float* boxB, float xA, float yA, float sxA, float syA, float angleA, float xB,
                               float yB, float sxB, float syB, float angleB) const
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_PreciseCollision);
    if (MaskScaleZero(sxA, syA) || MaskScaleZero(sxB, syB) || b == nullptr) return false;
    // Boxes from 10 to 20 and from 15 to 30 overlap from 15 to 20, which gives the five columns
    // 15.5 to 19.5. Boxes that do not meet give a count of 0, and no sample is taken.
    const MaskCentres cols(std::fmax(boxA[0], boxB[0]), std::fmin(boxA[2], boxB[2]));
    const MaskCentres rows(std::fmax(boxA[1], boxB[1]), std::fmin(boxA[3], boxB[3]));
    const MaskPlacement pa(this, xA, yA, sxA, syA, angleA, std::fabs(static_cast<double>(angleA)) > g_MathEpsilon);
    const MaskPlacement pb(b, xB, yB, sxB, syB, angleB, std::fabs(static_cast<double>(angleB)) > g_MathEpsilon);
    const MaskSampler sa(this, GetMaskData(frameA)), sb(b, b->GetMaskData(frameB));
    if (!pa.rotated && !pb.rotated)
    {
        // Without rotation a sample's frame row follows from its room row alone: each row is mapped
        // once, each column once.
        std::vector<int32_t> rowA(static_cast<size_t>(rows.count)), rowB(static_cast<size_t>(rows.count));
        for (int32_t m = 0; m < rows.count; ++m)
        {
            const float py = rows.At(m);
            const float vA = pa.V(py), vB = pb.V(py);
            // -1 marks a row outside the box or the mask, and Hit refuses it, so the inner loop
            // below needs no box test of its own.
            rowA[static_cast<size_t>(m)] = sa.InV(vA) ? sa.view.RowOffset(MaskInt(vA)) : -1;
            rowB[static_cast<size_t>(m)] = sb.InV(vB) ? sb.view.RowOffset(MaskInt(vB)) : -1;
        }
        for (int32_t k = 0; k < cols.count; ++k)
        {
            const float px = cols.At(k);
            const float uA = pa.U(px), uB = pb.U(px);
            if (!sa.InU(uA) || !sb.InU(uB)) continue;
            const MaskView::Column cA = sa.view.ColumnOf(MaskInt(uA)), cB = sb.view.ColumnOf(MaskInt(uB));
            // Has to come before Hit, which cannot take a column with bit -1.
            if (cA.bit < 0 || cB.bit < 0) continue;
            for (int32_t m = 0; m < rows.count; ++m)
                if (sa.view.Hit(rowA[static_cast<size_t>(m)], cA) && sb.view.Hit(rowB[static_cast<size_t>(m)], cB))
                    return true;
        }
        return false;
    }
    // Each row's products are formed once.
    std::vector<float> rowParts(static_cast<size_t>(rows.count) * 4);
    for (int32_t m = 0; m < rows.count; ++m)
    {
        const float py = rows.At(m);
        float* r = &rowParts[static_cast<size_t>(m) * 4];
        // Four floats per row: the products of c and s with the row's offset for this sprite, then
        // the same two for b, in the order MapParts takes them.
        r[0] = pa.c * (py - yA), r[1] = pa.s * (py - yA), r[2] = pb.c * (py - yB), r[3] = pb.s * (py - yB);
    }
    for (int32_t k = 0; k < cols.count; ++k)
    {
        // If only one sprite is rotated, the other still goes through MapParts with c = 1 and s =
        // 0. The second sprite is mapped only for samples that are solid in the first.
        const float px = cols.At(k);
        const float cdxA = pa.c * (px - xA), sdxA = pa.s * (px - xA), cdxB = pb.c * (px - xB), sdxB = pb.s * (px - xB);
        for (int32_t m = 0; m < rows.count; ++m)
        {
            const float* r = &rowParts[static_cast<size_t>(m) * 4];
            float u, v;
            pa.MapParts(cdxA, sdxA, r[0], r[1], &u, &v);
            if (!sa.Inside(u, v)) continue;
            pb.MapParts(cdxB, sdxB, r[2], r[3], &u, &v);
            if (sb.Inside(u, v)) return true;
        }
    }
    return false;
}

// The whole-pixel form: it samples whole room coordinates and includes both ends of the overlap,
// so boxes that share a single pixel column are still tested there.
bool CSprite::PreciseCollisionCompat(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                                     const float* boxB, float xA, float yA, float sxA, float syA, float angleA,
                                     float xB, float yB, float sxB, float syB, float angleB) const
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_PreciseCollision);
    if (b == nullptr || frameCount < 1 || b->frameCount < 1) return false;
    if (MaskScaleZero(sxA, syA) || MaskScaleZero(sxB, syB)) return false;
    const MaskWhole cols(std::fmax(boxA[0], boxB[0]), std::fmin(boxA[2], boxB[2]));
    const MaskWhole rows(std::fmax(boxA[1], boxB[1]), std::fmin(boxA[3], boxB[3]));
    // Leaves early on an empty overlap. The answer for the identity case below relies on this, and
    // so do the array sizes formed from the ranges.
    if (cols.first > cols.last || rows.first > rows.last) return false;
    const double e = g_MathEpsilon;
    // True only when both sprites are unscaled and unrotated within the tolerance; one scaled or
    // turned sprite takes the pair off this path.
    const bool identity = MaskScaleIsOne(sxA, e) && MaskScaleIsOne(syA, e) && MaskScaleIsOne(sxB, e) &&
                          MaskScaleIsOne(syB, e) && std::fabs(angleA) <= e && std::fabs(angleB) <= e;
    const uint8_t* maskA = GetMaskData(frameA);
    const uint8_t* maskB = b->GetMaskData(frameB);
    // Two unplaced boxes without masks are solid everywhere, so the overlap found above is already
    // the answer.
    if (identity && maskA == nullptr && maskB == nullptr) return true;
    // Off the identity, a mirrored axis takes the position one pixel back.
    if (!identity)
    {
        // With scale -1 at position 100 the position becomes 99. Room pixel 99, the first one left
        // of the position, then maps to (99 - 99) / -1 plus the origin, which is the origin's own
        // column.
        xA -= sxA < 0 ? 1.0f : 0.0f;
        yA -= syA < 0 ? 1.0f : 0.0f;
        xB -= sxB < 0 ? 1.0f : 0.0f;
        yB -= syB < 0 ? 1.0f : 0.0f;
    }
    const bool rotA = std::fabs(angleA) > e, rotB = std::fabs(angleB) > e;
    // Built after the shift above, so that the placement and the rounded position both contain it.
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // number: 2.5 becomes 2.
    const MaskCompatSide a(this, maskA, MaskPlacement(this, xA, yA, sxA, syA, angleA, rotA), identity,
                           MaskInt(std::nearbyint(xA)), MaskInt(std::nearbyint(yA)));
    const MaskCompatSide sb(b, maskB, MaskPlacement(b, xB, yB, sxB, syB, angleB, rotB), identity,
                            MaskInt(std::nearbyint(xB)), MaskInt(std::nearbyint(yB)));
    if (!rotA && !rotB)
    {
        // Without rotation a pixel's frame row follows from its room row alone.
        const auto n = static_cast<size_t>(rows.last - rows.first + 1);
        std::vector<int32_t> rowA(n), rowB(n);
        for (size_t m = 0; m < n; ++m)
        {
            const int32_t j = rows.first + static_cast<int32_t>(m);
            const int32_t fyA = a.Row(j), fyB = sb.Row(j);
            // A row has to lie in the current bounding box and in the box of the mask, which need
            // not be the same.
            rowA[m] = a.box.Row(fyA) ? a.view.RowOffset(fyA) : -1;
            rowB[m] = sb.box.Row(fyB) ? sb.view.RowOffset(fyB) : -1;
        }
        for (int32_t i = cols.first; i <= cols.last; ++i)
        {
            const int32_t fxA = a.Column(i), fxB = sb.Column(i);
            if (!a.box.Column(fxA) || !sb.box.Column(fxB)) continue;
            const MaskView::Column cA = a.view.ColumnOf(fxA), cB = sb.view.ColumnOf(fxB);
            if (cA.bit < 0 || cB.bit < 0) continue;
            for (size_t m = 0; m < n; ++m)
                if (a.view.Hit(rowA[m], cA) && sb.view.Hit(rowB[m], cB)) return true;
        }
        return false;
    }
    // Each row's and column's offsets and products are formed once.
    struct Parts
    {
        float c, s;
    };
    const auto n = static_cast<size_t>(rows.last - rows.first + 1);
    std::vector<Parts> rowA(n), rowB(n);
    for (size_t m = 0; m < n; ++m)
    {
        const auto j = static_cast<float>(rows.first + static_cast<int32_t>(m));
        // The offset is taken from the placement's own position, so the shift for mirrored axes is
        // included.
        rowA[m] = {a.place.c * (j - a.place.y), a.place.s * (j - a.place.y)};
        rowB[m] = {sb.place.c * (j - sb.place.y), sb.place.s * (j - sb.place.y)};
    }
    // The two sides may differ here, as one rotated sprite is enough to come this way. The rotated
    // side uses the prepared products; the other maps its column and row separately, as in the
    // walk above, and does not need the products.
    const auto accepts = [](const MaskCompatSide& side, int32_t i, int32_t j, Parts column, Parts row) {
        if (side.rotated) return side.AcceptsParts(column.c, column.s, row.c, row.s);
        const int32_t fx = side.Column(i), fy = side.Row(j);
        return side.box.Column(fx) && side.box.Row(fy) && side.view.Bit(fx, fy);
    };
    for (int32_t i = cols.first; i <= cols.last; ++i)
    {
        const auto fi = static_cast<float>(i);
        const Parts colA{a.place.c * (fi - a.place.x), a.place.s * (fi - a.place.x)};
        const Parts colB{sb.place.c * (fi - sb.place.x), sb.place.s * (fi - sb.place.x)};
        for (size_t m = 0; m < n; ++m)
        {
            const int32_t j = rows.first + static_cast<int32_t>(m);
            if (accepts(a, i, j, colA, rowA[m]) && accepts(sb, i, j, colB, rowB[m])) return true;
        }
    }
    return false;
}

// Without a mask the answer is true for any point, and the other tests against a mask below do the
// same. The caller must therefore have tested the bounding box already.
bool CSprite::PointInMask(int32_t frame, float x, float y, float sx, float sy, float angle, float px,
                          float py) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(angle) >= kMaskAngleEpsilon);
    float u, v;
    place.Map(px - x, py - y, &u, &v);
    // Floored, not truncated: a point at u = -0.2, just left of the frame, is pixel -1 and not
    // pixel 0.
    return MaskBit(MaskInt(MaskFloor(u)), MaskInt(MaskFloor(v)), mask);
}

// The point comes before the scales here and after the angle in PointInMask. Both take the same
// number of floats, so the compiler will not notice arguments in the wrong order.
bool CSprite::PointInMaskCompat(int32_t frame, float x, float y, float px, float py, float sx, float sy,
                                float angle) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(angle) >= kMaskAngleEpsilon);
    float u, v;
    // Moving the position back by half a pixel tests the centre of the pixel the point names: a
    // point equal to the position of an unscaled sprite with origin 0 gives 0.5 and so pixel 0.
    place.Map(px - (x - 0.5f), py - (y - 0.5f), &u, &v);
    return MaskBit(MaskInt(MaskFloor(u)), MaskInt(MaskFloor(v)), mask);
}

bool CSprite::RectInMask(int32_t frame, const float* box, const SpriteRect& rect, float x, float y, float sx,
                         float sy, float angle) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(static_cast<double>(angle)) > g_MathEpsilon);
    const MaskCentres cols(std::fmax(box[0], rect.left), std::fmin(box[2], rect.right));
    const MaskCentres rows(std::fmax(box[1], rect.top), std::fmin(box[3], rect.bottom));
    for (int32_t k = 0; k < cols.count; ++k)
    {
        const float px = cols.At(k);
        // The outward rounding of MaskCentres can put the first or last centre outside the
        // rectangle. A rectangle from 10.6 to 10.9 yields only 10.5, which is dropped here, so a
        // sliver between two centres hits nothing.
        if (!(px >= rect.left && px <= rect.right)) continue;
        for (int32_t m = 0; m < rows.count; ++m)
        {
            const float py = rows.At(m);
            if (!(py >= rect.top && py <= rect.bottom)) continue;
            float u, v;
            place.Map(px - x, py - y, &u, &v);
            if (MaskSampleInside(this, mask, u, v)) return true;
        }
    }
    return false;
}

bool CSprite::RectInMaskCompat(int32_t frame, const float* box, float x, float y, const SpriteRect& rect, float sx,
                               float sy, float angle) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    // fmax and fmin ignore a NaN operand, so without this test a NaN edge would be replaced by the
    // edge of the box and the rectangle would grow to meet it.
    if (!MaskRectIsNumber(rect.left, rect.top, rect.right, rect.bottom)) return false;
    const bool plain = sx == 1 && sy == 1 && std::fabs(angle) < kMaskAngleEpsilon;
    const MaskPlacement place(this, x, y, sx, sy, angle, !plain);
    // Whole pixels with truncated ends: a rectangle from 10.6 to 10.9 still tests column 10 if the
    // box reaches it, where RectInMask finds no sample at all.
    const MaskWhole cols(std::fmax(box[0], rect.left), std::fmin(box[2], rect.right));
    const MaskWhole rows(std::fmax(box[1], rect.top), std::fmin(box[3], rect.bottom));
    for (int32_t i = cols.first; i <= cols.last; ++i)
        for (int32_t j = rows.first; j <= rows.last; ++j)
        {
            int32_t fx, fy;
            MaskCompatPixel(place, plain, static_cast<float>(i), static_cast<float>(j), &fx, &fy);
            if (MaskBit(fx, fy, mask)) return true;
        }
    return false;
}

bool CSprite::EllipseInMask(int32_t frame, const float* box, float x, float y, const SpriteRect& ellipse, float sx,
                            float sy, float angle) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    const float cx = (ellipse.left + ellipse.right) / 2, cy = (ellipse.top + ellipse.bottom) / 2;
    const float rx = (ellipse.right - ellipse.left) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    // Refuses flat, inverted and NaN ellipses before the divisions by the half-axes.
    if (!(rx > 0 && ry > 0)) return false;
    const bool plain = sx == 1 && sy == 1 && std::fabs(angle) < kMaskAngleEpsilon;
    const MaskPlacement place(this, x, y, sx, sy, angle, !plain);
    const MaskWhole cols(std::fmax(box[0], ellipse.left), std::fmin(box[2], ellipse.right));
    const MaskWhole rows(std::fmax(box[1], ellipse.top), std::fmin(box[3], ellipse.bottom));
    for (int32_t i = cols.first; i <= cols.last; ++i)
        for (int32_t j = rows.first; j <= rows.last; ++j)
        {
            // For an ellipse from 0 to 10 on both axes the centre is 5 and the half-axes are 5.
            // Pixel (2, 2) gives 0.36 + 0.36 = 0.72 and is inside; pixel (0, 0) gives 1 + 1 = 2
            // and is skipped.
            const float ex = (static_cast<float>(i) - cx) / rx, ey = (static_cast<float>(j) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            int32_t fx, fy;
            if (plain)
            {
                // The plain case adds no half pixel here, unlike MaskCompatPixel, so it is written
                // out instead of being passed there.
                fx = MaskInt(static_cast<float>(i) - x + place.ox);
                fy = MaskInt(static_cast<float>(j) - y + place.oy);
            }
            else
                MaskCompatPixel(place, false, static_cast<float>(i), static_cast<float>(j), &fx, &fy);
            if (MaskBit(fx, fy, mask)) return true;
        }
    return false;
}

bool CSprite::LineInMask(int32_t frame, const float* box, float x, float y, float sx, float sy, float angle,
                         float x1, float y1, float x2, float y2) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    // A segment of no length has no direction and its slope would be 0 / 0, so it is tested as a
    // point. The sprite's position is truncated for this case only.
    if (x1 == x2 && y1 == y2) return PointInMask(frame, std::trunc(x), std::trunc(y), sx, sy, angle, x1, y1);
    const MaskPlacement place(this, x, y, sx, sy, angle, true);
    // Walking along the longer axis keeps the slope between -1 and 1, so no row or column is
    // jumped over, and the length divided by below is not 0.
    const bool alongX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    // The walk runs along the major axis from the end point with the smaller coordinate on it.
    float a0 = alongX ? x1 : y1, b0 = alongX ? y1 : x1, a1 = alongX ? x2 : y2, b1 = alongX ? y2 : x2;
    if (a1 < a0)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // Only the major axis is clipped to the box. Points whose other coordinate leaves the sprite
    // are mapped all the same and fail at the mask bit.
    const float low = std::fmax(alongX ? box[0] : box[1], a0), high = std::fmin(alongX ? box[2] : box[3], a1);
    if (!(high >= low)) return false;
    const float slope = (b1 - b0) / (a1 - a0);
    // From 10.3 to 13.1 there are floor(2.8) = 2 steps, so the walk visits 10.3, 11.3 and 12.3: it
    // starts at the exact end and not at a whole number.
    const auto steps = static_cast<int32_t>(std::fmin(std::floor(static_cast<double>(high) - low), kMaskMaxSamples));
    for (int32_t k = 0; k <= steps; ++k)
    {
        const auto a = static_cast<float>(static_cast<double>(low) + k);
        // Taken from the segment's start, not from the clipped one, so clipping does not move the
        // line. From (0, 0) to (10, 5) the slope is 0.5 and a = 4 gives b = 2.
        const float b = b0 + (a - a0) * slope;
        float u, v;
        place.Map((alongX ? a : b) - x, (alongX ? b : a) - y, &u, &v);
        if (MaskBit(MaskInt(MaskFloor(u)), MaskInt(MaskFloor(v)), mask)) return true;
    }
    return false;
}

bool CSprite::LineInMaskCompat(int32_t frame, const float* box, float x, float y, float x1, float y1, float x2,
                               float sx, float sy, float angle, float y2) const
{
    if (frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    // Segments parallel to an axis go through the rectangle test. For the rest both coordinate
    // differences are nonzero, so the slope below is always defined.
    if (x1 == x2 || y1 == y2)
        return RectInMaskCompat(frame, box, x, y, {x1, std::fmin(y1, y2), x2, std::fmax(y1, y2)}, sx, sy, angle);
    const MaskPlacement place(this, x, y, sx, sy, angle, true);
    // Equal differences walk along x, as they do in LineInMask.
    const bool alongY = std::fabs(x2 - x1) < std::fabs(y2 - y1);
    float a0 = alongY ? y1 : x1, b0 = alongY ? x1 : y1, a1 = alongY ? y2 : x2, b1 = alongY ? x2 : y2;
    if (a1 < a0)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    // Visits whole numbers, so the first sample can lie up to one pixel before the clipped start;
    // LineInMask starts on that start itself.
    const MaskWhole walk(std::fmax(alongY ? box[1] : box[0], a0), std::fmin(alongY ? box[3] : box[2], a1));
    const float slope = (b1 - b0) / (a1 - a0);
    for (int32_t n = walk.first; n <= walk.last; ++n)
    {
        const float a = static_cast<float>(n), b = b0 + (a - a0) * slope;
        float u, v;
        place.Map((alongY ? b : a) - x + 0.5f, (alongY ? a : b) - y + 0.5f, &u, &v);
        const int32_t fx = MaskInt(MaskFloor(u)), fy = MaskInt(MaskFloor(v));
        // The box is asked as well because the mask may have been made for a larger box than the
        // current one.
        if (MaskPixelInBox(this, fx, fy) && MaskBit(fx, fy, mask)) return true;
    }
    return false;
}

// ---- tiles ---------------------------------------------------------------------------------------------

bool CSprite::MaskAgainstTile(int32_t frame, const float* box, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                              const uint8_t* tileMask, const CSprite* tileset, float x, float y, float sx, float sy,
                              float angle) const
{
    // This sprite is the one placed in the room, and tileset is the sprite whose image the quad
    // lies on. Each pixel centre in the overlap of the box and the cell is mapped once into this
    // sprite's frame and once onto the tile, and a hit needs both to be solid.
    if (tileset == nullptr || frameCount < 1 || MaskScaleZero(sx, sy)) return false;
    const MaskTileMapping tile(cell, quad);
    if (!tile.usable) return false;
    const MaskCentres cols(std::fmax(box[0], tile.left), std::fmin(box[2], tile.right));
    const MaskCentres rows(std::fmax(box[1], tile.top), std::fmin(box[3], tile.bottom));
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(static_cast<double>(angle)) > g_MathEpsilon);
    const MaskView own(this, GetMaskData(frame)), tiles(tileset, tileMask);
    const MaskIntBox ownBox(this);
    // A precise sprite's samples stay on its image as well as in its box.
    float uLow = bboxLeft, uHigh = bboxRight + 1, vLow = bboxTop, vHigh = bboxBottom + 1;
    if (collisionKind == SPRITE_COLLISION_PRECISE)
    {
        // A bounding box may reach past the frame. For a width of 32 and a box from -4 to 40, the
        // accepted range shrinks to 0 up to 32.
        uLow = std::fmax(uLow, 0.0f), vLow = std::fmax(vLow, 0.0f);
        uHigh = std::fmin(uHigh, static_cast<float>(width)), vHigh = std::fmin(vHigh, static_cast<float>(height));
    }
    for (int32_t k = 0; k < cols.count; ++k)
    {
        const float px = cols.At(k);
        for (int32_t m = 0; m < rows.count; ++m)
        {
            const float py = rows.At(m);
            float u, v;
            place.Map(px - x, py - y, &u, &v);
            if (!(u >= uLow && u < uHigh && v >= vLow && v < vHigh)) continue;
            // Without a mask the range test above is the whole test of this sprite. With one, the
            // sample must also lie in the truncated box and on a set bit.
            if (own.bits != nullptr)
            {
                const int32_t fx = MaskInt(u), fy = MaskInt(v);
                if (!ownBox.Column(fx) || !ownBox.Row(fy) || !own.Bit(fx, fy)) continue;
            }
            if (tile.Hits(tiles, px, py)) return true;
        }
    }
    return false;
}

bool CSprite::RectAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                              float left, float top, float right, float bottom) const
{
    // Called on the tileset's sprite: the tile mask is read with this sprite's own mask box. The
    // same holds for EllipseAgainstTile and SegmentAgainstTile.
    const MaskTileMapping tile(cell, quad);
    if (!tile.usable || !MaskRectIsNumber(left, top, right, bottom)) return false;
    const MaskView tiles(this, tileMask);
    const MaskCentres cols(std::fmax(left, tile.left), std::fmin(right, tile.right));
    const MaskCentres rows(std::fmax(top, tile.top), std::fmin(bottom, tile.bottom));
    for (int32_t k = 0; k < cols.count; ++k)
        for (int32_t m = 0; m < rows.count; ++m)
            if (tile.Hits(tiles, cols.At(k), rows.At(m))) return true;
    return false;
}

bool CSprite::EllipseAgainstCell(const SpriteTileCell& cell, float left, float top, float right, float bottom)
{
    const float cx = (left + right) / 2, cy = (top + bottom) / 2, rx = (right - left) / 2, ry = (bottom - top) / 2;
    // An ellipse from 4.2 to 9.4 in a cell from 0 to 16 visits columns 4 to 10: the lower end is
    // floored, the added half falls away when MaskWhole truncates, and the upper end is rounded up
    // and included.
    const MaskWhole cols(MaskFloor(std::fmax(cell.corner[0].x, left)) + 0.5f, MaskCeil(std::fmin(cell.corner[2].x, right)));
    const MaskWhole rows(MaskFloor(std::fmax(cell.corner[0].y, top)) + 0.5f, MaskCeil(std::fmin(cell.corner[2].y, bottom)));
    for (int32_t i = cols.first; i <= cols.last; ++i)
        for (int32_t j = rows.first; j <= rows.last; ++j)
            if (MaskEllipseTerm(static_cast<float>(i) - cx, rx) + MaskEllipseTerm(static_cast<float>(j) - cy, ry) <= 1)
                return true;
    return false;
}

bool CSprite::EllipseAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                                 float left, float top, float right, float bottom) const
{
    const MaskTileMapping tile(cell, quad);
    if (!tile.usable) return false;
    const float cx = (left + right) / 2, cy = (top + bottom) / 2, rx = (right - left) / 2, ry = (bottom - top) / 2;
    const MaskView tiles(this, tileMask);
    const MaskCentres cols(std::fmax(left, tile.left), std::fmin(right, tile.right));
    const MaskCentres rows(std::fmax(top, tile.top), std::fmin(bottom, tile.bottom));
    for (int32_t k = 0; k < cols.count; ++k)
    {
        const float px = cols.At(k);
        for (int32_t m = 0; m < rows.count; ++m)
        {
            const float py = rows.At(m);
            // The ellipse is tested first because it is the cheaper test and rejects the corners
            // before the point is mapped onto the tile. MaskEllipseTerm lets a flat ellipse
            // through on its centre line instead of dividing by zero.
            if (MaskEllipseTerm(px - cx, rx) + MaskEllipseTerm(py - cy, ry) > 1) continue;
            if (tile.Hits(tiles, px, py)) return true;
        }
    }
    return false;
}

namespace
{
// The points of a segment that the segment tests visit: the whole-number steps of the major axis
// inside the cell's range, the other coordinate interpolated on the segment. `visit` returns true
// for a hit.
template <typename Visit>
bool MaskWalkSegment(const SpriteTileCell& cell, float x1, float y1, float x2, float y2, bool truncateY, Visit&& visit)
{
    // The major axis is the one with the larger difference, and x wins a tie. Callers must rule
    // out a segment of no length, as both differences would be 0 and the slope undefined.
    const float left = cell.corner[0].x, top = cell.corner[0].y;
    const float right = cell.corner[2].x, bottom = cell.corner[2].y;
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1))
    {
        // Both coordinates change places together, so it remains the same segment, now walked
        // upwards on its major axis.
        if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
        const float start = std::fmax(left, x1), end = std::fmin(right, x2);
        // A walk that would start past the cell's far edge meets nothing.
        if (!(start >= left && start <= right)) return false;
        const MaskWhole walk(start, end);
        const float slope = (y2 - y1) / (x2 - x1);
        for (int32_t n = walk.first; n <= walk.last; ++n)
        {
            const auto x = static_cast<float>(n);
            if (visit(x, y1 + (x - x1) * slope)) return true;
        }
        return false;
    }
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    const float start = std::fmax(top, y1), end = std::fmin(bottom, y2);
    if (!(start >= top && start <= bottom)) return false;
    const float slope = (x2 - x1) / (y2 - y1);
    // Only the walk along y has the choice. From 10.3 to 13.1 the truncated form visits 10, 11, 12
    // and 13, and the other form visits 10.3, 11.3 and 12.3; the walk along x always takes the
    // truncated form.
    if (truncateY)
    {
        const MaskWhole walk(start, end);
        for (int32_t n = walk.first; n <= walk.last; ++n)
        {
            const auto y = static_cast<float>(n);
            if (visit(x1 + (y - y1) * slope, y)) return true;
        }
        return false;
    }
    const auto steps = static_cast<int32_t>(std::fmin(std::floor(static_cast<double>(end) - start), kMaskMaxSamples));
    for (int32_t k = 0; k <= steps; ++k)
    {
        const auto y = static_cast<float>(static_cast<double>(start) + k);
        if (visit(x1 + (y - y1) * slope, y)) return true;
    }
    return false;
}
} // namespace

bool CSprite::SegmentAgainstCell(const SpriteTileCell& cell, float x1, float y1, float x2, float y2)
{
    const float left = cell.corner[0].x, top = cell.corner[0].y;
    const float right = cell.corner[2].x, bottom = cell.corner[2].y;
    // A point is in the cell from its left and top edges up to but not including the right and
    // bottom ones, so a point on a shared edge belongs to one of two neighbouring cells only.
    if (x1 == x2 && y1 == y2) return x1 >= left && x1 < right && y1 >= top && y1 < bottom;
    // The same comparison as in MaskWalkSegment, and the two must stay alike: the walk limits the
    // major coordinate to the cell, and the visitor checks the other one.
    const bool alongX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    return MaskWalkSegment(cell, x1, y1, x2, y2, true, [&](float x, float y) {
        return alongX ? y >= top && y <= bottom : x >= left && x <= right;
    });
}

bool CSprite::SegmentAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                                 float x1, float y1, float x2, float y2) const
{
    const MaskTileMapping tile(cell, quad);
    if (!tile.usable) return false;
    const MaskView tiles(this, tileMask);
    // A point has no slope to walk along, so it is tested directly. HitsPoint also accepts the far
    // edges of the tile, unlike the half-open Hits used for areas.
    if (x1 == x2 && y1 == y2) return tile.HitsPoint(tiles, x1, y1);
    return MaskWalkSegment(cell, x1, y1, x2, y2, false,
                           [&](float x, float y) { return tile.HitsPoint(tiles, x, y); });
}

// ---- boxes -------------------------------------------------------------------------------------------

namespace
{
// The shapes as MakeMask and GenerateCollisionMask are asked for them. They are not the values of
// collisionKind: 0 here is the precise shape, while a collisionKind of 0 is set for the rectangle.
constexpr int32_t kMaskKindPrecise = 0;
constexpr int32_t kMaskKindRectangle = 1;
constexpr int32_t kMaskKindEllipse = 2;
constexpr int32_t kMaskKindDiamond = 3;
constexpr int32_t kMaskKindSkeleton = 4;
constexpr int32_t kMaskFormatRGBA8 = 6;

// An edge moved by the nine-slice stretch of one axis: borders keep their pixels, the centre takes
// the rest of the scaled size.
float MaskNineSliceEdge(float e, float scaledSize, int32_t first, int32_t last, int32_t frameSize)
{
    float bl, br;
    NineSlice_LimitBorders(first, last, frameSize, &bl, &br);
    // With a frame of 32, limited borders of 8 and 8, and a scaled size of 64, d is 8 and c is 48.
    // Edge 4 stays at 4, edge 16 moves to 8 + 48 * 8 / 16 = 32, and edge 28 moves to 28 - 24 + 8 +
    // 48 = 60.
    const float w = static_cast<float>(std::max(frameSize, 0));
    const float d = std::min(scaledSize, bl);
    const float c = scaledSize >= bl + br ? scaledSize - (bl + br) : 0;
    // The last case is reached only for bl < e < w - br, so its divisor, the width of the centre,
    // is greater than 0.
    float moved;
    if (e <= bl)
        moved = e;
    else if (e >= w - br)
        moved = e - (w - br) + d + c;
    else
        moved = d + c * (e - bl) / (w - bl - br);
    // When the scaled size is smaller than the borders together, the centre is gone and the far
    // border could reach past the end: with a scaled size of 10, edge 28 comes to 12 and is cut to
    // 10.
    return std::min(moved, scaledSize);
}

uint32_t MaskAlphaWord(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y)
{
    // Outside the bitmap a pixel counts as transparent, so boxes larger than the bitmap can be
    // walked without a test of their own. The alpha stays in the top byte: an alpha of 128 is
    // returned as 0x80000000.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFF000000u;
}

void MaskSetBit(std::vector<uint8_t>* mask, int32_t rowBytes, int32_t cx, int32_t cy)
{
    if (cx < 0 || cy < 0) return;
    const size_t byte = static_cast<size_t>(cy) * static_cast<size_t>(rowBytes) + static_cast<size_t>(cx / 8);
    // The column is checked against the row size as well as the end of the mask, since a column
    // too far right would otherwise set a bit in the next row.
    if (cx / 8 < rowBytes && byte < mask->size()) (*mask)[byte] |= static_cast<uint8_t>(0x80u >> (cx % 8));
}

// Bitmaps made for one computation, deleted with it.
struct MaskTemporaryBitmaps
{
    std::vector<CBitmap32*> bitmaps;
    ~MaskTemporaryBitmaps()
    {
        for (CBitmap32* b : bitmaps)
            delete b;
    }
};
} // namespace

// The box is relative to the instance's position, scaled and mirrored but not rotated. The return
// value tells only whether the nine-slice stretch was used; the four outputs are written in both
// cases.
bool CSprite::GetScaledBoundingBox(float xscale, float yscale, float* left, float* top, float* right,
                                   float* bottom) const
{
    // With whole-pixel collisions the right and bottom edges name the last pixel covered. A box
    // from 0 to 15 with origin 8 and scale 2 runs from -16 to 16, and its right edge is then given
    // as 15.
    const float c = g_GameOptions.wholePixelCollisions ? 1.0f : 0.0f;
    const float sx = std::fabs(xscale), sy = std::fabs(yscale);
    const float ox = static_cast<float>(xOrigin), oy = static_cast<float>(yOrigin);
    const bool nine = NineSliceEnabled();
    float a, b, ay, by;
    if (nine)
    {
        const CNineSliceData* n = m_pNineSlice;
        const float sw = sx * static_cast<float>(width), sh = sy * static_cast<float>(height);
        // The right edge goes in as bboxRight + 1, the far side of its pixel. The origin is scaled
        // plainly and does not follow the stretch of the slices.
        a = MaskNineSliceEdge(bboxLeft, sw, n->left, n->right, width) - sx * ox;
        b = MaskNineSliceEdge(bboxRight + 1, sw, n->left, n->right, width) - sx * ox;
        ay = MaskNineSliceEdge(bboxTop, sh, n->top, n->bottom, height) - sy * oy;
        by = MaskNineSliceEdge(bboxBottom + 1, sh, n->top, n->bottom, height) - sy * oy;
    }
    else
    {
        a = sx * (bboxLeft - ox);
        b = sx * (bboxRight + 1 - ox);
        ay = sy * (bboxTop - oy);
        by = sy * (bboxBottom + 1 - oy);
    }
    // Mirroring turns the edges round, so min and max below put them in order: for a box from 0 to
    // 15, origin 4 and scale -2, the edges -8 and 24 become 8 and -24, and the left edge is -24.
    if (xscale < 0)
    {
        a = -a;
        b = -b;
    }
    if (yscale < 0)
    {
        ay = -ay;
        by = -by;
    }
    *left = std::min(a, b);
    *right = std::max(a, b) - c;
    *top = std::min(ay, by);
    *bottom = std::max(ay, by) - c;
    return nine;
}

void CSprite::ComputeBoundingRadius()
{
    boundingRadius = BoundingRadiusOf(width, height, xOrigin, yOrigin);
}

void CSprite::ComputeBoundingBox()
{
    // Comes before the return for mode 2 because the radius depends on the size and origin and not
    // on the box.
    ComputeBoundingRadius();
    // Mode 2 keeps a box that was set by hand, mode 1 takes the whole frame, and mode 0 measures
    // the pixels that are not transparent.
    if (bboxMode == 2) return;
    if (type == SPRITE_TYPE_SKELETON)
    {
        ComputeSkeletonBox();
        return;
    }
    // A sprite without transparency fills its frame, so it gets the full box in mode 0 too.
    if (!transparent || bboxMode == 1)
    {
        bboxLeft = bboxTop = 0;
        bboxRight = static_cast<float>(width - 1);
        bboxBottom = static_cast<float>(height - 1);
    }
    if (frameCount == 0) bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    // Vector sprites take their box from their shapes; without shape data there is nothing to do.
    if (type == SPRITE_TYPE_VECTOR || type == SPRITE_TYPE_SVG) return;
    if (bboxMode == 1 || type != SPRITE_TYPE_BITMAP) return;
    MaskTemporaryBitmaps temporary;
    // The sprite's own bitmaps are only borrowed. Frames read back from the texture pages belong
    // to `temporary` and are deleted on each way out of the function.
    const CBitmap32* const* frames = bitmaps.data();
    int32_t available = static_cast<int32_t>(bitmaps.size());
    if (bitmaps.empty())
    {
        for (int32_t i = 0; i < frameCount; ++i)
        {
            CBitmap32* made = GenerateBitmapDataForFrame(i);
            // The first frame that cannot be read ends the reading, and the box is then taken from
            // the frames before it.
            if (made == nullptr) break;
            temporary.bitmaps.push_back(made);
        }
        frames = temporary.bitmaps.data();
        available = static_cast<int32_t>(temporary.bitmaps.size());
    }
    if (available == 0) return;
    // Starts inside out, with the left edge at the last column and the right edge at 0, so the
    // first frame's bounds replace it. The result is one box for all frames: bounds of 3 to 10 and
    // 5 to 20 give 3 to 20.
    float l = static_cast<float>(width - 1), t = static_cast<float>(height - 1), r = 0, b = 0;
    for (int32_t i = 0; i < available; ++i)
    {
        if (frames[i] == nullptr) continue;
        float fl, ft, fr, fb;
        frames[i]->GetAlphaBounds(&fl, &ft, &fr, &fb);
        l = std::min(l, fl);
        t = std::min(t, ft);
        r = std::max(r, fr);
        b = std::max(b, fb);
    }
    bboxLeft = l;
    bboxTop = t;
    bboxRight = r;
    bboxBottom = b;
}

void CSprite::SetBoundingBoxMode(int32_t mode)
{
    // An unknown mode and the mode already set change nothing, so setting the same mode again does
    // not measure the box anew. A change to mode 2 keeps the box as it stands until SetBoundingBox
    // is called.
    if (mode < 0 || mode > 2 || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetBoundingBox(const SpriteRect& rect)
{
    // A box can be set by hand only in mode 2; in the other modes the request is dropped.
    if (bboxMode != 2) return;
    // In order and within the frame, so that the masks sized from it cover real pixels.
    const float maxX = static_cast<float>(std::max(width - 1, 0)),
                maxY = static_cast<float>(std::max(height - 1, 0));
    // The edges may come in either order: left 40 and right -5 on a sprite 32 wide become 0 and
    // 31.
    const float l = std::clamp(std::min(rect.left, rect.right), 0.0f, maxX);
    const float r = std::clamp(std::max(rect.left, rect.right), 0.0f, maxX);
    const float t = std::clamp(std::min(rect.top, rect.bottom), 0.0f, maxY);
    const float b = std::clamp(std::max(rect.top, rect.bottom), 0.0f, maxY);
    // An unchanged box returns before the masks are rebuilt, which would go over each frame's
    // pixels again.
    if (l == bboxLeft && t == bboxTop && r == bboxRight && b == bboxBottom) return;
    bboxLeft = l;
    bboxTop = t;
    bboxRight = r;
    bboxBottom = b;
    BuildRuntimeMasks();
}

void CSprite::FreeRuntimeMasks()
{
    // With the list empty, GetMaskData and MaskBoxOf both go back to the stored masks, if there
    // are any.
    runtimeMasks.clear();
    runtimeMasks.shrink_to_fit();
}

void CSprite::BuildRuntimeMasks()
{
    FreeRuntimeMasks();
    // The old masks are gone by now, so a sprite that fails one of these tests is left with its
    // stored masks or with its box alone.
    if (collisionKind != SPRITE_COLLISION_PRECISE || !transparent || frameCount == 0 ||
        type != SPRITE_TYPE_BITMAP || bitmaps.empty())
        return;
    if (!frameItems.empty() && !ownsFrames) return;
    // The box is remembered before the masks are sized and made. MakeMask measures the current
    // box, so the two must be equal here; later changes to the bounding box leave the masks
    // readable through this copy.
    runtimeMaskBox[0] = bboxLeft;
    runtimeMaskBox[1] = bboxTop;
    runtimeMaskBox[2] = bboxRight;
    runtimeMaskBox[3] = bboxBottom;
    const int32_t size = MaskSizeOf(runtimeMaskBox);
    // A box too large for a mask gives size 0 and empty masks, which GetMaskData reports as null.
    // A frame without a bitmap keeps a mask of zeros and so is hit nowhere.
    runtimeMasks.assign(static_cast<size_t>(frameCount), std::vector<uint8_t>(static_cast<size_t>(size), 0));
    for (int32_t j = 0; j < frameCount && j < static_cast<int32_t>(bitmaps.size()); ++j)
        if (bitmaps[j] != nullptr)
            MakeMask(nullptr, runtimeMasks[static_cast<size_t>(j)].data(), bitmaps[j], 0, 0);
}

// Writes one mask for the current bounding box, and target must hold MaskSizeOf bytes of that box.
// The bits are gathered in a local buffer and joined with unionMask, if given, before target is
// written. A kind that is neither precise, ellipse nor diamond sets no bits, so only the union
// comes out. A size of 0 leaves target untouched.
void CSprite::MakeMask(const uint8_t* unionMask, uint8_t* target, const CBitmap32* bitmap, int32_t kind,
                       uint32_t tolerance) const
{
    const float box[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    const int32_t rowBytes = MaskRowBytesOf(box), rows = MaskRowsOf(box), size = MaskSizeOf(box);
    if (target == nullptr || size == 0) return;
    std::vector<uint8_t> mask(static_cast<size_t>(size), 0);
    const int32_t left = static_cast<int32_t>(std::trunc(bboxLeft)),
                  top = static_cast<int32_t>(std::trunc(bboxTop));
    if (kind == kMaskKindPrecise)
    {
        // Pixels are read at the box's left and top plus cx and r, while the bits are placed by cx
        // and r alone: the mask starts at the box's corner and not at the frame's.
        const int32_t boxWidth = static_cast<int32_t>(std::trunc(bboxRight - bboxLeft + 1));
        const uint32_t* pixels = bitmap != nullptr && bitmap->IsValid() ? bitmap->GetPixelBuffer() : nullptr;
        if (pixels != nullptr)
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t cx = 0; cx < boxWidth; ++cx)
                    if (MaskAlphaWord(pixels, bitmap->GetWidth(), bitmap->GetHeight(), left + cx, top + r) >
                        tolerance)
                        MaskSetBit(&mask, rowBytes, cx, r);
    }
    else if (kind == kMaskKindEllipse || kind == kMaskKindDiamond)
    {
        const float cx = (bboxLeft + bboxRight) / 2, cy = (bboxTop + bboxBottom) / 2;
        // The extra half pixel carries the shape to the outer borders of the edge pixels. For a
        // box from 0 to 9 on both axes the centre is 4.5 and the half-axes are 5: in the ellipse
        // pixel (0, 4) gives 0.81 + 0.01 and is set, and the corner (0, 0) gives 1.62 and is not.
        // In the diamond pixel (1, 4) gives 0.7 + 0.1 and is set.
        const float rx = cx - bboxLeft + 0.5f, ry = cy - bboxTop + 0.5f;
        if (rx > 0 && ry > 0)
            for (int32_t y = top; y <= static_cast<int32_t>(std::trunc(bboxBottom)); ++y)
                for (int32_t x = left; x <= static_cast<int32_t>(std::trunc(bboxRight)); ++x)
                {
                    const float ex = (static_cast<float>(x) - cx) / rx,
                                ey = (static_cast<float>(y) - cy) / ry;
                    const bool inside =
                        kind == kMaskKindEllipse ? ex * ex + ey * ey < 1 : std::fabs(ex) + std::fabs(ey) < 1;
                    if (inside)
                        MaskSetBit(&mask, rowBytes, static_cast<int32_t>(static_cast<float>(x) - bboxLeft),
                                   static_cast<int32_t>(static_cast<float>(y) - bboxTop));
                }
    }
    if (unionMask != nullptr)
        for (int32_t i = 0; i < size; ++i)
            mask[static_cast<size_t>(i)] |= unionMask[i];
    std::copy(mask.begin(), mask.end(), target);
}

// Settles the box by the mode and then builds the masks for the kind inside it. The order matters:
// the old masks go first, and the box must be final before it is copied to runtimeMaskBox, since
// MakeMask reads the current box. A rectangle needs the box alone and builds no mask.
void CSprite::GenerateCollisionMask(bool separateMasks, int32_t mode, const SpriteRect& rect, int32_t kind,
                                    uint32_t tolerance)
{
    if (frameCount == 0) return;
    SpriteRect sorted{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                      std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    if (type == SPRITE_TYPE_SKELETON)
    {
        // Skeleton sprites take only the full or the manual box, with the rectangle or the
        // skeleton shape; another combination leaves them unchanged.
        if ((mode != 1 && mode != 2) || (kind != kMaskKindRectangle && kind != kMaskKindSkeleton)) return;
        SetBoundingBoxMode(mode);
        SetBoundingBox(sorted);
        // In mode 2 this updates the radius and keeps the box just set. In mode 1 SetBoundingBox
        // did nothing, and the box is measured here from the setup pose, even when the mode was 1
        // before.
        ComputeBoundingBox();
        collisionKind = kind == kMaskKindRectangle ? 0 : SPRITE_COLLISION_SKELETON;
        return;
    }
    if (type != SPRITE_TYPE_BITMAP) return;
    collisionKind = kind == kMaskKindRectangle ? 0 : SPRITE_COLLISION_PRECISE;
    FreeRuntimeMasks();
    // Sprites of the game data keep their box and stored masks.
    if (!frameItems.empty() && !ownsFrames) return;
    MaskTemporaryBitmaps temporary;
    std::vector<const CBitmap32*> frames(static_cast<size_t>(frameCount), nullptr);
    // Without bitmaps of its own the sprite's frames are read back from the texture pages, but
    // only if pixels may be needed: a rectangle in mode 1 or 2 skips this slow step.
    const bool own = !bitmaps.empty();
    if (own)
    {
        for (int32_t i = 0; i < frameCount && i < static_cast<int32_t>(bitmaps.size()); ++i)
            frames[static_cast<size_t>(i)] = bitmaps[i];
    }
    else if (mode == 0 || kind != kMaskKindRectangle)
        for (int32_t i = 0; i < frameCount; ++i)
        {
            CBitmap32* made = GenerateBitmapDataForFrame(i);
            // Null is stored as well, so the list keeps one entry per frame; deleting a null
            // pointer does nothing, and MakeMask treats a null bitmap as having no pixels.
            temporary.bitmaps.push_back(made);
            frames[static_cast<size_t>(i)] = made;
        }
    bboxMode = mode;
    if (mode == 2)
    {
        // An ellipse or diamond is computed from the box alone, so its box may reach past the
        // frame. The other shapes are limited to the frame.
        if (kind == kMaskKindEllipse || kind == kMaskKindDiamond)
        {
            bboxLeft = sorted.left;
            bboxTop = sorted.top;
            bboxRight = sorted.right;
            bboxBottom = sorted.bottom;
        }
        else
        {
            const float maxX = static_cast<float>(std::max(width - 1, 0));
            const float maxY = static_cast<float>(std::max(height - 1, 0));
            bboxLeft = std::clamp(sorted.left, 0.0f, maxX);
            bboxRight = std::clamp(sorted.right, 0.0f, maxX);
            bboxTop = std::clamp(sorted.top, 0.0f, maxY);
            bboxBottom = std::clamp(sorted.bottom, 0.0f, maxY);
        }
    }
    else if (mode == 1)
    {
        bboxLeft = bboxTop = 0;
        bboxRight = static_cast<float>(width - 1);
        bboxBottom = static_cast<float>(height - 1);
    }
    else
    {
        constexpr float kFar = 3.4028235e38f;
        // Starts inside out with values no pixel can have, so that a sprite without a pixel above
        // the tolerance can be told apart afterwards.
        float l = kFar, t = kFar, r = -kFar, b = -kFar;
        // Sprites that own their frames and bitmaps also have each frame's page entry cut down to
        // its visible pixels.
        const bool trim = own && ownsFrames;
        for (int32_t i = 0; i < frameCount; ++i)
        {
            const CBitmap32* bitmap = frames[static_cast<size_t>(i)];
            if (bitmap == nullptr || !bitmap->IsValid()) continue;
            const uint32_t* pixels = bitmap->GetPixelBuffer();
            const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
            int32_t fl = w, ft = h, fr = -1, fb = -1; // the frame's pixels with alpha not 0
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const uint32_t alpha = MaskAlphaWord(pixels, w, h, x, y);
                    // Two measurements run side by side: the collision box counts pixels above the
                    // tolerance, over all frames, while the trim counts every pixel that is not
                    // fully transparent, for this frame alone. Trimming by the tolerance would cut
                    // off faint pixels from the drawn image.
                    if (alpha > tolerance)
                    {
                        l = std::min(l, static_cast<float>(x));
                        r = std::max(r, static_cast<float>(x));
                        t = std::min(t, static_cast<float>(y));
                        b = std::max(b, static_cast<float>(y));
                    }
                    if (alpha != 0)
                    {
                        fl = std::min(fl, x);
                        fr = std::max(fr, x);
                        ft = std::min(ft, y);
                        fb = std::max(fb, y);
                    }
                }
            TPageEntry* item = trim && i < static_cast<int32_t>(frameItems.size())
                                   ? frameItems[static_cast<size_t>(i)]
                                   : nullptr;
            if (item == nullptr) continue;
            // The source rectangle moves from where the last trim left it, so trimming twice lands
            // on the same pixels.
            const int32_t baseX = item->sourceX - item->targetX, baseY = item->sourceY - item->targetY;
            if (fr < 0)
            {
                // An empty frame keeps an entry of one pixel, not of zero, because
                // GenerateBitmapDataForFrame refuses entries without a size.
                item->targetX = item->targetY = 0;
                item->targetWidth = item->targetHeight = 1;
                item->sourceX = static_cast<int16_t>(baseX);
                item->sourceY = static_cast<int16_t>(baseY);
                item->sourceWidth = item->sourceHeight = 1;
                continue;
            }
            // The base is the place on the page where the frame's pixel (0, 0) would lie. With
            // source 100 and target 4 it is 96; visible columns 6 to 20 then give target 6, width
            // 15 and source 102.
            item->targetX = static_cast<int16_t>(fl);
            item->targetY = static_cast<int16_t>(ft);
            item->targetWidth = static_cast<int16_t>(fr - fl + 1);
            item->targetHeight = static_cast<int16_t>(fb - ft + 1);
            item->sourceX = static_cast<int16_t>(baseX + fl);
            item->sourceY = static_cast<int16_t>(baseY + ft);
            item->sourceWidth = item->targetWidth;
            item->sourceHeight = item->targetHeight;
        }
        // With no pixel above the tolerance the box shrinks to the single pixel (0, 0).
        if (l == kFar && t == kFar && r == -kFar && b == -kFar) l = t = r = b = 0;
        bboxLeft = l;
        bboxTop = t;
        bboxRight = r;
        bboxBottom = b;
    }
    if (kind == kMaskKindRectangle) return;
    runtimeMaskBox[0] = bboxLeft;
    runtimeMaskBox[1] = bboxTop;
    runtimeMaskBox[2] = bboxRight;
    runtimeMaskBox[3] = bboxBottom;
    const size_t size = static_cast<size_t>(MaskSizeOf(runtimeMaskBox));
    if (size == 0)
    {
        g_ConsoleOutput.Output("sprite_collision_mask: the box (%g, %g, %g, %g) is too large for a mask, its "
                               "rectangle stands for the shape\n",
                               bboxLeft, bboxTop, bboxRight, bboxBottom);
        return;
    }
    // The skeleton shape has no meaning for a bitmap sprite. The value -1 matches no shape in
    // MakeMask, so the masks stay clear.
    const int32_t maskKind = kind == kMaskKindSkeleton ? -1 : kind;
    if (separateMasks)
    {
        runtimeMasks.assign(static_cast<size_t>(frameCount), std::vector<uint8_t>(size, 0));
        for (int32_t i = 0; i < frameCount; ++i)
            MakeMask(nullptr, runtimeMasks[static_cast<size_t>(i)].data(), frames[static_cast<size_t>(i)],
                     maskKind, tolerance);
        return;
    }
    // One mask for every frame: the union of the frames' masks.
    runtimeMasks.assign(1, std::vector<uint8_t>(size, 0));
    // MakeMask writes the union so far joined with the new frame into this buffer, and the swap
    // makes the result the union for the next round. Frames whose first bytes are 0x80 and 0x01
    // leave 0x81.
    std::vector<uint8_t> frameMask(size, 0);
    for (int32_t i = 0; i < frameCount; ++i)
    {
        MakeMask(runtimeMasks[0].data(), frameMask.data(), frames[static_cast<size_t>(i)], maskKind,
                 tolerance);
        runtimeMasks[0].swap(frameMask);
    }
}

// Reads one frame back from its texture page and lays it out at full frame size, with transparent
// pixels where the page entry was trimmed. The caller owns the bitmap. Null is returned for a
// frame out of range, for sprites of another type, and when the page or its pixels cannot be had.
CBitmap32* CSprite::GenerateBitmapDataForFrame(int32_t frame) const
{
    if (frame < 0 || frame >= frameCount || type != SPRITE_TYPE_BITMAP) return nullptr;
    TPageEntry whole{};
    const TPageEntry* item = nullptr;
    if (frame < static_cast<int32_t>(frameItems.size()))
        item = frameItems[static_cast<size_t>(frame)];
    else if (frame < static_cast<int32_t>(framePages.size()))
    {
        // A frame that is a whole page.
        whole.sourceWidth = whole.targetWidth = whole.boundingWidth = static_cast<int16_t>(width);
        whole.sourceHeight = whole.targetHeight = whole.boundingHeight = static_cast<int16_t>(height);
        whole.texturePage = static_cast<int16_t>(framePages[static_cast<size_t>(frame)]);
        item = &whole;
    }
    if (item == nullptr || item->sourceWidth <= 0 || item->sourceHeight <= 0 || item->targetWidth <= 0 ||
        item->targetHeight <= 0)
        return nullptr;
    CTexturePage* page = GR_Texture_GetPage(item->texturePage, 1, 0, 1, 1);
    if (page == nullptr || page->substitute || page->texture == nullptr) return nullptr;
    if (page->texture->format != kMaskFormatRGBA8)
    {
        KQError("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                GR_Surface_FormatName(page->texture->format), GR_Surface_FormatName(kMaskFormatRGBA8));
        return nullptr;
    }
    uint8_t* read = GR_Texture_ReadPixels(page->texture, item->sourceX, item->sourceY, item->sourceWidth,
                                          item->sourceHeight);
    if (read == nullptr) return nullptr;
    const int32_t tw = item->targetWidth, th = item->targetHeight, sw = item->sourceWidth,
                  sh = item->sourceHeight;
    // Frame pixels per page pixel. For a target 16 wide from a source 8 wide the ratio is 2, and
    // target column 5 reads source column 2.
    const float rx = static_cast<float>(tw) / sw, ry = static_cast<float>(th) / sh;
    // The bounding size and the offsets are frame pixels already (a page stored smaller than the
    // frame only shrinks the source rectangle), so the bitmap is the whole frame.
    const int32_t w = std::max(tw, static_cast<int32_t>(item->boundingWidth));
    const int32_t h = std::max(th, static_cast<int32_t>(item->boundingHeight));
    auto* bitmap = new CBitmap32(w, h, 0);
    uint32_t* out = bitmap->GetPixelBuffer();
    std::fill(out, out + static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    // An entry that would stick out on the right or at the bottom is moved back so that it ends at
    // the bitmap's edge. A negative target stays negative, and the bounds test in the loop skips
    // the pixels that fall outside.
    const int32_t x0 = std::min(static_cast<int32_t>(item->targetX), w - tw);
    const int32_t y0 = std::min(static_cast<int32_t>(item->targetY), h - th);
    const auto* source = reinterpret_cast<const uint32_t*>(read);
    for (int32_t i = 0; i < th; ++i)
        for (int32_t j = 0; j < tw; ++j)
        {
            int32_t col = j, row = i;
            if (tw != sw || th != sh)
            {
                // Limited to the last source column, because rounding in the division could
                // otherwise give one column too many.
                col = std::min(static_cast<int32_t>(std::trunc(static_cast<float>(j) / rx)), sw - 1);
                row = std::min(static_cast<int32_t>(std::trunc(static_cast<float>(i) / ry)), sh - 1);
            }
            const int32_t dx = x0 + j, dy = y0 + i;
            if (dx < 0 || dy < 0 || dx >= w || dy >= h) continue;
            uint32_t pixel;
            std::memcpy(&pixel,
                        source + static_cast<size_t>(row) * static_cast<size_t>(sw) +
                            static_cast<size_t>(col),
                        sizeof(pixel));
            out[static_cast<size_t>(dy) * static_cast<size_t>(w) + static_cast<size_t>(dx)] = pixel;
        }
    MEM_FREE(read);
    return bitmap;
}

bool CSprite::GenerateAllBitmapData()
{
    if (type != SPRITE_TYPE_BITMAP) return false;
    // The old bitmaps are released before the frames are read back. If a frame fails, the function
    // returns false and the frames made so far stay in the list, so a caller must not take a
    // nonempty list as complete.
    bitmaps.Free();
    for (int32_t i = 0; i < frameCount; ++i)
    {
        CBitmap32* made = GenerateBitmapDataForFrame(i);
        if (made == nullptr) return false;
        bitmaps.push_back(made);
    }
    return true;
}

void CSprite::SetMasksFromChunk(const uint8_t* masks, int32_t count, int32_t width_, int32_t height_)
{
    // The pointer is kept and nothing is copied, so the chunk's memory must outlive the sprite's
    // use of it.
    maskData = count > 0 ? masks : nullptr;
    maskCount = std::max(count, 0);
    // One mask per frame is assumed exactly when the counts agree; otherwise the first mask serves
    // all frames. frameCount must be set before this call.
    maskPerFrame = count == frameCount;
    // The masks' left and top come from the bounding box of this moment, so the box must be loaded
    // first. A width of 0 makes MaskBoxOf fall back to the current box.
    storedMaskLeft = static_cast<int32_t>(std::trunc(bboxLeft));
    storedMaskTop = static_cast<int32_t>(std::trunc(bboxTop));
    storedMaskWidth = std::max(width_, 0);
    storedMaskHeight = std::max(height_, 0);
}

bool Skeleton_GetBounds(const SkelSkeleton* skeleton, float bounds[4])
{
    // Starts inside out. If no region or mesh is found these values are written to bounds as they
    // are, so the array means something only when the function returns true.
    float minX = 2147483648.0f, minY = 2147483648.0f, maxX = -2147483648.0f, maxY = -2147483648.0f;
    bool found = false;
    std::vector<float> world;
    if (skeleton != nullptr)
        for (int i = 0; i < skeleton->slots.Size(); ++i)
        {
            const SkelSlot* slot = skeleton->slots[i];
            const SkelAttachment* attachment = slot != nullptr ? slot->attachment : nullptr;
            if (attachment == nullptr) continue;
            if (attachment->type == SKEL_ATTACHMENT_REGION)
            {
                SkelAttachment_ApplySequence(slot, slot->attachment);
                // A region has four corners of two floats. The vector is resized for each
                // attachment, so the loop below sees only the current one's vertices.
                world.resize(8);
                static_cast<const SkelRegionAttachment*>(attachment)
                    ->ComputeWorldVertices(slot->bone, world.data(), 0, 2);
            }
            else if (attachment->type == SKEL_ATTACHMENT_MESH)
            {
                const auto* mesh = static_cast<const SkelMeshAttachment*>(attachment);
                world.resize(static_cast<size_t>(std::max(mesh->worldVerticesLength, 0)));
                mesh->ComputeWorldVertices(slot, 0, mesh->worldVerticesLength, world.data(), 0, 2);
            }
            else
                continue;
            for (size_t k = 0; k + 1 < world.size(); k += 2)
            {
                // Vertices are truncated toward zero before they are compared, so the bounds are
                // whole numbers.
                const float x = std::trunc(world[k]), y = std::trunc(world[k + 1]);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                found = true;
            }
        }
    bounds[0] = minX;
    bounds[1] = minY;
    bounds[2] = maxX;
    bounds[3] = maxY;
    return found;
}

namespace
{
// The bounds of the skeleton in its setup pose: its own skin first, then each skin of the data.
bool SkeletonSetupBounds(CSkeletonInstance* si, float bounds[4])
{
    if (si == nullptr || si->skeleton == nullptr) return false;
    // Set before the pose is computed, as it decides the direction of y in the transforms. It
    // takes no skeleton, so it is a setting shared by all of them.
    Skel_SetYDown(true);
    SkelSkeleton* skeleton = si->skeleton;
    skeleton->SetToSetupPose();
    skeleton->UpdateWorldTransform();
    if (Skeleton_GetBounds(skeleton, bounds)) return true;
    // Some skeletons have attachments only in their named skins, so the default pose shows nothing
    // to measure. Each skin is tried in turn, with the slots set up again to pick up its
    // attachments, and the first that gives bounds decides; the skins are not joined. The skeleton
    // is left in this pose and with this skin.
    for (SkelSkin* skin : si->skeletonData->skins)
    {
        skeleton->SetSkin(skin);
        skeleton->SetSlotsToSetupPose();
        skeleton->UpdateWorldTransform();
        if (Skeleton_GetBounds(skeleton, bounds)) return true;
    }
    return false;
}
} // namespace

void CSprite::ComputeSkeletonBox()
{
    if (skeleton == nullptr) return;
    // Posed on an instance of its own, since measuring resets the pose and may change the skin. If
    // nothing can be measured, the bounding box stays as it was.
    CSkeletonInstance temporary(skeleton);
    float b[4];
    if (!SkeletonSetupBounds(&temporary, b)) return;
    // Posed y-down, so the box is in screen order already.
    bboxLeft = std::min(b[0], b[2]);
    bboxRight = std::max(b[0], b[2]);
    bboxTop = std::min(b[1], b[3]);
    bboxBottom = std::max(b[1], b[3]);
}

bool CSprite::GetSkeletonSize(CSkeletonInstance* si, int32_t* outWidth, int32_t* outHeight) const
{
    float b[4];
    // Works on the instance that is passed in, so afterwards it stands in its setup pose, possibly
    // with another skin. The outputs are not written when this fails.
    if (!SkeletonSetupBounds(si, b)) return false;
    *outWidth = static_cast<int32_t>(std::trunc(b[2] - b[0] + 0.5f));
    *outHeight = static_cast<int32_t>(std::trunc(b[3] - b[1] + 0.5f));
    return true;
}

bool CSprite::FindSkeletonSlots(Instance* instance, int32_t list, float x, float y)
{
    if (type != SPRITE_TYPE_SKELETON || skeleton == nullptr || instance == nullptr) return false;
    CSkeletonInstance* si = instance->GetSkeletonInstance();
    float frame = instance->GetImageIndex();
    if (si != nullptr)
    {
        const float n = si->GetAnimationFrameCount(this, 0);
        // The image index may run past the animation, so it is wrapped to its frame count; a count
        // of 0 is left alone because there is no range to wrap into. Without a skeleton instance
        // the index is used as it is.
        if (n > 0) frame = WrapFloat(frame, n);
    }
    skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, list, frame, instance->x, instance->y,
                               instance->image_xscale, instance->image_yscale, instance->image_angle, x, y);
    // True means that the search was made, not that a slot was found; what it finds goes to the
    // list.
    return true;
}
