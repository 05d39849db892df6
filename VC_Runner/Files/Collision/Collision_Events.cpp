/*
 * Runs one collision pass in two stages: it first collects candidate pairs, then performs their
 * events. HandleCollision drains the moved list, searches a tree with each remaining mover's
 * bounding box and records the pairs in which either object has a collision event for the other.
 * Events run only after that search is finished, so game code that moves instances does so outside
 * the tree search. The pair buffer and pass counters live in one shared state, and the buffer is
 * reused from pass to pass.
 */
#include "Collision/Collision_Events.h"

#include <algorithm>

#include "Collision/Collision_Tree.h"
#include "Debug/Debug_Profiler.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Option/Option.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Event.h"
#include "Sprite/Sprite_Main.h"
#include "multiplayer/Rollback_State.h"

namespace
{
struct CollisionPair
{
    Instance* mover;
    Instance* found;
};

struct CollisionPhaseState
{
    CollisionPair* pairs = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t passCounter = 0;
    int32_t passes = 0;
};
CollisionPhaseState g_collisionPhase;

void AddCollisionPair(Instance* mover, Instance* found)
{
    CollisionPhaseState& s = g_collisionPhase;
    if (s.count == s.capacity)
    {
        // Capacity goes from 0 to 64, then 128, 256 and so on, so a pass with many pairs seldom
        // reallocates.
        s.capacity = 2 * std::max(s.capacity, 32);
        s.pairs = static_cast<CollisionPair*>(
            MEM_REALLOC(s.pairs, sizeof(CollisionPair) * static_cast<size_t>(s.capacity)));
    }
    s.pairs[s.count++] = {mover, found};
}

bool CollisionPairWanted(const Instance* mover, const Instance* found)
{
    const CObject* a = mover->objectRecord;
    const CObject* b = found->objectRecord;
    return (a != nullptr && a->HasEvent(EVENT_COLLISION, found->m_objectIndex)) ||
           (b != nullptr && b->HasEvent(EVENT_COLLISION, mover->m_objectIndex));
}

bool CollectCollisionPair(Instance* found, void* context)
{
    auto* mover = static_cast<Instance*>(context);
    // A stamp equal to the current pass means found has already searched as a mover and met this
    // instance from its own side, so the pair is not recorded twice.
    if (found == mover || found->collisionStamp == g_collisionPhase.passCounter) return true;
    if (CollisionPairWanted(mover, found)) AddCollisionPair(mover, found);
    return true;
}

bool HasAnimatedPreciseMask(const Instance* instance)
{
    if ((instance->m_instanceFlags & INSTANCE_PRECISE) == 0) return false;
    const CSprite* s = Sprite_Data(instance->CollisionSpriteIndex());
    // With two or more frames the mask can change while the instance stands still.
    return s != nullptr && s->frameCount >= 2;
}

// Path progress goes back along with the position; otherwise a path follower would resume from a
// point ahead of where it stands.
void MoveBackForCollision(Instance* instance)
{
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (instance->pathState != nullptr) instance->pathState->path_position = instance->pathState->path_positionprevious;
}

bool CollisionEitherSolid(const Instance* a, const Instance* b)
{
    return ((a->m_instanceFlags | b->m_instanceFlags) & INSTANCE_SOLID) != 0;
}

// Both events of a confirmed pair, solid colliders moved back first; under the whole-pixel option
// a solid pair then takes its step again and goes back once more when it still collides.
void PerformCollisionEvents(Instance* a, Instance* b)
{
    if (CollisionEitherSolid(a, b))
    {
        MoveBackForCollision(a);
        MoveBackForCollision(b);
    }
    PerformEventOnInstance(a, b, EVENT_COLLISION, b->m_objectIndex);
    PerformEventOnInstance(b, a, EVENT_COLLISION, a->m_objectIndex);
    // Solidity is tested again because the events just run may have changed either instance's
    // flags.
    if (!g_GameOptions.wholePixelCollisions || !CollisionEitherSolid(a, b)) return;
    // From xprevious 10 with hspeed 4 and no path, an instance moved back to 10 goes to 14, and
    // returns to 10 if the two still overlap.
    for (Instance* i : {a, b})
    {
        i->FollowPath();
        i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
    }
    if (Collision_Instance(a, b, true))
    {
        MoveBackForCollision(a);
        MoveBackForCollision(b);
    }
}

constexpr uint32_t kCollisionPhaseSkip = INSTANCE_SKIP_MASK;

// Rollback play keeps managed instances out of the trees: their collisions come from the object
// pairs, walked in index order.
void WalkRollbackCollisionPairs()
{
    for (int32_t ia = 0; ia < Object_Count; ++ia)
        for (int32_t ib = ia; ib < Object_Count; ++ib)
        {
            CObject* oa = Object_Get(ia);
            CObject* ob = Object_Get(ib);
            if (oa == nullptr || ob == nullptr || !ObjectLists_HasColPair(ia, ib)) continue;
            if (((oa->m_flags | ob->m_flags) & OBJECT_MANAGED) == 0) continue;
            for (auto* na = oa->m_instances.first; na != nullptr;)
            {
                // Read before any event runs, so the step to the next node does not depend on this
                // one afterwards.
                auto* nextA = na->next;
                Instance* a = na->item;
                // The flags of a are tested before each partner, so an event that sets a skip flag
                // on it ends its remaining pairs.
                for (auto* nb = ob->m_instances.first; nb != nullptr && (a->m_instanceFlags & kCollisionPhaseSkip) == 0;)
                {
                    auto* nextB = nb->next;
                    Instance* b = nb->item;
                    if ((b->m_instanceFlags & kCollisionPhaseSkip) == 0 && Collision_Instance(a, b, true))
                        PerformCollisionEvents(a, b);
                    nb = nextB;
                }
                na = nextA;
            }
        }
}
} // namespace

void Command_ProcessCollisionPair(Instance* mover, Instance* found)
{
    // Tested now rather than at collection, since events of earlier pairs may have moved or
    // deactivated either instance.
    if (!Collision_Instance(mover, found, false)) return;
    if (((mover->m_instanceFlags | found->m_instanceFlags) & INSTANCE_DEACTIVATED) != 0) return;
    if (found->objectRecord != nullptr && (found->objectRecord->m_flags & OBJECT_COLLISION) != 0)
        CollisionTree_PushMoved(found);
    PerformCollisionEvents(mover, found);
}

void HandleCollision()
{
    const bool profiling = Profiler_IsOn();
    if (profiling) Profiler_BeginScope(6, 0, "HandleCollision");
    CollisionPhaseState& s = g_collisionPhase;
    s.count = 0;
    CollisionTree_FlushPending();
    for (Instance* mover = CollisionTree_FirstMoved(); mover != nullptr; mover = CollisionTree_FirstMoved())
    {
        // Unlinking comes before the skips below; a skipped instance left on the list would be
        // fetched again and the loop would not end.
        CollisionTree_UnlinkMoved(mover);
        if ((mover->m_instanceFlags & INSTANCE_SKIP_MASK) != 0) continue;
        // Under rollback play the pair walk below finds a managed instance's collisions.
        if (g_RollbackGameOn && (mover->m_instanceFlags & INSTANCE_MANAGED) != 0) continue;
        CollisionTree* tree = CollisionTree_Get(CollisionTree_IndexFor(mover));
        const float* b = mover->bbox;
        // Box corners may be stored in reverse order: left 40 and right 10 become the range 10 to
        // 40.
        const CollisionRect box{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
                                std::max(b[1], b[3])};
        tree->searching = true;
        RTree_Search(tree, tree->root, box, nullptr, CollectCollisionPair, mover);
        tree->searching = false;
        if (HasAnimatedPreciseMask(mover)) CollisionTree_PushKept(mover);
        mover->collisionStamp = s.passCounter;
    }
    // Raised only after every mover is done, which makes all stamps from this pass stale for the
    // next one.
    ++s.passCounter;
    ++s.passes;
    CollisionTree_ClearMoved();
    CollisionTree_RestoreKept();
    for (int32_t i = 0; i < s.count; ++i)
        Command_ProcessCollisionPair(s.pairs[i].mover, s.pairs[i].found);
    if (g_RollbackGameOn) WalkRollbackCollisionPairs();
    if (profiling) Profiler_EndScope();
}

int32_t Collision_PairCount()
{
    // Counts the candidates of the latest pass, including those whose overlap test later failed.
    return g_collisionPhase.count;
}

int32_t Collision_PassCount()
{
    return g_collisionPhase.passes;
}

void Collision_FreePairs()
{
    MEM_FREE(g_collisionPhase.pairs);
    g_collisionPhase.pairs = nullptr;
    g_collisionPhase.count = 0;
    // Capacity must return to zero with the pointer, so that the next added pair allocates instead
    // of writing through null.
    g_collisionPhase.capacity = 0;
}
