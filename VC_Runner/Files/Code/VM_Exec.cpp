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

} // namespace

void VM_LoadBuffer(VMState* s, VMBuffer* buffer)
{
    s->buffer = buffer;
    s->codeBytes = buffer->m_code;
    s->codeLength = buffer->m_length;
    s->handlers = reinterpret_cast<VMHandler*>(buffer->m_handlers);
    s->indexOfOffset = buffer->m_offsetMap;
}

void VM_PublishArguments(VMState* s)
{
    g_pVMArguments = reinterpret_cast<RValue*>(s->args);
    g_VMArgumentCount = s->argc;
}

const char* VM_CodeName(const CCode* code)
{
    return code != nullptr && code->m_pName != nullptr ? code->m_pName : "<unknown>";
}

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
    // `with` blocks the callee left open end with it.
    VM_DropWithRecords(s, reinterpret_cast<uint8_t*>(f));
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
    if (buffer != nullptr) VM_LoadBuffer(s, buffer);
    s->nextIndex = s->indexOfOffset[s->pc / 4];
    --s->depth;
    VM_PublishArguments(s);
    g_pArrayOwner = s->self;
    return calleeArgs + 16 * calleeArgc;
}

// ---- Branches ------------------------------------------------------------------------------------

namespace
{
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    VM_Jump(s, VM_BranchTarget(s, word));
    return sp;
}
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    if (VM_Read<int32_t>(sp) != 0) VM_Jump(s, VM_BranchTarget(s, word));
    return sp + 4;
}
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    if (VM_Read<int32_t>(sp) == 0) VM_Jump(s, VM_BranchTarget(s, word));
    return sp + 4;
}

// ---- Return --------------------------------------------------------------------------------------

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
        VM_MoveToStack(sp, &value);
        return sp;
    }
    uint8_t* out = VM_PopFrame(s) - 16;
    VM_MoveToStack(out, &value);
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

} // namespace

const VMHandler g_VMHandlerTable[32] = {
    VM_DoPush,   VM_DoPushLocal, VM_DoPushGlobal, VM_DoPushBuiltin, VM_DoPushImmediate, VM_DoPop,  VM_DoDup,
    VM_DoConv,   VM_DoMul,       VM_DoDiv,        VM_DoRem,         VM_DoMod,           VM_DoAdd,  VM_DoSub,
    VM_DoAnd,    VM_DoOr,        VM_DoXor,        VM_DoNeg,         VM_DoNot,           VM_DoShl,  VM_DoShr,
    VM_DoSet,    DoBranch,       DoBranchTrue,    DoBranchFalse,    VM_DoCall,          VM_DoPushEnv,
    VM_DoPopEnv, DoRet,          DoExit,          VM_DoPopz,        VM_DoBreak,
};

// ---- The loop and the entry ----------------------------------------------------------------------

namespace
{
// Resumes at the try record the pending unwind names.
uint8_t* Resume(VMState* s)
{
    uint8_t* sp = s->AtTop(g_VMUnwind.stackOffset) - 16;
    VM_DropWithRecords(s, sp + 16);
    RValue thrown(VM_GetThrownValue());
    VM_MoveToStack(sp, &thrown);
    g_VMPendingUnwind = false;
    s->argc = g_VMUnwind.argc;
    s->args = s->AtTop(g_VMUnwind.argsOffset);
    VM_PublishArguments(s);
    const int32_t depth = g_VMUnwind.gcDepth + 1;
    if (g_GCContextStack.count > depth) GC_PopContext(g_GCContextStack.count - depth);
    g_VMUnwind.target = nullptr;
    return sp;
}

// Runs the state to its end; leaves early when an unwind is pending for an outer state.
void RunLoop(VMState* s)
{
    uint8_t* sp = s->sp;
    // With a debug server the debug loop runs: stepping, pause requests and breakpoints.
    const bool debugging = VM_DebuggerPresent();
    for (;;)
    {
        try
        {
            while (s->pc < s->codeLength)
            {
                if (sp - s->stackBlock < VM_STACK_MARGIN) VM_EnsureStack(s, &sp, 0);
                if (debugging)
                    sp = VM_DebugStep(s, sp);
                else
                {
                    const int32_t pc = s->pc;
                    s->currentInstruction = pc;
                    const uint32_t word = VM_Read<uint32_t>(s->codeBytes + pc);
                    s->pc = pc + VM_InstructionSize(word);
                    s->sp = sp;
                    sp = s->handlers[s->nextIndex++](word, sp, s->codeBytes + pc + 4, s);
                }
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

namespace
{
// Runs a prepared buffer: the byte code of `code`, or (code null) a buffer of its own such as a
// debugger expression.
void ExecuteBuffer(CCode* code, VMBuffer* buffer, QFLObject* self, QFLObject* other, RValue* result,
                   QFLObject* locals, int32_t argc, RValue* args)
{
    if (argc < 0 || args == nullptr) argc = 0;
    const int32_t declared = code != nullptr ? code->m_argCount : (buffer->m_argumentWord & 0x1FFF);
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
    VM_WriteUndefined(argArea + 16 * argc, n - argc);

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
    s->lineInfo = code != nullptr ? code->m_pDebugInfo : nullptr;
    s->source = code != nullptr ? code->m_pText : nullptr;
    VM_LoadBuffer(s, buffer);
    const int32_t entry = code != nullptr ? code->m_scriptFlag : 0;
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
        s->locals = Locals_Create(code != nullptr ? code->m_localCount : buffer->m_localCount);

    s->outer = VM_CurrentFrame;
    if (s->outer != nullptr) s->outer->inner = s;
    VM_CurrentFrame = s;
    VM_PublishArguments(s);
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
        VM_DropWithRecords(s, nullptr);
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
} // namespace

void VM_ExecuteCode(CCode* code, QFLObject* self, QFLObject* other, RValue* result, QFLObject* locals, int32_t argc,
                    RValue* args, int32_t)
{
    if (code == nullptr || code->m_pCode == nullptr) return;
    if (g_VMScriptTrace) g_ConsoleOutput.Output("script = %s\n", VM_CodeName(code));
    if (!VMBuffer_Prepare(code->m_pCode, code->m_pName)) return;
    ExecuteBuffer(code, code->m_pCode, self, other, result, locals, argc, args);
}

bool VM_RunFrame(VMBuffer* buffer, RValue* result)
{
    result->Release();
    result->SetUndefined();
    if (buffer == nullptr || !VMBuffer_Prepare(buffer, "<debugger expression>")) return true;
    ErrorQuietScope quiet;
    Error_ClearMarked();
    QFLObject* self = VM_CurrentFrame != nullptr ? VM_CurrentFrame->self : nullptr;
    QFLObject* other = VM_CurrentFrame != nullptr ? VM_CurrentFrame->other : nullptr;
    bool raised = false;
    try
    {
        ExecuteBuffer(nullptr, buffer, self, other, result, nullptr, 0, nullptr);
    }
    catch (const KQQFLException&)
    {
        raised = true;
    }
    return raised || Error_IsMarked();
}
