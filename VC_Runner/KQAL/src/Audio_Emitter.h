// A positional sound source of the game world with its falloff, gain, pitch, listener mask, mixer
// bus and the voices that play on it.
#pragma once

#include <cstdint>
#include <vector>

class MixerBus;
struct AudioNoise;

class AudioEmitter
{
  public:
    // The defaults, then the main bus of the mixer (when there is one).
    AudioEmitter();
    // Leaves its bus's emitter list.
    ~AudioEmitter();
    AudioEmitter(const AudioEmitter&) = delete;
    AudioEmitter& operator=(const AudioEmitter&) = delete;
    // The defaults again for a reused slot; the voice list is emptied, its storage kept.
    void Reset();

    // Into the first empty slot or one whose voice is no longer active, else appended.
    void AddNoise(AudioNoise* voice);
    // Empties the voice's slot and clears its emitter link.
    void RemoveNoise(AudioNoise* voice);
    const std::vector<AudioNoise*>& GetNoises() const { return voices; }

    MixerBus* GetBus() const { return bus; }
    // Stores the bus and makes it the bus of each listed voice's device source.
    void SetBus(MixerBus* target);

    float position[3] = {};
    float velocity[3] = {};
    bool active = false;
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<AudioNoise*> voices;
    MixerBus* bus = nullptr;

  private:
    void SetDefaults();
};

// The listener mask that new and reset emitters take (1 at start-up).
uint32_t AudioEmitter_DefaultListenerMask();
void AudioEmitter_SetDefaultListenerMask(uint32_t mask);

// The emitter table: an index names an emitter when it is not -1, lies inside the table and the
// entry is active. Entries stay until shut-down; freeing only clears the active flag.
AudioEmitter* Audio_FindEmitter(int32_t index);
std::vector<AudioEmitter*>& Audio_Emitters();
// Frees every emitter and empties the table (shut-down).
void Audio_FreeEmitters();

// The falloff model index (0..8) and the device distance model it maps to (-1, logged, for an
// index outside the table).
int32_t Audio_FalloffModel();
void Audio_SetFalloffModelIndex(int32_t index);
int32_t Audio_FalloffDeviceModel();
