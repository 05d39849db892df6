// The game view: hands each presented frame, read back from the drawable, to the frame sinks
// (capture buffer, PNG writer, window).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/Frame.h"

void EAGLView_AddSink(host::FrameSink* sink);
void EAGLView_RemoveSink(host::FrameSink* sink);
// The draw callback: when the frame-ready flag is set and that frame was not shown yet, the back
// buffer goes to every sink. True when a frame was shown.
bool EAGLView_Draw();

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
    std::shared_ptr<ViewTouch> FindLiveTouch(int64_t id) const;
    std::vector<std::shared_ptr<ViewTouch>> m_liveTouches; // the touches down now
    bool m_quitRequested = false;
};

// The slot pass: reports the slots into the pending touch records, counts stationary frames and
// releases ended touches and spent taps. Once per tick, at the start of the tick. Returns the
// number of records written.
int32_t Touch_ProcessSlots();
// Every slot and pointer device free (view creation), the live touches let go.
void Touch_ClearSlots();
// Pixels per point (1 at start); positions in points are multiplied by it.
void EAGLView_SetContentScale(float scale);
float EAGLView_GetContentScale();
TouchSlotInfo Touch_GetSlot(int32_t slot);
// The slot driving a pointer device, -1 for none.
int32_t Touch_GetDeviceSlot(int32_t device);
// The engine key code and character of a key with HID usage `usage` that typed `keyCharacter`
// (0 for none); false when the key is not mapped.
bool EAGLView_MapKey(int32_t usage, int32_t keyCharacter, int32_t* engineKey, int32_t* character);
