// Skeleton-animation state of an instance whose sprite (or mask) is a skeleton sprite. The state is
// made from the sprite's skeleton data; a sprite without skeleton data gives no state, so such an
// instance collides and animates by its frames and its point.
#pragma once

#include <cstdint>

class CSprite;
class CSkeletonSprite;

class CSkeletonInstance
{
  public:
    // The state for `sprite`'s skeleton data; null when the sprite has none.
    static CSkeletonInstance* Create(const CSprite* sprite);
    CSkeletonInstance* Clone() const;

    // The skeleton data the state was built from.
    const CSkeletonSprite* data = nullptr;
    float frame = 0;
    int32_t frameCount = 0;
};
