/*
 * Builds, searches and frees the shared data that skeletons are posed from. A skin maps a slot
 * index and a name to an attachment, owning its copy of the name and holding a counted reference
 * to the attachment. Lookups by name return borrowed pointers, which stay valid only while their
 * owner keeps the item. Disposing the data also disposes its skins and animations, so skeletons
 * that point into it must not be used afterwards.
 */
#include "SkelSkeletonData.h"

#include "SkelAnimation.h"
#include "SkelAttachment.h"

namespace
{
// Scans in array order with an exact, case-sensitive compare, so the first of two items with the
// same name wins. Every item needs a non-null name, since strcmp reads it unchecked.
template <typename T> T* SkeletonDataFind(const SkelArray<T*>& items, const char* name)
{
    if (name == nullptr) return nullptr;
    for (T* item : items)
        if (std::strcmp(item->name, name) == 0) return item;
    return nullptr;
}
} // namespace

SkelSkin* SkelSkin::Create(const char* name)
{
    SkelSkin* skin = SkelNew<SkelSkin>();
    // A null name is stored as "", which keeps the name search able to compare this skin.
    skin->name = Skel_CopyString(name != nullptr ? name : "");
    return skin;
}

void SkelSkin::Dispose(SkelSkin* skin)
{
    if (skin == nullptr) return;
    for (SkelSkinEntry& entry : skin->entries)
    {
        Skel_Free(entry.name);
        // Gives up only this skin's reference; an attachment shared through AddSkin lives on while
        // another skin holds it.
        SkelAttachment_Release(entry.attachment);
    }
    Skel_Free(skin->name);
    SkelDelete(skin);
}

void SkelSkin::SetAttachment(int slotIndex, const char* name, SkelAttachment* attachment)
{
    if (name == nullptr || attachment == nullptr) return;
    // Retained before the old one is released: setting the same attachment again at a count of 1
    // goes to 2 and back to 1, where the reverse order would reach 0 and free it.
    SkelAttachment_Retain(attachment);
    for (SkelSkinEntry& entry : entries)
        if (entry.slotIndex == slotIndex && std::strcmp(entry.name, name) == 0)
        {
            SkelAttachment_Release(entry.attachment);
            entry.attachment = attachment;
            return;
        }
    // The new entry takes over the reference retained above.
    entries.Push({slotIndex, Skel_CopyString(name), attachment});
}

SkelAttachment* SkelSkin::GetAttachment(int slotIndex, const char* name) const
{
    if (name == nullptr) return nullptr;
    for (const SkelSkinEntry& entry : entries)
        if (entry.slotIndex == slotIndex && std::strcmp(entry.name, name) == 0) return entry.attachment;
    return nullptr;
}

void SkelSkin::AddSkin(const SkelSkin* other)
{
    if (other == nullptr || other == this) return;
    // On a clash of slot and name, the other skin's attachment replaces this one's.
    for (const SkelSkinEntry& entry : other->entries)
        SetAttachment(entry.slotIndex, entry.name, entry.attachment);
}

SkelSkeletonData* SkelSkeletonData::Create()
{
    return SkelNew<SkelSkeletonData>();
}

void SkelSkeletonData::Dispose(SkelSkeletonData* data)
{
    if (data == nullptr) return;
    for (SkelBoneData* bone : data->bones)
    {
        Skel_Free(bone->name);
        SkelDelete(bone);
    }
    for (SkelSlotData* slot : data->slots)
    {
        Skel_Free(slot->name);
        Skel_Free(slot->attachmentName);
        SkelDelete(slot);
    }
    for (SkelSkin* skin : data->skins)
        SkelSkin::Dispose(skin);
    for (SkelAnimation* animation : data->animations)
        SkelAnimation::Dispose(animation);
    for (SkelEventData* event : data->events)
    {
        Skel_Free(event->name);
        Skel_Free(event->stringValue);
        Skel_Free(event->audioPath);
        SkelDelete(event);
    }
    for (SkelIkConstraintData* ik : data->ikConstraints)
    {
        Skel_Free(ik->name);
        SkelDelete(ik);
    }
    for (SkelTransformConstraintData* t : data->transformConstraints)
    {
        Skel_Free(t->name);
        SkelDelete(t);
    }
    for (SkelPathConstraintData* p : data->pathConstraints)
    {
        Skel_Free(p->name);
        SkelDelete(p);
    }
    Skel_Free(data->version);
    Skel_Free(data->hash);
    SkelDelete(data);
}

SkelBoneData* SkelSkeletonData::FindBone(const char* name) const
{
    return SkeletonDataFind(bones, name);
}
SkelSlotData* SkelSkeletonData::FindSlot(const char* name) const
{
    return SkeletonDataFind(slots, name);
}
SkelSkin* SkelSkeletonData::FindSkin(const char* name) const
{
    return SkeletonDataFind(skins, name);
}
SkelEventData* SkelSkeletonData::FindEvent(const char* name) const
{
    return SkeletonDataFind(events, name);
}
SkelAnimation* SkelSkeletonData::FindAnimation(const char* name) const
{
    return SkeletonDataFind(animations, name);
}
SkelIkConstraintData* SkelSkeletonData::FindIkConstraint(const char* name) const
{
    return SkeletonDataFind(ikConstraints, name);
}
SkelTransformConstraintData* SkelSkeletonData::FindTransformConstraint(const char* name) const
{
    return SkeletonDataFind(transformConstraints, name);
}
SkelPathConstraintData* SkelSkeletonData::FindPathConstraint(const char* name) const
{
    return SkeletonDataFind(pathConstraints, name);
}
