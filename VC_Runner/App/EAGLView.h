// The game view: its two renderers (the GL renderer that the engine draws into and the presenter
// that shows the finished frame), the tick source chosen by the timing method and the game speed,
// one tick (DrawView) and the draw callback (DrawRect), which hands each presented frame to the
// frame sinks (capture buffer, PNG writer, window).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "host/Frame.h"

class EAGLView;

// The presenter: one GL texture per drawable size (the interop texture the renderer's framebuffer
// draws into; entries live as long as the presenter), and the presentation of the current one.
class BasicMetalRenderer
{
  public:
    BasicMetalRenderer() = default;
    ~BasicMetalRenderer();
    BasicMetalRenderer(const BasicMetalRenderer&) = delete;
    BasicMetalRenderer& operator=(const BasicMetalRenderer&) = delete;

    // Makes the entry of exactly this size current, creating it when there is none.
    void InitInteropTexture(int32_t width, int32_t height);
    void GetInteropTexSize(int32_t* width, int32_t* height) const;
    uint32_t GetInteropGLTex() const;
    size_t InteropTextureCount() const { return m_entries.size(); }
    // Reads the current entry back through `framebuffer` and hands it to the view's sinks.
    void DrawToMTKView(EAGLView* view, uint32_t framebuffer);

  private:
    struct InteropTexture
    {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t glTexture = 0;
    };
    std::vector<InteropTexture> m_entries;
    int32_t m_current = -1;
    host::FrameImage m_frame;
};

class EAGLView
{
  public:
    // The view with its renderer (when g_GraphicsApi is 1) and presenter; the scene state starts
    // at 0. `maxFramesPerSecond` is the display's refresh rate. Null with the reason in `error`.
    static std::unique_ptr<EAGLView> Create(int64_t maxFramesPerSecond, std::string* error);
    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    void LayoutSubviews() { SetFrameTimer(); }
    // Chooses and restarts the tick source: the display cycle (with the interop texture of the
    // drawable size attached to the renderer) or the repeating timer of timing method 0.
    void SetFrameTimer();
    void SetDisplayLink();
    // One tick: the slot pass, the timing method and game speed checks, the scene state machine.
    void DrawView();
    // The draw callback: one tick, then the frame goes to the sinks when it is ready.
    void DrawRect();

    ES2Renderer* Renderer() const { return m_renderer.get(); }
    BasicMetalRenderer* MetalRenderer() const { return m_metalRenderer.get(); }
    // The period of the tick source now (display cycle or timer), microseconds.
    int64_t TickIntervalMicros() const;
    bool AnimationTimerRunning() const { return m_animationTimerInterval > 0; }
    int32_t PreferredFramesPerSecond() const { return m_preferredFramesPerSecond; }
    double CurrentRoomSpeed() const { return m_currentRoomSpeed; }
    int64_t MaxFramesPerSecond() const { return m_maxFramesPerSecond; }
    // The drawable's size (the GL host's surface).
    int32_t DrawableWidth() const;
    int32_t DrawableHeight() const;

    void AddSink(host::FrameSink* sink);
    void RemoveSink(host::FrameSink* sink);
    const std::vector<host::FrameSink*>& Sinks() const { return m_sinks; }

    // Set once the user closed the window.
    bool QuitRequested() const { return m_quitRequested; }
    void RequestQuit() { m_quitRequested = true; }

    // input
    // Drains the host's pending events into the view once per loop pass, before DrawView.
    void DispatchHostEvents();

  private:
    EAGLView() = default;
    double GameSpeed() const;

    std::unique_ptr<ES2Renderer> m_renderer;
    std::unique_ptr<BasicMetalRenderer> m_metalRenderer;
    bool m_displayLinkSupported = false;
    double m_animationTimerInterval = 0; // seconds; 0: no timer
    int32_t m_preferredFramesPerSecond = 0;
    int64_t m_maxFramesPerSecond = 60;
    double m_currentRoomSpeed = -1;
    std::vector<host::FrameSink*> m_sinks;
    bool m_quitRequested = false;
};

// The game view of the process (null before it is made).
EAGLView* EAGLView_Get();
void EAGLView_Set(EAGLView* view);

// The slot pass of the touch slots, run at the start of every tick.
void Touch_ProcessSlots();
// True while a touch holds pointer device `device`.
bool Touch_DeviceHeld(int32_t device);
