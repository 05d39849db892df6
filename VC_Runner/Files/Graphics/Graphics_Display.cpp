#include "Graphics/Graphics_Display.h"

#include <cmath>

namespace
{
struct DisplayState
{
    bool statusBarHidden = false;
    int32_t windowMode = GR_WINDOW_MODE_DEFAULT;
    bool vectorAA = false;
    float vectorAALevel = 1.0f;
    bool svgAA = false;
    float svgAALevel = 1.0f;
};
DisplayState g_displayState;
GRDisplayPlatform g_displayPlatform;

float DisplayClampLevel(float level)
{
    if (!(level > 0.0f)) return 0.0f;
    return level > 1.0f ? 1.0f : level;
}
} // namespace

void GR_Display_SetPlatform(const GRDisplayPlatform& platform)
{
    g_displayPlatform = platform;
}

int32_t GR_Display_GetOrientation()
{
    return g_displayPlatform.getOrientation != nullptr ? g_displayPlatform.getOrientation() : -1;
}

void GR_Display_SetStatusBarHidden(bool hidden)
{
    g_displayState.statusBarHidden = hidden;
    if (g_displayPlatform.setStatusBarHidden != nullptr) g_displayPlatform.setStatusBarHidden(hidden);
}

bool GR_Display_GetStatusBarHidden()
{
    return g_displayState.statusBarHidden;
}

void GR_Display_SetWindowMode(int32_t mode)
{
    g_displayState.windowMode = mode;
}

int32_t GR_Display_GetWindowMode()
{
    return g_displayState.windowMode;
}

void GR_Display_SetVectorAA(bool on)
{
    g_displayState.vectorAA = on;
}

bool GR_Display_GetVectorAA()
{
    return g_displayState.vectorAA;
}

void GR_Display_SetVectorAALevel(float level)
{
    g_displayState.vectorAALevel = DisplayClampLevel(level);
}

float GR_Display_GetVectorAALevel()
{
    return g_displayState.vectorAALevel;
}

void GR_Display_SetSvgAA(bool on)
{
    g_displayState.svgAA = on;
}

bool GR_Display_GetSvgAA()
{
    return g_displayState.svgAA;
}

void GR_Display_SetSvgAALevel(float level)
{
    g_displayState.svgAALevel = DisplayClampLevel(level);
}

float GR_Display_GetSvgAALevel()
{
    return g_displayState.svgAALevel;
}

void GR_Display_Reset()
{
    g_displayState = DisplayState{};
}
