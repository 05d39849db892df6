// The engine's only road into the audio library: the guarded Audio_ wrappers. Every wrapper makes
// the same two tests first (audio switched off: return the default silently; library not started:
// warn and return the default), forwards one library call and passes its result code through the
// result policy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KQAL/src/KQAL.h"

class QFLObject;

extern bool g_AudioDisabled; extern bool g_AudioInitialised; extern bool g_AudioThrowOnError;
int32_t Audio_CheckResult(int32_t code);          // the result policy
void Audio_SetThrowOnError(bool flag);
bool Audio_CallAllowed(const char* wrapperName);  // steps 1-2 of the convention: false = return the default

// ---- The call convention and the result policy

// Set from the command line's "-noaudio" switch (tests set it here too).
void Audio_SetDisabled(bool disabled);

// While one of these lives, the policy only logs codes it would otherwise raise: the start-up, the
// frame tick and the shutdown run outside any script, where a script error would cut them short.
class AudioResultLogOnlyScope
{
  public:
    AudioResultLogOnlyScope();
    ~AudioResultLogOnlyScope();
    AudioResultLogOnlyScope(const AudioResultLogOnlyScope&) = delete;
    AudioResultLogOnlyScope& operator=(const AudioResultLogOnlyScope&) = delete;
};

// The list shape: the library's count, then (when not 0) its ids through a scratch array; both
// results pass the policy. Empty when refused.
using AudioCountCall = int (*)(int32_t key, int32_t* outCount);
using AudioIdsCall = int (*)(int32_t key, int32_t* outIds);
std::vector<int32_t> Audio_ListIds(int32_t key, AudioCountCall count, AudioIdsCall ids);

// ---- Sound assets and audio groups

// The chunk readers. Each takes the chunk body and the whole game data file (offsets inside the
// chunks count from the file's first byte). False when audio is switched off; true otherwise. An
// entry whose count, offset or length runs past the chunk or the file is refused with a console
// line and nothing past the end is read.
bool Audio_LoadSounds(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize);
bool Audio_LoadGroups(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize);
bool Audio_LoadAudioData(const uint8_t* body, size_t bodySize, const uint8_t* file, size_t fileSize,
                         int32_t group);
// Installs the three readers in the chunk pass.
bool Audio_InstallChunkReaders();

// One group file being loaded; `g_AudioGroupRequests` is the head of the pending list.
struct AudioGroupLoadRequest
{
    AudioGroupLoadRequest* next = nullptr;
    char* fileName = nullptr; // owned
    int32_t state = 0;        // 0 created, 2 file read
    uint8_t* block = nullptr; // the whole file (memory manager)
    int32_t blockSize = 0;
    int32_t group = 0;
};
extern AudioGroupLoadRequest* g_AudioGroupRequests;

// Reads the request's file from the bundle; true when read (the request then joins the list and is
// bound at once). Takes the request in every case.
bool Audio_LoadGroupFile(AudioGroupLoadRequest* request);
// Binds every request whose file has been read.
void Audio_LoadAudioChunk();
// Binds the audio entries of a group file's bytes to the group (entries that run past the file are
// bound as none, with a console line). False, binding nothing, when the bytes are no audio data
// chunk ("AUDO" at byte 8, a size other than 0, the offsets inside the file).
bool Audio_BindGroupFile(const uint8_t* block, size_t size, int32_t group);

bool Audio_GroupLoad(int32_t group);
bool Audio_GroupUnload(int32_t group);
bool Audio_GroupIsLoaded(int32_t group);
double Audio_GroupGetLoadProgress(int32_t group);
const char* Audio_GroupGetName(int32_t group);
void Audio_GroupStopAll(int32_t group);
float Audio_GroupGetGain(int32_t group);
void Audio_GroupSetGain(int32_t group, int32_t timeMs, float gain);
std::vector<int32_t> Audio_GroupGetAssetIds(int32_t group);

// ---- Playback and sound control ------------------------------------------------------------------
// A sound argument is an asset id (sounds, buffer sounds, queues, streams) or an instance id.

// Every field at its default: plain, sound -1, gain and pitch 1, offset -1 (none), mask 1.
AudioPlayParams Audio_DefaultPlayParams();
// The limits of the play record's values, NaN giving the floor: gain at least 0; offset -1 (none)
// kept, else at least 0; pitch at least the smallest normal double.
double Audio_PlayGain(double gain);
double Audio_PlayOffset(double offset);
double Audio_PlayPitch(double pitch);
// The defaults overwritten by the members the struct has: "sound", "priority", "loop", "gain"
// (at least 0), "offset" (-1 kept, else at least 0), "pitch" (at least the smallest normal
// double), "emitter" (kind 2 and the emitter's listener mask) or else "position" (kind 1 and the
// struct's "x", "y", "z", "falloff_ref", "falloff_max", "falloff_fac"), then "listener_mask".
AudioPlayParams Audio_ParsePlayParams(QFLObject* params);
// Starts the sound; the instance id, -1 when nothing started. A streamed sound's file must be in
// the bundle: "Failed to find streamed sound with path '%s'\n" is raised otherwise, on every play
// until it is there.
int32_t Audio_SoundPlay(AudioPlayParams& params);

void Audio_SoundStop(int32_t sound);
void Audio_SoundPause(int32_t sound);
void Audio_SoundResume(int32_t sound);
void Audio_SoundStopAll(bool immediate);
void Audio_SoundPauseAll();
void Audio_SoundResumeAll();
bool Audio_SoundIsPlaying(int32_t sound);
bool Audio_SoundIsPaused(int32_t sound);
bool Audio_SoundExists(int32_t sound);
// The id of the sound asset with that name; -1, without any message, when there is none.
int32_t Audio_Find(const char* name);
// Every sound id, assets first: the list is lengthened to the count (never shortened) and the
// ids written from its start; untouched when there are none.
void Audio_SoundList(std::vector<int32_t>& ids);
// The asset's name, "<undefined>" when the library has none.
const char* Audio_SoundGetName(int32_t sound);
int32_t Audio_SoundGetType(int32_t sound);       // 1 streamed, 0 in memory; -1
float Audio_SoundGetDuration(int32_t sound);     // seconds; -1
int32_t Audio_SoundGetGroupId(int32_t sound);    // -1
int32_t Audio_SoundGetIdFromVoice(int32_t instance); // -1
float Audio_SoundGetGain(int32_t sound);         // 0
void Audio_SoundSetGain(int32_t sound, int32_t timeMs, float gain);
float Audio_SoundGetPitch(int32_t sound);        // 1
void Audio_SoundSetPitch(int32_t sound, float pitch);
float Audio_SoundGetPlaybackPosition(int32_t sound); // 0
void Audio_SoundSetPlaybackPosition(int32_t sound, float seconds);
uint32_t Audio_SoundGetListenerMask(int32_t sound);  // 0
void Audio_SoundSetListenerMask(int32_t sound, uint32_t mask);
bool Audio_LoopGetState(int32_t sound);
void Audio_LoopSetState(int32_t sound, bool loop);
double Audio_LoopGetStart(int32_t sound);        // 0
void Audio_LoopSetStart(int32_t sound, double seconds);
double Audio_LoopGetEnd(int32_t sound);          // 0
void Audio_LoopSetEnd(int32_t sound, double seconds);
// Forgets the streamed sounds whose files were found (game end, tests).
void Audio_ClearVerifiedStreams();

// ---- Emitters and listeners ----------------------------------------------------------------------
// The defaults, given when audio is off, not started or the call fails, follow each declaration.

float Audio_ListenerGetGain(int32_t listener);   // 0
void Audio_ListenerSetGain(int32_t listener, float gain);
void Audio_ListenerSetPosition(int32_t listener, double x, double y, double z);
void Audio_ListenerSetVelocity(int32_t listener, double x, double y, double z);
void Audio_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ);
// A new ds map of "x", "y", "z", "vx", "vy", "vz", "lookat_x" .. "lookat_z", "up_x" .. "up_z";
// -1 unless the library answered with exactly 0.
int32_t Audio_ListenerGetData(int32_t listener);
uint32_t Audio_ListenerGetGlobalMask();          // 0
void Audio_ListenerSetGlobalMask(uint32_t mask);
// A new ds map of "name", "mask" and "index" (the index asked for); -1 unless exactly 0.
int32_t Audio_ListenerGetInfo(int32_t listener);
int32_t Audio_ListenerGetCount();                // 0

int32_t Audio_EmitterCreate();                   // -1
void Audio_EmitterFree(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);
// x, y, z into `xyz`; 0, 0, 0 when the call fails.
void Audio_EmitterGetPosition(int32_t emitter, float xyz[3]);
void Audio_EmitterSetPosition(int32_t emitter, double x, double y, double z);
void Audio_EmitterGetVelocity(int32_t emitter, float xyz[3]);
void Audio_EmitterSetVelocity(int32_t emitter, double x, double y, double z);
void Audio_EmitterSetFalloff(int32_t emitter, double reference, double maximum, double factor);
float Audio_EmitterGetGain(int32_t emitter);     // 0
void Audio_EmitterSetGain(int32_t emitter, double gain);
float Audio_EmitterGetPitch(int32_t emitter);    // 1
void Audio_EmitterSetPitch(int32_t emitter, double pitch);
uint32_t Audio_EmitterGetListenerMask(int32_t emitter); // 1
void Audio_EmitterSetListenerMask(int32_t emitter, uint32_t mask);

// ---- Buffer sounds, play queues, streams and recording -------------------------------------------
// Input checks raise script errors whatever the throw flag says. A buffer sound and each queued
// block count as one user of the buffer they were made from until freed or finished.

// Sample rates a buffer sound or play queue may have.
constexpr int32_t AUDIO_BUFFER_MIN_RATE = 8000;
constexpr int32_t AUDIO_BUFFER_MAX_RATE = 48000;

// The id (100000 + n), -1 when refused. Format 1 (buffer_u8) or 4 (buffer_s16); channels 0 mono,
// 1 stereo, 2 three-dimensional.
int32_t Audio_BufferSoundCreate(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// True when the library named the buffer the sound was made from (that buffer loses a user).
bool Audio_BufferSoundFree(int32_t id);
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool report); // -1
// Frees the queue and reports its released blocks at once; true when the library returned 0.
bool Audio_QueueFree(int32_t queue);
// The instance id of the queue's voice, -1 when refused.
int32_t Audio_QueueBuffer(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// A stream of the file, the save area before the bundle; "audio_create_stream: could not find
// file '%s'\n" is raised when it is in neither. -1 when refused.
int32_t Audio_StreamCreate(const char* name);
int32_t Audio_StreamFree(int32_t id);            // 1 freed, -1 not
int32_t Audio_InputStart(int32_t device);        // the recording handle, -1
int32_t Audio_InputStop(int32_t handle);         // 0 stopped, -1 not
uint32_t Audio_InputGetCount();                  // 0
// A new ds map of "name", "index", "data_format" 4, "sample_rate" 16000, "channels" 0; -1 unless
// the library answered with exactly 0.
int32_t Audio_InputGetInfo(int32_t device);
// Takes one user from the buffer (a sound or queued block made of it is gone); nothing when the
// index names no buffer. A count already at 0 or below is still lowered, with "Decrementing
// buffer ref count to less than zero\n".
void Audio_BufferReleaseUser(int32_t buffer);

// ---- Sync groups, buses and engine settings

struct KQAL_DebugInfo;
struct KQAL_BusDebugInfo;

void Audio_EngineSetNumVoices(int32_t count);
void Audio_EngineSetFalloffModel(int32_t model);
int32_t Audio_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize);
bool Audio_EngineIsAvailable();
void Audio_EngineDebug(bool flag);
// A new array (delete[]) of the per-voice records and their count; null when there are none.
KQAL_DebugInfo* Audio_EngineGetDebugInfo(int32_t* outCount);
// The mix buses beside the voices: the main bus first, each with a copy of its sample buffer;
// false (and none) when the audio engine is not running.
bool Audio_EngineGetBusDebugInfo(std::vector<KQAL_BusDebugInfo>* out);
int32_t Audio_GetSystem();
// Posts the audio system status event (75).
void Audio_PostSystemStatus();

int32_t Audio_SyncGroupCreate(int32_t loop);
void Audio_SyncGroupFree(int32_t group);
int32_t Audio_SyncGroupAddSound(int32_t group, int32_t sound);
void Audio_SyncGroupPlay(int32_t group);
void Audio_SyncGroupStop(int32_t group);
void Audio_SyncGroupPause(int32_t group);
void Audio_SyncGroupResume(int32_t group);
float Audio_SyncGroupGetPlaybackPosition(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
bool Audio_SyncGroupIsPaused(int32_t group);

// Buses by their library handle (0 is the main bus, which is never destroyed).
constexpr int32_t AUDIO_MAIN_BUS_HANDLE = 0;
void Audio_BusDestroyHandle(int32_t handle);
std::vector<int32_t> Audio_BusGetEmitterIds(int32_t handle);
void Audio_BusClearEmitters(int32_t handle);
double Audio_BusGetParameter(int32_t handle, int32_t parameter);
void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value);

double Audio_LinToDb(double linear);
double Audio_DbToLin(double decibels);

// ---- Start-up, frame tick and shutdown

void Audio_Init();
void Audio_Quit();
void Audio_Tick();
void Audio_SubTick();
void Audio_Suspend();
void Audio_Unsuspend();
void Audio_DevicePause();
void Audio_DeviceResume();
void Audio_GenerateQueueEvents();

// The audio input handles that are open: the tick reads these. The input start and stop wrappers
// report what they hand out and take back.
void Audio_InputHandleOpened(int32_t handle);
void Audio_InputHandleClosed(int32_t handle);

// The host functions handed to the library (exposed for their tests).
void Audio_HostLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Audio_HostThreadCreate(void** outHandle, void (*entry)(void* user), void* user);
void Audio_HostThreadJoin(void* handle);
bool Audio_HostThreadShouldStop(void* handle);

class QFLObject;
// The struct that wraps the main audio bus; null while none is made.
QFLObject* Audio_BusGetMain();
