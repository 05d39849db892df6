// The room drawing's screen state: the application surface (the room's offscreen target) with its
// copy into the window, letterboxed when the aspect ratio is kept; the window size for a room; 2-D
// camera views with the 16-slot camera cache that spares rebuilding the matrices of a view already
// seen; and the GUI matrices with their inverse. Main thread only, inside the frame.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Matrix.h"

class CCamera;

constexpr int32_t APPLICATION_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEADu);
constexpr int32_t APPLICATION_SURFACE_MAX_SIZE = 8192;
constexpr int32_t CAMERA_VIEW_CACHE_SLOTS = 16;

struct ApplicationSurfaceState
{
    int32_t id = APPLICATION_SURFACE_NONE; // application_surface
    bool enabled = true;                    // application_surface_enable
    bool inUse = true;                      // `enabled` as the current frame's drawing began
    int32_t width = -1, height = -1;
    int32_t savedWidth = -1, savedHeight = -1;
    bool resizeRequested = false;
    int32_t resizeWidth = -1, resizeHeight = -1;
    bool drawEnabled = true; // application_surface_draw_enable
};
extern ApplicationSurfaceState g_ApplicationSurface;

// Every field back to its start value (game start and restart).
void AppSurface_Reset();
// Which surface is the application surface (APPLICATION_SURFACE_NONE: none).
void AppSurface_SetId(int32_t id);
// The size of the surface (set when it is created or re-created).
void AppSurface_SetCachedSize(int32_t width, int32_t height);
// The size wanted for the surface before it exists (the game start-up's window size).
void AppSurface_SetSize(int32_t width, int32_t height);
// application_surface_enable: while enabled the current size is saved first.
void AppSurface_Enable(bool on);
void AppSurface_SetDrawEnabled(bool on);
bool AppSurface_IsEnabled();
bool AppSurface_IsInUse();
// surface_resize of the application surface: 1..8192 each, applied at the next DrawRoom; false
// (nothing asked) outside that range.
bool AppSurface_RequestResize(int32_t width, int32_t height);
// The start of DrawRoom: the in-use flag is taken, the surface is created, re-created at a
// requested size or freed as the flags ask.
void Room_PrepareApplicationSurface();

// A camera set to a 2-D view of (x, y, w, h, angle), through the cache for 2-D cameras; null does
// nothing.
void Room_SetCameraView(CCamera* camera, float x, float y, float w, float h, float angle);
// The same on the default camera, which becomes active; returns the camera active before.
CCamera* Room_SetDefaultCameraView(float x, float y, float w, float h, float angle);
// Sizes the window for the current room (room start).
void Room_UpdateWindowSize();
// Copies the surface into the window area (x, y, w, h), letterboxed when keepAspect is set.
void Room_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect,
                                 bool setStates);
// The target rectangle of that copy: (x, y) and the size inside a w x h area.
void Room_ApplicationSurfaceRect(float sw, float sh, float w, float h, bool keepAspect, float* x, float* y,
                                 float* width, float* height);

// The cached camera of a view within 0.00001 of each value (its stamp renewed), or null.
CCamera* CameraCache_Find(float x, float y, float w, float h, float angle);
// Into the first empty slot, else over the least recently used one.
void CameraCache_Store(const CCamera& camera);
// Every slot empty (engine start).
void CameraCache_Clear();
// The slot a cached view sits in, -1 when none (for the cache's own checks).
int32_t CameraCache_SlotOf(float x, float y, float w, float h, float angle);

// --- GUI matrices ---------------------------------------------------------------------------------

// The GUI settings back to their start values (no size, no maximise, not drawing).
void GUI_Reset();
// True only during the GUI pass.
void GUI_SetDrawing(bool drawing);
bool GUI_IsDrawing();
// display_set_gui_size: a size of 0 or less in either direction is unset (the surface's size).
void GUI_SetSize(float width, float height);
// The size display_set_gui_size set (each -1 while unset).
void GUI_GetSize(float* width, float* height);
// display_set_gui_maximise: on with these scales and offsets (2147483648.0 offset: unset).
void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset);
void GUI_ClearMaximise();
// display_get_gui_width and display_get_gui_height: the GUI size when set; else the window's when
// maximised or without an application surface, else the surface's; divided by the maximise scale
// (a scale of 0 counts as 1), truncated.
int32_t GUI_GetDisplayWidth();
int32_t GUI_GetDisplayHeight();
constexpr double GUI_OFFSET_UNSET = 2147483648.0;
void GUI_BuildMatrices(Matrix* view, Matrix* inverse, float* xScale, float* yScale, float* xOffset, float* yOffset);
void GUI_SetupMatrices();
void GUI_RefreshMatrices();
// The inverse kept by the last build (identity before).
const Matrix& GUI_GetInverseMatrix();
// A window position in GUI coordinates, through the inverse.
void GUI_WindowToGUI(float windowX, float windowY, float* guiX, float* guiY);
