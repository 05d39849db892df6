// The engine window: the back-buffer (window) size W × H and the client size that the platform
// renderer sets, the size the "Create Window" start-up step asked for, and the window colour.
#pragma once

#include <cstdint>

// The "Create Window" step: the client size and the created size become (width, height).
void GR_Window_Create(int32_t width, int32_t height);
void GR_Window_Release();
// The renderer's drawable size: window size and client size together.
void GR_Window_SetDrawableSize(int32_t width, int32_t height);
int32_t GR_Window_GetWidth();
int32_t GR_Window_GetHeight();
int32_t GR_Window_GetClientWidth();
int32_t GR_Window_GetClientHeight();
int32_t GR_Window_GetCreatedWidth();
int32_t GR_Window_GetCreatedHeight();
// Stored with an opaque alpha byte; read back without it.
void GR_Window_SetColour(uint32_t colour);
uint32_t GR_Window_GetColour();

// Pointer device 0..9's position in room coordinates (0 for other devices). With no views mapping
// window to room, the device's raw window position.
int32_t Window_GetDeviceMouseRoomX(int32_t device);
int32_t Window_GetDeviceMouseRoomY(int32_t device);
