// The mixer: every playing source is mixed into one bus, each bus runs its eight effect slots and
// its gain stage, the buses are summed into the main bus, and the main bus becomes the device
// buffer. The mixer mutex serialises what the render thread reads: buses, slots and bus buffers.
#pragma once

#include "AudioBuffer.h"
#include "AudioEffect.h"
#include "AudioEffect_Gain.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class AudioEmitter;

constexpr int32_t MIXER_BUS_EFFECT_SLOTS = 8;

class MixerBus
{
  public:
    MixerBus(void* mixerMutex, bool isMain);
    MixerBus(const MixerBus&) = delete;
    MixerBus& operator=(const MixerBus&) = delete;

    uint32_t GetId() const { return m_id; }
    bool IsBypassed() const { return m_bypass.load(std::memory_order_relaxed); }
    void SetBypass(bool bypass) { m_bypass.store(bypass, std::memory_order_relaxed); }
    double GetGain() const { return m_gain.GetGain(); }
    // Clamped to [0, largest double]; applies from the next buffer.
    void SetGain(double gain) { m_gain.SetGain(gain); }
    // Empty outside slots 0..7.
    std::shared_ptr<AudioEffect> GetEffect(int32_t slot) const;
    // Ignored outside slots 0..7; the slot changes (and its old effect is released) under the lock.
    void SetEffect(int32_t slot, std::shared_ptr<AudioEffect> effect);
    AudioBuffer* GetBuffer() { return &m_buffer; }
    void AddEmitter(AudioEmitter* emitter);
    const std::vector<AudioEmitter*>& GetEmitters() const { return m_emitters; }
    // The chain on the bus buffer: nothing when bypassed or (other than the main bus) without
    // emitters; else the slots in order, then the gain stage.
    void Process(float* samples, int32_t channels, int32_t frames);

  private:
    friend class AudioMixer;
    uint32_t m_id;
    std::atomic<bool> m_bypass{false};
    GainEffect m_gain;
    std::array<std::shared_ptr<AudioEffect>, MIXER_BUS_EFFECT_SLOTS> m_effects;
    AudioBuffer m_buffer;
    std::vector<AudioEmitter*> m_emitters;
    void* m_mixerMutex;
    bool m_isMain;
};

class AudioMixer
{
  public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void* GetMutex() const { return m_mutex; }
    MixerBus* GetMainBus() { return m_mainBus; }
    uint32_t CreateBus();
    // Moves the bus's emitters to the main bus in order, then frees it. Nothing for a pointer that
    // is not a listed bus (the main bus among them).
    void DestroyBus(MixerBus* bus);
    MixerBus* FindBus(int32_t id);
    const std::vector<MixerBus*>& GetBuses() const { return m_buses; }
    void MoveEmitter(AudioEmitter* emitter, MixerBus* target);
    void MoveEmitterToMain(AudioEmitter* emitter) { MoveEmitter(emitter, m_mainBus); }
    // Takes an emitter that ends off its bus's list.
    void ForgetEmitter(AudioEmitter* emitter);

    // Registers a new effect of `type` built for the current output format and returns its id;
    // -1 (and nothing registered) when the factory makes no effect of that type.
    int32_t CreateEffect(int32_t type, const double* params);
    void DestroyEffect(int32_t id);
    std::shared_ptr<AudioEffect> FindEffect(int32_t id) const;

    // Clears the scratch block to (source channels, frames) and every bus buffer to
    // (output channels, frames).
    void PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames);
    AudioBuffer* GetScratchBuffer() { return &m_scratch; }
    // Runs each bus and sums it into the main bus, runs the main bus and adds it into `out`.
    void MixBuses(float* out, int32_t channels, int32_t frames);

  private:
    void* m_mutex;
    MixerBus* m_mainBus;
    std::vector<MixerBus*> m_buses;
    AudioBuffer m_scratch;
    std::unordered_map<int32_t, std::shared_ptr<AudioEffect>> m_effects;
};

// The current output device's format ({0, 0} without a device).
DeviceFormat AudioMixer_CurrentFormat();
