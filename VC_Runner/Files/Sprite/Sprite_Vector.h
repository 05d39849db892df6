// Vector sprites: shapes that arrive triangulated (with optional anti-aliasing fringes), read from
// a sprite's SPRT entry or a ".kqs" file, and drawn into the vertex batch. Type 1 sprites hold a
// dictionary of shapes and bitmaps and a timeline of frames whose display objects may be stencil
// clip layers; type 3 sprites hold one shape. Vector coordinates of type 1 are twentieths of a
// pixel. Colours in the data are words with red in the low byte, then green, blue and alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics/Graphics_Matrix.h"

class CGLTexture;

// Vector coordinates of type 1 in pixels.
constexpr float VECTOR_TWIP_SCALE = 0.05f;
// The most vertices a mesh part may have; the transformed-vertex scratch holds this many.
constexpr uint32_t VECTOR_MAX_MESH_VERTS = 65536;
// The flag carried in the top bit of a mesh's fill vertex count.
constexpr uint32_t VECTOR_VERTEX_COUNT_FLAG = 0x80000000u;

// Fill kinds.
constexpr int32_t VECTOR_FILL_SOLID = 1;
constexpr int32_t VECTOR_FILL_GRADIENT = 2;
constexpr int32_t VECTOR_FILL_BITMAP = 3;

// Dictionary item kinds.
constexpr int32_t SWF_ITEM_EMPTY = 0;
constexpr int32_t SWF_ITEM_SHAPE = 1;
constexpr int32_t SWF_ITEM_BITMAP = 2;

struct VectorGradientStop
{
    int32_t ratio; // 0..255
    uint32_t colour;
};

struct VectorFillStyle
{
    int32_t kind = 0;
    // Solid.
    uint32_t colour = 0;
    // Gradient: 0 linear, 1 radial; a prepared ramp in frame entry `frameIndex` (-1: none), else
    // the ramp texture built from the stops.
    int32_t gradientType = 0;
    int32_t frameIndex = -1;
    std::vector<VectorGradientStop> stops;
    int32_t texture = -1;
    CGLTexture* glTexture = nullptr;
    // Bitmap: fill kind (0 and 2 repeat, others clamp), the bitmap's id, its dictionary index (-1:
    // none).
    int32_t bitmapFillKind = 0;
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1;
    // Shape space to gradient space, or to bitmap pixels.
    Matrix matrix{};
};

// One piece of a shape: a fill and a line, each with an optional fringe. Index pairs and triples
// are 16-bit and checked against their vertices when read.
struct VectorMesh
{
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
    // The whole word: the top bit is a flag, the rest the count.
    uint32_t fillVertexCount = 0;
    std::vector<float> fillVertices;
    uint32_t edgeCount = 0;
    std::vector<uint16_t> edges;
    uint32_t fillTriangleCount = 0;
    std::vector<uint16_t> fillTriangles;
    uint32_t lineVertexCount = 0;
    std::vector<float> lineVertices;
    uint32_t lineTriangleCount = 0;
    std::vector<uint16_t> lineTriangles;
    uint32_t fillFringeEdgeCount = 0;
    std::vector<uint16_t> fillFringeEdges;
    uint32_t fillFringeOffsetCount = 0;
    std::vector<float> fillFringeOffsets;
    uint32_t lineFringeEdgeCount = 0;
    std::vector<uint16_t> lineFringeEdges;
    uint32_t lineFringeOffsetCount = 0;
    std::vector<float> lineFringeOffsets;

    uint32_t FillVertices() const { return fillVertexCount & ~VECTOR_VERTEX_COUNT_FLAG; }
};

struct VectorStyleGroup
{
    std::vector<VectorFillStyle*> fillStyles; // null for kinds this engine does not draw
    int32_t fillStyleCount = 0;
    std::vector<uint32_t> lineColours;
    int32_t lineStyleCount = 0;
    std::vector<VectorMesh> meshes;
    int32_t meshCount = 0;

    VectorStyleGroup() = default;
    VectorStyleGroup(const VectorStyleGroup&) = delete;
    VectorStyleGroup& operator=(const VectorStyleGroup&) = delete;
    VectorStyleGroup(VectorStyleGroup&& other) noexcept;
    ~VectorStyleGroup();
};

// A dictionary entry: a shape (type 1), a bitmap (type 2) or nothing. The SVG shape is a shape item
// too.
struct SWFItem
{
    int32_t type = SWF_ITEM_EMPTY;
    int32_t id = 0;
    // Shape.
    std::vector<VectorStyleGroup> groups;
    int32_t groupCount = 0;
    // Bitmap: its own texture, or (format 8 and later) frame entry `frameIndex`.
    int32_t texture = -1;
    CGLTexture* glTexture = nullptr;
    int32_t frameIndex = -1;
    int32_t width = 0, height = 0;
};

struct SWFDisplayObject
{
    int32_t hasShape = 0;
    int32_t item = -1;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {0, 0, 0, 0};
    int32_t fringeAdd[4] = {0, 0, 0, 0};
    float bounds[4] = {0, 0, 0, 0};
    Matrix matrix{};
};

struct SWFFrame
{
    float bounds[4] = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in pixels
    std::vector<SWFDisplayObject> objects;
};

struct SWFTimeline
{
    int32_t frameCount = 0;
    float bounds[4] = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax in pixels
    std::vector<SWFFrame> frames;
};

struct SVGShape
{
    float bounds[4] = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax
    SWFItem shape;
};

// What a vector sprite owns: the dictionary and timeline (type 1) or the shape (type 3), with the
// textures made for embedded bitmaps and gradient ramps, freed with it. Copies of the sprite share
// it.
struct SpriteVectorData
{
    int32_t swfItemCount = 0;
    std::vector<SWFItem*> swfItems;
    SWFTimeline* swfTimeline = nullptr;
    SVGShape* svgShape = nullptr;

    SpriteVectorData() = default;
    SpriteVectorData(const SpriteVectorData&) = delete;
    SpriteVectorData& operator=(const SpriteVectorData&) = delete;
    ~SpriteVectorData();
    // The dictionary and timeline, with their textures.
    void FreeSWF();
    void FreeSVG();
};

// The texture of a ramp or an embedded bitmap: freed with its owner.
void VectorTexture_Free(int32_t* texture, CGLTexture** glTexture);

// The colour of a gradient at position p (0..255).
uint32_t VectorGradient_Colour(const VectorFillStyle* gradient, int32_t position);
// The ramp texture of a linear (256 x 1) or radial (64 x 64) gradient; other types get none.
void VectorGradient_CreateTexture(VectorFillStyle* gradient);

// Decodes an embedded bitmap of kind 0..9 into the item's texture; false (with a console line)
// when the data does not decode or does not fit its kind.
bool SWFBitmap_Decode(SWFItem* item, int32_t kind, int32_t width, int32_t height, const uint8_t* dataA,
                      uint32_t lengthA, const uint8_t* dataB, uint32_t lengthB, const uint8_t* palette,
                      uint32_t paletteLength, const uint8_t* jpegTables, uint32_t jpegTablesLength);

// The two anti-aliasing switches and their fringe levels (0..1, clamped).
void Vector_SetSWFAntiAlias(bool on);
bool Vector_GetSWFAntiAlias();
void Vector_SetSVGAntiAlias(bool on);
bool Vector_GetSVGAntiAlias();
void Vector_SetSWFFringeLevel(float level);
float Vector_GetSWFFringeLevel();
void Vector_SetSVGFringeLevel(float level);
float Vector_GetSVGFringeLevel();
// Back to the start: both switches off, both levels 1.
void Vector_ResetSettings();

extern bool g_SWFAntiAlias;
extern bool g_SVGAntiAlias;
