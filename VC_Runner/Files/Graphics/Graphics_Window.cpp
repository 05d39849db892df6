#include "Graphics/Graphics_Window.h"

#include "IO/IO_Main.h"

namespace
{
struct WindowRecord
{
    int32_t width = 640;
    int32_t height = 480;
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    int32_t createdWidth = 640;
    int32_t createdHeight = 480;
    uint32_t colour = 0xFF000000;
};
WindowRecord g_windowRecord;
} // namespace

void GR_Window_Create(int32_t width, int32_t height)
{
    g_windowRecord.clientWidth = g_windowRecord.createdWidth = width;
    g_windowRecord.clientHeight = g_windowRecord.createdHeight = height;
}

void GR_Window_Release() {}

void GR_Window_SetDrawableSize(int32_t width, int32_t height)
{
    g_windowRecord.width = g_windowRecord.clientWidth = width;
    g_windowRecord.height = g_windowRecord.clientHeight = height;
}

int32_t GR_Window_GetWidth()
{
    return g_windowRecord.width;
}

int32_t GR_Window_GetHeight()
{
    return g_windowRecord.height;
}

int32_t GR_Window_GetClientWidth()
{
    return g_windowRecord.clientWidth;
}

int32_t GR_Window_GetClientHeight()
{
    return g_windowRecord.clientHeight;
}

int32_t GR_Window_GetCreatedWidth()
{
    return g_windowRecord.createdWidth;
}

int32_t GR_Window_GetCreatedHeight()
{
    return g_windowRecord.createdHeight;
}

void GR_Window_SetColour(uint32_t colour)
{
    g_windowRecord.colour = colour | 0xFF000000;
}

uint32_t GR_Window_GetColour()
{
    return g_windowRecord.colour & 0xFFFFFF;
}

int32_t Window_GetDeviceMouseRoomX(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT ? Device_GetRawX(device) : 0;
}

int32_t Window_GetDeviceMouseRoomY(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT ? Device_GetRawY(device) : 0;
}
