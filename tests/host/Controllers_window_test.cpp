// The platform's game controllers through SDL's own path: a virtual controller attached, moved and
// detached is opened, read in the slot layout and dropped.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/Controllers.h"

TEST(HostControllers, AVirtualControllerIsOpenedReadAndDropped)
{
    // The reader starts before the controller is attached, and the empty first read assumes that
    // no real controller is plugged in.
    ASSERT_TRUE(host::Controllers_Start());
    std::vector<host::HostControllerReading> readings;
    host::Controllers_Read(&readings);
    EXPECT_TRUE(readings.empty());

    // Returns a device index, or a negative value on failure. The detach at the end needs this
    // index, not the instance id.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    host::Controllers_Read(&readings);
    ASSERT_EQ(readings.size(), 1u);
    // Reading ids are SDL's instance id plus one: instance 0 is reported as id 1.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(static_cast<SDL_JoystickID>(readings[0].id - 1));
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(readings[0].name.empty());

    // SDL only stores virtual input here and applies it at its next joystick update, so the values
    // show up in the read that follows.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    host::Controllers_Read(&readings);
    ASSERT_EQ(readings.size(), 1u);
    // Refers into the vector, so it must not be used once the vector is filled again.
    const host::HostControllerReading& r = readings[0];
    struct Button
    {
        // Three buttons, two stick directions and one trigger were set, and six slots expect 1:
        // sticks and triggers are reported as buttons too. The slots expecting 0 show that nothing
        // else is pressed.
        int index;
        float value;
    } buttons[] = {{0, 0}, {1, 1}, {12, 1}, {9, 1}, {19, 1}, {25, 1}, {22, 1}, {21, 0}, {6, 0}};
    for (const Button& b : buttons) EXPECT_EQ(r.buttons[b.index], b.value) << b.index;
    EXPECT_FLOAT_EQ(r.axes[1], 1.0f); // y grows downwards, as SDL gives it
    // Since 32767 reads as 1, -32768 would come out near -1.00003 without the clamp.
    EXPECT_FLOAT_EQ(r.axes[2], -1.0f); // clamped
    EXPECT_FLOAT_EQ(r.axes[0], 0.0f);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    host::Controllers_Read(&readings);
    EXPECT_TRUE(readings.empty());
    host::Controllers_Stop();
    EXPECT_FALSE(host::Controllers_Started());
}
