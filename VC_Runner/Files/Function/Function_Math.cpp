/*
 * Implements the script built-ins for numbers, random draws, geometry and strings, and binds them
 * to their script names in InitMathFunctions. A built-in reads its arguments through the KQGet
 * getters, computes on plain C++ values and writes the answer to its result; several hand the work
 * to a QFL_ function that takes plain values. The random functions share one generator and a seed
 * lock, and the square root and inverse trigonometry share g_MathEpsilon. The string functions
 * work on UTF-8 bytes through StrText, which points at the argument's text without owning it, and
 * step by whole characters with StrNext and StrAdvance. Script positions are 1-based, while the
 * internal ranges are 0-based.
 */
#include "Function/Function_Math.h"

#include "Function/Function_Array.h"
#include "Function/Function_Internal.h"
#include "Function/Function_Types.h"
#include "Support/Support_UTF8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Instance/Instance_IdMap.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Object/QFLArrayObject.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Support/Support_Timing.h"
#include "multiplayer/Rollback_State.h"

// ---- Numbers, random numbers and geometry ----------------------------------------------------------

namespace
{
// The float twin keeps the float geometry in float arithmetic. Using the double constant there
// would promote the expressions and change their last digits.
constexpr double kMathPi = 3.141592653589793;
constexpr float kMathPiF = 3.1415927f;

// Raises the seed lock's error; true when the seed must stay as it is.
bool MathSeedLocked()
{
    if (!g_RandomSeedLocked) return false;
    KQError("The random number seed is set to be read-only");
    return true;
}

// A 63-bit draw: the first output gives the low 32 bits, the low 31 bits of the second the rest.
uint64_t MathDraw63()
{
    // The two draws are separate statements because the order of calls inside one expression is
    // not fixed, and a swapped order would give other numbers for the same seed.
    uint64_t low = Random_NextUInt32();
    uint64_t high = Random_NextUInt32() & 0x7FFFFFFFu;
    return (high << 32) | low;
}

// Subtracts as unsigned so that far bounds do not overflow: INT64_MIN and INT64_MAX give 2^64 - 1,
// and -3 and 4 give 7.
uint64_t MathAbsDiff(int64_t a, int64_t b)
{
    return a < b ? static_cast<uint64_t>(b) - static_cast<uint64_t>(a)
                 : static_cast<uint64_t>(a) - static_cast<uint64_t>(b);
}

// x >= -epsilon: the square root of max(x, 0).
bool MathSqrt(double x, double* out)
{
    *out = 0.0;
    // NaN has to be caught first. It compares false with everything, so it would pass the range
    // test below and come out as 0.
    if (std::isnan(x))
    {
        KQError("Cannot apply sqrt to NaN");
        return false;
    }
    // A value just below zero, as rounding can leave behind, is let through and gives 0; the limit
    // is the epsilon that scripts set with math_set_epsilon.
    if (x < -g_MathEpsilon)
    {
        KQError("Cannot apply sqrt to negative number.");
        return false;
    }
    *out = std::sqrt(x > 0.0 ? x : 0.0);
    return true;
}

// Arguments within epsilon outside [-1, 1] are clamped; others (and NaN) raise `message`.
bool MathInverseDomain(double* x, const char* message)
{
    double e = g_MathEpsilon;
    // Written as a negated "inside" test, so NaN, for which both comparisons are false, lands in
    // the error branch. The clamp after it matters too, since asin or acos of a value just above 1
    // would be NaN.
    if (!(*x >= -1.0 - e && *x <= 1.0 + e))
    {
        KQErrorText(message);
        return false;
    }
    *x = std::clamp(*x, -1.0, 1.0);
    return true;
}

// Integer and fractional parts with the sign of v; a fraction below 0.0001 in size gives the
// integer part.
float MathSnapToWhole(float v)
{
    // modf cuts toward zero, so only values just beyond a whole number snap: 5.00005 becomes 5,
    // but 4.99995 has the fraction 0.99995 and stays.
    float whole = 0.0f;
    float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < 0.0001f ? whole : v;
}

// min (sign -1) or max (sign 1): the first argument is copied, and a later one replaces it only
// when strictly better.
void MathPick(RValue* result, int32_t argc, RValue* const* args, int sign)
{
    // No arguments give 0 instead of an error.
    if (argc <= 0)
    {
        result->SetReal(0.0);
        return;
    }
    // Two reals, the usual clamp to a bound: picked without the conversions or the value copies.
    if (argc == 2 && args[0]->Kind() == VALUE_REAL && args[1]->Kind() == VALUE_REAL)
    {
        // The same rule as the loop below: on a tie, or when either number is NaN, the first
        // argument stays. So max(NaN, 5) is NaN and max(5, NaN) is 5.
        const double a = args[0]->val;
        const double b = args[1]->val;
        const double picked = (sign < 0 ? b < a : b > a) ? b : a;
        // A result that already holds a real just takes the new number; any other kind is replaced
        // through the value assignment.
        if (result->Kind() == VALUE_REAL)
            result->SetReal(picked);
        else
            *result = RValue::MakeReal(picked);
        return;
    }
    *result = *args[0];
    // best holds only the number used for comparing. The result gets the winning argument itself,
    // so its original kind is kept.
    double best = KQGetReal(args[0], 0);
    for (int32_t i = 1; i < argc; ++i)
    {
        double v = KQGetReal(args[i], 0);
        if (sign < 0 ? v < best : v > best)
        {
            best = v;
            *result = *args[i];
        }
    }
}

// Pointers to the argument block, for the forms that take an array of pointers: on the stack for
// the usual few arguments, so that min and max allocate nothing.
class MathPointers
{
  public:
    // Bridges the two calling forms: built-ins get a contiguous block of values, while QFL_min and
    // QFL_max take an array of pointers. The pointers refer to the caller's block, which must
    // outlive this object.
    MathPointers(int32_t argc, RValue* args)
    {
        const size_t n = static_cast<size_t>(argc > 0 ? argc : 0);
        // The vector is sized before its data pointer is taken, since a later resize could move
        // the storage and leave m_data dangling.
        if (n > m_small.size()) m_large.resize(n);
        m_data = n > m_small.size() ? m_large.data() : m_small.data();
        for (size_t i = 0; i < n; ++i)
            m_data[i] = &args[i];
    }
    // Copying is forbidden because m_data may point into this object's own m_small, and a copy
    // would still point into the source.
    MathPointers(const MathPointers&) = delete;
    MathPointers& operator=(const MathPointers&) = delete;
    RValue** data() { return m_data; }

  private:
    std::array<RValue*, 8> m_small{};
    std::vector<RValue*> m_large;
    // Points at m_small for up to 8 arguments and at m_large beyond that.
    RValue** m_data;
};

// Defines a built-in that reads argument 0 as the double x, the name the expression must use, and
// answers with a real whatever the argument's kind was.
#define QF_MATH_UNARY(fn, expr)                                                                              \
    void fn(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)                                   \
    {                                                                                                        \
        double x = KQGetReal(args, 0);                                                                       \
        result->SetReal(expr);                                                                               \
    }

// No domain is checked in these: ln(0) gives minus infinity and ln(-1) NaN, without a script
// error. The sign is a difference of two tests, so -3 gives 0 - 1 = -1 and NaN gives 0. log2
// divides the natural logarithm by ln 2, and the degree forms scale by pi / 180 before or after
// the call.
QF_MATH_UNARY(F_Abs, std::fabs(x))
QF_MATH_UNARY(F_Floor, std::floor(x))
QF_MATH_UNARY(F_Ceil, std::ceil(x))
QF_MATH_UNARY(F_Sign, static_cast<double>((x > 0.0) - (x < 0.0)))
QF_MATH_UNARY(F_Sqr, x* x)
QF_MATH_UNARY(F_Exp, std::exp(x))
QF_MATH_UNARY(F_Ln, std::log(x))
QF_MATH_UNARY(F_Log10, std::log10(x))
QF_MATH_UNARY(F_Log2, std::log(x) / 0.6931471805599453)
QF_MATH_UNARY(F_Sin, std::sin(x))
QF_MATH_UNARY(F_Cos, std::cos(x))
QF_MATH_UNARY(F_Tan, std::tan(x))
QF_MATH_UNARY(F_DSin, std::sin(x* kMathPi / 180.0))
QF_MATH_UNARY(F_DCos, std::cos(x* kMathPi / 180.0))
QF_MATH_UNARY(F_DTan, std::tan(x* kMathPi / 180.0))
QF_MATH_UNARY(F_ArcTan, std::atan(x))
QF_MATH_UNARY(F_DArcTan, std::atan(x) * 180.0 / kMathPi)
QF_MATH_UNARY(F_DegToRad, x* kMathPi / 180.0)
QF_MATH_UNARY(F_RadToDeg, x * 180.0 / kMathPi)
#undef QF_MATH_UNARY

void F_Random(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(QFL_random(KQGetReal(args, 0)));
}

void F_RandomRange(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double a = KQGetReal(args, 0);
    double b = KQGetReal(args, 1);
    result->SetReal(QFL_random_range(a, b));
}

void F_IRandom(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The bound is converted to an integer first, and it is itself a possible answer: irandom(5)
    // gives 0 to 5.
    result->SetReal(QFL_irandom(KQGetInt64(args, 0)));
}

void F_IRandomRange(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    int64_t a = KQGetInt64(args, 0);
    int64_t b = KQGetInt64(args, 1);
    result->SetReal(QFL_irandom_range(a, b));
}

void F_RandomSetSeed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(0.0);
    // With the seed locked the result is 0 just as after a successful call; the raised error is
    // the only difference.
    if (MathSeedLocked()) return;
    // Modulo 2^32, so negative seeds wrap (-1 is 4294967295).
    Random_SetSeed(static_cast<uint32_t>(KQGetInt64(args, 0)));
}

void F_RandomGetSeed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(static_cast<double>(g_RandomState.seed));
}

void F_Randomize(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // When locked, the result is left as it was, because the seed that would be returned is not
    // made.
    if (MathSeedLocked()) return;
    uint64_t t = static_cast<uint64_t>(Timing_GetTime() + Timing_GetBase());
    uint32_t lo = static_cast<uint32_t>(t);
    uint32_t hi = static_cast<uint32_t>(t >> 32);
    // Folds the 64-bit time into 32 bits: both halves are added, modulo 2^32, and mixed with the
    // low half rotated by 16 bits, so the quickly changing low bits also reach the top. With hi 0
    // and lo 0x12345678 this is 0x12345678 ^ 0x56781234 = 0x444C444C.
    uint32_t seed = (hi + lo) ^ ((lo >> 16) | (lo << 16));
    Random_SetSeed(seed);
    result->SetReal(static_cast<double>(seed));
}

void F_Round(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x = KQGetReal(args, 0);
    // NaN and the infinities have no integer form, so they are passed through before the
    // conversion.
    if (std::isnan(x) || std::isinf(x))
        result->SetReal(x);
    else
        result->SetReal(static_cast<double>(Real_TruncToInt64(std::nearbyint(x))));
}

void F_Frac(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double whole = 0.0;
    // The fraction keeps the sign of the argument: -1.25 gives -0.25.
    result->SetReal(std::modf(KQGetReal(args, 0), &whole));
}

void F_Sqrt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double root = 0.0;
    // Stored before the check, so a refused argument leaves 0.
    result->SetReal(0.0);
    if (MathSqrt(KQGetReal(args, 0), &root)) result->SetReal(root);
}

// The base comes first: logn(2, 8) is ln 8 / ln 2, about 3. A base of 1 divides by zero and gives
// an infinity or NaN.
void F_LogN(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double base = KQGetReal(args, 0);
    double x = KQGetReal(args, 1);
    result->SetReal(std::log(x) / std::log(base));
}

void F_Power(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x = KQGetReal(args, 0);
    double n = KQGetReal(args, 1);
    // Follows the C library, so a negative base with a fractional exponent gives NaN and raises no
    // script error.
    result->SetReal(std::pow(x, n));
}

void F_ArcSin(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Read as a float and then widened, unlike in the other three inverse functions, so digits
    // beyond float precision are gone before the domain test.
    double x = static_cast<double>(KQGetFloat(args, 0));
    result->SetReal(0.0);
    if (MathInverseDomain(&x, "Error in function arcsin().")) result->SetReal(std::asin(x));
}

void F_ArcCos(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x = KQGetReal(args, 0);
    result->SetReal(0.0);
    if (MathInverseDomain(&x, "Error in function arccos().")) result->SetReal(std::acos(x));
}

void F_DArcSin(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x = KQGetReal(args, 0);
    result->SetReal(0.0);
    // The clamp inside MathInverseDomain has changed x by the time asin reads it, so a value
    // within epsilon above 1 gives exactly the angle for 1.
    if (MathInverseDomain(&x, "Error in function arcsin().")) result->SetReal(std::asin(x) * 180.0 / kMathPi);
}

void F_DArcCos(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x = KQGetReal(args, 0);
    result->SetReal(0.0);
    if (MathInverseDomain(&x, "Error in function arccos().")) result->SetReal(std::acos(x) * 180.0 / kMathPi);
}

// The vertical part is the first argument: arctan2(1, 0) is pi / 2. Two zeros give 0 and no error.
void F_ArcTan2(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double y = KQGetReal(args, 0);
    double x = KQGetReal(args, 1);
    result->SetReal(std::atan2(y, x));
}

void F_DArcTan2(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double y = KQGetReal(args, 0);
    double x = KQGetReal(args, 1);
    result->SetReal(std::atan2(y, x) * 180.0 / kMathPi);
}

void F_Min(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    MathPointers pointers(argc, args);
    QFL_min(result, argc, pointers.data());
}

void F_Max(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    MathPointers pointers(argc, args);
    QFL_max(result, argc, pointers.data());
}

void F_Mean(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i)
        sum += KQGetReal(args, i);
    // The mean of nothing is 0, which also avoids dividing by zero.
    result->SetReal(argc > 0 ? sum / argc : 0.0);
}

void F_Median(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc <= 0)
    {
        result->SetReal(0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = KQGetReal(args, i);
    // Ascending, NaN after every number, so the order is a strict weak order whatever the values.
    std::sort(values.begin(), values.end(),
              [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
    // An even count takes the upper of the two middle values and does not average them: 1, 2, 3, 4
    // uses index 2 and gives 3. NaN values sit at the end, so they move the middle toward the
    // larger numbers.
    result->SetReal(values[static_cast<size_t>(argc / 2)]);
}

void F_Choose(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Without arguments the generator is not touched, so the random sequence does not advance.
    if (argc <= 0)
    {
        result->SetReal(0.0);
        return;
    }
    uint32_t i = Random_NextInt(argc);
    // Keeps the index inside the argument block whatever the draw returns.
    if (i > static_cast<uint32_t>(argc - 1)) i = static_cast<uint32_t>(argc - 1);
    *result = args[i];
}

void F_Clamp(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double value = KQGetReal(args, 0);
    double low = KQGetReal(args, 1);
    double high = KQGetReal(args, 2);
    result->SetReal(QFL_clamp(value, low, high));
}

void F_Lerp(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double a = KQGetReal(args, 0);
    double b = KQGetReal(args, 1);
    double t = KQGetReal(args, 2);
    // fma rounds once instead of twice. The amount is not limited to 0..1, so lerp(10, 20, 1.5)
    // extends the line to 25.
    result->SetReal(std::fma(b - a, t, a));
}

void F_Real(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const RValue* v = &args[0];
    result->SetReal(v->Kind() == VALUE_REAL ? v->val : RValue_ToReal(v));
}

void F_Bool(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    bool b = RValue_ToBool(&args[0]);
    // The bool kind stores its payload as the double 1.0 or 0.0, so val and kind have to be set
    // together.
    result->val = b ? 1.0 : 0.0;
    result->kind = VALUE_BOOL;
}

void F_Int64(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetInt64(RValue_ToInt64(&args[0]));
}

void F_Ptr(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The conversion finishes before the result is written, so the argument is still intact if
    // both are the same value.
    void* p = RValue_ToPtr(&args[0]);
    result->ptr = p;
    result->kind = VALUE_PTR;
}

void F_HandleParse(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* text = KQGetString(args, 0);
    // The expected form is "ref", a type name and a number, separated by single spaces. Text of
    // another form, an unknown type or an index that is not valid leaves the result untouched.
    if (std::strncmp(text, "ref ", 4) != 0) return;
    const char* name = text + 4;
    const char* blank = std::strchr(name, ' ');
    if (blank == nullptr) return;
    // Copied because the name has to end in a zero for the lookup, while in the text a space
    // follows it.
    std::string typeName(name, static_cast<size_t>(blank - name));
    int32_t type = Ref_TypeFromName(typeName.c_str());
    // A name that is no reference type names nothing.
    if (type < 0) return;
    // Leading decimal digits as atoi reads them, kept within 32 bits.
    long long number = std::strtoll(blank + 1, nullptr, 10);
    // strtoll stops at its own limits and the clamp narrows that to 32 bits, so 99999999999
    // becomes 2147483647 instead of wrapping to some other index. The validity test then decides.
    int32_t index = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    if (!Ref_IsValid(type, index)) return;
    *result = RValue::MakeRef(type, index);
}

void F_PointDistance(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The first point is arguments 0 and 1 and the second 2 and 3. The arithmetic is done in
    // float, so large coordinates lose precision that double would keep.
    float dx = KQGetFloat(args, 2) - KQGetFloat(args, 0);
    float dy = KQGetFloat(args, 3) - KQGetFloat(args, 1);
    result->SetReal(static_cast<double>(std::sqrt(dx * dx + dy * dy)));
}

void F_PointDistance3D(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The points are given one after the other, so each axis pairs argument n with n + 3.
    float dx = KQGetFloat(args, 3) - KQGetFloat(args, 0);
    float dy = KQGetFloat(args, 4) - KQGetFloat(args, 1);
    float dz = KQGetFloat(args, 5) - KQGetFloat(args, 2);
    result->SetReal(static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz)));
}

void F_DotProduct(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Computed in double, while the normalised forms below read their arguments as floats.
    double x1 = KQGetReal(args, 0), y1 = KQGetReal(args, 1);
    double x2 = KQGetReal(args, 2), y2 = KQGetReal(args, 3);
    result->SetReal(x1 * x2 + y1 * y2);
}

void F_DotProduct3D(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double x1 = KQGetReal(args, 0), y1 = KQGetReal(args, 1), z1 = KQGetReal(args, 2);
    double x2 = KQGetReal(args, 3), y2 = KQGetReal(args, 4), z2 = KQGetReal(args, 5);
    result->SetReal(x1 * x2 + y1 * y2 + z1 * z2);
}

void F_DotProductNormalised(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1);
    float x2 = KQGetFloat(args, 2), y2 = KQGetFloat(args, 3);
    // Dividing by the product of the lengths leaves the cosine of the angle: (3, 4) and (4, 3)
    // give 24 / 25 = 0.96. Both vectors need a non-zero length, since 0 / 0 is NaN.
    float lengths = std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2);
    result->SetReal(static_cast<double>((x1 * x2 + y1 * y2) / lengths));
}

void F_DotProduct3DNormalised(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1), z1 = KQGetFloat(args, 2);
    float x2 = KQGetFloat(args, 3), y2 = KQGetFloat(args, 4), z2 = KQGetFloat(args, 5);
    float lengths = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1) * std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    result->SetReal(static_cast<double>((x1 * x2 + y1 * y2 + z1 * z2) / lengths));
}

void F_PointDirection(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float x1 = KQGetFloat(args, 0), y1 = KQGetFloat(args, 1);
    float x2 = KQGetFloat(args, 2), y2 = KQGetFloat(args, 3);
    // QFL_point_direction holds the rule for the axes and for equal points; this function only
    // converts the arguments and the result.
    result->SetReal(static_cast<double>(QFL_point_direction(x1, y1, x2, y2)));
}

void F_LengthDirX(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float length = KQGetFloat(args, 0);
    float direction = KQGetFloat(args, 1);
    result->SetReal(static_cast<double>(QFL_lengthdir_x(length, direction)));
}

void F_LengthDirY(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float length = KQGetFloat(args, 0);
    float direction = KQGetFloat(args, 1);
    result->SetReal(static_cast<double>(QFL_lengthdir_y(length, direction)));
}

void F_MathSetEpsilon(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    double e = KQGetReal(args, 0);
    // Values outside [0, 1), and NaN through the negated test, are ignored without an error and
    // the old epsilon stays.
    if (!(e >= 0.0 && e < 1.0)) return;
    // Zero is replaced by 1e-11, so the tolerance used by MathSqrt and MathInverseDomain does not
    // become exactly zero through this function.
    g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(g_MathEpsilon);
}

void F_AngleDifference(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float a = KQGetFloat(args, 0);
    float b = KQGetFloat(args, 1);
    // Brings a - b into [-180, 180). The inner fmod lies between -360 and 360, and adding 540
    // makes it positive for the outer one. For 10 and 350: -340, then 200, then 20. A difference
    // of exactly 180 comes out as -180.
    result->SetReal(static_cast<double>(std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f));
}
} // namespace

double QFL_random(double x)
{
    return Random_NextReal(x);
}

double QFL_random_range(double a, double b)
{
    // The bounds may come in either order: 5 and 2 give the low end 2 and the width 3.
    double low = a < b ? a : b;
    return low + Random_NextReal(1.0) * std::fabs(b - a);
}

double QFL_irandom(int64_t n)
{
    // The negation is done in unsigned arithmetic, because the smallest int64_t has no positive
    // counterpart.
    uint64_t magnitude = n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    uint64_t m = magnitude + 1; // never 0: |n| is at most 2^63
    // The bound is included: for 5 the modulus is 6 and the draw 0 to 5, and for -5 the answers
    // run from 0 down to -5. Each call uses two outputs of the generator, even when the bound is
    // 0.
    uint64_t draw = MathDraw63() % m;
    if (draw == 0) return 0.0; // never negative zero
    return n < 0 ? -static_cast<double>(draw) : static_cast<double>(draw);
}

double QFL_irandom_range(int64_t a, int64_t b)
{
    // Both bounds are included: 3 and 7 differ by 4, so the modulus is 5 and the low end 3 plus 0
    // to 4 covers 3 to 7.
    uint64_t m = MathAbsDiff(a, b) + 1;
    uint64_t draw = MathDraw63();
    // Bounds 2^64 - 1 apart make m wrap to 0: every draw is then in range.
    if (m != 0) draw %= m;
    int64_t low = a < b ? a : b;
    // The sum is made in unsigned arithmetic, where a negative low end wraps and comes back right:
    // -2 plus a draw of 5 gives 3. The answer is a double, so integers beyond 2^53 may be rounded.
    return static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(low) + draw));
}

double QFL_abs(double x)
{
    return std::fabs(x);
}

// Repeats the expression of F_Sign, so a change to the rule has to be made in both places.
double QFL_sign(double x)
{
    return static_cast<double>((x > 0.0) - (x < 0.0));
}

double QFL_cos(double x)
{
    return std::cos(x);
}

double QFL_degtorad(double x)
{
    return x * kMathPi / 180.0;
}

void QFL_min(RValue* result, int32_t count, RValue** args)
{
    // The sign only selects the comparison in MathPick; empty lists, ties and NaN are handled
    // there for both directions.
    MathPick(result, count, args, -1);
}

void QFL_max(RValue* result, int32_t count, RValue** args)
{
    MathPick(result, count, args, 1);
}

void QFL_choose(RValue* result, int32_t count, RValue** args)
{
    // Returns before the draw, so an empty list does not advance the generator.
    if (count <= 0)
    {
        *result = RValue::MakeReal(0.0);
        return;
    }
    *result = *args[Random_NextInt(count)];
}

double QFL_clamp(double value, double low, double high)
{
    // The low bound is applied first, so when the bounds are crossed the high one wins: 5 with low
    // 10 and high 3 becomes 10 and then 3. A NaN value passes through unchanged.
    double v = value < low ? low : value;
    return v > high ? high : v;
}

float QFL_point_direction(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Vertical directions are answered exactly, without atan2 rounding. Y grows downward, so a
    // target below is at 270 and one above at 90; equal points give 0.
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = std::atan2(dy, dx) * 180.0f / kMathPiF;
    // atan2 turns the other way because Y points down, so the angle is negated and brought to
    // 0..360: an offset of (1, 1) gives 45 and so 315, and (1, -1) gives -45 and so 45.
    return a <= 0.0f ? -a : 360.0f - a;
}

float QFL_lengthdir_x(float length, float direction)
{
    // For length 10 and direction 90 the float cosine is a tiny non-zero number; the snap turns
    // the product into zero.
    return MathSnapToWhole(length * std::cos(direction * kMathPiF / 180.0f));
}

float QFL_lengthdir_y(float length, float direction)
{
    // The direction is negated because Y grows downward: length 10 and direction 90 give -10,
    // which is up.
    return MathSnapToWhole(length * std::sin(-direction * kMathPiF / 180.0f));
}

// ---- String values, formatting and manipulation ------------------------------------------------------

namespace
{
inline bool StrIsContinuation(unsigned char c)
{
    // Continuation bytes have the bit pattern 10xxxxxx, which no ASCII or lead byte shares.
    return (c & 0xC0) == 0x80;
}

// The start of the next character: the lead byte's length, never past the terminating zero.
inline const char* StrNext(const char* p)
{
    // ASCII is stepped without decoding. The terminating zero would be stepped over in the same
    // way, so callers must check that p is before the end first.
    if (static_cast<unsigned char>(*p) < 0x80) return p + 1;
    UTF8_DecodeChar(&p);
    return p;
}

// The start of the previous character: back over continuation bytes to a lead or ASCII byte,
// never before `start`.
inline const char* StrPrevious(const char* start, const char* p)
{
    if (p <= start) return start;
    --p;
    while (p > start && StrIsContinuation(static_cast<unsigned char>(*p)))
        --p;
    // When nothing but continuation bytes precede p, this is the start of the text even though no
    // character begins there.
    return p;
}

// A text argument: the getter's text, its byte length, and whether it is well formed (every lead
// byte followed by exactly the continuation bytes its length asks for), worked out on demand.
struct StrText
{
    // Borrowed from the argument, not copied, so it is valid only as long as the value that holds
    // the text is unchanged.
    const char* text;
    const char* end; // at the terminating zero
    // -1 means not examined yet, 0 malformed and 1 well formed.
    int8_t wellFormed = -1;

    size_t Size() const { return static_cast<size_t>(end - text); }
    bool Empty() const { return end == text; }
    bool WellFormed();
};

StrText StrArg(RValue* args, int32_t i)
{
    const char* text = KQGetString(args, i);
    // strlen ends the text at its first zero byte, so the string functions using this do not see
    // anything behind one.
    return StrText{text, text + std::strlen(text)};
}

bool StrText::WellFormed()
{
    // The scan runs at most once per StrText, so repeated searches in a loop do not pay for it
    // again.
    if (wellFormed >= 0) return wellFormed != 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* stop = reinterpret_cast<const unsigned char*>(end);
    bool ok = true;
    while (p < stop && ok)
    {
        // Eight ASCII bytes at a time.
        if (stop - p >= 8)
        {
            // memcpy reads the eight bytes without needing p to be aligned. The mask picks the top
            // bit of each byte, and all of them clear means eight ASCII characters.
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0)
            {
                p += 8;
                continue;
            }
        }
        unsigned char b = *p;
        if (b < 0x80)
        {
            ++p;
            continue;
        }
        // A character cannot start with a continuation byte, so one found here is stray.
        if (StrIsContinuation(b))
        {
            ok = false;
            break;
        }
        // The lead byte gives the length: 0xC3 asks for 2 bytes, 0xE2 for 3 and 0xF0 for 4. Only
        // lengths are checked, so overlong forms still count as well formed.
        int length = (b & 0xF8) == 0xF0 ? 4 : (b & 0x20) ? 3 : 2;
        // The text ends inside a character; testing this first keeps the loop below from reading
        // past the end.
        if (stop - p < length)
        {
            ok = false;
            break;
        }
        for (int k = 1; k < length; ++k)
            if (!StrIsContinuation(p[k])) ok = false;
        p += length;
    }
    wellFormed = ok ? 1 : 0;
    return ok;
}

// The first character start at or after p (itself a character start) where the bytes of `sub`
// (not empty) follow; null when none. In well-formed text a match whose first byte is not a
// continuation byte always starts a character, so the byte search finds the same place.
const char* StrFind(StrText& haystack, const char* p, const char* sub, size_t subLength)
{
    const char* end = haystack.end;
    // Also keeps end - subLength below from pointing before p.
    if (static_cast<size_t>(end - p) < subLength) return nullptr;
    if (haystack.WellFormed())
    {
        // No character of well-formed text starts with a continuation byte, so such a search text
        // cannot be found.
        if (StrIsContinuation(static_cast<unsigned char>(sub[0]))) return nullptr;
        // The first byte by memchr, the rest compared where it stands.
        const char* last = end - subLength; // the last place a match can start
        // For "nan" in "banana" the last possible start is index 3; memchr stops at index 2, and
        // the two bytes after it match.
        while (p <= last)
        {
            const char* q =
                static_cast<const char*>(std::memchr(p, sub[0], static_cast<size_t>(last - p) + 1));
            if (q == nullptr) return nullptr;
            size_t k = 1;
            while (k < subLength && q[k] == sub[k])
                ++k;
            if (k == subLength) return q;
            // This may land inside a character. That does no harm, since the next candidate must
            // again equal the first byte of the search text, which is not a continuation byte.
            p = q + 1;
        }
        return nullptr;
    }
    // In malformed text a byte search could hit the middle of what StrNext treats as one
    // character, so only the places reached by stepping are tried.
    for (; static_cast<size_t>(end - p) >= subLength; p = StrNext(p))
        if (*p == sub[0] && std::memcmp(p, sub, subLength) == 0) return p;
    return nullptr;
}

// The characters from p to q (q a character start reached from p by stepping).
int64_t StrCharsBetween(StrText& text, const char* p, const char* q)
{
    // The bulk count is used only where it agrees with stepping. Malformed text is counted with
    // StrNext, so positions match those that StrAdvance reaches.
    if (text.WellFormed()) return UTF8_LengthBytes(p, static_cast<size_t>(q - p));
    int64_t n = 0;
    for (; p < q; p = StrNext(p))
        ++n;
    return n;
}

// Steps up to n characters forward from p; *taken receives the steps made.
const char* StrAdvance(const char* p, const char* end, int64_t n, int64_t* taken = nullptr)
{
    int64_t k = 0;
    // Stops at the end of the text, so n may be larger than what is left; zero or a negative n
    // returns p itself with no steps taken.
    for (; k < n && p < end; ++k)
        p = StrNext(p);
    if (taken != nullptr) *taken = k;
    return p;
}

void StrSetResult(RValue* result, const char* text, size_t length)
{
    RValue_SetStringLength(result, text, static_cast<int64_t>(length));
}

void StrSetResult(RValue* result, const std::string& text)
{
    StrSetResult(result, text.data(), text.size());
}

// The text form of a value appended to `out` (a string's own text as it is).
void StrAppendValue(std::string& out, const RValue* value)
{
    if (value->Kind() == VALUE_STRING)
    {
        out += RValue_StringText(value);
        return;
    }
    // The buffer returned by the conversion belongs to this function, which is why it is freed
    // after its text has been copied out.
    int32_t capacity = 256;
    size_t length = 0;
    char* base = RValue_ToNewText(value, &capacity, &length);
    if (base != nullptr) out.append(base, length);
    MEM_FREE(base);
}

// Placeholder formatting: {j} (j written as "%d" writes it) for j below the count of texts is
// replaced by text j; anything else, other placeholders included, stays as written. Produced text
// is never scanned again.
std::string StrFormatPlaceholders(const char* format, const std::vector<std::string>& texts)
{
    std::string out;
    out.reserve(128);
    // Start of the text not yet written out. Plain stretches are copied in one piece when a
    // placeholder is replaced or the format ends.
    const char* pending = format;
    const char* p = format;
    const size_t count = texts.size();
    while (*p != 0)
    {
        if (*p != '{')
        {
            p = StrNext(p);
            continue;
        }
        // Digits with no leading zero (unless the index is 0 alone), then the closing brace.
        const char* digits = p + 1;
        const char* q = digits;
        size_t index = 0;
        bool fits = true;
        while (*q >= '0' && *q <= '9')
        {
            index = index * 10 + static_cast<size_t>(*q - '0');
            // Once set to false this stays false, so a digit run long enough to wrap the index
            // cannot come back as a small, valid one.
            if (index >= count) fits = false;
            ++q;
        }
        // Accepts "0" and "12" but not "00", "01" or an empty pair of braces.
        bool canonical = q > digits && (*digits != '0' || q == digits + 1);
        if (fits && canonical && *q == '}' && index < count)
        {
            // With the single text X, "a{0}b{7}" gives "aXb{7}": the stretch before the
            // placeholder is written, then the text, and scanning goes on behind the brace.
            out.append(pending, static_cast<size_t>(p - pending));
            out += texts[index];
            p = q + 1;
            pending = p;
            continue;
        }
        // Steps over the brace alone, not the digits, so in "{{0}" the second brace is still tried
        // and replaced.
        p = StrNext(p);
    }
    out.append(pending, static_cast<size_t>(p - pending));
    return out;
}

// The range rule over b items for a 0-based offset and a length (negative offsets count from the
// end, negative lengths walk backwards): the first item, the count and the direction.
struct StrRange
{
    // The selected items are start, start + step and so on, count of them. The defaults select
    // nothing.
    int64_t start = 0;
    int64_t count = 0;
    int step = 1;
};

StrRange StrRangeOf(int64_t b, double offset, double length)
{
    StrRange range;
    // With no items there is no last item to clamp to, so the empty range is returned.
    if (b <= 0) return range;
    // NaN would fail the comparisons below and end up in the branches for negative numbers.
    if (std::isnan(offset)) offset = 0.0;
    if (std::isnan(length)) length = 0.0;
    double items = static_cast<double>(b);
    // With 5 items, offset 10 is pulled back to the last index 4, -2 becomes 3 and -9 becomes 0.
    double start = offset >= 0.0 ? std::min(offset, items - 1.0) : std::max(offset + items, 0.0);
    double count;
    if (length >= 0.0)
        count = std::min(length, items - start);
    else
    {
        // A backward walk includes the start item: from index 1 with length -3 only 2 items exist,
        // so it takes 1 and then 0.
        count = std::min(-length, start + 1.0);
        range.step = -1;
    }
    range.start = static_cast<int64_t>(start);
    range.count = std::max<int64_t>(static_cast<int64_t>(count), 0);
    // Truncation may leave a fractional start one item short of the count it allowed.
    if (range.step > 0)
        range.count = std::min(range.count, b - range.start);
    else
        range.count = std::min(range.count, range.start + 1);
    return range;
}

// The array argument's elements for a join or concatenation: (array, offset, length) starting at
// argument `first`. Null when the getter refused the array.
QFLArray* StrArrayRange(RValue* args, int32_t argc, int32_t first, StrRange* range)
{
    // The optional offset and length follow the array. Without them the range starts at 0 and
    // covers all elements; an array without storage counts as empty.
    QFLArray* array = KQGetArray(args, first, false);
    if (array == nullptr) return nullptr;
    int64_t b = array->items != nullptr ? array->length : 0;
    double offset = argc > first + 1 ? KQGetReal(args, first + 1) : 0.0;
    double length = argc > first + 2 ? KQGetReal(args, first + 2) : static_cast<double>(b);
    *range = StrRangeOf(b, offset, length);
    return array;
}

// The texts of the selected elements with `delimiter` between them.
std::string StrJoinRange(QFLArray* array, const StrRange& range, const char* delimiter)
{
    std::string out;
    int64_t i = range.start;
    for (int64_t k = 0; k < range.count; ++k, i += range.step)
    {
        if (k > 0 && delimiter != nullptr) out += delimiter;
        // The range was computed before the loop, so the index is compared with the current length
        // each time.
        if (i < 0 || i >= array->length) break; // the array changed under a toString call
        // A copy of the element, so that a change to the array during the conversion does not pull
        // away the value being read.
        RValue element(array->items[i]);
        StrAppendValue(out, &element);
    }
    return out;
}

// A new array value in the result holding the pieces as strings.
void StrSetPieces(RValue* result, const std::vector<std::pair<const char*, size_t>>& pieces)
{
    // The array is handed to the result before it is filled, so it already has an owner if
    // something below fails.
    QFLArray* array = Array_Create();
    RValue_SetArray(result, array);
    if (pieces.empty()) return;
    Array_Resize(array, static_cast<int32_t>(pieces.size()));
    // The length is tested as well, so a resize that fell short does not lead to writes beyond the
    // array.
    for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(array->length); ++i)
        RValue_SetStringLength(&array->items[i], pieces[i].first, static_cast<int64_t>(pieces[i].second));
}

bool StrIsAsciiLetter(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool StrIsLetter(uint32_t c)
{
    // ASCII is settled without the locale; whether other characters are letters depends on the C
    // library's current locale.
    if (c < 0x80) return StrIsAsciiLetter(c);
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}

// Case mapping of one code point: ASCII by the C table, others through the C library for the text
// locale.
uint32_t StrMapCase(uint32_t c, bool upper)
{
    if (c < 0x80)
    {
        // Upper and lower case of ASCII letters lie 32 apart: 'a' is 97 and 'A' is 65.
        if (upper && c >= 'a' && c <= 'z') return c - 32;
        if (!upper && c >= 'A' && c <= 'Z') return c + 32;
        return c;
    }
    wint_t w = static_cast<wint_t>(c);
    // Each code point maps to a single code point, so a letter whose other case needs two
    // characters cannot be expanded here.
    if (upper && std::iswlower(w)) return static_cast<uint32_t>(std::towupper(w));
    if (!upper && std::iswupper(w)) return static_cast<uint32_t>(std::towlower(w));
    return c;
}

void StrCaseMap(RValue* result, RValue* args, bool upper)
{
    StrText s = StrArg(args, 0);
    std::string out;
    out.reserve(s.Size());
    for (const char* p = s.text; p < s.end;)
    {
        const char* next = p;
        uint32_t c = UTF8_DecodeChar(&next);
        uint32_t mapped = StrMapCase(c, upper);
        // Unchanged characters are copied as their original bytes and not encoded again, so odd or
        // malformed bytes that map to themselves survive.
        if (mapped == c)
            out.append(p, static_cast<size_t>(next - p));
        else
        {
            // Four bytes hold the longest UTF-8 form of a code point. The mapped form may be
            // longer or shorter than the source, so the reserved size is only a starting point.
            char buffer[4];
            char* cursor = buffer;
            UTF8_EncodeChar(&cursor, mapped);
            out.append(buffer, static_cast<size_t>(cursor - buffer));
        }
        p = next;
    }
    StrSetResult(result, out);
}

// Keeps the characters that `keep` accepts, each copied whole.
template <typename Keep> void StrFilter(RValue* result, RValue* args, Keep keep)
{
    StrText s = StrArg(args, 0);
    std::string out;
    for (const char* p = s.text; p < s.end;)
    {
        const char* next = p;
        uint32_t c = UTF8_DecodeChar(&next);
        // The test sees the decoded code point, but the original bytes are copied, so kept
        // characters are not altered by decoding.
        if (keep(c)) out.append(p, static_cast<size_t>(next - p));
        p = next;
    }
    StrSetResult(result, out);
}

// Text forms, formatting, characters and lengths.

void F_String(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrSetResult(result, String_FormatArguments(argc, args));
}

void F_StringExt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Both arguments are checked by kind instead of being converted, so a number as format is an
    // error. On an error the result is not written.
    if (args[0].Kind() != VALUE_STRING)
    {
        KQError("string_ext :: argument 0 is not a string");
        return;
    }
    if (args[1].Kind() != VALUE_ARRAY)
    {
        KQError("string_ext :: argument 1 is not an array");
        return;
    }
    StrSetResult(result, String_FormatArray(RValue_StringText(&args[0]), args[1].pArray));
}

// Texts longer than this are refused rather than built.
constexpr int64_t kStrFormatMaxLength = 16 * 1024 * 1024;

void F_StringFormat(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Text is handed back as it is; the width and decimals apply only to numbers.
    if (args[0].Kind() == VALUE_STRING)
    {
        *result = args[0];
        return;
    }
    double value = KQGetReal(args, 0);
    int64_t total = KQGetInt32(args, 1);
    int64_t decimals = KQGetInt32(args, 2);
    // The script's total counts the places before the point, while printf wants the whole width,
    // so the point and the decimals are added. Total 5 and decimals 2 give width 8, and 3.14159
    // becomes four spaces and "3.14". The sum is 64-bit so that large arguments cannot overflow
    // it.
    int64_t width = std::max<int64_t>(total, 0) + (decimals > 0 ? decimals + 1 : 0);
    int64_t precision = std::max<int64_t>(decimals, 0);
    // Tested before the narrowing to int and before anything is printed.
    if (width > kStrFormatMaxLength || precision > kStrFormatMaxLength)
    {
        KQError("string_format :: the width and decimals give a text longer than %lld bytes",
                static_cast<long long>(kStrFormatMaxLength));
        return;
    }
    int w = static_cast<int>(width);
    int d = static_cast<int>(precision);
    // A first pass only measures. The number itself can be longer than the width, as 1e300 has 301
    // digits before the point, so the limit is tested again.
    int needed = std::snprintf(nullptr, 0, "%*.*f", w, d, value);
    if (needed < 0 || needed > kStrFormatMaxLength)
    {
        KQError("string_format :: the width and decimals give a text longer than %lld bytes",
                static_cast<long long>(kStrFormatMaxLength));
        return;
    }
    // One extra byte for the zero that snprintf writes; the resize removes it again.
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    const int written = std::snprintf(out.data(), out.size(), "%*.*f", w, d, value);
    out.resize(static_cast<size_t>(std::clamp(written, 0, needed)));
    StrSetResult(result, out);
}

void F_Chr(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    uint32_t c = static_cast<uint32_t>(KQGetInt32(args, 0));
    char buffer[4];
    char* cursor = buffer;
    // Code 0 gives the empty text, since a zero byte would end the text anyway.
    if (c != 0) UTF8_EncodeChar(&cursor, c);
    StrSetResult(result, buffer, static_cast<size_t>(cursor - buffer));
}

void F_AnsiChar(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Only the low 8 bits count, so 321 gives 'A' (65) and 256 gives the empty text. The byte is
    // stored raw, so values from 128 up are not a complete UTF-8 character by themselves.
    char byte = static_cast<char>(KQGetInt32(args, 0) & 0xFF);
    StrSetResult(result, &byte, byte != 0 ? 1 : 0);
}

void F_Ord(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* text = KQGetString(args, 0);
    // Only the first character is read, and an empty text gives 0, whereas string_ord_at gives -1
    // where there is no character.
    result->SetReal(*text != 0 ? static_cast<double>(UTF8_DecodeChar(&text)) : 0.0);
}

void F_StringLength(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const RValue* v = &args[0];
    // A string's record knows its byte length; a zero byte inside ends the text all the same.
    if (v->Kind() == VALUE_STRING && v->pString != nullptr && v->pString->text != nullptr)
    {
        const char* text = v->pString->text;
        size_t bytes = static_cast<size_t>(v->pString->Length());
        // The recorded length is used only when no zero byte lies within it. Otherwise, and for
        // values that are not strings, the getter's text is counted up to its first zero.
        if (std::memchr(text, 0, bytes) == nullptr)
        {
            result->SetReal(UTF8_LengthBytes(text, bytes));
            return;
        }
    }
    result->SetReal(UTF8_Length(KQGetString(args, 0)));
}

void F_StringByteLength(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Counts bytes, so a character beyond ASCII adds 2 to 4 where string_length adds 1.
    result->SetReal(static_cast<double>(std::strlen(KQGetString(args, 0))));
}

// Searching, editing, case, filters, trimming, splitting, joining and iteration.

// The 1-based position of the first match at or after p (the position `position`), 0 for none.
double StrPosFrom(StrText& s, const char* p, int64_t position, const StrText& sub)
{
    // An empty search text matches where the search begins.
    if (sub.Empty()) return static_cast<double>(position);
    const char* match = StrFind(s, p, sub.text, sub.Size());
    if (match == nullptr) return 0.0;
    // Turns the byte match into a character position: "l" in "héllo" lies two characters after the
    // start, so the answer is 1 + 2 = 3, although it is the fourth byte.
    return static_cast<double>(position + StrCharsBetween(s, p, match));
}

void F_StringPos(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    result->SetReal(sub.Size() > s.Size() ? 0.0 : StrPosFrom(s, s.text, 1, sub));
}

void F_StringPosExt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    int64_t start = KQGetInt32(args, 2);
    result->SetReal(0.0);
    // A negative start finds nothing, while 0 and 1 both mean the first character.
    if (start < 0) return;
    if (start < 2) start = 1;
    int64_t taken = 0;
    const char* p = StrAdvance(s.text, s.end, start - 1, &taken);
    // The steps really taken are used, not the requested start. Past the end, p stands at the
    // terminating zero, where only an empty search text can match.
    result->SetReal(StrPosFrom(s, p, 1 + taken, sub));
}

// The last match that begins at or before p (the position `position`), scanning backwards.
double StrLastPosFrom(const StrText& s, const char* p, int64_t position, const StrText& sub)
{
    const size_t n = sub.Size();
    for (;;)
    {
        // The size test comes first, so the comparison does not read past the end. An empty search
        // text matches at once.
        if (static_cast<size_t>(s.end - p) >= n && std::memcmp(p, sub.text, n) == 0)
            return static_cast<double>(position);
        // The pointer and the position move back together, and either one reaching the start ends
        // the search.
        if (p == s.text || position <= 1) return 0.0;
        p = StrPrevious(s.text, p);
        --position;
    }
}

void F_StringLastPos(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    result->SetReal(0.0);
    // An empty text answers 0 even for an empty search text, as there is no last character to
    // start from.
    if (s.Empty()) return;
    // Starts at the last character, whose 1-based position equals the character count.
    const char* last = StrPrevious(s.text, s.end);
    result->SetReal(StrLastPosFrom(s, last, UTF8_LengthBytes(s.text, s.Size()), sub));
}

void F_StringLastPosExt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    int64_t start = KQGetInt32(args, 2);
    result->SetReal(0.0);
    // Unlike string_pos_ext, a start of 0 also finds nothing.
    if (start <= 0) return;
    int64_t taken = 0;
    const char* p = StrAdvance(s.text, s.end, start - 1, &taken);
    // A start past the end begins the backward scan just behind the last character.
    result->SetReal(StrLastPosFrom(s, p, 1 + taken, sub));
}

// count characters from character index (1-based, below 1 meaning 1).
void StrCopy(RValue* result, const StrText& s, int64_t index, int64_t count)
{
    // An index below 1 moves to the first character without shortening the count. From "abcdef",
    // index 3 and count 2 give "cd".
    if (index < 1) index = 1;
    const char* from = StrAdvance(s.text, s.end, index - 1);
    if (count <= 0 || from >= s.end)
    {
        StrSetResult(result, "", 0);
        return;
    }
    const char* to = StrAdvance(from, s.end, count);
    StrSetResult(result, from, static_cast<size_t>(to - from));
}

void F_StringCopy(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    int64_t index = KQGetInt32(args, 1);
    int64_t count = KQGetInt32(args, 2);
    StrCopy(result, s, index, count);
}

void F_StringCharAt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    // Uses the rule of StrCopy, so an index below 1 gives the first character and one past the end
    // the empty text.
    StrCopy(result, s, KQGetInt32(args, 1), 1);
}

void F_StringOrdAt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    int64_t index = KQGetInt32(args, 1);
    const char* p = StrAdvance(s.text, s.end, std::max<int64_t>(index, 1) - 1);
    // -1 marks a position behind the last character; 0 is not used for that here, unlike in ord.
    result->SetReal(p < s.end ? static_cast<double>(UTF8_DecodeChar(&p)) : -1.0);
}

void F_StringByteAt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* text = KQGetString(args, 0);
    int32_t position = KQGetInt32(args, 1);
    result->SetReal(QFL_string_byte_at(text, position));
}

void F_StringSetByteAt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    int64_t position = KQGetInt32(args, 1);
    int32_t byte = KQGetInt32(args, 2);
    // The change is made in a copy, so other values that hold the same text are not affected.
    std::string copy(s.text, s.Size());
    // An out-of-range position returns the text unchanged and raises the error. The result is
    // stored before the error.
    if (position < 1 || position > static_cast<int64_t>(copy.size()))
    {
        StrSetResult(result, copy);
        KQError("string_set_byte_at : index beyond end of string");
        return;
    }
    copy[static_cast<size_t>(position - 1)] = static_cast<char>(byte & 0xFF);
    // A zero byte ends the text there.
    StrSetResult(result, copy.c_str(), std::strlen(copy.c_str()));
}

void F_StringDelete(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    int64_t index = KQGetInt32(args, 1);
    int64_t count = KQGetInt32(args, 2);
    int64_t length = UTF8_LengthBytes(s.text, s.Size());
    if (length == 0)
    {
        StrSetResult(result, s.text, s.Size());
        return;
    }
    // Positive indexes become 0-based, 0 stays as the first character, and negative ones count
    // from the end: -1 is the last character.
    int64_t i = index > 0 ? index - 1 : index;
    // Positions outside the text are pulled to its ends, so an index past the end deletes from the
    // last character on.
    int64_t start = i < 0 ? std::max<int64_t>(i + length, 0) : std::min<int64_t>(i, length - 1);
    int64_t first, n;
    if (count >= 0)
    {
        // For "abcdef", index 5 and count 9 the start is 4 and only 2 characters remain, so "abcd"
        // is left.
        n = std::min<int64_t>(count, length - start);
        first = start;
    }
    else
    {
        // A negative count deletes backwards and includes the start: index 4 and count -2 in
        // "abcdef" give start 3, n 2 and first 2, which removes "cd".
        n = std::min<int64_t>(-count, start + 1);
        first = start - n + 1;
    }
    // Up to here the numbers are characters; both are turned into byte positions by stepping, so a
    // character is not cut in half.
    const char* from = StrAdvance(s.text, s.end, first);
    const char* to = StrAdvance(from, s.end, n);
    std::string out(s.text, static_cast<size_t>(from - s.text));
    out.append(to, static_cast<size_t>(s.end - to));
    StrSetResult(result, out);
}

void F_StringInsert(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    int64_t index = KQGetInt32(args, 2);
    // An index below 1 inserts at the front and one past the end appends: "X" into "abc" at 2
    // gives "aXbc".
    const char* at = StrAdvance(s.text, s.end, std::max<int64_t>(index, 1) - 1);
    std::string out(s.text, static_cast<size_t>(at - s.text));
    out.append(sub.text, sub.Size());
    out.append(at, static_cast<size_t>(s.end - at));
    StrSetResult(result, out);
}

void F_StringLower(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrCaseMap(result, args, false);
}

void F_StringUpper(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrCaseMap(result, args, true);
}

void F_StringRepeat(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    RValue text;
    // The text gets its own value first, because String_Repeat takes the count through the result,
    // which is overwritten with it on the next line.
    StrSetResult(&text, s.text, s.Size());
    *result = RValue::MakeReal(KQGetInt32(args, 1));
    String_Repeat(result, &text);
}

void F_StringLetters(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrFilter(result, args, [](uint32_t c) { return StrIsLetter(c); });
}

void F_StringDigits(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Only ASCII digits count, whereas the letter filters also accept letters of the current
    // locale.
    StrFilter(result, args, [](uint32_t c) { return c >= '0' && c <= '9'; });
}

void F_StringLettersDigits(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrFilter(result, args, [](uint32_t c) { return (c >= '0' && c <= '9') || StrIsLetter(c); });
}

void StrReplace(RValue* result, RValue* args, bool all)
{
    StrText s = StrArg(args, 0);
    StrText sub = StrArg(args, 1);
    StrText with = StrArg(args, 2);
    // An empty search text would match everywhere without moving forward, so the text is returned
    // unchanged.
    if (sub.Empty())
    {
        StrSetResult(result, s.text, s.Size());
        return;
    }
    // One search pass keeps the match offsets; the result is then written once into a record of
    // its exact size. The replacement text may be the same record as the text being read: it is
    // written only into the new record.
    uint32_t* offsets = nullptr;
    int64_t matches = 0, capacity = 0;
    try
    {
        // The search goes on behind each match, so matches do not overlap: replacing "aa" by "b"
        // in "aaa" gives "ba".
        for (const char* p = s.text; const char* match = StrFind(s, p, sub.text, sub.Size());
             p = match + sub.Size())
        {
            if (matches == capacity)
            {
                capacity = capacity == 0 ? 64 : capacity * 2;
                // The list may move when it grows. It is raw memory without an owning object,
                // which is why it is freed by hand on both ways out.
                offsets = static_cast<uint32_t*>(
                    MEM_REALLOC(offsets, static_cast<size_t>(capacity) * sizeof(uint32_t)));
            }
            // Offsets are 32-bit, which assumes that matches lie within the first 4 GB of the
            // text.
            offsets[matches++] = static_cast<uint32_t>(match - s.text);
            if (!all) break;
        }
        // For "a-b-c" with "-" replaced by "::" this is 5 + 2 * (2 - 1) = 7. The difference is
        // signed because the replacement may be shorter than what it replaces.
        int64_t length = static_cast<int64_t>(s.Size()) +
                         matches * (static_cast<int64_t>(with.Size()) - static_cast<int64_t>(sub.Size()));
        // The buffer has exactly this length, so the copies below must add up to it: the gap
        // before each match, the replacement, and then the tail.
        char* out = RValue_SetStringBuffer(result, length);
        const char* cut = s.text;
        for (int64_t k = 0; k < matches; ++k)
        {
            const char* match = s.text + offsets[k];
            std::memcpy(out, cut, static_cast<size_t>(match - cut));
            out += match - cut;
            std::memcpy(out, with.text, with.Size());
            out += with.Size();
            // The next gap starts behind the replaced text.
            cut = match + sub.Size();
        }
        std::memcpy(out, cut, static_cast<size_t>(s.end - cut));
    }
    catch (...)
    {
        // Frees the match list and passes the exception on, so a failed allocation or search does
        // not leak it.
        MEM_FREE(offsets);
        throw;
    }
    MEM_FREE(offsets);
}

void F_StringReplace(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrReplace(result, args, false);
}

void F_StringReplaceAll(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrReplace(result, args, true);
}

void F_StringCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText sub = StrArg(args, 0);
    StrText s = StrArg(args, 1);
    double count = 0;
    // Moves on by one character after a match, so overlapping ones count: "aa" is found twice in
    // "aaa", while string_replace_all replaces it once. An empty search text counts 0.
    if (!sub.Empty())
        for (const char* p = s.text; const char* match = StrFind(s, p, sub.text, sub.Size());
             p = StrNext(match))
            ++count;
    result->SetReal(count);
}

void F_StringHashToNewline(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    std::string out;
    out.reserve(s.Size());
    bool backslash = false;
    // Walking byte by byte is enough, because '#' and the backslash cannot occur inside a
    // multi-byte UTF-8 character.
    for (const char* p = s.text; p < s.end; ++p)
    {
        if (*p == '#')
        {
            // An escaped '#' overwrites the backslash that was just appended; a plain one becomes
            // a carriage return and line feed.
            if (backslash)
                out.back() = '#';
            else
                out += "\r\n";
            backslash = false;
            continue;
        }
        // Only the byte directly before counts, so two backslashes and a '#' give one backslash
        // and a '#'.
        backslash = *p == '\\';
        out += *p;
    }
    StrSetResult(result, out);
}

// Trimming: which ends, and the name the messages give.
void StrTrim(RValue* result, int32_t argc, RValue* args, const char* name, bool start, bool end)
{
    // These are registered with a variable argument count, so the count has to be checked here.
    if (argc != 1 && argc != 2)
    {
        KQError("%s:: function expects either 1 or 2 arguments", name);
        return;
    }
    // Remembers whether an error was already marked, so that only a new one, raised while reading
    // the text, stops the trim.
    bool markedBefore = Error_IsMarked();
    StrText s = StrArg(args, 0);
    if (!markedBefore && Error_IsMarked()) return;
    const char* from = s.text;
    const char* to = s.end;
    if (argc == 1)
    {
        if (start)
            while (from < to && UTF8_IsWhitespace(from))
                from = StrNext(from);
        if (end)
        {
            // Walks forward and keeps the end of the last character that is not white. If all are
            // white this stays at from, and the result is empty.
            const char* lastEnd = from;
            for (const char* p = from; p < to;)
            {
                bool white = UTF8_IsWhitespace(p) != 0;
                p = StrNext(p);
                if (!white) lastEnd = p;
            }
            to = lastEnd;
        }
        StrSetResult(result, from, static_cast<size_t>(to - from));
        return;
    }
    QFLArray* array = KQGetArray(args, 1, false);
    if (array == nullptr) return;
    std::vector<std::string> pieces;
    // The whole list is read before anything is cut, so an element that is not a string leaves the
    // result unwritten. The pieces are copies and do not depend on the array afterwards.
    for (int32_t i = 0; array->items != nullptr && i < array->length; ++i)
    {
        const RValue& element = array->items[i];
        if (element.Kind() != VALUE_STRING)
        {
            KQError("%s :: argument1 should be an array of strings", name);
            return;
        }
        // The empty string stands everywhere and removes nothing.
        const char* text = RValue_StringText(&element);
        if (*text != 0) pieces.emplace_back(text);
    }
    // After each removal the list is tried again from its first piece until none fits: "xyxa" with
    // "x" and "y" loses x, y and x and leaves "a". Empty pieces were dropped because they would
    // match for ever.
    bool removed = start;
    while (removed)
    {
        removed = false;
        for (const std::string& piece : pieces)
            if (static_cast<size_t>(to - from) >= piece.size() &&
                std::memcmp(from, piece.data(), piece.size()) == 0)
            {
                from += piece.size();
                removed = true;
                break;
            }
    }
    // Works on what the start pass left. The size test against that remainder keeps the two ends
    // from crossing.
    removed = end;
    while (removed)
    {
        removed = false;
        for (const std::string& piece : pieces)
            if (static_cast<size_t>(to - from) >= piece.size() &&
                std::memcmp(to - piece.size(), piece.data(), piece.size()) == 0)
            {
                to -= piece.size();
                removed = true;
                break;
            }
    }
    StrSetResult(result, from, static_cast<size_t>(to - from));
}

void F_StringTrimStart(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrTrim(result, argc, args, "string_trim_start", true, false);
}

void F_StringTrimEnd(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrTrim(result, argc, args, "string_trim_end", false, true);
}

void F_StringTrim(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrTrim(result, argc, args, "string_trim", true, true);
}

void F_StringStartsWith(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    StrText sub = StrArg(args, 1);
    // The size test guards the comparison from reading past the text. An empty prefix is always
    // found.
    bool yes = sub.Size() <= s.Size() && std::memcmp(s.text, sub.text, sub.Size()) == 0;
    *result = RValue::MakeBool(yes);
}

void F_StringEndsWith(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    StrText s = StrArg(args, 0);
    StrText sub = StrArg(args, 1);
    // The size test also keeps s.end - sub.Size() from being formed before the start of the text.
    bool yes = sub.Size() <= s.Size() && std::memcmp(s.end - sub.Size(), sub.text, sub.Size()) == 0;
    *result = RValue::MakeBool(yes);
}

// The optional flags of the splits: remove_empty (argument 2) and max_splits (argument 3).
struct StrSplitOptions
{
    // Without the flags empty pieces are kept and the number of cuts is practically unlimited.
    bool removeEmpty = false;
    int64_t maxSplits = INT64_MAX;
};

StrSplitOptions StrSplitOptionsOf(int32_t argc, RValue* args)
{
    StrSplitOptions options;
    if (argc > 2) options.removeEmpty = KQGetBool(args, 2);
    if (argc > 3) options.maxSplits = KQGetInt32(args, 3);
    return options;
}

// Cuts the text where `matchAt` finds a delimiter (returning its length, 0 for none, -1 when none
// fits any more).
template <typename MatchAt>
void StrSplitBy(RValue* result, const StrText& s, const StrSplitOptions& options, MatchAt matchAt)
{
    std::vector<std::pair<const char*, size_t>> pieces;
    // Empty pieces are dropped here, but the cut that made them still counts toward the limit.
    auto add = [&](const char* from, const char* to)
    {
        if (to > from || !options.removeEmpty) pieces.emplace_back(from, static_cast<size_t>(to - from));
    };
    const char* piece = s.text;
    const char* p = s.text;
    int64_t splits = 0;
    // p may stand at the end after a closing delimiter. The matcher then finds nothing and the
    // last piece is empty, so "a,b," gives "a", "b" and "".
    while (p <= s.end && splits < options.maxSplits)
    {
        const char* match = nullptr;
        // Moving forward needs a length above 0. Both callers remove empty delimiters beforehand,
        // so their matchers return a positive length or -1.
        int64_t length = matchAt(p, &match);
        if (length < 0) break;
        add(piece, match);
        ++splits;
        p = piece = match + length;
    }
    // Whatever is left becomes the last piece, uncut: "a,b,c" with a limit of 1 gives "a" and
    // "b,c".
    add(piece, s.end);
    StrSetPieces(result, pieces);
}

void F_StringSplit(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrText s = StrArg(args, 0);
    StrText delimiter = StrArg(args, 1);
    StrSplitOptions options = StrSplitOptionsOf(argc, args);
    // When nothing can be split, the single element is a copy of the argument itself, so a number
    // stays a number. The flag for empty pieces is not applied here.
    if (options.maxSplits <= 0 || delimiter.Empty())
    {
        QFLArray* array = Array_Create();
        RValue_SetArray(result, array);
        Array_Resize(array, 1);
        if (array->length == 1 && argc > 0) array->items[0] = args[0];
        return;
    }
    StrSplitBy(result, s, options,
               [&](const char* p, const char** match) -> int64_t
               {
                   *match = StrFind(s, p, delimiter.text, delimiter.Size());
                   return *match != nullptr ? static_cast<int64_t>(delimiter.Size()) : -1;
               });
}

void F_StringSplitExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // An empty array is stored first, so it is the answer when the delimiter array is refused.
    RValue_SetArray(result, Array_Create());
    StrText s = StrArg(args, 0);
    QFLArray* array = KQGetArray(args, 1, false);
    if (array == nullptr) return;
    std::vector<std::string> delimiters;
    for (int32_t i = 0; array->items != nullptr && i < array->length; ++i)
    {
        std::string text;
        // Delimiters of any kind are used by their text form, so the number 1 splits at "1".
        RValue element(array->items[i]);
        StrAppendValue(text, &element);
        if (!text.empty()) delimiters.push_back(std::move(text));
    }
    StrSplitOptions options = StrSplitOptionsOf(argc, args);
    if (options.maxSplits <= 0)
    {
        Array_Resize(result->pArray, 1);
        if (result->pArray->length == 1 && argc > 0) result->pArray->items[0] = args[0];
        return;
    }
    // Drops the array stored at the top; StrSplitBy puts a new one in its place.
    result->Clear();
    StrSplitBy(result, s, options,
               [&](const char* p, const char** match) -> int64_t
               {
                   // At each character the delimiters are tried in array order and the first match
                   // wins, not the longest: "a--b" with "-" before "--" gives "a", "" and "b".
                   for (; p < s.end; p = StrNext(p))
                   {
                       bool fits = false;
                       size_t left = static_cast<size_t>(s.end - p);
                       for (const std::string& d : delimiters)
                       {
                           if (d.size() > left) continue;
                           fits = true;
                           if (std::memcmp(p, d.data(), d.size()) == 0)
                           {
                               *match = p;
                               return static_cast<int64_t>(d.size());
                           }
                       }
                       // Later places have even fewer bytes left, so when no delimiter fits here
                       // none can fit further on. An empty delimiter list also ends here, leaving
                       // the text whole.
                       if (!fits) return -1;
                   }
                   return -1;
               });
}

void F_StringJoin(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    std::string out;
    // A delimiter without values gives the empty text.
    if (argc >= 2)
    {
        // Copied, because turning values into text can run script code that changes the variable
        // holding the delimiter.
        std::string delimiter(KQGetString(args, 0));
        for (int32_t i = 1; i < argc; ++i)
        {
            if (i > 1) out += delimiter;
            StrAppendValue(out, &args[i]);
        }
    }
    StrSetResult(result, out);
}

void F_StringJoinExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    std::string delimiter(KQGetString(args, 0));
    StrRange range;
    // The array is argument 1 here, with offset and length behind it. A refused array leaves the
    // result unwritten.
    QFLArray* array = StrArrayRange(args, argc, 1, &range);
    if (array == nullptr) return;
    StrSetResult(result, StrJoinRange(array, range, delimiter.c_str()));
}

void F_StringConcat(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 1)
    {
        KQError("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    std::string out;
    for (int32_t i = 0; i < argc; ++i)
        StrAppendValue(out, &args[i]);
    StrSetResult(result, out);
}

void F_StringConcatExt(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    StrRange range;
    QFLArray* array = StrArrayRange(args, argc, 0, &range);
    if (array == nullptr) return;
    // The null delimiter makes the join a plain concatenation, with the same range and change
    // checks.
    StrSetResult(result, StrJoinRange(array, range, nullptr));
}

void F_StringForeach(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    result->SetUndefined();
    // A copy: the callback may change the variable that holds the text.
    std::string text(KQGetString(args, 0));
    RValue* method = KQGetMethod(args, 1, self, other);
    if (method == nullptr) return;
    // A copy of the method, so that it stays callable if the callback changes the variable it came
    // from.
    RValue callee(*method);
    // Byte offset of each character. They are collected up front so that a backward walk need not
    // step back through the text.
    std::vector<size_t> starts;
    for (const char* p = text.c_str(); *p != 0; p = StrNext(p))
        starts.push_back(static_cast<size_t>(p - text.c_str()));
    int64_t b = static_cast<int64_t>(starts.size());
    double offset = 0.0;
    if (argc > 2)
    {
        double position = KQGetReal(args, 2);
        // Script positions are 1-based, so 1 becomes offset 0; 0 stays the first character and
        // negative positions keep counting from the end.
        offset = position > 0.0 ? position - 1.0 : position;
    }
    double length = argc > 3 ? KQGetReal(args, 3) : static_cast<double>(b);
    // For "abc" with position -1 and length -3 the start is 2, the count 3 and the step -1, so the
    // callback sees c, b and a with positions 3, 2 and 1.
    StrRange range = StrRangeOf(b, offset, length);
    int64_t i = range.start;
    for (int64_t k = 0; k < range.count; ++k, i += range.step)
    {
        size_t from = starts[static_cast<size_t>(i)];
        size_t to = i + 1 < b ? starts[static_cast<size_t>(i + 1)] : text.size();
        // New argument values for each call, so what the callback does to them does not reach the
        // next round.
        RValue arguments[2];
        StrSetResult(&arguments[0], text.data() + from, to - from);
        arguments[1] = RValue::MakeReal(static_cast<double>(i + 1));
        RValue* pointers[2] = {&arguments[0], &arguments[1]};
        // Whatever the callback returns is dropped, so it cannot stop the loop early.
        RValue discarded;
        KQCallMethod(self, other, &discarded, 2, &callee, pointers);
    }
}
} // namespace

std::string String_FormatArguments(int32_t argc, const RValue* args)
{
    std::string out;
    // Placeholders are filled only when a string is followed by at least one value; a lone string
    // keeps its braces. When the first of several arguments is not a string, only that first one
    // is used.
    if (argc >= 2 && args[0].Kind() == VALUE_STRING)
    {
        std::vector<std::string> texts(static_cast<size_t>(argc - 1));
        for (int32_t i = 1; i < argc; ++i)
            StrAppendValue(texts[static_cast<size_t>(i - 1)], &args[i]);
        out = StrFormatPlaceholders(RValue_StringText(&args[0]), texts);
    }
    else if (argc >= 1)
        StrAppendValue(out, &args[0]);
    return out;
}

std::string String_FormatArray(const char* format, const QFLArray* array)
{
    std::vector<std::string> texts;
    if (array != nullptr && array->items != nullptr)
    {
        texts.resize(static_cast<size_t>(array->length));
        // Both lengths are tested because a conversion can run script code that changes the array.
        // Texts not reached stay empty, so their placeholders vanish.
        for (int32_t i = 0; i < array->length && i < static_cast<int32_t>(texts.size()); ++i)
        {
            RValue element(array->items[i]);
            StrAppendValue(texts[static_cast<size_t>(i)], &element);
        }
    }
    return StrFormatPlaceholders(format, texts);
}

double QFL_string_byte_at(const char* text, int32_t position)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // The empty text has no byte: 0.
    if (length == 0) return 0.0;
    // Positions are 1-based and pulled to the ends: 0 reads the first byte, and 9 in "abc" gives
    // min(9, 3) - 1 = 2, the last one.
    size_t at = position < 1 ? 0 : std::min(static_cast<size_t>(position), length) - 1;
    // Through unsigned char, so bytes from 128 up read as 128 to 255 and not as negative numbers.
    return static_cast<double>(static_cast<unsigned char>(text[at]));
}

// Binds the script names to the functions. The last number is the argument count. The functions
// with a fixed count do not look at argc and read their arguments by index, so the count here must
// cover the highest index they use.
void InitMathFunctions()
{
    InitTypeFunctions();
    InitArrayFunctions();

    // Numbers, random numbers and geometry.
    Code_Function_Add("random", F_Random, 1);
    Code_Function_Add("random_range", F_RandomRange, 2);
    Code_Function_Add("irandom", F_IRandom, 1);
    Code_Function_Add("irandom_range", F_IRandomRange, 2);
    Code_Function_Add("random_set_seed", F_RandomSetSeed, 1);
    Code_Function_Add("random_get_seed", F_RandomGetSeed, 0);
    Code_Function_Add("randomize", F_Randomize, 0);
    // Both spellings share one function, as do the normalised and normalized forms below.
    Code_Function_Add("randomise", F_Randomize, 0);
    Code_Function_Add("abs", F_Abs, 1);
    Code_Function_Add("round", F_Round, 1);
    Code_Function_Add("floor", F_Floor, 1);
    Code_Function_Add("ceil", F_Ceil, 1);
    Code_Function_Add("sign", F_Sign, 1);
    Code_Function_Add("frac", F_Frac, 1);
    Code_Function_Add("sqrt", F_Sqrt, 1);
    Code_Function_Add("sqr", F_Sqr, 1);
    Code_Function_Add("exp", F_Exp, 1);
    Code_Function_Add("ln", F_Ln, 1);
    Code_Function_Add("log10", F_Log10, 1);
    Code_Function_Add("log2", F_Log2, 1);
    Code_Function_Add("logn", F_LogN, 2);
    Code_Function_Add("power", F_Power, 2);
    Code_Function_Add("sin", F_Sin, 1);
    Code_Function_Add("cos", F_Cos, 1);
    Code_Function_Add("tan", F_Tan, 1);
    Code_Function_Add("dsin", F_DSin, 1);
    Code_Function_Add("dcos", F_DCos, 1);
    Code_Function_Add("dtan", F_DTan, 1);
    Code_Function_Add("arcsin", F_ArcSin, 1);
    Code_Function_Add("arccos", F_ArcCos, 1);
    Code_Function_Add("darcsin", F_DArcSin, 1);
    Code_Function_Add("darccos", F_DArcCos, 1);
    Code_Function_Add("arctan", F_ArcTan, 1);
    Code_Function_Add("darctan", F_DArcTan, 1);
    Code_Function_Add("arctan2", F_ArcTan2, 2);
    Code_Function_Add("darctan2", F_DArcTan2, 2);
    Code_Function_Add("degtorad", F_DegToRad, 1);
    Code_Function_Add("radtodeg", F_RadToDeg, 1);
    // -1 stands for a variable count; the functions registered so are the ones that examine argc
    // themselves.
    Code_Function_Add("min", F_Min, -1);
    Code_Function_Add("max", F_Max, -1);
    Code_Function_Add("mean", F_Mean, -1);
    Code_Function_Add("median", F_Median, -1);
    Code_Function_Add("choose", F_Choose, -1);
    Code_Function_Add("clamp", F_Clamp, 3);
    Code_Function_Add("lerp", F_Lerp, 3);
    Code_Function_Add("real", F_Real, 1);
    Code_Function_Add("bool", F_Bool, 1);
    Code_Function_Add("int64", F_Int64, 1);
    Code_Function_Add("ptr", F_Ptr, 1);
    Code_Function_Add("handle_parse", F_HandleParse, 1);
    Code_Function_Add("point_distance", F_PointDistance, 4);
    Code_Function_Add("point_distance_3d", F_PointDistance3D, 6);
    Code_Function_Add("dot_product", F_DotProduct, 4);
    Code_Function_Add("dot_product_3d", F_DotProduct3D, 6);
    Code_Function_Add("dot_product_normalised", F_DotProductNormalised, 4);
    Code_Function_Add("dot_product_normalized", F_DotProductNormalised, 4);
    Code_Function_Add("dot_product_3d_normalised", F_DotProduct3DNormalised, 6);
    Code_Function_Add("dot_product_3d_normalized", F_DotProduct3DNormalised, 6);
    Code_Function_Add("point_direction", F_PointDirection, 4);
    Code_Function_Add("lengthdir_x", F_LengthDirX, 2);
    Code_Function_Add("lengthdir_y", F_LengthDirY, 2);
    Code_Function_Add("math_set_epsilon", F_MathSetEpsilon, 1);
    Code_Function_Add("math_get_epsilon", F_MathGetEpsilon, 0);
    Code_Function_Add("angle_difference", F_AngleDifference, 2);

    // String values and formatting.
    Code_Function_Add("string", F_String, -1);
    Code_Function_Add("string_ext", F_StringExt, 2);
    Code_Function_Add("string_format", F_StringFormat, 3);
    Code_Function_Add("chr", F_Chr, 1);
    Code_Function_Add("ansi_char", F_AnsiChar, 1);
    Code_Function_Add("ord", F_Ord, 1);
    Code_Function_Add("string_length", F_StringLength, 1);
    Code_Function_Add("string_byte_length", F_StringByteLength, 1);

    // String manipulation.
    Code_Function_Add("string_pos", F_StringPos, 2);
    Code_Function_Add("string_pos_ext", F_StringPosExt, 3);
    Code_Function_Add("string_last_pos", F_StringLastPos, 2);
    Code_Function_Add("string_last_pos_ext", F_StringLastPosExt, 3);
    Code_Function_Add("string_copy", F_StringCopy, 3);
    Code_Function_Add("string_char_at", F_StringCharAt, 2);
    Code_Function_Add("string_ord_at", F_StringOrdAt, 2);
    Code_Function_Add("string_byte_at", F_StringByteAt, 2);
    Code_Function_Add("string_set_byte_at", F_StringSetByteAt, 3);
    Code_Function_Add("string_delete", F_StringDelete, 3);
    Code_Function_Add("string_insert", F_StringInsert, 3);
    Code_Function_Add("string_lower", F_StringLower, 1);
    Code_Function_Add("string_upper", F_StringUpper, 1);
    Code_Function_Add("string_repeat", F_StringRepeat, 2);
    Code_Function_Add("string_letters", F_StringLetters, 1);
    Code_Function_Add("string_digits", F_StringDigits, 1);
    Code_Function_Add("string_lettersdigits", F_StringLettersDigits, 1);
    Code_Function_Add("string_replace", F_StringReplace, 3);
    Code_Function_Add("string_replace_all", F_StringReplaceAll, 3);
    Code_Function_Add("string_count", F_StringCount, 2);
    Code_Function_Add("string_hash_to_newline", F_StringHashToNewline, 1);
    Code_Function_Add("string_trim_start", F_StringTrimStart, -1);
    Code_Function_Add("string_trim_end", F_StringTrimEnd, -1);
    Code_Function_Add("string_trim", F_StringTrim, -1);
    Code_Function_Add("string_starts_with", F_StringStartsWith, 2);
    Code_Function_Add("string_ends_with", F_StringEndsWith, 2);
    Code_Function_Add("string_split", F_StringSplit, -1);
    Code_Function_Add("string_split_ext", F_StringSplitExt, -1);
    Code_Function_Add("string_join", F_StringJoin, -1);
    Code_Function_Add("string_join_ext", F_StringJoinExt, -1);
    Code_Function_Add("string_concat", F_StringConcat, -1);
    Code_Function_Add("string_concat_ext", F_StringConcatExt, -1);
    Code_Function_Add("string_foreach", F_StringForeach, -1);
}
