/*
 * Brings up an off-screen EGL display, an OpenGL ES 2 context and a pbuffer surface, then fills
 * the shared function table g_GL through eglGetProcAddress. GLHost_Start runs the steps in a fixed
 * order, since each needs the handle or state left by the one before, and a failure at any of them
 * goes through GLHost_Stop, which releases whatever exists so far. The handles and the surface
 * size live in g_glHost, which resizing, reading back and stopping share. EGL makes a context
 * current per thread, so GL calls belong on the thread that started the host.
 */
#include "host/GLHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/GLTable.h"

namespace host
{
namespace
{
// The EGL_NO_* defaults mean "not created yet". GLHost_Stop relies on them to release a
// half-finished start, so a handle must go back to its default once it is destroyed.
struct GLHostState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    int32_t width = 0;
    int32_t height = 0;
    const char* platform = "";
};
GLHostState g_glHost;

// QF_GL_MAX_SIZE=<n> makes the device answer n for its largest texture, renderbuffer and viewport
// when the driver's limit is larger, so that the callers' clamping can be run at small sizes.
decltype(GLTable::GetIntegerv) g_realGetIntegerv = nullptr;
GLint g_sizeLimit = 0;

// Stands in g_GL.GetIntegerv while a limit is set. With a limit of 256, a driver answer of 4096
// becomes 256, while an answer of 128 stays. Other queries, such as the framebuffer binding, pass
// through unchanged.
void GL_APIENTRY GLHostLimitedGetIntegerv(GLenum name, GLint* data)
{
    g_realGetIntegerv(name, data);
    if (data == nullptr) return;
    // The viewport limit is a width and a height, so two values are clamped; the other two limits
    // fill one value, and touching data[1] for them would run past the caller's variable.
    const int count = name == GL_MAX_VIEWPORT_DIMS ? 2 : 1;
    if (name == GL_MAX_TEXTURE_SIZE || name == GL_MAX_RENDERBUFFER_SIZE || name == GL_MAX_VIEWPORT_DIMS)
        for (int i = 0; i < count; ++i)
            if (data[i] > g_sizeLimit) data[i] = g_sizeLimit;
}

// Has to run after GLTable_Load, because it wraps the pointer found there and a later load would
// overwrite the wrapper.
void GLHostLimitSizes()
{
    const char* text = std::getenv("QF_GL_MAX_SIZE");
    // Text that does not start with a number parses as 0, which like a missing variable or a
    // negative value leaves the driver's own answers in place.
    const long limit = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (limit <= 0 || limit > INT32_MAX) return;
    g_sizeLimit = static_cast<GLint>(limit);
    // Saving the wrapper as the real function would make it call itself without end, so the
    // pointer is taken only while the table still holds another one.
    if (g_GL.GetIntegerv != GLHostLimitedGetIntegerv) g_realGetIntegerv = g_GL.GetIntegerv;
    g_GL.GetIntegerv = GLHostLimitedGetIntegerv;
}

// The step that QF_GL_FAIL_STEP names fails instead of running.
bool GLHostStepForcedToFail(const char* step)
{
    const char* forced = std::getenv("QF_GL_FAIL_STEP");
    return forced != nullptr && std::strcmp(forced, step) == 0;
}

// Returns false in every case, so a failing step can report and return in one statement. A forced
// failure does not ask EGL for a code, because no EGL call has failed.
bool GLHostFail(std::string* error, const char* step, bool forced = false)
{
    if (error != nullptr)
    {
        char text[160];
        if (forced)
            std::snprintf(text, sizeof text, "%s failed: forced by QF_GL_FAIL_STEP", step);
        else
        {
            // eglGetError reports on the latest EGL call of this thread and resets the code, so no
            // other EGL call may come between the failing step and this one.
            const EGLint code = eglGetError();
            std::snprintf(text, sizeof text, "%s failed: %s (0x%04x)", step, GLHost_ErrorName(code),
                          static_cast<unsigned>(code));
        }
        *error = text;
    }
    return false;
}

// Looks for a whole name in a space-separated list. For EGL_KHR_image in "EGL_KHR_image_base
// EGL_KHR_image", the match at 0 is refused because '_' follows it, and the one at 19 is accepted
// because the text ends there.
bool GLHostHasExtension(const char* list, const char* name)
{
    // eglQueryString gives null when the query fails; that counts as having no extensions.
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
    return false;
}

// The software device of the device platform (EGL_MESA_device_software), else the first device.
EGLDisplay GLHostOpenDeviceDisplay(PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay)
{
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto queryDeviceString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    // Returning EGL_NO_DISPLAY is not yet an error: GLHostOpenDisplay then tries the surfaceless
    // platform.
    if (queryDevices == nullptr) return EGL_NO_DISPLAY;
    // Devices beyond the first 16 are not looked at; the query writes no more than it is given
    // room for.
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!queryDevices(16, devices, &count) || count == 0) return EGL_NO_DISPLAY;
    // Stays the choice when no device lists the extension, or when the device strings cannot be
    // queried and the loop does not run.
    EGLDeviceEXT chosen = devices[0];
    for (EGLint i = 0; i < count && queryDeviceString != nullptr; ++i)
        if (GLHostHasExtension(queryDeviceString(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software"))
        {
            chosen = devices[i];
            break;
        }
    return getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, chosen, nullptr);
}

// Sets display and platform together. No display is initialized here; that is the next step of
// GLHostStartSteps.
bool GLHostOpenDisplay(std::string* error)
{
    constexpr const char* kStep = "eglGetPlatformDisplayEXT";
    if (GLHostStepForcedToFail(kStep)) return GLHostFail(error, kStep, true);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return GLHostFail(error, kStep);
    // With EGL_NO_DISPLAY the query answers the client extensions, which exist before any display
    // is open.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noDisplay = (display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0);
    if (!noDisplay && GLHostHasExtension(clientExtensions, "EGL_EXT_platform_device"))
    {
        g_glHost.display = GLHostOpenDeviceDisplay(getPlatformDisplay);
        g_glHost.platform = "device";
    }
    // Also reached when the device platform gave no display, in which case the platform name set
    // above is replaced along with it.
    if (g_glHost.display == EGL_NO_DISPLAY)
    {
        g_glHost.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        g_glHost.platform = "surfaceless";
    }
    if (g_glHost.display == EGL_NO_DISPLAY) return GLHostFail(error, kStep);
    return true;
}

// Shared by the first start and by GLHost_Resize. It needs an initialized display, a chosen config
// and a context, and it expects the previous surface to be gone, since it overwrites the handle.
bool GLHostCreateSurface(int32_t width, int32_t height, std::string* error)
{
    constexpr const char* kStep = "eglCreatePbufferSurface";
    if (GLHostStepForcedToFail(kStep)) return GLHostFail(error, kStep, true);
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    g_glHost.surface = eglCreatePbufferSurface(g_glHost.display, g_glHost.config, attributes);
    if (g_glHost.surface == EGL_NO_SURFACE) return GLHostFail(error, kStep);
    if (GLHostStepForcedToFail("eglMakeCurrent")) return GLHostFail(error, "eglMakeCurrent", true);
    if (!eglMakeCurrent(g_glHost.display, g_glHost.surface, g_glHost.surface, g_glHost.context))
        return GLHostFail(error, "eglMakeCurrent");
    // The size is recorded only once the surface is current, so GLHost_Width and GLHost_Height do
    // not announce a surface that could not be made.
    g_glHost.width = width;
    g_glHost.height = height;
    return true;
}

void* GLHostLookup(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Does not clean up after itself: on false the handles made so far stay in g_glHost for
// GLHost_Stop.
bool GLHostStartSteps(int32_t width, int32_t height, std::string* error)
{
    if (!GLHostOpenDisplay(error)) return false;
    if (GLHostStepForcedToFail("eglInitialize")) return GLHostFail(error, "eglInitialize", true);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(g_glHost.display, &major, &minor)) return GLHostFail(error, "eglInitialize");
    if (GLHostStepForcedToFail("eglBindAPI")) return GLHostFail(error, "eglBindAPI", true);
    // The bound API decides which kind of context eglCreateContext makes, so this comes before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return GLHostFail(error, "eglBindAPI");

    // The colour, depth and stencil sizes are minimums; EGL may choose a config with more bits.
    // The pbuffer bit is needed by GLHostCreateSurface.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLint count = 0;
    if (GLHostStepForcedToFail("eglChooseConfig")) return GLHostFail(error, "eglChooseConfig", true);
    // eglChooseConfig succeeds even when nothing matches, so the count is checked too. In that
    // case the message reads "eglChooseConfig failed: EGL_SUCCESS (0x3000)".
    if (!eglChooseConfig(g_glHost.display, configAttributes, &g_glHost.config, 1, &count) || count == 0)
        return GLHostFail(error, "eglChooseConfig");

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    if (GLHostStepForcedToFail("eglCreateContext")) return GLHostFail(error, "eglCreateContext", true);
    g_glHost.context = eglCreateContext(g_glHost.display, g_glHost.config, EGL_NO_CONTEXT, contextAttributes);
    if (g_glHost.context == EGL_NO_CONTEXT) return GLHostFail(error, "eglCreateContext");

    if (!GLHostCreateSurface(width, height, error)) return false;

    // GLTable_Load sets this whenever it returns false, so it is not null where the message is
    // built.
    const char* missing = nullptr;
    if (!GLTable_Load(GLHostLookup, &missing))
    {
        if (error != nullptr) *error = std::string("eglGetProcAddress failed: no entry point ") + missing;
        return false;
    }
    GLHostLimitSizes();
    return true;
}
} // namespace

// On a started host this is a resize that keeps the context. Otherwise it leaves either a complete
// host or, after GLHost_Stop, an empty one; the error text is written before the cleanup makes
// further EGL calls.
bool GLHost_Start(int32_t width, int32_t height, std::string* error)
{
    if (GLHost_IsStarted()) return GLHost_Resize(width, height, error);
    if (GLHostStartSteps(width, height, error)) return true;
    GLHost_Stop();
    return false;
}

// Replaces just the surface: the context, its GL objects and the function table stay, but the
// pixels of the old back buffer are lost. An unchanged size returns early and keeps them.
bool GLHost_Resize(int32_t width, int32_t height, std::string* error)
{
    if (!GLHost_IsStarted())
    {
        if (error != nullptr) *error = "GL host not started";
        return false;
    }
    if (width == g_glHost.width && height == g_glHost.height) return true;
    // EGL puts off destroying a surface that is still current, so it is unbound first.
    eglMakeCurrent(g_glHost.display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_glHost.context);
    eglDestroySurface(g_glHost.display, g_glHost.surface);
    // GLHostCreateSurface can return before it assigns a new handle, as when its step is forced to
    // fail; the destroyed one must not remain for GLHost_Stop to destroy again.
    g_glHost.surface = EGL_NO_SURFACE;
    return GLHostCreateSurface(width, height, error);
}

// Can be called at any stage, including before a start or twice in a row. The table goes first, so
// GLHost_IsStarted is false from then on and no entry point outlives its context.
void GLHost_Stop()
{
    GLTable_Clear();
    if (g_glHost.display != EGL_NO_DISPLAY)
    {
        // Context and surface are released from the thread before they are destroyed, as EGL would
        // otherwise defer their destruction.
        eglMakeCurrent(g_glHost.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (g_glHost.surface != EGL_NO_SURFACE) eglDestroySurface(g_glHost.display, g_glHost.surface);
        if (g_glHost.context != EGL_NO_CONTEXT) eglDestroyContext(g_glHost.display, g_glHost.context);
        eglTerminate(g_glHost.display);
        eglReleaseThread();
    }
    // Resets the size and platform name as well, so a later start begins from the defaults.
    g_glHost = GLHostState{};
}

// The surface alone is not enough: it exists before the table is loaded. Viewport stands for the
// whole table, because GLTable_Load publishes either all required entry points or none.
bool GLHost_IsStarted()
{
    return g_glHost.surface != EGL_NO_SURFACE && g_GL.Viewport != nullptr;
}

int32_t GLHost_Width()
{
    return g_glHost.width;
}

int32_t GLHost_Height()
{
    return g_glHost.height;
}

// Reads from the framebuffer that is bound at the moment, with x and y counted from the lower left
// as in GL. The result has its top row first. On false the image is left as it was.
bool GLHost_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, FrameImage* out)
{
    if (!GLHost_IsStarted() || width <= 0 || height <= 0) return false;
    FrameImage bottomUp;
    bottomUp.Resize(width, height);
    g_GL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.rgba.data());
    out->Resize(width, height);
    // RGBA bytes make a row width * 4 long, a multiple of GL's default pack alignment of 4, so
    // rows follow one another without padding.
    const size_t row = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first. With height 3, output rows 0, 1 and 2 come from rows 2, 1
    // and 0.
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&out->rgba[r * row], &bottomUp.rgba[(height - 1 - r) * row], row);
    return true;
}

// Reads the whole pbuffer even while the caller is rendering into a framebuffer object, and puts
// the caller's binding back afterwards.
bool GLHost_ReadBackBuffer(FrameImage* out)
{
    if (!GLHost_IsStarted()) return false;
    GLint bound = 0;
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (bound != 0) g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    const bool ok = GLHost_ReadPixels(0, 0, g_glHost.width, g_glHost.height, out);
    if (bound != 0) g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return ok;
}

// Empty before a display has been opened and again after GLHost_Stop.
const char* GLHost_Platform()
{
    return g_glHost.platform;
}

// The texts are literals, so callers may keep the pointer. An unlisted code gets a general text;
// GLHostFail prints the number beside it.
const char* GLHost_ErrorName(int32_t code)
{
    switch (code)
    {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return "EGL error";
    }
}
} // namespace host
