/*
 * Two effects rework interleaved float frames in place, one frame at a time. The bitcrusher
 * scales, holds and rounds samples, then blends them with the input; the compressor turns the
 * loudest channel's overshoot in dB into one gain for the whole frame. SetParam clamps each value
 * and hands it to a smoother or an atomic, from which Process picks it up. Held samples, hold
 * counter and envelope carry over from one Process call to the next.
 */
#include "AudioEffect_Dynamics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMaxLevel = 1.7976931348623157e308;

// At most `high`; a value not above `low` (NaN included) becomes `low`.
double ClampAbove(double value, double low, double high)
{
    if (value > high) value = high;
    // A NaN fails the first test as well, so only this negated form catches it; `value < low`
    // would let it through.
    if (!(value > low)) value = low;
    return value;
}
} // namespace

// ---- Bitcrusher

BitcrusherEffect::BitcrusherEffect(const double* params)
{
    SetBypass(params[0]);
    // The start gain is jumped to, while later changes through SetParam only set the smoother's
    // target.
    m_gain.Jump(AudioEffect_Clamp(params[1], 0.0, kMaxLevel));
    SetParam(kParamFactor, params[2]);
    SetParam(kParamResolution, params[3]);
    m_mix.Reset(static_cast<float>(AudioEffect_Clamp(params[4], 0.0, 1.0)));
}

void BitcrusherEffect::SetParam(int32_t index, double value)
{
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        break;
    case kParamGain:
        m_gain.SetTarget(AudioEffect_Clamp(value, 0.0, kMaxLevel));
        break;
    case kParamFactor:
        // The lower bound of 1 keeps the modulo in Process from dividing by zero. The cast drops
        // fractions, so 2.9 holds for 2 frames.
        m_factor.store(static_cast<int32_t>(AudioEffect_Clamp(value, 1.0, 100.0)), std::memory_order_relaxed);
        break;
    case kParamResolution:
        // With at least 2 bits, the divisor for positive samples in Process stays at 1 or more.
        m_resolution.store(static_cast<int32_t>(AudioEffect_Clamp(value, 2.0, 16.0)), std::memory_order_relaxed);
        break;
    case kParamMix:
        m_mix.Set(static_cast<float>(AudioEffect_Clamp(value, 0.0, 1.0)));
        break;
    default:
        break;
    }
}

void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t n = std::clamp(channels, 0, AUDIO_EFFECT_MAX_CHANNELS);
    const bool bypass = IsBypassed();
    for (int32_t f = 0; f < frames; ++f)
    {
        const double gain = m_gain.Next();
        const float mix = m_mix.Next();
        // Half the number of levels: 16 bits give 32768, 2 bits give 2.
        const double steps = std::ldexp(1.0, m_resolution.load(std::memory_order_relaxed) - 1);
        float* frame = samples + static_cast<size_t>(f) * n;
        for (int32_t k = 0; k < n; ++k)
        {
            const float x = frame[k];
            // A new sample is taken only at count 0. With factor 4, frames 0, 4 and 8 are sampled
            // and each value serves four frames.
            const double h = m_counter == 0 ? std::clamp(gain * x, -1.0, 1.0) : m_held[k];
            if (bypass)
            {
                // Holding goes on during bypass, so switching back in mid-hold uses a recent
                // sample. This value is not yet rounded, which is why held values also pass
                // through the rounding below.
                if (m_counter == 0) m_held[k] = h;
                continue;
            }
            // Positive values have one step fewer, as in signed integers. With 2 bits, 0.6 rounds
            // to 1.0 (divisor 1) and -0.6 to -0.5 (divisor 2).
            const double d = h > 0.0 ? steps - 1.0 : steps;
            const double q = std::round(h * d) / d;
            m_held[k] = q;
            const float dry = static_cast<float>((1.0 - mix) * x);
            frame[k] = static_cast<float>(q * mix + dry);
        }
        // One counter serves all channels, so they sample on the same frame. The modulo also
        // brings it back into range when the factor shrinks.
        m_counter = (m_counter + 1) % m_factor.load(std::memory_order_relaxed);
    }
}

// ---- Compressor

void EnvelopeFollower::SetAttack(double seconds)
{
    attackTime = seconds;
    // After `seconds`, about 37% (1/e) of a step is still left. At 48000 Hz and 0.05 s the
    // coefficient is exp(-1/2400), about 0.99958.
    attackCoefficient = std::exp(-1.0 / (attackRate * seconds));
}

void EnvelopeFollower::SetRelease(double seconds)
{
    releaseTime = seconds;
    releaseCoefficient = std::exp(-1.0 / (releaseRate * seconds));
}

CompressorEffect::CompressorEffect(const double* params, const DeviceFormat& format)
{
    // The rates must be set before the times: at rate 0 the exponent would be minus infinity and
    // the coefficient 0.
    m_follower.attackRate = format.sampleRate;
    m_follower.releaseRate = format.sampleRate;
    m_follower.SetAttack(0.05);
    m_follower.SetRelease(0.25);
    SetBypass(params[0]);
    m_inGain.Jump(AudioEffect_Clamp(params[1], 0.0, kMaxLevel));
    SetParam(kParamThreshold, params[2]);
    SetParam(kParamRatio, params[3]);
    SetParam(kParamAttack, params[4]);
    SetParam(kParamRelease, params[5]);
    m_outGain.Jump(AudioEffect_Clamp(params[6], 0.0, kMaxLevel));
}

void CompressorEffect::SetParam(int32_t index, double value)
{
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        break;
    case kParamInGain:
        m_inGain.SetTarget(AudioEffect_Clamp(value, 0.0, kMaxLevel));
        break;
    case kParamThreshold:
        // The floor of 0.001 is -60 dB and keeps the logarithm in Process finite.
        m_threshold.store(ClampAbove(value, 0.001, 1.0));
        break;
    case kParamRatio:
        // A ratio of at least 1 means the envelope can only lower the level, never raise it.
        m_ratio.store(ClampAbove(value, 1.0, kMaxLevel));
        break;
    case kParamAttack:
        m_attack.store(ClampAbove(value, 0.001, 0.1));
        break;
    case kParamRelease:
        m_release.store(ClampAbove(value, 0.01, 1.0));
        break;
    case kParamOutGain:
        m_outGain.SetTarget(AudioEffect_Clamp(value, 0.0, kMaxLevel));
        break;
    default:
        break;
    }
}

void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const int32_t n = std::clamp(channels, 0, AUDIO_EFFECT_MAX_CHANNELS);
    double scaled[AUDIO_EFFECT_MAX_CHANNELS];
    for (int32_t f = 0; f < frames; ++f)
    {
        const double inGain = m_inGain.Next();
        float* frame = samples + static_cast<size_t>(f) * n;
        // The peak is taken across channels after the input gain, so one reduction applies to all
        // and their balance is kept.
        double peak = 0.0;
        for (int32_t k = 0; k < n; ++k)
        {
            scaled[k] = inGain * frame[k];
            peak = std::max(peak, std::fabs(scaled[k]));
        }
        const double threshold = m_threshold.load();
        const double ratio = m_ratio.load();
        const double attack = m_attack.load();
        const double release = m_release.load();
        // Silence gives -inf, which the max turns into no overshoot.
        const double over = std::max(20.0 * std::log10(peak) - 20.0 * std::log10(threshold), 0.0);
        if (attack != m_follower.attackTime) m_follower.SetAttack(attack);
        if (release != m_follower.releaseTime) m_follower.SetRelease(release);
        const double c = over > m_envelope ? m_follower.attackCoefficient : m_follower.releaseCoefficient;
        // Moves the envelope towards the overshoot by the share 1 - c. With c = 0.9 and an
        // overshoot of 10 dB, it goes from 0 to 1, then to 1.9.
        m_envelope = over + c * (m_envelope - over);
        // Bypass leaves only after the envelope update, so the follower keeps tracking and the
        // right reduction is ready when bypass ends.
        if (IsBypassed()) continue;
        // An overshoot of 12 dB at ratio 4 should leave 3 dB, so the gain is -9 dB, about 0.355.
        const double reduction = std::pow(10.0, (m_envelope / ratio - m_envelope) / 20.0);
        const double outGain = m_outGain.Next();
        for (int32_t k = 0; k < n; ++k) frame[k] = static_cast<float>(outGain * (reduction * scaled[k]));
    }
}
