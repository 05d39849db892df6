#include "IO/IO_Main.h"

#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Record.h"
#include "Code/Code_Error.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_Record.h"
#include "IO/IO_VirtualKey.h"
#include "IO/IniFile.h"
#include "Support/Support_Timing.h"
#include "Support/Support_UTF8.h"

namespace
{
constexpr int32_t IO_BUTTON_COUNT = 5;

struct InputDevice
{
    int32_t button = 0;
    int32_t lastButton = 0;
    int32_t rawX = 0, rawY = 0;
    uint32_t word = 0;         // the button word the game view left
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
    int32_t key;  // already through the key map
    int32_t character;
};

// A text of code points, kept terminated.
struct KeyboardText
{
    uint32_t chars[IO_KEYBOARD_STRING_MAX + 1] = {};
    int32_t length = 0;

    void Clear()
    {
        length = 0;
        chars[0] = 0;
    }
    void Assign(const uint32_t* from, int32_t count)
    {
        length = count < 0 ? 0 : (count > IO_KEYBOARD_STRING_MAX ? IO_KEYBOARD_STRING_MAX : count);
        for (int32_t i = 0; i < length; ++i)
            chars[i] = from[i];
        chars[length] = 0;
    }
};

struct KeyboardMouseState
{
    int32_t lastChar = 0;
    int32_t currentKey = 0;
    int32_t lastKey = 0;
    KeyboardText shown;   // what keyboard_string reads
    KeyboardText editing; // what the event pass edits
    bool editingTaken = false; // the first pass takes the shown text over
    InputDevice devices[IO_DEVICE_COUNT];
    uint8_t keyHeld[IO_KEY_COUNT] = {};
    uint8_t keyPressed[IO_KEY_COUNT] = {};
    uint8_t keyReleased[IO_KEY_COUNT] = {};
    uint8_t keySeen[IO_KEY_COUNT] = {};
    // When each held key went down (a running count), for the current key.
    uint64_t keyDownOrder[IO_KEY_COUNT] = {};
    uint64_t keyDownCount = 0;
    int32_t keyMap[IO_KEY_COUNT] = {};
    // Key events outside 1..255: held and pressed marks (key down), released mark (key up).
    bool outHeld = false, outPressed = false, outReleased = false;
    std::vector<KeyEvent> queue;   // waiting for the next event pass
    std::vector<KeyEvent> working; // the pass's events (storage kept between passes)
    float wheelDelta = 0;
    // Device 0's wheel movement of the last event pass (horizontal, vertical).
    float wheelH = 0, wheelV = 0;
};
KeyboardMouseState g_input;
// The display is no input state: it keeps its values over IO_Init.
float g_displayDpiX = IO_DEFAULT_DPI, g_displayDpiY = IO_DEFAULT_DPI;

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

void InputResetKeyMap()
{
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k)
        g_input.keyMap[k] = k;
}

// UTF-8 text decoded into at most IO_KEYBOARD_STRING_MAX code points, invalid sequences decoded as
// the decoder reads them.
void KeyboardTextDecode(const char* text, KeyboardText* out)
{
    out->Clear();
    if (text == nullptr) return;
    const char* cursor = text;
    while (out->length < IO_KEYBOARD_STRING_MAX && *cursor != '\0')
        out->chars[out->length++] = UTF8_DecodeChar(&cursor);
    out->chars[out->length] = 0;
}

// The text as UTF-8 into `out` (room for four bytes a character and the terminator).
void KeyboardTextEncode(const KeyboardText& text, char* out)
{
    char* end = out;
    for (int32_t i = 0; i < text.length; ++i)
        UTF8_EncodeChar(&end, text.chars[i]);
    *end = '\0';
}

// A shown error report clears the input state.
const bool kIOErrorHookInstalled = (Error_SetInputClearHook(IO_Clear), true);
} // namespace

bool IO_DbClickEnabled = true;

void IO_SetDbClickEnabled(bool enabled)
{
    IO_DbClickEnabled = enabled;
}

namespace
{
// Every input value back to its start; the event storage is kept.
void InputResetState()
{
    std::vector<KeyEvent> queue, working;
    queue.swap(g_input.queue);
    working.swap(g_input.working);
    g_input = KeyboardMouseState{};
    // The event storage is kept for reuse.
    queue.clear();
    working.clear();
    g_input.queue.swap(queue);
    g_input.working.swap(working);
    InputResetKeyMap();
    IO_DbClickEnabled = true;
    VirtualKey_ClearPendingTouches();
}
} // namespace

void IO_Init()
{
    InputResetState();
    IO_RawInputOpen();
    VirtualKey_CreateSlots();
}

void IO_End()
{
    Gamepad_Quit();
    InputResetState();
    IO_RawInputClose();
    InputRecorder_Reset();
    VirtualKey_FreeSlots();
    std::vector<KeyEvent>().swap(g_input.queue);
    std::vector<KeyEvent>().swap(g_input.working);
}

void IO_Clear()
{
    g_input.lastChar = 0;
    g_input.currentKey = 0;
    g_input.lastKey = 0;
    g_input.shown.Clear();
    g_input.editing.Clear();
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

void IO_SetDeviceButtonWord(int32_t device, uint32_t word)
{
    if (InputDeviceValid(device)) g_input.devices[device].word = word;
}

uint32_t IO_GetDeviceButtonWord(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].word : 0;
}

void IO_AddWheelDelta(float delta)
{
    g_input.wheelDelta += delta;
}

namespace
{
// A second touch press of button 1 soon after the last counted one becomes a right press.
void InputDoubleTap()
{
    for (InputDevice& d : g_input.devices)
    {
        const uint32_t changed = d.word ^ d.tapWord;
        d.tapWord = d.word;
        if ((d.word & 1u) == 0 || (d.word & IO_BUTTON_TOUCH) == 0 || (changed & 1u) == 0) continue;
        const int64_t now = Timing_GetTime();
        const int64_t since = now - d.lastTap;
        if (since < 0 || since >= IO_DOUBLE_TAP_MICROS)
            d.lastTap = now;
        else
            d.word = (d.word & ~(1u | 2u | IO_BUTTON_CONVERTED)) | 2u | IO_BUTTON_CONVERTED;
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

// The current key after `key` went up: the held key that went down last, or 0.
void InputCurrentKeyAfterRelease(int32_t key)
{
    if (g_input.currentKey != key) return;
    int32_t latest = 0;
    uint64_t order = 0;
    for (int32_t k = 1; k < IO_KEY_COUNT; ++k)
        if (g_input.keyHeld[k] && g_input.keyDownOrder[k] > order)
        {
            order = g_input.keyDownOrder[k];
            latest = k;
        }
    g_input.currentKey = latest;
}

// A key-down's character edits the text: backspace (as the character or the key) takes the last
// character off, a character of 32 or more is added while there is room (a full text takes
// nothing but backspace), other control characters change nothing.
void InputEditText(const KeyEvent& e)
{
    KeyboardText& t = g_input.editing;
    if (e.character == 8 || e.key == 8)
    {
        if (t.length > 0) t.chars[--t.length] = 0;
    }
    else if (e.character >= 32 && t.length < IO_KEYBOARD_STRING_MAX)
    {
        t.chars[t.length++] = static_cast<uint32_t>(e.character);
        t.chars[t.length] = 0;
    }
    g_input.lastChar = e.character;
}

void InputKeyEventPass()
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
                InputCurrentKeyAfterRelease(e.key);
            }
            else
            {
                if (!g_input.keyHeld[e.key]) g_input.keyPressed[e.key] = 1;
                g_input.keyDownOrder[e.key] = ++g_input.keyDownCount;
                g_input.lastKey = e.key;
                g_input.currentKey = e.key;
                g_input.keyHeld[e.key] = 1;
            }
            g_input.keySeen[e.key] = 1;
        }
        // Only a key going down types: its release would type it a second time.
        if (e.kind == 0) InputEditText(e);
        // The debug overlay's text fields get every typed character too.
        if (e.kind == 0 && e.character > 0) ImGui_ImplQF_AddInputCharacter(static_cast<uint32_t>(e.character));
    }
    InputMergeModifier(16, 160, 161);
    InputMergeModifier(17, 162, 163);
    InputMergeModifier(18, 164, 165);
    g_input.shown = g_input.editing;
}

void InputButtonPass()
{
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
    g_input.wheelV = g_input.wheelDelta;
    g_input.wheelH = 0;
    g_input.wheelDelta = 0;
}
} // namespace

void IO_ProcessEvents()
{
    if (!g_input.editingTaken)
    {
        g_input.editing = g_input.shown;
        g_input.editingTaken = true;
    }
    InputKeyEventPass();
    InputButtonPass();
}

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
    // A raw playback replaces the live update: at its end the state keeps its values.
    if (IO_RawInputPlaying())
        IO_RawInputReadFrame();
    else
        IO_Update();
    if (IO_RawInputRecording()) IO_RawInputWriteFrame();
}

void IO_Update()
{
    if (IO_DbClickEnabled) InputDoubleTap();
    VirtualKey_Process();
    Gamepad_Update();
    IO_ProcessEvents();
    if (InputRecorder_IsRecording())
        InputRecorder_RecordFrame();
    else if (InputRecorder_IsPlaying())
        InputRecorder_PlayFrame();
}

void IO_QueueKeyEvent(int32_t kind, int32_t key, int32_t character)
{
    g_input.queue.push_back({kind, IO_GetKeyMap(key), character});
}

void IO_PostKeyEvent(int32_t kind, int32_t key, int32_t character)
{
    IO_QueueKeyEvent(kind, key, character);
}

int32_t IO_GetKeyMap(int32_t key)
{
    return InputKeyValid(key) ? g_input.keyMap[key] : key;
}

void IO_SetKeyMap(int32_t key, int32_t value)
{
    if (InputKeyValid(key)) g_input.keyMap[key] = value;
}

void IO_ResetKeyMap()
{
    InputResetKeyMap();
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

void IO_GetWheelValues(float* horizontal, float* vertical)
{
    *horizontal = g_input.wheelH;
    *vertical = g_input.wheelV;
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
    return g_displayDpiX;
}

float Display_GetDPIY()
{
    return g_displayDpiY;
}

void Display_SetDPI(float x, float y)
{
    if (x > 0) g_displayDpiX = x;
    if (y > 0) g_displayDpiY = y;
}

int32_t IO_GetLastChar()
{
    return g_input.lastChar;
}

void IO_SetLastChar(int32_t c)
{
    g_input.lastChar = c;
}

int32_t IO_GetKey()
{
    return g_input.currentKey;
}

void IO_SetKey(int32_t key)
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
    static char s_keyboardUtf8[IO_KEYBOARD_STRING_MAX * 4 + 1];
    KeyboardTextEncode(g_input.shown, s_keyboardUtf8);
    return s_keyboardUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    KeyboardTextDecode(text, &g_input.shown);
    g_input.editing = g_input.shown;
}

void IO_SetKeyboardText(const uint32_t* codepoints, int32_t count)
{
    // The edited text is the on-screen keyboard's from now on: the first pass must not replace it.
    g_input.editingTaken = true;
    g_input.editing.Clear();
    if (count < 1 || codepoints == nullptr) return;
    g_input.editing.Assign(codepoints, count);
    const int32_t last = static_cast<int32_t>(g_input.editing.chars[g_input.editing.length - 1]);
    g_input.lastChar = last;
    g_input.lastKey = last;
    g_input.currentKey = last;
}

int32_t IO_GetButton(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].button : 0;
}

void IO_SetButton(int32_t button, int32_t device)
{
    if (InputDeviceValid(device) && button >= 1 && button <= 5) g_input.devices[device].button = button;
}

int32_t IO_GetLastButton(int32_t device)
{
    return InputDeviceValid(device) ? g_input.devices[device].lastButton : 0;
}

void IO_SetLastButton(int32_t button, int32_t device)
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
}

bool IO_SaveState(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    w.S32(g_input.currentKey);
    w.S32(g_input.lastKey);
    w.S32(g_input.lastChar);
    w.String(IO_GetKeyboardString());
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
    IO_SetKeyboardString(saved.keyboardString.c_str());
    g_input.devices[0].button = saved.button;
    g_input.devices[0].lastButton = saved.lastButton;
    return true;
}

bool IO_CheckState(IBuffer* buffer)
{
    SavedInputState saved;
    return ReadSavedInputState(buffer, &saved);
}

namespace
{
// Sequential little-endian copies into and out of a raw frame image.
struct RawFrameCursor
{
    uint8_t* write = nullptr;
    const uint8_t* read = nullptr;

    void Bytes(const void* from, size_t n)
    {
        std::memcpy(write, from, n);
        write += n;
    }
    void S32(int32_t v)
    {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        Bytes(b, 4);
    }
    void Take(void* to, size_t n)
    {
        std::memcpy(to, read, n);
        read += n;
    }
    int32_t TakeS32()
    {
        const uint32_t v = static_cast<uint32_t>(read[0]) | static_cast<uint32_t>(read[1]) << 8 |
                           static_cast<uint32_t>(read[2]) << 16 | static_cast<uint32_t>(read[3]) << 24;
        read += 4;
        return static_cast<int32_t>(v);
    }
};
} // namespace

bool IO_RawFrameIsPlausible(const uint8_t* in, size_t bytes)
{
    if (bytes > static_cast<size_t>(IO_RAW_FRAME_BYTES)) bytes = IO_RAW_FRAME_BYTES;
    size_t at = 0;
    // Words in [low, high] and flag bytes; from a field the bytes end inside on, nothing is judged.
    auto words = [&](size_t count, int64_t low, int64_t high) {
        for (size_t i = 0; i < count; ++i, at += 4)
        {
            if (at + 4 > bytes)
            {
                at = bytes;
                return true;
            }
            const uint32_t v = static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
                               static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
            if (static_cast<int32_t>(v) < low || static_cast<int32_t>(v) > high) return false;
        }
        return true;
    };
    auto flags = [&](size_t count) {
        for (size_t i = 0; i < count && at < bytes; ++i, ++at)
            if (in[at] > 1) return false;
        return true;
    };
    const size_t devices = IO_DEVICE_COUNT;
    return words(1 + IO_KEYBOARD_STRING_MAX + 1, 0, 0x10FFFF) && words(2, -1, 0xFFFF) && flags(3 * IO_KEY_COUNT) &&
           words(2 * devices, -1, 64) && flags(3 * devices * IO_BUTTON_COUNT) && flags(2 * devices) &&
           words(2, 0, 0);
}

void IO_WriteRawFrame(uint8_t* out)
{
    RawFrameCursor c{out, nullptr};
    c.S32(g_input.lastChar);
    for (uint32_t ch : g_input.shown.chars)
        c.S32(static_cast<int32_t>(ch));
    c.S32(g_input.lastKey);
    c.S32(g_input.currentKey);
    c.Bytes(g_input.keyHeld, IO_KEY_COUNT);
    c.Bytes(g_input.keyReleased, IO_KEY_COUNT);
    c.Bytes(g_input.keyPressed, IO_KEY_COUNT);
    for (const InputDevice& d : g_input.devices)
        c.S32(d.lastButton);
    for (const InputDevice& d : g_input.devices)
        c.S32(d.button);
    for (const InputDevice& d : g_input.devices)
        c.Bytes(d.held, IO_BUTTON_COUNT);
    for (const InputDevice& d : g_input.devices)
        c.Bytes(d.released, IO_BUTTON_COUNT);
    for (const InputDevice& d : g_input.devices)
        c.Bytes(d.pressed, IO_BUTTON_COUNT);
    for (const InputDevice& d : g_input.devices)
        *c.write++ = d.wheelUp ? 1 : 0;
    for (const InputDevice& d : g_input.devices)
        *c.write++ = d.wheelDown ? 1 : 0;
    c.S32(0);
    c.S32(0);
    c.S32(g_input.devices[0].rawX);
    c.S32(g_input.devices[0].rawY);
}

void IO_ReadRawFrame(const uint8_t* in)
{
    RawFrameCursor c{nullptr, in};
    g_input.lastChar = c.TakeS32();
    KeyboardText& t = g_input.shown;
    for (uint32_t& ch : t.chars)
        ch = static_cast<uint32_t>(c.TakeS32());
    // The text ends at its first zero; the last slot stays the terminator whatever the file says.
    t.chars[IO_KEYBOARD_STRING_MAX] = 0;
    t.length = 0;
    while (t.chars[t.length] != 0)
        ++t.length;
    g_input.editing = t;
    g_input.lastKey = c.TakeS32();
    g_input.currentKey = c.TakeS32();
    c.Take(g_input.keyHeld, IO_KEY_COUNT);
    c.Take(g_input.keyReleased, IO_KEY_COUNT);
    c.Take(g_input.keyPressed, IO_KEY_COUNT);
    for (InputDevice& d : g_input.devices)
        d.lastButton = c.TakeS32();
    for (InputDevice& d : g_input.devices)
        d.button = c.TakeS32();
    for (InputDevice& d : g_input.devices)
        c.Take(d.held, IO_BUTTON_COUNT);
    for (InputDevice& d : g_input.devices)
        c.Take(d.released, IO_BUTTON_COUNT);
    for (InputDevice& d : g_input.devices)
        c.Take(d.pressed, IO_BUTTON_COUNT);
    for (InputDevice& d : g_input.devices)
        d.wheelUp = *c.read++ != 0;
    for (InputDevice& d : g_input.devices)
        d.wheelDown = *c.read++ != 0;
    c.read += 8;
    const int32_t x = c.TakeS32();
    const int32_t y = c.TakeS32();
    Device_SetRawPosition(0, x, y);
}

void IO_GetDeviceImage(int32_t device, IODeviceImage* out)
{
    if (!InputDeviceValid(device) || out == nullptr) return;
    const InputDevice& d = g_input.devices[device];
    out->rawX = d.rawX;
    out->rawY = d.rawY;
    out->lastButton = d.lastButton;
    out->button = d.button;
    std::memcpy(out->held, d.held, sizeof d.held);
    std::memcpy(out->released, d.released, sizeof d.released);
    std::memcpy(out->pressed, d.pressed, sizeof d.pressed);
    out->wheelUp = d.wheelUp;
    out->wheelDown = d.wheelDown;
}

void IO_SetDeviceImage(int32_t device, const IODeviceImage& image)
{
    if (!InputDeviceValid(device)) return;
    InputDevice& d = g_input.devices[device];
    d.rawX = image.rawX;
    d.rawY = image.rawY;
    d.lastButton = image.lastButton;
    d.button = image.button;
    std::memcpy(d.held, image.held, sizeof d.held);
    std::memcpy(d.released, image.released, sizeof d.released);
    std::memcpy(d.pressed, image.pressed, sizeof d.pressed);
    d.wheelUp = image.wheelUp;
    d.wheelDown = image.wheelDown;
}

void IO_GetKeyboardImage(IOKeyboardImage* out)
{
    if (out == nullptr) return;
    out->lastKey = g_input.lastKey;
    out->currentKey = g_input.currentKey;
    std::memcpy(out->held, g_input.keyHeld, IO_KEY_COUNT);
    std::memcpy(out->released, g_input.keyReleased, IO_KEY_COUNT);
    std::memcpy(out->pressed, g_input.keyPressed, IO_KEY_COUNT);
    out->outHeld = g_input.outHeld;
    out->outReleased = g_input.outReleased;
    out->outPressed = g_input.outPressed;
}

void IO_SetKeyboardImage(const IOKeyboardImage& image)
{
    g_input.lastKey = image.lastKey;
    g_input.currentKey = image.currentKey;
    std::memcpy(g_input.keyHeld, image.held, IO_KEY_COUNT);
    std::memcpy(g_input.keyReleased, image.released, IO_KEY_COUNT);
    std::memcpy(g_input.keyPressed, image.pressed, IO_KEY_COUNT);
    g_input.outHeld = image.outHeld;
    g_input.outReleased = image.outReleased;
    g_input.outPressed = image.outPressed;
}

void IO_MarkKey(int32_t key, bool held, bool pressed, bool released)
{
    if (!InputKeyValid(key)) return;
    g_input.keyHeld[key] = held ? 1 : 0;
    if (pressed) g_input.keyPressed[key] = 1;
    if (released) g_input.keyReleased[key] = 1;
}

void IO_MarkButton(int32_t button, int32_t device, bool held, bool pressed, bool released)
{
    if (!InputButtonValid(button, device)) return;
    InputDevice& d = g_input.devices[device];
    if (held) d.held[button - 1] = 1;
    if (pressed) d.pressed[button - 1] = 1;
    if (released) d.released[button - 1] = 1;
}

namespace
{
bool g_inputClickOnTap = false;
IOKeyboardStringSink g_inputKeyboardStringSink = nullptr;
} // namespace

void IO_SetKeyboardStringSink(IOKeyboardStringSink sink)
{
    g_inputKeyboardStringSink = sink;
}

void IO_SendKeyboardStringToPlatform(const char* utf8)
{
    if (g_inputKeyboardStringSink != nullptr) g_inputKeyboardStringSink(utf8);
}

void IO_ReadIniOptions(const IniFile* file)
{
    if (file == nullptr) return;
    if (const IniKey* k = file->GetKey("IPAD_OPTIONS", "CLICK_ON_TAP"))
        g_inputClickOnTap = IniFile_ToInt(k->value.c_str()) != 0 || k->value == "True";
}

bool IO_GetClickOnTap()
{
    return g_inputClickOnTap;
}

void IO_SetClickOnTap(bool enabled)
{
    g_inputClickOnTap = enabled;
}
