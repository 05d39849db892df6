// Skeletons: one posable copy of skeleton data. Bones hold their local transform (what animations
// set) and, after UpdateWorldTransform, their world transform; slots hold what each shows and its
// colour. The current skin, then the data's default skin, gives the attachments by name.
#pragma once

#include "SkelMemory.h"

struct SkelAttachment;
struct SkelBoneData;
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
    void UpdateWorldTransform();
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

    void SetAttachment(SkelAttachment* attachment);
    void SetToSetupPose();
};

struct SkelSkeleton
{
    SkelSkeletonData* data = nullptr;
    SkelArray<SkelBone*> bones;
    SkelArray<SkelSlot*> slots;
    SkelArray<SkelSlot*> drawOrder;
    SkelSkin* skin = nullptr;
    SkelColor color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    static SkelSkeleton* Create(SkelSkeletonData* data);
    static void Dispose(SkelSkeleton* skeleton);

    SkelBone* RootBone() const { return bones.Size() > 0 ? bones[0] : nullptr; }
    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    SkelBone* FindBone(const char* name) const;
    SkelSlot* FindSlot(const char* name) const;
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
