// What the library's own code uses of its frame: the installed host tables, the steady clock, the
// device-call error log and the library state that the device layer reads (mixer, source names,
// tick time stamps).
#pragma once

#include "KQAL.h"

#include <atomic>
#include <cstdint>
#include <vector>

class AudioMixer;

// The installed host tables (the defaults until a setter installs others).
const KQAL_Allocator& Audio_Allocator();
const KQAL_Filesystem& Audio_Filesystem();
const KQAL_Logger& Audio_Logger();
const KQAL_MutexFunctions& Audio_Mutexes();
const KQAL_ThreadFunctions& Audio_Threads();

// Sample memory, zero-filled, from the host allocator.
void* Audio_Allocate(size_t size);
void Audio_Free(void* memory);

// Logs through the host logger, which formats the text.
#define Audio_Log(level, ...) Audio_Logger().Log((level), __VA_ARGS__)

void* Audio_MutexCreate();
void Audio_MutexDestroy(void* mutex);

// Holds a host mutex for a scope.
class AudioLock
{
  public:
    explicit AudioLock(void* mutex) : m_mutex(mutex) { Audio_Mutexes().Lock(m_mutex); }
    ~AudioLock() { Audio_Mutexes().Unlock(m_mutex); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

  private:
    void* m_mutex;
};

// KQAL_ERROR_NULL_ARGUMENT with "A given parameter was nullptr\n".
int Audio_NullArgument();
// KQAL_ERROR_NOT_INITIALISED with "Audio mixer has not been initialised\n".
int Audio_NoMixer();
// KQAL_ERROR_INVALID_HANDLE with "Handle did not map to an existing audio bus\n".
int Audio_BusMissing();

// The library's steady clock in nanoseconds: host/'s monotonic clock, which tests switch to a
// settable time.
int64_t Audio_NowNs();

// Reads and clears the device layer's error slot; a pending error is logged at level 2 with the
// step, the file, the function and the line, and work goes on. Returns the code that was pending.
int Audio_CheckALError(const char* step, const char* file, const char* function, int line);
#define AUDIO_CHECK_AL(step) Audio_CheckALError((step), __FILE__, __func__, __LINE__)

// Library state that outlives single calls.
struct AudioLibraryState
{
    AudioMixer* mixer = nullptr;
    std::vector<uint32_t> sourceNames; // device source of voice i; empty while none are generated
    // Written by the tick, read by the mixing thread.
    std::atomic<int64_t> firstTickNs{0};
    std::atomic<int64_t> latestTickNs{0};
};
AudioLibraryState& Audio_State();
// Forgets the library state: deletes the device sources, destroys the mixer, clears the tick times.
void Audio_ClearState();

// The tick's time stamps: the first one once, the latest one every time.
void Audio_RecordTickTime();
int64_t Audio_LatestTickTime();
bool Audio_HasTicked();

// The mixer singleton (made with its main bus when there is none; destroyed with its buses).
AudioMixer* Audio_GetMixer();
AudioMixer* Audio_CreateMixer();
void Audio_DestroyMixer();

// Generates `count` device sources into the source-name array ("Generating sources"), and
// deletes them again ("Deleting sources").
void Audio_CreateSources(int count);
void Audio_DeleteSources();
// The device source of voice `index`, or 0 when it has none.
uint32_t Audio_SourceName(int index);

// Closes every audio input's capture device and forgets the inputs, the device names and the
// handles (shut-down).
void Audio_CloseInputs();
