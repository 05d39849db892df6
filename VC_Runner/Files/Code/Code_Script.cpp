#include "Code/Code_Script.h"

#include <cstring>

#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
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
