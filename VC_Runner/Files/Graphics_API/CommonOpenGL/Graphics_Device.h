// The OpenGL ES device as the engine sees it: start-up and capabilities, the back-buffer size, the
// GL viewport and scissor, the frame (Start_Frame / End_Frame), clears, the deferred device reset
// and the teardown at game end. Every operation does nothing until the device is ready. The GL
// context itself belongs to the platform renderer; this module only calls into the current one.
#pragma once

#include <cstdint>
#include <string>

class CGLTexture;
class CDsMap;

// The graphics back-end kind; 1 is the OpenGL ES renderer with the shader pipeline.
extern int32_t g_GraphicsApi;
void GR_SetGraphicsApi(int32_t level);
// Cleared when a frame begins, set when it is presented; the platform view shows a frame only
// while it is set.
extern bool g_FrameReady;
void GR_SetFrameReady(bool ready);
// Armed by display_reset; the frame tick counts it down and resets the device on its last step.
extern int32_t g_DeviceResetCountdown;
// The window size the GL back end works with, in two pairs ([0] starts at 640 × 480, [1] at
// 1024 × 768); the platform renderer writes both with its framebuffer's size.
extern int32_t g_WindowWidth[2];
extern int32_t g_WindowHeight[2];
void GR_SetWindowSize(int32_t width, int32_t height);

struct GRCapabilities
{
    int32_t major = 0;
    int32_t minor = 0;
    std::string glslVersion = "0";
    bool vertexBuffers = false;
    bool npotTextures = false;
    bool depth24 = false;
    bool packedDepthStencil = false;
    bool depthTextures = false;
    bool stencil8 = false;
    bool minMaxBlend = false;
    bool anisotropic = false;
    int32_t maxAnisotropy = 0;
    bool lodBias = false;
    float maxLodBias = 0;
    bool rgSurfaces = false; // 1/2-channel 8-bit surfaces
    bool es3Formats = false; // the GL format choice may use the ES 3 sized formats
    bool halfFloatSurfaces = false;
    bool halfFloatRGSurfaces = false;
    bool floatSurfaces = false;
    bool floatRGSurfaces = false;
    bool standardDerivatives = false;
    int32_t maxTextureSize = 0;
    int32_t maxRenderbufferSize = 0;
    int32_t maxViewportWidth = 0;
    int32_t maxViewportHeight = 0;
};
const GRCapabilities& GR_GetCapabilities();
// True when `name` stands in the extension list (GL_EXTENSIONS) as a whole name.
bool GR_ExtensionListed(const char* list, const char* name);

// The largest sizes the device takes (GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE,
// GL_MAX_VIEWPORT_DIMS), read from the current context; 0 where the context answers nothing.
struct GRSizeLimits
{
    int32_t texture = 0;
    int32_t renderbuffer = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
};
GRSizeLimits GR_GL_ReadSizeLimits();
// True when a width x height image of `bytesPerPixel` bytes can be made: both sides at least 1 and
// at most `largest` (no limit when `largest` is 0 or less), and its bytes within a signed 32-bit
// count.
bool GR_GL_SizeFits(int64_t width, int64_t height, int32_t largest, int32_t bytesPerPixel);
// Clamps a drawable (window, back buffer) size to what the device's framebuffers, renderbuffers,
// textures and viewports hold, and its RGBA bytes to a signed 32-bit count, keeping the aspect
// ratio. True when the size changed.
bool GR_GL_ClampDrawableSize(const GRSizeLimits& limits, int32_t* width, int32_t* height);

// Set when the device has started (GR_D3D_SetupDevice), cleared by its teardown; read inline, as
// every batch flush asks it twice.
extern bool g_DeviceReady;
inline bool GR_IsDeviceReady()
{
    return g_DeviceReady;
}
// 1 while the back buffer is the render target, -1 while a surface is.
int32_t GR_GetRenderTargetFlip();
void GR_SetRenderTargetFlip(int32_t sign);
// The game options given to GR_D3D_Init: bit 3 linear interpolation, bit 4 keep the aspect ratio.
bool GR_GetInterpolationOption();
bool GR_GetAspectOption();

// The display (drawable) size in pixels, kept by the platform renderer.
void GR_SetDisplaySize(int32_t width, int32_t height);
int32_t GR_GetDisplayWidth();
int32_t GR_GetDisplayHeight();

// Starts the device: back buffer (clamped to the display), GL set-up, capabilities, render states,
// a full clear, the whole-display viewport and the default 2-D view. The window handle is unused.
bool GR_D3D_Init(void* window, int32_t width, int32_t height, uint32_t options);
bool GR_D3D_SetupDevice(uint32_t options);
// The 1 x 1 white texture page GR_D3D_Init makes (its single pixel 0xFFFFFFFF), and its texture;
// the primitives draw with it. -1 and null before the start and after GR_D3D_ReleaseResources.
int32_t GR_GetWhitePage();
CGLTexture* GR_GetWhitePageTexture();
// Reads the version, GLSL and extension strings and logs what the device supports.
void GR_OpenGL_DetectCapabilities();

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
void GR_D3D_GetViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// Viewport and scissor together; with the flip sign 1 the GL y is window height - y - h.
void GR_GL_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h);
void GR_GL_GetViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
void GR_GL_SetScissor(int32_t x, int32_t y, int32_t w, int32_t h);
void GR_GL_GetScissor(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// The viewport and scissor boxes as they were given to GL (GL window coordinates, rows bottom-up
// over the back buffer).
void GR_GL_GetWindowViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
void GR_GL_GetWindowScissor(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
// A glClear of the colour buffer to `colour` (ABGR) inside the GL window rectangle, under the
// colour write mask in force; the caller keeps the rectangle within the scissor box, which is put
// back afterwards, like the GL clear colour.
void GR_GL_ClearColourRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h);
void GR_D3D_SetBackBufferSize(int32_t w, int32_t h);
void GR_D3D_GetBackBufferSize(int32_t* w, int32_t* h);
// The framebuffer that is the back buffer of the render-target stack (0 by default), bound now.
void GR_SetDefaultFramebuffer(uint32_t framebuffer, int32_t width, int32_t height, uint32_t flags);
uint32_t GR_GetDefaultFramebuffer();

bool Start_Frame();
void GR_FrameBegin();
bool End_Frame(int32_t present);
void GR_FrameEnd();
void GR_Present();
bool GR_IsInFrame();
uint32_t GR_GetFrameCounter();
// Microseconds the last GR_Present took.
int64_t GR_GetPresentMicros();

// Flags: bit 0 colour, bit 1 depth, bit 2 stencil; colour ABGR; depth in -1..1.
void GR_Clear(uint32_t colour, int32_t stencil, uint32_t flags, double depth);
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, double alpha);
void GR_Draw_ClearDepth(double depth);
void GR_Draw_ClearStencil(int32_t value);
void GR_Draw_ClearExt(bool colourFlag, uint32_t colour, bool depthFlag, bool stencilFlag, int32_t stencil,
                      double depth);
uint32_t GR_GetLastClearColour();
// The "-intel" switch: clears are drawn as a quad instead of glClear.
void GR_SetClearByQuad(bool on);
bool GR_GetClearByQuad();

void GR_D3D_ResetDevice();
void GR_SetVsync(bool on);
bool GR_GetVsync();
void GR_SetAntialias(int32_t level);
int32_t GR_Display_GetMouseX();
int32_t GR_Display_GetMouseY();
void GR_Display_SetMouse(int32_t x, int32_t y);
void GR_BeforeDialog(const char* text);
bool GR_ShadersSupported();
// Adds the GL version, vendor, renderer, extension and shading-language strings and the largest
// texture size to the map (nothing for a null map), under "DsMutex".
void GR_GetDeviceInfo(CDsMap* map);

void GR_D3D_ReleaseResources();
// After the teardown the device is not ready: nothing calls into a context that may be gone.
void GR_D3D_Shutdown();
