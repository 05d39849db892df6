// The engine window: the back-buffer (window) size W × H and the client size that the platform
// renderer sets, the size the "Create Window" start-up step asked for, and the window colour.
#pragma once

#include <cstdint>
#include <string>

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
// The caption is kept (an empty text for null); the platform shows none. Null until set.
void GR_Window_SetCaption(const char* text);
const char* GR_Window_GetCaption();
void GR_Window_SetCursor(int32_t value);
int32_t GR_Window_GetCursor();
// Stored and read by nothing on this platform (-1 until set).
void GR_Window_SetMinWidth(int32_t value);
void GR_Window_SetMaxWidth(int32_t value);
void GR_Window_SetMinHeight(int32_t value);
void GR_Window_SetMaxHeight(int32_t value);
