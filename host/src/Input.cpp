/*
 * Keeps one first-in, first-out queue of input events, fed by translated SDL events and by the
 * Input_Inject functions, and emptied through Host_PollInputEvent. Both sources build the same
 * HostInputEvent, so a reader need not tell them apart. A key-down from SDL waits in g_inputStream
 * until the next event shows whether text belongs to it, which is why Input_EndSDLEvents has to
 * follow the last event of a pump. The queue has no lock, so its users must share a thread or
 * synchronize themselves.
 */
#include "host/Input.h"

#include <cstring>
#include <deque>

#include "InputSDL.h"

namespace host
{
namespace
{
// Holds everything that lasts between calls, so assigning a fresh value is a full reset.
struct InputStream
{
    std::deque<HostInputEvent> events;
    // What injected mouse events carry: the buttons held and the last position.
    uint32_t injectedButtons = 0;
    double injectedX = 0, injectedY = 0;
    // SDL: a key-down waits for the text SDL sends right after it.
    bool keyDownWaiting = false;
    HostInputEvent keyDown;
    bool textEvents = false; // SDL text as Text events (the on-screen keyboard is shown)
};
InputStream g_inputStream;

// Button number n takes bit n - 1. Numbers outside the range give 0, which callers use as "no such
// button"; the check also keeps the shift from going negative.
uint32_t InputButtonBit(int32_t button)
{
    return button >= HOST_MOUSE_LEFT && button <= HOST_MOUSE_X2 ? 1u << (button - 1) : 0u;
}

// The first code point of UTF-8 text; 0 for empty or malformed text.
int32_t InputFirstCodePoint(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (s == nullptr || s[0] == 0) return 0;
    // ASCII is its own code point. For longer forms the lead byte gives the length and the top
    // bits: C3 A9 starts with 3, and (3 << 6) | 0x29 gives 0xE9.
    if (s[0] < 0x80) return s[0];
    int32_t length = 0;
    uint32_t c = 0;
    if ((s[0] & 0xE0) == 0xC0)
        length = 2, c = s[0] & 0x1Fu;
    else if ((s[0] & 0xF0) == 0xE0)
        length = 3, c = s[0] & 0x0Fu;
    else if ((s[0] & 0xF8) == 0xF0)
        length = 4, c = s[0] & 0x07u;
    else
        return 0;
    for (int32_t i = 1; i < length; ++i)
    {
        // The terminating zero is no continuation byte either, so text cut off in mid-character
        // ends here without reading past its end.
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3Fu);
    }
    // A four-byte form can encode more than Unicode's highest code point; such values count as
    // malformed.
    return c <= 0x10FFFF ? static_cast<int32_t>(c) : 0;
}

// SDL numbers the middle button before the right one, so buttons are matched by name instead of
// copying the mask.
uint32_t InputSDLButtons(uint32_t state)
{
    uint32_t out = 0;
    if (state & SDL_BUTTON_LMASK) out |= InputButtonBit(HOST_MOUSE_LEFT);
    if (state & SDL_BUTTON_RMASK) out |= InputButtonBit(HOST_MOUSE_RIGHT);
    if (state & SDL_BUTTON_MMASK) out |= InputButtonBit(HOST_MOUSE_MIDDLE);
    if (state & SDL_BUTTON_X1MASK) out |= InputButtonBit(HOST_MOUSE_X1);
    if (state & SDL_BUTTON_X2MASK) out |= InputButtonBit(HOST_MOUSE_X2);
    return out;
}

// Returns 0 for buttons the stream does not know, and the translator then drops the event.
int32_t InputSDLButton(uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT: return HOST_MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return HOST_MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return HOST_MOUSE_MIDDLE;
    case SDL_BUTTON_X1: return HOST_MOUSE_X1;
    case SDL_BUTTON_X2: return HOST_MOUSE_X2;
    default: return 0;
    }
}
} // namespace

// With a null out the oldest event is still removed, which discards it.
bool Host_PollInputEvent(HostInputEvent* out)
{
    if (g_inputStream.events.empty()) return false;
    if (out != nullptr) *out = g_inputStream.events.front();
    g_inputStream.events.pop_front();
    return true;
}

void Host_PushInputEvent(const HostInputEvent& event)
{
    g_inputStream.events.push_back(event);
}

int32_t Host_PendingInputEvents()
{
    return static_cast<int32_t>(g_inputStream.events.size());
}

// Besides the queue this forgets a waiting key-down and the injected buttons, and turns Text
// events off.
void Input_Reset()
{
    g_inputStream = InputStream{};
}

// Event types other than the three finger ones are ignored without a report.
void Input_InjectFinger(HostInputType type, int64_t finger, double x, double y)
{
    if (type != HostInputType::FingerDown && type != HostInputType::FingerMove && type != HostInputType::FingerUp)
        return;
    HostInputEvent e;
    e.type = type;
    e.finger = finger;
    e.x = x;
    e.y = y;
    Host_PushInputEvent(e);
}

// The event carries the buttons held after the change: a press includes its own bit and a release
// no longer does. The state is kept so that later injected moves report the same buttons.
void Input_InjectMouseButton(bool down, int32_t button, double x, double y)
{
    const uint32_t bit = InputButtonBit(button);
    if (bit == 0) return;
    InputStream& s = g_inputStream;
    s.injectedButtons = down ? s.injectedButtons | bit : s.injectedButtons & ~bit;
    s.injectedX = x;
    s.injectedY = y;
    HostInputEvent e;
    e.type = down ? HostInputType::MouseDown : HostInputType::MouseUp;
    e.button = button;
    e.buttons = s.injectedButtons;
    e.x = x;
    e.y = y;
    Host_PushInputEvent(e);
}

void Input_InjectMouseMove(double x, double y)
{
    g_inputStream.injectedX = x;
    g_inputStream.injectedY = y;
    HostInputEvent e;
    e.type = HostInputType::MouseMove;
    e.buttons = g_inputStream.injectedButtons;
    e.x = x;
    e.y = y;
    Host_PushInputEvent(e);
}

void Input_InjectWheel(float x, float y)
{
    HostInputEvent e;
    e.type = HostInputType::Wheel;
    e.wheelX = x;
    e.wheelY = y;
    Host_PushInputEvent(e);
}

// A key-up has no character, whatever the caller passes. Unlike SDL keys, an injected key goes
// straight into the queue.
void Input_InjectKey(bool down, int32_t scancode, int32_t character)
{
    HostInputEvent e;
    e.type = down ? HostInputType::KeyDown : HostInputType::KeyUp;
    e.scancode = scancode;
    e.character = down ? character : 0;
    Host_PushInputEvent(e);
}

void Input_InjectTap(double x, double y)
{
    HostInputEvent e;
    e.type = HostInputType::Tap;
    e.x = x;
    e.y = y;
    Host_PushInputEvent(e);
}

void Input_InjectWindowResized(int32_t width, int32_t height)
{
    HostInputEvent e;
    e.type = HostInputType::WindowResized;
    e.width = width;
    e.height = height;
    Host_PushInputEvent(e);
}

void Input_InjectWindowEvent(HostInputType type)
{
    HostInputEvent e;
    e.type = type;
    Host_PushInputEvent(e);
}

// Null text still produces a Text event. Text that does not fit is cut at a character boundary.
void Input_InjectText(const char* utf8)
{
    HostInputEvent e;
    e.type = HostInputType::Text;
    size_t n = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (n >= sizeof(e.text))
    {
        // utf8[n] is the first byte left out. While it is a continuation byte the cut lies inside
        // a character, so it moves back: with room for 4 bytes and three-byte characters, n goes
        // from 4 to 3.
        n = sizeof(e.text) - 1;
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(e.text, utf8, n);
    Host_PushInputEvent(e);
}

void Input_TranslateSDLEvent(const SDL_Event& event, int32_t windowWidth, int32_t windowHeight)
{

    InputStream& s = g_inputStream;
    if (s.keyDownWaiting)
    {
        // The flag is cleared before anything else, and the waiting key goes out ahead of whatever
        // this event adds, so the order of the input is kept. Even an event that is dropped below
        // releases the key.
        s.keyDownWaiting = false;
        if (event.type == SDL_TEXTINPUT)
        {
            // Only the first code point fits the key; the Text event after it carries the longer
            // text.
            s.keyDown.character = InputFirstCodePoint(event.text.text);
            Host_PushInputEvent(s.keyDown);
            if (s.textEvents) Input_InjectText(event.text.text);
            return;
        }
        Host_PushInputEvent(s.keyDown);
    }
    HostInputEvent e;
    switch (event.type)
    {
    case SDL_QUIT:
        e.type = HostInputType::Quit;
        break;
    // Text that did not directly follow a key-down, for example from an input method, has no key
    // to join and is dropped unless Text events are on.
    case SDL_TEXTINPUT:
        if (s.textEvents) Input_InjectText(event.text.text);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            e.type = HostInputType::Quit;
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        {
            // SDL sends SIZE_CHANGED for resizes by the user and by the program alike, so the
            // narrower RESIZED event is not needed and would report the same change twice.
            e.type = HostInputType::WindowResized;
            e.width = event.window.data1;
            e.height = event.window.data2;
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            e.type = HostInputType::FocusLost;
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            e.type = HostInputType::FocusGained;
        else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            e.type = HostInputType::Minimized;
        else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
            e.type = HostInputType::Restored;
        else
            return;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Touches SDL made up from the mouse: the mouse events speak for them.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
        e.type = event.type == SDL_FINGERDOWN   ? HostInputType::FingerDown
                 : event.type == SDL_FINGERUP ? HostInputType::FingerUp
                                              : HostInputType::FingerMove;
        // Each finger id is unique within its touch device; the device goes into the high bits.
        e.finger = static_cast<int64_t>((static_cast<uint64_t>(event.tfinger.touchId) << 32) ^
                                        static_cast<uint64_t>(event.tfinger.fingerId));
        // SDL gives touch positions as fractions of the window: 0.5 in a window 800 wide becomes
        // 400. This puts them in the same units as the mouse.
        e.x = static_cast<double>(event.tfinger.x) * windowWidth;
        e.y = static_cast<double>(event.tfinger.y) * windowHeight;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse events SDL made up from touches: the finger events speak for them.
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        e.type = event.type == SDL_MOUSEBUTTONDOWN ? HostInputType::MouseDown : HostInputType::MouseUp;
        e.button = InputSDLButton(event.button.button);
        if (e.button == 0) return;
        e.buttons = InputSDLButtons(SDL_GetMouseState(nullptr, nullptr));
        // The state SDL reports may lag its queue: the event itself is the truth for its button.
        if (e.type == HostInputType::MouseDown)
            e.buttons |= InputButtonBit(e.button);
        else
            e.buttons &= ~InputButtonBit(e.button);
        e.x = event.button.x;
        e.y = event.button.y;
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        e.type = HostInputType::MouseMove;
        // A motion event carries its own button state, so the current mouse state is not queried
        // here.
        e.buttons = InputSDLButtons(event.motion.state);
        e.x = event.motion.x;
        e.y = event.motion.y;
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
        e.type = HostInputType::Wheel;
        e.wheelX = static_cast<float>(event.wheel.x);
        e.wheelY = static_cast<float>(event.wheel.y);
        // A flipped wheel reports reversed signs; negating both axes makes a flipped -1 count as
        // 1, so readers see one convention.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.wheelX = -e.wheelX, e.wheelY = -e.wheelY;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.type = event.type == SDL_KEYDOWN ? HostInputType::KeyDown : HostInputType::KeyUp;
        e.scancode = static_cast<int32_t>(event.key.keysym.scancode);
        if (e.type == HostInputType::KeyDown)
        {
            // Not queued yet. On auto-repeat the next key-down first releases this one, so a
            // single slot is enough.
            s.keyDown = e;
            s.keyDownWaiting = true;
            return;
        }
        break;
    default:
        return;
    }
    Host_PushInputEvent(e);
}

// Affects text translated from now on; Text events already queued stay.
void Input_SetTextEvents(bool on)
{
    g_inputStream.textEvents = on;
}

// Without this call the last key pressed in a pump would stay hidden until some later SDL event
// arrived. Calling it with nothing waiting has no effect.
void Input_EndSDLEvents()
{
    if (!g_inputStream.keyDownWaiting) return;
    g_inputStream.keyDownWaiting = false;
    Host_PushInputEvent(g_inputStream.keyDown);
}
} // namespace host
