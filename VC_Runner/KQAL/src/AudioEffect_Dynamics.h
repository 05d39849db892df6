// The level effects besides the gain: a bitcrusher that holds samples and quantises them, and a
// peak compressor whose envelope follows the loudest channel in decibels.
#pragma once

#include "AudioEffect.h"

#include <atomic>

class BitcrusherEffect : public AudioEffect
{
  public:
    static constexpr int32_t kParamGain = 1;
    static constexpr int32_t kParamFactor = 2;
    static constexpr int32_t kParamResolution = 3;
    static constexpr int32_t kParamMix = 4;

    // The block holds {bypass, gain, factor, resolution, mix}.
    explicit BitcrusherEffect(const double* params);

    void Prepare(const DeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

  private:
    OnePoleSmoother m_gain;
    std::atomic<int32_t> m_factor{1};
    std::atomic<int32_t> m_resolution{16};
    LinearRamp m_mix;
    double m_held[AUDIO_EFFECT_MAX_CHANNELS] = {};
    int32_t m_counter = 0;
};

// Attack and release coefficients for the rate given at construction; a coefficient is computed
// again only when its time changes.
struct EnvelopeFollower
{
    double attackCoefficient = 0.0;
    int32_t attackRate = 0;
    double releaseCoefficient = 0.0;
    int32_t releaseRate = 0;
    double attackTime = 0.0;
    double releaseTime = 0.0;

    void SetAttack(double seconds);
    void SetRelease(double seconds);
};

class CompressorEffect : public AudioEffect
{
  public:
    static constexpr int32_t kParamInGain = 1;
    static constexpr int32_t kParamThreshold = 2;
    static constexpr int32_t kParamRatio = 3;
    static constexpr int32_t kParamAttack = 4;
    static constexpr int32_t kParamRelease = 5;
    static constexpr int32_t kParamOutGain = 6;

    // The block holds {bypass, ingain, threshold, ratio, attack, release, outgain}.
    CompressorEffect(const double* params, const DeviceFormat& format);

    void Prepare(const DeviceFormat&) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    // The smoothed overshoot in dB (render thread's value).
    double GetEnvelope() const { return m_envelope; }

  private:
    OnePoleSmoother m_inGain;
    std::atomic<double> m_threshold{0.125};
    std::atomic<double> m_ratio{4.0};
    std::atomic<double> m_attack{0.05};
    std::atomic<double> m_release{0.25};
    OnePoleSmoother m_outGain;
    double m_envelope = 0.0;
    EnvelopeFollower m_follower;
};
