// The byte-code machine: entry and exit, the fast loop, frames, returns, stack growth, and the
// handlers that move values (constants, variables, stack operations), branch and call.
#include "Code/VM_Exec.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Internal.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

int32_t g_VMArgumentCount = 0;
RValue* g_pVMArguments = nullptr;
bool g_VMPendingUnwind = false;
bool g_VMScriptTrace = false;

void VM_SetArguments(RValue* args, int32_t count)
{
    g_pVMArguments = args;
    g_VMArgumentCount = count;
}

void VM_SetScriptTrace(bool trace)
{
    g_VMScriptTrace = trace;
}

VMState* VM_CurrentFrame = nullptr;
VMUnwind g_VMUnwind = {};
uint8_t* g_VMCallArguments = nullptr;

// 32 items per block; a block leaves room for the items to start on a multiple of the item size.
constinit MemoryPool g_VMStackPool(VM_STACK_BLOCK_BYTES, 33 * VM_STACK_BLOCK_BYTES + 16, 32, 1024 * 1024);

namespace
{
// Static start-up of the machine's module: its stack pool joins the memory manager's statistics.
[[maybe_unused]] const bool g_stackPoolRegistered = (MemoryManager::SetStackPool(&g_VMStackPool), true);

constexpr int32_t kFrameBytes = static_cast<int32_t>(sizeof(VMFrame));

[[noreturn]] void CorruptFrame()
{
    std::fputs("Quillfire: the byte-code stack was overwritten (frame guard broken)\n", stderr);
    std::abort();
}

void CheckCanary(const VMFrame* frame)
{
    if (frame == nullptr || frame->canary != VM_FRAME_CANARY) CorruptFrame();
}

const char* CodeName(const CCode* code)
{
    return code != nullptr && code->m_pName != nullptr ? code->m_pName : "<unknown>";
}

void FreeTryRecords(VMFrame* frame)
{
    VMTryRecord* r = frame->tryRecord;
    while (r != nullptr)
    {
        VMTryRecord* next = r->next;
        MEM_FREE(r);
        r = next;
    }
    frame->tryRecord = nullptr;
}

// Loads the running function's buffer into the state's fast fields.
void LoadBuffer(VMState* s, VMBuffer* buffer)
{
    s->buffer = buffer;
    s->codeBytes = buffer->m_code;
    s->codeLength = buffer->m_length;
    s->handlers = reinterpret_cast<VMHandler*>(buffer->m_handlers);
    s->indexOfOffset = buffer->m_offsetMap;
}

void PublishArguments(VMState* s)
{
    g_pVMArguments = reinterpret_cast<RValue*>(s->args);
    g_VMArgumentCount = s->argc;
}

void WriteUndefined(uint8_t* p, int32_t count)
{
    RValue u;
    for (int32_t i = 0; i < count; ++i)
        VM_Store(p + 16 * i, &u);
}

// The value of a `ret` of first type t on top of the stack as a full value.
RValue TopAsValue(uint32_t type, const uint8_t* sp)
{
    RValue v;
    switch (type)
    {
        case 0: v.SetReal(VM_Read<double>(sp)); break;
        case 1: v.SetReal(VM_Read<float>(sp)); break;
        case 2: v.SetInt32(VM_Read<int32_t>(sp)); break;
        case 3: v.SetInt64(VM_Read<int64_t>(sp)); break;
        case 4:
            v.val = VM_Read<int32_t>(sp) != 0 ? 1.0 : 0.0;
            v.kind = VALUE_BOOL;
            break;
        case 5:
            VM_Load(sp, &v); // the stack's reference moves into v
            break;
        case 6:
            v.pString = VM_Read<QFLString*>(sp);
            v.kind = VALUE_STRING;
            break;
        default: break;
    }
    return v;
}

// Moves a value out of a local RValue onto the stack without touching its reference.
void MoveToStack(uint8_t* p, RValue* v)
{
    VM_Store(p, v);
    v->kind = VALUE_UNDEFINED;
}
} // namespace

// ---- Stack pool ----------------------------------------------------------------------------------

void* VMStackPool_Acquire(bool zero)
{
    return g_VMStackPool.Allocate(zero);
}

void VMStackPool_Release(void* block)
{
    if (block != nullptr) g_VMStackPool.Free(block);
}

// ---- Values, errors, growth and frames -----------------------------------------------------------

void VM_ReleaseAt(uint8_t* p)
{
    RValue v;
    VM_Load(p, &v);
    v.Release();
    v.SetUndefined();
    VM_Store(p, &v);
}

void VM_Error(VMState* state, const char* format, ...)
{
    Error_SetMarked(true);
    if (Error_IsQuiet())
    {
        // The running byte code ends: every call of this entry is left, the stack emptied.
        if (state != nullptr && !state->aborted)
        {
            while (state->depth > 0)
                VM_PopFrame(state);
            state->pc = state->codeLength;
            state->aborted = true;
        }
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    Error_Report(message, true, false);
    std::exit(-1);
}

void VM_EnsureStack(VMState* s, uint8_t** sp, int64_t bytes)
{
    while ((*sp - s->stackBlock) - bytes < VM_STACK_MARGIN)
    {
        const int32_t length = s->stackLength + VM_STACK_STEP;
        auto* block = static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(length), "Files/Code/VM_Exec",
                                                                     __LINE__, false));
        if (block == nullptr) return;
        std::memcpy(block + VM_STACK_STEP, s->stackBlock, static_cast<size_t>(s->stackLength));
        const int32_t frame = s->frame != nullptr ? s->FromTop(s->frame) : -1;
        const int32_t args = s->FromTop(s->args);
        const int32_t top = s->FromTop(*sp);
        const bool published = reinterpret_cast<uint8_t*>(g_pVMArguments) == s->args;
        const int32_t callArgs = g_VMCallArguments != nullptr && g_VMCallArguments >= s->stackBlock &&
                                         g_VMCallArguments <= s->Top()
                                     ? s->FromTop(g_VMCallArguments)
                                     : -1;
        uint8_t* old = s->stackBlock;
        const bool wasPool = s->poolBlock;
        s->stackBlock = block;
        s->stackLength = length;
        s->poolBlock = false;
        if (frame >= 0) s->frame = reinterpret_cast<VMFrame*>(s->AtTop(frame));
        s->args = s->AtTop(args);
        *sp = s->AtTop(top);
        if (published) g_pVMArguments = reinterpret_cast<RValue*>(s->args);
        if (callArgs >= 0) g_VMCallArguments = s->AtTop(callArgs);
        if (wasPool)
            VMStackPool_Release(old);
        else
            MEM_FREE(old);
    }
}

uint8_t* VM_PopFrame(VMState* s)
{
    VMFrame* f = s->frame;
    CheckCanary(f);
    uint8_t* calleeArgs = s->args;
    const int32_t calleeArgc = s->argc;
    if (s->localsOwnedByCaller == 0 && s->locals != nullptr && s->locals != f->locals) Locals_Free(s->locals);
    FreeTryRecords(f);
    for (int32_t i = 0; i < calleeArgc; ++i)
        VM_ReleaseAt(calleeArgs + 16 * i);
    s->self = f->self;
    s->other = f->other;
    s->code = f->code;
    s->pc = f->pc;
    s->lineInfo = f->lineInfo;
    s->source = f->source;
    s->locals = f->locals;
    s->localsOwnedByCaller = f->localsOwnedByCaller;
    s->args = s->AtTop(f->args);
    s->argc = f->argc;
    VMBuffer* buffer = f->buffer;
    s->frame = f->previousFrame >= 0 ? reinterpret_cast<VMFrame*>(s->AtTop(f->previousFrame)) : nullptr;
    if (buffer != nullptr) LoadBuffer(s, buffer);
    s->nextIndex = s->indexOfOffset[s->pc / 4];
    --s->depth;
    PublishArguments(s);
    g_pArrayOwner = s->self;
    return calleeArgs + 16 * calleeArgc;
}

namespace
{
// A failed call leaves one undefined value in place of what it consumed (`consumed` bytes at sp).
uint8_t* YieldUndefined(uint8_t* sp, int32_t consumed, int32_t releaseCount)
{
    for (int32_t i = 0; i < releaseCount; ++i)
        VM_ReleaseAt(sp + 16 * i);
    uint8_t* out = sp + consumed - 16;
    RValue u;
    VM_Store(out, &u);
    return out;
}

// Enters script `id` (100000 + index) with argc arguments at sp; returns the new stack pointer.
uint8_t* EnterScript(VMState* s, uint8_t* sp, int32_t id, int32_t argc, QFLObject* locals, bool localsGiven)
{
    CScript* script = Script_GetRecord(id - FUNCTION_ID_SCRIPT);
    if (script == nullptr)
    {
        VM_Error(s, "call to non-existent script\n");
        if (s->aborted) return sp;
        return YieldUndefined(sp, 16 * argc, argc);
    }
    CCode* code = script->m_code;
    if (code == nullptr || code->m_pCode == nullptr || code->m_pCode->m_length <= 0 ||
        !VMBuffer_Prepare(code->m_pCode, code->m_pName))
        return YieldUndefined(sp, 16 * argc, argc);
    if (g_VMScriptTrace) g_ConsoleOutput.Output("script call = %s\n", CodeName(code));
    if ((static_cast<uint32_t>(code->m_flags) & 0x80000000u) != 0 && g_PendingNewCount <= 0)
    {
        VM_Error(s, "calling a constructor directly - constructors should only be called using new");
        if (s->aborted) return sp;
    }
    const int32_t declared = code->m_argCount;
    const int32_t missing = declared > argc ? declared - argc : 0;
    // Room for the padding and the frame before anything is written.
    VM_EnsureStack(s, &sp, 16 * int64_t{missing} + kFrameBytes);
    if (missing > 0)
    {
        std::memmove(sp - 16 * missing, sp, static_cast<size_t>(16 * argc));
        sp -= 16 * missing;
        WriteUndefined(sp + 16 * argc, missing);
        argc = declared;
    }
    auto* frame = reinterpret_cast<VMFrame*>(sp - kFrameBytes);
    frame->canary = VM_FRAME_CANARY;
    frame->pc = s->pc;
    frame->argc = s->argc;
    frame->previousFrame = s->frame != nullptr ? s->FromTop(s->frame) : -1;
    frame->localsOwnedByCaller = s->localsOwnedByCaller;
    frame->args = s->FromTop(s->args);
    frame->self = s->self;
    frame->other = s->other;
    frame->code = s->code;
    frame->buffer = s->buffer;
    frame->lineInfo = s->lineInfo;
    frame->source = s->source;
    frame->tryRecord = nullptr;
    frame->locals = s->locals;

    s->frame = frame;
    s->code = code;
    s->lineInfo = code->m_pDebugInfo;
    s->source = code->m_pText;
    LoadBuffer(s, code->m_pCode);
    const int32_t entry = code->m_scriptFlag;
    s->pc = entry > 0 && entry < s->codeLength && s->indexOfOffset[entry / 4] >= 0 ? entry : 0;
    s->nextIndex = s->indexOfOffset[s->pc / 4];
    s->args = sp;
    s->argc = argc;
    PublishArguments(s);
    g_pArrayOwner = s->self;
    if (localsGiven)
    {
        s->locals = locals;
        s->localsOwnedByCaller = 0;
    }
    else if ((code->m_flags & 4) != 0)
        s->localsOwnedByCaller = 1; // the caller's locals serve
    else
    {
        s->locals = Locals_Create(code->m_localCount);
        s->localsOwnedByCaller = 0;
    }
    ++s->depth;
    return reinterpret_cast<uint8_t*>(frame);
}

// Calls built-in `id` with argc arguments at sp; returns the new stack pointer.
uint8_t* CallBuiltin(VMState* s, uint8_t* sp, int32_t id, int32_t argc)
{
    const BuiltinFunctionEntry* entry = &g_BuiltinFunctions[id];
    RValue result;
    {
        StackTraceScope trace(entry->name, -1);
        GCContextScope context(nullptr);
        // The arguments are used in place when aligned for values, else through an aligned copy.
        alignas(16) RValue local[8];
        RValue* args = reinterpret_cast<RValue*>(sp);
        RValue* copy = nullptr;
        if ((reinterpret_cast<uintptr_t>(sp) & 7) != 0 && argc > 0)
        {
            copy = argc <= 8 ? local : static_cast<RValue*>(MEM_ALLOC(static_cast<size_t>(argc) * sizeof(RValue)));
            std::memcpy(static_cast<void*>(copy), sp, static_cast<size_t>(argc) * sizeof(RValue));
            args = copy;
        }
        uint8_t* savedCall = g_VMCallArguments;
        g_VMCallArguments = sp;
        try
        {
            Code_Function_Call(id, &result, s->self, s->other, argc, args);
        }
        catch (...)
        {
            g_VMCallArguments = savedCall;
            VM_CurrentFrame = s;
            if (copy != nullptr && copy != local) MEM_FREE(copy);
            // The call consumed its arguments, whoever takes the exception.
            for (int32_t i = 0; i < argc; ++i)
                VM_ReleaseAt(sp + 16 * i);
            throw;
        }
        g_VMCallArguments = savedCall;
        if (copy != nullptr)
        {
            std::memcpy(sp, static_cast<void*>(copy), static_cast<size_t>(argc) * sizeof(RValue));
            for (int32_t i = 0; i < argc; ++i)
                copy[i].SetUndefined();
            if (copy != local) MEM_FREE(copy);
        }
    }
    VM_CurrentFrame = s;
    if (s->aborted) return sp;
    for (int32_t i = 0; i < argc; ++i)
        VM_ReleaseAt(sp + 16 * i);
    if (g_VMPendingUnwind) return sp;
    uint8_t* out = sp + 16 * argc - 16;
    MoveToStack(out, &result);
    return out;
}

uint8_t* CallById(VMState* s, uint8_t* sp, int32_t id, int32_t argc)
{
    if (id >= 0 && id < FUNCTION_ID_SCRIPT)
    {
        if (id >= Code_Function_Count())
        {
            VM_Error(s, "call of unknown built-in function %d", id);
            return s->aborted ? sp : YieldUndefined(sp, 16 * argc, argc);
        }
        return CallBuiltin(s, sp, id, argc);
    }
    if (id == VM_SCRIPT_BY_ARGUMENT)
    {
        if (argc < 1)
        {
            VM_Error(s, "call to non-existent script\n");
            return s->aborted ? sp : YieldUndefined(sp, 0, 0);
        }
        // The first argument (on top) names the script and leaves the block.
        RValue first;
        VM_Load(sp, &first);
        const int32_t script = KQGetInt32(&first, 0);
        first.Release();
        first.SetUndefined();
        return EnterScript(s, sp + 16, script, argc - 1, nullptr, false);
    }
    if (id >= FUNCTION_ID_SCRIPT && id <= FUNCTION_ID_EXTENSION) return EnterScript(s, sp, id, argc, nullptr, false);
    VM_Error(s, "extension function %d is not part of this build", id - FUNCTION_ID_EXTENSION);
    return s->aborted ? sp : YieldUndefined(sp, 16 * argc, argc);
}
} // namespace

uint8_t* VM_HandlerCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    return CallBuiltin(s, sp, VM_Read<int32_t>(operand), static_cast<int32_t>(word & 0xFFFF));
}

uint8_t* VM_HandlerCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    return EnterScript(s, sp, VM_Read<int32_t>(operand), static_cast<int32_t>(word & 0xFFFF), nullptr, false);
}

// ---- Variables -----------------------------------------------------------------------------------

namespace
{
struct VariableRef
{
    int32_t slot;
    int32_t target;
    int32_t index;
    bool flag28;
};

// Decodes a variable operand, popping the index and the target the instruction takes from the stack.
VariableRef DecodeRef(uint32_t word, uint32_t operandWord, uint8_t** sp)
{
    VariableRef r;
    r.slot = static_cast<int32_t>(operandWord & 0x7FFFFFFu);
    r.flag28 = (operandWord & 0x10000000u) != 0;
    r.index = ARRAY_INDEX_NONE;
    if ((operandWord & 0x80000000u) == 0 || (operandWord & 0x90000000u) == 0x90000000u)
    {
        r.index = VM_Read<int32_t>(*sp);
        *sp += 4;
    }
    if ((operandWord & 0x20000000u) != 0)
        r.target = static_cast<int16_t>(word & 0xFFFF);
    else
    {
        r.target = VM_Read<int32_t>(*sp);
        *sp += 4;
    }
    if ((operandWord & 0x40000000u) != 0) r.target += FUNCTION_ID_SCRIPT;
    return r;
}

const char* NameOfSlot(int32_t slot)
{
    const char* name = Code_Variable_GetName(slot);
    return name != nullptr ? name : "<unknown variable>";
}

bool IsBuiltinSlot(int32_t slot)
{
    return slot >= g_InstanceVariableCount && slot < BUILTIN_VARIABLE_SLOT_LIMIT;
}

// The argument number a variable of target -15 names: the slot after the argument base slot is the
// argument array (the index picks the argument), base + 2 + n is argument n; -1 for any other slot.
int32_t ArgumentNumber(int32_t slot, int32_t index)
{
    const int32_t base = Variable_BuiltIn_Find("argument_relative");
    if (base < 0) return -1;
    if (slot == base + 1) return index == ARRAY_INDEX_NONE ? 0 : index;
    return slot >= base + 2 ? slot - base - 2 : -1;
}

// Element `index` of a member cell (the whole value for no index).
bool ReadCell(VMState* s, RValue* cell, int32_t index, RValue* out)
{
    if (cell == nullptr)
    {
        *out = RValue::MakeUnset();
        return true;
    }
    if (index == ARRAY_INDEX_NONE)
    {
        *out = *cell;
        return true;
    }
    return Array_GetElement(out, cell, s->self, index, false, false);
}

// Reads the variable; false when the read failed (reported).
bool ReadVariable(VMState* s, const VariableRef& r, RValue* out)
{
    bool ok = true;
    switch (r.target)
    {
        case -1:
        case -2:
        {
            QFLObject* object = r.target == -1 ? s->self : s->other;
            ok = object != nullptr && Variable_GetValue(object, r.slot, r.index, out);
            if (object != nullptr && !ok && (out->kind & KIND_MASK) == VALUE_UNSET) ok = true;
            break;
        }
        case -5: ok = Variable_Global_Get(r.slot, r.index, out); break;
        case -6:
            if (Variable_IsDeclaredGlobal(r.slot))
                ok = Variable_Global_Get(r.slot, r.index, out);
            else if (IsBuiltinSlot(r.slot))
                ok = Variable_BuiltIn_Get(s->self, r.slot, r.index, out);
            else
            {
                ok = s->self != nullptr && Variable_GetValue(s->self, r.slot, r.index, out);
                if (s->self != nullptr && !ok && (out->kind & KIND_MASK) == VALUE_UNSET) ok = true;
            }
            break;
        case -7:
        case -8:
            if (s->locals != nullptr && (r.target == -7 || r.slot > 99999))
            {
                RValue* cell = s->locals->GetMemberForRead(r.slot);
                if (r.flag28 && r.target == -7 && (cell == nullptr || (cell->kind & KIND_MASK) != VALUE_ARRAY))
                {
                    cell = s->locals->GetMemberForWrite(r.slot);
                    RValue array;
                    RValue_SetArray(&array, Array_Create());
                    *cell = array;
                }
                ok = ReadCell(s, cell, r.index, out);
            }
            else if (r.target == -7)
                *out = RValue::MakeUnset();
            else
            {
                ok = s->self != nullptr && Variable_GetValue(s->self, r.slot, r.index, out);
                if (s->self != nullptr && !ok && (out->kind & KIND_MASK) == VALUE_UNSET) ok = true;
            }
            break;
        case -14: *out = RValue::MakeUnset(); break;
        case -15:
        {
            const int32_t n = ArgumentNumber(r.slot, r.index);
            if (n >= 0 && n < s->argc)
                VM_Load(s->args + 16 * n, out), out->AddRef(*out);
            else
                out->SetUndefined();
            break;
        }
        case -4: ok = false; break;
        default:
            if (r.target >= 0 || r.target == -3)
                ok = Variable_GetOfTarget(r.target, r.slot, r.index, out);
            else
            {
                VM_Error(s, "Push :: variable target %d is not part of this build", r.target);
                return false;
            }
            break;
    }
    if (!ok)
    {
        VM_Error(s, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", r.target, NameOfSlot(r.slot), r.slot,
                 r.index);
        return false;
    }
    if ((out->kind & KIND_MASK) == VALUE_UNSET)
    {
        if (r.target == -7)
            VM_Error(s, "local variable %s(%d) not set before reading it.", NameOfSlot(r.slot), r.slot);
        else if (r.target == -5)
            VM_Error(s, "global variable name '%s' index (%d) not set before reading it.", NameOfSlot(r.slot),
                     r.slot);
        else
            VM_Error(s, "Variable %s.%s(%d, %d) not set before reading it.",
                     Variable_GetTargetName(r.target, s->self, s->other), NameOfSlot(r.slot), r.slot, r.index);
        return false;
    }
    return true;
}

void WriteCell(VMState* s, QFLObject* owner, int32_t slot, int32_t index, const RValue* value)
{
    RValue* cell = owner->GetMemberForWrite(slot);
    GCContextScope context(owner);
    Array_SetOrAssign(cell, value, s->self, index);
}

// Stores the value; false when the store failed (reported).
bool WriteVariable(VMState* s, const VariableRef& r, const RValue* value)
{
    bool ok = true;
    switch (r.target)
    {
        case -1:
        case -2:
        {
            QFLObject* object = r.target == -1 ? s->self : s->other;
            ok = object != nullptr && Variable_SetValue(object, r.slot, r.index, value);
            break;
        }
        case -5: ok = Variable_Global_Set(r.slot, r.index, value); break;
        case -6:
        case -8:
            if (Variable_IsDeclaredGlobal(r.slot))
                ok = Variable_Global_Set(r.slot, r.index, value);
            else if (r.target == -8 && r.slot > 99999 && s->locals != nullptr)
                WriteCell(s, s->locals, r.slot, r.index, value);
            else if (r.target == -6 && IsBuiltinSlot(r.slot))
            {
                const BuiltinVariableEntry* entry = Variable_BuiltIn_Entry(r.slot);
                if (entry == nullptr || !entry->settable)
                {
                    VM_Error(s, "unable to set built in variable %s\n", NameOfSlot(r.slot));
                    return false;
                }
                ok = Variable_BuiltIn_Set(s->self, r.slot, r.index, value);
            }
            else
                ok = s->self != nullptr && Variable_SetValue(s->self, r.slot, r.index, value);
            break;
        case -7:
            if (s->locals != nullptr) WriteCell(s, s->locals, r.slot, r.index, value);
            break;
        case -15:
        {
            const int32_t n = ArgumentNumber(r.slot, r.index);
            if (n >= 0 && n < s->argc)
            {
                RValue old;
                VM_Load(s->args + 16 * n, &old);
                RValue copy(*value);
                MoveToStack(s->args + 16 * n, &copy);
                old.Release();
                old.SetUndefined();
            }
            break;
        }
        default:
            if (r.target >= 0)
                ok = Variable_SetOfIdChecked(r.target, r.slot, r.index, value);
            else
            {
                VM_Error(s, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.target,
                         NameOfSlot(r.slot));
                return false;
            }
            break;
    }
    if (!ok)
    {
        VM_Error(s, "Pop :: Execution Error - Variable set failed %s - read only variable?", NameOfSlot(r.slot));
        return false;
    }
    return true;
}

// A value of stack type `type` at p as a variable value (the stack's reference moves into it).
bool StackToValue(uint32_t type, uint8_t* p, RValue* out)
{
    switch (type)
    {
        case 0: out->SetReal(VM_Read<double>(p)); return true;
        case 1: out->SetReal(VM_Read<float>(p)); return true;
        case 2: out->SetReal(VM_Read<int32_t>(p)); return true;
        case 3: out->SetInt64(VM_Read<int64_t>(p)); return true;
        case 4:
            out->val = VM_Read<int32_t>(p) != 0 ? 1.0 : 0.0;
            out->kind = VALUE_BOOL;
            return true;
        case 5: VM_Load(p, out); return true;
        case 6:
            out->pString = VM_Read<QFLString*>(p);
            out->kind = VALUE_STRING;
            return true;
        case 9: *out = RValue::MakeUnset(); return true;
        default: return false;
    }
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s, int32_t forcedTarget)
{
    uint32_t operandWord = operand != nullptr ? VM_Read<uint32_t>(operand) : 0xA0000000u | 0x7FFFFFFu;
    if (forcedTarget != 0) operandWord |= 0x20000000u;
    VariableRef r = DecodeRef(word, operandWord, &sp);
    if (forcedTarget != 0) r.target = forcedTarget;
    GCContextScope context(nullptr);
    RValue value;
    if (!ReadVariable(s, r, &value)) value.SetUndefined();
    sp -= 16;
    MoveToStack(sp, &value);
    return sp;
}

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const uint32_t type = (word >> 16) & 0xF;
    if ((word & 0x40000000u) == 0) return PushVariable(word, sp, nullptr, s, 0);
    switch (type)
    {
        case 0:
        case 3:
            sp -= 8;
            std::memcpy(sp, operand, 8);
            return sp;
        case 1:
        case 2:
        case 4:
            sp -= 4;
            std::memcpy(sp, operand, 4);
            return sp;
        case 15:
            sp -= 4;
            VM_Write<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
            return sp;
        case 6:
        {
            const char* text = VM_GetString(VM_Read<int32_t>(operand));
            RValue v;
            RValue_SetString(&v, text != nullptr ? text : "");
            sp -= 8;
            VM_Write<QFLString*>(sp, v.pString);
            v.kind = VALUE_UNDEFINED;
            return sp;
        }
        case 5: return PushVariable(word, sp, operand, s, 0);
        default:
            VM_Error(s, "push of type %u is not part of this build", type);
            sp -= 8;
            VM_Write<int64_t>(sp, 0);
            return sp;
    }
}

uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    // The common form: a whole local holding a number is copied as it is (it owns nothing).
    if ((word & 0x40000000u) != 0 && s->locals != nullptr)
    {
        const uint32_t operandWord = VM_Read<uint32_t>(operand);
        if ((operandWord & 0x90000000u) == 0x80000000u)
        {
            const RValue* cell = s->locals->GetMemberForRead(static_cast<int32_t>(operandWord & 0x7FFFFFFu));
            if (cell != nullptr && cell->IsNumber())
            {
                sp -= 16;
                VM_Store(sp, cell);
                return sp;
            }
        }
    }
    return PushVariable(word, sp, (word & 0x40000000u) != 0 ? operand : nullptr, s, -7);
}
uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    return PushVariable(word, sp, (word & 0x40000000u) != 0 ? operand : nullptr, s, -5);
}
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    if ((word & 0x40000000u) == 0)
    {
        VM_Error(s, "DoPushBuiltin :: Instruction malformed");
        return sp;
    }
    const int32_t index = static_cast<int32_t>(VM_Read<uint32_t>(operand) & 0x7FFFFFFu);
    RValue value;
    if (index >= Variable_BuiltIn_Count())
        VM_Error(s, "DoPushBuiltin :: variable index is out of range %d max is %d", index, Variable_BuiltIn_Count());
    else if (!Variable_BuiltIn_Get(nullptr, index, ARRAY_INDEX_NONE, &value))
        value.SetUndefined();
    sp -= 16;
    MoveToStack(sp, &value);
    return sp;
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMState*)
{
    sp -= 4;
    VM_Write<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
    return sp;
}

// The `pop` of first type e: a stack rearrangement.
uint8_t* PopSwap(uint32_t word, uint8_t* sp)
{
    const int32_t len = VM_TypeSize((word >> 20) & 0xF) * (((word >> 20) & 0xF) < 7 ? 1 : 0);
    const int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
    const int32_t m = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    if (len > 0 && n > 0)
    {
        // The n bytes under the top value move up; the value goes beneath them (a swap when n == len).
        uint8_t saved[16];
        std::memcpy(saved, sp, static_cast<size_t>(len));
        std::memmove(sp, sp + len, static_cast<size_t>(n));
        std::memcpy(sp + n, saved, static_cast<size_t>(len));
    }
    return sp + m;
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    if (first == 15) return PopSwap(word, sp);
    if (first != 5 && first != 2)
    {
        VM_Error(s, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const uint32_t operandWord = (word & 0x40000000u) != 0 ? VM_Read<uint32_t>(operand) : 0xA0000000u | 0x7FFFFFFu;
    RValue value;
    uint8_t* valueAt = nullptr;
    if (first == 2)
    {
        // The value is on top of the reference's words.
        valueAt = sp;
        sp += VM_TypeSize(second);
    }
    VariableRef r = DecodeRef(word, operandWord, &sp);
    if (first == 5)
    {
        valueAt = sp;
        sp += VM_TypeSize(second);
    }
    if (second == 8)
    {
        VM_Error(s, "Pop :: deleting a variable is not part of this build");
        return sp;
    }
    if (!StackToValue(second, valueAt, &value))
    {
        VM_Error(s, "Pop :: Execution Engine");
        return sp;
    }
    if (r.flag28) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    WriteVariable(s, r, &value);
    value.Release();
    value.SetUndefined();
    return sp;
}
} // namespace

uint8_t* VM_HandlerLocalStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const uint32_t operandWord = VM_Read<uint32_t>(operand);
    int32_t index = ARRAY_INDEX_NONE;
    if ((operandWord & 0x80000000u) == 0 || (operandWord & 0x90000000u) == 0x90000000u)
    {
        index = VM_Read<int32_t>(sp);
        sp += 4;
    }
    if ((operandWord & 0x20000000u) == 0) sp += 4;
    (void)word;
    RValue value;
    VM_Load(sp, &value);
    if (s->locals != nullptr)
    {
        RValue* cell = s->locals->GetMemberForWrite(static_cast<int32_t>(operandWord & 0x7FFFFFFu));
        GCContextScope context(s->locals);
        if (index == ARRAY_INDEX_NONE && (cell->kind & KIND_MASK) != VALUE_ACCESSOR)
            *cell = value;
        else
            Array_SetOrAssign(cell, &value, s->self, index);
    }
    value.Release();
    value.SetUndefined();
    return sp + 16;
}

namespace
{
// ---- Stack operations ----------------------------------------------------------------------------

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    const uint32_t type = (word >> 16) & 0xF;
    const int32_t immediate = static_cast<int32_t>(word & 0xFFFF);
    if ((immediate & 0x8000) != 0)
    {
        if (type != 2 && type != 5)
        {
            VM_Error(s, "Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
            return sp;
        }
        const int32_t unit = type == 2 ? 4 : 16;
        const int32_t a = (immediate & 0x7FF) * unit;
        const int32_t b = ((immediate >> 11) & 0xF) * unit;
        if (a > 0 && b > 0)
        {
            uint8_t* saved = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(a)));
            std::memcpy(saved, sp, static_cast<size_t>(a));
            std::memmove(sp, sp + a, static_cast<size_t>(b));
            std::memcpy(sp + b, saved, static_cast<size_t>(a));
            MEM_FREE(saved);
        }
        return sp;
    }
    if (type > 6) return sp;
    const int32_t count = (immediate & 0x7FFF) + 1;
    const int32_t size = VM_TypeSize(type);
    const int64_t bytes = int64_t{count} * size;
    // Only the running function's own values (above its frame record's start) can be copied.
    if (bytes > reinterpret_cast<uint8_t*>(s->frame) - sp)
    {
        VM_Error(s, "DoDup :: %d values are not on the stack", count);
        return sp;
    }
    // Up to 32,768 values: the stack grows until the copies fit.
    VM_EnsureStack(s, &sp, bytes);
    uint8_t* out = sp - bytes;
    std::memcpy(out, sp, static_cast<size_t>(bytes));
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* p = out + int64_t{i} * size;
        if (type == 5)
        {
            RValue v;
            VM_Load(p, &v);
            RValue copy(v);
            v.kind = VALUE_UNDEFINED;
            MoveToStack(p, &copy);
        }
        else if (type == 6)
        {
            auto* record = VM_Read<QFLString*>(p);
            RValue v;
            RValue_SetStringLength(&v, record != nullptr && record->text != nullptr ? record->text : "",
                                   record != nullptr ? record->Length() : 0);
            VM_Write<QFLString*>(p, v.pString);
            v.kind = VALUE_UNDEFINED;
        }
    }
    return out;
}

uint8_t* DoPopz(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    switch ((word >> 16) & 0xF)
    {
        case 5:
        {
            RValue v;
            VM_Load(sp, &v);
            if ((v.kind & KIND_MASK) == VALUE_UNSET)
            {
                v.kind = VALUE_UNDEFINED;
                VM_Error(s, "DoPopNull : Could not find variable");
                return sp + 16;
            }
            v.Release();
            v.SetUndefined();
            return sp + 16;
        }
        case 6:
        {
            auto* record = VM_Read<QFLString*>(sp);
            if (record != nullptr) QFLString::Release(record);
            return sp + 8;
        }
        case 0:
        case 3: return sp + 8;
        case 1:
        case 2:
        case 4: return sp + 4;
        default: return sp;
    }
}

// ---- Branches ------------------------------------------------------------------------------------

int32_t BranchTarget(const VMState* s, uint32_t word)
{
    const uint32_t field = word & 0x7FFFFFu;
    const int32_t offset = (field & 0x400000u) != 0 ? static_cast<int32_t>(field) - 0x800000 : static_cast<int32_t>(field);
    return s->currentInstruction + 4 * offset;
}

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    VM_Jump(s, BranchTarget(s, word));
    return sp;
}
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    if (VM_Read<int32_t>(sp) != 0) VM_Jump(s, BranchTarget(s, word));
    return sp + 4;
}
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    if (VM_Read<int32_t>(sp) == 0) VM_Jump(s, BranchTarget(s, word));
    return sp + 4;
}

// ---- Calls, with, return -------------------------------------------------------------------------

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    if (((word >> 16) & 0xF) == 2 && (word & 0x40000000u) != 0) return CallById(s, sp, VM_Read<int32_t>(operand), argc);
    if (((word >> 16) & 0xF) == 5)
    {
        VM_Error(s, "calling a function value from byte code is not part of this build");
        return s->aborted ? sp : YieldUndefined(sp, 32 + 16 * argc, argc + 2);
    }
    VM_Error(s, "DoCall :: Execution Engine type error");
    return sp;
}

uint8_t* DoWith(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    VM_Error(s, "%s is not part of this build", (word >> 24) == 0xBA ? "pushenv" : "popenv");
    return sp;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    uint32_t type = (word >> 16) & 0xF;
    RValue value;
    if (type == 15)
        value.SetUndefined();
    else
        value = TopAsValue(type, sp); // the reference moves off the stack
    if (type != 15) sp += VM_TypeSize(type);
    if (s->depth == 0)
    {
        s->pc = s->codeLength;
        sp -= 16;
        MoveToStack(sp, &value);
        return sp;
    }
    uint8_t* out = VM_PopFrame(s) - 16;
    MoveToStack(out, &value);
    return out;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMState* s)
{
    if (s->depth == 0)
    {
        s->pc = s->codeLength;
        return sp;
    }
    uint8_t* out = VM_PopFrame(s) - 16;
    RValue u;
    VM_Store(out, &u);
    return out;
}

// ---- break ---------------------------------------------------------------------------------------

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    const int16_t sub = static_cast<int16_t>(word & 0xFFFF);
    switch (sub)
    {
        case -1:
        {
            const int32_t index = VM_Read<int32_t>(sp);
            if (index < 0)
                VM_Error(s, "Array index must be positive");
            else if (index >= 32000)
                VM_Error(s, "Array index must be < %d", 32000);
            return sp;
        }
        case -2: // pushaf: index, container -> element
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue container;
            VM_Load(sp + 4, &container);
            RValue* source = &container;
            if ((container.kind & KIND_MASK) == VALUE_PTR && container.ptr != nullptr)
                source = static_cast<RValue*>(container.ptr);
            RValue element;
            if (!Array_GetElement(&element, source, s->self, index, false, false))
            {
                const int32_t length = (source->kind & KIND_MASK) == VALUE_ARRAY && source->pArray != nullptr
                                           ? source->pArray->length
                                           : 0;
                container.Release();
                container.SetUndefined();
                VM_Store(sp + 4, &container);
                VM_Error(s, "Variable Index [%d] out of range [%d]", index, length);
                return sp + 4;
            }
            container.Release();
            container.SetUndefined();
            MoveToStack(sp + 4, &element);
            return sp + 4;
        }
        case -3: // popaf: index, element reference, value
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue reference;
            VM_Load(sp + 4, &reference);
            RValue value;
            VM_Load(sp + 20, &value);
            if ((reference.kind & KIND_MASK) != VALUE_PTR || reference.ptr == nullptr)
            {
                VM_Error(s, "Array setup incorrect");
                value.Release();
                value.SetUndefined();
                return sp + 36;
            }
            {
                GCContextScope context(static_cast<QFLObject*>(g_ArrayWriteContainer));
                Array_SetOrAssign(static_cast<RValue*>(reference.ptr), &value, s->self, index);
            }
            g_ArrayWriteContainer = nullptr;
            value.Release();
            value.SetUndefined();
            return sp + 36;
        }
        case -4: // pushac: index, array value or pointer to one -> pointer to the element (an array)
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue container;
            VM_Load(sp + 4, &container);
            RValue* variable = (container.kind & KIND_MASK) == VALUE_PTR && container.ptr != nullptr
                                   ? static_cast<RValue*>(container.ptr)
                                   : &container;
            if ((variable->kind & KIND_MASK) != VALUE_ARRAY || variable->pArray == nullptr)
            {
                container.kind = VALUE_UNDEFINED;
                VM_Error(s, "variable is not an array");
                return sp + 4;
            }
            RValue* element = index >= 0 ? Array_MakeWritable(variable, index) : nullptr;
            if (element == nullptr)
            {
                const int32_t length = variable->pArray->length;
                container.kind = VALUE_UNDEFINED;
                VM_Error(s, "Variable Index [%d] out of range [%d]", index, length);
                return sp + 4;
            }
            if ((element->kind & KIND_MASK) != VALUE_ARRAY)
            {
                RValue array;
                RValue_SetArray(&array, Array_Create());
                *element = array;
            }
            if (element->pArray->owner == nullptr) element->pArray->owner = g_pArrayOwner;
            g_ArrayWriteContainer = variable->pArray->holder;
            // The collector keeps the arrays alive: the stack's reference can go.
            container.Release();
            container.SetUndefined();
            RValue pointer = RValue::MakePtr(element);
            MoveToStack(sp + 4, &pointer);
            return sp + 4;
        }
        case -5:
            g_pArrayOwner = reinterpret_cast<void*>(static_cast<intptr_t>(VM_Read<int32_t>(sp)));
            return sp + 4;
        case -8:
        case -9:
        {
            static void* saved = nullptr;
            if (sub == -8)
                saved = g_pArrayOwner;
            else
            {
                g_pArrayOwner = saved;
                saved = nullptr;
            }
            return sp;
        }
        case -10:
        {
            RValue v;
            VM_Load(sp, &v);
            const uint32_t k = v.kind & KIND_MASK;
            const bool nullish = k == VALUE_UNDEFINED || (k == VALUE_PTR && v.ptr == nullptr);
            v.kind = VALUE_UNDEFINED;
            sp -= 4;
            VM_Write<int32_t>(sp, nullish ? 1 : 0);
            return sp;
        }
        case -11:
        {
            // The operand word follows the instruction only when bit 30 is set; the form used by the
            // data file keeps it in the next word of the immediate-free form.
            VM_Error(s, "pushref is not part of this build");
            return sp;
        }
        case -6:
        case -7: VM_Error(s, "%s is not part of this build", VM_BreakName(sub)); return sp;
        case 0: return sp; // a breakpoint: there is no debugger to stop in
        default: VM_Error(s, "Unhandled break instruction %08x", word); return sp;
    }
}
} // namespace

const VMHandler g_VMHandlerTable[32] = {
    DoPush,     DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushImmediate, DoPop,        DoDup,         VM_DoConv,
    VM_DoMul,   VM_DoDiv,    VM_DoRem,     VM_DoMod,      VM_DoAdd,        VM_DoSub,     VM_DoAnd,      VM_DoOr,
    VM_DoXor,   VM_DoNeg,    VM_DoNot,     VM_DoShl,      VM_DoShr,        VM_DoSet,     DoBranch,      DoBranchTrue,
    DoBranchFalse, DoCall,   DoWith,       DoWith,        DoRet,           DoExit,       DoPopz,        DoBreak,
};

// ---- The loop and the entry ----------------------------------------------------------------------

namespace
{
// Resumes at the try record the pending unwind names.
uint8_t* Resume(VMState* s)
{
    uint8_t* sp = s->AtTop(g_VMUnwind.stackOffset) - 16;
    RValue thrown(VM_GetThrownValue());
    MoveToStack(sp, &thrown);
    g_VMPendingUnwind = false;
    s->argc = g_VMUnwind.argc;
    s->args = s->AtTop(g_VMUnwind.argsOffset);
    PublishArguments(s);
    const int32_t depth = g_VMUnwind.gcDepth + 1;
    if (g_GCContextStack.count > depth) GC_PopContext(g_GCContextStack.count - depth);
    g_VMUnwind.target = nullptr;
    return sp;
}

// Runs the state to its end; leaves early when an unwind is pending for an outer state.
void RunLoop(VMState* s)
{
    uint8_t* sp = s->sp;
    for (;;)
    {
        try
        {
            while (s->pc < s->codeLength)
            {
                if (sp - s->stackBlock < VM_STACK_MARGIN) VM_EnsureStack(s, &sp, 0);
                const int32_t pc = s->pc;
                s->currentInstruction = pc;
                const uint32_t word = VM_Read<uint32_t>(s->codeBytes + pc);
                s->pc = pc + VM_InstructionSize(word);
                s->sp = sp;
                sp = s->handlers[s->nextIndex++](word, sp, s->codeBytes + pc + 4, s);
                if (g_VMPendingUnwind)
                {
                    if (g_VMUnwind.target != s)
                    {
                        s->sp = sp;
                        return;
                    }
                    sp = Resume(s);
                }
                if (s->aborted) break;
                if (s->pc >= s->codeLength && s->depth > 0)
                {
                    // The function ended without `ret`: it returns real 0.
                    sp = VM_PopFrame(s) - 16;
                    VM_StoreReal(sp, 0);
                }
            }
            break;
        }
        catch (const KQQFLException& e)
        {
            VM_CurrentFrame = s;
            if (!VM_HasEnclosingHandler()) throw;
            VM_ThrowValue(e.Value());
            if (!g_VMPendingUnwind) throw;
            if (g_VMUnwind.target != s)
            {
                s->sp = sp;
                return;
            }
            sp = Resume(s);
        }
    }
    if (s->aborted) sp = s->AtTop(s->entryFrame);
    s->sp = sp;
}
} // namespace

void VM_ExecuteCode(CCode* code, QFLObject* self, QFLObject* other, RValue* result, QFLObject* locals, int32_t argc,
                    RValue* args, int32_t)
{
    if (code == nullptr || code->m_pCode == nullptr) return;
    VMBuffer* buffer = code->m_pCode;
    if (g_VMScriptTrace) g_ConsoleOutput.Output("script = %s\n", CodeName(code));
    if (!VMBuffer_Prepare(buffer, code->m_pName)) return;
    if (argc < 0 || args == nullptr) argc = 0;
    const int32_t declared = code->m_argCount;
    const int32_t n = argc > declared ? argc : declared;

    VMState state{};
    VMState* s = &state;
    // The arguments, the entry frame and the margin must fit before anything is written.
    const int64_t needed = 16 + 16 * int64_t{n} + kFrameBytes + VM_STACK_MARGIN;
    if (needed <= VM_STACK_STEP)
    {
        s->stackBlock = static_cast<uint8_t*>(VMStackPool_Acquire(false));
        s->stackLength = VM_STACK_STEP;
        s->poolBlock = true;
    }
    else
    {
        const int64_t length = (needed + VM_STACK_STEP - 1) / VM_STACK_STEP * VM_STACK_STEP;
        s->stackBlock = static_cast<uint8_t*>(
            MemoryManager::Allocate(static_cast<size_t>(length), "Files/Code/VM_Exec", __LINE__, false));
        s->stackLength = static_cast<int32_t>(length);
        s->poolBlock = false;
    }
    if (s->stackBlock == nullptr) return;
    uint8_t* argArea = s->Top() - 16 - 16 * n;
    if (argc > 0) std::memcpy(argArea, static_cast<const void*>(args), static_cast<size_t>(argc) * 16);
    WriteUndefined(argArea + 16 * argc, n - argc);

    RValue* savedArgs = g_pVMArguments;
    const int32_t savedCount = g_VMArgumentCount;
    void* savedOwner = g_pArrayOwner;

    auto* frame = reinterpret_cast<VMFrame*>(argArea - kFrameBytes);
    std::memset(static_cast<void*>(frame), 0, sizeof(VMFrame));
    frame->canary = VM_FRAME_CANARY;
    frame->previousFrame = -1;
    frame->argc = savedCount;
    frame->args = s->FromTop(argArea);

    s->self = self;
    s->other = other;
    s->code = code;
    s->lineInfo = code->m_pDebugInfo;
    s->source = code->m_pText;
    LoadBuffer(s, buffer);
    const int32_t entry = code->m_scriptFlag;
    s->pc = entry > 0 && entry < s->codeLength && s->indexOfOffset[entry / 4] >= 0 ? entry : 0;
    s->nextIndex = s->indexOfOffset[s->pc / 4];
    s->frame = frame;
    s->args = argArea;
    s->argc = n;
    s->entryFrame = s->FromTop(frame);
    s->sp = reinterpret_cast<uint8_t*>(frame);
    if (locals != nullptr)
    {
        s->locals = locals;
        s->localsOwnedByCaller = 1;
    }
    else
        s->locals = Locals_Create(code->m_localCount);

    s->outer = VM_CurrentFrame;
    if (s->outer != nullptr) s->outer->inner = s;
    VM_CurrentFrame = s;
    PublishArguments(s);
    g_pArrayOwner = self;

    auto finish = [&](bool copyBack) {
        VM_CurrentFrame = s->outer;
        if (s->outer != nullptr) s->outer->inner = nullptr;
        FreeTryRecords(s->frame != nullptr ? s->frame : frame);
        if (copyBack && argc > 0) std::memcpy(static_cast<void*>(args), s->args, static_cast<size_t>(argc) * 16);
        for (int32_t i = argc; i < n; ++i)
            VM_ReleaseAt(s->args + 16 * i);
        g_pVMArguments = savedArgs;
        g_VMArgumentCount = savedCount;
        g_pArrayOwner = savedOwner;
        if (s->poolBlock)
            VMStackPool_Release(s->stackBlock);
        else
            MEM_FREE(s->stackBlock);
        if (s->localsOwnedByCaller == 0 && s->locals != nullptr) Locals_Free(s->locals);
    };

    try
    {
        RunLoop(s);
    }
    catch (...)
    {
        while (s->depth > 0)
            VM_PopFrame(s);
        finish(true);
        throw;
    }
    // An unwind for an outer state leaves this entry's calls behind.
    while (s->depth > 0)
        VM_PopFrame(s);
    uint8_t* sp = s->sp;
    uint8_t* entryFrame = s->AtTop(s->entryFrame);
    if (sp < entryFrame && !g_VMPendingUnwind)
    {
        RValue top;
        VM_Load(sp, &top);
        if (result != nullptr) *result = top;
        top.Release();
        top.SetUndefined();
    }
    finish(!g_VMPendingUnwind);
}
