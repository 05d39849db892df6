/*
 * Cuts textured triangles down to a clipping polygon. ClipStart places the polygon in the world,
 * turns it counter-clockwise and stores convex pieces in parts, with their float counts in
 * partSizes; ClipTriangles then intersects triangles with each piece, and the caller reads the
 * result arrays before the next call, which empties them. ClipEnd drops the polygon and the
 * results. The inside tests treat the left of an edge as inside, so both the parts and the
 * triangles must run counter-clockwise.
 */
#include "SkelClipper.h"

#include <cmath>
#include <utility>

#include "SkelAttachment.h"
#include "SkelSkeleton.h"
#include "SkelSkeletonData.h"

namespace
{
// Twice the signed area of triangle o, a, b: positive when b lies left of the direction from o to
// a.
float ClipCross(const float* o, const float* a, const float* b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

float ClipSignedArea(const float* v, int floats)
{
    float area = 0;
    // Shoelace sum with j trailing i, starting at the closing edge; with y up a counter-clockwise
    // outline gives a positive area, so the unit square walked from (0,0) by (1,0) gives 1.
    for (int i = 0, j = floats - 2; i < floats; j = i, i += 2) area += v[j] * v[i + 1] - v[i] * v[j + 1];
    return area / 2;
}

void ClipMakeCounterClockwise(float* v, int floats)
{
    if (ClipSignedArea(v, floats) >= 0) return;
    // Vertices are swapped as x, y pairs from both ends, which reverses the winding and leaves the
    // shape as it was.
    for (int i = 0, j = floats - 2; i < j; i += 2, j -= 2)
    {
        float x = v[i], y = v[i + 1];
        v[i] = v[j], v[i + 1] = v[j + 1];
        v[j] = x, v[j + 1] = y;
    }
}

bool ClipIsConvex(const float* v, int floats)
{
    int n = floats / 2;
    for (int i = 0; i < n; ++i)
    {
        const float* a = &v[i * 2];
        const float* b = &v[((i + 1) % n) * 2];
        const float* c = &v[((i + 2) % n) * 2];
        // A right turn makes the outline concave; a straight corner gives 0 and passes.
        if (ClipCross(a, b, c) < 0) return false;
    }
    return true;
}

bool ClipPointInTriangle(const float* p, const float* a, const float* b, const float* c)
{
    return ClipCross(a, b, p) >= 0 && ClipCross(b, c, p) >= 0 && ClipCross(c, a, p) >= 0;
}

// Splits a counter-clockwise polygon into triangles by cutting off ears; each goes to `clipper`'s
// parts. A polygon that has no ear left (it crosses itself) loses a vertex, so this always ends.
void ClipTriangulate(SkelClipper* clipper, const float* v, int floats)
{
    SkelArray<int> indices;
    for (int i = 0; i < floats / 2; ++i) indices.Push(i);
    while (indices.Size() > 3)
    {
        int n = indices.Size();
        int ear = -1;
        for (int i = 0; i < n && ear < 0; ++i)
        {
            const float* a = &v[indices[(i + n - 1) % n] * 2];
            const float* b = &v[indices[i] * 2];
            const float* c = &v[indices[(i + 1) % n] * 2];
            // A corner that turns right or is flat cannot be an ear.
            if (ClipCross(a, b, c) <= 0) continue;
            bool empty = true;
            for (int j = 0; j < n && empty; ++j)
            {
                int k = indices[j];
                // The ear's own corners lie on its border, and ClipPointInTriangle counts the
                // border as inside, so testing them would rule out every ear.
                if (k == indices[(i + n - 1) % n] || k == indices[i] || k == indices[(i + 1) % n]) continue;
                if (ClipPointInTriangle(&v[k * 2], a, b, c)) empty = false;
            }
            if (empty) ear = i;
        }
        if (ear < 0)
        {
            indices.RemoveAt(0);
            continue;
        }
        for (int corner : {(ear + n - 1) % n, ear, (ear + 1) % n})
        {
            clipper->parts.Push(v[indices[corner] * 2]);
            clipper->parts.Push(v[indices[corner] * 2 + 1]);
        }
        clipper->partSizes.Push(6);
        // The tip goes and its two neighbours become joined. When each pass finds an ear, 5
        // vertices give 3 parts: two cuts here and the last triangle below.
        indices.RemoveAt(ear);
    }
    // A flat or reversed remainder would not be a counter-clockwise part, so it is left out.
    if (indices.Size() == 3 && ClipCross(&v[indices[0] * 2], &v[indices[1] * 2], &v[indices[2] * 2]) > 0)
    {
        for (int i = 0; i < 3; ++i)
        {
            clipper->parts.Push(v[indices[i] * 2]);
            clipper->parts.Push(v[indices[i] * 2 + 1]);
        }
        clipper->partSizes.Push(6);
    }
}

// Drops the points of a clipped polygon that repeat the point before them or lie on the line
// through their neighbours (clipping leaves such points on the part's edges), so that its fan has
// no empty triangles.
void ClipDropFlatPoints(SkelArray<float>* polygon)
{
    int n = polygon->Size() / 2;
    for (int i = 0; n >= 3 && i < n;)
    {
        const float* a = &(*polygon)[((i + n - 1) % n) * 2];
        const float* b = &(*polygon)[i * 2];
        const float* c = &(*polygon)[((i + 1) % n) * 2];
        float ab = std::hypot(b[0] - a[0], b[1] - a[1]), bc = std::hypot(c[0] - b[0], c[1] - b[1]);
        // The cross product grows with both edge lengths, so the limit is scaled by them: it
        // bounds the sine of the turn at b, whatever the polygon's size.
        if (ab == 0 || bc == 0 || std::fabs(ClipCross(a, b, c)) <= 1e-5f * ab * bc)
        {
            polygon->RemoveAt(i * 2 + 1);
            polygon->RemoveAt(i * 2);
            --n;
            // Removing a point gives the one before it a new neighbour, so that one is tested
            // again.
            if (i > 0) --i;
        }
        else
            ++i;
    }
    if (n < 3) polygon->Clear();
}

// Clips the polygon in *a against the convex counter-clockwise part (Sutherland-Hodgman), working
// between a and b; answers the one that holds the result (empty when nothing is left).
SkelArray<float>* ClipPolygonByPart(SkelArray<float>* a, SkelArray<float>* b, const float* part, int partFloats)
{
    SkelArray<float>* source = a;
    SkelArray<float>* target = b;
    int edges = partFloats / 2;
    for (int e = 0; e < edges; ++e)
    {
        const float* ea = &part[e * 2];
        const float* eb = &part[((e + 1) % edges) * 2];
        target->Clear();
        int n = source->Size();
        for (int i = 0; i < n; i += 2)
        {
            const float* p = &(*source)[i];
            const float* q = &(*source)[(i + 2) % n];
            // Signed distances from the edge's line, scaled by the edge's length; differing signs
            // mean the line cuts p to q.
            float sp = ClipCross(ea, eb, p), sq = ClipCross(ea, eb, q);
            if (sp >= 0) target->Push(p[0]), target->Push(p[1]);
            if ((sp >= 0) != (sq >= 0))
            {
                // With sp = 3 and sq = -1, t is 0.75, three quarters of the way from p to q. The
                // signs differ here, so the divisor is not zero.
                float t = sp / (sp - sq);
                target->Push(p[0] + (q[0] - p[0]) * t);
                target->Push(p[1] + (q[1] - p[1]) * t);
            }
        }
        // The output of this edge is the input of the next, so after the loop the result is in
        // source.
        std::swap(source, target);
        if (source->Size() < 6)
        {
            source->Clear();
            break;
        }
    }
    return source;
}
} // namespace

SkelClipper* SkelClipper::Create()
{
    return SkelNew<SkelClipper>();
}

void SkelClipper::Dispose(SkelClipper* clipper)
{
    SkelDelete(clipper);
}

int SkelClipper::ClipStart(const SkelSlot* slot, SkelClippingAttachment* clip)
{
    // Clips do not nest: a second one is refused until ClipEnd runs.
    if (clipAttachment != nullptr || clip == nullptr) return 0;
    int floats = clip->worldVerticesLength;
    if (floats < 6) return 0;
    clippingPolygon.Resize(floats);
    clip->ComputeWorldVertices(slot, 0, floats, clippingPolygon.Data(), 0, 2);
    ClipMakeCounterClockwise(clippingPolygon.Data(), floats);
    parts.Clear();
    partSizes.Clear();
    if (ClipIsConvex(clippingPolygon.Data(), floats))
    {
        for (float f : clippingPolygon) parts.Push(f);
        partSizes.Push(floats);
    }
    else
        ClipTriangulate(this, clippingPolygon.Data(), floats);
    // clipAttachment is set after this check, so a polygon that yields no part leaves IsClipping
    // false.
    if (partSizes.Size() == 0) return 0;
    clipAttachment = clip;
    return floats / 2;
}

void SkelClipper::ClipEnd(const SkelSlot* slot)
{
    if (clipAttachment != nullptr && clipAttachment->endSlot == slot->data) ClipEnd();
}

void SkelClipper::ClipEnd()
{
    clipAttachment = nullptr;
    clippingPolygon.Clear();
    parts.Clear();
    partSizes.Clear();
    clippedVertices.Clear();
    clippedUVs.Clear();
    clippedTriangles.Clear();
}

void SkelClipper::ClipTriangles(const float* vertices, int vertexFloats, const uint16_t* triangles, int indexCount,
                                const float* uvs, int stride)
{
    clippedVertices.Clear();
    clippedUVs.Clear();
    clippedTriangles.Clear();
    if (stride < 2) return;
    int vertexCount = vertexFloats / stride;
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        int i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const float* p[3] = {&vertices[i0 * stride], &vertices[i1 * stride], &vertices[i2 * stride]};
        const float* uv[3] = {&uvs[i0 * stride], &uvs[i1 * stride], &uvs[i2 * stride]};
        // Barycentric weights over the original triangle give the new points' uvs.
        float d = (p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]);
        // d is twice the triangle's signed area; the weights below divide by it, so a triangle
        // without area is skipped.
        if (d == 0) continue;
        for (int part = 0, at = 0; part < partSizes.Size(); at += partSizes[part], ++part)
        {
            scratch.Clear();
            for (const float* corner : p) scratch.Push(corner[0]), scratch.Push(corner[1]);
            // The scratch copy alone is turned; p and uv keep their order, so the weights still
            // match the right corners.
            if (ClipSignedArea(scratch.Data(), 6) < 0)
            {
                // The clip keeps the left of each edge: give it the triangle counter-clockwise.
                std::swap(scratch[2], scratch[4]);
                std::swap(scratch[3], scratch[5]);
            }
            SkelArray<float>& clipped = *ClipPolygonByPart(&scratch, &scratchOut, &parts[at], partSizes[part]);
            ClipDropFlatPoints(&clipped);
            int n = clipped.Size() / 2;
            if (n < 3) continue;
            // Indices are 16 bits wide, so the output stops at 65536 vertices; what has been
            // clipped so far is kept.
            if (clippedVertices.Size() / 2 + n > 65536) return;
            int first = clippedVertices.Size() / 2;
            for (int i = 0; i < n; ++i)
            {
                float x = clipped[i * 2], y = clipped[i * 2 + 1];
                float a = ((p[1][1] - p[2][1]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (y - p[2][1])) / d;
                float b = ((p[2][1] - p[0][1]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (y - p[2][1])) / d;
                float c = 1 - a - b;
                clippedVertices.Push(x);
                clippedVertices.Push(y);
                clippedUVs.Push(uv[0][0] * a + uv[1][0] * b + uv[2][0] * c);
                clippedUVs.Push(uv[0][1] * a + uv[1][1] * b + uv[2][1] * c);
            }
            // A fan around the first point: n = 5 gives (0,1,2), (0,2,3), (0,3,4), offset by
            // first. It covers the shape because a triangle cut by a convex part stays convex.
            for (int i = 1; i + 1 < n; ++i)
            {
                clippedTriangles.Push(static_cast<uint16_t>(first));
                clippedTriangles.Push(static_cast<uint16_t>(first + i));
                clippedTriangles.Push(static_cast<uint16_t>(first + i + 1));
            }
        }
    }
}
