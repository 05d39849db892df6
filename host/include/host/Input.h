// The platform's input as one stream of events: fingers, mouse buttons and motion, the wheel, keys
// with their scancode and character, and window events. The SDL window's pump translates SDL's
// events into it; headless, the injection functions below push the same events, so injected input
// takes the path windowed input takes. The game view drains the stream once per loop pass. Knows
// nothing of the engine. Main thread only.
#pragma once

#include <cstdint>

namespace host
{
enum class HostInputType : int32_t
{
    FingerDown,
    FingerMove,
    FingerUp,
    MouseDown, // `button` went down; `buttons` holds every button held after it
    MouseUp,
    MouseMove,
    Wheel,
    KeyDown,
    KeyUp,
    Tap,           // a recognised single tap at (x, y)
    WindowResized, // `width` × `height` pixels
    Quit,          // the window was closed
    Text,          // text typed while text input is on (`text`, UTF-8)
    FocusLost,     // the window lost the keyboard focus
    FocusGained,   // the window gained the keyboard focus
    Minimized,     // the window was minimised (hidden from the screen)
    Restored,      // the minimised window is back on the screen
};

// Mouse buttons in the order of a pointer's button mask: bit 0 primary (left), bit 1 secondary
// (right), bit 2 middle, bits 3 and 4 the extra buttons.
constexpr int32_t HOST_MOUSE_LEFT = 1;
constexpr int32_t HOST_MOUSE_RIGHT = 2;
constexpr int32_t HOST_MOUSE_MIDDLE = 3;
constexpr int32_t HOST_MOUSE_X1 = 4;
constexpr int32_t HOST_MOUSE_X2 = 5;

struct HostInputEvent
{
    HostInputType type = HostInputType::Quit;
    int64_t finger = 0;    // fingers: the finger's id, unique while it is down
    double x = 0, y = 0;   // fingers, mouse and taps: the position in points in the window
    int32_t button = 0;    // MouseDown/MouseUp: HOST_MOUSE_*
    uint32_t buttons = 0;  // mouse events: the buttons held after the event (bit b = button b + 1)
    float wheelX = 0, wheelY = 0; // Wheel: positive y is up
    int32_t scancode = 0;  // keys: the USB HID usage of the key
    int32_t character = 0; // KeyDown: the first code point of the text the key typed, 0 for none
    int32_t width = 0, height = 0; // WindowResized
    char text[32] = {};            // Text: zero-terminated UTF-8
};

// Takes the oldest event; false when the stream is empty.
bool Host_PollInputEvent(HostInputEvent* out);
// Appends an event at the end of the stream.
void Host_PushInputEvent(const HostInputEvent& event);
// Events waiting in the stream.
int32_t Host_PendingInputEvents();
// Drops every waiting event.
void Input_Reset();

// Injection (tests, headless drivers): each pushes one event as the window would.
void Input_InjectFinger(HostInputType type, int64_t finger, double x, double y);
void Input_InjectMouseButton(bool down, int32_t button, double x, double y);
void Input_InjectMouseMove(double x, double y);
void Input_InjectWheel(float x, float y);
// A key with its HID usage; a key-down's character is `character` (0 for none).
void Input_InjectKey(bool down, int32_t scancode, int32_t character);
void Input_InjectTap(double x, double y);
void Input_InjectWindowResized(int32_t width, int32_t height);
// Typed text (cut at 31 bytes, at a character boundary).
void Input_InjectText(const char* utf8);
// A window event without data (FocusLost, FocusGained, Minimized, Restored, Quit).
void Input_InjectWindowEvent(HostInputType type);

// For tests: an empty stream when made and when it goes.
class InputTestScope
{
  public:
    InputTestScope() { Input_Reset(); }
    ~InputTestScope() { Input_Reset(); }
    InputTestScope(const InputTestScope&) = delete;
    InputTestScope& operator=(const InputTestScope&) = delete;
};
} // namespace host
