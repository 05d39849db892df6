// Frame tests driven by the input state as the game view leaves it: the fixture resets the engine's
// input state, installs the pointer source of the platform layer and gives the window the room's
// size, so window pixels are room pixels unless a test sizes them apart. Input set between frames
// is taken at the start of the next one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "App/Device_Input.h"
#include "FrameGame.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "Run/Run_Gesture.h"

namespace inputframe
{
class InputFrameTest : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_savedWidth = GR_Window_GetWidth();
        m_savedHeight = GR_Window_GetHeight();
        IO_Init();
        Run_FreeGestures();
        Gesture_ResetSettings();
        Device_InstallPointerSource();
        Window(640, 480);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        Run_FreeGestures();
        Gesture_ResetSettings();
        IO_Init();
        GR_Window_SetDrawableSize(m_savedWidth, m_savedHeight);
    }
    void Window(int32_t width, int32_t height)
    {
        GR_Window_SetDrawableSize(width, height);
    }
    // One room of the given size holding the instances.
    void OneRoom(std::vector<datafile::RoomInstance> instances, int32_t width = 640, int32_t height = 480)
    {
        datafile::RoomEntry r;
        r.name = "rm_input";
        r.width = width;
        r.height = height;
        r.instances = std::move(instances);
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    }
    static void Pointer(int32_t device, int32_t x, int32_t y, uint32_t buttons)
    {
        Device_SetRawPosition(device, x, y);
        IO_SetDeviceButtonWord(device, buttons);
    }

    int32_t m_savedWidth = 0, m_savedHeight = 0;
};
} // namespace inputframe
