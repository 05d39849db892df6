// The on-screen virtual keys: drawn at the end of each frame and all removed when a room ends.
#pragma once

#include <cstdint>

// Draws the visible virtual keys.
void VirtualKey_Draw();
// Removes every virtual key.
void VirtualKey_ClearAll();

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
// The hit test of the step, before the key events: this build makes no virtual keys, so every
// pending record is taken (its state word cleared) and hits nothing.
void VirtualKey_Process();
