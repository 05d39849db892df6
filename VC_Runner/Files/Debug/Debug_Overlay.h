// The debug overlay's per-frame statistics and timing markers. The overlay itself (its drawing
// and its windows) is not in this build; the counters are kept so the frame can feed them.
#pragma once

#include <cstdint>

// The overlay's switches: the open windows (bit 30 the overlay is shown, then one bit per window:
// 0x2 the main window, 0x4 the log), the collapsed windows with the same bits, the scale of the
// whole overlay (0.5 to 4) and the windows' background alpha (0 to 1).
constexpr uint32_t DEBUG_OVERLAY_SHOWN = 0x40000000u;
constexpr uint32_t DEBUG_OVERLAY_MAIN = 0x2u;
constexpr uint32_t DEBUG_OVERLAY_LOG = 0x4u;
extern uint32_t g_DebugFlags;
extern uint32_t g_DebugCollapsedFlags;
extern float DebugOverlayScale;
extern float DebugOverlayAlpha;
// Back to the start values: nothing open or collapsed, scale 1, alpha 0.8.
void DebugOverlay_ResetSwitches();

struct DebugOverlayFrameStats
{
    int32_t batches = 0;
    int32_t vertices = 0;
    int32_t textureBinds = 0;
    int32_t drawCalls = 0;
    int32_t clears = 0;
};

// Per-frame counts zeroed.
void DebugOverlay_FrameBegin();
void DebugOverlay_FrameEnd();
// The per-run timing state.
void DebugOverlay_Reset();
void DebugOverlay_CountClear();
// A named timing marker around GPU work (no effect while the overlay is not shown).
void DebugOverlay_BeginTiming(const char* name, uint32_t colour);
void DebugOverlay_EndTiming();
const DebugOverlayFrameStats& DebugOverlay_GetFrameStats();
// Whether the shown overlay takes the keyboard or the mouse from the game: never while the overlay
// is not in this build.
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
