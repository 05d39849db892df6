// The engine's only way into the audio library: the guarded Audio_ wrappers, one per library
// operation, with one guard, one forwarded call and one result policy each.
#pragma once

#include <cstdint>
#include <vector>

#include "KQAL/src/KQAL.h"

class QFLObject;

extern bool g_AudioDisabled;
extern bool g_AudioInitialised;
extern bool g_AudioThrowOnError;
int32_t Audio_CheckResult(int32_t code);          // the result policy
void Audio_SetThrowOnError(bool flag);
bool Audio_CallAllowed(const char* wrapperName);  // steps 1-2 of the convention: false = return the default

// ---- Playback and sound control ------------------------------------------------------------------
// A sound argument is an asset id (sounds, buffer sounds, queues, streams) or an instance id.

// Every field at its default: plain, sound -1, gain and pitch 1, offset -1 (none), mask 1.
AudioPlayParams Audio_DefaultPlayParams();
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

// ---- Start-up, frame tick and shutdown (the parts the wrappers above call)

void Audio_GenerateQueueEvents();
void Audio_InputHandleOpened(int32_t handle);
void Audio_InputHandleClosed(int32_t handle);
