// The sprite table: sprite index -> CSprite, with the size, origin, bounding box, frames, type,
// collision kind, playback speed and nine-slice setting that instances read. Sprites are added
// through Sprite_Add; the SPRT chunk reader and the images come with the sprite module's own work.
#pragma once

#include <cstdint>
#include <vector>

class CSkeletonSprite;
struct TPageEntry;

// Sprite types.
constexpr int32_t SPRITE_TYPE_BITMAP = 0;
constexpr int32_t SPRITE_TYPE_VECTOR = 1;
constexpr int32_t SPRITE_TYPE_SKELETON = 2;
constexpr int32_t SPRITE_TYPE_SVG = 3;

// Collision kinds: 1 precise (per-pixel masks), 3 skeleton; the others test the bounding box.
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;

class CSprite
{
  public:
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
    // Skeleton data of a skeleton sprite; null when the sprite carries none.
    CSkeletonSprite* skeleton = nullptr;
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
