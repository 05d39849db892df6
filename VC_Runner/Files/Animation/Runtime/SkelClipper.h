// Clipping: a clipping attachment's world polygon, split into convex parts (a concave polygon into
// triangles), clips every triangle drawn from its slot up to its end slot. A clipped triangle
// becomes the polygon it shares with each part, as a fan of triangles whose texture coordinates
// are interpolated across the original triangle.
#pragma once

#include <cstdint>

#include "SkelMemory.h"

struct SkelClippingAttachment;
struct SkelSlot;

struct SkelClipper
{
    SkelClippingAttachment* clipAttachment = nullptr;
    SkelArray<float> clippingPolygon;
    SkelArray<float> parts;      // convex parts, counter-clockwise, back to back
    SkelArray<int> partSizes;    // floats per part
    SkelArray<float> clippedVertices;
    SkelArray<float> clippedUVs;
    SkelArray<uint16_t> clippedTriangles;
    SkelArray<float> scratch;    // the polygon being clipped
    SkelArray<float> scratchOut;

    static SkelClipper* Create();
    static void Dispose(SkelClipper* clipper);

    // Starts clipping with the attachment shown in `slot`; answers the clipping polygon's vertex
    // count (0 when already clipping, or when the polygon is too small to clip with).
    int ClipStart(const SkelSlot* slot, SkelClippingAttachment* clip);
    // Ends clipping when `slot` is the clipping attachment's end slot.
    void ClipEnd(const SkelSlot* slot);
    void ClipEnd();
    bool IsClipping() const { return clipAttachment != nullptr; }
    // Clips triangles (`indexCount` indices into vertices and uvs `stride` floats apart); the result
    // is in clippedVertices, clippedUVs (two floats per vertex each) and clippedTriangles.
    void ClipTriangles(const float* vertices, int vertexFloats, const uint16_t* triangles, int indexCount,
                       const float* uvs, int stride);
};
