// The display and window built-ins. On a phone the device has one full-screen view: the window and
// the display are the same size, and most window operations accept their arguments and do nothing
// so that scripts written for desktop windows keep working. In the desktop mode (Graphics_Window.h)
// the window operations keep the desktop window record and apply it to the on-screen window when
// one is open.
#include <algorithm>
#include <cmath>
#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Vector.h"
#include "host/Window.h"

namespace
{
// The display the desktop window is on: the size a test set, else the real display's, else the
// engine's display.
void DesktopDisplaySize(int32_t* width, int32_t* height)
{
    // Each query is tried in turn and its true return ends the search, so the order of these lines
    // is the priority. The last fallback has no test, so both outputs are written whichever way
    // the search ends.
    if (GR_Window_GetSetDisplaySize(width, height)) return;
    if (host::Window_GetDisplaySize(width, height)) return;
    *width = GR_GetDisplayWidth();
    *height = GR_GetDisplayHeight();
}

// In desktop mode this can differ from window_get_width, because a windowed game is smaller or
// larger than its display. Outside it both read the same engine value.
GRAPHIC_BUILTIN(F_DisplayGetWidth)
{
    if (GR_Window_IsDesktop())
    {
        // The helper fills both sizes at once; only the width is used here, and F_DisplayGetHeight
        // does the reverse.
        int32_t w = 0, h = 0;
        DesktopDisplaySize(&w, &h);
        *result = RValue::MakeReal(w);
        return;
    }
    *result = RValue::MakeReal(GR_GetDisplayWidth());
}

GRAPHIC_BUILTIN(F_DisplayGetHeight)
{
    if (GR_Window_IsDesktop())
    {
        int32_t w = 0, h = 0;
        DesktopDisplaySize(&w, &h);
        *result = RValue::MakeReal(h);
        return;
    }
    *result = RValue::MakeReal(GR_GetDisplayHeight());
}

// Reports the value kept in the run frame state; nothing is measured by this call.
GRAPHIC_BUILTIN(F_DisplayGetFrequency)
{
    *result = RValue::MakeReal(g_RunFrame.displayFrequency);
}

GRAPHIC_BUILTIN(F_DisplayGetOrientation)
{
    *result = RValue::MakeReal(GR_Display_GetOrientation());
}

// Registered with one argument, it reads two: a missing vsync keeps the current setting.
GRAPHIC_BUILTIN(F_DisplayReset)
{
    // Only the low byte of this number is used below: 8 stays 8, 256 becomes 0 and -1 becomes 255.
    const int32_t aa = KQGetInt32(args, 0);
    if (argc > 1) GR_SetVsync(KQGetBool(args, 1));
    GR_SetAntialias(aa & 0xFF);
    // The built-in only arms the countdown, and does so last, so that the vsync and anti-alias
    // settings are already stored when the countdown is acted on.
    g_DeviceResetCountdown = 1;
}

// Registered for both the x and the y getter, with the constant 0 in the desktop mode too.
GRAPHIC_BUILTIN(F_DisplayMouseGet)
{
    *result = RValue::MakeReal(0);
}

GRAPHIC_BUILTIN(F_DisplayMouseSet)
{
    // The values are dropped. The reads stay so that the arguments still go through the usual
    // conversion.
    KQGetInt32(args, 0);
    KQGetInt32(args, 1);
}

// Only sets the flag in the run frame state; no drawing is started or stopped inside this call.
GRAPHIC_BUILTIN(F_DrawEnableDrawEvent)
{
    g_RunFrame.drawEnabled = KQGetBool(args, 0);
}

// Reads no argument and changes no state; a script that tests the answer gets 0.
GRAPHIC_BUILTIN(F_DisplaySetWindowsAlternateSync)
{
    *result = RValue::MakeReal(0);
}

GRAPHIC_BUILTIN(F_DisplaySetUIVisibility)
{
    *result = RValue::MakeReal(0);
    g_NullOutput.Output("Calling DisplaySetUIVisibility\n");
    // Only bit 0 of the argument counts: 1 and 3 hide the status bar, 0 and 2 show it.
    GR_Display_SetStatusBarHidden((KQGetInt32(args, 0) & 1) != 0);
}

// A method outside the range is ignored without an error, and the earlier one stays in force. The
// test covers every integer between its two ends, so a method added outside them would be refused
// until the test is widened.
GRAPHIC_BUILTIN(F_DisplaySetTimingMethod)
{
    const int32_t method = KQGetInt32(args, 0);
    if (method >= RUN_TIMING_TIMER && method <= RUN_TIMING_DISPLAY_CYCLE_NO_WAIT)
        g_RunFrame.timingMethod = method;
}

GRAPHIC_BUILTIN(F_DisplayGetTimingMethod)
{
    *result = RValue::MakeReal(g_RunFrame.timingMethod);
}

// The margin lives in the game options, not in the run frame state that holds the timing method.
// It is stored as given and the getter below returns it unchanged.
GRAPHIC_BUILTIN(F_DisplaySetSleepMargin)
{
    g_GameOptions.sleepMargin = KQGetInt32(args, 0);
}

GRAPHIC_BUILTIN(F_DisplayGetSleepMargin)
{
    *result = RValue::MakeReal(g_GameOptions.sleepMargin);
}

// ---- vector anti-aliasing ----------------------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawEnableSwfAA)
{
    Vector_SetSWFAntiAlias(KQGetBool(args, 0));
}

// The level is handed on without clamping here. The getter asks the vector module for its level
// instead of a copy kept in this file, so it reports what that module holds.
GRAPHIC_BUILTIN(F_DrawSetSwfAALevel)
{
    Vector_SetSWFFringeLevel(KQGetFloat(args, 0));
}

GRAPHIC_BUILTIN(F_DrawGetSwfAALevel)
{
    *result = RValue::MakeReal(Vector_GetSWFFringeLevel());
}

// SVG has its own switch and level, set through calls separate from the SWF ones, so a script that
// wants both kinds changed must call both sets.
GRAPHIC_BUILTIN(F_DrawEnableSvgAA)
{
    Vector_SetSVGAntiAlias(KQGetBool(args, 0));
}

GRAPHIC_BUILTIN(F_DrawSetSvgAALevel)
{
    Vector_SetSVGFringeLevel(KQGetFloat(args, 0));
}

GRAPHIC_BUILTIN(F_DrawGetSvgAALevel)
{
    *result = RValue::MakeReal(Vector_GetSVGFringeLevel());
}

// ---- the window --------------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_WindowGetWidth)
{
    *result = RValue::MakeReal(GR_GetDisplayWidth());
}

// Not registered under a script name itself: F_DesktopWindowGetHeight falls back to it outside the
// desktop mode. F_WindowGetWidth is used in the same way.
GRAPHIC_BUILTIN(F_WindowGetHeight)
{
    *result = RValue::MakeReal(GR_GetDisplayHeight());
}

// window_set_visible is registered as a stub that does nothing, so a script cannot change this
// answer through it.
GRAPHIC_BUILTIN(F_WindowGetVisible)
{
    *result = RValue::MakeReal(Window_GetVisible());
}

GRAPHIC_BUILTIN(F_WindowSetCaption)
{
    const char* text = KQGetString(args, 0);
    const int32_t mode = GR_Display_GetWindowMode();
    // The text is read in every mode but passed on in modes 2 and 3 only. A null text becomes an
    // empty caption, so the setter is not handed a null pointer.
    if (mode == 2 || mode == 3) GR_Window_SetCaption(text != nullptr ? text : "");
}

GRAPHIC_BUILTIN(F_WindowGetCaption)
{
    const char* caption = GR_Window_GetCaption();
    // A null caption is turned into an empty string, so the script receives a string in either
    // case.
    RValue_SetString(result, caption != nullptr ? caption : "");
}

GRAPHIC_BUILTIN(F_WindowSetColour)
{
    // The cast keeps the bits of the number, so -1 becomes 0xFFFFFFFF; no bits are masked off
    // here.
    GR_Window_SetColour(static_cast<uint32_t>(KQGetInt32(args, 0)));
}

GRAPHIC_BUILTIN(F_WindowGetColour)
{
    *result = RValue::MakeReal(GR_Window_GetColour());
}

// Keeps the cursor on the engine's side. F_DesktopWindowSetCursor calls this in both modes and
// then, in desktop mode, reads the kept value back.
GRAPHIC_BUILTIN(F_WindowSetCursor)
{
    GR_Window_SetCursor(KQGetInt32(args, 0));
}

// The shared constant 0: registered directly for several getters, and the answer outside desktop
// mode for position, cursor and borderless.
GRAPHIC_BUILTIN(F_WindowRealZero)
{
    *result = RValue::MakeReal(0);
}

// The shared constant 1: the answer for window_get_showborder, and for window_get_fullscreen
// outside the desktop mode, where the one view fills the screen.
GRAPHIC_BUILTIN(F_WindowRealOne)
{
    *result = RValue::MakeReal(1);
}

GRAPHIC_BUILTIN(F_WindowMouseGetX)
{
    *result = RValue::MakeReal(Window_GetMouseX());
}

GRAPHIC_BUILTIN(F_WindowMouseGetY)
{
    *result = RValue::MakeReal(Window_GetMouseY());
}

// Argument 0 names the view and is handed on as it is; the lookup belongs to Window_GetViewMouseX.
GRAPHIC_BUILTIN(F_WindowViewMouseGetX)
{
    *result = RValue::MakeReal(Window_GetViewMouseX(KQGetInt32(args, 0)));
}

GRAPHIC_BUILTIN(F_WindowViewMouseGetY)
{
    *result = RValue::MakeReal(Window_GetViewMouseY(KQGetInt32(args, 0)));
}

// Always asks about device 0 and gives a room position, so no view has to be named, unlike the two
// built-ins above.
GRAPHIC_BUILTIN(F_WindowViewsMouseGetX)
{
    *result = RValue::MakeReal(Window_GetDeviceMouseRoomX(0));
}

GRAPHIC_BUILTIN(F_WindowViewsMouseGetY)
{
    *result = RValue::MakeReal(Window_GetDeviceMouseRoomY(0));
}

GRAPHIC_BUILTIN(F_WindowGetVisibleRects)
{
    // The four numbers are read and dropped; the answer does not depend on them.
    for (int32_t i = 0; i < 4; ++i)
        KQGetReal(args, i);
    // A new array is made on each call and nothing is put into it, so a script that loops over the
    // result does no passes.
    RValue_SetArray(result, Array_Create());
}

// Gives a real boolean, not the number 0 of the other stubs. It agrees with
// window_mouse_set_locked, which reads its argument and drops it.
GRAPHIC_BUILTIN(F_WindowMouseGetLocked)
{
    *result = RValue::MakeBool(false);
}

// The window setters that have no effect on this device: each reads what it reads and stops.
GRAPHIC_BUILTIN(F_WindowReadNothing) {}

// Also the path taken outside desktop mode by the fullscreen and borderless setters, which hand
// their whole call to it.
GRAPHIC_BUILTIN(F_WindowReadBool)
{
    KQGetBool(args, 0);
}

// Stands in for window_mouse_set, and for the size and position setters outside the desktop mode.
GRAPHIC_BUILTIN(F_WindowReadTwoInts)
{
    KQGetInt32(args, 0);
    KQGetInt32(args, 1);
}

GRAPHIC_BUILTIN(F_WindowReadFourInts)
{
    for (int32_t i = 0; i < 4; ++i)
        KQGetInt32(args, i);
}

// Sets the engine's own limit. The script name leads to F_DesktopWindowSetMinWidth, which calls
// this first and then updates the desktop record.
GRAPHIC_BUILTIN(F_WindowSetMinWidth)
{
    GR_Window_SetMinWidth(KQGetInt32(args, 0));
}

// Registered directly, with no desktop wrapper: the value goes to the engine's setting and the
// desktop record is not touched here.
GRAPHIC_BUILTIN(F_WindowSetMaxWidth)
{
    GR_Window_SetMaxWidth(KQGetInt32(args, 0));
}

GRAPHIC_BUILTIN(F_WindowSetMinHeight)
{
    GR_Window_SetMinHeight(KQGetInt32(args, 0));
}

GRAPHIC_BUILTIN(F_WindowSetMaxHeight)
{
    GR_Window_SetMaxHeight(KQGetInt32(args, 0));
}

// ---- the desktop window ------------------------------------------------------------------------
// Each built-in keeps the phone's stub and acts as below in the desktop mode only.

// The record's fullscreen kind, applied to the on-screen window when one is open.
void DesktopApplyMode(const GRDesktopWindow& w)
{
    // Both flags go together because the host call takes the pair. Callers must store their change
    // in the record first, since this passes on what the record holds.
    host::Window_SetFullscreen(w.fullscreen, w.borderless);
}

// The window's size: the display's while fullscreen, else the windowed size.
void DesktopWindowSize(int32_t* width, int32_t* height)
{
    const GRDesktopWindow& w = GR_Window_Desktop();
    // The display size is written first and replaced only when windowed. The record keeps its
    // windowed size meanwhile: with a 1920 by 1080 display and a 1280 by 720 window, fullscreen
    // reports 1920 by 1080 and leaving it reports 1280 by 720 again.
    DesktopDisplaySize(width, height);
    if (w.fullscreen) return;
    *width = w.width;
    *height = w.height;
}

GRAPHIC_BUILTIN(F_DesktopWindowGetWidth)
{
    // The pattern of the wrappers below: outside desktop mode the whole call goes to the phone
    // version, which fills the result itself.
    if (!GR_Window_IsDesktop()) return F_WindowGetWidth(result, self, other, argc, args);
    int32_t w = 0, h = 0;
    DesktopWindowSize(&w, &h);
    *result = RValue::MakeReal(w);
}

GRAPHIC_BUILTIN(F_DesktopWindowGetHeight)
{
    if (!GR_Window_IsDesktop()) return F_WindowGetHeight(result, self, other, argc, args);
    int32_t w = 0, h = 0;
    DesktopWindowSize(&w, &h);
    *result = RValue::MakeReal(h);
}

GRAPHIC_BUILTIN(F_DesktopWindowGetFullscreen)
{
    if (!GR_Window_IsDesktop()) return F_WindowRealOne(result, self, other, argc, args);
    *result = RValue::MakeReal(GR_Window_Desktop().fullscreen ? 1 : 0);
}

GRAPHIC_BUILTIN(F_DesktopWindowSetFullscreen)
{
    if (!GR_Window_IsDesktop()) return F_WindowReadBool(result, self, other, argc, args);
    GRDesktopWindow& w = GR_Window_Desktop();
    // The record changes before the host is told, so window_get_fullscreen answers with the new
    // state even when no window is open.
    w.fullscreen = KQGetBool(args, 0);
    DesktopApplyMode(w);
}

// Reports the stored preference, so it can be 1 while the window is not fullscreen.
GRAPHIC_BUILTIN(F_DesktopWindowGetBorderless)
{
    if (!GR_Window_IsDesktop()) return F_WindowRealZero(result, self, other, argc, args);
    *result = RValue::MakeReal(GR_Window_Desktop().borderless ? 1 : 0);
}

// Borderless is a kind of fullscreen: it shows once the window is fullscreen.
GRAPHIC_BUILTIN(F_DesktopWindowEnableBorderless)
{
    if (!GR_Window_IsDesktop()) return F_WindowReadBool(result, self, other, argc, args);
    GRDesktopWindow& w = GR_Window_Desktop();
    w.borderless = KQGetBool(args, 0);
    // While windowed only the record changes; the next window_set_fullscreen passes the stored
    // flag on through DesktopApplyMode.
    if (w.fullscreen) DesktopApplyMode(w);
}

GRAPHIC_BUILTIN(F_DesktopWindowSetSize)
{
    if (!GR_Window_IsDesktop()) return F_WindowReadTwoInts(result, self, other, argc, args);
    const int32_t width = KQGetInt32(args, 0), height = KQGetInt32(args, 1);
    GRDesktopWindow& w = GR_Window_Desktop();
    // Never below the minimum size the game set, nor below one pixel.
    w.width = std::max({width, w.minWidth, 1});
    // With a minimum width of 320 and no minimum height, a request for 200 by 0 is stored as 320
    // by 1. The 1 keeps zero and negative requests from reaching the host.
    w.height = std::max({height, w.minHeight, 1});
    std::string error;
    // A refused resize is only reported on the console. The record already has the new size, so
    // while windowed the size getters report that.
    if (!host::Window_SetSize(w.width, w.height, &error))
        g_ConsoleOutput.Output("window_set_size: %s\n", error.c_str());
}

GRAPHIC_BUILTIN(F_DesktopWindowSetPosition)
{
    if (!GR_Window_IsDesktop()) return F_WindowReadTwoInts(result, self, other, argc, args);
    GRDesktopWindow& w = GR_Window_Desktop();
    // Positions are not clamped: negative values are stored and passed on, as a desktop may place
    // a window partly outside its display.
    w.x = KQGetInt32(args, 0);
    w.y = KQGetInt32(args, 1);
    host::Window_SetPosition(w.x, w.y);
}

GRAPHIC_BUILTIN(F_DesktopWindowCenter)
{
    if (!GR_Window_IsDesktop()) return F_WindowReadNothing(result, self, other, argc, args);
    GRDesktopWindow& w = GR_Window_Desktop();
    int32_t dw = 0, dh = 0;
    DesktopDisplaySize(&dw, &dh);
    // Uses the stored windowed size, even while fullscreen. A 1280 by 720 window on a 1920 by 1080
    // display goes to 320, 180; a window 2000 wide on it gets x = -40.
    w.x = (dw - w.width) / 2;
    w.y = (dh - w.height) / 2;
    host::Window_SetPosition(w.x, w.y);
}

// Answers from the record, without asking the host where the window is.
GRAPHIC_BUILTIN(F_DesktopWindowGetX)
{
    if (!GR_Window_IsDesktop()) return F_WindowRealZero(result, self, other, argc, args);
    *result = RValue::MakeReal(GR_Window_Desktop().x);
}

GRAPHIC_BUILTIN(F_DesktopWindowGetY)
{
    if (!GR_Window_IsDesktop()) return F_WindowRealZero(result, self, other, argc, args);
    *result = RValue::MakeReal(GR_Window_Desktop().y);
}

// -1 hides the cursor; any other cursor shows it.
GRAPHIC_BUILTIN(F_DesktopWindowSetCursor)
{
    // Runs in both modes and must come first, because the record below is filled from the engine's
    // cursor and not from the argument.
    F_WindowSetCursor(result, self, other, argc, args);
    if (!GR_Window_IsDesktop()) return;
    GRDesktopWindow& w = GR_Window_Desktop();
    w.cursor = GR_Window_GetCursor();
    host::Window_ShowCursor(w.cursor != -1);
}

GRAPHIC_BUILTIN(F_DesktopWindowGetCursor)
{
    if (!GR_Window_IsDesktop()) return F_WindowRealZero(result, self, other, argc, args);
    *result = RValue::MakeReal(GR_Window_Desktop().cursor);
}

GRAPHIC_BUILTIN(F_DesktopWindowSetMinWidth)
{
    F_WindowSetMinWidth(result, self, other, argc, args);
    if (!GR_Window_IsDesktop()) return;
    GRDesktopWindow& w = GR_Window_Desktop();
    // A negative minimum is stored as 0, which sets no limit. The engine's setting above was given
    // the number as the script wrote it.
    w.minWidth = std::max(0, KQGetInt32(args, 0));
    // The host takes both minimums at once, so the stored height goes along unchanged. The
    // record's width is not raised here; the new minimum is applied to it at the next
    // window_set_size.
    host::Window_SetMinimumSize(w.minWidth, w.minHeight);
}

GRAPHIC_BUILTIN(F_DesktopWindowSetMinHeight)
{
    F_WindowSetMinHeight(result, self, other, argc, args);
    if (!GR_Window_IsDesktop()) return;
    GRDesktopWindow& w = GR_Window_Desktop();
    // Mirrors the width setter: only the height changes, and the stored minimum width is sent
    // again beside it.
    w.minHeight = std::max(0, KQGetInt32(args, 0));
    host::Window_SetMinimumSize(w.minWidth, w.minHeight);
}

// Ties script names to functions. Names with both spellings of colour share one function, and
// names with a desktop form must point at the F_Desktop version, since the plain one knows nothing
// of the desktop record.
const GraphicBuiltin kGraphicDisplayBuiltins[] = {
    {"display_get_width", F_DisplayGetWidth},
    {"display_get_height", F_DisplayGetHeight},
    {"display_get_frequency", F_DisplayGetFrequency},
    {"display_get_orientation", F_DisplayGetOrientation},
    {"display_reset", F_DisplayReset},
    {"display_mouse_get_x", F_DisplayMouseGet},
    {"display_mouse_get_y", F_DisplayMouseGet},
    {"display_mouse_set", F_DisplayMouseSet},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent},
    {"display_set_windows_alternate_sync", F_DisplaySetWindowsAlternateSync},
    {"display_set_ui_visibility", F_DisplaySetUIVisibility},
    {"display_set_timing_method", F_DisplaySetTimingMethod},
    {"display_get_timing_method", F_DisplayGetTimingMethod},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin},
    {"window_set_visible", F_WindowReadNothing},
    {"window_get_visible", F_WindowGetVisible},
    {"window_set_fullscreen", F_DesktopWindowSetFullscreen},
    {"window_get_fullscreen", F_DesktopWindowGetFullscreen},
    {"window_set_showicons", F_WindowReadNothing},
    {"window_get_showicons", F_WindowRealZero},
    {"window_set_stayontop", F_WindowReadNothing},
    {"window_get_stayontop", F_WindowRealZero},
    {"window_set_sizeable", F_WindowReadNothing},
    {"window_get_sizeable", F_WindowRealZero},
    {"window_set_showborder", F_WindowReadBool},
    {"window_get_showborder", F_WindowRealOne},
    {"window_set_caption", F_WindowSetCaption},
    {"window_get_caption", F_WindowGetCaption},
    {"window_set_cursor", F_DesktopWindowSetCursor},
    {"window_get_cursor", F_DesktopWindowGetCursor},
    {"window_set_color", F_WindowSetColour},
    {"window_set_colour", F_WindowSetColour},
    {"window_get_color", F_WindowGetColour},
    {"window_get_colour", F_WindowGetColour},
    {"window_enable_borderless_fullscreen", F_DesktopWindowEnableBorderless},
    {"window_get_borderless_fullscreen", F_DesktopWindowGetBorderless},
    {"window_set_min_width", F_DesktopWindowSetMinWidth},
    {"window_set_max_width", F_WindowSetMaxWidth},
    {"window_set_min_height", F_DesktopWindowSetMinHeight},
    {"window_set_max_height", F_WindowSetMaxHeight},
    {"window_set_position", F_DesktopWindowSetPosition},
    {"window_set_size", F_DesktopWindowSetSize},
    {"window_set_rectangle", F_WindowReadFourInts},
    {"window_center", F_DesktopWindowCenter},
    {"window_default", F_WindowReadNothing},
    {"window_get_x", F_DesktopWindowGetX},
    {"window_get_y", F_DesktopWindowGetY},
    {"window_get_width", F_DesktopWindowGetWidth},
    {"window_get_height", F_DesktopWindowGetHeight},
    {"window_get_visible_rects", F_WindowGetVisibleRects},
    {"window_minimise", F_WindowReadNothing},
    {"window_minimize", F_WindowReadNothing},
    {"window_restore", F_WindowReadNothing},
    {"window_mouse_get_x", F_WindowMouseGetX},
    {"window_mouse_get_y", F_WindowMouseGetY},
    {"window_mouse_set", F_WindowReadTwoInts},
    {"window_mouse_set_locked", F_WindowReadBool},
    {"window_mouse_get_locked", F_WindowMouseGetLocked},
    {"window_mouse_get_delta_x", F_WindowRealZero},
    {"window_mouse_get_delta_y", F_WindowRealZero},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY},
    {"window_view_mouse_set", F_WindowReadNothing},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY},
    {"window_views_mouse_set", F_WindowReadNothing},
    {"draw_enable_swf_aa", F_DrawEnableSwfAA},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel},
    {"draw_enable_svg_aa", F_DrawEnableSvgAA},
    {"draw_set_svg_aa_level", F_DrawSetSvgAALevel},
    {"draw_get_svg_aa_level", F_DrawGetSvgAALevel},
};
} // namespace

// The table is private to this file, so this list is how the code that registers built-ins gets at
// it.
GraphicBuiltinList GraphicDisplay_Builtins()
{
    return GraphicList(kGraphicDisplayBuiltins);
}
