// The gain effect: a smoothed volume control, also every bus's gain stage. A gain change moves
// the target and the smoothed value together, so it is heard from the next buffer.
#pragma once

#include "AudioEffect.h"

class GainEffect : public AudioEffect
{
  public:
    static constexpr int32_t kParamGain = 1;
    static constexpr double kMaxGain = 1.7976931348623157e308;

    // The block holds {bypass, gain}.
    GainEffect(const double* params, const DeviceFormat& format);
    // A bus's gain stage: gain 1, no bypass.
    GainEffect();

    void Prepare(const DeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    void SetGain(double gain) { SetParam(kParamGain, gain); }
    double GetGain() const { return m_gain.Target(); }

  private:
    OnePoleSmoother m_gain;
};
