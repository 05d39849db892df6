// The vertex batch: every immediate draw reserves vertices of a primitive type, texture and vertex
// layout here and writes them in room coordinates. Consecutive compatible reservations share one
// draw call; a change of type, texture or layout, a line strip or fan, a full buffer, a dirty
// render state or a pending shader change draws what is pending first. A flush draws, then applies
// the render states and the program change asked for since, so the next batch draws with them.
#pragma once

#include <cstdint>

class CGLTexture;

constexpr int32_t BATCH_MAX_VERTS = 16384;
constexpr int32_t BATCH_MAX_BYTES = 589824;
constexpr uint32_t BATCH_LAYOUT_FORMAT_BIT = 0x1000000;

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
// Gives back the last `count` reserved vertices.
void GR_Batch_ReleaseVerts(int32_t count);
void GR_Batch_Flush();
// Draws what is pending when it uses `texture` (before the texture goes away).
void GR_Batch_FlushIfUsing(const CGLTexture* texture);
// Forgets the pending vertices and the frame's statistics (frame end).
void GR_Batch_Reset();
int32_t GR_Batch_GetMaxVerts();
int32_t GR_Batch_GetMaxBytes();

// Byte size of a layout word; 1 (logged) for a format this build does not know.
int32_t GR_Batch_GetStride(uint32_t layout);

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
int32_t GR_Batch_GetPendingCount();
// The pending vertices (GR_Batch_GetPendingCount of them, in the batch's layout).
const void* GR_Batch_GetPendingVertices();
int32_t GR_Batch_GetType();
