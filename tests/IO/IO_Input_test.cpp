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
    // Adds a token when its state is on, with a space between two. An idle state is therefore the
    // empty string, and an expected text has to list its tokens in the order of the calls below.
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
    // The input state is global, so it is reset both before a test and after it.
    void SetUp() override { IO_Init(); }
    void TearDown() override { IO_Init(); }

    // One entry of a script: what the host does and what shows afterwards. An empty input lets a
    // step pass with nothing new.
    struct Step
    {
        std::function<void()> input;
        std::string expected;
        bool runStep = true; // false: the input alone, no IO_StartStep
    };
    // The input comes first, then the step that takes it in, then the comparison. With runStep
    // false the comparison shows what the input did by itself.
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
        // Bit 0 is button 1, and IO_BUTTON_TOUCH marks the press as coming from a touch, without
        // which the double-tap rule does not apply. Lifting clears the whole word.
        IO_SetDeviceButtonWord(device, down ? 1u | IO_BUTTON_TOUCH : 0u);
    }

    // The double-tap rule is timed by this clock, which the scripts move by hand. Advance takes
    // microseconds: 200000 is 200 ms.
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
               // Both events arrive before one step. The press shows first and the release is held
               // back to the next step, so a quick tap is still seen as held once.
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
               // The deltas of a step are added up: -2 + 0.5 = -1.5, so the wheel is down and the
               // small upward move does not show as well.
               IO_AddWheelDelta(-2);
               IO_AddWheelDelta(0.5f);
           },
           "wd"}}},
        {"a second touch within 300 ms is a right press",
         {{[this] { Touch(3, true); }, "d3b1+ d3b1p"},
          {[this] { Touch(3, false); }, "d3b1r"},
          {[this] {
               // 200 ms after the first touch is inside the 300 ms window, so button 1 arrives as
               // button 2. The release that follows is then for button 2 as well.
               m_clock.Advance(200000);
               Touch(3, true);
           },
           "d3b2+ d3b2p"},
          {[this] { Touch(3, false); }, "d3b2r"},
          {[this] {
               // 400 ms have passed since the converted touch, so the window is over and the press
               // is button 1 again.
               m_clock.Advance(400000);
               Touch(3, true);
           },
           "d3b1+ d3b1p"}}},
        {"a third touch within 300 ms of the first counted one is converted too",
         {{[this] { Touch(3, true); }, "d3b1+ d3b1p"},
          {[this] { Touch(3, false); }, "d3b1r"},
          {[this] {
               m_clock.Advance(100000);
               Touch(3, true);
           },
           "d3b2+ d3b2p"},
          {[this] { Touch(3, false); }, "d3b2r"},
          {[this] {
               // 100 + 150 = 250 ms after the first touch, still inside the window.
               m_clock.Advance(150000);
               Touch(3, true);
           },
           "d3b2+ d3b2p"}}},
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
               // The clear takes effect at once, so the next entry is compared without a step.
               // Device 0's button word outlives it: a step later the button is held again but not
               // pressed, while key 65 stays up for want of a new event.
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
        // SetUp runs once for the whole table, so each case resets the state itself and does not
        // inherit keys or buttons from the one before.
        IO_Init();
        Run(c.steps);
    }
}

TEST_F(InputState, ValuesOutsideTheirRangesGiveNothing)
{
    // 0x1f sets bits 0 to 4, which are buttons 1 to 5. The word for device 12 is dropped.
    IO_SetDeviceButtonWord(0, 0x1f);
    IO_SetDeviceButtonWord(12, 1);
    IO_PostKeyEvent(0, 0, 0);
    IO_StartStep();
    for (int32_t b = 1; b <= 5; ++b)
        EXPECT_TRUE(IO_ButtonDown(b, 0)) << b;
    // Buttons count from 1 to 5 and devices from 0 to 9, so these are the first values past either
    // end. They read as up and do not touch the tables.
    EXPECT_FALSE(IO_ButtonDown(0, 0));
    EXPECT_FALSE(IO_ButtonDown(6, 0));
    EXPECT_FALSE(IO_ButtonDown(1, 10));
    EXPECT_FALSE(IO_ButtonPressed(1, -1));
    EXPECT_FALSE(IO_KeyDown(-1));
    EXPECT_FALSE(IO_KeyDown(256));
    EXPECT_FALSE(IO_KeyDown(0)) << "code 0 sets the out-of-range marks";
    EXPECT_TRUE(IO_AnyKeyOutOfRangePressed());
    EXPECT_FALSE(IO_WheelUp(10));
    EXPECT_EQ(IO_GetButton(0), 5) << "the highest button pressed last";

    // Setters outside their ranges change nothing.
    IO_SetDeviceButtonWord(10, 1);
    IO_SetDeviceButtonWord(-1, 1);
    EXPECT_EQ(IO_GetDeviceButtonWord(10), 0u);
    IO_SetButton(1, 10);
    IO_SetButton(6, 0);
    // Still 5, so neither setter above stored anything: the first names device 10, the second
    // button 6.
    EXPECT_EQ(IO_GetButton(0), 5);
    EXPECT_EQ(IO_GetButton(10), 0);
    IO_SetKey(256);
    EXPECT_EQ(IO_GetKey(), 0);
    IO_SetKeyMap(300, 1);
    IO_SetKeyMap(-1, 1);
    // A code outside the map translates to itself, so a caller gets its own value back and not 0.
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    EXPECT_EQ(IO_GetKeyMap(-1), -1);
    IO_KeyClear(300);
    IO_ButtonClear(6, 0);
    IO_ButtonClear(1, 10);
    // The three clears above were out of range, and button 1 of device 0 is still down.
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    Device_SetRawPosition(10, 5, 5);
    EXPECT_EQ(Device_GetRawX(10), 0);
}

// One host key event: kind 0 is a press and 1 a release, and character is a Unicode code point, or
// 0 for none.
struct KeyEventCase
{
    int32_t kind;
    int32_t key;
    int32_t character;
};

void QueueKeys(const std::vector<KeyEventCase>& events)
{
    for (const KeyEventCase& e : events)
        IO_QueueKeyEvent(e.kind, e.key, e.character);
}

TEST_F(InputState, KeyEventsEditTheKeyboardText)
{
    struct Case
    {
        const char* what;
        const char* initial;
        // Each inner list is queued whole before one step. An empty list runs a step without new
        // events, which gives a release held back from the step before time to arrive.
        std::vector<std::vector<KeyEventCase>> steps; // the events queued before each step
        const char* expected;
        int32_t lastChar;
    };
    // Text is edited by the character or by the backspace key itself: {0, 8, 0} has no character
    // and still turns "ab" into "a". The release of 65 also carries a character, but the result is
    // "A" and not "AA". The text is kept as UTF-8, so 0xE9 becomes C3 A9, while the last character
    // stays the code point.
    const Case cases[] = {
        {"backspace on an empty text leaves it empty", "", {{{0, 8, 8}}}, "", 8},
        {"characters are added and the backspace key takes the last off",
         "",
         {{{0, 65, 'a'}, {0, 66, 'b'}}, {{0, 8, 0}}},
         "a",
         0},
        {"a control character other than backspace changes nothing", "x", {{{0, 9, 9}}}, "x", 9},
        {"a keystroke types once: its release carries nothing", "", {{{0, 65, 65}, {1, 65, 65}}, {}}, "A", 65},
        {"a backspace keystroke takes one character off", "abc", {{{0, 8, 8}, {1, 8, 8}}, {}}, "ab", 8},
        {"multi-byte characters", "", {{{0, 0, 0xE9}}, {{0, 0, 0x1F600}}}, "\xC3\xA9\xF0\x9F\x98\x80", 0x1F600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IO_Init();
        IO_SetKeyboardString(c.initial);
        for (const std::vector<KeyEventCase>& step : c.steps)
        {
            QueueKeys(step);
            IO_StartStep();
        }
        EXPECT_STREQ(IO_GetKeyboardString(), c.expected);
        EXPECT_EQ(IO_GetLastChar(), c.lastChar);
    }
}

TEST_F(InputState, AFullTextTakesNothingButBackspace)
{
    // One short of the limit, so the first character typed still fits and the second does not.
    const std::string full(1023, 'a');
    IO_SetKeyboardString(full.c_str());
    QueueKeys({{0, 66, 'b'}});
    IO_StartStep();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), full + "b") << "the 1,024th character fits";
    QueueKeys({{0, 67, 'c'}});
    IO_StartStep();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), full + "b") << "a full text keeps what it holds";
    // The character is recorded as the last one even though the full text did not take it.
    EXPECT_EQ(IO_GetLastChar(), 'c');
    QueueKeys({{0, 8, 8}});
    IO_StartStep();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), full);

    IO_SetKeyboardString(std::string(2000, 'z').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u) << "a set text is cut at 1,024";
}

TEST_F(InputState, TheCurrentKeyIsTheLatestKeyStillHeld)
{
    // The keys queued before a step and the two values after it. currentKey falls back to the
    // newest key still down, while lastKey follows presses and ignores releases.
    struct Step
    {
        std::vector<KeyEventCase> events;
        int32_t currentKey;
        int32_t lastKey;
    };
    // Releasing 66 brings back 65, which is still held. When 67 goes down and 65 up in one step,
    // 67 is current. At the end 67 is released first, which gives 65, and then 65, which gives 0,
    // while the last key stays 67.
    const Step steps[] = {
        {{{0, 65, 'a'}}, 65, 65},
        {{{0, 66, 'b'}}, 66, 66},
        {{{1, 66, 0}}, 65, 66},
        {{{0, 67, 'c'}, {1, 65, 0}}, 67, 67},
        {{{0, 65, 'a'}}, 65, 65},
        {{{0, 67, 'c'}}, 67, 67}, // a held key repeating is the latest again
        {{{1, 67, 0}}, 65, 67},
        {{{1, 65, 0}}, 0, 67},
    };
    for (size_t n = 0; n < std::size(steps); ++n)
    {
        QueueKeys(steps[n].events);
        IO_StartStep();
        EXPECT_EQ(IO_GetKey(), steps[n].currentKey) << "step " << n + 1;
        EXPECT_EQ(IO_GetLastKey(), steps[n].lastKey) << "step " << n + 1;
    }
    IO_SetKey(70);
    IO_StartStep();
    EXPECT_EQ(IO_GetKey(), 70) << "a script's value stays until a key says otherwise";
}

TEST_F(InputState, TheKeyMapTranslatesAtQueueTime)
{
    IO_SetKeyMap(65, 90);
    EXPECT_EQ(IO_GetKeyMap(65), 90);
    QueueKeys({{0, 65, 'a'}});
    // The first event is still waiting when the map is reset. Both are handled in the same step,
    // so 90 for one and 66 for the other shows that translation does not wait for that step.
    IO_ResetKeyMap();
    QueueKeys({{0, 66, 'b'}});
    IO_StartStep();
    EXPECT_TRUE(IO_KeyPressed(90)) << "mapped when queued, before the reset";
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_TRUE(IO_KeyPressed(66));
    EXPECT_EQ(IO_GetKeyMap(65), 65);
}

TEST_F(InputState, TheOnScreenKeyboardTextShowsAtTheNextEventPass)
{
    IO_SetKeyboardString("old");
    const uint32_t text[] = {'h', 0xE9};
    IO_SetKeyboardText(text, 2);
    // The text waits for the step, but the last character and the last key change at once, both to
    // the final code point given.
    EXPECT_STREQ(IO_GetKeyboardString(), "old");
    EXPECT_EQ(IO_GetLastChar(), 0xE9);
    EXPECT_EQ(IO_GetLastKey(), 0xE9);
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9");
    // A count of 0 empties the text whatever the array holds, again at the next step.
    IO_SetKeyboardText(text, 0);
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "an empty text changes nothing else";
}

TEST_F(InputState, ShiftFollowsEitherSideAndPositionsAndDpiAreKept)
{
    // 160 and 161 are the two sides of Shift. Both feed key 16, which stands for either one.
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
    // Puts the resolution back by hand, as it is global and other tests expect the default.
    Display_SetDPI(IO_DEFAULT_DPI, IO_DEFAULT_DPI);
    // With one side up the other still holds key 16, so there is no release yet. That comes when
    // 161 goes up as well.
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
