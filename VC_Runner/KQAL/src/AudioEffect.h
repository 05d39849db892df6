// The effect framework: the device-dependent base, the effect base with its id and bypass switch,
// the two parameter smoothers and the factory that builds an effect from a type and a parameter
// block (element 0 bypass, then the class's parameters in SetParam order).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The output device's format, for which every effect is built.
struct DeviceFormat
{
    int32_t sampleRate = 48000;
    int32_t channels = 2;
};

class DeviceDependent
{
  public:
    virtual void Prepare(const DeviceFormat& format) = 0;
    virtual ~DeviceDependent() = default;
};

// Effects handle at most this many interleaved channels.
constexpr int32_t AUDIO_EFFECT_MAX_CHANNELS = 8;

enum AudioEffectType : int32_t
{
    AUDIO_EFFECT_BITCRUSHER = 0,
    AUDIO_EFFECT_DELAY = 1,
    AUDIO_EFFECT_GAIN = 2,
    AUDIO_EFFECT_HPF2 = 3,
    AUDIO_EFFECT_LPF2 = 4,
    AUDIO_EFFECT_REVERB1 = 5,
    AUDIO_EFFECT_TREMOLO = 6,
    AUDIO_EFFECT_PEAKEQ = 7,
    AUDIO_EFFECT_HISHELF = 8,
    AUDIO_EFFECT_LOSHELF = 9,
    AUDIO_EFFECT_EQ = 10,
    AUDIO_EFFECT_COMPRESSOR = 11,
};

// The parameter index of the bypass switch in every class.
constexpr int32_t AUDIO_EFFECT_PARAM_BYPASS = 0;

// Every construction takes the next id of one process-wide counter (main thread only).
class AudioEffect : public DeviceDependent
{
  public:
    AudioEffect();
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    // Index 0 is the bypass switch; an index the class does not know changes nothing.
    virtual void SetParam(int32_t index, double value) = 0;

    int32_t GetId() const { return m_id; }
    bool IsBypassed() const { return m_bypass.load(std::memory_order_relaxed); }
    // Clamps to [0, 1]; any value above 0 bypasses. Returns the clamped value.
    double SetBypass(double value);

  protected:
    int32_t m_id;
    std::atomic<bool> m_bypass{false};
};

// Clamps to [low, high]; NaN gives low.
double AudioEffect_Clamp(double value, double low, double high);

// Moves a float parameter to its target in equal steps over `length` frames. The render thread
// steps it while the API thread may set it; each field is one aligned word.
class LinearRamp
{
  public:
    static constexpr int32_t kDefaultLength = 720;
    explicit LinearRamp(int32_t length = kDefaultLength) : m_length(length) {}
    // Restarts the ramp from the current value.
    void Set(float value);
    // Jumps to the value with no ramp (construction).
    void Reset(float value);
    // One frame: call before using the value.
    float Next();
    float Current() const { return m_current.load(std::memory_order_relaxed); }
    float Target() const { return m_target.load(std::memory_order_relaxed); }

  private:
    std::atomic<float> m_target{0.0f};
    std::atomic<float> m_current{0.0f};
    std::atomic<float> m_step{0.0f};
    std::atomic<int32_t> m_remaining{0};
    int32_t m_length;
};

// A one-pole low-pass pulling a double toward its target each frame (200 Hz at 48 kHz, the same
// coefficients at every rate).
class OnePoleSmoother
{
  public:
    static constexpr double kA = 0.02584021599565367;
    static constexpr double kB = 0.9741597840043463;
    void SetTarget(double value) { m_target.store(value, std::memory_order_relaxed); }
    double Target() const { return m_target.load(std::memory_order_relaxed); }
    // Target and current value at once.
    void Jump(double value);
    // One frame: call before using the value.
    double Next();
    double Current() const { return m_current; }
    bool JumpPending() const { return m_jump.load(std::memory_order_relaxed); }

  private:
    std::atomic<double> m_target{0.0};
    // The render thread's value; a jump set by the API thread is taken over at its next frame.
    double m_current = 0.0;
    std::atomic<double> m_jumpValue{0.0};
    std::atomic<bool> m_jump{false};
};

// Builds an effect of `type` from its parameter block (as long as the type's block) for `format`;
// empty for a type outside 0..11 or without a block.
std::shared_ptr<AudioEffect> CreateAudioEffect(int32_t type, const double* params, const DeviceFormat* format);
