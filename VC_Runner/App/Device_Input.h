// The pointer devices of the platform layer: device 0 is the mouse, 1..9 touches. The touch input
// keeps each device's raw position in window pixels.
#pragma once

#include <cstdint>

constexpr int32_t DEVICE_POINTER_COUNT = 10;

// The raw position of device 0..9 (0 for any other device).
float Device_GetRawX(int32_t device);
float Device_GetRawY(int32_t device);
// What the touch input reports; devices outside 0..9 are ignored.
void Device_SetRawPosition(int32_t device, float x, float y);
// Every device back at (0, 0).
void Device_ClearPositions();
// The window mapping reads the positions from here.
void Device_InstallPointerSource();
