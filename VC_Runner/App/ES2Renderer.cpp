/*
 * Keeps the drawable size and the game view's one framebuffer, and advances the launch sequence by
 * one step per tick. A surface is made first, then a renderer, then SetupFBOtexture gives the
 * framebuffer its colour texture and storage; after that each Render call runs one state of the
 * scene machine. The machine goes from a splash video or launch image to the engine start and then
 * to one engine step per tick. Its state lives in the process-wide g_scene, not in the renderer,
 * so a new renderer carries on where the last one stopped unless ES2Renderer_ResetScene is called.
 */
#include "App/ES2Renderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "App/EAGLView.h"
#include "App/OS_Paths.h"
#include "App/RunnerViewController.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "Debug/Debug_Overlay.h"
#include "Graphics/Graphics_Splash.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Quillfire.h"
#include "Support/Support_Timing.h"
#include "host/GLHost.h"
#include "host/GLTable.h"
#include "host/Window.h"

using host::g_GL;

#ifndef GL_DEPTH24_STENCIL8_OES
#define GL_DEPTH24_STENCIL8_OES 0x88F0
#endif

namespace
{
// The override counts only when both values are positive; 800 x 0 is treated as no override.
int32_t g_overrideWidth = 0;
int32_t g_overrideHeight = 0;

// The scene state machine's process-wide state.
struct SceneGlobals
{
    int32_t state = SCENE_START;
    uint8_t* splashBytes = nullptr; // the launch image file (a memory-manager block)
    int32_t splashLength = 0;
    // Passed unchanged to Splash_Draw; 0 unless the info list names another value.
    int32_t fillMode = 0;
    // White background, kept for each channel the info list does not give.
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    // Timing_GetTime at the end of InitSplashScreen; the fade and the hold after a video are both
    // measured from it.
    int64_t fadeStart = 0;
    // Once set, GetSplashFileNameForDevice picks the post-video images instead of the launch
    // images.
    bool splashVideoShown = false;
    std::unique_ptr<SplashVideoPlayer> player;
    // Survives ES2Renderer_ResetScene, so it is set once for all game views.
    SplashVideoPlayerFactory playerFactory = nullptr;
};
SceneGlobals g_scene;

// The post-video image's alpha is elapsed time over this value: 1,165,000 gives 0.5.
constexpr int64_t kSplashFadeMicros = 2'330'000;
// Slightly longer than the fade, so the image can be drawn at full alpha before the engine starts.
constexpr int64_t kSplashHoldMicros = 2'350'001;

// Every size change goes through here after the GL host has taken the size, so the display size,
// the drawable size and the window stay in step.
void ES2RendererSetSizes(int32_t width, int32_t height)
{
    GR_SetDisplaySize(width, height);
    GR_Window_SetDrawableSize(width, height);
    // The window on screen follows the drawable.
    std::string error;
    // A window that refuses the size is only reported; the sizes recorded above stay in force.
    if (host::Window_IsOpen() && !host::Window_SetSize(width, height, &error))
        g_ConsoleOutput.Output("Window resize: %s\n", error.c_str());
}

// A display size within the device's framebuffer, renderbuffer, texture and viewport limits; a
// clamped size is reported.
void ES2RendererClampSize(int32_t* width, int32_t* height)
{
    // The clamp writes through the same pointers, so the asked size is saved first for the
    // message.
    const int32_t askedWidth = *width, askedHeight = *height;
    if (GR_GL_ClampDrawableSize(GR_GL_ReadSizeLimits(), width, height))
        g_ConsoleOutput.Output(
            "Display size %d x %d is more than the graphics device holds: clamped to %d x %d\n", askedWidth,
            askedHeight, *width, *height);
}

// Clears the pointer and length but frees nothing: the caller must have released the block
// already.
void ES2RendererForgetSplash()
{
    g_scene.splashBytes = nullptr;
    g_scene.splashLength = 0;
}

// The tolerance lets nearly exact screens match: 1366 x 768 is 1.7786 and 1136 x 640 is 1.775, and
// both count as 16:9 (1.7778).
bool ES2RendererNear(double r, double value)
{
    return std::fabs(r - value) < 0.01;
}
} // namespace

void ES2Renderer_SetDisplaySizeOverride(int32_t width, int32_t height)
{
    g_overrideWidth = width;
    g_overrideHeight = height;
}

void ES2Renderer_GetInitialDrawableSize(int32_t* width, int32_t* height)
{
    const bool overridden = g_overrideWidth > 0 && g_overrideHeight > 0;
    *width = overridden ? g_overrideWidth : 1024;
    *height = overridden ? g_overrideHeight : 768;
}

bool ES2Renderer_CreateSurface(int32_t width, int32_t height, std::string* error)
{
    // The override replaces the arguments before they are checked, so a valid override succeeds
    // even with a zero width or height passed in.
    if (g_overrideWidth > 0 && g_overrideHeight > 0)
    {
        width = g_overrideWidth;
        height = g_overrideHeight;
    }
    if (width <= 0 || height <= 0)
    {
        if (error != nullptr) *error = "display size must be positive";
        return false;
    }
    // The device's limits are known once its context is current: it starts at a size every device
    // holds and then takes the asked size as far as the device holds it.
    if (!host::GLHost_IsStarted() && !host::GLHost_Start(1, 1, error)) return false;
    // Reads the device limits, which needs the current context made just above.
    ES2RendererClampSize(&width, &height);
    if (!host::GLHost_Resize(width, height, error)) return false;
    // Recorded only after the host took the size, so a failed resize leaves the old values.
    ES2RendererSetSizes(width, height);
    return true;
}

// Unlike ES2Renderer_CreateSurface, this does not consult the override and does not start the
// context, so the GL host must be running already.
bool ES2Renderer_Resize(int32_t width, int32_t height, std::string* error)
{
    if (width <= 0 || height <= 0)
    {
        if (error != nullptr) *error = "display size must be positive";
        return false;
    }
    ES2RendererClampSize(&width, &height);
    if (!host::GLHost_Resize(width, height, error)) return false;
    ES2RendererSetSizes(width, height);
    // The layout reads the new sizes, so it comes after they are set, the controller before its
    // view.
    RunnerViewController_Layout();
    if (EAGLView_Get() != nullptr) EAGLView_Get()->LayoutSubviews();
    return true;
}

void ES2Renderer_Shutdown()
{
    host::GLHost_Stop();
}

int32_t ES2Renderer_GetSceneState()
{
    return g_scene.state;
}

// The player factory is kept, and fadeStart needs no reset because InitSplashScreen sets it before
// the fade uses it.
void ES2Renderer_ResetScene()
{
    g_scene.state = SCENE_START;
    if (g_scene.splashBytes != nullptr) FreeSplash(g_scene.splashBytes);
    ES2RendererForgetSplash();
    g_scene.splashVideoShown = false;
    g_scene.player.reset();
    g_scene.fillMode = 0;
    g_scene.red = g_scene.green = g_scene.blue = 1.0f;
}

// Changes the state without the work that normally goes with the transition. Entering the
// post-video state with no image loaded, for example, just moves on to the engine start at the
// next tick.
void ES2Renderer_SetSceneState(int32_t state)
{
    g_scene.state = state;
}

// Read only in the Start state, so it has an effect only if set before that tick.
void ES2Renderer_SetVideoPlayerFactory(SplashVideoPlayerFactory factory)
{
    g_scene.playerFactory = factory;
}

std::unique_ptr<ES2Renderer> ES2Renderer::Create(int32_t width, int32_t height, std::string* error)
{
    // With a running context, width and height are ignored and the recorded sizes stay as they
    // are.
    if (!host::GLHost_IsStarted())
    {
        if (!host::GLHost_Start(width, height, error)) return nullptr;
        ES2RendererSetSizes(width, height);
    }
    std::unique_ptr<ES2Renderer> renderer(new ES2Renderer());
    GLint largest = 0;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A query that leaves 0 is not passed on, so the decoder keeps its own limit.
    if (largest > 0) Image_SetFallbackMaxDimension(largest);
    const GLubyte* extensions = g_GL.GetString(GL_EXTENSIONS);
    // The string can be null when GL reports an error, so it is checked before the search. The
    // result decides here and in SetupFBOtexture whether one or two renderbuffers are used.
    renderer->m_packedDepthStencil =
        extensions != nullptr &&
        std::strstr(reinterpret_cast<const char*>(extensions), "GL_OES_packed_depth_stencil") != nullptr;
    g_GL.GenFramebuffers(1, &renderer->m_framebuffer);
    // The attach calls below act on the bound framebuffer.
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, renderer->m_framebuffer);
    g_GL.GenRenderbuffers(1, &renderer->m_depthRenderbuffer);
    // A generated name becomes a renderbuffer object only when first bound, so this must precede
    // the attach calls.
    g_GL.BindRenderbuffer(GL_RENDERBUFFER, renderer->m_depthRenderbuffer);
    if (renderer->m_packedDepthStencil)
    {
        // The same renderbuffer serves both attachment points, as its packed format holds depth
        // and stencil together.
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     renderer->m_depthRenderbuffer);
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     renderer->m_depthRenderbuffer);
    }
    else
    {
        // Without packed storage the depth (16 bits) and the stencil (8 bits) get one renderbuffer each.
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     renderer->m_depthRenderbuffer);
        g_GL.GenRenderbuffers(1, &renderer->m_stencilRenderbuffer);
        g_GL.BindRenderbuffer(GL_RENDERBUFFER, renderer->m_stencilRenderbuffer);
        g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     renderer->m_stencilRenderbuffer);
    }
    // The framebuffer is still incomplete here: the colour texture and the storage come with
    // SetupFBOtexture.
    return renderer;
}

ES2Renderer::~ES2Renderer()
{
    if (!host::GLHost_IsStarted()) return; // the objects went with the context
    // The back end must not keep a name that is about to be deleted, since GL may hand it out
    // again; the default goes back to framebuffer 0.
    if (GR_GetDefaultFramebuffer() == m_framebuffer)
        GR_SetDefaultFramebuffer(0, g_WindowWidth[1], g_WindowHeight[1], 0);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_framebuffer != 0) g_GL.DeleteFramebuffers(1, &m_framebuffer);
    if (m_depthRenderbuffer != 0) g_GL.DeleteRenderbuffers(1, &m_depthRenderbuffer);
    if (m_stencilRenderbuffer != 0) g_GL.DeleteRenderbuffers(1, &m_stencilRenderbuffer);
}

// Can be called again for a new size: the texture is attached anew and the renderbuffers get new
// storage under the same names. The size should be the texture's own, because OpenGL ES 2.0 wants
// all attachments equally large.
bool ES2Renderer::SetupFBOtexture(uint32_t texture, int32_t width, int32_t height)
{
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    g_GL.BindRenderbuffer(GL_RENDERBUFFER, m_depthRenderbuffer);
    if (m_packedDepthStencil)
        g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    else
    {
        g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        g_GL.BindRenderbuffer(GL_RENDERBUFFER, m_stencilRenderbuffer);
        g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    }
    GR_SetWindowSize(width, height);
    // Checked last, when colour, depth and stencil are all in place.
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        g_ConsoleOutput.Output("Failed to make complete framebuffer object %x\n",
                               static_cast<unsigned>(status));
    return true;
}

// glClear obeys the colour mask, so all channels are opened for the clear and the previous mask is
// put back afterwards. It clears whichever framebuffer is bound.
void ES2Renderer::ClearScreen()
{
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint saved[4] = {1, 1, 1, 1};
    g_GL.GetIntegerv(GL_COLOR_WRITEMASK, saved);
    g_GL.ColorMask(mask[0], mask[1], mask[2], mask[3]);
    g_GL.ClearColor(0, 0, 0, 0);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    g_GL.ColorMask(saved[0] != 0, saved[1] != 0, saved[2] != 0, saved[3] != 0);
}

void ES2Renderer::RenderTheScene()
{
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    GR_SetDefaultFramebuffer(m_framebuffer, g_WindowWidth[1], g_WindowHeight[1], 0);
    // Frames count as ready by default; only the Running state withdraws this before its step.
    GR_SetFrameReady(true);
    switch (g_scene.state)
    {
        case SCENE_START:
        {
            const std::string video = GetSplashVideoPath();
            std::error_code ec;
            // The error_code form makes a missing or unreadable path a plain false instead of an
            // exception.
            if (std::filesystem::is_regular_file(video, ec))
            {
                g_ConsoleOutput.Output("Found video splash directory - enabling flow\n");
                if (g_scene.playerFactory != nullptr) g_scene.player = g_scene.playerFactory(video);
            }
            // No file, no factory or a factory that answers null all end in the launch image
            // branch below.
            if (g_scene.player != nullptr)
            {
                g_scene.state = SCENE_SPLASH_VIDEO;
                break;
            }
            g_scene.state = SCENE_LAUNCH_IMAGE;
            ClearScreen();
            InitSplashScreen();
            break;
        }
        // Draws nothing, so the image from the tick before stays in the framebuffer until the
        // engine start.
        case SCENE_LAUNCH_IMAGE:
            g_scene.state = SCENE_INIT_RUNNER;
            break;
        case SCENE_INIT_RUNNER:
        {
            // Set before the engine start, so a tick arriving during it falls into the default
            // case and does nothing.
            g_scene.state = SCENE_STARTING;
            g_ConsoleOutput.Output("InitRunner\n");
            FreeSplash(g_scene.splashBytes);
            ES2RendererForgetSplash();
            const int32_t status = Quillfire_InitEntry();
            // A negative status means success; 0 and above is the exit status, which is why -1 can
            // stand for none.
            if (status >= 0)
            {
                // The engine could not start: the state stays at Starting and the process ends.
                m_exitStatus = status;
                return;
            }
            g_scene.state = SCENE_RUNNING;
            if (EAGLView_Get() != nullptr) EAGLView_Get()->LayoutSubviews();
            break;
        }
        case SCENE_SPLASH_VIDEO:
            // Must be set before InitSplashScreen below, which chooses the image by this flag.
            g_scene.splashVideoShown = true;
            // Stays here while the player runs and device 0 is not held. A touch, a paused player
            // or no player at all moves on.
            if (g_scene.player != nullptr && !g_scene.player->IsPaused() && !Touch_DeviceHeld(0)) break;
            g_scene.player.reset();
            g_scene.state = SCENE_POST_VIDEO_IMAGE;
            ClearScreen();
            InitSplashScreen();
            break;
        case SCENE_POST_VIDEO_IMAGE:
        {
            // Alpha follows the clock, not the number of ticks, so the fade takes equally long at
            // any frame rate.
            const int64_t elapsed = Timing_GetTime() - g_scene.fadeStart;
            if (g_scene.splashBytes != nullptr)
            {
                float alpha = static_cast<float>(elapsed) / static_cast<float>(kSplashFadeMicros);
                if (alpha > 1.0f) alpha = 1.0f;
                Splash_Draw(g_scene.splashBytes, g_scene.splashLength, g_scene.fillMode, g_scene.red,
                            g_scene.green, g_scene.blue, alpha);
            }
            else
                g_scene.state = SCENE_INIT_RUNNER;
            if (elapsed >= kSplashHoldMicros) g_scene.state = SCENE_INIT_RUNNER;
            break;
        }
        case SCENE_RUNNING:
            ICadeProcess();
            // Withdrawn so that the check after the switch can tell whether the step produced a
            // frame.
            GR_SetFrameReady(false);
            Quillfire_Step();
            ++m_engineFrames;
            // A stopped game goes back to the engine start, which the next tick performs. The old
            // game is ended in this tick, before that start.
            if (!Quillfire_IsRunning())
            {
                g_scene.state = SCENE_INIT_RUNNER;
                Quillfire_EndGame();
                Quillfire_ClearFirstStart();
            }
            break;
        default: // Starting, and the unused state: nothing
            break;
    }
    if (!g_FrameReady && g_scene.state == SCENE_RUNNING)
        g_ConsoleOutput.Output("Process state called with no flip so not presenting\n");
    g_OverlayFrameTimeMark = 0;
}

void ES2Renderer::DiscardFramebuffer()
{
    // The entry point may be missing, and the extension may be unlisted even when it is present,
    // so both are tested.
    if (g_GL.DiscardFramebufferEXT == nullptr) return;
    if (!GR_ExtensionListed(reinterpret_cast<const char*>(g_GL.GetString(GL_EXTENSIONS)), "GL_EXT_discard_framebuffer"))
        return;
    static constexpr GLenum kAttachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    g_GL.DiscardFramebufferEXT(GL_FRAMEBUFFER, 3, kAttachments);
}

int32_t ES2Renderer::InitSplashScreen()
{
    // A second call replaces the image, so the earlier block is released first.
    if (g_scene.splashBytes != nullptr)
    {
        FreeSplash(g_scene.splashBytes);
        ES2RendererForgetSplash();
    }
    // The view is portrait unless it is wider than tall (the compact-height layouts).
    const EAGLView* view = EAGLView_Get();
    // No view, and a square one, count as portrait.
    const bool portrait = view == nullptr || view->DrawableWidth() <= view->DrawableHeight();
    const std::string path = GetSplashFileNameForDevice(0, portrait);
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!path.empty())
    {
        g_ConsoleOutput.Output("ES2 rendering %s\n", path.c_str());
        bytes = LoadSave_ReadFile(path.c_str(), &length);
    }
    if (bytes == nullptr)
    {
        // The post-video state measures from this time even when there is no image.
        g_scene.fadeStart = Timing_GetTime();
        return 0;
    }
    // g_scene holds the block from here on; the engine start, a reset or the next load releases
    // it.
    g_scene.splashBytes = bytes;
    g_scene.splashLength = length;
    float value = 0;
    // Each key is optional, and one that is missing leaves the value set earlier.
    if (InfoList_GetFloat("KQLaunchScreenBackgroundRed", &value)) g_scene.red = value;
    if (InfoList_GetFloat("KQLaunchScreenBackgroundGreen", &value)) g_scene.green = value;
    if (InfoList_GetFloat("KQLaunchScreenBackgroundBlue", &value)) g_scene.blue = value;
    if (InfoList_GetFloat("KQLaunchScreenBackgroundFill", &value))
        g_scene.fillMode = static_cast<int32_t>(value);
    Splash_Draw(bytes, length, g_scene.fillMode, g_scene.red, g_scene.green, g_scene.blue, 1.0f);
    // Taken after loading and drawing, so slow file reading does not shorten the fade.
    g_scene.fadeStart = Timing_GetTime();
    return 0;
}

std::string ES2Renderer::GetSplashFileNameForDevice(int32_t deviceKind, bool portrait) const
{
    (void)deviceKind;
    const char* name = g_scene.splashVideoShown
                           ? (portrait ? "games/postvideosplash/kqgpostvideo_launchscreen"
                                       : "games/postvideosplash/kqgpostvideo_launchscreen-landscape")
                           : (portrait ? "launchscreen" : "launchscreen-landscape");
    // Joined without a separator, so the bundle path has to end with one.
    const std::string path = std::string(OS_GetBundlePath()) + name + ".png";
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

// Builds the path from the aspect ratio, orientation and long side, without looking whether the
// file exists; the Start state does that. For 1920 x 1080 it ends in
// games/h265/16x9/1920_1366_1334_1136/16x9_landscape_1920.mp4, for 1024 x 768 in
// games/h265/4x3/4x3_landscape.mp4.
std::string ES2Renderer::GetSplashVideoPath() const
{
    const int32_t width = g_WindowWidth[1];
    const int32_t height = g_WindowHeight[1];
    const char* orientation = height > width ? "portrait" : "landscape";
    const int32_t longSide = width > height ? width : height;
    const int32_t shortSide = width > height ? height : width;
    // Long side over short side, so turning the device keeps the ratio; a zero size gives 0, which
    // matches no ratio below.
    const double r = shortSide > 0 ? static_cast<double>(longSide) / shortSide : 0.0;
    // The fallback for every ratio not matched below.
    const char* aspect = "19.5x9";
    const char* folder = nullptr;
    const char* tag = nullptr;
    if (ES2RendererNear(r, 4.0 / 3.0))
        aspect = "4x3";
    else if (ES2RendererNear(r, 1.4316546762589928))
        aspect = "4.3x3";
    else if (ES2RendererNear(r, 16.0 / 9.0))
    {
        aspect = "16x9";
        // Each bound is the smallest long side of its folder: 2400 x 1350 takes 2560_2208 with the
        // tag 2560.
        folder = longSide >= 5120   ? "5120_and_higher"
                 : longSide >= 3840 ? "4096_3840"
                 : longSide >= 2208 ? "2560_2208"
                                    : "1920_1366_1334_1136";
        tag = longSide >= 5120 ? "5120" : longSide >= 3840 ? "4096" : longSide >= 2208 ? "2560" : "1920";
    }
    else if (ES2RendererNear(r, 1.6))
    {
        aspect = "16x10";
        folder = longSide >= 2304 ? "2880_2560_2304" : "1440_1280";
        tag = longSide >= 2304 ? "2880" : "1440";
    }
    // The resource path without its trailing separator.
    std::string resources = OS_GetBundlePath();
    if (!resources.empty() && resources.back() == '/') resources.pop_back();
    char path[4096];
    if (folder != nullptr)
        std::snprintf(path, sizeof(path), "%s/games/%s/%s/%s/%s_%s_%s.mp4", resources.c_str(), "h265", aspect,
                      folder, aspect, orientation, tag);
    else
        std::snprintf(path, sizeof(path), "%s/games/%s/%s/%s_%s.mp4", resources.c_str(), "h265", aspect,
                      aspect, orientation);
    return path;
}

void ES2Renderer::ICadeProcess()
{
    // The iCade reader is a platform package this build does not have; the first call is only
    // remembered.
    m_iCadeStarted = true;
}
