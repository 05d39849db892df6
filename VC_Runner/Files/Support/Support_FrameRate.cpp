#include "Support/Support_FrameRate.h"

#include "Support/Support_Timing.h"

FrameRate g_FrameRate;

void FrameRate::Init(double fps)
{
    target.store(fps);
    accumulated.store(0);
    last.store(fps > 0 ? Timing_GetTime() : 0);
    delta.store(0);
    paused = false;
}

void FrameRate::Reset()
{
    Init(target.load());
}

namespace
{
// A frame period longer than this (a target far below one frame a year) is taken as this, so the
// conversion to whole microseconds cannot overflow.
constexpr double kLongestPeriod = 1e15;
} // namespace

int64_t FrameRate::Tick()
{
    double fps = target.load();
    int64_t previous = last.load();
    int64_t t;
    if (fps > 0)
    {
        double period = 1.0 / fps * 1000000.0;
        t = previous + static_cast<int64_t>(period < kLongestPeriod ? period : kLongestPeriod);
    }
    else
    {
        t = Timing_GetTime();
    }
    int64_t d = t - previous;
    delta.store(d);
    if (!paused) accumulated.fetch_add(d);
    last.store(t);
    return t;
}

double FrameRate::Get() const
{
    double fps = target.load();
    if (fps > 0) return fps;
    int64_t d = delta.load();
    if (d > 0) return 1000000.0 / static_cast<double>(d);
    return 30.0;
}
