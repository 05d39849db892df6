// A voice: the record that plays one sound on one pre-generated device source (entry i of the
// voice list owns source i), the sound asset it plays, and the play request that configures it.
#pragma once

#include "GainFade.h"
#include "KQAL.h"

#include <cstdint>
#include <string>

class AudioEmitter;
class MixerBus;
struct AudioNoise;

// The priority of a voice that fades to a stop: the lowest float.
constexpr float AUDIO_STOPPING_PRIORITY = -3.4028235e38f;
constexpr float AUDIO_SMALLEST_NORMAL_FLOAT = 1.1754944e-38f;

struct SoundAsset
{
    std::string name;
    GainFade gain;
    float pitch = 1.0f;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    const uint8_t* data = nullptr; // {uint32 byte count, then the encoded bytes}
    int32_t userValue = 0;
    int32_t groupIndex = -1;
    int32_t buffer = 0; // <= 0: none; -1 after release
    bool streamedFromFile = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    const uint8_t* encodedData = nullptr;
    int32_t encodedSize = 0;
    std::string path;
    bool hasPath = false;
    double duration = -1.0;
    int32_t sampleRate = 0;
    int32_t channelCount = 1;
    float startPosition = 0.0f;
    int32_t groupId = 0;
    int32_t bytesPerSample = 0;
    int32_t channelLayout = 0;
    AudioNoise* queueVoice = nullptr;
    bool isQueue = false;
    bool queueEvents = false;
    // Decoding tasks that read the asset's data in memory (library thread only).
    int32_t decodingTasks = 0;

    // Played through a decoding task.
    bool NeedsDecoding() const { return streamedFromFile || compressed; }
};

struct AudioNoise
{
    bool active = false;
    bool stopping = false;
    bool decoded = false; // plays through a decoding task
    int32_t sourceIndex = -1;
    int32_t soundInstanceId = -1;
    int32_t assetId = -1;
    float priority = 1.0f;
    bool loop = false;
    GainFade gain;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};

struct AudioPlayRequest
{
    // From the caller's parameters; the asset and the emitter are looked up.
    explicit AudioPlayRequest(const AudioPlayParams& params);
    // The minimal request of play queues and sync groups.
    AudioPlayRequest(int32_t assetId, bool loop, float priority);

    int32_t type = 0;
    float position[3] = {};
    float falloffReference = 0.0f;
    float falloffMax = 1.0f;
    float falloffFactor = 1.0f;
    SoundAsset* asset = nullptr;
    int32_t assetId = -1;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

// True when the request is refused (logs the group and emitter refusals).
bool ValidatePlayRequest(const AudioPlayRequest& request);
// Sets a picked voice up from the request (a new instance id among it), then its source.
void InitNoiseFromRequest(AudioNoise* voice, const AudioPlayRequest& request);
float GetEffectiveGain(const AudioNoise* voice);
float GetStartOffset(const AudioNoise* voice);
float GetEffectivePitch(const AudioNoise* voice);
uint32_t GetListenerMask(const AudioNoise* voice);
MixerBus* GetVoiceBus(const AudioNoise* voice);
void ConfigureSource(AudioNoise* voice, const AudioPlayRequest& request);

// Loop points clipped against the other point and the duration, each clip with its warning. A
// loop end of 0 means the end of the sound.
double ClipLoopStart(double seconds, double loopEnd, double duration);
double ClipLoopEnd(double seconds, double loopStart, double duration);

// Act only on a voice that is active, not stopping and has a source.
bool GetLoopState(const AudioNoise* voice);
void SetLoopState(AudioNoise* voice, bool flag);
double GetLoopStart(const AudioNoise* voice);
void SetLoopStart(AudioNoise* voice, double seconds);
double GetLoopEnd(const AudioNoise* voice);
void SetLoopEnd(AudioNoise* voice, double seconds);

// The device source of a voice (0 without one).
uint32_t Audio_NoiseSource(const AudioNoise* voice);
