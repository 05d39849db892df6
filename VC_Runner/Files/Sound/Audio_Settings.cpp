/*
 * Passes engine settings, sync groups, buses and decibel conversions on to the KQAL library in one
 * call shape. Audio_CallAllowed is asked first with a wrapper name, then the library runs, and its
 * result code goes through Audio_CheckResult. Outputs are preset to a neutral value before a
 * library query, so a refused query, or one that fails without writing, gives that value. Two
 * local helpers carry this shape for flag queries and one-index actions; calls with other
 * arguments or outputs spell it out.
 */
#include <limits>

#include "Debug/Debug_Overlay.h"
#include "KQAL/src/KQAL.h"
#include "Networking/Networking.h"
#include "Sound/Audio_Interface.h"
#include "Support/DS_EventMaps.h"


namespace
{
constexpr int32_t kAudioSettingsEventSystemStatus = 75;
// The overlay open with the audio view alone.
constexpr uint32_t kAudioSettingsDebugView = 0x40000010u;

// A flag query: false unless the library set the byte.
bool AudioSettingsFlag(const char* name, int (*query)(int32_t, bool*), int32_t key)
{
    if (!Audio_CallAllowed(name)) return false;
    bool flag = false;
    Audio_CheckResult(query(key, &flag));
    return flag;
}

// An action on one index.
void AudioSettingsAction(const char* name, int (*action)(int32_t), int32_t key)
{
    if (!Audio_CallAllowed(name)) return;
    Audio_CheckResult(action(key));
}
} // namespace

// ---- Engine

void Audio_EngineSetNumVoices(int32_t count)
{
    AudioSettingsAction("Audio_EngineSetNumVoices", KQAL_EngineSetNumVoices, count);
}

void Audio_EngineSetFalloffModel(int32_t model)
{
    AudioSettingsAction("Audio_EngineSetFalloffModel", KQAL_EngineSetFalloffModel, model);
}

// Only the active count is returned. The two pointers go straight to the library and stay
// untouched when the guard refuses, so a caller that reads them afterwards must preset them.
int32_t Audio_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize)
{
    if (!Audio_CallAllowed("Audio_EngineGetNumEmitters")) return 0;
    int32_t active = 0;
    Audio_CheckResult(KQAL_EngineGetNumEmitters(outHighest, outSize, &active));
    return active;
}

bool Audio_EngineIsAvailable()
{
    if (!Audio_CallAllowed("Audio_EngineIsAvailable")) return false;
    bool available = false;
    Audio_CheckResult(KQAL_EngineIsAvailable(&available));
    return available;
}

void Audio_EngineDebug(bool flag)
{
    if (!Audio_CallAllowed("Audio_EngineDebug")) return;
    // The whole flag word is replaced, not one bit of it: switching the audio view on or off also
    // drops whatever other flags were set.
    g_DebugFlags = flag ? kAudioSettingsDebugView : 0;
}

// The caller owns the returned array and releases it with delete[]. Null can come back with a
// positive *outCount, when the count query worked but the fetch failed, so the pointer and not the
// count tells whether there are records. A refused call leaves *outCount as it was.
KQAL_DebugInfo* Audio_EngineGetDebugInfo(int32_t* outCount)
{
    if (!Audio_CallAllowed("Audio_EngineGetDebugInfo")) return nullptr;
    int32_t count = 0;
    Audio_CheckResult(KQAL_EngineGetDebugInfoCount(&count));
    if (outCount != nullptr) *outCount = count;
    if (count <= 0) return nullptr;
    KQAL_DebugInfo* records = new KQAL_DebugInfo[static_cast<size_t>(count)]();
    if (Audio_CheckResult(KQAL_EngineGetDebugInfo(records)) == KQAL_OK) return records;
    delete[] records;
    return nullptr;
}

bool Audio_EngineGetBusDebugInfo(std::vector<KQAL_BusDebugInfo>* out)
{
    if (out == nullptr) return false;
    // Cleared before the guard, so that a refused call cannot leave the entries of an earlier one
    // behind.
    out->clear();
    if (!Audio_CallAllowed("Audio_EngineGetBusDebugInfo")) return false;
    return Audio_CheckResult(KQAL_EngineGetBusDebugInfo(out)) == KQAL_OK;
}

int32_t Audio_GetSystem()
{
    return 1;
}

void Audio_PostSystemStatus()
{
    // Not started (or switched off): unavailable, without the guard's warning: the status is news
    // for the game, not a call into the library.
    const bool available = g_AudioInitialised && Audio_EngineIsAvailable();
    // Each triple is a key, a number and a text; where a text is given, as here, the 0.0 only
    // fills the number's place.
    const int32_t map = DsMap_CreateFromTriples(2, "event_type", 0.0, "audio_system_status", "status", 0.0,
                                                available ? "available" : "unavailable");
    AsyncEvent_PostMap(map, kAudioSettingsEventSystemStatus);
}

// ---- Sync groups

int32_t Audio_SyncGroupCreate(int32_t loop)
{
    if (!Audio_CallAllowed("Audio_SyncGroupCreate")) return -1;
    // -1 stands for no group, both here and in the guard's refusal, because 0 could be taken for
    // an index.
    int32_t index = -1;
    Audio_CheckResult(KQAL_SyncGroupCreate(loop != 0, &index));
    return index;
}

void Audio_SyncGroupFree(int32_t group)
{
    AudioSettingsAction("Audio_SyncGroupFree", KQAL_SyncGroupFree, group);
}

int32_t Audio_SyncGroupAddSound(int32_t group, int32_t sound)
{
    if (!Audio_CallAllowed("Audio_SyncGroupAddSound")) return -1;
    int32_t track = -1;
    Audio_CheckResult(KQAL_SyncGroupAddSound(group, sound, &track));
    return track;
}

void Audio_SyncGroupPlay(int32_t group)
{
    AudioSettingsAction("Audio_SyncGroupPlay", KQAL_SyncGroupPlay, group);
}

void Audio_SyncGroupStop(int32_t group)
{
    AudioSettingsAction("Audio_SyncGroupStop", KQAL_SyncGroupStop, group);
}

void Audio_SyncGroupPause(int32_t group)
{
    AudioSettingsAction("Audio_SyncGroupPause", KQAL_SyncGroupPause, group);
}

void Audio_SyncGroupResume(int32_t group)
{
    AudioSettingsAction("Audio_SyncGroupResume", KQAL_SyncGroupResume, group);
}

float Audio_SyncGroupGetPlaybackPosition(int32_t group)
{
    if (!Audio_CallAllowed("Audio_SyncGroupGetPlaybackPosition")) return 0.0f;
    float seconds = 0.0f;
    Audio_CheckResult(KQAL_SyncGroupGetPlaybackPosition(group, &seconds));
    return seconds;
}

bool Audio_SyncGroupIsPlaying(int32_t group)
{
    return AudioSettingsFlag("Audio_SyncGroupIsPlaying", KQAL_SyncGroupIsPlaying, group);
}

bool Audio_SyncGroupIsPaused(int32_t group)
{
    return AudioSettingsFlag("Audio_SyncGroupIsPaused", KQAL_SyncGroupIsPaused, group);
}

// ---- Buses by handle

void Audio_BusDestroyHandle(int32_t handle)
{
    if (!Audio_CallAllowed("Audio_BusDestroy")) return;
    // The main bus cannot be destroyed through this call: the request ends silently, without a
    // result code to check.
    if (handle == AUDIO_MAIN_BUS_HANDLE) return;
    Audio_CheckResult(KQAL_BusDestroy(handle));
}

std::vector<int32_t> Audio_BusGetEmitterIds(int32_t handle)
{
    if (!Audio_CallAllowed("Audio_BusGetEmitterIds")) return {};
    return Audio_ListIds(handle, KQAL_BusGetEmitterCount, KQAL_BusGetEmitterIds);
}

void Audio_BusClearEmitters(int32_t handle)
{
    AudioSettingsAction("Audio_BusClearEmitters", KQAL_BusClearEmitters, handle);
}

double Audio_BusGetParameter(int32_t handle, int32_t parameter)
{
    if (!Audio_CallAllowed("Audio_BusGetParameter")) return 0.0;
    double value = 0.0;
    Audio_CheckResult(KQAL_BusGetParameter(handle, parameter, &value));
    return value;
}

void Audio_BusSetParameter(int32_t handle, int32_t parameter, double value)
{
    if (!Audio_CallAllowed("Audio_BusSetParameter")) return;
    Audio_CheckResult(KQAL_BusSetParameter(handle, parameter, value));
}

// ---- Decibels

double Audio_LinToDb(double linear)
{
    // Minus infinity is the decibel value of a linear gain of 0, so a conversion that does not
    // happen reads as silence. Audio_DbToLin mirrors this with a preset of 0.0.
    double decibels = -std::numeric_limits<double>::infinity();
    if (!Audio_CallAllowed("Audio_LinToDb")) return decibels;
    // In the two conversions the library takes the output pointer first and the input second, the
    // reverse of the queries above.
    Audio_CheckResult(KQAL_LinToDb(&decibels, linear));
    return decibels;
}

double Audio_DbToLin(double decibels)
{
    double linear = 0.0;
    if (!Audio_CallAllowed("Audio_DbToLin")) return linear;
    Audio_CheckResult(KQAL_DbToLin(&linear, decibels));
    return linear;
}
