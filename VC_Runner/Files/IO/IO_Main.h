// The game's keyboard and mouse state: the current and last key, the last character, the keyboard
// string, and per pointer device 0..9 its current and last mouse button and its raw window
// position. One set for the game, main thread only.
#pragma once

#include <cstdint>

class IBuffer;

constexpr int32_t IO_DEVICE_COUNT = 10;
// The keyboard string holds at most this many characters.
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;

// Clears the keyboard text, the last key and character, and the key and mouse-button tables. Called
// after an error report is shown, at room start and before a saved game loads.
void IO_Clear();
// The input update at the start of a step: held, pressed, released and double taps per device.
void IO_StartStep();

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
