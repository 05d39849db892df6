// The mixing thread beside the library thread: a render thread mixes while the main thread
// changes bus gains, bypasses, effect slots, buses, emitters and source gains.
#include "AudioTestWorld.h"

#include "Audio_Emitter.h"
#include "Audio_Noise.h"

#include <thread>

// Checks mostly that mixing and changing can overlap without a crash or hang; the assertions at
// the end cover only the emitter's final bus and the number of passes.
TEST(KQALMixThreadsTest, RenderThreadBesideBusAndSlotChanges)
{
    AudioTestWorld world;
    AudioMixer& mixer = *Audio_GetMixer();
    std::vector<float> samples(48000, 0.25f);
    ALuint buffer = world.Buffer(AL_FORMAT_MONO_FLOAT32, samples);
    Audio_CreateSources(4);
    AudioNoise voices[4];
    AudioEmitter emitter;
    for (int i = 0; i < 4; ++i)
    {
        voices[i].sourceIndex = i;
        voices[i].active = true;
        emitter.AddNoise(&voices[i]);
        const ALuint source = Audio_SourceName(i);
        kqalSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        // Looping keeps all four sources sounding for the whole test, so each pass has input to
        // mix while the settings change.
        kqalSourcei(source, AL_LOOPING, 1);
        kqalSourcePlay(source);
    }
    const double block[2] = {0, 0.5};
    const int32_t effect = mixer.CreateEffect(AUDIO_EFFECT_GAIN, block);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread render([&] {
        // Room for 1024 frames of two channels, the amount requested in each pass.
        std::vector<float> out(2048);
        while (!stop.load())
        {
            kqalcRenderManual(world.device, out.data(), 1024);
            ++passes;
        }
    });
    // The settings cycle with different periods (2, 3, 4, 5, 7 and 8), so their combinations keep
    // changing. In round 5, for example, the new bus gets gain 1.0, no bypass and the effect in
    // slot 5.
    for (int round = 0; round < 200; ++round)
    {
        MixerBus* bus = mixer.FindBus(static_cast<int32_t>(mixer.CreateBus()));
        mixer.MoveEmitter(&emitter, bus);
        bus->SetGain(round % 3 * 0.5);
        bus->SetBypass(round % 2 == 0);
        bus->SetEffect(round % 8, mixer.FindEffect(effect));
        mixer.GetMainBus()->SetGain(1.0 - round % 4 * 0.25);
        mixer.FindEffect(effect)->SetParam(1, round % 5 * 0.2);
        mixer.FindEffect(effect)->SetParam(0, round % 2);
        kqalSourcef(Audio_SourceName(round % 4), AL_GAIN, round % 7 * 0.1f);
        mixer.GetMainBus()->SetEffect(round % 8, round % 2 ? mixer.FindEffect(effect) : nullptr);
        // Every third bus is destroyed while the emitter is still attached to it; the next round
        // moves the emitter on to a new bus.
        if (round % 3 == 0) mixer.DestroyBus(bus);
        if (round % 10 == 0)
        {
            // Every tenth round waits for one more pass, so the main thread cannot run through its
            // 200 rounds before the render thread has mixed among them.
            const int seen = passes.load();
            while (passes.load() < seen + 1) std::this_thread::yield();
        }
    }
    stop = true;
    // After the join nothing mixes any more, so the remaining buses are destroyed without a
    // concurrent pass.
    render.join();
    // Walks a copy of the list, since destroying buses changes the original. The last round, 199,
    // keeps its bus, so the emitter is still on it here and must fall back to the main bus.
    for (MixerBus* bus : std::vector<MixerBus*>(mixer.GetBuses())) mixer.DestroyBus(bus);
    EXPECT_EQ(emitter.GetBus(), mixer.GetMainBus());
    EXPECT_GT(passes.load(), 20);
}
