#include "IO/IO_Main.h"

#include <cstring>
#include <string>

#include "Buffer/Buffer_Record.h"
#include "Code/Code_Error.h"
#include "Support/Support_UTF8.h"

namespace
{
struct InputDevice
{
    int32_t button = 0;
    int32_t lastButton = 0;
    int32_t rawX = 0, rawY = 0;
};

struct KeyboardMouseState
{
    int32_t lastChar = 0;
    int32_t currentKey = 0;
    int32_t lastKey = 0;
    std::string keyboardString; // UTF-8
    InputDevice devices[IO_DEVICE_COUNT];
};
KeyboardMouseState g_input;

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

void IO_Clear()
{
    g_input.lastChar = 0;
    g_input.currentKey = 0;
    g_input.lastKey = 0;
    g_input.keyboardString.clear();
    for (InputDevice& d : g_input.devices)
    {
        d.button = 0;
        d.lastButton = 0;
    }
}

void IO_StartStep() {}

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
