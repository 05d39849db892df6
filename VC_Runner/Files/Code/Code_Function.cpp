#include "Code/Code_Function.h"

#include <cstring>

#include "Code/Code_Call.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Exec.h"
#include "Object/QFLObject.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

BuiltinFunctionEntry* g_BuiltinFunctions = nullptr;
int32_t g_BuiltinFunctionCount = 0;
int32_t g_BuiltinFunctionCapacity = 0;
const BuiltinFunctionEntry* g_pCurrentBuiltin = nullptr;
BuiltinPointerForm* g_BuiltinPointerForms = nullptr;
int32_t g_BuiltinPointerFormCount = 0;

void Code_Function_SetCurrent(const BuiltinFunctionEntry* entry)
{
    g_pCurrentBuiltin = entry;
}
BuiltinCallArguments g_BuiltinCallArguments = {nullptr, 0};

namespace
{
// Installed by the extension module.
constinit CodeExtensionFinder g_CodeExtensionFinder = nullptr;

// The memory-manager tags of this Part.
constexpr const char* kTableTag = "Files/Code/Code_Function";
constexpr const char* kMainTag = "Files/Code/Code_Main";

// Padded argument blocks of up to this many values live on the native stack.
constexpr int32_t kStackArguments = 16;

} // namespace

void Code_Function_Add(const char* name, BuiltinFunction implementation, int32_t argc, bool /*unused*/)
{
    if (g_BuiltinFunctionCount >= g_BuiltinFunctionCapacity)
    {
        int32_t capacity = g_BuiltinFunctionCapacity + FUNCTION_TABLE_GROWTH;
        void* grown = MemoryManager::Reallocate(g_BuiltinFunctions,
                                                static_cast<size_t>(capacity) * sizeof(BuiltinFunctionEntry),
                                                kTableTag, __LINE__);
        if (grown == nullptr) return; // reported by the memory manager (quiet-error mode)
        g_BuiltinFunctions = static_cast<BuiltinFunctionEntry*>(grown);
        g_BuiltinFunctionCapacity = capacity;
    }
    g_BuiltinFunctions[g_BuiltinFunctionCount++] = BuiltinFunctionEntry{name, implementation, argc};
}

namespace
{
// The table index of each entry name, the first entry of a name holding it, over the first
// g_builtinIndexed entries; grown by the entries added since, and made again after a free.
HashMap<const char*, int32_t, StringHashTraits>* g_builtinIndex = nullptr;
int32_t g_builtinIndexed = 0;

void ForgetBuiltinIndex()
{
    delete g_builtinIndex;
    g_builtinIndex = nullptr;
    g_builtinIndexed = 0;
}

// The table index of the first entry named `name`, or -1.
int32_t FunctionIndexOfName(const char* name)
{
    if (name == nullptr) return -1;
    if (g_builtinIndex == nullptr || g_builtinIndexed > g_BuiltinFunctionCount)
    {
        ForgetBuiltinIndex();
        g_builtinIndex = new HashMap<const char*, int32_t, StringHashTraits>(g_BuiltinFunctionCount * 2);
    }
    for (; g_builtinIndexed < g_BuiltinFunctionCount; ++g_builtinIndexed)
    {
        const char* entryName = g_BuiltinFunctions[g_builtinIndexed].name;
        if (entryName != nullptr && !g_builtinIndex->Contains(entryName))
            g_builtinIndex->Insert(entryName, g_builtinIndexed);
    }
    const int32_t* index = g_builtinIndex->Find(name);
    return index != nullptr ? *index : -1;
}
} // namespace

void Code_Function_Replace(const char* name, BuiltinFunction implementation)
{
    const int32_t i = FunctionIndexOfName(name);
    if (i < 0) return;
    g_BuiltinFunctions[i].implementation = implementation;
    // The form served the old implementation's plain cases; the new one gets every call.
    if (i < g_BuiltinPointerFormCount) g_BuiltinPointerForms[i] = KQCallBuiltinCopied;
}

void Code_Function_SetPointerForm(const char* name, BuiltinPointerForm form)
{
    const int32_t i = FunctionIndexOfName(name);
    if (i < 0) return;
    if (i >= g_BuiltinPointerFormCount)
    {
        if (form == nullptr) return;
        // The forms' table covers the whole function table as it is now; later entries have none.
        const int32_t count = g_BuiltinFunctionCount;
        void* grown = MemoryManager::Reallocate(g_BuiltinPointerForms,
                                                static_cast<size_t>(count) * sizeof(BuiltinPointerForm), kTableTag,
                                                __LINE__);
        if (grown == nullptr) return;
        g_BuiltinPointerForms = static_cast<BuiltinPointerForm*>(grown);
        for (int32_t k = g_BuiltinPointerFormCount; k < count; ++k)
            g_BuiltinPointerForms[k] = KQCallBuiltinCopied;
        g_BuiltinPointerFormCount = count;
    }
    g_BuiltinPointerForms[i] = form != nullptr ? form : KQCallBuiltinCopied;
}

void Code_Function_SetExtensionFinder(CodeExtensionFinder finder)
{
    g_CodeExtensionFinder = finder;
}

bool Code_Function_Find(const char* name, int32_t* id)
{
    int32_t ignored = FUNCTION_ID_NONE;
    int32_t& out = id != nullptr ? *id : ignored;
    out = FUNCTION_ID_NONE;
    if (name == nullptr || *name == 0) return false;
    int32_t script = Script_Find(name);
    if (script >= 0)
    {
        out = FUNCTION_ID_SCRIPT + script;
        return true;
    }
    int32_t extension = g_CodeExtensionFinder != nullptr ? g_CodeExtensionFinder(name) : -1;
    if (extension >= 0)
    {
        out = FUNCTION_ID_EXTENSION + extension;
        return true;
    }
    const int32_t builtin = FunctionIndexOfName(name);
    if (builtin < 0) return false;
    out = builtin;
    return true;
}

void Code_Function_GetEntry(int32_t n, const char** name, BuiltinFunction* implementation, int32_t* argc)
{
    if (n < 0 || n >= g_BuiltinFunctionCount) return;
    const BuiltinFunctionEntry& entry = g_BuiltinFunctions[n];
    if (name != nullptr) *name = entry.name;
    if (implementation != nullptr) *implementation = entry.implementation;
    if (argc != nullptr) *argc = entry.argc;
}

const char* Code_Function_GetName(const BuiltinFunctionEntry* entry)
{
    if (entry == nullptr || entry->name == nullptr) return "Unknown Function";
    return entry->name;
}

void Code_Function_Free()
{
    ForgetBuiltinIndex();
    MEM_FREE(g_BuiltinFunctions);
    g_BuiltinFunctions = nullptr;
    if (g_BuiltinPointerForms != nullptr) MEM_FREE(g_BuiltinPointerForms);
    g_BuiltinPointerForms = nullptr;
    g_BuiltinPointerFormCount = 0;
    g_BuiltinFunctionCount = 0;
    g_BuiltinFunctionCapacity = 0;
    g_pCurrentBuiltin = nullptr;
    g_BuiltinCallArguments = BuiltinCallArguments{nullptr, 0};
}

int32_t Code_Function_Count()
{
    return g_BuiltinFunctionCount;
}

namespace
{
// Code_Function_Call of a built-in whose registered count is above the values given: the call
// gets a copy of the block padded with undefined values (on the native stack up to
// kStackArguments, else from the memory manager).
[[gnu::noinline]] void CallBuiltinPadded(const BuiltinFunctionEntry* entry, BuiltinFunction implementation,
                                         RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                         RValue* args)
{
    const int32_t count = entry->argc;
    alignas(RValue) unsigned char stackBlock[kStackArguments * sizeof(RValue)];
    void* heapBlock = nullptr;
    void* storage = stackBlock;
    if (count > kStackArguments)
    {
        heapBlock = MEM_ALLOC(static_cast<size_t>(count) * sizeof(RValue));
        if (heapBlock == nullptr) return;
        storage = heapBlock;
    }
    RValue* block = static_cast<RValue*>(storage);
    if (argc > 0) std::memcpy(static_cast<void*>(block), args, static_cast<size_t>(argc) * sizeof(RValue));
    for (int32_t i = argc; i < count; ++i)
    {
        block[i].v64 = 0;
        block[i].flags = 0;
        block[i].kind = VALUE_UNDEFINED;
    }
    struct HeapBlockGuard
    {
        void* p;
        ~HeapBlockGuard()
        {
            if (p != nullptr) MEM_FREE(p);
        }
    } guard{heapBlock};
    CurrentBuiltinScope scope(entry, block, count);
    implementation(result, self, other, argc, block);
}
} // namespace

namespace
{
// Code_Function_Call past its common case: an extension function, an unknown index, a missing
// block, a registered count above the values given, or no implementation.
[[gnu::noinline]] void CallFunctionSlow(int32_t n, RValue* result, QFLObject* self, QFLObject* other,
                                        int32_t argc, RValue* args)
{
    if (n >= FUNCTION_ID_EXTENSION)
    {
        // An extension function by its id (a compiled game's name record of an extension function):
        // the extension module's caller serves it, as it serves the byte code's calls.
        result->Clear();
        if (!VM_CallExtensionFunction(self, other, n - FUNCTION_ID_EXTENSION,
                                      args != nullptr && argc > 0 ? argc : 0, args, result))
            KQError("extension function %d is not part of this build", n - FUNCTION_ID_EXTENSION);
        return;
    }
    if (n < 0 || n >= g_BuiltinFunctionCount)
    {
        KQError("call of unknown built-in function %d", n);
        return;
    }
    // The implementation is read before the call: a registration made during it may move the table.
    const BuiltinFunctionEntry* entry = g_BuiltinFunctions + n;
    BuiltinFunction implementation = entry->implementation;
    if (argc < 0) argc = 0;
    if (args == nullptr) argc = 0;
    result->Clear();
    if (implementation == nullptr) return;
    if (entry->argc > argc) return CallBuiltinPadded(entry, implementation, result, self, other, argc, args);
    CurrentBuiltinScope scope(entry, args, argc);
    implementation(result, self, other, argc, args);
}
} // namespace

void Code_Function_Call(int32_t n, RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                        RValue* args)
{
    // Most calls name a built-in with an implementation and give at least its registered count:
    // the block is the caller's, and nothing is copied or freed on the way out. The implementation
    // is read before the call: a registration made during it may move the table.
    if (static_cast<uint32_t>(n) < static_cast<uint32_t>(g_BuiltinFunctionCount) && args != nullptr)
        [[likely]]
    {
        const BuiltinFunctionEntry* entry = g_BuiltinFunctions + n;
        BuiltinFunction implementation = entry->implementation;
        // A result that owns nothing is cleared in place; one that owns a reference takes the
        // longer way, which releases it.
        if (implementation != nullptr && argc >= 0 && argc >= entry->argc &&
            !KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF)) [[likely]]
        {
            result->SetUndefined();
            CurrentBuiltinScope scope(entry, args, argc);
            implementation(result, self, other, argc, args);
            return;
        }
    }
    CallFunctionSlow(n, result, self, other, argc, args);
}

void Code_RequireInstanceContext(QFLObject* self)
{
    if (self == nullptr || self->m_objectKind != OBJECT_KIND_INSTANCE)
        KQError("%s() must be called in an instance context", Code_Function_GetName(g_pCurrentBuiltin));
}

void* KQAlloc(size_t size)
{
    return MemoryManager::Allocate(size, kMainTag, __LINE__, false);
}

void* KQRealloc(void* p, size_t size)
{
    return MemoryManager::Reallocate(p, size, kMainTag, __LINE__);
}

void KQFree(void* p)
{
    MemoryManager::Free(p);
}

void Code_Function_NotInThisBuild(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    KQError("%s is not part of this build", Code_Function_GetName(g_pCurrentBuiltin));
}
