// The frame's audio tick against the same library calls made directly: KQAL_Tick, every
// notification pop, and for each ended sound one event map (DsMap_CreateFromTriples) posted with
// AsyncEvent_PostMap. Both run over the recording stand-in of the library (tests/support/KQALFake),
// with 0 and 100 ended sounds pending per frame. Prints the time ratio tick / direct per count
// (aim: at or below 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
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

// The two arms in alternating blocks of frames, so that a loaded machine slows both alike: the
// seconds each arm spent on `frames` frames with `pending` ended sounds each.
struct AudioTickBenchPair
{
    double tick = 0;
    double direct = 0;
};

AudioTickBenchPair AudioTickBenchInterleaved(int pending, int blocks, int framesPerBlock)
{
    using Clock = std::chrono::steady_clock;
    AudioTickBenchPair seconds;
    Audio_SetDisabled(false);
    Audio_Init();
    for (int b = 0; b < blocks; ++b)
        for (int arm = 0; arm < 2; ++arm)
        {
            KQALFake::Reset();
            Http_FreeAll();
            double spent = 0;
            for (int f = 0; f < framesPerBlock; ++f)
            {
                for (int i = 0; i < pending; ++i)
                    KQALFake::PushEndOfPlayback(400001 + i, i, (i & 1) != 0);
                const Clock::time_point start = Clock::now();
                if (arm == 0)
                    Audio_Tick();
                else
                    AudioTickBenchDirect();
                spent += std::chrono::duration<double>(Clock::now() - start).count();
                if (pending > 0) Http_FreeAll();
            }
            (arm == 0 ? seconds.tick : seconds.direct) += spent;
        }
    Audio_Quit();
    Http_FreeAll();
    KQALFake::Reset();
    return seconds;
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
    std::printf("Interleaved blocks (both arms through the same load):\n");
    for (int pending : {0, 100})
    {
        const AudioTickBenchPair s = AudioTickBenchInterleaved(pending, 50, pending == 0 ? 200 : 20);
        std::printf("  %3d pending: tick / direct ratio %.2f\n", pending, s.direct > 0 ? s.tick / s.direct : 0.0);
    }
    return 0;
}
