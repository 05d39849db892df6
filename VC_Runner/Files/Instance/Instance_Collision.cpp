/*
 * Decides whether two instances touch, or whether one instance meets a point, rectangle, line or
 * ellipse. The tests narrow down: bounding boxes first, then, for sprites of the turned kind,
 * corner quads by separating axes, and last the skeleton or pixel mask if the sprite and the
 * caller call for it. The boxes live in the instances and may be out of date, so they are
 * refreshed before they are read; Collision_Instance leaves this to its caller when `refresh` is
 * false. The wholePixelCollisions option runs through most tests: it widens right and bottom edges
 * by one and selects the Compat mask functions.
 */
#include "Instance/Instance_Collision.h"

#include <algorithm>
#include <cmath>

#include "Debug/Debug_Profiler.h"
#include "Instance/Instance.h"
#include "Option/Option.h"
#include "Sprite/Sprite_Main.h"
#include "Animation/SkeletonAnimation_Class.h"

namespace
{
constexpr float kCollisionPi = 3.1415927f;
// Deactivated is not among these flags, so a caller that wants deactivated instances left out has
// to skip them itself.
constexpr uint32_t kCollisionGone = INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY;
// Sprites of this kind collide with their box turned by image_angle, not only with the upright
// bbox around it.
constexpr int32_t kCollisionKindRotated = 2;

bool CollisionGone(const Instance* instance)
{
    return (instance->m_instanceFlags & kCollisionGone) != 0;
}

// The callers test the result for null, directly or through CollisionHasFrames, before they read
// from it.
const CSprite* CollisionSpriteOf(const Instance* instance)
{
    return Sprite_Data(instance->CollisionSpriteIndex());
}

bool CollisionHasFrames(const CSprite* sprite)
{
    return sprite != nullptr && sprite->frameCount != 0;
}

// Cuts toward zero, so an image_index of 2.9 gives frame 2. The number is not wrapped to the
// sprite's frame count here.
int32_t CollisionFrameOf(const Instance* instance)
{
    return static_cast<int32_t>(std::trunc(instance->image_index));
}

// The projection interval of the corners on an axis.
void CollisionProjectCorners(const float* points, int32_t count, float ax, float ay, float* low, float* high)
{
    *low = *high = points[0] * ax + points[1] * ay;
    for (int32_t i = 1; i < count; ++i)
    {
        const float p = points[2 * i] * ax + points[2 * i + 1] * ay;
        *low = std::min(*low, p);
        *high = std::max(*high, p);
    }
}

// True when the edge normals of `quad` separate the two point sets.
bool CollisionQuadAxesSeparate(const float quad[8], const float* points, int32_t count)
{
    for (int32_t e = 0; e < 4; ++e)
    {
        const int32_t n = (e + 1) % 4;
        // The edge (dx, dy) turned by a quarter to (-dy, dx). It is left unnormalised because both
        // intervals scale by the same length. An edge of length zero gives the axis (0, 0), on
        // which both intervals are 0 and nothing is separated.
        const float ax = -(quad[2 * n + 1] - quad[2 * e + 1]), ay = quad[2 * n] - quad[2 * e];
        float l0, h0, l1, h1;
        CollisionProjectCorners(quad, 4, ax, ay, &l0, &h0);
        CollisionProjectCorners(points, count, ax, ay, &l1, &h1);
        if (h1 < l0 || h0 < l1) return true;
    }
    return false;
}

// The separating-axis test of both instances' turned boxes.
bool CollisionRotatedBoxesOverlap(Instance* a, Instance* b)
{
    float qa[8], qb[8];
    a->GetRotatedCorners(qa);
    b->GetRotatedCorners(qb);
    return Collision_QuadsOverlap(qa, qb);
}

// The skeleton test of an instance whose collision sprite is a skeleton sprite against another.
bool CollisionSkeletonTest(Instance* s, Instance* o)
{
    s->RefreshCollisionBox(true);
    o->RefreshCollisionBox(true);
    const bool whole = g_GameOptions.wholePixelCollisions;
    // Widens or narrows only the right and bottom of `s`; those of `o` get 1 in both modes. With s
    // ending at 10 and o starting at 10, whole-pixel mode compares 10 >= 11 and goes on, the other
    // mode 10 >= 9.99999 and misses.
    const float e = whole ? 1.0f : -0.00001f;
    if (o->bbox[0] >= s->bbox[2] + e || s->bbox[0] >= o->bbox[2] + 1 || o->bbox[1] >= s->bbox[3] + e ||
        s->bbox[1] >= o->bbox[3] + 1)
        return false;
    const CSprite* os = CollisionSpriteOf(o);
    if (!CollisionHasFrames(os)) return false;
    CSkeletonInstance* mine = s->GetCollisionSkeleton();
    if (CSkeletonInstance* theirs = o->GetCollisionSkeleton())
    {
        const float sf = s->GetCollisionFrame(true), of = o->GetCollisionFrame(true);
        return mine != nullptr &&
               mine->CollideSkeleton(sf, s->x, s->y, s->image_xscale, s->image_yscale, s->image_angle, theirs,
                                     of, o->x, o->y, o->image_xscale, o->image_yscale, o->image_angle);
    }
    // Against a sprite with neither skeleton nor precise mask, the overlap of the boxes decides
    // alone, and `mine` is not consulted.
    if (os->collisionKind != SPRITE_COLLISION_PRECISE) return true;
    const int32_t frame = os->collisionKind == SPRITE_COLLISION_SKELETON ? 0 : CollisionFrameOf(o);
    return mine != nullptr &&
           mine->CollideMask(s->GetCollisionFrame(true), s->x, s->y, s->image_xscale, s->image_yscale,
                             s->image_angle, os, os->GetMaskData(frame), o->bbox, frame, o->x, o->y,
                             o->image_xscale, o->image_yscale, o->image_angle);
}

// True when the shared part of two spans covers a pixel centre. Spans sharing 1.2 to 1.4 give
// floor(1.69999) = 1 and floor(1.9) = 1, a miss; 1.2 to 1.6 gives 1 and 2, a hit. The spans must
// already overlap, since reversed ends would also differ. The 0.49999 lets a low edge exactly on a
// centre, such as 1.5, still count.
bool CollisionCoversPixelCentre(float lowA, float lowB, float highA, float highB)
{
    return std::floor(std::max(lowA, lowB) + 0.49999f) != std::floor(std::min(highA, highB) + 0.5f);
}
} // namespace

// Works from the sprite's own box, not from bbox, so it needs no refresh first. Without a sprite
// all four corners fall on the instance's position.
void Instance::GetRotatedCorners(float corners[8])
{
    const CSprite* s = CollisionSpriteOf(this);
    float l = 0, t = 0, r = 0, b = 0;
    // The sprite may supply a scaled box itself; the block below computes one only when it does
    // not.
    if (s != nullptr && !s->GetScaledBoundingBox(image_xscale, image_yscale, &l, &t, &r, &b))
    {
        const float ox = static_cast<float>(s->xOrigin), oy = static_cast<float>(s->yOrigin);
        l = image_xscale * (std::min(s->bboxLeft, s->bboxRight) - ox);
        // The right and bottom edges name the last pixel inside, hence the + 1. With left 0, right
        // 15, origin 8 and scale 2 the box runs from 2 * (0 - 8) = -16 to 2 * (15 - 8 + 1) = 16. A
        // negative scale swaps the sides, which the axis tests tolerate.
        r = image_xscale * (std::max(s->bboxLeft, s->bboxRight) - ox + 1);
        t = image_yscale * (std::min(s->bboxTop, s->bboxBottom) - oy);
        b = image_yscale * (std::max(s->bboxTop, s->bboxBottom) - oy + 1);
    }
    // Negated because y grows downward: at image_angle 90 the local point (10, 0) lands at (x, y -
    // 10), a counter-clockwise turn on screen.
    const float a = -image_angle * kCollisionPi / 180.0f;
    const float c = std::cos(a), sn = std::sin(a);
    const float local[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int32_t i = 0; i < 4; ++i)
    {
        corners[2 * i] = x + local[i][0] * c - local[i][1] * sn;
        corners[2 * i + 1] = y + local[i][1] * c + local[i][0] * sn;
    }
}

bool Collision_QuadsOverlap(const float a[8], const float b[8])
{
    // Both directions are needed, as the separating axis may belong to either quad alone.
    return !CollisionQuadAxesSeparate(a, b, 4) && !CollisionQuadAxesSeparate(b, a, 4);
}

// A point is a set of one corner, so its interval on each axis is a single value. Points on the
// outline count as inside.
bool Collision_QuadContainsPoint(const float quad[8], float x, float y)
{
    const float p[2] = {x, y};
    return !CollisionQuadAxesSeparate(quad, p, 1);
}

bool Collision_QuadMeetsSegment(const float quad[8], float x1, float y1, float x2, float y2)
{
    const float seg[4] = {x1, y1, x2, y2};
    if (CollisionQuadAxesSeparate(quad, seg, 2)) return false;
    // The segment's own normal is the last axis to try: a slanted line can pass a corner of the
    // quad without any of the quad's edge normals separating them. A segment of length zero makes
    // this axis (0, 0), and the quad's axes decide alone.
    const float ax = -(y2 - y1), ay = x2 - x1;
    float l0, h0, l1, h1;
    CollisionProjectCorners(quad, 4, ax, ay, &l0, &h0);
    CollisionProjectCorners(seg, 2, ax, ay, &l1, &h1);
    return !(h1 < l0 || h0 < l1);
}

bool Collision_QuadMeetsRectangle(const float quad[8], float left, float top, float right, float bottom)
{
    // The corners go round the rectangle, because the axis test takes neighbours in the array as
    // edges.
    const float rect[8] = {left, top, right, top, right, bottom, left, bottom};
    return Collision_QuadsOverlap(quad, rect);
}

bool Collision_QuadMeetsEllipse(const float quad[8], float left, float top, float right, float bottom)
{
    const float rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
    // Guards the division by rx below; written as a negation, it also turns away NaN.
    if (!(rx > 0)) return false;
    // Scaling x by ry / rx turns the ellipse into a circle of radius ry.
    const float k = ry / rx;
    // For an ellipse from 0 to 20 by 0 to 10, rx is 10, ry 5 and k 0.5, so the centre moves from x
    // = 10 to x = 5 and the radius is 5 in both directions.
    const float cx = (left + right) / 2 * k, cy = (top + bottom) / 2;
    float scaled[8];
    for (int32_t i = 0; i < 4; ++i)
    {
        scaled[2 * i] = quad[2 * i] * k;
        scaled[2 * i + 1] = quad[2 * i + 1];
    }
    // Two edges are enough: opposite sides stay parallel under the scaling, so the other two would
    // repeat the same axes.
    for (int32_t e = 0; e < 2; ++e)
    {
        float ax = -(scaled[2 * e + 3] - scaled[2 * e + 1]), ay = scaled[2 * e + 2] - scaled[2 * e];
        // Unlike in the quad tests the axis must have length 1 here, because the radius ry is
        // added to the projected centre in plain units. An edge without length has no direction
        // and is passed over.
        const float len = std::sqrt(ax * ax + ay * ay);
        if (!(len > 0)) continue;
        ax /= len;
        ay /= len;
        float l0, h0;
        CollisionProjectCorners(scaled, 4, ax, ay, &l0, &h0);
        const float c = cx * ax + cy * ay;
        if (c + ry < l0 || h0 < c - ry) return false;
    }
    return true;
}

// Trims the segment in place to the box's horizontal span, the right side moved by `tolerance`.
// Only x is clipped; the caller still has to compare the new y values with top and bottom. The
// ends may come back swapped, even when the result is false.
bool Collision_ClipSegmentToBox(const float box[4], float tolerance, float* x1, float* y1, float* x2, float* y2)
{
    if (*x2 < *x1)
    {
        std::swap(*x1, *x2);
        std::swap(*y1, *y2);
    }
    const float left = box[0], right = box[2] + tolerance;
    if (*x2 < left || *x1 > right) return false;
    const float dx = *x2 - *x1;
    // A vertical segment has no slope to follow and already lies within the span, so it stays
    // whole.
    if (dx > 0)
    {
        // From (0, 0) to (20, 10) the slope is 0.5; a span of 5 to 15 cuts the ends to (5, 2.5)
        // and (15, 7.5).
        const float slope = (*y2 - *y1) / dx;
        if (*x1 < left)
        {
            *y1 += slope * (left - *x1);
            *x1 = left;
        }
        if (*x2 > right)
        {
            *y2 -= slope * (*x2 - right);
            *x2 = right;
        }
    }
    return true;
}

// With `refresh` false the stored boxes are used as they are, except in the skeleton test, which
// refreshes regardless. An instance does not collide with itself.
bool Collision_Instance(Instance* a, Instance* b, bool refresh)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_Collision_Instance);
    if (a == b || CollisionGone(a) || CollisionGone(b)) return false;
    const CSprite* sa = CollisionSpriteOf(a);
    const CSprite* sb = CollisionSpriteOf(b);
    // When both sprites are skeletons, `a` takes the leading role.
    if (sa != nullptr && sa->collisionKind == SPRITE_COLLISION_SKELETON) return CollisionSkeletonTest(a, b);
    if (sb != nullptr && sb->collisionKind == SPRITE_COLLISION_SKELETON) return CollisionSkeletonTest(b, a);
    if (refresh)
    {
        b->RefreshCollisionBox(true);
        a->RefreshCollisionBox(true);
    }
    const bool whole = g_GameOptions.wholePixelCollisions;
    // Boxes ending and starting at 10 meet in whole-pixel mode (10 >= 11 is false) and miss
    // otherwise (10 >= 10).
    const float d = whole ? 1.0f : 0.0f;
    if (b->bbox[0] >= a->bbox[2] + d || a->bbox[0] >= b->bbox[2] + d || b->bbox[1] >= a->bbox[3] + d ||
        a->bbox[1] >= b->bbox[3] + d)
        return false;
    if (!CollisionHasFrames(sa) || !CollisionHasFrames(sb)) return false;
    const bool preciseA = sa->collisionKind == SPRITE_COLLISION_PRECISE;
    const bool preciseB = sb->collisionKind == SPRITE_COLLISION_PRECISE;
    const bool rotated = sa->collisionKind == kCollisionKindRotated || sb->collisionKind == kCollisionKindRotated;
    const bool angled = a->image_angle != 0 || b->image_angle != 0;
    // For the turned kind this is part of the answer. For precise sprites it only rules pairs out
    // before the masks are compared, and it is skipped when both angles are 0, where the upright
    // boxes have already said as much.
    if ((rotated || ((preciseA || preciseB) && angled)) && !CollisionRotatedBoxesOverlap(a, b)) return false;
    // One precise sprite is enough to go to the masks; the other sprite is passed along whatever
    // its kind.
    if (preciseA || preciseB)
    {
        const int32_t fa = CollisionFrameOf(a), fb = CollisionFrameOf(b);
        if (whole)
            return sa->PreciseCollisionCompat(fa, a->bbox, sb, fb, b->bbox, a->x, a->y, a->image_xscale,
                                              a->image_yscale, a->image_angle, b->x, b->y, b->image_xscale,
                                              b->image_yscale, b->image_angle);
        return sa->PreciseCollision(fa, a->bbox, sb, fb, b->bbox, a->x, a->y, a->image_xscale, a->image_yscale,
                                    a->image_angle, b->x, b->y, b->image_xscale, b->image_yscale, b->image_angle);
    }
    if (whole) return true;
    return CollisionCoversPixelCentre(a->bbox[0], b->bbox[0], a->bbox[2], b->bbox[2]) &&
           CollisionCoversPixelCentre(a->bbox[1], b->bbox[1], a->bbox[3], b->bbox[3]);
}

bool Instance_CollidesWithPoint(Instance* instance, bool precise, float x, float y)
{
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    const bool whole = g_GameOptions.wholePixelCollisions;
    const float f = whole ? 1.0f : 0.0f;
    // Left and top edges are inside, right and bottom ones outside unless whole-pixel mode adds 1:
    // in a box from 0 to 10, x = 10 hits only in that mode. The negated form also rejects a NaN
    // coordinate.
    if (!(box[0] <= x && x < box[2] + f && box[1] <= y && y < box[3] + f)) return false;
    if (CollisionGone(instance)) return false;
    const CSprite* s = CollisionSpriteOf(instance);
    if (!CollisionHasFrames(s)) return false;
    if (s->collisionKind == kCollisionKindRotated)
    {
        float quad[8];
        instance->GetRotatedCorners(quad);
        const bool inside = Collision_QuadContainsPoint(quad, x, y);
        // A hit on the turned box is final only for an imprecise query; a precise one goes on to
        // the skeleton or mask.
        if (!inside || !precise) return inside;
    }
    else if (!precise)
        return true;
    if (CSkeletonInstance* skeleton = instance->GetCollisionSkeleton())
        return skeleton->CollidePoint(instance->GetCollisionFrame(true), instance->x, instance->y,
                                      instance->image_xscale, instance->image_yscale, instance->image_angle,
                                      x, y);
    if (s->collisionKind != SPRITE_COLLISION_PRECISE) return true;
    const int32_t frame = CollisionFrameOf(instance);
    // The modes prepare coordinates differently: this one rounds position and point to the nearest
    // whole number, the other cuts off the position's fraction and leaves the point alone.
    if (whole)
        return s->PointInMaskCompat(frame, std::nearbyint(instance->x), std::nearbyint(instance->y), std::nearbyint(x),
                                    std::nearbyint(y), instance->image_xscale, instance->image_yscale,
                                    instance->image_angle);
    return s->PointInMask(frame, std::trunc(instance->x), std::trunc(instance->y), instance->image_xscale,
                          instance->image_yscale, instance->image_angle, x, y);
}

bool Instance_CollidesWithRectangle(Instance* instance, bool precise, float x1, float y1, float x2, float y2)
{
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    const bool whole = g_GameOptions.wholePixelCollisions;
    const float f = whole ? 1.0f : 0.0f;
    // The corners may be given in any order; everything below relies on left <= right and top <=
    // bottom.
    const float left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2),
                bottom = std::max(y1, y2);
    if (left >= box[2] + f || right < box[0] || top >= box[3] + f || bottom < box[1] || CollisionGone(instance))
        return false;
    const CSprite* s = CollisionSpriteOf(instance);
    if (!CollisionHasFrames(s)) return false;
    if (s->collisionKind == kCollisionKindRotated)
    {
        float quad[8];
        instance->GetRotatedCorners(quad);
        if (!Collision_QuadMeetsRectangle(quad, left, top, right, bottom)) return false;
    }
    // The mask needs both the caller's request and the instance's precise flag; otherwise the
    // boxes decide below.
    if (precise && (instance->m_instanceFlags & INSTANCE_PRECISE) != 0)
    {
        if (CSkeletonInstance* skeleton = instance->GetCollisionSkeleton())
            return skeleton->CollideRectangle(instance->GetCollisionFrame(true), instance->x, instance->y,
                                              instance->image_xscale, instance->image_yscale,
                                              instance->image_angle, left, top, right, bottom);
        const int32_t frame = CollisionFrameOf(instance);
        if (whole)
            return s->RectInMaskCompat(frame, box, std::nearbyint(instance->x), std::nearbyint(instance->y),
                                       {std::nearbyint(left), std::nearbyint(top), std::nearbyint(right),
                                        std::nearbyint(bottom)},
                                       instance->image_xscale, instance->image_yscale, instance->image_angle);
        return s->RectInMask(frame, box, {left, top, right, bottom}, instance->x, instance->y, instance->image_xscale,
                             instance->image_yscale, instance->image_angle);
    }
    if (whole) return true;
    // The shared area must cover a pixel centre on both axes: 3.2 to 3.6 gives floor(3.7) = 3 and
    // floor(4.1) = 4, a hit, while 3.2 to 3.4 gives 3 twice. A rectangle without width or height
    // therefore misses here.
    return std::floor(std::max(left, box[0]) + 0.5f) != std::floor(std::min(right, box[2]) + 0.5f) &&
           std::floor(std::max(top, box[1]) + 0.5f) != std::floor(std::min(bottom, box[3]) + 0.5f);
}

bool Instance_CollidesWithLine(Instance* instance, bool precise, float x1, float y1, float x2, float y2)
{
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    const bool whole = g_GameOptions.wholePixelCollisions;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    float t;
    if (whole)
    {
        if (minX >= box[2] + 1 || maxX < box[0] || minY >= box[3] + 1 || maxY < box[1]) return false;
        t = 1;
    }
    else
    {
        if (box[2] <= minX || maxX < box[0] || box[3] <= minY || maxY < box[1]) return false;
        t = -0.00001f;
    }
    if (CollisionGone(instance)) return false;
    // From here on the ends are the clipped ones, possibly swapped, and the quad, skeleton and
    // mask tests receive those.
    if (!Collision_ClipSegmentToBox(box, t, &x1, &y1, &x2, &y2)) return false;
    // Catches lines whose surrounding rectangle meets the box but which pass above or below it.
    // For a box from 0 to 10 both ways, the line (-10, 0) to (5, 30) is clipped to start at (0,
    // 20); both ends are then below the bottom, a miss.
    if (y1 < box[1] && y2 < box[1]) return false;
    if (whole ? (y1 >= box[3] + 1 && y2 >= box[3] + 1) : (y1 > box[3] && y2 > box[3])) return false;
    const CSprite* s = CollisionSpriteOf(instance);
    if (!CollisionHasFrames(s)) return false;
    if (s->collisionKind == kCollisionKindRotated)
    {
        float quad[8];
        instance->GetRotatedCorners(quad);
        const bool meets = Collision_QuadMeetsSegment(quad, x1, y1, x2, y2);
        if (!meets || !precise) return meets;
    }
    else if (!precise)
        return true;
    if ((instance->m_instanceFlags & INSTANCE_PRECISE) == 0) return true;
    if (CSkeletonInstance* skeleton = instance->GetCollisionSkeleton())
        return skeleton->CollideLine(instance->GetCollisionFrame(true), instance->x, instance->y,
                                     instance->image_xscale, instance->image_yscale, instance->image_angle,
                                     x1, y1, x2, y2);
    const int32_t frame = CollisionFrameOf(instance);
    // LineInMaskCompat takes y2 as its last argument, after the angle, whereas LineInMask takes
    // the four line coordinates together.
    if (whole)
        return s->LineInMaskCompat(frame, box, std::nearbyint(instance->x), std::nearbyint(instance->y),
                                   std::nearbyint(x1), std::nearbyint(y1), std::nearbyint(x2), instance->image_xscale,
                                   instance->image_yscale, instance->image_angle, std::nearbyint(y2));
    return s->LineInMask(frame, box, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
                         instance->image_angle, x1, y1, x2, y2);
}

bool Instance_CollidesWithEllipse(Instance* instance, bool precise, float x1, float y1, float x2, float y2)
{
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    const bool whole = g_GameOptions.wholePixelCollisions;
    const float t = whole ? 1.0f : -0.00001f;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (minX >= box[2] + t || maxX < box[0] || minY >= box[3] + t || maxY < box[1] || CollisionGone(instance))
        return false;
    const float left = std::nearbyint(minX), right = std::nearbyint(maxX), top = std::nearbyint(minY),
                bottom = std::nearbyint(maxY);
    // An ellipse that rounds to no width or height, say x from 3.6 to 4.4, is tested as a
    // rectangle with its unrounded coordinates. This also keeps rx and ry above zero for the
    // divisions below.
    if (left == right || top == bottom) return Instance_CollidesWithRectangle(instance, precise, x1, y1, x2, y2);
    const double cx = (static_cast<double>(left) + right) / 2, cy = (static_cast<double>(top) + bottom) / 2;
    const double rx = (static_cast<double>(right) - left) / 2, ry = (static_cast<double>(bottom) - top) / 2;
    // With the centre outside both the box's horizontal and vertical span, the nearest part of the
    // box is a corner, so some corner must lie in the ellipse. For an ellipse 0 to 20 by 0 to 10,
    // the corner (16, 8) gives 0.36 + 0.36 = 0.72, inside; (18, 9) gives 1.28, outside.
    if (!(cx >= box[0] && cx <= box[2]) && !(cy >= box[1] && cy <= box[3]))
    {
        bool corner = false;
        for (int32_t i = 0; i < 4 && !corner; ++i)
        {
            // Bit 0 of i picks right over left, bit 1 bottom over top, which runs through all four
            // corners.
            const double dx = (box[i & 1 ? 2 : 0] - cx) / rx, dy = (box[i & 2 ? 3 : 1] - cy) / ry;
            corner = dx * dx + dy * dy <= 1;
        }
        if (!corner) return false;
    }
    const CSprite* s = CollisionSpriteOf(instance);
    if (!CollisionHasFrames(s)) return false;
    if (s->collisionKind == kCollisionKindRotated)
    {
        float quad[8];
        instance->GetRotatedCorners(quad);
        const bool meets = Collision_QuadMeetsEllipse(quad, left, top, right, bottom);
        if (!meets || !precise) return meets;
    }
    else if (!precise)
        return true;
    if ((instance->m_instanceFlags & INSTANCE_PRECISE) == 0) return true;
    if (CSkeletonInstance* skeleton = instance->GetCollisionSkeleton())
        return skeleton->CollideEllipse(instance->GetCollisionFrame(true), instance->x, instance->y,
                                        instance->image_xscale, instance->image_yscale, instance->image_angle,
                                        left, top, right, bottom);
    // Both modes share this mask test, so the position is rounded even without whole-pixel
    // collisions, to match the rounded ellipse.
    return s->EllipseInMask(CollisionFrameOf(instance), box, std::nearbyint(instance->x), std::nearbyint(instance->y),
                            {left, top, right, bottom}, instance->image_xscale, instance->image_yscale,
                            instance->image_angle);
}
