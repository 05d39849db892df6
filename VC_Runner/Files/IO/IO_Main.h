// The game's keyboard and mouse state: the current and last key, the last character, the keyboard
// string, and per pointer device 0..9 its current and last mouse button and its raw window
// position. One set for the game, main thread only.
#pragma once

#include <cstdint>

class IBuffer;

constexpr int32_t IO_DEVICE_COUNT = 10;
// The keyboard string holds at most this many characters.
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;

// Engine start: every device, key table, queued key event and double-tap record cleared, the
// double-tap rule on, 160 DPI.
void IO_Init();
// Clears the keyboard text, the last key and character, the out-of-range key marks, the key tables
// and device 0's pointer state (buttons, button tables, wheel); other devices keep theirs. Called
// after an error report is shown, at room start and before a saved game loads.
void IO_Clear();
// The input update at the start of a step: the per-step tables cleared, the host's input taken
// (key events queued, button words, positions, wheel, DPI), then IO_Update.
void IO_StartStep();
// The live update: the double-tap rule, the event pass, the button tables and the wheel.
void IO_Update();

// The double-tap rule: a second touch press of button 1 within 300 ms of the last counted one
// becomes a right-button press. On at start.
extern bool IO_DbClickEnabled;
void IO_SetDbClickEnabled(bool enabled);
constexpr int64_t IO_DOUBLE_TAP_MICROS = 300000;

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
bool IO_WheelDown(int32_t device);

// The display's dots per inch as the host last reported them (160 until then).
float Display_GetDPIX();
float Display_GetDPIY();

// The last character (a code point).
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t c);
// The current key; setting it ignores codes outside 0..255.
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// The keyboard string as UTF-8 text; set from UTF-8 text (null: empty), cut at 1024 characters.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
// A device's current and last mouse button; a set ignores devices outside 0..9 and buttons outside
// 1..5, a get gives 0 for a device outside 0..9.
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t device, int32_t button);
int32_t IO_GetLastMouseButton(int32_t device);
void IO_SetLastMouseButton(int32_t device, int32_t button);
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
