// The positional API: the emitter table, the listener, the listener masks and the falloff model.
#include "AudioMixer.h"
#include "Audio_Emitter.h"
#include "Audio_Listener.h"
#include "Audio_Main.h"
#include "Audio_Noise.h"
#include "Audio_Sound.h"
#include "KQAL.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>

namespace
{
int EmitterMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio emitter\n");
}

// Every voice of the emitter that is active, not stopping and has a source.
template <typename Body>
void ForEachEmitterNoise(AudioEmitter* emitter, Body&& body)
{
    // The list can hold empty slots and ended voices, because AddNoise reuses them later instead
    // of erasing them. Stopping voices are left out too, so a change to the emitter does not
    // disturb their fade-out.
    for (AudioNoise* voice : emitter->voices)
        if (voice != nullptr && voice->active && !voice->stopping && Audio_NoiseSource(voice) != 0) body(voice);
}

// The listener checks: 2 without a listener (also with a wrong index), then 5 for index != 0.
int ListenerAt(int32_t index, AudioListener** out)
{
    *out = Audio_GetListener();
    if (*out == nullptr) return KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio listener has not been initialised\n");
    if (index != 0) return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio listener\n");
    return KQAL_OK;
}
} // namespace

// The lowest inactive entry is reused before the table grows. With entries 0 to 2 and entry 1
// freed, the call returns 1; with all three active it appends and returns 3. An index kept after
// its emitter was freed can therefore name a newer emitter.
int KQAL_EmitterCreate(int32_t* outIndex)
{
    if (outIndex == nullptr) return Audio_NullArgument();
    std::vector<AudioEmitter*>& emitters = Audio_Emitters();
    auto free = std::find_if(emitters.begin(), emitters.end(), [](const AudioEmitter* e) { return !e->active; });
    AudioEmitter* emitter = nullptr;
    if (free != emitters.end())
    {
        emitter = *free;
        // A reused object still carries the values, voices and bus of its last use; a new one gets
        // the same start from its constructor.
        emitter->Reset();
    }
    else
    {
        emitter = new AudioEmitter();
        // The iterator is taken from insert because growth may move the storage, and the index is
        // computed from it below.
        free = emitters.insert(emitters.end(), emitter);
    }
    // Set after Reset, which clears the flag.
    emitter->active = true;
    *outIndex = static_cast<int32_t>(free - emitters.begin());
    return KQAL_OK;
}

int KQAL_EmitterFree(int32_t index)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    // The loop runs over a copy, so a change to the emitter's own list during the stops cannot
    // invalidate its iterators.
    const std::vector<AudioNoise*> voices = emitter->voices;
    for (AudioNoise* voice : voices)
        if (voice != nullptr && voice->active && !voice->stopping) Audio_StopSoundNoise(voice, false);
    if (AudioMixer* mixer = Audio_GetMixer()) mixer->MoveEmitterToMain(emitter);
    // The object and its voice list stay, so voices still fading out keep a valid link until Reset
    // cuts it. From here on the index no longer resolves, and the tick stops sending this
    // emitter's position.
    emitter->active = false;
    return KQAL_OK;
}

int KQAL_EmitterExists(int32_t index, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = Audio_FindEmitter(index) != nullptr;
    return KQAL_OK;
}

// The highest index is the table size less one, so an empty table gives -1, 0 and 0. Freed entries
// still count towards the size: four entries with one freed give 3, 4 and 3.
int KQAL_EngineGetNumEmitters(int32_t* outHighest, int32_t* outSize, int32_t* outActive)
{
    if (outHighest == nullptr || outSize == nullptr || outActive == nullptr) return Audio_NullArgument();
    const std::vector<AudioEmitter*>& emitters = Audio_Emitters();
    *outHighest = static_cast<int32_t>(emitters.size()) - 1;
    *outSize = static_cast<int32_t>(emitters.size());
    *outActive = static_cast<int32_t>(
        std::count_if(emitters.begin(), emitters.end(), [](const AudioEmitter* e) { return e->active; }));
    return KQAL_OK;
}

// Only stores the position. The voices' sources receive it in the next KQAL_Tick that is not
// suspended, through PushEmitterPositions, so several calls between ticks cost one device update.
int KQAL_EmitterSetPosition(int32_t index, double x, double y, double z)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    emitter->position[0] = static_cast<float>(x);
    emitter->position[1] = static_cast<float>(y);
    emitter->position[2] = static_cast<float>(z);
    return KQAL_OK;
}

// Stored like the position and sent to the sources in the same tick step.
int KQAL_EmitterSetVelocity(int32_t index, double x, double y, double z)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    emitter->velocity[0] = static_cast<float>(x);
    emitter->velocity[1] = static_cast<float>(y);
    emitter->velocity[2] = static_cast<float>(z);
    return KQAL_OK;
}

// Reads the stored value, which may be newer than what the device has. The caller provides room
// for three floats.
int KQAL_EmitterGetPosition(int32_t index, float* outXyz)
{
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    std::copy(emitter->position, emitter->position + 3, outXyz);
    return KQAL_OK;
}

int KQAL_EmitterGetVelocity(int32_t index, float* outXyz)
{
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    std::copy(emitter->velocity, emitter->velocity + 3, outXyz);
    return KQAL_OK;
}

int KQAL_EmitterSetFalloff(int32_t index, double reference, double maxDistance, double factor)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    emitter->falloffReference = static_cast<float>(reference);
    emitter->falloffMax = static_cast<float>(maxDistance);
    emitter->falloffFactor = static_cast<float>(factor);
    // Sent at once, because the tick's push steps repeat gain, position and velocity but not the
    // falloff values.
    ForEachEmitterNoise(emitter, [emitter](AudioNoise* voice) {
        const ALuint source = Audio_NoiseSource(voice);
        kqalSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
        AUDIO_CHECK_AL("Setting source reference distance");
        kqalSourcef(source, AL_MAX_DISTANCE, emitter->falloffMax);
        AUDIO_CHECK_AL("Setting source max distance");
        kqalSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
        AUDIO_CHECK_AL("Setting source rolloff factor");
    });
    return KQAL_OK;
}

int KQAL_EmitterSetGain(int32_t index, double gain)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    // A negative gain becomes 0, so -0.5 silences the emitter instead of inverting the signal. The
    // field is set before the loop so that a gain worked out from the emitter sees the new value.
    emitter->gain = static_cast<float>(std::max(gain, 0.0));
    ForEachEmitterNoise(emitter, [](AudioNoise* voice) {
        // The source takes the voice's effective gain, not the emitter's gain alone;
        // PushNoiseGains sends the same value in each running tick.
        kqalSourcef(Audio_NoiseSource(voice), AL_GAIN, GetEffectiveGain(voice));
        AUDIO_CHECK_AL("Setting source gain");
    });
    return KQAL_OK;
}

int KQAL_EmitterGetGain(int32_t index, float* out)
{
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    *out = emitter->gain;
    return KQAL_OK;
}

int KQAL_EmitterSetPitch(int32_t index, double pitch)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    // Compared after narrowing to float, so a tiny double that rounds to 0 is raised to the lower
    // limit as well, just like zero and negative pitches.
    emitter->pitch = std::max(static_cast<float>(pitch), AUDIO_SMALLEST_NORMAL_FLOAT);
    ForEachEmitterNoise(emitter, [](AudioNoise* voice) {
        kqalSourcef(Audio_NoiseSource(voice), AL_PITCH, GetEffectivePitch(voice));
        AUDIO_CHECK_AL("Setting source pitch");
    });
    return KQAL_OK;
}

int KQAL_EmitterGetPitch(int32_t index, float* out)
{
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    *out = emitter->pitch;
    return KQAL_OK;
}

int KQAL_EmitterSetListenerMask(int32_t index, uint32_t mask)
{
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    emitter->listenerMask = mask;
    // The mask is also copied into each voice, which keeps its own, so that voice and source
    // agree. Voices that the filter skips keep their old mask.
    ForEachEmitterNoise(emitter, [mask](AudioNoise* voice) {
        voice->listenerMask = mask;
        kqalSourceSetMask(Audio_NoiseSource(voice), mask);
        AUDIO_CHECK_AL("Setting source listener mask");
    });
    return KQAL_OK;
}

int KQAL_EmitterGetListenerMask(int32_t index, uint32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    *out = emitter->listenerMask;
    return KQAL_OK;
}

// Mixer, bus and emitter are checked in that order, so when both handles are wrong the bus error
// is the one reported.
int KQAL_EmitterSetBus(int32_t index, int32_t busHandle)
{
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    MixerBus* bus = mixer->FindBus(busHandle);
    if (bus == nullptr) return Audio_BusMissing();
    AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    // Goes through the mixer rather than calling SetBus directly, since a bus keeps a list of its
    // emitters that has to follow the move.
    mixer->MoveEmitter(emitter, bus);
    return KQAL_OK;
}

int KQAL_EmitterGetBus(int32_t index, int32_t* outHandle)
{
    if (outHandle == nullptr) return Audio_NullArgument();
    const AudioEmitter* emitter = Audio_FindEmitter(index);
    if (emitter == nullptr) return EmitterMissing();
    // The bus is null when the emitter was made while no mixer existed, as the constructor then
    // skips the move to the main bus.
    if (emitter->GetBus() == nullptr) return Audio_BusMissing();
    *outHandle = static_cast<int32_t>(emitter->GetBus()->GetId());
    return KQAL_OK;
}

int KQAL_ListenerSetPosition(int32_t index, double x, double y, double z)
{
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    listener->SetPosition(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return KQAL_OK;
}

int KQAL_ListenerSetVelocity(int32_t index, double x, double y, double z)
{
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    listener->SetVelocity(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return KQAL_OK;
}

// The first three values are the forward direction, the last three the up direction.
int KQAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY, double upZ)
{
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    listener->SetOrientation(static_cast<float>(atX), static_cast<float>(atY), static_cast<float>(atZ),
                             static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ));
    return KQAL_OK;
}

int KQAL_ListenerGetData(int32_t index, float* out12)
{
    if (out12 == nullptr) return Audio_NullArgument();
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    // Fills twelve floats: 0 to 2 position, 3 to 5 velocity, 6 to 8 forward direction, 9 to 11 up
    // direction.
    std::copy(listener->position, listener->position + 3, out12);
    std::copy(listener->velocity, listener->velocity + 3, out12 + 3);
    std::copy(listener->at, listener->at + 3, out12 + 6);
    std::copy(listener->up, listener->up + 3, out12 + 9);
    return KQAL_OK;
}

int KQAL_ListenerSetGain(int32_t index, float gain)
{
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    // A negative gain is raised to 0, as for emitters.
    listener->SetGain(std::max(gain, 0.0f));
    return KQAL_OK;
}

int KQAL_ListenerGetGain(int32_t index, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    AudioListener* listener = nullptr;
    if (int result = ListenerAt(index, &listener); result != KQAL_OK) return result;
    *out = listener->GetGain();
    return KQAL_OK;
}

// There is a single listener, at index 0, so the count is fixed and does not depend on start-up
// having run.
int KQAL_ListenerGetCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = 1;
    return KQAL_OK;
}

// Answers with constants and needs no listener object. The name points to a string literal, so the
// caller must not free it.
int KQAL_ListenerGetInfo(int32_t index, KQAL_ListenerInfo* out)
{
    if (index != 0) return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio listener\n");
    out->name = "default";
    out->mask = 1;
    return KQAL_OK;
}

int KQAL_ListenerGetGlobalMask(uint32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = AudioEmitter_DefaultListenerMask();
    return KQAL_OK;
}

// Emitters in use keep their mask; the new default reaches an emitter only when it is created or
// its slot is reused.
int KQAL_ListenerSetGlobalMask(uint32_t mask)
{
    AudioEmitter_SetDefaultListenerMask(mask);
    return KQAL_OK;
}

int KQAL_EngineSetFalloffModel(int32_t model)
{
    // Checked before the index is stored, so the lookup below cannot give -1 to the device and a
    // bad value leaves the old model in force.
    if (model < 0 || model > 8)
        return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Value does not map to an audio falloff model\n");
    Audio_SetFalloffModelIndex(model);
    // Reads back the index stored just above, so these two calls cannot be swapped.
    kqalDistanceModel(Audio_FalloffDeviceModel());
    AUDIO_CHECK_AL("Setting distance model");
    return KQAL_OK;
}
