#include "Run/Run_Command.h"

#include "Code/Code_Error.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Run/Run_Event.h"

void Command_InstanceDestroy(QFLObject* object)
{
    Instance* instance = Instance_From(object);
    if (instance == nullptr)
    {
        KQError("not an instance");
        return;
    }
    if ((instance->m_instanceFlags & INSTANCE_DESTROY_STARTED) != 0) return;
    instance->m_instanceFlags |= INSTANCE_DESTROY_STARTED;
    PerformEventOnInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventOnInstance(instance, instance, EVENT_CLEANUP, 0);
    instance->m_instanceFlags |= INSTANCE_DEAD;
    ++g_InstanceLists.deadCount;
    if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
        g_InstanceLists.inactiveListDirty = true;
    else
        g_InstanceLists.activeListDirty = true;
}
