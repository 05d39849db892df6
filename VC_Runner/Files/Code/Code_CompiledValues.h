// The value vocabulary of game code written in the shape of compiled script code: value makers,
// the script's truth and comparison rules, the named targets, the object-or-error conversion, and
// `repeat` and `switch`. Each helper does what the compiled form of the script construct does, so
// game code reads like its script without changing its meaning.
//
// Plain C++ `for` and `while` keep the script's meaning once their condition goes through Truth
// (and their comparisons through the helpers here), so there are no loop helpers besides Repeat.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Support/DS_Compare.h"
#include "Variable/Variable_Access.h"

class QFLObject;

namespace qfl
{
// ---- values --------------------------------------------------------------------------------------

inline RValue Real(double d)
{
    return RValue::MakeReal(d);
}
inline RValue Bool(bool b)
{
    return RValue::MakeBool(b);
}
inline RValue Text(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}
// A text literal as a template argument, for Literal.
template <size_t N> struct LiteralText
{
    char text[N];
    constexpr LiteralText(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
};
// The value of a text literal, as compiled code keeps its string constants: made on first use and
// kept for the run, so that code naming the literal on every call (`inputManager.CheckButton("jump")`)
// takes a reference instead of making the text again. qfl::Literal<"jump">() reads like "jump".
template <LiteralText T> const RValue& Literal()
{
    // Never destroyed: values copied from it may be released after static destruction has begun.
    static const RValue* const value = new RValue(Text(T.text));
    return *value;
}
// A constant text as a map key, with the hash a map files it under worked out once: the key of
// `map[? "type"]`, looked up again and again without hashing its text each time.
struct MapKeyText
{
    RValue key;
    uint32_t hash;
};
// The key of a constant text (kept for the run): its record is the run's kept record of the text
// (String_KeptRecord) while the kept table has room, the one the engine's own maps file their fixed
// keys under (every networking event's), so that a lookup matches such a stored key by its record
// before reading any text; else a record of its own. The key holds no count of the record.
const MapKeyText* MakeMapKey(const char* text);
// The key of a text literal, made on first use and kept for the run as Literal keeps its value:
// qfl::MapKey<"type">() reads like "type".
template <LiteralText T> const MapKeyText& MapKey()
{
    // Never destroyed, as Literal's value.
    static const MapKeyText* const key = MakeMapKey(T.text);
    return *key;
}
inline RValue Object(QFLObject* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}
// A local variable before its first assignment.
inline RValue Unset()
{
    return RValue::MakeUnset();
}
inline RValue Undefined()
{
    return RValue();
}

// ---- named targets -------------------------------------------------------------------------------

// The script's keywords self, other, all, noone and global: the numbers compiled code uses for
// them, as values (`with (all)`, a payload of noone).
struct NamedTarget
{
    int32_t number;
    operator RValue() const { return RValue::MakeReal(number); }
};
namespace target
{
inline constexpr NamedTarget self{VARIABLE_TARGET_SELF};
inline constexpr NamedTarget other{VARIABLE_TARGET_OTHER};
inline constexpr NamedTarget all{VARIABLE_TARGET_ALL};
inline constexpr NamedTarget noone{VARIABLE_TARGET_NOONE};
inline constexpr NamedTarget global{VARIABLE_TARGET_GLOBAL};
} // namespace target

// ---- tests ---------------------------------------------------------------------------------------

// is_undefined(value)
inline bool IsUndefined(const RValue& value)
{
    return value.Kind() == VALUE_UNDEFINED;
}

// A value as a condition (`if`, `while`, `&&`, `!`): numbers are true above 0.5, strings must
// spell a boolean, objects and pointers are true when set (RValue_ToBool).
inline bool Truth(const RValue& value)
{
    // A number or boolean, the common case (a comparison's or a test's result), inline.
    const uint32_t kind = value.kind & KIND_MASK;
    if (kind == VALUE_REAL || kind == VALUE_BOOL) return value.val > 0.5;
    return RValue_ToBool(&value);
}

// Value-with-value comparisons through RValue_Compare with the math epsilon: numbers within it are
// equal, strings compare by their bytes, a string against a number is converted first. Equality
// never raises (values that do not compare are unequal); the order tests raise the conversion
// errors, as the compiled comparison does. Equal is forced inline: two reals compare in a few
// instructions, fewer than a call takes.
[[gnu::always_inline]] inline bool Equal(const RValue& a, const RValue& b)
{
    // Two reals, the common case, as RValue_Compare compares them.
    if (a.Kind() == VALUE_REAL && b.Kind() == VALUE_REAL)
    {
        double d = a.val - b.val;
        if (std::isnan(d)) d = (std::isinf(a.val) && std::isinf(b.val)) ? 0.0 : 2.0 * g_MathEpsilon;
        return std::fabs(d) <= g_MathEpsilon;
    }
    return RValue_Compare(&a, &b, 0, g_MathEpsilon) == 0;
}
inline bool NotEqual(const RValue& a, const RValue& b)
{
    return !Equal(a, b);
}
namespace detail
{
// The order of two values as RValue_Compare gives it (-1, 0, 1), two reals compared inline by its
// rule: within the math epsilon equal (a NaN difference counts as equal for two infinities, else
// as apart by twice the epsilon), else by the difference's sign.
[[gnu::always_inline]] inline int32_t Order(const RValue& a, const RValue& b)
{
    if (a.Kind() == VALUE_REAL && b.Kind() == VALUE_REAL)
    {
        double d = a.val - b.val;
        if (std::isnan(d)) d = (std::isinf(a.val) && std::isinf(b.val)) ? 0.0 : 2.0 * g_MathEpsilon;
        if (std::fabs(d) <= g_MathEpsilon) return 0;
        return d < 0 ? -1 : 1;
    }
    return RValue_Compare(&a, &b, 1, g_MathEpsilon);
}
} // namespace detail
[[gnu::always_inline]] inline bool Less(const RValue& a, const RValue& b)
{
    return detail::Order(a, b) == -1;
}
[[gnu::always_inline]] inline bool LessEqual(const RValue& a, const RValue& b)
{
    const int32_t c = detail::Order(a, b);
    return c == -1 || c == 0;
}
[[gnu::always_inline]] inline bool Greater(const RValue& a, const RValue& b)
{
    return detail::Order(a, b) == 1;
}
[[gnu::always_inline]] inline bool GreaterEqual(const RValue& a, const RValue& b)
{
    const int32_t c = detail::Order(a, b);
    return c == 0 || c == 1;
}

// a & b: both taken as 64-bit integers (RValue_ToInt64, which raises for a value that is not a
// number), the result a 64-bit integer.
inline RValue BitAnd(const RValue& a, const RValue& b)
{
    RValue result;
    result.SetInt64(RValue_ToInt64(&a) & RValue_ToInt64(&b));
    return result;
}
// a | b and ~a, taken the same way.
inline RValue BitOr(const RValue& a, const RValue& b)
{
    RValue result;
    result.SetInt64(RValue_ToInt64(&a) | RValue_ToInt64(&b));
    return result;
}
inline RValue BitNot(const RValue& a)
{
    RValue result;
    result.SetInt64(~RValue_ToInt64(&a));
    return result;
}

// ---- objects -------------------------------------------------------------------------------------

// The object a value designates (a struct, or the instance a number or instance reference names),
// for code that needs one: a member call, a store through `o.x`. A number is looked up as an
// instance id or object index (RValue_ToObject), which reports what it does not find; a value of
// another kind that designates nothing raises "Unable to find instance for %s" with its kind name.
// Null after the report while errors are only being marked.
inline QFLObject* ToObject(const RValue& value)
{
    // A struct value, the common case, directly (RValue_ToObject gives the same).
    if (value.kind == VALUE_OBJECT && value.pObj != nullptr) return value.pObj;
    if (QFLObject* object = RValue_ToObject(&value)) return object;
    switch (value.Kind())
    {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            break;
        default:
            KQError("Unable to find instance for %s", RValue_KindName(&value));
            break;
    }
    return nullptr;
}

// ---- repeat and switch ---------------------------------------------------------------------------

// repeat (count) { body }:  for (qfl::Repeat r(count); r.Next();) { body }
// The count is taken once, as an integer (RValue_ToInt32); zero or less runs the body not at all.
class Repeat
{
  public:
    explicit Repeat(const RValue& count) : m_left(RValue_ToInt32(&count)) {}
    bool Next() { return m_left-- > 0; }

  private:
    int32_t m_left;
};

// switch (value) { case a: ... case b: ... default: ... }:
//     switch (qfl::Match(value, a, b)) { case 0: ... case 1: ... default: ... }
// The index of the first case equal to the value (Equal), -1 when none is; C++'s own switch then
// keeps the script's fall-through, `break` and `default`. The case values are all evaluated
// before the match, which only matters for case expressions with side effects.
template <typename... Cases> int32_t Match(const RValue& value, const Cases&... cases)
{
    static_assert((std::is_convertible_v<const Cases&, RValue> && ...), "case values are values");
    int32_t index = 0;
    int32_t found = -1;
    ((found < 0 && Equal(value, static_cast<RValue>(cases)) ? found = index : ++index), ...);
    return found;
}

// switch (value) over number cases only (a handler's event ids), for the switches that run for
// every message: the same index Match gives with those cases as reals. A real value is compared
// with each case as Equal compares two reals (within the math epsilon, two infinities of one sign
// equal), without making a value per case; any other kind goes through Equal.
template <size_t N> int32_t MatchNumber(const RValue& value, const double (&cases)[N])
{
    if (value.Kind() == VALUE_REAL)
    {
        for (size_t i = 0; i < N; ++i)
        {
            double d = value.val - cases[i];
            if (std::isnan(d))
                d = (std::isinf(value.val) && std::isinf(cases[i])) ? 0.0 : 2.0 * g_MathEpsilon;
            if (std::fabs(d) <= g_MathEpsilon) return static_cast<int32_t>(i);
        }
        return -1;
    }
    for (size_t i = 0; i < N; ++i)
        if (Equal(value, RValue::MakeReal(cases[i]))) return static_cast<int32_t>(i);
    return -1;
}

namespace detail
{
// A case list of whole numbers spanning at most this many values is switched through a table.
constexpr int64_t kNumberSwitchSpan = 1024;

// The whole part of `v` toward zero as the processor's truncation gives it, defined for every double:
// a NaN or a value past int64's range gives INT64_MIN, which is -2^63 again only for -2^63 itself.
[[gnu::always_inline]] inline int64_t NumberTruncated(double v)
{
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvttsd_si64(_mm_set_sd(v));
#else
    return v > -0x1p63 && v < 0x1p63 ? static_cast<int64_t>(v) : INT64_MIN;
#endif
}

constexpr bool NumberCaseIsWhole(double c)
{
    return c >= -1e9 && c <= 1e9 && c == static_cast<double>(static_cast<int64_t>(c));
}

// What the table form knows of a case list at compile time: whether every case is a whole number
// within a span of kNumberSwitchSpan, the lowest and highest case, and per whole number of the
// span the index of the first case equal to it (-1 for none).
template <const auto& Cases> struct NumberSwitch
{
    static constexpr size_t kCount = std::size(Cases);
    static constexpr bool Whole()
    {
        for (double c : Cases)
            if (!NumberCaseIsWhole(c)) return false;
        return kCount > 0;
    }
    static constexpr int64_t Low()
    {
        int64_t low = static_cast<int64_t>(Cases[0]);
        for (double c : Cases)
            low = static_cast<int64_t>(c) < low ? static_cast<int64_t>(c) : low;
        return low;
    }
    static constexpr int64_t High()
    {
        int64_t high = static_cast<int64_t>(Cases[0]);
        for (double c : Cases)
            high = static_cast<int64_t>(c) > high ? static_cast<int64_t>(c) : high;
        return high;
    }
    static constexpr bool kDense = Whole() && High() - Low() < kNumberSwitchSpan;
    static constexpr int64_t kLow = kDense ? Low() : 0;
    static constexpr int64_t kHigh = kDense ? High() : 0;
    static constexpr auto Table()
    {
        std::array<int16_t, static_cast<size_t>(kHigh - kLow + 1)> table{};
        for (int16_t& entry : table)
            entry = -1;
        for (size_t i = kCount; i-- > 0;)
            if (kDense)
                table[static_cast<size_t>(static_cast<int64_t>(Cases[i]) - kLow)] = static_cast<int16_t>(i);
        return table;
    }
    static constexpr auto kTable = Table();
};
} // namespace detail

// What MatchNumber over a constant case list answers without scanning the cases: when every case
// is a whole number within a span of 1024, a real that is a whole number is looked up in a table
// made at compile time: with the math epsilon in [0, 1) it equals a whole case only when it is that
// case, and a real at least 1 below the lowest case or above the highest (an infinity too) equals
// none. kNumberUnmatched for any other value, case list or epsilon, which the scan above answers.
inline constexpr int32_t kNumberUnmatched = -2;
template <const auto& Cases> [[gnu::always_inline]] inline int32_t MatchNumberTable(const RValue& value)
{
    using Switch = detail::NumberSwitch<Cases>;
    static_assert(Switch::kCount < 0x7FFF, "a switch has fewer than 32767 cases");
    if constexpr (Switch::kDense)
    {
        // The epsilon in [0, 1), tested on its bits: those of a double from +0 up order as its
        // value, and those of a negative one (-0 too) or a NaN lie above 1's. A -0 epsilon takes
        // the scan, which answers what the table answers.
        if (value.Kind() == VALUE_REAL &&
            std::bit_cast<uint64_t>(g_MathEpsilon) < std::bit_cast<uint64_t>(1.0))
        {
            // A whole number is a case only when it is one; one past the span is none. The index is
            // the truncation's less the lowest case, taken unsigned so that one compare bounds it.
            const double v = value.val;
            const int64_t whole = detail::NumberTruncated(v);
            if (static_cast<double>(whole) == v)
            {
                const uint64_t at = static_cast<uint64_t>(whole) - static_cast<uint64_t>(Switch::kLow);
                return at < Switch::kTable.size() ? Switch::kTable[at] : -1;
            }
            if (v <= static_cast<double>(Switch::kLow) - 1 || v >= static_cast<double>(Switch::kHigh) + 1)
                return -1; // every case is at least 1 away, farther than the epsilon
        }
    }
    return kNumberUnmatched;
}

// MatchNumber over a constant case list (`switch (qfl::MatchNumber<kEvents>(value))`): the same
// index, found at once through MatchNumberTable for the common case, else by the scan. Forced
// inline: a handler's switch is most often all its entry does.
template <const auto& Cases> [[gnu::always_inline]] inline int32_t MatchNumber(const RValue& value)
{
    const int32_t found = MatchNumberTable<Cases>(value);
    if (found != kNumberUnmatched) return found;
    return MatchNumber(value, Cases);
}
} // namespace qfl
