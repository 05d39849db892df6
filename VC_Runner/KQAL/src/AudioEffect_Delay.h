// The time effects: an interpolated feedback delay of up to five seconds, a comb-and-allpass
// reverberator with eight parallel combs and four series allpasses per channel, and a tremolo
// driven by one table oscillator per channel.
#pragma once

#include "AudioBuffer.h"
#include "AudioEffect.h"

// One ring per channel: channel c of ring row r is sample (c, r). Each channel remembers the row
// it wrote last.
class DelayLine : public AudioBuffer
{
  public:
    DelayLine() = default;
    ~DelayLine() override;
    // Clears every ring; the positions restart at 0 only when the channel count outgrows the
    // capacity. A failed allocation leaves no channels.
    void Resize(int32_t channels, int32_t frames) override;
    int32_t* GetPositions() { return m_positions; }

  private:
    int32_t* m_positions = nullptr;
};

class DelayEffect : public AudioEffect
{
  public:
    static constexpr int32_t kParamTime = 1;
    static constexpr int32_t kParamFeedback = 2;
    static constexpr int32_t kParamMix = 3;

    // The block holds {bypass, time, feedback, mix}.
    DelayEffect(const double* params, const DeviceFormat& format);

    void Prepare(const DeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    const DelayLine& GetLine() const { return m_line; }

  private:
    LinearRamp m_time;
    LinearRamp m_feedback;
    LinearRamp m_mix;
    DelayLine m_line;
    int32_t m_sampleRate = 0;
};

struct ReverbComb
{
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float damp1 = 0.0f;
    float damp2 = 0.0f;
    float feedback = 0.0f;
    float filterStore = 0.0f;
};

struct ReverbAllpass
{
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float feedback = 0.0f;
};

class Reverb1Effect : public AudioEffect
{
  public:
    static constexpr int32_t kParamSize = 1;
    static constexpr int32_t kParamDamp = 2;
    static constexpr int32_t kParamMix = 3;
    static constexpr int32_t kCombs = 8;
    static constexpr int32_t kAllpasses = 4;

    // The block holds {bypass, size, damp, mix}.
    Reverb1Effect(const double* params, const DeviceFormat& format);
    ~Reverb1Effect() override;
    Reverb1Effect(const Reverb1Effect&) = delete;
    Reverb1Effect& operator=(const Reverb1Effect&) = delete;

    void Prepare(const DeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    int32_t GetChannels() const { return m_channels; }

  private:
    void FreeChannel(int32_t channel);
    // False when one of the channel's buffers could not be allocated.
    bool ChannelReady(int32_t channel) const;

    ReverbComb m_combs[kCombs * AUDIO_EFFECT_MAX_CHANNELS];
    ReverbAllpass m_allpasses[kAllpasses * AUDIO_EFFECT_MAX_CHANNELS];
    LinearRamp m_mix;
    float m_roomSize = 0.0f;
    float m_damp = 0.0f;
    int32_t m_channels = 0;
};

// A wave-table oscillator: 512 entries, linear interpolation, phase in [0, 1).
struct Lfo
{
    int32_t sampleRate = 48000;
    int32_t shape = 0;
    double frequency = 1.0;
    double phase = 0.0;
    double increment = 0.0;
    double offset = 0.0;

    Lfo();
    // The value at the current phase, then one step on. 1 when the shape's table is missing.
    double Next();
};

class TremoloEffect : public AudioEffect
{
  public:
    static constexpr int32_t kParamRate = 1;
    static constexpr int32_t kParamIntensity = 2;
    static constexpr int32_t kParamOffset = 3;
    static constexpr int32_t kParamShape = 4;
    static constexpr int32_t kShapes = 5;
    static constexpr int32_t kTableSize = 512;

    // The block holds {bypass, rate, intensity, offset, shape}.
    TremoloEffect(const double* params, const DeviceFormat& format);

    void Prepare(const DeviceFormat& format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    const Lfo& GetLfo(int32_t channel) const { return m_lfos[channel]; }

  private:
    OnePoleSmoother m_intensity;
    Lfo m_lfos[AUDIO_EFFECT_MAX_CHANNELS];
};
