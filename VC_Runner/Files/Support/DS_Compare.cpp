#include "Support/DS_Compare.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Value.h"

double g_DSPrecision = 0.00000001;

namespace
{
int32_t Sign64(int64_t a, int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
int32_t Sign32(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool IsNumeric(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_REF || k == VALUE_INT64 || k == VALUE_BOOL;
}

// The kinds that an unset value, an array or undefined meet in their rules.
bool IsValueKind(uint32_t k)
{
    return k == VALUE_REAL || k == VALUE_OBJECT || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ||
           k == VALUE_REF;
}

int32_t RealResult(double d, double precision)
{
    if (std::fabs(d) <= precision) return 0;
    return d < 0 ? -1 : 1;
}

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
} // namespace

int32_t RValue_Compare(const RValue* first, const RValue* second, int32_t raiseErrors, double precision)
{
    const uint32_t ka = first->kind & KIND_MASK;
    const uint32_t kb = second->kind & KIND_MASK;
    const bool raise = raiseErrors != 0;

    // 1. Unset against unset or a value kind.
    if ((ka == VALUE_UNSET && (kb == VALUE_UNSET || kb == VALUE_ARRAY || IsValueKind(kb))) ||
        (kb == VALUE_UNSET && (ka == VALUE_ARRAY || IsValueKind(ka))))
    {
        KQError("Cannot compare unset variables");
        return 0;
    }

    // 2. Reals and booleans (both held as doubles).
    const bool realA = ka == VALUE_REAL || ka == VALUE_BOOL;
    const bool realB = kb == VALUE_REAL || kb == VALUE_BOOL;
    if (realA && realB)
    {
        double d = first->val - second->val;
        if (std::isnan(d)) d = (std::isinf(first->val) && std::isinf(second->val)) ? 0.0 : 2.0 * precision;
        return RealResult(d, precision);
    }

    // 3. Real against int64.
    if ((ka == VALUE_REAL && kb == VALUE_INT64) || (ka == VALUE_INT64 && kb == VALUE_REAL))
    {
        double a = ka == VALUE_REAL ? first->val : static_cast<double>(first->v64);
        double b = kb == VALUE_REAL ? second->val : static_cast<double>(second->v64);
        double d = a - b;
        if (std::isnan(d)) return 0;
        return RealResult(d, precision);
    }

    // 4. Real against int32 or reference: in single precision.
    if ((ka == VALUE_REAL && (kb == VALUE_INT32 || kb == VALUE_REF)) ||
        (kb == VALUE_REAL && (ka == VALUE_INT32 || ka == VALUE_REF)))
    {
        float a = ka == VALUE_REAL ? static_cast<float>(first->val) : static_cast<float>(first->v32);
        float b = kb == VALUE_REAL ? static_cast<float>(second->val) : static_cast<float>(second->v32);
        float d = a - b;
        if (std::isnan(d)) return 0;
        return RealResult(static_cast<double>(d), precision);
    }

    // 5. Integers.
    const bool intA = ka == VALUE_INT32 || ka == VALUE_INT64 || ka == VALUE_BOOL || ka == VALUE_REF;
    const bool intB = kb == VALUE_INT32 || kb == VALUE_INT64 || kb == VALUE_BOOL || kb == VALUE_REF;
    if (intA && intB)
    {
        if (ka == VALUE_REF && kb == VALUE_REF) return Sign64(first->v64, second->v64);
        if (ka == VALUE_INT64 || kb == VALUE_INT64) return Sign64(Wide64(first), Wide64(second));
        return Sign32(Low32(first), Low32(second));
    }

    // 6. String against number.
    if (ka == VALUE_STRING && IsNumeric(kb))
        return StringAgainstNumber(first, second, true, raise, precision);
    if (kb == VALUE_STRING && IsNumeric(ka))
        return StringAgainstNumber(second, first, false, raise, precision);

    // 7. Strings: a missing text equals an empty one.
    if (ka == VALUE_STRING && kb == VALUE_STRING)
    {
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

    // 8. Arrays.
    if (ka == VALUE_ARRAY && kb == VALUE_ARRAY)
        return (first->pArray != nullptr && first->pArray == second->pArray) ? 0 : 1;
    if (ka == VALUE_ARRAY || kb == VALUE_ARRAY)
    {
        const RValue* array = ka == VALUE_ARRAY ? first : second;
        uint32_t other = ka == VALUE_ARRAY ? kb : ka;
        if (other == VALUE_UNDEFINED) return array->pArray == nullptr ? 0 : 1;
        if (IsValueKind(other))
        {
            if (raise) KQError("Illegal array use");
            return 1;
        }
    }

    // 9. Identity kinds and undefined.
    if ((ka == VALUE_PTR && kb == VALUE_PTR) || (ka == VALUE_OBJECT && kb == VALUE_OBJECT))
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(first->ptr);
        uintptr_t b = reinterpret_cast<uintptr_t>(second->ptr);
        return a == b ? 0 : (a < b ? 1 : -1);
    }
    if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return 0;
    if ((ka == VALUE_UNDEFINED && IsValueKind(kb)) || (kb == VALUE_UNDEFINED && IsValueKind(ka))) return -2;

    // 10. Anything else.
    return ka == VALUE_REAL ? -1 : 1;
}
