/*
 * Carries a destroy request to one of three ends: nothing happens, a rollback deferral is noted in
 * the instance's flags and frame, or the events run and the instance is marked dead. Destroying a
 * target gathers its instances first and then sends them one by one through the single-instance
 * path, so the same guards hold for each. The path without a Destroy event frees nothing here: it
 * sets the dead flag, counts the instance and marks the active list dirty.
 */
#include "Instance/Instance_Destroy.h"

#include <vector>

#include "Code/Code_Error.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "multiplayer/Rollback_State.h"

void Instance_Destroy(Instance* instance, bool runDestroyEvent, bool immediate)
{
    if (instance == nullptr) return;
    const bool managed = (instance->m_instanceFlags & INSTANCE_MANAGED) != 0;
    if (managed && g_ManagedReadOnlyDepth > 0)
        KQError("Unable to destroy managed object during draw or destroy event and before the rollback start event.");
    if ((instance->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEACTIVATED)) != 0) return;
    Instance_SettleWithWalks();
    if (!immediate && managed && Run_GetRollbackActive())
    {
        // A second request before the deferred one is carried out changes nothing, so the first
        // frame and the first choice about the Destroy event stand.
        if ((instance->m_instanceFlags & INSTANCE_DEFERRED_DESTROY) != 0) return;
        instance->m_instanceFlags |= INSTANCE_DEFERRED_DESTROY;
        if (runDestroyEvent)
            instance->m_instanceFlags |= INSTANCE_DEFERRED_DESTROY_EVENT;
        else
            instance->m_instanceFlags &= ~INSTANCE_DEFERRED_DESTROY_EVENT;
        instance->deferredDestroyFrame = Run_GetRollbackFrame();
        g_InstanceLists.activeListDirty = true;
        return;
    }
    if (runDestroyEvent)
    {
        Command_InstanceDestroy(instance);
        return;
    }
    // A Clean Up that destroys its own instance again must not start a second round of events.
    if ((instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) != 0) return;
    // Set before the event runs, because Clean Up code can come back into this function while the
    // dead flag is still clear.
    instance->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
    PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    instance->m_instanceFlags |= INSTANCE_DEAD;
    ++g_InstanceLists.deadCount;
    g_InstanceLists.activeListDirty = true;
}

void Instance_DestroyTarget(QFLObject* self, QFLObject* other, int32_t target, bool runDestroyEvent, bool immediate)
{
    // The events may create and destroy instances, which changes the lists the walk is on: the
    // instances are gathered first.
    std::vector<Instance*> found;
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, self, other, false);
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
        if (Instance* instance = Instance_From(object)) found.push_back(instance);
    // An instance that an earlier one's events have already marked dead is passed over by the flag
    // test in Instance_Destroy.
    for (Instance* instance : found)
        Instance_Destroy(instance, runDestroyEvent, immediate);
}
