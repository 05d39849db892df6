// The biquad filters (high-pass, low-pass, peaking band, high and low shelf) and the equaliser
// that runs up to eight band effects in series. Coefficients are computed in double from a
// single-precision 2π whenever a parameter or the sample rate changes; the per-channel history is
// float, at most 8 channels.
#pragma once

#include "AudioBuffer.h"
#include "AudioEffect.h"

#include <array>
#include <memory>

// The shared body of the five filters: which of them it is picks the coefficient formulas and
// whether index 3 (the linear gain) exists.
class BiquadEffect : public AudioEffect
{
  public:
    enum Kind : int32_t
    {
        kHighPass,
        kLowPass,
        kPeak,
        kHighShelf,
        kLowShelf,
    };
    static constexpr int32_t kParamFrequency = 1;
    static constexpr int32_t kParamQ = 2;
    static constexpr int32_t kParamGain = 3;
    static constexpr double kMinGain = 0.000001;
    static constexpr double kMaxGain = 1.7976931348623157e308;

    void Prepare(const DeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    double GetFrequency() const { return m_frequency; }
    double GetQ() const { return m_q; }
    double GetGain() const { return m_gain; }
    // |H(e^jω)| of the current coefficients at `frequency` Hz.
    double Magnitude(double frequency) const;

  protected:
    // The block holds {bypass, frequency, q} and, for the band and shelves, gain.
    BiquadEffect(Kind kind, const double* params, const DeviceFormat& format);

  private:
    void UpdateCoefficients();

    Kind m_kind;
    int32_t m_sampleRate;
    double m_frequency = 10.0;
    double m_q = 1.0;
    double m_gain = 1.0;
    double m_b0 = 1.0, m_b1 = 0.0, m_b2 = 0.0, m_a1 = 0.0, m_a2 = 0.0;
    float m_x1[AUDIO_EFFECT_MAX_CHANNELS] = {};
    float m_x2[AUDIO_EFFECT_MAX_CHANNELS] = {};
    float m_y1[AUDIO_EFFECT_MAX_CHANNELS] = {};
    float m_y2[AUDIO_EFFECT_MAX_CHANNELS] = {};
};

class HPF2Effect : public BiquadEffect
{
  public:
    HPF2Effect(const double* params, const DeviceFormat& format) : BiquadEffect(kHighPass, params, format) {}
};

class LPF2Effect : public BiquadEffect
{
  public:
    LPF2Effect(const double* params, const DeviceFormat& format) : BiquadEffect(kLowPass, params, format) {}
};

class PeakEQEffect : public BiquadEffect
{
  public:
    PeakEQEffect(const double* params, const DeviceFormat& format) : BiquadEffect(kPeak, params, format) {}
};

class HiShelfEffect : public BiquadEffect
{
  public:
    HiShelfEffect(const double* params, const DeviceFormat& format) : BiquadEffect(kHighShelf, params, format) {}
};

class LoShelfEffect : public BiquadEffect
{
  public:
    LoShelfEffect(const double* params, const DeviceFormat& format) : BiquadEffect(kLowShelf, params, format) {}
};

// Eight weak band slots run in order on the same samples; the equaliser never keeps a band alive,
// so a band that dies elsewhere is skipped from the next buffer on.
class EQEffect : public AudioEffect
{
  public:
    static constexpr int32_t kBands = 8;

    // The block holds {bypass}.
    explicit EQEffect(const double* params);

    void Prepare(const DeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    // Replaces band `index` (0..7) under the mixer lock; false, and nothing changed, for any other
    // index.
    bool SetBand(int32_t index, std::weak_ptr<AudioEffect> band);

  private:
    std::array<std::weak_ptr<AudioEffect>, kBands> m_bands;
    AudioBuffer m_dry;
};
