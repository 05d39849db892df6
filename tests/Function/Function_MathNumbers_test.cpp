// The numeric built-ins of the Math family: results, domain errors, random draws and seeds,
// reference parsing, the epsilon and the direct-call forms.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <clocale>
#include <functional>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_Value.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_Vertex.h"
#include "Function/Function_Math.h"
#include "Function/Function_Resource.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Particle/Particle_Main.h"
#include "Run/Run_TimeSource.h"
#include "Sprite/Sprite_Main.h"
#include "ObjectCleanup.h"
#include "Platform/Random.h"
#include "Room/Room_Main.h"
#include "multiplayer/Rollback_State.h"
#include "EngineReset.h"

namespace
{
// The arctan2 and degtorad rows are compared with this value at a tolerance of 0, so dropping
// digits here would fail them.
constexpr double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calls a built-in by name and unwraps its real result. The kind check is an EXPECT because the
// fatal ASSERT forms only work in functions returning void, so a wrong kind is recorded and val is
// still returned.
double Real(const char* name, std::vector<RValue> args)
{
    RValue r = Call(name, std::move(args));
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.val;
}

// Epsilon and the seed lock are engine-wide settings that tests below change without undoing, so
// the fixture sets both before and after every test.
class MathNumbers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitMathFunctions();
        // Domain checks use this tolerance: arcsin(1.000005) is 0.000005 past the edge, inside
        // 0.00001, so it counts as 1, while arcsin(1.1) is an error.
        Code_SetMathEpsilon(1e-05);
        // A locked seed makes random_set_seed and randomize fail, which would break every test
        // that reseeds through the built-ins.
        Rollback_SetRandomSeedLocked(false);
    }
    void TearDown() override
    {
        Code_SetMathEpsilon(1e-05);
        Rollback_SetRandomSeedLocked(false);
        // By now the test body has returned, so the values held in its locals are already
        // destroyed.
        Nursery_Reset();
    }
    // GoogleTest builds a new fixture for each test, so this member is constructed before SetUp
    // and destroyed after TearDown.
    EngineReset m_reset;
};

// One row per call. Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. An
// even-sized median takes the upper middle value: for 1, 2, 3, 4 it is position 4 / 2 = 2 counted
// from 0, which is 3. Clamp with its limits reversed, as in clamp(5, 10, 0), gives the last
// argument, 0.
TEST_F(MathNumbers, NumericResults)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        double expected;
        // EXPECT_NEAR passes when the difference is at most this, so 0 demands an equal value.
        // Only rows whose result carries rounding error get a margin.
        double tolerance;
    };
    // Directions run counterclockwise on a screen whose y grows downward, so a point straight
    // below (y = 5) lies at 270 and lengthdir_y(10, 90) is -10. Angle differences lie from -180 up
    // to but not including 180: 190 becomes -170 and 180 becomes -180. The lengthdir rows snap
    // 3.00004 to 3 and -3.00004 to -3, but 2.99996 stays as it is, at float precision, hence the
    // cast in its expected value.
    const Case cases[] = {
        {"round", {R(2.5)}, 2, 0},
        {"round", {R(3.5)}, 4, 0},
        {"round", {R(-2.5)}, -2, 0},
        {"round", {R(0.5)}, 0, 0},
        {"abs", {R(-3.25)}, 3.25, 0},
        {"sign", {R(-7)}, -1, 0},
        {"frac", {R(-2.75)}, -0.75, 0},
        {"floor", {R(-1.5)}, -2, 0},
        {"ceil", {R(1.2)}, 2, 0},
        {"sqrt", {R(-0.000001)}, 0, 0},
        {"sqrt", {R(16)}, 4, 0},
        {"sqr", {R(-3)}, 9, 0},
        {"log2", {R(8)}, 3, 1e-12},
        {"logn", {R(2), R(8)}, 3, 1e-12},
        {"power", {R(2), R(10)}, 1024, 0},
        {"dsin", {R(90)}, 1, 1e-15},
        {"arcsin", {R(1.000005)}, kPi / 2, 1e-12},
        {"arccos", {R(-1.000005)}, kPi, 1e-12},
        {"darccos", {R(0)}, 90, 1e-12},
        {"arctan2", {R(1), R(0)}, kPi / 2, 0},
        {"darctan2", {R(1), R(1)}, 45, 1e-12},
        {"degtorad", {R(180)}, kPi, 0},
        {"radtodeg", {R(kPi)}, 180, 1e-12},
        {"mean", {}, 0, 0},
        {"mean", {R(1), R(2), Str("6")}, 3, 0},
        {"median", {R(1), R(2), R(3), R(4)}, 3, 0},
        {"median", {R(5), R(1), R(3)}, 3, 0},
        {"median", {}, 0, 0},
        {"clamp", {R(5), R(10), R(0)}, 0, 0},
        {"clamp", {R(-5), R(0), R(10)}, 0, 0},
        {"lerp", {R(10), R(20), R(1.5)}, 25, 0},
        {"real", {Str("2.5")}, 2.5, 0},
        {"real", {RValue::MakeInt64(7)}, 7, 0},
        {"point_distance", {R(0), R(0), R(3), R(4)}, 5, 0},
        {"point_distance_3d", {R(0), R(0), R(0), R(2), R(3), R(6)}, 7, 0},
        {"dot_product", {R(1), R(2), R(3), R(4)}, 11, 0},
        {"dot_product_3d", {R(1), R(2), R(3), R(4), R(5), R(6)}, 32, 0},
        {"dot_product_normalized", {R(2), R(0), R(0), R(5)}, 0, 0},
        {"dot_product_normalised", {R(2), R(0), R(3), R(0)}, 1, 0},
        {"dot_product_3d_normalised", {R(0), R(0), R(2), R(0), R(0), R(-1)}, -1, 0},
        {"lengthdir_x", {R(10), R(90)}, 0, 0},
        {"lengthdir_y", {R(10), R(180)}, 0, 0},
        {"lengthdir_x", {R(10), R(0)}, 10, 0},
        {"lengthdir_y", {R(10), R(90)}, -10, 0},
        {"lengthdir_x", {R(3.00004), R(0)}, 3, 0},
        {"lengthdir_x", {R(-3.00004), R(0)}, -3, 0},
        {"lengthdir_x", {R(2.99996), R(0)}, static_cast<double>(2.99996f), 0},
        {"angle_difference", {R(190), R(0)}, -170, 0},
        {"angle_difference", {R(180), R(0)}, -180, 0},
        {"angle_difference", {R(10), R(350)}, 20, 0},
        {"angle_difference", {R(350), R(10)}, -20, 0},
        {"angle_difference", {R(0), R(360)}, 0, 0},
        {"point_direction", {R(0), R(0), R(0), R(5)}, 270, 0},
        {"point_direction", {R(0), R(0), R(0), R(-5)}, 90, 0},
        {"point_direction", {R(0), R(0), R(0), R(0)}, 0, 0},
        {"point_direction", {R(0), R(0), R(1), R(0)}, 0, 0},
        {"point_direction", {R(0), R(0), R(-1), R(0)}, 180, 1e-4},
        {"point_direction", {R(0), R(0), R(1), R(-1)}, 45, 1e-4},
        {"abs", {RValue::MakeInt64(-4)}, 4, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args(c.args.begin(), c.args.end());
        double got = Real(c.name, args);
        // The mean and median rows without arguments must not reach args[0], so the message tests
        // for an empty list first.
        EXPECT_NEAR(got, c.expected, c.tolerance)
            << c.name << "(" << (c.args.empty() ? "" : TextOf(c.args[0])) << ")";
    }
}

TEST_F(MathNumbers, RoundingEdges)
{
    // -0.0 == 0.0 is true, so an equality check could not see a negative zero; the sign bit is
    // tested instead.
    EXPECT_FALSE(std::signbit(Real("round", {R(-0.4)})));
    EXPECT_FALSE(std::signbit(Real("round", {R(-0.5)})));
    EXPECT_FALSE(std::signbit(Real("abs", {R(-0.0)})));
    EXPECT_TRUE(std::isnan(Real("round", {R(kNaN)})));
    // Infinity passes through unchanged, unlike the large finite value below. INT64_MAX has no
    // exact double, so the saturated result is compared with 2^63, the value the cast rounds to.
    EXPECT_EQ(Real("round", {R(INFINITY)}), INFINITY);
    EXPECT_EQ(Real("round", {R(1e300)}), static_cast<double>(INT64_MAX)); // saturates, no overflow
}

// Checks the complete message text, so any change of wording or argument number fails here.
TEST_F(MathNumbers, ErrorMessages)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // The degree forms report under the radian names: darcsin says arcsin() and darccos says
    // arccos(). The argument number is not counted alike everywhere: for a bad second argument
    // power says 2 and min says 1. A string is accepted where it reads as a number, so "abc" and
    // "x" fail where "2" would pass.
    const Case cases[] = {
        {"sqrt", {R(-0.1)}, "Cannot apply sqrt to negative number."},
        {"sqrt", {R(kNaN)}, "Cannot apply sqrt to NaN"},
        {"arcsin", {R(1.1)}, "Error in function arcsin()."},
        {"darcsin", {R(-1.1)}, "Error in function arcsin()."},
        {"arccos", {R(kNaN)}, "Error in function arccos()."},
        {"darccos", {R(2)}, "Error in function arccos()."},
        {"sin", {Str("abc")}, "sin argument 1 incorrect type (string) expecting a Number (KQGR)"},
        {"power",
         {R(2), Kind(VALUE_UNDEFINED)},
         "power argument 2 incorrect type (undefined) expecting a Number (KQGR)"},
        {"min", {R(3), Str("x")}, "min argument 1 incorrect type (string) expecting a Number (KQGR)"},
        {"real", {Str("abc")}, "unable to convert string \"abc\" to number"},
        {"real", {Kind(VALUE_UNSET)}, "REAL argument is unset"},
        {"real", {Kind(VALUE_UNDEFINED)}, "REAL argument incorrect type undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.message) << c.name;

    // Inside a try the error is only marked and the result stays real 0.
    ErrorQuietScope quiet;
    // -4 is far beyond the epsilon, so this takes the error path and not the one that turns tiny
    // negatives into 0.
    RValue r = Call("sqrt", {R(-4)});
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.val, 0.0);
    EXPECT_TRUE(Error_IsMarked());
    // The mark would otherwise still be set after this test ends.
    Error_ClearMarked();
}

// min, max and choose hand back the chosen argument itself, not a number made from it, so the
// result's kind shows which argument won.
TEST_F(MathNumbers, PickedArgumentsKeepTheirKind)
{
    RValue r = Call("min", {RValue::MakeInt64(2), R(2)});
    EXPECT_EQ(r.Kind(), VALUE_INT64); // a tie keeps the first
    // The string takes part in the comparison as the number 2, beats 3, and comes back as the
    // string "2".
    r = Call("min", {R(3), Str("2")});
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_StringText(&r), "2");
    r = Call("max", {R(1), RValue::MakeInt64(5)});
    EXPECT_EQ(r.Kind(), VALUE_INT64);
    EXPECT_EQ(r.v64, 5);
    // With nothing to pick from, all three give real 0 and raise no error.
    for (const char* name : {"min", "max", "choose"})
    {
        r = Call(name, {});
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        EXPECT_EQ(r.val, 0.0) << name;
    }
    // A single argument leaves nothing to chance, so no seed is needed.
    r = Call("choose", {Str("only")});
    EXPECT_STREQ(RValue_StringText(&r), "only");
    // Two arguments, as the collision tests call them, and more than the few held on the stack.
    struct PickCase
    {
        const char* name;
        int count;
        double expected;
    };
    // The values are a permutation of 1 to count because 7 shares no factor with 2 or 12. For 12
    // they run 1, 8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, so the maximum sits in the middle, not at an
    // end.
    const PickCase picks[] = {{"min", 2, 1}, {"max", 2, 2}, {"min", 12, 1}, {"max", 12, 12}};
    for (const PickCase& c : picks)
    {
        std::vector<RValue> args;
        for (int i = 0; i < c.count; ++i)
            args.push_back(R(static_cast<double>((i * 7) % c.count + 1)));
        r = Call(c.name, args);
        EXPECT_EQ(r.val, c.expected) << c.name << " of " << c.count;
    }
}

// NaN compares false with everything, which breaks the ordering a sort needs. The expected result
// therefore requires a comparison that puts NaN behind all numbers.
TEST_F(MathNumbers, MedianOrdersNaNAfterEveryNumber)
{
    // Enough values that an unordered comparison would let a sort run past its range.
    std::vector<RValue> args;
    // Every third index, 0 to 39, gives NaN: 14 of the 40 values. The others descend from 39 to 2,
    // so the input is not already sorted.
    for (int i = 0; i < 40; ++i)
        args.push_back(R(i % 3 == 0 ? kNaN : static_cast<double>(40 - i)));
    double m = Real("median", args);
    // 26 numbers ascending then 14 NaN: position 20 is the 21st number.
    std::vector<double> numbers;
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 0) numbers.push_back(40 - i);
    std::sort(numbers.begin(), numbers.end());
    // In ascending order the numbers are 2, 3, 5, 6, 8, 9 and so on in pairs; index 20 opens the
    // eleventh pair, 2 + 3 * 10 = 32.
    EXPECT_EQ(m, numbers[20]);
    EXPECT_TRUE(std::isnan(Real("median", {R(kNaN), R(1)}))); // [1, NaN], position 1
}

TEST_F(MathNumbers, Conversions)
{
    // 0.7 becomes exactly 1, neither kept as 0.7 nor truncated to 0.
    RValue b = Call("bool", {R(0.7)});
    EXPECT_EQ(b.Kind(), VALUE_BOOL);
    EXPECT_EQ(b.val, 1.0);
    // Truncates toward zero; rounding down would give -4.
    RValue i = Call("int64", {R(-3.9)});
    EXPECT_EQ(i.Kind(), VALUE_INT64);
    EXPECT_EQ(i.v64, -3);
    // The text is read as hexadecimal without needing a 0x prefix.
    RValue p = Call("ptr", {Str("ff")});
    EXPECT_EQ(p.Kind(), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.ptr), 0xFFu);
}

TEST_F(MathNumbers, EpsilonSettings)
{
    // Zero is accepted but replaced by the smallest epsilon, 1e-11.
    Call("math_set_epsilon", {R(0)});
    EXPECT_EQ(Real("math_get_epsilon", {}), 1e-11);
    // Values of 1 or more, negative ones and NaN are dropped without an error, so the 1e-11 set
    // above must survive each call.
    for (double ignored : {1.0, -1.0, kNaN, 2.0})
    {
        RValue r = Call("math_set_epsilon", {R(ignored)});
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Real("math_get_epsilon", {}), 1e-11);
    }
    Call("math_set_epsilon", {R(0.5)});
    EXPECT_EQ(g_MathEpsilon, 0.5);
    // The domain edges follow the epsilon.
    EXPECT_EQ(Real("sqrt", {R(-0.4)}), 0.0);
}

TEST_F(MathNumbers, OneSeedReplaysTheSameSequence)
{
    // Reseeds first, so each run starts from the same generator state. Every round appends five
    // draws in a fixed order, which the index arithmetic below relies on.
    auto run = []
    {
        Call("random_set_seed", {R(1234)});
        std::vector<double> seen;
        for (int i = 0; i < 20; ++i)
        {
            seen.push_back(Real("random", {R(10)}));
            seen.push_back(Real("irandom", {R(100)}));
            seen.push_back(Real("choose", {R(1), R(2), R(3)}));
            seen.push_back(Real("irandom_range", {R(-5), R(5)}));
            // The limits are given in reverse on purpose; the draw must still fall in 1 up to but
            // not including 3.
            seen.push_back(Real("random_range", {R(3), R(1)}));
        }
        return seen;
    };
    std::vector<double> first = run();
    EXPECT_EQ(run(), first);
    // Steps one round at a time: i is the random(10) draw and i + 4 the random_range draw.
    for (size_t i = 0; i < first.size(); i += 5)
    {
        EXPECT_GE(first[i], 0.0);
        EXPECT_LT(first[i], 10.0);
        EXPECT_GE(first[i + 4], 1.0);
        EXPECT_LT(first[i + 4], 3.0);
    }
}

// Replays depend on how far each call moves the generator, so a change in the number of outputs
// drawn would shift every later random value.
TEST_F(MathNumbers, DrawsConsumeOneOrTwoOutputs)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        int outputs;
    };
    const Case cases[] = {
        {"random", {R(1)}, 1},  {"random_range", {R(0), R(1)}, 1},  {"choose", {R(1), R(2)}, 1},
        {"irandom", {R(9)}, 2}, {"irandom_range", {R(1), R(9)}, 2},
    };
    for (const Case& c : cases)
    {
        Random_SetSeed(99);
        Call(c.name, c.args);
        // The output that follows the call shows where the generator stands. Reseeding and
        // skipping the expected number of outputs must lead to the same value.
        uint32_t next = Random_NextUInt32();
        Random_SetSeed(99);
        for (int k = 0; k < c.outputs; ++k)
            Random_NextUInt32();
        EXPECT_EQ(next, Random_NextUInt32()) << c.name;
    }
    // The 63-bit draw: the first output is the low word, the second's low 31 bits the high word.
    Random_SetSeed(5);
    uint64_t low = Random_NextUInt32();
    // Clearing the top bit keeps the combined value non-negative as a signed 64-bit integer.
    // irandom includes its upper limit, so 1000003 allows 1000004 results, and that is the modulus
    // below.
    uint64_t high = Random_NextUInt32() & 0x7FFFFFFF;
    Random_SetSeed(5);
    EXPECT_EQ(Real("irandom", {RValue::MakeInt64(1000003)}),
              static_cast<double>(((high << 32) | low) % 1000004));
}

TEST_F(MathNumbers, IntegerDrawsStayInTheirRanges)
{
    Random_SetSeed(7);
    // Indexed by the negated draw, so the results 0, -1, -2 and -3 map to slots 0 to 3.
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i)
    {
        double n = Real("irandom", {R(-3)});
        ASSERT_GE(n, -3);
        ASSERT_LE(n, 0);
        ASSERT_FALSE(std::signbit(n) && n == 0.0);
        // The range assertions above leave the test on failure, so this index cannot go outside
        // the array.
        seen[static_cast<int>(-n)] = true;
        double m = Real("irandom_range", {R(5), R(2)});
        ASSERT_GE(m, 2);
        ASSERT_LE(m, 5);
        ASSERT_EQ(Real("irandom", {R(0)}), 0.0);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    // The widest ranges do not overflow.
    Real("irandom", {RValue::MakeInt64(INT64_MIN)});
    // This range holds 2^64 values, a count that wraps to 0 in 64 bits. Only the result's kind is
    // checked, as any value is valid.
    Real("irandom_range", {RValue::MakeInt64(INT64_MIN), RValue::MakeInt64(INT64_MAX)});
}

// Seeds wrap modulo 2^32: -1 becomes 4294967295 and 2^32 + 5 becomes 5.
TEST_F(MathNumbers, SeedsAreUnsigned32Bit)
{
    Call("random_set_seed", {R(-1)});
    EXPECT_EQ(Real("random_get_seed", {}), 4294967295.0);
    Call("random_set_seed", {R(4294967296.0 + 5)});
    EXPECT_EQ(Real("random_get_seed", {}), 5.0);
    double seed = Real("randomize", {});
    EXPECT_EQ(Real("random_get_seed", {}), seed);
}

TEST_F(MathNumbers, TheSeedLockRefusesReseeding)
{
    // The seed must be drawn before the lock goes on, since randomize itself is refused
    // afterwards.
    double seed = Real("randomize", {});
    Rollback_SetRandomSeedLocked(true);
    for (const char* name : {"random_set_seed", "randomize", "randomise"})
    {
        EXPECT_EQ(ErrorOfCall(name, {R(3)}), "The random number seed is set to be read-only") << name;
        // The state is read directly to show that the refused call left the seed as it was, not
        // just that it raised an error.
        EXPECT_EQ(g_RandomState.seed, static_cast<uint32_t>(seed)) << name;
    }
}

TEST_F(MathNumbers, HandleParseChecksThePairByTypeGroup)
{
    // Data-structure existence is its owner's to answer: a stand-in map table with map 3 only.
    static bool mapThreeExists = true;
    // The lambda can read mapThreeExists without a capture because the flag is static. It tests
    // the kind as well as the index, so "ref ds_list 3" fails although map 3 exists.
    Ref_SetValidator(REF_GROUP_DS, [](int32_t type, int32_t index)
                     { return Ref_DsKindCode(type) == 1 && index == 3 && mapThreeExists; });
    Room_InstallRefValidator();
    // Sets the edge the instance rows probe: 100010 parses and 100011 does not.
    Room_SetNextInstanceId(100010);

    struct Case
    {
        const char* text;
        // When false the call must give undefined, and type and index are not looked at.
        bool reference;
        int32_t type;
        int32_t index;
    };
    // Text after the index is ignored, as in the layer row, and an index that is not a number
    // reads as 0, as in the particle_emitter row. A missing index, a missing "ref" or an unknown
    // type name gives undefined.
    const Case cases[] = {
        {"ref ds_map 3", true, 0x2000002, 3},
        {"ref ds_map 4", false, 0, 0},
        {"ref ds_list 3", false, 0, 0},
        {"ref instance 100010", true, 0x4000001, 100010},
        {"ref instance 100011", false, 0, 0},
        {"ref flexpanel 7", true, 0x8000007, 7},
        {"ref layer 12 trailing", true, 0x8000006, 12},
        {"ref particle_emitter x", true, 0x4000008, 0},
        {"ref buffer 0", false, 0, 0}, // its owner has not installed a check
        {"ref sprite 0", false, 0, 0},
        {"ref ds_map", false, 0, 0},
        {"ds_map 3", false, 0, 0},
        {"ref nosuchtype 3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        RValue r = Call("handle_parse", {Str(c.text)});
        if (!c.reference)
        {
            EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.text;
            continue;
        }
        ASSERT_EQ(r.Kind(), VALUE_REF) << c.text;
        // A reference packs its type in the upper 32 bits and its index in the lower: map 3 is
        // 0x0200000200000003. The unsigned cast keeps the shift from spreading a sign bit.
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(r.v64) >> 32), c.type) << c.text;
        EXPECT_EQ(r.v32, c.index) << c.text;
    }
    // The same text now fails, so existence is asked on each parse and not remembered from the
    // first one.
    mapThreeExists = false;
    EXPECT_EQ(Call("handle_parse", {Str("ref ds_map 3")}).Kind(), VALUE_UNDEFINED);
    // The text form of a reference parses back.
    mapThreeExists = true;
    RValue back = Call("handle_parse", {RValue::MakeRef(0x2000002, 3)});
    EXPECT_EQ(back.Kind(), VALUE_REF);
    Ref_SetValidator(REF_GROUP_DS, nullptr);
    Ref_SetValidator(REF_GROUP_INSTANCE, nullptr);
}

TEST_F(MathNumbers, DirectFormsMatchTheBuiltins)
{
    EXPECT_EQ(QFL_clamp(5, 10, 0), 0.0);
    EXPECT_EQ(QFL_point_direction(0, 0, 0, 5), 270.0f);
    EXPECT_EQ(QFL_lengthdir_x(10, 90), 0.0f);
    EXPECT_EQ(QFL_sign(-0.5), -1.0);
    RValue a = RValue::MakeInt64(2), b = R(2), c = R(1);
    // The direct forms of min and max take an array of pointers to values plus a count, and write
    // the winner through the first parameter. Here a and b tie at 2, and max must keep the int64
    // because it comes first.
    RValue* args[] = {&a, &b, &c};
    RValue r;
    QFL_max(&r, 3, args);
    EXPECT_EQ(r.Kind(), VALUE_INT64);
    QFL_min(&r, 3, args);
    EXPECT_EQ(r.val, 1.0);
    // Both draws start from seed 3, so equal results mean the two routes use the generator in the
    // same way.
    Random_SetSeed(3);
    double direct = QFL_irandom(50);
    Random_SetSeed(3);
    EXPECT_EQ(Real("irandom", {R(50)}), direct);
}
} // namespace

namespace
{
TEST_F(MathNumbers, AliasesShareOneImplementation)
{
    const char* pairs[][2] = {
        {"randomize", "randomise"},
        {"dot_product_normalised", "dot_product_normalized"},
        {"dot_product_3d_normalised", "dot_product_3d_normalized"},
    };
    for (const auto& pair : pairs)
    {
        int32_t a = -1, b = -1;
        // A failed lookup stops the test here, before an index of -1 could be passed to
        // Code_Function_GetEntry.
        ASSERT_TRUE(Code_Function_Find(pair[0], &a));
        ASSERT_TRUE(Code_Function_Find(pair[1], &b));
        EXPECT_EQ(b, a + 1) << pair[1]; // registered side by side
        BuiltinFunction first = nullptr, second = nullptr;
        Code_Function_GetEntry(a, nullptr, &first, nullptr);
        Code_Function_GetEntry(b, nullptr, &second, nullptr);
        EXPECT_EQ(first, second) << pair[0];
    }
}
} // namespace

// Every other checked kind asks its owner whether the thing exists: a live one parses, a freed one
// gives undefined.
TEST_F(MathNumbers, HandleParseAsksEachOwnerWhetherTheThingLives)
{
    // Without its owner's check a kind such as buffer gives undefined even for a live index, so
    // the installs must come before any parse.
    Asset_InstallRefValidator();
    Buffer_InstallRefValidator();
    VertexBuffer_InstallRefValidators();
    GR_Surface_InstallRefValidator();
    TimeSource_InstallRefValidator();
    Particle_InstallRefValidators();
    auto parses = [this](const std::string& text) { return Call("handle_parse", {Str(text.c_str())}).Kind() == VALUE_REF; };
    // Pairs a way to create one thing and return its index with a way to destroy it, so one loop
    // can test every kind.
    struct Case
    {
        const char* type;
        std::function<int32_t()> make;
        std::function<void(int32_t)> free;
    };
    const Case cases[] = {
        {"buffer", [] { return Buffer_Create(16, 1, 1); }, [](int32_t i) { Buffer_Delete(i); }},
        {"vertex_buffer", [] { return VertexBuffer_Create(64); }, [](int32_t i) { VertexBuffer_Delete(i); }},
        {"vertex_format",
         []
         {
             VertexFormat_Begin();
             VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
             return static_cast<int32_t>(VertexFormat_End());
         },
         [](int32_t i) { VertexFormat_Delete(VertexFormat_Get(static_cast<uint32_t>(i))); }},
        {"particle_type", [] { return ParticleType_Create(); }, [](int32_t i) { ParticleType_Destroy(i); }},
        {"particle_system_instance", [] { return ParticleSystem_Create(-1, true, nullptr); },
         [](int32_t i) { ParticleSystem_Destroy(i); }},
        {"sprite", [] { return Sprite_Add(CSprite()); }, [](int32_t i) { Sprite_Delete(i); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const int32_t index = c.make();
        // A negative index means creation failed, and parsing it would prove nothing.
        ASSERT_GE(index, 0);
        const std::string text = std::string("ref ") + c.type + " " + std::to_string(index);
        EXPECT_TRUE(parses(text));
        // The text is not rebuilt, so the only thing that differs between the two parses is
        // whether the thing exists.
        c.free(index);
        EXPECT_FALSE(parses(text)) << "freed";
    }
    EXPECT_TRUE(parses("ref time_source " + std::to_string(TIMESOURCE_GAME)));
    EXPECT_FALSE(parses("ref time_source 999"));
    EXPECT_FALSE(parses("ref surface 999"));
    EXPECT_FALSE(parses("ref dbgref 0")) << "no owner installs a check yet";
    // Clears each group whose owner installed a check above, so that no owner is consulted after
    // this test.
    for (int32_t group : {REF_GROUP_ASSET, REF_GROUP_BUFFER, REF_GROUP_VERTEX_BUFFER, REF_GROUP_VERTEX_FORMAT,
                          REF_GROUP_SURFACE, REF_GROUP_TIME_SOURCE, REF_GROUP_PARTICLE_SYSTEM_INSTANCE,
                          REF_GROUP_PARTICLE_TYPE})
        Ref_SetValidator(group, nullptr);
    Particle_FreeAll();
}

