// The motion and motion-planning built-ins of the "Game.." family: moving the calling instance
// (random placement, snapping, heading, bouncing, contact, move_and_collide, wrapping, motion and
// paths), its distances to points and instances, the step planners and the path-finding grids.
#pragma once

#include <cstdint>

// Registers the family's motion rows, in their order (InitGameFunctions calls it in its place).
void InitMotionFunctions();

// The most iterations move_and_collide takes; more are taken as this many, fewer than 1 as 1.
constexpr int32_t MOTION_COLLIDE_MAX_ITERATIONS = 100;
