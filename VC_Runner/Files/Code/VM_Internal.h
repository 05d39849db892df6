// The byte-code machine's own records, shared by its files (the loop, the arithmetic, the buffers
// and the try machinery): the machine state of one entry, the frame record of one call, the try
// record of one try block, the handler shape and the handlers the buffer preparation picks.
//
// The machine stack is a byte stack inside one block: values of 4, 8 and 16 bytes are packed, so a
// value may sit on any 4-byte boundary. Handlers therefore read and write 16-byte values with
// memcpy, and the frame record is a packed record of 4-byte alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Value.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"

class CCode;
class QFLObject;
struct BuiltinFunctionEntry;
class VMBuffer;
struct VMState;
struct VMDecoded;
struct VMCellCache;

using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);

// The script id that a `call` of 499999 takes from its first argument.
constexpr int32_t VM_SCRIPT_BY_ARGUMENT = 499999;
constexpr uint32_t VM_FRAME_CANARY = 0xAABBCCDDu;
// Zeroed bytes between a frame record and the stack of its function. An instruction that finds
// fewer values than it takes reads zeros (real 0) there instead of the frame record, and the loop
// then reports the stack underflow (VM_CheckStackBase); instructions that take a counted number of
// values (calls, dup, pop swaps) check that they are there before reading any.
constexpr int32_t VM_FRAME_GUARD_BYTES = 64;
// The stack grows when fewer than this many bytes are left below the stack pointer.
constexpr int32_t VM_STACK_MARGIN = 1024;
constexpr int32_t VM_STACK_STEP = 16384;

// One active try block of a byte-code function (newest first on the frame's list). Offsets are
// counted back from the top of the stack block, so they stay valid when the stack grows.
struct VMTryRecord
{
    VMTryRecord* next;
    QFLObject* self;
    QFLObject* other;
    int32_t stackOffset; // where the stack resumes, back from the top
    int32_t catchTarget; // -1 none
    int32_t finallyTarget;
    int32_t argc;
    int32_t argsOffset; // back from the top
    int32_t gcDepth;
};

#pragma pack(push, 4)
// The frame record below a function's arguments; every saved value is the caller's.
struct VMFrame
{
    uint32_t canary;
    int32_t previousFrame; // back from the top of the stack block; -1 none
    int32_t args;          // back from the top of the stack block
    VMBuffer* buffer;      // null in the entry frame
    VMTryRecord* tryRecord;
    // The caller's running call as VMState holds it from its `self` on, copied to and from the state
    // as one block (VM_SaveCall, VM_RestoreCall).
    QFLObject* self;
    QFLObject* other;
    CCode* code;
    const VMBuffer* lineInfo;
    const char* source;
    QFLObject* locals;
    int32_t pc;
    int32_t argc;
    int32_t localsOwnedByCaller;
    int32_t localSlots; // the caller's local slots, back from the top of the stack block; 0 none
    int32_t nextIndex;  // the caller's next instruction (the one at `pc`)
};
#pragma pack(pop)
static_assert(sizeof(VMFrame) % 8 == 0, "a frame record's size keeps the values' alignment");

// One open `with` block of an entry, kept beside its frame on the machine stack (which holds the
// same entries for the debugger's eyes): the frame's position (back from the top), its instance list
// (null for a single frame) and cursor, the pending instance of a single frame, and the saved self
// and other. `popenv` acts only on the frame its record names, and the lists of frames that an
// exception or a return left behind are freed from here.
struct VMWithRecord
{
    int32_t offset;
    QFLObject** list;
    QFLObject** cursor;
    QFLObject* pending;
    QFLObject* savedSelf;
    QFLObject* savedOther;
};

// The state of one entry into the machine (on the native stack of VM_ExecuteCode).
struct VMState
{
    VMState* inner;
    VMState* outer;
    uint8_t* stackBlock;
    // The part of the running call that a call's frame record saves and its return restores, in
    // the record's order (VMFrame from `self`).
    QFLObject* self;
    QFLObject* other;
    CCode* code;
    const VMBuffer* lineInfo;
    const char* source;
    QFLObject* locals;
    int32_t pc;
    int32_t argc;
    int32_t localsOwnedByCaller;
    // The running call's locals in slots of its frame (one value per cell cache entry, back from
    // the top of the stack block), or 0 when they are in `locals` (see EnterScriptRecord in VM_Call.cpp).
    int32_t localSlots;
    // The fast loop's next instruction; kept with `pc` wherever the fast loop may resume (the debug
    // loop runs by `pc` alone).
    int32_t nextIndex;
    uint8_t* args; // the running function's arguments (16-byte values)
    const uint8_t* codeBytes;
    VMFrame* frame;
    VMBuffer* buffer;
    int32_t stackLength;
    uint8_t* top; // stackBlock + stackLength, kept with them
    int32_t depth;
    int32_t codeLength;
    int32_t currentInstruction;
    VMHandler* handlers;
    int32_t* indexOfOffset;
    // Machine bookkeeping.
    bool poolBlock;         // the stack block came from the pool
    int32_t entryFrame;     // the entry frame record, back from the top
    bool aborted;           // a recorded-only error ended the run
    bool corrupt;           // a broken frame record ended the run: its frames are never read again
    bool debugging;         // a debug server was there when the entry began: the debug loop runs
    uint8_t* sp;            // the stack pointer between handlers (kept for growth and unwinding)
    VMWithRecord* withRecords; // the open `with` blocks, oldest first
    int32_t withCount;
    int32_t withCapacity;
    const VMDecoded* decoded; // the fast loop's instructions of the running buffer
    VMCellCache* cells;       // and its local-variable cell cache

    uint8_t* Top() const { return top; }
    // The start of the running function's own stack (values lie below it).
    uint8_t* Base() const { return reinterpret_cast<uint8_t*>(frame) - VM_FRAME_GUARD_BYTES; }
    // True when `bytes` bytes of the running function's own values lie at sp and above.
    bool Holds(const uint8_t* sp, int64_t bytes) const { return bytes <= Base() - sp; }
    int32_t FromTop(const void* p) const { return static_cast<int32_t>(Top() - static_cast<const uint8_t*>(p)); }
    uint8_t* AtTop(int32_t offset) const { return Top() - offset; }
};

// The saved block of a call: VMState and VMFrame hold the same fields in the same order from `self`
// to `nextIndex`.
constexpr size_t VM_SAVED_CALL_BYTES = offsetof(VMState, nextIndex) + sizeof(int32_t) - offsetof(VMState, self);
static_assert(VM_SAVED_CALL_BYTES == 68, "the saved block is four 16-byte parts and a word");
static_assert(offsetof(VMFrame, nextIndex) + sizeof(int32_t) - offsetof(VMFrame, self) == VM_SAVED_CALL_BYTES &&
                  offsetof(VMState, localSlots) - offsetof(VMState, self) ==
                      offsetof(VMFrame, localSlots) - offsetof(VMFrame, self) &&
                  offsetof(VMState, other) - offsetof(VMState, self) == offsetof(VMFrame, other) - offsetof(VMFrame, self) &&
                  offsetof(VMState, code) - offsetof(VMState, self) == offsetof(VMFrame, code) - offsetof(VMFrame, self) &&
                  offsetof(VMState, lineInfo) - offsetof(VMState, self) ==
                      offsetof(VMFrame, lineInfo) - offsetof(VMFrame, self) &&
                  offsetof(VMState, source) - offsetof(VMState, self) ==
                      offsetof(VMFrame, source) - offsetof(VMFrame, self) &&
                  offsetof(VMState, locals) - offsetof(VMState, self) ==
                      offsetof(VMFrame, locals) - offsetof(VMFrame, self) &&
                  offsetof(VMState, pc) - offsetof(VMState, self) == offsetof(VMFrame, pc) - offsetof(VMFrame, self) &&
                  offsetof(VMState, argc) - offsetof(VMState, self) == offsetof(VMFrame, argc) - offsetof(VMFrame, self) &&
                  offsetof(VMState, localsOwnedByCaller) - offsetof(VMState, self) ==
                      offsetof(VMFrame, localsOwnedByCaller) - offsetof(VMFrame, self),
              "a frame record saves the state's running call as one block");
// Copies the saved block (four 16-byte parts, then the last word).
inline void VM_CopySavedCall(uint8_t* to, const uint8_t* from)
{
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    uint32_t last;
    std::memcpy(&last, from + 64, sizeof(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
    std::memcpy(to + 64, &last, sizeof(last));
#else
    std::memcpy(to, from, VM_SAVED_CALL_BYTES);
#endif
}
// Saves the running call into the frame record, as one block.
inline void VM_SaveCall(VMFrame* frame, const VMState* s)
{
    VM_CopySavedCall(reinterpret_cast<uint8_t*>(frame) + offsetof(VMFrame, self),
                     reinterpret_cast<const uint8_t*>(s) + offsetof(VMState, self));
}
// Restores the call the frame record saved.
inline void VM_RestoreCall(VMState* s, const VMFrame* frame)
{
    VM_CopySavedCall(reinterpret_cast<uint8_t*>(s) + offsetof(VMState, self),
                     reinterpret_cast<const uint8_t*>(frame) + offsetof(VMFrame, self));
}

// ---- The fast loop's decoded instructions --------------------------------------------------------

// What the fast loop does with an instruction: the common forms run in the loop itself (each falls
// back to the instruction's handler when its values are not of the common kinds), every other
// instruction calls its pre-decoded handler.
enum VMFastOp : uint8_t
{
    VM_FAST_HANDLER,     // call the handler
    VM_FAST_END,         // the end of the code
    VM_FAST_PUSH4,       // push a 4-byte constant (f, i, b)
    VM_FAST_PUSH8,       // push an 8-byte constant (d, l)
    VM_FAST_PUSH_IMM,    // push the sign-extended immediate as int32
    VM_FAST_PUSH_LOCAL,  // push.l of a whole local
    VM_FAST_STORE_LOCAL, // the pre-decoded local store, no index
    // An element of a local array by an int32 index on top (target in the immediate, no flag 28):
    // numbers read in place, a real stored over a real element of an array the running code may
    // write without copying it.
    VM_FAST_PUSH_LOCAL_ELEMENT,
    VM_FAST_STORE_LOCAL_ELEMENT,
    VM_FAST_CONV_I_V,    // int32 to a real variable
    VM_FAST_CONV_V_I,    // a real or int32 variable to int32
    VM_FAST_CONV_V_B,    // a real or bool variable to bool
    VM_FAST_B,
    VM_FAST_BT,
    VM_FAST_BF,
    VM_FAST_SET, // a comparison of numbers (int32, double or a variable holding one)
    VM_FAST_ADD, // add, sub, mul, div in the common type pairs
    VM_FAST_SUB,
    VM_FAST_MUL,
    VM_FAST_DIV,
    VM_FAST_POPZ_V, // popz of a variable
    VM_FAST_PUSH_ARGUMENT, // push.v of argument n of the running function (target -13, scope 0)
    // A variable of self or other named in the immediate (no index): the general read or write
    // without the operand's decoding.
    VM_FAST_PUSH_VARIABLE,
    VM_FAST_POP_VARIABLE,
    VM_FAST_POPENV,
    // Calls of built-ins and scripts by id, and `ret`: their handlers, followed from their own
    // dispatch.
    VM_FAST_CALL_BUILTIN,
    VM_FAST_CALL_SCRIPT,
    VM_FAST_CALL_VALUE, // `call` of a value (type 5)
    VM_FAST_RET,
    // Sequences run as one (the first instruction's own form, `single`, runs when the values are not
    // of the common kinds):
    VM_FAST_LOCAL_COMPARE_BRANCH, // push.l, an int32 constant, set.i.v, bt or bf
    VM_FAST_LOCAL_ARITH,          // push.l, push.l or a constant, add/sub/mul/div on reals (pushed)
    VM_FAST_LOCAL_ARITH_STORE,    // the same stored by the local store that follows
    VM_FAST_PUSH_INT_AS_REAL,     // an int32 constant pushed and converted to a real variable (conv.i.v)
    VM_FAST_CONST_ARITH,          // an int32 constant, add/sub/mul/div (.i.v) of a real variable on top
    // add, sub, mul, div of two variables (.v.v): two reals in place, anything else as `single`.
    VM_FAST_ADD_VV,
    VM_FAST_SUB_VV,
    VM_FAST_MUL_VV,
    VM_FAST_DIV_VV,
    // push.v of a variable of self or other, an int32 constant taken by add/sub/mul/div (.i.v) and
    // pop.v.v of the same variable (VM_UpdatePlainVariable).
    VM_FAST_UPDATE_VARIABLE,
    VM_FAST_ARGUMENT_TO_LOCAL, // an argument push and the local store (pop.v.v) that follows
    VM_FAST_RETURN_LOCAL,      // push.l of a whole local and `ret` of it
    VM_FAST_COUNT,
};

constexpr uint8_t VM_TAKES_UNKNOWN = 0xFF;

// One decoded instruction: the word, where it is and where the next one starts, the fast operation,
// the local cell cache entry (local reads and stores) or the branch target's instruction index, and
// the operand (constants: its bytes; variables: the operand word).
struct VMDecoded
{
    uint32_t word;
    int32_t pc;
    int32_t next;
    uint8_t op;
    uint8_t single; // the instruction's own form when `op` runs a sequence
    uint8_t skip;   // the local store: bytes of a target word to skip
    // The most bytes the instruction's handler takes from the stack when that is known from the
    // instruction alone (0 for calls, which check their values themselves), else VM_TAKES_UNKNOWN.
    uint8_t takes;
    uint16_t cell; // the local cell cache entry
    // A compare-and-branch sequence: bit i set when its branch is taken for outcome i of the
    // comparison (i = 2 * less + greater: 0 equal, 1 greater, 2 less, 3 both beyond a negative
    // tolerance), its comparison kind and its branch's sense folded in.
    uint16_t outcomes;
    int32_t target; // branches and `popenv`: the target's instruction index (-1 none); plain variables: the target
    int32_t slot;   // local reads and stores: the slot id; argument pushes: the argument number
    int32_t index;  // the instruction's own place among the decoded instructions
    int64_t operand;
    double constant; // a sequence's first instruction: the constant its second one pushes
    // Where the fast loop runs `op` (VM_FastLabels), so that a dispatch is one jump through the
    // instruction.
    const void* label;
};
// The fast loop's code address of each fast operation.
const void* const* VM_FastLabels();

// A local variable's cell as last found in the running locals; valid while the machine's cell epoch
// is unchanged. Entry 0 of a buffer's cache is no local's: it names the locals the other entries
// were found in (`owner`: the locals object, or the slot block of a call that keeps its locals in
// its frame), its `count` is the number of entries after it, and the slot ids of those entries
// follow the last one (VM_CellSlotIds). The loop moves the epoch whenever it runs the buffer with
// other locals (a recursive call, or its return), so no entry serves locals it was not found in.
// The epoch also moves on every entry into the fast loop, after every handler, built-in call and
// variable access of self or other, whenever the machine frees a locals object (VM_ReleaseLocals)
// and when the stack block moves: a cell is only reused while nothing could have removed its
// member, and never for other locals at a freed object's or block's address. A byte-code call and
// its return leave the epoch as it is otherwise, so the caller's cells stay found across them.
struct VMCellCache
{
    union
    {
        uint64_t epoch;
        uint64_t count; // entry 0
    };
    union
    {
        RValue* cell;
        const void* owner; // entry 0
    };
};
// The slot ids of a cache's entries 1..count, stored after its last entry.
inline int32_t* VM_CellSlotIds(VMCellCache* cells)
{
    return reinterpret_cast<int32_t*>(cells + cells[0].count + 1);
}
// The most locals a call keeps in its frame; code with more cache entries runs on a locals object.
constexpr int32_t VM_MAX_SLOT_LOCALS = 16;
extern uint64_t g_VMCellEpoch;

// The innermost running state (null outside the machine).
extern VMState* VM_CurrentFrame;

// True while the installed debugger reports a connection.
bool VM_DebuggerConnected();
// The failing state's snapshot (code, position, line information, self and other of `s`) and the
// static state that holds it.
void VM_TakeFailureSnapshot(const VMState* s);
VMState* VM_FailureSnapshot();

// The pending unwind of a byte-code exception, consumed by the run loop of `target`.
struct VMUnwind
{
    VMState* target;
    int32_t stackOffset; // back from the top
    int32_t argc;
    int32_t argsOffset;
    int32_t gcDepth;
};
extern VMUnwind g_VMUnwind;

// The stack position of the arguments of the built-in call in progress (the try hook records it).
extern uint8_t* g_VMCallArguments;

// 16-byte values on the machine stack.
inline void VM_Load(const uint8_t* p, RValue* out)
{
    std::memcpy(static_cast<void*>(out), p, sizeof(RValue));
}
inline void VM_StoreWords(uint8_t* p, uint64_t payload, uint64_t flagsAndKind);
// Read field by field: a value just set by its own setters is read back from the parts they wrote.
inline void VM_Store(uint8_t* p, const RValue* v)
{
    VM_StoreWords(p, static_cast<uint64_t>(v->v64), uint64_t{v->kind} << 32 | v->flags);
}
// A 16-byte value made of its payload word and its flags-and-kind word, written in one store: a
// value built field by field in memory and then copied would be read back before its parts reach
// the cache, which stalls the copy.
inline void VM_StoreWords(uint8_t* p, uint64_t payload, uint64_t flagsAndKind)
{
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_set_epi64x(static_cast<int64_t>(flagsAndKind), static_cast<int64_t>(payload)));
#else
    std::memcpy(p, &payload, 8);
    std::memcpy(p + 8, &flagsAndKind, 8);
#endif
}
// The flags-and-kind word of a value of `kind` with no flags.
constexpr uint64_t VM_KindWord(uint32_t kind)
{
    return uint64_t{kind} << 32;
}
inline void VM_StoreReal(uint8_t* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    VM_StoreWords(p, bits, VM_KindWord(VALUE_REAL));
}
// A real written into a local variable's cell as its two words, each in a store of its own: the
// next reads of a local take its kind word and its payload apart, and each finds its part in a store
// of its own size sooner than in one 16-byte store.
inline void VM_StoreRealInCell(RValue* cell, double d)
{
    auto* p = reinterpret_cast<uint8_t*>(cell);
    const uint64_t kindWord = VM_KindWord(VALUE_REAL);
    std::memcpy(p, &d, sizeof(d));
    std::memcpy(p + 8, &kindWord, sizeof(kindWord));
}
template <typename T> inline T VM_Read(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T> inline void VM_Write(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}
// Releases a 16-byte value that owns a reference or a native object (VM_ReleaseAt's own work).
void VM_ReleaseOwnedAt(uint8_t* p);
// Releases a 16-byte value on the stack (what it owns loses its reference); the slot is left
// undefined.
inline void VM_ReleaseAt(uint8_t* p)
{
    uint32_t kind;
    std::memcpy(&kind, p + 12, sizeof(kind));
    kind &= KIND_MASK;
    if (kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_PTR)
        VM_ReleaseOwnedAt(p);
    else
        VM_StoreWords(p, 0, uint64_t{VALUE_UNDEFINED} << 32);
}
// Releases what a 16-byte value on a stack being left owns (the slot is not written unless it
// owned something).
inline void VM_ReleaseLeaving(uint8_t* p)
{
    uint32_t kind;
    std::memcpy(&kind, p + 12, sizeof(kind));
    if (KindIn(kind & KIND_MASK, KIND_MASK_OWNS_REF)) VM_ReleaseOwnedAt(p);
}
// Moves a value out of a local RValue onto the stack without touching its reference.
inline void VM_MoveToStack(uint8_t* p, RValue* v)
{
    VM_Store(p, v);
    v->kind = VALUE_UNDEFINED;
}
// A bit copy of a value on the stack that owns nothing (the stack keeps the reference).
struct VMBorrowed
{
    explicit VMBorrowed(const uint8_t* p) { VM_Load(p, &v); }
    ~VMBorrowed() { v.kind = VALUE_UNDEFINED; }
    VMBorrowed(const VMBorrowed&) = delete;
    VMBorrowed& operator=(const VMBorrowed&) = delete;
    RValue v;
};
inline void VM_WriteUndefined(uint8_t* p, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        VM_StoreWords(p + 16 * i, 0, VM_KindWord(VALUE_UNDEFINED));
}

// The stack size of a value of type t (0 for the markers and the unused codes).
inline int32_t VM_TypeSize(uint32_t t)
{
    static constexpr int32_t kSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};
    return kSize[t & 0xF];
}

// The outcome of a comparison of kind 1..6 (less, less or equal, equal, not equal, greater or equal,
// greater) from the difference d of its operands and the tolerance eps; false for any other kind.
inline bool VM_CompareDecide(int32_t kind, double d, double eps)
{
    switch (kind)
    {
        case 1:
            return d < -eps;
        case 2:
            return d <= eps;
        case 3:
            return d >= -eps && d <= eps;
        case 4:
            return d > eps || d < -eps;
        case 5:
            return d >= -eps;
        case 6:
            return d > eps;
        default:
            return false;
    }
}

// The machine's error report: marks the error; in quiet-error mode ends the running byte code and
// returns; otherwise raises the script error (KQQFLException).
void VM_Error(VMState* state, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Parses a string operand as a real (ParseReal): on failure raises "unable to convert string "%s" to
// float" and the handler's message. The record is released. The result is the parsed value (0 when
// it does not parse).
double VM_StringToReal(QFLString* record, VMState* state, const char* message);

// Makes sure at least `bytes` more can be pushed below *sp (growing the stack; *sp rebased).
void VM_EnsureStack(VMState* state, uint8_t** sp, int64_t bytes);
// Frees the records (and lists) of every open `with` block whose frame lies below `sp` (left
// behind); with sp null, of all of them.
void VM_DropWithRecords(VMState* state, const uint8_t* sp);
// Unwinds the running call (as `ret` without a value) and returns the caller's stack pointer.
uint8_t* VM_PopFrame(VMState* state);
// The running function leaves at instruction `index` (`ret`, `exit` or the end of its code) with
// its stack at sp: what lies there past the `kept` bytes of the value it returns is released where
// the code tells what it is (VMBuffer_StackLeft); nothing is touched where it does not.
void VM_ReleaseLeft(VMState* state, uint8_t* sp, int32_t kept, int32_t index);
// The running call's code ended without `ret` (sp its stack pointer): the values it left on its
// stack are released (VM_ReleaseLeft), the call is left and real 0 stands for its result on the
// caller's stack; returns the caller's stack pointer.
uint8_t* VM_EndCall(VMState* state, uint8_t* sp);
// Zeroes the guard bytes below a new frame record (VM_FRAME_GUARD_BYTES); returns where the
// function's stack starts.
inline uint8_t* VM_StartFrameStack(VMFrame* frame)
{
    uint8_t* base = reinterpret_cast<uint8_t*>(frame) - VM_FRAME_GUARD_BYTES;
#if defined(__SSE2__)
    static_assert(VM_FRAME_GUARD_BYTES == 64, "the guard is four 16-byte stores");
    const __m128i zero = _mm_setzero_si128();
    for (int32_t i = 0; i < VM_FRAME_GUARD_BYTES; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(base + i), zero);
#else
    std::memset(base, 0, VM_FRAME_GUARD_BYTES);
#endif
    return base;
}
// After an instruction: true when its stack pointer lies inside the running function's stack and
// the guard bytes are untouched. Otherwise the guard is cleared, the stack underflow is raised as a
// script error (VM_Error) and false returned (the run is over when errors are quiet).
bool VM_CheckStackBase(VMState* state, uint8_t* sp);
// The common outcome of VM_CheckStackBase without a call: the stack pointer at least a guard's
// length below the base, or at the base or below it with the guard still zero.
inline bool VM_StackBaseIntact(const VMState* state, const uint8_t* sp)
{
    const uint8_t* base = state->Base();
    if (sp <= base - VM_FRAME_GUARD_BYTES) return true;
    if (sp > base) return false;
    uint64_t touched = 0;
    for (int32_t i = 0; i < VM_FRAME_GUARD_BYTES; i += 8)
        touched |= VM_Read<uint64_t>(base + i);
    return touched == 0;
}
// The script error of an instruction that needs `count` values the running function does not have.
void VM_ValuesMissing(VMState* state, const char* what, int32_t count);
// A frame record whose guard word is not VM_FRAME_CANARY: the machine stack was overwritten. The
// running byte code ends without reading its frames again (they are left as they are); outside
// quiet-error mode the script error is reported and the game ends with status 1.
void VM_FrameGuardBroken(VMState* state);
// The target of a branch-form word at the current instruction (a signed word offset in bits 0-22).
inline int32_t VM_BranchTarget(const VMState* state, uint32_t word)
{
    const uint32_t field = word & 0x7FFFFFu;
    const int32_t offset = (field & 0x400000u) != 0 ? static_cast<int32_t>(field) - 0x800000 : static_cast<int32_t>(field);
    return state->currentInstruction + 4 * offset;
}
// Jumps to the code offset.
inline void VM_Jump(VMState* state, int32_t target)
{
    state->pc = target;
    state->nextIndex = state->indexOfOffset[target / 4];
}

// Loads the running function's buffer into the state's fast fields.
inline void VM_LoadBuffer(VMState* s, VMBuffer* buffer)
{
    s->buffer = buffer;
    s->codeBytes = buffer->m_code;
    s->codeLength = buffer->m_length;
    s->handlers = reinterpret_cast<VMHandler*>(buffer->m_handlers);
    s->indexOfOffset = buffer->m_offsetMap;
    s->decoded = static_cast<const VMDecoded*>(buffer->m_decoded);
    s->cells = static_cast<VMCellCache*>(buffer->m_cells);
}
// Publishes the running function's arguments as the current argument block.
inline void VM_PublishArguments(VMState* s)
{
    g_pVMArguments = reinterpret_cast<RValue*>(s->args);
    g_VMArgumentCount = s->argc;
}
// ---- Entering and leaving a call ----------------------------------------------------------------

// Places `slotCount` local slots below the arguments at sp, aligned for values and each unset as a
// new locals object's member is; returns where the frame record ends (at the arguments' alignment
// modulo 8, as it lies below the arguments without slots, so the function's values keep theirs) and
// the first slot in *slots (null for none).
inline uint8_t* VM_PlaceLocalSlots(uint8_t* sp, int32_t slotCount, uint8_t** slots)
{
    *slots = nullptr;
    if (slotCount <= 0) return sp;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(sp) - 16 * static_cast<uintptr_t>(slotCount)) & ~uintptr_t{7};
    auto* first = reinterpret_cast<uint8_t*>(at);
    for (int32_t i = 0; i < slotCount; ++i)
        VM_StoreWords(first + 16 * i, 0, VM_KindWord(VALUE_UNSET));
    *slots = first;
    return first - ((reinterpret_cast<uintptr_t>(sp) - at) & 7);
}
// Writes the frame record that ends at `record`, saving the running call (its place already the
// instruction after the call), and makes `code` on `callee` the running function from offset `pc`
// (instruction `index`), with argc arguments at `args`; the locals are the caller's to set. Returns the start of the
// function's stack.
inline uint8_t* VM_PushCallFrame(VMState* s, uint8_t* record, CCode* code, VMBuffer* callee, int32_t pc,
                                 int32_t index, uint8_t* args, int32_t argc)
{
    auto* frame = reinterpret_cast<VMFrame*>(record - sizeof(VMFrame));
    frame->canary = VM_FRAME_CANARY;
    frame->previousFrame = s->frame != nullptr ? s->FromTop(s->frame) : -1;
    frame->args = s->FromTop(s->args);
    frame->buffer = s->buffer;
    frame->tryRecord = nullptr;
    VM_SaveCall(frame, s);
    s->frame = frame;
    s->code = code;
    s->lineInfo = code->m_pDebugInfo;
    s->source = code->m_pText;
    // A call of code on the running buffer (a recursive call) finds its fields loaded.
    if (callee != s->buffer) VM_LoadBuffer(s, callee);
    s->pc = pc;
    s->nextIndex = index;
    s->args = args;
    s->argc = argc;
    VM_PublishArguments(s);
    g_pArrayOwner = s->self;
    ++s->depth;
    return VM_StartFrameStack(frame);
}
// True when a call of `code` with argc arguments at sp may enter it by its buffer's plain entry
// (VM_EnterPlainCall): the entry is known for this code, the call gives at least the declared
// arguments, nothing asks for the general entry since (the constructor mark, code on the caller's
// locals or locals that outlive the call, the trace switch, a debug loop that reads locals objects)
// and the stack has room below sp for the slots and the frame.
inline bool VM_PlainCallFits(const VMState* s, const uint8_t* sp, const CCode* code, int32_t argc)
{
    const VMBuffer* callee = code->m_pCode;
    return callee != nullptr && callee->m_plainCode == code && argc >= callee->m_plainArgs &&
           (static_cast<uint32_t>(code->m_flags) & 0x80000006u) == 0 && !g_VMScriptTrace &&
           sp - s->stackBlock >= callee->m_plainRoom && (!s->debugging || callee->m_plainSlots == 0);
}
// Enters `code` as its buffer's plain entry names it (VMBuffer::m_plainCode) with argc arguments at
// sp (at least the declared count) and room for the slots and the frame below them, the caller to
// resume at offset callerPc (instruction callerIndex); with Rebind the callee runs on the given self
// and other, else on the caller's. Returns the start of the function's stack. Forced inline: the
// fast loop's script and method calls are its hottest calls.
//
// The saved block and the callee's running call are written as the four 16-byte parts that the
// return reads back whole, each part made in registers: a part read whole while some of its fields
// were just stored one by one would wait for those stores to reach the cache.
template <bool Rebind>
inline __attribute__((always_inline)) uint8_t*
VM_EnterPlainCall(VMState* s, uint8_t* sp, CCode* code, VMBuffer* callee, int32_t argc, int32_t callerPc,
                  int32_t callerIndex, QFLObject* self, QFLObject* other)
{
    static_assert(offsetof(VMState, code) - offsetof(VMState, self) == 16 &&
                      offsetof(VMState, source) - offsetof(VMState, self) == 32 &&
                      offsetof(VMState, pc) - offsetof(VMState, self) == 48 &&
                      offsetof(VMState, argc) - offsetof(VMState, self) == 52 &&
                      offsetof(VMState, localsOwnedByCaller) - offsetof(VMState, self) == 56 &&
                      offsetof(VMState, localSlots) - offsetof(VMState, self) == 60 &&
                      offsetof(VMState, nextIndex) - offsetof(VMState, self) == 64,
                  "the running call's parts: self and other, code and lines, source and locals, the place");
    uint8_t* slots;
    uint8_t* record = VM_PlaceLocalSlots(sp, callee->m_plainSlots, &slots);
    auto* frame = reinterpret_cast<VMFrame*>(record - sizeof(VMFrame));
    frame->canary = VM_FRAME_CANARY;
    frame->previousFrame = s->frame != nullptr ? s->FromTop(s->frame) : -1;
    frame->args = s->FromTop(s->args);
    frame->buffer = s->buffer;
    frame->tryRecord = nullptr;
    const int32_t localSlots = slots != nullptr ? s->FromTop(slots) : 0;
    uint8_t* saved = reinterpret_cast<uint8_t*>(frame) + offsetof(VMFrame, self);
    uint8_t* running = reinterpret_cast<uint8_t*>(s) + offsetof(VMState, self);
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(running));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(running + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(running + 32));
    // The caller's place: its argc, locals ownership and slots as they stand, its resume offset
    // in the low word.
    const __m128i place =
        _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(running + 48)),
                                   _mm_set_epi32(-1, -1, -1, 0)),
                     _mm_cvtsi32_si128(callerPc));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(saved), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(saved + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(saved + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(saved + 48), place);
    VM_Write<int32_t>(saved + 64, callerIndex);
    if constexpr (Rebind)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(running),
                         _mm_set_epi64x(reinterpret_cast<intptr_t>(other), reinterpret_cast<intptr_t>(self)));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(running + 16),
        _mm_set_epi64x(reinterpret_cast<intptr_t>(code->m_pDebugInfo), reinterpret_cast<intptr_t>(code)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(running + 32),
                     _mm_set_epi64x(0, reinterpret_cast<intptr_t>(code->m_pText)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(running + 48),
                     _mm_set_epi32(localSlots, 0, argc, callee->m_plainPc));
    VM_Write<int32_t>(running + 64, callee->m_plainIndex);
#else
    VM_SaveCall(frame, s);
    frame->pc = callerPc;
    frame->nextIndex = callerIndex;
    if constexpr (Rebind)
    {
        s->self = self;
        s->other = other;
    }
    s->code = code;
    s->lineInfo = code->m_pDebugInfo;
    s->source = code->m_pText;
    s->locals = nullptr;
    s->pc = callee->m_plainPc;
    s->argc = argc;
    s->localsOwnedByCaller = 0;
    s->localSlots = localSlots;
    s->nextIndex = callee->m_plainIndex;
#endif
    s->frame = frame;
    // A call of code on the running buffer (a recursive call) finds its fields loaded.
    if (callee != s->buffer) VM_LoadBuffer(s, callee);
    s->args = sp;
    g_pVMArguments = reinterpret_cast<RValue*>(sp);
    g_VMArgumentCount = argc;
    if constexpr (Rebind)
        g_pArrayOwner = self;
    else
        g_pArrayOwner = s->self;
    ++s->depth;
    return VM_StartFrameStack(frame);
}
// True when the running call may leave through VM_PopCallFrame alone: its frame record is whole,
// nothing but what it returns lies on its stack (from `kept` on), it opened no try block and no
// `with` block of its own is open, it keeps no locals object of its own to free, and it has a
// caller's buffer to go back to.
inline bool VM_PlainReturn(const VMState* s, const uint8_t* kept)
{
    const VMFrame* f = s->frame;
    return kept + VM_FRAME_GUARD_BYTES >= reinterpret_cast<const uint8_t*>(f) && f->canary == VM_FRAME_CANARY &&
           f->tryRecord == nullptr && f->buffer != nullptr &&
           (s->withCount == 0 || s->withRecords[s->withCount - 1].offset <= s->FromTop(f)) &&
           (s->localSlots != 0 || s->localsOwnedByCaller != 0 || s->locals == nullptr || s->locals == f->locals);
}
// Leaves the running call once its records are dealt with (VM_PopFrame): its slot locals and its
// arguments are released and the caller runs again. Returns the caller's stack pointer (just above
// the callee's arguments).
inline __attribute__((always_inline)) uint8_t* VM_PopCallFrame(VMState* s)
{
    const VMFrame* f = s->frame;
    uint8_t* calleeArgs = s->args;
    const int32_t calleeArgc = s->argc;
    if (s->localSlots != 0)
    {
        uint8_t* slots = s->AtTop(s->localSlots);
        const uint8_t* end = slots + 16 * s->cells[0].count;
        for (uint8_t* p = slots; p < end; p += 16)
            VM_ReleaseLeaving(p);
    }
    uint8_t* const argsEnd = calleeArgs + 16 * calleeArgc;
    for (uint8_t* p = calleeArgs; p < argsEnd; p += 16)
        VM_ReleaseLeaving(p);
    VM_RestoreCall(s, f);
    s->args = s->AtTop(f->args);
    VMBuffer* buffer = f->buffer;
    s->frame = f->previousFrame >= 0 ? reinterpret_cast<VMFrame*>(s->AtTop(f->previousFrame)) : nullptr;
    if (buffer != nullptr && buffer != s->buffer) VM_LoadBuffer(s, buffer);
    --s->depth;
    VM_PublishArguments(s);
    g_pArrayOwner = s->self;
    return argsEnd;
}

// The code's name for reports ("<unknown>" without one).
const char* VM_CodeName(const CCode* code);

// A failed call leaves one undefined value in place of what it consumed (`consumed` bytes at sp, of
// which the first releaseCount 16-byte values are released).
uint8_t* VM_YieldUndefined(uint8_t* sp, int32_t consumed, int32_t releaseCount);
// Enters script `id` (100000 + index) with argc arguments at sp (locals: the given object when
// `localsGiven`); returns the new stack pointer.
uint8_t* VM_EnterScript(VMState* s, uint8_t* sp, int32_t id, int32_t argc, QFLObject* locals, bool localsGiven);
// The locals object of a run of `code` that declares n locals (none for n <= 0): the one a
// previous run of the same code left, when the machine kept it, else a new "Locals" object.
QFLObject* VM_AcquireLocals(const CCode* code, int32_t n);
// Frees a locals object of a run of `code` (Locals_Free), or keeps it for the next run of that
// code: only while no debugger can look at the locals (a kept object holds the entries of the
// members its run made) and only an object with no prototype, fixed members or weak references.
void VM_ReleaseLocals(const CCode* code, QFLObject* locals);
// The running call's local slots (null when its locals are in an object).
inline RValue* VM_LocalSlots(const VMState* s)
{
    return s->localSlots != 0 ? reinterpret_cast<RValue*>(s->AtTop(s->localSlots)) : nullptr;
}
// Moves the running call's slot locals into a locals object of its code (the set ones become its
// members) and runs the rest of the call on that object. Nothing when the locals are in an object.
void VM_MaterializeLocals(VMState* s);
// Raises a script ReferenceError with the message (a recorded-only error while errors are quiet).
void VM_ReferenceError(VMState* s, const char* message);

// The handler table by operation number and the specialised handlers of the buffer preparation.
extern const VMHandler g_VMHandlerTable[32];
uint8_t* VM_HandlerLocalStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);
uint8_t* VM_HandlerConvIntToVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);
uint8_t* VM_HandlerCallBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);
// A call of the built-in `entry` given at least its registered count, on argc arguments at sp that
// lie at a value's alignment, while no profiler measures the frame: the built-in runs on them in
// place as VM_HandlerCallBuiltin runs it (named the running built-in, with its argument block, the
// collector's context and the stack trace's record). Returns the new stack pointer.
uint8_t* VM_CallBuiltinDirect(VMState* s, uint8_t* sp, const BuiltinFunctionEntry* entry, int32_t argc);
uint8_t* VM_HandlerCallScript(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);
// `call` of a value (type 5) as VM_DoCall runs it, for the fast loop's form that knows the type.
uint8_t* VM_HandlerCallValue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* state);

// Pushes a copy of a variable's cell as the general read pushes it (the copy holds its own
// reference, taken with a null collector context). Null, and nothing pushed, for the cells the
// general read must see: unset values, accessors and native property objects.
uint8_t* VM_PushCellCopy(uint8_t* sp, const RValue* cell);

// `push.v` and `pop.v.v` of a variable whose operand names the target (self or other) in the
// immediate and has no index, as VM_DoPush and VM_DoPop run them.
uint8_t* VM_PushPlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target);
uint8_t* VM_PopPlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target);
// push.v of a variable of self or other (target -1 or -2, no index), an int32 constant taken at once
// by `operation` (VM_FAST_ADD, VM_FAST_SUB, VM_FAST_MUL or VM_FAST_DIV of .i.v) and pop.v.v of the
// same variable, the pop being decoded instruction `popIndex`: where the variable is a built-in
// instance variable of an instance whose getter gives a real, the three run as one and *whole is set
// (the state's place that of the pop once its store begins). Otherwise only the push runs, as
// VM_PushPlainVariable runs it.
uint8_t* VM_UpdatePlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target, uint8_t operation,
                                double constant, const VMDecoded* pop, int32_t popIndex, bool* whole);

// The handlers that move values (VM_Variable.cpp).
uint8_t* VM_DoPush(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPushLocal(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPushGlobal(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPushBuiltin(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPushImmediate(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPop(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoDup(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPopz(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoBreak(uint32_t, uint8_t*, const uint8_t*, VMState*);
// Calls and with blocks (VM_Call.cpp).
uint8_t* VM_DoCall(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPushEnv(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoPopEnv(uint32_t, uint8_t*, const uint8_t*, VMState*);
// The breakpoint (`break` sub-operation 0) and the debug loop (VM_Debug.cpp).
uint8_t* VM_DoBreakpoint(uint32_t, uint8_t*, const uint8_t*, VMState*);
// Runs one instruction of the debug loop (stepping and pause requests first): decodes it from the
// code bytes and dispatches it through the handler table.
uint8_t* VM_DebugStep(VMState* s, uint8_t* sp);
// True while a debug server exists: the run loop takes the debug form.
bool VM_DebuggerPresent();

// The arithmetic, comparison and conversion handlers (VM_Math.cpp).
uint8_t* VM_DoMul(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoDiv(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoRem(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoMod(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoAdd(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoSub(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoAnd(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoOr(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoXor(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoNeg(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoNot(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoShl(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoShr(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoSet(uint32_t, uint8_t*, const uint8_t*, VMState*);
uint8_t* VM_DoConv(uint32_t, uint8_t*, const uint8_t*, VMState*);

// The listing name of a `break` sub-operation ("break" for any other immediate).
const char* VM_BreakName(int16_t immediate);
