// Vector sprite payloads: the SWF form (a dictionary of shapes and bitmaps, a timeline of display
// lists, stored masks) and the SVG form (one shape, stored masks), the embedded bitmap decoders,
// gradient ramps, the run-length masks and ".kqs" files. Every count and index is checked against
// the payload: a payload cut short fails the load, an item whose indices leave its data is dropped.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"

// Turns a payload into a SpriteVectorData tree, the GPU textures it needs and the sprite's size,
// box, radius and collision masks. LoadSWF and LoadSVG walk the words strictly in order with one
// bounds-checked reader, fill a temporary VectorLoaded and hand its data to the sprite once the
// whole payload has been read. A failed load therefore frees what was built and leaves the
// sprite's earlier vectorData in place. VectorApplyGeometry comes last: it sets box and collision
// kind, then has LoadVectorMasks expand the masks while the payload is still in memory. The
// anti-alias flags and fringe levels are module-wide settings, separate from the loaded data.
bool g_SWFAntiAlias = false;
bool g_SVGAntiAlias = false;

namespace
{
// Both levels stay within 0..1 because the setters clamp them; Vector_ResetSettings repeats these
// starting values and has to change along with them.
float g_vectorSWFLevel = 1.0f;
float g_vectorSVGLevel = 1.0f;

// The largest decoded bitmap (pixels) an embedded bitmap may have.
constexpr uint64_t kVectorMaxBitmapPixels = 16u * 1024u * 1024u;

// Bounded reads of a payload: a read past the end marks the reader failed and gives 0.
struct VectorReader
{
    const uint8_t* base;
    size_t size;
    // Never passes size, so the subtraction in Left() cannot wrap.
    size_t at = 0;
    bool failed = false;

    size_t Left() const { return size - at; }
    // Once failed is set no read succeeds again, so a caller may do a whole run of reads and test
    // failed once at the end.
    bool Has(uint64_t bytes) const { return !failed && bytes <= Left(); }
    uint32_t U32()
    {
        if (!Has(4))
        {
            failed = true;
            return 0;
        }
        uint32_t v;
        // Copied rather than cast, because the position need not be aligned for a 32-bit read.
        std::memcpy(&v, base + at, 4);
        at += 4;
        return v;
    }
    int32_t I32()
    {
        const uint32_t v = U32();
        int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    float F32()
    {
        const uint32_t v = U32();
        float out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    void Skip(uint32_t words)
    {
        for (uint32_t i = 0; i < words; ++i)
            U32();
    }
    // `bytes` bytes padded to a multiple of 4; null (and failed) when they do not fit.
    const uint8_t* Block(uint64_t bytes)
    {
        // The result points into the payload and is not a copy, so it lives no longer than the
        // payload does. With 5 bytes asked and 6 left, the padded 8 do not fit but the 5 do: the
        // block is given and the reader moves on by 6, to the end.
        const uint64_t padded = (bytes + 3) & ~uint64_t{3};
        if (!Has(padded) && !Has(bytes))
        {
            failed = true;
            return nullptr;
        }
        const uint8_t* p = base + at;
        // The padding of the last block may be missing at the very end.
        at += static_cast<size_t>(std::min<uint64_t>(padded, Left()));
        return p;
    }
    // True when `count` records of at least `bytes` bytes each can still be there.
    bool CountFits(uint32_t count, uint32_t bytes)
    {
        // The product is taken in 64 bits: 0x40000000 records of 8 bytes would wrap to 0 in 32
        // bits and pass. Callers test this before they resize, so a false count cannot ask for
        // memory out of proportion to the payload.
        if (failed || static_cast<uint64_t>(count) * bytes > Left())
        {
            failed = true;
            return false;
        }
        return true;
    }
};

void VectorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VectorLine(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Text past 511 characters is cut, so a long sprite name shortens the line and does not
    // overrun the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_ConsoleOutput.Output("%s\n", text);
}

const char* VectorName(const CSprite* sprite)
{
    return sprite->name != nullptr ? sprite->name : "";
}

// Row (a, b, tx), row (c, d, ty) as a 4 x 4 matrix applied to row vectors.
Matrix VectorMatrixFrom(const float m[6])
{
    // The translation goes to elements 12 and 13, which a row vector multiplies by 1. The six
    // floats 2, 0, 5, 0, 3, 7 take the point (1, 1) to (7, 10).
    Matrix out = Matrix_Identity();
    out[0] = m[0];
    out[4] = m[1];
    out[12] = m[2];
    out[1] = m[3];
    out[5] = m[4];
    out[13] = m[5];
    return out;
}

Matrix VectorReadMatrix(VectorReader* r)
{
    float m[6];
    for (float& v : m)
        v = r->F32();
    return VectorMatrixFrom(m);
}

bool VectorReadFloats(VectorReader* r, uint32_t pairs, std::vector<float>* out)
{
    // A pair is two 4-byte floats; `pairs` counts points, and the vector ends up with twice as
    // many entries.
    if (!r->CountFits(pairs, 8)) return false;
    out->resize(static_cast<size_t>(pairs) * 2);
    for (float& v : *out)
        v = r->F32();
    return !r->failed;
}

bool VectorReadIndices(VectorReader* r, uint32_t records, uint32_t perRecord, std::vector<uint16_t>* out)
{
    // An index takes a whole 4-byte word in the payload although it is kept in 16 bits, so 10
    // triangles of 3 indices need 120 bytes.
    if (!r->CountFits(records, 4 * perRecord)) return false;
    out->resize(static_cast<size_t>(records) * perRecord);
    for (uint16_t& v : *out)
        v = static_cast<uint16_t>(r->U32());
    return !r->failed;
}

// True when every index is below `limit`.
bool VectorIndicesBelow(const std::vector<uint16_t>& indices, uint32_t limit)
{
    return std::all_of(indices.begin(), indices.end(), [limit](uint16_t i) { return i < limit; });
}

// What the reader needs of the payload around a style group.
struct VectorForm
{
    bool svg;
    // Looked at for SWF alone; the tests on it put svg first, and LoadSVG passes 0.
    uint32_t version;
    int32_t itemIndex; // the shape's dictionary index (SWF)
    const std::vector<SWFItem*>* items;
    const CSprite* sprite;
};

// Reads one fill style and returns it on the heap for the group to own, or null when it cannot be
// used. The caller stores the null too, which keeps the later styles at the positions that the
// meshes' fillStyle numbers count on.
VectorFillStyle* VectorReadFill(VectorReader* r, const VectorForm& form)
{
    const int32_t kind = r->I32();
    auto* style = new VectorFillStyle();
    style->kind = kind;
    switch (kind)
    {
        case VECTOR_FILL_SOLID:
            style->colour = r->U32();
            return style;
        case VECTOR_FILL_GRADIENT:
        {
            style->gradientType = r->I32();
            // The word exists in SVG and in SWF from version 8 on; reading it from an older
            // payload would shift everything after it. -1 stands for a gradient that names no
            // frame.
            style->frameIndex = form.svg || form.version >= 8 ? r->I32() : -1;
            style->matrix = VectorReadMatrix(r);
            // Three more words follow the six used by the matrix. They are read past to reach the
            // stop count, as is done after the other matrices.
            r->Skip(3);
            const uint32_t stops = r->U32();
            if (!r->CountFits(stops, 8)) break;
            style->stops.resize(stops);
            for (VectorGradientStop& stop : style->stops)
            {
                // Keeps the ratio on the same 0..255 scale as the positions VectorGradient_Colour
                // is asked for.
                stop.ratio = std::clamp(r->I32(), 0, 255);
                stop.colour = r->U32();
            }
            if (r->failed) break;
            // Tested after the stops have been read, so that dropping this fill leaves the reader
            // at the start of the next one.
            if (style->frameIndex != -1 &&
                (style->frameIndex < 0 ||
                 static_cast<size_t>(style->frameIndex) >= form.sprite->frameItems.size()))
            {
                VectorLine("Vector sprite %s: a gradient names frame %d of %zu; it is not drawn",
                           VectorName(form.sprite), style->frameIndex, form.sprite->frameItems.size());
                delete style;
                return nullptr;
            }
            // For SWF the ramp is built here, once the stops are complete; an SVG gradient leaves
            // this function without one.
            if (!form.svg) VectorGradient_CreateTexture(style);
            return style;
        }
        case VECTOR_FILL_BITMAP:
        {
            style->bitmapFillKind = r->I32();
            style->bitmapId = r->I32();
            style->matrix = VectorReadMatrix(r);
            r->Skip(3);
            style->bitmapItem = -1;
            // Searches just the dictionary entries before the shape, so a shape at index 3 can use
            // items 0 to 2. The first item with the id wins, and -1 remains when there is none.
            // The shape itself is already in the list, and the bound on itemIndex keeps it out.
            if (!form.svg)
                for (int32_t i = 0; i < form.itemIndex && static_cast<size_t>(i) < form.items->size(); ++i)
                    if ((*form.items)[static_cast<size_t>(i)]->id == style->bitmapId)
                    {
                        style->bitmapItem = i;
                        break;
                    }
            return style;
        }
        default:
            break;
    }
    // Reached for an unknown kind and for a stop list that does not fit; the style has no other
    // owner yet.
    delete style;
    return nullptr;
}

// False when the mesh's indices leave their vertices.
bool VectorMeshIndicesValid(const VectorMesh& m)
{
    const uint32_t fill = m.FillVertices();
    // A fringe edge index must fit both the vertices and the fringe offsets when there are
    // offsets: 40 vertices with 30 offsets allow indices 0 to 29. With no offsets the vertex count
    // alone is the limit. The line fringe follows the same rule.
    const uint32_t fillFringe = m.fillFringeOffsetCount > 0 ? std::min(fill, m.fillFringeOffsetCount) : fill;
    const uint32_t lineFringe =
        m.lineFringeOffsetCount > 0 ? std::min(m.lineVertexCount, m.lineFringeOffsetCount) : m.lineVertexCount;
    return VectorIndicesBelow(m.fillTriangles, fill) && VectorIndicesBelow(m.edges, fill) &&
           VectorIndicesBelow(m.fillFringeEdges, fillFringe) &&
           VectorIndicesBelow(m.lineTriangles, m.lineVertexCount) &&
           VectorIndicesBelow(m.lineFringeEdges, lineFringe);
}

bool VectorReadMesh(VectorReader* r, const VectorForm& form, VectorMesh* m)
{
    // The first word of a mesh is not used, but has to be consumed to reach the style numbers.
    r->U32();
    m->fillStyle = r->I32();
    m->lineStyle = r->I32();
    m->fillVertexCount = r->U32();
    m->edgeCount = r->U32();
    m->fillTriangleCount = r->U32();
    m->lineVertexCount = r->U32();
    m->lineTriangleCount = r->U32();
    // Fill fringe counts came with SWF version 5 and line fringe counts with version 6; SVG has
    // both. For an older version the words are not in the payload, so the counts keep the values
    // the mesh was constructed with.
    if (form.svg || form.version >= 5)
    {
        m->fillFringeEdgeCount = r->U32();
        m->fillFringeOffsetCount = r->U32();
    }
    if (form.svg || form.version >= 6)
    {
        m->lineFringeEdgeCount = r->U32();
        m->lineFringeOffsetCount = r->U32();
    }
    // The arrays lie in the payload in exactly this order, and the chain stops at the first one
    // that does not fit. It has to come after the counts above, since they give the arrays their
    // lengths.
    return VectorReadFloats(r, m->FillVertices(), &m->fillVertices) &&
           VectorReadIndices(r, m->edgeCount, 2, &m->edges) &&
           VectorReadIndices(r, m->fillTriangleCount, 3, &m->fillTriangles) &&
           VectorReadFloats(r, m->lineVertexCount, &m->lineVertices) &&
           VectorReadIndices(r, m->lineTriangleCount, 3, &m->lineTriangles) &&
           VectorReadIndices(r, m->fillFringeEdgeCount, 2, &m->fillFringeEdges) &&
           VectorReadFloats(r, m->fillFringeOffsetCount, &m->fillFringeOffsets) &&
           VectorReadIndices(r, m->lineFringeEdgeCount, 2, &m->lineFringeEdges) &&
           VectorReadFloats(r, m->lineFringeOffsetCount, &m->lineFringeOffsets);
}

// `count` style groups into the shape; false when the payload is cut short. A shape whose indices
// leave their data is emptied with a console line.
bool VectorReadGroups(VectorReader* r, const VectorForm& form, uint32_t count, SWFItem* shape)
{
    // A group takes at least its three count words, 12 bytes. The later minimums work the same
    // way: 4 for a fill's kind word or a line colour, 32 for the eight header words that a mesh
    // has in any version.
    if (!r->CountFits(count, 12)) return false;
    shape->groups.reserve(count);
    bool valid = true;
    for (uint32_t g = 0; g < count; ++g)
    {
        // Owns its fill styles from the moment they are pushed, so each early return below frees
        // the ones already read.
        VectorStyleGroup group;
        const uint32_t fills = r->U32(), lines = r->U32(), meshes = r->U32();
        if (!r->CountFits(fills, 4)) return false;
        group.fillStyleCount = static_cast<int32_t>(fills);
        group.fillStyles.reserve(fills);
        for (uint32_t i = 0; i < fills && !r->failed; ++i)
            group.fillStyles.push_back(VectorReadFill(r, form));
        if (!r->CountFits(lines, 4)) return false;
        group.lineStyleCount = static_cast<int32_t>(lines);
        group.lineColours.resize(lines);
        for (uint32_t& colour : group.lineColours)
            colour = r->U32();
        if (!r->CountFits(meshes, 32)) return false;
        group.meshCount = static_cast<int32_t>(meshes);
        group.meshes.resize(meshes);
        for (VectorMesh& mesh : group.meshes)
        {
            if (!VectorReadMesh(r, form, &mesh)) return false;
            // A bad index does not end the loop: the remaining meshes and groups must still be
            // consumed, or the next dictionary item would be read from the wrong place.
            valid = valid && VectorMeshIndicesValid(mesh);
        }
        if (r->failed) return false;
        // The move leaves the local group without styles, so its destructor at the end of the pass
        // frees nothing the shape now holds.
        shape->groups.push_back(std::move(group));
    }
    shape->groupCount = static_cast<int32_t>(shape->groups.size());
    if (!valid)
    {
        VectorLine("Vector sprite %s: shape %d has triangle or edge indices past its vertices; it is not drawn",
                   VectorName(form.sprite), form.itemIndex);
        // Clearing the groups frees their fills and textures. The item keeps its slot in the
        // dictionary and the load goes on, so the function still returns true.
        shape->groups.clear();
        shape->groupCount = 0;
        shape->type = SWF_ITEM_EMPTY;
    }
    return true;
}

// The K stored masks after the geometry; false when they do not fit.
bool VectorReadMasks(VectorReader* r, uint32_t count, std::vector<const uint8_t*>* blocks,
                     std::vector<uint32_t>* lengths)
{
    if (!r->CountFits(count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t length = r->U32();
        // The blocks point into the payload, so LoadVectorMasks has to expand them before the
        // caller frees it.
        const uint8_t* block = r->Block(length);
        if (r->failed) return false;
        blocks->push_back(block);
        lengths->push_back(length);
    }
    return true;
}

// Width and height words of the raw and palette kinds, and the decoders' sizes: 1..32767 each
// and at most kVectorMaxBitmapPixels in all.
bool VectorBitmapSizeOk(int32_t width, int32_t height)
{
    // The sides are tested first, so the casts see positive numbers. 4096 x 4096 is exactly the
    // pixel limit and passes; 4097 x 4096 does not.
    return width >= 1 && height >= 1 && width <= SPRITE_MAX_IMAGE_SIDE && height <= SPRITE_MAX_IMAGE_SIDE &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kVectorMaxBitmapPixels;
}

// A JPEG joined from the shared tables and the image: the end marker of the tables and the start
// marker of the image fall away between them.
std::vector<uint8_t> VectorJoinJPEG(const uint8_t* tables, uint32_t tablesLength, const uint8_t* data,
                                    uint32_t length)
{
    std::vector<uint8_t> joined;
    if (tables != nullptr && tablesLength > 0)
    {
        uint32_t keep = tablesLength;
        if (keep >= 2 && tables[keep - 2] == 0xFF && tables[keep - 1] == 0xD9) keep -= 2;
        joined.assign(tables, tables + keep);
        // The image loses its start marker only if the tables lost their end marker. Tables of 100
        // bytes and an image of 500, both with their markers, join to 98 + 498 = 596 bytes; if the
        // tables have no end marker the two are joined unchanged.
        if (length >= 2 && data[0] == 0xFF && data[1] == 0xD8 && keep < tablesLength)
        {
            data += 2;
            length -= 2;
        }
    }
    joined.insert(joined.end(), data, data + length);
    return joined;
}

// The decoded pixels of a decoder, copied into `out`; false for null or an unusable size.
bool VectorTakePixels(uint8_t* pixels, int32_t width, int32_t height, void (*release)(uint8_t*),
                      std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight)
{
    // Takes over the decoder's buffer and releases it whether or not the size is accepted, so
    // callers have nothing to free. The buffer is read as 4 bytes per pixel.
    if (pixels == nullptr) return false;
    const bool ok = VectorBitmapSizeOk(width, height);
    if (ok)
    {
        out->assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        *outWidth = width;
        *outHeight = height;
    }
    release(pixels);
    return ok;
}

// Gives the PNG decoder's own free function the plain signature that VectorTakePixels calls
// through; the two wrappers below do so for JPEG and GIF. A buffer must go back to the decoder it
// came from.
void VectorFreePNG(uint8_t* p)
{
    FreePNGFile(p);
}
void VectorFreeJPEG(uint8_t* p)
{
    FreeJPEG(p);
}
void VectorFreeGIF(uint8_t* p)
{
    FreeGIF(p);
}

bool VectorDecodeJPEG(const uint8_t* bytes, uint32_t length, std::vector<uint8_t>* out, int32_t* w, int32_t* h)
{
    int32_t width = 0, height = 0;
    // The size is read from the header first, so an image over the limit is turned down before any
    // pixels are decoded.
    if (!GetJPEGSize(bytes, length, &width, &height) || !VectorBitmapSizeOk(width, height)) return false;
    return VectorTakePixels(ReadJPEG(bytes, length, &width, &height), width, height, VectorFreeJPEG, out, w, h);
}

// The first `count` bytes a zlib stream inflates to; false when it gives fewer or is damaged. The
// output never grows past `count`, whatever the stream would give.
bool VectorInflateExactly(const uint8_t* bytes, uint32_t length, size_t count, std::vector<uint8_t>* out)
{
    if (bytes == nullptr || length == 0) return false;
    // The buffer gets its full size up front and avail_out is set to the same count, which is what
    // stops inflate at `count` bytes.
    out->assign(count, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = length;
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(count);
    int result = Z_OK;
    // Ends when the buffer is full, the stream ends, or inflate reports an error. A stream cut
    // short runs out of input and gives Z_BUF_ERROR, so the loop cannot spin.
    while (result == Z_OK && z.avail_out > 0)
        result = inflate(&z, Z_NO_FLUSH);
    const bool full = z.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR);
    inflateEnd(&z);
    return full;
}

// The SWF payload after its first words: dictionary, timeline and masks into `data`.
struct VectorLoaded
{
    // Owns everything read so far; if the load fails, its destructor frees the items, the
    // timeline, the shape and their textures.
    std::unique_ptr<SpriteVectorData> data = std::make_unique<SpriteVectorData>();
    float bounds[4] = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in pixels
    int32_t frames = 0;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<const uint8_t*> maskBlocks;
    std::vector<uint32_t> maskLengths;
};

// Reads the dictionary. An item that cannot be used keeps its slot, because display objects and
// fills refer to items by position; false is returned only when the payload itself runs out.
bool VectorReadSWFItems(VectorReader* r, uint32_t version, const uint8_t* tables, uint32_t tablesLength,
                        const CSprite* sprite, SpriteVectorData* data)
{
    const uint32_t count = r->U32();
    if (!r->CountFits(count, 8)) return false;
    data->swfItems.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* item = new SWFItem();
        // Put in the list before its body is read, so that a failed read leaves it to the
        // destructor of `data` and not leaked.
        data->swfItems.push_back(item);
        data->swfItemCount = static_cast<int32_t>(data->swfItems.size());
        const int32_t type = r->I32();
        item->id = r->I32();
        if (type == SWF_ITEM_SHAPE)
        {
            item->type = SWF_ITEM_SHAPE;
            r->Skip(4);
            const uint32_t groups = r->U32();
            const VectorForm form{false, version, static_cast<int32_t>(i), &data->swfItems, sprite};
            if (!VectorReadGroups(r, form, groups, item)) return false;
        }
        else if (type == SWF_ITEM_BITMAP && version < 8)
        {
            const int32_t kind = r->I32(), width = r->I32(), height = r->I32();
            const uint32_t a = r->U32(), b = r->U32(), c = r->U32();
            // Summed in 64 bits, as three 32-bit lengths can pass 4 GB. The three parts lie back
            // to back and are padded once as a whole: lengths 10, 5 and 8 take 24 bytes, with the
            // palette starting at byte 15.
            const uint64_t all = uint64_t{a} + b + c;
            const uint8_t* block = r->Block(all);
            if (r->failed) return false;
            if (SWFBitmap_Decode(item, kind, width, height, block, a, block + a, b, block + a + b, c, tables,
                                 tablesLength))
                item->type = SWF_ITEM_BITMAP;
            else
                VectorLine("Vector sprite %s: bitmap %d (kind %d) does not decode; it is not drawn",
                           VectorName(sprite), item->id, kind);
        }
        else if (type == SWF_ITEM_BITMAP)
        {
            // From version 8 on a bitmap carries no pixels but names one of the sprite's own
            // frames, so frameItems has to be filled before LoadSWF runs.
            r->Skip(3);
            item->frameIndex = r->I32();
            if (item->frameIndex >= 0 && static_cast<size_t>(item->frameIndex) < sprite->frameItems.size())
                item->type = SWF_ITEM_BITMAP;
            else
                VectorLine("Vector sprite %s: bitmap %d names frame %d of %zu; it is not drawn", VectorName(sprite),
                           item->id, item->frameIndex, sprite->frameItems.size());
        }
        if (r->failed) return false;
    }
    return true;
}

bool VectorReadTimeline(VectorReader* r, VectorLoaded* out)
{
    r->U32();
    const uint32_t frames = r->U32();
    for (float& b : out->bounds)
        b = r->F32() * VECTOR_TWIP_SCALE;
    // The mask count and size stand before the frames while the mask data comes after them, so
    // they are held until the frames have been read.
    const uint32_t masks = r->U32();
    out->maskWidth = r->U32();
    out->maskHeight = r->U32();
    // A frame has at least its object count and four bounds, 5 words or 20 bytes.
    if (!r->CountFits(frames, 20)) return false;
    auto* timeline = new SWFTimeline();
    // Handed to `data` at once, so that the early returns below do not leak it.
    out->data->swfTimeline = timeline;
    timeline->frameCount = static_cast<int32_t>(frames);
    std::copy(out->bounds, out->bounds + 4, timeline->bounds);
    timeline->frames.resize(frames);
    for (SWFFrame& frame : timeline->frames)
    {
        const uint32_t objects = r->U32();
        for (float& b : frame.bounds)
            b = r->F32() * VECTOR_TWIP_SCALE;
        // An object takes 25 words: 4 numbers, 4 multipliers, 4 additions, 4 bounds and 9 for the
        // matrix, of which 6 are kept.
        if (!r->CountFits(objects, 100)) return false;
        frame.objects.resize(objects);
        for (SWFDisplayObject& o : frame.objects)
        {
            o.hasShape = r->I32();
            o.item = r->I32();
            o.depth = r->I32();
            o.clipDepth = r->I32();
            for (int32_t& v : o.multiply)
                v = r->I32();
            for (int32_t& v : o.add)
                v = r->I32();
            for (float& b : o.bounds)
                b = r->F32() * VECTOR_TWIP_SCALE;
            o.matrix = VectorReadMatrix(r);
            r->Skip(3);
            // The fringe takes the body's additions but for red.
            o.fringeAdd[0] = 0;
            o.fringeAdd[1] = o.add[1];
            o.fringeAdd[2] = o.add[2];
            o.fringeAdd[3] = o.add[3];
        }
    }
    if (r->failed) return false;
    out->frames = static_cast<int32_t>(frames);
    return VectorReadMasks(r, masks, &out->maskBlocks, &out->maskLengths);
}

// The geometry that follows from the bounds and masks of a payload just read.
void VectorApplyGeometry(CSprite* s, const VectorLoaded& loaded, bool svg, int32_t xOrigin, int32_t yOrigin)
{
    const float* b = loaded.bounds;
    // Cuts the fraction and limits the result to the range of an image side: 120.7 gives 120 and
    // -3 gives 0.
    const auto side = [](double v)
    { return static_cast<int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(SPRITE_MAX_IMAGE_SIDE))); };
    // Stored masks decide the sprite's size, and for a sprite not from the data file they also
    // switch on precise collision. The kind must be set before LoadVectorMasks, which ignores the
    // masks for any other kind.
    if (!loaded.maskBlocks.empty())
    {
        s->width = static_cast<int32_t>(std::min<uint32_t>(loaded.maskWidth, SPRITE_MAX_IMAGE_SIDE));
        s->height = static_cast<int32_t>(std::min<uint32_t>(loaded.maskHeight, SPRITE_MAX_IMAGE_SIDE));
        if (!s->fromDataFile) s->collisionKind = SPRITE_COLLISION_PRECISE;
    }
    else
    {
        // The SWF size runs from 0 to the far edge, the SVG size from edge to edge. Bounds of 10
        // to 110 give a width of 110 for SWF and 100 for SVG.
        s->width = svg ? side(static_cast<double>(b[1]) - b[0]) : side(b[1]);
        s->height = svg ? side(static_cast<double>(b[3]) - b[2]) : side(b[3]);
        if (!s->fromDataFile) s->collisionKind = 0;
    }
    // A sprite from the data file keeps the box, origin and collision kind it already has.
    if (!s->fromDataFile)
    {
        s->bboxMode = 0;
        // The payload orders its bounds xmin, xmax, ymin, ymax, hence the indices 0, 2, 1, 3. A
        // bound that is infinite or not a number becomes 0, so that it cannot spread into the
        // radius and the mask size.
        s->bboxLeft = std::isfinite(b[0]) ? b[0] : 0;
        s->bboxTop = std::isfinite(b[2]) ? b[2] : 0;
        s->bboxRight = std::isfinite(b[1]) ? b[1] : 0;
        s->bboxBottom = std::isfinite(b[3]) ? b[3] : 0;
        s->xOrigin = xOrigin;
        s->yOrigin = yOrigin;
        s->preload = true;
    }
    s->frameCount = svg ? 1 : loaded.frames;
    s->transparent = true;
    double radius = 0;
    // The distance from the origin to the farthest corner of the box, which is why box and origin
    // are set first. A box of 30 x 40 with its origin in the top left corner gives 50. A distance
    // of 50.4 becomes 51 for SVG and 50 for SWF.
    for (float bx : {s->bboxLeft, s->bboxRight})
        for (float by : {s->bboxTop, s->bboxBottom})
            radius = std::max(radius, std::hypot(static_cast<double>(bx) - s->xOrigin,
                                                 static_cast<double>(by) - s->yOrigin));
    radius = svg ? std::ceil(radius) : std::trunc(radius);
    s->boundingRadius = static_cast<int32_t>(std::clamp(radius, 0.0, static_cast<double>(INT32_MAX)));
    s->LoadVectorMasks(loaded.maskBlocks.data(), loaded.maskLengths.data(),
                       static_cast<int32_t>(loaded.maskBlocks.size()));
}
} // namespace

// --- module state -----------------------------------------------------------------------------------

void Vector_SetSWFAntiAlias(bool on)
{
    g_SWFAntiAlias = on;
}
bool Vector_GetSWFAntiAlias()
{
    return g_SWFAntiAlias;
}
void Vector_SetSVGAntiAlias(bool on)
{
    g_SVGAntiAlias = on;
}
bool Vector_GetSVGAntiAlias()
{
    return g_SVGAntiAlias;
}
void Vector_SetSWFFringeLevel(float level)
{
    // std::clamp passes a NaN through, since its comparisons are all false, so NaN is turned into
    // 0 first.
    g_vectorSWFLevel = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
}
float Vector_GetSWFFringeLevel()
{
    return g_vectorSWFLevel;
}
void Vector_SetSVGFringeLevel(float level)
{
    g_vectorSVGLevel = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
}
float Vector_GetSVGFringeLevel()
{
    return g_vectorSVGLevel;
}
void Vector_ResetSettings()
{
    g_SWFAntiAlias = g_SVGAntiAlias = false;
    g_vectorSWFLevel = g_vectorSVGLevel = 1.0f;
}

// --- data ---------------------------------------------------------------------------------------------

void VectorTexture_Free(int32_t* texture, CGLTexture** glTexture)
{
    // A negative number means no texture. Both fields are reset afterwards, so a second call does
    // nothing and no pointer to the freed texture remains.
    if (*texture >= 0) GR_Texture_Free(*texture);
    *texture = -1;
    *glTexture = nullptr;
}

// The styles are raw pointers owned by the group, so a move must leave the source with none, or
// both destructors would delete them. Being noexcept, it lets std::vector move groups when it
// grows.
VectorStyleGroup::VectorStyleGroup(VectorStyleGroup&& other) noexcept
    : fillStyles(std::move(other.fillStyles)), fillStyleCount(other.fillStyleCount),
      lineColours(std::move(other.lineColours)), lineStyleCount(other.lineStyleCount),
      meshes(std::move(other.meshes)), meshCount(other.meshCount)
{
    other.fillStyles.clear();
}

VectorStyleGroup::~VectorStyleGroup()
{
    for (VectorFillStyle* style : fillStyles)
    {
        // A fill that VectorReadFill dropped is kept as null.
        if (style == nullptr) continue;
        VectorTexture_Free(&style->texture, &style->glTexture);
        delete style;
    }
}

SpriteVectorData::~SpriteVectorData()
{
    FreeSWF();
    FreeSVG();
}

// Leaves the SWF part empty and not dangling, so it may run again, as it does when FreeVectorData
// is followed by the destructor.
void SpriteVectorData::FreeSWF()
{
    for (SWFItem* item : swfItems)
    {
        VectorTexture_Free(&item->texture, &item->glTexture);
        delete item;
    }
    swfItems.clear();
    swfItemCount = 0;
    delete swfTimeline;
    swfTimeline = nullptr;
}

void SpriteVectorData::FreeSVG()
{
    delete svgShape;
    svgShape = nullptr;
}

// Empties the SWF part but keeps vectorData set, so the object itself lives on until its last
// holder lets go.
void CSprite::FreeVectorData()
{
    // A copy shares the data: only the last holder frees it (with its textures).
    if (vectorData != nullptr && vectorData.use_count() == 1) vectorData->FreeSWF();
}

void CSprite::FreeVectorData3()
{
    if (vectorData != nullptr && vectorData.use_count() == 1) vectorData->FreeSVG();
}

// --- gradients --------------------------------------------------------------------------------------

uint32_t VectorGradient_Colour(const VectorFillStyle* gradient, int32_t position)
{
    const std::vector<VectorGradientStop>& stops = gradient->stops;
    if (stops.empty()) return 0;
    const int64_t p = std::clamp(position, 0, 255);
    // A position before the first stop takes that stop's colour, and one past the last stop falls
    // through to the final return. With a single stop the loop never runs, so every position gives
    // its colour.
    if (p < stops.front().ratio) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i)
    {
        if (stops[i].ratio < p) continue;
        const int64_t r0 = stops[i - 1].ratio, r1 = stops[i].ratio;
        // Here r0 <= p <= r1. Equal ratios are met when the first two stops coincide and p lies on
        // them; t = 0 then gives the first one's colour and avoids dividing by zero. Stops at 0
        // and 200 with p = 50 give t = 64, a quarter of the way, so a channel going from 100 to
        // 200 becomes 75 + 50 = 125.
        const int64_t t = r1 == r0 ? 0 : std::clamp<int64_t>(((p - r0) * 256) / (r1 - r0), 0, 256);
        uint32_t out = 0;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int64_t c0 = (stops[i - 1].colour >> (8 * k)) & 0xFF, c1 = (stops[i].colour >> (8 * k)) & 0xFF;
            const int64_t c = std::min<int64_t>(255, c0 * (256 - t) / 256 + c1 * t / 256);
            out |= static_cast<uint32_t>(c) << (8 * k);
        }
        return out;
    }
    return stops.back().colour;
}

void VectorGradient_CreateTexture(VectorFillStyle* gradient)
{
    // Frees the earlier ramp first, so it may be called again for the same fill; a gradient type
    // that is neither 0 nor 1 ends up with no texture.
    VectorTexture_Free(&gradient->texture, &gradient->glTexture);
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (gradient->gradientType == 0)
    {
        width = 256;
        height = 1;
        for (int32_t i = 0; i < 256; ++i)
            pixels.push_back(VectorGradient_Colour(gradient, i));
    }
    else if (gradient->gradientType == 1)
    {
        width = height = 64;
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j)
            {
                // Position 0 lies at texel (31, 31) and 255 at a distance of 31 texels. A distance
                // of 15 gives 123, and the corners, farther out than 31, are held at 255 and take
                // the colour for the end of the ramp.
                const double d = std::sqrt(static_cast<double>((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                const int32_t p = std::min(255, static_cast<int32_t>(d / 31.0 * 255.0));
                pixels.push_back(VectorGradient_Colour(gradient, p));
            }
    }
    else
        return;
    gradient->texture = GR_Texture_Create(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                          static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    gradient->glTexture = gradient->texture >= 0 ? GR_Texture_GetGLTexture(gradient->texture) : nullptr;
}

// --- embedded bitmaps -------------------------------------------------------------------------------

bool SWFBitmap_Decode(SWFItem* item, int32_t kind, int32_t width, int32_t height, const uint8_t* dataA,
                      uint32_t lengthA, const uint8_t* dataB, uint32_t lengthB, const uint8_t* palette,
                      uint32_t paletteLength, const uint8_t* jpegTables, uint32_t jpegTablesLength)
{
    // Each kind fills the same buffer of 4 bytes per pixel, which is uploaded once at the end. The
    // width and height passed in count for kinds 5 to 9 only; the compressed kinds take their size
    // from the image.
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    bool ok = false;
    switch (kind)
    {
        case 0:
        {
            const std::vector<uint8_t> joined = VectorJoinJPEG(jpegTables, jpegTablesLength, dataA, lengthA);
            ok = VectorDecodeJPEG(joined.data(), static_cast<uint32_t>(joined.size()), &pixels, &w, &h);
            break;
        }
        case 1:
            ok = VectorDecodeJPEG(dataA, lengthA, &pixels, &w, &h);
            break;
        case 2:
        {
            ok = VectorDecodeJPEG(dataA, lengthA, &pixels, &w, &h);
            if (!ok) break;
            // One alpha byte per pixel, inflated; fewer than that fails the bitmap.
            const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
            std::vector<uint8_t> alpha;
            // The alpha plane comes without a size of its own, so the JPEG has to be decoded first
            // to know how many bytes to expect.
            ok = VectorInflateExactly(dataB, lengthB, count, &alpha);
            for (size_t i = 0; ok && i < count; ++i)
                pixels[i * 4 + 3] = alpha[i];
            break;
        }
        case 3:
        {
            int32_t pw = 0, ph = 0;
            if (!GetPNGSize(dataA, lengthA, &pw, &ph) || !VectorBitmapSizeOk(pw, ph)) break;
            ok = VectorTakePixels(LoadPNGFile(dataA, lengthA, &pw, &ph, false), pw, ph, VectorFreePNG, &pixels, &w,
                                  &h);
            break;
        }
        case 4:
        {
            int32_t gw = 0, gh = 0;
            if (!GetGIFSize(dataA, lengthA, &gw, &gh) || !VectorBitmapSizeOk(gw, gh)) break;
            ok = VectorTakePixels(ReadGIF(dataA, lengthA, &gw, &gh, false), gw, gh, VectorFreeGIF, &pixels, &w, &h);
            break;
        }
        case 5:
        case 8:
        {
            if (!VectorBitmapSizeOk(width, height)) break;
            // Index rows are padded to a multiple of 4 bytes, while the output rows are not: a 5 x
            // 3 bitmap reads 8 bytes per row and needs 24.
            const uint64_t row = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
            // A palette entry has 4 bytes and a part of one at the end does not count: 1023 bytes
            // make 255 entries.
            const uint32_t entries = paletteLength / 4;
            if (row * static_cast<uint64_t>(height) > lengthA) break;
            w = width;
            h = height;
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            ok = true;
            for (int32_t y = 0; ok && y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const uint8_t index = dataA[static_cast<size_t>(y) * row + static_cast<size_t>(x)];
                    // One index past the palette fails the whole bitmap; the outer loop sees ok
                    // turn false and stops too.
                    if (index >= entries)
                    {
                        ok = false;
                        break;
                    }
                    std::memcpy(&pixels[(static_cast<size_t>(y) * w + x) * 4], palette + 4u * index, 4);
                }
            break;
        }
        case 6:
        case 7:
        case 9:
            if (!VectorBitmapSizeOk(width, height)) break;
            // Data longer than the pixels need is accepted and the rest ignored; shorter data
            // fails.
            if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > lengthA) break;
            w = width;
            h = height;
            pixels.assign(dataA, dataA + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            ok = true;
            break;
        default:
            break;
    }
    if (!ok) return false;
    item->texture =
        GR_Texture_Create(w, h, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    // Without a texture the item counts as not decoded, and its width and height are left alone.
    if (item->texture < 0) return false;
    item->glTexture = GR_Texture_GetGLTexture(item->texture);
    item->width = w;
    item->height = h;
    return true;
}

// --- masks ----------------------------------------------------------------------------------------

void CSprite::LoadVectorMasks(const uint8_t* const* masks, const uint32_t* lengths, int32_t count)
{
    // Comes before the tests, so earlier masks are dropped even when no new ones are made.
    FreeRuntimeMasks();
    if (count <= 0 || collisionKind != SPRITE_COLLISION_PRECISE) return;
    const float box[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    const int32_t size = MaskSizeOf(box);
    if (size <= 0) return;
    const int32_t rowBytes = MaskRowBytesOf(box);
    // Records the box the masks were sized for, beside the masks themselves.
    std::copy(box, box + 4, runtimeMaskBox);
    maskData = nullptr;
    maskCount = 0;
    maskPerFrame = count > 1;
    // Starts with every bit clear, so runs of clear bits need no writing and a mask whose runs end
    // early stays clear from there on.
    runtimeMasks.assign(static_cast<size_t>(count), std::vector<uint8_t>(static_cast<size_t>(size), 0));
    const uint64_t bits = static_cast<uint64_t>(size) * 8;
    (void)rowBytes; // runs go on across row ends, padding bits included
    for (int32_t m = 0; m < count; ++m)
    {
        std::vector<uint8_t>& out = runtimeMasks[static_cast<size_t>(m)];
        uint64_t bit = 0;
        for (uint32_t i = 0; i < lengths[m] && bit < bits; ++i)
        {
            // The top bit is the value and the low 7 bits the run length less one, so a byte
            // covers 1 to 128 bits. 0x83 at bit 6 sets bits 6 to 9: 0x03 in the first byte and
            // 0xC0 in the second, as the leftmost pixel is the highest bit.
            const uint8_t run = masks[m][i];
            const bool set = (run & 0x80) != 0;
            // A run that goes past the end of the mask is cut there, which keeps the writes inside
            // the buffer.
            const uint64_t end = std::min(bits, bit + (run & 0x7F) + 1);
            for (; bit < end; ++bit)
                if (set) out[bit >> 3] = static_cast<uint8_t>(out[bit >> 3] | (0x80 >> (bit & 7)));
        }
    }
}

// --- loading --------------------------------------------------------------------------------------

bool CSprite::LoadSWF(const uint8_t* payload, uint32_t length, int32_t x, int32_t y)
{
    if (payload == nullptr)
    {
        VectorLine("Vector sprite %s: no vector data", VectorName(this));
        return false;
    }
    VectorReader r{payload, length};
    const uint32_t w0 = r.U32();
    uint32_t tablesLength = w0, version = 4;
    // With the top bit set, the other 31 bits are the table length and the next word is the
    // version; otherwise the whole word is the length and the version is 4. So 0x80000010 followed
    // by 8 means 16 bytes of tables, version 8.
    if ((w0 & 0x80000000u) != 0)
    {
        tablesLength = w0 & 0x7FFFFFFFu;
        version = r.U32();
    }
    const uint8_t* tables = r.Block(tablesLength);
    VectorLoaded loaded;
    // The dictionary has to be read before the timeline, because its end is where the timeline
    // starts.
    if (r.failed || !VectorReadSWFItems(&r, version, tables, tablesLength, this, loaded.data.get()) ||
        !VectorReadTimeline(&r, &loaded))
    {
        VectorLine("Vector sprite %s: the vector data is cut short or its counts run past its %u bytes",
                   VectorName(this), length);
        return false;
    }
    // Ownership passes to the sprite here, after the last step that can fail. Sprites that share
    // the former data keep it.
    vectorData = std::shared_ptr<SpriteVectorData>(loaded.data.release());
    VectorApplyGeometry(this, loaded, false, x, y);
    return true;
}

bool CSprite::LoadSVG(const uint8_t* payload, uint32_t length, int32_t x, int32_t y)
{
    if (payload == nullptr)
    {
        VectorLine("Vector sprite %s: no vector data", VectorName(this));
        return false;
    }
    VectorReader r{payload, length};
    VectorLoaded loaded;
    auto* shape = new SVGShape();
    // Given to loaded.data at once, so a failed read below frees it.
    loaded.data->svgShape = shape;
    shape->shape.type = SWF_ITEM_SHAPE;
    r.U32();
    // SVG bounds are taken as they are, without the scale applied to SWF bounds.
    for (float& b : loaded.bounds)
        b = r.F32();
    std::copy(loaded.bounds, loaded.bounds + 4, shape->bounds);
    const uint32_t groups = r.U32();
    const VectorForm form{true, 0, 0, &loaded.data->swfItems, this};
    bool ok = !r.failed && VectorReadGroups(&r, form, groups, &shape->shape);
    if (ok)
    {
        // Unlike in the SWF form, the mask count and size come after the geometry, so they can be
        // read only if the groups were read in full.
        const uint32_t masks = r.U32();
        loaded.maskWidth = r.U32();
        loaded.maskHeight = r.U32();
        ok = !r.failed && VectorReadMasks(&r, masks, &loaded.maskBlocks, &loaded.maskLengths);
    }
    if (!ok)
    {
        VectorLine("Vector sprite %s: the vector data is cut short or its counts run past its %u bytes",
                   VectorName(this), length);
        return false;
    }
    vectorData = std::shared_ptr<SpriteVectorData>(loaded.data.release());
    VectorApplyGeometry(this, loaded, true, x, y);
    return true;
}

bool CSprite::LoadVectorFile(const char* path, int32_t x, int32_t y)
{
    if (path == nullptr) return false;
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    // A file in the save area takes precedence over one of the same name in the bundle.
    if (LoadSave_SaveFileExists(path, 0))
        bytes = LoadSave_ReadSaveFile(path, &size, 0);
    else if (LoadSave_BundleFileExists(path))
        bytes = LoadSave_ReadBundleFile(path, &size);
    if (bytes == nullptr) return false;
    // The file holds the SWF form; the sprite's type changes only if it loads.
    const bool loaded = size > 0 && LoadSWF(bytes, static_cast<uint32_t>(size), x, y);
    if (loaded) type = SPRITE_TYPE_VECTOR;
    // The bytes can go now, because LoadSWF has already expanded the masks that pointed into them.
    MemoryManager::Free(bytes);
    return loaded;
}
