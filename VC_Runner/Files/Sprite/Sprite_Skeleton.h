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

    // Collision tests against the pose's bounding attachments. The state holds no attachments of its
    // own, so it has no bounds and every test answers no contact.
    bool HasBounds() const { return false; }
    bool CollidePoint(float x, float y) const;
    bool CollideLine(float x1, float y1, float x2, float y2) const;
    bool CollideRectangle(float x1, float y1, float x2, float y2) const;
    bool CollideEllipse(float left, float top, float right, float bottom) const;
    bool CollideSkeleton(const CSkeletonInstance* other) const;
    bool CollideMask(const CSprite* other, const uint8_t* mask, const float* box, int32_t frame, float x, float y,
                     float xscale, float yscale, float angle) const;

    // The skeleton data the state was built from.
    const CSkeletonSprite* data = nullptr;
    float frame = 0;
    int32_t frameCount = 0;
};

// Skeleton drawing applies each slot's own blend mode (and restores the blend states afterwards)
// while this is set; off at start.
extern bool g_SkeletonBlendModes;
