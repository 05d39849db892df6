// The API over the mixer's buses and effect registry, the sync groups of the engine state, and
// audio input through the capture device.
#include "AudioEffect_Filter.h"
#include "AudioEngineState.h"
#include "AudioMixer.h"
#include "Audio_Emitter.h"
#include "Audio_Group.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "KQAL.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
int EffectMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Handle did not map to an existing audio effect\n");
}
int SyncGroupMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio sync group\n");
}

// The mixer and the bus behind a handle, or the error for whichever is missing.
int FindBus(int32_t handle, AudioMixer** outMixer, MixerBus** outBus)
{
    // Callers return the result as it is. The outputs are written only on success, and outMixer
    // may be null when just the bus is wanted.
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    MixerBus* bus = mixer->FindBus(handle);
    if (bus == nullptr) return Audio_BusMissing();
    if (outMixer != nullptr) *outMixer = mixer;
    *outBus = bus;
    return KQAL_OK;
}

SyncGroup* FindSyncGroup(int32_t index)
{
    return AudioEngineState::Get()->GetSyncGroup(index);
}
} // namespace

// ---- Buses

int KQAL_BusCreate(int32_t* outHandle)
{
    if (outHandle == nullptr) return Audio_NullArgument();
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    *outHandle = static_cast<int32_t>(mixer->CreateBus());
    return KQAL_OK;
}

int KQAL_BusDestroy(int32_t handle)
{
    // Without a mixer there is nothing to free, the main bus included.
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return KQAL_OK;
    if (handle == 0) return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Cannot free main audio bus\n");
    MixerBus* bus = mixer->FindBus(handle);
    // Asks for the main bus by pointer as well, since a mixer built later can have a main bus with
    // an id other than 0.
    if (bus == nullptr || bus == mixer->GetMainBus()) return Audio_BusMissing();
    mixer->DestroyBus(bus);
    return KQAL_OK;
}

int KQAL_BusGetParameter(int32_t handle, int32_t parameter, double* out)
{
    if (out == nullptr) return Audio_NullArgument();
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    // Parameter 1 is the gain and parameter 0 the bypass flag, given as 1.0 or 0.0;
    // KQAL_BusSetParameter uses the same numbers.
    if (parameter == 1)
        *out = bus->GetGain();
    else if (parameter == 0)
        *out = bus->IsBypassed() ? 1.0 : 0.0;
    else
        return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Attempted to get unknown bus parameter\n");
    return KQAL_OK;
}

int KQAL_BusSetParameter(int32_t handle, int32_t parameter, double value)
{
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    // The value passes through a float, so 0.1 reaches the bus as about 0.10000000149.
    if (parameter == 1)
        bus->SetGain(static_cast<float>(value));
    else if (parameter == 0)
        bus->SetBypass(value != 0.0);
    else
        return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Attempted to set unknown bus parameter\n");
    return KQAL_OK;
}

int KQAL_BusGetEffect(int32_t handle, int32_t slot, int32_t* outEffect)
{
    if (outEffect == nullptr) return Audio_NullArgument();
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    // An empty slot and a slot outside the range both come out as -1.
    const std::shared_ptr<AudioEffect> effect = bus->GetEffect(slot);
    *outEffect = effect ? effect->GetId() : -1;
    return KQAL_OK;
}

int KQAL_BusSetEffect(int32_t handle, int32_t slot, int32_t effect)
{
    AudioMixer* mixer = nullptr;
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, &mixer, &bus); result != KQAL_OK) return result;
    std::shared_ptr<AudioEffect> found = mixer->FindEffect(effect);
    if (!found) return EffectMissing();
    // The slot shares ownership with the registry, so destroying the effect by id later does not
    // take it off the bus.
    bus->SetEffect(slot, std::move(found));
    return KQAL_OK;
}

int KQAL_BusClearEffect(int32_t handle, int32_t slot)
{
    if (Audio_GetMixer() == nullptr) return Audio_NoMixer();
    // A negative slot passes this test, but GetEffect returns nothing for it, so it ends as an
    // empty slot below.
    if (slot >= MIXER_BUS_EFFECT_SLOTS)
        return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Attempted to clear a non-existent effect slot\n");
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    if (!bus->GetEffect(slot)) return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Attempted to clear an empty bus slot\n");
    bus->SetEffect(slot, nullptr);
    return KQAL_OK;
}

int KQAL_BusGetEmitterCount(int32_t handle, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    *out = static_cast<int32_t>(bus->GetEmitters().size());
    return KQAL_OK;
}

int KQAL_BusGetEmitterIds(int32_t handle, int32_t* outIds)
{
    if (outIds == nullptr) return Audio_NullArgument();
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, nullptr, &bus); result != KQAL_OK) return result;
    const std::vector<AudioEmitter*>& emitters = Audio_Emitters();
    // The ids are indices into the emitter table, so null and inactive entries are left out
    // without shifting the ids after them. With emitters 0, 2 and 5 active on the bus, the output
    // is 0, 2, 5. The caller provides the room.
    int32_t written = 0;
    for (size_t i = 0; i < emitters.size(); ++i)
        if (emitters[i] != nullptr && emitters[i]->active && emitters[i]->GetBus() == bus) outIds[written++] = static_cast<int32_t>(i);
    return KQAL_OK;
}

int KQAL_BusClearEmitters(int32_t handle)
{
    AudioMixer* mixer = nullptr;
    MixerBus* bus = nullptr;
    if (int result = FindBus(handle, &mixer, &bus); result != KQAL_OK) return result;
    if (bus == mixer->GetMainBus())
        return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Cannot clear emitters on the main audio bus\n");
    // Walks the emitter table rather than the bus's own list, because each move erases an entry
    // from that list.
    for (AudioEmitter* emitter : Audio_Emitters())
        if (emitter != nullptr && emitter->GetBus() == bus) mixer->MoveEmitterToMain(emitter);
    return KQAL_OK;
}

// ---- Effects

int KQAL_EffectCreate(int32_t type, const double* params, int32_t* outEffect)
{
    if (params == nullptr || outEffect == nullptr) return Audio_NullArgument();
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    const int32_t id = mixer->CreateEffect(type, params);
    if (id < 0) return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Unknown audio effect type\n");
    *outEffect = id;
    return KQAL_OK;
}

int KQAL_EffectDestroy(int32_t effect)
{
    // Succeeds without a mixer or with an unknown id as well, so destroying an effect twice is
    // harmless. Bus slots that hold the effect keep it running.
    if (AudioMixer* mixer = Audio_GetMixer()) mixer->DestroyEffect(effect);
    return KQAL_OK;
}

int KQAL_EffectSetParam(int32_t effect, int32_t index, double value)
{
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    // The shared pointer keeps the effect alive for this call even if it is taken out of the
    // registry meanwhile.
    const std::shared_ptr<AudioEffect> found = mixer->FindEffect(effect);
    if (!found) return EffectMissing();
    found->SetParam(index, value);
    return KQAL_OK;
}

int KQAL_EQEffectSetBand(int32_t eqEffect, int32_t band, int32_t effect)
{
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    // The cast gives null both for an unknown id and for an effect that is not an equaliser, so
    // the two cases return the same error.
    const std::shared_ptr<EQEffect> eq = std::dynamic_pointer_cast<EQEffect>(mixer->FindEffect(eqEffect));
    if (!eq) return EffectMissing();
    // An unknown band effect is not refused here: SetBand then receives an empty pointer.
    if (!eq->SetBand(band, mixer->FindEffect(effect)))
        return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Equaliser band index must be from 0 to 7\n");
    return KQAL_OK;
}

// ---- Sync groups

int KQAL_SyncGroupCreate(bool looping, int32_t* outIndex)
{
    if (outIndex == nullptr) return Audio_NullArgument();
    *outIndex = AudioEngineState::Get()->CreateSyncGroup(looping ? 1 : 0);
    return KQAL_OK;
}

int KQAL_SyncGroupFree(int32_t index)
{
    if (!AudioEngineState::Get()->FreeSyncGroup(index)) return SyncGroupMissing();
    return KQAL_OK;
}

int KQAL_SyncGroupAddSound(int32_t index, int32_t assetId, int32_t* outTrack)
{
    if (outTrack == nullptr) return Audio_NullArgument();
    // Tracks are added by asset, so the id of a playing instance is turned away as if no asset
    // existed.
    const SoundAsset* asset = Audio_IsInstanceId(assetId) ? nullptr : Audio_FindAsset(assetId);
    if (asset == nullptr) return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio asset\n");
    if (!IsAudioGroupLoaded(asset->groupId))
        return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Audio group for asset has not been loaded\n");
    SyncGroup* group = FindSyncGroup(index);
    if (group == nullptr) return SyncGroupMissing();
    group->AddTrack(assetId);
    *outTrack = group->GetTrackCount() - 1;
    return KQAL_OK;
}

namespace
{
template <typename Action>
int WithSyncGroup(int32_t index, Action&& action)
{
    // Looks the group up and runs the action only when it exists. The lambdas below can therefore
    // use the pointer unchecked, and for a missing group an output stays unwritten.
    SyncGroup* group = FindSyncGroup(index);
    if (group == nullptr) return SyncGroupMissing();
    action(group);
    return KQAL_OK;
}
} // namespace

int KQAL_SyncGroupPlay(int32_t index)
{
    return WithSyncGroup(index, [](SyncGroup* group) { group->Play(); });
}

int KQAL_SyncGroupStop(int32_t index)
{
    return WithSyncGroup(index, [](SyncGroup* group) { group->Stop(); });
}

int KQAL_SyncGroupPause(int32_t index)
{
    return WithSyncGroup(index, [](SyncGroup* group) { group->Pause(); });
}

int KQAL_SyncGroupResume(int32_t index)
{
    return WithSyncGroup(index, [](SyncGroup* group) { group->Resume(); });
}

int KQAL_SyncGroupGetPlaybackPosition(int32_t index, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    return WithSyncGroup(index, [out](SyncGroup* group) { *out = group->GetPlaybackPosition(); });
}

int KQAL_SyncGroupIsPlaying(int32_t index, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    return WithSyncGroup(index, [out](SyncGroup* group) {
        *out = group->GetState() == SyncGroup_Playing || group->GetState() == SyncGroup_Paused;
    });
}

int KQAL_SyncGroupIsPaused(int32_t index, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    return WithSyncGroup(index, [out](SyncGroup* group) { *out = group->GetState() == SyncGroup_Paused; });
}

// ---- Audio input

namespace
{
// Input is captured as 16-bit mono at this rate, so one second is 16000 samples or 32000 bytes.
// The byte arithmetic in the read calls depends on the 2-byte sample.
constexpr ALuint kInputRate = 16000;
// The value of AL_FORMAT_MONO16.
constexpr ALenum kInputFormatMono16 = 0x1101;

// One opened capture device. The entry is created after the device has opened and is erased when
// the input stops, so a stopped input has no entry.
struct AudioInput
{
    int32_t handle = -1;
    std::string name;
    ALCdevice* device = nullptr;
    // Set once capture has started; the read calls treat an entry without it as missing.
    bool active = false;
};

struct AudioInputs
{
    // The device numbers of the API are indices into this cached list.
    std::vector<std::string> names;
    std::unordered_map<int32_t, AudioInput> entries;
    // Handles given back by stopped inputs or failed opens, used again before nextHandle grows.
    std::vector<int32_t> freeHandles;
    int32_t nextHandle = 0;
};

AudioInputs& Inputs()
{
    // Built on first use and kept for the process; Audio_CloseInputs resets its contents rather
    // than destroying it.
    static AudioInputs inputs;
    return inputs;
}

// Re-reads the device names; a list that holds the same names in any order keeps the cached one
// (and so its indices).
int32_t RefreshInputNames()
{
    AudioInputs& inputs = Inputs();
    const char* run = kqalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // No list at all empties the cache, so every device number is then out of range.
    if (run == nullptr)
    {
        inputs.names.clear();
        return 0;
    }
    std::vector<std::string> names;
    // The names come as one run of zero-terminated strings closed by an empty one. For "A\0B\0\0"
    // the loop takes A, steps 2 bytes to B, steps 2 more and stops at the empty string.
    for (const char* name = run; *name != '\0'; name += strlen(name) + 1) names.emplace_back(name);
    bool same = names.size() == inputs.names.size();
    for (size_t i = 0; same && i < names.size(); ++i)
        same = std::find(inputs.names.begin(), inputs.names.end(), names[i]) != inputs.names.end();
    // Replacing the list frees its strings, so name pointers handed out earlier end here.
    if (!same) inputs.names = std::move(names);
    return static_cast<int32_t>(inputs.names.size());
}

int InputInactive()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Handle did not map to an active audio input\n");
}

AudioInput* FindActiveInput(int32_t handle)
{
    auto it = Inputs().entries.find(handle);
    if (it == Inputs().entries.end() || !it->second.active) return nullptr;
    // Points into the map, where the entry stays put while others come and go; it is valid until
    // this input is stopped or all inputs are closed.
    return &it->second;
}
} // namespace

int KQAL_InputGetCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = RefreshInputNames();
    return KQAL_OK;
}

// The name is borrowed from the cached list and not copied. It lasts until a refresh finds a
// changed list or the inputs are closed, so a host that keeps it needs its own copy.
int KQAL_InputGetInfo(int32_t device, const char** outName)
{
    if (outName == nullptr) return Audio_NullArgument();
    const int32_t count = RefreshInputNames();
    if (device < 0 || device >= count)
        return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio input device\n");
    *outName = Inputs().names[static_cast<size_t>(device)].c_str();
    return KQAL_OK;
}

int KQAL_InputStart(int32_t device, int32_t* outHandle)
{
    if (outHandle == nullptr) return Audio_NullArgument();
    const int32_t count = RefreshInputNames();
    if (device < 0 || device >= count)
        return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index does not map to an existing audio input device\n");
    AudioInputs& inputs = Inputs();
    const std::string& name = inputs.names[static_cast<size_t>(device)];
    AudioInput* entry = nullptr;
    // Entries are matched by name, since device numbers can change with the list. A device that is
    // already open is found here and not opened twice.
    for (auto& [handle, input] : inputs.entries)
        if (input.name == name) entry = &input;
    if (entry == nullptr)
    {
        int32_t handle;
        if (!inputs.freeHandles.empty())
        {
            // The handle freed last is taken first: after stopping 0 and then 2, the next input
            // gets 2. An old handle can therefore come to name a new input.
            handle = inputs.freeHandles.back();
            inputs.freeHandles.pop_back();
        }
        else
        {
            handle = inputs.nextHandle++;
        }
        // The last argument is the capture buffer's size in samples: 16000 at 16000 Hz hold one
        // second, so the host must read at least that often to lose nothing.
        ALCdevice* capture = kqalcCaptureOpenDevice(nullptr, kInputRate, kInputFormatMono16, static_cast<ALsizei>(kInputRate));
        if (capture == nullptr)
        {
            Audio_Log(2, "Error: Unable to open audio input device '%s'\n", name.c_str());
            // The handle goes back to the pool, so failed opens do not use up numbers.
            inputs.freeHandles.push_back(handle);
            return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to open audio input device\n");
        }
        // The map entry is made only now, so a failed open leaves none behind and
        // KQAL_InputGetOpenCount does not count it.
        entry = &inputs.entries[handle];
        entry->handle = handle;
        entry->name = name;
        entry->device = capture;
    }
    if (entry->active) return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Audio input device is already active\n");
    if (entry->device == nullptr)
    {
        Audio_Log(2, "Error: Unable to capture from audio input device '%s'\n", entry->name.c_str());
        return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to start audio input device\n");
    }
    kqalcCaptureStart(entry->device);
    entry->active = true;
    *outHandle = entry->handle;
    return KQAL_OK;
}

int KQAL_InputStop(int32_t handle)
{
    AudioInputs& inputs = Inputs();
    auto it = inputs.entries.find(handle);
    // The two failures share one error; the log shows an empty name when the handle has no entry.
    if (it == inputs.entries.end() || !it->second.active)
    {
        Audio_Log(2, "Error: Audio input device '%s' is not currently capturing\n",
                  it == inputs.entries.end() ? "" : it->second.name.c_str());
        return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to close audio input device\n");
    }
    // Stopping closes the device and drops its entry, so starting it again opens it afresh and may
    // return another handle.
    kqalcCaptureCloseDevice(it->second.device);
    inputs.freeHandles.push_back(handle);
    inputs.entries.erase(it);
    return KQAL_OK;
}

int KQAL_InputGetOpenCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = static_cast<int32_t>(Inputs().entries.size());
    return KQAL_OK;
}

int KQAL_InputGetAvailable(int32_t handle, int32_t* outBytes)
{
    if (outBytes == nullptr) return Audio_NullArgument();
    AudioInput* input = FindActiveInput(handle);
    if (input == nullptr) return InputInactive();
    ALint samples = 0;
    // The device counts 16-bit samples and the host wants bytes: 800 waiting samples are 1600
    // bytes, or 50 ms of sound.
    kqalcGetIntegerv(input->device, ALC_CAPTURE_SAMPLES, 1, &samples);
    *outBytes = samples * 2;
    return KQAL_OK;
}

int KQAL_InputRead(int32_t handle, void* destination, int32_t bytes)
{
    if (destination == nullptr) return Audio_NullArgument();
    if (bytes < 0) return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Requested audio input data size cannot be less than 0\n");
    // An odd size would cut a 16-bit sample in half.
    if (bytes % 2 != 0) return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Requested audio input data size must be a multiple of 2\n");
    AudioInput* input = FindActiveInput(handle);
    if (input == nullptr) return InputInactive();
    // The size is turned back into samples, 1600 bytes being 800. No check is made against what is
    // waiting, so the host should ask KQAL_InputGetAvailable first and request no more than that.
    kqalcCaptureSamples(input->device, static_cast<int16_t*>(destination), bytes / 2);
    return KQAL_OK;
}

void Audio_CloseInputs()
{
    AudioInputs& inputs = Inputs();
    // The devices must be closed before the reset below, which drops the only pointers to them.
    for (auto& [handle, input] : inputs.entries)
        if (input.device != nullptr) kqalcCaptureCloseDevice(input.device);
    // Clears the name cache and the handle pool too, so numbering starts at 0 again and handles
    // from before must not be used.
    inputs = AudioInputs{};
}
