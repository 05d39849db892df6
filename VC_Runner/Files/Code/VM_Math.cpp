// The byte-code machine's arithmetic, comparison and conversion handlers. A two-operand operation
// reads the top value (typed by the first type field) and the deeper one (the second type field),
// computes deeper OP top and leaves one result in their place: a full value when either operand was
// a variable, else the raw result.
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Code/Code_Convert.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/VM_Internal.h"

namespace
{
// The class an operand falls into once its type is read. Arithmetic yields D, I, L, B, S or Bad; P
// and U come from ReadCompare alone. A float is widened to D, so it has no entry of its own.
enum class K : uint8_t
{
    D, // double
    I, // int32
    L, // int64
    B, // raw bool
    S, // string record
    P, // address (set only: arrays, pointers, objects)
    U, // undefined (set only)
    Bad,
};

// A view of one stack value: the number or record to compute with, plus the type and address
// needed to release the slot afterwards. The numeric value sits in `d` for D and in `l` for I, L
// and B, so code has to check `k` before it picks a field.
struct Operand
{
    K k = K::Bad;
    double d = 0;
    int64_t l = 0;
    QFLString* s = nullptr;
    // For a Bad operand, null means the instruction type itself is not handled, which gets the
    // general execution error. Non-null means a variable of an unsuitable kind.
    const char* problem = nullptr; // for K::Bad
    bool isArray = false;
    uint32_t type = 0; // the instruction type
    uint8_t* at = nullptr;
    bool variable = false;
    uint32_t kind = 0; // the variable's kind
};

// Maps both a null record and a record without text to "", so callers can parse or compare the
// result without a null check.
const char* TextOf(const QFLString* s)
{
    return s != nullptr && s->text != nullptr ? s->text : "";
}

QFLString* NewRecord(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    QFLString* record = v.pString;
    v.kind = VALUE_UNDEFINED; // the record's reference moves to the caller
    return record;
}

// Takes an explicit length, so building a record from a computed buffer does not depend on finding
// a terminator.
QFLString* NewRecordLength(const char* text, int64_t length)
{
    RValue v;
    RValue_SetStringLength(&v, text, length);
    QFLString* record = v.pString;
    v.kind = VALUE_UNDEFINED;
    return record;
}

// Reads the operand of instruction type `type` at `at`, with the arithmetic mapping of variables.
Operand ReadArith(uint32_t type, uint8_t* at)
{
    Operand o;
    o.type = type;
    o.at = at;
    // The cases run by type number, apart from 6 (a raw string record) standing before the longer
    // case 5 (a variable).
    switch (type)
    {
        case 0: o.k = K::D; o.d = VM_Read<double>(at); break;
        case 1: o.k = K::D; o.d = VM_Read<float>(at); break;
        case 2: o.k = K::I; o.l = VM_Read<int32_t>(at); break;
        case 3: o.k = K::L; o.l = VM_Read<int64_t>(at); break;
        case 4: o.k = K::B; o.l = VM_Read<int32_t>(at); break;
        case 6: o.k = K::S; o.s = VM_Read<QFLString*>(at); break;
        case 5:
        {
            RValue v;
            VM_Load(at, &v);
            o.variable = true;
            o.kind = v.kind & KIND_MASK;
            switch (o.kind)
            {
                case VALUE_REAL:
                // A bool held in a variable counts as a double here, while a raw bool (type 4)
                // stays B. That is why Compute accepts a bool variable in an addition but refuses
                // a raw bool.
                case VALUE_BOOL: o.k = K::D; o.d = v.val; break;
                // The record is borrowed from the variable. It is given back by releasing the
                // stack slot, not by releasing the record as for type 6.
                case VALUE_STRING: o.k = K::S; o.s = v.pString; break;
                case VALUE_INT32: o.k = K::I; o.l = v.v32; break;
                case VALUE_INT64: o.k = K::L; o.l = v.v64; break;
                case VALUE_ARRAY: o.problem = "illegal array use"; o.isArray = true; break;
                case VALUE_PTR: o.problem = "illegal pointer use"; break;
                case VALUE_UNDEFINED: o.problem = "undefined value"; break;
                default: o.problem = "Malformed variable"; break;
            }
            v.kind = VALUE_UNDEFINED; // a bit copy: the stack keeps the reference
            break;
        }
        // An unhandled type leaves `k` as Bad with no problem text, and Compute reads that pair as
        // a general execution error.
        default: o.problem = nullptr; break;
    }
    return o;
}

// Goes by the instruction type and not by `k`, because `k` may have been rewritten to a number
// while the slot still holds a string. Types other than 5 and 6 own nothing.
void ReleaseOperand(const Operand& o)
{
    if (o.type == 5)
        VM_ReleaseAt(o.at);
    else if (o.type == 6 && o.s != nullptr)
        QFLString::Release(o.s);
}

// Releases the operands when the scope ends, also when an error report throws out of it, so that
// nothing they hold is lost.
class ReleaseOnExit
{
  public:
    // Copies both operands on purpose: Compute and VM_DoSet change theirs in place when they parse
    // a string, and the copies still describe what has to be released.
    ReleaseOnExit(const Operand& a, const Operand& b) : m_a(a), m_b(b) {}
    ~ReleaseOnExit()
    {
        ReleaseOperand(m_b);
        ReleaseOperand(m_a);
    }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

  private:
    Operand m_a;
    Operand m_b;
};

// The computed value before it goes on the stack. For S it owns one reference to `s`, which
// WriteResult hands to the stack. The defaults stand for the double 0, the value used after an
// error.
struct Result
{
    K k = K::D;
    double d = 0;
    int64_t l = 0;
    QFLString* s = nullptr;
};

// Must agree with what WriteResult writes: 16 bytes for a variable, 4 for an int32 or raw bool, 8
// for a double, int64 or record pointer. Binary uses it to place the result.
int32_t ResultSize(const Result& r, bool variable)
{
    if (variable) return 16;
    return r.k == K::I || r.k == K::B ? 4 : 8;
}

void WriteResult(uint8_t* p, const Result& r, bool variable)
{
    if (variable)
    {
        RValue v;
        switch (r.k)
        {
            // Storing through `v64` sign-extends the int32 over the full 64 bits, so -1 fills both
            // halves and not just the low one.
            case K::I: v.v64 = static_cast<int32_t>(r.l); v.kind = VALUE_INT32; break;
            case K::L: v.v64 = r.l; v.kind = VALUE_INT64; break;
            case K::S: v.pString = r.s; v.kind = VALUE_STRING; break;
            case K::B: v.val = r.l != 0 ? 1.0 : 0.0; v.kind = VALUE_BOOL; break;
            default: v.val = r.d; v.kind = VALUE_REAL; break;
        }
        VM_Store(p, &v);
        // The stack slot now owns what the value refers to. Clearing the kind keeps the local from
        // counting as a second owner of a string record.
        v.kind = VALUE_UNDEFINED;
        return;
    }
    switch (r.k)
    {
        case K::I:
        case K::B: VM_Write<int32_t>(p, static_cast<int32_t>(r.l)); break;
        case K::L: VM_Write<int64_t>(p, r.l); break;
        case K::S: VM_Write<QFLString*>(p, r.s); break;
        default: VM_Write<double>(p, r.d); break;
    }
}

// The order matters. Binary selects its short paths with `op <= Op::Div` and `op <= Op::Mul`, and
// NameOf uses the value as an index, so a new operation needs a matching name at the same position
// and must not slip into those ranges.
enum class Op
{
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
};

const char* NameOf(Op op)
{
    static const char* const kNames[] = {"DoAdd", "DoSub", "DoMul", "DoDiv", "DoRem", "DoMod",
                                         "DoAnd", "DoOr",  "DoXor", "DoShl", "DoShr"};
    return kNames[static_cast<int>(op)];
}

void ExecutionError(VMState* state, Op op)
{
    // Subtraction's message has different spacing from the shared format, so it is written out
    // separately.
    if (op == Op::Sub)
        VM_Error(state, "DoSub:: Execution Error");
    else
        VM_Error(state, "%s :: Execution Error", NameOf(op));
}

// Needs a non-null `o.problem`; Compute sends the null case to ExecutionError. `top` selects the
// position marker, 1 for the top operand and 2 for the deeper one, with Shl using a plain marker
// for its top operand.
void ProblemError(VMState* state, Op op, const Operand& o, bool top)
{
    if (op == Op::Mul)
    {
        // Among the texts ReadArith assigns, "Malformed variable" is the one starting with a
        // capital M, so the first letter is enough to tell it apart. Rewording those texts would
        // affect this test.
        const bool malformed = o.problem[0] == 'M';
        VM_Error(state, "%s", malformed ? "Variable is malformed" : o.problem);
        return;
    }
    const char* marker = top ? (op == Op::Shl ? "::" : ":1:") : ":2:";
    VM_Error(state, "%s %s %s", NameOf(op), marker, o.problem);
}

// A string operand of the operations that read strings as numbers.
bool StringToDouble(VMState* state, Op op, Operand* o, bool top)
{
    // On success the operand becomes a D in place, and its type, address and record stay as they
    // were. On failure the text is reported first and the engine error follows, which may throw.
    double d = 0;
    if (!ParseReal(TextOf(o->s), &d))
    {
        KQError("unable to convert string \"%s\" to float", TextOf(o->s));
        if ((op == Op::Div || op == Op::Rem) && top && o->variable)
            VM_Error(state, "%s :1: Execution Engine - Cannot operate on string type", NameOf(op));
        else
            VM_Error(state, "%s :: Execution Engine - Cannot operate on string type", NameOf(op));
        return false;
    }
    o->k = K::D;
    o->d = d;
    return true;
}

int64_t ToInt64(const Operand& o)
{
    // A double loses its fraction, so 2.9 gives 2 and -2.9 gives -2. The other branch reads `l`,
    // so a string has to be converted before it gets here.
    return o.k == K::D ? Real_TruncToInt64(o.d) : o.l;
}

double Unsigned64(uint64_t v)
{
    // Reads the 64 bits as unsigned: a value with the top bit set comes out as a large positive
    // double, where a signed conversion would make it negative.
    return static_cast<double>(v);
}

// Wrapping int32 and int64 arithmetic.
int32_t Wrap32(int64_t v)
{
    // Keeps the low 32 bits, going through unsigned types so that nothing overflows on the way:
    // 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
int64_t AddL(int64_t a, int64_t b)
{
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps. The casts give the
    // wrapped bit pattern without ever overflowing a signed type, and SubL and MulL work the same
    // way.
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t SubL(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t MulL(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Truncating division; the most negative value divided by -1 wraps to itself, remainder 0.
int64_t DivL(int64_t a, int64_t b)
{
    // The quotient of the most negative int64 and -1 does not fit in an int64, so -1 is handled by
    // a wrapping negation. `b` must not be zero; Compute tests for that before calling.
    return b == -1 ? SubL(0, a) : a / b;
}
int64_t RemL(int64_t a, int64_t b)
{
    // Dividing by -1 leaves no remainder, and answering directly avoids the same overflow as in
    // DivL. `b` must not be zero here either.
    return b == -1 ? 0 : a % b;
}

// Computes deeper OP top; false when an error was reported.
bool Compute(VMState* state, Op op, uint32_t word, Operand& a, Operand& b, Result* r)
{
    // The top operand is checked before the deeper one, so when both are unusable the error names
    // the top one.
    if (b.k == K::Bad)
    {
        if (b.problem == nullptr)
            ExecutionError(state, op);
        else
            ProblemError(state, op, b, true);
        return false;
    }
    if (a.k == K::Bad)
    {
        if (a.problem == nullptr)
            ExecutionError(state, op);
        else
            ProblemError(state, op, a, false);
        return false;
    }
    const bool logical = op == Op::And || op == Op::Or || op == Op::Xor;
    // Raw bools may take part in And, Or and Xor only. For the other operations the code below can
    // therefore rely on D, I, L or S.
    if ((a.k == K::B || b.k == K::B) && !logical)
    {
        ExecutionError(state, op);
        return false;
    }

    // Addition depends on which side holds the string. Two strings are joined, a string on top of
    // a number is parsed as a number, and a deeper string with a number on top is an error.
    if (op == Op::Add && (a.k == K::S || b.k == K::S))
    {
        if (a.k == K::S && b.k == K::S)
        {
            // A null record counts as length 0 and is skipped by the copies below, so joining null
            // with "ab" gives "ab".
            const int64_t la = a.s != nullptr ? a.s->Length() : 0;
            const int64_t lb = b.s != nullptr ? b.s->Length() : 0;
            // One new record, both texts copied straight into it.
            RValue joined;
            char* text = RValue_SetStringBuffer(&joined, la + lb);
            if (la > 0) std::memcpy(text, TextOf(a.s), static_cast<size_t>(la));
            if (lb > 0) std::memcpy(text + la, TextOf(b.s), static_cast<size_t>(lb));
            r->k = K::S;
            r->s = joined.pString;
            joined.kind = VALUE_UNDEFINED; // the record's reference moves to the result
            return true;
        }
        // Only the deeper operand can be the string here, since the case of two strings has
        // returned above.
        if (a.k == K::S)
        {
            ExecutionError(state, op);
            return false;
        }
        if (a.k == K::D)
        {
            double parsed = 0;
            if (!ParseReal(TextOf(b.s), &parsed))
            {
                KQError("unable to convert string \"%s\" to float", TextOf(b.s));
                // Unparsable text is reported but does not fail the operation: it counts as 0, so
                // the deeper number comes back unchanged.
                parsed = 0;
            }
            r->k = K::D;
            // The parsed number is cut to an int32 before it is added: 1.5 plus "2.7" gives 3.5,
            // not 4.2.
            r->d = a.d + Real_TruncToInt32(parsed);
            return true;
        }
        int64_t parsed = 0;
        if (!ParseInt64(TextOf(b.s), &parsed))
        {
            KQError("unable to convert string \"%s\" to int64", TextOf(b.s));
            parsed = 0;
        }
        if (a.k == K::I)
        {
            r->k = K::I;
            // An int32 stays an int32, so only the low 32 bits of the parsed number are used and
            // the sum wraps as well. With a deeper int64 all 64 bits take part.
            r->l = Wrap32(a.l + static_cast<int32_t>(static_cast<uint32_t>(parsed)));
        }
        else
        {
            r->k = K::L;
            r->l = AddL(a.l, parsed);
        }
        return true;
    }
    if (op == Op::Mul && (a.k == K::S || b.k == K::S))
    {
        // Repetition needs the count in the deeper operand, as a double or an int32. A deeper
        // string, even with a number on top, or an int64 count is an error.
        if (a.k == K::S || (a.k != K::D && a.k != K::I))
        {
            ExecutionError(state, op);
            return false;
        }
        // The count is truncated: 3.9 times "ab" gives "ababab". A count of zero or less skips the
        // loop and yields an empty string, not an error.
        const int64_t count = a.k == K::D ? Real_TruncToInt32(a.d) : a.l;
        const int64_t length = b.s != nullptr ? b.s->Length() : 0;
        std::string repeated;
        if (count > 0 && length > 0)
        {
            // The limit is tested before any memory is reserved. The count fits in an int32, so
            // the product cannot overflow an int64 for lengths below 2^32.
            if (count * length > QFLSTRING_MAX_LENGTH)
            {
                VM_Error(state, "DoMul :: Execution Error");
                return false;
            }
            repeated.reserve(static_cast<size_t>(count * length));
            for (int64_t i = 0; i < count; ++i)
                repeated.append(TextOf(b.s), static_cast<size_t>(length));
        }
        r->k = K::S;
        r->s = NewRecordLength(repeated.data(), static_cast<int64_t>(repeated.size()));
        return true;
    }
    // Strings that get this far are read as doubles, which makes `dbl` true below, so "6" divided
    // by the int32 4 gives 1.5. The top one is converted first and is also the first to be
    // reported.
    if (b.k == K::S && !StringToDouble(state, op, &b, true)) return false;
    if (a.k == K::S && !StringToDouble(state, op, &a, false)) return false;

    // A double on either side outranks an int64, and an int64 outranks an int32. Int32 with int64
    // is computed in 64 bits, and either one with a double is computed as doubles.
    const bool dbl = a.k == K::D || b.k == K::D;
    const bool wide = a.k == K::L || b.k == K::L;
    switch (op)
    {
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
            if (dbl)
            {
                const double x = a.k == K::D ? a.d : static_cast<double>(a.l);
                const double y = b.k == K::D ? b.d : static_cast<double>(b.l);
                r->k = K::D;
                // Dividing doubles by zero is not an error here; it yields an infinity or NaN by
                // the IEEE rules. The zero test below covers integers only.
                r->d = op == Op::Add ? x + y : op == Op::Sub ? x - y : op == Op::Mul ? x * y : x / y;
                return true;
            }
            if (op == Op::Div && b.l == 0)
            {
                VM_Error(state, "DoDiv :: Divide by zero");
                return false;
            }
            if (!wide)
            {
                const auto x = static_cast<int32_t>(a.l), y = static_cast<int32_t>(b.l);
                r->k = K::I;
                // Both values are widened to 64 bits, where the sum, difference or product of two
                // int32 values always fits, and then wrapped: 2147483647 + 1 gives -2147483648.
                // Negating for -1 avoids the one int32 quotient that does not fit.
                r->l = op == Op::Add   ? Wrap32(int64_t{x} + y)
                       : op == Op::Sub ? Wrap32(int64_t{x} - y)
                       : op == Op::Mul ? Wrap32(int64_t{x} * y)
                                       : Wrap32(y == -1 ? -int64_t{x} : x / y);
                return true;
            }
            r->k = K::L;
            r->l = op == Op::Add ? AddL(a.l, b.l) : op == Op::Sub ? SubL(a.l, b.l) : op == Op::Mul ? MulL(a.l, b.l) : DivL(a.l, b.l);
            return true;
        case Op::Rem:
        {
            // The zero test uses the truncated divisor, so 0.5 is refused as a division by zero
            // although it is not zero itself.
            const int64_t y = b.k == K::D ? Real_TruncToInt64(std::fabs(b.d)) : b.l;
            if (y == 0)
            {
                VM_Error(state, "DoRem :: Divide by zero");
                return false;
            }
            const int64_t x = ToInt64(a);
            const int64_t divisor = ToInt64(b);
            if (dbl)
            {
                r->k = K::D;
                // The result is the truncated quotient, not what is left over: 7.9 and 2.0 give
                // 3.0, and -7 and 2 give -3. The remainder comes from Mod.
                r->d = static_cast<double>(DivL(x, divisor));
            }
            else if (!wide)
            {
                r->k = K::I;
                r->l = Wrap32(divisor == -1 ? -x : x / divisor);
            }
            else
            {
                r->k = K::L;
                r->l = DivL(x, divisor);
            }
            return true;
        }
        case Op::Mod:
            if (dbl)
            {
                const double x = a.k == K::D ? a.d : static_cast<double>(a.l);
                const double y = b.k == K::D ? b.d : static_cast<double>(b.l);
                // Any divisor closer to zero than 1e-10 is treated as zero, unlike Div, which
                // divides doubles without a test.
                if (std::fabs(y) < 1e-10)
                {
                    VM_Error(state, "DoMod :: Divide by zero");
                    return false;
                }
                r->k = K::D;
                // The remainder takes the sign of the deeper operand: -7.5 and 2.0 give -1.5. The
                // integer branch below follows the same sign rule, so -7 and 3 give -1.
                r->d = std::fmod(x, y);
                return true;
            }
            if (b.l == 0)
            {
                VM_Error(state, "DoMod :: Divide by zero");
                return false;
            }
            r->k = wide ? K::L : K::I;
            r->l = wide ? RemL(a.l, b.l) : Wrap32(RemL(a.l, b.l));
            return true;
        case Op::And:
        case Op::Or:
        case Op::Xor:
        {
            // Two raw bools are combined as truth values and the result stays a raw bool, so 2 and
            // 1 are both simply true here.
            if (a.k == K::B && b.k == K::B)
            {
                const bool x = a.l != 0, y = b.l != 0;
                r->k = K::B;
                r->l = op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y);
                return true;
            }
            // A single raw bool is accepted only beside a double, and not for Xor. Bool variables
            // and parsed strings count as doubles by now, so they pass.
            if (a.k == K::B || b.k == K::B)
            {
                const Operand& other = a.k == K::B ? b : a;
                if (other.k != K::D || op == Op::Xor)
                {
                    ExecutionError(state, op);
                    return false;
                }
            }
            auto bits = [&](const Operand& o) -> int64_t {
                // For Or a raw bool contributes 1 only when its stored number is exactly 1; for
                // And the stored number itself is used.
                if (o.k == K::B) return op == Op::Or ? (o.l == 1 ? 1 : 0) : o.l;
                return ToInt64(o);
            };
            const int64_t x = bits(a), y = bits(b);
            const int64_t v = op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y);
            // Doubles are truncated, combined as 64-bit integers and turned back into a double:
            // 6.9 and 3.2 become 6 and 3, and And gives 2.0.
            if (dbl)
            {
                r->k = K::D;
                r->d = static_cast<double>(v);
            }
            else
            {
                r->k = wide ? K::L : K::I;
                r->l = wide ? v : Wrap32(v);
            }
            return true;
        }
        case Op::Shl:
        case Op::Shr:
        {
            // 32 bits for int32 shifted by int32 or by a double, else 64.
            const bool narrow = a.k == K::I && (b.k == K::I || b.k == K::D);
            const int64_t x = ToInt64(a);
            const int64_t count = ToInt64(b);
            // This bit of the instruction word has the top bit of a right shift's result cleared.
            // In the 32-bit form -8 shifted by 1 gives -4, and with the bit set 2147483644. It
            // clears one bit only, whatever the shift count.
            const bool clearTop = (word & 0x8000u) != 0;
            if (narrow)
            {
                // Masking keeps the count in 0 to 31, since a shift by the full width or more, or
                // by a negative amount, is undefined in C++. A count of 33 shifts by 1, and -1
                // shifts by 31.
                const uint32_t shift = static_cast<uint32_t>(count) & 31u;
                uint32_t v;
                if (op == Op::Shl)
                    v = static_cast<uint32_t>(x) << shift;
                else
                {
                    v = static_cast<uint32_t>(static_cast<int32_t>(x) >> shift);
                    if (clearTop) v &= 0x7FFFFFFFu;
                }
                if (b.k == K::D)
                {
                    r->k = K::D;
                    // With a double count the right-shifted bits are read as unsigned, so -8
                    // shifted right by 1.0 gives 4294967292.0 when the top bit is kept. A left
                    // shift is read as signed.
                    r->d = op == Op::Shl ? static_cast<double>(static_cast<int32_t>(v)) : static_cast<double>(v);
                }
                else
                {
                    r->k = K::I;
                    r->l = static_cast<int32_t>(v);
                }
                return true;
            }
            // The 64-bit form masks to 0 to 63. It also serves a deeper double, which is truncated
            // to an int64 first, so a count of 40 is applied in full here while the narrow form
            // reduces it to 8.
            const uint32_t shift = static_cast<uint32_t>(count) & 63u;
            uint64_t v;
            if (op == Op::Shl)
                v = static_cast<uint64_t>(x) << shift;
            else
            {
                v = static_cast<uint64_t>(x >> shift);
                if (clearTop) v &= 0x7FFFFFFFFFFFFFFFull;
            }
            if (dbl)
            {
                r->k = K::D;
                r->d = op == Op::Shl ? static_cast<double>(static_cast<int64_t>(v)) : Unsigned64(v);
            }
            else
            {
                r->k = K::L;
                r->l = static_cast<int64_t>(v);
            }
            return true;
        }
    }
    // Each case above returns, so only a value outside the enumeration would get here.
    return false;
}

// Runs one two-operand instruction. The stack grows towards lower addresses: the top operand lies
// at `sp`, the deeper one directly above it, and the result ends where the deeper one ended. The
// returned address is the new stack pointer.
uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, VMState* state)
{
    const uint32_t topType = (word >> 16) & 0xF;
    const uint32_t deepType = (word >> 20) & 0xF;
    const int32_t topSize = VM_TypeSize(topType);
    uint8_t* deepAt = sp + topSize;
    uint8_t* end = deepAt + VM_TypeSize(deepType);
    // The commonest forms without the general path.
    if (topType == 0 && deepType == 0 && op <= Op::Div)
    {
        // Both operands and the result have the same size, so the result simply replaces the
        // deeper operand.
        const double x = VM_Read<double>(deepAt), y = VM_Read<double>(sp);
        VM_Write<double>(deepAt, op == Op::Add ? x + y : op == Op::Sub ? x - y : op == Op::Mul ? x * y : x / y);
        return deepAt;
    }
    // Division is left out because it needs the zero test in Compute. The int64 intermediates hold
    // the exact result before it is wrapped.
    if (topType == 2 && deepType == 2 && op <= Op::Mul)
    {
        const int64_t x = VM_Read<int32_t>(deepAt), y = VM_Read<int32_t>(sp);
        VM_Write<int32_t>(deepAt, Wrap32(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y));
        return deepAt;
    }
    if (deepType == 5 && (topType == 5 || topType == 2 || topType == 0) && op <= Op::Div)
    {
        // A real variable with a real variable, an int or a double: a real variable.
        RValue a;
        // Loaded only to look at the kind. Before leaving this block the local's kind is cleared
        // on both paths, because the stack slot still owns the value.
        VM_Load(deepAt, &a);
        const bool real = (a.kind & KIND_MASK) == VALUE_REAL;
        double y = 0;
        bool ok = real;
        if (topType == 5)
        {
            RValue b;
            VM_Load(sp, &b);
            ok = real && (b.kind & KIND_MASK) == VALUE_REAL;
            y = b.val;
            b.kind = VALUE_UNDEFINED;
        }
        else
            y = topType == 2 ? VM_Read<int32_t>(sp) : VM_Read<double>(sp);
        if (ok)
        {
            const double x = a.val;
            a.kind = VALUE_UNDEFINED;
            // The old variable can be overwritten without a release because both sides are known
            // to be plain reals, which hold no reference.
            VM_StoreReal(deepAt, op == Op::Add ? x + y : op == Op::Sub ? x - y : op == Op::Mul ? x * y : x / y);
            return deepAt;
        }
        // Nothing on the stack has changed yet, so the general path can read both operands again
        // from the start.
        a.kind = VALUE_UNDEFINED;
    }
    Operand b = ReadArith(topType, sp);
    Operand a = ReadArith(deepType, deepAt);
    Result r;
    const bool variable = topType == 5 || deepType == 5;
    {
        // This scope has to end before the result is written. The result overlaps the operands'
        // slots, and releasing a variable afterwards would act on the result. A string result is a
        // record of its own and outlives the release.
        ReleaseOnExit release(a, b);
        if (!Compute(state, op, word, a, b, &r))
        {
            if (r.k == K::S && r.s != nullptr) QFLString::Release(r.s);
            // If the error report returns, the instruction still leaves a value, the double 0 or a
            // real variable holding 0, so the stack has the size that the following instructions
            // expect.
            r = Result{};
            r.k = K::D;
        }
    }
    // The result is aligned to the high end. With a 4-byte int32 below and an 8-byte double on
    // top, `end` is `sp` + 12 and the 8-byte result starts at `sp` + 4.
    uint8_t* out = end - ResultSize(r, variable);
    WriteResult(out, r, variable);
    return out;
}
} // namespace

// These handlers share one signature: instruction word, stack pointer, a pointer they do not use,
// and the machine state. Each returns the stack pointer after its result, which the caller has to
// continue with.
uint8_t* VM_DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Add, w, sp, s);
}
uint8_t* VM_DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Sub, w, sp, s);
}
uint8_t* VM_DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Mul, w, sp, s);
}
uint8_t* VM_DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Div, w, sp, s);
}
uint8_t* VM_DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Rem, w, sp, s);
}
uint8_t* VM_DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Mod, w, sp, s);
}
uint8_t* VM_DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::And, w, sp, s);
}
uint8_t* VM_DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Or, w, sp, s);
}
uint8_t* VM_DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Xor, w, sp, s);
}
uint8_t* VM_DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Shl, w, sp, s);
}
uint8_t* VM_DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMState* s)
{
    return Binary(Op::Shr, w, sp, s);
}

// ---- neg and not ---------------------------------------------------------------------------------

namespace
{
bool ReportStringOperand(VMState* state, const char* name, const std::string& text)
{
    // Works on a copy of the text, because the record it came from may already be gone by the time
    // of the report.
    KQError("unable to convert string \"%s\" to float", text.c_str());
    VM_Error(state, "%s :: Execution Engine - Cannot operate on string type", name);
    return false;
}

// A string operand of neg or not, read as a real (0 when it does not parse; `failed` then holds its
// text for the report, made once the operand is released).
double UnaryString(const QFLString* record, bool* bad, std::string* failed)
{
    double d = 0;
    if (ParseReal(TextOf(record), &d)) return d;
    *bad = true;
    *failed = TextOf(record);
    return 0;
}
} // namespace

// Negates the top value in place. Each form keeps its slot size, a string pointer being replaced
// by an 8-byte double, so `sp` is returned unchanged.
uint8_t* VM_DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMState* state)
{
    bool bad = false;
    std::string failed;
    switch ((word >> 16) & 0xF)
    {
        case 0: VM_Write<double>(sp, -VM_Read<double>(sp)); break;
        case 1: VM_Write<float>(sp, -VM_Read<float>(sp)); break;
        case 2:
        // Negating in 64 bits and wrapping maps the most negative int32 to itself. A raw bool is
        // treated as an int32 here, so 1 becomes -1.
        case 4: VM_Write<int32_t>(sp, Wrap32(-int64_t{VM_Read<int32_t>(sp)})); break;
        case 3: VM_Write<int64_t>(sp, SubL(0, VM_Read<int64_t>(sp))); break;
        case 6:
        {
            auto* record = VM_Read<QFLString*>(sp);
            // The number has to be taken before the release, since the text belongs to the record.
            // The slot is then overwritten, so no pointer to a released record stays on the stack.
            const double d = UnaryString(record, &bad, &failed);
            if (record != nullptr) QFLString::Release(record);
            VM_Write<double>(sp, -d);
            break;
        }
        case 5:
        {
            RValue v;
            VM_Load(sp, &v);
            const uint32_t kind = v.kind & KIND_MASK;
            if (kind == VALUE_REAL || kind == VALUE_BOOL)
                v.val = -v.val;
            else if (kind == VALUE_INT32)
                v.v64 = Wrap32(-int64_t{v.v32});
            else if (kind == VALUE_INT64)
                v.v64 = SubL(0, v.v64);
            else if (kind == VALUE_STRING)
            {
                // The variable changes from string to real: parse first, then release the slot,
                // then set up the local as a real for the store below.
                const double d = UnaryString(v.pString, &bad, &failed);
                VM_ReleaseAt(sp);
                v.val = -d;
                v.flags = 0;
                v.kind = VALUE_REAL;
            }
            else
            {
                const char* problem = kind == VALUE_REF         ? "illegal reference use"
                                      : kind == VALUE_ARRAY     ? "illegal array use"
                                      : kind == VALUE_PTR       ? "illegal pointer use"
                                      : kind == VALUE_UNDEFINED ? "undefined value"
                                                                : "Malformed variable";
                // The variable stays untouched in its slot; only the local copy is dropped before
                // the report, which may throw.
                v.kind = VALUE_UNDEFINED;
                VM_Error(state, "DoNeg :1: %s", problem);
                return sp;
            }
            VM_Store(sp, &v);
            v.kind = VALUE_UNDEFINED;
            break;
        }
        default: VM_Error(state, "DoNeg :: Execution Error"); break;
    }
    // Reported last, when the record is released and the slot holds a valid number, so a throwing
    // report leaves nothing half done.
    if (bad) ReportStringOperand(state, "DoNeg", failed);
    return sp;
}

// A raw bool is inverted logically, while numbers have their bits inverted after truncation.
// Errors, releases and the slot size follow the same pattern as in VM_DoNeg.
uint8_t* VM_DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMState* state)
{
    bool bad = false;
    std::string failed;
    switch ((word >> 16) & 0xF)
    {
        case 4: VM_Write<int32_t>(sp, VM_Read<int32_t>(sp) == 0 ? 1 : 0); break;
        case 2: VM_Write<int32_t>(sp, ~VM_Read<int32_t>(sp)); break;
        case 3: VM_Write<int64_t>(sp, ~VM_Read<int64_t>(sp)); break;
        // A float is truncated to an int32, inverted and converted back: 2.5 becomes 2 and then
        // -3. Doubles go through an int64.
        case 1: VM_Write<float>(sp, static_cast<float>(~Real_TruncToInt32(VM_Read<float>(sp)))); break;
        case 0: VM_Write<double>(sp, static_cast<double>(~Real_TruncToInt64(VM_Read<double>(sp)))); break;
        case 6:
        {
            auto* record = VM_Read<QFLString*>(sp);
            const double d = UnaryString(record, &bad, &failed);
            if (record != nullptr) QFLString::Release(record);
            VM_Write<double>(sp, static_cast<double>(~Real_TruncToInt64(d)));
            break;
        }
        case 5:
        {
            RValue v;
            VM_Load(sp, &v);
            const uint32_t kind = v.kind & KIND_MASK;
            if (kind == VALUE_REAL || kind == VALUE_BOOL)
                v.val = static_cast<double>(~Real_TruncToInt64(v.val));
            else if (kind == VALUE_INT32)
                v.v64 = ~v.v32;
            else if (kind == VALUE_INT64)
                v.v64 = ~v.v64;
            else if (kind == VALUE_STRING)
            {
                // As in VM_DoNeg, the text is read before the slot is released, and the variable
                // becomes a real. Unparsable text counts as 0, which inverts to -1.
                const double d = UnaryString(v.pString, &bad, &failed);
                VM_ReleaseAt(sp);
                v.val = static_cast<double>(~Real_TruncToInt64(d));
                v.flags = 0;
                v.kind = VALUE_REAL;
            }
            else
            {
                v.kind = VALUE_UNDEFINED;
                VM_Error(state, kind == VALUE_ARRAY ? "DoNot :: illegal array use" : "DoNot :: Malformed variable");
                return sp;
            }
            VM_Store(sp, &v);
            v.kind = VALUE_UNDEFINED;
            break;
        }
        default: VM_Error(state, "DoNot :: Execution Error"); break;
    }
    if (bad) ReportStringOperand(state, "DoNot", failed);
    return sp;
}

// ---- set -----------------------------------------------------------------------------------------

namespace
{
// Starts from the arithmetic reading and widens it: references, arrays, pointers, objects and
// undefined values are errors in arithmetic but can be compared. Kinds not listed here keep what
// ReadArith gave them, so an unknown one stays Bad.
Operand ReadCompare(uint32_t type, uint8_t* at)
{
    Operand o = ReadArith(type, at);
    if (type == 1) o.k = K::D;
    if (!o.variable) return o;
    RValue v;
    // Loaded a second time because the operand does not keep the reference or address fields. The
    // local is again a bit copy whose kind is cleared before returning.
    VM_Load(at, &v);
    switch (o.kind)
    {
        case VALUE_REF: o.k = K::I; o.l = static_cast<int32_t>(v.v64); o.problem = nullptr; break;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
            o.k = K::P;
            // The address is kept as an integer so that two of them can be compared by value,
            // without looking at what they point to.
            o.l = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr));
            o.problem = nullptr;
            break;
        case VALUE_UNDEFINED: o.k = K::U; o.problem = nullptr; break;
        default: break;
    }
    v.kind = VALUE_UNDEFINED;
    return o;
}

bool IsNumeric(K k)
{
    return k == K::D || k == K::I || k == K::L || k == K::B;
}

// Compares the sign of the difference with epsilon.
bool Decide(int32_t kind, double d, double eps)
{
    return VM_CompareDecide(kind, d, eps);
}

// Compares two operands of class D, I, L or B. One double on either side makes it a comparison of
// doubles within g_MathEpsilon; otherwise it is exact. An int64 beside a double is rounded to a
// double: 9007199254740993 and 9007199254740992.0 have a difference of 0.
bool CompareNumbers(int32_t kind, const Operand& a, const Operand& b)
{
    if (a.k == K::D || b.k == K::D)
    {
        const double x = a.k == K::D ? a.d : static_cast<double>(a.l);
        const double y = b.k == K::D ? b.d : static_cast<double>(b.l);
        double d = x - y;
        // The difference is NaN for two infinities of the same sign, which then count as equal, or
        // when an operand is NaN. Two NaNs get a difference beyond epsilon and so count as
        // different; a single NaN makes the comparison false whatever its kind.
        if (std::isnan(d))
        {
            if (std::isinf(x) && std::isinf(y))
                d = 0;
            else if (std::isnan(x) && std::isnan(y))
                d = 2 * g_MathEpsilon;
            else
                return false;
        }
        return Decide(kind, d, g_MathEpsilon);
    }
    // Only the sign is passed on, because subtracting could overflow: with the most negative int64
    // and 1 the difference does not fit. The 0.5 lies between 0 and 1, so it separates equal from
    // different exactly.
    const int32_t sign = a.l < b.l ? -1 : a.l > b.l ? 1 : 0;
    return Decide(kind, sign, 0.5);
}
} // namespace

// Compares deeper with top and leaves a raw int32 0 or 1. The pair of classes selects the
// comparison; a pair that fits none, such as an address with a number, gives true for kind 4
// alone.
uint8_t* VM_DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMState* state)
{
    const uint32_t topType = (word >> 16) & 0xF;
    const uint32_t deepType = (word >> 20) & 0xF;
    const int32_t kind = static_cast<int32_t>((word >> 8) & 0xFF);
    uint8_t* deepAt = sp + VM_TypeSize(topType);
    uint8_t* end = deepAt + VM_TypeSize(deepType);
    Operand b = ReadCompare(topType, sp);
    Operand a = ReadCompare(deepType, deepAt);
    bool result = false;
    bool failed = false;
    {
    // Releases both operands at the end of this block, before the result is written over their
    // slots, and also when a report throws.
    ReleaseOnExit release(a, b);
    if (b.k == K::Bad || a.k == K::Bad)
    {
        VM_Error(state, "DoSet :%d: Malformed variable", b.k == K::Bad ? 1 : 2);
        failed = true;
    }
    else if (IsNumeric(a.k) && IsNumeric(b.k))
        result = CompareNumbers(kind, a, b);
    else if (a.k == K::S && b.k == K::S)
    {
        const char* x = TextOf(a.s);
        const char* y = TextOf(b.s);
        int c;
        // Shared text needs no scan. For kinds 3 and 4 a different length already proves the
        // strings differ, so any non-zero value will do; the other kinds need the order that
        // strcmp gives.
        if (x == y)
            c = 0;
        else if ((kind == 3 || kind == 4) && (a.s ? a.s->Length() : 0) != (b.s ? b.s->Length() : 0))
            c = 1;
        else
            c = std::strcmp(x, y);
        result = Decide(kind, c, 0.5);
    }
    else if ((a.k == K::S && IsNumeric(b.k)) || (b.k == K::S && IsNumeric(a.k)))
    {
        // `text` refers to `a` or `b` itself, so parsing turns that operand into a number while
        // the left and right sides stay in place for CompareNumbers. The release is unaffected
        // because the guard holds its own copies.
        Operand& text = a.k == K::S ? a : b;
        const Operand& number = a.k == K::S ? b : a;
        const bool equality = kind == 3 || kind == 4;
        const char* t = TextOf(text.s);
        bool ok;
        const char* target;
        // The number's class decides how the text is parsed: as a real beside a double, as a bool
        // beside a raw bool, and as an int64 beside an int32 or int64.
        if (number.k == K::D)
        {
            double d = 0;
            ok = ParseReal(t, &d);
            text.k = K::D;
            text.d = ok ? d : 0;
            target = "float";
        }
        else if (number.k == K::B)
        {
            bool v = false;
            ok = ParseBool(t, &v);
            text.k = K::B;
            text.l = ok && v ? 1 : 0;
            target = "bool";
        }
        else
        {
            int64_t v = 0;
            ok = ParseInt64(t, &v);
            text.k = K::L;
            text.l = ok ? v : 0;
            target = "int64";
        }
        // For kinds 3 and 4 unparsable text is compared as 0 without a report from here. The other
        // kinds report it and the result stays false.
        if (!ok && !equality)
        {
            KQError("unable to convert string \"%s\" to %s", t, target);
            failed = true;
        }
        else
            result = CompareNumbers(kind, a, b);
    }
    else if (a.k == K::P && b.k == K::P)
    {
        // Arrays can be tested for equality only; having an order between their addresses is an
        // error. Pointers and objects may be compared with the other kinds too.
        if ((a.isArray || b.isArray) && kind != 3 && kind != 4)
        {
            VM_Error(state, "DoSet :: illegal array use");
            failed = true;
        }
        else
            result = Decide(kind, a.l < b.l ? -1 : a.l > b.l ? 1 : 0, 0.5);
    }
    else if (a.k == K::U && b.k == K::U)
        result = Decide(kind, 0, 0.5);
    else
        result = kind == 4;
    (void)failed;
    // The string records of raw operands and the variables are released here; for variables the
    // conversion above only read them.
    }
    // The 4-byte result goes at the high end of the two operands, whatever their sizes, and its
    // address becomes the new stack pointer.
    uint8_t* out = end - 4;
    VM_Write<int32_t>(out, result ? 1 : 0);
    return out;
}

// ---- conv ----------------------------------------------------------------------------------------

namespace
{
QFLString* Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
QFLString* Text(const char* format, ...)
{
    // Large enough for the formats used below: an int64 takes at most 20 characters. Longer output
    // would be cut off by vsnprintf, not written past the end.
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return NewRecord(buffer);
}
} // namespace

// Converts the top value from the type in the low field to the type in the next one. The source is
// reduced to a class and a value, the result is built in a scratch buffer, the source is released,
// and only then is the result copied onto the stack.
uint8_t* VM_DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMState* state)
{
    const uint32_t from = (word >> 16) & 0xF;
    const uint32_t to = (word >> 20) & 0xF;
    uint8_t* end = sp + VM_TypeSize(from);
    // Here `sp` is returned with the source still in its slot, as in the other error exits that
    // come before any release.
    if (to > 6 || from > 6)
    {
        VM_Error(state, "DoConv :: Execution Error");
        return sp;
    }
    // The source, variables mapped.
    K k = K::Bad;
    double d = 0;
    int64_t l = 0;
    QFLString* s = nullptr;
    bool releaseVariable = false;
    bool undefinedSource = false;
    switch (from)
    {
        case 0: k = K::D; d = VM_Read<double>(sp); break;
        case 1: k = K::D; d = VM_Read<float>(sp); break;
        case 2: k = K::I; l = VM_Read<int32_t>(sp); break;
        case 3: k = K::L; l = VM_Read<int64_t>(sp); break;
        case 4: k = K::B; l = VM_Read<int32_t>(sp); break;
        case 6: k = K::S; s = VM_Read<QFLString*>(sp); break;
        case 5:
        {
            RValue v;
            VM_Load(sp, &v);
            // Notes that the source slot is a variable to be released later. The error exits below
            // leave without releasing it, because it stays on the stack.
            releaseVariable = true;
            switch (v.kind & KIND_MASK)
            {
                case VALUE_REAL: k = K::D; d = v.val; break;
                // A bool variable is treated as a double, so converting it to a string prints 1 or
                // 0, while a raw bool prints "true" or "false".
                case VALUE_BOOL: k = K::D; d = v.val; break;
                case VALUE_STRING: k = K::S; s = v.pString; break;
                case VALUE_INT32: k = K::I; l = v.v32; break;
                case VALUE_INT64: k = K::L; l = v.v64; break;
                case VALUE_REF: k = K::I; l = static_cast<int32_t>(v.v64); break;
                case VALUE_PTR:
                case VALUE_OBJECT: k = K::L; l = static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr)); break;
                case VALUE_ARRAY:
                    v.kind = VALUE_UNDEFINED;
                    VM_Error(state, "DoConv :1: illegal array use");
                    return sp;
                case VALUE_UNDEFINED:
                case VALUE_NULL: undefinedSource = true; break;
                case VALUE_UNSET:
                    v.kind = VALUE_UNDEFINED;
                    VM_Error(state, "DoConv :1: Could not find variable");
                    return sp;
                default:
                    v.kind = VALUE_UNDEFINED;
                    VM_Error(state, "DoConv :1: Malformed variable");
                    return sp;
            }
            v.kind = VALUE_UNDEFINED;
            break;
        }
        default: break;
    }
    if (undefinedSource)
    {
        // Undefined and null convert to a raw bool only, where they give false. For other
        // destinations they are an error.
        if (to != 4)
        {
            VM_Error(state, "DoConv :1: illegal undefined/null use");
            return sp;
        }
        VM_ReleaseAt(sp);
        uint8_t* out = end - 4;
        VM_Write<int32_t>(out, 0);
        return out;
    }

    // The string source hands its record on to an s or v destination.
    bool keepString = false;
    // The result ends where the source ended, so `out` can lie below or above `sp`. An int32
    // turned into a variable has `end` at `sp` + 4 and `out` at `sp` - 12, which overlaps the
    // source; hence the scratch buffer, whose 16 bytes hold the largest type.
    uint8_t* out = end - VM_TypeSize(to);
    uint8_t scratch[16];
    uint8_t* o = scratch;
    if (k == K::S)
    {
        const char* t = TextOf(s);
        // Parsed quietly first: the failure is reported once the source is released.
        uint8_t failed = 0;
        switch (to)
        {
            case 0: VM_Write<double>(o, String_ToReal(t, false, &failed)); break;
            case 1: VM_Write<float>(o, Real_ToFloat(String_ToReal(t, false, &failed))); break;
            // Keeps the low 32 bits of the parsed int64, so 4294967297 becomes 1.
            case 2: VM_Write<int32_t>(o, static_cast<int32_t>(static_cast<uint32_t>(String_ToInt64(t, false, &failed)))); break;
            case 3: VM_Write<int64_t>(o, String_ToInt64(t, false, &failed)); break;
            case 4: VM_Write<int32_t>(o, String_ToBool(t, false, &failed) ? 1 : 0); break;
            case 5:
            {
                RValue v;
                v.pString = s;
                v.kind = VALUE_STRING;
                VM_Store(o, &v);
                v.kind = VALUE_UNDEFINED;
                // The reference moves from source to destination unchanged. Releasing the source
                // as well would drop the reference that the result now relies on.
                keepString = true;
                break;
            }
            case 6: VM_Write<QFLString*>(o, s); keepString = true; break;
            default: break;
        }
        // `t` points into the record, which may be freed just below, so the text is copied now if
        // it is needed for the report.
        const std::string text = failed != 0 ? std::string(t) : std::string();
        if (!keepString)
        {
            if (releaseVariable)
                VM_ReleaseAt(sp);
            else if (s != nullptr)
                QFLString::Release(s);
        }
        std::memcpy(out, scratch, static_cast<size_t>(VM_TypeSize(to)));
        // Parses the copy again, this time with reporting on. The value is ignored, because the
        // result of the first pass is already on the stack.
        if (failed != 0)
        {
            uint8_t again = 0;
            if (to == 4)
                String_ToBool(text.c_str(), true, &again);
            else if (to == 2 || to == 3)
                String_ToInt64(text.c_str(), true, &again);
            else
                String_ToReal(text.c_str(), true, &again);
        }
        return out;
    }
    else
    {
        switch (to)
        {
            case 0: VM_Write<double>(o, k == K::D ? d : static_cast<double>(l)); break;
            case 1: VM_Write<float>(o, k == K::D ? Real_ToFloat(d) : static_cast<float>(l)); break;
            // A double is truncated, a raw bool becomes exactly 0 or 1, and an int64 keeps its low
            // 32 bits.
            case 2: VM_Write<int32_t>(o, k == K::D ? Real_TruncToInt32(d) : k == K::B ? (l != 0 ? 1 : 0) : static_cast<int32_t>(static_cast<uint32_t>(l))); break;
            case 3: VM_Write<int64_t>(o, k == K::D ? Real_TruncToInt64(d) : k == K::B ? (l != 0 ? 1 : 0) : l); break;
            // The threshold depends on the source: a double must exceed 0.5, an int32 or int64
            // must be positive, and a raw bool must be non-zero. So 0.5 and -1 both give false.
            case 4: VM_Write<int32_t>(o, k == K::D ? (d > 0.5 ? 1 : 0) : (k == K::B ? l != 0 : l > 0) ? 1 : 0); break;
            case 5:
            {
                RValue v;
                // An int64 and a raw bool keep their kind in the variable, while an int32 becomes
                // a real like a double does. A double holds each int32 exactly, so nothing is
                // lost.
                if (k == K::L)
                    v.SetInt64(l);
                else if (k == K::B)
                {
                    v.val = l != 0 ? 1.0 : 0.0;
                    v.kind = VALUE_BOOL;
                }
                else
                    v.SetReal(k == K::D ? d : static_cast<double>(l));
                VM_Store(o, &v);
                break;
            }
            case 6:
            {
                // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06". The new
                // record's one reference goes to the stack.
                QFLString* t = k == K::D   ? Text("%g", d)
                               : k == K::I ? Text("%d", static_cast<int32_t>(l))
                               : k == K::L ? Text("%lld", static_cast<long long>(l))
                                           : NewRecord(l != 0 ? "true" : "false");
                VM_Write<QFLString*>(o, t);
                break;
            }
            default: break;
        }
        // The value was copied out of the variable above, so it can be released now. It must
        // happen before the copy below, which may overwrite the same slot.
        if (releaseVariable) VM_ReleaseAt(sp);
    }
    std::memcpy(out, scratch, static_cast<size_t>(VM_TypeSize(to)));
    return out;
}

// A direct form of VM_DoConv for int32 to variable, which needs neither the type fields nor the
// state. The 4-byte source is replaced by a 16-byte real variable ending at the same address,
// hence the 12 bytes of extra stack.
uint8_t* VM_HandlerConvIntToVariable(uint32_t, uint8_t* sp, const uint8_t*, VMState*)
{
    const int32_t i = VM_Read<int32_t>(sp);
    uint8_t* out = sp - 12;
    VM_StoreReal(out, static_cast<double>(i));
    return out;
}

// Takes over the caller's reference to `record` and releases it once the text has been read, so
// the caller must not use it afterwards. A null record reads as empty text.
double VM_StringToReal(QFLString* record, VMState* state, const char* message)
{
    double d = 0;
    if (!ParseReal(TextOf(record), &d))
    {
        KQError("unable to convert string \"%s\" to float", TextOf(record));
        // The message is passed as an argument, not as the format, so a percent sign in it is
        // printed as it stands.
        VM_Error(state, "%s", message);
        d = 0;
    }
    if (record != nullptr) QFLString::Release(record);
    return d;
}
