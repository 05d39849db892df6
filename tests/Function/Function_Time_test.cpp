// The "Time.." family: the argument count, clipped periods, refused repetitions, destroying a
// parent alone or with its tree, the built-in sources' refusals, call_later handles and the bpm
// conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "Function/Function_Time.h"
#include "Run/Run_TimeSource.h"

namespace
{
// A callback with an empty body: no test here advances time, so it only has to make a method value
// that the create calls accept.
void TimeCallback(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

class TimeFunctions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitTimeFunctions();
        m_callback = NewNativeMethod(TimeCallback);
    }
    // A source under the parent with the period and units; its id.
    int32_t Create(double parent, double period, double units)
    {
        // The id is read from v32, the integer field; R(id) turns it back into a real for the
        // calls that take it.
        return Call("time_source_create", {R(parent), R(period), R(units), m_callback}).v32;
    }
    EngineReset m_reset;
    RValue m_callback;
};

TEST_F(TimeFunctions, CreateChecksItsArgumentsAndClipsPeriods)
{
    // Four arguments are the least: parent, period, units and callback. Three are passed, so the
    // missing callback is what is refused.
    EXPECT_EQ(ErrorOfCall("time_source_create", {R(1), R(1), R(0)}), "time_source_create: 4-7 arguments are required");
    {
        // In quiet mode the same mistake gives the real -1 as the result and leaves an error mark,
        // which is cleared so that it cannot reach later checks.
        ErrorQuietScope quiet;
        RValue r = Call("time_source_create", {R(1), R(1), R(0)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(VALUE_REAL));
        EXPECT_EQ(r.val, -1);
        Error_ClearMarked();
    }
    // The lowest period depends on the units: 0.5 frames is raised to 1, and 0 seconds to 1e-6.
    // The stored value shows that the source is still made, with the raised period.
    const struct
    {
        double period, units;
        const char* warning;
        double stored;
    } clips[] = {
        {0.5, TIMESOURCE_UNITS_FRAMES, "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n", 1},
        {0, TIMESOURCE_UNITS_SECONDS,
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n", 1e-6},
    };
    for (const auto& c : clips)
    {
        ConsoleCapture console;
        const int32_t id = Create(TIMESOURCE_GAME, c.period, c.units);
        EXPECT_TRUE(console.Contains(c.warning)) << console.Output();
        EXPECT_EQ(Call("time_source_get_period", {R(id)}).val, c.stored);
    }
    // The sixth argument is the repetition count. The cast to int matters for the expected text:
    // std::to_string of the double -2.0 would give "-2.000000", not "-2".
    for (double repetitions : {0.0, -2.0})
        EXPECT_EQ(ErrorOfCall("time_source_create", {R(1), R(1), R(0), m_callback, Arr({}), R(repetitions)}),
                  "Illegal time source repetition value: " + std::to_string(static_cast<int>(repetitions)));
    EXPECT_EQ(Call("time_source_get_period", {R(TIMESOURCE_GAME)}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST_F(TimeFunctions, DestroyingAParentAloneIsRefusedAndTheTreeGoesWhole)
{
    const int32_t parent = Create(TIMESOURCE_GAME, 1, TIMESOURCE_UNITS_SECONDS);
    const int32_t child = Create(parent, 1, TIMESOURCE_UNITS_SECONDS);
    {
        ConsoleCapture console;
        Call("time_source_destroy", {R(parent)});
        EXPECT_EQ(console.Output(), "Error: Cannot destroy the time source (index " + std::to_string(parent) +
                                        ") until its children have been destroyed\n");
    }
    EXPECT_TRUE(Call("time_source_exists", {R(parent)}).val);
    EXPECT_TRUE(Call("time_source_exists", {R(child)}).val);
    // The second argument asks for the whole tree, so the child goes with its parent.
    Call("time_source_destroy", {R(parent), R(1)});
    EXPECT_FALSE(Call("time_source_exists", {R(parent)}).val);
    EXPECT_FALSE(Call("time_source_exists", {R(child)}).val);
    EXPECT_FALSE(Call("time_source_exists", {Str("x")}).val) << "no script error for a wrong argument";

    ConsoleCapture console;
    Call("time_source_stop", {R(TIMESOURCE_GAME)});
    EXPECT_EQ(console.Output(), "Error: Cannot stop a built-in time source\n");
}

TEST_F(TimeFunctions, ACallLaterHandleIsNotASourceButCanBeCancelled)
{
    // The handle is a reference with its id in v32, the number that the second cancel names in its
    // error. time_source_exists answers false for it even while the call is pending.
    RValue handle = Call("call_later", {R(1), R(TIMESOURCE_UNITS_FRAMES), m_callback});
    ASSERT_EQ(handle.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_FALSE(Call("time_source_exists", {handle}).val);
    ConsoleCapture console;
    Call("call_cancel", {handle});
    EXPECT_EQ(console.Output(), "") << "found and cancelled";
    // The capture has stayed empty so far, so the whole output can be compared with the message of
    // this second cancel.
    Call("call_cancel", {handle});
    EXPECT_EQ(console.Output(), "Error: Index " + std::to_string(handle.v32) +
                                    " does not correspond to an existing time source\n")
        << "gone after the first cancel";
}

TEST_F(TimeFunctions, BeatsPerMinute)
{
    // 60 / 0.5 = 120 and 60 / 120 = 0.5; zero seconds per beat gives infinity rather than an
    // error.
    EXPECT_EQ(Call("time_seconds_to_bpm", {R(0.5)}).val, 120);
    EXPECT_TRUE(std::isinf(Call("time_seconds_to_bpm", {R(0)}).val));
    EXPECT_EQ(Call("time_bpm_to_seconds", {R(120)}).val, 0.5);
}
} // namespace
