// Skeletons: one posable copy of skeleton data. Bones hold their local transform (what animations
// set) and, after UpdateWorldTransform, their world transform; slots hold what each shows, its
// colour and the deform of a vertex attachment. The current skin, then the data's default skin,
// gives the attachments by name. IK, transform and path constraints run after the bones' world
// transforms, by their order, each then placing again the bones below the ones it moved.
#pragma once

#include "SkelMemory.h"

struct SkelAttachment;
struct SkelBoneData;
struct SkelIkConstraintData;
struct SkelPathAttachment;
struct SkelPathConstraintData;
struct SkelTransformConstraintData;
struct SkelSkeleton;
struct SkelSkeletonData;
struct SkelSkin;
struct SkelSlotData;

struct SkelBone
{
    SkelBoneData* data = nullptr;
    SkelSkeleton* skeleton = nullptr;
    SkelBone* parent = nullptr;
    SkelArray<SkelBone*> children;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The local transform last used for the world transform.
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    // World transform: [a b; c d] and the position.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void SetToSetupPose();
    // The world transform from the local one (which becomes the applied one).
    void UpdateWorldTransform();
    // The world transform from the given local values, which become the applied ones.
    void UpdateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                  float shearY);
    // The applied local transform that gives the current world transform (after a constraint set
    // the world transform directly).
    void UpdateAppliedTransform();
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
    void LocalToWorld(float localX, float localY, float* worldX, float* worldY) const;
    // Degrees of the world X and Y axes, and their lengths.
    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
};

struct SkelSlot
{
    SkelSlotData* data = nullptr;
    SkelBone* bone = nullptr;
    SkelColor color;
    SkelColor darkColor;
    bool hasDarkColor = false;
    SkelAttachment* attachment = nullptr; // not retained: the skins own their attachments
    // The vertices of a deformed vertex attachment (a deform timeline's): empty when the attachment
    // shows its own. For a weighted one, x and y offsets per weight; else the vertices themselves.
    SkelArray<float> deform;
    // The image of the attachment's sequence the slot shows; -1 for the sequence's setup image.
    int sequenceIndex = -1;

    // Shows `attachment`; a different one drops the deform and goes back to the setup image.
    void SetAttachment(SkelAttachment* attachment);
    void SetToSetupPose();
};

struct SkelIkConstraint
{
    SkelIkConstraintData* data = nullptr;
    SkelArray<SkelBone*> bones;
    SkelBone* target = nullptr;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;

    void SetToSetupPose();
    // Turns the bones (already placed in the world) toward the target.
    void Apply();
};

struct SkelTransformConstraint
{
    SkelTransformConstraintData* data = nullptr;
    SkelArray<SkelBone*> bones;
    SkelBone* target = nullptr;
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;

    void SetToSetupPose();
    // Moves the bones' world transforms (already placed) toward the target's; in local space, their
    // local transforms toward the target's local transform (or by it, relative), placed again.
    void Apply();
    void ApplyLocal();
};

struct SkelPathConstraint
{
    SkelPathConstraintData* data = nullptr;
    SkelArray<SkelBone*> bones;
    SkelSlot* target = nullptr;
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
    // Working space of Apply, kept so that a steady update allocates nothing.
    SkelArray<float> spaces, lengths, world, points, curveLengths;

    void SetToSetupPose();
    // Places the bones (already placed in the world) along the target slot's path attachment;
    // nothing when the slot shows no path or every mix is 0.
    void Apply();
};

// `count` points along `path` as the slot shows it, into `out` (x, y and the direction in radians,
// three floats per point): the first `start` along, each next one `spaces[i]` (i from 1) further.
// Distances are in the world, along the path when it is of constant speed, else shares of the
// whole (each curve the same share). An open path is continued straight past its ends; a closed
// one goes round again. `scratch` holds the world vertices and curve lengths between calls.
void SkelPath_ComputePoints(const SkelPathAttachment* path, const SkelSlot* slot, float start,
                            const float* spaces, int count, float* out, SkelArray<float>* world,
                            SkelArray<float>* curveLengths);
// The length of the path as the slot shows it, in the world (summed over its curves).
float SkelPath_WorldLength(const SkelPathAttachment* path, const SkelSlot* slot, SkelArray<float>* world,
                           SkelArray<float>* curveLengths);

// A constraint in the order constraints run.
struct SkelConstraintRef
{
    SkelIkConstraint* ik;
    SkelTransformConstraint* transform;
    SkelPathConstraint* path;
};

// Turns `bone` so that its x axis points at (targetX, targetY) in the world, by `alpha` of the way;
// compress and stretch scale it toward the target along its length (uniform: y too).
void SkelIk_Apply1(SkelBone* bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                   float alpha);
// Turns `parent` and its `child` so that the child's tip (its length along its x axis) reaches the
// target; bendDirection picks which way the joint bends; stretch scales the parent when the target
// is out of reach; softness eases the last `softness` units of reach.
void SkelIk_Apply2(SkelBone* parent, SkelBone* child, float targetX, float targetY, int bendDirection, bool stretch,
                   bool uniform, float softness, float alpha);

struct SkelSkeleton
{
    SkelSkeletonData* data = nullptr;
    SkelArray<SkelBone*> bones;
    SkelArray<SkelSlot*> slots;
    SkelArray<SkelSlot*> drawOrder;
    SkelArray<SkelIkConstraint*> ikConstraints; // in the order they run
    SkelArray<SkelTransformConstraint*> transformConstraints;
    SkelArray<SkelPathConstraint*> pathConstraints;
    SkelArray<SkelConstraintRef> constraints; // every constraint, by order (the data's order within one)
    SkelSkin* skin = nullptr;
    SkelColor color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    SkelArray<uint8_t> placed; // kept by UpdateWorldTransform: which bones a constraint moved

    static SkelSkeleton* Create(SkelSkeletonData* data);
    static void Dispose(SkelSkeleton* skeleton);

    SkelBone* RootBone() const { return bones.Size() > 0 ? bones[0] : nullptr; }
    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    SkelBone* FindBone(const char* name) const;
    SkelSlot* FindSlot(const char* name) const;
    SkelIkConstraint* FindIkConstraint(const char* name) const;
    SkelTransformConstraint* FindTransformConstraint(const char* name) const;
    SkelPathConstraint* FindPathConstraint(const char* name) const;
    // Wears `skin` (null: none). Slots showing an attachment of the old skin show the new skin's
    // attachment of the same name; with no old skin, the slots take their setup attachments from it.
    void SetSkin(SkelSkin* skin);
    // False (and the skin unchanged) when the data has no skin of that name.
    bool SetSkinByName(const char* name);
    // The attachment of that name for the slot: from the current skin, else the default skin.
    SkelAttachment* GetAttachment(int slotIndex, const char* name) const;
    SkelAttachment* GetAttachment(const char* slotName, const char* name) const;
    // Shows the named attachment in the named slot (null name: nothing); false when either is unknown.
    bool SetAttachment(const char* slotName, const char* attachmentName);
};
