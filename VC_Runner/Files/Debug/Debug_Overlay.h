// The debug overlay's per-frame statistics and timing markers. The overlay itself (its drawing
// and its windows) is not in this build; the counters are kept so the frame can feed them.
#pragma once

#include <cstdint>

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
