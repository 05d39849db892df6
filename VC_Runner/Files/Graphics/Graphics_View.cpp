/*
 * Holds the view slots, the port scale and the pointer sources in one static state, and converts
 * points between window, application-surface and room coordinates. A window point loses its
 * letterbox offset, is scaled to surface pixels, made relative to a view's port and then sent
 * through the inverse matrix of that view's camera. When the view is not given, the candidate
 * slots are searched from the highest down. Several conversions return early and leave their
 * outputs untouched, so the pointer getters start theirs at 0. Slots have to be filled by
 * GR_View_Set before points can be mapped through them.
 */
#include "Graphics/Graphics_View.h"

#include <cmath>

#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Run/Run_Frame.h"

namespace
{
struct ViewState
{
    CView slots[VIEW_SLOT_COUNT];
    float portScaleX = 1, portScaleY = 1;
    PointerPositionSource pointerX = nullptr;
    PointerPositionSource pointerY = nullptr;
};
ViewState g_viewState;

struct ViewLetterbox
{
    float offX = 0, offY = 0;
};

// The positive sizes are part of the test because ViewOffsets divides by both of them.
bool ViewLetterboxed()
{
    return GR_GetAspectOption() && g_ApplicationSurface.enabled && g_ApplicationSurface.width > 0 &&
           g_ApplicationSurface.height > 0;
}

ViewLetterbox ViewOffsets()
{
    ViewLetterbox o;
    if (!ViewLetterboxed()) return o;
    const float W = static_cast<float>(GR_Window_GetWidth()), H = static_cast<float>(GR_Window_GetHeight());
    const float AW = static_cast<float>(g_ApplicationSurface.width), AH = static_cast<float>(g_ApplicationSurface.height);
    const float a = AW / AH;
    // At most one offset is non-zero. A 1600x900 surface in a 1000x1000 window is 562.5 high, so
    // offY is rint(218.75) = 219; in a 2000x900 window it is 1600 wide and offX is 200.
    if (W / a < H)
        o.offY = std::rint((H - (AH / AW) * W) * 0.5f);
    else
        o.offX = std::rint((W - a * H) * 0.5f);
    return o;
}

// x / d, 0 when d is 0.
float ViewSafeDivide(float x, float d)
{
    return d != 0 ? x / d : 0.0f;
}

// Window to application-surface pixels.
void ViewToSurface(float wx, float wy, float* ax, float* ay)
{
    const ViewLetterbox o = ViewOffsets();
    const float CW = static_cast<float>(GR_Window_GetClientWidth());
    const float CH = static_cast<float>(GR_Window_GetClientHeight());
    // A surface without a size yet counts as being as large as the client area.
    const float AW = static_cast<float>(g_ApplicationSurface.width > 0 ? g_ApplicationSurface.width : CW);
    const float AH = static_cast<float>(g_ApplicationSurface.height > 0 ? g_ApplicationSurface.height : CH);
    // With a client width of 2000, offX 200, a surface width of 800 and port scale 1, the factor
    // is 800 / 1600 = 0.5, so window x 500 becomes 150. Points in the bars come out negative or
    // beyond the surface.
    const ViewState& v = g_viewState;
    *ax = std::trunc(ViewSafeDivide(ViewSafeDivide(AW, CW - 2 * o.offX), v.portScaleX) * (wx - o.offX));
    *ay = std::trunc(ViewSafeDivide(ViewSafeDivide(AH, CH - 2 * o.offY), v.portScaleY) * (wy - o.offY));
}

// The right and bottom edges are exclusive, so of two ports meeting at x = 400 only the right one
// claims pixel 400.
bool ViewPortContains(const CView& view, float ax, float ay)
{
    return view.portX <= ax && ax < view.portX + view.portWidth && view.portY <= ay &&
           ay < view.portY + view.portHeight;
}

// Both the live slot and the room's own view must be visible, and the room view's surfaceId must
// be -1. The slot indexes the room's views unchecked, so callers stay below ROOM_VIEW_COUNT.
bool ViewIsCandidate(int32_t slot)
{
    const CRoom* room = Run_Room;
    const CView& view = g_viewState.slots[slot];
    return room != nullptr && view.visible && room->m_views[slot].visible && room->m_views[slot].surfaceId == -1;
}

bool ViewAnyCandidate()
{
    for (int32_t slot = 0; slot < ROOM_VIEW_COUNT; ++slot)
        if (ViewIsCandidate(slot)) return true;
    return false;
}

float ViewPointer(PointerPositionSource source, int32_t device)
{
    return source != nullptr ? source(device) : 0.0f;
}

// Device 0..9 in room coordinates (its window position while no room runs); 0, 0 for others.
void ViewDeviceToRoom(int32_t device, int32_t* x, int32_t* y)
{
    // The outputs are left as they were; the 0, 0 comes from the callers' initial values.
    if (device < 0 || device >= POINTER_DEVICE_COUNT) return;
    const float wx = ViewPointer(g_viewState.pointerX, device), wy = ViewPointer(g_viewState.pointerY, device);
    if (Run_Room == nullptr)
    {
        *x = static_cast<int32_t>(wx);
        *y = static_cast<int32_t>(wy);
        return;
    }
    GR_WindowToRoom(wx, wy, x, y);
}
} // namespace

// The pointer sources are not reset, so they may be installed before or after this call.
void GR_View_Init()
{
    g_ApplicationSurface.enabled = true;
    g_ApplicationSurface.inUse = true;
    for (CView& view : g_viewState.slots)
        view = CView{};
    g_viewState.portScaleX = g_viewState.portScaleY = 1;
}

void GR_View_Set(int32_t slot, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                 float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle)
{
    if (slot < 0 || slot >= VIEW_SLOT_COUNT) return;
    // The values follow the field order of CView, view rectangle before port, while the parameters
    // have the port first. Setting a slot also makes it visible.
    g_viewState.slots[slot] =
        CView{true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surfaceId, cameraId};
}

void GR_View_Disable(int32_t slot)
{
    if (slot < 0 || slot >= VIEW_SLOT_COUNT) return;
    // Only the flag is cleared; the rest of the slot stays readable through GR_View_Get.
    g_viewState.slots[slot].visible = false;
}

// Points into the static slots, so the pointer stays valid but its contents change with the next
// GR_View_Set.
const CView* GR_View_Get(int32_t slot)
{
    return slot >= 0 && slot < VIEW_SLOT_COUNT ? &g_viewState.slots[slot] : nullptr;
}

void GR_View_SetPortScale(float sx, float sy)
{
    // A zero factor becomes 1, since ViewToSurface divides by it and would otherwise map every
    // point to 0.
    g_viewState.portScaleX = sx != 0 ? sx : 1;
    g_viewState.portScaleY = sy != 0 ? sy : 1;
}

void GR_AppSurface_GetPosition(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    const float W = static_cast<float>(GR_Window_GetWidth()), H = static_cast<float>(GR_Window_GetHeight());
    if (!ViewLetterboxed())
    {
        *x1 = 0, *y1 = 0, *x2 = static_cast<int32_t>(W), *y2 = static_cast<int32_t>(H);
        return;
    }
    const ViewLetterbox o = ViewOffsets();
    const float AW = static_cast<float>(g_ApplicationSurface.width), AH = static_cast<float>(g_ApplicationSurface.height);
    const float a = AW / AH;
    // This has to stay the same test as in ViewOffsets, or the offset used here would be the one
    // left at 0. For the 1000x1000 window and 1600x900 surface the rectangle runs from (0, 219) to
    // (1000, 782).
    if (W / a < H)
    {
        *x1 = 0, *y1 = static_cast<int32_t>(o.offY);
        *x2 = static_cast<int32_t>(std::rint(W));
        *y2 = static_cast<int32_t>(std::rint((AH / AW) * W + o.offY));
    }
    else
    {
        *x1 = static_cast<int32_t>(o.offX), *y1 = 0;
        *x2 = static_cast<int32_t>(std::rint(a * H + o.offX));
        *y2 = static_cast<int32_t>(std::rint(H));
    }
}

// An invalid or invisible slot, or an empty port, leaves the outputs untouched.
void GR_View_WindowToRoom(int32_t slot, float windowX, float windowY, int32_t* roomX, int32_t* roomY)
{
    if (slot < 0 || slot >= VIEW_SLOT_COUNT) return;
    const CView& view = g_viewState.slots[slot];
    if (!view.visible || view.portWidth == 0 || view.portHeight == 0) return;
    float ax, ay;
    ViewToSurface(windowX, windowY, &ax, &ay);
    // The position within the port, which is also the final answer when the view has no camera.
    const float px = ax - std::trunc(view.portX);
    const float py = ay - std::trunc(view.portY);
    *roomX = static_cast<int32_t>(px);
    *roomY = static_cast<int32_t>(py);
    CCamera* camera = CCameraManager::GetCamera(view.cameraId);
    if (camera == nullptr) return;
    // Brings a flagged camera up to date before its inverse matrix is read.
    camera->RebuildIfFlagged();
    // Maps the port to -1..1: with a port width of 800, px 200 gives -0.5.
    const float nx = px / view.portWidth * 2 - 1;
    const float ny = py / view.portHeight * 2 - 1;
    // Only the x and y results are formed, for clip depth 0 and without a division by w. An
    // unrotated camera centred on x = 400 and showing 800 units has m[12] = 400 and m[0] = 400, so
    // nx -0.5 gives room x 200.
    const Matrix m = camera->GetInvViewProjMat();
    *roomX = static_cast<int32_t>(std::trunc(m[12] + nx * m[0] + ny * m[4] + 0.5f));
    *roomY = static_cast<int32_t>(std::trunc(m[13] + nx * m[1] + ny * m[5] + 0.5f));
}

int32_t GR_View_FindAtWindowPoint(float windowX, float windowY)
{
    if (Run_Room == nullptr || !ViewAnyCandidate()) return -1;
    float ax, ay;
    ViewToSurface(windowX, windowY, &ax, &ay);
    // Where ports overlap, the highest slot wins; GR_WindowToRoom searches in the same order.
    for (int32_t slot = ROOM_VIEW_COUNT - 1; slot >= 0; --slot)
        if (ViewIsCandidate(slot) && ViewPortContains(g_viewState.slots[slot], ax, ay)) return slot;
    return -1;
}

void GR_WindowToRoom(float windowX, float windowY, int32_t* roomX, int32_t* roomY)
{
    const ViewLetterbox o = ViewOffsets();
    const CRoom* room = Run_Room;
    if (room == nullptr)
    {
        *roomX = static_cast<int32_t>(std::trunc(windowX - o.offX));
        *roomY = static_cast<int32_t>(std::trunc(windowY - o.offY));
        return;
    }
    // Without a candidate view the whole room is taken as stretched over the picture: a room 640
    // wide in a client area of 1280 without bars maps window x 320 to 160.
    if (!ViewAnyCandidate())
    {
        const float CW = static_cast<float>(GR_Window_GetClientWidth());
        const float CH = static_cast<float>(GR_Window_GetClientHeight());
        *roomX = static_cast<int32_t>(std::trunc(ViewSafeDivide(static_cast<float>(room->m_width), CW - 2 * o.offX) *
                                                 (windowX - o.offX)));
        *roomY = static_cast<int32_t>(std::trunc(ViewSafeDivide(static_cast<float>(room->m_height), CH - 2 * o.offY) *
                                                 (windowY - o.offY)));
        return;
    }
    float ax, ay;
    ViewToSurface(windowX, windowY, &ax, &ay);
    for (int32_t slot = ROOM_VIEW_COUNT - 1; slot >= 0; --slot)
    {
        if (!ViewIsCandidate(slot)) continue;
        // Converts before testing the port, so a point outside every port, such as one in the
        // bars, still gets a room position: that of the last candidate converted, the lowest slot.
        GR_View_WindowToRoom(slot, windowX, windowY, roomX, roomY);
        if (ViewPortContains(g_viewState.slots[slot], ax, ay)) return;
    }
}

// The rounded room position is stored first and remains the answer whenever the mapping cannot be
// made. Otherwise the result includes the port's corner, but neither the letterbox offset nor the
// port scale.
void GR_View_RoomToWindow(int32_t slot, int32_t* x, int32_t* y, float roomX, float roomY)
{
    *x = static_cast<int32_t>(std::rint(roomX));
    *y = static_cast<int32_t>(std::rint(roomY));
    if (slot < 0 || slot >= VIEW_SLOT_COUNT) return;
    const CView& view = g_viewState.slots[slot];
    // The view being drawn is the visible one: an invisible slot draws nothing to map into.
    if (!view.visible || view.viewWidth == 0 || view.viewHeight == 0) return;
    CCamera* camera = CCameraManager::GetCamera(view.cameraId);
    if (camera == nullptr) return;
    camera->RebuildIfFlagged();
    const Matrix v = camera->GetViewProjMat();
    // The room point is taken at depth 0, so the matrix's z terms drop out.
    const float cx = roomX * v[0] + roomY * v[4] + v[12];
    const float cy = roomX * v[1] + roomY * v[5] + v[13];
    const float cw = roomX * v[3] + roomY * v[7] + v[15];
    // A w of 0 has no projected position, so the rounded room position stands. Otherwise -1..1 is
    // spread over the port: -0.5 in a port 800 wide at x 100 gives 0.25 * 800 + 100 = 300.
    if (cw == 0) return;
    *x = static_cast<int32_t>(std::trunc((cx / cw * 0.5f + 0.5f) * view.portWidth + view.portX));
    *y = static_cast<int32_t>(std::trunc((cy / cw * 0.5f + 0.5f) * view.portHeight + view.portY));
}

// Either source may be null, which makes that axis read as 0.
void Window_SetPointerSource(PointerPositionSource x, PointerPositionSource y)
{
    g_viewState.pointerX = x;
    g_viewState.pointerY = y;
}

int32_t Window_GetMouseX()
{
    return static_cast<int32_t>(ViewPointer(g_viewState.pointerX, 0));
}

int32_t Window_GetMouseY()
{
    return static_cast<int32_t>(ViewPointer(g_viewState.pointerY, 0));
}

// Both axes are converted for one result, since under a rotated camera room x depends on window y
// too.
int32_t Window_GetDeviceMouseRoomX(int32_t device)
{
    int32_t x = 0, y = 0;
    ViewDeviceToRoom(device, &x, &y);
    return x;
}

int32_t Window_GetDeviceMouseRoomY(int32_t device)
{
    int32_t x = 0, y = 0;
    ViewDeviceToRoom(device, &x, &y);
    return y;
}

// Stays 0 when the slot is invalid, invisible or has an empty port.
int32_t Window_GetViewMouseX(int32_t slot)
{
    int32_t rx = 0, ry = 0;
    GR_View_WindowToRoom(slot, ViewPointer(g_viewState.pointerX, 0), ViewPointer(g_viewState.pointerY, 0), &rx, &ry);
    return rx;
}

int32_t Window_GetViewMouseY(int32_t slot)
{
    int32_t rx = 0, ry = 0;
    GR_View_WindowToRoom(slot, ViewPointer(g_viewState.pointerX, 0), ViewPointer(g_viewState.pointerY, 0), &rx, &ry);
    return ry;
}

void Display_ToGUI(float windowX, float windowY, float* guiX, float* guiY)
{
    GUI_WindowToGUI(windowX, windowY, guiX, guiY);
}

float Display_ToGUIX(float windowX, float windowY)
{
    float x = 0, y = 0;
    Display_ToGUI(windowX, windowY, &x, &y);
    return x;
}

float Display_ToGUIY(float windowX, float windowY)
{
    float x = 0, y = 0;
    Display_ToGUI(windowX, windowY, &x, &y);
    return y;
}

namespace
{
// A plain flag: setting it here does not itself show or hide a window.
int32_t g_windowVisible = 1;
}

int32_t Window_GetVisible()
{
    return g_windowVisible;
}

void Window_SetVisible(int32_t visible)
{
    g_windowVisible = visible;
}
