// The twelve effect classes rendered offline: generated signals (sine, impulse, constant, noise)
// through one effect at a time, measured against the effect's own formulas.
#include "AudioTestWorld.h"

#include "AudioEffect_Delay.h"
#include "AudioEffect_Dynamics.h"
#include "AudioEffect_Filter.h"
#include "AudioEffect_Gain.h"

#include <complex>
#include <limits>
#include <random>

namespace
{
// Frames and seconds convert through this rate in the whole test: 0.25 s is 12000 frames, and a 5
// Hz cycle is 9600.
constexpr int kRate = 48000;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class AudioEffectsTest : public ::testing::Test
{
  protected:
    void SetUp() override { InstallAudioTestTables(); }
    // Runs even when an assertion has ended the test early, so an allocator set by one test does
    // not reach the next.
    void TearDown() override
    {
        KQAL_SetAllocator(nullptr);
        KQAL_SetLogger(nullptr);
    }
};

// The block starts with the bypass value, and entry k is the parameter that SetParam(k) changes
// later. A created effect of another class than T gives a null pointer from the cast.
template <typename T>
std::shared_ptr<T> Make(int32_t type, std::vector<double> block, int32_t channels = 1, int32_t rate = kRate)
{
    const DeviceFormat format{rate, channels};
    return std::dynamic_pointer_cast<T>(CreateAudioEffect(type, block.data(), &format));
}

// Samples are interleaved, with channel c of frame f at f * channels + c, and all channels carry
// the same value.
std::vector<float> Sine(double hz, int frames, int channels = 1, double amplitude = 0.5)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(f) * channels + c] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * f / kRate));
    return out;
}

// The seed is fixed, so two calls with the same arguments give the same signal. Tests pass another
// seed when they need a second, different signal.
std::vector<float> Noise(int frames, int channels = 1, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.9f, 0.9f);
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (float& s : out) s = uniform(random);
    return out;
}

std::vector<float> Impulse(int frames, int channels = 1)
{
    std::vector<float> out(static_cast<size_t>(frames) * channels, 0.0f);
    // Frame 0 occupies the first `channels` samples, so this sets one full-scale frame and leaves
    // the rest silent.
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(c)] = 1.0f;
    return out;
}

// Runs the effect over the whole signal in 1024-frame buffers, as a bus would.
void RunEffect(AudioEffect& effect, std::vector<float>& samples, int channels = 1)
{
    // The last buffer is shorter when the length is no multiple of 1024: 3000 frames go through as
    // 1024, 1024 and 952. Whatever state an effect keeps must therefore survive the joins between
    // calls.
    const int frames = static_cast<int>(samples.size() / channels);
    for (int f = 0; f < frames; f += 1024)
        effect.Process(samples.data() + static_cast<size_t>(f) * channels, channels, std::min(1024, frames - f));
}

// Amplitude of the `hz` component of one channel over frames [from, to), a whole number of cycles.
double Amplitude(const std::vector<float>& samples, double hz, int from, int to)
{
    // Correlates the signal with a rotating phasor. Over whole cycles a sine of amplitude A sums
    // to magnitude A * N / 2, so a 0.5 sine over 48000 frames gives 12000, which the factor 2 / N
    // turns back into 0.5. A partial cycle would leave a remainder from the mirrored frequency.
    // Samples are indexed by frame, so the input must be mono.
    std::complex<double> sum = 0.0;
    for (int f = from; f < to; ++f) sum += static_cast<double>(samples[f]) * std::polar(1.0, -2.0 * M_PI * hz * f / kRate);
    return 2.0 * std::abs(sum) / (to - from);
}

double Db(double ratio)
{
    // Takes an amplitude ratio: 4 gives 12.04 dB and 0.01 gives -40 dB.
    return 20.0 * std::log10(ratio);
}

bool BitEqual(const std::vector<float>& a, const std::vector<float>& b)
{
    // Compares bytes, so 0.0 and -0.0 count as different. The size test comes first and keeps
    // memcmp within both vectors.
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

// ---- Filters and the equaliser

TEST_F(AudioEffectsTest, FilterParametersAreClampedNaNEndingOnTheLowerBound)
{
    struct Case
    {
        int32_t type;
        int32_t index;
        double value;
        double expected;
    };
    // The ranges under test are 10 to 21600 Hz for the frequency, 1 to 100 for Q, and a gain of at
    // least 0.000001.
    const Case cases[] = {
        {AUDIO_EFFECT_LPF2, 1, 30000, 21600},   {AUDIO_EFFECT_LPF2, 1, 5, 10},
        {AUDIO_EFFECT_HPF2, 1, kNaN, 10},       {AUDIO_EFFECT_LPF2, 2, 0, 1},
        {AUDIO_EFFECT_HPF2, 2, 1000, 100},      {AUDIO_EFFECT_HPF2, 2, kNaN, 1},
        {AUDIO_EFFECT_PEAKEQ, 1, 30000, 21600}, {AUDIO_EFFECT_HISHELF, 1, kNaN, 10},
        {AUDIO_EFFECT_PEAKEQ, 3, 0, 0.000001},  {AUDIO_EFFECT_LOSHELF, 3, kNaN, 0.000001},
        {AUDIO_EFFECT_HISHELF, 3, -4, 0.000001}, {AUDIO_EFFECT_LOSHELF, 2, kNaN, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index << " value " << c.value);
        // The starting values 1000, 2 and 2 differ from every expected value, so a SetParam that
        // did nothing would fail each row.
        auto filter = Make<BiquadEffect>(c.type, {0, 1000, 2, 2});
        ASSERT_NE(filter, nullptr);
        filter->SetParam(c.index, c.value);
        const double got = c.index == 1 ? filter->GetFrequency() : c.index == 2 ? filter->GetQ() : filter->GetGain();
        EXPECT_DOUBLE_EQ(got, c.expected);
        // The block goes through the same clamps.
        std::vector<double> block = {0, 1000, 2, 2};
        block[static_cast<size_t>(c.index)] = c.value;
        auto built = Make<BiquadEffect>(c.type, block);
        EXPECT_DOUBLE_EQ(c.index == 1 ? built->GetFrequency() : c.index == 2 ? built->GetQ() : built->GetGain(), c.expected);
    }
    // The filters without a gain ignore index 3.
    auto lowPass = Make<BiquadEffect>(AUDIO_EFFECT_LPF2, {0, 1000, 2});
    // The block has only three entries here because a low pass reads no gain. The getter must go
    // on reporting 1 after the call.
    lowPass->SetParam(3, 5.0);
    EXPECT_DOUBLE_EQ(lowPass->GetGain(), 1.0);
}

TEST_F(AudioEffectsTest, FilterResponseFollowsItsCoefficients)
{
    struct Case
    {
        int32_t type;
        double frequency, q, gain;
        double testHz;
        double lowDb, highDb; // where the measured gain must lie
    };
    // Rows with bounds of -200 and 200 leave the judgement to the comparison with Magnitude. The
    // tight rows pin the level independently of it: a peak of gain 4 gives 12.04 dB at its centre,
    // and a high shelf of 0.01 lies near -40 dB far above its corner.
    const Case cases[] = {
        {AUDIO_EFFECT_LPF2, 500, 1.5, 1, 100, -0.5, 0.5},
        {AUDIO_EFFECT_LPF2, 500, 1.5, 1, 4000, -200, -30},
        {AUDIO_EFFECT_LPF2, 500, 1.5, 1, 1000, -200, 200},
        {AUDIO_EFFECT_HPF2, 1500, 1.5, 1, 100, -200, -30},
        {AUDIO_EFFECT_HPF2, 1500, 1.5, 1, 8000, -0.5, 0.5},
        {AUDIO_EFFECT_HPF2, 1500, 1.5, 1, 1000, -200, 200},
        {AUDIO_EFFECT_PEAKEQ, 1000, 1, 4, 1000, 12.04 - 0.05, 12.04 + 0.05},
        {AUDIO_EFFECT_PEAKEQ, 1500, 1, 0.01, 1000, -200, 200},
        {AUDIO_EFFECT_HISHELF, 5000, 1, 0.01, 1000, -200, 200},
        {AUDIO_EFFECT_HISHELF, 5000, 1, 0.01, 16000, -42, -39},
        {AUDIO_EFFECT_LOSHELF, 500, 1, 0.01, 0, Db(0.01) - 0.01, Db(0.01) + 0.01},
        {AUDIO_EFFECT_LOSHELF, 500, 1, 0.01, 1000, -200, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.frequency << " measured at " << c.testHz);
        auto filter = Make<BiquadEffect>(c.type, {0, c.frequency, c.q, c.gain});
        // A sine of 0 Hz would be all zeros, so the response at 0 Hz is measured with a constant
        // 0.5 and read from the last sample.
        std::vector<float> samples = c.testHz > 0 ? Sine(c.testHz, 2 * kRate) : std::vector<float>(2 * kRate, 0.5f);
        const std::vector<float> input = samples;
        RunEffect(*filter, samples);
        // The second second, after the filter settled.
        const double measured = c.testHz > 0 ? Amplitude(samples, c.testHz, kRate, 2 * kRate) / Amplitude(input, c.testHz, kRate, 2 * kRate)
                                             : samples.back() / 0.5;
        const double measuredDb = Db(measured);
        // Ties the rendered audio to the response the filter computes from its own coefficients.
        // The two bounds below would still catch an error shared by both.
        EXPECT_NEAR(measuredDb, Db(filter->Magnitude(c.testHz)), 0.1);
        EXPECT_GE(measuredDb, c.lowDb);
        EXPECT_LE(measuredDb, c.highDb);
        if (c.testHz == 1000)
            WriteAudioTestWav("KQAL_effect_" + std::to_string(c.type) + "_1k.wav", samples, 1);
    }
    // A band or shelf of gain 1 passes the signal up to rounding.
    for (int32_t type : {AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LOSHELF})
    {
        auto filter = Make<BiquadEffect>(type, {0, 1000, 3, 1});
        std::vector<float> samples = Noise(4096);
        const std::vector<float> input = samples;
        RunEffect(*filter, samples);
        for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], input[i], 1e-6) << "type " << type << " at " << i;
    }
}

TEST_F(AudioEffectsTest, BypassedFilterIsBitExactAndResumesFromItsHistory)
{
    for (int32_t type : {AUDIO_EFFECT_HPF2, AUDIO_EFFECT_LPF2, AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LOSHELF})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Two filters with equal settings hear the same signals, one of them bypassed during the
        // first. If a bypassed filter froze its history instead of advancing it, the outputs of
        // the second signal would differ from the first frames on.
        auto bypassed = Make<BiquadEffect>(type, {1, 800, 2, 3}, 2);
        auto plain = Make<BiquadEffect>(type, {0, 800, 2, 3}, 2);
        std::vector<float> first = Noise(3000, 2);
        const std::vector<float> input = first;
        RunEffect(*bypassed, first, 2);
        EXPECT_TRUE(BitEqual(first, input));
        std::vector<float> reference = input;
        // The result is not compared. This run only brings the plain filter's history to where the
        // bypassed one's should be.
        RunEffect(*plain, reference, 2);

        bypassed->SetParam(0, 0);
        std::vector<float> a = Noise(3000, 2, 11);
        std::vector<float> b = a;
        RunEffect(*bypassed, a, 2);
        RunEffect(*plain, b, 2);
        EXPECT_TRUE(BitEqual(a, b));
    }
}

TEST_F(AudioEffectsTest, EqualiserRunsItsBandsAndGivesTheInputBackWhenBypassed)
{
    auto eq = Make<EQEffect>(AUDIO_EFFECT_EQ, {0}, 2);
    std::vector<float> samples = Noise(2048, 2);
    const std::vector<float> input = samples;
    RunEffect(*eq, samples, 2);
    EXPECT_TRUE(BitEqual(samples, input)) << "no bands: unity";

    // The equaliser does not keep its band alive, so this pointer has to last as long as the band
    // should sound. The twin is a separate filter with the same settings and supplies the expected
    // output.
    std::shared_ptr<AudioEffect> band = Make<AudioEffect>(AUDIO_EFFECT_LPF2, {0, 500, 1.5}, 2);
    auto twin = Make<AudioEffect>(AUDIO_EFFECT_LPF2, {0, 500, 1.5}, 2);
    // Bands have slots 0 to 7. An index outside them is refused with false on either side, and the
    // band in slot 3 stays.
    ASSERT_TRUE(eq->SetBand(3, band));
    EXPECT_FALSE(eq->SetBand(8, band));
    EXPECT_FALSE(eq->SetBand(-1, band));
    eq->SetParam(0, 1);
    samples = input;
    RunEffect(*eq, samples, 2);
    EXPECT_TRUE(BitEqual(samples, input)) << "bypassed";
    std::vector<float> twinOut = input;
    // Gives the twin the same input the band heard during the bypass, so both enter the next
    // buffer with equal histories. The earlier run without bands does not count, since the band
    // was not yet set.
    RunEffect(*twin, twinOut, 2);

    // The band's history advanced through the bypass: cleared, the equaliser sounds like the band.
    eq->SetParam(0, 0);
    std::vector<float> next = Noise(2048, 2, 3);
    std::vector<float> expected = next;
    RunEffect(*eq, next, 2);
    RunEffect(*twin, expected, 2);
    EXPECT_TRUE(BitEqual(next, expected));

    // A band that dies is skipped.
    band.reset();
    next = input;
    RunEffect(*eq, next, 2);
    EXPECT_TRUE(BitEqual(next, input));
}

// ---- Delay

TEST_F(AudioEffectsTest, DelayRingAndTaps)
{
    // The block holds bypass, time in seconds, feedback and mix. With a mix of 1 the dry impulse
    // is gone, so only delayed samples are heard.
    auto shortest = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0, 0, 1});
    // 240001 frames are five seconds at 48000 plus one. The ring has this size even for a delay
    // time of 0.
    EXPECT_EQ(shortest->GetLine().GetFrames(), 240001);
    std::vector<float> samples = Impulse(64);
    RunEffect(*shortest, samples);
    // A time of 0 still delays by one frame, so the impulse from frame 0 comes out at frame 1.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], i == 1 ? 1.0f : 0.0f) << i;

    auto echo = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0.25, 0.5, 1});
    samples = Impulse(40000);
    RunEffect(*echo, samples);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // 0.25 s is 12000 frames, and the extra frame makes each trip 12001. The feedback of 0.5
        // halves every repeat, and the fourth, at 48004, lies past the 40000 rendered frames.
        // Powers of two are exact in float, so plain equality holds.
        const float expected = i == 12001 ? 1.0f : i == 24002 ? 0.5f : i == 36003 ? 0.25f : 0.0f;
        ASSERT_EQ(samples[i], expected) << i;
    }

    // Full feedback on a whole-sample time repeats at constant level.
    auto forever = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0.25, 1, 1});
    // The twentieth repeat falls on frame 240020, ten frames before the end. The signal is longer
    // than the ring's 240001 frames, so the repeats have to survive its wrap.
    samples = Impulse(20 * 12001 + 10);
    RunEffect(*forever, samples);
    for (int k = 1; k <= 20; ++k) ASSERT_EQ(samples[static_cast<size_t>(k) * 12001], 1.0f) << k;
    WriteAudioTestWav("KQAL_effect_delay_forever.wav", samples, 1);
}

TEST_F(AudioEffectsTest, DelayTimeGlidesOver720FramesThenHolds)
{
    auto delay = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0.2, 0, 1});
    // Input n at frame n: the output names the frame it was taken from, so n - 1 - out is the delay.
    const int settle = 60000, after = 2000;
    // The settling part must be longer than the 48001 frames of the new delay. Otherwise the glide
    // would read positions from before the input began, where the ring's zeros name no frame.
    // Floats hold whole numbers up to 16777216 exactly, so 62000 frames lose nothing.
    std::vector<float> samples(static_cast<size_t>(settle + after));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i);
    // One call for the whole settling part puts the change of time exactly between frames 59999
    // and 60000, which the frame count of the ramp below relies on.
    delay->Process(samples.data(), 1, settle);
    delay->SetParam(DelayEffect::kParamTime, 1.0);
    delay->Process(samples.data() + settle, 1, after);
    // At 0.2 s, frame 59999 should output 50398, and 59999 - 1 - 50398 gives the 9600 frames of
    // the delay.
    auto heard = [&](int frame) { return frame - 1 - static_cast<double>(samples[static_cast<size_t>(frame)]); };
    EXPECT_NEAR(heard(settle - 1), 0.2f * 48000.0, 0.05);
    // The ramp's own float steps, one per frame.
    float time = 0.2f;
    // The delay grows by 0.8 s, or 38400 frames, within 720 frames of output. That is about 53.3
    // frames of delay per frame, so the read position runs backwards during the glide.
    const float step = static_cast<float>((1.0 - static_cast<double>(0.2f)) / 720);
    for (int k = 1; k <= 720; ++k)
    {
        // Adding up in float repeats the rounding that the effect's ramp gathers. A product k *
        // step would round differently.
        time += step;
        ASSERT_NEAR(heard(settle + k - 1), static_cast<double>(time) * 48000.0, 0.05) << k;
    }
    // From here the time must stand on its target, so the tolerance is tighter than during the
    // glide.
    for (int k = 721; k < after; ++k) ASSERT_NEAR(heard(settle + k - 1), 48000.0, 0.02) << k;
}

// ---- Reverb

TEST_F(AudioEffectsTest, ReverbFirstEchoMixAndBypass)
{
    // The last value is the mix. At 1 no dry impulse appears at frame 0, so the first non-zero
    // sample is the first echo.
    auto reverb = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {0, 0.7, 0.1, 1}, 2);
    std::vector<float> samples = Impulse(2000, 2);
    RunEffect(*reverb, samples, 2);
    for (int c = 0; c < 2; ++c)
    {
        int first = -1;
        for (int f = 0; f < 2000 && first < 0; ++f)
            if (samples[static_cast<size_t>(f) * 2 + c] != 0.0f) first = f;
        // The right channel's first echo comes 23 frames after the left's, which shows that the
        // two channels do not share their delay lengths.
        EXPECT_EQ(first, c == 0 ? 1116 : 1139);
        EXPECT_FLOAT_EQ(samples[static_cast<size_t>(first) * 2 + c], 0.015f);
    }

    // A mix of 0 and a bypass must both return the input bit for bit. 8000 frames reach well past
    // the first echo near frame 1116, so leaking reverb would show.
    for (std::vector<double> block : {std::vector<double>{0, 0.7, 0.1, 0}, std::vector<double>{1, 0.7, 0.1, 1}})
    {
        auto quiet = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, block, 2);
        samples = Noise(8000, 2);
        const std::vector<float> input = samples;
        RunEffect(*quiet, samples, 2);
        EXPECT_TRUE(BitEqual(samples, input)) << "bypass " << block[0];
    }
    auto sine = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {0, 0.7, 0.1, 0.35}, 2);
    samples = Sine(1000, kRate, 2);
    RunEffect(*sine, samples, 2);
    WriteAudioTestWav("KQAL_effect_reverb_1k.wav", samples, 2);
}

TEST_F(AudioEffectsTest, ReverbTailGrowsWithSize)
{
    // Returns the distance in frames from the loudest window to the last one above the limit, in
    // steps of 480 frames.
    auto decayFrames = [](double size) {
        auto reverb = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {0, size, 0.1, 1});
        std::vector<float> samples = Impulse(20 * kRate);
        RunEffect(*reverb, samples);
        // Energy in 10 ms windows; the end of the tail is the last window within 60 dB of the peak.
        const int window = 480;
        std::vector<double> energy;
        for (size_t f = 0; f + window <= samples.size(); f += window)
        {
            double e = 0.0;
            for (int i = 0; i < window; ++i) e += static_cast<double>(samples[f + i]) * samples[f + i];
            energy.push_back(e);
        }
        const size_t peak = std::max_element(energy.begin(), energy.end()) - energy.begin();
        size_t last = peak;
        // The search runs to the end instead of stopping at the first quiet window, because a gap
        // between echoes can be quiet while the tail goes on. Energy is amplitude squared, so 60
        // dB is a factor of 1e-6 and not 1e-3.
        for (size_t w = peak; w < energy.size(); ++w)
            if (energy[w] >= energy[peak] * 1e-6) last = w;
        return static_cast<int>((last - peak) * window);
    };
    const int small = decayFrames(0.2), medium = decayFrames(0.7), large = decayFrames(1.0);
    EXPECT_LT(small, medium);
    EXPECT_LT(medium, large);
    // The limit is 912000 frames, or 19 s. A tail that never decayed would keep its last loud
    // window near the 20 s end and fail here.
    EXPECT_LT(large, 20 * kRate - kRate) << "the tail of size 1 still ends within the render";
}

TEST_F(AudioEffectsTest, DelayAndReverbStayInsideABufferOfFewerChannels)
{
    // Prepared for eight channels, then given stereo buffers (the output reopened with fewer).
    auto delay = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0, 0, 1}, 8);
    auto reverb = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {0, 0.7, 0.1, 1}, 8);
    std::vector<float> samples = Impulse(3000, 2);
    RunEffect(*delay, samples, 2);
    // Samples 2 and 3 are frame 1 of a stereo buffer. The effect must step by the channels of the
    // buffer it is given, since a step of eight would put the echo elsewhere and run past the end.
    EXPECT_EQ(samples[2], 1.0f);
    EXPECT_EQ(samples[3], 1.0f);
    samples = Impulse(3000, 2);
    RunEffect(*reverb, samples, 2);
    EXPECT_FLOAT_EQ(samples[1116 * 2], 0.015f);
    EXPECT_FLOAT_EQ(samples[1139 * 2 + 1], 0.015f);
}

TEST_F(AudioEffectsTest, DelayAndReverbWithoutMemoryPassTheSignal)
{
    static const KQAL_Allocator failing = {[](size_t) -> void* { return nullptr; },
                                           [](size_t, size_t) -> void* { return nullptr; }, [](void*) {}};
    // Set before the effects are built, so that their requests for memory already fail. They are
    // locals of this test and are destroyed before TearDown replaces the allocator. The vectors do
    // not use it.
    KQAL_SetAllocator(&failing);
    auto delay = Make<DelayEffect>(AUDIO_EFFECT_DELAY, {0, 0.1, 0.5, 1}, 2);
    auto reverb = Make<Reverb1Effect>(AUDIO_EFFECT_REVERB1, {0, 0.7, 0.1, 1}, 2);
    // Both effects have a mix of 1, so an effect that merely skipped its missing lines would
    // output silence. The dry signal has to come through instead.
    for (AudioEffect* effect : {static_cast<AudioEffect*>(delay.get()), static_cast<AudioEffect*>(reverb.get())})
    {
        std::vector<float> samples = Noise(4096, 2);
        const std::vector<float> input = samples;
        RunEffect(*effect, samples, 2);
        EXPECT_TRUE(BitEqual(samples, input));
    }
}

// ---- Tremolo

TEST_F(AudioEffectsTest, TremoloShapesRateAndOffset)
{
    // Square at full intensity: silent for half of each 9600-frame cycle (less the one table step
    // that the interpolation spends on each edge).
    auto square = Make<TremoloEffect>(AUDIO_EFFECT_TREMOLO, {0, 5, 1, 0, 3});
    std::vector<float> samples(4 * 9600, 1.0f);
    RunEffect(*square, samples);
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        int silent = 0;
        for (int f = 0; f < 9600; ++f) silent += samples[static_cast<size_t>(cycle) * 9600 + f] == 0.0f ? 1 : 0;
        // A cycle has 9600 frames and the table 512 steps, so one step is 18 frames in integer
        // division. The silent part may thus be 4781 to 4800 frames long.
        EXPECT_GE(silent, 4800 - 9600 / 512 - 1) << cycle;
        EXPECT_LE(silent, 4800) << cycle;
    }

    // Rate 0 holds each oscillator: the falling sawtooth at 1, the square at 0.
    auto held = Make<TremoloEffect>(AUDIO_EFFECT_TREMOLO, {0, 0, 1, 0, 0});
    samples = Noise(2048);
    std::vector<float> input = samples;
    RunEffect(*held, samples);
    EXPECT_TRUE(BitEqual(samples, input));
    auto closed = Make<TremoloEffect>(AUDIO_EFFECT_TREMOLO, {0, 0, 1, 0, 3});
    // The samples still equal the noise here, because the held sawtooth changed nothing. The
    // silence below is therefore the square's doing.
    RunEffect(*closed, samples);
    for (float s : samples) ASSERT_EQ(s, 0.0f);

    // Offset 0.5 puts the odd channels half a cycle from the even ones.
    auto offset = Make<TremoloEffect>(AUDIO_EFFECT_TREMOLO, {0, 5, 1, 0.5, 1}, 8);
    samples.assign(8 * 3000, 1.0f);
    RunEffect(*offset, samples, 8);
    for (int f = 0; f < 3000; f += 97)
        for (int c = 0; c < 8; c += 2)
        {
            const float even = samples[static_cast<size_t>(f) * 8 + c];
            const float odd = samples[static_cast<size_t>(f) * 8 + c + 1];
            // The two gains differ by +0.5 or -0.5 depending on which has wrapped. Adding 1 and
            // taking the remainder maps both to 0.5: gains 0.2 and 0.7 give 1.5, gains 0.8 and 0.3
            // give 0.5.
            ASSERT_NEAR(std::fmod(odd - even + 1.0, 1.0), 0.5, 1e-6) << f << " " << c;
        }

    // The shape is clamped to 0 to 4 and its fraction dropped, while NaN ends on 0. The first and
    // last of the eight oscillators are checked, because a change must reach them even on a mono
    // effect.
    for (auto [shape, expected] : {std::pair<double, int>{7.9, 4}, {-1, 0}, {kNaN, 0}, {2.99, 2}})
    {
        auto tremolo = Make<TremoloEffect>(AUDIO_EFFECT_TREMOLO, {0, 5, 1, 0, 1});
        tremolo->SetParam(TremoloEffect::kParamShape, shape);
        EXPECT_EQ(tremolo->GetLfo(0).shape, expected) << shape;
        EXPECT_EQ(tremolo->GetLfo(7).shape, expected) << shape;
    }
}

// ---- Bitcrusher

TEST_F(AudioEffectsTest, BitcrusherQuantisesHoldsAndClips)
{
    // The block holds bypass, drive, frames per held value, bits and mix.
    auto crusher = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {0, 1, 1, 16, 1});
    std::vector<float> samples(4001);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(-1.0 + 2.0 * i / 4000.0);
    const std::vector<float> input = samples;
    RunEffect(*crusher, samples);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // At 16 bits positive input is scaled by 32767 and the rest by 32768, so both 1 and -1
        // land exactly on a step.
        const double d = input[i] > 0 ? 32767.0 : 32768.0;
        ASSERT_EQ(samples[i], static_cast<float>(std::round(input[i] * d) / d)) << i;
        const double steps = samples[i] * d;
        ASSERT_NEAR(steps, std::round(steps), 1e-3) << i;
    }

    auto holder = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {0, 1, 4, 16, 1}, 2);
    samples = Noise(1024, 2);
    RunEffect(*holder, samples, 2);
    for (int f = 1; f < 1024; ++f)
        for (int c = 0; c < 2; ++c)
        {
            const bool same = samples[static_cast<size_t>(f) * 2 + c] == samples[static_cast<size_t>(f - 1) * 2 + c];
            // Frames 0 to 3 repeat one value, and a new one is taken at 4, 8 and so on. Noise
            // makes neighbouring held values differ, so a missed update shows as well as an early
            // one.
            ASSERT_EQ(same, f % 4 != 0) << f << " " << c;
        }

    // 0.5 driven by 4 clips to 1; the dry half keeps 0.5.
    auto driven = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {0, 4, 1, 16, 0.5});
    samples.assign(16, 0.5f);
    RunEffect(*driven, samples);
    for (float s : samples) EXPECT_EQ(s, 0.75f);

    auto sine = Make<BitcrusherEffect>(AUDIO_EFFECT_BITCRUSHER, {0, 1, 20, 8, 0.8});
    samples = Sine(1000, kRate);
    RunEffect(*sine, samples);
    WriteAudioTestWav("KQAL_effect_bitcrusher_1k.wav", samples, 1);
}

// ---- Compressor

TEST_F(AudioEffectsTest, CompressorEnvelopeAndReduction)
{
    // Below the threshold: no envelope, only the two gains.
    auto quiet = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {0, 1.5, 0.5, 4, 0.01, 0.1, 2});
    std::vector<float> samples = Sine(1000, kRate, 2, 0.25);
    const std::vector<float> input = samples;
    RunEffect(*quiet, samples, 2);
    EXPECT_EQ(quiet->GetEnvelope(), 0.0);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], 3.0 * input[i], 1e-6) << i;
    WriteAudioTestWav("KQAL_effect_compressor_1k.wav", samples, 2);

    // A constant 20 dB above the threshold at ratio 4 settles at 15 dB of reduction.
    auto loud = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {0, 1, 0.1, 4, 0.05, 0.25, 1});
    samples.assign(2 * kRate, 1.0f);
    RunEffect(*loud, samples);
    EXPECT_NEAR(loud->GetEnvelope(), 20.0, 1e-6);
    EXPECT_NEAR(Db(samples.back()), -15.0, 1e-4);

    // Ratio 1 leaves the level whatever the envelope does.
    auto linear = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {0, 1, 0.01, 1, 0.001, 0.01, 1});
    samples = Sine(200, kRate, 1, 0.9);
    RunEffect(*linear, samples);
    // Shows that the envelope did rise: a peak of 0.9 lies about 39 dB above the threshold of
    // 0.01. Without this check an idle compressor would pass the comparison below.
    EXPECT_GT(linear->GetEnvelope(), 30.0);
    const std::vector<float> loudSine = Sine(200, kRate, 1, 0.9);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], loudSine[i], 1e-6) << i;

    // Bypassed: bit for bit, while the envelope follows.
    auto bypassed = Make<CompressorEffect>(AUDIO_EFFECT_COMPRESSOR, {1, 1, 0.1, 4, 0.05, 0.25, 1});
    samples.assign(kRate, 1.0f);
    RunEffect(*bypassed, samples);
    for (float s : samples) ASSERT_EQ(s, 1.0f);
    EXPECT_NEAR(bypassed->GetEnvelope(), 20.0, 1e-3);
}

// Every type through a bus on the manual device: a 1 kHz sine played by a source, the effect in
// the main bus's first slot, written out for listening.
TEST(AudioEffectsBusTest, EachEffectOnTheMainBus)
{
    // Row k belongs to effect type k, so the order must follow the type numbers. CreateEffect gets
    // a bare pointer without a length, so each row must hold every value its type reads.
    const std::vector<std::vector<double>> blocks = {
        {0, 1, 20, 8, 0.8},  {0, 0.2, 0.5, 0.35}, {0, 0.5},           {0, 1500, 1.5}, {0, 500, 1.5},
        {0, 0.7, 0.1, 0.35}, {0, 5, 1, 0, 0},     {0, 1500, 1, 0.01}, {0, 5000, 1, 0.01},
        {0, 500, 1, 0.01},   {0},                 {0, 1, 0.125, 4, 0.05, 0.25, 1},
    };
    for (int32_t type = 0; type < 12; ++type)
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Each type gets a world of its own, which must exist before the mixer is fetched.
        AudioTestWorld world;
        AudioMixer* mixer = Audio_GetMixer();
        const int32_t id = mixer->CreateEffect(type, blocks[static_cast<size_t>(type)].data());
        ASSERT_GE(id, 0);
        mixer->GetMainBus()->SetEffect(0, mixer->FindEffect(id));
        const std::vector<float> tone = Sine(1000, kRate);
        const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO_FLOAT32, tone));
        kqalSourcePlay(source);
        std::vector<float> heard;
        // 40 passes of 1024 are 40960 frames, fewer than the tone's 48000, so the source does not
        // run out. They also reach well past the delay's first echo at 0.2 s.
        for (int pass = 0; pass < 40; ++pass)
        {
            const std::vector<float> block = world.Render(1024);
            heard.insert(heard.end(), block.begin(), block.end());
        }
        float peak = 0.0f;
        for (float s : heard)
        {
            // Checked before the peak is taken, because std::max(peak, NaN) returns peak and a NaN
            // would vanish from the result.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.0f);
        EXPECT_LT(peak, 2.0f);
        WriteAudioTestWav("KQAL_bus_effect_" + std::to_string(type) + "_1k.wav", heard, 2);
    }
}
