// Skeleton-animation state of an instance whose sprite (or mask) is a skeleton sprite. The state is
// made from the sprite's skeleton data; a sprite without skeleton data gives no state, so such an
// instance collides and animates by its frames and its point.
#pragma once

#include <cstdint>
#include <vector>

class CDsList;
class CSprite;
class CSkeletonSprite;
class Instance;
class QFLObject;

class CSkeletonInstance
{
  public:
    // The state for `sprite`'s skeleton data; null when the sprite has none.
    static CSkeletonInstance* Create(const CSprite* sprite);
    CSkeletonInstance* Clone() const;

    // Collision tests against the pose's bounding attachments. The state holds no attachments of its
    // own, so it has no bounds and every test answers no contact.
    bool HasBounds() const { return false; }
    bool CollidePoint(float x, float y) const;
    bool CollideLine(float x1, float y1, float x2, float y2) const;
    bool CollideRectangle(float x1, float y1, float x2, float y2) const;
    bool CollideEllipse(float left, float top, float right, float bottom) const;
    bool CollideSkeleton(const CSkeletonInstance* other) const;
    bool CollideMask(const CSprite* other, const uint8_t* mask, const float* box, int32_t frame, float x, float y,
                     float xscale, float yscale, float angle) const;

    // ---- Animation, skins, attachments, slots, bones and bounds ------------------------------------
    // The state holds no skeleton of its own in this build (its skeleton data is never valid), so
    // each operation answers as for a skeleton without animations, skins, slots, bones or bounds:
    // names are unknown (with the warnings a script sees for an unknown name), getters give their
    // empty values and setters change nothing.

    // Sets the named animation on the track; true only when track 0 got an animation that mixes in.
    bool SetAnimation(const char* name, bool loop, Instance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, Instance* instance);
    // The animation on the track, "" when none.
    const char* GetAnimationName(int32_t track) const;
    void ClearTrack(int32_t track, bool setEmpty, float mixDuration);
    void SetMix(const char* from, const char* to, float duration);
    // Seconds / frames of the named animation; 0 and "WARNING: Could not find animation "%s"\n".
    double GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    // The frames at which the named event fires in the animation (empty, with its warning, when
    // there are none).
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;
    // The track's animation length in frames at the sprite's frame rate; 0 for an empty track.
    float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    bool IsLooping(int32_t track) const;
    bool IsFinished(int32_t track) const;
    // Brings the pose to the instance's frame and transform.
    bool SyncWithInstance(Instance* instance);

    // A skin by name (null: the data's default skin) or a script-made skin object (kind 23).
    void SetSkin(const char* name);
    void SetSkinObject(QFLObject* skin);
    const char* GetSkinName() const;
    // A new skin object combining the named skins ("Skin %s not found in skeleton\n" for each name
    // that is no skin); null when none was made.
    QFLObject* CreateSkin(const char* name, const char* const* skins, int32_t count);

    void SetAttachment(const char* slot, const char* attachment, bool customOnly);
    // The slot's current attachment, "" when none or no such slot.
    const char* GetAttachment(const char* slot) const;
    // The attachment's name when the slot (null: any slot) can show it, null otherwise.
    const char* FindAttachment(const char* slot, const char* attachment, bool customOnly) const;
    bool CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t subimg, uint32_t colour,
                                    bool replace, float xOrigin, float yOrigin, float xscale, float yscale,
                                    float rotation, float alpha);
    // False when no custom attachment has that name.
    bool DestroyAttachment(const char* name);

    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    // 0xFF000000 plus the slot's colour bytes; 0xFFFFFFFF when no such slot.
    uint32_t GetSlotColour(const char* slot) const;
    // 1 when no such slot.
    float GetSlotAlpha(const char* slot) const;
    // A ds_map {"name", "bone", "attachment"} per slot appended to the list.
    void ListSlotMaps(CDsList* list) const;

    // Bone setup data and current pose through a ds_map index; false when the bone or map is missing.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(Instance* instance, const char* bone, int32_t map);
    bool SetBoneState(Instance* instance, const char* bone, int32_t map);

    // The bounding boxes of the current pose: their box {minX, minY, maxX, maxY} (false without
    // any), their count, and box `index`'s attachment name and x, y pairs (false when none).
    bool GetMinMax(float box[4]);
    int32_t GetBoundsCount();
    bool GetBounds(int32_t index, const char** name, std::vector<float>* points);

    // The skeleton data the state was built from.
    const CSkeletonSprite* data = nullptr;
    float frame = 0;
    int32_t frameCount = 0;
    // Draw the bounding-box outlines after the skeleton.
    bool drawCollision = false;
};

// Skeleton drawing applies each slot's own blend mode (and restores the blend states afterwards)
// while this is set; off at start.
extern bool g_SkeletonBlendModes;
