// The game's keyboard and mouse state: the current and last key, the last character, the keyboard
// string, and per pointer device 0..9 its current and last mouse button and its raw window
// position. One set for the game, main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class IBuffer;
class IniFile;

constexpr int32_t IO_DEVICE_COUNT = 10;
constexpr int32_t IO_KEY_COUNT = 256;
// The keyboard string holds at most this many characters.
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;
// Bits of a device's button word: bits 0..4 buttons 1..5 held; a press that came from a touch; a
// press the double-tap rule turned into a right press.
constexpr uint32_t IO_BUTTON_TOUCH = 0x40000000u;
constexpr uint32_t IO_BUTTON_CONVERTED = 0x80000000u;
constexpr uint32_t IO_BUTTONS_HELD = 0x1Fu;
constexpr float IO_DEFAULT_DPI = 160.0f;

// Engine start: every device, key table, queued key event and double-tap record cleared, the key
// map the identity, the double-tap rule on; the raw input file the command line chose is opened and
// the virtual key slots are made.
void IO_Init();
// Engine shut-down: the queued key events and their storage go, the raw input file is closed, the
// input recorder goes back to idle and the virtual keys are freed.
void IO_End();
// Clears the keyboard text, the last key and character, the out-of-range key marks, the key tables
// and device 0's pointer state (buttons, button tables, wheel); other devices keep theirs. Called
// after an error report is shown, at room start and before a saved game loads.
void IO_Clear();
// The input update at the start of a step: the per-step tables cleared, then IO_Update, or while
// the raw input file plays back its next image instead; while it records, the step's image is
// appended.
void IO_StartStep();
// The live update: the double-tap rule, the virtual key pass, the event pass, then the input
// recorder (a frame recorded or played).
void IO_Update();
// The event pass: the queued key events into the key tables and the keyboard text, shift, control
// and alt from their sides, the button words into the button tables, the wheel.
void IO_ProcessEvents();

// A device's button word as the game view leaves it (devices outside 0..9: ignored, 0).
void IO_SetDeviceButtonWord(int32_t device, uint32_t word);
uint32_t IO_GetDeviceButtonWord(int32_t device);
// Wheel movement, accumulated until the next event pass (positive: up).
void IO_AddWheelDelta(float delta);

// The double-tap rule: a second touch press of button 1 within 300 ms of the last counted one
// becomes a right-button press. On at start.
extern bool IO_DbClickEnabled;
void IO_SetDbClickEnabled(bool enabled);
constexpr int64_t IO_DOUBLE_TAP_MICROS = 300000;

// The key map: a queued event's code goes through it (identity at start). Codes above 255 map to
// themselves; a set outside 0..255 is ignored.
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();

// Queue a key event (kind 0 down, 1 up) for the next event pass. The built-ins queue with
// IO_QueueKeyEvent, the platform with IO_PostKeyEvent; both wait for the next pass.
void IO_QueueKeyEvent(int32_t kind, int32_t key, int32_t character);
void IO_PostKeyEvent(int32_t kind, int32_t key, int32_t character);

// Key tables (codes 0..255; others give 0).
bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
void IO_KeyClear(int32_t key);
// The marks of key events whose code lies outside 1..255 in the last pass: held and pressed (set by
// a key down) and released (set by a key up).
bool IO_AnyKeyOutOfRangeHeld();
bool IO_AnyKeyOutOfRangePressed();
bool IO_AnyKeyOutOfRangeReleased();

// Pointer buttons 1..5 of devices 0..9 (others give 0).
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
void IO_ButtonClear(int32_t button, int32_t device);
// A device's button word as the last pass saw it (after the double-tap rule).
uint32_t IO_GetButtonWord(int32_t device);
bool IO_WheelUp(int32_t device);
// Device 0's wheel movement of the last event pass (positive: up); no horizontal wheel here.
void IO_GetWheelValues(float* horizontal, float* vertical);
bool IO_WheelDown(int32_t device);

// The display's dots per inch as the platform reported them (160 until then; values of 0 or less
// leave a value as it is).
float Display_GetDPIX();
float Display_GetDPIY();
void Display_SetDPI(float x, float y);

// The last character (a code point).
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t c);
// The current key: the latest key pressed that is still held (0 when none is); setting it ignores
// codes outside 0..255.
int32_t IO_GetKey();
void IO_SetKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The keyboard string as UTF-8 text (valid until the next call); set from UTF-8 text (null: empty),
// cut at 1024 characters, at once for both the shown and the edited text.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
// The setter of the built-in variable keyboard_string also hands the text to the platform's
// on-screen keyboard through the installed sink (none: nothing happens).
using IOKeyboardStringSink = void (*)(const char* utf8);
void IO_SetKeyboardStringSink(IOKeyboardStringSink sink);
void IO_SendKeyboardStringToPlatform(const char* utf8);
// The on-screen keyboard's text (at most 1024 code points) replaces the edited text; the last code
// point becomes the last character, the last key and the current key. The shown text follows at the
// next event pass. A count below 1 only empties the edited text.
void IO_SetKeyboardText(const uint32_t* codepoints, int32_t count);
// A device's current and last mouse button; a set ignores devices outside 0..9 and buttons outside
// 1..5, a get gives 0 for a device outside 0..9.
int32_t IO_GetButton(int32_t device);
void IO_SetButton(int32_t button, int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
// A device's raw window position (0 outside 0..9); the platform layer sets it.
int32_t Device_GetRawX(int32_t device);
int32_t Device_GetRawY(int32_t device);
void Device_SetRawPosition(int32_t device, int32_t x, int32_t y);

// The input state of a saved game: s32 current key, s32 last key, s32 last character, the keyboard
// string, and device 0's s32 current and last mouse button. False when the buffer refused a write.
bool IO_SaveState(IBuffer* buffer);
// Reads that form back; false, with nothing changed, when it is cut short.
bool IO_LoadState(IBuffer* buffer);
// Reads past that form without storing it; false when it is cut short.
bool IO_CheckState(IBuffer* buffer);

// --- Frame images, for the input recordings ---------------------------------------------------

// The whole input state of one step as the raw input file keeps it: little-endian images of the
// last character, the shown text (1025 code points), the last and current key, the key tables
// (held, released, pressed), per device the last and current button, the button tables (held,
// released, pressed), the wheel flags, two zero words and device 0's window position.
constexpr int32_t IO_RAW_FRAME_BYTES = 5146;
void IO_WriteRawFrame(uint8_t* out);
// Puts such an image back: the shown and edited text both become its text.
void IO_ReadRawFrame(const uint8_t* in);
// True when the first `bytes` bytes of `in` (up to a whole image) can be the start of an image that
// IO_WriteRawFrame wrote: characters are Unicode code points, keys and buttons in their ranges, the
// key and button tables flags of 0 or 1, the two zero words zero. A field the bytes end inside is
// not judged.
bool IO_RawFrameIsPlausible(const uint8_t* in, size_t bytes);

// One pointer device as the input recorder keeps it.
struct IODeviceImage
{
    int32_t rawX = 0, rawY = 0;
    int32_t lastButton = 0, button = 0;
    uint8_t held[5] = {}, released[5] = {}, pressed[5] = {};
    bool wheelUp = false, wheelDown = false;
};
// The keyboard as the input recorder keeps it; the out-of-range marks in the order down (held),
// up (released), down (pressed).
struct IOKeyboardImage
{
    int32_t lastKey = 0, currentKey = 0;
    uint8_t held[IO_KEY_COUNT] = {}, released[IO_KEY_COUNT] = {}, pressed[IO_KEY_COUNT] = {};
    bool outHeld = false, outReleased = false, outPressed = false;
};
// Devices outside 0..9: the get leaves `out` as it is, the set does nothing.
void IO_GetDeviceImage(int32_t device, IODeviceImage* out);
void IO_SetDeviceImage(int32_t device, const IODeviceImage& image);
void IO_GetKeyboardImage(IOKeyboardImage* out);
void IO_SetKeyboardImage(const IOKeyboardImage& image);

// The virtual key pass drives keys and buttons directly. A key's held state becomes `held`; its
// pressed and released marks are set when asked (never cleared here). Codes outside 0..255 are
// ignored.
void IO_MarkKey(int32_t key, bool held, bool pressed, bool released);
// A button's held, pressed and released marks are set when asked (never cleared here).
void IO_MarkButton(int32_t button, int32_t device, bool held, bool pressed, bool released);

// Key "CLICK_ON_TAP" of section "IPAD_OPTIONS" of options.ini: stored, and consulted by nothing
// (the tap gesture always clicks here). Null, or a file without the key, leaves the setting.
void IO_ReadIniOptions(const IniFile* file);
bool IO_GetClickOnTap();
void IO_SetClickOnTap(bool enabled);
