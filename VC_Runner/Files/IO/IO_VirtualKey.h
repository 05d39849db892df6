// The on-screen virtual keys: drawn at the end of each frame and all removed when a room ends.
#pragma once

// Draws the visible virtual keys.
void VirtualKey_Draw();
// Removes every virtual key.
void VirtualKey_ClearAll();
