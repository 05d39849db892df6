#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Code/GC_Bookkeeping.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Room.h"

namespace
{
// Takes a listed instance out of everything that refers to it and frees it (unrooted, to be
// collected, while the collector is on).
void FreeListedInstance(CRoom* room, InstanceList* list, Instance* instance)
{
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
} // namespace

void CRoom::AddInstance(Instance* instance)
{
    if (g_GCEnabled) GC_AddRoot(instance);
    m_activeInstances.Append(instance);
}

void CRoom::RemoveInstanceFromLists(Instance* instance)
{
    Layer_RemoveInstance(this, instance);
    if (!m_activeInstances.Remove(instance)) m_inactiveInstances.Remove(instance);
}

void CRoom::UpdateActivation()
{
    for (Instance* i = m_inactiveInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        if ((i->m_instanceFlags & INSTANCE_DEACTIVATED) == 0)
        {
            m_inactiveInstances.Remove(i);
            m_activeInstances.Append(i);
            i->m_instanceFlags &= ~INSTANCE_IN_INACTIVE_LIST;
            i->JoinObjectLists();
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
        }
        i = next;
    }
}

void CRoom::RemoveDeadInstances()
{
    if (g_InstanceLists.deadCount > 0)
        for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
            for (Instance* i = list->first; i != nullptr;)
            {
                Instance* next = i->nextActive;
                if ((i->m_instanceFlags & INSTANCE_DEAD) != 0) FreeListedInstance(this, list, i);
                i = next;
            }
    g_InstanceLists.deadCount = 0;
}

void CRoom::Clear()
{
    for (InstanceList* list : {&m_activeInstances, &m_inactiveInstances})
        while (list->first != nullptr)
        {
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
    m_physicsWorldFlag = false;
    m_physicsGravityX = m_physicsGravityY = 0;
    m_physicsPixToMeters = 0;
    delete m_physicsWorld;
    m_physicsWorld = nullptr;
    m_sequenceElements.clear();
}
