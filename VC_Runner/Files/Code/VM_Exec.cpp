// The byte-code machine: entry and exit, the fast loop, frames, returns, stack growth, and the
// handlers that move values (constants, variables, stack operations), branch and call.
#include "Code/VM_Exec.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_Convert.h"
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
#include "Debug/Debug_Profiler.h"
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
uint64_t g_VMCellEpoch = 1;
VMUnwind g_VMUnwind = {};
uint8_t* g_VMCallArguments = nullptr;

// 32 items per block; a block leaves room for the items to start on a multiple of the item size.
constinit MemoryPool g_VMStackPool(VM_STACK_BLOCK_BYTES, 33 * VM_STACK_BLOCK_BYTES + 16, 32, 1024 * 1024);

namespace
{
// Static start-up of the machine's module: its stack pool joins the memory manager's statistics.
[[maybe_unused]] const bool g_stackPoolRegistered = (MemoryManager::SetStackPool(&g_VMStackPool), true);

constexpr int32_t kFrameBytes = static_cast<int32_t>(sizeof(VMFrame));

// False (the run ended) when the frame record's guard word is broken.
bool CheckCanary(VMState* s, const VMFrame* frame)
{
    if (frame != nullptr && frame->canary == VM_FRAME_CANARY) return true;
    VM_FrameGuardBroken(s);
    return false;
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

// ---- Kept locals ---------------------------------------------------------------------------------

namespace
{
// The locals objects kept for the next run of their code, newest last.
struct VMKeptLocals
{
    static constexpr int32_t kCapacity = 64;
    // How many of the newest entries a run looks through for its code.
    static constexpr int32_t kLookBack = 4;
    QFLObject* objects[kCapacity];
    const CCode* codes[kCapacity];
    int32_t count = 0;
};
VMKeptLocals g_vmKeptLocals;

bool LocalsKeepable(const QFLObject* locals)
{
    return typeid(*locals) == typeid(QFLObject) && locals->m_objectKind == OBJECT_KIND_STRUCT &&
           locals->m_prototype == nullptr && locals->m_fixed == nullptr && locals->m_weakRefs.Count() == 0 &&
           locals->m_getOwnProperty == nullptr && locals->m_deleteProperty == nullptr &&
           locals->m_defineOwnProperty == nullptr && locals->m_members != nullptr &&
           locals->m_members->capacity <= 16;
}
} // namespace

QFLObject* VM_AcquireLocals(const CCode* code, int32_t n)
{
    if (n <= 0) return nullptr;
    VMKeptLocals& kept = g_vmKeptLocals;
    if (code != nullptr && kept.count > 0 && !VM_DebuggerPresent())
    {
        const int32_t last = kept.count - 1;
        const int32_t first = last - VMKeptLocals::kLookBack + 1 > 0 ? last - VMKeptLocals::kLookBack + 1 : 0;
        for (int32_t i = last; i >= first; --i)
        {
            if (kept.codes[i] != code) continue;
            QFLObject* locals = kept.objects[i];
            for (int32_t j = i; j < last; ++j)
            {
                kept.objects[j] = kept.objects[j + 1];
                kept.codes[j] = kept.codes[j + 1];
            }
            --kept.count;
            locals->ReviveKept(n);
            locals->m_className = "Locals";
            return locals;
        }
    }
    return Locals_Create(n);
}

void VM_ReleaseLocals(const CCode* code, QFLObject* locals)
{
    if (locals == nullptr) return;
    VMKeptLocals& kept = g_vmKeptLocals;
    if (code != nullptr && kept.count < VMKeptLocals::kCapacity && LocalsKeepable(locals) && !VM_DebuggerPresent())
    {
        // Kept with its member cells: the fast loop's cells found in it stay its own.
        locals->RetireKeepingMembers();
        kept.objects[kept.count] = locals;
        kept.codes[kept.count] = code;
        ++kept.count;
        return;
    }
    // Its cells go, and another object may take its address: no cell found in it is used again.
    ++g_VMCellEpoch;
    Locals_Free(locals);
}

void VM_MaterializeLocals(VMState* s)
{
    RValue* slots = VM_LocalSlots(s);
    if (slots == nullptr) return;
    QFLObject* locals = VM_AcquireLocals(s->code, s->code->m_localCount);
    const int32_t* ids = VM_CellSlotIds(s->cells);
    const auto count = static_cast<int32_t>(s->cells[0].count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Only numbers, strings and undefined reach a slot: the value (and a string's reference)
        // moves into the member's cell, which a new or kept locals object holds unset.
        if ((slots[i].kind & KIND_MASK) == VALUE_UNSET) continue;
        RValue* cell = locals->GetMemberForWrite(ids[i]);
        cell->Release();
        std::memcpy(static_cast<void*>(cell), &slots[i], sizeof(RValue));
        VM_StoreWords(reinterpret_cast<uint8_t*>(slots + i), 0, VM_KindWord(VALUE_UNSET));
    }
    s->locals = locals;
    s->localSlots = 0;
    // The cells found in the slots are not the object's.
    ++g_VMCellEpoch;
}

void VM_DrainLocals()
{
    VMKeptLocals& kept = g_vmKeptLocals;
    while (kept.count > 0)
    {
        QFLObject* locals = kept.objects[--kept.count];
        // Registered again only to be retired the usual way (its members, hash and the pool).
        locals->ReviveKept(0);
        ++g_VMCellEpoch;
        Locals_Free(locals);
    }
}

// ---- Values, errors, growth and frames -----------------------------------------------------------

void VM_ReleaseOwnedAt(uint8_t* p)
{
    RValue v;
    VM_Load(p, &v);
    v.Release();
    v.SetUndefined();
    VM_StoreWords(p, 0, VM_KindWord(VALUE_UNDEFINED));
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
        s->top = block + length;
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
        // Cells found in local slots of the old block are gone with it.
        ++g_VMCellEpoch;
    }
}

void VM_FrameGuardBroken(VMState* s)
{
    Error_SetMarked(true);
    if (!s->corrupt)
    {
        // Nothing the frames hold is read again: their values and records stay where they are.
        s->corrupt = true;
        s->aborted = true;
        s->depth = 0;
        s->pc = s->codeLength;
    }
    if (Error_IsQuiet()) return;
    // Not a script exception: no try block may resume inside frames that cannot be trusted.
    Error_Report("the byte-code stack was overwritten (frame guard broken)", true, true);
    std::exit(1);
}

void VM_ValuesMissing(VMState* s, const char* what, int32_t count)
{
    VM_Error(s, "%s :: %d values are not on the stack", what, count);
}

bool VM_CheckStackBase(VMState* s, uint8_t* sp)
{
    uint8_t* base = s->Base();
    if (sp <= base - VM_FRAME_GUARD_BYTES) return true;
    uint64_t touched = 0;
    for (int32_t i = 0; i < VM_FRAME_GUARD_BYTES; i += 8)
        touched |= VM_Read<uint64_t>(base + i);
    if (sp <= base && touched == 0) return true;
    // The instruction took more values than the function had: what it wrote past them is cleared,
    // and the stack resumes empty.
    std::memset(base, 0, VM_FRAME_GUARD_BYTES);
    s->sp = base;
    VM_Error(s, "the byte-code stack underflowed in %s", VM_CodeName(s->code));
    return false;
}

uint8_t* VM_PopFrame(VMState* s)
{
    VMFrame* f = s->frame;
    if (!CheckCanary(s, f)) return s->AtTop(s->entryFrame) - VM_FRAME_GUARD_BYTES;
    if (s->localSlots == 0 && s->localsOwnedByCaller == 0 && s->locals != nullptr && s->locals != f->locals)
        VM_ReleaseLocals(s->code, s->locals);
    if (f->tryRecord != nullptr) FreeTryRecords(f);
    // `with` blocks the callee left open end with it.
    if (s->withCount > 0) VM_DropWithRecords(s, reinterpret_cast<uint8_t*>(f));
    return VM_PopCallFrame(s);
}

void VM_ReleaseLeft(VMState* s, uint8_t* sp, int32_t kept, int32_t index)
{
    const uint8_t* base = s->Base();
    if (sp + kept >= base || s->corrupt || s->buffer == nullptr || s->frame->canary != VM_FRAME_CANARY) return;
    const int32_t entry = s->code != nullptr ? s->code->m_scriptFlag : 0;
    const int32_t start = entry > 0 && entry < s->codeLength && s->indexOfOffset[entry / 4] >= 0 ? entry : 0;
    const int32_t* left = VMBuffer_StackLeft(s->buffer, start, index);
    if (left == nullptr || left[0] != base - sp) return;
    for (int32_t i = 0; i < left[1]; ++i)
    {
        if (left[2 + i] / 2 < kept) continue;
        uint8_t* p = sp + left[2 + i] / 2;
        if ((left[2 + i] & 1) == 0)
        {
            VM_ReleaseAt(p);
            continue;
        }
        RValue text;
        text.pString = VM_Read<QFLString*>(p);
        text.kind = VALUE_STRING;
        text.Release();
        text.SetUndefined();
        VM_Write<QFLString*>(p, nullptr);
    }
}

uint8_t* VM_EndCall(VMState* s, uint8_t* sp)
{
    VM_ReleaseLeft(s, sp, 0, s->indexOfOffset[s->codeLength / 4]);
    sp = VM_PopFrame(s) - 16;
    VM_StoreReal(sp, 0);
    return sp;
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
    // What lies below the value returned goes with the call.
    VM_ReleaseLeft(s, sp, type == 15 ? 0 : type == 5 ? 16 : VM_TypeSize(type),
                   s->indexOfOffset[s->currentInstruction / 4]);
    if (type == 5)
    {
        // A variable moves with its reference as its two words, without a value's copy and release.
        const uint64_t payload = VM_Read<uint64_t>(sp);
        const uint64_t flagsAndKind = VM_Read<uint64_t>(sp + 8);
        if (s->depth == 0)
        {
            s->pc = s->codeLength;
            return sp;
        }
        uint8_t* out = VM_PopFrame(s) - 16;
        VM_StoreWords(out, payload, flagsAndKind);
        return out;
    }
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
    // The entry's own code leaves its stack as it is: its top is the run's result.
    if (s->depth == 0)
    {
        s->pc = s->codeLength;
        return sp;
    }
    VM_ReleaseLeft(s, sp, 0, s->indexOfOffset[s->currentInstruction / 4]);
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
// The fast loop's operation addresses, known once the loop was asked for them.
const void* const* g_vmFastLabels = nullptr;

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

// ---- The fast loop -------------------------------------------------------------------------------

// A value on the stack is {payload (8 bytes), flags (4), kind (4)}.
constexpr int32_t kValueKindAt = 12;

uint32_t FastKindAt(const uint8_t* p)
{
    return VM_Read<uint32_t>(p + kValueKindAt) & KIND_MASK;
}

// A number operand of a comparison or an arithmetic form: raw double (0), raw int32 (2) or a
// variable (5) holding a real, a bool (read as its real) or an int32. False for anything else.
bool FastNumber(uint32_t type, const uint8_t* p, bool realOnly, double* d, int64_t* l, bool* isDouble)
{
    switch (type)
    {
        case 0:
            *d = VM_Read<double>(p);
            *isDouble = true;
            return true;
        case 2:
            *l = VM_Read<int32_t>(p);
            *isDouble = false;
            return true;
        case 5:
        {
            const uint32_t kind = FastKindAt(p);
            if (kind == VALUE_REAL || (!realOnly && kind == VALUE_BOOL))
            {
                *d = VM_Read<double>(p);
                *isDouble = true;
                return true;
            }
            if (!realOnly && kind == VALUE_INT32)
            {
                *l = VM_Read<int32_t>(p);
                *isDouble = false;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// `set` on numbers, as its handler decides it; returns the new stack pointer, or null for the
// handler (a NaN difference is left to it). The loop's stack pointer is passed by value, so that it
// stays in a register.
uint8_t* FastSet(uint32_t word, uint8_t* sp, const uint8_t* base)
{
    const uint32_t top = (word >> 16) & 0xF;
    const uint32_t deep = (word >> 20) & 0xF;
    uint8_t* deepAt = sp + VM_TypeSize(top);
    if (deepAt + VM_TypeSize(deep) > base) return nullptr;
    double x = 0, y = 0;
    int64_t a = 0, b = 0;
    bool xd = false, yd = false;
    if (!FastNumber(deep, deepAt, false, &x, &a, &xd) || !FastNumber(top, sp, false, &y, &b, &yd))
        return nullptr;
    const auto kind = static_cast<int32_t>((word >> 8) & 0xFF);
    bool result;
    if (xd || yd)
    {
        const double difference = (xd ? x : static_cast<double>(a)) - (yd ? y : static_cast<double>(b));
        if (std::isnan(difference)) return nullptr;
        result = VM_CompareDecide(kind, difference, g_MathEpsilon);
    }
    else
        result = VM_CompareDecide(kind, a < b ? -1 : a > b ? 1 : 0, 0.5);
    uint8_t* out = deepAt + VM_TypeSize(deep) - 4;
    VM_Write<int32_t>(out, result ? 1 : 0);
    return out;
}

enum class FastArithOp
{
    Add,
    Sub,
    Mul,
    Div
};

template <FastArithOp Op, typename T> T FastApply(T x, T y)
{
    if constexpr (Op == FastArithOp::Add) return x + y;
    if constexpr (Op == FastArithOp::Sub) return x - y;
    if constexpr (Op == FastArithOp::Mul) return x * y;
    return x / y;
}

// The forms of add, sub, mul and div that their handler computes without its general path: two raw
// doubles, two raw int32s (not div), and a real variable with a real variable, an int32 or a double.
// Null when the operands are not of these kinds or not both on the running function's stack.
template <FastArithOp Op> uint8_t* FastArith(uint32_t word, uint8_t* sp, const uint8_t* base)
{
    const uint32_t top = (word >> 16) & 0xF;
    const uint32_t deep = (word >> 20) & 0xF;
    if (sp + VM_TypeSize(top) + VM_TypeSize(deep) > base) return nullptr;
    if (top == 0 && deep == 0)
    {
        VM_Write<double>(sp + 8, FastApply<Op>(VM_Read<double>(sp + 8), VM_Read<double>(sp)));
        return sp + 8;
    }
    if constexpr (Op != FastArithOp::Div)
        if (top == 2 && deep == 2)
        {
            const int64_t v = FastApply<Op>(int64_t{VM_Read<int32_t>(sp + 4)}, int64_t{VM_Read<int32_t>(sp)});
            VM_Write<int32_t>(sp + 4, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
            return sp + 4;
        }
    if (deep != 5 || (top != 5 && top != 2 && top != 0)) return nullptr;
    uint8_t* deepAt = sp + VM_TypeSize(top);
    if (FastKindAt(deepAt) != VALUE_REAL) return nullptr;
    double y;
    if (top == 5)
    {
        if (FastKindAt(sp) != VALUE_REAL) return nullptr;
        y = VM_Read<double>(sp);
    }
    else
        y = top == 2 ? VM_Read<int32_t>(sp) : VM_Read<double>(sp);
    VM_StoreReal(deepAt, FastApply<Op>(VM_Read<double>(deepAt), y));
    return deepAt;
}

// The cell of a local variable of the running locals object, found there and kept in the cache
// entry (for a store the member is made when missing, for a read null when the object has no own
// member). Null also when there is no locals object. Out of line: the loop inlines only the test of
// the cache entry.
__attribute__((noinline)) RValue* FastLocalCellLookup(VMState* s, VMCellCache* entry, int32_t slot, uint64_t epoch,
                                                      bool write)
{
    QFLObject* locals = s->locals;
    RValue* cell;
    if (RValue* slots = VM_LocalSlots(s))
        cell = &slots[entry - s->cells - 1];
    else if (locals == nullptr)
        return nullptr;
    else
        cell = write ? locals->GetMemberForWrite(slot) : locals->FindOwnSlot(slot);
    if (cell != nullptr)
    {
        entry->epoch = epoch;
        entry->cell = cell;
    }
    return cell;
}
// The cell of the local a decoded read or store names: the cache entry when it is current, else
// its frame slot while the running call keeps its locals in slots (`slotCells`, the call's first
// slot, reloaded by the loop wherever the slots may have moved into a locals object or the stack
// block may have moved), else FastLocalCellLookup. A slot run never fills the cache and runs at an
// epoch no entry holds (kFastSlotRunEpoch once a call or a return left it running, else one moved
// since): no entry is current in a slot run, which thus reads its slots without a lookup however
// often built-in calls move the epoch.
inline RValue* FastLocalCell(VMState* s, RValue* slotCells, VMCellCache* cells, const VMDecoded* d, uint64_t epoch,
                             bool write)
{
    VMCellCache* entry = &cells[d->cell];
    if (entry->epoch == epoch) return entry->cell;
    if (slotCells != nullptr) return &slotCells[d->cell - 1];
    return FastLocalCellLookup(s, entry, d->slot, epoch, write);
}
// Makes the cell epoch one for running the state's buffer on its locals: the current one stays
// while the buffer's cells were found in these locals, else (or with `move`) the epoch moves and
// the cache names these locals.
inline uint64_t FastCellEpoch(VMState* s, bool move)
{
    VMCellCache* header = s->cells;
    const void* owner = s->localSlots != 0 ? static_cast<const void*>(VM_LocalSlots(s)) : s->locals;
    if (move || header->owner != owner)
    {
        header->owner = owner;
        return ++g_VMCellEpoch;
    }
    return g_VMCellEpoch;
}

// The epoch of a slot run that a call or a return left running: no cache entry is ever found at it
// (the machine's epoch counts up from 1 and never reaches it), so the run reads its slots, and the
// cache's owner and entries stay as the last run on a locals object left them, naming what they
// were found in.
constexpr uint64_t kFastSlotRunEpoch = ~uint64_t{0};

// FastCellEpoch without a move, for the running call a byte-code call or return left the loop in
// (its `cells` and `slotCells` just loaded): a slot run takes kFastSlotRunEpoch.
inline uint64_t FastCallEpoch(VMState* s, VMCellCache* cells, const RValue* slotCells)
{
    if (slotCells != nullptr) return kFastSlotRunEpoch;
    if (cells->owner != s->locals)
    {
        cells->owner = s->locals;
        return ++g_VMCellEpoch;
    }
    return g_VMCellEpoch;
}

// The real held by the local of a push.l (false when it holds anything else or is missing).
inline __attribute__((always_inline)) bool FastLocalReal(VMState* s, RValue* slotCells, const VMDecoded* d,
                                                         VMCellCache* cells, uint64_t epoch, double* out)
{
    const RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, false);
    if (cell == nullptr || (cell->kind & KIND_MASK) != VALUE_REAL) return false;
    *out = cell->val;
    return true;
}

// A `call` of a value (the callee on top, the self value below it, then argc arguments) that the
// value call would enter by the method's plain entry with nothing else to do: a method object with
// no members (no bound arguments before the given ones, no "length" to pad them to), a byte-code
// body on its own locals whose plain entry fits the call, no captured scope where it has locals,
// and a self value that is an object or a number. Gives the code and the self and other the body
// runs on, as the value call picks them; false for any other call.
inline __attribute__((always_inline)) bool FastPlainMethodCall(const VMState* s, const uint8_t* sp,
                                                               int32_t argc, CCode** codeOut,
                                                               QFLObject** selfOut, QFLObject** otherOut)
{
    if (FastKindAt(sp) != VALUE_OBJECT) return false;
    const auto* object = VM_Read<const QFLObject*>(sp);
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_METHOD || object->m_members != nullptr)
        return false;
    const auto* method = static_cast<const QFLMethod*>(object);
    if (method->m_compiled != nullptr || method->m_script == nullptr) return false;
    CCode* code = method->m_script->m_code;
    if (code == nullptr || (code->m_flags & 4) != 0 || !VM_PlainCallFits(s, sp + 32, code, argc))
        return false;
    if (code->m_localCount > 0 && (method->m_closureScope.kind & KIND_MASK) == VALUE_OBJECT &&
        method->m_closureScope.pObj != nullptr)
        return false;
    QFLObject* resolved;
    switch (FastKindAt(sp + 16))
    {
        case VALUE_OBJECT:
            resolved = VM_Read<QFLObject*>(sp + 16);
            break;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            resolved = s->self;
            break;
        default:
            return false;
    }
    const bool optionClear = g_MethodCallOption;
    if ((method->m_boundSelf.kind & KIND_MASK) == VALUE_OBJECT && method->m_boundSelf.pObj != nullptr)
    {
        *selfOut = method->m_boundSelf.pObj;
        *otherOut = optionClear ? resolved : s->other;
    }
    else
    {
        *selfOut = resolved;
        *otherOut = optionClear ? s->self : s->other;
    }
    *codeOut = code;
    return true;
}

constexpr uint32_t kFastPushKinds = KIND_MASK_NUMERIC | (1u << VALUE_UNDEFINED);
constexpr uint32_t kFastElementKinds =
    (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL);
constexpr uint32_t kFastStoreKinds = KIND_MASK_NUMERIC | (1u << VALUE_UNDEFINED) | (1u << VALUE_STRING);

// The fast loop: runs the state from its next instruction, the common forms in place and every
// other instruction through its handler, exactly as the handlers would. Returns false when it left
// for an unwind pending for an outer state (s->sp set), true when the run is over (the code ended at
// depth 0 or a recorded-only error ended it; *spOut the stack pointer).
// Under GCC each form keeps its own dispatch jump: merged into a few shared jumps they would give the
// branch predictor one target history for many instructions.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse")))
#endif
bool FastLoop(VMState* s, uint8_t** spOut)
{
    static const void* const kLabels[VM_FAST_COUNT] = {
        &&handler,
        &&end,
        &&push4,
        &&push8,
        &&pushImmediate,
        &&pushLocal,
        &&storeLocal,
        &&pushLocalElement,
        &&storeLocalElement,
        &&convIntToVariable,
        &&convVariableToInt,
        &&convVariableToBool,
        &&branch,
        &&branchTrue,
        &&branchFalse,
        &&set,
        &&add,
        &&sub,
        &&mul,
        &&div,
        &&popzVariable,
        &&pushArgument,
        &&pushVariable,
        &&popVariable,
        &&popEnv,
        &&callBuiltin,
        &&callScript,
        &&callValue,
        &&ret,
        &&localCompareBranch,
        &&localArith,
        &&localArithStore,
        &&pushIntAsReal,
        &&constArith,
        &&addVariables,
        &&subVariables,
        &&mulVariables,
        &&divVariables,
        &&updateVariable,
        &&argumentToLocal,
        &&returnLocal,
    };
    if (s == nullptr)
    {
        // Asked for the operations' addresses only (VM_FastLabels).
        g_vmFastLabels = kLabels;
        return true;
    }
    uint8_t* sp = *spOut;
    // The running instruction; its index is its place in the buffer's decoded instructions, which
    // are read from the state where the index is needed, to keep one register free.
    const VMDecoded* d = &s->decoded[s->nextIndex];
    VMCellCache* cells = s->cells;
    uint64_t epoch = FastCellEpoch(s, true);
    RValue* slotCells = VM_LocalSlots(s);
    // Forms that push run in place while the stack pointer is above the margin of the stack block.
    const uint8_t* stackLimit = s->stackBlock + VM_STACK_MARGIN;
    // The forms that take values run in place only while the values are on the running function's
    // stack; the handler otherwise (it reports the underflow).
    const uint8_t* base = s->Base();
    if (s->pc >= s->codeLength) goto finished;

#define VM_FAST_DISPATCH() goto* d->label
#define VM_FAST_NEXT()                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        ++d;                                                                                                 \
        VM_FAST_DISPATCH();                                                                                  \
    } while (0)
#define VM_FAST_JUMP(i)                                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        d = &s->decoded[i];                                                                                  \
        VM_FAST_DISPATCH();                                                                                  \
    } while (0)
// Forms that push: the stack grows through the handler when the margin is reached.
#define VM_FAST_ROOM()                                                                                       \
    if (sp < stackLimit) goto handler

    VM_FAST_DISPATCH();

push4:
    VM_FAST_ROOM();
    sp -= 4;
    VM_Write<uint32_t>(sp, static_cast<uint32_t>(d->operand));
    VM_FAST_NEXT();
push8:
    VM_FAST_ROOM();
    sp -= 8;
    VM_Write<int64_t>(sp, d->operand);
    VM_FAST_NEXT();
pushImmediate:
    VM_FAST_ROOM();
    sp -= 4;
    VM_Write<int32_t>(sp, static_cast<int16_t>(d->word & 0xFFFF));
    VM_FAST_NEXT();
pushLocal:
{
    VM_FAST_ROOM();
    RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, false);
    if (cell == nullptr) goto handler;
    const uint32_t kind = cell->kind & KIND_MASK;
    if (kind == VALUE_STRING)
    {
        // The pushed copy holds its own reference.
        if (cell->pString != nullptr) ++cell->pString->refCount;
    }
    else if (kind == VALUE_OBJECT && (cell->pObj == nullptr || cell->pObj->m_objectKind != OBJECT_KIND_PROPERTY))
    {
        // An object's copy takes its reference as the handler's copy takes it, with no collector
        // context (the write barrier of no container).
        if (cell->pObj != nullptr) GC_WriteBarrier(nullptr, cell->pObj);
    }
    else if (!KindIn(kind, kFastPushKinds))
    {
        // Arrays are copied as the handler copies them; what the general read must see goes to the
        // handler.
        uint8_t* out = VM_PushCellCopy(sp, cell);
        if (out == nullptr) goto handler;
        sp = out;
        VM_FAST_NEXT();
    }
    sp -= 16;
    VM_Store(sp, cell);
    VM_FAST_NEXT();
}
pushArgument:
{
    // An argument the running function was not given is undefined.
    VM_FAST_ROOM();
    if (d->slot >= s->argc)
    {
        sp -= 16;
        VM_StoreWords(sp, 0, VM_KindWord(VALUE_UNDEFINED));
        VM_FAST_NEXT();
    }
    const uint8_t* argument = s->args + 16 * d->slot;
    const uint32_t kind = FastKindAt(argument);
    if (kind == VALUE_STRING)
    {
        auto* text = VM_Read<QFLString*>(argument);
        if (text != nullptr) ++text->refCount;
    }
    else if (!KindIn(kind, kFastPushKinds))
        goto handler;
    sp -= 16;
    std::memcpy(sp, argument, 16);
    VM_FAST_NEXT();
}
argumentToLocal:
{
    // An argument the running function was given, of a kind both forms copy in place, goes straight
    // into the local (a string with the reference the push would take); anything else runs as the
    // two do.
    if (d->slot >= s->argc) goto* kLabels[d->single];
    const uint8_t* argument = s->args + 16 * d->slot;
    const uint32_t kind = FastKindAt(argument);
    if (kind != VALUE_STRING && !KindIn(kind, kFastPushKinds)) goto* kLabels[d->single];
    RValue* cell = FastLocalCell(s, slotCells, cells, d + 1, epoch, true);
    if (cell == nullptr) goto* kLabels[d->single];
    const uint32_t old = cell->kind & KIND_MASK;
    if (KindIn(old, KIND_MASK_OWNS_REF) || old == VALUE_ACCESSOR) goto* kLabels[d->single];
    if (kind == VALUE_STRING)
    {
        auto* text = VM_Read<QFLString*>(argument);
        if (text != nullptr) ++text->refCount;
    }
    std::memcpy(static_cast<void*>(cell), argument, sizeof(RValue));
    d += 2;
    VM_FAST_DISPATCH();
}
storeLocal:
{
    uint8_t* value = sp + d->skip;
    if (value + 16 > base) goto handler;
    if (!KindIn(FastKindAt(value), kFastStoreKinds)) goto handler;
    RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, true);
    if (cell == nullptr) goto handler;
    const uint32_t old = cell->kind & KIND_MASK;
    if (KindIn(old, KIND_MASK_OWNS_REF) || old == VALUE_ACCESSOR) goto handler;
    // The value (and a string's reference) moves from the stack into the cell.
    std::memcpy(static_cast<void*>(cell), value, sizeof(RValue));
    sp = value + 16;
    VM_FAST_NEXT();
}
pushLocalElement:
{
    // As the general read of an element: the array is stamped with the running owner and the last
    // write holder forgotten; anything but a number in range goes to the handler.
    VM_FAST_ROOM();
    if (sp + 4 > base) goto handler;
    const RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, false);
    if (cell == nullptr || cell->kind != VALUE_ARRAY || cell->pArray == nullptr) goto handler;
    QFLArray* array = cell->pArray;
    const int32_t i = VM_Read<int32_t>(sp);
    if (i < 0 || i >= array->length || array->items == nullptr) goto handler;
    const RValue* element = &array->items[i];
    if (!KindIn(element->kind & KIND_MASK, kFastElementKinds)) goto handler;
    if (g_ArrayCopyOnWrite && array->owner == nullptr) array->owner = g_pArrayOwner;
    g_ArrayLastWriteHolder = nullptr;
    sp -= 12;
    VM_Store(sp, element);
    VM_FAST_NEXT();
}
storeLocalElement:
{
    // A real over a real element in range, as the array layer writes it: the array is neither
    // immutable nor shared with another owner (which would copy it first).
    if (sp + 20 > base) goto handler;
    const uint8_t* value = sp + 4;
    if (FastKindAt(value) != VALUE_REAL) goto handler;
    RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, true);
    if (cell == nullptr || cell->kind != VALUE_ARRAY || cell->pArray == nullptr) goto handler;
    QFLArray* array = cell->pArray;
    if ((array->flags & QFLARRAY_IMMUTABLE) != 0) goto handler;
    if (g_ArrayCopyOnWrite && array->owner != g_pArrayOwner && array->refCount != 1) goto handler;
    const int32_t i = VM_Read<int32_t>(sp);
    if (i < 0 || i >= array->length || array->items == nullptr) goto handler;
    RValue* element = &array->items[i];
    if ((element->kind & KIND_MASK) != VALUE_REAL) goto handler;
    if (g_ArrayCopyOnWrite && array->owner == nullptr) array->owner = g_pArrayOwner;
    std::memcpy(static_cast<void*>(element), value, sizeof(RValue));
    sp += 20;
    VM_FAST_NEXT();
}
pushIntAsReal:
    // push.i and conv.i.v: the constant's real in the 16 bytes the two leave.
    VM_FAST_ROOM();
    sp -= 16;
    VM_StoreReal(sp, d->constant);
    ++d;
    VM_FAST_NEXT();
constArith:
{
    // An int32 constant and the operation that takes it with the real variable below it: the real
    // result in the variable's place, as the two leave it.
    if (sp + 16 > base || FastKindAt(sp) != VALUE_REAL) goto* kLabels[d->single];
    const double x = VM_Read<double>(sp);
    double r;
    switch (d[1].single)
    {
        case VM_FAST_ADD:
            r = FastApply<FastArithOp::Add>(x, d->constant);
            break;
        case VM_FAST_SUB:
            r = FastApply<FastArithOp::Sub>(x, d->constant);
            break;
        case VM_FAST_MUL:
            r = FastApply<FastArithOp::Mul>(x, d->constant);
            break;
        default:
            r = FastApply<FastArithOp::Div>(x, d->constant);
            break;
    }
    VM_StoreReal(sp, r);
    d += 2;
    VM_FAST_DISPATCH();
}
convIntToVariable:
{
    VM_FAST_ROOM();
    if (sp + 4 > base) goto handler;
    const int32_t i = VM_Read<int32_t>(sp);
    sp -= 12;
    VM_StoreReal(sp, static_cast<double>(i));
    VM_FAST_NEXT();
}
convVariableToInt:
{
    if (sp + 16 > base) goto handler;
    const uint32_t kind = FastKindAt(sp);
    int32_t i;
    if (kind == VALUE_REAL || kind == VALUE_BOOL)
        i = Real_TruncToInt32(VM_Read<double>(sp));
    else if (kind == VALUE_INT32)
        i = VM_Read<int32_t>(sp);
    else
        goto handler;
    sp += 12;
    VM_Write<int32_t>(sp, i);
    VM_FAST_NEXT();
}
convVariableToBool:
{
    if (sp + 16 > base) goto handler;
    const uint32_t kind = FastKindAt(sp);
    int32_t b;
    if (kind == VALUE_REAL || kind == VALUE_BOOL)
        b = VM_Read<double>(sp) > 0.5 ? 1 : 0;
    else if (kind == VALUE_INT32)
        b = VM_Read<int32_t>(sp) > 0 ? 1 : 0;
    else
        goto handler;
    sp += 12;
    VM_Write<int32_t>(sp, b);
    VM_FAST_NEXT();
}
branch:
    VM_FAST_JUMP(d->target);
branchTrue:
{
    if (sp + 4 > base) goto handler;
    const int32_t v = VM_Read<int32_t>(sp);
    sp += 4;
    if (v != 0) VM_FAST_JUMP(d->target);
    VM_FAST_NEXT();
}
branchFalse:
{
    if (sp + 4 > base) goto handler;
    const int32_t v = VM_Read<int32_t>(sp);
    sp += 4;
    if (v == 0) VM_FAST_JUMP(d->target);
    VM_FAST_NEXT();
}
set:
{
    uint8_t* out = FastSet(d->word, sp, base);
    if (out == nullptr) goto handler;
    sp = out;
    VM_FAST_NEXT();
}
// add, sub, mul and div: the common type pairs in place, any other through the handler.
#define VM_FAST_ARITH(op)                                                                                \
    {                                                                                                    \
        uint8_t* out = FastArith<op>(d->word, sp, base);                                                 \
        if (out == nullptr) goto handler;                                                                \
        sp = out;                                                                                        \
        VM_FAST_NEXT();                                                                                  \
    }
add:
    VM_FAST_ARITH(FastArithOp::Add);
sub:
    VM_FAST_ARITH(FastArithOp::Sub);
mul:
    VM_FAST_ARITH(FastArithOp::Mul);
div:
    VM_FAST_ARITH(FastArithOp::Div);
#undef VM_FAST_ARITH
// add, sub, mul and div of two variables that hold reals: the result in the deeper one's place, as
// FastArith leaves it; any other values as the operation's own form.
#define VM_FAST_ARITH_VV(op)                                                                                 \
    {                                                                                                        \
        if (sp + 32 > base || FastKindAt(sp) != VALUE_REAL || FastKindAt(sp + 16) != VALUE_REAL)             \
            goto* kLabels[d->single];                                                                        \
        VM_StoreReal(sp + 16, FastApply<op>(VM_Read<double>(sp + 16), VM_Read<double>(sp)));                 \
        sp += 16;                                                                                            \
        VM_FAST_NEXT();                                                                                      \
    }
addVariables:
    VM_FAST_ARITH_VV(FastArithOp::Add);
subVariables:
    VM_FAST_ARITH_VV(FastArithOp::Sub);
mulVariables:
    VM_FAST_ARITH_VV(FastArithOp::Mul);
divVariables:
    VM_FAST_ARITH_VV(FastArithOp::Div);
#undef VM_FAST_ARITH_VV
popzVariable:
    if (sp + 16 > base || !KindIn(FastKindAt(sp), kFastPushKinds)) goto handler;
    sp += 16;
    VM_FAST_NEXT();

localCompareBranch:
{
    // push.l, an int32 constant, set.i.v, bt/bf: the local compared with the constant, then the jump.
    const RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, false);
    if (cell == nullptr) goto* kLabels[d->single];
    // The comparison's outcome as VM_CompareDecide tells it apart: a real within the math epsilon
    // of the constant is equal to it, an int32 exactly.
    const uint32_t kind = cell->kind & KIND_MASK;
    const auto constant = static_cast<int64_t>(d->constant);
    uint32_t outcome;
    if (kind == VALUE_REAL || kind == VALUE_BOOL)
    {
        const double difference = cell->val - static_cast<double>(constant);
        if (std::isnan(difference)) goto* kLabels[d->single];
        const double eps = g_MathEpsilon;
        outcome = (difference < -eps ? 2u : 0u) | (difference > eps ? 1u : 0u);
    }
    else if (kind == VALUE_INT32)
    {
        const int64_t a = cell->v32;
        outcome = a < constant ? 2u : a > constant ? 1u : 0u;
    }
    else
        goto* kLabels[d->single];
    const bool taken = ((d->outcomes >> outcome) & 1u) != 0;
    d += 3;
    if (taken) VM_FAST_JUMP(d->target);
    VM_FAST_NEXT();
}
localArith:
localArithStore:
{
    // push.l of a real, a second real (local or constant), the operation: the real result is pushed,
    // or stored by the local store that follows.
    double x, y;
    if (!FastLocalReal(s, slotCells, d, cells, epoch, &x)) goto* kLabels[d->single];
    if (d[1].single == VM_FAST_PUSH_LOCAL)
    {
        if (!FastLocalReal(s, slotCells, d + 1, cells, epoch, &y)) goto* kLabels[d->single];
    }
    else
        y = d->constant;
    double r;
    switch (d[2].single)
    {
        case VM_FAST_ADD:
            r = x + y;
            break;
        case VM_FAST_SUB:
            r = x - y;
            break;
        case VM_FAST_MUL:
            r = x * y;
            break;
        default:
            r = x / y;
            break;
    }
    if (d->op == VM_FAST_LOCAL_ARITH_STORE)
    {
        RValue* cell = FastLocalCell(s, slotCells, cells, d + 3, epoch, true);
        if (cell == nullptr) goto* kLabels[d->single];
        const uint32_t old = cell->kind & KIND_MASK;
        if (KindIn(old, KIND_MASK_OWNS_REF) || old == VALUE_ACCESSOR) goto* kLabels[d->single];
        VM_StoreRealInCell(cell, r);
        d += 3;
        VM_FAST_NEXT();
    }
    VM_FAST_ROOM();
    sp -= 16;
    VM_StoreReal(sp, r);
    d += 2;
    VM_FAST_NEXT();
}

// The general variable reads and writes and `popenv`, without their handlers' decoding: they may
// raise script errors, so the state records the instruction first, as for a handler. A getter or
// setter runs no byte code on this state (a script it runs is an entry of its own): the call's slots
// and the stack block stay where they are.
#define VM_FAST_AS_HANDLER()                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        s->currentInstruction = d->pc;                                                                       \
        s->pc = d->next;                                                                                     \
        s->nextIndex = d->index + 1;                                                                         \
        s->sp = sp;                                                                                          \
    } while (0)
pushVariable:
    VM_FAST_ROOM();
    VM_FAST_AS_HANDLER();
    sp = VM_PushPlainVariable(s, sp, d->slot, d->target);
    if (g_VMPendingUnwind || s->aborted) goto handled;
    epoch = ++g_VMCellEpoch;
    VM_FAST_NEXT();
updateVariable:
{
    // The push, the constant's operation and the store of a built-in real as one; only the push
    // when the variable holds anything else.
    VM_FAST_ROOM();
    VM_FAST_AS_HANDLER();
    bool whole;
    sp = VM_UpdatePlainVariable(s, sp, d->slot, d->target, d[2].single, d->constant, d + 3, d->index + 4,
                                &whole);
    if (g_VMPendingUnwind || s->aborted) goto handled;
    epoch = ++g_VMCellEpoch;
    d += whole ? 4 : 1;
    VM_FAST_DISPATCH();
}
popVariable:
    if (sp + 16 > base) goto handler;
    VM_FAST_AS_HANDLER();
    sp = VM_PopPlainVariable(s, sp, d->slot, d->target);
    if (g_VMPendingUnwind || s->aborted) goto handled;
    epoch = ++g_VMCellEpoch;
    VM_FAST_NEXT();
popEnv:
{
    // The next visit of the innermost open `with` block, when its frame is on top: the list's cursor
    // steps back (or the pending instance is taken) and the block runs again. Leaving the block, and
    // any frame that is not on top, go through the handler, which finds the same record.
    const int32_t innermost = s->withCount - 1;
    if (d->target >= 0 && innermost >= 0 && s->withRecords[innermost].offset == s->FromTop(sp))
    {
        VMWithRecord& record = s->withRecords[innermost];
        if (record.list != nullptr)
        {
            if (record.cursor > record.list) --record.cursor;
            VM_Write<uint64_t>(sp + 8, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record.cursor)));
            if (*record.cursor != nullptr)
            {
                s->self = *record.cursor;
                VM_FAST_JUMP(d->target);
            }
        }
        else if (record.pending != nullptr)
        {
            s->self = record.pending;
            record.pending = nullptr;
            VM_Write<uint64_t>(sp, 0);
            VM_FAST_JUMP(d->target);
        }
    }
    VM_FAST_AS_HANDLER();
    sp = VM_DoPopEnv(d->word, sp, nullptr, s);
    if (g_VMPendingUnwind || s->aborted) goto handled;
    VM_FAST_JUMP(s->nextIndex);
}
// Calls and returns may enter or leave a function (or end the code): the loop reloads the running
// function's place as after any handler, from each form's own dispatch. The cell epoch is read
// again (a slot run takes kFastSlotRunEpoch), not moved: a byte-code call or return removes no
// member of a running locals object, and what it frees or runs besides moves the epoch itself (a
// built-in call, a native method body and a freed locals object).
#define VM_FAST_AFTER_CALL()                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        if (g_VMPendingUnwind || s->aborted) goto handled;                                                   \
        if (s->pc >= s->codeLength)                                                                          \
        {                                                                                                    \
            if (s->depth == 0) goto finished;                                                                \
            sp = VM_EndCall(s, sp);                                                                          \
            goto resume;                                                                                     \
        }                                                                                                    \
        cells = s->cells;                                                                                    \
        slotCells = VM_LocalSlots(s);                                                                        \
        epoch = FastCallEpoch(s, cells, slotCells);                                                          \
        stackLimit = s->stackBlock + VM_STACK_MARGIN;                                                        \
        base = s->Base();                                                                                    \
        d = &s->decoded[s->nextIndex];                                                                       \
        VM_FAST_DISPATCH();                                                                                  \
    } while (0)
callBuiltin:
{
    VM_FAST_ROOM();
    VM_FAST_AS_HANDLER();
    const auto argc = static_cast<int32_t>(d->word & 0xFFFF);
    const auto id = static_cast<int32_t>(d->operand);
    // Read before the call: a registration made during it may move the table.
    const BuiltinFunctionEntry* entry = id < g_BuiltinFunctionCount ? g_BuiltinFunctions + id : nullptr;
    if (entry != nullptr && 16 * int64_t{argc} <= base - sp && (reinterpret_cast<uintptr_t>(sp) & 7) == 0 &&
        !g_ProfilerActive && entry->implementation != nullptr && entry->argc <= argc)
        sp = VM_CallBuiltinDirect(s, sp, entry, argc);
    else
        sp = VM_HandlerCallBuiltin(d->word, sp, s->codeBytes + d->pc + 4, s);
}
    epoch = ++g_VMCellEpoch;
    // A built-in runs no byte code on this state (a script it runs is an entry of its own): the
    // running function, its slots and its stack block are as they were, and the next instruction
    // follows (the code's end form when the call was the last).
    if (g_VMPendingUnwind || s->aborted) goto handled;
    VM_FAST_NEXT();
// The running function's place after it entered or left a call without a handler: the call's
// slots, its stack and its instructions.
#define VM_FAST_ENTERED()                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        cells = s->cells;                                                                                    \
        slotCells = VM_LocalSlots(s);                                                                        \
        epoch = FastCallEpoch(s, cells, slotCells);                                                          \
        base = s->Base();                                                                                    \
        d = &s->decoded[s->nextIndex];                                                                       \
        VM_FAST_DISPATCH();                                                                                  \
    } while (0)
callScript:
{
    VM_FAST_ROOM();
    // A script whose plain entry is known, given its arguments on the stack and room below them,
    // is entered here; any other call goes through the handler, which finds it out.
    const auto argc = static_cast<int32_t>(d->word & 0xFFFF);
    const CScript* script = Script_GetRecord(static_cast<int32_t>(d->operand) - FUNCTION_ID_SCRIPT);
    CCode* code = script != nullptr ? script->m_code : nullptr;
    if (code != nullptr && 16 * int64_t{argc} <= base - sp && VM_PlainCallFits(s, sp, code, argc))
    {
        sp = VM_EnterPlainCall<false>(s, sp, code, code->m_pCode, argc, d->next, d->index + 1, nullptr,
                                      nullptr);
        VM_FAST_ENTERED();
    }
    VM_FAST_AS_HANDLER();
    sp = VM_HandlerCallScript(d->word, sp, s->codeBytes + d->pc + 4, s);
    VM_FAST_AFTER_CALL();
}
callValue:
{
    VM_FAST_ROOM();
    {
        // A plain method call is entered here: the callee and the self value hold no reference and
        // their place goes to the callee's frame.
        const auto argc = static_cast<int32_t>(d->word & 0xFFFF);
        CCode* code;
        QFLObject* self;
        QFLObject* other;
        if (32 + 16 * int64_t{argc} <= base - sp && FastPlainMethodCall(s, sp, argc, &code, &self, &other))
        {
            sp = VM_EnterPlainCall<true>(s, sp + 32, code, code->m_pCode, argc, d->next, d->index + 1, self,
                                         other);
            VM_FAST_ENTERED();
        }
    }
    VM_FAST_AS_HANDLER();
    const int32_t depth = s->depth;
    sp = VM_HandlerCallValue(d->word, sp, s->codeBytes + d->pc + 4, s);
    // The entry into a byte-code body raises nothing and leaves the cells found; a native body may
    // do anything.
    if (s->depth > depth) VM_FAST_ENTERED();
    ++g_VMCellEpoch;
    VM_FAST_AFTER_CALL();
}
returnLocal:
{
    // A number or undefined in a local, returned from a call that may leave through its frame record
    // alone: the value goes to the caller's stack as `ret` leaves it. Anything else runs as the two do.
    if (((d[1].word >> 16) & 0xF) != 5 || s->depth <= 0) goto* kLabels[d->single];
    const RValue* cell = FastLocalCell(s, slotCells, cells, d, epoch, false);
    if (cell == nullptr || !KindIn(cell->kind & KIND_MASK, kFastPushKinds) || !VM_PlainReturn(s, sp))
        goto* kLabels[d->single];
    const uint64_t payload = static_cast<uint64_t>(cell->v64);
    const uint64_t flagsAndKind = uint64_t{cell->kind} << 32 | cell->flags;
    sp = VM_PopCallFrame(s) - 16;
    VM_StoreWords(sp, payload, flagsAndKind);
    VM_FAST_AFTER_CALL();
}
ret:
{
    if (((d->word >> 16) & 0xF) == 5 && s->depth > 0)
    {
        // `ret` of a variable from a call, as DoRet runs it: the value moves to the caller's stack as
        // its two words. A call with no records to deal with leaves here.
        const uint64_t payload = VM_Read<uint64_t>(sp);
        const uint64_t flagsAndKind = VM_Read<uint64_t>(sp + 8);
        if (VM_PlainReturn(s, sp + 16))
        {
            sp = VM_PopCallFrame(s) - 16;
            VM_StoreWords(sp, payload, flagsAndKind);
            VM_FAST_AFTER_CALL();
        }
        VM_FAST_AS_HANDLER();
        VM_ReleaseLeft(s, sp, 16, d->index);
        sp = VM_PopFrame(s) - 16;
        VM_StoreWords(sp, payload, flagsAndKind);
        VM_FAST_AFTER_CALL();
    }
    VM_FAST_ROOM();
    VM_FAST_AS_HANDLER();
    const VMFrame* frame = s->frame;
    sp = DoRet(d->word, sp, nullptr, s);
    // A return from the entry's own code takes its value from the entry function's stack.
    if (!g_VMPendingUnwind && !s->aborted && s->frame == frame && !VM_StackBaseIntact(s, sp) &&
        !VM_CheckStackBase(s, sp))
        goto finished;
    VM_FAST_AFTER_CALL();
}
#undef VM_FAST_AFTER_CALL
#undef VM_FAST_ENTERED
#undef VM_FAST_AS_HANDLER

end:
    // The code ended: a called function returns real 0 to its caller; at depth 0 the run is over.
    s->pc = d->pc;
    s->nextIndex = d->index;
    if (s->depth == 0) goto finished;
    s->sp = sp;
    sp = VM_EndCall(s, sp);
    goto resume;

handler:
{
    if (sp < stackLimit)
    {
        uint8_t* grown = sp;
        VM_EnsureStack(s, &grown, 0);
        sp = grown;
    }
    // Handlers find a call's locals in its locals object.
    if (s->localSlots != 0) VM_MaterializeLocals(s);
    const int32_t pc = d->pc;
    s->currentInstruction = pc;
    const uint32_t word = VM_Read<uint32_t>(s->codeBytes + pc);
    s->pc = pc + VM_InstructionSize(word);
    s->nextIndex = d->index + 1;
    s->sp = sp;
    const VMFrame* frame = s->frame;
    const uint8_t* before = sp;
    sp = s->handlers[d->index](word, sp, s->codeBytes + pc + 4, s);
    if (!g_VMPendingUnwind && !s->aborted)
    {
        // An instruction that found the values it takes on its function's stack, and one that
        // entered or left a function, left that stack whole: only the others can have reached below
        // the base.
        if ((d->takes == VM_TAKES_UNKNOWN || before + d->takes > base) && s->frame == frame &&
            !VM_StackBaseIntact(s, sp) && !VM_CheckStackBase(s, sp))
            goto finished;
        if (s->pc >= s->codeLength)
        {
            if (s->depth == 0) goto finished;
            sp = VM_EndCall(s, sp);
        }
        goto resume;
    }
}
handled:
    // After an instruction run as a handler, when an unwind is pending or a quiet error ended the run.
    if (g_VMPendingUnwind)
    {
        if (g_VMUnwind.target != s)
        {
            s->sp = sp;
            return false;
        }
        sp = Resume(s);
    }
    if (s->aborted) goto finished;
resume:
    // A handler, a call or a return may have changed the running buffer, the locals and the place. A
    // caller whose call was its last instruction ends in turn.
    while (s->pc >= s->codeLength)
    {
        if (s->depth == 0) goto finished;
        sp = VM_EndCall(s, sp);
    }
    epoch = FastCellEpoch(s, true);
    cells = s->cells;
    slotCells = VM_LocalSlots(s);
    stackLimit = s->stackBlock + VM_STACK_MARGIN;
    base = s->Base();
    d = &s->decoded[s->nextIndex];
    VM_FAST_DISPATCH();

finished:
    *spOut = sp;
    return true;
#undef VM_FAST_DISPATCH
#undef VM_FAST_NEXT
#undef VM_FAST_JUMP
#undef VM_FAST_ROOM
}

// Runs the state to its end; leaves early when an unwind is pending for an outer state.
void RunLoop(VMState* s)
{
    uint8_t* sp = s->sp;
    // With a debug server the debug loop runs: stepping, pause requests and breakpoints.
    const bool debugging = s->debugging;
    for (;;)
    {
        try
        {
            if (!debugging)
            {
                if (!FastLoop(s, &sp)) return;
                break;
            }
            while (s->pc < s->codeLength)
            {
                if (sp - s->stackBlock < VM_STACK_MARGIN) VM_EnsureStack(s, &sp, 0);
                if (s->localSlots != 0) VM_MaterializeLocals(s);
                sp = VM_DebugStep(s, sp);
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
                if (!VM_CheckStackBase(s, sp)) break;
                while (s->pc >= s->codeLength && s->depth > 0)
                    sp = VM_EndCall(s, sp);
            }
            break;
        }
        catch (const KQQFLException& e)
        {
            // The fast loop keeps the stack pointer of the instruction that raised in the state.
            if (!debugging) sp = s->sp;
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
    if (s->aborted) sp = s->AtTop(s->entryFrame) - VM_FRAME_GUARD_BYTES;
    s->sp = sp;
}
} // namespace

const void* const* VM_FastLabels()
{
    if (g_vmFastLabels == nullptr) FastLoop(nullptr, nullptr);
    return g_vmFastLabels;
}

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
    const int64_t needed = 16 + 16 * int64_t{n} + kFrameBytes + VM_FRAME_GUARD_BYTES + VM_STACK_MARGIN;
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
    s->top = s->stackBlock + s->stackLength;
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
    s->debugging = VM_DebuggerPresent();
    s->sp = VM_StartFrameStack(frame);
    if (locals != nullptr)
    {
        s->locals = locals;
        s->localsOwnedByCaller = 1;
    }
    else
        s->locals = code != nullptr ? VM_AcquireLocals(code, code->m_localCount) : Locals_Create(buffer->m_localCount);

    // A failure snapshot is no running state to return to.
    if (VM_CurrentFrame == VM_FailureSnapshot()) VM_CurrentFrame = nullptr;
    s->outer = VM_CurrentFrame;
    if (s->outer != nullptr) s->outer->inner = s;
    VM_CurrentFrame = s;
    VM_PublishArguments(s);
    g_pArrayOwner = self;

    auto finish = [&](bool copyBack) {
        VM_CurrentFrame = s->outer;
        if (s->outer != nullptr) s->outer->inner = nullptr;
        // A broken frame record leaves the machine's arguments and records as they are: nothing
        // there is trusted.
        if (!s->corrupt)
        {
            FreeTryRecords(s->frame != nullptr ? s->frame : frame);
            if (copyBack && argc > 0)
                std::memcpy(static_cast<void*>(args), s->args, static_cast<size_t>(argc) * 16);
            for (int32_t i = argc; i < n; ++i)
                VM_ReleaseAt(s->args + 16 * i);
        }
        g_pVMArguments = savedArgs;
        g_VMArgumentCount = savedCount;
        g_pArrayOwner = savedOwner;
        if (s->poolBlock)
            VMStackPool_Release(s->stackBlock);
        else
            MEM_FREE(s->stackBlock);
        if (s->localsOwnedByCaller == 0 && s->locals != nullptr) VM_ReleaseLocals(s->code, s->locals);
        VM_DropWithRecords(s, nullptr);
    };

    try
    {
        RunLoop(s);
    }
    catch (...)
    {
        // Leaving the machine with a debugger connected: what it reads of the failing state
        // outlives the state (the code bytes, the position and self and other; no stack, locals or
        // frames, which go with the state).
        const bool snapshot = s->outer == nullptr && VM_DebuggerConnected();
        if (snapshot) VM_TakeFailureSnapshot(s);
        while (s->depth > 0)
            VM_PopFrame(s);
        finish(true);
        if (snapshot) VM_CurrentFrame = VM_FailureSnapshot();
        throw;
    }
    // An unwind for an outer state leaves this entry's calls behind.
    while (s->depth > 0)
        VM_PopFrame(s);
    uint8_t* sp = s->sp;
    uint8_t* entryBase = s->AtTop(s->entryFrame) - VM_FRAME_GUARD_BYTES;
    if (sp < entryBase && !g_VMPendingUnwind && !s->corrupt)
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
    return VM_RunFrameWith(buffer, result, VM_CurrentFrame != nullptr ? VM_CurrentFrame->self : nullptr,
                           VM_CurrentFrame != nullptr ? VM_CurrentFrame->other : nullptr, nullptr);
}

bool VM_RunFrameWith(VMBuffer* buffer, RValue* result, QFLObject* self, QFLObject* other, QFLObject* locals)
{
    result->Release();
    result->SetUndefined();
    if (buffer == nullptr || !VMBuffer_Prepare(buffer, "<debugger expression>")) return true;
    ErrorQuietScope quiet;
    Error_ClearMarked();
    bool raised = false;
    try
    {
        ExecuteBuffer(nullptr, buffer, self, other, result, locals, 0, nullptr);
    }
    catch (const KQQFLException&)
    {
        raised = true;
    }
    return raised || Error_IsMarked();
}
