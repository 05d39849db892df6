#include "Support/DS_Compare.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "Code/Code_Parse.h"
#include "Code/Code_Value.h"

double g_DSPrecision = 0.00000001;

void DS_SetPrecision(double precision)
{
    g_DSPrecision = precision;
}

namespace
{
// ---- Dispatch on the pair of kinds ---------------------------------------------------------------

// Kind slots of the dispatch table: the sixteen kinds, unset, and any other kind word.
constexpr uint32_t kSlotUnset = 16;
constexpr uint32_t kSlotOther = 17;
constexpr uint32_t kSlots = 18;

constexpr uint32_t Slot(uint32_t kind)
{
    return kind < 16 ? kind : (kind == VALUE_UNSET ? kSlotUnset : kSlotOther);
}

// The rule that decides a pair, in the order in which the rules are tried.
enum Rule : uint8_t
{
    eRule_Unset,        // unset against unset or a value kind: error, 0
    eRule_Reals,        // real or bool against real or bool
    eRule_RealInt64,    // in double precision
    eRule_RealInt32,    // real against int32 or reference, in single precision
    eRule_Integers,     // int32, int64, bool and reference against each other
    eRule_StringNumber, // string first
    eRule_NumberString, // string second
    eRule_Strings,      // strcmp
    eRule_Arrays,       // same non-null record: 0, else 1
    eRule_ArrayUndef,   // array against undefined (either order)
    eRule_ArrayValue,   // array against a value kind: "Illegal array use", 1
    eRule_Identity,     // two pointers or two structs by address
    eRule_UndefUndef,   // 0
    eRule_NotOrdered,   // undefined against a value kind: -2
    eRule_Other,        // -1 when the first is a real, else 1
};

constexpr bool IsReal(uint32_t s)
{
    return s == VALUE_REAL || s == VALUE_BOOL;
}
constexpr bool IsInteger(uint32_t s)
{
    return s == VALUE_INT32 || s == VALUE_INT64 || s == VALUE_BOOL || s == VALUE_REF;
}
constexpr bool IsNumeric(uint32_t s)
{
    return s == VALUE_REAL || IsInteger(s);
}
// The kinds that unset, arrays and undefined meet in their rules.
constexpr bool IsValueKind(uint32_t s)
{
    return s == VALUE_REAL || s == VALUE_OBJECT || s == VALUE_INT32 || s == VALUE_INT64 || s == VALUE_BOOL ||
           s == VALUE_REF;
}

constexpr Rule Classify(uint32_t a, uint32_t b)
{
    if ((a == kSlotUnset && (b == kSlotUnset || b == VALUE_ARRAY || IsValueKind(b))) ||
        (b == kSlotUnset && (a == VALUE_ARRAY || IsValueKind(a))))
        return eRule_Unset;
    if (IsReal(a) && IsReal(b)) return eRule_Reals;
    if ((a == VALUE_REAL && b == VALUE_INT64) || (a == VALUE_INT64 && b == VALUE_REAL))
        return eRule_RealInt64;
    if ((a == VALUE_REAL && (b == VALUE_INT32 || b == VALUE_REF)) ||
        (b == VALUE_REAL && (a == VALUE_INT32 || a == VALUE_REF)))
        return eRule_RealInt32;
    if (IsInteger(a) && IsInteger(b)) return eRule_Integers;
    if (a == VALUE_STRING && IsNumeric(b)) return eRule_StringNumber;
    if (b == VALUE_STRING && IsNumeric(a)) return eRule_NumberString;
    if (a == VALUE_STRING && b == VALUE_STRING) return eRule_Strings;
    if (a == VALUE_ARRAY && b == VALUE_ARRAY) return eRule_Arrays;
    if ((a == VALUE_ARRAY && b == VALUE_UNDEFINED) || (b == VALUE_ARRAY && a == VALUE_UNDEFINED))
        return eRule_ArrayUndef;
    if ((a == VALUE_ARRAY && IsValueKind(b)) || (b == VALUE_ARRAY && IsValueKind(a))) return eRule_ArrayValue;
    if ((a == VALUE_PTR && b == VALUE_PTR) || (a == VALUE_OBJECT && b == VALUE_OBJECT)) return eRule_Identity;
    if (a == VALUE_UNDEFINED && b == VALUE_UNDEFINED) return eRule_UndefUndef;
    if ((a == VALUE_UNDEFINED && IsValueKind(b)) || (b == VALUE_UNDEFINED && IsValueKind(a)))
        return eRule_NotOrdered;
    return eRule_Other;
}

constexpr std::array<std::array<Rule, kSlots>, kSlots> BuildRules()
{
    std::array<std::array<Rule, kSlots>, kSlots> table{};
    for (uint32_t a = 0; a < kSlots; ++a)
        for (uint32_t b = 0; b < kSlots; ++b)
            table[a][b] = Classify(a, b);
    return table;
}
constexpr auto kRules = BuildRules();

// ---- Helpers of the rules ------------------------------------------------------------------------

int32_t Sign64(int64_t a, int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
int32_t Sign32(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t RealResult(double d, double precision)
{
    if (std::fabs(d) <= precision) return 0;
    return d < 0 ? -1 : 1;
}

// A boolean's double truncated toward zero (saturating, so any double is safe).
int32_t BoolTruncated(double d)
{
    return Real_TruncToInt32(d);
}

// The 32-bit view of an integer kind: int32 and reference by their low 32 bits, bool truncated.
int32_t Low32(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_BOOL ? BoolTruncated(v->val) : v->v32;
}

// The 64-bit view: int64 whole, the 32-bit kinds sign-extended.
int64_t Wide64(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_INT64 ? v->v64 : static_cast<int64_t>(Low32(v));
}

const char* Text(const RValue* v)
{
    return (v->pString != nullptr && v->pString->text != nullptr) ? v->pString->text : nullptr;
}

// A string (at `s`) against a number (at `n`); `stringFirst` says which is the first operand.
int32_t StringAgainstNumber(const RValue* s, const RValue* n, bool stringFirst, bool raise, double precision)
{
    const char* text = Text(s);
    if (text == nullptr) text = "";
    uint8_t failed = 0;
    switch (n->kind & KIND_MASK)
    {
        case VALUE_REAL:
        {
            double x = String_ToReal(text, raise, &failed);
            if (failed) return 1;
            double d = stringFirst ? x - n->val : n->val - x;
            if (std::isnan(d) && std::isinf(x) && std::isinf(n->val)) d = 0.0;
            if (std::isnan(d)) return 1;
            return RealResult(d, precision);
        }
        case VALUE_INT32:
        case VALUE_REF:
        {
            int32_t x = static_cast<int32_t>(String_ToInt64(text, raise, &failed));
            if (failed) return 1;
            return stringFirst ? Sign32(x, n->v32) : Sign32(n->v32, x);
        }
        case VALUE_INT64:
        {
            int64_t x = String_ToInt64(text, raise, &failed);
            if (failed) return 1;
            return stringFirst ? Sign64(x, n->v64) : Sign64(n->v64, x);
        }
        default: // bool
        {
            int32_t x = String_ToBool(text, raise, &failed) ? 1 : 0;
            if (failed) return 1;
            int32_t b = BoolTruncated(n->val);
            return stringFirst ? Sign32(x, b) : Sign32(b, x);
        }
    }
}

// Addresses compare the reverse of numeric order: the lower address is the greater value.
int32_t AddressOrder(const void* a, const void* b)
{
    if (a == b) return 0;
    return std::less<const void*>()(a, b) ? 1 : -1;
}
} // namespace

int32_t RValue_Compare(const RValue* first, const RValue* second, int32_t raiseErrors, double precision)
{
    const uint32_t ka = first->kind & KIND_MASK;
    const uint32_t kb = second->kind & KIND_MASK;
    const bool raise = raiseErrors != 0;

    switch (kRules[Slot(ka)][Slot(kb)])
    {
        case eRule_Unset:
            KQError("Cannot compare unset variables");
            return 0;
        case eRule_Reals:
        {
            double d = first->val - second->val;
            if (std::isnan(d))
                d = (std::isinf(first->val) && std::isinf(second->val)) ? 0.0 : 2.0 * precision;
            return RealResult(d, precision);
        }
        case eRule_RealInt64:
        {
            double a = ka == VALUE_REAL ? first->val : static_cast<double>(first->v64);
            double b = kb == VALUE_REAL ? second->val : static_cast<double>(second->v64);
            double d = a - b;
            if (std::isnan(d)) return 0;
            return RealResult(d, precision);
        }
        case eRule_RealInt32:
        {
            // Deliberately in single precision: 16777217.0 equals the int32 16777216.
            float a = ka == VALUE_REAL ? Real_ToFloat(first->val) : static_cast<float>(first->v32);
            float b = kb == VALUE_REAL ? Real_ToFloat(second->val) : static_cast<float>(second->v32);
            float d = a - b;
            if (std::isnan(d)) return 0;
            return RealResult(static_cast<double>(d), precision);
        }
        case eRule_Integers:
            if (ka == VALUE_REF && kb == VALUE_REF) return Sign64(first->v64, second->v64);
            if (ka == VALUE_INT64 || kb == VALUE_INT64) return Sign64(Wide64(first), Wide64(second));
            return Sign32(Low32(first), Low32(second));
        case eRule_StringNumber:
            return StringAgainstNumber(first, second, true, raise, precision);
        case eRule_NumberString:
            return StringAgainstNumber(second, first, false, raise, precision);
        case eRule_Strings:
        {
            // A missing text equals an empty one; against a non-empty text it is 1 in both orders.
            const char* a = Text(first);
            const char* b = Text(second);
            if (a != nullptr && b != nullptr)
            {
                int c = std::strcmp(a, b);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            const char* other = a != nullptr ? a : b;
            return (other == nullptr || other[0] == 0) ? 0 : 1;
        }
        case eRule_Arrays:
            return (first->pArray != nullptr && first->pArray == second->pArray) ? 0 : 1;
        case eRule_ArrayUndef:
        {
            const RValue* array = ka == VALUE_ARRAY ? first : second;
            return array->pArray == nullptr ? 0 : 1;
        }
        case eRule_ArrayValue:
            if (raise) KQError("Illegal array use");
            return 1;
        case eRule_Identity:
            return AddressOrder(first->ptr, second->ptr);
        case eRule_UndefUndef:
            return 0;
        case eRule_NotOrdered:
            return -2;
        case eRule_Other:
        default:
            return ka == VALUE_REAL ? -1 : 1;
    }
}

// ---- Sort order ----------------------------------------------------------------------------------

namespace
{
enum SortClass : int32_t
{
    eSort_Number,
    eSort_String,
    eSort_Array,
    eSort_Struct,
    eSort_Pointer,
    eSort_Undefined,
    eSort_Other,
};

SortClass ClassOf(uint32_t kind)
{
    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            return eSort_Number;
        case VALUE_STRING:
            return eSort_String;
        case VALUE_ARRAY:
            return eSort_Array;
        case VALUE_OBJECT:
            return eSort_Struct;
        case VALUE_PTR:
            return eSort_Pointer;
        case VALUE_UNDEFINED:
            return eSort_Undefined;
        default:
            return eSort_Other;
    }
}

// A number of the sort order: a double (reals and booleans) or an integer.
struct SortNumber
{
    bool isReal;
    double real;
    int64_t integer;
    uint32_t tie; // the reference type; 0 for every other kind
};

SortNumber NumberOf(const RValue* v)
{
    switch (v->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return {true, v->val, 0, 0};
        case VALUE_INT64:
            return {false, 0.0, v->v64, 0};
        case VALUE_REF:
            return {false, 0.0, v->v32, static_cast<uint32_t>(static_cast<uint64_t>(v->v64) >> 32)};
        default: // int32
            return {false, 0.0, v->v32, 0};
    }
}

// A double (not NaN) against an integer, exactly.
int32_t RealAgainstInteger(double d, int64_t i)
{
    if (d >= 9223372036854775808.0) return 1;
    if (d < -9223372036854775808.0) return -1;
    const int64_t whole = static_cast<int64_t>(d); // in range: truncation toward zero
    if (whole != i) return whole < i ? -1 : 1;
    const double fraction = d - static_cast<double>(whole);
    return fraction < 0 ? -1 : (fraction > 0 ? 1 : 0);
}

int32_t NumberOrder(const RValue* first, const RValue* second)
{
    const SortNumber a = NumberOf(first);
    const SortNumber b = NumberOf(second);
    const bool nanA = a.isReal && std::isnan(a.real);
    const bool nanB = b.isReal && std::isnan(b.real);
    int32_t c;
    if (nanA || nanB)
        c = nanA == nanB ? 0 : (nanA ? 1 : -1);
    else if (a.isReal && b.isReal)
        c = a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    else if (a.isReal)
        c = RealAgainstInteger(a.real, b.integer);
    else if (b.isReal)
        c = -RealAgainstInteger(b.real, a.integer);
    else
        c = Sign64(a.integer, b.integer);
    if (c != 0) return c;
    return a.tie < b.tie ? -1 : (a.tie > b.tie ? 1 : 0);
}
} // namespace

int32_t RValue_SortCompare(const RValue* first, const RValue* second)
{
    const uint32_t ka = first->kind & KIND_MASK;
    const uint32_t kb = second->kind & KIND_MASK;
    const SortClass ca = ClassOf(ka);
    const SortClass cb = ClassOf(kb);
    if (ca != cb) return ca < cb ? -1 : 1;
    switch (ca)
    {
        case eSort_Number:
            return NumberOrder(first, second);
        case eSort_String:
        {
            const char* a = Text(first);
            const char* b = Text(second);
            int c = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case eSort_Array:
        {
            if (first->pArray == second->pArray) return 0;
            return std::less<const void*>()(first->pArray, second->pArray) ? -1 : 1;
        }
        case eSort_Struct:
        case eSort_Pointer:
            return AddressOrder(first->ptr, second->ptr);
        case eSort_Undefined:
            return 0;
        case eSort_Other:
        default:
            if (ka != kb) return ka < kb ? -1 : 1;
            return Sign64(first->v64, second->v64);
    }
}
