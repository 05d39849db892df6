// The platform's raw input as it arrives: key events in order, one button word and one window
// position per pointer device, the wheel delta, the display's dots per inch and the window size.
// The platform (or a test) posts; the engine takes everything once per step. Knows nothing of the
// engine. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace host
{
constexpr int32_t INPUT_DEVICE_COUNT = 10;
// Bits of a button word: bits 0..4 buttons 1..5 held; this bit marks a press that came from a touch.
constexpr uint32_t INPUT_BUTTON_TOUCH = 0x40000000u;
constexpr float INPUT_DEFAULT_DPI = 160.0f;

struct InputKeyEvent
{
    bool down;
    int32_t key;
    int32_t character; // code point, 0 for none
};

// Everything the engine takes in one step.
struct InputSnapshot
{
    std::vector<InputKeyEvent> keys; // in posting order
    uint32_t buttons[INPUT_DEVICE_COUNT] = {};
    int32_t x[INPUT_DEVICE_COUNT] = {};
    int32_t y[INPUT_DEVICE_COUNT] = {};
    float wheel = 0;
    float dpiX = INPUT_DEFAULT_DPI, dpiY = INPUT_DEFAULT_DPI;
    int32_t windowWidth = 0, windowHeight = 0;
};

// A key going down or up, queued in order.
void Input_PostKey(bool down, int32_t key, int32_t character);
// The button word of a device (devices outside 0..9 are ignored).
void Input_SetButtons(int32_t device, uint32_t buttons);
// The button word a device has now (0 for devices outside 0..9).
uint32_t Input_PeekButtons(int32_t device);
// The device's position in window pixels.
void Input_SetPosition(int32_t device, int32_t x, int32_t y);
// Wheel movement, accumulated until taken (positive: up).
void Input_AddWheel(float delta);
// Dots per inch of the display (160 until set; values of 0 or less are ignored).
void Input_SetDPI(float x, float y);
void Input_SetWindowSize(int32_t width, int32_t height);

// The engine's drain: copies the devices, the DPI and the window size into `out` and moves the
// queued key events and the wheel delta there (the queue and the delta are empty afterwards). `out`
// keeps its key vector's storage.
void Input_Take(InputSnapshot* out);
// Everything back to its start: no keys queued, buttons up, positions 0, no wheel, 160 DPI.
void Input_Reset();

// For tests: resets the input when made and when it goes.
class InputTestScope
{
  public:
    InputTestScope() { Input_Reset(); }
    ~InputTestScope() { Input_Reset(); }
    InputTestScope(const InputTestScope&) = delete;
    InputTestScope& operator=(const InputTestScope&) = delete;
};
} // namespace host
