/*
 * Brings up the OpenGL ES device, keeps its viewport, scissor and frame state, and carries out the
 * clears. GR_D3D_Init makes the white page, then GR_D3D_SetupDevice sets the baseline GL state and
 * records the capabilities that later size clamps read. The shared g_device record holds the boxes
 * both in top-down coordinates and as GL received them, so a direct GL change made elsewhere would
 * leave it stale. The GR_Draw_Clear functions meet in GR_Clear, which flushes the batch, forces
 * the write states it needs and puts them back. GR_FrameBegin and GR_FrameEnd bracket a frame, and
 * GR_D3D_Shutdown releases the GL objects while the device still counts as ready.
 */
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "Buffer/Buffer_Vertex.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_Timing.h"
#include "host/GLTable.h"

using host::g_GL;

#ifndef GL_MAX_TEXTURE_LOD_BIAS_EXT
#define GL_MAX_TEXTURE_LOD_BIAS_EXT 0x84FD
#endif

// Value 1 is the shader path. For other values GR_D3D_SetupDevice makes no white texture and
// builds no default programs, so the value has to be settled before the device starts.
int32_t g_GraphicsApi = 1;
// Lowered by GR_FrameBegin and raised again by GR_Present, so a frame ended without presenting
// leaves it false.
bool g_FrameReady = true;
bool g_DeviceReady = false;

void GR_SetFrameReady(bool ready)
{
    g_FrameReady = ready;
}
int32_t g_DeviceResetCountdown = 0;
int32_t g_WindowWidth[2] = {640, 1024};
int32_t g_WindowHeight[2] = {480, 768};

void GR_SetWindowSize(int32_t width, int32_t height)
{
    g_WindowWidth[0] = g_WindowWidth[1] = width;
    g_WindowHeight[0] = g_WindowHeight[1] = height;
}

namespace
{
struct DeviceRecord
{
    int32_t x = 0, y = 0, w = 0, h = 0;
};

struct DeviceState
{
    bool inFrame = false;
    uint32_t frameCounter = 0;
    int32_t backBufferWidth = 640;
    int32_t backBufferHeight = 480;
    // The viewport size that DeviceClearBuffers takes as the whole display. It is 0 until
    // GR_D3D_Init copies the display size in, and no viewport of positive size matches before
    // that.
    int32_t referenceWidth = 0;
    int32_t referenceHeight = 0;
    int32_t displayWidth = 640;
    int32_t displayHeight = 480;
    // The viewport as callers of GR_D3D_SetViewport asked for it, before any clamping; glViewport
    // below holds the clamped size.
    DeviceRecord viewport;
    DeviceRecord glViewport;
    DeviceRecord scissor;
    // The viewport and scissor boxes as GL was given them (flipped over the back buffer).
    DeviceRecord windowViewport;
    DeviceRecord windowScissor;
    // 1 while rows must be flipped for the back buffer, -1 while y goes to GL unchanged. Boxes
    // already sent to GL are not recomputed when it changes, so the viewport has to be set again
    // afterwards.
    int32_t flipSign = 1;
    uint32_t lastClearColour = 0;
    bool clearByQuad = false;
    bool vsync = false;
    uint32_t options = 0;
    uint32_t defaultFramebuffer = 0;
    int32_t defaultFramebufferWidth = 0;
    int32_t defaultFramebufferHeight = 0;
    // The duration of the last GR_Present that End_Frame made; a frame ended without presenting
    // keeps the older value.
    int64_t presentMicros = 0;
    GRCapabilities caps;
};
DeviceState g_device;
// The 1 x 1 white page the primitives draw with; -1 until the device start makes it.
int32_t g_whitePage = -1;

// The GL y of a rectangle: flipped for the back buffer, whose rows run bottom-up.
int32_t DeviceFlipY(int32_t y, int32_t h)
{
    // With a window 480 high, a box at y 10 and height 100 covers rows 10 to 109 from the top, and
    // its lower edge is 480 - 10 - 100 = 370 rows above the bottom.
    return g_device.flipSign == 1 ? GR_Window_GetHeight() - y - h : y;
}

// A viewport or scissor size within what the device takes (a negative size stays for GL to refuse).
void DeviceClampViewportSize(int32_t* w, int32_t* h)
{
    const GRCapabilities& caps = g_device.caps;
    // A limit of 0 means the device gave no answer, and the size then passes unchanged.
    if (caps.maxViewportWidth > 0 && *w > caps.maxViewportWidth) *w = caps.maxViewportWidth;
    if (caps.maxViewportHeight > 0 && *h > caps.maxViewportHeight) *h = caps.maxViewportHeight;
}

const char* DeviceString(GLenum name)
{
    return reinterpret_cast<const char*>(g_GL.GetString(name));
}

// `name` occurs in `list` followed by neither a letter, a digit nor an underscore.
// The first run of digits is the major version, the next the minor. False when the text ends
// before a minor version.
bool DeviceParseVersion(const char* text, int32_t* major, int32_t* minor)
{
    // GL gives a null version string when no context is current; both outputs are left as they
    // were, as on any other failure.
    if (text == nullptr) return false;
    int32_t numbers[2] = {0, 0};
    int32_t found = 0;
    // The loop has no step of its own because the digit branch already leaves p on the first
    // character after the run. "OpenGL ES 3.2" yields 3, skips the dot, yields 2 and stops there,
    // so digits in a vendor suffix are not looked at.
    for (const char* p = text; *p != 0 && found < 2;)
    {
        if (*p >= '0' && *p <= '9')
        {
            int32_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = value * 10 + (*p - '0');
            numbers[found++] = value;
        }
        else
            ++p;
    }
    if (found < 2) return false;
    *major = numbers[0];
    *minor = numbers[1];
    return true;
}

// Tests the anisotropy parameter on a throwaway texture, since a driver can list the extension and
// still refuse the value. It binds straight through GL and leaves texture 0 on the active unit, so
// it must run before the texture stage table is reset.
bool DeviceAnisotropyTrial()
{
    // GL keeps errors until they are read, so an older one would otherwise be taken for a failure
    // of the trial.
    while (g_GL.GetError() != GL_NO_ERROR)
    {
    }
    GLuint texture = 0;
    g_GL.GenTextures(1, &texture);
    g_GL.BindTexture(GL_TEXTURE_2D, texture);
    g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    const bool ok = g_GL.GetError() == GL_NO_ERROR;
    g_GL.BindTexture(GL_TEXTURE_2D, 0);
    g_GL.DeleteTextures(1, &texture);
    return ok;
}

// Turns the extension list into capability flags. caps.major and caps.minor must be filled in
// first, because several features are core in ES 3 and need an extension below it. A null list
// simply matches no extension.
void DeviceDetectExtensions(GRCapabilities& caps, const char* ext)
{
    const bool es3 = caps.major >= 3;
    if (GR_ExtensionListed(ext, "GL_OES_depth24"))
    {
        caps.depth24 = true;
        g_ConsoleOutput.Output("OpenGL: 24bit depth supported\n");
    }
    // The last name has no GL_ prefix but still matches a list entry that has one, because
    // GR_ExtensionListed does not look at what comes before a match.
    if (GR_ExtensionListed(ext, "GL_OES_packed_depth_stencil") ||
        GR_ExtensionListed(ext, "GL_EXT_packed_depth_stencil") ||
        GR_ExtensionListed(ext, "WEBGL_depth_texture"))
    {
        caps.packedDepthStencil = true;
        g_ConsoleOutput.Output("OpenGL: packed 24bit depth/8bit stencil supported\n");
    }
    if (es3)
    {
        caps.minMaxBlend = true;
        g_ConsoleOutput.Output("OpenGL: min max blending supported\n");
    }
    else if (GR_ExtensionListed(ext, "GL_EXT_blend_minmax"))
    {
        caps.minMaxBlend = true;
        g_ConsoleOutput.Output("OpenGL: min max blending supported through extensions\n");
    }
    if (GR_ExtensionListed(ext, "GL_OES_depth_texture"))
    {
        caps.depthTextures = true;
        g_ConsoleOutput.Output("OpenGL: depth texture supported\n");
    }
    if (GR_ExtensionListed(ext, "GL_OES_stencil8"))
    {
        caps.stencil8 = true;
        g_ConsoleOutput.Output("OpenGL: seperate 8bit stencil supported\n");
    }
    if (caps.major == 1 && caps.minor >= 1 && GR_ExtensionListed(ext, "GL_EXT_texture_lod_bias"))
    {
        caps.lodBias = true;
        g_GL.GetFloatv(GL_MAX_TEXTURE_LOD_BIAS_EXT, &caps.maxLodBias);
        g_ConsoleOutput.Output("Max mip bias = %f\n", static_cast<double>(caps.maxLodBias));
    }
    // The trial runs only when the extension is listed, as the parameter is an invalid enum
    // without it.
    if (GR_ExtensionListed(ext, "GL_EXT_texture_filter_anisotropic") && DeviceAnisotropyTrial())
    {
        caps.anisotropic = true;
        GLfloat maximum = 0;
        g_GL.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
        caps.maxAnisotropy = static_cast<int32_t>(maximum);
        g_ConsoleOutput.Output("Anisotropic filtering supported, max aniso %d\n", caps.maxAnisotropy);
    }
    if (GR_ExtensionListed(ext, "GL_OES_texture_npot"))
    {
        caps.npotTextures = true;
        g_ConsoleOutput.Output("OpenGL: Non-power-of-two textures supported (through extension)\n");
    }
    if (es3)
    {
        caps.rgSurfaces = true;
        caps.es3Formats = true;
        g_ConsoleOutput.Output("OpenGL: 1 and 2 channel integer surface formats supported\n");
    }
    else if (GR_ExtensionListed(ext, "GL_EXT_texture_rg"))
    {
        caps.rgSurfaces = true;
        g_ConsoleOutput.Output(
            "OpenGL: 1 and 2 channel integer surface formats supported (through extension)\n");
    }
    const bool halfFloatBuffer = GR_ExtensionListed(ext, "GL_EXT_color_buffer_half_float");
    // On ES 3 the one buffer extension covers the one, two and four channel formats. Below that,
    // the half-float texture and its linear filtering must be listed too, and the one and two
    // channel formats also need GL_EXT_texture_rg.
    if (es3 && halfFloatBuffer)
    {
        caps.halfFloatSurfaces = caps.halfFloatRGSurfaces = true;
        g_ConsoleOutput.Output("OpenGL: 4 channel half-float surface formats supported\n");
        g_ConsoleOutput.Output("OpenGL: 1 and 2 channel half-float surface formats supported\n");
    }
    else if (!es3 && halfFloatBuffer && GR_ExtensionListed(ext, "GL_OES_texture_half_float") &&
             GR_ExtensionListed(ext, "GL_OES_texture_half_float_linear"))
    {
        caps.halfFloatSurfaces = true;
        g_ConsoleOutput.Output(
            "OpenGL: 4 channel half-float surface formats supported (through extensions)\n");
        if (GR_ExtensionListed(ext, "GL_EXT_texture_rg"))
        {
            caps.halfFloatRGSurfaces = true;
            g_ConsoleOutput.Output(
                "OpenGL: 1 and 2 channel half-float surface formats supported (through extension)\n");
        }
    }
    const bool extFloatBuffer = GR_ExtensionListed(ext, "GL_EXT_color_buffer_float");
    const bool webglFloatBuffer = GR_ExtensionListed(ext, "GL_WEBGL_color_buffer_float");
    const bool floatLinearBlend = GR_ExtensionListed(ext, "GL_OES_texture_float_linear") &&
                                  GR_ExtensionListed(ext, "GL_EXT_float_blend");
    const bool textureFloat = GR_ExtensionListed(ext, "GL_OES_texture_float");
    // Linear filtering and float blending are required on every path, so a device that can only
    // render to float surfaces does not count. Below ES 3 the EXT extension also needs float
    // textures, while the WEBGL one falls through to the branch below and brings four channels
    // only.
    if ((extFloatBuffer || (es3 && webglFloatBuffer)) && floatLinearBlend && (es3 || textureFloat))
    {
        caps.floatSurfaces = caps.floatRGSurfaces = true;
        g_ConsoleOutput.Output("OpenGL: 4 channel float surface formats supported (through extensions)\n");
        g_ConsoleOutput.Output(
            "OpenGL: 1 and 2 channel float surface formats supported (through extensions)\n");
    }
    else if (!es3 && webglFloatBuffer && textureFloat && floatLinearBlend)
    {
        caps.floatSurfaces = true;
        g_ConsoleOutput.Output("OpenGL: 4 channel float surface formats supported (through extensions)\n");
    }
    caps.standardDerivatives = GR_ExtensionListed(ext, "GL_OES_standard_derivatives");
}

// Clear inside the current scissor, or with scissoring off when the viewport is the display. True
// when the clear reached every pixel of the bound target.
bool DeviceClearBuffers(GLbitfield mask)
{
    // The clamped viewport is compared, not the requested one, because it is the box GL really
    // works with.
    const DeviceRecord& v = g_device.glViewport;
    const int32_t W = g_device.referenceWidth, H = g_device.referenceHeight;
    // The sides may also match crosswise, so a 720 x 1280 viewport counts as whole on a 1280 x 720
    // display.
    const bool whole = v.x == 0 && v.y == 0 && (v.w == W || v.h == W) && (v.h == H || v.w == H);
    if (whole)
    {
        g_GL.Disable(GL_SCISSOR_TEST);
        g_GL.Clear(mask);
        // The test goes back on because GR_GL_ClearColourRect and the partial clears below set or
        // rely on a scissor box without enabling it themselves.
        g_GL.Enable(GL_SCISSOR_TEST);
        return true;
    }
    g_GL.Clear(mask);
    const DeviceRecord& box = g_device.windowScissor;
    // The sums are made in 64 bits so that a box with a large offset and size cannot wrap round
    // and seem too small.
    return box.x <= 0 && box.y <= 0 && static_cast<int64_t>(box.x) + box.w >= RenderTarget_GetCurrentWidth() &&
           static_cast<int64_t>(box.y) + box.h >= RenderTarget_GetCurrentHeight();
}
} // namespace

// Finds a whole extension name, not a mere prefix. Searching for GL_OES_texture_float first hits
// GL_OES_texture_float_linear, where the next character is an underscore, so the search moves on
// one character and tries again. A name at the very end of the list is accepted because the
// terminator is neither alphanumeric nor an underscore.
bool GR_ExtensionListed(const char* list, const char* name)
{
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        const unsigned char next = static_cast<unsigned char>(at[length]);
        if (!std::isalnum(next) && next != '_') return true;
    }
    return false;
}

const GRCapabilities& GR_GetCapabilities()
{
    return g_device.caps;
}

int32_t GR_GetRenderTargetFlip()
{
    return g_device.flipSign;
}

void GR_SetRenderTargetFlip(int32_t sign)
{
    // The sign is normalised to 1 or -1, with 0 counting as 1, since DeviceFlipY compares it with
    // exactly 1.
    g_device.flipSign = sign < 0 ? -1 : 1;
}

bool GR_GetInterpolationOption()
{
    // Reads the option word that GR_D3D_SetupDevice stored, so the answer is false before the
    // first start. Options of 0x18 switch on both this bit and the aspect bit.
    return (g_device.options & 0x8) != 0;
}

bool GR_GetAspectOption()
{
    return (g_device.options & 0x10) != 0;
}

// Must come before GR_D3D_Init to have effect there, because the start takes its reference size,
// its first viewport and its back buffer limit from these values. Nothing already set up is
// adjusted.
void GR_SetDisplaySize(int32_t width, int32_t height)
{
    g_device.displayWidth = width;
    g_device.displayHeight = height;
}

int32_t GR_GetDisplayWidth()
{
    return g_device.displayWidth;
}

int32_t GR_GetDisplayHeight()
{
    return g_device.displayHeight;
}

bool GR_D3D_Init(void* window, int32_t width, int32_t height, uint32_t options)
{
    (void)window;
    const int32_t displayWidth = GR_GetDisplayWidth();
    const int32_t displayHeight = GR_GetDisplayHeight();
    // Each side is capped on its own: a request of 800 x 400 on a 640 x 480 display gives a back
    // buffer of 640 x 400.
    g_device.backBufferWidth = width >= displayWidth ? displayWidth : width;
    g_device.backBufferHeight = height >= displayHeight ? displayHeight : height;
    GR_Transform_Reset();
    // The page table starts empty, but for the white page (a page of an earlier start goes with
    // the table). The page is made before the device is set up, so that its texture uploads at its
    // first bind rather than now, in the middle of the start, on whatever stage is active.
    if (g_whitePage != -1) GR_Texture_Free(g_whitePage);
    GR_Texture_ClearPages();
    const uint32_t white = 0xFFFFFFFFu;
    g_whitePage = GR_Texture_Create(1, 1, reinterpret_cast<const uint8_t*>(&white), 4, 6, 0);
    // A failed set-up returns here with the white page already made; the next start frees it above
    // before making a new one.
    if (!GR_D3D_SetupDevice(options)) return false;
    GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    g_RenderStateManager.Init();
    GR_ResetRenderState();
    // The whole display is the reference for the clear below and for later ones.
    g_device.referenceWidth = displayWidth;
    g_device.referenceHeight = displayHeight;
    GR_Clear(0, 0, 7, 1.0);
    if (GR_IsDeviceReady())
    {
        GR_Batch_Flush();
        g_device.viewport = DeviceRecord{0, 0, displayWidth, displayHeight};
        GR_GL_SetViewport(0, 0, displayWidth, displayHeight);
    }
    GR_View_Apply2D(0, 0, static_cast<float>(displayWidth), static_cast<float>(displayHeight), 0);
    DebugOverlay_Reset();
    return true;
}

int32_t GR_GetWhitePage()
{
    return g_whitePage;
}

CGLTexture* GR_GetWhitePageTexture()
{
    // Looked up at each call rather than cached, so a page that has been freed gives null instead
    // of a stale pointer.
    const CTexturePage* page = GR_Texture_Find(g_whitePage);
    return page != nullptr ? page->texture : nullptr;
}

bool GR_D3D_SetupDevice(uint32_t options)
{
    // The table of GL functions is empty until a context has been loaded, and a null Viewport
    // entry stands for that. Nothing has been changed yet when this fails.
    if (g_GL.Viewport == nullptr)
    {
        g_ConsoleOutput.Output("GR_D3D_SetupDevice: no GL context\n");
        return false;
    }
    g_DeviceReady = true;
    GR_ResetApplyShadows();
    g_GL.DepthRangef(0, 1);
    // The scissor test stays on as the normal state of the device; every viewport change sets a
    // scissor box to go with it.
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Disable(GL_BLEND);
    g_GL.Disable(GL_CULL_FACE);
    g_GL.Disable(GL_STENCIL_TEST);
    g_GL.Disable(GL_DITHER);
    g_GL.DepthFunc(GL_LEQUAL);
    GR_OpenGL_DetectCapabilities();
    // Rows are tightly packed. With GL's default alignment of 4, a row of 3 one-byte pixels would
    // be read as 4 bytes and the following rows would shift.
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    g_device.options = options;
    // The table is reset only after the capability probe, whose trial texture changes a binding
    // without going through it.
    Texture_ResetStageTable();
    Texture_ForceActiveStage(0);
    InitRenderTargetStack();
    if (g_GraphicsApi == 1)
    {
        CreateWhiteTexture();
        ShaderManager_Relink();
        GR_BuildDefaultShaders();
    }
    return true;
}

GRSizeLimits GR_GL_ReadSizeLimits()
{
    GRSizeLimits limits;
    if (g_GL.GetIntegerv == nullptr) return limits;
    GLint value = 0;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    limits.texture = value;
    // GL leaves the variable alone when a query fails, so clearing it keeps the texture limit from
    // passing as the renderbuffer limit.
    value = 0;
    g_GL.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &value);
    limits.renderbuffer = value;
    GLint dims[2] = {0, 0};
    g_GL.GetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    limits.viewportWidth = dims[0];
    limits.viewportHeight = dims[1];
    return limits;
}

// Tells whether a surface can be made at all: both sides at least 1, neither above `largest` when
// that is known, and the byte total within a signed 32-bit count. At 4 bytes per pixel, 16384 x
// 16384 needs 1073741824 bytes and fits, while 32768 x 16384 needs 2147483648, one more than
// INT32_MAX. A bytesPerPixel of 0 or less counts as 1.
bool GR_GL_SizeFits(int64_t width, int64_t height, int32_t largest, int32_t bytesPerPixel)
{
    if (width < 1 || height < 1) return false;
    if (largest > 0 && (width > largest || height > largest)) return false;
    return width * height * (bytesPerPixel > 0 ? bytesPerPixel : 1) <= INT32_MAX;
}

// Shrinks a drawable size in place to what the device can hold and returns whether either side
// changed. Limits of 0 are ignored. With a texture limit of 2048, a size of 4096 x 2048 takes the
// scale 0.5 and becomes 2048 x 1024.
bool GR_GL_ClampDrawableSize(const GRSizeLimits& limits, int32_t* width, int32_t* height)
{
    // The smallest limit the device answered: the back buffer is a framebuffer of renderbuffers,
    // drawn through viewports of its size and copied through textures.
    int64_t largestWidth = INT32_MAX, largestHeight = INT32_MAX;
    for (int32_t limit : {limits.texture, limits.renderbuffer})
        if (limit > 0)
        {
            largestWidth = std::min<int64_t>(largestWidth, limit);
            largestHeight = std::min<int64_t>(largestHeight, limit);
        }
    if (limits.viewportWidth > 0) largestWidth = std::min<int64_t>(largestWidth, limits.viewportWidth);
    if (limits.viewportHeight > 0) largestHeight = std::min<int64_t>(largestHeight, limits.viewportHeight);
    // A side of 0 or less is treated as 1, which also keeps the divisions below from dividing by
    // zero; such an input is reported as changed.
    double w = std::max(*width, 1), h = std::max(*height, 1);
    // One scale for both sides keeps the picture's shape.
    double scale =
        std::min({1.0, static_cast<double>(largestWidth) / w, static_cast<double>(largestHeight) / h});
    const double bytes = w * scale * h * scale * 4;
    // The byte count grows with the square of the scale, hence the square root. With no device
    // limits, 32768 x 32768 would need 4294967296 bytes, about twice the maximum, so both sides
    // shrink by about 0.7071 to 23170.
    if (bytes > INT32_MAX) scale *= std::sqrt(INT32_MAX / bytes);
    // Rounding down keeps the result inside the byte limit, and the lower bound of 1 saves the
    // short side of a very long, thin size from vanishing.
    const int32_t clampedWidth =
        static_cast<int32_t>(std::clamp<double>(std::floor(w * scale), 1, largestWidth));
    const int32_t clampedHeight =
        static_cast<int32_t>(std::clamp<double>(std::floor(h * scale), 1, largestHeight));
    const bool changed = clampedWidth != *width || clampedHeight != *height;
    *width = clampedWidth;
    *height = clampedHeight;
    return changed;
}

void GR_OpenGL_DetectCapabilities()
{
    // The record is filled locally and stored in one go at the end, so flags from an earlier
    // device cannot linger.
    GRCapabilities caps;
    const char* version = DeviceString(GL_VERSION);
    const char* vendor = DeviceString(GL_VENDOR);
    g_ConsoleOutput.Output("OpenGL: version string %s\n", version != nullptr ? version : "");
    g_ConsoleOutput.Output("OpenGL: vendor string %s\n", vendor != nullptr ? vendor : "");
    const GRSizeLimits limits = GR_GL_ReadSizeLimits();
    caps.maxTextureSize = limits.texture;
    caps.maxRenderbufferSize = limits.renderbuffer;
    caps.maxViewportWidth = limits.viewportWidth;
    caps.maxViewportHeight = limits.viewportHeight;

    if (g_GraphicsApi == 1)
    {
        const char* glsl = DeviceString(GL_SHADING_LANGUAGE_VERSION);
        if (glsl != nullptr)
        {
            caps.glslVersion = glsl;
            g_ConsoleOutput.Output("OpenGL GLSL: version string %s\n", glsl);
        }
        else
        {
            g_ConsoleOutput.Output("Error finding GLSL version, using 0\n");
            caps.glslVersion = "0";
        }
    }

    // The version must be known before DeviceDetectExtensions runs, because that function splits
    // its tests on the major number.
    if (DeviceParseVersion(version, &caps.major, &caps.minor))
        g_ConsoleOutput.Output("OpenGL version - detected %d.%d\n", caps.major, caps.minor);
    else
    {
        g_ConsoleOutput.Output("OpenGL version - could not detect\n");
        if (version != nullptr)
        {
            if (std::strstr(version, "OpenGL ES-CM 1.1") != nullptr) caps.major = 1, caps.minor = 1;
            if (std::strstr(version, "OpenGL ES 2.0") != nullptr) caps.major = 2, caps.minor = 0;
            if (std::strstr(version, "OpenGL ES 3.2") != nullptr) caps.major = 3, caps.minor = 2;
        }
    }
    if (caps.major >= 2 || (caps.major == 1 && caps.minor >= 1))
    {
        caps.vertexBuffers = true;
        g_ConsoleOutput.Output("OpenGL: VBOs supported\n");
    }
    if (caps.major >= 2)
    {
        caps.npotTextures = true;
        g_ConsoleOutput.Output("OpenGL: Non-power-of-two textures supported\n");
    }

    const char* extensions = DeviceString(GL_EXTENSIONS);
    g_ConsoleOutput.Output("Extensions: %s\n", extensions != nullptr ? extensions : "");
    DeviceDetectExtensions(caps, extensions);
    g_device.caps = caps;
}

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!GR_IsDeviceReady()) return;
    // Draws still queued were issued for the old viewport, so they have to reach GL before it
    // changes. GR_GL_SetViewport does not flush, which leaves this to its direct callers.
    GR_Batch_Flush();
    g_device.viewport = DeviceRecord{x, y, w, h};
    GR_GL_SetViewport(x, y, w, h);
}

void GR_D3D_GetViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    *x = g_device.viewport.x, *y = g_device.viewport.y, *w = g_device.viewport.w, *h = g_device.viewport.h;
}

void GR_GL_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!GR_IsDeviceReady()) return;
    // The height is clamped before the flip, since the GL y of a flipped box depends on the height
    // that is really used.
    DeviceClampViewportSize(&w, &h);
    g_device.glViewport = DeviceRecord{x, y, w, h};
    const int32_t glY = DeviceFlipY(y, h);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Viewport(x, glY, w, h);
    // A new viewport always replaces the scissor box as well, so a narrower scissor has to be set
    // after the viewport, not before.
    g_device.scissor = DeviceRecord{x, y, w, h};
    g_GL.Scissor(x, glY, w, h);
    g_device.windowViewport = g_device.windowScissor = DeviceRecord{x, glY, w, h};
}

void GR_GL_GetViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    *x = g_device.glViewport.x, *y = g_device.glViewport.y, *w = g_device.glViewport.w,
    *h = g_device.glViewport.h;
}

// Narrows drawing without touching the viewport. The batch is not flushed here, so a caller with
// queued draws must flush first or they will be cut by the new box.
void GR_GL_SetScissor(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!GR_IsDeviceReady()) return;
    DeviceClampViewportSize(&w, &h);
    const int32_t glY = DeviceFlipY(y, h);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_device.scissor = DeviceRecord{x, y, w, h};
    g_GL.Scissor(x, glY, w, h);
    g_device.windowScissor = DeviceRecord{x, glY, w, h};
}

void GR_GL_GetScissor(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    *x = g_device.scissor.x, *y = g_device.scissor.y, *w = g_device.scissor.w, *h = g_device.scissor.h;
}

void GR_GL_GetWindowViewport(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    const DeviceRecord& r = g_device.windowViewport;
    *x = r.x, *y = r.y, *w = r.w, *h = r.h;
}

void GR_GL_GetWindowScissor(int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    const DeviceRecord& r = g_device.windowScissor;
    *x = r.x, *y = r.y, *w = r.w, *h = r.h;
}

// Clears one rectangle given in GL's own window coordinates, with no flip applied. It works around
// the recorded state: the clear colour is read back and restored, and the scissor returns to the
// box last recorded. The batch is not flushed and the colour write mask is used as it stands.
void GR_GL_ClearColourRect(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!GR_IsDeviceReady() || w <= 0 || h <= 0) return;
    GLfloat saved[4] = {0, 0, 0, 0};
    g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, saved);
    g_GL.Scissor(x, y, w, h);
    // Red sits in the low byte and alpha in the high one: 0xFFFF8000 gives red 0, green 128/255,
    // blue 1 and alpha 1.
    g_GL.ClearColor(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    g_GL.ClearColor(saved[0], saved[1], saved[2], saved[3]);
    const DeviceRecord& box = g_device.windowScissor;
    g_GL.Scissor(box.x, box.y, box.w, box.h);
    DebugOverlay_CountClear();
}

void GR_D3D_SetBackBufferSize(int32_t w, int32_t h)
{
    if (w > GR_GetDisplayWidth()) w = GR_GetDisplayWidth();
    if (h > GR_GetDisplayHeight()) h = GR_GetDisplayHeight();
    // An unchanged size returns before the viewport is reset, so a viewport the caller has set
    // survives a repeated call.
    if (w == g_device.backBufferWidth && h == g_device.backBufferHeight) return;
    g_device.backBufferWidth = w;
    g_device.backBufferHeight = h;
    // The size is kept even without a device; only the viewport and the 2D view need one.
    if (!GR_IsDeviceReady()) return;
    GR_Batch_Flush();
    g_device.viewport = DeviceRecord{0, 0, w, h};
    GR_GL_SetViewport(0, 0, w, h);
    GR_View_Apply2D(0, 0, static_cast<float>(w), static_cast<float>(h), 0);
}

void GR_D3D_GetBackBufferSize(int32_t* w, int32_t* h)
{
    *w = g_device.backBufferWidth;
    *h = g_device.backBufferHeight;
}

void GR_SetDefaultFramebuffer(uint32_t framebuffer, int32_t width, int32_t height, uint32_t flags)
{
    (void)flags;
    g_device.defaultFramebuffer = framebuffer;
    g_device.defaultFramebufferWidth = width;
    g_device.defaultFramebufferHeight = height;
    if (!GR_IsDeviceReady()) return;
    GR_Batch_Flush();
    // While another target is on the stack, its framebuffer stays bound and only the recorded
    // default changes.
    if (RenderTarget_GetTop() == 0)
    {
        // Entry 0 of the render-target stack is this framebuffer from now on.
        InitRenderTargetStack();
        BindFramebufferChecked(framebuffer);
    }
}

uint32_t GR_GetDefaultFramebuffer()
{
    return g_device.defaultFramebuffer;
}

// Returns true whenever the device is ready, even if a frame was already open; GR_FrameBegin then
// does nothing and the frame counter does not advance.
bool Start_Frame()
{
    if (!GR_IsDeviceReady()) return false;
    Profiler_BeginScope(6, 25, "Start_Frame");
    GR_FrameBegin();
    Profiler_EndScope();
    return true;
}

void GR_FrameBegin()
{
    if (!GR_IsDeviceReady() || g_device.inFrame) return;
    ++g_device.frameCounter;
    g_device.inFrame = true;
    DebugOverlay_FrameBegin();
    g_FrameReady = false;
    BindWhiteTexture();
}

bool End_Frame(int32_t present)
{
    if (!GR_IsDeviceReady()) return false;
    Profiler_BeginScope(6, 26, "End_Frame");
    GR_FrameEnd();
    if (present != 0)
    {
        const int64_t start = Timing_GetTime();
        GR_Present();
        g_device.presentMicros = Timing_GetTime() - start;
    }
    Profiler_EndScope();
    return true;
}

void GR_FrameEnd()
{
    if (!g_device.inFrame) return;
    // The overlay finishes before the flush, so any draws it queues still go out with this frame.
    DebugOverlay_FrameEnd();
    if (GR_IsDeviceReady())
    {
        GR_Batch_Flush();
        GR_Batch_Reset();
        if (g_GraphicsApi == 1) Texture_ForceActiveStage(0);
    }
    // Cleared even if the device was lost during the frame, otherwise GR_FrameBegin would refuse
    // to open the next one.
    g_device.inFrame = false;
}

void GR_Present()
{
    // No buffers are swapped here; the call only marks the frame as ready to be shown.
    g_FrameReady = true;
}

bool GR_IsInFrame()
{
    return g_device.inFrame;
}

uint32_t GR_GetFrameCounter()
{
    return g_device.frameCounter;
}

int64_t GR_GetPresentMicros()
{
    return g_device.presentMicros;
}

namespace
{
// The clear drawn as a quad over the whole target (for drivers whose glClear misbehaves).
void DeviceClearByQuad(uint32_t colour, int32_t stencil, uint32_t flags, double glDepth)
{
    RenderStateManager& states = g_RenderStateManager;
    Matrix world, view, projection;
    // The three matrices are saved by hand because PushStates is paired with the render states
    // alone, and the quad needs identity matrices.
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    states.PushStates();
    CShader* shader = Shader_GetCurrent();
    // With no user shader current, the flush below picks one of the default programs, so a user's
    // vertex or fragment code cannot alter the quad.
    Shader_SetPending(nullptr);
    Shader_Commit();
    states.SetRenderState(RS_BLENDENABLE, 0);
    states.SetRenderState(RS_ALPHATESTENABLE, 0);
    states.SetRenderState(RS_LIGHTING, 0);
    states.SetRenderState(RS_CULLMODE, 0);
    states.SetRenderState(RS_COLORWRITEENABLE, (flags & 1) != 0 ? 15 : 0);
    if ((flags & 2) != 0)
    {
        states.SetRenderState(RS_ZWRITEENABLE, 1);
        // The depth test must be on even though only writing is wanted, because GL does not write
        // depth while the test is disabled.
        states.SetRenderState(RS_ZTESTENABLE, 1);
        states.SetRenderState(RS_ZFUNC, 8);
    }
    else
    {
        states.SetRenderState(RS_ZTESTENABLE, 0);
        states.SetRenderState(RS_ZWRITEENABLE, 0);
    }
    if ((flags & 4) != 0)
    {
        states.SetRenderState(RS_STENCILENABLE, 1);
        states.SetRenderState(RS_STENCILFUNC, 8);
        states.SetRenderState(RS_STENCILREADMASK, 0xFFFFFFFF);
        states.SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        states.SetRenderState(RS_STENCILPASS, 3);
        states.SetRenderState(RS_STENCILREF, static_cast<uint32_t>(stencil));
    }
    else
        states.SetRenderState(RS_STENCILENABLE, 0);
    const Matrix identity = Matrix_Identity();
    GR_Transform_SetMatrices(&identity, &identity, &identity);
    if ((flags & 1) != 0) g_device.lastClearColour = colour;
    // Undoes the mapping that the 0..1 depth range applies to clip space: a depth of 0.5 needs z
    // 0, and 1.0 needs z 1.
    const float z = static_cast<float>(glDepth * 2.0 - 1.0);
    // With identity matrices the corners from -1 to 1 fill the whole viewport. The vertices zigzag
    // from left to right, so the strip's two triangles share the diagonal.
    GRVertex16* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    v[0] = GRVertex16{-1, -1, z, colour};
    v[1] = GRVertex16{-1, 1, z, colour};
    v[2] = GRVertex16{1, -1, z, colour};
    v[3] = GRVertex16{1, 1, z, colour};
    // The flush must come before the states, matrices and shader are restored, or the queued quad
    // would be drawn with the caller's settings.
    GR_Batch_Flush();
    states.PopStates(0);
    GR_Transform_SetMatrices(&world, &view, &projection);
    Shader_SetPending(shader);
    Shader_Commit();
}
} // namespace

void GR_SetClearByQuad(bool on)
{
    g_device.clearByQuad = on;
}

bool GR_GetClearByQuad()
{
    return g_device.clearByQuad;
}

// Clears the buffers chosen by flags: bit 0 colour, bit 1 depth, bit 2 stencil. With none of these
// bits set nothing happens, not even a flush. The depth is given on the -1..1 scale and mapped to
// GL's 0..1, so 1.0 stays 1.0, 0.0 becomes 0.5 and -1.0 becomes 0.0.
void GR_Clear(uint32_t colour, int32_t stencil, uint32_t flags, double depth)
{
    if ((flags & 7) == 0 || !GR_IsDeviceReady()) return;
    GR_Batch_Flush();
    const double glDepth = depth * 0.5 + 0.5;
    if (g_device.clearByQuad)
    {
        DeviceClearByQuad(colour, stencil, flags, glDepth);
        DebugOverlay_CountClear();
        return;
    }
    RenderStateManager& states = g_RenderStateManager;
    states.PushStates();
    GLbitfield mask = 0;
    if ((flags & 1) != 0)
    {
        g_device.lastClearColour = colour;
        g_GL.ClearColor(static_cast<float>(colour & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
        // glClear obeys the write masks, so a mask left by earlier drawing would otherwise keep
        // channels from being cleared. The same holds for the depth and stencil settings below.
        states.SetRenderState(RS_COLORWRITEENABLE, 15);
        states.SetRenderState(RS_BLENDENABLE, 0);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    else
        states.SetRenderState(RS_COLORWRITEENABLE, 0);
    if ((flags & 2) != 0)
    {
        g_GL.ClearDepthf(static_cast<float>(glDepth));
        states.SetRenderState(RS_ZWRITEENABLE, 1);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    else
        states.SetRenderState(RS_ZWRITEENABLE, 0);
    if ((flags & 4) != 0)
    {
        g_GL.ClearStencil(stencil);
        states.SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        states.SetRenderState(RS_STENCILENABLE, 1);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    else
        states.SetRenderState(RS_STENCILENABLE, 0);
    // SetRenderState goes through the state manager, so the pending states must be applied before
    // the raw GL clear.
    states.Flush();
    DebugOverlay_TimingBegin(0xFF808080, "Clear");
    const bool wholeTarget = DeviceClearBuffers(mask);
    DebugOverlay_TimingEnd();
    states.PopStates(0);
    // The surface is told whether the clear reached every pixel, since a clear limited by the
    // scissor leaves old content outside the box.
    if ((flags & 1) != 0) GR_Surface_NoteTargetCleared(colour, wholeTarget);
    DebugOverlay_CountClear();
}

void GR_Draw_Clear(uint32_t colour)
{
    GR_Batch_Flush();
    // A surface whose texture is larger than itself gets the texels just outside cleared too.
    const CSurface* surface = GR_Surface_Get(GR_Surface_GetTarget());
    const CGLTexture* texture = surface != nullptr ? GR_Texture_GetGLTexture(surface->colourPage) : nullptr;
    // A copy rather than a reference, because GR_D3D_SetViewport overwrites the record that is
    // restored afterwards.
    const DeviceRecord viewport = g_device.viewport;
    if (texture != nullptr && viewport.x == 0 && viewport.y == 0 && viewport.w == surface->width &&
        viewport.h == surface->height &&
        (texture->width > surface->width || texture->height > surface->height))
    {
        // A 100 x 50 surface on a 128 x 64 texture is cleared as 101 x 51. The minimum matters
        // when only one side has room: 128 x 50 on the same texture becomes 128 x 51.
        GR_D3D_SetViewport(0, 0, std::min(surface->width + 1, texture->width),
                           std::min(surface->height + 1, texture->height));
        GR_Clear(colour, 0, 7, 1.0);
        GR_D3D_SetViewport(viewport.x, viewport.y, viewport.w, viewport.h);
        return;
    }
    GR_Clear(colour, 0, 7, 1.0);
}

void GR_Draw_ClearAlpha(uint32_t colour, double alpha)
{
    const double clamped = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
    // The fraction is cut off, not rounded, so an alpha of 0.5 gives 127. The result replaces
    // whatever alpha the colour carried.
    const uint32_t a = static_cast<uint32_t>(clamped * 255.0);
    GR_Draw_Clear((colour & 0xFFFFFF) | (a << 24));
}

void GR_Draw_ClearDepth(double depth)
{
    GR_Batch_Flush();
    GR_Clear(0, 0, 2, depth);
}

void GR_Draw_ClearStencil(int32_t value)
{
    GR_Batch_Flush();
    GR_Clear(0, value, 4, 0.0);
}

void GR_Draw_ClearExt(bool colourFlag, uint32_t colour, bool depthFlag, bool stencilFlag, int32_t stencil,
                      double depth)
{
    // The queued draws go out even when all three flags are false and GR_Clear returns at once.
    GR_Batch_Flush();
    GR_Clear(colour, stencil, (colourFlag ? 1u : 0u) | (depthFlag ? 2u : 0u) | (stencilFlag ? 4u : 0u),
             depth);
}

uint32_t GR_GetLastClearColour()
{
    return g_device.lastClearColour;
}

void GR_D3D_ResetDevice()
{
    // Every surface goes (the targets reset first); the room drawing makes the application
    // surface again.
    GR_Surface_FreeAll();
    GR_Surface_ResetStack();
    GR_Clear(0, 0, 7, 1.0);
    Texture_ResetStageTable();
    if (GR_IsDeviceReady()) g_RenderStateManager.FlushAll();
}

void GR_SetVsync(bool on)
{
    g_device.vsync = on;
}

bool GR_GetVsync()
{
    return g_device.vsync;
}

void GR_SetAntialias(int32_t) {}

int32_t GR_Display_GetMouseX()
{
    return 0;
}

int32_t GR_Display_GetMouseY()
{
    return 0;
}

void GR_Display_SetMouse(int32_t, int32_t) {}

void GR_BeforeDialog(const char*) {}

bool GR_ShadersSupported()
{
    return g_GraphicsApi == 1;
}

void GR_SetGraphicsApi(int32_t level)
{
    g_GraphicsApi = level;
}

void GR_GetDeviceInfo(CDsMap* map)
{
    if (map == nullptr) return;
    // Gives an empty string when the GL table is not loaded or the driver returns null, so the map
    // never receives a null text for these keys.
    auto text = [](GLenum name)
    {
        const GLubyte* value = g_GL.GetString != nullptr ? g_GL.GetString(name) : nullptr;
        return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    };
    DsMutexScope lock;
    map->AddKeyValue("GL_VERSION", text(GL_VERSION), 0);
    map->AddKeyValue("GL_VENDOR", text(GL_VENDOR), 0);
    map->AddKeyValue("GL_RENDERER", text(GL_RENDERER), 0);
    map->AddKeyValue("GL_EXTENSIONS", text(GL_EXTENSIONS), 0);
    map->AddKeyValue("GL_SHADING_LANGUAGE_VERSION",
                     g_GraphicsApi == 1 ? text(GL_SHADING_LANGUAGE_VERSION) : "0", 0);
    // This value is reported if there is no GL to ask or the query fails.
    GLint size = 1024;
    if (g_GL.GetIntegerv != nullptr) g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    map->AddKeyValue("GL_MAX_TEXTURE_SIZE", nullptr, size);
}

void GR_D3D_ReleaseResources()
{
    VertexBuffer_ReleaseAllGL();
    GR_Surface_FreeAll();
    GR_Surface_ResetStack();
    GR_Texture_Free(g_whitePage);
    // Marked as gone so that the next GR_D3D_Init does not free the same page number a second
    // time.
    g_whitePage = -1;
}

void GR_D3D_Shutdown()
{
    // GL objects can only be deleted while the functions are loaded and the device has started.
    // The tables after this block are cleared in either case.
    if (g_DeviceReady && g_GL.DeleteProgram != nullptr)
    {
        // Queued draws may still use the buffers, programs and textures deleted below, so they are
        // sent first.
        GR_Batch_Flush();
        GR_Batch_Reset();
        VertexBuffer_ReleaseAllGL();
        ShaderManager_DeleteGLObjects();
        FreeWhiteTexture();
        ReleaseAllTexturesGL();
    }
    GR_ResetDefaultShaders();
    // The shader assets go with their programs: a later device numbers its programs afresh, and a
    // kept asset would name another program.
    Shader_ResetCurrent();
    Shader_FreeAll();
    ShaderManager_Clear();
    // Lowered last, so that everything above still runs with the device counted as ready.
    g_DeviceReady = false;
    g_device.inFrame = false;
}
