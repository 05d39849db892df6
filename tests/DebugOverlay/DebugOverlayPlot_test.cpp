// The plot module without a graphics device: where a line's vertices land for fixed limits, the
// order a full ring is drawn in, clipping at the limits, fitting and the colour maps; steady plots
// and the windows' sample histories allocate nothing frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>

#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "Platform/MemoryManager.h"

namespace
{
using namespace DebugPlot;

// A library context of its own with one window; the line vertices of each plot are read from the
// window's draw list between the plot's frame and its legend.
class PlotFrame : public testing::Test
{
  protected:
    void SetUp() override
    {
        m_previous = ImGui::GetCurrentContext();
        m_context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_context);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(800, 600);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        // Lines of one quad each (four vertices around the segment).
        ImGui::GetStyle().AntiAliasedLines = false;
        ImGui::GetStyle().AntiAliasedLinesUseTex = false;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(500, 400));
        ImGui::Begin("plots", nullptr, ImGuiWindowFlags_NoDecoration);
    }
    void TearDown() override
    {
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext(m_context);
        ImGui::SetCurrentContext(m_previous);
    }
    // Plots the points as one line with fixed limits [0, 10] x [0, 100]; returns the centres of
    // the line's segment quads (start and end of each drawn segment).
    std::vector<ImVec2> DrawLine(const std::vector<ImVec2>& points, int32_t offset)
    {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        EXPECT_TRUE(BeginPlot("##p", ImVec2(400, 200), PLOT_NO_HIGHLIGHT));
        SetupAxisLimits(AXIS_X, 0, 10);
        SetupAxisLimits(AXIS_Y, 0, 100);
        const int before = draw->VtxBuffer.Size;
        PlotLine("line", points.data(), static_cast<int32_t>(points.size()), offset);
        EndPlot();
        // The line's vertices are the last ones written (no legend was asked for), one quad per
        // segment.
        std::vector<ImVec2> ends;
        const int count = draw->VtxBuffer.Size;
        const int first = std::max(before, count - 4 * (static_cast<int>(points.size()) - 1));
        m_vertices.assign(draw->VtxBuffer.Data + first, draw->VtxBuffer.Data + count);
        for (int v = first; v + 3 < count; v += 4)
        {
            const ImDrawVert* q = draw->VtxBuffer.Data + v;
            ends.emplace_back((q[0].pos.x + q[3].pos.x) * 0.5f, (q[0].pos.y + q[3].pos.y) * 0.5f);
            ends.emplace_back((q[1].pos.x + q[2].pos.x) * 0.5f, (q[1].pos.y + q[2].pos.y) * 0.5f);
        }
        return ends;
    }
    ImVec2 Predicted(float x, float y) const
    {
        const PlotGeometry g = LastPlotGeometry();
        return ImVec2(g.areaMin.x + (x - static_cast<float>(g.xMin)) / static_cast<float>(g.xMax - g.xMin) * (g.areaMax.x - g.areaMin.x),
                      g.areaMax.y - (y - static_cast<float>(g.yMin)) / static_cast<float>(g.yMax - g.yMin) * (g.areaMax.y - g.areaMin.y));
    }
    std::vector<ImDrawVert> m_vertices;
    ImGuiContext* m_previous = nullptr;
    ImGuiContext* m_context = nullptr;
};

void ExpectNear(ImVec2 actual, ImVec2 expected, const char* what)
{
    // The library draws lines through pixel centres: half a pixel off the exact point.
    EXPECT_NEAR(actual.x, expected.x, 1.0f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1.0f) << what;
}

TEST_F(PlotFrame, LineVerticesLieAtThePredictedPositions)
{
    const std::vector<ImVec2> points = {{0, 0}, {5, 50}, {10, 25}};
    const std::vector<ImVec2> ends = DrawLine(points, 0);
    const PlotGeometry g = LastPlotGeometry();
    EXPECT_EQ(g.xMin, 0.0);
    EXPECT_EQ(g.yMax, 100.0);
    EXPECT_GT(g.areaMax.x - g.areaMin.x, 300.0f);
    ASSERT_EQ(ends.size(), 4u);
    ExpectNear(ends[0], Predicted(0, 0), "first start");
    ExpectNear(ends[1], Predicted(5, 50), "first end");
    ExpectNear(ends[2], Predicted(5, 50), "second start");
    ExpectNear(ends[3], Predicted(10, 25), "second end");
    ASSERT_EQ(m_vertices.size(), 8u);
    for (const ImDrawVert& v : m_vertices)
    {
        EXPECT_GE(v.pos.x, g.areaMin.x - 1.0f);
        EXPECT_LE(v.pos.y, g.areaMax.y + 1.0f);
    }
}

TEST_F(PlotFrame, AFullRingWithOffsetIsDrawnOldestFirst)
{
    // Ring of 5, oldest at 3: the line runs x = 1, 2, 3, 4, 5.
    const std::vector<ImVec2> ring = {{3, 10}, {4, 10}, {5, 10}, {1, 10}, {2, 10}};
    const std::vector<ImVec2> ends = DrawLine(ring, 3);
    ASSERT_EQ(ends.size(), 8u);
    const float xs[5] = {1, 2, 3, 4, 5};
    for (int s = 0; s < 4; ++s)
    {
        ExpectNear(ends[2 * s], Predicted(xs[s], 10), "start");
        ExpectNear(ends[2 * s + 1], Predicted(xs[s + 1], 10), "end");
    }
}

TEST_F(PlotFrame, APointOutsideTheLimitsIsClipped)
{
    // The middle point is far above the y limit: both segments end at the top edge.
    const std::vector<ImVec2> ends = DrawLine({{0, 50}, {5, 1000}, {10, 50}}, 0);
    const PlotGeometry g = LastPlotGeometry();
    ASSERT_EQ(ends.size(), 4u);
    ExpectNear(ends[0], Predicted(0, 50), "start");
    EXPECT_NEAR(ends[1].y, g.areaMin.y, 1.0f);
    EXPECT_NEAR(ends[2].y, g.areaMin.y, 1.0f);
    ExpectNear(ends[3], Predicted(10, 50), "end");
    for (const ImDrawVert& v : m_vertices) EXPECT_GE(v.pos.y, g.areaMin.y - 1.0f);
}

// A line with more segments than the plot has pixel columns is drawn as the rows it covers in each
// column: a flat line as one rectangle around its row, a zigzag between two values as rectangles
// spanning both rows, one per column at most, all inside the area.
TEST_F(PlotFrame, ADenseLineCoversItsRowsPerColumn)
{
    struct Case
    {
        const char* name;
        float low, high; // the values the points alternate between
        int maxVertices; // 0: as many as four per column
    };
    const Case cases[] = {{"flat", 50, 50, 4}, {"zigzag", 40, 60, 0}};
    for (const Case& c : cases)
    {
        std::vector<ImVec2> points;
        for (int k = 0; k < 2000; ++k)
            points.emplace_back(k * 10.0f / 1999.0f, k % 2 == 0 ? c.low : c.high);
        // The same plot without the line tells how many vertices its frame and ticks take; the
        // line's are the last ones after them.
        ImDrawList* draw = ImGui::GetWindowDrawList();
        int framing = 0;
        for (int32_t withLine = 0; withLine < 2; ++withLine)
        {
            const int start = draw->VtxBuffer.Size;
            ImGui::SetCursorPos(ImVec2(8, 8));
            ASSERT_TRUE(BeginPlot(c.name, ImVec2(400, 200), PLOT_NO_HIGHLIGHT));
            SetupAxisLimits(AXIS_X, 0, 10);
            SetupAxisLimits(AXIS_Y, 0, 100);
            if (withLine == 1) PlotLine("line", points.data(), static_cast<int32_t>(points.size()));
            EndPlot();
            if (withLine == 0)
                framing = draw->VtxBuffer.Size - start;
            else
                framing += start;
        }
        const int before = framing;
        const PlotGeometry g = LastPlotGeometry();
        const int columns = static_cast<int>(std::ceil(g.areaMax.x - g.areaMin.x)) + 1;
        const int vertices = draw->VtxBuffer.Size - before;
        EXPECT_GT(vertices, 0) << c.name;
        EXPECT_LE(vertices, c.maxVertices > 0 ? c.maxVertices : 4 * columns) << c.name;
        const float top = Predicted(0, c.high).y, bottom = Predicted(0, c.low).y;
        for (int v = before; v < draw->VtxBuffer.Size; ++v)
        {
            const ImVec2 pos = draw->VtxBuffer[v].pos;
            EXPECT_GE(pos.x, g.areaMin.x) << c.name;
            EXPECT_LE(pos.x, g.areaMax.x + 1.0f) << c.name;
            // Each rectangle reaches from the top row to the bottom row, a pixel around them.
            EXPECT_TRUE(std::fabs(pos.y - top) <= 1.5f || std::fabs(pos.y - bottom) <= 1.5f)
                << c.name << " " << pos.y;
        }
    }
}

TEST_F(PlotFrame, FittingHistoriesAndColormaps)
{
    const double values[4] = {2, 8, 4, 6};
    const int32_t counts[3] = {1, 3, 2};
    SetNextFillAlpha(0.5f);
    ASSERT_TRUE(BeginPlot("##fit", ImVec2(0, 0), PLOT_LEGEND_ROW_TOP_RIGHT));
    EXPECT_EQ(LastFillAlpha(), 0.5f);
    PlotLine("d", values, 4, 10.0, 100.0);
    PlotLine("i", counts, 3, 1.0, 105.0);
    EndPlot();
    const PlotGeometry g = LastPlotGeometry();
    EXPECT_EQ(g.xMin, 100.0);
    EXPECT_EQ(g.xMax, 130.0);
    EXPECT_EQ(g.yMin, 1.0);
    EXPECT_EQ(g.yMax, 8.0);

    const ImU32 colors[2] = {IM_COL32(255, 255, 255, 255), IM_COL32(255, 0, 0, 255)};
    const int32_t map = AddColormap("plot-test", colors, 2);
    EXPECT_GT(map, 0);
    EXPECT_EQ(AddColormap("plot-test", colors, 2), map);
    EXPECT_EQ(GetColormapIndex("nothing"), -1);
    const ImU32 defaultFirst = GetColormapColor(0);
    PushColormap(map);
    EXPECT_EQ(GetColormapColor(1), colors[1]);
    EXPECT_EQ(GetColormapColor(2), colors[0]);
    PopColormap();
    EXPECT_EQ(GetColormapColor(0), defaultFirst);
}
// The overlay's windows plot the same histories every frame: a plot of many lines and plots of few
// in turn, as the frame-time and memory windows draw them. Once their storage has grown, a frame
// of them allocates nothing, and the last plot still hands back its own lines.
TEST_F(PlotFrame, SteadyPlotsAllocateNothing)
{
    DebugHistory<double> history(50);
    std::vector<float> ring(2 * 200);
    for (size_t k = 0; k < ring.size(); k += 2)
    {
        ring[k] = static_cast<float>(k) * 0.025f;
        ring[k + 1] = static_cast<float>(k % 90);
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->VtxBuffer.reserve(1 << 20);
    draw->IdxBuffer.reserve(1 << 21);
    draw->CmdBuffer.reserve(1 << 12);
    int32_t step = 0;
    const auto frame = [&]
    {
        history.Add(static_cast<double>(step++ % 7));
        ImGui::SetCursorPos(ImVec2(0, 0));
        ASSERT_TRUE(BeginPlot("##few", ImVec2(400, 150), PLOT_NO_HIGHLIGHT));
        SetupAxes("frames", "MB");
        PlotLine("alloc", history.Data(), history.Size(), 1.0, 0.0);
        PlotLine("free", history.Data(), history.Size(), 1.0, 5.0);
        EndPlot();
        ImGui::SetCursorPos(ImVec2(0, 0));
        ASSERT_TRUE(BeginPlot("##many", ImVec2(400, 150), PLOT_LEGEND_ROW_TOP_RIGHT | PLOT_NO_HIGHLIGHT));
        SetupAxisLimits(AXIS_X, 0, 10);
        SetupAxisLimits(AXIS_Y, 0, 100);
        for (int32_t line = 0; line < 12; ++line)
            PlotLine(line % 2 == 0 ? "Marker" : "a marker of a longer name than the others", ring.data(), 200,
                     step + line);
        EndPlot();
    };
    for (int32_t i = 0; i < 130; ++i)
        frame();
    const int64_t allocations = MemoryManager::AllocationCount();
    for (int32_t i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(MemoryManager::AllocationCount(), allocations) << "a steady frame of plots allocates nothing";

    // The history holds its last 50 samples, oldest first.
    ASSERT_EQ(history.Size(), 50);
    for (int32_t k = 0; k < 50; ++k)
        EXPECT_EQ(history.Data()[k], static_cast<double>((step - 50 + k) % 7)) << k;
    // The last plot's lines: 12 of them, each the ring from its own offset on.
    EXPECT_EQ(LastPlotGeometry().lineCount, 12);
    EXPECT_STREQ(LastPlotLineLabel(1), "a marker of a longer name than the others");
    EXPECT_EQ(LastPlotLineLabel(12), nullptr);
    int32_t count = 0;
    const ImVec2* points = LastPlotLinePoints(11, &count);
    ASSERT_EQ(count, 200);
    const int32_t first = (step + 11) % 200;
    EXPECT_EQ(points[0].x, ring[static_cast<size_t>(first) * 2]);
    EXPECT_EQ(points[199].y, ring[static_cast<size_t>((first + 199) % 200) * 2 + 1]);
}
} // namespace
