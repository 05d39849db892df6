// The renderer of the game view: owns the GL context (the GL host) and the one framebuffer the
// whole engine draws into, with its depth-stencil renderbuffer, and runs the scene state machine
// that shows the launch image (and a splash video when the bundle has one and a player can play it),
// starts the engine, runs one engine frame per tick and starts the engine again after it stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The display size given on the command line (--size WxH) wins over what the game asks for; 0 × 0
// removes it.
void ES2Renderer_SetDisplaySizeOverride(int32_t width, int32_t height);
// The drawable size the view starts with: the override, else 1024 × 768.
void ES2Renderer_GetInitialDrawableSize(int32_t* width, int32_t* height);
// The "Create Window" step: the drawable gets the override size, else `width` × `height`, as far as
// the graphics device holds it (a larger size is clamped with the console line "Display size %d x
// %d is more than the graphics device holds: clamped to %d x %d"), and the sizes are set. False with
// the failed step in `error`.
bool ES2Renderer_CreateSurface(int32_t width, int32_t height, std::string* error);
// A new drawable size, clamped as above: the drawable is recreated, the sizes set and the view laid
// out again.
bool ES2Renderer_Resize(int32_t width, int32_t height, std::string* error);
// Releases the context.
void ES2Renderer_Shutdown();

// The scene states of the state machine.
enum SceneState : int32_t
{
    SCENE_START = 0,
    SCENE_LAUNCH_IMAGE = 1,
    SCENE_INIT_RUNNER = 2,
    SCENE_STARTING = 3,
    SCENE_UNUSED = 4,
    SCENE_SPLASH_VIDEO = 5,
    SCENE_POST_VIDEO_IMAGE = 6,
    SCENE_RUNNING = 7,
};
int32_t ES2Renderer_GetSceneState();
// A new game view's start: state 0, no launch image held, no splash video shown.
void ES2Renderer_ResetScene();
void ES2Renderer_SetSceneState(int32_t state);

// A splash video being played. The renderer asks it once per tick whether it has stopped (its time
// control is paused, as at the end of the video) and drops it when the video is over or skipped.
class SplashVideoPlayer
{
  public:
    virtual ~SplashVideoPlayer() = default;
    virtual bool IsPaused() const = 0;
};
// Makes a player for the video file at `path` (already started), or null when it cannot be played.
using SplashVideoPlayerFactory = std::unique_ptr<SplashVideoPlayer> (*)(const std::string& path);
// The player maker; without one (no video decoder in this build) the flow takes the launch image.
void ES2Renderer_SetVideoPlayerFactory(SplashVideoPlayerFactory factory);

class ES2Renderer
{
  public:
    // The context (the GL host started with a drawable of `width` × `height` unless it runs
    // already), the framebuffer and one renderbuffer attached as its depth and stencil attachment,
    // without storage yet. Null with the failed step in `error`.
    static std::unique_ptr<ES2Renderer> Create(int32_t width, int32_t height, std::string* error);
    ~ES2Renderer();
    ES2Renderer(const ES2Renderer&) = delete;
    ES2Renderer& operator=(const ES2Renderer&) = delete;

    // Attaches `texture` as colour attachment 0, gives the depth-stencil renderbuffer storage of
    // `width` × `height` and records the size as the GL back end's window size (both pairs). An
    // incomplete framebuffer is logged. Answers true.
    bool SetupFBOtexture(uint32_t texture, int32_t width, int32_t height);

    // One tick of the scene state machine.
    void Render() { RenderTheScene(); }
    void RenderTheScene();
    // Loads and draws the launch image (the post-video one after a video); answers 0.
    int32_t InitSplashScreen();
    // The launch image's bundle path, or empty when the bundle has none.
    std::string GetSplashFileNameForDevice(int32_t deviceKind, bool portrait) const;
    // The splash video's path for the recorded window size.
    std::string GetSplashVideoPath() const;
    void ICadeProcess();

    uint32_t Framebuffer() const { return m_framebuffer; }
    // Drops the framebuffer's colour, depth and stencil contents after a presentation, where the
    // device has GL_EXT_discard_framebuffer; nothing otherwise.
    void DiscardFramebuffer();
    uint32_t DepthStencilRenderbuffer() const { return m_depthRenderbuffer; }
    // Engine frames run (ticks of the running state).
    int64_t EngineFrames() const { return m_engineFrames; }
    // The status the process ends with when an engine start failed, else -1.
    int32_t ExitStatus() const { return m_exitStatus; }

  private:
    ES2Renderer() = default;
    void ClearScreen();

    uint32_t m_framebuffer = 0;
    uint32_t m_depthRenderbuffer = 0;
    uint32_t m_stencilRenderbuffer = 0; // only where packed depth-stencil storage is missing
    bool m_packedDepthStencil = true;
    bool m_iCadeStarted = false;
    int64_t m_engineFrames = 0;
    int32_t m_exitStatus = -1;
};
