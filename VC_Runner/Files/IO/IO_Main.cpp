#include "IO/IO_Main.h"

#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Record.h"
#include "Code/Code_Error.h"
#include "Graphics/Graphics_Window.h"
#include "Support/Support_Timing.h"
#include "Support/Support_UTF8.h"
#include "host/Input.h"

namespace
{
constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_BUTTON_COUNT = 5;
constexpr uint32_t IO_WORD_TOUCH = 0x40000000u;
constexpr uint32_t IO_WORD_CONVERTED = 0x80000000u;

struct InputDevice
{
    int32_t button = 0;
    int32_t lastButton = 0;
    int32_t rawX = 0, rawY = 0;
    uint32_t word = 0;         // the button word of this step
    uint32_t previousWord = 0; // as the last event pass left it
    uint8_t held[IO_BUTTON_COUNT] = {};
    uint8_t pressed[IO_BUTTON_COUNT] = {};
    uint8_t released[IO_BUTTON_COUNT] = {};
    bool wheelUp = false, wheelDown = false;
    uint32_t tapWord = 0;      // the word the last double-tap pass saw
    int64_t lastTap = -1000000000;
};

struct KeyEvent
{
    int32_t kind; // 0 down, 1 up
    int32_t key;
    int32_t character;
};

struct KeyboardMouseState
{
    int32_t lastChar = 0;
    int32_t currentKey = 0;
    int32_t lastKey = 0;
    std::string keyboardString; // UTF-8
    InputDevice devices[IO_DEVICE_COUNT];
    uint8_t keyHeld[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    uint8_t keySeen[IO_KEY_COUNT] = {};
    // Key events outside 1..255: held and pressed marks (key down), released mark (key up).
    bool outHeld = false, outPressed = false, outReleased = false;
    std::vector<KeyEvent> queue;   // waiting for the next event pass
    std::vector<KeyEvent> working; // the pass's events (storage kept between passes)
    float wheelDelta = 0;
    float dpiX = host::INPUT_DEFAULT_DPI, dpiY = host::INPUT_DEFAULT_DPI;
    host::InputSnapshot snapshot; // storage kept between steps
};
KeyboardMouseState g_input;

bool InputKeyValid(int32_t key)
{
    return key >= 0 && key < IO_KEY_COUNT;
}

bool InputButtonValid(int32_t button, int32_t device)
{
    return button >= 1 && button <= IO_BUTTON_COUNT && device >= 0 && device < IO_DEVICE_COUNT;
}

bool InputDeviceValid(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT;
}

// The text cut after `limit` characters, invalid sequences decoded as the decoder reads them.
std::string KeyboardTextCut(const char* text, int32_t limit)
{
    std::string out;
    if (text == nullptr) return out;
    const char* cursor = text;
    for (int32_t n = 0; n < limit && *cursor != '\0'; ++n)
    {
        const uint32_t c = UTF8_DecodeChar(&cursor);
        char encoded[8];
        char* end = encoded;
        UTF8_EncodeChar(&end, c);
        out.append(encoded, static_cast<size_t>(end - encoded));
    }
    return out;
}

// A shown error report clears the input state.
const bool kIOErrorHookInstalled = (Error_SetInputClearHook(IO_Clear), true);
} // namespace

bool IO_DbClickEnabled = true;

void IO_SetDbClickEnabled(bool enabled)
{
    IO_DbClickEnabled = enabled;
}

void IO_Init()
{
    g_input = KeyboardMouseState{};
    IO_DbClickEnabled = true;
}

void IO_Clear()
{
    g_input.lastChar = 0;
    g_input.currentKey = 0;
    g_input.lastKey = 0;
    g_input.keyboardString.clear();
    g_input.outHeld = g_input.outPressed = g_input.outReleased = false;
    std::memset(g_input.keyHeld, 0, sizeof g_input.keyHeld);
    std::memset(g_input.keyPressed, 0, sizeof g_input.keyPressed);
    std::memset(g_input.keyReleased, 0, sizeof g_input.keyReleased);
    InputDevice& d = g_input.devices[0];
    d.button = 0;
    d.lastButton = 0;
    std::memset(d.held, 0, sizeof d.held);
    std::memset(d.pressed, 0, sizeof d.pressed);
    std::memset(d.released, 0, sizeof d.released);
    d.wheelUp = d.wheelDown = false;
}

namespace
{
void InputTakeHost()
{
    host::InputSnapshot& in = g_input.snapshot;
    host::Input_Take(&in);
    for (const host::InputKeyEvent& k : in.keys)
        IO_PostKeyEvent(k.down ? 0 : 1, k.key, k.character);
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
    {
        g_input.devices[d].word = in.buttons[d];
        g_input.devices[d].rawX = in.x[d];
        g_input.devices[d].rawY = in.y[d];
    }
    g_input.wheelDelta += in.wheel;
    g_input.dpiX = in.dpiX;
    g_input.dpiY = in.dpiY;
    if (in.windowWidth > 0 && in.windowHeight > 0 &&
        (in.windowWidth != GR_Window_GetWidth() || in.windowHeight != GR_Window_GetHeight()))
        GR_Window_SetDrawableSize(in.windowWidth, in.windowHeight);
}

// A second touch press of button 1 soon after the last counted one becomes a right press.
void InputDoubleTap()
{
    for (InputDevice& d : g_input.devices)
    {
        const uint32_t changed = d.word ^ d.tapWord;
        d.tapWord = d.word;
        if ((d.word & 1u) == 0 || (d.word & IO_WORD_TOUCH) == 0 || (changed & 1u) == 0) continue;
        const int64_t now = Timing_GetTime();
        const int64_t since = now - d.lastTap;
        if (since < 0 || since >= IO_DOUBLE_TAP_MICROS)
            d.lastTap = now;
        else
            d.word = (d.word & ~(1u | 2u | IO_WORD_CONVERTED)) | 2u | IO_WORD_CONVERTED;
    }
}

// Shift, control and alt follow their left and right keys.
void InputMergeModifier(int32_t key, int32_t left, int32_t right)
{
    const bool held = g_input.keyHeld[left] || g_input.keyHeld[right];
    g_input.keyHeld[key] = held;
    g_input.keyPressed[key] = g_input.keyPressed[left] || g_input.keyPressed[right];
    g_input.keyReleased[key] = (g_input.keyReleased[left] || g_input.keyReleased[right]) && !held;
}

void InputProcessEvents()
{
    std::memset(g_input.keySeen, 0, sizeof g_input.keySeen);
    g_input.outHeld = g_input.outPressed = g_input.outReleased = false;
    g_input.working.clear();
    g_input.working.swap(g_input.queue);
    for (const KeyEvent& e : g_input.working)
    {
        if (e.key < 1 || e.key > 255)
        {
            if (e.kind == 1)
                g_input.outReleased = true;
            else
                g_input.outHeld = g_input.outPressed = true;
        }
        else if (g_input.keySeen[e.key])
        {
            // A second event for the same key waits for the next pass.
            g_input.queue.push_back(e);
            continue;
        }
        else
        {
            if (e.kind == 1)
            {
                if (g_input.keyHeld[e.key]) g_input.keyReleased[e.key] = 1;
                g_input.keyHeld[e.key] = 0;
            }
            else
            {
                if (!g_input.keyHeld[e.key]) g_input.keyPressed[e.key] = 1;
                g_input.lastKey = e.key;
                g_input.keyHeld[e.key] = 1;
            }
            g_input.keySeen[e.key] = 1;
        }
        g_input.lastChar = e.character;
    }
    InputMergeModifier(16, 160, 161);
    InputMergeModifier(17, 162, 163);
    InputMergeModifier(18, 164, 165);

    for (InputDevice& d : g_input.devices)
    {
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b)
        {
            const uint32_t bit = 1u << b;
            const bool changed = ((d.word ^ d.previousWord) & bit) != 0;
            if ((d.word & bit) != 0)
            {
                d.held[b] = 1;
                if (changed)
                {
                    d.pressed[b] = 1;
                    d.button = d.lastButton = b + 1;
                }
            }
            else
            {
                d.held[b] = 0;
                if (changed)
                {
                    d.released[b] = 1;
                    if (d.button == b + 1) d.button = 0;
                }
            }
        }
        d.previousWord = d.word;
    }
    if (g_input.wheelDelta > 0) g_input.devices[0].wheelUp = true;
    if (g_input.wheelDelta < 0) g_input.devices[0].wheelDown = true;
    g_input.wheelDelta = 0;
}
} // namespace

void IO_StartStep()
{
    std::memset(g_input.keyPressed, 0, sizeof g_input.keyPressed);
    std::memset(g_input.keyReleased, 0, sizeof g_input.keyReleased);
    for (InputDevice& d : g_input.devices)
    {
        std::memset(d.pressed, 0, sizeof d.pressed);
        std::memset(d.released, 0, sizeof d.released);
        d.wheelUp = d.wheelDown = false;
    }
    InputTakeHost();
    IO_Update();
}

void IO_Update()
{
    if (IO_DbClickEnabled) InputDoubleTap();
    InputProcessEvents();
}

void IO_QueueKeyEvent(int32_t kind, int32_t key, int32_t character)
{
    g_input.queue.push_back({kind, key, character});
}

void IO_PostKeyEvent(int32_t kind, int32_t key, int32_t character)
{
    IO_QueueKeyEvent(kind, key, character);
}

bool IO_KeyDown(int32_t key)
{
    return InputKeyValid(key) && g_input.keyHeld[key] != 0;
}

bool IO_KeyPressed(int32_t key)
{
    return InputKeyValid(key) && g_input.keyPressed[key] != 0;
}

bool IO_KeyReleased(int32_t key)
{
    return InputKeyValid(key) && g_input.keyReleased[key] != 0;
}

void IO_KeyClear(int32_t key)
{
    if (!InputKeyValid(key)) return;
    g_input.keyHeld[key] = g_input.keyPressed[key] = g_input.keyReleased[key] = 0;
}

bool IO_AnyKeyOutOfRangeHeld()
{
    return g_input.outHeld;
}

bool IO_AnyKeyOutOfRangePressed()
{
    return g_input.outPressed;
}

bool IO_AnyKeyOutOfRangeReleased()
{
    return g_input.outReleased;
}

bool IO_ButtonDown(int32_t button, int32_t device)
{
    return InputButtonValid(button, device) && g_input.devices[device].held[button - 1] != 0;
}

bool IO_ButtonPressed(int32_t button, int32_t device)
{
    return InputButtonValid(button, device) && g_input.devices[device].pressed[button - 1] != 0;
}

bool IO_ButtonReleased(int32_t button, int32_t device)
{
    return InputButtonValid(button, device) && g_input.devices[device].released[button - 1] != 0;
}

void IO_ButtonClear(int32_t button, int32_t device)
{
    if (!InputButtonValid(button, device)) return;
    InputDevice& d = g_input.devices[device];
    d.held[button - 1] = d.pressed[button - 1] = d.released[button - 1] = 0;
}

uint32_t IO_GetButtonWord(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].previousWord : 0;
}

bool IO_WheelUp(int32_t device)
{
    return InputDeviceValid(device) && g_input.devices[device].wheelUp;
}

bool IO_WheelDown(int32_t device)
{
    return InputDeviceValid(device) && g_input.devices[device].wheelDown;
}

float Display_GetDPIX()
{
    return g_input.dpiX;
}

float Display_GetDPIY()
{
    return g_input.dpiY;
}

int32_t IO_GetLastChar()
{
    return g_input.lastChar;
}

void IO_SetLastChar(int32_t c)
{
    g_input.lastChar = c;
}

int32_t IO_GetCurrentKey()
{
    return g_input.currentKey;
}

void IO_SetCurrentKey(int32_t key)
{
    if (key >= 0 && key <= 255) g_input.currentKey = key;
}

int32_t IO_GetLastKey()
{
    return g_input.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    g_input.lastKey = key;
}

const char* IO_GetKeyboardString()
{
    return g_input.keyboardString.c_str();
}

void IO_SetKeyboardString(const char* text)
{
    g_input.keyboardString = KeyboardTextCut(text, IO_KEYBOARD_STRING_MAX);
}

int32_t IO_GetMouseButton(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].button : 0;
}

void IO_SetMouseButton(int32_t device, int32_t button)
{
    if (InputDeviceValid(device) && button >= 1 && button <= 5) g_input.devices[device].button = button;
}

int32_t IO_GetLastMouseButton(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].lastButton : 0;
}

void IO_SetLastMouseButton(int32_t device, int32_t button)
{
    if (InputDeviceValid(device) && button >= 1 && button <= 5) g_input.devices[device].lastButton = button;
}

int32_t Device_GetRawX(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].rawX : 0;
}

int32_t Device_GetRawY(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].rawY : 0;
}

void Device_SetRawPosition(int32_t device, int32_t x, int32_t y)
{
    if (!InputDeviceValid(device)) return;
    g_input.devices[device].rawX = x;
    g_input.devices[device].rawY = y;
    // The host keeps it for the next steps too.
    host::Input_SetPosition(device, x, y);
}

bool IO_SaveState(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    w.S32(g_input.currentKey);
    w.S32(g_input.lastKey);
    w.S32(g_input.lastChar);
    w.String(g_input.keyboardString.c_str());
    w.S32(g_input.devices[0].button);
    w.S32(g_input.devices[0].lastButton);
    return w.ok;
}

namespace
{
struct SavedInputState
{
    int32_t currentKey = 0, lastKey = 0, lastChar = 0;
    std::string keyboardString;
    int32_t button = 0, lastButton = 0;
};

bool ReadSavedInputState(IBuffer* buffer, SavedInputState* out)
{
    BufferRecordReader r(buffer);
    out->currentKey = r.S32();
    out->lastKey = r.S32();
    out->lastChar = r.S32();
    r.String(&out->keyboardString);
    out->button = r.S32();
    out->lastButton = r.S32();
    return r.ok;
}
} // namespace

bool IO_LoadState(IBuffer* buffer)
{
    SavedInputState saved;
    if (!ReadSavedInputState(buffer, &saved)) return false;
    g_input.currentKey = saved.currentKey;
    g_input.lastKey = saved.lastKey;
    g_input.lastChar = saved.lastChar;
    g_input.keyboardString = KeyboardTextCut(saved.keyboardString.c_str(), IO_KEYBOARD_STRING_MAX);
    g_input.devices[0].button = saved.button;
    g_input.devices[0].lastButton = saved.lastButton;
    return true;
}

bool IO_CheckState(IBuffer* buffer)
{
    SavedInputState saved;
    return ReadSavedInputState(buffer, &saved);
}
