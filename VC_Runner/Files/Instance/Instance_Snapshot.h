// The activation snapshots: cached arrays of the running room's live instances and of its
// deactivated ones, which activate-all, deactivate-all and activation by object walk instead of the
// room's lists. Each is rebuilt only when its stale mark (the instance lists' dirty bytes) is set:
// every activation change, creation, destroy and freed instance sets it, so a snapshot never holds
// an instance that has gone. The region calls walk the room with a visitor instead. Main thread.
#pragma once

#include <cstdint>

class Instance;

// An array of instance pointers; room for 32 at first, doubled when full.
struct InstanceSnapshot
{
    Instance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// Called for each instance a visiting rebuild walks.
using InstanceSnapshotVisitor = void (*)(Instance* instance);

// Live: none of dead, deactivated, waiting for a deferred destroy.
bool Instance_IsLive(const Instance* instance);
// Deactivated and neither dead nor waiting for a deferred destroy.
bool Instance_IsExactlyDeactivated(const Instance* instance);

// The live instances of the active list, then (while activation changes are pending) the live ones
// of the inactive list. With a visitor the room is walked and each such instance is visited
// instead; the snapshot is then left empty.
const InstanceSnapshot& Instance_GetActiveSnapshot(InstanceSnapshotVisitor visitor);
// The exactly deactivated instances of the active list (only while activation changes are pending)
// and of the inactive list. With a visitor each is visited and also collected.
const InstanceSnapshot& Instance_GetDeactivatedSnapshot(InstanceSnapshotVisitor visitor);
// Both snapshots stale (a room's end, a reset).
void Instance_MarkSnapshotsStale();
// Frees both arrays.
void Instance_FreeSnapshots();

// The region of the region built-ins and their visitors: left, top, right, bottom and whether the
// instances inside (touching included) or those wholly outside are meant.
struct InstanceActivationRegion
{
    float left = 0, top = 0, right = 0, bottom = 0;
    bool inside = true;
};
void Instance_SetActivationRegion(float left, float top, float width, float height, bool inside);
const InstanceActivationRegion& Instance_GetActivationRegion();
// The region visitors: deactivates a live instance whose box is (inside) or is not (outside) in the
// region; activates an exactly deactivated instance by its box, or by its position when it has
// neither sprite nor mask.
void Instance_DeactivateInRegion(Instance* instance);
void Instance_ActivateInRegion(Instance* instance);
