// Line plots for the overlay's windows, drawn with Dear ImGui's draw lists: a framed plot area with
// ticks, axis labels and a legend, axis limits fixed every frame or fitted to the data, lines over
// point rings, getters and value histories, and colour maps for the lines.
//
// Between BeginPlot and EndPlot the Plot functions only collect their points; EndPlot fits the
// axes that have no fixed limits, then draws the frame, the ticks, the lines (clipped to the plot
// area) and the legend.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace DebugPlot
{
enum PlotFlags : int32_t
{
    PLOT_NONE = 0,
    PLOT_LEGEND_ROW_TOP_RIGHT = 1, // a legend of the lines in one row at the top right
    PLOT_NO_HIGHLIGHT = 2,         // no frame highlight while the mouse is over the plot
};

enum Axis : int32_t
{
    AXIS_X = 0,
    AXIS_Y = 1,
};

// Begins a plot of `size` (a width or height of 0 or less: the available width, 200 high). False
// when the plot is not visible (then EndPlot must not be called).
bool BeginPlot(const char* id, ImVec2 size, int32_t flags = PLOT_NONE);
void EndPlot();

// The axes' labels (null: none).
void SetupAxes(const char* xLabel, const char* yLabel);
// Fixed limits for this frame; an axis without them is fitted to the data.
void SetupAxisLimits(Axis axis, double min, double max);

// Colours of the next plot (frame fill, frame outline); until EndPlot, then back to the defaults.
void SetNextPlotColors(ImU32 background, ImU32 frame);
// The fill alpha of the next plot's lines (kept for shaded plots; lines ignore it).
void SetNextFillAlpha(float alpha);
float LastFillAlpha();

// `count` interleaved (x, y) points of a ring whose oldest point is at `offset`.
void PlotLine(const char* label, const ImVec2* points, int32_t count, int32_t offset = 0);
// The same over 2 × count floats (x0, y0, x1, y1, ...).
void PlotLine(const char* label, const float* xy, int32_t count, int32_t offset = 0);
// Point k = getter(data, k), for k below count.
using PointGetter = ImVec2 (*)(void* data, int32_t index);
void PlotLineG(const char* label, PointGetter getter, void* data, int32_t count);
// Value histories: point k = (xStart + k * xScale, values[k]).
void PlotLine(const char* label, const double* values, int32_t count, double xScale = 1.0, double xStart = 0.0);
void PlotLine(const char* label, const int32_t* values, int32_t count, double xScale = 1.0, double xStart = 0.0);

// Colour maps: the default palette is map 0. Adding a name that exists gives its index.
int32_t AddColormap(const char* name, const ImU32* colors, int32_t count);
int32_t GetColormapIndex(const char* name); // -1 for none
void PushColormap(int32_t index);
void PopColormap();
// Colour i of the current map (wrapping).
ImU32 GetColormapColor(int32_t index);

// The last ended plot's area (inside the frame) and its axis limits, as drawn.
struct PlotGeometry
{
    ImVec2 areaMin;
    ImVec2 areaMax;
    double xMin, xMax, yMin, yMax;
    int32_t lineCount;
};
PlotGeometry LastPlotGeometry();
// The last ended plot's lines as collected (data coordinates, in the order given): the label and
// the points of line i (null and 0 outside the lines).
const char* LastPlotLineLabel(int32_t line);
const ImVec2* LastPlotLinePoints(int32_t line, int32_t* count);
} // namespace DebugPlot
