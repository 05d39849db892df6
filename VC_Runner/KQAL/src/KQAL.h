// The audio library's frame: result codes, the last-error text and the five host callback tables
// through which the library allocates sample memory, opens files, logs, locks and starts threads.
// Every KQAL_ function but KQAL_GetLastError returns a result code; errors leave their text behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum KQAL_Result : int
{
    KQAL_OK = 0,
    KQAL_ERROR_FAILED = 1,
    KQAL_ERROR_NOT_INITIALISED = 2,
    KQAL_ERROR_NULL_ARGUMENT = 3,
    KQAL_ERROR_INVALID_OPERATION = 4,
    KQAL_ERROR_INVALID_HANDLE = 5,
    KQAL_ERROR_INVALID_SOUND_INSTANCE = 6,
    KQAL_ERROR_INVALID_VALUE = 7,
    KQAL_NO_MORE_ITEMS = 8,
};

// Size of the last-error buffer, terminator included.
constexpr int KQAL_LAST_ERROR_SIZE = 1024;

struct KQAL_Allocator
{
    void* (*Allocate)(size_t size);
    void* (*AllocateAligned)(size_t alignment, size_t size);
    void (*Free)(void* memory);
};

struct KQAL_Filesystem
{
    int (*Open)(const char* path, void* user, int (*onOpened)(void* file, void* user), int (*onFailed)(void* user));
    int (*Close)(void* file);
    size_t (*Read)(void* buffer, size_t itemSize, size_t itemCount, void* file);
    int (*Seek)(void* file, long offset, int whence);
    long (*Tell)(void* file);
};

// Levels: 1 device-layer notices, 2 errors, 3 warnings, 4 information, 5 traces.
struct KQAL_Logger
{
    void (*Log)(int level, const char* format, ...);
};

struct KQAL_MutexFunctions
{
    void* (*Create)();
    void (*Destroy)(void* mutex);
    void (*Lock)(void* mutex);
    void (*Unlock)(void* mutex);
};

// `Create` stores the handle before the entry can run, so the entry may ask ShouldStop at once.
struct KQAL_ThreadFunctions
{
    void (*Create)(void** outHandle, void (*entry)(void* user), void* user);
    void (*Join)(void* handle);
    void (*SleepMs)(int milliseconds);
    bool (*ShouldStop)(void* handle);
};

// Each setter copies the table; null installs the library's defaults. A table with a null entry
// is refused with KQAL_ERROR_NULL_ARGUMENT and the table in force stays.
int KQAL_SetAllocator(const KQAL_Allocator* table);
int KQAL_SetFilesystem(const KQAL_Filesystem* table);
int KQAL_SetLogger(const KQAL_Logger* table);
int KQAL_SetMutexFunctions(const KQAL_MutexFunctions* table);
int KQAL_SetThreadFunctions(const KQAL_ThreadFunctions* table);

// Formats the text (cut to 1023 characters) into the last-error buffer and returns `code`.
int KQAL_SetError(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The last-error text; successful calls leave it as it was.
const char* KQAL_GetLastError();

int KQAL_LinToDb(double* out, double linear);
int KQAL_DbToLin(double* out, double decibels);

// ---- The library's API. Outputs go through pointers; a null output pointer gives
// KQAL_ERROR_NULL_ARGUMENT unless a function says otherwise.

// Asset creation record. Kinds: below 100 and <= 0 uncompressed WAV; below 100 and > 0, and 100,
// streamed Ogg Vorbis from the path; 101 WAV; 102 Ogg Vorbis in memory, decoded while playing;
// 103 Ogg Vorbis decoded whole when prepared; above 103 uncompressed.
struct AudioAssetDesc
{
    const char* name;
    const char* path;
    int32_t kind;
    float gain;
    int32_t groupId;
    int32_t groupIndex;
    float duration;
};

// What the caller of the play call fills.
struct AudioPlayParams
{
    int32_t type = 0; // 0 plain, 1 at a position, 2 on an emitter
    int32_t soundId = -1;
    double priority = 0.0;
    bool loop = false;
    double gain = 1.0;
    double offset = -1.0;
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f;
    float falloffMax = 0.0f;
    float falloffFactor = 1.0f;
    int32_t emitterIndex = -1;
};

struct KQAL_EndOfPlaybackEvent
{
    int32_t soundInstanceId;
    int32_t assetId;
    bool wasStopped;
};

struct KQAL_ListenerInfo
{
    const char* name;
    int32_t mask;
};

// One per device source. state: 0 initial, 1 start pending, 2 playing, 3 paused, 4 stopping,
// 5 stopped (left unwritten for any other state).
struct KQAL_DebugInfo
{
    int32_t source;
    int32_t buffer;
    const char* label;
    int32_t syncSource;
    int32_t queued;
    int32_t gain;
    int32_t position;
    float progress;
    int32_t state;
};

// Frame.
int KQAL_Init();
int KQAL_Quit();
int KQAL_Tick();
int KQAL_SubTick();
int KQAL_Suspend();
int KQAL_Unsuspend();
int KQAL_DevicePause();
int KQAL_DeviceResume();
int KQAL_EngineIsAvailable(bool* out);
int KQAL_DeviceGetSampleRate(int32_t* out);
int KQAL_EngineSetNumVoices(int32_t count);
int KQAL_EngineGetDebugInfoCount(int32_t* out);
int KQAL_EngineGetDebugInfo(KQAL_DebugInfo* out);
// One mix bus as the overlay shows it: a copy of its last sample buffer (interleaved frames).
struct KQAL_BusDebugInfo
{
    bool exists = false;
    std::vector<uint8_t> buffer; // `samples` samples of `bytesPerSample` bytes each
    int32_t samples = 0;         // over every channel
    int32_t channels = 0;
    int32_t bytesPerSample = 4;  // 4: float, 2: 16-bit integer
};
// The main bus, then every other bus (each copied under the mixer's lock).
int KQAL_EngineGetBusDebugInfo(std::vector<KQAL_BusDebugInfo>* out);
int KQAL_PopEndOfPlaybackEvent(KQAL_EndOfPlaybackEvent* out);

// Sounds and voices. Ids below 400000 name assets, from 400001 on playing instances.
int KQAL_AssetCreate(const AudioAssetDesc* desc, int32_t* outSlot);
int KQAL_AssetSetData(int32_t groupId, int32_t groupIndex, const void* data);
int KQAL_Find(const char* name, int32_t* outSlot);
int KQAL_AudioListCount(int32_t* outCount);
int KQAL_AudioList(int32_t* outIds);
int KQAL_AudioExists(int32_t id, bool* out);
int KQAL_AudioGetType(int32_t id, int32_t* out);
int KQAL_AudioGetName(int32_t id, const char** out);
int KQAL_AssetGetPath(int32_t id, const char** out);
int KQAL_AudioGetGroupId(int32_t id, int32_t* out);
int KQAL_AudioGetDuration(int32_t id, float* out);
int KQAL_AudioGetIdFromVoice(int32_t id, int32_t* out);
// Writes -1 and still returns KQAL_OK when the play cannot be served.
int KQAL_AudioPlay(const AudioPlayParams* params, int32_t* outInstance);
int KQAL_AudioStop(int32_t id);
int KQAL_AudioStopAll(bool immediate);
int KQAL_AudioPause(int32_t id);
int KQAL_AudioResume(int32_t id);
int KQAL_AudioPauseAll();
int KQAL_AudioResumeAll();
int KQAL_AudioIsPlaying(int32_t id, bool* out);
int KQAL_AudioIsPaused(int32_t id, bool* out);
int KQAL_AudioGetGain(int32_t id, float* out);
int KQAL_AudioSetGain(int32_t id, int32_t durationMs, float gain);
int KQAL_AudioGetPitch(int32_t id, float* out);
int KQAL_AudioSetPitch(int32_t id, float pitch);
int KQAL_AudioGetListenerMask(int32_t id, uint32_t* out);
int KQAL_AudioSetListenerMask(int32_t id, uint32_t mask);
int KQAL_AudioGetPlaybackPosition(int32_t id, float* out);
int KQAL_AudioSetPlaybackPosition(int32_t id, float seconds);
int KQAL_LoopGetState(int32_t id, bool* out);
int KQAL_LoopSetState(int32_t id, bool loop);
int KQAL_LoopGetStart(int32_t id, double* out);
int KQAL_LoopGetEnd(int32_t id, double* out);
int KQAL_LoopSetStart(int32_t id, double seconds);
int KQAL_LoopSetEnd(int32_t id, double seconds);

// Emitters, listener and falloff. The emitter and listener getters of three floats, gain, pitch
// and the listener info need a valid output pointer.
int KQAL_EmitterCreate(int32_t* outIndex);
int KQAL_EmitterFree(int32_t index);
int KQAL_EmitterExists(int32_t index, bool* out);
int KQAL_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize, int32_t* outActive);
int KQAL_EmitterSetPosition(int32_t index, double x, double y, double z);
int KQAL_EmitterSetVelocity(int32_t index, double x, double y, double z);
int KQAL_EmitterGetPosition(int32_t index, float* outXyz);
int KQAL_EmitterGetVelocity(int32_t index, float* outXyz);
int KQAL_EmitterSetFalloff(int32_t index, double reference, double maxDistance, double factor);
int KQAL_EmitterSetGain(int32_t index, double gain);
int KQAL_EmitterGetGain(int32_t index, float* out);
int KQAL_EmitterSetPitch(int32_t index, double pitch);
int KQAL_EmitterGetPitch(int32_t index, float* out);
int KQAL_EmitterSetListenerMask(int32_t index, uint32_t mask);
int KQAL_EmitterGetListenerMask(int32_t index, uint32_t* out);
int KQAL_EmitterSetBus(int32_t index, int32_t busHandle);
int KQAL_EmitterGetBus(int32_t index, int32_t* outHandle);
int KQAL_ListenerSetPosition(int32_t index, double x, double y, double z);
int KQAL_ListenerSetVelocity(int32_t index, double x, double y, double z);
int KQAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY, double upZ);
// 12 floats: position, velocity, at, up.
int KQAL_ListenerGetData(int32_t index, float* out12);
int KQAL_ListenerSetGain(int32_t index, float gain);
int KQAL_ListenerGetGain(int32_t index, float* out);
int KQAL_ListenerGetCount(int32_t* out);
int KQAL_ListenerGetInfo(int32_t index, KQAL_ListenerInfo* out);
int KQAL_ListenerGetGlobalMask(uint32_t* out);
int KQAL_ListenerSetGlobalMask(uint32_t mask);
int KQAL_EngineSetFalloffModel(int32_t model);

// Audio groups.
int KQAL_GroupCreate(const char* name, int32_t* outId);
int KQAL_GroupLoadData(int32_t id, const void* data);
int KQAL_GroupUnload(int32_t id);
int KQAL_GroupGetLoadState(int32_t id, int32_t* out);
int KQAL_GroupGetLoadProgress(int32_t id, double* out);
int KQAL_GroupGetName(int32_t id, const char** out);
int KQAL_GroupGetCount(int32_t* out);
int KQAL_GroupGetAssetCount(int32_t id, int32_t* out);
int KQAL_GroupGetAssetIds(int32_t id, int32_t* outIds);
int KQAL_GroupSetGain(int32_t id, int32_t durationMs, float gain);
int KQAL_GroupGetGain(int32_t id, float* out);
int KQAL_GroupStopAll(int32_t id);
int KQAL_GroupPopFinished(int32_t* out);
int KQAL_GroupPopRequest(const void** out);

// Buffer sounds (ids from 100000), audio queues (from 200000) and audio streams (from 300000).
// Channel layouts: 0 mono, 1 stereo, 2 three-dimensional (mono). A buffer sound copies its bytes.
struct KQAL_QueueEvent
{
    int32_t queueId;
    int32_t hostBufferId; // -1 when the finished buffer matched no buffer sound
    bool shutdown;        // the queue was being freed
};
int KQAL_BufferSoundCreate(const void* data, int32_t hostBufferId, int32_t bytesPerSample, int32_t sampleRate,
                           int32_t offset, int32_t length, int32_t layout, int32_t* outId);
int KQAL_BufferSoundFree(int32_t id, int32_t* outHostBufferId);
int KQAL_QueueCreate(int32_t bytesPerSample, int32_t sampleRate, int32_t layout, bool queueEvents, int32_t* outId);
int KQAL_QueueBuffer(int32_t queueId, const void* data, int32_t hostBufferId, int32_t offset, int32_t length,
                     int32_t* outInstance);
int KQAL_QueueFree(int32_t queueId);
int KQAL_GetQueueEventCount(int32_t* out);
// Copies every pending event, oldest first, and empties the list; `out` holds the count's worth.
int KQAL_GetQueueEvents(KQAL_QueueEvent* out);
// Returns 0 also when the file cannot be opened (the duration stays -1).
int KQAL_StreamCreate(const char* path, int32_t* outId);
int KQAL_StreamFree(int32_t id);

// Buses and effects. Bus 0 is the main bus of the first session; parameters 0 bypass, 1 gain;
// slots 0..7. Effect types and parameter blocks are those of CreateAudioEffect.
int KQAL_BusCreate(int32_t* outHandle);
int KQAL_BusDestroy(int32_t handle);
int KQAL_BusGetParameter(int32_t handle, int32_t parameter, double* out);
int KQAL_BusSetParameter(int32_t handle, int32_t parameter, double value);
int KQAL_BusGetEffect(int32_t handle, int32_t slot, int32_t* outEffect);
int KQAL_BusSetEffect(int32_t handle, int32_t slot, int32_t effect);
int KQAL_BusClearEffect(int32_t handle, int32_t slot);
int KQAL_BusGetEmitterCount(int32_t handle, int32_t* out);
int KQAL_BusGetEmitterIds(int32_t handle, int32_t* outIds);
int KQAL_BusClearEmitters(int32_t handle);
int KQAL_EffectCreate(int32_t type, const double* params, int32_t* outEffect);
int KQAL_EffectDestroy(int32_t effect);
int KQAL_EffectSetParam(int32_t effect, int32_t index, double value);
// A band outside 0..7 gives KQAL_ERROR_INVALID_VALUE and changes nothing.
int KQAL_EQEffectSetBand(int32_t eqEffect, int32_t band, int32_t effect);

// Sync groups.
int KQAL_SyncGroupCreate(bool looping, int32_t* outIndex);
int KQAL_SyncGroupFree(int32_t index);
int KQAL_SyncGroupAddSound(int32_t index, int32_t assetId, int32_t* outTrack);
int KQAL_SyncGroupPlay(int32_t index);
int KQAL_SyncGroupStop(int32_t index);
int KQAL_SyncGroupPause(int32_t index);
int KQAL_SyncGroupResume(int32_t index);
int KQAL_SyncGroupGetPlaybackPosition(int32_t index, float* out);
// True while playing or paused.
int KQAL_SyncGroupIsPlaying(int32_t index, bool* out);
int KQAL_SyncGroupIsPaused(int32_t index, bool* out);

// Audio input: 16-bit mono at 16000 Hz, so bytes are twice the samples. Device indices refer to
// the cached device list, which stays as it is while the set of devices does not change.
int KQAL_InputGetCount(int32_t* out);
int KQAL_InputGetInfo(int32_t device, const char** outName);
int KQAL_InputStart(int32_t device, int32_t* outHandle);
int KQAL_InputStop(int32_t handle);
int KQAL_InputGetOpenCount(int32_t* out);
int KQAL_InputGetAvailable(int32_t handle, int32_t* outBytes);
int KQAL_InputRead(int32_t handle, void* destination, int32_t bytes);
