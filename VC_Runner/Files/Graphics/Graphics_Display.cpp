/*
 * Keeps the display settings in one file-wide state and reaches the platform through function
 * pointers that may be null. The orientation is not kept but asked for on each call.
 */
#include "Graphics/Graphics_Display.h"

namespace
{
struct DisplayState
{
    bool statusBarHidden = false;
    int32_t windowMode = GR_WINDOW_MODE_DEFAULT;
};
DisplayState g_displayState;
GRDisplayPlatform g_displayPlatform;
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
    // The value is stored first, so the getter answers alike with or without a platform.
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

void GR_Display_Reset()
{
    g_displayState = DisplayState{};
}
