// The per-pixel collision tests of a sprite placed like an instance: masks against masks, and
// points, rectangles, ellipses and segments against a mask, in the whole-pixel and the pixel-centre
// forms.
#include <cmath>
#include <utility>

#include "Code/Code_Value.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr float kMaskPi = 3.1415927f;
constexpr float kMaskAngleEpsilon = 0.0001f;

// Exact for coordinates above -32768.
float MaskFloor(float v)
{
    return std::trunc(v + 32768.0f) - 32768.0f;
}
float MaskCeil(float v)
{
    return 32768.0f - std::trunc(32768.0f - v);
}

int32_t MaskWrap(int32_t value, int32_t count)
{
    const int32_t r = value % count;
    return r < 0 ? r + count : r;
}

// A room point to frame coordinates for a sprite placed at (x, y) with scales and an angle.
struct MaskPlacement
{
    float x, y, sx, sy, c = 1, s = 0, ox, oy;
    MaskPlacement(const CSprite* sprite, float x_, float y_, float sx_, float sy_, float angle, bool rotate)
        : x(x_), y(y_), sx(sx_), sy(sy_), ox(static_cast<float>(sprite->xOrigin)),
          oy(static_cast<float>(sprite->yOrigin))
    {
        if (!rotate) return;
        const float a = -angle * kMaskPi / 180.0f;
        c = std::cos(a);
        s = std::sin(a);
    }
    // The frame point of an offset (dx, dy) from the position.
    void Map(float dx, float dy, float* u, float* v) const
    {
        *u = (c * dx + s * dy) / sx + ox;
        *v = (-s * dx + c * dy) / sy + oy;
    }
};

// The pixel-centre form: inside the frame's box and, with a mask, on a set bit.
bool MaskSampleInside(const CSprite* sprite, const uint8_t* mask, float u, float v)
{
    if (!(u >= sprite->bboxLeft && u < sprite->bboxRight + 1 && v >= sprite->bboxTop && v < sprite->bboxBottom + 1))
        return false;
    return mask == nullptr ||
           sprite->MaskBit(static_cast<int32_t>(std::trunc(u)), static_cast<int32_t>(std::trunc(v)), mask);
}

bool MaskPixelInBox(const CSprite* sprite, int32_t fx, int32_t fy)
{
    return fx >= static_cast<int32_t>(sprite->bboxLeft) && fx <= static_cast<int32_t>(sprite->bboxRight) &&
           fy >= static_cast<int32_t>(sprite->bboxTop) && fy <= static_cast<int32_t>(sprite->bboxBottom);
}

// The whole-pixel form of one sprite at pixel (i, j).
struct MaskCompatSide
{
    const CSprite* sprite;
    const uint8_t* mask;
    MaskPlacement place;
    bool rotated;
    bool identity;
    float rx, ry;

    bool Accepts(int32_t i, int32_t j) const
    {
        int32_t fx, fy;
        if (identity)
        {
            fx = i - static_cast<int32_t>(rx) + sprite->xOrigin;
            fy = j - static_cast<int32_t>(ry) + sprite->yOrigin;
        }
        else if (!rotated)
        {
            fx = static_cast<int32_t>(std::trunc((static_cast<float>(i) - place.x) / place.sx + place.ox));
            fy = static_cast<int32_t>(std::trunc((static_cast<float>(j) - place.y) / place.sy + place.oy));
        }
        else
        {
            float u, v;
            place.Map(static_cast<float>(i) - place.x, static_cast<float>(j) - place.y, &u, &v);
            if (!(u >= 0 && u < static_cast<float>(sprite->width) && v >= 0 && v < static_cast<float>(sprite->height)))
                return false;
            if (mask == nullptr) return true;
            fx = static_cast<int32_t>(std::trunc(u));
            fy = static_cast<int32_t>(std::trunc(v));
            return MaskPixelInBox(sprite, fx, fy) && sprite->MaskBit(fx, fy, mask);
        }
        if (!MaskPixelInBox(sprite, fx, fy)) return false;
        return mask == nullptr || sprite->MaskBit(fx, fy, mask);
    }
};

bool MaskScaleIsOne(float s, float e)
{
    return s >= static_cast<float>(1.0 - e) && s <= static_cast<float>(1.0 + e);
}

// The frame pixel of a whole-pixel sample (i, j) relative to the position: the plain offset
// without scale and rotation, else the floored frame point of the pixel's centre.
void MaskCompatPixel(const MaskPlacement& place, bool plain, float i, float j, int32_t* fx, int32_t* fy)
{
    if (plain)
    {
        *fx = static_cast<int32_t>(std::trunc(i - place.x + 0.5f + place.ox));
        *fy = static_cast<int32_t>(std::trunc(j - place.y + 0.5f + place.oy));
        return;
    }
    float u, v;
    place.Map(i - place.x + 0.5f, j - place.y + 0.5f, &u, &v);
    *fx = static_cast<int32_t>(MaskFloor(u));
    *fy = static_cast<int32_t>(MaskFloor(v));
}
} // namespace

int32_t CSprite::MaskRowBytes() const
{
    return (static_cast<int32_t>(std::trunc(bboxRight - bboxLeft + 1)) + 7) / 8;
}

int32_t CSprite::MaskRows() const
{
    return static_cast<int32_t>(std::trunc(bboxBottom - bboxTop + 1));
}

int32_t CSprite::MaskSize() const
{
    const int32_t rows = MaskRows(), bytes = MaskRowBytes();
    return rows > 0 && bytes > 0 ? rows * bytes : 0;
}

const uint8_t* CSprite::GetMaskData(int32_t frame) const
{
    if (maskData == nullptr || maskCount <= 0) return nullptr;
    const int32_t n = maskPerFrame ? MaskWrap(frame, maskCount) : 0;
    return maskData + static_cast<size_t>(n) * static_cast<size_t>(MaskSize());
}

bool CSprite::MaskBit(int32_t x, int32_t y, const uint8_t* mask) const
{
    if (mask == nullptr) return true;
    const int32_t left = static_cast<int32_t>(bboxLeft), top = static_cast<int32_t>(bboxTop);
    if (x < left || y < top || x > static_cast<int32_t>(bboxRight) || y > static_cast<int32_t>(bboxBottom))
        return false;
    const int32_t cx = x - left;
    return (mask[(y - top) * MaskRowBytes() + cx / 8] >> (7 - cx % 8) & 1) != 0;
}

bool CSprite::PreciseCollision(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                               const float* boxB, float xA, float yA, float sxA, float syA, float angleA, float xB,
                               float yB, float sxB, float syB, float angleB) const
{
    if (sxA == 0 || syA == 0 || sxB == 0 || syB == 0 || b == nullptr) return false;
    const float left = MaskFloor(std::fmax(boxA[0], boxB[0])), right = MaskCeil(std::fmin(boxA[2], boxB[2]));
    const float top = MaskFloor(std::fmax(boxA[1], boxB[1])), bottom = MaskCeil(std::fmin(boxA[3], boxB[3]));
    const MaskPlacement pa(this, xA, yA, sxA, syA, angleA, std::fabs(static_cast<double>(angleA)) > g_MathEpsilon);
    const MaskPlacement pb(b, xB, yB, sxB, syB, angleB, std::fabs(static_cast<double>(angleB)) > g_MathEpsilon);
    const uint8_t* maskA = GetMaskData(frameA);
    const uint8_t* maskB = b->GetMaskData(frameB);
    for (float px = left + 0.5f; px < right; px += 1)
        for (float py = top + 0.5f; py < bottom; py += 1)
        {
            float u, v;
            pa.Map(px - xA, py - yA, &u, &v);
            if (!MaskSampleInside(this, maskA, u, v)) continue;
            pb.Map(px - xB, py - yB, &u, &v);
            if (MaskSampleInside(b, maskB, u, v)) return true;
        }
    return false;
}

bool CSprite::PreciseCollisionCompat(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                                     const float* boxB, float xA, float yA, float sxA, float syA, float angleA,
                                     float xB, float yB, float sxB, float syB, float angleB) const
{
    if (b == nullptr || frameCount < 1 || b->frameCount < 1) return false;
    if (sxA == 0 || syA == 0 || sxB == 0 || syB == 0) return false;
    const int32_t i0 = static_cast<int32_t>(std::trunc(std::fmax(boxA[0], boxB[0])));
    const int32_t i1 = static_cast<int32_t>(std::trunc(std::fmin(boxA[2], boxB[2])));
    const int32_t j0 = static_cast<int32_t>(std::trunc(std::fmax(boxA[1], boxB[1])));
    const int32_t j1 = static_cast<int32_t>(std::trunc(std::fmin(boxA[3], boxB[3])));
    if (i0 > i1 || j0 > j1) return false;
    const double e = g_MathEpsilon;
    const bool identity = MaskScaleIsOne(sxA, e) && MaskScaleIsOne(syA, e) && MaskScaleIsOne(sxB, e) &&
                          MaskScaleIsOne(syB, e) && std::fabs(angleA) <= e && std::fabs(angleB) <= e;
    const uint8_t* maskA = GetMaskData(frameA);
    const uint8_t* maskB = b->GetMaskData(frameB);
    if (identity && maskA == nullptr && maskB == nullptr) return true;
    // Off the identity, a mirrored axis takes the position one pixel back.
    if (!identity)
    {
        xA -= sxA < 0 ? 1.0f : 0.0f;
        yA -= syA < 0 ? 1.0f : 0.0f;
        xB -= sxB < 0 ? 1.0f : 0.0f;
        yB -= syB < 0 ? 1.0f : 0.0f;
    }
    const bool rotA = std::fabs(angleA) > e, rotB = std::fabs(angleB) > e;
    const MaskCompatSide a{this, maskA, MaskPlacement(this, xA, yA, sxA, syA, angleA, rotA), rotA, identity,
                           std::nearbyint(xA), std::nearbyint(yA)};
    const MaskCompatSide sb{b, maskB, MaskPlacement(b, xB, yB, sxB, syB, angleB, rotB), rotB, identity,
                            std::nearbyint(xB), std::nearbyint(yB)};
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
            if (a.Accepts(i, j) && sb.Accepts(i, j)) return true;
    return false;
}

bool CSprite::PointInMask(int32_t frame, float x, float y, float sx, float sy, float angle, float px,
                          float py) const
{
    if (frameCount < 1) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (sx == 0 || sy == 0) return false;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(angle) >= kMaskAngleEpsilon);
    float u, v;
    place.Map(px - x, py - y, &u, &v);
    return MaskBit(static_cast<int32_t>(MaskFloor(u)), static_cast<int32_t>(MaskFloor(v)), mask);
}

bool CSprite::PointInMaskCompat(int32_t frame, float x, float y, float px, float py, float sx, float sy,
                                float angle) const
{
    if (frameCount < 1) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (sx == 0 || sy == 0) return false;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(angle) >= kMaskAngleEpsilon);
    float u, v;
    place.Map(px - (x - 0.5f), py - (y - 0.5f), &u, &v);
    return MaskBit(static_cast<int32_t>(MaskFloor(u)), static_cast<int32_t>(MaskFloor(v)), mask);
}

bool CSprite::RectInMask(int32_t frame, const float* box, const SpriteRect& rect, float x, float y, float sx,
                         float sy, float angle) const
{
    if (frameCount < 1) return false;
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (sx == 0 || sy == 0) return false;
    const MaskPlacement place(this, x, y, sx, sy, angle, std::fabs(static_cast<double>(angle)) > g_MathEpsilon);
    const float right = MaskCeil(std::fmin(box[2], rect.right)), bottom = MaskCeil(std::fmin(box[3], rect.bottom));
    for (float px = MaskFloor(std::fmax(box[0], rect.left)) + 0.5f; px < right; px += 1)
    {
        if (px < rect.left || px > rect.right) continue;
        for (float py = MaskFloor(std::fmax(box[1], rect.top)) + 0.5f; py < bottom; py += 1)
        {
            if (py < rect.top || py > rect.bottom) continue;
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
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (frameCount < 1 || sx == 0 || sy == 0) return false;
    const bool plain = sx == 1 && sy == 1 && std::fabs(angle) < kMaskAngleEpsilon;
    const MaskPlacement place(this, x, y, sx, sy, angle, !plain);
    const int32_t i0 = static_cast<int32_t>(std::trunc(std::fmax(box[0], rect.left)));
    const int32_t i1 = static_cast<int32_t>(std::trunc(std::fmin(box[2], rect.right)));
    const int32_t j0 = static_cast<int32_t>(std::trunc(std::fmax(box[1], rect.top)));
    const int32_t j1 = static_cast<int32_t>(std::trunc(std::fmin(box[3], rect.bottom)));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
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
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (frameCount < 1 || sx == 0 || sy == 0) return false;
    const float cx = (ellipse.left + ellipse.right) / 2, cy = (ellipse.top + ellipse.bottom) / 2;
    const float rx = (ellipse.right - ellipse.left) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    if (!(rx > 0 && ry > 0)) return false;
    const bool plain = sx == 1 && sy == 1 && std::fabs(angle) < kMaskAngleEpsilon;
    const MaskPlacement place(this, x, y, sx, sy, angle, !plain);
    const int32_t i0 = static_cast<int32_t>(std::trunc(std::fmax(box[0], ellipse.left)));
    const int32_t i1 = static_cast<int32_t>(std::trunc(std::fmin(box[2], ellipse.right)));
    const int32_t j0 = static_cast<int32_t>(std::trunc(std::fmax(box[1], ellipse.top)));
    const int32_t j1 = static_cast<int32_t>(std::trunc(std::fmin(box[3], ellipse.bottom)));
    for (int32_t i = i0; i <= i1; ++i)
        for (int32_t j = j0; j <= j1; ++j)
        {
            const float ex = (static_cast<float>(i) - cx) / rx, ey = (static_cast<float>(j) - cy) / ry;
            if (ex * ex + ey * ey > 1) continue;
            int32_t fx, fy;
            if (plain)
            {
                fx = static_cast<int32_t>(static_cast<float>(i) - x + place.ox);
                fy = static_cast<int32_t>(static_cast<float>(j) - y + place.oy);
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
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return frameCount >= 1;
    if (frameCount < 1 || sx == 0 || sy == 0) return false;
    if (x1 == x2 && y1 == y2) return PointInMask(frame, std::trunc(x), std::trunc(y), sx, sy, angle, x1, y1);
    const MaskPlacement place(this, x, y, sx, sy, angle, true);
    const bool alongX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
    // The walk runs along the major axis from the end point with the smaller coordinate on it.
    float a0 = alongX ? x1 : y1, b0 = alongX ? y1 : x1, a1 = alongX ? x2 : y2, b1 = alongX ? y2 : x2;
    if (a1 < a0)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const float low = std::fmax(alongX ? box[0] : box[1], a0), high = std::fmin(alongX ? box[2] : box[3], a1);
    const float slope = (b1 - b0) / (a1 - a0);
    for (float a = low; a <= high; a += 1)
    {
        const float b = b0 + (a - a0) * slope;
        float u, v;
        place.Map((alongX ? a : b) - x, (alongX ? b : a) - y, &u, &v);
        if (MaskBit(static_cast<int32_t>(MaskFloor(u)), static_cast<int32_t>(MaskFloor(v)), mask)) return true;
    }
    return false;
}

bool CSprite::LineInMaskCompat(int32_t frame, const float* box, float x, float y, float x1, float y1, float x2,
                               float sx, float sy, float angle, float y2) const
{
    const uint8_t* mask = GetMaskData(frame);
    if (mask == nullptr) return true;
    if (frameCount < 1 || sx == 0 || sy == 0) return false;
    if (x1 == x2 || y1 == y2)
        return RectInMaskCompat(frame, box, x, y, {x1, std::fmin(y1, y2), x2, std::fmax(y1, y2)}, sx, sy, angle);
    const MaskPlacement place(this, x, y, sx, sy, angle, true);
    const bool alongY = std::fabs(x2 - x1) < std::fabs(y2 - y1);
    float a0 = alongY ? y1 : x1, b0 = alongY ? x1 : y1, a1 = alongY ? y2 : x2, b1 = alongY ? x2 : y2;
    if (a1 < a0)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int32_t low = static_cast<int32_t>(std::trunc(std::fmax(alongY ? box[1] : box[0], a0)));
    const int32_t high = static_cast<int32_t>(std::trunc(std::fmin(alongY ? box[3] : box[2], a1)));
    const float slope = (b1 - b0) / (a1 - a0);
    for (int32_t n = low; n <= high; ++n)
    {
        const float a = static_cast<float>(n), b = b0 + (a - a0) * slope;
        float u, v;
        place.Map((alongY ? b : a) - x + 0.5f, (alongY ? a : b) - y + 0.5f, &u, &v);
        const int32_t fx = static_cast<int32_t>(MaskFloor(u)), fy = static_cast<int32_t>(MaskFloor(v));
        if (MaskPixelInBox(this, fx, fy) && MaskBit(fx, fy, mask)) return true;
    }
    return false;
}
