/*
 * Decides whether an object has a variable by turning the name into one slot id and testing that
 * slot. An instance is tested by reading the variable, any other object by walking its prototype
 * chain.
 */
#include "Variable/Variable_Exists.h"

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

int32_t Variable_ReadSlot(const char* name)
{
    const int32_t builtin = Variable_BuiltIn_Find(name);
    return builtin >= 0 ? builtin : Code_Variable_Find(name);
}

bool Variable_Exists(QFLObject* object, const char* name)
{
    return Variable_ExistsBySlot(object, Variable_ReadSlot(name));
}

bool Variable_ExistsBySlot(QFLObject* object, int32_t slot)
{
    if (object == nullptr || slot < 0) return false;
    if (object->m_objectKind == OBJECT_KIND_INSTANCE)
    {
        // Receives the value only so that its kind can be tested; nothing else uses it.
        RValue scratch;
        return Variable_GetValue(object, slot, ARRAY_INDEX_NONE, &scratch) && scratch.kind != VALUE_UNSET;
    }
    for (const QFLObject* o = object; o != nullptr; o = o->m_prototype)
        if (o->FindOwnSlot(slot) != nullptr) return true;
    return false;
}
