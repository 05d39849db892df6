// The input state step by step: key events from the host, the out-of-range marks, the button words
// and their held, pressed and released tables, the wheel, the double-tap rule and IO_Clear.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/IO_Main.h"
#include "host/Clock.h"

namespace
{
// What one step shows of key 65, the out-of-range marks, buttons 1 and 2 of devices 0 and 3, and
// the wheel, as tokens: "k65+" held, "k65p" pressed, "k65r" released, "out+", "d3b2p", "wu" ...
std::string InputObserved()
{
    std::string out;
    auto add = [&out](bool on, const std::string& token) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += token;
    };
    add(IO_KeyDown(65), "k65+");
    add(IO_KeyPressed(65), "k65p");
    add(IO_KeyReleased(65), "k65r");
    add(IO_AnyKeyOutOfRangeHeld(), "out+");
    add(IO_AnyKeyOutOfRangePressed(), "outp");
    add(IO_AnyKeyOutOfRangeReleased(), "outr");
    for (int32_t device : {0, 3})
        for (int32_t button : {1, 2})
        {
            const std::string name = "d" + std::to_string(device) + "b" + std::to_string(button);
            add(IO_ButtonDown(button, device), name + "+");
            add(IO_ButtonPressed(button, device), name + "p");
            add(IO_ButtonReleased(button, device), name + "r");
        }
    add(IO_WheelUp(0), "wu");
    add(IO_WheelDown(0), "wd");
    return out;
}

class InputState : public ::testing::Test
{
  protected:
    void SetUp() override { IO_Init(); }
    void TearDown() override { IO_Init(); }

    struct Step
    {
        std::function<void()> input;
        std::string expected;
        bool runStep = true; // false: the input alone, no IO_StartStep
    };
    void Run(const std::vector<Step>& steps)
    {
        for (size_t n = 0; n < steps.size(); ++n)
        {
            if (steps[n].input) steps[n].input();
            if (steps[n].runStep) IO_StartStep();
            EXPECT_EQ(InputObserved(), steps[n].expected) << "step " << n + 1;
        }
    }
    void Touch(int32_t device, bool down)
    {
        IO_SetDeviceButtonWord(device, down ? 1u | IO_BUTTON_TOUCH : 0u);
    }

    host::TestClock m_clock;
};

TEST_F(InputState, ScriptedSteps)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a key down and up in one step are seen in two steps",
         {{[] {
               IO_PostKeyEvent(0, 65, 'A');
               IO_PostKeyEvent(1, 65, 'A');
           },
           "k65+ k65p"},
          {{}, "k65r"},
          {{}, ""}}},
        {"a code above 255 sets only the out-of-range marks",
         {{[] { IO_PostKeyEvent(0, 300, 0); }, "out+ outp"},
          {{}, ""},
          {[] { IO_PostKeyEvent(1, 300, 0); }, "outr"}}},
        {"a button word change is pressed or released for one step",
         {{[] { IO_SetDeviceButtonWord(0, 1); }, "d0b1+ d0b1p"},
          {{}, "d0b1+"},
          {[] { IO_SetDeviceButtonWord(0, 0); }, "d0b1r"},
          {{}, ""}}},
        {"a wheel delta is wheel up or down for one step",
         {{[] { IO_AddWheelDelta(1); }, "wu"},
          {{}, ""},
          {[] {
               IO_AddWheelDelta(-2);
               IO_AddWheelDelta(0.5f);
           },
           "wd"}}},
        {"a second touch within 300 ms is a right press",
         {{[this] { Touch(3, true); }, "d3b1+ d3b1p"},
          {[this] { Touch(3, false); }, "d3b1r"},
          {[this] {
               m_clock.Advance(200000);
               Touch(3, true);
           },
           "d3b2+ d3b2p"},
          {[this] { Touch(3, false); }, "d3b2r"},
          {[this] {
               m_clock.Advance(400000);
               Touch(3, true);
           },
           "d3b1+ d3b1p"}}},
        {"a mouse press that is no touch is never converted",
         {{[] { IO_SetDeviceButtonWord(3, 1); }, "d3b1+ d3b1p"},
          {[] { IO_SetDeviceButtonWord(3, 0); }, "d3b1r"},
          {[] { IO_SetDeviceButtonWord(3, 1); }, "d3b1+ d3b1p"}}},
        {"with the rule off a second touch stays a left press",
         {{[this] {
               IO_SetDbClickEnabled(false);
               Touch(3, true);
           },
           "d3b1+ d3b1p"},
          {[this] { Touch(3, false); }, "d3b1r"},
          {[this] {
               m_clock.Advance(100000);
               Touch(3, true);
           },
           "d3b1+ d3b1p"}}},
        {"IO_Clear clears the keys and device 0 only",
         {{[] {
               IO_PostKeyEvent(0, 65, 'A');
               IO_SetDeviceButtonWord(0, 1);
               IO_SetDeviceButtonWord(3, 1);
           },
           "k65+ k65p d0b1+ d0b1p d3b1+ d3b1p"},
          {[] { IO_Clear(); }, "d3b1+ d3b1p", false},
          {{}, "d0b1+ d3b1+"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IO_Init();
        Run(c.steps);
    }
}

TEST_F(InputState, ValuesOutsideTheirRangesGiveNothing)
{
    IO_SetDeviceButtonWord(0, 0x1f);
    IO_SetDeviceButtonWord(12, 1);
    IO_PostKeyEvent(0, 0, 0);
    IO_StartStep();
    for (int32_t b = 1; b <= 5; ++b)
        EXPECT_TRUE(IO_ButtonDown(b, 0)) << b;
    EXPECT_FALSE(IO_ButtonDown(0, 0));
    EXPECT_FALSE(IO_ButtonDown(6, 0));
    EXPECT_FALSE(IO_ButtonDown(1, 10));
    EXPECT_FALSE(IO_ButtonPressed(1, -1));
    EXPECT_FALSE(IO_KeyDown(-1));
    EXPECT_FALSE(IO_KeyDown(256));
    EXPECT_FALSE(IO_KeyDown(0)) << "code 0 sets the out-of-range marks";
    EXPECT_TRUE(IO_AnyKeyOutOfRangePressed());
    EXPECT_FALSE(IO_WheelUp(10));
    EXPECT_EQ(IO_GetMouseButton(0), 5) << "the highest button pressed last";
}

TEST_F(InputState, ShiftFollowsEitherSideAndPositionsAndDpiAreKept)
{
    IO_PostKeyEvent(0, 160, 0);
    IO_PostKeyEvent(0, 161, 0);
    Device_SetRawPosition(4, 120, -7);
    Display_SetDPI(326, 0);
    IO_StartStep();
    EXPECT_TRUE(IO_KeyPressed(16));
    EXPECT_EQ(Device_GetRawX(4), 120);
    EXPECT_EQ(Device_GetRawY(4), -7);
    EXPECT_EQ(Display_GetDPIX(), 326);
    EXPECT_EQ(Display_GetDPIY(), IO_DEFAULT_DPI) << "0 leaves the value";
    Display_SetDPI(IO_DEFAULT_DPI, IO_DEFAULT_DPI);
    IO_PostKeyEvent(1, 160, 0);
    IO_StartStep();
    EXPECT_TRUE(IO_KeyDown(16));
    EXPECT_FALSE(IO_KeyReleased(16)) << "161 still held";
    IO_PostKeyEvent(1, 161, 0);
    IO_StartStep();
    EXPECT_TRUE(IO_KeyReleased(16));
    EXPECT_FALSE(IO_KeyDown(16));
}
} // namespace
