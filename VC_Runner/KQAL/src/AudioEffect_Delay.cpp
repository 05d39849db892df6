/*
 * Processes interleaved samples in place with three effects: a feedback delay, a reverb of
 * parallel combs followed by serial allpasses, and a tremolo driven by table oscillators.
 * Constructors load the parameter block, Prepare fits the state to the device format, SetParam
 * changes values later, and Process steps the smoothed parameters once per frame. Bypass does not
 * stop the processing: delay lines, reverb buffers and oscillators keep running, so switching it
 * off resumes from current state.
 */
#include "AudioEffect_Delay.h"

#include "Audio_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Both the upper limit of the time parameter and the size of the ring, so a permitted time cannot
// reach back further than the ring holds.
constexpr float kDelayMaxSeconds = 5.0f;

int32_t MinChannels(int32_t a, int32_t b)
{
    // The third bound keeps channel indexes inside arrays of AUDIO_EFFECT_MAX_CHANNELS elements,
    // such as the ready flags of the reverb.
    return std::min(std::min(a, b), AUDIO_EFFECT_MAX_CHANNELS);
}
} // namespace

// ---- Delay

DelayLine::~DelayLine()
{
    Audio_Free(m_positions);
}

void DelayLine::Resize(int32_t channels, int32_t frames)
{
    channels = std::max(channels, 1);
    // This test has to run before the base Resize, which updates m_capacityChannels. Afterwards
    // growth would no longer show and the position array would stay too short.
    if (m_positions == nullptr || m_capacityChannels < channels)
    {
        Audio_Free(m_positions);
        m_positions = static_cast<int32_t*>(Audio_Allocate(sizeof(int32_t) * static_cast<size_t>(channels)));
    }
    AudioBuffer::Resize(channels, std::max(frames, 1));
    // Without positions the line reports an empty shape, even if its samples were allocated.
    if (m_positions == nullptr) m_channels = m_frames = 0;
}

DelayEffect::DelayEffect(const double* params, const DeviceFormat& format)
{
    SetBypass(params[0]);
    // Reset rather than Set, so a new effect starts at its given values instead of ramping up from
    // 0.
    m_time.Reset(static_cast<float>(AudioEffect_Clamp(params[1], 0.0, kDelayMaxSeconds)));
    m_feedback.Reset(static_cast<float>(AudioEffect_Clamp(params[2], 0.0, 1.0)));
    m_mix.Reset(static_cast<float>(AudioEffect_Clamp(params[3], 0.0, 1.0)));
    Prepare(format);
}

void DelayEffect::Prepare(const DeviceFormat& format)
{
    const float frames = static_cast<float>(format.sampleRate) * kDelayMaxSeconds;
    // The extra frame lets the longest delay fit: at 48000 Hz the ring has 240001 frames, so a
    // read can go 240000 frames back from the last written one.
    m_line.Resize(format.channels, std::max(static_cast<int32_t>(frames), 0) + 1);
    m_sampleRate = format.sampleRate;
}

void DelayEffect::SetParam(int32_t index, double value)
{
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        break;
    case kParamTime:
        m_time.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, kDelayMaxSeconds)));
        break;
    case kParamFeedback:
        m_feedback.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0)));
        break;
    case kParamMix:
        m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0)));
        break;
    default:
        break;
    }
}

void DelayEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    // The rings were shaped for the prepared channel count; a buffer with fewer channels (the
    // output reopened) is processed only as far as it reaches, stepping by its own count.
    float* ring = m_line.GetData();
    int32_t* positions = m_line.GetPositions();
    const int32_t ringChannels = m_line.GetChannels();
    const int32_t length = m_line.GetFrames();
    // If either allocation failed, n is 0 and the samples pass unchanged while the ramps still
    // advance.
    const int32_t n = ring != nullptr && positions != nullptr ? std::min(ringChannels, channels) : 0;
    const bool bypass = IsBypassed();
    for (int32_t f = 0; f < frames; ++f)
    {
        // The ramps step once per frame, outside the channel loop, so all channels share the same
        // values and the ramp time does not depend on the channel count.
        const float time = m_time.Next();
        const float feedback = m_feedback.Next();
        const float ramped = m_mix.Next();
        // A mix of 0 outputs the input alone, while the ring below is still written and keeps its
        // echoes.
        const float mix = bypass ? 0.0f : ramped;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t j = 0; j < n; ++j)
        {
            // The delay in frames is split into a whole part and a fraction. A time of 0.0001 s at
            // 48000 Hz is about 4.8 frames: whole is 4, frac is 0.8, and the result lies 0.8 of
            // the way from the sample 4 back to the one 5 back.
            const double d = static_cast<double>(time) * m_sampleRate;
            const int32_t whole = static_cast<int32_t>(d);
            const double frac = d - whole;
            // This is the slot written in the previous frame, so a time of 0 reads the previous
            // frame's sample, not the current input.
            const int32_t p = positions[j];
            int32_t r = p - whole;
            // The older neighbour is taken before wrapping, and each index is then wrapped on its
            // own. With p = 2, whole = 4 and length 240001, r goes from -2 to 239999 and r2 from
            // -3 to 239998.
            int32_t r2 = r - 1;
            while (r < 0) r += length;
            while (r2 < 0) r2 += length;
            const float a = ring[j + static_cast<size_t>(r) * ringChannels];
            const float b = ring[j + static_cast<size_t>(r2) * ringChannels];
            const float delayed = static_cast<float>(std::fma(static_cast<double>(b - a), frac, a));
            const int32_t next = (p + 1) % length;
            positions[j] = next;
            const float x = frame[j];
            // The write must follow both reads: at the longest delay, r is the very slot
            // overwritten here. What goes in is the input plus the delayed sample times the
            // feedback, so echoes repeat.
            ring[j + static_cast<size_t>(next) * ringChannels] =
                static_cast<float>(std::fma(static_cast<double>(delayed), feedback, x));
            const float dry = static_cast<float>((1.0 - mix) * x);
            frame[j] = static_cast<float>(static_cast<double>(delayed) * mix + dry);
        }
    }
}

// ---- Reverb

namespace
{
// Lengths in samples, used unchanged at every sample rate. 1116 samples last 23.25 ms at 48000 Hz
// and half of that at 96000 Hz.
constexpr int32_t kCombLengths[Reverb1Effect::kCombs] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllpassLengths[Reverb1Effect::kAllpasses] = {556, 441, 341, 225};
// The odd channels' buffers are this much longer.
constexpr int32_t kStereoSpread = 23;
constexpr float kFixedGain = 0.015f;
constexpr double kScaleRoom = 0.28f;
constexpr double kOffsetRoom = 0.7f;
constexpr double kScaleDamp = 0.4f;

// Zero and subnormal values become 0.
inline float Flush(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    // A float whose exponent bits are all 0 is zero or subnormal. Decaying feedback would
    // otherwise drift into subnormals, which many processors handle slowly.
    return (bits & 0x7f800000u) == 0 ? 0.0f : value;
}
} // namespace

Reverb1Effect::Reverb1Effect(const double* params, const DeviceFormat& format) : m_mix(LinearRamp::kDefaultLength)
{
    SetBypass(params[0]);
    // Size and damping come before Prepare, because Prepare copies the stored m_roomSize and
    // m_damp into each comb it creates.
    SetParam(kParamSize, params[1]);
    SetParam(kParamDamp, params[2]);
    m_mix.Reset(static_cast<float>(AudioEffect_Clamp(params[3], 0.0, 1.0)));
    Prepare(format);
}

Reverb1Effect::~Reverb1Effect()
{
    for (int32_t k = 0; k < AUDIO_EFFECT_MAX_CHANNELS; ++k) FreeChannel(k);
}

void Reverb1Effect::FreeChannel(int32_t channel)
{
    for (int32_t i = 0; i < kCombs; ++i)
    {
        ReverbComb& comb = m_combs[channel * kCombs + i];
        Audio_Free(comb.buffer);
        // Replacing the whole record drops the freed pointer along with the filter state, so
        // freeing the channel again does not release the block twice.
        comb = ReverbComb{};
    }
    for (int32_t i = 0; i < kAllpasses; ++i)
    {
        ReverbAllpass& allpass = m_allpasses[channel * kAllpasses + i];
        Audio_Free(allpass.buffer);
        allpass = ReverbAllpass{};
    }
}

// One missing buffer rules out the whole channel, which lets Process use the buffers of a ready
// channel without testing each one.
bool Reverb1Effect::ChannelReady(int32_t channel) const
{
    for (int32_t i = 0; i < kCombs; ++i)
        if (m_combs[channel * kCombs + i].buffer == nullptr) return false;
    for (int32_t i = 0; i < kAllpasses; ++i)
        if (m_allpasses[channel * kAllpasses + i].buffer == nullptr) return false;
    return true;
}

void Reverb1Effect::Prepare(const DeviceFormat& format)
{
    const int32_t n = std::clamp(format.channels, 0, AUDIO_EFFECT_MAX_CHANNELS);
    const int32_t m = m_channels;
    const float damp1 = static_cast<float>(AudioEffect_Clamp(m_damp, 0.0, 1.0));
    const float feedback = static_cast<float>(AudioEffect_Clamp(m_roomSize, 0.0, 1.0));
    // Only the difference in channel count is handled. Going from 2 to 6 channels builds channels
    // 2 to 5 and leaves the sounding reverb of 0 and 1 alone; going back frees 2 to 5; an equal
    // count changes no buffer.
    for (int32_t k = m; k < n; ++k)
    {
        FreeChannel(k);
        // Odd channels get longer buffers, for example 1139 instead of 1116 samples, so their
        // echoes do not coincide with those of the even channels.
        const int32_t spread = (k & 1) != 0 ? kStereoSpread : 0;
        for (int32_t i = 0; i < kCombs; ++i)
        {
            ReverbComb& comb = m_combs[k * kCombs + i];
            comb.size = kCombLengths[i] + spread;
            comb.buffer = static_cast<float*>(Audio_Allocate(sizeof(float) * static_cast<size_t>(comb.size)));
            comb.damp1 = damp1;
            // The two weights add up to 1, so the damping filter dulls high frequencies without
            // changing the level of a constant signal.
            comb.damp2 = 1.0f - damp1;
            comb.feedback = feedback;
        }
        for (int32_t i = 0; i < kAllpasses; ++i)
        {
            ReverbAllpass& allpass = m_allpasses[k * kAllpasses + i];
            allpass.size = kAllpassLengths[i] + spread;
            allpass.buffer = static_cast<float*>(Audio_Allocate(sizeof(float) * static_cast<size_t>(allpass.size)));
            allpass.feedback = 0.5f;
        }
    }
    for (int32_t k = n; k < m; ++k) FreeChannel(k);
    m_channels = n;
}

void Reverb1Effect::SetParam(int32_t index, double value)
{
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        break;
    case kParamSize:
    {
        // Maps the size to a comb feedback of 0.7 at 0, 0.84 at 0.5 and 0.98 at 1. Staying below 1
        // makes the reverb die away.
        m_roomSize = static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0) * kScaleRoom + kOffsetRoom);
        const float feedback = static_cast<float>(AudioEffect_Clamp(m_roomSize, 0.0, 1.0));
        // Combs lie channel after channel, so this range covers the active channels. Channels
        // added later take the stored m_roomSize in Prepare.
        for (int32_t i = 0; i < m_channels * kCombs; ++i) m_combs[i].feedback = feedback;
        break;
    }
    case kParamDamp:
    {
        // Full damping stores 0.4, so the filter still takes at least 0.6 of each new comb output.
        m_damp = static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0) * kScaleDamp);
        const float damp1 = static_cast<float>(AudioEffect_Clamp(m_damp, 0.0, 1.0));
        for (int32_t i = 0; i < m_channels * kCombs; ++i)
        {
            m_combs[i].damp1 = damp1;
            m_combs[i].damp2 = 1.0f - damp1;
        }
        break;
    }
    case kParamMix:
        m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0)));
        break;
    default:
        break;
    }
}

void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames)
{
    // Each frame holds `channels` samples whatever was prepared; only channels both counts cover
    // are reverberated, and a channel whose buffers could not be allocated passes through.
    const int32_t n = MinChannels(m_channels, channels);
    bool ready[AUDIO_EFFECT_MAX_CHANNELS];
    // Checked once per call rather than per sample, since buffers do not change inside the loop.
    for (int32_t k = 0; k < n; ++k) ready[k] = ChannelReady(k);
    const bool bypass = IsBypassed();
    for (int32_t f = 0; f < frames; ++f)
    {
        const float ramped = m_mix.Next();
        const float mix = bypass ? 0.0f : ramped;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t k = 0; k < n; ++k)
        {
            if (!ready[k]) continue;
            const float x = frame[k];
            // Scales the input down before the combs, whose feedback builds up level and whose
            // outputs are added together.
            const float in = x * kFixedGain;
            float sum = 0.0f;
            ReverbComb* combs = m_combs + k * kCombs;
            for (int32_t i = 0; i < kCombs; ++i)
            {
                ReverbComb& comb = combs[i];
                // The slot at index was written size frames ago. It has to be read before it is
                // overwritten below with the input plus the damped feedback.
                const float out = Flush(comb.buffer[comb.index]);
                comb.filterStore = Flush(out * comb.damp2 + comb.filterStore * comb.damp1);
                comb.buffer[comb.index] = in + comb.filterStore * comb.feedback;
                if (++comb.index >= comb.size) comb.index = 0;
                // The combs run in parallel: each gets the same input, and their undamped outputs
                // are summed.
                sum += out;
            }
            float wet = sum;
            ReverbAllpass* allpasses = m_allpasses + k * kAllpasses;
            for (int32_t i = 0; i < kAllpasses; ++i)
            {
                ReverbAllpass& allpass = allpasses[i];
                const float bo = Flush(allpass.buffer[allpass.index]);
                allpass.buffer[allpass.index] = wet + bo * allpass.feedback;
                // The allpasses run in series: each takes the previous one's output as wet. The
                // buffer is written first because it needs wet before this line replaces it.
                wet = bo - wet;
                if (++allpass.index >= allpass.size) allpass.index = 0;
            }
            frame[k] = wet * mix + (1.0f - mix) * x;
        }
    }
}

// ---- Tremolo

namespace
{
// Built once by the first oscillators and kept for the life of the process.
double* g_waveTables[TremoloEffect::kShapes] = {};
// Becomes true only once every shape has its table, so after a failed allocation the next
// oscillator constructed tries the missing ones again.
bool g_waveTablesBuilt = false;

// Each shape stays within 0 to 1, so the tremolo can lower the level but not raise it. In order:
// falling ramp, rising ramp, sine starting at its lowest point, square that is 0 and then 1, and
// triangle as the default.
double WaveEntry(int32_t shape, int32_t i)
{
    const double t = static_cast<double>(i) / TremoloEffect::kTableSize;
    switch (shape)
    {
    case 0:
        return 1.0 - t;
    case 1:
        return t;
    case 2:
        return (std::sin(2.0 * M_PI * t - M_PI / 2.0) + 1.0) * 0.5;
    case 3:
        return t < 0.5 ? 0.0 : 1.0;
    default:
        return t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t;
    }
}

void BuildWaveTables()
{
    if (g_waveTablesBuilt) return;
    int32_t built = 0;
    for (int32_t shape = 0; shape < TremoloEffect::kShapes; ++shape)
    {
        if (g_waveTables[shape] == nullptr)
        {
            auto* table = static_cast<double*>(Audio_Allocate(sizeof(double) * TremoloEffect::kTableSize));
            if (table != nullptr)
                for (int32_t i = 0; i < TremoloEffect::kTableSize; ++i) table[i] = WaveEntry(shape, i);
            g_waveTables[shape] = table;
        }
        if (g_waveTables[shape] != nullptr) ++built;
    }
    g_waveTablesBuilt = built == TremoloEffect::kShapes;
}

double WrapPhase(double phase)
{
    // Subtracting the floor also wraps negative phases: -0.25 becomes 0.75.
    phase -= std::floor(phase);
    // A tiny negative phase can round to exactly 1.0, which would index one entry past the end of
    // the table.
    return phase >= 1.0 ? 0.0 : phase;
}
} // namespace

Lfo::Lfo()
{
    BuildWaveTables();
}

double Lfo::Next()
{
    const double* table = shape >= 0 && shape < TremoloEffect::kShapes ? g_waveTables[shape] : nullptr;
    // Without a table the gain is 1, which leaves the sound unchanged, and the phase stands still.
    if (table == nullptr) return 1.0;
    const double scaled = phase * TremoloEffect::kTableSize;
    const int32_t k = static_cast<int32_t>(scaled);
    const double frac = scaled - k;
    // Interpolates between neighbouring entries; the modulo joins the last entry to the first. The
    // index k stays inside the table only while phase is in [0, 1), which the wrap below
    // maintains.
    const double v = table[k] + (table[(k + 1) % TremoloEffect::kTableSize] - table[k]) * frac;
    phase += increment;
    while (phase >= 1.0) phase -= 1.0;
    return v;
}

TremoloEffect::TremoloEffect(const double* params, const DeviceFormat& format)
{
    // Prepare stores the sample rate in the oscillators, and setting the rate parameter then
    // divides by it.
    Prepare(format);
    SetBypass(params[0]);
    SetParam(kParamRate, params[1]);
    SetParam(kParamOffset, params[3]);
    SetParam(kParamShape, params[4]);
    // Jump makes the first frame use the given intensity instead of gliding there from 0.
    m_intensity.Jump(AudioEffect_Clamp(params[2], 0.0, 1.0));
}

void TremoloEffect::Prepare(const DeviceFormat& format)
{
    for (Lfo& lfo : m_lfos)
    {
        lfo.sampleRate = format.sampleRate;
        // A sample rate of 0 or less gives an increment of 0, which avoids the division and holds
        // the oscillator still.
        lfo.increment = format.sampleRate > 0 ? lfo.frequency / format.sampleRate : 0.0;
    }
    // Read before the loop, which overwrites this phase too. All oscillators are realigned to it
    // plus their own offset: 0.9 with an offset of 0.25 becomes 0.15.
    const double p0 = m_lfos[0].phase;
    for (Lfo& lfo : m_lfos)
    {
        double phase = std::fmod(lfo.offset + p0, 1.0);
        if (phase < 0.0) phase += 1.0;
        lfo.phase = phase;
    }
}

void TremoloEffect::SetParam(int32_t index, double value)
{
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        break;
    case kParamRate:
    {
        const double rate = AudioEffect_Clamp(value, 0.0, 20.0);
        for (Lfo& lfo : m_lfos)
        {
            lfo.frequency = rate;
            lfo.increment = lfo.sampleRate > 0 ? rate / lfo.sampleRate : 0.0;
        }
        break;
    }
    case kParamIntensity:
        m_intensity.SetTarget(AudioEffect_Clamp(value, 0.0, 1.0));
        break;
    case kParamOffset:
    {
        const double offset = AudioEffect_Clamp(value, 0.0, 1.0);
        // Only odd channels are shifted; even ones keep their phase.
        for (int32_t k = 1; k < AUDIO_EFFECT_MAX_CHANNELS; k += 2)
        {
            Lfo& lfo = m_lfos[k];
            // Moves the phase by the change in offset, so setting the same offset twice has no
            // further effect. Going from 0.5 to 0 at phase 0.1 gives -0.4, wrapped to 0.6.
            lfo.phase = WrapPhase(lfo.phase + (offset - lfo.offset));
            lfo.offset = offset;
        }
        break;
    }
    case kParamShape:
    {
        // Truncated and clamped while still a double, so the cast sees a valid table index: 2.9
        // selects shape 2, and NaN selects shape 0.
        const double clamped = AudioEffect_Clamp(std::trunc(value), 0.0, kShapes - 1);
        for (Lfo& lfo : m_lfos) lfo.shape = static_cast<int32_t>(clamped);
        break;
    }
    default:
        break;
    }
}

void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t n = std::min(channels, AUDIO_EFFECT_MAX_CHANNELS);
    const bool bypass = IsBypassed();
    for (int32_t f = 0; f < frames; ++f)
    {
        const double intensity = m_intensity.Next();
        float* frame = samples + static_cast<size_t>(f) * n;
        for (int32_t k = 0; k < n; ++k)
        {
            // Advances before the bypass test, so the oscillators keep time while bypassed.
            const double v = m_lfos[k].Next();
            if (bypass) continue;
            const double x = frame[k];
            // Blends the modulated and the plain sample. With v at 0, an intensity of 1 silences
            // the sample and 0.5 halves it.
            frame[k] = static_cast<float>(intensity * (v * x) + static_cast<float>((1.0 - intensity) * x));
        }
    }
}
