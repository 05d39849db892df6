#include "App/Device_Input.h"

#include "Graphics/Graphics_View.h"

namespace
{
struct DevicePositions
{
    float x[DEVICE_POINTER_COUNT] = {};
    float y[DEVICE_POINTER_COUNT] = {};
};
DevicePositions g_devicePositions;

bool DeviceInRange(int32_t device)
{
    return device >= 0 && device < DEVICE_POINTER_COUNT;
}
} // namespace

float Device_GetRawX(int32_t device)
{
    return DeviceInRange(device) ? g_devicePositions.x[device] : 0.0f;
}

float Device_GetRawY(int32_t device)
{
    return DeviceInRange(device) ? g_devicePositions.y[device] : 0.0f;
}

void Device_SetRawPosition(int32_t device, float x, float y)
{
    if (!DeviceInRange(device)) return;
    g_devicePositions.x[device] = x;
    g_devicePositions.y[device] = y;
}

void Device_ClearPositions()
{
    g_devicePositions = DevicePositions{};
}

void Device_InstallPointerSource()
{
    Window_SetPointerSource(Device_GetRawX, Device_GetRawY);
}
