// Nine-slice settings: a frame cut by four border widths into a 3 x 3 grid whose corners keep their
// pixel size while the edges and the centre stretch, repeat, mirror, show once or hide. The setting
// is a script struct of class "NineSlice"; a sprite keeps it in m_pNineSlice and, while the
// generational collector is on, reachable through its NineSliceHolder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Object/QFLObject.h"

class CSprite;

// Tile modes of the four edges and the centre.
constexpr int32_t NINESLICE_STRETCH = 0;
constexpr int32_t NINESLICE_REPEAT = 1;
constexpr int32_t NINESLICE_MIRROR = 2;
constexpr int32_t NINESLICE_BLANK = 3;
constexpr int32_t NINESLICE_HIDE = 4;
constexpr int32_t NINESLICE_MODE_COUNT = 5;

// Entries of tileModes.
constexpr int32_t NINESLICE_LEFT = 0;
constexpr int32_t NINESLICE_TOP = 1;
constexpr int32_t NINESLICE_RIGHT = 2;
constexpr int32_t NINESLICE_BOTTOM = 3;
constexpr int32_t NINESLICE_CENTRE = 4;

class CNineSliceData : public QFLObject
{
  public:
    // Borders 0, disabled, every mode stretch, no cache; registered with the collector, object kind
    // 20, class "NineSlice" with the properties "left", "top", "right", "bottom", "enabled" and
    // "tilemode" on the prototype "NineSlicePrototype".
    CNineSliceData();
    ~CNineSliceData() override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // Draws one frame of a bitmap sprite at the target size (negative: mirrored about the origin),
    // rotated by `angle` degrees about (x, y). The all-stretch case goes straight to the batch; the
    // tiled cases build a cached mesh and reuse it while the size, sprite, frame and settings stay.
    static void Draw(CNineSliceData* nineSlice, uint32_t colour, int32_t frame, const CSprite* sprite,
                     bool ignoreOrigin, float x, float y, float targetWidth, float targetHeight, float angle,
                     float alpha);
    static void BuildMesh(CNineSliceData* nineSlice, int32_t frame, const CSprite* sprite, float targetWidth,
                          float targetHeight);
    static void DrawMesh(CNineSliceData* nineSlice, uint32_t colour, int32_t frame, const CSprite* sprite,
                         bool ignoreOrigin, float x, float y, float angle, float alpha);

    // A copy of the borders, the enabled flag and the modes (geometry marked changed).
    CNineSliceData* Copy() const;

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tileModes[NINESLICE_MODE_COUNT] = {0, 0, 0, 0, 0};
    bool geometryChanged = true;
    float cacheWidth = 0, cacheHeight = 0;
    int32_t cacheSprite = -1, cacheFrame = -1;
    float originOffset[2] = {0, 0};
    int32_t vertexCapacity = 0, vertexCount = 0;
    float* positions = nullptr; // (x, y) pairs relative to the top-left corner at the target size
    float* texCoords = nullptr; // (u, v) pairs
};

// Borders of one axis limited to a frame of `frameSize` pixels: the first to 0..size, the last to
// what the first leaves, so that no cell reaches outside the frame.
void NineSlice_LimitBorders(int32_t first, int32_t last, int32_t frameSize, float* limitedFirst,
                            float* limitedLast);

// The setting stored in the sprite chunk: ten 32-bit words (left, top, right, bottom, enabled and
// the five modes). Null when fewer than 40 bytes are given.
CNineSliceData* NineSlice_ReadFromChunk(const uint8_t* data, size_t size);

// The collector object that keeps a sprite's nine-slice setting reachable: a root (object kind 7)
// whose mark keeps the sprite's current setting alive.
class NineSliceHolder : public QFLObject
{
  public:
    explicit NineSliceHolder(CSprite* sprite);
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;
    // Forgets the sprite and leaves the root set; the collector frees the holder later.
    void Detach();

    CSprite* m_pSprite;
};
