#include "Instance/Instance.h"

#include "Instance/Instance_IdMap.h"

Instance::Instance(int32_t id, int32_t objectIndex)
    : QFLObject(0, VALUE_UNSET), m_id(id), m_objectIndex(objectIndex)
{
    m_objectKind = OBJECT_KIND_INSTANCE;
    m_className = "instance";
    Register();
    InstanceIdMap_Add(id, this);
}

Instance::~Instance()
{
    if (InstanceIdMap_Find(m_id) == this) InstanceIdMap_Remove(m_id);
}

void Instance::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void Instance::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    batch->AddDelete(this);
}

Instance* Instance_From(QFLObject* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<Instance*>(object)
                                                                             : nullptr;
}
