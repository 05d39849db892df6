#include "Object/JS_Object.h"

#include <cstring>

#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"

QFLObject* g_pObjectPrototype = nullptr;
QFLObject* g_pGlobal = nullptr;

QFLObject* JS_CreateObjectPrototype()
{
    RValue value;
    QFLObject* prototype = RValue_NewStruct(&value);
    prototype->m_prototype = nullptr;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_className = "Object";
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    // Nothing else refers to the root prototype until structs link to it: keep it as a root.
    GC_AddRoot(prototype);
    g_pObjectPrototype = prototype;
    return prototype;
}

void JS_DefaultGetOwnProperty(QFLObject* object, RValue* out, const char* name)
{
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
    if (object->m_members == nullptr) return;
    const RValue* cell = object->FindOwnMember(Code_Variable_FindOrAdd(name));
    if (cell != nullptr) std::memcpy(static_cast<void*>(out), cell, sizeof(RValue));
}

void JS_GetOwnPropertyHook(QFLObject* object, RValue* out, const char* name)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        if (p->m_getOwnProperty != nullptr)
        {
            p->m_getOwnProperty(object, out, name);
            return;
        }
    }
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
}

void JS_GetProperty(QFLObject* object, RValue* out, const char* name)
{
    for (QFLObject* p = object; p != nullptr; p = p->m_prototype)
    {
        JS_GetOwnPropertyHook(p, out, name);
        if (out->kind != VALUE_UNSET) return;
    }
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
}

int32_t JS_CallFunction(QFLObject* self, QFLObject* other, RValue* result, QFLObject* function, int32_t argc,
                        RValue* args)
{
    if (function == nullptr || function->m_objectKind != OBJECT_KIND_METHOD) return 0;
    QFLMethod* method = static_cast<QFLMethod*>(function);
    if (method->m_native != nullptr)
    {
        GCContextScope context(self);
        method->m_native(result, self, other, argc, args);
    }
    else if (method->m_compiled != nullptr)
    {
        GCContextScope context(self);
        RValue* stackPointers[8];
        RValue** pointers = stackPointers;
        if (argc > 8)
            pointers = static_cast<RValue**>(MEM_ALLOC(static_cast<size_t>(argc) * sizeof(RValue*)));
        for (int32_t i = 0; i < argc; ++i)
            pointers[i] = &args[i];
        try
        {
            method->m_compiled(self, other, result, argc, argc > 0 ? pointers : nullptr);
        }
        catch (...)
        {
            if (pointers != stackPointers) MEM_FREE(pointers);
            throw;
        }
        if (pointers != stackPointers) MEM_FREE(pointers);
    }
    return 0;
}

int32_t JS_CallMethodValue(QFLObject* self, QFLObject* other, RValue* result, const RValue* method,
                           int32_t argc, RValue* args)
{
    if ((method->kind & KIND_MASK) != VALUE_OBJECT || method->pObj == nullptr ||
        method->pObj->m_objectKind != OBJECT_KIND_METHOD)
        return 1;
    QFLMethod* function = static_cast<QFLMethod*>(method->pObj);
    if ((function->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && function->m_boundSelf.pObj != nullptr)
        return JS_CallFunction(function->m_boundSelf.pObj, self, result, function, argc, args);
    return JS_CallFunction(self, other, result, function, argc, args);
}

int32_t JS_CallMethod(QFLObject* self, RValue* result, const RValue* method, int32_t argc, RValue* args)
{
    return JS_CallMethodValue(self, self, result, method, argc, args);
}

QFLObject* JS_CreateFunctionObject(BuiltinFunctionShape entry, int32_t n, bool /*construct*/)
{
    RValue value;
    QFLMethod* function = static_cast<QFLMethod*>(RValue_NewMethodObject(&value));
    function->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(function, function->m_prototype);
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    function->m_className = "Function";
    function->m_getOwnProperty = JS_DefaultGetOwnProperty;
    function->m_native = entry;
    function->SetMemberReal("length", static_cast<double>(n), 0);
    return function;
}
