// The skeletal-animation data of a skeleton sprite. This build keeps the stored block of an SPRT
// entry as it is: the atlas and skeleton readers that turn it into skeleton data are not part of
// it, so every skeleton reports itself not valid with the runtime's error text saying so.
#pragma once

#include <cstdint>

class CDsList;
class CSkeletonInstance;
class CSprite;
class Instance;

// The one-byte seed of the descrambling of the stored skeleton texts: each text byte has a key
// byte subtracted, the key starting at the seed and becoming k + k * k after each byte.
constexpr uint8_t SKELETON_TEXT_SEED = 0x5B;

class CSkeletonSprite
{
  public:
    // From an SPRT skeleton block of version 2 or 3: `data` points at the JSON text, the atlas text
    // follows it, then `pageCount` page records; the pages are `sprite`'s frame entries.
    CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, int32_t pageCount,
                    CSprite* sprite);
    // From an SPRT skeleton block of version 0 or 1 (one embedded atlas texture).
    CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t texture0,
                    uint32_t texture1, uint32_t texture2);
    // From files: `path` names the skeleton JSON file (its atlas beside it); for texture load
    // request `requestId`, or at once when it is negative.
    CSkeletonSprite(const char* path, int32_t requestId);
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // True once the texts were read into skeleton data and an atlas; never in this build.
    bool IsValid() const { return false; }
    // The atlas: its page count, the texture page id of page n (-1 when none) and whether its
    // pages hold premultiplied alpha. No atlas is read in this build.
    int32_t GetAtlasPageCount() const { return 0; }
    int32_t GetAtlasPageTexture(int32_t) const { return -1; }
    bool IsPremultiplied() const { return false; }

    // The names of the skeleton data's animations, skins, bones and slots appended to a ds_list in
    // data order, and a ds_map {"name", "bone", "attachment"} per slot. Nothing without data.
    void ListAnimationNames(CDsList* list) const;
    void ListSkinNames(CDsList* list) const;
    void ListBoneNames(CDsList* list) const;
    void ListSlotNames(CDsList* list) const;
    void ListSlotData(CDsList* list) const;

    // The skeleton draws (colours 0xBBGGRR, angles in degrees); nothing is drawn without data.
    // At an explicit animation, skin and frame, with the drawing instance's own state when given.
    void DrawSkeleton(const char* animation, const char* skin, uint32_t colour, Instance* instance, CSprite* sprite,
                      float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    // A temporary state at a time in seconds.
    void DrawSkeletonTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y,
                          float xscale, float yscale, float angle, float alpha);
    // A temporary copy of an instance's state.
    void DrawInstance(const CSkeletonInstance* state, const char* animation, const char* skin, uint32_t colour,
                      float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    // The bounding-box outlines of a temporary state.
    void DrawCollision(const char* animation, uint32_t colour, CSprite* sprite, float frame, float x, float y,
                       float xscale, float yscale, float angle);
    // Clears the list, then appends the names of the slots whose attachment covers the point.
    void FindSlotsAtPoint(Instance* instance, const char* animation, const char* skin, CDsList* list, float frame,
                          float x, float y, float xscale, float yscale, float angle, float px, float py) const;

    const uint8_t* block = nullptr; // the JSON text in the loaded file
    uint32_t jsonLength = 0;
    uint32_t atlasLength = 0;
    int32_t pageCount = 0;
    CSprite* owner = nullptr;
};
