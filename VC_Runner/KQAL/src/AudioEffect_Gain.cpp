#include "AudioEffect_Gain.h"

GainEffect::GainEffect(const double* params, const DeviceFormat&)
{
    SetBypass(params != nullptr ? params[0] : 0.0);
    SetParam(kParamGain, params != nullptr ? params[1] : 1.0);
}

GainEffect::GainEffect()
{
    m_gain.Jump(1.0);
}

void GainEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    const bool bypass = IsBypassed();
    int32_t f = 0;
    double g = 0.0;
    for (; f < frames; ++f)
    {
        const double previous = m_gain.Current();
        g = m_gain.Next();
        if (!bypass && channels >= 1)
        {
            float* frame = samples + static_cast<size_t>(f) * channels;
            for (int32_t c = 0; c < channels; ++c) frame[c] = static_cast<float>(g * frame[c]);
        }
        // Once the smoother stands still it stays there for the rest of the buffer (its target
        // is read once per buffer): the remaining frames take the same gain.
        if (g == previous && !m_gain.JumpPending())
        {
            ++f;
            break;
        }
    }
    if (f >= frames || bypass || channels < 1 || g == 1.0) return;
    const size_t count = static_cast<size_t>(frames - f) * channels;
    float* rest = samples + static_cast<size_t>(f) * channels;
    for (size_t i = 0; i < count; ++i) rest[i] = static_cast<float>(g * rest[i]);
}

void GainEffect::SetParam(int32_t index, double value)
{
    if (index == AUDIO_EFFECT_PARAM_BYPASS)
        SetBypass(value);
    else if (index == kParamGain)
        m_gain.Jump(AudioEffect_Clamp(value, 0.0, kMaxGain));
}
