/*
 * Turns the bounding boxes a posed skeleton shows into world polygons and answers point and
 * segment questions about them. Update fills two parallel arrays, so boundingBoxes[i] is the
 * attachment whose outline is polygons[i], and count limits the searches to the entries of the
 * last update. BoxContainsPoint reads the stored box, which UpdateBox derives from the polygons,
 * so a caller that moves vertices calls UpdateBox before relying on it.
 */
#include "SkelBounds.h"

#include <cfloat>

#include "SkelAttachment.h"
#include "SkelSkeleton.h"

namespace
{
// Positive when p lies left of the direction a to b, negative right of it, zero on the line: a
// (0,0), b (2,0), p (1,1) gives 2.
float BoundsCross(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool BoundsOnSegment(float ax, float ay, float bx, float by, float px, float py)
{
    // A range check alone, so it answers correctly just for a point already known to be on the
    // line through a and b (a cross product of 0).
    return px >= (ax < bx ? ax : bx) && px <= (ax > bx ? ax : bx) && py >= (ay < by ? ay : by) &&
           py <= (ay > by ? ay : by);
}

// Whether segments a-b and c-d cross or touch.
bool BoundsSegmentsMeet(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    float d1 = BoundsCross(cx, cy, dx, dy, ax, ay), d2 = BoundsCross(cx, cy, dx, dy, bx, by);
    float d3 = BoundsCross(ax, ay, bx, by, cx, cy), d4 = BoundsCross(ax, ay, bx, by, dx, dy);
    // Strict signs on both sides mean a proper crossing; touching ends and overlapping collinear
    // segments give a zero and go to the tests below.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && BoundsOnSegment(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && BoundsOnSegment(cx, cy, dx, dy, bx, by)) ||
           (d3 == 0 && BoundsOnSegment(ax, ay, bx, by, cx, cy)) || (d4 == 0 && BoundsOnSegment(ax, ay, bx, by, dx, dy));
}
} // namespace

SkelBounds* SkelBounds::Create()
{
    return SkelNew<SkelBounds>();
}

void SkelBounds::Dispose(SkelBounds* bounds)
{
    if (bounds == nullptr) return;
    for (SkelPolygon* polygon : bounds->polygons) SkelDelete(polygon);
    SkelDelete(bounds);
}

void SkelBounds::Update(const SkelSkeleton* skeleton, bool updateBox)
{
    boundingBoxes.Clear();
    count = 0;
    for (const SkelSlot* slot : skeleton->slots)
    {
        if (slot->attachment == nullptr || slot->attachment->type != SKEL_ATTACHMENT_BOUNDING_BOX) continue;
        auto* box = static_cast<SkelBoundingBoxAttachment*>(slot->attachment);
        boundingBoxes.Push(box);
        // polygons may be longer than count after an update that found fewer boxes; the surplus is
        // refilled before anything is allocated.
        if (count == polygons.Size()) polygons.Push(SkelNew<SkelPolygon>());
        SkelPolygon* polygon = polygons[count++];
        polygon->vertices.Resize(box->worldVerticesLength);
        box->ComputeWorldVertices(slot, 0, box->worldVerticesLength, polygon->vertices.Data(), 0, 2);
    }
    // Without the box the limits are opened fully, so BoxContainsPoint answers true for finite
    // points.
    if (updateBox)
        UpdateBox();
    else
        minX = minY = -FLT_MAX, maxX = maxY = FLT_MAX;
}

void SkelBounds::UpdateBox()
{
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (int i = 0; i < count; ++i)
    {
        const SkelArray<float>& v = polygons[i]->vertices;
        for (int j = 0; j + 1 < v.Size(); j += 2)
        {
            x0 = v[j] < x0 ? v[j] : x0;
            y0 = v[j + 1] < y0 ? v[j + 1] : y0;
            x1 = v[j] > x1 ? v[j] : x1;
            y1 = v[j + 1] > y1 ? v[j + 1] : y1;
        }
    }
    if (x0 > x1) x0 = y0 = x1 = y1 = 0;
    minX = x0, minY = y0, maxX = x1, maxY = y1;
}

bool SkelBounds::BoxContainsPoint(float x, float y) const
{
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

bool SkelBounds::PolygonContainsPoint(const SkelPolygon* polygon, float x, float y)
{
    const SkelArray<float>& v = polygon->vertices;
    int n = v.Size() & ~1;
    if (n < 6) return false;
    bool inside = false;
    for (int i = 0, previous = n - 2; i < n; previous = i, i += 2)
    {
        float yi = v[i + 1], yp = v[previous + 1];
        // The half-open test counts a vertex at height y as above, so passing through it is not
        // counted twice, and a level edge is skipped, which keeps yp - yi from being zero.
        if ((yi < y && yp >= y) || (yp < y && yi >= y))
            if (v[i] + (y - yi) / (yp - yi) * (v[previous] - v[i]) < x) inside = !inside;
    }
    return inside;
}

bool SkelBounds::PolygonIntersectsSegment(const SkelPolygon* polygon, float x1, float y1, float x2, float y2)
{
    const SkelArray<float>& v = polygon->vertices;
    int n = v.Size() & ~1;
    if (n < 4) return false;
    for (int i = 0, previous = n - 2; i < n; previous = i, i += 2)
        if (BoundsSegmentsMeet(x1, y1, x2, y2, v[previous], v[previous + 1], v[i], v[i + 1])) return true;
    return false;
}

SkelBoundingBoxAttachment* SkelBounds::ContainsPoint(float x, float y) const
{
    for (int i = 0; i < count; ++i)
        if (PolygonContainsPoint(polygons[i], x, y)) return boundingBoxes[i];
    return nullptr;
}

SkelBoundingBoxAttachment* SkelBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (int i = 0; i < count; ++i)
        if (PolygonIntersectsSegment(polygons[i], x1, y1, x2, y2)) return boundingBoxes[i];
    return nullptr;
}
