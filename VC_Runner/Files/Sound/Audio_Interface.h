// The engine's only road into the audio library: the guarded Audio_ wrappers. Every wrapper makes
// the same two tests first (audio switched off: return the default silently; library not started:
// warn and return the default), forwards one library call and passes its result code through the
// result policy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

// ---- Sync groups, buses and engine settings

struct KQAL_DebugInfo;

void Audio_EngineSetNumVoices(int32_t count);
void Audio_EngineSetFalloffModel(int32_t model);
int32_t Audio_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize);
bool Audio_EngineIsAvailable();
void Audio_EngineDebug(bool flag);
// A new array (delete[]) of the per-voice records and their count; null when there are none.
KQAL_DebugInfo* Audio_EngineGetDebugInfo(int32_t* outCount);
int32_t Audio_GetSystem();
// Posts the audio system status event (75).
void Audio_PostSystemStatus();

// The debug overlay's view flags: bit 30 overlay open, bit 4 the audio view.
extern uint32_t g_DebugOverlayFlags;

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
