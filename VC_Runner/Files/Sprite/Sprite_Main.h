// The sprite table: sprite index -> CSprite, with the size, origin, bounding box, frames, type,
// collision kind, playback speed and nine-slice setting that instances read. Sprites are added
// through Sprite_Add; the SPRT chunk reader and the images come with the sprite module's own work.
#pragma once

#include <cstdint>
#include <vector>

class CSkeletonSprite;
class CSequence;
struct TPageEntry;

// Sprite types.
constexpr int32_t SPRITE_TYPE_BITMAP = 0;
constexpr int32_t SPRITE_TYPE_VECTOR = 1;
constexpr int32_t SPRITE_TYPE_SKELETON = 2;
constexpr int32_t SPRITE_TYPE_SVG = 3;

// Collision kinds: 1 precise (per-pixel masks), 3 skeleton; the others test the bounding box.
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;

// A rectangle {left, top, right, bottom} in room coordinates, for the sprite collision tests.
struct SpriteRect
{
    float left, top, right, bottom;
};

class CSprite
{
  public:
    // ---- Collision masks and tests (Sprite_Collision.cpp) ----------------------------------------
    // A mask covers the bounding box: one row per box row, each row (box width + 7) / 8 bytes, box
    // column 8k + i in bit 7 - i of byte k.
    int32_t MaskRowBytes() const;
    int32_t MaskRows() const;
    int32_t MaskSize() const;
    // The mask bits of a frame (wrapped into the frame range; mask 0 for every frame unless there is
    // one per frame), null when the sprite has none.
    const uint8_t* GetMaskData(int32_t frame) const;
    // The bit of frame pixel (x, y): false outside the box, true for a null mask.
    bool MaskBit(int32_t x, int32_t y, const uint8_t* mask) const;

    // The per-pixel tests of a shape against this sprite placed like an instance at (x, y) with
    // scales, an angle in degrees and a frame (the image index truncated toward zero); `box` is the
    // instance's bounding box in room coordinates {left, top, right, bottom}. The callers have
    // rejected disjoint boxes already. The Compat forms are the whole-pixel forms (positions and
    // shapes rounded by the caller, inclusive integer ranges); the others sample pixel centres. The
    // point, rectangle, ellipse and line tests answer false without frames and true without a mask.
    bool PreciseCollision(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB, const float* boxB,
                          float xA, float yA, float sxA, float syA, float angleA, float xB, float yB, float sxB,
                          float syB, float angleB) const;
    bool PreciseCollisionCompat(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                                const float* boxB, float xA, float yA, float sxA, float syA, float angleA, float xB,
                                float yB, float sxB, float syB, float angleB) const;
    bool PointInMask(int32_t frame, float x, float y, float sx, float sy, float angle, float px, float py) const;
    bool PointInMaskCompat(int32_t frame, float x, float y, float px, float py, float sx, float sy,
                           float angle) const;
    bool RectInMask(int32_t frame, const float* box, const SpriteRect& rect, float x, float y, float sx, float sy,
                    float angle) const;
    bool RectInMaskCompat(int32_t frame, const float* box, float x, float y, const SpriteRect& rect, float sx,
                          float sy, float angle) const;
    bool EllipseInMask(int32_t frame, const float* box, float x, float y, const SpriteRect& ellipse, float sx,
                       float sy, float angle) const;
    // The segment is clipped to the box's horizontal range and ordered (x1 <= x2) by the caller.
    bool LineInMask(int32_t frame, const float* box, float x, float y, float sx, float sy, float angle, float x1,
                    float y1, float x2, float y2) const;
    bool LineInMaskCompat(int32_t frame, const float* box, float x, float y, float x1, float y1, float x2, float sx,
                          float sy, float angle, float y2) const;

    // The nine-slice box of the sprite drawn at the scales: left, top, right, bottom relative to the
    // origin. False without an enabled nine-slice.
    bool GetScaledBoundingBox(float xscale, float yscale, float* left, float* top, float* right,
                              float* bottom) const;

    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0; // frame pixels, inclusive
    int32_t frameCount = 0;
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t index = -1;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t type = SPRITE_TYPE_BITMAP;
    int32_t collisionKind = 0;
    bool nineSliceEnabled = false;
    // Stored masks: maskCount masks of MaskSize() bytes end to end (inside the game data, not owned);
    // maskPerFrame when there is one per frame.
    const uint8_t* maskData = nullptr;
    int32_t maskCount = 0;
    bool maskPerFrame = false;
    // Skeleton data of a skeleton sprite; null when the sprite carries none.
    CSkeletonSprite* skeleton = nullptr;
    // The sequence that gives the sprite's frames (its first track the frame track), one of the
    // sequence table's; null when the frames are the images in order.
    CSequence* frameSequence = nullptr;
    // The frames: texture-page items (in the game data file), or, for a sprite made of whole
    // pages, the page ids.
    std::vector<TPageEntry*> frameItems;
    std::vector<int32_t> framePages;
};

// The sprite table for reference checks (KQGetRef): g_Sprites[i] for i below g_NumberOfSprites.
extern CSprite** g_Sprites;
extern int32_t g_NumberOfSprites;

// Appends a copy of `sprite` and returns its index.
int32_t Sprite_Add(const CSprite& sprite);
bool Sprite_Exists(int32_t index);
// The sprite at the index, null when none.
CSprite* Sprite_Data(int32_t index);
// Frees every sprite and the table.
void Sprite_FreeAll();

// A frame position wrapped into [0, n): unchanged when n <= 0 or already inside, else
// fmod(fmod(value, n) + n, n).
float WrapFloat(float value, float n);
