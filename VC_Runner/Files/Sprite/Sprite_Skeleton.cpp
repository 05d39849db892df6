#include "Sprite/Sprite_Skeleton.h"

#include "Sprite/Sprite_Main.h"

bool g_SkeletonBlendModes = false;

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

bool CSkeletonInstance::CollidePoint(float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideLine(float, float, float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideRectangle(float, float, float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideEllipse(float, float, float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideSkeleton(const CSkeletonInstance* other) const
{
    return other != nullptr && HasBounds() && other->HasBounds();
}

bool CSkeletonInstance::CollideMask(const CSprite* other, const uint8_t*, const float*, int32_t, float, float, float,
                                    float, float) const
{
    return other != nullptr && other->frameCount > 0 && HasBounds();
}
