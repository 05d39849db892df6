// The view slots and the window mapping: where each view of the running room lands on the
// application surface, and the conversions between window pixels (where pointers arrive),
// application-surface pixels (shown letterboxed when the aspect ratio is kept) and room units
// (through a view's port and camera). The mappings never fail: invalid slots or sizes leave their
// outputs at the documented defaults. Main thread only.
#pragma once

#include <cstdint>

struct CView
{
    bool visible = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

constexpr int32_t VIEW_SLOT_COUNT = 32;
constexpr int32_t POINTER_DEVICE_COUNT = 10;

// Engine set-up: the application surface enabled, every slot invisible.
void GR_View_Init();
void GR_View_Set(int32_t slot, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                 float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle);
void GR_View_Disable(int32_t slot);
// Null outside 0..31.
const CView* GR_View_Get(int32_t slot);
// The factors relating the ports to the application surface (1, 1 until the room drawing sets them).
void GR_View_SetPortScale(float sx, float sy);

// The application surface's rectangle in the window: (x1, y1) inclusive, (x2, y2) exclusive.
void GR_AppSurface_GetPosition(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
void GR_View_WindowToRoom(int32_t slot, float windowX, float windowY, int32_t* roomX, int32_t* roomY);
int32_t GR_View_FindAtWindowPoint(float windowX, float windowY);
void GR_WindowToRoom(float windowX, float windowY, int32_t* roomX, int32_t* roomY);
// A room position to a pixel of the slot's port (the view being drawn).
void GR_View_RoomToWindow(int32_t slot, int32_t* x, int32_t* y, float roomX, float roomY);

// Pointer positions in window pixels, from the platform's input (installed by it; 0 without).
using PointerPositionSource = float (*)(int32_t device);
void Window_SetPointerSource(PointerPositionSource x, PointerPositionSource y);
int32_t Window_GetMouseX();
int32_t Window_GetMouseY();
int32_t Window_GetDeviceMouseRoomX(int32_t device);
int32_t Window_GetDeviceMouseRoomY(int32_t device);
int32_t Window_GetViewMouseX(int32_t slot);
int32_t Window_GetViewMouseY(int32_t slot);

// A window position in GUI coordinates (through the GUI matrices).
void Display_ToGUI(float windowX, float windowY, float* guiX, float* guiY);
float Display_ToGUIX(float windowX, float windowY);
float Display_ToGUIY(float windowX, float windowY);

// The window-visible flag (1 at start): the mouse phase runs only while it is set.
int32_t Window_GetVisible();
void Window_SetVisible(int32_t visible);
