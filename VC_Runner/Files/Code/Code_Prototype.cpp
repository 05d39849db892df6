/*
 * Makes the prototype objects that structs, methods and instances share, one for each, on the
 * first call of its getter. File-level pointers hold them, and each object stays a collector root
 * for as long as its pointer is set. The struct and method prototypes get a native "toString" when
 * they are made, and Script_AddPrototypeToStrings adds it again after the name map has changed.
 * Script_ForgetPrototypes drops roots and pointers together, after which the getters start afresh.
 */
#include "Code/Code_Prototype.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

namespace
{
QFLObject* g_structPrototype = nullptr;
QFLObject* g_methodPrototype = nullptr;
QFLObject* g_instancePrototype = nullptr;

// A class prototype object (object kind 29) kept alive as a collector root.
QFLObject* NewRootPrototype(const char* className)
{
    QFLObject* prototype = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_className = className;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    GC_AddRoot(prototype);
    return prototype;
}

// Members are kept by slot id, and a restart makes a new name map: a prototype made before it
// gets its "toString" (a native function object, configurable and writable) again when the
// current map does not know it.
void AddToString(QFLObject* prototype, BuiltinFunction entry)
{
    // When Script_AddPrototypeToStrings is what first makes a prototype, the getter has already
    // added the member and the second call ends here.
    if (prototype->FindMember("toString") != nullptr) return;
    RValue function;
    function.pObj = JS_CreateFunctionObject(entry, 0, false);
    function.kind = VALUE_OBJECT;
    prototype->SetMemberValue("toString", &function, VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
}
} // namespace

QFLObject* Struct_GetPrototype()
{
    if (g_structPrototype == nullptr)
    {
        g_structPrototype = NewRootPrototype("___struct___");
        AddToString(g_structPrototype, JS_Object_toString);
    }
    return g_structPrototype;
}

QFLObject* Method_GetPrototype()
{
    if (g_methodPrototype == nullptr)
    {
        // Stored before its "toString" is made: the function object's own prototype is this one.
        g_methodPrototype = NewRootPrototype("[[Method]]");
        AddToString(g_methodPrototype, Method_ToString);
    }
    return g_methodPrototype;
}

QFLObject* Instance_GetPrototype()
{
    if (g_instancePrototype == nullptr) g_instancePrototype = NewRootPrototype("[[Instance]]");
    return g_instancePrototype;
}

void Method_ToString(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    const char* name = nullptr;
    if (self != nullptr && self->m_objectKind == OBJECT_KIND_METHOD)
    {
        const QFLMethod* method = static_cast<const QFLMethod*>(self);
        const CScript* record = method->m_script;
        // A method that holds no record is looked up by its compiled entry; when that finds none
        // either, the text is plain "function".
        if (record == nullptr && method->m_compiled != nullptr)
            record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(method->m_compiled));
        if (record != nullptr) name = record->m_name;
        // A script named SCRIPT_NAME_PREFIX followed by "jump" prints as "function jump"; a name
        // without the prefix is printed whole.
        if (name != nullptr && std::strncmp(name, SCRIPT_NAME_PREFIX, SCRIPT_NAME_PREFIX_LENGTH) == 0)
            name += SCRIPT_NAME_PREFIX_LENGTH;
    }
    StringBuilder text;
    StringBuilder_AppendText(&text, "function");
    if (name != nullptr && *name != 0)
    {
        StringBuilder_AppendText(&text, " ");
        StringBuilder_AppendText(&text, name);
    }
    result->Clear();
    // The builder is released by hand on both ways out, so a throw while the result string is made
    // does not leak its text.
    try
    {
        RValue_SetString(result, text.Text());
    }
    catch (...)
    {
        StringBuilder_Free(&text);
        throw;
    }
    StringBuilder_Free(&text);
}

void Script_ForgetPrototypes()
{
    for (QFLObject** prototype : {&g_structPrototype, &g_methodPrototype, &g_instancePrototype})
    {
        if (*prototype != nullptr) GC_RemoveRoot(*prototype);
        *prototype = nullptr;
    }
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

void Script_AddPrototypeToStrings()
{
    // The getters alone would not do: they hand back an existing prototype unchanged, so one that
    // outlived a restart gets its member through these calls.
    AddToString(Method_GetPrototype(), Method_ToString);
    AddToString(Struct_GetPrototype(), JS_Object_toString);
}
