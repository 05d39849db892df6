// Native script classes: structs whose members are properties served by native getters and setters,
// sharing one class prototype per class.
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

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
    }
    object->m_prototype = *prototypeSlot;
    GC_WriteBarrier(object, *prototypeSlot);
}
