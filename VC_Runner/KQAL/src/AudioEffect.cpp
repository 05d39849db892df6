/*
 * Supplies the parts that effects share: bypass, clamping, two parameter smoothers and the
 * factory. Control calls store a target in a smoother, and the processing loop calls Next once a
 * frame to move the current value toward it. The smoother state that both sides touch is atomic,
 * so neither side takes a lock.
 */
#include "AudioEffect.h"

#include "AudioEffect_Delay.h"
#include "AudioEffect_Dynamics.h"
#include "AudioEffect_Filter.h"
#include "AudioEffect_Gain.h"

#include <cmath>

namespace
{
// A plain integer, so two threads constructing effects at once could get the same id.
int32_t g_audioEffectCounter = 0;
} // namespace

AudioEffect::AudioEffect() : m_id(g_audioEffectCounter++) {}

double AudioEffect::SetBypass(double value)
{
    const double clamped = AudioEffect_Clamp(value, 0.0, 1.0);
    // A value of 0.2 bypasses and is still returned as 0.2. NaN is clamped to 0 and so turns the
    // bypass off.
    m_bypass.store(clamped != 0.0, std::memory_order_relaxed);
    return clamped;
}

double AudioEffect_Clamp(double value, double low, double high)
{
    // The comparison is negated because it is false for NaN, which must take this branch too.
    if (!(value >= low)) return low;
    if (value > high) return high;
    return value;
}

void LinearRamp::Set(float value)
{
    m_target.store(value, std::memory_order_relaxed);
    // With a length of 720, going from 0 to 1 gives steps of about 0.00139. A call in the middle
    // of a ramp starts from the value reached so far and takes the full length again.
    const double step = (static_cast<double>(value) - m_current.load(std::memory_order_relaxed)) / m_length;
    m_step.store(static_cast<float>(step), std::memory_order_relaxed);
    m_remaining.store(m_length, std::memory_order_relaxed);
}

void LinearRamp::Reset(float value)
{
    m_target.store(value, std::memory_order_relaxed);
    m_current.store(value, std::memory_order_relaxed);
    m_step.store(0.0f, std::memory_order_relaxed);
    m_remaining.store(0, std::memory_order_relaxed);
}

float LinearRamp::Next()
{
    const int32_t remaining = m_remaining.load(std::memory_order_relaxed);
    if (remaining > 0)
    {
        m_current.store(m_current.load(std::memory_order_relaxed) + m_step.load(std::memory_order_relaxed),
                        std::memory_order_relaxed);
        m_remaining.store(remaining - 1, std::memory_order_relaxed);
    }
    else
    {
        // The first call after the last step lands exactly on the target, dropping the rounding
        // error that the added steps have gathered.
        m_current.store(m_target.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_step.store(0.0f, std::memory_order_relaxed);
        m_remaining.store(0, std::memory_order_relaxed);
    }
    return m_current.load(std::memory_order_relaxed);
}

void OnePoleSmoother::Jump(double value)
{
    m_target.store(value, std::memory_order_relaxed);
    m_jumpValue.store(value, std::memory_order_relaxed);
    // Release pairs with the acquire in Next, so a thread that sees the flag also sees the jump
    // value stored before it.
    m_jump.store(true, std::memory_order_release);
}

double OnePoleSmoother::Next()
{
    // The plain load comes first so that frames without a jump avoid the costlier atomic exchange.
    if (m_jump.load(std::memory_order_relaxed) && m_jump.exchange(false, std::memory_order_acquire))
        m_current = m_jumpValue.load(std::memory_order_relaxed);
    // The two coefficients add up to 1, so a value that has reached its target stays there. From 0
    // toward 1 the first frames give about 0.026 and 0.051.
    m_current = std::fma(m_target.load(std::memory_order_relaxed), kA, m_current * kB);
    return m_current;
}

std::shared_ptr<AudioEffect> CreateAudioEffect(int32_t type, const double* params, const DeviceFormat* format)
{
    const DeviceFormat fallback{};
    const DeviceFormat& f = format != nullptr ? *format : fallback;
    if (params == nullptr) return {};
    switch (type)
    {
    case AUDIO_EFFECT_BITCRUSHER:
        return std::make_shared<BitcrusherEffect>(params);
    case AUDIO_EFFECT_DELAY:
        return std::make_shared<DelayEffect>(params, f);
    case AUDIO_EFFECT_GAIN:
        return std::make_shared<GainEffect>(params, f);
    case AUDIO_EFFECT_HPF2:
        return std::make_shared<HPF2Effect>(params, f);
    case AUDIO_EFFECT_LPF2:
        return std::make_shared<LPF2Effect>(params, f);
    case AUDIO_EFFECT_REVERB1:
        return std::make_shared<Reverb1Effect>(params, f);
    case AUDIO_EFFECT_TREMOLO:
        return std::make_shared<TremoloEffect>(params, f);
    case AUDIO_EFFECT_PEAKEQ:
        return std::make_shared<PeakEQEffect>(params, f);
    case AUDIO_EFFECT_HISHELF:
        return std::make_shared<HiShelfEffect>(params, f);
    case AUDIO_EFFECT_LOSHELF:
        return std::make_shared<LoShelfEffect>(params, f);
    case AUDIO_EFFECT_EQ:
        return std::make_shared<EQEffect>(params);
    case AUDIO_EFFECT_COMPRESSOR:
        return std::make_shared<CompressorEffect>(params, f);
    default:
        return {};
    }
}
