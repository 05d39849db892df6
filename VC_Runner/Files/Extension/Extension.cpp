#include "Extension/Extension.h"

#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM_Exec.h"
#include "Platform/MemArray.h"

namespace
{
struct DeclaredFunction
{
    const char* name;
    int32_t id;
};

// How one extension function is called.
struct ExtensionCall
{
    int32_t kind; // 0 native, 2 class-based; any other kind is not called
    int32_t nativeIndex;
};

// The module's state: the declared functions in declaration order, the call table by function
// index, and the native functions the platform's bridge offers by native index.
struct ExtensionState
{
    MemArray<DeclaredFunction> functions;
    MemArray<ExtensionCall> calls;
    MemArray<ExtensionNativeFunction> natives;
};
ExtensionState g_Extension;
} // namespace

// Function lookups by name reach the declared extension functions.
const bool kExtensionFinderInstalled = (Code_Function_SetExtensionFinder(Extension_FindFunctionId), true);
// The byte-code machine calls extension functions through the call table.
const bool kExtensionCallerInstalled = (VM_SetExtensionCaller(Extension_CallFunction), true);

void Extension_AddFunction(const char* name, int32_t id)
{
    g_Extension.functions.Push(DeclaredFunction{name, id});
}

void Extension_ClearFunctions()
{
    g_Extension.functions.Free();
    g_Extension.calls.Free();
    g_Extension.natives.Free();
}

void Extension_SetCall(int32_t index, int32_t kind, int32_t nativeIndex)
{
    if (index < 0) return;
    while (g_Extension.calls.Count() <= index)
        g_Extension.calls.Push(ExtensionCall{-1, -1});
    g_Extension.calls[index] = ExtensionCall{kind, nativeIndex};
}

void Extension_SetNativeFunction(int32_t nativeIndex, ExtensionNativeFunction function)
{
    if (nativeIndex < 0) return;
    while (g_Extension.natives.Count() <= nativeIndex)
        g_Extension.natives.Push(nullptr);
    g_Extension.natives[nativeIndex] = function;
}

void Extension_CallNativeFunction(QFLObject* self, QFLObject* other, int32_t nativeIndex, int32_t argc, RValue* args,
                                  RValue* result)
{
    if (nativeIndex < 0 || nativeIndex >= g_Extension.natives.Count() || g_Extension.natives[nativeIndex] == nullptr)
    {
        KQError("extension native function %d is not part of this build", nativeIndex);
        return;
    }
    g_Extension.natives[nativeIndex](self, other, argc, args, result);
}

bool Extension_CallFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc, RValue* args,
                            RValue* result)
{
    if (index < 0 || index >= g_Extension.calls.Count()) return false;
    const ExtensionCall call = g_Extension.calls[index];
    if (call.kind == 0)
    {
        Extension_CallNativeFunction(self, other, call.nativeIndex, argc, args, result);
        return true;
    }
    if (call.kind == 2)
    {
        KQError("%s is not part of this build", "Extension_CallClassFunction");
        return true;
    }
    return false;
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
