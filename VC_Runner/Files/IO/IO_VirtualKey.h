// The on-screen virtual keys: rectangles in GUI pixels that act as keyboard keys (or as a button of
// device 0) while a touch lands on them. A table of 128 slots made by the input start-up, emptied at
// every room end and carried by saved games; each step's hit test writes the key tables, and the
// shown ones are drawn as white rectangles at the end of the frame.
#pragma once

#include <cstdint>

class IBuffer;

constexpr int32_t VK_SLOT_COUNT = 128;
constexpr uint16_t VK_FLAG_IN_USE = 1;
constexpr uint16_t VK_FLAG_SHOWN = 2;
// The first value of the saved-game block.
constexpr int32_t VK_SAVE_MARKER = 853;

struct VirtualKey
{
    uint16_t flags = 0;
    uint16_t index = 0; // the slot's own position; handles are index + 1
    int32_t x = 0, y = 0, right = 0, bottom = 0;
    int32_t width = 0, height = 0;
    int32_t spare1 = 0, spare2 = 0;
    int32_t keyCode = 0; // 0: drive device 0's button instead
    int32_t button = 0;  // 1..5 when the key code is 0; 0 drives nothing
};

// The 128 slots, all free (input start-up); freed again by the shut-down.
void VirtualKey_CreateSlots();
void VirtualKey_FreeSlots();
// The slot count (128 while the slots exist, else 0) and a slot (null outside 0..count-1).
int32_t VirtualKey_SlotCount();
VirtualKey* VirtualKey_Slot(int32_t index);
// The first free slot, -1 when none.
int32_t VirtualKey_FindFree();
// A new key over (x, y, width, height) driving the key code, in use and not shown; its handle (slot
// index + 1), -1 when every slot is in use.
int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode);
// By slot index 0..127 (others: nothing).
void VirtualKey_Delete(int32_t index);
void VirtualKey_SetShown(int32_t index, bool shown);
// Frees every slot (room end).
void VirtualKey_ClearAll();

// Draws the shown keys as white rectangles, between the screen-space hooks.
void VirtualKey_Draw();
// The debug overlay's screen-space drawing state, entered around the drawing (null: none).
using VirtualKeyDrawHook = void (*)();
void VirtualKey_SetScreenSpaceHooks(VirtualKeyDrawHook begin, VirtualKeyDrawHook end);

// The saved-game block: marker 853, the slot count, then per slot s16 flags, s16 index and ten
// s32 (x, y, right, bottom, width, height, two spares, key code, button). False when the buffer
// refused a write.
bool VirtualKey_Serialise(IBuffer* buffer);
// Reads the block back: false, with nothing changed, when it does not start with 853, the stored
// count lies outside 0..128 or it is cut short (the position then stays where it was).
bool VirtualKey_Deserialise(IBuffer* buffer);
// Reads past such a block without storing it; false as the read would be.
bool VirtualKey_CheckSerialised(IBuffer* buffer);

// What the game view's touch pass reports of one touch for the virtual key hit test: the slot's
// state word (bit 31 set: waiting to be tested), the position in window pixels and the pointer
// device (-1 for none). The pass writes them from the start of the table each tick.
struct PendingTouchRecord
{
    int32_t state;
    int32_t x, y;
    int32_t spare;
    int32_t device;
};
constexpr int32_t VK_PENDING_TOUCH_RECORDS = 128;
// The table of VK_PENDING_TOUCH_RECORDS records.
PendingTouchRecord* VirtualKey_PendingTouchRecords();
// Every record back to zero (input start-up).
void VirtualKey_ClearPendingTouches();
// The hit test of the step, before the key events: each pending record (taken: its state word
// cleared) is mapped to GUI pixels and hits every key in use with x <= gx < right and
// y <= gy < bottom. A key hit now and not in the last step is pressed, one hit in both held, one
// hit only in the last step released.
void VirtualKey_Process();
