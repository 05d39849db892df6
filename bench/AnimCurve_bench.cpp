// Animation-curve channel evaluation: AnimationCurveChannel::Evaluate on a 16-point Catmull-Rom
// channel at 100,000 positions with its samples cached, beside the same binary search and linear
// interpolation written as a plain loop over a float array holding the same samples, in the same
// run. Prints nanoseconds per evaluation and the ratio channel / plain loop (aim: at most 1.5).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_GC.h"
#include "Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Sequence/AnimCurve.h"

namespace
{
// Builds one channel with sixteen control points, lets the engine fill its sample cache, then
// copies that cache into two float arrays. Both benchmarks sum the curve over the same list of
// positions, so they differ only in who does the search. The set-up has to run once before any
// benchmark, because both read the globals it fills.
constexpr int32_t kAnimCurveBenchPositions = 100000;

AnimationCurveChannel* g_channel = nullptr;
std::vector<float> g_positions;
std::vector<float> g_xs; // the channel's samples, copied once
std::vector<float> g_ys;

void AnimCurveBenchSetUp()
{
    g_channel = new AnimationCurveChannel();
    g_channel->curveType = ANIMCURVE_TYPE_CATMULL_ROM;
    g_channel->iterations = 16;
    for (int32_t i = 0; i < 16; ++i)
    {
        auto* p = new CurvePoint();
        p->posx = static_cast<float>(i) / 15.0f;
        p->value = std::sin(static_cast<float>(i) * 0.7f) * 100.0f;
        g_channel->points.push_back(p);
    }
    // This call must come before the copy loop, which reads sampleCount and samples. It also keeps
    // the cost of building them out of the timed runs.
    AnimationCurveChannel::Evaluate(g_channel, 0); // builds the samples
    for (int32_t i = 0; i < g_channel->sampleCount; ++i)
    {
        g_xs.push_back(g_channel->samples[static_cast<size_t>(i)].x);
        g_ys.push_back(g_channel->samples[static_cast<size_t>(i)].y);
    }
    // 7919 shares no factor with 100,000, so each multiple of 1/100,000 from 0 up to but not
    // including 1 occurs once, in scattered order. For example, i = 13 gives 102,947 % 100,000 =
    // 2,947, position 0.02947. The largest product, about 792 million, still fits in an int32_t.
    for (int32_t i = 0; i < kAnimCurveBenchPositions; ++i)
        g_positions.push_back(static_cast<float>((i * 7919) % kAnimCurveBenchPositions) /
                              kAnimCurveBenchPositions);
}

void ChannelEvaluate(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0;
        for (float x : g_positions)
            sum += AnimationCurveChannel::Evaluate(g_channel, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAnimCurveBenchPositions);
}
BENCHMARK(ChannelEvaluate);

// Needs at least two samples with xs ascending, since it reads lo + 1. With xs 0, 0.25, 0.5, 0.75,
// 1 and x = 0.6, mid = 2 moves lo to 2, mid = 3 moves hi to 3, and the result lies 0.4 of the way
// from ys[2] to ys[3].
float PlainEvaluate(const float* xs, const float* ys, int32_t n, float x)
{
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    int32_t lo = 0, hi = n - 1, mid = hi >> 1;
    while (mid != lo)
    {
        if (xs[mid] > x)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) >> 1;
    }
    // Two samples at the same x would divide by zero below.
    if (xs[lo + 1] == xs[lo]) return ys[lo];
    return ys[lo] + (ys[lo + 1] - ys[lo]) * ((x - xs[lo]) / (xs[lo + 1] - xs[lo]));
}

void PlainLoopEvaluate(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(g_xs.size());
    for (auto _ : state)
    {
        float sum = 0;
        for (float x : g_positions)
            sum += PlainEvaluate(g_xs.data(), g_ys.data(), n, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAnimCurveBenchPositions);
}
BENCHMARK(PlainLoopEvaluate);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    GC_SetEnabled(false);
    AnimCurveBenchSetUp();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double channel = reporter.NsPerItem("ChannelEvaluate");
    const double plain = reporter.NsPerItem("PlainLoopEvaluate");
    std::printf(
        "\nEvaluate of a 16-point Catmull-Rom channel (%d samples): %.2f ns, plain loop %.2f ns, ratio %.2f "
        "(aim <= 1.5)\n",
        g_channel->sampleCount, channel, plain, plain > 0 ? channel / plain : 0.0);
    return 0;
}
