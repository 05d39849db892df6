#include "Code/Code_Script.h"

#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

namespace
{
QFLObject* g_structPrototype = nullptr;
QFLObject* g_methodPrototype = nullptr;

// A class prototype object (object kind 29) kept alive as a collector root.
QFLObject* NewRootPrototype(const char* className)
{
    QFLObject* prototype = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_className = className;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    GC_AddRoot(prototype);
    return prototype;
}
} // namespace

QFLObject* Struct_GetPrototype()
{
    if (g_structPrototype == nullptr) g_structPrototype = NewRootPrototype("___struct___");
    return g_structPrototype;
}

QFLObject* Method_GetPrototype()
{
    if (g_methodPrototype == nullptr) g_methodPrototype = NewRootPrototype("[[Method]]");
    return g_methodPrototype;
}

void Struct_InitPlain(QFLObject* object)
{
    if (object == nullptr) return;
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = "Object";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_prototype = Struct_GetPrototype();
    GC_WriteBarrier(object, object->m_prototype);
}
