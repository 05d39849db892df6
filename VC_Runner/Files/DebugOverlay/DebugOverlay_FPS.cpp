// The frame-time window: per-marker durations as scrolling lines and the frame's marker bar drawn
// into the window's title bar.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"

// The limit counts points, not floats, and is raised to at least 1 so the modulo in AddPoint never
// divides by zero.
ScrollingBuffer::ScrollingBuffer(int32_t max) : maxSize(max > 0 ? max : 1)
{
    data.reserve(static_cast<size_t>(maxSize) * 2);
}

// Until the buffer is full, points are appended and offset is left alone; after that each point
// replaces the oldest and offset moves on to the next oldest. With room for 3, a fourth point
// lands in slot 0 and offset becomes 1, so reading from offset gives points 2, 3, 4.
void ScrollingBuffer::AddPoint(float x, float y)
{
    if (static_cast<int32_t>(data.size() / 2) < maxSize)
    {
        data.push_back(x);
        data.push_back(y);
        return;
    }
    data[static_cast<size_t>(offset) * 2] = x;
    data[static_cast<size_t>(offset) * 2 + 1] = y;
    offset = (offset + 1) % maxSize;
}

namespace
{
constexpr float kBarStep = 75.0f;

// Marker times are in microseconds. A marker whose end is not after its start counts as 0, tested
// before the subtraction.
float MarkerSeconds(const DebugTimingMarker& m)
{
    return m.end > m.start ? static_cast<float>(m.end - m.start) / 1000000.0f : 0.0f;
}

// The marker bar in the title bar: after the title text (rounded on to a multiple of 75 pixels)
// up to 75 pixels before the right edge, each marker from 1 on in its colour, quarters in white.
void DrawTimingBar(const char* title, const DebugTimingMarker* markers, int32_t count)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect bar = window->TitleBarRect();
    ImDrawList* draw = window->DrawList;
    const float titleWidth = ImGui::CalcTextSize(title, nullptr, true).x;
    // The start is always past the title's end: a width of 200 gives 225, and so does 150. Text
    // from ## on is not measured.
    const float x0 = bar.Min.x + std::floor((titleWidth + kBarStep) / kBarStep) * kBarStep;
    const float x1 = bar.Max.x - kBarStep;
    if (x1 <= x0) return;
    draw->PushClipRect(bar.Min, bar.Max, true);
    // Pixels per microsecond. The fallback span is 66666.664, so each quarter is then one 60th of
    // a second.
    const float scale = (x1 - x0) / (DebugTimingSpan > 0.0f ? DebugTimingSpan : 66666.664f);
    const uint64_t frameStart = DebugOverlay_GetFrameStart();
    for (int32_t i = 1; i < count; ++i)
    {
        const DebugTimingMarker& m = markers[i];
        // Skips a marker that has not ended or that began before this frame; the second test also
        // keeps the unsigned subtraction below from wrapping.
        if (m.end < m.start || m.start < frameStart) continue;
        const float a = x0 + static_cast<float>(m.start - frameStart) * scale;
        const float b = x0 + static_cast<float>(m.end - frameStart) * scale;
        draw->AddRectFilled(ImVec2(a, bar.Min.y + 3.0f), ImVec2(std::max(a + 1.0f, b), bar.Max.y - 3.0f), m.colour);
    }
    for (int32_t q = 0; q <= 4; ++q)
    {
        const float x = x0 + (x1 - x0) * static_cast<float>(q) / 4.0f;
        draw->AddLine(ImVec2(x, bar.Min.y), ImVec2(x, bar.Max.y), IM_COL32(255, 255, 255, 255));
    }
    // The cursor at the frame-time mark, when one is set inside the bar's span.
    if (g_OverlayFrameTimeMark >= frameStart && g_OverlayFrameTimeMark != 0)
    {
        const float x = x0 + static_cast<float>(g_OverlayFrameTimeMark - frameStart) * scale;
        if (x <= x1) draw->AddLine(ImVec2(x, bar.Min.y), ImVec2(x, bar.Max.y), IM_COL32(255, 255, 0, 255), 2.0f);
    }
    draw->PopClipRect();
}
} // namespace

void QFFPSWindow::Draw()
{
    // A skipped frame takes no samples and does not advance elapsed.
    if (framesToSkip > 0)
    {
        --framesToSkip;
        return;
    }
    int32_t count = 0;
    const DebugTimingMarker* markers = DebugOverlay_GetMarkers(&count);
    if (count != markerCount)
    {
        // A new marker count discards all history, so that buffers can be indexed by marker. At 60
        // frames a second, 2000 points last about 33 seconds, enough for the longest History
        // setting.
        buffers.assign(static_cast<size_t>(std::max(count, 0)), ScrollingBuffer(2000));
        markerCount = count;
    }
    if (colormap < 0)
    {
        std::vector<ImU32> colours = {IM_COL32(255, 255, 255, 255)};
        for (int32_t i = 0; i < count; ++i) colours.push_back(markers[i].colour);
        colormap = DebugPlot::AddColormap("FPS", colours.data(), static_cast<int32_t>(colours.size()));
    }

    elapsed += ImGui::GetIO().DeltaTime;
    float sum = 0.0f;
    // Marker 0 stores its own duration; the later ones store a running total, so durations of 2, 3
    // and 4 ms are kept as 2, 5 and 9. The early break leaves marker 0's duration in sum for the
    // graph top.
    for (int32_t i = 0; i < count; ++i)
    {
        if (i == 0)
        {
            sum = MarkerSeconds(markers[0]);
            buffers[0].AddPoint(elapsed, sum);
            if (count < 2) break;
            sum = 0.0f;
            continue;
        }
        sum += MarkerSeconds(markers[i]);
        buffers[static_cast<size_t>(i)].AddPoint(elapsed, sum);
    }
    // The top only grows, to the next power of ten: 0.005 s gives 0.01, 0.012 s gives 0.1. With
    // two or more markers, a total of 1/30 s or longer is ignored, so one slow frame cannot
    // flatten the graph. The logarithm needs a sum above zero.
    if ((count < 2 || sum < 1.0f / 30.0f) && sum > 0.0f)
        graphTop = std::max(graphTop, std::pow(10.0, std::ceil(std::log10(static_cast<double>(sum)))));

    ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x * 0.8f, 0.0f), ImGuiCond_FirstUseEver);
    char title[256];
    // The library takes the window's identity from ### on, so the changing numbers do not make a
    // new window each frame.
    std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", DebugOverlay_GetTextureSwaps(),
                  DebugOverlay_GetVertexBatches(), static_cast<int32_t>(DebugOverlay_GetFpsReal()), name);
    bool keep = open != 0;
    const bool visible = ImGui::Begin(title, &keep);
    if (!keep) open = 0;
    // Needs the window Begin made current, and runs for a collapsed window too.
    DrawTimingBar(title, markers, count);
    if (visible)
    {
        ImGui::Checkbox("Stacked", &stacked);
        ImGui::SameLine();
        ImGui::Text("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &history, 1.0f, 30.0f, "%.1f s");
        const ImU32 grey = ImGui::GetColorU32(ImVec4(0.2f, 0.2f, 0.2f, DebugOverlayAlpha));
        DebugPlot::SetNextPlotColors(grey, grey);
        DebugPlot::SetNextFillAlpha(0.5f);
        if (DebugPlot::BeginPlot("##Scrolling", ImVec2(-1.0f, 200.0f),
                                 DebugPlot::PLOT_LEGEND_ROW_TOP_RIGHT | DebugPlot::PLOT_NO_HIGHLIGHT))
        {
            DebugPlot::SetupAxisLimits(DebugPlot::AXIS_X, elapsed - history, elapsed);
            DebugPlot::SetupAxisLimits(DebugPlot::AXIS_Y, 0.0, graphTop);
            if (stacked)
            {
                DebugPlot::PushColormap(colormap);
                for (int32_t i = 1; i < count; ++i)
                {
                    const ScrollingBuffer& b = buffers[static_cast<size_t>(i)];
                    // Points are x, y pairs, hence half the float count; offset makes the line
                    // start at the oldest point.
                    DebugPlot::PlotLine(markers[i].name != nullptr ? markers[i].name : "", b.data.data(),
                                        static_cast<int32_t>(b.data.size() / 2), b.offset);
                }
                DebugPlot::PopColormap();
            }
            if (count > 0)
            {
                const ScrollingBuffer& b = buffers[0];
                DebugPlot::PlotLine("FrameTime", b.data.data(),
                                    static_cast<int32_t>(b.data.size() / 2), b.offset);
            }
            DebugPlot::EndPlot();
        }
    }
    StoreCollapsed();
    // Begin must be matched by End even when it returned false, so closing or collapsing the
    // window does not return early.
    ImGui::End();
}
