#include "Debug/Debug_Overlay.h"

#include <imgui.h>

#include "DebugOverlay/DebugOverlay_ScreenText.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Support/Support_Timing.h"

uint32_t g_DebugFlags = 0;
uint64_t g_OverlayFrameTimeMark = 0;
uint32_t g_DebugCollapsedFlags = 0;
float DebugOverlayScale = 1.0f;
float DebugOverlayAlpha = 0.8f;
float DebugTimingSpan = 66666.664f;

namespace
{
struct DebugOverlayState
{
    DebugTimingMarker markers[DEBUG_TIMING_MARKER_COUNT];
    int32_t markerCount = 0;
    int32_t stack[DEBUG_TIMING_STACK_DEPTH] = {};
    int32_t depth = 0;
    // Begins made while the stack was full: their ends only count down.
    int32_t uncounted = 0;
    bool frameOpen = false;
    bool windowsMade = false;
    int32_t libraryFrameOpen = 0;
    uint64_t frameStart = 0;
    float fpsReal = 0.0f;
    uint32_t bindsAtBegin = 0;
    int32_t batchesAtBegin = 0;
    DebugOverlayFrameStats stats;
};
DebugOverlayState g_overlay;

uint64_t Now()
{
    return static_cast<uint64_t>(Timing_GetTime());
}
} // namespace

void DebugOverlay_ResetSwitches()
{
    g_DebugFlags = 0;
    g_DebugCollapsedFlags = 0;
    DebugOverlayScale = 1.0f;
    DebugOverlayAlpha = 0.8f;
}

void DebugOverlay_Reset()
{
    DebugTimingSpan = 66666.664f;
    g_overlay.depth = 0;
    g_overlay.uncounted = 0;
    g_overlay.frameOpen = false;
    DebugText_Reset();
}

void DebugOverlay_FrameBegin()
{
    DebugOverlayState& s = g_overlay;
    s.depth = 0;
    s.uncounted = 0;
    s.frameOpen = true;
    s.frameStart = Now();
    s.markerCount = 0;
    s.bindsAtBegin = Texture_GetBindCounter();
    s.batchesAtBegin = GR_Batch_GetStats().batches;
    s.stats = DebugOverlayFrameStats{};
    if (!s.windowsMade)
    {
        s.windowsMade = true;
        DebugOverlay_CreateWindows();
    }
    // The library starts with the first frame that has a graphics device to draw with.
    ImGui_ImplQF_Init();
    if (ImGui_ImplQF_IsInitialised() && s.libraryFrameOpen == 0)
    {
        DebugOverlay_LoadQueuedFonts();
        ImGui_ImplQF_NewFrame();
        if (!ImGui_ImplQF_HasFontsTexture()) ImGui_ImplQF_CreateFontsTexture();
        ImGui::NewFrame();
        s.libraryFrameOpen = 1;
    }
    DebugOverlay_TimingBegin(DEBUG_TIMING_TOTAL_COLOUR, "Total");
}

void DebugOverlay_TimingBegin(uint32_t colour, const char* name)
{
    DebugOverlayState& s = g_overlay;
    if (!s.frameOpen) DebugOverlay_FrameBegin();
    if (s.markerCount >= DEBUG_TIMING_MARKER_COUNT) return;
    if (s.depth >= DEBUG_TIMING_STACK_DEPTH)
    {
        ++s.uncounted;
        return;
    }
    const int32_t n = s.markerCount++;
    s.stack[s.depth++] = n;
    DebugTimingMarker& m = s.markers[n];
    m.start = Now();
    m.end = 0;
    m.colour = colour;
    m.name = name;
}

void DebugOverlay_TimingEnd()
{
    DebugOverlayState& s = g_overlay;
    if (s.uncounted > 0)
    {
        --s.uncounted;
        return;
    }
    if (s.depth == 0) return;
    s.markers[s.stack[--s.depth]].end = Now();
}

const DebugTimingMarker* DebugOverlay_GetMarkers(int32_t* count)
{
    *count = g_overlay.markerCount;
    return g_overlay.markers;
}

int32_t DebugOverlay_GetOpenDepth()
{
    return g_overlay.depth + g_overlay.uncounted;
}

uint64_t DebugOverlay_GetFrameStart()
{
    return g_overlay.frameStart;
}

float DebugOverlay_GetFpsReal()
{
    return g_overlay.fpsReal;
}

bool DebugOverlay_IsFrameOpen()
{
    return g_overlay.frameOpen;
}

void DebugOverlay_FrameEnd()
{
    DebugOverlayState& s = g_overlay;
    if (!s.frameOpen) DebugOverlay_FrameBegin();
    s.uncounted = 0;
    DebugOverlay_TimingEnd();
    s.depth = 0;
    if (s.markerCount > 0)
    {
        const DebugTimingMarker& total = s.markers[0];
        const float micros = static_cast<float>(total.end - total.start);
        s.fpsReal = 1000000.0f / micros;
    }
    if (ImGui_ImplQF_IsInitialised() && s.libraryFrameOpen != 0 && (g_DebugFlags & DEBUG_OVERLAY_SHOWN) != 0)
    {
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(DebugOverlayScale, DebugOverlayScale);
        DebugOverlay_DrawWindows();
        ImGui::Render();
        ImGui_ImplQF_RenderDrawData(ImGui::GetDrawData());
        s.libraryFrameOpen = 0;
        DebugOverlay_StoreWindows();
    }
    DebugOverlay_BeginScreenDraw();
    if ((g_DebugFlags & DEBUG_OVERLAY_TEXTUREGROUPS) != 0) TextureGroup_DrawDebugInfo();
    DebugOverlay_EndScreenDraw();
    s.frameOpen = false;
}

void DebugOverlay_CountClear()
{
    ++g_overlay.stats.clears;
}

const DebugOverlayFrameStats& DebugOverlay_GetFrameStats()
{
    return g_overlay.stats;
}

int32_t DebugOverlay_GetTextureSwaps()
{
    return static_cast<int32_t>(Texture_GetBindCounter() - g_overlay.bindsAtBegin);
}

int32_t DebugOverlay_GetVertexBatches()
{
    return GR_Batch_GetStats().batches - g_overlay.batchesAtBegin;
}

bool DebugOverlay_WantsMouse()
{
    return ImGui_ImplQF_IsInitialised() && (g_DebugFlags & DEBUG_OVERLAY_SHOWN) != 0 &&
           ImGui::GetIO().WantCaptureMouse;
}

bool DebugOverlay_WantsKeyboard()
{
    return ImGui_ImplQF_IsInitialised() && (g_DebugFlags & DEBUG_OVERLAY_SHOWN) != 0 &&
           ImGui::GetIO().WantCaptureKeyboard;
}
