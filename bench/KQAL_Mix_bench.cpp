// Mixing cost: 1, 32 and 128 looping 16-bit mono voices at pitch 1.1 into 1024-frame buffers of
// float stereo at 48 kHz, on the audio library's manual device (main bus only, and spread over two
// buses), beside OpenAL Soft's loopback device (linear resampler) and a plain summing loop as the
// floor. Prints voices per core and the library / OpenAL Soft time ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AudioMixer.h"
#include "Audio_Emitter.h"
#include "Audio_Main.h"
#include "Audio_Noise.h"
#include "KQAL_Mix_peer.h"
#include "KQOpenAL/KQOpenAL.h"

namespace
{
// One buffer is 1024 / 48000 s, about 21.3 ms of sound.
constexpr int kMixFrames = 1024;
constexpr int kMixRate = 48000;
constexpr float kMixPitch = 1.1f;
constexpr int kVoiceFrames = 48000;

// One second of a tone per voice (each voice its own frequency), 16-bit mono.
std::vector<int16_t> MixBenchTone(int voice)
{
    std::vector<int16_t> tone(kVoiceFrames);
    // The frequency is a whole number of hertz (voice 3 gets 131), so one second holds whole
    // cycles and the loop has no jump at its seam.
    const double hz = 110.0 + 7.0 * voice;
    for (int i = 0; i < kVoiceFrames; ++i)
        tone[static_cast<size_t>(i)] = static_cast<int16_t>(2000 * std::sin(2 * 3.14159265358979 * hz * i / kMixRate));
    return tone;
}

// Voice positions around the listener, the same for both mixers.
void MixBenchPosition(int voice, float* xyz)
{
    // Voices stand on a circle of radius 3 in steps of 0.7 radians; voice 0 is at (0, 0, -3).
    const double angle = voice * 0.7;
    xyz[0] = static_cast<float>(3 * std::sin(angle));
    xyz[1] = 0.0f;
    xyz[2] = static_cast<float>(-3 * std::cos(angle));
}

// Set-up and teardown stay outside the timed loop. The benchmark library may call this function
// several times while it settles the iteration count, so each call builds its own device and
// context and takes them down again.
void BM_KQAL(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    const int buses = static_cast<int>(state.range(1));
    KQAL_SetAllocator(nullptr);
    KQAL_SetLogger(nullptr);
    KQAL_SetMutexFunctions(nullptr);
    KQAL_SetThreadFunctions(nullptr);
    AudioMixer* mixer = Audio_CreateMixer();
    ALCdevice* device = kqalcOpenManualDevice(AL_FORMAT_STEREO_FLOAT32, kMixRate);
    ALCcontext* context = kqalcCreateContext(device);
    kqalcMakeContextCurrent(context);
    Audio_CreateSources(voices);
    std::vector<std::vector<int16_t>> tones;
    // Both vectors get their full size here and never grow, so the pointers handed to the mixer,
    // the emitters and AddNoise stay valid. They outlive the teardown calls at the end of the
    // function.
    std::vector<AudioEmitter> emitters(static_cast<size_t>(buses));
    std::vector<AudioNoise> noises(static_cast<size_t>(voices));
    for (int b = 0; b < buses; ++b)
        mixer->MoveEmitter(&emitters[static_cast<size_t>(b)], mixer->FindBus(static_cast<int32_t>(mixer->CreateBus())));
    for (int v = 0; v < voices; ++v)
    {
        tones.push_back(MixBenchTone(v));
        ALuint buffer = 0;
        kqalGenBuffers(1, &buffer);
        // The size is in bytes: 48000 frames of 2 bytes are 96000.
        kqalBufferData(buffer, AL_FORMAT_MONO16, tones.back().data(), kVoiceFrames * 2, kMixRate);
        const ALuint source = Audio_SourceName(v);
        float xyz[3];
        MixBenchPosition(v, xyz);
        kqalSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        kqalSourcei(source, AL_LOOPING, 1);
        kqalSourcef(source, AL_PITCH, kMixPitch);
        kqalSourcef(source, AL_GAIN, 0.1f);
        kqalSource3f(source, AL_POSITION, xyz[0], xyz[1], xyz[2]);
        // With no extra buses the source's bus is left unset. With two, even voices go to emitter
        // 0 and odd ones to emitter 1.
        if (buses > 0)
        {
            AudioNoise& noise = noises[static_cast<size_t>(v)];
            noise.sourceIndex = v;
            noise.active = true;
            AudioEmitter& emitter = emitters[static_cast<size_t>(v % buses)];
            emitter.AddNoise(&noise);
            kqalSourcep(source, AL_SOURCE_BUS, emitter.GetBus());
        }
        kqalSourcePlay(source);
    }
    std::vector<float> out(kMixFrames * 2);
    // One untimed buffer first, so work done only on the first render stays out of the
    // measurement.
    kqalcRenderManual(device, out.data(), kMixFrames);
    for (auto _ : state)
    {
        kqalcRenderManual(device, out.data(), kMixFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration yields voices * 1024 / 48000 voice-seconds, and the counter divides their
    // total by the time taken. 32 voices at 20 us a buffer give 0.683 / 0.00002, about 34,000
    // voices.
    state.counters["voices_per_core"] =
        benchmark::Counter(static_cast<double>(voices) * kMixFrames / kMixRate, benchmark::Counter::kIsIterationInvariantRate);
    // The sources are deleted while their context is still current, and the context is released
    // before it is destroyed.
    Audio_DeleteSources();
    kqalcMakeContextCurrent(nullptr);
    kqalcDestroyContext(context);
    kqalcCloseDevice(device);
    Audio_ClearState();
}

// Uses the same tones, positions, pitch and gain as BM_KQAL, so the two times can be compared.
void BM_OpenALSoft(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    std::vector<std::vector<int16_t>> tones;
    std::vector<float> positions;
    for (int v = 0; v < voices; ++v)
    {
        tones.push_back(MixBenchTone(v));
        float xyz[3];
        MixBenchPosition(v, xyz);
        // Three floats per voice, appended in the same order as the tones, since MixPeer_Open
        // pairs them by index.
        positions.insert(positions.end(), xyz, xyz + 3);
    }
    std::string error;
    MixPeer* peer = MixPeer_Open(tones, positions, kMixRate, kMixPitch, 0.1f, &error);
    if (peer == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> out(kMixFrames * 2);
    MixPeer_Render(peer, out.data(), kMixFrames);
    for (auto _ : state)
    {
        MixPeer_Render(peer, out.data(), kMixFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices_per_core"] =
        benchmark::Counter(static_cast<double>(voices) * kMixFrames / kMixRate, benchmark::Counter::kIsIterationInvariantRate);
    // The label is read before MixPeer_Close, which frees the peer.
    state.SetLabel(MixPeer_Resampler(peer));
    MixPeer_Close(peer);
}

// The floor: each voice's samples read at its pitch (nearest frame) and summed into both channels.
void BM_PlainSum(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    std::vector<std::vector<int16_t>> tones;
    for (int v = 0; v < voices; ++v) tones.push_back(MixBenchTone(v));
    std::vector<double> positions(static_cast<size_t>(voices), 0.0);
    std::vector<float> out(kMixFrames * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
        {
            const int16_t* tone = tones[static_cast<size_t>(v)].data();
            double p = positions[static_cast<size_t>(v)];
            for (int f = 0; f < kMixFrames; ++f)
            {
                // The cast drops the fraction, so p = 2.2 reads frame 2. Gain and 16-bit scaling
                // are one factor: a sample of 2000 adds about 0.0061.
                const float s = tone[static_cast<int>(p)] * (0.1f / 32768.0f);
                out[2 * f] += s;
                out[2 * f + 1] += s;
                p += kMixPitch;
                // Subtracting the length keeps the fraction (48000.6 becomes 0.6). The step is far
                // below the length, so one subtraction always brings p back in range.
                if (p >= kVoiceFrames) p -= kVoiceFrames;
            }
            // The position is kept for the next iteration, so successive buffers continue the tone
            // as the mixers do.
            positions[static_cast<size_t>(v)] = p;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices_per_core"] =
        benchmark::Counter(static_cast<double>(voices) * kMixFrames / kMixRate, benchmark::Counter::kIsIterationInvariantRate);
}

// The argument names become part of the run names, such as BM_KQAL/voices:32/buses:2. main
// rebuilds these strings to find the times, so the names and values have to change in both places.
BENCHMARK(BM_KQAL)->ArgNames({"voices", "buses"})->ArgsProduct({{1, 32, 128}, {0, 2}});
BENCHMARK(BM_OpenALSoft)->ArgNames({"voices"})->Arg(1)->Arg(32)->Arg(128);
BENCHMARK(BM_PlainSum)->ArgNames({"voices"})->Arg(1)->Arg(32)->Arg(128);

// Keeps each run's time per buffer for the summary.
class MixRatioReporter : public benchmark::ConsoleReporter
{
  public:
    // Keyed by full run name. No benchmark here sets a unit, so times are in the default
    // nanoseconds per iteration, which is one buffer.
    std::map<std::string, double> nsPerBuffer;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The times are stored first and the runs then passed on, so the usual console table still
        // appears.
        for (const Run& run : runs) nsPerBuffer[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv; anything left over ends the program with
    // status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MixRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nTime per 1024-frame buffer, library / OpenAL Soft (at most 1.0 is the aim at 128 voices):\n");
    for (int voices : {1, 32, 128})
    {
        const std::string peer = "BM_OpenALSoft/voices:" + std::to_string(voices);
        const std::string floor = "BM_PlainSum/voices:" + std::to_string(voices);
        // A filter on the command line can leave runs out, so a line is printed only when both
        // sides were measured. A floor that was not run prints as 0, because operator[] creates a
        // zero entry.
        if (reporter.nsPerBuffer.count(peer) == 0) continue;
        for (int buses : {0, 2})
        {
            const std::string ours = "BM_KQAL/voices:" + std::to_string(voices) + "/buses:" + std::to_string(buses);
            if (reporter.nsPerBuffer.count(ours) == 0) continue;
            const double t = reporter.nsPerBuffer[ours];
            const double p = reporter.nsPerBuffer[peer];
            // The nanoseconds of sound in one buffer, about 21.3 million. 128 voices mixed in
            // 100,000 ns come to about 27,300 voices per core.
            const double budget = 1e9 * kMixFrames / kMixRate;
            std::printf("  %3d voices, %d extra buses: %8.0f ns vs %8.0f ns (floor %6.0f ns), %6.0f voices per core, ratio %.2f\n",
                        voices, buses, t, p, reporter.nsPerBuffer[floor], voices * budget / t, t / p);
        }
    }
    return 0;
}
