#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Code/GC_Bookkeeping.h"
#include "Room/Room.h"

void CRoom::AddInstance(Instance* instance)
{
    if (g_GCEnabled) GC_AddRoot(instance);
    m_activeInstances.Append(instance);
}

void CRoom::RemoveInstanceFromLists(Instance* instance)
{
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
                if ((i->m_instanceFlags & INSTANCE_DEAD) != 0)
                {
                    g_InstanceLists.layerChanges.Remove(i);
                    list->Remove(i);
                    i->Unlink();
                    i->LeaveIdMap();
                    if (g_GCEnabled)
                        GC_RemoveRoot(i);
                    else
                        QFLObject::Free(i, false);
                }
                i = next;
            }
    g_InstanceLists.deadCount = 0;
}
