/*
 * Adapts the input state's integer raw positions to the float callbacks that the window mapping
 * takes, and resets those positions for every device index below IO_DEVICE_COUNT.
 */
#include "App/Device_Input.h"

#include "Graphics/Graphics_View.h"

namespace
{
float DeviceInputPointerX(int32_t device)
{
    return static_cast<float>(Device_GetRawX(device));
}

float DeviceInputPointerY(int32_t device)
{
    return static_cast<float>(Device_GetRawY(device));
}
} // namespace

void Device_ClearPositions()
{
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device)
        Device_SetRawPosition(device, 0, 0);
}

void Device_InstallPointerSource()
{
    Window_SetPointerSource(DeviceInputPointerX, DeviceInputPointerY);
}
