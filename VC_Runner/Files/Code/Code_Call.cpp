#include "Code/Code_Call.h"

#include <alloca.h>

#include <cstring>
#include <new>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Method.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

bool g_MethodCallOption = true;

void Code_SetMethodCallOption(bool otherIsSelf)
{
    g_MethodCallOption = otherIsSelf;
}

namespace
{
constexpr int32_t kCallRefScript = 0x1000005;

bool IsScriptRef(const RValue* value)
{
    return (value->kind & KIND_MASK) == VALUE_REF &&
           static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32) == kCallRefScript;
}

bool IsNumberLike(const RValue* value)
{
    const uint32_t k = value->kind & KIND_MASK;
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || IsScriptRef(value);
}

bool CallIsMethodValue(const RValue* value)
{
    return (value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj != nullptr &&
           value->pObj->m_objectKind == OBJECT_KIND_METHOD;
}

bool NamesFunction(int32_t n)
{
    if (n < 0) return false;
    if (n < Code_Function_Count()) return true;
    return n >= FUNCTION_ID_SCRIPT && Script_GetRecord(n - FUNCTION_ID_SCRIPT) != nullptr;
}

// Argument copies that took references: released on every way out.
class ArgumentCopies
{
  public:
    ArgumentCopies(RValue* storage, RValue** args, int32_t argc) : m_items(storage)
    {
        for (; m_count < argc; ++m_count)
            new (&m_items[m_count]) RValue(*args[m_count]);
    }
    ~ArgumentCopies()
    {
        for (int32_t i = 0; i < m_count; ++i)
            m_items[i].~RValue();
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;
    RValue* Items() const { return m_count > 0 ? m_items : nullptr; }

  private:
    RValue* m_items;
    int32_t m_count = 0;
};
} // namespace

namespace
{
// Calls of up to this many arguments copy them into a fixed block on the native stack.
constexpr int32_t kCallBuiltinFixedBlock = 8;
} // namespace

RValue* KQCallBuiltinCopied(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                            RValue** args)
{
    if (argc > 0 && argc <= kCallBuiltinFixedBlock) [[likely]]
    {
        alignas(RValue) unsigned char storage[kCallBuiltinFixedBlock * sizeof(RValue)];
        RValue* fixed = reinterpret_cast<RValue*>(storage);
        // The bit copies the built-in reads its arguments from, the last first without a loop test.
        switch (argc)
        {
            case 8:
                std::memcpy(static_cast<void*>(&fixed[7]), args[7], sizeof(RValue));
                [[fallthrough]];
            case 7:
                std::memcpy(static_cast<void*>(&fixed[6]), args[6], sizeof(RValue));
                [[fallthrough]];
            case 6:
                std::memcpy(static_cast<void*>(&fixed[5]), args[5], sizeof(RValue));
                [[fallthrough]];
            case 5:
                std::memcpy(static_cast<void*>(&fixed[4]), args[4], sizeof(RValue));
                [[fallthrough]];
            case 4:
                std::memcpy(static_cast<void*>(&fixed[3]), args[3], sizeof(RValue));
                [[fallthrough]];
            case 3:
                std::memcpy(static_cast<void*>(&fixed[2]), args[2], sizeof(RValue));
                [[fallthrough]];
            case 2:
                std::memcpy(static_cast<void*>(&fixed[1]), args[1], sizeof(RValue));
                [[fallthrough]];
            default:
                std::memcpy(static_cast<void*>(&fixed[0]), args[0], sizeof(RValue));
        }
        // Code_Function_Call's common case made here, in this frame: a built-in with an
        // implementation, given its registered count, and a result that owns nothing.
        if (static_cast<uint32_t>(index) < static_cast<uint32_t>(g_BuiltinFunctionCount)) [[likely]]
        {
            const BuiltinFunctionEntry* entry = g_BuiltinFunctions + index;
            BuiltinFunction implementation = entry->implementation;
            if (implementation != nullptr && argc >= entry->argc &&
                !KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF)) [[likely]]
            {
                result->SetUndefined();
                CurrentBuiltinScope scope(entry, fixed, argc);
                implementation(result, self, other, argc, fixed);
                return result;
            }
        }
        Code_Function_Call(index, result, self, other, argc, fixed);
        return result;
    }
    RValue* block = nullptr;
    if (argc > 0)
    {
        block = static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc)));
        for (int32_t i = 0; i < argc; ++i)
            std::memcpy(static_cast<void*>(&block[i]), args[i], sizeof(RValue));
    }
    else
        argc = 0;
    Code_Function_Call(index, result, self, other, argc, block);
    return result;
}

namespace
{
// KQCallMethod past its common case: a callee that is not a method object yet (a number or script
// reference becomes one first), or a method without compiled code (run by the interpreter on
// copies of the arguments).
[[gnu::noinline]] RValue* CallMethodSlow(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         const RValue* callee, RValue** args)
{
    RValue made;
    if (!CallIsMethodValue(callee) && IsNumberLike(callee))
    {
        const int32_t n = RValue_ToInt32(callee);
        if (NamesFunction(n))
        {
            RValue methodArgs[2];
            methodArgs[1] = RValue::MakeReal(n);
            F_Method(&made, self, other, 2, methodArgs);
            callee = &made;
        }
        else
            KQError("attempting to call invalid function with script index %d", n);
    }
    if (!CallIsMethodValue(callee))
    {
        KQError("argument is not a method, unable to call");
        return result;
    }
    // The method stays alive through the call even when the callee value is overwritten.
    RValue hold(*callee);
    QFLMethod* method = static_cast<QFLMethod*>(hold.pObj);
    result->Clear();
    if (argc < 0) argc = 0;

    if ((method->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && method->m_boundSelf.pObj != nullptr)
    {
        if (g_MethodCallOption) other = self;
        self = method->m_boundSelf.pObj;
    }

    CompiledFunction compiled = method->m_compiled;
    if (compiled == nullptr && method->m_script != nullptr && method->m_script->m_code == nullptr &&
        method->m_script->m_compiled != nullptr)
        compiled = reinterpret_cast<CompiledFunction>(method->m_script->m_compiled->function);
    if (compiled != nullptr)
    {
        compiled(self, other, result, argc, argc > 0 ? args : nullptr);
        return result;
    }

    RValue* storage =
        argc > 0 ? static_cast<RValue*>(alloca(sizeof(RValue) * static_cast<size_t>(argc))) : nullptr;
    ArgumentCopies copies(storage, args, argc);
    JS_CallFunction(self, other, result, method, argc, copies.Items());
    return result;
}
} // namespace

RValue* KQCallMethod(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, const RValue* callee,
                     RValue** args)
{
    // The common case of compiled code: a method object with compiled code of its own. The copy of
    // the callee that the slow path holds only takes the collector's write barrier (objects are not
    // counted), so it is that barrier here.
    if (!CallIsMethodValue(callee)) return CallMethodSlow(self, other, result, argc, callee, args);
    QFLMethod* method = static_cast<QFLMethod*>(callee->pObj);
    const CompiledFunction compiled = method->m_compiled;
    if (compiled == nullptr) return CallMethodSlow(self, other, result, argc, callee, args);
    GC_WriteBarrier(GC_CurrentContext(), method);
    result->Clear();
    if (argc < 0) argc = 0;
    if ((method->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && method->m_boundSelf.pObj != nullptr)
    {
        if (g_MethodCallOption) other = self;
        self = method->m_boundSelf.pObj;
    }
    compiled(self, other, result, argc, argc > 0 ? args : nullptr);
    return result;
}

bool KQIsCallable(const RValue* value)
{
    if (value == nullptr) return false;
    const uint32_t k = value->kind & KIND_MASK;
    if (k == VALUE_OBJECT) return value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
    int32_t n;
    if (k == VALUE_REAL || k == VALUE_BOOL)
        n = Real_TruncToInt32(value->val);
    else if (k == VALUE_INT32 || k == VALUE_INT64)
        n = value->v32;
    else if (IsScriptRef(value))
        n = value->v32;
    else
        return false;
    return NamesFunction(n);
}
