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

// The desktop window of desktop builds: whether the window built-ins act on a window at all (the
// desktop mode), and the window record they keep there. Phone builds never switch it on. The
// record alone answers the built-ins; the built-ins apply it to the on-screen window when one is
// open.
struct GRDesktopWindow
{
    bool fullscreen = false;
    bool borderless = false;
    // The windowed size and the top-left corner on the display, in pixels.
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0;
    int32_t minWidth = 0, minHeight = 0;
    int32_t cursor = 0;
};
// -1 (the default): desktop mode by the data file's configuration; 0 or 1: forced off or on (tests).
void GR_Window_SetDesktopSwitch(int32_t value);
// Start-up: chooses the mode by the switch, else by the configuration name ("Steam", "SteamMac" and
// "SteamDemo" are desktop builds), and starts the record afresh with the window at `width` × `height`.
void GR_Window_ChooseMode(const char* configName, int32_t width, int32_t height);
bool GR_Window_IsDesktop();
GRDesktopWindow& GR_Window_Desktop();
// A display size set in place of the real display's (tests; 0 × 0 clears it). The getter is false
// while none is set.
void GR_Window_SetDisplaySize(int32_t width, int32_t height);
bool GR_Window_GetSetDisplaySize(int32_t* width, int32_t* height);
