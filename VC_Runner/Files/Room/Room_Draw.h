// Drawing the current room: the draw events in the room's drawing order. Pre-Draw (8/76); for each
// visible view (once when views are off): Draw Begin (8/72), the layers of pass masks 1 and 2 from
// the greatest depth, each instance element's Draw event (8/0) on its visible instance, Draw End
// (8/73); Post-Draw (8/77); then the GUI pass: Draw GUI Begin (8/74), Draw GUI (8/64), Draw GUI End
// (8/75).
#pragma once

#include <cstdint>

constexpr int32_t DRAW_EVENT_NORMAL = 0;
constexpr int32_t DRAW_EVENT_GUI = 64;
constexpr int32_t DRAW_EVENT_BEGIN = 72;
constexpr int32_t DRAW_EVENT_END = 73;
constexpr int32_t DRAW_EVENT_GUI_BEGIN = 74;
constexpr int32_t DRAW_EVENT_GUI_END = 75;
constexpr int32_t DRAW_EVENT_PRE = 76;
constexpr int32_t DRAW_EVENT_POST = 77;

// The view whose pass runs (view_current), 0 outside the room drawing.
extern int32_t g_DrawViewCurrent;

void DrawRoom();
