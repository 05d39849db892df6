// audio_play_sound with 3 and with 7 arguments through KQCallBuiltin (argument reads, the limits
// of the optional values, the record), against Audio_SoundPlay called directly with the record
// those arguments give. Both run over the recording stand-in of the audio library
// (tests/support/KQALFake), whose call log is emptied every so many plays in both arms alike.
// Prints the time ratio built-in / direct per argument count (aim: at or below 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchRatio.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Sound.h"
#include "KQALFake.h"
#include "Sound/Audio_Interface.h"

namespace
{
constexpr int kSoundBenchLogPlays = 256;
constexpr int32_t kSoundBenchRefSound = 0x1000002;

// The record audio_play_sound makes of the benchmark's arguments.
AudioPlayParams SoundBenchRecord(int32_t argc)
{
    AudioPlayParams params = Audio_DefaultPlayParams();
    params.soundId = 3;
    params.priority = 5;
    params.loop = true;
    if (argc == 7)
    {
        params.gain = 0.5;
        params.offset = 1.5;
        params.pitch = 1.25;
        params.listenerMask = 3;
    }
    return params;
}

void SoundBenchStart()
{
    Audio_SetDisabled(false);
    Audio_Init();
    KQALFake::Reset();
}

void SoundBenchEnd(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations());
    Audio_Quit();
    KQALFake::Reset();
}

void SoundBenchTrimLog(benchmark::State& state, int64_t play)
{
    if (play % kSoundBenchLogPlays != 0) return;
    state.PauseTiming();
    KQALFake::Reset();
    state.ResumeTiming();
}

// The registered built-in and the argument block a game's call passes it.
struct SoundBenchCall
{
    RValue values[7] = {RValue::MakeRef(kSoundBenchRefSound, 3), RValue::MakeReal(5), RValue::MakeBool(true),
                        RValue::MakeReal(0.5), RValue::MakeReal(1.5), RValue::MakeReal(1.25),
                        RValue::MakeReal(3)};
    RValue* pointers[7];
    int32_t index = -1;
    RValue result;

    SoundBenchCall()
    {
        for (int32_t i = 0; i < 7; ++i) pointers[i] = &values[i];
        Code_Function_Free();
        InitSoundFunctions();
        Code_Function_Find("audio_play_sound", &index);
    }
    ~SoundBenchCall() { Code_Function_Free(); }
    double Play(int32_t argc) { return KQCallBuiltin(nullptr, nullptr, &result, argc, index, pointers)->val; }
};

void BM_SoundPlayBuiltin(benchmark::State& state)
{
    const int32_t argc = static_cast<int32_t>(state.range(0));
    SoundBenchCall call;
    SoundBenchStart();
    int64_t play = 0;
    for (auto _ : state)
    {
        SoundBenchTrimLog(state, play++);
        benchmark::DoNotOptimize(call.Play(argc));
    }
    SoundBenchEnd(state);
}

void BM_SoundPlayDirect(benchmark::State& state)
{
    const AudioPlayParams record = SoundBenchRecord(static_cast<int32_t>(state.range(0)));
    SoundBenchStart();
    int64_t play = 0;
    for (auto _ : state)
    {
        SoundBenchTrimLog(state, play++);
        AudioPlayParams params = record;
        benchmark::DoNotOptimize(Audio_SoundPlay(params));
    }
    SoundBenchEnd(state);
}

// The two arms in alternating blocks of plays (the log emptied before each block, untimed), so that
// a loaded machine slows both alike: built-in seconds / direct seconds.
double SoundBenchInterleaved(int32_t argc, int blocks, int playsPerBlock)
{
    using Clock = std::chrono::steady_clock;
    SoundBenchCall call;
    const AudioPlayParams record = SoundBenchRecord(argc);
    double seconds[2] = {0, 0};
    SoundBenchStart();
    for (int b = 0; b < blocks; ++b)
        for (int arm = 0; arm < 2; ++arm)
        {
            KQALFake::Reset();
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < playsPerBlock; ++i)
            {
                if (arm == 0)
                    benchmark::DoNotOptimize(call.Play(argc));
                else
                {
                    AudioPlayParams params = record;
                    benchmark::DoNotOptimize(Audio_SoundPlay(params));
                }
            }
            seconds[arm] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    Audio_Quit();
    KQALFake::Reset();
    return seconds[1] > 0 ? seconds[0] / seconds[1] : 0.0;
}

BENCHMARK(BM_SoundPlayBuiltin)->Arg(3)->Arg(7);
BENCHMARK(BM_SoundPlayDirect)->Arg(3)->Arg(7);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf("\naudio_play_sound through KQCallBuiltin / Audio_SoundPlay directly (aim: at or below 1.5):\n");
    for (const char* count : {"3", "7"})
    {
        const double builtin = reporter.NsPerItem(std::string("BM_SoundPlayBuiltin/") + count);
        const double direct = reporter.NsPerItem(std::string("BM_SoundPlayDirect/") + count);
        std::printf("  %s arguments: built-in %9.1f ns  direct %9.1f ns  ratio %.2f\n", count, builtin, direct,
                    direct > 0 ? builtin / direct : 0.0);
    }
    std::printf("Interleaved blocks (both arms through the same load):\n");
    for (int32_t count : {3, 7})
        std::printf("  %d arguments: built-in / direct ratio %.2f\n", count, SoundBenchInterleaved(count, 200, 200));
    return 0;
}
