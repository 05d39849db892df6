#include "Object/WeakRef.h"

#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"

WeakRef::WeakRef() : QFLObject(0, VALUE_UNSET)
{
    Register();
    m_objectKind = OBJECT_KIND_WEAKREF;
    Struct_InitPlain(this);
    m_className = "WeakRef";
    QFLObject* accessor = Property_Create(this, GetRef, nullptr);
    if (IsExtensible())
    {
        RValue* cell = GetOwnSlot(Code_Variable_FindOrAdd("ref"));
        if (KindIn(cell->kind & KIND_MASK, KIND_MASK_OWNS_REF)) cell->ReleaseOwned();
        cell->pObj = accessor;
        cell->kind = VALUE_OBJECT;
        cell->flags = 0;
        GC_WriteBarrier(this, accessor);
    }
}

void WeakRef::LeaveTarget()
{
    QFLObject* target = m_target;
    if (target == nullptr) return;
    for (int32_t i = 0; i < target->m_weakRefs.Count(); ++i)
    {
        if (target->m_weakRefs[i] == this)
        {
            target->m_weakRefs.RemoveSwap(i);
            break;
        }
    }
}

void WeakRef::SetTarget(QFLObject* target)
{
    if (m_target != nullptr && m_target != target) LeaveTarget();
    m_target = target;
}

void WeakRef::DetachWeakRefs()
{
    LeaveTarget();
    m_target = nullptr;
    QFLObject::DetachWeakRefs();
}

void WeakRef::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void WeakRef::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    delete this;
}

RValue* WeakRef::GetRef(QFLObject* self, QFLObject*, RValue* result, int32_t argc, RValue** args)
{
    int64_t index =
        (argc > 0 && args != nullptr && args[0] != nullptr) ? RValue_ToInt64(args[0]) : ARRAY_INDEX_NONE;
    if (index != ARRAY_INDEX_NONE)
    {
        KQError("trying to index a property which is not an array");
        return result;
    }
    QFLObject* target = static_cast<WeakRef*>(self)->m_target;
    if (KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF)) result->ReleaseOwned();
    result->flags = 0;
    if (target != nullptr)
    {
        result->pObj = target;
        result->kind = VALUE_OBJECT;
    }
    else
    {
        result->v64 = 0;
        result->kind = VALUE_UNDEFINED;
    }
    return result;
}

WeakRef* WeakRef_Create(QFLObject* target)
{
    WeakRef* weak = new WeakRef();
    weak->SetTarget(target);
    if (target != nullptr) target->AddWeakRef(weak);
    return weak;
}
