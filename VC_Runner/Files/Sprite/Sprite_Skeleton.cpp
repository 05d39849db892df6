#include "Sprite/Sprite_Skeleton.h"

#include "Sprite/Sprite_Main.h"

CSkeletonInstance* CSkeletonInstance::Create(const CSprite* sprite)
{
    if (sprite == nullptr || sprite->skeleton == nullptr) return nullptr;
    CSkeletonInstance* state = new CSkeletonInstance();
    state->data = sprite->skeleton;
    return state;
}

CSkeletonInstance* CSkeletonInstance::Clone() const
{
    return new CSkeletonInstance(*this);
}
