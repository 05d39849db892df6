// The memory window: allocated and free memory over the last frames, and the collector's figures
// with its two switches.
#include <cstdarg>
#include <cstdio>

#include <imgui.h>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Debug/Debug_Memory.h"
#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"

namespace
{
constexpr double kMemoryMB = 1.0 / (1024.0 * 1024.0);
constexpr int32_t kMemoryFramesShown = 1000;

void MemoryRow(const char* label, const char* format, ...) IM_FMTARGS(2);
void MemoryRow(const char* label, const char* format, ...)
{
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
    ImGui::NextColumn();
}
} // namespace

int32_t QFMemoryWindow::FirstSampleFrame() const
{
    const int32_t held = allocatedMB.Size();
    const int32_t first = framesDrawn - held + 1;
    return first > 0 ? first : 0;
}

void QFMemoryWindow::Draw()
{
    if (framesDrawn % MEMORY_WINDOW_QUERY_FRAMES == 0)
    {
        uint64_t peak = 0;
        Debug_GetMemoryStats(&allocatedBytes, &freeBytes, &peak);
    }
    const uint64_t allocated = allocatedBytes;
    allocatedMB.Add(static_cast<double>(allocated) * kMemoryMB);
    freeMB.Add(static_cast<double>(freeBytes) * kMemoryMB);
    GC_Statistics gc;
    GC_GetStatistics(&gc);
    const bool haveLast = gc.valid && gc.generationCollected >= 0 && gc.generationCollected < GC_STATISTICS_GENERATIONS;
    const GC_GenerationFigures last = haveLast ? gc.generations[gc.generationCollected] : GC_GenerationFigures{};
    touched.Add(haveLast ? last.touched : 0);
    collected.Add(haveLast ? last.collected : 0);

    // The plots start at the frame of the oldest sample held and span the last 1000 frames.
    const double xStart = FirstSampleFrame();
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_Once);
    bool keep = open != 0;
    const bool visible = ImGui::Begin("Memory", &keep);
    if (!keep) open = 0;
    if (visible)
    {
        if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen))
        {
            ImGui::Columns(2, "##memory", false);
            MemoryRow("Allocated memory", "%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(allocated),
                static_cast<unsigned long long>(allocated), static_cast<double>(allocated) * kMemoryMB);
            MemoryRow("Free memory", "%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(freeBytes),
                static_cast<unsigned long long>(freeBytes), static_cast<double>(freeBytes) * kMemoryMB);
            ImGui::Columns(1);
            if (DebugPlot::BeginPlot("Memory Graph", ImVec2(-1.0f, 200.0f), DebugPlot::PLOT_NO_HIGHLIGHT))
            {
                DebugPlot::SetupAxes("frames", "MB");
                DebugPlot::SetupAxisLimits(DebugPlot::AXIS_X, xStart, xStart + kMemoryFramesShown);
                DebugPlot::PlotLine("alloc", allocatedMB.Data(), allocatedMB.Size(), 1.0, xStart);
                DebugPlot::PlotLine("free", freeMB.Data(), freeMB.Size(), 1.0, xStart);
                DebugPlot::EndPlot();
            }
        }
        if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen))
        {
            const auto centre = [](float* out)
            {
                const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                out[0] = (a.x + b.x) * 0.5f;
                out[1] = (a.y + b.y) * 0.5f;
            };
            if (ImGui::Button("Force Collection")) GC_RequestCollection();
            centre(forceButton);
            ImGui::SameLine();
            if (ImGui::Button("Toggle GC")) GC_SetAutomaticEnabled(!GC_IsAutomaticEnabled());
            centre(toggleButton);
            GC_GetStatistics(&gc);
            ImGui::Columns(2, "##gc", false);
            MemoryRow("GC Enabled", "%s", gc.enabled ? "true" : "false");
            MemoryRow("Objects Touched", "%d", last.touched);
            MemoryRow("Objects Collected", "%d", last.collected);
            MemoryRow("Traversal Time", "%lld", static_cast<long long>(last.traversalTime));
            MemoryRow("Collection Time", "%d", static_cast<int32_t>(gc.collectionTime));
            MemoryRow("GC Frame", "%d", gc.frame);
            MemoryRow("Generation Collected", "%d", gc.generationCollected);
            for (int32_t g = 0; g < GC_STATISTICS_GENERATIONS; ++g)
            {
                char label[32];
                std::snprintf(label, sizeof label, "Generation %d", g);
                MemoryRow(label, "%d", gc.liveObjects[g]);
            }
            ImGui::Columns(1);
            if (DebugPlot::BeginPlot("GC graph", ImVec2(-1.0f, 200.0f), DebugPlot::PLOT_NO_HIGHLIGHT))
            {
                DebugPlot::SetupAxes("frames", "num objects");
                DebugPlot::SetupAxisLimits(DebugPlot::AXIS_X, xStart, xStart + kMemoryFramesShown);
                DebugPlot::PlotLine("touched", touched.Data(), touched.Size(), 1.0, xStart);
                DebugPlot::PlotLine("collected", collected.Data(), collected.Size(), 1.0, xStart);
                DebugPlot::EndPlot();
            }
        }
    }
    StoreCollapsed();
    ImGui::End();
    ++framesDrawn;
}
