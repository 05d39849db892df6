/*
 * Serializes descriptions of vector shapes into the binary payloads for SWF and SVG sprites. Both
 * go through the same group, fill, mesh and mask writers, which append to one PayloadOut; the
 * `svg` flag and the version decide which optional fields appear. The stream has no field names,
 * so the order of the writes is the format. Helpers beside them make run-length masks, zlib data
 * and a simple rectangle mesh.
 */
#include "VectorPayload.h"

#include <zlib.h>

#include <cstring>

namespace datafile
{
namespace
{
struct PayloadOut
{
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    // Pads the stream to a multiple of 4, so the words that follow stay aligned: 5 bytes get 3
    // zeros. The padding is not part of the size the callers write.
    void Block(const std::vector<uint8_t>& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void Matrix(const VectorMatrix2x3& m)
    {
        for (float v : m)
            F32(v);
    }
    void Words(const std::vector<uint32_t>& w)
    {
        for (uint32_t v : w)
            U32(v);
    }
    void Floats(const std::vector<float>& f)
    {
        for (float v : f)
            F32(v);
    }
};

uint32_t Count(size_t n)
{
    return static_cast<uint32_t>(n);
}

// The kind decides what follows: 1 a colour, 2 a gradient, 3 a bitmap. Other kinds end after the
// kind word.
void WriteFill(PayloadOut* o, const VectorFill& f, bool svg, uint32_t version)
{
    o->I32(f.kind);
    if (f.kind == 1)
        o->U32(f.colour);
    else if (f.kind == 2)
    {
        o->I32(f.gradientType);
        if (svg || version >= 8) o->I32(f.frameIndex);
        o->Matrix(f.matrix);
        o->Words({0, 0, 0});
        // An explicit stopCount replaces the real count, so the declared number can differ from
        // the stops that follow.
        o->U32(f.stopCount.value_or(Count(f.stops.size())));
        for (const auto& [ratio, colour] : f.stops)
        {
            o->I32(ratio);
            o->U32(colour);
        }
    }
    else if (f.kind == 3)
    {
        o->I32(f.bitmapFillKind);
        o->I32(f.bitmapId);
        o->Matrix(f.matrix);
        o->Words({0, 0, 0});
    }
}

// Writes all counts first and then the arrays in the same order. Counts are of elements, not
// numbers: a vertex or edge is 2 values and a triangle 3, so a rectangle's 8 floats count as 4
// vertices.
void WriteMesh(PayloadOut* o, const VectorMeshData& m, bool svg, uint32_t version)
{
    o->U32(0);
    o->I32(m.fillStyle);
    o->I32(m.lineStyle);
    // The flag is combined with an explicit count as well as with a derived one.
    o->U32(m.fillVertexCount.value_or(Count(m.fillVertices.size() / 2)) | m.vertexCountFlag);
    o->U32(Count(m.edges.size() / 2));
    o->U32(m.fillTriangleCount.value_or(Count(m.fillTriangles.size() / 3)));
    o->U32(Count(m.lineVertices.size() / 2));
    o->U32(Count(m.lineTriangles.size() / 3));
    // The conditions here must match those around the arrays below, or counts and data would
    // disagree. Version 5 has the fill fringe but not the line fringe; SVG has both.
    if (svg || version >= 5)
    {
        o->U32(Count(m.fillFringeEdges.size() / 2));
        o->U32(Count(m.fillFringeOffsets.size() / 2));
    }
    if (svg || version >= 6)
    {
        o->U32(Count(m.lineFringeEdges.size() / 2));
        o->U32(Count(m.lineFringeOffsets.size() / 2));
    }
    o->Floats(m.fillVertices);
    o->Words(m.edges);
    o->Words(m.fillTriangles);
    o->Floats(m.lineVertices);
    o->Words(m.lineTriangles);
    if (svg || version >= 5)
    {
        o->Words(m.fillFringeEdges);
        o->Floats(m.fillFringeOffsets);
    }
    if (svg || version >= 6)
    {
        o->Words(m.lineFringeEdges);
        o->Floats(m.lineFringeOffsets);
    }
}

void WriteGroups(PayloadOut* o, const std::vector<VectorGroup>& groups, bool svg, uint32_t version)
{
    for (const VectorGroup& g : groups)
    {
        o->U32(Count(g.fills.size()));
        o->U32(Count(g.lineColours.size()));
        o->U32(Count(g.meshes.size()));
        for (const VectorFill& f : g.fills)
            WriteFill(o, f, svg, version);
        o->Words(g.lineColours);
        for (const VectorMeshData& m : g.meshes)
            WriteMesh(o, m, svg, version);
    }
}

void WriteMasks(PayloadOut* o, const std::vector<std::vector<uint8_t>>& masks)
{
    for (const std::vector<uint8_t>& mask : masks)
    {
        o->U32(Count(mask.size()));
        o->Block(mask);
    }
}
} // namespace

std::vector<uint8_t> SWFPayloadBytes(const SWFPayload& p)
{
    PayloadOut o;
    // Without a version word the payload is laid out as version 4, whatever `p.version` says.
    const uint32_t version = p.versionWord ? p.version : 4;
    if (p.versionWord)
    {
        // The top bit announces the version word: 10 bytes of tables give 0x8000000A, then the
        // version; without it the word is just 0x0000000A.
        o.U32(0x80000000u | Count(p.jpegTables.size()));
        o.U32(version);
    }
    else
        o.U32(Count(p.jpegTables.size()));
    o.Block(p.jpegTables);
    o.U32(Count(p.items.size()));
    for (const SWFItemData& item : p.items)
    {
        o.I32(item.type);
        o.I32(item.id);
        if (item.type == 1)
        {
            o.Words({0, 0, 0, 0});
            o.U32(Count(item.groups.size()));
            WriteGroups(&o, item.groups, false, version);
        }
        else if (item.type == 2 && version < 8)
        {
            o.I32(item.bitmapKind);
            o.I32(item.width);
            o.I32(item.height);
            o.U32(Count(item.dataA.size()));
            o.U32(Count(item.dataB.size()));
            o.U32(Count(item.palette.size()));
            // The three parts are joined before padding, so no gap falls between them: 3 + 2 + 4
            // bytes are followed by 3 zeros.
            std::vector<uint8_t> all = item.dataA;
            all.insert(all.end(), item.dataB.begin(), item.dataB.end());
            all.insert(all.end(), item.palette.begin(), item.palette.end());
            o.Block(all);
        }
        else if (item.type == 2)
        {
            o.Words({0, 0, 0});
            o.I32(item.frameIndex);
        }
    }
    o.U32(0);
    o.U32(Count(p.frames.size()));
    for (float b : p.bounds)
        o.F32(b);
    // The mask count and size stand ahead of the frames, while the masks themselves come after
    // them.
    o.U32(Count(p.masks.size()));
    o.U32(p.maskWidth);
    o.U32(p.maskHeight);
    for (const SWFFrameData& frame : p.frames)
    {
        o.U32(Count(frame.objects.size()));
        for (float b : frame.bounds)
            o.F32(b);
        for (const SWFObjectData& d : frame.objects)
        {
            for (int32_t v : {d.hasShape, d.item, d.depth, d.clipDepth})
                o.I32(v);
            for (int32_t v : d.multiply)
                o.I32(v);
            for (int32_t v : d.add)
                o.I32(v);
            for (float b : d.bounds)
                o.F32(b);
            o.Matrix(d.matrix);
            o.Words({0, 0, 0});
        }
    }
    WriteMasks(&o, p.masks);
    return o.bytes;
}

std::vector<uint8_t> SVGPayloadBytes(const SVGPayload& p)
{
    PayloadOut o;
    o.U32(0);
    for (float b : p.bounds)
        o.F32(b);
    o.U32(Count(p.groups.size()));
    // The version is 0 because the `svg` flag alone switches on the optional fields.
    WriteGroups(&o, p.groups, true, 0);
    o.U32(Count(p.masks.size()));
    o.U32(p.maskWidth);
    o.U32(p.maskHeight);
    WriteMasks(&o, p.masks);
    return o.bytes;
}

// Each byte holds the bit value in its top bit and the run length minus 1 in the other seven, so a
// run ends at 128. 300 set bits give FF FF AB (128 + 128 + 44). No bits give no bytes.
std::vector<uint8_t> VectorMaskRuns(const std::vector<bool>& bits)
{
    std::vector<uint8_t> runs;
    size_t i = 0;
    while (i < bits.size())
    {
        const bool value = bits[i];
        size_t n = 1;
        while (i + n < bits.size() && n < 128 && bits[i + n] == value)
            ++n;
        runs.push_back(static_cast<uint8_t>((value ? 0x80 : 0) | (n - 1)));
        i += n;
    }
    return runs;
}

std::vector<uint8_t> VectorDeflate(const std::vector<uint8_t>& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    // An empty result means failure, since zlib produces a few bytes even for empty input.
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) return {};
    out.resize(size);
    return out;
}

// Two triangles share the diagonal from corner 0 to corner 2, and the fringe edges go round the
// outline. The offsets, one pair per corner, point outward when x0 < x1 and y0 < y1.
VectorMeshData VectorRectangleMesh(float x0, float y0, float x1, float y1)
{
    VectorMeshData m;
    m.fillStyle = 0;
    m.fillVertices = {x0, y0, x1, y0, x1, y1, x0, y1};
    m.fillTriangles = {0, 1, 2, 0, 2, 3};
    m.fillFringeEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    m.fillFringeOffsets = {-1, -1, 1, -1, 1, 1, -1, 1};
    return m;
}
} // namespace datafile
