// Skeleton bounds: the world polygons of the bounding-box attachments a skeleton shows, with their
// axis-aligned box, and the point and segment tests against them. The polygons and the box may be
// rewritten by the embedder (to turn them, say); the tests read what is there.
#pragma once

#include "SkelMemory.h"

struct SkelBoundingBoxAttachment;
struct SkelSkeleton;

struct SkelPolygon
{
    SkelArray<float> vertices; // x, y pairs
    int Count() const { return vertices.Size(); } // floats
};

struct SkelBounds
{
    SkelArray<SkelBoundingBoxAttachment*> boundingBoxes;
    SkelArray<SkelPolygon*> polygons; // one per bounding box; kept (and reused) as boxes come and go
    int count = 0;                    // polygons in use
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    static SkelBounds* Create();
    static void Dispose(SkelBounds* bounds);

    // The polygons of the skeleton's current bounding boxes (world transforms already updated);
    // with updateBox, the box around them (all zero when there are none).
    void Update(const SkelSkeleton* skeleton, bool updateBox);
    // The box of the polygons as they are now.
    void UpdateBox();

    bool BoxContainsPoint(float x, float y) const;
    // The first bounding box whose polygon holds the point (even-odd rule), or null.
    SkelBoundingBoxAttachment* ContainsPoint(float x, float y) const;
    // The first bounding box one of whose edges the segment crosses or touches, or null. A segment
    // wholly inside a polygon crosses nothing.
    SkelBoundingBoxAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;

    static bool PolygonContainsPoint(const SkelPolygon* polygon, float x, float y);
    static bool PolygonIntersectsSegment(const SkelPolygon* polygon, float x1, float y1, float x2, float y2);
};
