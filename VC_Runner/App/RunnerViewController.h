// The game view's controller.
#pragma once

#include <cstdint>

// The view is laid out again (a new drawable size): the frame-ready flag is cleared, so the old
// frame is not shown at the new size.
void RunnerViewController_Layout();

// The orientations the game may take: landscape right 1, landscape left 2, portrait 4, upside
// down 8.
void RunnerViewController_SetOrientationMask(int32_t mask);
int32_t RunnerViewController_GetOrientationMask();
