// Effect cost: each of the twelve effect classes over 1024-frame float stereo buffers at 48 kHz
// (script defaults; the equaliser with its eight bands), beside the bus gain stage on the same
// buffers as the floor. The reverb also runs beside OpenAL Soft's EFX reverb on an auxiliary slot of
// its loopback device, fed the same input by a looping source (and that source alone, to take the
// source's own cost off). Prints ns per frame and the ratios.
#include <benchmark/benchmark.h>

#include "AudioEffect.h"
#include "AudioEffect_Filter.h"
#include "BenchRatio.h"
#include "KQAL.h"
#include "KQAL_Effects_peer.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kFrames = 1024;
constexpr int kRate = 48000;
constexpr int kChannels = 2;

const char* const kNames[12] = {"Bitcrusher", "Delay",   "Gain",    "HPF2",    "LPF2", "Reverb1",
                                "Tremolo",    "PeakEQ",  "HiShelf", "LoShelf", "EQ",   "Compressor"};
const std::vector<double> kBlocks[12] = {
    {0, 1, 20, 8, 0.8},  {0, 0.2, 0.5, 0.35}, {0, 0.5},           {0, 1500, 1.5},     {0, 500, 1.5},
    {0, 0.7, 0.1, 0.35}, {0, 5, 1, 0, 0},     {0, 1500, 1, 0.01}, {0, 5000, 1, 0.01}, {0, 500, 1, 0.01},
    {0},                 {0, 1, 0.125, 4, 0.05, 0.25, 1},
};

const std::vector<float>& Input()
{
    static const std::vector<float> input = [] {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        std::vector<float> samples(static_cast<size_t>(kFrames) * kChannels);
        for (float& s : samples) s = uniform(random);
        return samples;
    }();
    return input;
}

void BM_Effect(benchmark::State& state)
{
    KQAL_SetAllocator(nullptr);
    const int32_t type = static_cast<int32_t>(state.range(0));
    const DeviceFormat format{kRate, kChannels};
    std::shared_ptr<AudioEffect> effect = CreateAudioEffect(type, kBlocks[type].data(), &format);
    // The equaliser as the script layer builds it: high-pass, low shelf, four bands, high shelf,
    // low-pass.
    std::vector<std::shared_ptr<AudioEffect>> bands;
    if (type == AUDIO_EFFECT_EQ)
    {
        const int32_t bandTypes[8] = {AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,
                                      AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};
        for (int32_t b = 0; b < 8; ++b)
        {
            bands.push_back(CreateAudioEffect(bandTypes[b], kBlocks[bandTypes[b]].data(), &format));
            std::static_pointer_cast<EQEffect>(effect)->SetBand(b, bands.back());
        }
    }
    std::vector<float> work = Input();
    for (auto _ : state)
    {
        std::copy(Input().begin(), Input().end(), work.begin());
        effect->Process(work.data(), kChannels, kFrames);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(kNames[type]);
}

void BM_ReverbPeer(benchmark::State& state)
{
    const bool withReverb = state.range(0) != 0;
    std::string error;
    ReverbPeer* peer = ReverbPeer_Open(Input(), kRate, withReverb, &error);
    if (peer == nullptr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> out(static_cast<size_t>(kFrames) * kChannels);
    ReverbPeer_Render(peer, out.data(), kFrames);
    for (auto _ : state)
    {
        ReverbPeer_Render(peer, out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(withReverb ? "OpenAL Soft source + EFX reverb" : "OpenAL Soft source alone");
    ReverbPeer_Close(peer);
}
} // namespace

BENCHMARK(BM_Effect)->DenseRange(0, 11);
BENCHMARK(BM_ReverbPeer)->Arg(0)->Arg(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ItemsPerSecondReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto nsPerFrame = [&](const std::string& name) {
        auto it = reporter.itemsPerSecond.find(name);
        return it == reporter.itemsPerSecond.end() || it->second <= 0 ? 0.0 : 1e9 / it->second;
    };
    const double floor = nsPerFrame("BM_Effect/2");
    printf("\nns per frame (1024-frame stereo buffers, 48 kHz); ratio to the bus gain stage:\n");
    for (int type = 0; type < 12; ++type)
    {
        const double ns = nsPerFrame("BM_Effect/" + std::to_string(type));
        printf("  %-10s %8.2f ns  %6.2fx\n", kNames[type], ns, floor > 0 ? ns / floor : 0.0);
    }
    const double ours = nsPerFrame("BM_Effect/5");
    const double peerAlone = nsPerFrame("BM_ReverbPeer/0");
    const double peerReverb = nsPerFrame("BM_ReverbPeer/1");
    if (peerReverb > 0)
    {
        printf("  OpenAL Soft source + EFX reverb %.2f ns, source alone %.2f ns, reverb share %.2f ns\n", peerReverb,
               peerAlone, peerReverb - peerAlone);
        printf("  Reverb1 / OpenAL Soft (source + reverb): %.2fx\n", ours / peerReverb);
        if (peerReverb > peerAlone)
            printf("  Reverb1 / OpenAL Soft reverb share: %.2fx (aim: at most 1.0x)\n", ours / (peerReverb - peerAlone));
    }
    benchmark::Shutdown();
    return 0;
}
