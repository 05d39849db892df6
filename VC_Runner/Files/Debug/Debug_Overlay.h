// The debug overlay's frame: its state words, scale and alpha, the frame-timing markers (from
// which `fps_real` comes) and the frame begin and end that bracket every rendered frame. The
// overlay's windows, views, drawing back end and screen text are in DebugOverlay/.
#pragma once

#include <cstdint>

// The overlay's state words: bit 30 the overlay is shown, then one bit per open window (the same
// bits in g_DebugCollapsedFlags for a collapsed window); bit 7 draws the texture-group display.
constexpr uint32_t DEBUG_OVERLAY_SHOWN = 0x40000000u;
constexpr uint32_t DEBUG_OVERLAY_MAIN = 0x2u;       // "FPS"
constexpr uint32_t DEBUG_OVERLAY_LOG = 0x4u;        // "Log"
constexpr uint32_t DEBUG_OVERLAY_AUDIO = 0x10u;     // "Audio"
constexpr uint32_t DEBUG_OVERLAY_TEXTUREGROUPS = 0x80u;
constexpr uint32_t DEBUG_OVERLAY_DEBUGVIEW = 0x100u; // "DebugView"
constexpr uint32_t DEBUG_OVERLAY_MEMORY = 0x200u;    // "Memory"
constexpr uint32_t DEBUG_OVERLAY_TEXTURE = 0x400u;   // "Texture"
constexpr uint32_t DEBUG_OVERLAY_FLEXPANEL = 0x1000u; // "FlexPanel"
extern uint32_t g_DebugFlags;
extern uint32_t g_DebugCollapsedFlags;
extern float DebugOverlayScale;
extern float DebugOverlayAlpha;
// Microseconds that the frame-time window's marker bars span.
extern float DebugTimingSpan;
// The frame-time mark: a time of the engine clock (microseconds) at which the frame-time window
// draws its cursor in the marker bar; 0 for none. The frame driver clears it at the end of a tick.
extern uint64_t g_OverlayFrameTimeMark;
// Back to the start values: nothing open or collapsed, scale 1, alpha 0.8.
void DebugOverlay_ResetSwitches();

// One frame-timing marker: start and end in microseconds of the engine clock (end 0 while open),
// a packed colour (alpha in the top byte, red in the low byte) and a name (not owned).
struct DebugTimingMarker
{
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t colour = 0;
    const char* name = nullptr;
};
constexpr int32_t DEBUG_TIMING_MARKER_COUNT = 1024;
constexpr int32_t DEBUG_TIMING_STACK_DEPTH = 20;
constexpr uint32_t DEBUG_TIMING_TOTAL_COLOUR = 0xff000080u;

// Opens a marker (the overlay frame first, when it is not open); beyond the 1,024th of a frame
// nothing is recorded. Begins nested deeper than the open stack are counted, and their ends only
// uncount them.
void DebugOverlay_TimingBegin(uint32_t colour, const char* name);
// Closes the innermost open marker; nothing with none open.
void DebugOverlay_TimingEnd();
// The frame's marker table and its count.
const DebugTimingMarker* DebugOverlay_GetMarkers(int32_t* count);
int32_t DebugOverlay_GetOpenDepth();
uint64_t DebugOverlay_GetFrameStart();
// 1,000,000 / the last complete "Total" marker's microseconds (`fps_real`).
float DebugOverlay_GetFpsReal();

// Called by the rendered frame's begin and end (also by a marker or an end outside a frame).
void DebugOverlay_FrameBegin();
void DebugOverlay_FrameEnd();
bool DebugOverlay_IsFrameOpen();
// The graphics start: the marker span and stack, the screen text's font and line height.
void DebugOverlay_Reset();

struct DebugOverlayFrameStats
{
    int32_t clears = 0;
};
void DebugOverlay_CountClear();
const DebugOverlayFrameStats& DebugOverlay_GetFrameStats();
// Texture bindings and vertex batches since the overlay frame began.
int32_t DebugOverlay_GetTextureSwaps();
int32_t DebugOverlay_GetVertexBatches();

// Whether the shown overlay takes the mouse (respectively the keyboard) from the game.
bool DebugOverlay_WantsMouse();
bool DebugOverlay_WantsKeyboard();
