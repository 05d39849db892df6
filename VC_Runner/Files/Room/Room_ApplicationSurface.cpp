/*
 * Manages the application surface, the camera views with their cache, the window size, and the
 * matrices of the GUI layer. Setters mostly just record wishes in g_ApplicationSurface and
 * g_guiState; Room_PrepareApplicationSurface later turns the first into a real surface, and
 * GUI_BuildMatrices turns the second into a view and its inverse. The GUI code reads the surface's
 * id and cached size as well, so the surface should be prepared before the GUI matrices are set
 * up. Room_SetCameraView goes through the camera cache for 2D cameras only.
 */
#include "Room/Room_ApplicationSurface.h"

#include <algorithm>
#include <cmath>

#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

ApplicationSurfaceState g_ApplicationSurface;

namespace
{
constexpr double kCameraCacheTolerance = 0.00001;
constexpr float kAppSurfaceDegToRad = 0.017453292f;

// A cached camera with the frame counter of its last store or hit. A negative stamp marks the slot
// as empty, whatever the camera holds.
struct CameraCacheSlot
{
    CCamera camera;
    int64_t stamp = -1;
};
CameraCacheSlot* AppSurfaceCameraCache()
{
    // Built on the first call rather than at program start, and shared by all the cache functions.
    static CameraCacheSlot slots[CAMERA_VIEW_CACHE_SLOTS];
    return slots;
}

// What scripts asked of the GUI layer, plus the inverse of the view matrix built last. A width or
// height of -1 means that none was set.
struct GuiState
{
    bool drawing = false;
    float width = -1, height = -1;
    bool maximise = false;
    float xScale = 1, yScale = 1;
    double xOffset = GUI_OFFSET_UNSET, yOffset = GUI_OFFSET_UNSET;
    Matrix inverse = Matrix_Identity();
};
GuiState g_guiState;

// The tolerance is absolute. Neighbouring floats are about 0.000015 apart from 128 upwards, so
// there only equal values match; the slack helps small coordinates and angles.
bool CameraCacheClose(float a, float b)
{
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= kCameraCacheTolerance;
}

// Looks straight along z at the centre of the view rectangle and turns the view through the up
// vector. Angle 0 gives up (0, 1, 0); angle 90 gives about (-1, 0, 0).
Matrix AppSurfaceLookAt(float x, float y, float w, float h, float angle, float eyeZ)
{
    const float cx = x + w / 2, cy = y + h / 2;
    const float a = -angle * kAppSurfaceDegToRad;
    const float eye[3] = {cx, cy, eyeZ};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    Matrix view;
    Matrix_BuildLookAt(&view, eye, at, up);
    return view;
}
} // namespace

// --- application surface state --------------------------------------------------------------------

void AppSurface_Reset()
{
    g_ApplicationSurface = ApplicationSurfaceState{};
}

void AppSurface_SetId(int32_t id)
{
    g_ApplicationSurface.id = id;
}

void AppSurface_SetCachedSize(int32_t width, int32_t height)
{
    g_ApplicationSurface.width = width;
    g_ApplicationSurface.height = height;
}

void AppSurface_SetSize(int32_t width, int32_t height)
{
    AppSurface_SetCachedSize(width, height);
}

void AppSurface_Enable(bool on)
{
    ApplicationSurfaceState& a = g_ApplicationSurface;
    // The size is saved only while the surface was on, so switching it off twice does not
    // overwrite the size saved the first time. Room_PrepareApplicationSurface falls back on it
    // when no cached size is left.
    if (a.enabled)
    {
        a.savedWidth = a.width;
        a.savedHeight = a.height;
    }
    a.enabled = on;
}

void AppSurface_SetDrawEnabled(bool on)
{
    g_ApplicationSurface.drawEnabled = on;
}

bool AppSurface_IsEnabled()
{
    return g_ApplicationSurface.enabled;
}

bool AppSurface_IsInUse()
{
    return g_ApplicationSurface.inUse;
}

bool AppSurface_RequestResize(int32_t width, int32_t height)
{
    // Both sides must lie in 1..APPLICATION_SURFACE_MAX_SIZE; otherwise an earlier request stays
    // as it was. An accepted one replaces any request still waiting and takes effect at the next
    // Room_PrepareApplicationSurface.
    if (width < 1 || height < 1 || width > APPLICATION_SURFACE_MAX_SIZE || height > APPLICATION_SURFACE_MAX_SIZE)
        return false;
    ApplicationSurfaceState& a = g_ApplicationSurface;
    a.resizeRequested = true;
    a.resizeWidth = width;
    a.resizeHeight = height;
    return true;
}

// Brings the real surface in line with the recorded state: frees it when disabled, creates it when
// missing, or resizes it on request.
void Room_PrepareApplicationSurface()
{
    ApplicationSurfaceState& a = g_ApplicationSurface;
    // Latched before the device test, so AppSurface_IsInUse keeps one answer until the next call
    // even if AppSurface_Enable is called in between.
    a.inUse = a.enabled;
    if (!GR_IsDeviceReady()) return;
    const bool exists = GR_Surface_Exists(a.id);
    if (!a.enabled)
    {
        // This path leaves a waiting resize request alone, so it decides the size once the surface
        // is enabled again.
        if (exists) GR_Surface_Free(a.id, true);
        a.id = APPLICATION_SURFACE_NONE;
        return;
    }
    if (!exists)
    {
        // A request wins over the cached size, and that over the saved one. Width and height
        // choose separately, but if either ends up not positive both come from the window.
        int32_t w = a.resizeRequested ? a.resizeWidth : a.width > 0 ? a.width : a.savedWidth;
        int32_t h = a.resizeRequested ? a.resizeHeight : a.height > 0 ? a.height : a.savedHeight;
        if (w <= 0 || h <= 0)
        {
            w = GR_Window_GetWidth();
            h = GR_Window_GetHeight();
        }
        a.resizeRequested = false;
        // The id is claimed first so that the creation keeps the cached size.
        a.id = GR_Surface_Create(w, h, -1, 6);
        if (a.id < 0)
            a.id = APPLICATION_SURFACE_NONE;
        else
            AppSurface_SetCachedSize(w, h);
        return;
    }
    if (a.resizeRequested)
    {
        // Cleared before the comparison, so that a request for the present size is used up too.
        a.resizeRequested = false;
        if (a.resizeWidth != a.width || a.resizeHeight != a.height) GR_Surface_Resize(a.id, a.resizeWidth, a.resizeHeight);
    }
}

// --- camera views ---------------------------------------------------------------------------------

CCamera* CameraCache_Find(float x, float y, float w, float h, float angle)
{
    // A hit renews the stamp, which makes the eviction in CameraCache_Store least recently used.
    // The pointer leads into the slot itself, and a later store may overwrite it, so copy the
    // camera instead of keeping the pointer.
    const int32_t slot = CameraCache_SlotOf(x, y, w, h, angle);
    if (slot < 0) return nullptr;
    CameraCacheSlot& s = AppSurfaceCameraCache()[slot];
    s.stamp = GR_GetFrameCounter();
    return &s.camera;
}

int32_t CameraCache_SlotOf(float x, float y, float w, float h, float angle)
{
    // A pure lookup that leaves the stamps alone; -1 when no filled slot matches all five values.
    CameraCacheSlot* slots = AppSurfaceCameraCache();
    for (int32_t i = 0; i < CAMERA_VIEW_CACHE_SLOTS; ++i)
    {
        const CCamera& c = slots[i].camera;
        if (slots[i].stamp >= 0 && CameraCacheClose(c.viewHeight, h) && CameraCacheClose(c.viewWidth, w) &&
            CameraCacheClose(c.viewX, x) && CameraCacheClose(c.viewY, y) && CameraCacheClose(c.angle, angle))
            return i;
    }
    return -1;
}

void CameraCache_Store(const CCamera& camera)
{
    CameraCacheSlot* slots = AppSurfaceCameraCache();
    int32_t chosen = -1;
    // Takes the first empty slot, else the one with the smallest stamp. The strict comparison
    // gives ties to the lower index: stamps 7, 5, 5 choose slot 1. No search for an equal view is
    // made, so callers look it up first, as Room_SetCameraView does.
    for (int32_t i = 0; i < CAMERA_VIEW_CACHE_SLOTS && chosen < 0; ++i)
        if (slots[i].stamp < 0) chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int32_t i = 1; i < CAMERA_VIEW_CACHE_SLOTS; ++i)
            if (slots[i].stamp < slots[chosen].stamp) chosen = i;
    }
    slots[chosen].stamp = GR_GetFrameCounter();
    slots[chosen].camera.CopyFrom(camera);
}

void CameraCache_Clear()
{
    CameraCacheSlot* slots = AppSurfaceCameraCache();
    // Resetting the stamps is enough, because CameraCache_SlotOf skips slots with a negative one.
    for (int32_t i = 0; i < CAMERA_VIEW_CACHE_SLOTS; ++i)
        slots[i].stamp = -1;
}

void Room_SetCameraView(CCamera* camera, float x, float y, float w, float h, float angle)
{
    if (camera == nullptr) return;
    if (camera->Is2D())
    {
        if (CCamera* cached = CameraCache_Find(x, y, w, h, angle))
        {
            // The whole cached state replaces the camera's, which saves setting the fields and
            // building the projection again.
            camera->CopyFrom(*cached);
            camera->Apply();
            return;
        }
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(w);
        camera->SetViewHeight(h);
        camera->SetViewAngle(angle);
        // BuildOrtho is given the centre of the view: x 100 and width 640 give 420.
        camera->BuildOrtho(x + w / 2, y + h / 2);
        camera->Apply();
        // Stored after building, so that a later hit receives a finished camera.
        CameraCache_Store(*camera);
        return;
    }
    // Not a 2D camera: the eye stands back by the view's width. The projection's height is the
    // negated ratio, -0.75 for 640 by 480, and a zero width yields 0 instead of a division by
    // zero. This path bypasses the cache and sets the cull rectangle itself.
    camera->SetViewMat(AppSurfaceLookAt(x, y, w, h, angle, -w));
    Matrix projection;
    Matrix_BuildPerspective(&projection, 1.0f, w != 0 ? -h / w : 0.0f, 1.0f, 32000.0f);
    camera->SetProjMat(projection);
    camera->Apply();
    GR_View_SetCullRect(x, y, w, h, angle);
}

CCamera* Room_SetDefaultCameraView(float x, float y, float w, float h, float angle)
{
    // Read before the switch below, so the caller gets the camera to restore afterwards. If
    // neither candidate exists, the active camera stays as it is.
    CCamera* previous = CCameraManager::GetActiveCamera();
    CCamera* camera = CCameraManager::GetCamera(Camera_GetScriptDefault());
    if (camera == nullptr) camera = CCameraManager::GetDefaultCamera();
    Room_SetCameraView(camera, x, y, w, h, angle);
    if (camera != nullptr) CCameraManager::SetActiveCamera(camera->id);
    return previous;
}

void Room_UpdateWindowSize()
{
    const CRoom* room = Run_Room;
    // The back buffer has no size to change before the device starts.
    if (room == nullptr || !GR_IsDeviceReady()) return;
    // The floor of 8 by 8 applies to the view branch, and is the result when no view is visible.
    // Otherwise the window reaches the furthest right and bottom port edges: ports at 0 and 640,
    // each 640 wide, give 1280.
    int32_t width = 8, height = 8;
    if (room->m_enableViews)
    {
        for (const CRoomView& view : room->m_views)
            if (view.visible)
            {
                width = std::max(width, view.xport + view.wport);
                height = std::max(height, view.yport + view.hport);
            }
    }
    else
    {
        width = room->m_width;
        height = room->m_height;
    }
    // Each side is clamped on its own, so the proportions may change. A display size of 0 or less
    // does not clamp.
    if (GR_GetDisplayWidth() > 0) width = std::min(width, GR_GetDisplayWidth());
    if (GR_GetDisplayHeight() > 0) height = std::min(height, GR_GetDisplayHeight());
    if (width != GR_Window_GetCreatedWidth() || height != GR_Window_GetCreatedHeight())
        GR_D3D_SetBackBufferSize(width, height);
}

void Room_ApplicationSurfaceRect(float sw, float sh, float w, float h, bool keepAspect, float* x, float* y,
                                 float* width, float* height)
{
    *x = 0, *y = 0, *width = w, *height = h;
    // Fits the source's proportions into the area and centres it. A 640 by 480 source in 1920 by
    // 1080 would need a height of 1440, so the width shrinks to 1440 with x at 240; in 600 by 800
    // the height becomes 450 with y at 175. Equal proportions, or a source without size, keep the
    // full area.
    if (!keepAspect || sw <= 0 || sh <= 0) return;
    const float a = sw / sh;
    if (w / a < h)
    {
        *height = w / a;
        *y = (h - *height) / 2;
    }
    else if (w / a > h)
    {
        *width = a * h;
        *x = (w - *width) / 2;
    }
}

void Room_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect,
                                 bool setStates)
{
    // Geometry already batched has to be drawn before the states below change.
    GR_Batch_Flush();
    const CSurface* record = GR_Surface_Get(g_ApplicationSurface.id);
    if (record == nullptr || GR_Texture_GetGLTexture(record->colourPage) == nullptr) return;
    const float sw = static_cast<float>(GR_Surface_GetWidth(surface));
    const float sh = static_cast<float>(GR_Surface_GetHeight(surface));
    // Remembered here because the pending shader is set to null for the draw and put back at the
    // end.
    CShader* pending = Shader_GetPending();
    if (setStates)
    {
        for (uint32_t state : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE, RS_BLENDENABLE,
                               RS_ALPHATESTENABLE, RS_STENCILENABLE})
            GR_ApplyRenderState(state, 0);
        Shader_SetPending(nullptr);
        Shader_Commit();
    }
    float rx, ry, rw, rh;
    Room_ApplicationSurfaceRect(sw, sh, w, h, keepAspect, &rx, &ry, &rw, &rh);
    // The fitted rectangle is relative to the target area, hence the added x and y.
    GR_Surface_DrawStretched(surface, 0xFFFFFF, x + rx, y + ry, rw, rh, 1.0);
    // The stretched quad must leave the batch before states and shader are put back, or it would
    // be drawn with those.
    GR_Batch_Flush();
    if (setStates)
    {
        g_RenderStateManager.FlushAll();
        Shader_SetPending(pending);
        Shader_Commit();
    }
}

// --- GUI matrices ---------------------------------------------------------------------------------

void GUI_Reset()
{
    g_guiState = GuiState{};
}

void GUI_SetDrawing(bool drawing)
{
    g_guiState.drawing = drawing;
}

bool GUI_IsDrawing()
{
    return g_guiState.drawing;
}

void GUI_SetSize(float width, float height)
{
    g_guiState.width = width;
    g_guiState.height = height;
    // While the GUI is being drawn the new size must show at once; otherwise it waits for the next
    // GUI_SetupMatrices.
    if (g_guiState.drawing) GUI_RefreshMatrices();
}

void GUI_GetSize(float* width, float* height)
{
    // A stored 0 is reported as -1, the same as unset.
    if (width != nullptr) *width = g_guiState.width > 0 ? g_guiState.width : -1;
    if (height != nullptr) *height = g_guiState.height > 0 ? g_guiState.height : -1;
}

void GUI_SetMaximise(float xScale, float yScale, float xOffset, float yOffset)
{
    GuiState& g = g_guiState;
    g.maximise = true;
    g.xScale = xScale;
    g.yScale = yScale;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    if (g.drawing) GUI_RefreshMatrices();
}

void GUI_ClearMaximise()
{
    // Changes the recorded state only; matrices already in force stay until the next setup or
    // refresh.
    g_guiState.maximise = false;
    g_guiState.xScale = g_guiState.yScale = 1;
    g_guiState.xOffset = g_guiState.yOffset = GUI_OFFSET_UNSET;
}

namespace
{
// One axis of the GUI layer: the size set for it, else the window's (maximised or with no application
// surface) or the application surface's, divided by the axis's scale when maximised.
int32_t GuiDisplayExtent(float set, float scale, int32_t (*window)(), int32_t surface)
{
    const bool maximise = g_guiState.maximise;
    const bool noSurface = g_ApplicationSurface.id == APPLICATION_SURFACE_NONE;
    // With the size unset, a maximised GUI in a 1920 wide window at scale 2 reports 960. The scale
    // counts only when maximised, and the cast drops the fraction: 1366 at 1.5 gives 910.
    const double extent = set >= 0 ? set : maximise || noSurface ? window() : surface;
    const double divisor = maximise && scale != 0 ? scale : 1.0;
    return static_cast<int32_t>(extent / divisor);
}
} // namespace

int32_t GUI_GetDisplayWidth()
{
    const GuiState& g = g_guiState;
    return GuiDisplayExtent(g.width, g.xScale, GR_Window_GetWidth, g_ApplicationSurface.width);
}

int32_t GUI_GetDisplayHeight()
{
    const GuiState& g = g_guiState;
    return GuiDisplayExtent(g.height, g.yScale, GR_Window_GetHeight, g_ApplicationSurface.height);
}

// Builds the map from GUI coordinates to pixels around the window's centre, together with its
// inverse. Output pointers may be null, but the inverse is stored in g_guiState on every call.
void GUI_BuildMatrices(Matrix* view, Matrix* inverse, float* xScale, float* yScale, float* xOffset, float* yOffset)
{
    const GuiState& g = g_guiState;
    const float windowWidth = static_cast<float>(GR_Window_GetWidth());
    const float windowHeight = static_cast<float>(GR_Window_GetHeight());
    const bool noSurface = g_ApplicationSurface.id == APPLICATION_SURFACE_NONE;
    // A GUI size of 0 counts as unset, like a negative one.
    float guiWidth = g.width > 0 ? g.width : noSurface ? windowWidth : static_cast<float>(g_ApplicationSurface.width);
    float guiHeight =
        g.height > 0 ? g.height : noSurface ? windowHeight : static_cast<float>(g_ApplicationSurface.height);
    // Ends at 1 when every source is empty, since the size is a divisor below.
    if (guiWidth <= 0) guiWidth = windowWidth > 0 ? windowWidth : 1;
    if (guiHeight <= 0) guiHeight = windowHeight > 0 ? windowHeight : 1;
    int32_t x1, y1, x2, y2;
    GR_AppSurface_GetPosition(&x1, &y1, &x2, &y2);
    float sx, sy, ox, oy;
    if (g.maximise)
    {
        // Moves the origin from the window's centre to its top left plus the offset. Rounding half
        // the window down keeps whole pixels: a width of 1921 gives 960.
        ox = static_cast<float>((g.xOffset == GUI_OFFSET_UNSET ? 0.0 : g.xOffset) - std::floor(windowWidth * 0.5));
        oy = static_cast<float>((g.yOffset == GUI_OFFSET_UNSET ? 0.0 : g.yOffset) - std::floor(windowHeight * 0.5));
        sx = g.xScale;
        sy = g.yScale;
    }
    else
    {
        // Stretches the GUI over the application surface's rectangle in the window. For a
        // rectangle 1920 wide and a GUI 960 wide, the scale is 2 and the offset -960, so GUI x 0
        // lands at -960 and x 960 at 960.
        sx = static_cast<float>(x2 - x1) / guiWidth;
        sy = static_cast<float>(y2 - y1) / guiHeight;
        ox = -static_cast<float>(x2 - x1) / 2;
        oy = -static_cast<float>(y2 - y1) / 2;
    }
    // A zero scale would map everything onto one point and leave nothing to invert.
    if (sx == 0) sx = 1;
    if (sy == 0) sy = 1;
    Matrix m = Matrix_Identity();
    // Elements 12 to 14 hold the translation. The depth of 16000 lies between the planes 1 and
    // 32000 of the projection in GuiApplyView.
    m[0] = sx;
    m[5] = sy;
    m[12] = ox;
    m[13] = oy;
    m[14] = 16000.0f;
    Matrix inv = Matrix_Identity();
    inv[0] = 1 / sx;
    inv[5] = 1 / sy;
    // Undoing x * sx + ox gives x / sx - ox / sx, so the offset is divided by the scale too. Scale
    // 2 and offset -960 give 480 here.
    inv[12] = -ox / sx;
    inv[13] = -oy / sy;
    inv[14] = -16000.0f;
    if (view != nullptr) *view = m;
    if (inverse != nullptr) *inverse = inv;
    if (xScale != nullptr) *xScale = sx;
    if (yScale != nullptr) *yScale = sy;
    if (xOffset != nullptr) *xOffset = ox;
    if (yOffset != nullptr) *yOffset = oy;
    g_guiState.inverse = inv;
}

namespace
{
void GuiApplyView(bool withViewportAndProjection)
{
    const float windowWidth = static_cast<float>(GR_Window_GetWidth());
    const float windowHeight = static_cast<float>(GR_Window_GetHeight());
    Matrix view;
    float sx, sy, ox, oy;
    GUI_BuildMatrices(&view, nullptr, &sx, &sy, &ox, &oy);
    if (withViewportAndProjection)
    {
        GR_D3D_SetViewport(0, 0, GR_Window_GetWidth(), GR_Window_GetHeight());
        Matrix projection;
        // The flip factor multiplies the height, so the vertical direction follows the current
        // render target.
        Matrix_BuildOrtho(&projection, windowWidth, -windowHeight * static_cast<float>(GR_GetRenderTargetFlip()), 1.0f,
                          32000.0f);
        GR_Transform_SetMatrices(nullptr, &view, &projection);
    }
    else
        GR_Transform_SetMatrices(nullptr, &view, nullptr);
    // Takes the window's edges back to GUI coordinates for culling: with a 1920 wide window, scale
    // 2 and offset -960 they become 0 and 960. Rounding outwards keeps partly visible pixels
    // inside for positive scales.
    const float left = std::floor((-windowWidth / 2 - ox) / sx);
    const float top = std::floor((-windowHeight / 2 - oy) / sy);
    const float right = std::ceil((windowWidth / 2 - ox) / sx);
    const float bottom = std::ceil((windowHeight / 2 - oy) / sy);
    GR_View_SetCullRect(left, top, right - left, bottom - top, 0);
    GR_View_SetChanged();
}
} // namespace

void GUI_SetupMatrices()
{
    GuiApplyView(true);
}

void GUI_RefreshMatrices()
{
    // Replaces the view matrix and cull rectangle but keeps the viewport and projection that
    // GUI_SetupMatrices installed.
    GuiApplyView(false);
}

const Matrix& GUI_GetInverseMatrix()
{
    // A reference to shared state, whose contents change with the next GUI_BuildMatrices; copy it
    // to keep a particular inverse.
    return g_guiState.inverse;
}

void GUI_WindowToGUI(float windowX, float windowY, float* guiX, float* guiY)
{
    // Called only for its side effect of refreshing the stored inverse, so the result fits the
    // present window and GUI size. In a 1920 wide window with scale 2 and offset -960, window x
    // 480 becomes -480 and then GUI x 240.
    GUI_BuildMatrices(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The view matrix works in pixels around the window's centre, at the GUI depth.
    const float in[4] = {windowX - static_cast<float>(GR_Window_GetWidth()) / 2,
                         windowY - static_cast<float>(GR_Window_GetHeight()) / 2, 16000.0f, 1.0f};
    float out[4];
    Matrix_TransformPoint(g_guiState.inverse, in, out);
    *guiX = out[0];
    *guiY = out[1];
}
