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
#include "host/Input.h"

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

// input
//
// The game view's input side. Touches, pointer clicks, taps and hover from the host's input stream
// go into 64 touch slots and 10 pointer devices (device 0 is also the mouse), which write the
// devices' button words and positions of the input state (IO/IO_Main); hardware keys go through the
// key map into its key event queue. Process-wide, main thread only.

enum class ViewTouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Cancelled = 4,
};

// One finger or pointer press on the view, alive from its begin until the slot pass has seen it end.
struct ViewTouch
{
    int64_t id = 0;
    ViewTouchPhase phase = ViewTouchPhase::Began;
    double x = 0, y = 0; // points in the view
};

// One hardware key press: the key's HID usage and the first character it types (0 for none).
struct ViewPress
{
    bool hasKey = true;
    int32_t usage = 0;
    int32_t character = 0;
};

constexpr int32_t TOUCH_SLOT_COUNT = 64;
// Touch slot flag bits.
constexpr uint32_t TOUCH_SLOT_NEW = 1u << 0;
constexpr uint32_t TOUCH_SLOT_TOUCH = 1u << 1;
constexpr uint32_t TOUCH_SLOT_TAP = 1u << 2;
constexpr uint32_t TOUCH_SLOT_ACTIVE = 1u << 31;

// What a touch slot holds, for inspection.
struct TouchSlotInfo
{
    uint32_t flags = 0;
    double x = 0, y = 0;
    bool hasTouch = false;
    int32_t stationaryFrames = 0;
    uint32_t extraButtons = 0;
};

class EAGLView
{
  public:
    // The view with its renderer (when g_GraphicsApi is 1) and presenter; the scene state starts
    // at 0. `maxFramesPerSecond` is the display's refresh rate. Null with the reason in `error`.
    static std::unique_ptr<EAGLView> Create(int64_t maxFramesPerSecond, std::string* error);
    // A view without renderers: its input side alone (tests of the input).
    EAGLView() = default;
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

    void RequestQuit() { m_quitRequested = true; }

    // input
    // Takes the touches of `touches` that have just begun into free slots; `buttonMask` is the
    // pointer's buttons (bit 0 primary), 2 or more for a press of a button other than the primary.
    void touchesBegan(const std::vector<std::shared_ptr<ViewTouch>>& touches, uint32_t buttonMask);
    // Moves the devices whose slots hold these touches.
    void touchesMoved(const std::vector<std::shared_ptr<ViewTouch>>& touches);
    // A recognised tap at (x, y) points: held for one slot pass when no slot is in use.
    void recordTapGesture(double x, double y);
    // A device's raw position in pixels; device 0's is also the mouse position.
    void updateMousePos(int32_t device, int32_t x, int32_t y);
    // Hardware keys: each press with a key goes into the key event queue as a key down (began) or
    // key up (ended, cancelled). True when a press carried a key (the event is consumed).
    bool pressesBegan(const std::vector<ViewPress>& presses);
    bool pressesEnded(const std::vector<ViewPress>& presses);
    bool pressesCancelled(const std::vector<ViewPress>& presses);
    // Drains the host input stream into the handlers above (pumping the window first when one is
    // open): once per loop pass, before the tick.
    void DispatchHostEvents();
    // True once the stream carried a quit (the window was closed).
    bool QuitRequested() const { return m_quitRequested; }

  private:
    double GameSpeed() const;
    std::shared_ptr<ViewTouch> FindLiveTouch(int64_t id) const;
    // A window event of the lifecycle to the application delegate: focus lost resigns active,
    // focus gained becomes active again, minimised goes to the background, restored comes back. A
    // repeat of the state the application is in (a second focus loss, a restore from maximised) is
    // not passed on.
    void DispatchLifecycleEvent(host::HostInputType type);

    std::unique_ptr<ES2Renderer> m_renderer;
    std::unique_ptr<BasicMetalRenderer> m_metalRenderer;
    bool m_displayLinkSupported = false;
    double m_animationTimerInterval = 0; // seconds; 0: no timer
    int32_t m_preferredFramesPerSecond = 0;
    int64_t m_maxFramesPerSecond = 60;
    double m_currentRoomSpeed = -1;
    std::vector<host::FrameSink*> m_sinks;
    bool m_quitRequested = false;
    bool m_resigned = false;   // focus lost, not gained back yet
    bool m_background = false; // minimised, not restored yet
    std::vector<std::shared_ptr<ViewTouch>> m_liveTouches; // the touches down now
};

// The game view of the process (null before it is made).
EAGLView* EAGLView_Get();
void EAGLView_Set(EAGLView* view);

// True while a touch holds pointer device `device`.
bool Touch_DeviceHeld(int32_t device);

// The slot pass: reports the slots into the pending touch records, counts stationary frames and
// releases ended touches and spent taps. Once per tick, at the start of the tick. Returns the
// number of records written.
int32_t Touch_ProcessSlots();
// Every slot and pointer device free (view creation), the live touches let go.
void Touch_ClearSlots();
// What is drawn over each finished frame before it is shown (the views laid over the game view):
// into the framebuffer the frame is in, of width x height pixels. Null: nothing.
using EAGLViewSubviewDrawer = void (*)(uint32_t framebuffer, int32_t width, int32_t height);
void EAGLView_SetSubviewDrawer(EAGLViewSubviewDrawer drawer);

// Pixels per point (1 at start); positions in points are multiplied by it.
void EAGLView_SetContentScale(float scale);
float EAGLView_GetContentScale();
TouchSlotInfo Touch_GetSlot(int32_t slot);
// The slot driving a pointer device, -1 for none.
int32_t Touch_GetDeviceSlot(int32_t device);
// The engine key code and character of a key with HID usage `usage` that typed `keyCharacter`
// (0 for none); false when the key is not mapped.
bool EAGLView_MapKey(int32_t usage, int32_t keyCharacter, int32_t* engineKey, int32_t* character);
