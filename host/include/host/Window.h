// The on-screen window (SDL2 video): shows each presented frame, reads back what it shows, and
// tells when the user closed it. Video is started as its own SDL subsystem, so other SDL users
// (audio) start and stop theirs independently. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Frame.h"

namespace host
{
// True when SDL video can start (a display is present); stops it again.
bool Window_DisplayAvailable();
// Opens a window of `width` × `height` pixels. False with a message in `error`.
bool Window_Open(int32_t width, int32_t height, const char* title, std::string* error);
bool Window_IsOpen();
// Gives the open window a new size in pixels (frames are then shown at that size). False with a
// message in `error`; nothing happens without a window.
bool Window_SetSize(int32_t width, int32_t height, std::string* error);
// The open window's size in pixels; false (outputs untouched) without a window.
bool Window_GetSize(int32_t* width, int32_t* height);
// Desktop window modes of the open window: fullscreen at the display's own mode when `borderless`
// (desktop fullscreen), else at the window's mode; windowed when `fullscreen` is false. Nothing
// happens without a window.
void Window_SetFullscreen(bool fullscreen, bool borderless);
// The open window's top-left corner on the display, in pixels; nothing happens without a window.
void Window_SetPosition(int32_t x, int32_t y);
// The smallest size the user can give the open window; nothing happens without a window.
void Window_SetMinimumSize(int32_t width, int32_t height);
// Shows or hides the mouse cursor over the open window; nothing happens without a window.
void Window_ShowCursor(bool shown);
// The size of the display the open window is on; false (outputs untouched) without a window or
// when the display does not tell.
bool Window_GetDisplaySize(int32_t* width, int32_t* height);
// SDL's text input (the on-screen keyboard's stand-in): typed text arrives as Text events of the
// input stream while it is on. Nothing happens without a window.
void Window_StartTextInput();
void Window_StopTextInput();
// The refresh rate of the window's display in frames per second; 0 when it is not known or no
// window is open.
int32_t Window_RefreshRate();
// The screen saver (the display's idle timer): on unless switched off. Kept while no window is
// open and applied when one opens.
void Window_SetScreenSaverEnabled(bool enabled);
bool Window_ScreenSaverEnabled();
// A modal message box with its buttons (the first is the default), over the window when one is open.
// The index of the button chosen; -1 when no message box can be shown (no display) or it was
// closed without a choice.
int32_t Window_ShowMessageBox(const char* title, const char* message, const std::vector<std::string>& buttons);

// Shows `frame` (scaled to the window when the sizes differ).
void Window_Show(const FrameImage& frame);
// Takes the pending window events into the input stream (host/Input.h); false once the window was
// closed (or is not open).
bool Window_PumpEvents();
// What the window shows now, as RGBA8 rows top-down.
bool Window_ReadPixels(FrameImage* out);
void Window_Close();

// A frame sink that shows frames in the window.
class WindowSink : public FrameSink
{
  public:
    void ShowFrame(const FrameImage& frame) override { Window_Show(frame); }
};
} // namespace host
