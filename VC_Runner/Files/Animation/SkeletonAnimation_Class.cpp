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
