// The display settings that the display and window built-ins keep and the platform layer answers:
// the orientation and the status bar (through functions the platform installs), the window mode
// that decides whether captions are kept. The vector sprites' anti-aliasing is the sprite module's.
#pragma once

#include <cstdint>

// What the platform layer gives the display: its orientation code (0 landscape, 1 portrait,
// 2 landscape flipped, 3 portrait flipped, -1 unknown) and the status-bar switch. Without an
// installed platform the orientation is -1 and the status-bar bit is only stored.
struct GRDisplayPlatform
{
    int32_t (*getOrientation)() = nullptr;
    void (*setStatusBarHidden)(bool hidden) = nullptr;
};
void GR_Display_SetPlatform(const GRDisplayPlatform& platform);
int32_t GR_Display_GetOrientation();
void GR_Display_SetStatusBarHidden(bool hidden);
bool GR_Display_GetStatusBarHidden();

// The window mode 1-4 (3 at start): captions are kept in modes 2 and 3 only.
constexpr int32_t GR_WINDOW_MODE_DEFAULT = 3;
void GR_Display_SetWindowMode(int32_t mode);
int32_t GR_Display_GetWindowMode();

// Game end: every setting back to its start value (the installed platform stays).
void GR_Display_Reset();
