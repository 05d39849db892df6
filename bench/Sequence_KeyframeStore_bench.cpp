// Keyframe store searches: SequenceKeyframeStore::FindKeyframeAt and GetKeyframesInRange on a store
// of 1,000 keyframes at 100,000 head positions, beside std::upper_bound over a plain float array of
// the same frames in the same run. Prints nanoseconds per search and the ratios store / plain search
// (aim: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_GC.h"
#include "Code/Code_Variable.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Sequence/Sequence_KeyframeStore.h"

namespace
{
constexpr int32_t kStoreBenchKeyframes = 1000;
constexpr int32_t kStoreBenchHeads = 100000;
// Keyframes start every 2 frames, at 0, 2 and so on up to 1998, which makes the length 2000.
constexpr float kStoreBenchLength = 2.0f * kStoreBenchKeyframes;

// Created in StoreBenchSetUp and not by a static initialiser, because main has to set up the
// memory manager and variables first.
SequenceKeyframeStore* g_store = nullptr;
std::vector<float> g_frames;
std::vector<float> g_heads;

void StoreBenchSetUp()
{
    g_store = new SequenceKeyframeStore(SEQUENCE_TRACK_GRAPHIC);
    for (int32_t i = 0; i < kStoreBenchKeyframes; ++i)
    {
        const float frame = 2.0f * static_cast<float>(i);
        // A length of 1.5 leaves a gap of half a frame before the next keyframe: the one at 6 ends
        // at 7.5, the next starts at 8. About a quarter of the heads fall into such gaps, so the
        // search meets both cases.
        g_store->AddKeyframe(false, SequenceChannels_New(), frame, 1.5f);
        g_frames.push_back(frame);
    }
    // 7919 shares no factor with 100,000, so each multiple of 0.02 from 0 to 1999.98 turns up
    // exactly once, in scattered order: i = 1 gives 158.38 and i = 13 gives 58.94. The largest
    // product, about 792 million, still fits int32_t.
    for (int32_t i = 0; i < kStoreBenchHeads; ++i)
        g_heads.push_back(kStoreBenchLength * static_cast<float>((i * 7919) % kStoreBenchHeads) /
                          kStoreBenchHeads);
}

void StoreFindKeyframeAt(benchmark::State& state)
{
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (float head : g_heads)
            sum += g_store->FindKeyframeAt(head, kStoreBenchLength);
        // Using the sum keeps the compiler from removing searches whose results nobody reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kStoreBenchHeads);
}
BENCHMARK(StoreFindKeyframeAt);

void StoreGetKeyframesInRange(benchmark::State& state)
{
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (float head : g_heads)
        {
            // Each search asks for the three frames after the head. Close to the end the range
            // passes the length, as with 1999 to 2002.
            int32_t first[2], last[2];
            g_store->GetKeyframesInRange(0, first, last, false, false, 1, kStoreBenchLength, head, head + 3,
                                         3);
            sum += first[0] + last[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kStoreBenchHeads);
}
BENCHMARK(StoreGetKeyframesInRange);

// The plain search: the last frame not above the head, by std::upper_bound.
void PlainUpperBound(benchmark::State& state)
{
    for (auto _ : state)
    {
        int64_t sum = 0;
        // upper_bound finds the first frame above the head, so one step back is the wanted index:
        // head 5 gives 3 - 1 = 2, the keyframe at frame 4. Heads are never negative and the first
        // frame is 0, so the result does not reach -1.
        for (float head : g_heads)
            sum += std::upper_bound(g_frames.begin(), g_frames.end(), head) - g_frames.begin() - 1;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kStoreBenchHeads);
}
BENCHMARK(PlainUpperBound);
} // namespace

int main(int argc, char** argv)
{
    // These calls come before the set-up, which allocates keyframes and channels. The collector is
    // turned off so that no collection falls into the timing.
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    GC_SetEnabled(false);
    StoreBenchSetUp();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double find = reporter.NsPerItem("StoreFindKeyframeAt");
    const double range = reporter.NsPerItem("StoreGetKeyframesInRange");
    const double plain = reporter.NsPerItem("PlainUpperBound");
    // The ratios print as 0 when the plain search has no time, for instance after a filtered run.
    std::printf(
        "\nStore of %d keyframes: FindKeyframeAt %.2f ns, GetKeyframesInRange %.2f ns, std::upper_bound "
        "%.2f ns; ratios %.2f and %.2f (aim <= 2)\n",
        kStoreBenchKeyframes, find, range, plain, plain > 0 ? find / plain : 0.0,
        plain > 0 ? range / plain : 0.0);
    return 0;
}
