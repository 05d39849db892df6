#include "SkelSkeleton.h"

#include <cmath>

#include "SkelAttachment.h"
#include "SkelSkeletonData.h"

void SkelBone::SetToSetupPose()
{
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

void SkelBone::UpdateWorldTransform()
{
    ax = x, ay = y, arotation = rotation, ascaleX = scaleX, ascaleY = scaleY, ashearX = shearX, ashearY = shearY;
    // The local X axis at rotation + shear x, the Y axis a quarter turn on (plus the shear y).
    float rx = (rotation + shearX) * SKEL_DEG_RAD;
    float cosX = std::cos(rx), sinX = std::sin(rx), cosY = -sinX, sinY = cosX;
    if (shearY != shearX)
    {
        float ry = (rotation + 90 + shearY) * SKEL_DEG_RAD;
        cosY = std::cos(ry), sinY = std::sin(ry);
    }
    float la = cosX * scaleX, lb = cosY * scaleY, lc = sinX * scaleX, ld = sinY * scaleY;
    if (parent == nullptr)
    {
        // The root takes the skeleton's scale and position; y down flips the skeleton's y axis.
        float sx = skeleton->scaleX, sy = Skel_IsYDown() ? -skeleton->scaleY : skeleton->scaleY;
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton->x;
        worldY = y * sy + skeleton->y;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

void SkelBone::WorldToLocal(float wx, float wy, float* localX, float* localY) const
{
    float det = a * d - b * c;
    float inv = det != 0 ? 1 / det : 0;
    float px = wx - worldX, py = wy - worldY;
    *localX = (px * d - py * b) * inv;
    *localY = (py * a - px * c) * inv;
}

void SkelBone::LocalToWorld(float localX, float localY, float* wx, float* wy) const
{
    *wx = localX * a + localY * b + worldX;
    *wy = localX * c + localY * d + worldY;
}

float SkelBone::WorldRotationX() const
{
    return std::atan2(c, a) * SKEL_RAD_DEG;
}
float SkelBone::WorldRotationY() const
{
    return std::atan2(d, b) * SKEL_RAD_DEG;
}
float SkelBone::WorldScaleX() const
{
    return std::sqrt(a * a + c * c);
}
float SkelBone::WorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

void SkelSlot::SetAttachment(SkelAttachment* a)
{
    attachment = a;
}

void SkelSlot::SetToSetupPose()
{
    color = data->color;
    darkColor = data->darkColor;
    hasDarkColor = data->hasDarkColor;
    SkelSkeleton* skeleton = bone->skeleton;
    attachment = data->attachmentName != nullptr ? skeleton->GetAttachment(data->index, data->attachmentName)
                                                 : nullptr;
}

SkelSkeleton* SkelSkeleton::Create(SkelSkeletonData* data)
{
    if (data == nullptr) return nullptr;
    SkelSkeleton* skeleton = SkelNew<SkelSkeleton>();
    skeleton->data = data;
    skeleton->bones.Reserve(data->bones.Size());
    for (SkelBoneData* boneData : data->bones)
    {
        SkelBone* bone = SkelNew<SkelBone>();
        bone->data = boneData;
        bone->skeleton = skeleton;
        // Bone data lists a parent before its children.
        if (boneData->parent != nullptr)
        {
            bone->parent = skeleton->bones[boneData->parent->index];
            bone->parent->children.Push(bone);
        }
        skeleton->bones.Push(bone);
    }
    skeleton->slots.Reserve(data->slots.Size());
    for (SkelSlotData* slotData : data->slots)
    {
        SkelSlot* slot = SkelNew<SkelSlot>();
        slot->data = slotData;
        slot->bone = skeleton->bones[slotData->boneData->index];
        skeleton->slots.Push(slot);
        skeleton->drawOrder.Push(slot);
    }
    skeleton->SetToSetupPose();
    return skeleton;
}

void SkelSkeleton::Dispose(SkelSkeleton* skeleton)
{
    if (skeleton == nullptr) return;
    for (SkelBone* bone : skeleton->bones)
        SkelDelete(bone);
    for (SkelSlot* slot : skeleton->slots)
        SkelDelete(slot);
    SkelDelete(skeleton);
}

void SkelSkeleton::UpdateWorldTransform()
{
    for (SkelBone* bone : bones)
        bone->UpdateWorldTransform();
}

void SkelSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void SkelSkeleton::SetBonesToSetupPose()
{
    for (SkelBone* bone : bones)
        bone->SetToSetupPose();
}

void SkelSkeleton::SetSlotsToSetupPose()
{
    drawOrder.Clear();
    for (SkelSlot* slot : slots)
    {
        drawOrder.Push(slot);
        slot->SetToSetupPose();
    }
}

SkelBone* SkelSkeleton::FindBone(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelBone* bone : bones)
        if (std::strcmp(bone->data->name, name) == 0) return bone;
    return nullptr;
}

SkelSlot* SkelSkeleton::FindSlot(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (SkelSlot* slot : slots)
        if (std::strcmp(slot->data->name, name) == 0) return slot;
    return nullptr;
}

void SkelSkeleton::SetSkin(SkelSkin* newSkin)
{
    if (newSkin == skin) return;
    if (newSkin != nullptr)
    {
        if (skin != nullptr)
        {
            for (const SkelSkinEntry& entry : skin->entries)
            {
                if (entry.slotIndex < 0 || entry.slotIndex >= slots.Size()) continue;
                SkelSlot* slot = slots[entry.slotIndex];
                if (slot->attachment != entry.attachment) continue;
                if (SkelAttachment* replacement = newSkin->GetAttachment(entry.slotIndex, entry.name))
                    slot->SetAttachment(replacement);
            }
        }
        else
        {
            for (int i = 0; i < slots.Size(); ++i)
            {
                const char* name = slots[i]->data->attachmentName;
                if (name == nullptr) continue;
                if (SkelAttachment* attachment = newSkin->GetAttachment(i, name)) slots[i]->SetAttachment(attachment);
            }
        }
    }
    skin = newSkin;
}

bool SkelSkeleton::SetSkinByName(const char* name)
{
    SkelSkin* found = data->FindSkin(name);
    if (found == nullptr) return false;
    SetSkin(found);
    return true;
}

SkelAttachment* SkelSkeleton::GetAttachment(int slotIndex, const char* name) const
{
    if (name == nullptr) return nullptr;
    if (skin != nullptr)
        if (SkelAttachment* attachment = skin->GetAttachment(slotIndex, name)) return attachment;
    return data->defaultSkin != nullptr ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

SkelAttachment* SkelSkeleton::GetAttachment(const char* slotName, const char* name) const
{
    SkelSlotData* slot = data->FindSlot(slotName);
    return slot != nullptr ? GetAttachment(slot->index, name) : nullptr;
}

bool SkelSkeleton::SetAttachment(const char* slotName, const char* attachmentName)
{
    SkelSlot* slot = FindSlot(slotName);
    if (slot == nullptr) return false;
    if (attachmentName == nullptr)
    {
        slot->SetAttachment(nullptr);
        return true;
    }
    SkelAttachment* attachment = GetAttachment(slot->data->index, attachmentName);
    if (attachment == nullptr) return false;
    slot->SetAttachment(attachment);
    return true;
}
