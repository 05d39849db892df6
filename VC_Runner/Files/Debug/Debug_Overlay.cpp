#include "Debug/Debug_Overlay.h"

namespace
{
struct DebugOverlayState
{
    DebugOverlayFrameStats frame;
    DebugOverlayFrameStats last;
};
DebugOverlayState g_debugOverlay;
} // namespace

void DebugOverlay_FrameBegin()
{
    g_debugOverlay.frame = DebugOverlayFrameStats{};
}

void DebugOverlay_FrameEnd()
{
    g_debugOverlay.last = g_debugOverlay.frame;
}

void DebugOverlay_Reset()
{
    g_debugOverlay = DebugOverlayState{};
}

void DebugOverlay_CountClear()
{
    ++g_debugOverlay.frame.clears;
}

void DebugOverlay_BeginTiming(const char*, uint32_t) {}

void DebugOverlay_EndTiming() {}

const DebugOverlayFrameStats& DebugOverlay_GetFrameStats()
{
    return g_debugOverlay.frame;
}

bool DebugOverlay_WantsKeyboard()
{
    return false;
}

bool DebugOverlay_WantsMouse()
{
    return false;
}

uint32_t g_DebugFlags = 0;
uint32_t g_DebugCollapsedFlags = 0;
float DebugOverlayScale = 1.0f;
float DebugOverlayAlpha = 0.8f;

void DebugOverlay_ResetSwitches()
{
    g_DebugFlags = 0;
    g_DebugCollapsedFlags = 0;
    DebugOverlayScale = 1.0f;
    DebugOverlayAlpha = 0.8f;
}
