#include "Extension/Extension.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace
{
struct DeclaredFunction
{
    const char* name;
    int32_t id;
};
DeclaredFunction* g_functions = nullptr;
int32_t g_functionCount = 0;
int32_t g_functionCapacity = 0;
} // namespace

void Extension_AddFunction(const char* name, int32_t id)
{
    if (g_functionCount == g_functionCapacity)
    {
        int32_t capacity = g_functionCapacity == 0 ? 16 : g_functionCapacity * 2;
        g_functions = static_cast<DeclaredFunction*>(MemoryManager::Reallocate(
            g_functions, static_cast<size_t>(capacity) * sizeof(DeclaredFunction), __FILE__, __LINE__));
        g_functionCapacity = capacity;
    }
    g_functions[g_functionCount++] = DeclaredFunction{name, id};
}

void Extension_ClearFunctions()
{
    MEM_FREE(g_functions);
    g_functions = nullptr;
    g_functionCount = 0;
    g_functionCapacity = 0;
}

int32_t Extension_FindFunctionId(const char* name)
{
    if (name == nullptr || *name == 0) return -1;
    for (int32_t i = 0; i < g_functionCount; ++i)
    {
        const DeclaredFunction& f = g_functions[i];
        if (f.id >= 0 && f.name != nullptr && std::strcmp(f.name, name) == 0) return f.id;
    }
    return -1;
}
