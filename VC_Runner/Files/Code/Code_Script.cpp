#include "Code/Code_Script.h"

#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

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
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    GC_AddRoot(prototype);
    return prototype;
}

// The prototype's "toString" member: a native function object, configurable and writable.
void AddToString(QFLObject* prototype, BuiltinFunction entry)
{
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

void Method_ToString(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    const char* name = nullptr;
    if (self != nullptr && self->m_objectKind == OBJECT_KIND_METHOD)
    {
        const QFLMethod* method = static_cast<const QFLMethod*>(self);
        const CScript* record = method->m_script;
        if (record == nullptr && method->m_compiled != nullptr)
            record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(method->m_compiled));
        if (record != nullptr) name = record->m_name;
        if (name != nullptr && std::strncmp(name, "qfl_Script_", 11) == 0) name += 11;
    }
    StringBuilder text;
    StringBuilder_AppendText(&text, "function");
    if (name != nullptr && *name != 0)
    {
        StringBuilder_AppendText(&text, " ");
        StringBuilder_AppendText(&text, name);
    }
    result->Clear();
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
    for (QFLObject** prototype : {&g_structPrototype, &g_methodPrototype})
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

// ---- The script table ----------------------------------------------------------------------------

namespace
{
CScript** g_scripts = nullptr;
int32_t g_scriptCount = 0;
int32_t g_scriptCapacity = 0;

// The key of the function cache: a compiled function's address, hashed as (address >> 8) + 1.
struct FunctionKeyTraits
{
    static uint32_t Hash(const void* key)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 8) + 1u;
    }
    static bool Equal(const void* a, const void* b) { return a == b; }
};
HashMap<const void*, CScript*, FunctionKeyTraits>* g_functionCache = nullptr;

void ForgetFunctionCache()
{
    delete g_functionCache;
    g_functionCache = nullptr;
}
} // namespace

CScript::CScript(const char* name) : m_name(name) {}

CScript::~CScript() = default;

int32_t Script_Add(CScript* record)
{
    if (g_scriptCount == g_scriptCapacity)
    {
        int32_t capacity = g_scriptCapacity == 0 ? 16 : g_scriptCapacity * 2;
        g_scripts = static_cast<CScript**>(MemoryManager::Reallocate(
            g_scripts, static_cast<size_t>(capacity) * sizeof(CScript*), __FILE__, __LINE__));
        g_scriptCapacity = capacity;
    }
    g_scripts[g_scriptCount] = record;
    // Cached answers (misses included) may change with the new record.
    ForgetFunctionCache();
    Code_ClearStaticStructs();
    return g_scriptCount++;
}

void Script_Free()
{
    for (int32_t i = 0; i < g_scriptCount; ++i)
        delete g_scripts[i];
    MEM_FREE(g_scripts);
    g_scripts = nullptr;
    g_scriptCount = 0;
    g_scriptCapacity = 0;
    ForgetFunctionCache();
    Code_ClearStaticStructs();
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr || *name == 0) return -1;
    for (int32_t i = g_scriptCount - 1; i >= 0; --i)
    {
        const CScript* record = g_scripts[i];
        if (record != nullptr && record->m_name != nullptr && std::strcmp(record->m_name, name) == 0)
            return i;
    }
    return -1;
}

CScript* Script_GetRecord(int32_t index)
{
    if (index < 0 || index >= g_scriptCount) return nullptr;
    return g_scripts[index];
}

int32_t Script_GetCount()
{
    return g_scriptCount;
}

CScript* Script_FindByFunction(CompiledFunctionPointer function)
{
    if (function == nullptr) return nullptr;
    const void* key = reinterpret_cast<const void*>(function);
    if (g_functionCache == nullptr) g_functionCache = new HashMap<const void*, CScript*, FunctionKeyTraits>();
    if (CScript* const* cached = g_functionCache->Find(key)) return *cached;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_scriptCount && found == nullptr; ++i)
    {
        CScript* record = g_scripts[i];
        if (record != nullptr && record->m_compiled != nullptr && record->m_compiled->function == function)
            found = record;
    }
    g_functionCache->Insert(key, found);
    return found;
}
