#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "ObjectCleanup.h"
#include "Support/DS_Compare.h"

namespace
{
using qfl::Real;
RValue I32(int32_t i)
{
    return RValue::MakeInt32(i);
}
RValue I64(int64_t i)
{
    return RValue::MakeInt64(i);
}
RValue NewArray()
{
    RValue a;
    a.ArrayElementForWrite(0);
    GC_PopContext(1);
    return a;
}
RValue NewStruct()
{
    RValue s;
    RValue_NewStruct(&s);
    return s;
}
} // namespace

// Kind pairs beyond the everyday ones: which rule decides, in both orders where the rule is not
// symmetric.
TEST(Compare, KindPairsAndTheirRules)
{
    RValue array = NewArray();
    RValue other = NewArray();
    RValue structValue = NewStruct();
    int cells[2] = {};
    RValue low = RValue::MakePtr(&cells[0]);
    RValue high = RValue::MakePtr(&cells[1]);
    struct Case
    {
        const char* what;
        RValue a;
        RValue b;
        double precision;
        int32_t expected;
    } cases[] = {
        {"within the precision", Real(1.0), Real(1.0 + 5e-9), 1e-8, 0},
        {"exact without precision", Real(1.0), Real(1.0 + 5e-9), 0, -1},
        {"NaN against NaN", Real(NAN), Real(NAN), 1e-8, 1},
        {"NaN without precision is equal", Real(NAN), Real(5), 0, 0},
        {"-inf against +inf", Real(-INFINITY), Real(INFINITY), 1e-8, -1},
        {"real against int64 NaN", Real(NAN), I64(3), 1e-8, 0},
        {"real against ref index", Real(3), RValue::MakeRef(0x2000001, 3), 0, 0},
        {"huge real against int32", Real(1e300), I32(5), 0, 1},
        {"refs by the whole payload", RValue::MakeRef(0x2000001, 9), RValue::MakeRef(0x2000002, 1), 0, -1},
        {"ref against int32 by index", RValue::MakeRef(0x2000002, 1), I32(1), 0, 0},
        {"int64 against ref, sign-extended", I64(-1), RValue::MakeRef(0x2000001, -1), 0, 0},
        {"bool against int64", gs_constTrue, I64(1), 0, 0},
        {"int64 wider than int32", I64(0x100000000ll), I32(0), 0, 1},
        {"string against int32", Str("12"), I32(12), 0, 0},
        {"int64 against string", I64(5), Str("6"), 0, -1},
        {"string true against bool", Str("true"), gs_constTrue, 0, 0},
        {"failed string against int32", Str("x"), I32(1), 0, 1},
        {"int32 against failed string", I32(1), Str("x"), 0, 1},
        {"two different arrays", array, other, 0, 1},
        {"two different arrays reversed", other, array, 0, 1},
        {"null array against undefined", Kind(VALUE_ARRAY), RValue(), 0, 0},
        {"string against array", Str("a"), array, 0, 1},
        {"array against string", array, Str("a"), 0, 1},
        {"lower address is greater", low, high, 0, 1},
        {"higher address is less", high, low, 0, -1},
        {"undefined against struct", RValue(), structValue, 0, -2},
        {"ref against undefined", RValue::MakeRef(0x2000001, 1), RValue(), 0, -2},
        {"real against struct", Real(1), structValue, 0, -1},
        {"struct against real", structValue, Real(1), 0, 1},
        {"null against null", Kind(VALUE_NULL), Kind(VALUE_NULL), 0, 1},
        {"unset against string", Kind(VALUE_UNSET), Str("a"), 0, 1},
        {"undefined against unset", RValue(), Kind(VALUE_UNSET), 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RValue_Compare(&c.a, &c.b, 0, c.precision), c.expected);
    }

    // Errors: unset always reports, arrays and conversions only when asked.
    struct ErrorCase
    {
        const char* what;
        RValue a;
        RValue b;
        int32_t raise;
        const char* message;
    } errors[] = {
        {"unset against unset", Kind(VALUE_UNSET), Kind(VALUE_UNSET), 0, "Cannot compare unset variables"},
        {"array against unset", array, Kind(VALUE_UNSET), 0, "Cannot compare unset variables"},
        {"array against int32, quiet", array, I32(1), 0, ""},
        {"array against int32", array, I32(1), 1, "Illegal array use"},
        {"int64 against a non-number", I64(1), Str("1x"), 1, "unable to convert string \"1x\" to int64"},
        {"bool against a non-bool", gs_constTrue, Str("yes"), 1, "unable to convert string \"yes\" to bool"},
        {"quiet conversion", Str("abc"), Real(9), 0, ""},
    };
    for (const ErrorCase& c : errors)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf([&] { RValue_Compare(&c.a, &c.b, c.raise, 1e-8); }), c.message);
    }
    // When errors are only marked, the rules' neutral results come back.
    ErrorQuietScope quiet;
    RValue unset = Kind(VALUE_UNSET);
    RValue one = I32(1);
    EXPECT_EQ(RValue_Compare(&unset, &one, 1, 0), 0);
    EXPECT_EQ(RValue_Compare(&array, &one, 1, 0), 1);
    Error_ClearMarked();
}

namespace
{
// Values of every kind, with near-equal numbers (within the precision of one another, but not
// transitively), numbers of every numeric kind that share a value, and strings holding numbers.
std::vector<RValue> SortSample()
{
    RValue array = NewArray();
    RValue otherArray = NewArray();
    RValue structA = NewStruct();
    RValue structB = NewStruct();
    static int cells[2] = {};
    RValue noText;
    RValue_SetString(&noText, nullptr);
    return {
        Real(1.0),
        Real(1.0 + 6e-9),
        Real(1.0 + 12e-9),
        Real(-0.0),
        Real(0.0),
        Real(NAN),
        Real(INFINITY),
        Real(-INFINITY),
        Real(1e300),
        Real(9007199254740992.0), // 2^53
        I64(9007199254740993ll),  // 2^53 + 1: equal to 2^53 as a double, not exactly
        I64(9007199254740992ll),
        I64(INT64_MAX),
        I64(INT64_MIN),
        I32(1),
        I32(-5),
        RValue::MakeRef(0x2000001, 1),
        RValue::MakeRef(0x2000002, 1),
        gs_constTrue,
        gs_constFalse,
        Real(2.5),
        I32(2),
        Str(""),
        noText,
        Str("10"),
        Str("9"),
        Str("abc"),
        Str("abd"),
        array,
        otherArray,
        Kind(VALUE_ARRAY),
        structA,
        structB,
        RValue::MakePtr(&cells[0]),
        RValue::MakePtr(&cells[1]),
        RValue::MakePtr(nullptr),
        RValue(),
        Kind(VALUE_NULL),
        Kind(VALUE_UNSET),
        Kind(VALUE_VEC3),
    };
}

} // namespace

// The comparison itself is no order: equality within the precision does not carry over.
TEST(SortOrder, EqualityWithinThePrecisionIsNotTransitive)
{
    RValue a = Real(1.0);
    RValue b = Real(1.0 + 6e-9);
    RValue c = Real(1.0 + 12e-9);
    EXPECT_EQ(RValue_Compare(&a, &b, 0, 1e-8), 0);
    EXPECT_EQ(RValue_Compare(&b, &c, 0, 1e-8), 0);
    EXPECT_EQ(RValue_Compare(&a, &c, 0, 1e-8), -1);
    // The sort order keeps them apart, in numeric order.
    EXPECT_EQ(RValue_SortCompare(&a, &b), -1);
    EXPECT_EQ(RValue_SortCompare(&b, &c), -1);
}

// The sort order is a total preorder over all kinds: antisymmetric, transitive, its equivalence
// transitive, and it never raises (not even for unset values).
TEST(SortOrder, IsATotalPreorderOverEveryKind)
{
    const std::vector<RValue> values = SortSample();
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
        {
            int32_t ij = RValue_SortCompare(&values[i], &values[j]);
            ASSERT_EQ(ij, -RValue_SortCompare(&values[j], &values[i])) << TextOf(values[i]) << " / " << j;
            if (i == j)
            {
                ASSERT_EQ(ij, 0);
            }
            for (size_t k = 0; k < n; ++k)
            {
                int32_t jk = RValue_SortCompare(&values[j], &values[k]);
                int32_t ik = RValue_SortCompare(&values[i], &values[k]);
                if (ij <= 0 && jk <= 0)
                {
                    ASSERT_LE(ik, 0) << i << " " << j << " " << k;
                }
                if (ij == 0 && jk == 0)
                {
                    ASSERT_EQ(ik, 0) << i << " " << j << " " << k;
                }
            }
        }
}

// Within a class, wherever the comparison decides a pair the same way from both sides, the sort
// order agrees with it; and what the sort order calls equal the comparison calls equal, for the
// values that the comparison finds equal to themselves (not NaN, a null array or the other kinds).
TEST(SortOrder, AgreesWithTheComparisonWithinAClass)
{
    const std::vector<RValue> values = SortSample();
    auto classOf = [](const RValue& v)
    {
        uint32_t k = v.Kind();
        return (k == VALUE_REAL || k == VALUE_BOOL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_REF)
                   ? 0u
                   : k + 1;
    };
    auto reflexive = [](const RValue& v) { return RValue_Compare(&v, &v, 0, g_DSPrecision) == 0; };
    int decided = 0;
    int equal = 0;
    for (const RValue& a : values)
        for (const RValue& b : values)
        {
            // Unset values raise in the comparison; the sort order places them with the other kinds.
            if (classOf(a) != classOf(b) || a.Kind() == VALUE_UNSET) continue;
            int32_t ab = RValue_Compare(&a, &b, 0, g_DSPrecision);
            int32_t ba = RValue_Compare(&b, &a, 0, g_DSPrecision);
            int32_t order = RValue_SortCompare(&a, &b);
            if (ab != 0 && ab == -ba)
            {
                EXPECT_EQ(order, ab) << TextOf(a) << " / " << TextOf(b);
                ++decided;
            }
            if (order == 0 && reflexive(a) && reflexive(b))
            {
                EXPECT_EQ(ab, 0) << TextOf(a) << " / " << TextOf(b);
                ++equal;
            }
        }
    EXPECT_GT(decided, 100);
    EXPECT_GT(equal, 40);
}

// A sort of many values of every kind with the sort order runs and sorts (the comparison itself
// would give std::sort an inconsistent predicate).
TEST(SortOrder, SortsAMixedShuffledSequence)
{
    const std::vector<RValue> sample = SortSample();
    std::vector<RValue> values;
    for (int round = 0; round < 60; ++round)
        values.insert(values.end(), sample.begin(), sample.end());
    std::mt19937 random(12345);
    std::shuffle(values.begin(), values.end(), random);
    std::sort(values.begin(), values.end(),
              [](const RValue& a, const RValue& b) { return RValue_SortLess(&a, &b); });
    for (size_t i = 1; i < values.size(); ++i)
        ASSERT_LE(RValue_SortCompare(&values[i - 1], &values[i]), 0) << i;
    // Numbers first, the other kinds last.
    EXPECT_EQ(values.front().Kind(), VALUE_REAL);
    EXPECT_EQ(values.front().val, -INFINITY);
    EXPECT_EQ(values.back().Kind(), VALUE_UNSET);
}
