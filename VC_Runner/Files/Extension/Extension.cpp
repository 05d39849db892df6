#include "Extension/Extension.h"

#include <cstring>

#include "Code/Code_Function.h"
#include "Platform/MemArray.h"

namespace
{
struct DeclaredFunction
{
    const char* name;
    int32_t id;
};

// The module's state: the declared functions in declaration order.
struct ExtensionState
{
    MemArray<DeclaredFunction> functions;
};
ExtensionState g_Extension;
} // namespace

// Function lookups by name reach the declared extension functions.
const bool kExtensionFinderInstalled = (Code_Function_SetExtensionFinder(Extension_FindFunctionId), true);

void Extension_AddFunction(const char* name, int32_t id)
{
    g_Extension.functions.Push(DeclaredFunction{name, id});
}

void Extension_ClearFunctions()
{
    g_Extension.functions.Free();
}

int32_t Extension_FindFunctionId(const char* name)
{
    if (name == nullptr || *name == 0) return -1;
    for (int32_t i = 0; i < g_Extension.functions.Count(); ++i)
    {
        const DeclaredFunction& f = g_Extension.functions[i];
        if (f.id >= 0 && f.name != nullptr && std::strcmp(f.name, name) == 0) return f.id;
    }
    return -1;
}
