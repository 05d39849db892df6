// The collision tests of one instance: against another instance, a point, a rectangle, a line
// segment and an ellipse. Each rejects by bounding box first and then refines by the collision kind
// of the sprites (0 box, 1 per-pixel masks, 2 rotated box, 3 skeleton); the whole-pixel option
// (g_GameOptions.wholePixelCollisions) switches to inclusive whole-pixel ranges. Dead and
// deferred-destroy instances collide with nothing. Main thread only.
#pragma once

#include "Instance/Instance.h"
#include "Option/Option.h"

// Instance against instance; never an instance with itself. With `refresh` out-of-date boxes are
// recomputed first (b, then a).
bool Collision_Instance(Instance* a, Instance* b, bool refresh);
// `precise` asks for the rotated-box, skeleton and mask stages beyond the box.
bool Instance_CollidesWithPoint(Instance* instance, bool precise, float x, float y);
bool Instance_CollidesWithRectangle(Instance* instance, bool precise, float x1, float y1, float x2, float y2);
// True when Instance_CollidesWithPoint would answer false before doing anything else: the box is
// current, no mask skeleton is to be made or freed, and the point lies outside the box (widened by a
// pixel right and down under the whole-pixel option). A walk over many instances tests this inline and calls the
// full test only for the others.
// kWidened false is the test for a widening of 0, whose sums are the edges themselves: a walk that
// read the option once compares them as they are.
template <bool kWidened>
inline bool Instance_PointOutsideCurrentBoxWidenedBy(const Instance* instance, float x, float y, float widen)
{
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0 || instance->mask_index >= 0 ||
        instance->maskSkeleton != nullptr)
        return false;
    const float* box = instance->bbox;
    const float right = kWidened ? box[2] + widen : box[2];
    const float bottom = kWidened ? box[3] + widen : box[3];
    return !(box[0] <= x && x < right && box[1] <= y && y < bottom);
}
inline bool Instance_PointOutsideCurrentBox(const Instance* instance, float x, float y, float widen)
{
    return Instance_PointOutsideCurrentBoxWidenedBy<true>(instance, x, y, widen);
}
// The widening of the box test above under the current whole-pixel option: a walk reads it once.
inline float Instance_PointBoxWidening()
{
    return g_GameOptions.wholePixelCollisions ? 1.0f : 0.0f;
}
inline bool Instance_PointOutsideCurrentBox(const Instance* instance, float x, float y)
{
    return Instance_PointOutsideCurrentBox(instance, x, y, Instance_PointBoxWidening());
}
bool Instance_CollidesWithLine(Instance* instance, bool precise, float x1, float y1, float x2, float y2);
// The ellipse inscribed in the rectangle.
bool Instance_CollidesWithEllipse(Instance* instance, bool precise, float x1, float y1, float x2, float y2);

// Orders the segment by x and clips it to left <= x <= right + tolerance, moving y along it. False
// when the segment lies wholly left or right of that range; a vertical segment inside is its own clip.
bool Collision_ClipSegmentToBox(const float box[4], float tolerance, float* x1, float* y1, float* x2, float* y2);

// Separating-axis tests on rotated boxes given as four corners {x0, y0, x1, y1, x2, y2, x3, y3} in
// order around the box: box-box, box-point, box-segment, box-rectangle and box-ellipse (the ellipse
// inscribed in the rectangle).
bool Collision_QuadsOverlap(const float a[8], const float b[8]);
bool Collision_QuadContainsPoint(const float quad[8], float x, float y);
bool Collision_QuadMeetsSegment(const float quad[8], float x1, float y1, float x2, float y2);
bool Collision_QuadMeetsRectangle(const float quad[8], float left, float top, float right, float bottom);
bool Collision_QuadMeetsEllipse(const float quad[8], float left, float top, float right, float bottom);
