/*
 * Turns function numbers and existing methods into method values, and maps such values back to
 * script records and function numbers. F_Method settles the context first, then tries the cache,
 * the built-in table, the extension range and the scripts in that order. An unbound method made
 * from a number is cached and registered as a collector root together, so later unbound requests
 * for that number share one object until the cache is cleared. Bound methods are made afresh.
 */
#include "Code/Code_Method.h"

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/Hash.h"
#include "Platform/HashMap.h"
#include "Variable/Variable_Access.h"

namespace
{
// Keyed by the instance-id hash.
struct MethodCacheTraits
{
    static uint32_t Hash(int32_t key) { return Hash_InstanceId(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using MethodCache = HashMap<int32_t, QFLObject*, MethodCacheTraits>;

// Made on first use and kept for the program's life (its objects are roots).
MethodCache& Cache()
{
    static MethodCache* cache = new MethodCache();
    return *cache;
}

constexpr int32_t kIdNoContext = -16;

// Overwrites the value without releasing what it held, so the target must not own anything at this
// point.
void SetObject(RValue* value, QFLObject* object, uint32_t flags)
{
    value->pObj = object;
    value->flags = flags;
    value->kind = VALUE_OBJECT;
}

// The bound self of `method` := the context object (write barrier).
void Bind(QFLMethod* method, QFLObject* context)
{
    method->m_boundSelf.v64 = 0;
    SetObject(&method->m_boundSelf, context, 0);
    // The collector works by generations: without the barrier, a pass over young objects could
    // miss a context that is referenced just from an older method.
    GC_WriteBarrier(method, context);
}

// A new method object for the script record (step 4 of `method`).
void NewScriptMethod(RValue* result, CScript* record, QFLObject* context)
{
    QFLMethod* method = static_cast<QFLMethod*>(RValue_NewMethodObject(result));
    method->m_className = "method";
    method->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(method, method->m_prototype);
    // Bit 31 is the sign bit, hence the unsigned cast: a record with negative m_flags yields a
    // method marked as a constructor.
    if ((static_cast<uint32_t>(record->m_flags) & 0x80000000u) != 0)
        method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    if (context != nullptr) Bind(method, context);
    method->m_script = record;
    // A script without a code object runs its compiled entry, which every caller of a method
    // (not only KQCallMethod) then finds on the method itself.
    if (record->m_code == nullptr && record->m_compiled != nullptr)
        method->m_compiled = reinterpret_cast<CompiledFunction>(record->m_compiled->function);
    method->m_constructPrototype = Script_GetStaticStruct(record);
    GC_WriteBarrier(method, method->m_constructPrototype);
}
} // namespace

// The failing paths return without touching the result, so an undefined outcome relies on the
// caller having set it beforehand.
void F_Method(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    const RValue* context = argc > 0 ? &args[0] : &g_undefinedRV;
    const RValue* function = argc > 1 ? &args[1] : &g_undefinedRV;

    // 1. The context.
    QFLObject* bound = nullptr;
    const uint32_t contextKind = context->kind & KIND_MASK;
    if (contextKind == VALUE_OBJECT)
        bound = context->pObj;
    else if (contextKind != VALUE_UNDEFINED)
    {
        // A missing context reads as undefined and does not get here, so args[0] exists.
        int32_t id = KQGetInt32(args, 0);
        bound = JS_FindInstance(self, other, id);
        // A failed lookup is an error except for -16, which carries on with no bound object.
        if (bound == nullptr && id != kIdNoContext)
        {
            KQError("Unable to find instance for id %d", id);
            return;
        }
    }

    // 2. A function index or script id.
    if ((function->kind & KIND_MASK) != VALUE_OBJECT)
    {
        int32_t i = argc > 1 ? KQGetInt32(args, 1) : KQGetInt32(&g_undefinedRV, 0);
        // The cache serves unbound requests only: binding a shared object would change the self of
        // every value that refers to it.
        if (bound == nullptr)
        {
            if (QFLObject* cached = MethodCache_Find(i))
            {
                SetObject(result, cached, 0);
                return;
            }
        }
        // Only the low 24 bits select a built-in, so 0x1000005 names entry 5. The test against -1
        // uses the full number.
        int32_t index = i & 0xFFFFFF;
        if (i != -1 && index < Code_Function_Count())
        {
            const BuiltinFunctionEntry& entry = g_BuiltinFunctions[index];
            QFLObject* native = JS_CreateFunctionObject(entry.implementation, entry.argc, false);
            SetObject(result, native, VALUE_FLAG_ENUMERABLE);
            if (bound != nullptr)
                Bind(static_cast<QFLMethod*>(native), bound);
            else
            {
                // The cache stores plain pointers; the root registration is what keeps the object
                // alive once scripts have dropped it.
                MethodCache_Insert(i, native);
                GC_AddRoot(native);
            }
            return;
        }
        // Compares the full number, not the masked one, and comes before the bit 24 test, so large
        // extension ids are not stopped there. FUNCTION_ID_EXTENSION + 3 gives extension index 3.
        if (i > FUNCTION_ID_EXTENSION)
        {
            // An extension function: calls of the method go to the extension tables.
            QFLMethod* method = static_cast<QFLMethod*>(RValue_NewMethodObject(result));
            method->m_className = "method";
            method->m_prototype = Method_GetPrototype();
            GC_WriteBarrier(method, method->m_prototype);
            method->m_extensionIndex = i - FUNCTION_ID_EXTENSION;
            if (bound != nullptr)
                Bind(method, bound);
            else
            {
                MethodCache_Insert(i, method);
                GC_AddRoot(method);
            }
            return;
        }
        // Reached by numbers that matched neither a built-in nor an extension; -1 has all its bits
        // set and so ends here too.
        if ((i & 0x1000000) != 0) return;
        CScript* record = Method_ScriptOfIndex(i);
        if (record == nullptr) return;
        NewScriptMethod(result, record, bound);
        if (bound == nullptr)
        {
            MethodCache_Insert(i, result->pObj);
            GC_AddRoot(result->pObj);
        }
        return;
    }

    // 3. A method object.
    QFLObject* object = function->pObj;
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_METHOD) return;
    CScript* record = Method_ScriptOf(static_cast<QFLMethod*>(object));
    // Without a script record there is nothing to build a new method from, so the same object is
    // handed back and a given context is not applied to it.
    if (record == nullptr)
    {
        *result = *function;
        return;
    }
    NewScriptMethod(result, record, bound);
}

// For example, 42 looks for the script whose code object has index 42, while 100007 takes record 7
// of the script table.
CScript* Method_ScriptOfIndex(int32_t index)
{
    const int32_t i = index & 0xFFFFFF;
    return i < FUNCTION_ID_SCRIPT ? Script_FindByCodeIndex(i) : Script_GetRecord(index - FUNCTION_ID_SCRIPT);
}

// The direct script link wins; the search by compiled entry serves methods that carry just the
// function pointer.
CScript* Method_ScriptOf(const QFLMethod* method)
{
    if (method->m_script != nullptr) return method->m_script;
    if (method->m_compiled == nullptr) return nullptr;
    return Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(method->m_compiled));
}

// Both searches run from the end of their table, so among duplicates the highest index is
// returned. A script match at record 12 gives 100012.
int32_t Method_GetIndex(const RValue* value)
{
    if ((value->kind & KIND_MASK) != VALUE_OBJECT || value->pObj == nullptr ||
        value->pObj->m_objectKind != OBJECT_KIND_METHOD)
        return -1;
    const QFLMethod* method = static_cast<const QFLMethod*>(value->pObj);
    if (method->m_script != nullptr || method->m_compiled != nullptr)
    {
        const auto compiled = reinterpret_cast<CompiledFunctionPointer>(method->m_compiled);
        for (int32_t i = Script_GetCount() - 1; i >= 0; --i)
        {
            const CScript* record = Script_GetRecord(i);
            if (record == nullptr) continue;
            bool match = record == method->m_script;
            // A record with a code object can match by identity alone; comparing compiled entries
            // is left to records without one.
            if (!match && record->m_code == nullptr && compiled != nullptr)
                match = record->m_compiled != nullptr && record->m_compiled->function == compiled;
            if (match) return FUNCTION_ID_SCRIPT + i;
        }
        // A method with a script or compiled entry that matches no record ends here and is not
        // looked up among extensions or built-ins.
        return -1;
    }
    if (method->m_extensionIndex >= 0) return FUNCTION_ID_EXTENSION + method->m_extensionIndex;
    if (method->m_native == nullptr) return -1;
    for (int32_t i = Code_Function_Count() - 1; i >= 0; --i)
        if (g_BuiltinFunctions[i].implementation == method->m_native) return i;
    return -1;
}

// Returns the stored pointer rather than its slot, because a later insertion may move entries
// within the table.
QFLObject* MethodCache_Find(int32_t key)
{
    QFLObject** found = Cache().Find(key);
    return found != nullptr ? *found : nullptr;
}

void MethodCache_Insert(int32_t key, QFLObject* method)
{
    Cache().Insert(key, method);
}

int32_t MethodCache_Count()
{
    return Cache().Count();
}

// The next unbound request for a number then makes a new object, distinct from the one scripts may
// still hold.
void MethodCache_Clear()
{
    Cache().Clear();
}
