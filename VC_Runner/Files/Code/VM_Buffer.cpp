#include "Code/VM_Buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Internal.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

namespace
{
// The preparation cache hashes a code pointer as (pointer + 1).
struct CodeKeyTraits
{
    static uint32_t Hash(const uint8_t* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) + 1); }
    static bool Equal(const uint8_t* a, const uint8_t* b) { return a == b; }
};
// The arrays prepared for one block of byte code and the number of buffers using them: the last
// buffer to let go frees them, so no buffer is left with arrays another one freed.
struct Prepared
{
    void** handlers;
    int32_t* offsetMap;
    int32_t length;
    int32_t users;
    void* decoded;
    void* cells;
};
using PrepareCache = HashMap<const uint8_t*, Prepared, CodeKeyTraits>;

PrepareCache& Cache()
{
    // Made empty at start and kept until the process ends.
    static PrepareCache* cache = new PrepareCache();
    return *cache;
}

uint32_t WordAt(const uint8_t* code, int32_t offset)
{
    uint32_t w;
    std::memcpy(&w, code + offset, 4);
    return w;
}

int32_t BranchOffset(uint32_t word)
{
    const uint32_t field = word & 0x7FFFFFu;
    return (field & 0x400000u) != 0 ? static_cast<int32_t>(field) - 0x800000 : static_cast<int32_t>(field);
}

bool IsBranchOperation(uint32_t op)
{
    return op == 22 || op == 23 || op == 24 || op == 26 || op == 27;
}

// Checks the byte code; a description of the first fault goes into `why`.
bool Validate(const VMBuffer* buffer, std::string* why, int32_t* count)
{
    const uint8_t* code = buffer->m_code;
    const int32_t length = buffer->m_length;
    char text[160];
    if (length < 0 || (length > 0 && code == nullptr) || (length & 3) != 0)
    {
        std::snprintf(text, sizeof(text), "length %d is not a whole number of words", length);
        *why = text;
        return false;
    }
    std::vector<uint8_t> starts(static_cast<size_t>(length / 4) + 1, 0);
    int32_t n = 0;
    for (int32_t at = 0; at < length;)
    {
        const uint32_t word = WordAt(code, at);
        const int32_t size = VM_InstructionSize(word);
        if (size > length - at)
        {
            std::snprintf(text, sizeof(text), "the operand of the instruction at 0x%08x runs past the end", at);
            *why = text;
            return false;
        }
        starts[static_cast<size_t>(at / 4)] = 1;
        ++n;
        at += size;
    }
    for (int32_t at = 0; at < length;)
    {
        const uint32_t word = WordAt(code, at);
        const uint32_t op = (word >> 24) & 0x1F;
        const uint32_t type = (word >> 16) & 0xF;
        const bool operand = (word & 0x40000000u) != 0;
        if (IsBranchOperation(op) && !operand && !(op == 27 && ((word >> 16) & 0xFF) == 0xF0))
        {
            const int64_t target = int64_t{at} + 4 * int64_t{BranchOffset(word)};
            // A jump to the end of the code ends the run; anything else must start an instruction.
            if (target < 0 || target > length || (target < length && starts[static_cast<size_t>(target / 4)] == 0))
            {
                std::snprintf(text, sizeof(text), "the branch at 0x%08x leads to 0x%08llx, not to an instruction",
                              at, static_cast<long long>(target));
                *why = text;
                return false;
            }
        }
        if (operand && op == 0 && type == 6)
        {
            const int32_t index = static_cast<int32_t>(WordAt(code, at + 4));
            if (VM_GetString(index) == nullptr)
            {
                std::snprintf(text, sizeof(text), "the string %d pushed at 0x%08x is not in the string table",
                              index, at);
                *why = text;
                return false;
            }
        }
        if (operand && op == 25 && type == 2)
        {
            const int32_t id = static_cast<int32_t>(WordAt(code, at + 4));
            if (id < 0 || (id < FUNCTION_ID_SCRIPT && id >= Code_Function_Count()))
            {
                std::snprintf(text, sizeof(text), "the call at 0x%08x names function %d, which does not exist",
                              at, id);
                *why = text;
                return false;
            }
        }
        at += VM_InstructionSize(word);
    }
    *count = n;
    return true;
}
// A variable operand that names self or other in the immediate, with no index, flag 28 or script
// offset.
bool SelfOrOtherRef(uint32_t word, uint32_t operandWord)
{
    const auto target = static_cast<int16_t>(word & 0xFFFF);
    return (word & 0x40000000u) != 0 && (operandWord & 0xF0000000u) == 0xA0000000u && (target == -1 || target == -2);
}

// The fast operation of the instruction at `at` whose handler is `h`: only forms whose handler is the
// one the fast form stands in for.
uint8_t FastOperation(const uint8_t* code, int32_t at, uint32_t word, VMHandler h)
{
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    const bool operand = (word & 0x40000000u) != 0;
    const uint32_t operandWord = operand && VM_OperandSize(word) >= 4 ? WordAt(code, at + 4) : 0;
    if (h == VM_HandlerLocalStore)
    {
        if ((operandWord & 0x90000000u) == 0x80000000u) return VM_FAST_STORE_LOCAL;
        return (operandWord & 0xB0000000u) == 0x20000000u ? VM_FAST_STORE_LOCAL_ELEMENT : VM_FAST_HANDLER;
    }
    if (h == VM_HandlerConvIntToVariable) return VM_FAST_CONV_I_V;
    if (h == VM_HandlerCallBuiltin) return VM_FAST_CALL_BUILTIN;
    if (h == VM_HandlerCallScript) return VM_FAST_CALL_SCRIPT;
    if (h != g_VMHandlerTable[op]) return VM_FAST_HANDLER;
    switch (op)
    {
        case 0:
            if (!operand) return VM_FAST_HANDLER;
            if (first == 5 && static_cast<int16_t>(word & 0xFFFF) == -13 &&
                (operandWord & 0xF0000000u) == 0xA0000000u && ((operandWord >> 8) & 0xFF) == 0)
                return VM_FAST_PUSH_ARGUMENT;
            if (first == 5 && SelfOrOtherRef(word, operandWord)) return VM_FAST_PUSH_VARIABLE;
            if (first == 5 && static_cast<int16_t>(word & 0xFFFF) == -7 && (operandWord & 0xB0000000u) == 0x20000000u)
                return VM_FAST_PUSH_LOCAL_ELEMENT;
            if (first == 0 || first == 3) return VM_FAST_PUSH8;
            if (first == 1 || first == 2 || first == 4) return VM_FAST_PUSH4;
            return first == 15 ? VM_FAST_PUSH_IMM : VM_FAST_HANDLER;
        case 1:
            return operand && (operandWord & 0x90000000u) == 0x80000000u ? VM_FAST_PUSH_LOCAL
                                                                         : VM_FAST_HANDLER;
        case 4:
            return VM_FAST_PUSH_IMM;
        case 7:
            if (first == 5 && second == 2) return VM_FAST_CONV_V_I;
            if (first == 5 && second == 4) return VM_FAST_CONV_V_B;
            return VM_FAST_HANDLER;
        case 8:
            return VM_FAST_MUL;
        case 9:
            return VM_FAST_DIV;
        case 12:
            return VM_FAST_ADD;
        case 13:
            return VM_FAST_SUB;
        case 21:
            return (first == 0 || first == 2 || first == 5) && (second == 0 || second == 2 || second == 5)
                       ? VM_FAST_SET
                       : VM_FAST_HANDLER;
        // Branches carry no operand (a branch with one was not checked: its handler deals with it).
        case 22:
            return operand ? VM_FAST_HANDLER : VM_FAST_B;
        case 23:
            return operand ? VM_FAST_HANDLER : VM_FAST_BT;
        case 24:
            return operand ? VM_FAST_HANDLER : VM_FAST_BF;
        case 30:
            return first == 5 ? VM_FAST_POPZ_V : VM_FAST_HANDLER;
        case 5:
            return first == 5 && second == 5 && SelfOrOtherRef(word, operandWord) ? VM_FAST_POP_VARIABLE
                                                                                  : VM_FAST_HANDLER;
        case 27:
            return VM_FAST_POPENV;
        case 25:
            return first == 5 ? VM_FAST_CALL_VALUE : VM_FAST_HANDLER;
        case 28:
            return VM_FAST_RET;
        default:
            return VM_FAST_HANDLER;
    }
}

// The most bytes the handler of the instruction at `at` takes from the stack, when the instruction
// alone tells: calls check their values themselves; variable pushes whose operand names the target in
// the immediate and no index take nothing, and the matching stores of a variable value take it;
// `popenv` takes only the frame its `pushenv` left.
uint8_t HandlerTakes(const uint8_t* code, int32_t at, uint32_t word)
{
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    // Only types 0 to 7 carry an operand word.
    const bool operand = (word & 0x40000000u) != 0 && VM_OperandSize(word) >= 4;
    const uint32_t operandWord = operand ? WordAt(code, at + 4) : 0;
    const auto target = static_cast<int16_t>(word & 0xFFFF);
    // Target -9 and -10 take their container (and key) from the stack.
    const bool plainRef = operand && (operandWord & 0xF0000000u) == 0xA0000000u && target != -9 && target != -10;
    switch (op)
    {
        case 25:
        case 27:
            return 0;
        case 0:
            return first == 5 && plainRef ? 0 : VM_TAKES_UNKNOWN;
        case 1:
        case 2:
            return operand && (operandWord & 0x90000000u) == 0x80000000u ? 0 : VM_TAKES_UNKNOWN;
        case 5:
            return first == 5 && second == 5 && plainRef ? 16 : VM_TAKES_UNKNOWN;
        default:
            return VM_TAKES_UNKNOWN;
    }
}

// The value a constant push leaves (int32 immediate or constant, or a double constant).
double DecodedConstant(const VMDecoded* d)
{
    if (d->single == VM_FAST_PUSH_IMM) return static_cast<int16_t>(d->word & 0xFFFF);
    if (d->single == VM_FAST_PUSH4) return static_cast<int32_t>(static_cast<uint32_t>(d->operand));
    double v;
    std::memcpy(&v, &d->operand, sizeof(v));
    return v;
}

// The outcomes (see VMDecoded::outcomes) for which a comparison of `kind` (1..6: less, less or
// equal, equal, not equal, greater or equal, greater; any other is never true) followed by bt
// (`onTrue`) or bf takes its branch.
uint16_t CompareBranchOutcomes(uint32_t kind, bool onTrue)
{
    // By outcome: bit 0 equal, bit 1 greater, bit 2 less, bit 3 less and greater.
    static constexpr uint16_t kHolds[7] = {0, 0b1100, 0b0101, 0b0001, 0b1110, 0b0011, 0b1010};
    const uint16_t holds = kind < 7 ? kHolds[kind] : 0;
    return onTrue ? holds : static_cast<uint16_t>(~holds & 0xF);
}

// Decodes every instruction for the fast loop; local reads and stores get one cell cache entry per
// slot.
void Decode(const VMBuffer* buffer, const VMHandler* handlers, const int32_t* map, int32_t count,
            VMDecoded** decodedOut, VMCellCache** cellsOut)
{
    auto* decoded =
        static_cast<VMDecoded*>(MEM_ALLOC_ZERO(static_cast<size_t>(count + 1) * sizeof(VMDecoded)));
    std::vector<int32_t> slots;
    const uint8_t* code = buffer->m_code;
    int32_t k = 0;
    for (int32_t at = 0; at < buffer->m_length; ++k)
    {
        const uint32_t word = WordAt(code, at);
        VMDecoded& d = decoded[k];
        d.word = word;
        d.index = k;
        d.pc = at;
        d.next = at + VM_InstructionSize(word);
        d.op = FastOperation(code, at, word, handlers[k]);
        d.takes = HandlerTakes(code, at, word);
        const int32_t operandSize = (word & 0x40000000u) != 0 ? VM_OperandSize(word) : 0;
        if (operandSize > 0) std::memcpy(&d.operand, code + at + 4, static_cast<size_t>(operandSize));
        if (d.op == VM_FAST_PUSH_LOCAL || d.op == VM_FAST_STORE_LOCAL || d.op == VM_FAST_PUSH_LOCAL_ELEMENT ||
            d.op == VM_FAST_STORE_LOCAL_ELEMENT)
        {
            const auto operandWord = static_cast<uint32_t>(d.operand);
            d.slot = static_cast<int32_t>(operandWord & 0x7FFFFFFu);
            d.skip = (operandWord & 0x20000000u) != 0 ? 0 : 4;
            size_t i = 0;
            while (i < slots.size() && slots[i] != d.slot)
                ++i;
            if (i == slots.size()) slots.push_back(d.slot);
            // Entry 0 of the cache names the locals object its cells were found in.
            if (i + 1 > 0xFFFF) d.op = VM_FAST_HANDLER;
            d.cell = static_cast<uint16_t>(i + 1);
        }
        if (d.op == VM_FAST_PUSH_ARGUMENT) d.slot = static_cast<int32_t>(static_cast<uint32_t>(d.operand) & 0xFF);
        if (d.op == VM_FAST_PUSH_VARIABLE || d.op == VM_FAST_POP_VARIABLE)
        {
            d.slot = static_cast<int32_t>(static_cast<uint32_t>(d.operand) & 0x7FFFFFFu);
            d.target = static_cast<int16_t>(word & 0xFFFF);
        }
        if (d.op == VM_FAST_B || d.op == VM_FAST_BT || d.op == VM_FAST_BF)
            d.target = map[(at + 4 * BranchOffset(word)) / 4];
        // A `popenv` that goes back (no operand, not the early exit) has its target checked.
        if (d.op == VM_FAST_POPENV)
            d.target = (word & 0x40000000u) == 0 && ((word >> 16) & 0xFF) != 0xF0
                           ? map[(at + 4 * BranchOffset(word)) / 4]
                           : -1;
        at = d.next;
    }
    decoded[k].op = VM_FAST_END;
    decoded[k].index = k;
    for (int32_t i = 0; i <= k; ++i)
        decoded[i].single = decoded[i].op;
    // Sequences.
    for (int32_t i = 0; i + 3 <= k; ++i)
    {
        VMDecoded* d = decoded + i;
        if (d[0].op != VM_FAST_PUSH_LOCAL) continue;
        const uint32_t pushed = (d[1].word >> 16) & 0xF;
        const bool intConstant = d[1].op == VM_FAST_PUSH_IMM || (d[1].op == VM_FAST_PUSH4 && pushed == 2);
        const uint32_t secondType = d[1].op == VM_FAST_PUSH_LOCAL             ? 5
                                    : intConstant                             ? 2
                                    : d[1].op == VM_FAST_PUSH8 && pushed == 0 ? 0
                                                                              : 99;
        const uint32_t top = (d[2].word >> 16) & 0xF;
        const uint32_t deep = (d[2].word >> 20) & 0xF;
        if (intConstant && d[2].op == VM_FAST_SET && top == 2 && deep == 5 &&
            (d[3].op == VM_FAST_BT || d[3].op == VM_FAST_BF))
        {
            d[0].op = VM_FAST_LOCAL_COMPARE_BRANCH;
            d[0].outcomes = CompareBranchOutcomes((d[2].word >> 8) & 0xFF, d[3].op == VM_FAST_BT);
        }
        else if (secondType != 99 && top == secondType && deep == 5 &&
                 (d[2].op == VM_FAST_ADD || d[2].op == VM_FAST_SUB || d[2].op == VM_FAST_MUL ||
                  d[2].op == VM_FAST_DIV))
            d[0].op = d[3].op == VM_FAST_STORE_LOCAL && d[3].skip == 0 ? VM_FAST_LOCAL_ARITH_STORE
                                                                       : VM_FAST_LOCAL_ARITH;
        // A sequence whose second instruction pushes a constant has the constant's value at hand.
        if (d[0].op != VM_FAST_PUSH_LOCAL && d[1].op != VM_FAST_PUSH_LOCAL) d[0].constant = DecodedConstant(d + 1);
    }
    // An int32 constant converted at once (push.i, conv.i.v) pushes its real in one step. A jump to the
    // conversion itself still finds it as it is.
    for (int32_t i = 0; i + 1 < k; ++i)
    {
        VMDecoded* d = decoded + i;
        const bool intConstant =
            d[0].op == VM_FAST_PUSH_IMM || (d[0].op == VM_FAST_PUSH4 && ((d[0].word >> 16) & 0xF) == 2);
        if (!intConstant || d[1].op != VM_FAST_CONV_I_V) continue;
        d[0].op = VM_FAST_PUSH_INT_AS_REAL;
        d[0].constant = DecodedConstant(d);
    }
    // An int32 constant taken at once by add, sub, mul or div of a variable (.i.v) computes in one step
    // where the variable holds a real. A jump to the operation still finds it as it is.
    for (int32_t i = 0; i + 1 < k; ++i)
    {
        VMDecoded* d = decoded + i;
        const bool intConstant =
            d[0].op == VM_FAST_PUSH_IMM || (d[0].op == VM_FAST_PUSH4 && ((d[0].word >> 16) & 0xF) == 2);
        const bool arith = d[1].op == VM_FAST_ADD || d[1].op == VM_FAST_SUB || d[1].op == VM_FAST_MUL ||
                           d[1].op == VM_FAST_DIV;
        if (!intConstant || !arith || ((d[1].word >> 16) & 0xF) != 2 || ((d[1].word >> 20) & 0xF) != 5) continue;
        d[0].op = VM_FAST_CONST_ARITH;
        d[0].constant = DecodedConstant(d);
    }
    // A variable of self or other pushed, an int32 constant taken by add, sub, mul or div at once, and
    // the result stored in the same variable: one step where the variable is an instance's built-in
    // real. A jump to the constant or the store still finds it as it is.
    for (int32_t i = 0; i + 3 < k; ++i)
    {
        VMDecoded* d = decoded + i;
        if (d[0].op != VM_FAST_PUSH_VARIABLE || d[1].op != VM_FAST_CONST_ARITH ||
            d[3].op != VM_FAST_POP_VARIABLE || d[3].slot != d[0].slot || d[3].target != d[0].target)
            continue;
        d[0].op = VM_FAST_UPDATE_VARIABLE;
        d[0].constant = d[1].constant;
    }
    // An argument stored in a local at once, and a local returned at once. A jump to the store or
    // the return still finds it as it is.
    for (int32_t i = 0; i + 1 < k; ++i)
    {
        VMDecoded* d = decoded + i;
        if (d[0].op == VM_FAST_PUSH_ARGUMENT && d[1].op == VM_FAST_STORE_LOCAL && d[1].skip == 0)
            d[0].op = VM_FAST_ARGUMENT_TO_LOCAL;
        else if (d[0].op == VM_FAST_PUSH_LOCAL && d[1].op == VM_FAST_RET)
            d[0].op = VM_FAST_RETURN_LOCAL;
    }
    // add, sub, mul and div of two variables, where no sequence took them.
    for (int32_t i = 0; i < k; ++i)
    {
        VMDecoded& d = decoded[i];
        if (((d.word >> 16) & 0xFF) != 0x55) continue;
        if (d.op == VM_FAST_ADD)
            d.op = VM_FAST_ADD_VV;
        else if (d.op == VM_FAST_SUB)
            d.op = VM_FAST_SUB_VV;
        else if (d.op == VM_FAST_MUL)
            d.op = VM_FAST_MUL_VV;
        else if (d.op == VM_FAST_DIV)
            d.op = VM_FAST_DIV_VV;
    }
    decoded[k].pc = buffer->m_length;
    decoded[k].next = buffer->m_length;
    const void* const* labels = VM_FastLabels();
    for (int32_t i = 0; i <= k; ++i)
        decoded[i].label = labels[decoded[i].op];
    *decodedOut = decoded;
    // The entries, then the slot id of each entry (the frame slots of a call's locals name them).
    const size_t entries = slots.size() + 1;
    auto* cells = static_cast<VMCellCache*>(
        MEM_ALLOC_ZERO(entries * sizeof(VMCellCache) + slots.size() * sizeof(int32_t)));
    cells[0].count = slots.size();
    if (!slots.empty()) std::memcpy(VM_CellSlotIds(cells), slots.data(), slots.size() * sizeof(int32_t));
    *cellsOut = cells;
}

// ---- What the stack holds where the code ends ------------------------------------------------------

// One value on the stack as the instructions before it leave it: its size, what it owns (nothing, a
// reference as a 16-byte value, or a string record as a raw string pointer) and, for an int32
// constant, its value. A `with` frame is a value of size 0 (its size is the frame's own).
struct StackEntry
{
    uint8_t size;
    uint8_t owns;
    bool known;
    int32_t value;
    bool operator==(const StackEntry& o) const { return size == o.size && owns == o.owns; }
};
constexpr uint8_t kOwnsNothing = 0;
constexpr uint8_t kOwnsValue = 1;
constexpr uint8_t kOwnsString = 2;
constexpr size_t kMostStackEntries = 256;

// The stack at one instruction: not reached yet, reached with the same entries on every way there,
// or not known (an instruction whose effect the code alone does not tell, or ways that disagree).
struct StackAt
{
    enum State : uint8_t
    {
        Unreached,
        Known,
        Unknown
    } state = Unreached;
    std::vector<StackEntry> entries;
};

StackEntry RawEntry(uint32_t type)
{
    if (type == 5) return StackEntry{16, kOwnsValue, false, 0};
    const auto size = static_cast<uint8_t>(type == 15 ? 4 : VM_TypeSize(type));
    return StackEntry{size, static_cast<uint8_t>(type == 6 || type == 7 ? kOwnsString : kOwnsNothing), false, 0};
}

// Takes the top entry when it is `size` bytes; false otherwise.
bool PopEntry(std::vector<StackEntry>* stack, int32_t size, StackEntry* taken = nullptr)
{
    if (stack->empty() || stack->back().size != size || size == 0) return false;
    if (taken != nullptr) *taken = stack->back();
    stack->pop_back();
    return true;
}

// Applies the instruction at `at` to the stack; false when its effect is not known from the code.
// `next` and `branch` say where it may go on (the branch target as an offset, -1 none).
bool ApplyStackEffect(const uint8_t* code, int32_t at, uint32_t word, std::vector<StackEntry>* stack, bool* next,
                      int32_t* branch, bool* branchPopsWith)
{
    const uint32_t op = (word >> 24) & 0x1F;
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    const bool hasOperand = (word & 0x40000000u) != 0;
    const uint32_t operandWord = hasOperand && VM_OperandSize(word) >= 4 ? WordAt(code, at + 4) : 0;
    const auto target = static_cast<int16_t>(word & 0xFFFF);
    const bool plainRef = hasOperand && (operandWord & 0xF0000000u) == 0xA0000000u && target != -9 && target != -10;
    *next = true;
    *branch = -1;
    *branchPopsWith = false;
    switch (op)
    {
        case 0:
            if (!hasOperand) return false;
            if (first == 5)
            {
                if (!plainRef) return false;
                stack->push_back(RawEntry(5));
                return true;
            }
            if (first > 7 && first != 15) return false;
            {
                StackEntry e = RawEntry(first);
                if (first == 2)
                {
                    e.known = true;
                    e.value = static_cast<int32_t>(operandWord);
                }
                if (first == 15)
                {
                    e.known = true;
                    e.value = target;
                }
                stack->push_back(e);
            }
            return true;
        case 1:
        case 2:
            if (first != 5 || !hasOperand || (operandWord & 0x90000000u) != 0x80000000u) return false;
            stack->push_back(RawEntry(5));
            return true;
        case 4:
            stack->push_back(StackEntry{4, kOwnsNothing, true, target});
            return true;
        case 5:
            if (first != 5 || second != 5) return false;
            if (plainRef) return PopEntry(stack, 16);
            // A local store whose target word lies above the value.
            if (hasOperand && target == -7 && (operandWord & 0xB0000000u) == 0x80000000u)
                return PopEntry(stack, 4) && PopEntry(stack, 16);
            return false;
        case 7:
            if (VM_TypeSize(first) == 0 || (VM_TypeSize(second) == 0)) return false;
            if (!PopEntry(stack, first == 5 ? 16 : VM_TypeSize(first))) return false;
            stack->push_back(RawEntry(second));
            return true;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 19:
        case 20:
        {
            if (VM_TypeSize(first) == 0 || VM_TypeSize(second) == 0) return false;
            if (!PopEntry(stack, first == 5 ? 16 : VM_TypeSize(first)) ||
                !PopEntry(stack, second == 5 ? 16 : VM_TypeSize(second)))
                return false;
            // With a variable operand the result is a variable; of raw operands only the forms whose
            // result keeps the operands' type are known here.
            if (first == 5 || second == 5)
                stack->push_back(RawEntry(5));
            else if (first == 0 && second == 0 && (op == 8 || op == 9 || op == 12 || op == 13))
                stack->push_back(RawEntry(0));
            else if (first == 2 && second == 2 && (op == 8 || op == 12 || op == 13))
                stack->push_back(RawEntry(2));
            else
                return false;
            return true;
        }
        case 17:
        case 18:
            if (first != 5) return false;
            return PopEntry(stack, 16) && (stack->push_back(RawEntry(5)), true);
        case 21:
            if (VM_TypeSize(first) == 0 || VM_TypeSize(second) == 0) return false;
            if (!PopEntry(stack, first == 5 ? 16 : VM_TypeSize(first)) ||
                !PopEntry(stack, second == 5 ? 16 : VM_TypeSize(second)))
                return false;
            stack->push_back(RawEntry(2));
            return true;
        case 22:
        case 23:
        case 24:
            if (hasOperand) return false;
            if (op != 22 && !PopEntry(stack, 4)) return false;
            *branch = at + 4 * BranchOffset(word);
            *next = op != 22;
            return true;
        case 25:
        {
            const auto argc = static_cast<int32_t>(word & 0xFFFF);
            if (!(first == 2 && hasOperand) && first != 5) return false;
            for (int32_t i = 0; i < argc + (first == 5 ? 2 : 0); ++i)
                if (!PopEntry(stack, 16)) return false;
            stack->push_back(RawEntry(5));
            return true;
        }
        case 26:
        {
            // The block's frame goes on the stack whether the block runs or is skipped.
            if (hasOperand) return false;
            if ((word & 0x800000u) != 0)
            {
                if (!PopEntry(stack, 16)) return false;
            }
            else
            {
                StackEntry t{};
                if (!PopEntry(stack, 4, &t) || !t.known) return false;
                if (t.value == -9 && !PopEntry(stack, 16)) return false;
            }
            stack->push_back(StackEntry{0, kOwnsNothing, false, 0});
            *branch = at + 4 * BranchOffset(word);
            return true;
        }
        case 27:
            if (hasOperand || stack->empty() || stack->back().size != 0) return false;
            // Going back keeps the frame; going on leaves it behind.
            if (((word >> 16) & 0xFF) != 0xF0)
            {
                *branch = at + 4 * BranchOffset(word);
                *branchPopsWith = false;
            }
            stack->pop_back();
            return true;
        case 28:
        case 29:
            *next = false;
            return true;
        case 30:
            if (VM_TypeSize(first) == 0) return false;
            return PopEntry(stack, first == 5 ? 16 : VM_TypeSize(first));
        default:
            return false;
    }
}

// True for a call of one of the machine's own built-ins ("@@try_hook@@" and the like): a try block
// may resume at its catch or finally code with the stack its record names, a way no instruction
// shows.
bool CallsMachineBuiltin(uint32_t word, const uint8_t* code, int32_t at)
{
    if (((word >> 24) & 0x1F) != 25 || ((word >> 16) & 0xF) != 2 || (word & 0x40000000u) == 0) return false;
    const auto id = static_cast<int32_t>(WordAt(code, at + 4));
    const char* name = nullptr;
    // A script id or one of no built-in names none.
    Code_Function_GetEntry(id, &name, nullptr, nullptr);
    return name != nullptr && name[0] == '@' && name[1] == '@';
}

// Finds what the stack holds before each instruction that leaves the call (`ret`, `exit` and the
// end entry, instruction `count`) on every way there from instruction `start` with an empty stack.
// The result has one word per instruction and the end: -1 for the others, else where its list
// starts in the result: the bytes the values take (-1 when that is not known from the code), the
// number of those that own something, then where each of them lies (bytes above the stack pointer,
// times 2, plus 1 for a raw string pointer).
std::vector<int32_t> FindStackLeft(const VMBuffer* buffer, const VMDecoded* decoded, const int32_t* map, int32_t count,
                                   int32_t start)
{
    std::vector<int32_t> found(static_cast<size_t>(count) + 1, -1);
    auto leaves = [&](int32_t i)
    {
        const uint32_t op = (decoded[i].word >> 24) & 0x1F;
        return i == count || op == 28 || op == 29;
    };
    auto unknownAll = [&]()
    {
        for (int32_t i = 0; i <= count; ++i)
            if (leaves(i))
            {
                found[static_cast<size_t>(i)] = static_cast<int32_t>(found.size());
                found.push_back(-1);
                found.push_back(0);
            }
        return found;
    };
    const uint8_t* code = buffer->m_code;
    for (int32_t i = 0; i < count; ++i)
        if (CallsMachineBuiltin(decoded[i].word, code, decoded[i].pc)) return unknownAll();
    std::vector<StackAt> at(static_cast<size_t>(count) + 1);
    std::vector<int32_t> work;
    auto reach = [&](int32_t index, const std::vector<StackEntry>& entries, bool known)
    {
        StackAt& place = at[static_cast<size_t>(index)];
        if (place.state == StackAt::Unknown) return;
        if (!known || entries.size() > kMostStackEntries || (place.state == StackAt::Known && place.entries != entries))
        {
            place.state = StackAt::Unknown;
            place.entries.clear();
            work.push_back(index);
            return;
        }
        if (place.state == StackAt::Unreached)
        {
            place.state = StackAt::Known;
            place.entries = entries;
            work.push_back(index);
            return;
        }
        // The same entries: a constant the ways disagree on is no longer known.
        bool changed = false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (place.entries[i].known && (!entries[i].known || entries[i].value != place.entries[i].value))
            {
                place.entries[i].known = false;
                changed = true;
            }
        if (changed) work.push_back(index);
    };
    reach(start, {}, true);
    while (!work.empty())
    {
        const int32_t index = work.back();
        work.pop_back();
        if (index >= count) continue;
        const StackAt& place = at[static_cast<size_t>(index)];
        const VMDecoded& d = decoded[index];
        const uint32_t op = (d.word >> 24) & 0x1F;
        const int32_t nextIndex = map[d.next / 4];
        const bool branches = IsBranchOperation(op) && (d.word & 0x40000000u) == 0 &&
                              !(op == 27 && ((d.word >> 16) & 0xFF) == 0xF0);
        std::vector<StackEntry> stack = place.entries;
        bool next = false;
        int32_t branch = -1;
        bool branchPopsWith = false;
        if (place.state == StackAt::Unknown ||
            !ApplyStackEffect(code, d.pc, d.word, &stack, &next, &branch, &branchPopsWith))
        {
            // Every way on from here is unknown too.
            if (op != 28 && op != 29) reach(nextIndex, {}, false);
            if (branches) reach(map[(d.pc + 4 * BranchOffset(d.word)) / 4], {}, false);
            continue;
        }
        if (next) reach(nextIndex, stack, true);
        // `popenv` goes back with its frame still there; `pushenv` skips to its `popenv` with it.
        if (branch >= 0) reach(map[branch / 4], op == 27 ? place.entries : stack, true);
    }
    for (int32_t i = 0; i <= count; ++i)
    {
        if (!leaves(i)) continue;
        const StackAt& place = at[static_cast<size_t>(i)];
        found[static_cast<size_t>(i)] = static_cast<int32_t>(found.size());
        const size_t head = found.size();
        found.push_back(place.state == StackAt::Unknown ? -1 : 0);
        found.push_back(0);
        if (place.state != StackAt::Known) continue;
        int32_t bytes = 0;
        // From the top of the stack (the last entry) down to the function's base.
        for (size_t e = place.entries.size(); e-- > 0;)
        {
            const StackEntry& entry = place.entries[e];
            if (entry.size == 0)
            {
                // A `with` frame left open: its size is its own.
                found.resize(head + 2);
                found[head] = -1;
                found[head + 1] = 0;
                break;
            }
            if (entry.owns != kOwnsNothing) found.push_back(bytes * 2 + (entry.owns == kOwnsString ? 1 : 0));
            bytes += entry.size;
            found[head] = bytes;
        }
        if (found[head] >= 0) found[head + 1] = static_cast<int32_t>(found.size() - head - 2);
    }
    return found;
}

} // namespace

VMBuffer::~VMBuffer()
{
    VMBuffer_FreeDebugInfo(this);
}

bool VMBuffer_Prepare(VMBuffer* buffer, const char* name)
{
    if (buffer == nullptr || buffer->m_invalid) return false;
    if (buffer->m_handlers != nullptr) return true;
    PrepareCache& cache = Cache();
    if (Prepared* shared = cache.Find(buffer->m_code))
    {
        if (shared->handlers != nullptr && shared->length == buffer->m_length)
        {
            buffer->m_handlers = shared->handlers;
            buffer->m_offsetMap = shared->offsetMap;
            buffer->m_decoded = shared->decoded;
            buffer->m_cells = shared->cells;
            ++shared->users;
            return true;
        }
    }
    std::string why;
    int32_t count = 0;
    if (!Validate(buffer, &why, &count))
    {
        g_ConsoleOutput.Output("Error: byte code of %s is malformed: %s\n", name != nullptr ? name : "<unknown>",
                               why.c_str());
        buffer->m_invalid = true;
        return false;
    }

    auto* handlers = static_cast<VMHandler*>(
        MEM_ALLOC(static_cast<size_t>(count + 1) * sizeof(VMHandler)));
    const size_t mapBytes = static_cast<size_t>(buffer->m_length / 4 + 1) * sizeof(int32_t);
    auto* map = static_cast<int32_t*>(MEM_ALLOC(mapBytes));
    std::memset(map, 0xFF, mapBytes);
    int32_t k = 0;
    for (int32_t at = 0; at < buffer->m_length; ++k)
    {
        const uint32_t word = WordAt(buffer->m_code, at);
        map[at / 4] = k;
        const uint32_t op = (word >> 24) & 0x1F;
        VMHandler h = g_VMHandlerTable[op];
        if (op == 5 && (word & 0x40FFFFFFu) == 0x4055FFF9u)
            h = VM_HandlerLocalStore;
        else if (op == 7 && (word & 0xFF0F00u) == 0x520000u)
            h = VM_HandlerConvIntToVariable;
        else if (op == 25 && ((word >> 16) & 0xF) == 2 && (word & 0x40000000u) != 0)
        {
            const int32_t f = static_cast<int32_t>(WordAt(buffer->m_code, at + 4));
            if (f >= 0 && f < FUNCTION_ID_SCRIPT)
                h = VM_HandlerCallBuiltin;
            else if (f >= FUNCTION_ID_SCRIPT && f <= FUNCTION_ID_EXTENSION && f != VM_SCRIPT_BY_ARGUMENT)
                h = VM_HandlerCallScript;
        }
        handlers[k] = h;
        at += VM_InstructionSize(word);
    }
    handlers[k] = nullptr;
    map[buffer->m_length / 4] = k; // the end of the code: the loop stops there
    VMDecoded* decoded = nullptr;
    VMCellCache* cells = nullptr;
    Decode(buffer, handlers, map, k, &decoded, &cells);
    buffer->m_handlers = reinterpret_cast<void**>(handlers);
    buffer->m_offsetMap = map;
    buffer->m_decoded = decoded;
    buffer->m_cells = cells;
    cache.Insert(buffer->m_code, Prepared{buffer->m_handlers, map, buffer->m_length, 1, decoded, cells});
    return true;
}

const int32_t* VMBuffer_StackLeft(VMBuffer* buffer, int32_t start, int32_t index)
{
    if (buffer->m_handlers == nullptr) return nullptr;
    const auto* map = buffer->m_offsetMap;
    const int32_t count = map[buffer->m_length / 4];
    if (index < 0 || index > count) return nullptr;
    if (buffer->m_endStack != nullptr && buffer->m_endStackStart == start)
    {
        const auto* list = static_cast<const int32_t*>(buffer->m_endStack);
        return list[index] >= 0 ? list + list[index] : nullptr;
    }
    const std::vector<int32_t> found =
        FindStackLeft(buffer, static_cast<const VMDecoded*>(buffer->m_decoded), map, count, map[start / 4]);
    MEM_FREE(buffer->m_endStack);
    auto* list = static_cast<int32_t*>(MEM_ALLOC(found.size() * sizeof(int32_t)));
    std::memcpy(list, found.data(), found.size() * sizeof(int32_t));
    buffer->m_endStack = list;
    buffer->m_endStackStart = start;
    return list[index] >= 0 ? list + list[index] : nullptr;
}

void VMBuffer_FreeDebugInfo(VMBuffer* buffer)
{
    if (buffer != nullptr)
    {
        MEM_FREE(buffer->m_endStack);
        buffer->m_endStack = nullptr;
    }
    if (buffer == nullptr || buffer->m_handlers == nullptr) return;
    Prepared* shared = Cache().Find(buffer->m_code);
    if (shared != nullptr && shared->handlers == buffer->m_handlers && --shared->users == 0)
    {
        MEM_FREE(shared->handlers);
        MEM_FREE(shared->offsetMap);
        MEM_FREE(shared->decoded);
        MEM_FREE(shared->cells);
        shared->handlers = nullptr;
        shared->offsetMap = nullptr;
        shared->decoded = nullptr;
        shared->cells = nullptr;
    }
    buffer->m_handlers = nullptr;
    buffer->m_offsetMap = nullptr;
    buffer->m_decoded = nullptr;
    buffer->m_cells = nullptr;
    buffer->m_plainCode = nullptr;
}

const char* VM_GetString(int32_t index)
{
    const CodeLoadState& load = g_CodeLoad;
    if (index < 0 || index >= load.stringCount || load.stringOffsets == nullptr || load.data == nullptr)
        return nullptr;
    uint32_t at;
    std::memcpy(&at, load.stringOffsets + 4 * static_cast<size_t>(index), 4);
    if (static_cast<uint64_t>(at) + 4 >= load.dataSize) return nullptr;
    uint32_t length;
    std::memcpy(&length, load.data + at, 4);
    if (static_cast<uint64_t>(at) + 4 + length >= load.dataSize) return nullptr;
    const char* text = reinterpret_cast<const char*>(load.data + at + 4);
    if (text[length] != '\0') return nullptr;
    return text;
}

// ---- The listing ---------------------------------------------------------------------------------

namespace
{
const char* const kTypeSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                     ".~", ".u", "",   "",   "",   "",   "",   ".e"};

const char* Mnemonic(uint32_t opcode, int16_t immediate)
{
    switch (opcode)
    {
        case 0xC0: return "push";
        case 0x80: return "pushv";
        case 0xC1: return "push.l";
        case 0xC2: return "push.g";
        case 0xC3: return "push.b";
        case 0x84: return "push.i";
        case 0x45: return "pop";
        case 0x05: return "popv";
        case 0x86: return "dup";
        case 0x07: return "conv";
        case 0x08: return "mul";
        case 0x09: return "div";
        case 0x0A: return "rem";
        case 0x0B: return "mod";
        case 0x0C: return "add";
        case 0x0D: return "sub";
        case 0x0E: return "and";
        case 0x0F: return "or";
        case 0x10: return "xor";
        case 0x11: return "neg";
        case 0x12: return "not";
        case 0x13: return "shl";
        case 0x14: return "shr";
        case 0x15: return "set";
        case 0xB6: return "b";
        case 0xB7: return "bt";
        case 0xB8: return "bf";
        case 0xD9:
        case 0x99: return "call";
        case 0xBA: return "pushenv";
        case 0xBB: return "popenv";
        case 0x9C: return "ret";
        case 0x9D: return "exit";
        case 0x9E: return "popz";
        case 0xFF: return VM_BreakName(immediate);
        default: return "unknown";
    }
}

void Append(std::string* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* line, const char* format, ...)
{
    char scratch[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(scratch, sizeof(scratch), format, args);
    va_end(args);
    line->append(scratch);
}
} // namespace

const char* VM_BreakName(int16_t immediate)
{
    static const char* const kNames[] = {"break",      "chkindex",  "pushaf",     "popaf",
                                         "pushac",     "setowner",  "isstaticok", "setstatic",
                                         "savearef",   "restorearef", "isnullish", "pushref"};
    if (immediate <= 0 && immediate >= -11) return kNames[-immediate];
    return "break";
}

int32_t VM_ListInstruction(const uint8_t* code, int32_t length, int32_t offset, ConsoleOutput* output)
{
    if (code == nullptr || offset < 0 || offset + 4 > length) return length;
    const uint32_t word = WordAt(code, offset);
    const int32_t full = VM_InstructionSize(word);
    const int32_t size = full <= length - offset ? full : length - offset;
    std::string line;
    Append(&line, "[%08llx] %08x : ", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(code + offset)),
           offset);
    for (int32_t i = 0; i < size; ++i)
        Append(&line, "%02x", code[offset + i]);
    for (int32_t i = 36 - (11 + 2 * size); i > 0; --i)
        line += ' ';
    const uint32_t opcode = word >> 24;
    const int16_t immediate = static_cast<int16_t>(word & 0xFFFF);
    const char* mnemonic = Mnemonic(opcode, immediate);
    line += mnemonic;
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    int32_t suffixes = 0;
    if ((opcode & 0xA0) == 0)
    {
        line += kTypeSuffix[first];
        line += kTypeSuffix[second];
        suffixes = 2;
    }
    else if ((opcode & 0xA0) == 0x80)
    {
        line += kTypeSuffix[first];
        suffixes = 1;
    }
    for (int32_t i = 46 - (36 + static_cast<int32_t>(std::strlen(mnemonic)) + 2 * suffixes); i > 0; --i)
        line += ' ';
    const bool operand = (word & 0x40000000u) != 0 && full == size;
    if (opcode == 0x84)
        Append(&line, "%d", immediate);
    else if (operand)
    {
        const uint8_t* p = code + offset + 4;
        switch (first)
        {
            case 0:
            {
                double d;
                std::memcpy(&d, p, 8);
                Append(&line, "%f", d);
                break;
            }
            case 1:
            {
                float f;
                std::memcpy(&f, p, 4);
                Append(&line, "%f", static_cast<double>(f));
                break;
            }
            case 2:
            {
                int32_t v;
                std::memcpy(&v, p, 4);
                const char* name = nullptr;
                if (opcode == 0xD9 && v >= 0 && v < FUNCTION_ID_SCRIPT) Code_Function_GetEntry(v, &name, nullptr, nullptr);
                if (name != nullptr)
                    Append(&line, "%s", name);
                else
                    Append(&line, "%d", v);
                break;
            }
            case 3:
            {
                int64_t v;
                std::memcpy(&v, p, 8);
                Append(&line, "%lld", static_cast<long long>(v));
                break;
            }
            case 4: line += WordAt(p, 0) == 1 ? "true" : "false"; break;
            case 5:
            {
                const uint32_t v = WordAt(p, 0);
                const char* name = (v & 0x20000000u) != 0 ? Code_Variable_GetName(static_cast<int32_t>(v & 0x7FFFFFFu)) : nullptr;
                Append(&line, "$%s$", name != nullptr ? name : "unknown");
                break;
            }
            case 6:
            {
                const char* text = VM_GetString(static_cast<int32_t>(WordAt(p, 0)));
                Append(&line, "\"%s\"", text != nullptr ? text : "");
                break;
            }
            case 7: line += "\"\""; break;
            case 15: Append(&line, "%d", immediate); break;
            default: break;
        }
    }
    else if ((word & 0x20000000u) != 0 && (word & 0x40000000u) == 0)
        Append(&line, "0x%08x", static_cast<uint32_t>(offset + 4 * BranchOffset(word)));
    line += '\n';
    if (output != nullptr) output->Output("%s", line.c_str());
    return offset + full;
}

void VM_ListCode(const char*, const VMBuffer* buffer, ConsoleOutput* output)
{
    if (buffer == nullptr) return;
    for (int32_t at = 0; at < buffer->m_length;)
        at = VM_ListInstruction(buffer->m_code, buffer->m_length, at, output);
}

// ---- Line information ----------------------------------------------------------------------------

const VMLineEntry* VM_FindLineEntry(const VMBuffer* table, int32_t offset)
{
    if (table == nullptr || table->m_code == nullptr || table->m_length < 8) return nullptr;
    const int32_t count = table->m_length / 8;
    const auto* entries = reinterpret_cast<const VMLineEntry*>(table->m_code);
    if (offset < entries[0].offset) return nullptr;
    const VMLineEntry* found = &entries[0];
    for (int32_t i = 1; i < count && entries[i].offset <= offset; ++i)
        found = &entries[i];
    return found;
}

namespace
{
struct LineMapEntry
{
    int32_t key; // code-point index of the line break before the line (0 for the first)
    int32_t line;
    const char* name; // into `names`, or null
};
struct LineMap
{
    std::vector<LineMapEntry> entries; // one per line plus the end
    std::vector<std::string> names;
};

bool IsCodePointStart(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

LineMap* BuildLineMap(const char* text)
{
    auto* map = new LineMap();
    // Names live in a list that never moves its strings once the map is built.
    std::vector<std::pair<size_t, std::string>> pendingNames;
    map->entries.push_back({0, 1, reinterpret_cast<const char*>(intptr_t{-1})});
    int32_t points = 0;
    int32_t current = 1;
    int32_t nameIndex = -1;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (!IsCodePointStart(*p)) continue;
        if (*p == '\n')
        {
            const char* next = p + 1;
            // The directive begins at the line's second character.
            if (next[0] != '\0' && std::strncmp(next + 1, "#line ", 6) == 0)
            {
                const char* nameStart = next + 7;
                const char* nameEnd = nameStart;
                while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '\n')
                    ++nameEnd;
                const char* digits = nameEnd;
                while (*digits == ' ')
                    ++digits;
                current = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
                map->names.emplace_back(nameStart, nameEnd);
                nameIndex = static_cast<int32_t>(map->names.size()) - 1;
            }
            else
                ++current;
            map->entries.push_back({points, current, reinterpret_cast<const char*>(static_cast<intptr_t>(nameIndex))});
        }
        ++points;
    }
    map->entries.push_back({points, current, reinterpret_cast<const char*>(intptr_t{-1})});
    for (LineMapEntry& e : map->entries)
    {
        const intptr_t n = reinterpret_cast<intptr_t>(e.name);
        e.name = n >= 0 ? map->names[static_cast<size_t>(n)].c_str() : nullptr;
    }
    return map;
}

struct TextKeyTraits
{
    static uint32_t Hash(const char* key)
    {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1);
    }
    static bool Equal(const char* a, const char* b) { return a == b; }
};
using LineMapCache = HashMap<const char*, LineMap*, TextKeyTraits>;
LineMapCache& LineMaps()
{
    static LineMapCache* cache = new LineMapCache();
    return *cache;
}

const LineMap* LineMapOf(const char* text)
{
    LineMapCache& cache = LineMaps();
    if (LineMap** found = cache.Find(text)) return *found;
    LineMap* map = BuildLineMap(text);
    cache.Insert(text, map);
    return map;
}
} // namespace

int32_t VM_GetLineInfo(const VMLineEntry* entry, const char* text, char** name)
{
    if (name != nullptr) *name = nullptr;
    if (entry == nullptr || text == nullptr) return -1;
    const LineMap* map = LineMapOf(text);
    const std::vector<LineMapEntry>& e = map->entries;
    // The last entry ends the map; a position at or past it has no line.
    size_t lo = 0, hi = e.size() - 1;
    if (entry->position < e[0].key || entry->position >= e[hi].key)
    {
        // The last line runs to the end of the text.
        if (entry->position == e[hi].key && hi > 0) lo = hi - 1;
        else return -1;
    }
    else
    {
        while (hi - lo > 1)
        {
            const size_t mid = (lo + hi) / 2;
            if (e[mid].key <= entry->position)
                lo = mid;
            else
                hi = mid;
        }
    }
    if (name != nullptr && e[lo].name != nullptr) *name = VM_StrDup(e[lo].name);
    return e[lo].line;
}

const char* VM_GetSourceLine(const VMLineEntry* entry, const char* text)
{
    static char line[256];
    if (entry == nullptr || text == nullptr) return "<unknown source line>";
    int32_t total = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (IsCodePointStart(*p)) ++total;
    int32_t limit = entry->position > total - 1 ? total - 1 : entry->position;
    const char* start = text;
    int32_t points = 0;
    for (const char* p = text; *p != '\0' && points < limit; ++p)
    {
        if (!IsCodePointStart(*p)) continue;
        ++points;
        if (*p == '\n') start = p + 1;
    }
    size_t n = 0;
    while (start[n] != '\0' && start[n] != '\n' && n < sizeof(line) - 1)
    {
        line[n] = start[n];
        ++n;
    }
    line[n] = '\0';
    return line;
}

void VM_ClearLineMaps()
{
    LineMapCache& cache = LineMaps();
    for (LineMapCache::Entry& e : cache)
        delete e.value;
    cache.Clear();
}

bool VMBuffer_IsInstructionStart(const uint8_t* address)
{
    if (address == nullptr) return false;
    for (PrepareCache::Entry& e : Cache())
    {
        const Prepared& p = e.value;
        if (e.hash == 0 || p.handlers == nullptr || p.offsetMap == nullptr) continue;
        const uint8_t* code = e.key;
        if (address < code || address >= code + p.length) continue;
        const ptrdiff_t offset = address - code;
        return offset % 4 == 0 && p.offsetMap[offset / 4] >= 0;
    }
    return false;
}
