// The time-source phase: 10,000 active frame sources under the game source, a tenth of them firing
// each frame, beside a flat array holding the same periods that calls the same callback through
// KQCallMethod. Prints µs per frame, the ratio (aim: at or below 1.5) and the memory manager's
// allocations per frame outside the callbacks in steady state (aim: none), that is the phase's
// allocations less the flat array's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_Call.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Run/Run_Phases.h"
#include "Run/Run_TimeSource.h"
#include "host/Clock.h"

namespace
{
constexpr int32_t kSources = 10000;
constexpr int32_t kPeriod = 10; // frames: a tenth of the sources fire each frame

int64_t g_work = 0;

RValue* BenchTimeSourceCallback(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    ++g_work;
    return result;
}

RValue BenchCallback()
{
    RValue v;
    RValue_NewMethod(&v, BenchTimeSourceCallback, nullptr);
    return v;
}

// Allocations per frame of the two runs: the phase, the flat array.
double g_allocationsPerFrame[2] = {-1, -1};

template <typename Frame> void MeasureFrames(benchmark::State& state, int which, Frame&& frame)
{
    for (int i = 0; i < 2 * kPeriod; ++i)
        frame();
    int64_t frames = 0, allocations = 0;
    const int64_t calls = g_work;
    for (auto _ : state)
    {
        const int64_t before = MemoryManager::AllocationCount();
        frame();
        allocations += MemoryManager::AllocationCount() - before;
        ++frames;
    }
    benchmark::DoNotOptimize(g_work);
    if (frames > 0 && g_work - calls != frames * (kSources / kPeriod))
        state.SkipWithError("the callbacks did not fire a tenth of the sources each frame");
    g_allocationsPerFrame[which] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    state.SetItemsProcessed(frames);
}

void BM_TimeSourcePhase(benchmark::State& state)
{
    const RValue callback = BenchCallback();
    for (int32_t i = 0; i < kSources; ++i)
        TimeSource_Start(TimeSource_Create(TIMESOURCE_GAME, TIMESOURCE_UNITS_FRAMES, &callback, nullptr, -1,
                                           TIMESOURCE_EXPIRY_AFTER, kPeriod));
    // Staggered: source i fires when its frame count reaches the period, i % 10 frames from now.
    int32_t i = 0;
    for (TimeSourceNode* node : TimeSource_Table().game.Children())
        static_cast<TimeSource*>(node)->SetElapsed(i++ % kPeriod);
    MeasureFrames(state, 0, [] { Run_TimeSources(); });
    TimeSource_FreeAll();
}
BENCHMARK(BM_TimeSourcePhase)->Unit(benchmark::kMicrosecond);

// The same periods and callbacks in a flat array, counted and called in a loop.
void BM_FlatArray(benchmark::State& state)
{
    struct Entry
    {
        int64_t elapsed;
        int64_t period;
        RValue callback;
    };
    std::vector<Entry> entries;
    entries.reserve(kSources);
    const RValue callback = BenchCallback();
    for (int32_t i = 0; i < kSources; ++i)
        entries.push_back({i % kPeriod, kPeriod, callback});
    MeasureFrames(state, 1,
                  [&entries]
                  {
                      for (Entry& e : entries)
                      {
                          if (++e.elapsed < e.period) continue;
                          e.elapsed %= e.period;
                          RValue result;
                          KQCallMethod(g_pGlobal, g_pGlobal, &result, 0, &e.callback, nullptr);
                      }
                  });
}
BENCHMARK(BM_FlatArray)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    host::Clock_SetTestTime(0);
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double phase = reporter.NsPerItem("BM_TimeSourcePhase") / 1000;
    const double flat = reporter.NsPerItem("BM_FlatArray") / 1000;
    std::printf("\nThe time-source phase, %d active sources and %d firing a frame, against a flat array "
                "(aim: ratio at or below 1.5, no allocation per frame outside the callbacks):\n",
                kSources, kSources / kPeriod);
    std::printf("  phase %.1f us per frame, flat array %.1f us per frame, ratio %.2f; allocations per frame: "
                "phase %.1f, flat array %.1f, outside the callbacks %.1f\n",
                phase, flat, flat > 0 ? phase / flat : 0, g_allocationsPerFrame[0], g_allocationsPerFrame[1],
                g_allocationsPerFrame[0] - g_allocationsPerFrame[1]);
    return 0;
}
