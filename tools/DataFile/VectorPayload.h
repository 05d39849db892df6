// Vector sprite payloads for the SPRT writer and ".kqs" files: the SWF form (JPEG tables, a
// dictionary of shapes and bitmaps, a timeline of display lists, run-length masks) and the SVG form
// (one shape and masks). Shapes hold style groups of fill styles (solid, gradient, bitmap), line
// colours and meshes; mesh headers follow the format version (8 words below 5, 10 for 5, 12 from 6;
// always 12 in the SVG form). Counts are written from the lists unless a case overrides them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace datafile
{
// The 2 x 3 matrix rows (a, b, tx), (c, d, ty).
using VectorMatrix2x3 = std::array<float, 6>;
constexpr VectorMatrix2x3 kVectorIdentity = {1, 0, 0, 0, 1, 0};

struct VectorFill
{
    int32_t kind = 1; // 1 solid, 2 gradient, 3 bitmap, others: the kind word alone
    uint32_t colour = 0xFFFFFFFF;
    int32_t gradientType = 0;
    int32_t frameIndex = -1; // written for SVG and from version 8
    VectorMatrix2x3 matrix = kVectorIdentity;
    std::vector<std::pair<int32_t, uint32_t>> stops; // ratio, colour
    std::optional<uint32_t> stopCount;
    int32_t bitmapFillKind = 0;
    int32_t bitmapId = 0;
};

struct VectorMeshData
{
    int32_t fillStyle = -1, lineStyle = -1;
    uint32_t vertexCountFlag = 0; // ORed into the fill vertex count word
    std::vector<float> fillVertices; // x, y pairs
    std::vector<uint32_t> edges, fillTriangles, lineTriangles, fillFringeEdges, lineFringeEdges;
    std::vector<float> lineVertices, fillFringeOffsets, lineFringeOffsets;
    std::optional<uint32_t> fillVertexCount, fillTriangleCount; // written instead of the lists' sizes
};

struct VectorGroup
{
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMeshData> meshes;
};

struct SWFItemData
{
    int32_t type = 1; // 1 shape, 2 bitmap, others empty
    int32_t id = 0;
    std::vector<VectorGroup> groups;
    // Bitmaps below version 8: kind, size words, data A, data B, palette; from 8 the frame index.
    int32_t bitmapKind = 6;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> dataA, dataB, palette;
    int32_t frameIndex = 0;
};

struct SWFObjectData
{
    int32_t hasShape = 1, item = 0, depth = 1, clipDepth = 0;
    std::array<int32_t, 4> multiply = {256, 256, 256, 256};
    std::array<int32_t, 4> add = {0, 0, 0, 0};
    std::array<float, 4> bounds = {0, 0, 0, 0}; // twips
    VectorMatrix2x3 matrix = kVectorIdentity;
};

struct SWFFrameData
{
    std::array<float, 4> bounds = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in twips
    std::vector<SWFObjectData> objects;
};

struct SWFPayload
{
    // Without the version word the payload is version 4 and the first word the tables' length.
    bool versionWord = true;
    uint32_t version = 6;
    std::vector<uint8_t> jpegTables;
    std::vector<SWFItemData> items;
    std::array<float, 4> bounds = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in twips
    std::vector<SWFFrameData> frames;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks; // run-length bytes each
};

struct SVGPayload
{
    std::array<float, 4> bounds = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in pixels
    std::vector<VectorGroup> groups;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;
};

std::vector<uint8_t> SWFPayloadBytes(const SWFPayload& payload);
std::vector<uint8_t> SVGPayloadBytes(const SVGPayload& payload);

// The run-length bytes of a mask's bits (most significant first, rows of whole bytes end to end):
// bit 7 the value, bits 0..6 the run length less one.
std::vector<uint8_t> VectorMaskRuns(const std::vector<bool>& bits);

// The bytes as one zlib stream (the alpha plane of a JPEG bitmap with alpha).
std::vector<uint8_t> VectorDeflate(const std::vector<uint8_t>& bytes);

// A mesh of one axis-aligned rectangle (two fill triangles) with a fill fringe of its four edges
// pointing outwards; fill style 0, no line.
VectorMeshData VectorRectangleMesh(float x0, float y0, float x1, float y1);
} // namespace datafile

namespace datafile
{
inline VectorFill VectorSolidFill(uint32_t colour)
{
    VectorFill f;
    f.kind = 1;
    f.colour = colour;
    return f;
}
inline VectorFill VectorGradientFill(int32_t type, int32_t frameIndex,
                                     std::vector<std::pair<int32_t, uint32_t>> stops)
{
    VectorFill f;
    f.kind = 2;
    f.gradientType = type;
    f.frameIndex = frameIndex;
    f.stops = std::move(stops);
    return f;
}
inline VectorFill VectorBitmapFill(int32_t id, int32_t fillKind, VectorMatrix2x3 matrix)
{
    VectorFill f;
    f.kind = 3;
    f.bitmapId = id;
    f.bitmapFillKind = fillKind;
    f.matrix = matrix;
    return f;
}
} // namespace datafile
