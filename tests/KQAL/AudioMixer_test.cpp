// The mixer with its buses, the audio buffer, and the effect framework with the gain stage.
#include "AudioTestWorld.h"

#include "AudioEffect_Gain.h"
#include "Audio_Emitter.h"
#include "Audio_Noise.h"

namespace
{
// A constant signal lets a test read the product of all gains on its way from any single sample.
const std::vector<float> kHalf(48000, 0.5f);

// Reads the bus stored in the source itself, so a test can tell whether the playing source was
// rerouted and not only its emitter. An unknown name gives null.
MixerBus* FindBusOf(ALuint id)
{
    for (ALsource* s : kqalcGetCurrentContext()->sources)
        if (s->id == id) return s->bus;
    return nullptr;
}
} // namespace

TEST(AudioBufferTest, ResizeClearsAndReallocatesOnlyWhenADimensionGrows)
{
    InstallAudioTestTables();
    AudioBuffer buffer;
    // A size of 0 is raised to 1, so the buffer still has one sample.
    buffer.Resize(0, 0);
    EXPECT_EQ(buffer.GetChannels(), 1);
    EXPECT_EQ(buffer.GetFrames(), 1);
    EXPECT_EQ(buffer.GetSample(0, 0), 0.0f);
    EXPECT_EQ(buffer.GetSample(1, 0), 0.0f) << "outside reads 0";

    buffer.Resize(2, 512);
    buffer.SetSample(1, 511, 3.0f);
    buffer.SetSample(2, 0, 9.0f); // outside: ignored
    // Storage is interleaved: channel 1 of frame 511 lies at index 1023, the last sample of the 2
    // by 512 block.
    EXPECT_EQ(buffer.GetData()[1 + 511 * 2], 3.0f);
    const float* block = buffer.GetData();
    // Shrinking must keep both the block and the allocation count. The unchanged pointer alone
    // would not rule out a block freed and handed out again.
    int before = AudioTestAllocations::Count();
    buffer.Resize(2, 256);
    EXPECT_EQ(buffer.GetData(), block);
    EXPECT_EQ(AudioTestAllocations::Count(), before);
    EXPECT_EQ(buffer.GetSample(1, 255), 0.0f) << "cleared";
    EXPECT_EQ(buffer.GetSample(0, 300), 0.0f);

    buffer.Resize(2, 512);
    before = AudioTestAllocations::Count();
    // Both sizes need 1024 samples, yet the frame count grows from 512 to 1024, and that alone
    // brings one new allocation. The decision compares each dimension and not the product.
    buffer.Resize(1, 1024);
    EXPECT_EQ(AudioTestAllocations::Count(), before + 1);
    EXPECT_EQ(buffer.GetChannels(), 1);
    EXPECT_EQ(buffer.GetFrames(), 1024);
    KQAL_SetAllocator(nullptr);
    KQAL_SetLogger(nullptr);
}

TEST(AudioBufferTest, FailedAllocationLeavesAnEmptyBuffer)
{
    static const KQAL_Allocator failing = {[](size_t) -> void* { return nullptr; },
                                           [](size_t, size_t) -> void* { return nullptr; }, [](void*) {}};
    KQAL_SetAllocator(&failing);
    AudioBuffer buffer;
    buffer.Resize(2, 64);
    EXPECT_EQ(buffer.GetData(), nullptr);
    // Both dimensions fall to 0 instead of keeping the requested 2 and 64. Every index is then
    // outside, which is why the write and read below never touch the null block.
    EXPECT_EQ(buffer.GetChannels(), 0);
    EXPECT_EQ(buffer.GetFrames(), 0);
    buffer.SetSample(0, 0, 1.0f);
    EXPECT_EQ(buffer.GetSample(0, 0), 0.0f);
    KQAL_SetAllocator(nullptr);
}

class AudioMixerTest : public ::testing::Test
{
  protected:
    // A source of `level` on `emitter`'s bus (the emitter's voice 0 owns it).
    ALuint VoiceOn(AudioEmitter& emitter, AudioNoise& voice, const std::vector<float>& samples)
    {
        // Each call takes the next of the sources made in SetUp, so one test can hold at most
        // eight voices. The emitter and voice belong to the caller and must outlive their use by
        // the mixer.
        voice.sourceIndex = static_cast<int32_t>(voices.size());
        voices.push_back(&voice);
        const ALuint source = Audio_SourceName(voice.sourceIndex);
        kqalSourcei(source, AL_BUFFER, static_cast<ALint>(world.Buffer(AL_FORMAT_MONO_FLOAT32, samples)));
        // A relative source without panning reaches the output at its own level, so a 0.5 input is
        // expected as 0.5 in the render.
        kqalSourcei(source, AL_SOURCE_RELATIVE, 1);
        kqalSourcei(source, AL_NO_PANNING, 1);
        voice.active = true;
        // Once the emitter knows the voice, moving the emitter to another bus takes the playing
        // source along. The source is also given the emitter's present bus below, before it
        // starts.
        emitter.AddNoise(&voice);
        kqalSourcep(source, AL_SOURCE_BUS, emitter.GetBus());
        kqalSourcePlay(source);
        return source;
    }

    void SetUp() override { Audio_CreateSources(8); }

    // Members are built in this order, and the mixer can be fetched only once the world exists.
    // SetUp runs after both.
    AudioTestWorld world;
    AudioMixer& mixer = *Audio_GetMixer();
    std::vector<AudioNoise*> voices;
};

TEST_F(AudioMixerTest, BusIdsFollowTheMainBusAndKeepGrowing)
{
    const uint32_t main = mixer.GetMainBus()->GetId();
    const uint32_t first = mixer.CreateBus();
    EXPECT_EQ(first, main + 1);
    mixer.DestroyBus(mixer.FindBus(static_cast<int32_t>(first)));
    EXPECT_EQ(mixer.FindBus(static_cast<int32_t>(first)), nullptr);
    // The id of the destroyed bus is not handed out again, so an old id finds nothing instead of a
    // newer bus.
    EXPECT_EQ(mixer.CreateBus(), first + 1);
    EXPECT_EQ(mixer.FindBus(static_cast<int32_t>(main)), mixer.GetMainBus());
    mixer.DestroyBus(mixer.GetMainBus()); // never destroyed here
    EXPECT_EQ(mixer.FindBus(static_cast<int32_t>(main)), mixer.GetMainBus());
}

TEST_F(AudioMixerTest, BusRoutingBypassAndGain)
{
    MixerBus* bus = mixer.FindBus(static_cast<int32_t>(mixer.CreateBus()));
    AudioEmitter emitter;
    AudioNoise voice;
    ASSERT_EQ(emitter.GetBus(), mixer.GetMainBus());
    // A new emitter starts on the main bus, and moving it takes it off that list. An emitter is on
    // one bus at a time.
    mixer.MoveEmitter(&emitter, bus);
    EXPECT_TRUE(mixer.GetMainBus()->GetEmitters().empty());
    ASSERT_EQ(bus->GetEmitters().size(), 1u);
    const ALuint source = VoiceOn(emitter, voice, kHalf);
    const double block[2] = {0, 0.5};
    const int32_t halve = mixer.CreateEffect(AUDIO_EFFECT_GAIN, block);
    bus->SetEffect(0, mixer.FindEffect(halve));

    struct Step
    {
        const char* name;
        std::function<void()> change;
        float level;
    };
    // The steps build on each other, so their order matters. In the last one the bus gain is back
    // at 1 and its effect still halves, which gives 0.5 * 0.5 * 0.5 = 0.125 with the main bus at
    // 0.5.
    const Step steps[] = {
        {"the bus's chain halves", [] {}, 0.25f},
        {"a bypassed bus passes its sources through", [&] { bus->SetBypass(true); }, 0.5f},
        {"bypass cleared", [&] { bus->SetBypass(false); }, 0.25f},
        {"bus gain 0 silences the next buffer", [&] { bus->SetGain(0.0); }, 0.0f},
        {"main bus gain applies after the bus", [&] { bus->SetGain(1.0); mixer.GetMainBus()->SetGain(0.5); }, 0.125f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        const std::vector<float> out = world.Render();
        EXPECT_NEAR(out[0], step.level, 1e-6);
        // Index 2047 is the last sample of 1024 stereo frames. Equal levels at both ends show that
        // a new gain holds for the whole buffer without a ramp.
        EXPECT_NEAR(out[2047], step.level, 1e-6);
    }
    // The voice's source names the bus.
    EXPECT_EQ(FindBusOf(source), bus);
}

TEST_F(AudioMixerTest, BusWithoutEmittersAddsSilence)
{
    MixerBus* bus = mixer.FindBus(static_cast<int32_t>(mixer.CreateBus()));
    const double block[2] = {0, 2.0};
    bus->SetEffect(3, mixer.FindEffect(mixer.CreateEffect(AUDIO_EFFECT_GAIN, block)));
    bus->SetBypass(true);
    AudioEmitter emitter;
    AudioNoise voice;
    VoiceOn(emitter, voice, kHalf);
    // The empty bus is rendered beside a voice on the main bus, so anything it added would move
    // the level away from 0.5.
    const std::vector<float> out = world.Render();
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1000], 0.5f);
    // Its emitter gone, a bus stops at once.
    AudioEmitter other;
    AudioNoise second;
    mixer.MoveEmitter(&other, bus);
    VoiceOn(other, second, kHalf);
    bus->SetBypass(false);
    // The main bus voice gives 0.5, and the second is doubled by the effect in slot 3, for 1.5 in
    // total.
    EXPECT_EQ(world.Render()[0], 0.5f + 2 * 0.5f);
    mixer.MoveEmitterToMain(&other);
    // Both voices now play on the main bus without the doubling. The old bus must not repeat its
    // last buffer, which would add another 1.0.
    EXPECT_EQ(world.Render()[0], 1.0f);
}

TEST_F(AudioMixerTest, DestroyedBusPutsItsEmittersOnTheMainBusInOrder)
{
    MixerBus* bus = mixer.FindBus(static_cast<int32_t>(mixer.CreateBus()));
    AudioEmitter before, a, b, c;
    mixer.MoveEmitter(&a, bus);
    mixer.MoveEmitter(&b, bus);
    mixer.MoveEmitter(&c, bus);
    AudioNoise voice;
    const ALuint source = VoiceOn(b, voice, kHalf);
    EXPECT_EQ(FindBusOf(source), bus);
    mixer.DestroyBus(bus);
    // The emitter that was already on the main bus stays first, and the others follow in the order
    // in which they joined the destroyed bus.
    const std::vector<AudioEmitter*> expected = {&before, &a, &b, &c};
    EXPECT_EQ(mixer.GetMainBus()->GetEmitters(), expected);
    EXPECT_EQ(b.GetBus(), mixer.GetMainBus());
    EXPECT_EQ(FindBusOf(source), mixer.GetMainBus()) << "the playing voice follows";
    EXPECT_NEAR(world.Render()[0], 0.5f, 1e-6);
    // Moving to the bus it is on changes nothing.
    mixer.MoveEmitterToMain(&b);
    EXPECT_EQ(mixer.GetMainBus()->GetEmitters(), expected);
}

TEST_F(AudioMixerTest, StableRenderPassAllocatesNothing)
{
    mixer.CreateBus();
    MixerBus* bus = mixer.FindBus(static_cast<int32_t>(mixer.CreateBus()));
    AudioEmitter emitter;
    mixer.MoveEmitter(&emitter, bus);
    AudioNoise voices2[2];
    VoiceOn(emitter, voices2[0], kHalf);
    VoiceOn(emitter, voices2[1], kHalf);
    // The first passes may still grow buffers to their working size, so counting starts after
    // them. From then on ten passes must not allocate, with one bus in use and one empty.
    world.Render();
    world.Render();
    const int before = AudioTestAllocations::Count();
    for (int pass = 0; pass < 10; ++pass) world.Render();
    EXPECT_EQ(AudioTestAllocations::Count(), before);
}

TEST_F(AudioMixerTest, EffectRegistry)
{
    const double block[2] = {0, 0.5};
    const int32_t first = mixer.CreateEffect(AUDIO_EFFECT_GAIN, block);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(mixer.CreateEffect(AUDIO_EFFECT_GAIN, block), first + k);
    // Valid types are 0 to 11. A refused type uses up no registry entry.
    EXPECT_EQ(mixer.CreateEffect(12, block), -1);
    EXPECT_EQ(mixer.CreateEffect(-1, block), -1);
    EXPECT_EQ(mixer.FindEffect(first + 4), nullptr) << "nothing registered for a refused type";

    // An effect destroyed while it sits in a slot goes on processing there.
    MixerBus* main = mixer.GetMainBus();
    // The slot shares ownership of the effect, so destroying it only removes it from the registry.
    // It goes on halving 0.5 to 0.25 until the slot is cleared.
    main->SetEffect(7, mixer.FindEffect(first));
    mixer.DestroyEffect(first);
    EXPECT_EQ(mixer.FindEffect(first), nullptr);
    AudioEmitter emitter;
    AudioNoise voice;
    VoiceOn(emitter, voice, kHalf);
    EXPECT_NEAR(world.Render()[0], 0.25f, 1e-6);
    EXPECT_NE(main->GetEffect(7), nullptr);
    // Slots run from 0 to 7. Outside them a read gives null and a write does nothing.
    EXPECT_EQ(main->GetEffect(8), nullptr);
    EXPECT_EQ(main->GetEffect(-1), nullptr);
    main->SetEffect(8, mixer.FindEffect(first + 1)); // ignored
    main->SetEffect(7, nullptr);
    EXPECT_NEAR(world.Render()[0], 0.5f, 1e-6);
}

TEST(AudioEffectTest, FourEffectsAfterStartUpTakeTheNextFourIds)
{
    // The bus's gain stage took the id before them.
    InstallAudioTestTables();
    AudioMixer mixer;
    // Effects draw their ids from one counter, so a throwaway effect shows where it stands. It
    // must be made after the mixer, whose own effects take ids too.
    GainEffect probe;
    const int32_t next = probe.GetId() + 1;
    const double block[2] = {0, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mixer.CreateEffect(AUDIO_EFFECT_GAIN, block), next + k);
    KQAL_SetLogger(nullptr);
    KQAL_SetAllocator(nullptr);
}

TEST(AudioEffectTest, BypassParameter)
{
    const double block[2] = {0, 0.5};
    GainEffect gain(block, DeviceFormat{});
    struct Case
    {
        double value;
        bool bypassed;
    };
    // 0.5 and above switch the bypass on, zero and below switch it off, and NaN counts as off.
    const Case cases[] = {{0.5, true}, {-3, false}, {1, true}, {0, false}, {7, true}, {std::nan(""), false}};
    for (const Case& c : cases)
    {
        gain.SetParam(AUDIO_EFFECT_PARAM_BYPASS, c.value);
        EXPECT_EQ(gain.IsBypassed(), c.bypassed) << c.value;
    }
    // The return value is the setting after clamping to 0 to 1, so -3 gives 0 and 4 gives 1.
    EXPECT_EQ(gain.SetBypass(-3), 0.0);
    EXPECT_EQ(gain.SetBypass(4), 1.0);
}

TEST(AudioEffectTest, BypassedGainLeavesTheBufferBitForBit)
{
    const double block[2] = {1, 0.3};
    GainEffect gain(block, DeviceFormat{});
    std::vector<float> samples(3 * 700);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i)) * 0.9f;
    const std::vector<float> original = samples;
    gain.Process(samples.data(), 3, 700);
    EXPECT_EQ(memcmp(samples.data(), original.data(), samples.size() * sizeof(float)), 0);
    gain.SetParam(AUDIO_EFFECT_PARAM_BYPASS, 0);
    gain.Process(samples.data(), 3, 700);
    // Index 2099 is the last sample of 700 frames in three channels. The gain of 0.3 given at
    // construction was kept through the bypass and applies in full at once.
    EXPECT_NEAR(samples[2099], original[2099] * 0.3f, 1e-6) << "every channel, held at its value";
}

TEST(AudioEffectTest, GainClampsAndAppliesFromTheNextBuffer)
{
    const double block[2] = {0, 1};
    GainEffect gain(block, DeviceFormat{});
    gain.SetGain(-2);
    EXPECT_EQ(gain.GetGain(), 0.0);
    gain.SetGain(std::nan(""));
    EXPECT_EQ(gain.GetGain(), 0.0);
    gain.SetGain(0.25);
    std::vector<float> samples(8, 1.0f);
    gain.Process(samples.data(), 2, 4);
    // All four frames must already be at 0.25, so the change is a step at the buffer's start and
    // not a glide.
    for (float s : samples) EXPECT_NEAR(s, 0.25f, 1e-7);
    gain.SetParam(9, 0.9); // unknown index
    EXPECT_EQ(gain.GetGain(), 0.25);
}

TEST(AudioEffectTest, LinearRampSetTwiceReachesTheSecondTargetAfter720Frames)
{
    LinearRamp ramp;
    ramp.Reset(0.0f);
    ramp.Set(1.0f);
    std::vector<float> values;
    for (int f = 0; f < 300; ++f) values.push_back(ramp.Next());
    EXPECT_NEAR(values.back(), 300.0f / 720.0f, 1e-5);
    const float from = ramp.Current();
    // The second target starts a new ramp of 720 frames from the value reached, about 0.417, and
    // does not use up the 420 frames left of the first. At f = 360 the value is halfway between
    // that and -0.5.
    ramp.Set(-0.5f);
    for (int f = 1; f <= 800; ++f)
    {
        const float v = ramp.Next();
        if (f < 720)
        {
            EXPECT_NEAR(v, from + (-0.5f - from) * f / 720.0f, 1e-5) << f;
        }
        else if (f >= 721)
        {
            EXPECT_EQ(v, -0.5f) << f;
        }
    }
}

TEST(AudioEffectTest, OnePoleSmootherApproachesItsTarget)
{
    OnePoleSmoother smoother;
    smoother.Jump(0.0);
    smoother.SetTarget(1.0);
    double v = 0;
    // 48 frames are 1 ms at 48000 and should reach about 0.715. The long constant below is pi
    // rounded to float: with the double value the result would shift by about 1e-8, more than the
    // tolerance of 1e-9 allows.
    for (int f = 0; f < 48; ++f) v = smoother.Next();
    // 1 ms at 200 Hz: 1 - e^(-2π·200·0.001)
    EXPECT_NEAR(v, 1.0 - std::exp(-2 * 3.1415927410125732 * 200 * 0.001), 1e-9);
}
