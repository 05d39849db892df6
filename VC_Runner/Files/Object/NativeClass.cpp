// Native script classes: structs whose members are properties served by native getters and setters,
// sharing one class prototype per class.
#include <vector>

#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

namespace
{
// The prototype slots SetupClass has filled, in the order they were filled. Never destroyed: the
// variable names are freed by an exit handler that may run after static destructors.
std::vector<QFLObject**>& NativeClassFilledSlots()
{
    static auto* slots = new std::vector<QFLObject**>();
    return *slots;
}
} // namespace

void QFLObject::ForgetClassPrototypes()
{
    for (QFLObject** slot : NativeClassFilledSlots())
        *slot = nullptr;
    NativeClassFilledSlots().clear();
}

void QFLObject::SetupClass(QFLObject* object, QFLObject** prototypeSlot, const char* className,
                           const char* prototypeName, const NativeClassProperty* rows, int32_t rowCount)
{
    if (object == nullptr) return;
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = className;
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    if (prototypeSlot == nullptr) return;
    if (*prototypeSlot == nullptr)
    {
        if (g_pObjectPrototype == nullptr) JS_CreateObjectPrototype();
        QFLObject* prototype = AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        prototype->m_prototype = g_pObjectPrototype;
        prototype->m_className = prototypeName;
        prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
        prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
        prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
        for (int32_t i = 0; i < rowCount; ++i)
            prototype->AddProperty(rows[i].name, true, rows[i].getter, rows[i].setter, 0);
        GC_AddRoot(prototype);
        *prototypeSlot = prototype;
        NativeClassFilledSlots().push_back(prototypeSlot);
    }
    object->m_prototype = *prototypeSlot;
    GC_WriteBarrier(object, *prototypeSlot);
}
