// The game view's input: fingers, pointer clicks, taps and hover through the touch slots into the
// pointer devices and the touch records, and hardware keys through the key map into the key
// tables, all sent as host input events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchStep.h"

namespace
{
// Injects fingers, mouse buttons, taps, hover, wheel turns and keys into the host's stream, then
// runs Step and checks the tables that result. Step comes from the touchstep base and returns how
// many touch records the pass produced; Records() holds them afterwards. A touch first gets a slot
// and then, if one is free, a pointer device, so the tests check slots and devices separately.
// Reset gives a table-driven case a fresh start. The key map is checked on its own first and then
// through whole keystrokes, and a pseudo-random mix of input closes the file.
class ViewInput : public ::testing::Test, public touchstep::TouchStepTest
{
  protected:
    // A missing record comes back empty, so it shows up as a failed expectation and not as a read
    // past the end.
    PendingTouchRecord Record(size_t n) const { return n < Records().size() ? Records()[n] : PendingTouchRecord{}; }
};

TEST_F(ViewInput, TheEleventhFingerGetsASlotWithoutADevice)
{
    // Finger ids start at 1 and devices at 0: finger 3 goes down at x = 30 and is expected on
    // device 2, where 10 * (2 + 1) = 30. Finger 11 is left with slot 10 and no device.
    for (int64_t finger = 1; finger <= 11; ++finger)
        host::Input_InjectFinger(host::HostInputType::FingerDown, finger, 10.0 * finger, 20.0);
    ASSERT_EQ(Step(), 11);
    for (int32_t d = 0; d < 10; ++d)
    {
        SCOPED_TRACE(d);
        EXPECT_EQ(Touch_GetDeviceSlot(d), d);
        EXPECT_TRUE(IO_ButtonPressed(1, d));
        EXPECT_EQ(IO_GetDeviceButtonWord(d), 1u | IO_BUTTON_TOUCH);
        EXPECT_EQ(Device_GetRawX(d), 10 * (d + 1));
        EXPECT_EQ(Record(d).device, d);
        // Bit 0 of the state marks a touch that has not been reported before: 0x80000003 now,
        // 0x80000002 from the next pass on. The cast keeps the comparison with the high bit
        // unsigned.
        EXPECT_EQ(static_cast<uint32_t>(Record(d).state), 0x80000003u) << "new in its first report";
    }
    EXPECT_EQ(Record(10).device, -1);
    EXPECT_EQ(Record(10).x, 110);
    EXPECT_EQ(VirtualKey_PendingTouchRecords()[0].state, 0) << "the input step took the records";
    EXPECT_TRUE(Touch_GetSlot(10).hasTouch);

    // No new input was injected; touches that are held are reported again on each pass.
    ASSERT_EQ(Step(), 11);
    EXPECT_EQ(static_cast<uint32_t>(Record(0).state), 0x80000002u) << "reported before";
    EXPECT_EQ(Record(10).device, -1) << "never reported with a device";

    host::Input_InjectFinger(host::HostInputType::FingerUp, 11, 110, 20);
    EXPECT_EQ(Step(), 10);
    EXPECT_FALSE(Touch_GetSlot(10).hasTouch) << "released normally";
    // Device 9 belongs to finger 10, the last one that got a device.
    EXPECT_TRUE(IO_ButtonDown(1, 9)) << "the others stay down";

    host::Input_InjectFinger(host::HostInputType::FingerUp, 1, 10, 20);
    EXPECT_EQ(Step(), 9);
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    // Slots 0 and 10 are both free by now, and the lower one is taken. Finger 12 therefore lands
    // on device 0, which finger 1 has just left.
    host::Input_InjectFinger(host::HostInputType::FingerDown, 12, 70, 80);
    EXPECT_EQ(Step(), 10);
    EXPECT_EQ(Touch_GetDeviceSlot(0), 0) << "a new finger takes the freed slot and device";
    EXPECT_EQ(Device_GetRawY(0), 80);
}

TEST_F(ViewInput, PointerClicks)
{
    // One button event and what is expected after the pass that handles it. A slot of -1 means
    // that no touch owns device 0, even though its button word may have changed.
    struct Action
    {
        bool down;
        int32_t button;
        uint32_t expectedWord; // device 0's word after the pass
        int32_t expectedRecords;
        int32_t expectedDevice0Slot;
    };
    struct Case
    {
        const char* what;
        std::vector<Action> actions;
    };
    // Left, right and middle set bits 0, 1 and 2, giving 1, 2 and 4. Only the left button counts
    // as a touch, and its touch flag stays in the word after the release has cleared bit 0.
    const Case cases[] = {
        {"a secondary click sets bit 1, takes no device and writes no record; its release clears bits 0-4",
         {{true, host::HOST_MOUSE_RIGHT, 2u, 0, -1}, {false, host::HOST_MOUSE_RIGHT, 0u, 0, -1}}},
        {"the left button is a primary touch on device 0",
         {{true, host::HOST_MOUSE_LEFT, 1u | IO_BUTTON_TOUCH, 1, 0}, {false, host::HOST_MOUSE_LEFT, IO_BUTTON_TOUCH, 0, -1}}},
        {"a secondary click while the left button holds device 0 adds nothing",
         {{true, host::HOST_MOUSE_LEFT, 1u | IO_BUTTON_TOUCH, 1, 0}, {true, host::HOST_MOUSE_RIGHT, 1u | IO_BUTTON_TOUCH, 1, 0}}},
        {"a middle click sets bit 2", {{true, host::HOST_MOUSE_MIDDLE, 4u, 0, -1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The last two cases end with buttons still held, so a case must not begin with what the
        // one before it left.
        Reset();
        for (size_t n = 0; n < c.actions.size(); ++n)
        {
            const Action& a = c.actions[n];
            host::Input_InjectMouseButton(a.down, a.button, 20, 30);
            EXPECT_EQ(Step(), a.expectedRecords) << "action " << n;
            EXPECT_EQ(IO_GetDeviceButtonWord(0), a.expectedWord) << "action " << n;
            EXPECT_EQ(Touch_GetDeviceSlot(0), a.expectedDevice0Slot) << "action " << n;
        }
    }
    // The table above checks only the word and the slot. This part checks the pressed and released
    // edges of button 2, starting without the middle button that the last case left down.
    Reset();
    host::Input_InjectMouseButton(true, host::HOST_MOUSE_RIGHT, 20, 30);
    Step();
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    host::Input_InjectMouseButton(false, host::HOST_MOUSE_RIGHT, 20, 30);
    Step();
    EXPECT_TRUE(IO_ButtonReleased(2, 0));
}

TEST_F(ViewInput, ATapIsHeldForOnePassWhenNoTouchIs)
{
    host::Input_InjectTap(5, 6);
    // A tap has no up event of its own. It is down for this one pass, and the next pass releases
    // the button and frees both slot and device.
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(static_cast<uint32_t>(Record(0).state), 0x80000006u) << "a tap is reported with its new bit already cleared";
    EXPECT_EQ(Record(0).device, 0);
    EXPECT_TRUE(IO_ButtonPressed(1, 0));
    EXPECT_EQ(Device_GetRawX(0), 5);
    EXPECT_EQ(Device_GetRawY(0), 6);
    EXPECT_EQ(Step(), 0);
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_EQ(Touch_GetDeviceSlot(0), -1);
    EXPECT_EQ(Touch_GetSlot(0).flags, 0u);

    host::Input_InjectFinger(host::HostInputType::FingerDown, 1, 50, 50);
    Step();
    host::Input_InjectTap(5, 6);
    EXPECT_EQ(Step(), 1) << "only the finger reports";
    // The finger owns device 0, so an accepted tap would have shown up on device 1.
    EXPECT_EQ(Touch_GetDeviceSlot(1), -1) << "a tap while a touch is held is ignored";
    host::Input_InjectFinger(host::HostInputType::FingerUp, 1, 50, 50);
    Step();

    // Once the touch is gone a tap works again.
    host::Input_InjectTap(7, 8);
    Step();
    EXPECT_EQ(Touch_GetDeviceSlot(0), 0);
}

TEST_F(ViewInput, AStillTouchCountsStationaryFrames)
{
    host::Input_InjectFinger(host::HostInputType::FingerDown, 7, 100, 50);
    // The pass that handles the finger going down counts 0, and each pass without movement adds
    // one: 0, 1, 2, then 0 on the move and 1 after it.
    Step();
    EXPECT_EQ(Touch_GetSlot(0).stationaryFrames, 0);
    Step();
    Step();
    EXPECT_EQ(Touch_GetSlot(0).stationaryFrames, 2);
    host::Input_InjectFinger(host::HostInputType::FingerMove, 7, 110, 60);
    Step();
    EXPECT_EQ(Touch_GetSlot(0).stationaryFrames, 0) << "a move resets the count";
    Step();
    EXPECT_EQ(Touch_GetSlot(0).stationaryFrames, 1);
}

TEST_F(ViewInput, PositionsInPointsAreScaledToPixels)
{
    // Going down, the device scales first and then drops the fraction: 100.4 * 3 = 301.2 gives
    // 301. The record drops it first: 100 * 3 = 300. A move uses the second order on the device
    // too, so 110.9 gives 330 and not 332.
    EAGLView_SetContentScale(3.0f);
    host::Input_InjectFinger(host::HostInputType::FingerDown, 7, 100.4, 50.6);
    Step();
    EXPECT_EQ(Device_GetRawX(0), 301);
    EXPECT_EQ(Device_GetRawY(0), 151);
    EXPECT_EQ(Record(0).x, 300) << "records scale the whole points";
    EXPECT_EQ(Record(0).y, 150);
    host::Input_InjectFinger(host::HostInputType::FingerMove, 7, 110.9, 60.2);
    Step();
    EXPECT_EQ(Device_GetRawX(0), 330) << "a move scales the whole points";
    EXPECT_EQ(Device_GetRawY(0), 180);
}

TEST_F(ViewInput, HoverMovesDeviceZero)
{
    host::Input_InjectMouseMove(40, 41);
    Step();
    EXPECT_EQ(Device_GetRawX(0), 40);
    EXPECT_EQ(Device_GetRawY(0), 41);
    EXPECT_FALSE(IO_ButtonDown(1, 0)) << "hover presses nothing";

    host::Input_InjectMouseButton(true, host::HOST_MOUSE_LEFT, 40, 41);
    // The press and the move are handled in the same pass, so the device ends at the later
    // position with the button down.
    host::Input_InjectMouseMove(60, 70);
    Step();
    EXPECT_EQ(Device_GetRawX(0), 60) << "a drag moves the primary touch";
    EXPECT_TRUE(IO_ButtonDown(1, 0));
}

TEST_F(ViewInput, TheWheelScrollsForOneStep)
{
    host::Input_InjectWheel(0, 1);
    Step();
    EXPECT_TRUE(IO_WheelUp(0));
    // Each direction lasts for one step: this pass sets down and clears up, and the pass without
    // wheel input clears down.
    host::Input_InjectWheel(0, -1);
    Step();
    EXPECT_TRUE(IO_WheelDown(0));
    EXPECT_FALSE(IO_WheelUp(0));
    Step();
    EXPECT_FALSE(IO_WheelDown(0));
}

TEST(ViewKeyMap, HidUsagesToEngineKeys)
{
    // usage is the HID code of the key and typed the character that came with it; mapped is the
    // expected return value.
    struct Case
    {
        const char* what;
        int32_t usage;
        int32_t typed;
        bool mapped;
        int32_t key;
        int32_t character;
    };
    // Letters become upper-case codes, so usage 4 gives 65 and usage 29 gives 90, whatever the
    // case of the typed character. Keypad digits start at 96, so keypad 5 gives 101. A key without
    // a code is still mapped when it brings a character, with key 0.
    const Case cases[] = {
        {"keypad 5", 93, '5', true, 101, '5'},
        {"keypad 0 gives its digit whatever was typed", 98, 0, true, 96, '0'},
        {"Return gives no character", 40, '\r', true, 13, 0},
        {"Return2", 158, 'x', true, 13, 0},
        {"keypad Enter", 88, 0, true, 13, 13},
        {"Tab", 43, 0, true, 9, 9},
        {"A keeps the typed character", 4, 'a', true, 65, 'a'},
        {"Z", 29, 'Z', true, 90, 'Z'},
        {"0 after 1..9", 39, '0', true, 48, '0'},
        {"F12", 69, 0, true, 123, 0},
        {"non-US backslash", 100, '<', true, 220, '<'},
        {"right alt", 230, 0, true, 165, 0},
        {"an unknown key with a character", 135, 0xE9, true, 0, 0xE9},
        {"an unknown key without one", 135, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The -1 start values show up in the checks if a mapped key leaves an output unwritten.
        int32_t key = -1, character = -1;
        ASSERT_EQ(EAGLView_MapKey(c.usage, c.typed, &key, &character), c.mapped);
        if (!c.mapped) continue;
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(character, c.character);
    }
}

TEST_F(ViewInput, AKeystrokeThroughTheKeyMapTypesOnce)
{
    host::Input_InjectKey(true, 93, '5');
    Step();
    EXPECT_TRUE(IO_KeyPressed(101));
    EXPECT_EQ(IO_GetLastChar(), '5');
    EXPECT_EQ(IO_GetKey(), 101);
    host::Input_InjectKey(false, 93, '5');
    Step();
    EXPECT_TRUE(IO_KeyReleased(101));
    EXPECT_STREQ(IO_GetKeyboardString(), "5") << "the release types nothing";
    EXPECT_EQ(IO_GetKey(), 0);

    host::Input_InjectKey(true, 135, 0);
    Step();
    EXPECT_FALSE(IO_AnyKeyOutOfRangePressed()) << "an unmapped key is not queued";
    // The first field says whether the press carries a key. The next line returns true for a key
    // the map does not know, so being consumed does not mean being queued.
    EXPECT_FALSE(View().pressesBegan({ViewPress{false, 4, 'a'}})) << "a press without a key goes on";
    EXPECT_TRUE(View().pressesBegan({ViewPress{true, 135, 0}})) << "a press with a key is consumed";
}

// Any mix of fingers, clicks and taps leaves the devices and slots consistent, and once everything
// is up every slot and device is free again.
TEST_F(ViewInput, MixedInputNeverLeaksASlotOrADevice)
{
    // The fixed seed repeats the same input on every run, so a failing step number can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a short
        // period. The result lies in 0 to n - 1, so n must not be zero.
        return (seed >> 16) % n;
    };
    // The test's own record of what is held. It turns each finger or button event into the
    // opposite of the last one and tells the end of the test what to release. Buttons run from 1
    // to 5, so index 0 stays unused.
    bool fingerDown[16] = {};
    bool mouseDown[6] = {};
    for (int32_t step = 0; step < 400; ++step)
    {
        for (uint32_t events = next(4); events > 0; --events)
        {
            // Out of ten draws, five toggle a finger, two move one, two toggle a mouse button and
            // one is a tap. A move may name a finger that is not down.
            const uint32_t what = next(10);
            const double x = next(640), y = next(480);
            if (what < 5)
            {
                const int64_t finger = next(16);
                const bool down = !fingerDown[finger];
                fingerDown[finger] = down;
                host::Input_InjectFinger(down ? host::HostInputType::FingerDown : host::HostInputType::FingerUp,
                                         finger, x, y);
            }
            else if (what < 7)
                host::Input_InjectFinger(host::HostInputType::FingerMove, next(16), x, y);
            else if (what < 9)
            {
                const int32_t button = 1 + static_cast<int32_t>(next(5));
                mouseDown[button] = !mouseDown[button];
                host::Input_InjectMouseButton(mouseDown[button], button, x, y);
            }
            else
                host::Input_InjectTap(x, y);
        }
        Step();
        // After each pass a device in use must point to a slot with a touch or a pending tap, and
        // two devices must not share a slot. Starting at d + 1 checks each pair once.
        for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        {
            const int32_t slot = Touch_GetDeviceSlot(d);
            if (slot < 0) continue;
            const TouchSlotInfo info = Touch_GetSlot(slot);
            ASSERT_TRUE(info.hasTouch || (info.flags & TOUCH_SLOT_TAP) != 0) << "step " << step << " device " << d;
            for (int32_t other = d + 1; other < IO_DEVICE_COUNT; ++other)
                ASSERT_NE(Touch_GetDeviceSlot(other), slot) << "step " << step;
        }
    }
    for (int64_t finger = 0; finger < 16; ++finger)
        if (fingerDown[finger]) host::Input_InjectFinger(host::HostInputType::FingerUp, finger, 0, 0);
    for (int32_t button = 1; button <= 5; ++button)
        if (mouseDown[button]) host::Input_InjectMouseButton(false, button, 0, 0);
    Step();
    Step();
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
    {
        EXPECT_EQ(Touch_GetDeviceSlot(d), -1) << d;
        // The word is masked because its touch flag can outlast the touch, as PointerClicks shows.
        EXPECT_EQ(IO_GetDeviceButtonWord(d) & IO_BUTTONS_HELD, 0u) << d;
    }
    for (int32_t slot = 0; slot < TOUCH_SLOT_COUNT; ++slot)
    {
        const TouchSlotInfo info = Touch_GetSlot(slot);
        EXPECT_FALSE(info.hasTouch) << slot;
        EXPECT_EQ(info.flags & TOUCH_SLOT_TAP, 0u) << slot;
    }
}
} // namespace
