#include "Collision/Collision_Events.h"

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Event.h"

namespace
{
bool CollisionBoxesOverlap(Instance* a, Instance* b)
{
    a->RefreshCollisionBox(false);
    b->RefreshCollisionBox(false);
    return a->bbox[0] <= b->bbox[2] && b->bbox[0] <= a->bbox[2] && a->bbox[1] <= b->bbox[3] &&
           b->bbox[1] <= a->bbox[3];
}

bool TakesPartInCollisions(const Instance* instance, int64_t stamp)
{
    return (instance->m_instanceFlags & INSTANCE_SKIP_MASK) == 0 && !Instance_CreatedDuringPass(instance, stamp) &&
           (instance->sprite_index >= 0 || instance->mask_index >= 0);
}
} // namespace

void HandleCollision()
{
    const int64_t stamp = Instance_TakePassStamp();
    for (int32_t index = 0; index < Object_Count; ++index)
    {
        const CObject* object = Object_Get(index);
        if (object == nullptr || (object->m_flags & OBJECT_COLLISION) == 0) continue;
        // The merged table holds a collision event for each other object it applies to, descendants
        // of the named object included.
        for (int32_t other = 0; other < Object_Count; ++other)
        {
            const CObject* target = Object_Get(other);
            if (target == nullptr || !object->HasEvent(EVENT_COLLISION, other)) continue;
            for (auto* a = object->m_instances.first; a != nullptr;)
            {
                auto* nextA = a->next;
                Instance* self = a->item;
                if (TakesPartInCollisions(self, stamp))
                    for (auto* b = target->m_instances.first; b != nullptr;)
                    {
                        auto* nextB = b->next;
                        Instance* with = b->item;
                        if (with != self && TakesPartInCollisions(with, stamp) && CollisionBoxesOverlap(self, with))
                            PerformEventOnInstance(self, with, EVENT_COLLISION, other);
                        b = nextB;
                    }
                a = nextA;
            }
        }
    }
}
