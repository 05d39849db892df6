// The vertex batch: every immediate draw reserves vertices of a primitive type, texture and vertex
// layout here and writes them in room coordinates. Consecutive compatible reservations share one
// draw call; a change of type, texture or layout, a line strip or fan, a full buffer, a dirty
// render state or a pending shader change draws what is pending first. A flush draws, then applies
// the render states and the program change asked for since, so the next batch draws with them.
// Quads are four vertices each in a triangle list: a list that holds one is drawn by index, six
// 16-bit indices a quad and one for every other vertex, so each corner is shaded once.
#pragma once

#include <cstdint>

class CGLTexture;

constexpr int32_t BATCH_MAX_VERTS = 16384;
constexpr int32_t BATCH_MAX_BYTES = 589824;
constexpr uint32_t BATCH_LAYOUT_FORMAT_BIT = 0x1000000;
// A batch drawn by index holds no more vertices than its 16-bit indices name.
constexpr int32_t BATCH_MAX_INDEXED_VERTS = 65536;

// Plain vertex layouts.
struct GRVertex16
{
    float x, y, z;
    uint32_t colour;
};
struct GRVertex24
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Room for `count` vertices (null texture: the white default texture). Layout: 16, 24, 36 or a
// registered vertex format id with BATCH_LAYOUT_FORMAT_BIT.
void* GR_Batch_AllocVerts(int32_t type, CGLTexture* texture, uint32_t layout, int32_t count);
// Room for `quads` quads (at most BATCH_MAX_INDEXED_VERTS / 4) of four vertices each in a triangle list;
// `corners` gives the quad's two triangles as six of its corners 0..3, in drawing order.
void* GR_Batch_AllocQuads(CGLTexture* texture, uint32_t layout, int32_t quads, const uint8_t corners[6]);
// Gives back the last `count` reserved vertices (not quads).
void GR_Batch_ReleaseVerts(int32_t count);
// Gives back the last `quads` reserved quads.
void GR_Batch_ReleaseQuads(int32_t quads);
void GR_Batch_Flush();
// Draws what is pending when it uses `texture` (before the texture goes away).
void GR_Batch_FlushIfUsing(const CGLTexture* texture);
// Forgets the pending vertices and the frame's statistics (frame end).
void GR_Batch_Reset();
int32_t GR_Batch_GetMaxVerts();
int32_t GR_Batch_GetMaxBytes();

// Byte size of a layout word; 1 (logged) for a format this build does not know.
int32_t GR_Batch_GetStride(uint32_t layout);

// Counts of vertices are of the vertices drawn: six a quad.
struct GRBatchStats
{
    int32_t batches = 0;
    int32_t largestBatch = 0;
    int32_t primitiveVertices = 0;
    // Times the vertex buffer was (re)allocated since the start.
    int32_t bufferGrowths = 0;
    uint32_t bufferBytes = 0;
};
const GRBatchStats& GR_Batch_GetStats();
// The vertices the pending batch draws (six a quad).
int32_t GR_Batch_GetPendingCount();
// The pending vertices, in the batch's layout: GR_Batch_GetPendingCount of them, or while the batch
// is drawn by index, those its GR_Batch_GetPendingIndices name.
const void* GR_Batch_GetPendingVertices();
// The pending batch's indices (GR_Batch_GetPendingCount of them); null while it is drawn in order.
const uint16_t* GR_Batch_GetPendingIndices();
int32_t GR_Batch_GetType();
