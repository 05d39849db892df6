/*
 * Collects the running room's live and exactly deactivated instances into two reusable arrays by
 * walking the room's linked lists. A request without a visitor returns the cached array as long as
 * it has been built and its dirty byte is clear. A request with a visitor walks every time and
 * leaves that array marked as not built. The region shares the same state: it has to be set before
 * the two region functions run, as they read it from there and take just an instance, which lets
 * them serve as visitors.
 */
#include "Instance/Instance_Snapshot.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Lists.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
struct SnapshotState
{
    InstanceSnapshot active;
    InstanceSnapshot deactivated;
    // A snapshot never built is stale whatever the marks say.
    bool activeBuilt = false;
    bool deactivatedBuilt = false;
    InstanceActivationRegion region;
};
SnapshotState g_snapshots;

void SnapshotAppend(InstanceSnapshot* snapshot, Instance* instance)
{
    if (snapshot->count == snapshot->capacity)
    {
        snapshot->capacity = snapshot->capacity == 0 ? 32 : snapshot->capacity * 2;
        snapshot->items = static_cast<Instance**>(
            MEM_REALLOC(snapshot->items, sizeof(Instance*) * static_cast<size_t>(snapshot->capacity)));
    }
    snapshot->items[snapshot->count++] = instance;
}

// Walks `list`, taking what passes the filter: into the snapshot, or to the visitor.
template <typename Filter>
void SnapshotWalk(InstanceSnapshot* snapshot, Instance* first, Filter filter, InstanceSnapshotVisitor visitor,
                  bool collectVisited)
{
    for (Instance* instance = first; instance != nullptr;)
    {
        // Read before the visitor runs: if the visitor gets the instance removed from its list,
        // InstanceList::Remove nulls its nextActive and the walk would end early.
        Instance* next = instance->nextActive;
        if (filter(instance))
        {
            if (visitor != nullptr) visitor(instance);
            if (visitor == nullptr || collectVisited) SnapshotAppend(snapshot, instance);
        }
        instance = next;
    }
}

// The outside test of a box against the region.
bool SnapshotBoxOutside(const float bbox[4], const InstanceActivationRegion& r)
{
    // The comparisons are strict, so a box whose right edge is 100 is not outside a region whose
    // left edge is 100.
    return bbox[3] < r.top || r.bottom < bbox[1] || bbox[0] > r.right || bbox[2] < r.left;
}
} // namespace

bool Instance_IsLive(const Instance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_SKIP_MASK) == 0;
}

bool Instance_IsExactlyDeactivated(const Instance* instance)
{
    // Comparing the whole masked value, not one bit, rejects an instance that is deactivated and
    // also dead.
    return (instance->m_instanceFlags & INSTANCE_SKIP_MASK) == INSTANCE_DEACTIVATED;
}

// The reference is to shared state: a later rebuild overwrites the same array, so its contents
// hold just until the next request that rebuilds.
const InstanceSnapshot& Instance_GetActiveSnapshot(InstanceSnapshotVisitor visitor)
{
    SnapshotState& s = g_snapshots;
    if (visitor == nullptr && s.activeBuilt && !g_InstanceLists.activeListDirty) return s.active;
    s.active.count = 0;
    if (Run_Room != nullptr)
    {
        SnapshotWalk(&s.active, Run_Room->m_activeInstances.first, Instance_IsLive, visitor, false);
        // Until pending activation changes are drained, an instance's flags can disagree with the
        // list it is linked in, so the other list is searched too.
        if (g_InstanceLists.activationChanges.count != 0)
            SnapshotWalk(&s.active, Run_Room->m_inactiveInstances.first, Instance_IsLive, visitor, false);
    }
    // This also wipes a mark set by a visitor during the walk; activeBuilt, false after a visit,
    // makes the next plain request rebuild anyway.
    g_InstanceLists.activeListDirty = false;
    // A visiting walk leaves the array empty, not a snapshot of the room.
    s.activeBuilt = visitor == nullptr;
    return s.active;
}

const InstanceSnapshot& Instance_GetDeactivatedSnapshot(InstanceSnapshotVisitor visitor)
{
    SnapshotState& s = g_snapshots;
    if (visitor == nullptr && s.deactivatedBuilt && !g_InstanceLists.inactiveListDirty) return s.deactivated;
    s.deactivated.count = 0;
    if (Run_Room != nullptr)
    {
        if (g_InstanceLists.activationChanges.count != 0)
            SnapshotWalk(&s.deactivated, Run_Room->m_activeInstances.first, Instance_IsExactlyDeactivated,
                         visitor, true);
        SnapshotWalk(&s.deactivated, Run_Room->m_inactiveInstances.first, Instance_IsExactlyDeactivated, visitor,
                     true);
    }
    g_InstanceLists.inactiveListDirty = false;
    // The visitor may have changed what the snapshot holds; the next request looks again.
    s.deactivatedBuilt = visitor == nullptr;
    return s.deactivated;
}

// Uses the built flags because InstanceLists_ClearMarks resets the dirty bytes but leaves these
// alone.
void Instance_MarkSnapshotsStale()
{
    g_snapshots.activeBuilt = g_snapshots.deactivatedBuilt = false;
}

void Instance_FreeSnapshots()
{
    for (InstanceSnapshot* snapshot : {&g_snapshots.active, &g_snapshots.deactivated})
    {
        // Resetting the whole struct zeroes the capacity as well, so a later append allocates
        // afresh.
        MEM_FREE(snapshot->items);
        *snapshot = InstanceSnapshot{};
    }
    Instance_MarkSnapshotsStale();
}

// Stores edges rather than a size: left 100 with width 50 gives right 150.
void Instance_SetActivationRegion(float left, float top, float width, float height, bool inside)
{
    g_snapshots.region = InstanceActivationRegion{left, top, left + width, top + height, inside};
}

const InstanceActivationRegion& Instance_GetActivationRegion()
{
    return g_snapshots.region;
}

void Instance_DeactivateInRegion(Instance* instance)
{
    const InstanceActivationRegion& r = g_snapshots.region;
    // The box must be current before it is compared, since the instance may have moved since it
    // was last computed.
    instance->RefreshCollisionBox(true);
    // The inequality selects by mode: with inside set it picks boxes that are not outside,
    // otherwise those that are.
    if (SnapshotBoxOutside(instance->bbox, r) != r.inside) instance->Deactivate();
}

void Instance_ActivateInRegion(Instance* instance)
{
    const InstanceActivationRegion& r = g_snapshots.region;
    bool outside;
    if (instance->sprite_index >= 0 || instance->mask_index >= 0)
        outside = SnapshotBoxOutside(instance->bbox, r);
    else
        outside = instance->y > r.bottom || instance->y < r.top || instance->x < r.left || instance->x > r.right;
    if (outside != r.inside && Instance_IsExactlyDeactivated(instance)) instance->Activate();
}
