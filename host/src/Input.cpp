#include "host/Input.h"

namespace host
{
namespace
{
InputSnapshot g_pendingInput;

bool InputDeviceInRange(int32_t device)
{
    return device >= 0 && device < INPUT_DEVICE_COUNT;
}
} // namespace

void Input_PostKey(bool down, int32_t key, int32_t character)
{
    g_pendingInput.keys.push_back({down, key, character});
}

void Input_SetButtons(int32_t device, uint32_t buttons)
{
    if (InputDeviceInRange(device)) g_pendingInput.buttons[device] = buttons;
}

uint32_t Input_PeekButtons(int32_t device)
{
    return InputDeviceInRange(device) ? g_pendingInput.buttons[device] : 0;
}

void Input_SetPosition(int32_t device, int32_t x, int32_t y)
{
    if (!InputDeviceInRange(device)) return;
    g_pendingInput.x[device] = x;
    g_pendingInput.y[device] = y;
}

void Input_AddWheel(float delta)
{
    g_pendingInput.wheel += delta;
}

void Input_SetDPI(float x, float y)
{
    if (x > 0) g_pendingInput.dpiX = x;
    if (y > 0) g_pendingInput.dpiY = y;
}

void Input_SetWindowSize(int32_t width, int32_t height)
{
    g_pendingInput.windowWidth = width;
    g_pendingInput.windowHeight = height;
}

void Input_Take(InputSnapshot* out)
{
    out->keys.clear();
    out->keys.swap(g_pendingInput.keys);
    for (int32_t d = 0; d < INPUT_DEVICE_COUNT; ++d)
    {
        out->buttons[d] = g_pendingInput.buttons[d];
        out->x[d] = g_pendingInput.x[d];
        out->y[d] = g_pendingInput.y[d];
    }
    out->wheel = g_pendingInput.wheel;
    g_pendingInput.wheel = 0;
    out->dpiX = g_pendingInput.dpiX;
    out->dpiY = g_pendingInput.dpiY;
    out->windowWidth = g_pendingInput.windowWidth;
    out->windowHeight = g_pendingInput.windowHeight;
}

void Input_Reset()
{
    std::vector<InputKeyEvent> keys;
    keys.swap(g_pendingInput.keys);
    keys.clear();
    g_pendingInput = InputSnapshot{};
    g_pendingInput.keys.swap(keys);
}
} // namespace host
