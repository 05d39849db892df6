// The device layer's objects as the mixing code and the devices see them: buffers, sources, the
// context and the device base class with its panning fields. Everything here is guarded by the
// context mutex unless a field says otherwise.
#pragma once

#include "KQOpenAL.h"

#include "../DecodeBlock.h"

#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

class BufferQueue;
class MixerBus;

constexpr int AL_SPEAKER_COUNT = 9;
enum ALSpeaker : int
{
    AL_SPEAKER_FL = 0,
    AL_SPEAKER_FR,
    AL_SPEAKER_FC,
    AL_SPEAKER_LFE,
    AL_SPEAKER_BL,
    AL_SPEAKER_BR,
    AL_SPEAKER_BC,
    AL_SPEAKER_SL,
    AL_SPEAKER_SR,
};
constexpr int AL_PANNING_ROWS = 512;
// Fixed-point read positions: 14 fraction bits.
constexpr int AL_FRACTION_BITS = 14;
constexpr uint32_t AL_FRACTION_ONE = 1u << AL_FRACTION_BITS;
constexpr uint32_t AL_FRACTION_MASK = AL_FRACTION_ONE - 1;

struct ALbuffer
{
    ALbuffer* listNext = nullptr;
    ALbuffer* listPrev = nullptr;
    ALbuffer* queueNext = nullptr;
    ALbuffer* queuePrev = nullptr;
    const void* data = nullptr;
    uint32_t size = 0;
    ALenum format = 0;
    int32_t frequency = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t length = 0;
    bool ownsData = false;
    ALuint id = 0;
    std::string name;
    // Where stream positions start inside the data (a copy of its decode block's markers).
    std::vector<DecodeMarker> markers;
};

// 9 output channel gains and the pitch factor of one mix pass.
struct ALparams
{
    float gains[AL_SPEAKER_COUNT] = {};
    float pitchFactor = 0.0f;
};

struct ALsource
{
    ALbuffer* queueHead = nullptr;
    ALbuffer* queueTail = nullptr;
    BufferQueue* bufferQueue = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    bool notify = false;
    ALuint mask = 1;
    ALuint id = 0;
    ALint state = AL_INITIAL;
    ALint targetState = 0;
    bool paramsDirty = false;
    bool noPanning = false;
    ALparams last;
    int64_t startTime = 0;
    int32_t lateFrames = 0;
    float pitch = 1.0f;
    float currentGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    ALenum distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t positionFrames = 0;
    uint32_t fraction = 0;
    float dopplerFactor = 1.0f;
    ALbuffer* current = nullptr;
    ALint sourceType = AL_UNDETERMINED;
    float airAbsorption = 0.0f;
    float pitchFactor = 0.0f;
    MixerBus* bus = nullptr;
    ALsource* syncMaster = nullptr;
    std::unordered_set<ALsource*> followers;
    ALsource* freeNext = nullptr;
};

struct ALCcontext
{
    ALenum distanceModel = 0;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float metersPerUnit = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    ALuint playMask = 1;
    void* mutex = nullptr;
    std::vector<ALsource*> sources;
    ALuint nextSourceId = 1;
    ALsource* freeSources = nullptr;
    std::unordered_set<ALsource*> playing;
    std::vector<ALuint> stoppedIds;
    std::vector<std::pair<ALuint, std::vector<ALuint>>> queueEvents;
    ALbuffer* buffersHead = nullptr;
    ALbuffer* buffersTail = nullptr;
    ALuint nextBufferId = 1;
    ALCdevice* device = nullptr;
    ALStoppedSink stoppedSink = nullptr;
    void* stoppedSinkUser = nullptr;
};

// The base of every device. The virtual operations keep the order of the device model: the
// base versions do nothing.
struct ALCdevice_struct
{
    ALenum format = AL_FORMAT_STEREO16;
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;
    uint32_t mask = 1;
    int32_t numChan = 2;
    int32_t SpeakerOrder[AL_SPEAKER_COUNT] = {};
    float PanningTable[AL_PANNING_ROWS][AL_SPEAKER_COUNT] = {};
    void* thread = nullptr;
    // Steady-clock time of the last mix pass; 0 until the library has ticked once.
    int64_t lastMixTime = 0;

    virtual ~ALCdevice_struct() = default;
    virtual void SetChannelOrder();
    virtual bool OpenPlayback(const char*) { return true; }
    virtual void ClosePlayback() {}
    virtual bool resetPlayback() { return true; }
    virtual bool startPlayback() { return true; }
    virtual void stopPlayback() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool openRecording(int, int) { return false; }
    virtual void CloseRecording() {}
    virtual void startRecording() {}
    virtual void StopRecording() {}
    virtual void CaptureSamples(int16_t*, int) {}
    virtual int AvailableSamples() { return 0; }
};

// The context mutex of the current context; every entry point holds it for its whole body.
ALCcontext* AL_CurrentContext();
// Stops a source (every stop path and the post-mix step): clears its playback, unlinks its sync
// partners, leaves the playing set and records its id in stoppedIds.
void AL_StopSource(ALCcontext* context, ALsource* source);
// Releases the processed buffers at the head of a source's queue.
void AL_ReleaseProcessedBuffers(ALCcontext* context, ALsource* source);
// New data and pending starts, run by the mixing thread for every source that is neither
// AL_INITIAL nor AL_STOPPED.
void BufferNewData(ALCcontext* context, ALsource* source);

// Panning set-up of a device from its format (mono, stereo, quad, 5.1, 6.1, 7.1).
void InitPanning(ALCdevice* device);
// Applies a "layout" option value ("fl=-30, fr=30, ...") to the panned speakers of a layout.
void SetSpeakerArrangement(const char* value, float* angles, int32_t* order, int count);
// One mix pass into `out`, and the post-mix step that advances and stops sources.
void AudioMixer_Mix(ALCdevice* device, void* out, int frames, int panning);
void AdvanceSources(ALCdevice* device, int frames);
// Channel gains and pitch factor of one source.
void CalcSourceParams(const ALsource* source, const ALCcontext* context, const ALCdevice* device, ALparams* out,
                      int panning, float gain);
// Distance attenuation by model (r reference, m max, f rolloff).
float AL_Attenuation(ALenum model, float distance, float r, float m, float f);

// A record of the latest mixed output, for the debugging tools' audio window.
struct AudioOutputTapEntry
{
    const void* output;
    int32_t frames;
    int32_t channels;
    int32_t bytesPerSample;
};
struct AudioOutputTap
{
    std::vector<AudioOutputTapEntry> entries;
    int32_t count = 0;
    int32_t highWater = 0;
};
AudioOutputTap& AudioMixer_OutputTap();
