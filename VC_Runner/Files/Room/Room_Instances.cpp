/*
 * Creates, lists, moves and frees the instances of a room. A room keeps them in two linked lists,
 * active and inactive, and a flag on the instance tells which list holds it, so list and flag have
 * to change together. Instances made in play pass through one shared entry step, while entry
 * records and template copies take shorter paths of their own. Dead instances stay listed until a
 * sweep frees them. The walks that may take an instance out of its list read the next link first,
 * because the current instance may be gone afterwards.
 */
#include <cmath>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/GC_Bookkeeping.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "multiplayer/Rollback_State.h"

namespace
{
// Takes a listed instance out of everything that refers to it and frees it (unrooted, to be
// collected, while the collector is on).
void FreeListedInstance(CRoom* room, InstanceList* list, Instance* instance)
{
    // Every reference is cut before the last step: without the collector the memory is gone after
    // Free, and a layer or list entry still pointing at it would dangle.
    Layer_RemoveInstance(room, instance);
    g_InstanceLists.layerChanges.Remove(instance);
    list->Remove(instance);
    instance->Unlink();
    instance->LeaveIdMap();
    if (g_GCEnabled)
        GC_RemoveRoot(instance);
    else
        QFLObject::Free(instance, false);
}

// Ends the rollback-deferred destroys whose frame the session has confirmed (all of them once no
// session is active): the Destroy event runs when the destroy asked for it, Clean Up always, and the
// instance is then dead. The due instances are gathered first, since their events may create and
// destroy instances.
void FinishDeferredDestroys(CRoom* room)
{
    std::vector<Instance*> due;
    const bool active = Run_GetRollbackActive();
    const int64_t confirmed = Run_GetRollbackConfirmedFrame();
    // Both lists are searched, since an inactive instance can have a destroy pending too. The mask
    // test passes only with the deferred bit set and the dead bit clear. With a confirmed frame of
    // 120, a destroy deferred at frame 120 is due and one at 121 waits.
    for (InstanceList* list : {&room->m_activeInstances, &room->m_inactiveInstances})
        for (Instance* i = list->first; i != nullptr; i = i->nextActive)
            if ((i->m_instanceFlags & (INSTANCE_DEFERRED_DESTROY | INSTANCE_DEAD)) == INSTANCE_DEFERRED_DESTROY &&
                (!active || i->deferredDestroyFrame <= confirmed))
                due.push_back(i);
    for (Instance* i : due)
    {
        // Read now, because the bit is cleared before the destroy call that needs the answer.
        const bool withEvent = (i->m_instanceFlags & INSTANCE_DEFERRED_DESTROY_EVENT) != 0;
        Instance_SettleWithWalks();
        i->m_instanceFlags &= ~(INSTANCE_DEFERRED_DESTROY | INSTANCE_DEFERRED_DESTROY_EVENT);
        Instance_Destroy(i, withEvent, true);
    }
}

// The object is marked as colliding when it or an ancestor has collision events.
void PropagateRoomCollisionFlag(Instance* instance)
{
    CObject* object = instance->objectRecord;
    if (object == nullptr || (object->m_flags & OBJECT_COLLISION) != 0) return;
    for (const CObject* o = object->m_pParent; o != nullptr; o = o->m_pParent)
        if ((o->m_flags & OBJECT_COLLISION) != 0)
        {
            // The mark goes on the object and not on the instance, so the next instance of the
            // same object leaves at the first test without climbing the parents again.
            object->m_flags |= OBJECT_COLLISION;
            return;
        }
}

// What every new or added instance of a room gets: root, active list, layer, collision flag, box.
void EnterRoomInstance(CRoom* room, Instance* instance)
{
    room->AddInstance(instance);
    // An instance that already has a map node is not entered a second time.
    if (instance->idMapNode == nullptr) instance->EnterIdMap();
    Layer_PlaceInstance(room, instance);
    PropagateRoomCollisionFlag(instance);
    instance->CreatePhysicsShapeFromSprite(room);
    Instance_UpdateBBoxNow(instance);
}
// The managed read-only guard of a rollback game: a managed object's instance may not be made
// while it is up (the draw half, a destroy, before the game starts). True when refused (the
// script error is raised; inside a try the creation does not happen).
bool ManagedCreationRefused(int32_t objectIndex)
{
    // With the depth at 0 no guard is up and the object is not even looked up. An index without an
    // object is not refused here either.
    if (g_ManagedReadOnlyDepth < 1) return false;
    const CObject* object = Object_Get(objectIndex);
    if (object == nullptr || (object->m_flags & OBJECT_MANAGED) == 0) return false;
    KQError("Unable to create managed object during draw or destroy event and before the rollback start event. %s",
            g_ManagedReadOnlyReason);
    return true;
}
} // namespace

// Steps the shared id counter and then uses the new value: a counter of 100000 gives the instance
// the id 100001. A refused creation returns before the counter moves, so it uses up no id.
Instance* CRoom::CreateInstance(int32_t objectIndex, float x, float y)
{
    if (ManagedCreationRefused(objectIndex)) return nullptr;
    Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
    auto* instance = new Instance(static_cast<int32_t>(Room_GetNextInstanceId()), objectIndex, true, x, y);
    EnterRoomInstance(this, instance);
    return instance;
}

// The id comes from the caller and the id counter is not moved, so the caller has to make sure
// that the id is free.
Instance* CRoom::CreateInstanceWithId(int32_t id, int32_t objectIndex, float x, float y)
{
    if (ManagedCreationRefused(objectIndex)) return nullptr;
    auto* instance = new Instance(id, objectIndex, true, x, y);
    EnterRoomInstance(this, instance);
    return instance;
}

Instance* CRoom::CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y)
{
    if (ManagedCreationRefused(objectIndex)) return nullptr;
    Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
    auto* instance = new Instance(static_cast<int32_t>(Room_GetNextInstanceId()), objectIndex, true, x, y);
    // Set before the instance enters the room, so the depth is in place when Layer_PlaceInstance
    // runs.
    instance->depth = static_cast<float>(depth);
    EnterRoomInstance(this, instance);
    return instance;
}

Instance* CRoom::CreateInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y)
{
    // A null layer returns before the guard is asked, so it raises no script error.
    if (layer == nullptr || ManagedCreationRefused(objectIndex)) return nullptr;
    Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
    auto* instance = new Instance(static_cast<int32_t>(Room_GetNextInstanceId()), objectIndex, true, x, y);
    instance->depth = static_cast<float>(layer->depth);
    // Done before the common entry step, so the instance is already on the requested layer when
    // that step reaches Layer_PlaceInstance.
    Layer_AddInstance(this, layer, instance);
    EnterRoomInstance(this, instance);
    return instance;
}

// Builds an instance from each usable entry record and notes its id and code indices in m_created,
// in entry order. The entry's creation code is not run here. The notes of an earlier call are
// dropped first, so a room without entries ends with an empty list.
void CRoom::CreateEntryInstances()
{
    m_created.clear();
    if (m_instanceEntries.empty()) return;
    m_created.reserve(m_instanceEntries.size());
    for (const uint8_t* record : m_instanceEntries)
    {
        if (record == nullptr) continue;
        const RoomInstanceEntry e = Room_ReadInstanceEntry(record);
        // Skips entries without an object, and those whose id belongs to a persistent instance,
        // which would otherwise exist twice under one id.
        if (e.objectIndex < 0 || Run_IsPersistentInstanceId(e.id)) continue;
        auto* instance = new Instance(e.id, e.objectIndex, true, static_cast<float>(e.x), static_cast<float>(e.y));
        instance->SetImageXScale(e.xscale);
        instance->SetImageYScale(e.yscale);
        instance->image_speed = e.imageSpeed;
        instance->image_index = static_cast<float>(e.imageIndex);
        instance->sequenceFrame[0] = instance->sequenceFrame[1] = instance->image_index;
        // One word packs both values, the blend in the low 24 bits and the alpha in the top 8:
        // 0x40FFFFFF gives blend 0xFFFFFF and alpha 64 / 255, about 0.251.
        instance->image_blend = e.colour & 0xFFFFFF;
        instance->image_alpha = static_cast<float>(e.colour >> 24) / 255.0f;
        // The exact comparison with 1 works for alpha because a top byte of 255 gives 255 / 255,
        // which is exactly 1.
        const bool untransformed = e.xscale == 1 && e.yscale == 1 && instance->image_blend == 0xFFFFFF &&
                                   e.angle == 0 && instance->image_alpha == 1;
        if (untransformed)
            instance->m_instanceFlags |= INSTANCE_UNTRANSFORMED;
        else
            instance->m_instanceFlags &= ~INSTANCE_UNTRANSFORMED;
        instance->SetImageAngle(e.angle);

        // The running event is copied, changed and written back, so its fields other than the
        // object keep their values.
        RunningEvent context = g_RunningEvent;
        context.object = e.objectIndex;
        g_RunningEvent = context;
        // When no layer is found for the id, the instance joins the room's list without one.
        if (CLayer* layer = Layer_GetFromID(this, Layer_GetInstanceLayerID(this, e.id)))
            Layer_AddInstance(this, layer, instance);
        AddInstance(instance);
        instance->CreatePhysicsShapeFromSprite(this);
        Instance_UpdateBBoxNow(instance);
        m_created.push_back({e.id, e.creationCode, e.preCreationCode});
    }
}

// Copies the instances standing in the source's lists, not its entry records. Each copy is made
// with the id of its original and joins the same kind of list, active or inactive.
void CRoom::CopyTemplateInstances(const CRoom& source)
{
    for (const InstanceList* list : {&source.m_activeInstances, &source.m_inactiveInstances})
        for (Instance* from = list->first; from != nullptr; from = from->nextActive)
        {
            auto* copy = new Instance(from->m_id, Object_InternalIndex);
            copy->CopyFrom(from, false);
            if (g_GCEnabled) GC_AddRoot(copy);
            if (list == &source.m_activeInstances)
                m_activeInstances.Append(copy);
            else
            {
                // Set by hand because the copy is appended directly; ListHolding would otherwise
                // look for it in the active list.
                copy->m_instanceFlags |= INSTANCE_IN_INACTIVE_LIST;
                m_inactiveInstances.Append(copy);
            }
        }
}

// Roots the instance, while the collector is on, and lists it as active. Layer, id map and
// collision shape are left to the caller.
void CRoom::AddInstance(Instance* instance)
{
    if (g_GCEnabled) GC_AddPlacedRoot(instance, instance->RootPlace());
    m_activeInstances.Append(instance);
}

namespace
{
// ListHolding, inline in the room's own removals.
inline InstanceList& RoomListHolding(CRoom& room, const Instance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0 ? room.m_inactiveInstances
                                                                        : room.m_activeInstances;
}
} // namespace

// Answers from the flag alone and does not search, so the result says where the instance should
// be, not that it is there.
InstanceList& CRoom::ListHolding(const Instance* instance)
{
    return RoomListHolding(*this, instance);
}

// With final set, the instance loses its root, or its memory when the collector is off. Otherwise
// it only leaves the room and lives on for the caller, and if fromLayer is false too, its layer
// entry stays.
void CRoom::RemoveInstance(Instance* instance, bool final, bool fromLayer, bool checkMembership)
{
    if (final || fromLayer) Layer_RemoveInstance(this, instance);
    instance->LeaveIdMap();
    InstanceList& list = ListHolding(instance);
    // An instance this room does not hold is still unlinked and out of the id map, but it is
    // neither unrooted nor freed, even when final is set.
    if (checkMembership && !list.Contains(instance))
    {
        instance->Unlink();
        return;
    }
    instance->Unlink();
    if (final && g_GCEnabled) GC_RemoveRoot(instance);
    list.Remove(instance);
    // Freeing comes last, since taking the instance off the list works through the links stored in
    // it.
    if (!g_GCEnabled && final) QFLObject::Free(instance, false);
}

// The object pointer is saved before the removal and written back after it, so it survives the
// unlinking. The instance itself lives on, because final is passed as false.
void CRoom::RemoveKeepingObject(Instance* instance, bool fromLayer)
{
    CObject* object = instance->objectRecord;
    RemoveInstance(instance, false, fromLayer, true);
    instance->objectRecord = object;
}

// Only the layer and the list let go; the id map entry, the root and the memory stay as they are.
void CRoom::RemoveInstanceFromLists(Instance* instance)
{
    Layer_RemoveInstance(this, instance);
    RoomListHolding(*this, instance).Remove(instance);
}

// Moves each instance whose deactivated flag no longer agrees with its list. An instance
// reactivated in the first walk lands in the active list with both flags clear, so the second walk
// passes it by.
void CRoom::UpdateActivation()
{
    for (Instance* i = m_inactiveInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        if ((i->m_instanceFlags & INSTANCE_DEACTIVATED) == 0)
        {
            m_inactiveInstances.Remove(i);
            m_activeInstances.Append(i);
            // Changed before the layer call, which then finds list and flag in agreement.
            i->m_instanceFlags &= ~INSTANCE_IN_INACTIVE_LIST;
            i->JoinObjectLists();
            Layer_UpdateInstanceActivation(this, i);
        }
        i = next;
    }
    for (Instance* i = m_activeInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        if ((i->m_instanceFlags & (INSTANCE_DEACTIVATED | INSTANCE_IN_INACTIVE_LIST)) == INSTANCE_DEACTIVATED)
        {
            m_activeInstances.Remove(i);
            m_inactiveInstances.Append(i);
            i->LeaveObjectLists();
            i->m_instanceFlags |= INSTANCE_IN_INACTIVE_LIST;
            Layer_UpdateInstanceActivation(this, i);
        }
        i = next;
    }
}

void CRoom::RemoveDeadInstances(bool currentFrame)
{
    (void)currentFrame;
    // Runs before the sweep, so instances whose deferred destroy ends now can be freed in the same
    // call.
    FinishDeferredDestroys(this);
    // Decided once and kept, because the count is set back to 0 at the end. After many deaths the
    // trees are gone while instances are freed and are rebuilt once the dead ones have left.
    const bool dropTrees = g_InstanceLists.deadCount >= COLLISION_TREE_REBUILD_DEATHS;
    if (dropTrees) CollisionTree_Destroy();
    // With a count of 0 the lists are not walked at all, so code that marks an instance dead must
    // raise the count as well.
    if (g_InstanceLists.deadCount > 0)
        for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
            for (Instance* i = list->first; i != nullptr;)
            {
                Instance* next = i->nextActive;
                if ((i->m_instanceFlags & INSTANCE_DEAD) != 0) FreeListedInstance(this, list, i);
                i = next;
            }
    if (dropTrees) CollisionTree_Rebuild();
    g_InstanceLists.deadCount = 0;
}

void CRoom::FreeManagedInstances()
{
    for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
        for (Instance* i = list->first; i != nullptr;)
        {
            Instance* next = i->nextActive;
            if ((i->m_instanceFlags & INSTANCE_MANAGED) != 0)
            {
                // A persistent instance would be kept by the room-change rules; this one goes for good.
                i->m_instanceFlags &= ~INSTANCE_PERSISTENT;
                // A dead instance was counted for the next sweep. Freeing it here takes it off
                // that count, which is kept from dropping below 0.
                if ((i->m_instanceFlags & INSTANCE_DEAD) != 0 && g_InstanceLists.deadCount > 0)
                    --g_InstanceLists.deadCount;
                // FreeListedInstance clears only the layer change list, so these two must drop
                // their pointers before the instance is freed.
                g_InstanceLists.activationChanges.Remove(i);
                g_InstanceLists.objectChanges.Remove(i);
                FreeListedInstance(this, list, i);
            }
            i = next;
        }
    g_InstanceLists.activeListDirty = true;
}

// Runs Clean Up for the persistent instances of the active list only. Nothing is removed or freed.
void CRoom::CleanUpPersistentInstances()
{
    for (Instance* i = m_activeInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        if ((i->m_instanceFlags & INSTANCE_PERSISTENT) != 0) PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
        i = next;
    }
}

// Makes this room the current one while the Clean Up events run, lifts the persistent travellers
// out alive, and lets Clear free what is left.
CRoom::~CRoom()
{
    CRoom* previous = Run_Room;
    Run_SetRoom(this);
    for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
        for (Instance* i = list->first; i != nullptr;)
        {
            Instance* next = i->nextActive;
            // Dead and persistent instances get no Clean Up here. Deactivated ones are passed over
            // only in the active list, since in the inactive list that flag is the normal state
            // and the test would skip nearly everything.
            uint32_t skip = INSTANCE_DEAD | INSTANCE_PERSISTENT;
            if (list == &m_activeInstances) skip |= INSTANCE_DEACTIVATED;
            if ((i->m_instanceFlags & skip) == 0)
            {
                i->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
                PerformEventOnInstance(i, i, EVENT_CLEANUP, 0);
            }
            i = next;
        }
    // Must come before Clear, which frees every instance still listed.
    for (int32_t n = 0; n < Run_PersistentCount(); ++n)
    {
        Instance* traveller = Run_PersistentAt(n);
        if (m_activeInstances.Contains(traveller) || m_inactiveInstances.Contains(traveller))
            RemoveKeepingObject(traveller, true);
    }
    Clear();
    // If this room was the current one, the pointer becomes null, as it would otherwise outlive
    // the room.
    Run_SetRoom(previous == this ? nullptr : previous);
}

// Frees all instances and puts the settings back to their defaults, which is why loading starts
// with it. The name and the creation code indices are not among the fields reset here.
void CRoom::Clear()
{
    for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
        while (list->first != nullptr)
        {
            // Takes the head each time; the loop ends because FreeListedInstance removes that head
            // from the list.
            Instance* i = list->first;
            if (list == &m_activeInstances)
            {
                g_InstanceLists.activationChanges.Remove(i);
                g_InstanceLists.objectChanges.Remove(i);
            }
            FreeListedInstance(this, list, i);
        }
    ClearLayers();
    m_caption.clear();
    m_speed = 30;
    m_width = 640;
    m_height = 480;
    m_persistent = false;
    m_colour = 0xC0C0C0;
    m_showColour = true;
    m_enableViews = false;
    m_clearViewportBackground = false;
    m_clearDisplayBuffer = false;
    for (CRoomView& view : m_views)
        view = CRoomView{};
    m_dataEntry = 0;
    FreeInstanceEntries();
    m_created.clear();
    m_physicsWorldFlag = false;
    m_physicsGravityX = m_physicsGravityY = 0;
    m_physicsPixToMeters = 0;
    delete m_physicsWorld;
    // Nulled so that a later Clear, such as the one in the destructor, does not delete the same
    // world again.
    m_physicsWorld = nullptr;
    m_sequenceElements.clear();
    // The collision trees start again empty, and the queries forget their all-targets mark.
    CollisionTree_Rebuild(true);
    CollisionTree_SetAllTargets(false);
}
