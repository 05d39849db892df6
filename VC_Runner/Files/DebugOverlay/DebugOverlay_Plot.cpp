/*
 * Builds one line plot at a time in g_plot and draws it into the current ImGui window when the
 * plot ends. BeginPlot resets that state and reserves the layout rectangle, the setup and plot
 * calls store labels, limits and copied points, and EndPlot turns them into draw commands.
 * Afterwards the finished lines move to g_lastLines, where the LastPlot functions read them.
 * Colours come from a separate list of colormaps and a stack of indices into it, which outlive the
 * single plot. Everything is kept in file-level variables without locking, so the calls belong on
 * the thread that runs the ImGui frame.
 */
#include "DebugOverlay/DebugOverlay_Plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <imgui_internal.h>

namespace DebugPlot
{
namespace
{
constexpr float kLeftMargin = 44.0f;   // room for the y tick labels
constexpr float kBottomMargin = 18.0f; // room for the x tick labels
constexpr float kPadding = 6.0f;
constexpr ImU32 kDefaultBackground = IM_COL32(30, 30, 30, 255);
constexpr ImU32 kDefaultFrame = IM_COL32(110, 110, 110, 255);
constexpr ImU32 kHighlightFrame = IM_COL32(200, 200, 200, 255);

struct Colormap
{
    std::string name;
    std::vector<ImU32> colors;
};

// The list is a function-local static, built at the first call, so it is ready even for code that
// runs during static initialisation. Maps are appended and not removed, which keeps an index
// handed out by AddColormap valid.
std::vector<Colormap>& Colormaps()
{
    static std::vector<Colormap> maps = {
        {"Default",
         {IM_COL32(0, 114, 189, 255), IM_COL32(217, 83, 25, 255), IM_COL32(237, 177, 32, 255),
          IM_COL32(126, 47, 142, 255), IM_COL32(119, 172, 48, 255), IM_COL32(77, 190, 238, 255),
          IM_COL32(162, 20, 47, 255)}},
    };
    return maps;
}

// Holds indices that PushColormap has already checked against the list, so CurrentMap can hand
// them out unchecked.
std::vector<int32_t> g_colormapStack;

// Points stay in data coordinates until EndPlot. The colour is fixed when the line is added, so
// pushing or popping a colormap later does not change it.
struct Line
{
    std::string label;
    ImU32 color;
    std::vector<ImVec2> points;
};

// Lines of a plot: the first `count` are in use. The rest keep their label and point storage for
// the plots to come, so that a window plotting the same histories every frame allocates nothing.
struct PlotLines
{
    std::vector<Line> lines;
    size_t count = 0;

    const Line* begin() const { return lines.data(); }
    const Line* end() const { return lines.data() + count; }
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
};

// The state of the plot between BeginPlot and EndPlot. The arrays fixed and limits are indexed by
// Axis, and limits[axis] holds the minimum, then the maximum. FitAxis overwrites the limits of an
// axis that is not fixed.
struct PlotState
{
    bool active = false;
    int32_t flags = 0;
    ImRect frame;
    std::string xLabel, yLabel;
    bool fixed[2] = {false, false};
    double limits[2][2] = {{0, 1}, {0, 1}};
    PlotLines lines;
    ImU32 background = kDefaultBackground;
    ImU32 frameColor = kDefaultFrame;
};

PlotState g_plot;
// The g_next values are one-shot: BeginPlot takes them over and puts the defaults back.
ImU32 g_nextBackground = kDefaultBackground;
ImU32 g_nextFrame = kDefaultFrame;
float g_nextFillAlpha = 1.0f;
float g_lastFillAlpha = 1.0f;
PlotGeometry g_lastGeometry = {};
// Swapped with the lines of g_plot at each EndPlot, so two sets of storage alternate between the
// plot being built and the last one finished.
PlotLines g_lastLines;

int32_t CurrentMap()
{
    return g_colormapStack.empty() ? 0 : g_colormapStack.back();
}

// The next line of the plot, its points empty; a line a previous plot held is reused.
Line& NewLine(const char* label)
{
    PlotLines& lines = g_plot.lines;
    // Grows only when no earlier plot left a spare line. Growing can move the lines already held,
    // so the returned reference is good only until the next NewLine call.
    if (lines.count == lines.lines.size()) lines.lines.emplace_back();
    Line& line = lines.lines[lines.count];
    line.label.assign(label != nullptr ? label : "");
    // The position in the plot picks the colour, read before the count goes up: the first line
    // gets colour 0, and with the seven default colours the eighth gets colour 0 again.
    line.color = GetColormapColor(static_cast<int32_t>(lines.count));
    line.points.clear();
    ++lines.count;
    return line;
}

// A readable tick step for the range: 1, 2 or 5 times a power of ten, about five ticks.
double TickStep(double range)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative ranges;
    // the logarithm below needs a positive, finite number.
    if (!(range > 0.0) || !std::isfinite(range)) return 1.0;
    const double raw = range / 5.0;
    // The power of ten brings the raw step into 1 to 10 before rounding. A range of 37 gives raw
    // 7.4, power 1 and a step of 5; a range of 0.8 gives raw 0.16, power 0.1, scaled 1.6 and a
    // step of 0.2.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    return (scaled < 1.5 ? 1.0 : scaled < 3.5 ? 2.0 : scaled < 7.5 ? 5.0 : 10.0) * power;
}

// Clips the segment to the box in data space (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xMin, double xMax, double yMin, double yMax)
{
    // t0 and t1 bound the part of the segment still kept, as fractions of its length; each box
    // edge can only narrow them.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // For each edge, p is the movement towards the outside and q the distance from the start point
    // to the edge, negative when the start lies outside. With x from -1 to 3 in a box from 0 to 2,
    // the left edge gives -1 / -4 = 0.25 and the right edge 3 / 4 = 0.75, so x is cut to 0 and 2.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this edge, so there is no crossing to compute: it is either
        // wholly outside or not limited by this edge.
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        // Negative p means the segment enters through this edge and raises t0; positive p means it
        // leaves and lowers t1. Once entry would come after exit, nothing of it is inside.
        if (p[i] < 0.0)
        {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        }
        else
        {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    // The start is copied because x0 and y0 are overwritten before the end point is computed from
    // them.
    const double sx = x0;
    const double sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

// Scratch buffers for EndPlot and DrawColumnSpans, kept at file level so that their capacity is
// reused from line to line and frame to frame.
std::vector<ImVec2> g_plotSegments;
std::vector<float> g_plotSpanLow, g_plotSpanHigh;

// Draws screen-space segments (pairs of points inside the area) as one filled rectangle per run of
// pixel columns that the segments cover over the same rows, the rows widened by the line's half
// pixel each way.
void DrawColumnSpans(ImDrawList* draw, const ImRect& area, const std::vector<ImVec2>& segments, ImU32 color)
{
    // One column more than the width, because a point exactly on the right edge falls into the
    // column after the last full one: a width of 100 needs columns 0 to 100.
    const int32_t columns = static_cast<int32_t>(std::ceil(area.Max.x - area.Min.x)) + 1;
    std::vector<float>& low = g_plotSpanLow;
    std::vector<float>& high = g_plotSpanHigh;
    // Low above high marks a column that no segment has touched; the covered test below relies on
    // it.
    low.assign(static_cast<size_t>(columns), FLT_MAX);
    high.assign(static_cast<size_t>(columns), -FLT_MAX);
    for (size_t k = 0; k + 1 < segments.size(); k += 2)
    {
        ImVec2 a(segments[k].x - area.Min.x, segments[k].y);
        ImVec2 b(segments[k + 1].x - area.Min.x, segments[k + 1].y);
        if (a.x > b.x) std::swap(a, b);
        // Clamped so that a coordinate rounded slightly past the area's edge cannot index outside
        // the two arrays.
        const int32_t first = std::clamp(static_cast<int32_t>(std::floor(a.x)), 0, columns - 1);
        const int32_t last = std::clamp(static_cast<int32_t>(std::floor(b.x)), 0, columns - 1);
        // A vertical segment has no slope, so its single column takes the whole range from a.y to
        // b.y instead. Otherwise each column gets its own slice: from (2.5, 10) to (4.5, 14) the
        // slope is 2, and columns 2, 3 and 4 cover rows 10 to 11, 11 to 13 and 13 to 14.
        const float slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
        for (int32_t c = first; c <= last; ++c)
        {
            // The segment's rows within column c.
            const float left = std::max(a.x, static_cast<float>(c));
            const float right = std::min(b.x, static_cast<float>(c + 1));
            float y0 = b.x > a.x ? a.y + (left - a.x) * slope : a.y;
            float y1 = b.x > a.x ? a.y + (right - a.x) * slope : b.y;
            if (y0 > y1) std::swap(y0, y1);
            low[static_cast<size_t>(c)] = std::min(low[static_cast<size_t>(c)], y0);
            high[static_cast<size_t>(c)] = std::max(high[static_cast<size_t>(c)], y1);
        }
    }
    int32_t runStart = -1;
    float runTop = 0.0f, runBottom = 0.0f;
    // Goes one step past the last column; that extra step counts as uncovered and so flushes a run
    // reaching the right edge.
    for (int32_t c = 0; c <= columns; ++c)
    {
        const bool covered = c < columns && low[static_cast<size_t>(c)] <= high[static_cast<size_t>(c)];
        // Rounding outwards to whole rows lets neighbouring columns with slightly different spans
        // compare equal and merge. A span from 10.2 to 10.8 becomes rows 9 to 12.
        const float top = covered ? std::floor(low[static_cast<size_t>(c)] - 0.5f) : 0.0f;
        const float bottom = covered ? std::ceil(high[static_cast<size_t>(c)] + 0.5f) : 0.0f;
        // The old run is closed before a new one is opened, so one column can do both when its
        // rows differ from the run's.
        if (runStart >= 0 && (!covered || top != runTop || bottom != runBottom))
        {
            draw->AddRectFilled(ImVec2(area.Min.x + static_cast<float>(runStart), runTop),
                                ImVec2(area.Min.x + static_cast<float>(c), runBottom), color);
            runStart = -1;
        }
        if (covered && runStart < 0)
        {
            runStart = c;
            runTop = top;
            runBottom = bottom;
        }
    }
}

// Leaves fixed limits alone and otherwise takes the smallest and largest finite value over all
// lines. Each coordinate is judged by itself, so a point with a NaN y still counts towards the x
// range.
void FitAxis(int32_t axis)
{
    if (g_plot.fixed[axis]) return;
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (const Line& line : g_plot.lines)
        for (const ImVec2& p : line.points)
        {
            const double v = axis == AXIS_X ? p.x : p.y;
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // Still inverted means no finite value was found, so the axis shows 0 to 1.
    if (lo > hi)
    {
        lo = 0.0;
        hi = 1.0;
    }
    // Widens flat data, since toScreen divides by the range: a constant 3 is shown on an axis from
    // 2.5 to 3.5.
    if (hi - lo < 1e-12)
    {
        lo -= 0.5;
        hi += 0.5;
    }
    g_plot.limits[axis][0] = lo;
    g_plot.limits[axis][1] = hi;
}
} // namespace

bool BeginPlot(const char* id, ImVec2 size, int32_t flags)
{
    // There is a single g_plot, so plots cannot nest: each one must end before the next begins.
    IM_ASSERT(!g_plot.active);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    PlotState& p = g_plot;
    p.active = false;
    p.flags = 0;
    p.frame = ImRect();
    p.xLabel.clear();
    p.yLabel.clear();
    p.fixed[0] = p.fixed[1] = false;
    p.limits[0][0] = p.limits[1][0] = 0.0;
    p.limits[0][1] = p.limits[1][1] = 1.0;
    // Only the count is reset. Clearing the vector would free the label and point storage that
    // NewLine reuses.
    p.lines.count = 0;
    g_plot.background = g_nextBackground;
    g_plot.frameColor = g_nextFrame;
    g_lastFillAlpha = g_nextFillAlpha;
    // Consumed before the visibility checks, so colours or alpha set for a hidden plot do not
    // carry over to the next visible one.
    g_nextBackground = kDefaultBackground;
    g_nextFrame = kDefaultFrame;
    g_nextFillAlpha = 1.0f;
    // On both false returns active stays false, which turns the plot calls that follow into no-ops
    // and leaves the last plot's results as they were.
    if (window->SkipItems) return false;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The automatic width has a floor of 2 * (44 + 6) = 100 pixels, so a very narrow window still
    // leaves room beside the y tick labels.
    if (size.x <= 0.0f) size.x = std::max(available.x, 2.0f * (kLeftMargin + kPadding));
    if (size.y <= 0.0f) size.y = 200.0f;
    const ImVec2 start = window->DC.CursorPos;
    const ImRect frame(start, ImVec2(start.x + size.x, start.y + size.y));
    // Space is reserved even if ItemAdd then reports the plot as clipped, so the layout and scroll
    // height do not depend on visibility. ItemAdd also makes the frame the last item, which the
    // hover test in EndPlot depends on; submitting another widget before EndPlot would redirect
    // that test.
    ImGui::ItemSize(frame);
    if (!ImGui::ItemAdd(frame, window->GetID(id != nullptr ? id : "##plot"))) return false;
    g_plot.active = true;
    g_plot.flags = flags;
    g_plot.frame = frame;
    return true;
}

// Call it after BeginPlot, which clears both labels.
void SetupAxes(const char* xLabel, const char* yLabel)
{
    g_plot.xLabel.assign(xLabel != nullptr ? xLabel : "");
    g_plot.yLabel.assign(yLabel != nullptr ? yLabel : "");
}

// Call it after BeginPlot, which clears the fixed flags. Non-finite input is ignored and leaves
// the axis as it was; reversed limits are swapped, so 5 and 2 become 2 to 5; equal ones are
// widened, so 3 and 3 become 3 to 4.
void SetupAxisLimits(Axis axis, double min, double max)
{
    if (axis != AXIS_X && axis != AXIS_Y) return;
    if (!std::isfinite(min) || !std::isfinite(max)) return;
    if (max < min) std::swap(min, max);
    if (max - min < 1e-12) max = min + 1.0;
    g_plot.fixed[axis] = true;
    g_plot.limits[axis][0] = min;
    g_plot.limits[axis][1] = max;
}

void SetNextPlotColors(ImU32 background, ImU32 frame)
{
    g_nextBackground = background;
    g_nextFrame = frame;
}

void SetNextFillAlpha(float alpha)
{
    g_nextFillAlpha = alpha;
}

float LastFillAlpha()
{
    return g_lastFillAlpha;
}

// Copies the points, so the caller's buffer may change or go away before EndPlot.
void PlotLine(const char* label, const ImVec2* points, int32_t count, int32_t offset)
{
    if (!g_plot.active || points == nullptr || count <= 0) return;
    Line& line = NewLine(label);
    line.points.reserve(static_cast<size_t>(count));
    // Brings any offset, negative ones included, into 0 to count - 1. With five points, offset 7
    // starts at 2 and stores points 2, 3, 4, 0, 1; offset -1 starts at 4.
    const int32_t first = ((offset % count) + count) % count;
    line.points.insert(line.points.end(), points + first, points + count);
    line.points.insert(line.points.end(), points, points + first);
}

void PlotLine(const char* label, const float* xy, int32_t count, int32_t offset)
{
    if (!g_plot.active || xy == nullptr || count <= 0) return;
    Line& line = NewLine(label);
    line.points.reserve(static_cast<size_t>(count));
    const int32_t first = ((offset % count) + count) % count;
    // Same unrolling as the ImVec2 version, from the oldest point to the end and then from the
    // beginning. The index is widened before doubling so that the product cannot overflow 32 bits.
    for (int32_t k = first; k < count; ++k)
        line.points.emplace_back(xy[static_cast<size_t>(k) * 2], xy[static_cast<size_t>(k) * 2 + 1]);
    for (int32_t k = 0; k < first; ++k)
        line.points.emplace_back(xy[static_cast<size_t>(k) * 2], xy[static_cast<size_t>(k) * 2 + 1]);
}

// The getter runs here, once per index in rising order, and not in EndPlot, so data only has to
// live until this call returns.
void PlotLineG(const char* label, PointGetter getter, void* data, int32_t count)
{
    if (!g_plot.active || getter == nullptr || count <= 0) return;
    Line& line = NewLine(label);
    line.points.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) line.points.push_back(getter(data, k));
}

// Shared body of the two value-history overloads. The position is computed in double and narrowed
// to float only when stored: with xStart 100 and xScale 0.5, value 4 lands at x = 102.
template <typename T>
void PlotHistory(const char* label, const T* values, int32_t count, double xScale, double xStart)
{
    if (!g_plot.active || values == nullptr || count <= 0) return;
    Line& line = NewLine(label);
    line.points.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        line.points.emplace_back(static_cast<float>(xStart + k * xScale), static_cast<float>(values[k]));
}

void PlotLine(const char* label, const double* values, int32_t count, double xScale, double xStart)
{
    PlotHistory(label, values, count, xScale, xStart);
}

void PlotLine(const char* label, const int32_t* values, int32_t count, double xScale, double xStart)
{
    PlotHistory(label, values, count, xScale, xStart);
}

// Fits the axes first, since every later step maps through their limits. It then draws back to
// front, from frame, ticks and labels to lines and legend, and finally publishes the geometry and
// lines for the LastPlot functions.
void EndPlot()
{
    if (!g_plot.active) return;
    g_plot.active = false;
    FitAxis(AXIS_X);
    FitAxis(AXIS_Y);
    const double xMin = g_plot.limits[AXIS_X][0];
    const double xMax = g_plot.limits[AXIS_X][1];
    const double yMin = g_plot.limits[AXIS_Y][0];
    const double yMax = g_plot.limits[AXIS_Y][1];

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImRect& frame = g_plot.frame;
    // The area inside the margins is kept at least one pixel wide and high, however small the
    // requested frame is.
    const ImRect area(ImVec2(frame.Min.x + kLeftMargin, frame.Min.y + kPadding),
                      ImVec2(std::max(frame.Min.x + kLeftMargin + 1.0f, frame.Max.x - kPadding),
                             std::max(frame.Min.y + kPadding + 1.0f, frame.Max.y - kBottomMargin)));
    const bool hovered = (g_plot.flags & PLOT_NO_HIGHLIGHT) == 0 && ImGui::IsItemHovered();
    draw->AddRectFilled(frame.Min, frame.Max, g_plot.background);
    draw->AddRect(frame.Min, frame.Max, hovered ? kHighlightFrame : g_plot.frameColor);

    // Maps data to pixels. Y is flipped because screen rows grow downwards: with limits 0 to 10
    // and an area from row 6 to 106, the value 10 lands on row 6, 5 on 56 and 0 on 106.
    auto toScreen = [&](double x, double y)
    {
        return ImVec2(static_cast<float>(area.Min.x + (x - xMin) / (xMax - xMin) * (area.Max.x - area.Min.x)),
                      static_cast<float>(area.Max.y - (y - yMin) / (yMax - yMin) * (area.Max.y - area.Min.y)));
    };

    // Ticks and their labels, then the axis labels.
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 grid = IM_COL32(255, 255, 255, 40);
    char buffer[64];
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const double lo = g_plot.limits[axis][0];
        const double hi = g_plot.limits[axis][1];
        const double step = TickStep(hi - lo);
        // Starts at the first multiple of the step inside the limits: 3 to 21 has step 5 and ticks
        // 5, 10, 15, 20. The small slack keeps a tick on the upper limit despite rounding in the
        // repeated addition, and the cap of 64 ends the loop even if the step is too small to
        // change v.
        for (double v = std::ceil(lo / step) * step, n = 0; v <= hi + step * 1e-6 && n < 64; v += step, ++n)
        {
            // A tick that rounding left just beside zero is printed as 0 instead of a tiny
            // exponent or "-0".
            std::snprintf(buffer, sizeof buffer, "%g", std::fabs(v) < step * 1e-6 ? 0.0 : v);
            const ImVec2 size = ImGui::CalcTextSize(buffer);
            if (axis == AXIS_X)
            {
                const float x = toScreen(v, yMin).x;
                draw->AddLine(ImVec2(x, area.Min.y), ImVec2(x, area.Max.y), grid);
                draw->AddText(ImVec2(x - size.x * 0.5f, area.Max.y + 2.0f), text, buffer);
            }
            else
            {
                const float y = toScreen(xMin, v).y;
                draw->AddLine(ImVec2(area.Min.x, y), ImVec2(area.Max.x, y), grid);
                draw->AddText(ImVec2(area.Min.x - size.x - 4.0f, y - size.y * 0.5f), text, buffer);
            }
        }
    }
    if (!g_plot.xLabel.empty())
    {
        const ImVec2 size = ImGui::CalcTextSize(g_plot.xLabel.c_str());
        draw->AddText(ImVec2(area.Max.x - size.x - 2.0f, area.Max.y - size.y - 2.0f), text, g_plot.xLabel.c_str());
    }
    if (!g_plot.yLabel.empty()) draw->AddText(ImVec2(area.Min.x + 2.0f, area.Min.y + 2.0f), text, g_plot.yLabel.c_str());

    // The lines, segment by segment, each clipped to the limits (a point that is not finite breaks
    // the line). A line with more segments than the area has pixel columns is drawn as the span it
    // covers in each column instead: the same pixels, in far fewer triangles.
    draw->PushClipRect(area.Min, area.Max, true);
    std::vector<ImVec2>& segments = g_plotSegments;
    for (const Line& line : g_plot.lines)
    {
        // Each segment is stored as its own pair of points, because clipping can separate the end
        // of one from the start of the next. A line with a single point yields no segment and so
        // draws nothing.
        segments.clear();
        for (size_t k = 1; k < line.points.size(); ++k)
        {
            double x0 = line.points[k - 1].x, y0 = line.points[k - 1].y;
            double x1 = line.points[k].x, y1 = line.points[k].y;
            if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) continue;
            if (x0 >= xMin && x0 <= xMax && x1 >= xMin && x1 <= xMax && y0 >= yMin && y0 <= yMax && y1 >= yMin &&
                y1 <= yMax)
            {
                // Inside the limits the clip keeps the start and ends at start + 1 * (end - start):
                // the same numbers, without its divisions.
                x1 = x0 + (x1 - x0);
                y1 = y0 + (y1 - y0);
            }
            else if (!ClipSegment(x0, y0, x1, y1, xMin, xMax, yMin, yMax))
                continue;
            segments.push_back(toScreen(x0, y0));
            segments.push_back(toScreen(x1, y1));
        }
        if (static_cast<float>(segments.size() / 2) > area.Max.x - area.Min.x)
            DrawColumnSpans(draw, area, segments, line.color);
        else
            for (size_t k = 0; k + 1 < segments.size(); k += 2)
                draw->AddLine(segments[k], segments[k + 1], line.color);
    }
    draw->PopClipRect();

    // The legend: one row at the top right, the first line leftmost.
    if ((g_plot.flags & PLOT_LEGEND_ROW_TOP_RIGHT) != 0 && !g_plot.lines.empty())
    {
        const float swatch = ImGui::GetTextLineHeight() * 0.6f;
        // The total width is measured first so that the row can be right-aligned. The drawing loop
        // below must advance by the same amounts, swatch + 4 + text + 10, or the entries drift off
        // their backdrop.
        float width = 0.0f;
        for (const Line& line : g_plot.lines) width += swatch + 4.0f + ImGui::CalcTextSize(line.label.c_str()).x + 10.0f;
        float x = area.Max.x - width - 2.0f;
        const float y = area.Min.y + 2.0f;
        draw->AddRectFilled(ImVec2(x - 4.0f, y - 2.0f), ImVec2(area.Max.x, y + ImGui::GetTextLineHeight() + 2.0f),
                            IM_COL32(0, 0, 0, 140));
        for (const Line& line : g_plot.lines)
        {
            const float top = y + (ImGui::GetTextLineHeight() - swatch) * 0.5f;
            draw->AddRectFilled(ImVec2(x, top), ImVec2(x + swatch, top + swatch), line.color);
            x += swatch + 4.0f;
            draw->AddText(ImVec2(x, y), text, line.label.c_str());
            x += ImGui::CalcTextSize(line.label.c_str()).x + 10.0f;
        }
    }

    // Taken before the swap below, while g_plot still holds the lines that are counted here.
    g_lastGeometry = PlotGeometry{area.Min, area.Max, xMin, xMax, yMin, yMax, static_cast<int32_t>(g_plot.lines.size())};
    // The ended plot's lines become the last ones; the storage of the lines before them goes to the
    // next plot.
    std::swap(g_lastLines, g_plot.lines);
    // The swapped-in lines still carry the count of the plot before; zeroing it marks them all as
    // spare.
    g_plot.lines.count = 0;
}

// The colours are copied. A name already present keeps its old colours and the new ones are
// ignored. Rejecting an empty list also keeps the modulus in GetColormapColor from being zero.
int32_t AddColormap(const char* name, const ImU32* colors, int32_t count)
{
    if (name == nullptr || colors == nullptr || count <= 0) return -1;
    const int32_t existing = GetColormapIndex(name);
    if (existing >= 0) return existing;
    Colormaps().push_back(Colormap{name, std::vector<ImU32>(colors, colors + count)});
    return static_cast<int32_t>(Colormaps().size()) - 1;
}

int32_t GetColormapIndex(const char* name)
{
    if (name == nullptr) return -1;
    const std::vector<Colormap>& maps = Colormaps();
    for (size_t i = 0; i < maps.size(); ++i)
        if (maps[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// An unknown index pushes map 0 instead of being dropped, so that each push still has its own pop.
void PushColormap(int32_t index)
{
    g_colormapStack.push_back(index >= 0 && index < static_cast<int32_t>(Colormaps().size()) ? index : 0);
}

void PopColormap()
{
    if (!g_colormapStack.empty()) g_colormapStack.pop_back();
}

ImU32 GetColormapColor(int32_t index)
{
    const std::vector<ImU32>& colors = Colormaps()[static_cast<size_t>(CurrentMap())].colors;
    const int32_t n = static_cast<int32_t>(colors.size());
    // Wraps in both directions: with seven colours, index 9 gives colour 2 and index -1 gives
    // colour 6.
    return colors[static_cast<size_t>(((index % n) + n) % n)];
}

PlotGeometry LastPlotGeometry()
{
    return g_lastGeometry;
}

// The pointer refers to storage that goes back to the plot being built at the next EndPlot and is
// then overwritten, so fetch it again after each plot. The same holds for LastPlotLinePoints.
const char* LastPlotLineLabel(int32_t line)
{
    return line >= 0 && line < static_cast<int32_t>(g_lastLines.size())
               ? g_lastLines.lines[static_cast<size_t>(line)].label.c_str()
               : nullptr;
}

const ImVec2* LastPlotLinePoints(int32_t line, int32_t* count)
{
    if (line < 0 || line >= static_cast<int32_t>(g_lastLines.size()))
    {
        if (count != nullptr) *count = 0;
        return nullptr;
    }
    const std::vector<ImVec2>& points = g_lastLines.lines[static_cast<size_t>(line)].points;
    if (count != nullptr) *count = static_cast<int32_t>(points.size());
    return points.data();
}
} // namespace DebugPlot
