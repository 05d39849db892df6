// The frame's audio tick against the same library calls made directly: KQAL_Tick, every
// notification pop, and for each ended sound one event map (DsMap_CreateFromTriples) posted with
// AsyncEvent_PostMap. Both run over the recording stand-in of the library (tests/support/KQALFake),
// with 0 and 100 ended sounds pending per frame. Prints the time ratio tick / direct per count
// (aim: at or below 1.3).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchRatio.h"
#include "KQAL/src/KQAL.h"
#include "KQALFake.h"
#include "Networking/Networking.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_EventMaps.h"

namespace
{
// The stand-in's call log is emptied every so many frames (in both arms alike).
constexpr int kAudioTickBenchLogFrames = 256;

void AudioTickBenchPending(benchmark::State& state, int64_t frame)
{
    const int pending = static_cast<int>(state.range(0));
    if (pending == 0 && frame % kAudioTickBenchLogFrames != 0) return;
    state.PauseTiming();
    if (frame % kAudioTickBenchLogFrames == 0) KQALFake::Reset();
    Http_FreeAll();
    for (int i = 0; i < pending; ++i)
        KQALFake::PushEndOfPlayback(400001 + i, i, (i & 1) != 0);
    state.ResumeTiming();
}

void AudioTickBenchDirect()
{
    KQAL_Tick();
    KQAL_EndOfPlaybackEvent event{};
    while (KQAL_PopEndOfPlaybackEvent(&event) == KQAL_OK)
    {
        const int32_t map = DsMap_CreateFromTriples(3, "sound_id", static_cast<double>(event.soundInstanceId), nullptr,
                                                    "asset_id", static_cast<double>(event.assetId), nullptr,
                                                    "was_stopped", event.wasStopped ? 1.0 : 0.0, nullptr);
        AsyncEvent_PostMap(map, 80);
    }
    int32_t count = 0;
    KQAL_GetQueueEventCount(&count);
    int32_t group = -1;
    while (KQAL_GroupPopFinished(&group) == KQAL_OK)
    {
    }
    const void* block = nullptr;
    while (KQAL_GroupPopRequest(&block) == KQAL_OK)
    {
    }
}

void BM_AudioTick(benchmark::State& state)
{
    Audio_SetDisabled(false);
    Audio_Init();
    int64_t frame = 0;
    for (auto _ : state)
    {
        AudioTickBenchPending(state, frame++);
        Audio_Tick();
    }
    state.SetItemsProcessed(state.iterations());
    Audio_Quit();
    Http_FreeAll();
    KQALFake::Reset();
}

void BM_AudioTickDirect(benchmark::State& state)
{
    int64_t frame = 0;
    for (auto _ : state)
    {
        AudioTickBenchPending(state, frame++);
        AudioTickBenchDirect();
    }
    state.SetItemsProcessed(state.iterations());
    Http_FreeAll();
    KQALFake::Reset();
}

BENCHMARK(BM_AudioTick)->Arg(0)->Arg(100);
BENCHMARK(BM_AudioTickDirect)->Arg(0)->Arg(100);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf("\nAudio tick time / direct calls time per frame (aim: at or below 1.3):\n");
    for (const char* pending : {"0", "100"})
    {
        const double tick = reporter.NsPerItem(std::string("BM_AudioTick/") + pending);
        const double direct = reporter.NsPerItem(std::string("BM_AudioTickDirect/") + pending);
        std::printf("  %3s pending: tick %9.1f ns  direct %9.1f ns  ratio %.2f\n", pending, tick, direct,
                    direct > 0 ? tick / direct : 0.0);
    }
    return 0;
}
