#include "Animation/SkeletonAnimation_Class.h"

#include "Animation/Runtime/SkelMemory.h"

namespace
{
void SkeletonClassNotBuilt()
{
    Skel_SetError("skeleton data is not part of this build");
}
} // namespace

CSkeletonSprite::CSkeletonSprite(const uint8_t* data, uint32_t json, uint32_t atlas, int32_t pages, CSprite* sprite)
    : block(data), jsonLength(json), atlasLength(atlas), pageCount(pages), owner(sprite)
{
    SkeletonClassNotBuilt();
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* data, uint32_t json, uint32_t atlas, uint32_t, uint32_t, uint32_t)
    : block(data), jsonLength(json), atlasLength(atlas), pageCount(1)
{
    SkeletonClassNotBuilt();
}

CSkeletonSprite::CSkeletonSprite(const char*, int32_t)
{
    SkeletonClassNotBuilt();
}

// ---- Lists and draws of skeleton data (none in this build) ----------------------------------------

void CSkeletonSprite::ListAnimationNames(CDsList*) const {}
void CSkeletonSprite::ListSkinNames(CDsList*) const {}
void CSkeletonSprite::ListBoneNames(CDsList*) const {}
void CSkeletonSprite::ListSlotNames(CDsList*) const {}
void CSkeletonSprite::ListSlotData(CDsList*) const {}

void CSkeletonSprite::DrawSkeleton(const char*, const char*, uint32_t, Instance*, CSprite*, float, float, float, float,
                                   float, float, float)
{
}

void CSkeletonSprite::DrawSkeletonTime(const char*, const char*, uint32_t, float, float, float, float, float, float,
                                       float)
{
}

void CSkeletonSprite::DrawInstance(const CSkeletonInstance*, const char*, const char*, uint32_t, float, float, float,
                                   float, float, float, float)
{
}

void CSkeletonSprite::DrawCollision(const char*, uint32_t, CSprite*, float, float, float, float, float, float) {}

void CSkeletonSprite::FindSlotsAtPoint(Instance*, const char*, const char*, CDsList*, float, float, float, float,
                                       float, float, float, float) const
{
}
