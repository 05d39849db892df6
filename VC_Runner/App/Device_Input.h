// The pointer devices of the platform layer: device 0 is the mouse, 1..9 touches. The touch input
// keeps each device's raw position in window pixels in the game's input state (IO/IO_Main).
#pragma once

#include <cstdint>

#include "IO/IO_Main.h"

// Every device back at (0, 0).
void Device_ClearPositions();
// The window mapping reads the positions from the input state.
void Device_InstallPointerSource();
