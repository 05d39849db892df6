// Skeleton data: the setup pose and everything a skeleton is made from, shared read-only by every
// skeleton made from it: bones, slots, skins, events and animations, in the order the data lists
// them. Read by the JSON reader; setup values may be written by the embedder.
#pragma once

#include "SkelMemory.h"

struct SkelAttachment;
struct SkelAnimation;

// How a bone inherits its parent's transform, as the skeleton file names it ("transform", or
// "inherit" in newer data): all of it, its translation alone, all but its turn and reflection, all
// but its scale, or all but its scale and reflection. The root takes the skeleton's frame.
enum SkelTransformMode
{
    SKEL_TRANSFORM_NORMAL,
    SKEL_TRANSFORM_ONLY_TRANSLATION,
    SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION,
    SKEL_TRANSFORM_NO_SCALE,
    SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION,
};

struct SkelBoneData
{
    int index = 0;
    char* name = nullptr;
    SkelBoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    SkelTransformMode transformMode = SKEL_TRANSFORM_NORMAL;
};

enum SkelBlendMode
{
    SKEL_BLEND_NORMAL,
    SKEL_BLEND_ADDITIVE,
    SKEL_BLEND_MULTIPLY,
    SKEL_BLEND_SCREEN,
};

struct SkelSlotData
{
    int index = 0;
    char* name = nullptr;
    SkelBoneData* boneData = nullptr;
    char* attachmentName = nullptr; // the setup attachment; null for none
    SkelColor color;
    SkelColor darkColor; // alpha unused
    bool hasDarkColor = false;
    SkelBlendMode blendMode = SKEL_BLEND_NORMAL;
};

struct SkelEventData
{
    char* name = nullptr;
    int intValue = 0;
    float floatValue = 0;
    char* stringValue = nullptr;
    char* audioPath = nullptr;
    float volume = 1, balance = 0;
};

// One fired event: the key of an event timeline, with the values its key gives (the event data's
// defaults where the key gives none).
struct SkelEvent
{
    SkelEventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    char* stringValue = nullptr;
    float volume = 1, balance = 0;
};

// A named set of attachments, each for a slot index and a name. The skin holds a reference to each.
struct SkelSkinEntry
{
    int slotIndex;
    char* name;
    SkelAttachment* attachment;
};

struct SkelSkin
{
    char* name = nullptr;
    SkelArray<SkelSkinEntry> entries; // in the order they were set

    static SkelSkin* Create(const char* name);
    static void Dispose(SkelSkin* skin);

    // Puts the attachment under (slot index, name), replacing (and releasing) what was there.
    void SetAttachment(int slotIndex, const char* name, SkelAttachment* attachment);
    SkelAttachment* GetAttachment(int slotIndex, const char* name) const;
    // Adds every entry of `other` (each one replaces an entry of the same slot index and name).
    void AddSkin(const SkelSkin* other);
    int EntryCount() const { return entries.Size(); }
    const SkelSkinEntry& Entry(int i) const { return entries[i]; }
};

// An IK constraint: turns one bone, or a parent and its child, so that the chain's tip reaches the
// target bone's world position. `mix` 0..1 blends from the pose to the solved turn; a two-bone chain
// bends one way or the other (bendDirection 1 or -1); softness (a distance) eases the child's
// straightening near full reach; compress and stretch scale a single bone along its length toward
// the target (uniform: its y too), stretch also a two-bone chain's parent.
struct SkelIkConstraintData
{
    char* name = nullptr;
    int order = 0;
    SkelArray<SkelBoneData*> bones; // one, or a parent and its child
    SkelBoneData* target = nullptr;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
};

// A transform constraint: moves each of its bones' world transform toward the target bone's (plus
// the offsets), by a mix per part: turn, x and y, scale x and y, shear y. Absolute: toward the
// target's transform; relative: by it. In local space the same on the local transforms.
struct SkelTransformConstraintData
{
    char* name = nullptr;
    int order = 0;
    SkelArray<SkelBoneData*> bones;
    SkelBoneData* target = nullptr;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool relative = false, local = false;
};

// Where a path constraint starts its bones along the path: a distance, or a share of the path's
// length.
enum SkelPositionMode
{
    SKEL_POSITION_FIXED,
    SKEL_POSITION_PERCENT,
};

// How far apart a path constraint places its bones: each bone's length plus the spacing, the
// spacing alone, the spacing as a share of the path's length, or a share of the path's length
// divided among the bones by their lengths.
enum SkelSpacingMode
{
    SKEL_SPACING_LENGTH,
    SKEL_SPACING_FIXED,
    SKEL_SPACING_PERCENT,
    SKEL_SPACING_PROPORTIONAL,
};

// How a path constraint turns its bones: along the path's direction at each bone, toward the next
// bone's place on the path, or toward it and scaled to reach it.
enum SkelRotateMode
{
    SKEL_ROTATE_TANGENT,
    SKEL_ROTATE_CHAIN,
    SKEL_ROTATE_CHAIN_SCALE,
};

// A path constraint: places its bones one after another along the path attachment its target slot
// shows, from `position` on, `spacing` apart, turned by the rotate mode (plus offsetRotation
// degrees); the mixes blend from the pose to that for the turn and for x and y.
struct SkelPathConstraintData
{
    char* name = nullptr;
    int order = 0;
    SkelArray<SkelBoneData*> bones;
    SkelSlotData* target = nullptr;
    SkelPositionMode positionMode = SKEL_POSITION_PERCENT;
    SkelSpacingMode spacingMode = SKEL_SPACING_LENGTH;
    SkelRotateMode rotateMode = SKEL_ROTATE_TANGENT;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

struct SkelSkeletonData
{
    char* version = nullptr; // the producer's version text, "" when the data gives none
    char* hash = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    SkelArray<SkelBoneData*> bones;
    SkelArray<SkelSlotData*> slots;
    SkelArray<SkelSkin*> skins;
    SkelSkin* defaultSkin = nullptr; // the skin named "default", also in `skins`; null when none
    SkelArray<SkelEventData*> events;
    SkelArray<SkelAnimation*> animations;
    SkelArray<SkelIkConstraintData*> ikConstraints; // in the order the data lists them
    SkelArray<SkelTransformConstraintData*> transformConstraints;
    SkelArray<SkelPathConstraintData*> pathConstraints;

    static SkelSkeletonData* Create();
    static void Dispose(SkelSkeletonData* data);

    SkelBoneData* FindBone(const char* name) const;
    SkelSlotData* FindSlot(const char* name) const;
    SkelSkin* FindSkin(const char* name) const;
    SkelEventData* FindEvent(const char* name) const;
    SkelAnimation* FindAnimation(const char* name) const;
    SkelIkConstraintData* FindIkConstraint(const char* name) const;
    SkelTransformConstraintData* FindTransformConstraint(const char* name) const;
    SkelPathConstraintData* FindPathConstraint(const char* name) const;
};
