// The byte-code machine's calls: built-ins, byte-code scripts, extension functions and callable
// values (methods, bound or not, with byte-code or native bodies), and the `with` blocks of
// `pushenv` and `popenv`.
#include <alloca.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Method.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Debug/Debug_Profiler.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

namespace
{
VMExtensionCaller g_vmExtensionCaller = nullptr;
constexpr int32_t kCallFrameBytes = static_cast<int32_t>(sizeof(VMFrame));
} // namespace

void VM_SetExtensionCaller(VMExtensionCaller caller)
{
    g_vmExtensionCaller = caller;
}

bool VM_CallExtensionFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc, RValue* args,
                              RValue* result)
{
    return g_vmExtensionCaller != nullptr && g_vmExtensionCaller(self, other, index, argc, args, result);
}

uint8_t* VM_YieldUndefined(uint8_t* sp, int32_t consumed, int32_t releaseCount)
{
    for (int32_t i = 0; i < releaseCount; ++i)
        VM_ReleaseAt(sp + 16 * i);
    uint8_t* out = sp + consumed - 16;
    RValue u;
    VM_Store(out, &u);
    return out;
}

namespace
{
// The number of frame slots a call of `code` on its own locals keeps its locals in: the buffer's
// cell cache entries, when the code declares locals, they neither outlive the call nor are the
// caller's, and no debugger can look at them (it reads locals objects: the entry runs the debug
// loop); else 0. Only the fast loop's local reads and stores of numbers, strings and undefined
// reach the slots: before anything else runs in the call (a handler, the debug loop) its locals
// move into a locals object (VM_MaterializeLocals).
int32_t SlotLocalsOfCall(const VMState* s, const CCode* code, const VMCellCache* cells)
{
    if (s->debugging || cells == nullptr || code->m_localCount <= 0 || (code->m_flags & 6) != 0) return 0;
    const auto count = static_cast<int32_t>(cells[0].count);
    return count <= VM_MAX_SLOT_LOCALS ? count : 0;
}

// Enters the script's byte code with argc arguments at sp; returns the new stack pointer. Inlined
// into each kind of call: a call runs it once, with its own checks folded.
inline __attribute__((always_inline)) uint8_t*
EnterScriptRecord(VMState* s, uint8_t* sp, CScript* script, int32_t argc, QFLObject* locals, bool localsGiven)
{
    CCode* code = script->m_code;
    if (code == nullptr || code->m_pCode == nullptr || code->m_pCode->m_length <= 0 ||
        (code->m_pCode->m_handlers == nullptr && !VMBuffer_Prepare(code->m_pCode, code->m_pName)))
        return VM_YieldUndefined(sp, 16 * argc, argc);
    if (g_VMScriptTrace) g_ConsoleOutput.Output("script call = %s\n", VM_CodeName(code));
    if ((static_cast<uint32_t>(code->m_flags) & 0x80000000u) != 0 && g_PendingNewCount <= 0)
    {
        VM_Error(s, "calling a constructor directly - constructors should only be called using new");
        if (s->aborted) return sp;
    }
    // A callee that runs on the caller's locals needs them in the caller's object.
    if ((code->m_flags & 4) != 0 && !localsGiven) VM_MaterializeLocals(s);
    const int32_t declared = code->m_argCount;
    const int32_t missing = declared > argc ? declared - argc : 0;
    const int32_t slotCount =
        localsGiven ? 0 : SlotLocalsOfCall(s, code, static_cast<const VMCellCache*>(code->m_pCode->m_cells));
    // Room for the padding, the local slots (aligned for values), the frame and its guard before
    // anything is written.
    const int64_t room = 16 * int64_t{missing} + 16 * int64_t{slotCount} + 16 + kCallFrameBytes + VM_FRAME_GUARD_BYTES;
    if ((sp - s->stackBlock) - room < VM_STACK_MARGIN) VM_EnsureStack(s, &sp, room);
    if (missing > 0)
    {
        std::memmove(sp - 16 * missing, sp, static_cast<size_t>(16 * argc));
        sp -= 16 * missing;
        VM_WriteUndefined(sp + 16 * argc, missing);
        argc = declared;
    }
    // The local slots lie between the arguments and the frame record.
    uint8_t* slots;
    uint8_t* record = VM_PlaceLocalSlots(sp, slotCount, &slots);
    VMBuffer* callee = code->m_pCode;
    const int32_t entry = code->m_scriptFlag;
    const int32_t pc =
        entry > 0 && entry < callee->m_length && callee->m_offsetMap[entry / 4] >= 0 ? entry : 0;
    // A later call of this code that needs nothing but a frame enters it directly (VM_EnterPlainCall).
    if ((static_cast<uint32_t>(code->m_flags) & 0x80000006u) == 0 &&
        (code->m_localCount <= 0 ? !localsGiven || locals == nullptr : !localsGiven && slotCount > 0))
    {
        callee->m_plainCode = code;
        callee->m_plainPc = pc;
        callee->m_plainIndex = callee->m_offsetMap[pc / 4];
        callee->m_plainArgs = declared;
        callee->m_plainSlots = code->m_localCount > 0 ? slotCount : 0;
        callee->m_plainRoom = 16 * callee->m_plainSlots + 16 + kCallFrameBytes + VM_FRAME_GUARD_BYTES + VM_STACK_MARGIN;
    }
    uint8_t* base = VM_PushCallFrame(s, record, code, callee, pc, callee->m_offsetMap[pc / 4], sp, argc);
    s->localSlots = 0;
    if (localsGiven)
    {
        s->locals = locals;
        s->localsOwnedByCaller = 0;
    }
    else if ((code->m_flags & 4) != 0)
        s->localsOwnedByCaller = 1; // the caller's locals serve
    else if (slotCount > 0)
    {
        s->locals = nullptr;
        s->localsOwnedByCaller = 0;
        s->localSlots = s->FromTop(slots);
    }
    else
    {
        // Code that declares no locals runs without a locals object.
        s->locals = code->m_localCount > 0 ? VM_AcquireLocals(code, code->m_localCount) : nullptr;
        s->localsOwnedByCaller = 0;
    }
    return base;
}

// Enters script `id` (100000 + index), as VM_EnterScript.
inline __attribute__((always_inline)) uint8_t*
EnterScriptById(VMState* s, uint8_t* sp, int32_t id, int32_t argc, QFLObject* locals, bool localsGiven)
{
    CScript* script = Script_GetRecord(id - FUNCTION_ID_SCRIPT);
    if (script == nullptr)
    {
        VM_Error(s, "call to non-existent script\n");
        if (s->aborted) return sp;
        return VM_YieldUndefined(sp, 16 * argc, argc);
    }
    return EnterScriptRecord(s, sp, script, argc, locals, localsGiven);
}
} // namespace

uint8_t* VM_EnterScript(VMState* s, uint8_t* sp, int32_t id, int32_t argc, QFLObject* locals,
                        bool localsGiven)
{
    return EnterScriptById(s, sp, id, argc, locals, localsGiven);
}

namespace
{
// Copies n 16-byte values (a native call's few arguments: a loop of whole-value moves, no library
// call).
void CopyNativeValues(void* to, const void* from, int32_t n)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    for (int32_t i = 0; i < n; ++i)
    {
        uint8_t value[16];
        std::memcpy(value, in + 16 * i, 16);
        std::memcpy(out + 16 * i, value, 16);
    }
}

// The end of a native call on the stack: the frame is current again and, unless the run was aborted,
// the arguments are released and the result stored over the last argument's slot (pushed for none),
// unless an unwind is pending. Returns the new stack pointer.
[[gnu::always_inline]] inline uint8_t* FinishNativeCall(VMState* s, uint8_t* sp, int32_t argc, RValue* result)
{
    VM_CurrentFrame = s;
    if (s->aborted) return sp;
    for (int32_t i = 0; i < argc; ++i)
        VM_ReleaseAt(sp + 16 * i);
    if (g_VMPendingUnwind) return sp;
    uint8_t* out = sp + 16 * argc - 16;
    VM_MoveToStack(out, result);
    return out;
}

// Runs a native call on the argc arguments at sp: call(args) with the arguments in place when they
// are aligned for values, else through an aligned copy. The arguments are released afterwards and
// the result stored over the last argument's slot (pushed for none); returns the new stack pointer.
template <typename F>
uint8_t* CallNativeOnStack(VMState* s, uint8_t* sp, int32_t argc, bool pushContext, F&& call)
{
    RValue result;
    {
        // Raw room for an aligned copy of up to 8 arguments (made only when the stack is not aligned).
        alignas(16) unsigned char localBytes[8 * sizeof(RValue)];
        auto* local = reinterpret_cast<RValue*>(localBytes);
        RValue* args = reinterpret_cast<RValue*>(sp);
        RValue* copy = nullptr;
        if ((reinterpret_cast<uintptr_t>(sp) & 7) != 0 && argc > 0)
        {
            copy = argc <= 8 ? local
                             : static_cast<RValue*>(MEM_ALLOC(static_cast<size_t>(argc) * sizeof(RValue)));
            CopyNativeValues(copy, sp, argc);
            args = copy;
        }
        uint8_t* savedCall = g_VMCallArguments;
        g_VMCallArguments = sp;
        const int32_t contexts = g_GCContextStack.count;
        // GC_PushContext(nullptr) in place: the stack's push is inline, the call around it is not.
        if (pushContext && g_GCEnabled) static_cast<void>(g_GCContextStack.Push(nullptr));
        try
        {
            call(&result, args);
        }
        catch (...)
        {
            if (g_GCContextStack.count > contexts) GC_PopContext(g_GCContextStack.count - contexts);
            g_VMCallArguments = savedCall;
            VM_CurrentFrame = s;
            if (copy != nullptr && copy != local) MEM_FREE(copy);
            // The call consumed its arguments, whoever takes the exception.
            for (int32_t i = 0; i < argc; ++i)
                VM_ReleaseAt(sp + 16 * i);
            throw;
        }
        if (g_GCContextStack.count > contexts) g_GCContextStack.count = contexts;
        g_VMCallArguments = savedCall;
        if (copy != nullptr)
        {
            CopyNativeValues(sp, copy, argc);
            for (int32_t i = 0; i < argc; ++i)
                copy[i].SetUndefined();
            if (copy != local) MEM_FREE(copy);
        }
    }
    return FinishNativeCall(s, sp, argc, &result);
}

// Calls built-in `id` with argc arguments at sp; returns the new stack pointer. A built-in given at
// least its registered count runs directly on the arguments, with the result still undefined, as
// Code_Function_Call runs it; any other call (padding, no implementation) goes through it.
uint8_t* CallBuiltinOnStack(VMState* s, uint8_t* sp, int32_t id, int32_t argc)
{
    StackTraceScope trace(g_BuiltinFunctions[id].name, -1);
    ProfilerScope profile(PROFILE_KIND_BUILTIN, id);
    return CallNativeOnStack(s, sp, argc, true,
                             [&](RValue* result, RValue* args)
                             {
                                 // Read before the call: a registration made during it may move the table.
                                 const BuiltinFunctionEntry* entry =
                                     id >= 0 && id < g_BuiltinFunctionCount ? g_BuiltinFunctions + id : nullptr;
                                 if (entry == nullptr || entry->implementation == nullptr || entry->argc > argc)
                                 {
                                     Code_Function_Call(id, result, s->self, s->other, argc, args);
                                     return;
                                 }
                                 const BuiltinFunction implementation = entry->implementation;
                                 CurrentBuiltinScope scope(entry, args, argc);
                                 implementation(result, s->self, s->other, argc, args);
                             });
}

} // namespace

uint8_t* VM_CallBuiltinDirect(VMState* s, uint8_t* sp, const BuiltinFunctionEntry* entry, int32_t argc)
{
    StackTraceScope trace(entry->name, -1);
    auto* args = reinterpret_cast<RValue*>(sp);
    RValue result;
    uint8_t* const savedCall = g_VMCallArguments;
    g_VMCallArguments = sp;
    const int32_t contexts = g_GCContextStack.count;
    if (g_GCEnabled) static_cast<void>(g_GCContextStack.Push(nullptr));
    try
    {
        const BuiltinFunction implementation = entry->implementation;
        CurrentBuiltinScope scope(entry, args, argc);
        implementation(&result, s->self, s->other, argc, args);
    }
    catch (...)
    {
        if (g_GCContextStack.count > contexts) GC_PopContext(g_GCContextStack.count - contexts);
        g_VMCallArguments = savedCall;
        VM_CurrentFrame = s;
        // The call consumed its arguments, whoever takes the exception.
        for (int32_t i = 0; i < argc; ++i)
            VM_ReleaseAt(sp + 16 * i);
        throw;
    }
    if (g_GCContextStack.count > contexts) g_GCContextStack.count = contexts;
    g_VMCallArguments = savedCall;
    return FinishNativeCall(s, sp, argc, &result);
}

namespace
{
uint8_t* CallExtension(VMState* s, uint8_t* sp, int32_t id, int32_t argc)
{
    if (g_vmExtensionCaller == nullptr)
    {
        VM_Error(s, "extension function %d is not part of this build", id - FUNCTION_ID_EXTENSION);
        return s->aborted ? sp : VM_YieldUndefined(sp, 16 * argc, argc);
    }
    return CallNativeOnStack(
        s, sp, argc, false,
        [&](RValue* result, RValue* args)
        { g_vmExtensionCaller(s->self, s->other, id - FUNCTION_ID_EXTENSION, argc, args, result); });
}

uint8_t* CallById(VMState* s, uint8_t* sp, int32_t id, int32_t argc)
{
    if (id >= 0 && id < FUNCTION_ID_SCRIPT)
    {
        if (id >= Code_Function_Count())
        {
            VM_Error(s, "call of unknown built-in function %d", id);
            return s->aborted ? sp : VM_YieldUndefined(sp, 16 * argc, argc);
        }
        return CallBuiltinOnStack(s, sp, id, argc);
    }
    if (id == VM_SCRIPT_BY_ARGUMENT)
    {
        if (argc < 1)
        {
            VM_Error(s, "call to non-existent script\n");
            return s->aborted ? sp : VM_YieldUndefined(sp, 0, 0);
        }
        // The first argument (on top) names the script and leaves the block.
        RValue first;
        VM_Load(sp, &first);
        const int32_t script = KQGetInt32(&first, 0);
        first.Release();
        first.SetUndefined();
        return VM_EnterScript(s, sp + 16, script, argc - 1, nullptr, false);
    }
    if (id >= FUNCTION_ID_SCRIPT && id <= FUNCTION_ID_EXTENSION)
        return VM_EnterScript(s, sp, id, argc, nullptr, false);
    return CallExtension(s, sp, id, argc);
}

// ---- Callable values ------------------------------------------------------------------------------

uint32_t KindOfCallValue(const RValue& v)
{
    return v.kind & KIND_MASK;
}

bool IsMethodValue(const RValue& v)
{
    return KindOfCallValue(v) == VALUE_OBJECT && v.pObj != nullptr &&
           v.pObj->m_objectKind == OBJECT_KIND_METHOD;
}

// The self value of a call, resolved: an object is used directly, a reference names an instance
// (the caller's self when none), a number gives the caller's self. `resolved` is false for any other
// kind. (Pointer values are element references of the array operations here, never objects.)
inline __attribute__((always_inline)) QFLObject* ResolveCallSelf(VMState* s, const RValue& value, bool* resolved)
{
    *resolved = true;
    switch (KindOfCallValue(value))
    {
        case VALUE_OBJECT:
            return value.pObj;
        case VALUE_REF:
        {
            QFLObject* found = JS_FindInstance(s->self, s->other, value.v32);
            return found != nullptr ? found : s->self;
        }
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            return s->self;
        default:
            *resolved = false;
            return nullptr;
    }
}

// The code object of a method's byte-code body (null when the body is not byte code).
CCode* ByteCodeBody(const QFLMethod* method)
{
    if (method->m_compiled != nullptr || method->m_script == nullptr) return nullptr;
    CCode* code = method->m_script->m_code;
    return code != nullptr && code->m_pCode != nullptr ? code : nullptr;
}

// The compiled function of a method (its own, or its script's).
CompiledFunction CompiledBody(const QFLMethod* method)
{
    if (method->m_compiled != nullptr) return method->m_compiled;
    if (method->m_script != nullptr && method->m_script->m_code == nullptr &&
        method->m_script->m_compiled != nullptr)
        return reinterpret_cast<CompiledFunction>(method->m_script->m_compiled->function);
    return nullptr;
}

// The slot ids of the members a value call reads, found again for each generation of the name map.
struct VMCallSlots
{
    uint32_t generation = 0;
    int32_t length = -1;
    int32_t boundArgs = -1;
};
VMCallSlots g_vmCallSlots;

const VMCallSlots& CallValueSlots()
{
    VMCallSlots& slots = g_vmCallSlots;
    const uint32_t generation = Code_Variable_MapGeneration();
    if (slots.generation != generation)
    {
        slots.length = Code_Variable_FindOrAdd("length");
        slots.boundArgs = Code_Variable_FindOrAdd("[[BoundArgs]]");
        // Finding a name may make the map (never free it): the generation read above still holds.
        slots.generation = generation;
    }
    return slots;
}

// `call` 153: the callee on top, the self value below it, then argc arguments. Inlined into the
// fast loop's handler of a value call (VM_HandlerCallValue).
inline __attribute__((always_inline)) uint8_t* CallValue(VMState* s, uint8_t* sp, int32_t argc)
{
    const int32_t consumed = 32 + 16 * argc;
    VMBorrowed borrowedCallee(sp);
    const RValue& callee = borrowedCallee.v;
    RValue made;
    if (KindOfCallValue(callee) == VALUE_REAL || KindOfCallValue(callee) == VALUE_INT32 ||
        KindOfCallValue(callee) == VALUE_INT64 || KindOfCallValue(callee) == VALUE_BOOL ||
        (KindOfCallValue(callee) == VALUE_REF && (callee.v64 >> 32) == 0x1000005))
    {
        const int32_t n = RValue_ToInt32(&callee);
        if (KQIsCallable(&callee))
        {
            RValue methodArgs[2];
            methodArgs[1] = RValue::MakeReal(n);
            F_Method(&made, s->self, s->other, 2, methodArgs);
        }
        else
        {
            VM_Error(s, "attempting to call invalid function with script index %d", n);
            if (s->aborted) return sp;
        }
    }
    const RValue& target = KindOfCallValue(made) == VALUE_OBJECT ? made : callee;
    if (!IsMethodValue(target))
    {
        const bool unset = KindOfCallValue(callee) == VALUE_UNSET;
        uint8_t* out = VM_YieldUndefined(sp, consumed, argc + 2);
        if (!g_IgnoreBadRefs)
        {
            if (unset)
                VM_ReferenceError(s, "Invalid callv target");
            else
                VM_Error(s, "Invalid callv target #2");
        }
        return out;
    }
    auto* method = static_cast<QFLMethod*>(target.pObj);
    VMBorrowed borrowedSelf(sp + 16);
    const RValue& selfValue = borrowedSelf.v;
    bool resolved = false;
    QFLObject* resolvedSelf = ResolveCallSelf(s, selfValue, &resolved);
    // The callee and the self value leave the stack (the method stays reachable through `made` or
    // the collector's roots for the call).
    VM_ReleaseAt(sp);
    VM_ReleaseAt(sp + 16);
    uint8_t* args = sp + 32;

    // Bound arguments go in front of the given ones.
    const VMCallSlots& slots = CallValueSlots();
    const RValue* bound = method->FindOwnMember(slots.boundArgs);
    if (bound != nullptr && KindOfCallValue(*bound) == VALUE_ARRAY && bound->pArray != nullptr &&
        bound->pArray->length > 0)
    {
        const int32_t k = bound->pArray->length;
        if (k > 2)
        {
            const int32_t offset = s->FromTop(args);
            VM_EnsureStack(s, &sp, 16 * int64_t{k});
            args = s->AtTop(offset);
            bound = method->FindOwnMember(slots.boundArgs);
        }
        args -= 16 * k;
        for (int32_t i = 0; i < k; ++i)
        {
            RValue copy(bound->pArray->items[i]);
            VM_MoveToStack(args + 16 * i, &copy);
        }
        argc += k;
    }
    const bool optionClear = g_MethodCallOption;
    const bool isBound =
        KindOfCallValue(method->m_boundSelf) == VALUE_OBJECT && method->m_boundSelf.pObj != nullptr;

    if (CCode* code = ByteCodeBody(method))
    {
        QFLObject* newSelf;
        QFLObject* newOther;
        if (isBound)
        {
            newSelf = method->m_boundSelf.pObj;
            newOther = optionClear ? (resolved ? resolvedSelf : s->other) : s->other;
        }
        else
        {
            newSelf = resolved ? resolvedSelf : nullptr;
            newOther = optionClear ? s->self : s->other;
        }
        // Pad to the method's "length".
        const RValue* lengthCell = method->FindOwnMember(slots.length);
        const int32_t length =
            lengthCell != nullptr && lengthCell->IsNumber() ? RValue_ToInt32(lengthCell) : 0;
        if (length > argc && length <= 0xFFFF)
        {
            const int32_t missing = length - argc;
            const int32_t offset = s->FromTop(args);
            VM_EnsureStack(s, &sp, 16 * int64_t{missing} + kCallFrameBytes);
            args = s->AtTop(offset);
            std::memmove(args - 16 * missing, args, static_cast<size_t>(16 * argc));
            args -= 16 * missing;
            VM_WriteUndefined(args + 16 * argc, missing);
            argc = length;
        }
        QFLObject* locals = nullptr;
        const bool ownLocals = (code->m_flags & 4) == 0;
        bool localsGiven = ownLocals;
        if (ownLocals && code->m_localCount > 0)
        {
            const bool closure =
                KindOfCallValue(method->m_closureScope) == VALUE_OBJECT && method->m_closureScope.pObj != nullptr;
            // Locals that outlive the call or look through to a captured scope start with no members
            // at all, in a new object. Any others are a script call's: frame slots, or the locals
            // object a finished run of this code left, when kept.
            if (closure || (code->m_flags & 2) != 0)
            {
                locals = Locals_Create(code->m_localCount);
                if (closure)
                {
                    locals->m_prototype = method->m_closureScope.pObj;
                    GC_WriteBarrier(locals, locals->m_prototype);
                }
            }
            else
                localsGiven = false;
        }
        const int32_t depth = s->depth;
        uint8_t* out;
        if (ownLocals && locals == nullptr && VM_PlainCallFits(s, args, code, argc))
            out = VM_EnterPlainCall<false>(s, args, code, code->m_pCode, argc, s->pc, s->nextIndex, nullptr,
                                           nullptr);
        else
            out = EnterScriptRecord(s, args, method->m_script, argc, locals, localsGiven);
        if (s->depth == depth)
        {
            // Not entered: the locals were never handed over.
            VM_ReleaseLocals(code, locals);
            return out;
        }
        // With code flag bit 1 the locals outlive the call (the collector keeps them).
        if (ownLocals && (code->m_flags & 2) != 0) s->localsOwnedByCaller = 1;
        s->self = newSelf;
        s->other = newOther;
        g_pArrayOwner = newSelf;
        return out;
    }

    // A native (or compiled) body.
    BuiltinFunction native = method->m_native;
    CompiledFunction compiled = CompiledBody(method);
    if (native == nullptr && compiled == nullptr)
    {
        uint8_t* out = VM_YieldUndefined(args, 16 * argc, argc);
        VM_Error(s, "Invalid callv target #1");
        return out;
    }
    QFLObject* self = s->self;
    QFLObject* other = s->other;
    if (isBound)
        self = method->m_boundSelf.pObj;
    else
    {
        switch (KindOfCallValue(selfValue))
        {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
                break;
            case VALUE_OBJECT:
                self = selfValue.pObj;
                break;
            case VALUE_REF:
                self = JS_FindInstance(s->self, s->other, selfValue.v32);
                if (self == nullptr)
                {
                    uint8_t* out = VM_YieldUndefined(args, 16 * argc, argc);
                    VM_Error(s, "Unable to get object for index %d\n", selfValue.v32);
                    return out;
                }
                break;
            default:
                other = s->other;
                break;
        }
    }
    if (isBound || KindOfCallValue(selfValue) == VALUE_REAL || KindOfCallValue(selfValue) == VALUE_INT32 ||
        KindOfCallValue(selfValue) == VALUE_INT64 || KindOfCallValue(selfValue) == VALUE_OBJECT ||
        KindOfCallValue(selfValue) == VALUE_REF)
        other = s->self;
    // With no arguments the result takes the self value's slot, just above `args`.
    return CallNativeOnStack(s, args, argc, true,
                             [&](RValue* result, RValue* values)
                             {
                                 if (native != nullptr)
                                 {
                                     native(result, self, other, argc, values);
                                     return;
                                 }
                                 RValue** pointers = static_cast<RValue**>(
                                     alloca(sizeof(RValue*) * static_cast<size_t>(argc)));
                                 for (int32_t i = 0; i < argc; ++i)
                                     pointers[i] = &values[i];
                                 compiled(self, other, result, argc, pointers);
                             });
}
} // namespace

namespace
{
// True when the call's arguments (and `extra` bytes above them) are on the running function's
// stack; raises the missing values otherwise.
bool CallArgumentsPresent(VMState* s, const uint8_t* sp, int32_t argc, int32_t extra)
{
    if (s->Holds(sp, 16 * int64_t{argc} + extra)) return true;
    VM_ValuesMissing(s, "call", argc);
    return false;
}
} // namespace

uint8_t* VM_HandlerCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const auto argc = static_cast<int32_t>(word & 0xFFFF);
    if (!CallArgumentsPresent(s, sp, argc, 0)) return sp;
    return CallBuiltinOnStack(s, sp, VM_Read<int32_t>(operand), argc);
}

uint8_t* VM_HandlerCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const auto argc = static_cast<int32_t>(word & 0xFFFF);
    if (!CallArgumentsPresent(s, sp, argc, 0)) return sp;
    return EnterScriptById(s, sp, VM_Read<int32_t>(operand), argc, nullptr, false);
}

uint8_t* VM_HandlerCallValue(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    const auto argc = static_cast<int32_t>(word & 0xFFFF);
    if (!CallArgumentsPresent(s, sp, argc, 32)) return sp;
    return CallValue(s, sp, argc);
}

uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    const uint32_t type = (word >> 16) & 0xF;
    // A call of a value takes the value and its self above the arguments.
    if (!CallArgumentsPresent(s, sp, argc, type == 5 ? 32 : 0)) return sp;
    if (type == 2 && (word & 0x40000000u) != 0) return CallById(s, sp, VM_Read<int32_t>(operand), argc);
    if (type == 5) return CallValue(s, sp, argc);
    VM_Error(s, "DoCall :: Execution Engine type error");
    return sp;
}

// ---- with blocks ----------------------------------------------------------------------------------

namespace
{
constexpr int32_t kWithSingleBytes = 24;
constexpr int32_t kWithListBytes = 40;

void WriteWithEntry(uint8_t* p, uint64_t v)
{
    VM_Write<uint64_t>(p, v);
}
uint64_t PointerEntry(const void* p)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

void PushWithRecord(VMState* s, const VMWithRecord& record)
{
    if (s->withCount == s->withCapacity)
    {
        const int32_t capacity = s->withCapacity == 0 ? 8 : s->withCapacity * 2;
        auto* grown =
            static_cast<VMWithRecord*>(MEM_ALLOC(sizeof(VMWithRecord) * static_cast<size_t>(capacity)));
        if (s->withCount > 0)
            std::memcpy(grown, s->withRecords, sizeof(VMWithRecord) * static_cast<size_t>(s->withCount));
        MEM_FREE(s->withRecords);
        s->withRecords = grown;
        s->withCapacity = capacity;
    }
    s->withRecords[s->withCount++] = record;
}

// A single frame: the pending instance (or none), then the saved other and self.
uint8_t* PushSingleWith(VMState* s, uint8_t* sp, QFLObject* savedSelf, QFLObject* savedOther,
                        QFLObject* pending)
{
    VM_EnsureStack(s, &sp, kWithSingleBytes);
    sp -= kWithSingleBytes;
    WriteWithEntry(sp, PointerEntry(pending));
    WriteWithEntry(sp + 8, PointerEntry(savedOther));
    WriteWithEntry(sp + 16, PointerEntry(savedSelf));
    VM_DropWithRecords(s, sp + kWithSingleBytes);
    PushWithRecord(s, VMWithRecord{s->FromTop(sp), nullptr, nullptr, pending, savedSelf, savedOther});
    return sp;
}

// The active instances of "all" or of an object index, each once, in the order collected. Where the
// instance layer installs its walk of `with`, that walk gives them: it hands them out last collected
// first (what its start took from the pending lists, from the back, then the room's or the object's
// own list from its end), so the own list's part is turned round and the pending part follows it.
// Nothing runs between the walk's start and its end, so it needs no settling.
void CollectWithInstances(int32_t target, std::vector<QFLObject*>* out)
{
    if (g_VariableInstanceHooks.startWith != nullptr && g_VariableInstanceHooks.nextWith != nullptr)
    {
        static std::vector<QFLObject*> pending;
        pending.clear();
        VariableWithWalk walk;
        walk.list = &pending;
        g_VariableInstanceHooks.startWith(target, &walk);
        const size_t first = out->size();
        if (walk.cursor != nullptr)
            while (QFLObject* o = g_VariableInstanceHooks.nextWith(&walk))
                out->push_back(o);
        std::reverse(out->begin() + static_cast<std::ptrdiff_t>(first), out->end());
        out->insert(out->end(), pending.begin(), pending.end());
        return;
    }
    Variable_WalkTarget(target, true,
                        [&](QFLObject* o, int32_t)
                        {
                            if (Variable_IsInstance(o) && g_VariableInstanceHooks.active != nullptr &&
                                g_VariableInstanceHooks.active(o))
                                out->push_back(o);
                            return true;
                        });
}

// Skips the block: a frame with nothing pending, then on to the `popenv`.
uint8_t* SkipWith(VMState* s, uint8_t* sp, uint32_t word, QFLObject* savedSelf, QFLObject* savedOther)
{
    sp = PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
    VM_Jump(s, VM_BranchTarget(s, word));
    return sp;
}

// Visits the instances found: one directly, two first then second, more through a list frame from
// the last collected to the first.
uint8_t* VisitWithInstances(VMState* s, uint8_t* sp, uint32_t word, const std::vector<QFLObject*>& found,
                            QFLObject* savedSelf, QFLObject* savedOther)
{
    const size_t n = found.size();
    if (n == 0) return SkipWith(s, sp, word, savedSelf, savedOther);
    s->other = savedSelf;
    if (n <= 2)
    {
        s->self = found[0];
        return PushSingleWith(s, sp, savedSelf, savedOther, n == 2 ? found[1] : nullptr);
    }
    auto* list = static_cast<QFLObject**>(MEM_ALLOC(sizeof(QFLObject*) * (n + 1)));
    list[0] = nullptr;
    for (size_t i = 0; i < n; ++i)
        list[i + 1] = found[i];
    // The cursor starts one past the last element; the first visit steps it back once.
    QFLObject** cursor = list + n;
    s->self = *cursor;
    VM_EnsureStack(s, &sp, kWithListBytes);
    sp -= kWithListBytes;
    WriteWithEntry(sp, ~uint64_t{0});
    WriteWithEntry(sp + 8, PointerEntry(cursor));
    WriteWithEntry(sp + 16, PointerEntry(list));
    WriteWithEntry(sp + 24, PointerEntry(savedOther));
    WriteWithEntry(sp + 32, PointerEntry(savedSelf));
    VM_DropWithRecords(s, sp + kWithListBytes);
    PushWithRecord(s, VMWithRecord{s->FromTop(sp), list, cursor, nullptr, savedSelf, savedOther});
    return sp;
}

} // namespace

void VM_DropWithRecords(VMState* s, const uint8_t* sp)
{
    const int32_t limit = sp != nullptr ? s->FromTop(sp) : -1;
    while (s->withCount > 0 && (sp == nullptr || s->withRecords[s->withCount - 1].offset > limit))
    {
        MEM_FREE(s->withRecords[s->withCount - 1].list);
        --s->withCount;
    }
    if (sp == nullptr)
    {
        MEM_FREE(s->withRecords);
        s->withRecords = nullptr;
        s->withCapacity = 0;
    }
}

uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    QFLObject* savedSelf = s->self;
    QFLObject* savedOther = s->other;
    if ((word & 0x800000u) != 0)
    {
        // The target is the value on top.
        RValue v;
        VM_Load(sp, &v);
        sp += 16;
        if (KindOfCallValue(v) == VALUE_OBJECT && v.pObj != nullptr)
        {
            s->self = v.pObj;
            s->other = savedSelf;
            v.Release();
            v.SetUndefined();
            return PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
        }
        v.Release();
        v.SetUndefined();
        VM_Error(s, "FOo");
        return s->aborted ? sp : SkipWith(s, sp, word, savedSelf, savedOther);
    }
    int32_t target = VM_Read<int32_t>(sp);
    sp += 4;
    if (target == -9)
    {
        RValue v;
        VM_Load(sp, &v);
        sp += 16;
        switch (KindOfCallValue(v))
        {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
            case VALUE_BOOL:
            case VALUE_REF:
            case VALUE_STRING:
                target = RValue_ToInt32(&v);
                break;
            case VALUE_UNDEFINED:
                return SkipWith(s, sp, word, savedSelf, savedOther);
            case VALUE_OBJECT:
                if (v.pObj != nullptr)
                {
                    s->self = v.pObj;
                    s->other = savedSelf;
                    return PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
                }
                [[fallthrough]];
            default:
                v.Release();
                v.SetUndefined();
                VM_Error(s, "invalid with reference");
                return s->aborted ? sp : SkipWith(s, sp, word, savedSelf, savedOther);
        }
        v.Release();
        v.SetUndefined();
    }
    switch (target)
    {
        case VARIABLE_TARGET_SELF:
        case VARIABLE_TARGET_SELF_ALIAS:
            s->other = savedSelf;
            return PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
        case VARIABLE_TARGET_OTHER:
            s->self = savedOther;
            s->other = savedSelf;
            return PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
        case VARIABLE_TARGET_GLOBAL:
            VM_Error(s, "Cannot use global in with statement");
            return s->aborted ? sp : SkipWith(s, sp, word, savedSelf, savedOther);
        case VARIABLE_TARGET_LOCAL:
            VM_Error(s, "Cannot use local in with statement");
            return s->aborted ? sp : SkipWith(s, sp, word, savedSelf, savedOther);
        default:
            break;
    }
    if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        QFLObject* instance = Variable_FindInstance(target);
        if (instance == nullptr || g_VariableInstanceHooks.active == nullptr ||
            !g_VariableInstanceHooks.active(instance))
            return SkipWith(s, sp, word, savedSelf, savedOther);
        s->self = instance;
        s->other = savedSelf;
        return PushSingleWith(s, sp, savedSelf, savedOther, nullptr);
    }
    if (target < 0 && target != VARIABLE_TARGET_ALL) return SkipWith(s, sp, word, savedSelf, savedOther);
    // The instances are copied out of the list before any of them is visited, so one list serves
    // every `pushenv` (and keeps its room from one to the next).
    static std::vector<QFLObject*> found;
    found.clear();
    CollectWithInstances(target, &found);
    return VisitWithInstances(s, sp, word, found, savedSelf, savedOther);
}

uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    // Only the frame of the innermost open block of this function is taken.
    VM_DropWithRecords(s, sp);
    if (s->withCount == 0 || s->withRecords[s->withCount - 1].offset != s->FromTop(sp))
    {
        VM_Error(s, "popenv without a matching pushenv");
        return sp;
    }
    VMWithRecord& record = s->withRecords[s->withCount - 1];
    const int32_t bytes = record.list != nullptr ? kWithListBytes : kWithSingleBytes;
    auto finish = [&]()
    {
        MEM_FREE(record.list);
        s->self = record.savedSelf;
        s->other = record.savedOther;
        --s->withCount;
        return sp + bytes;
    };
    // Type byte 0xF0: the block is left early.
    if (((word >> 16) & 0xFF) == 0xF0) return finish();
    const int32_t back = VM_BranchTarget(s, word);
    if (record.list != nullptr)
    {
        if (record.cursor > record.list) --record.cursor;
        WriteWithEntry(sp + 8, PointerEntry(record.cursor));
        if (*record.cursor == nullptr) return finish();
        s->self = *record.cursor;
        VM_Jump(s, back);
        return sp;
    }
    if (record.pending != nullptr)
    {
        s->self = record.pending;
        record.pending = nullptr;
        WriteWithEntry(sp, 0);
        VM_Jump(s, back);
        return sp;
    }
    return finish();
}
