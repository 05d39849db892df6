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
    for (int32_t f = 0; f < frames; ++f)
    {
        const double g = m_gain.Next();
        if (bypass || channels < 1) continue;
        float* frame = samples + static_cast<size_t>(f) * channels;
        for (int32_t c = 0; c < channels; ++c) frame[c] = static_cast<float>(g * frame[c]);
    }
}

void GainEffect::SetParam(int32_t index, double value)
{
    if (index == AUDIO_EFFECT_PARAM_BYPASS)
        SetBypass(value);
    else if (index == kParamGain)
        m_gain.Jump(AudioEffect_Clamp(value, 0.0, kMaxGain));
}
