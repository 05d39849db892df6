#include "Instance/Instance_Collision.h"

#include "Instance/Instance.h"

bool Instance_CollidesWithPoint(Instance* instance, float x, float y, bool precise)
{
    (void)precise;
    if (instance->sprite_index < 0 && instance->mask_index < 0) return false;
    instance->RefreshCollisionBox(false);
    return x >= instance->bbox[0] && x <= instance->bbox[2] && y >= instance->bbox[1] && y <= instance->bbox[3];
}
