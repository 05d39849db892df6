// Start-up, shut-down and the per-frame tick of the library, the voice count, suspend and resume,
// the engine queries, the end-of-playback poll and the audio-group API.
#include "AudioEngineState.h"
#include "AudioMixer.h"
#include "Audio_Emitter.h"
#include "Audio_Group.h"
#include "Audio_Listener.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "BufferEventChannel.h"
#include "GainFade.h"
#include "KQAL.h"
#include "KQOpenAL/ALinternal.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>

namespace
{
int GroupMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio group\n");
}

// The post-mix step's stopped sources go to the buffer-event channel.
void ReportStoppedToChannel(void* user, const ALuint* ids, int count)
{
    // The pointer is the channel that KQAL_Init registers together with this function; any other
    // type there would break the cast.
    static_cast<BufferEventChannel*>(user)->ReportStoppedSources(ids, count);
}

void ReleaseEndedNoises()
{
    for (AudioNoise* voice : Audio_Voices())
    {
        if (!voice->active) continue;
        // Starts at 0, which is not AL_STOPPED, so a query that writes nothing leaves the voice
        // alone.
        ALint state = 0;
        kqalGetSourcei(Audio_NoiseSource(voice), AL_SOURCE_STATE, &state);
        AUDIO_CHECK_AL("Getting source state");
        // Paused and stopping sources do not match, so a voice is released only once its source
        // has fully stopped.
        if (state == AL_STOPPED) Audio_ReleaseNoise(voice);
    }
}

void PushNoiseGains()
{
    for (AudioNoise* voice : Audio_Voices())
    {
        // Stopping voices are passed over, so the gain of their fade-out is not overwritten here.
        if (!voice->active || voice->stopping) continue;
        kqalSourcef(Audio_NoiseSource(voice), AL_GAIN, GetEffectiveGain(voice));
        AUDIO_CHECK_AL("Setting source gain");
    }
}

// Carries the values stored by KQAL_EmitterSetPosition and KQAL_EmitterSetVelocity to the device.
// They are sent for each listed voice in every running tick, whether they changed or not.
void PushEmitterPositions()
{
    for (AudioEmitter* emitter : Audio_Emitters())
    {
        if (!emitter->active) continue;
        for (AudioNoise* voice : emitter->voices)
        {
            // RemoveNoise leaves null slots in the list.
            if (voice == nullptr) continue;
            const ALuint source = Audio_NoiseSource(voice);
            kqalSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
            AUDIO_CHECK_AL("Setting source position");
            kqalSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
            AUDIO_CHECK_AL("Setting source velocity");
        }
    }
}

// Failed tasks stop their voices; every finished task is destroyed, which gives its queue back.
void HandleFailedDecodingTasks(AudioEngineState* state)
{
    if (state->Decoders() == nullptr) return;
    for (DecodingTask* task : state->Decoders()->CollectFinished())
    {
        if (task->GetState() == DecodingTask_Failed)
        {
            Audio_Log(2, "Error: %s", task->GetStream()->GetErrorText().c_str());
            // The task knows its voice by sound id, so a voice that is already gone is simply not
            // found; the error is still logged and the task still deleted.
            if (AudioNoise* voice = Audio_FindNoise(task->GetSoundId()))
            {
                // Comes before the release because it needs the source index the voice still
                // holds.
                if (BufferEventChannel* events = Audio_GetBufferEvents()) events->MarkStopped(voice->sourceIndex);
                kqalSourceStop(Audio_NoiseSource(voice));
                AUDIO_CHECK_AL("Stopping source");
                Audio_ReleaseNoise(voice);
            }
        }
        // Deleted last, as the error text and the sound id are read through the task.
        delete task;
    }
}

// Turns a source state into a small code for the debug records; -1 tells the caller that the state
// is unknown.
int32_t DebugStateCode(ALint state)
{
    switch (state)
    {
    case AL_INITIAL:
        return 0;
    case AL_PENDING:
        return 1;
    case AL_PLAYING:
        return 2;
    case AL_PAUSED:
        return 3;
    case AL_STOPPING:
        return 4;
    case AL_STOPPED:
        return 5;
    default:
        return -1;
    }
}
} // namespace

int KQAL_Init()
{
    // The mixer exists before the output device: a device with a thread of its own (the silent
    // device) mixes from the moment it opens.
    Audio_CreateMixer();
    ALCdevice* device = kqalcOpenDevice();
    ALCcontext* context = kqalcCreateContext(device);
    // The context has to be current before the sources are created and the distance model is set,
    // since such calls act on the current context.
    kqalcMakeContextCurrent(context);
    AudioEngineState* state = AudioEngineState::Get();
    // Has to match the number passed to Audio_CreateSources below: KQAL_EngineSetNumVoices
    // compares against this count and returns early when they are equal.
    state->voiceCount = 128;
    state->Resume();
    state->StartDecoding();
    Audio_CreateListener();
    Audio_ResetInstanceIds();
    Audio_CreateSources(128);
    kqalDistanceModel(AL_INVERSE_DISTANCE);
    AUDIO_CHECK_AL("Setting distance model");
    if (AudioListener* listener = Audio_GetListener())
    {
        // The listener starts at the origin, facing along positive z with positive y up.
        listener->SetPosition(0.0f, 0.0f, 0.0f);
        listener->SetOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    else
    {
        KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio listener has not been initialised\n");
        KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio listener has not been initialised\n");
    }
    if (AudioGroup* group = FindAudioGroup(0))
    {
        // Group 0 is made ready here, in the call itself, and marked loaded at once, without going
        // through KQAL_GroupLoadData.
        for (SoundAsset* asset : group->assets) Prepare(asset);
        group->SetState(AudioGroup_Loaded);
    }
    Audio_CreateBufferEvents();
    // Registered after the channel is created, because the channel's pointer is handed over as the
    // callback's user data.
    kqalcSetStoppedSink(context, ReportStoppedToChannel, Audio_GetBufferEvents());
    return KQAL_OK;
}

// Takes things down in dependency order: voices stop first, then sources, engine state and device
// go, then the objects that refer to each other, and the context and mixer near the end.
int KQAL_Quit()
{
    Audio_StopAllNoises();
    Audio_CloseInputs();
    // Read before the engine state is destroyed below. Without a state the count is 0 and no
    // source is deleted one by one.
    const size_t voiceCount = AudioEngineState::Exists() ? AudioEngineState::Get()->GetVoiceCount() : 0;
    if (!Audio_State().sourceNames.empty())
    {
        // As many as the voice count says; the rest go with the context.
        std::vector<uint32_t>& names = Audio_State().sourceNames;
        // The smaller number wins: a count of 64 with 128 names deletes the first 64, and a count
        // above the list size never reads past its end.
        kqalDeleteSources(static_cast<ALsizei>(std::min(voiceCount, names.size())), names.data());
        AUDIO_CHECK_AL("Deleting sources");
        names.clear();
    }
    AudioEngineState::Destroy();
    ALCcontext* context = kqalcGetCurrentContext();
    ALCdevice* device = context != nullptr ? kqalcGetContextsDevice(context) : nullptr;
    if (device != nullptr)
    {
        kqalcCloseDevice(device);
        // Cleared so that no later step finds the closed device through the context.
        kqalcSetContextsDevice(context, nullptr);
    }
    Audio_DestroyListener();
    AudioGroup_DestroyAll();
    // Runs before Audio_FreeNoises, because it clears the emitter link inside voices, and before
    // Audio_DestroyMixer, because each emitter's destructor calls the mixer.
    Audio_FreeEmitters();
    Audio_FreeAssets();
    Audio_ClearQueueEvents();
    Audio_FreeNoises();
    kqalcMakeContextCurrent(nullptr);
    // The context goes before the buffer-event channel, whose pointer it was given for reporting
    // stopped sources.
    kqalcDestroyContext(context);
    Audio_DestroyMixer();
    Audio_DestroyBufferEvents();
    // Both times go back to 0 so that a later start does not measure from this run.
    Audio_State().firstTickNs = Audio_State().latestTickNs = 0;
    return KQAL_OK;
}

int KQAL_Tick()
{
    AudioEngineState* state = AudioEngineState::Get();
    // A suspended engine skips the whole tick: no events are drained, no voices released and no
    // gains or positions sent until KQAL_Unsuspend.
    if (state->IsSuspended()) return KQAL_OK;
    if (BufferEventChannel* events = Audio_GetBufferEvents()) events->Drain();
    ReleaseEndedNoises();
    state->UpdateSyncGroups();
    Audio_RecordTickTime();
    TickAudioGroups();
    if (AudioListener* listener = Audio_GetListener()) listener->Update();
    HandleFailedDecodingTasks(state);
    // Fades move on before the gains are pushed; the other way round, the sources would get the
    // fade values of the tick before.
    GainFade_UpdateActive();
    PushNoiseGains();
    PushEmitterPositions();
    Audio_ProcessQueues();
    return KQAL_OK;
}

int KQAL_SubTick()
{
    return KQAL_OK;
}

int KQAL_Suspend()
{
    AudioEngineState::Get()->Suspend();
    return KQAL_OK;
}

int KQAL_Unsuspend()
{
    AudioEngineState::Get()->Resume();
    return KQAL_OK;
}

// Pauses the output device, whereas KQAL_Suspend only puts the engine state to sleep and so halts
// the tick. Without an open device the call does nothing and still succeeds.
int KQAL_DevicePause()
{
    ALCcontext* context = kqalcGetCurrentContext();
    if (context != nullptr && kqalcGetContextsDevice(context) != nullptr) kqalcDevicePause();
    return KQAL_OK;
}

int KQAL_DeviceResume()
{
    ALCcontext* context = kqalcGetCurrentContext();
    if (context != nullptr && kqalcGetContextsDevice(context) != nullptr) kqalcDeviceResume();
    return KQAL_OK;
}

int KQAL_EngineIsAvailable(bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = true;
    return KQAL_OK;
}

// Needs both a current context and a device attached to it; if either is missing the call fails
// and the output is left untouched.
int KQAL_DeviceGetSampleRate(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    ALCcontext* context = kqalcGetCurrentContext();
    ALCdevice* device = context != nullptr ? kqalcGetContextsDevice(context) : nullptr;
    if (device == nullptr)
        return KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio output device has not been initialised\n");
    *out = static_cast<int32_t>(device->frequency);
    return KQAL_OK;
}

// Changing the count rebuilds every source, so all playing voices are stopped. Asking for the
// present count returns early and leaves playback undisturbed.
int KQAL_EngineSetNumVoices(int32_t count)
{
    // Clamped before the unsigned comparison below, where -1 would turn into a huge count; it
    // becomes 0 instead.
    const int32_t n = std::max(count, 0);
    AudioEngineState* state = AudioEngineState::Get();
    if (static_cast<uint64_t>(n) == state->GetVoiceCount()) return KQAL_OK;
    Audio_Log(4, "Setting audio channel count to %d\n", n);
    Audio_StopAllNoises();
    state->SetVoiceCount(static_cast<uint64_t>(n));
    std::vector<uint32_t>& names = Audio_State().sourceNames;
    if (!names.empty())
    {
        kqalDeleteSources(static_cast<ALsizei>(names.size()), names.data());
        AUDIO_CHECK_AL("Deleting sources");
        names.clear();
    }
    // Voices refer to sources by index, so the old ones go together with the deleted sources, and
    // the event channel is reset before new sources take over those indexes.
    Audio_FreeNoises();
    if (BufferEventChannel* events = Audio_GetBufferEvents()) events->Reset();
    Audio_CreateSources(n);
    return KQAL_OK;
}

// Gives the number of records that KQAL_EngineGetDebugInfo writes, so the caller can size its
// array.
int KQAL_EngineGetDebugInfoCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    ALCcontext* context = kqalcGetCurrentContext();
    if (context == nullptr) return KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "Audio context has not been initialised\n");
    AudioLock lock(context->mutex);
    *out = static_cast<int32_t>(context->sources.size());
    return KQAL_OK;
}

// Writes one record per source of the context, so the caller must provide an array with room for
// all of them.
int KQAL_EngineGetDebugInfo(KQAL_DebugInfo* out)
{
    if (out == nullptr) return Audio_NullArgument();
    ALCcontext* context = kqalcGetCurrentContext();
    if (context == nullptr)
        return KQAL_SetError(KQAL_ERROR_NOT_INITIALISED, "The audio context has not been initialised\n");
    // Held for the whole walk, as the loop reads the source list, the sources and their current
    // buffers.
    AudioLock lock(context->mutex);
    for (const ALsource* source : context->sources)
    {
        KQAL_DebugInfo& info = *out++;
        const ALbuffer* buffer = source->current;
        info.source = static_cast<int32_t>(source->id);
        info.buffer = buffer != nullptr ? static_cast<int32_t>(buffer->id) : -1;
        // The label points into the buffer's own name and is valid only while that buffer keeps
        // it; copy it to hold it longer.
        info.label = buffer != nullptr && !buffer->name.empty() ? buffer->name.c_str() : "none";
        info.syncSource = source->syncMaster != nullptr ? static_cast<int32_t>(source->syncMaster->id) : -1;
        info.queued = source->buffersQueued;
        // Scales the gain to an integer and cuts off the fraction: 1.0 gives 65535 and 0.5 gives
        // 32767. A gain of 40000 would give 2621400000, beyond the int32_t range, so it is held at
        // 2147483647; converting it directly would be undefined.
        const double gain = static_cast<double>(source->gain) * 65535.0;
        info.gain = gain >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(gain);
        info.position = static_cast<int32_t>(source->positionFrames);
        // The share of the buffer already played: frame 22050 of 44100 gives 0.5. The length test
        // avoids a division by zero.
        info.progress = buffer != nullptr && buffer->length > 0
                            ? static_cast<float>(source->positionFrames) / static_cast<float>(buffer->length)
                            : 0.0f;
        // For an unknown state the field keeps whatever the caller had put there.
        if (const int32_t code = DebugStateCode(source->state); code >= 0) info.state = code;
    }
    return KQAL_OK;
}

int KQAL_EngineGetBusDebugInfo(std::vector<KQAL_BusDebugInfo>* out)
{
    if (out == nullptr) return Audio_NullArgument();
    out->clear();
    AudioMixer* mixer = Audio_GetMixer();
    if (mixer == nullptr) return Audio_NoMixer();
    // Taken before the bus list is copied and held until the last buffer has been read, so both
    // are read under the same lock.
    AudioLock lock(mixer->GetMutex());
    // The main bus comes first, at index 0, followed by the others in the mixer's order.
    std::vector<MixerBus*> buses{mixer->GetMainBus()};
    buses.insert(buses.end(), mixer->GetBuses().begin(), mixer->GetBuses().end());
    for (MixerBus* bus : buses)
    {
        KQAL_BusDebugInfo info;
        // A null bus still yields a record, marked as not existing, so the positions in the output
        // match the list of buses.
        info.exists = bus != nullptr;
        if (bus != nullptr)
        {
            const AudioBuffer* b = bus->GetBuffer();
            info.channels = b->GetChannels();
            // Counts samples over all channels: 2 channels of 512 frames give 1024 samples, copied
            // as 4096 bytes. With no data the count is set back to 0 so that it agrees with the
            // empty buffer.
            info.samples = b->GetChannels() * b->GetFrames();
            info.bytesPerSample = 4;
            if (b->GetData() != nullptr && info.samples > 0)
            {
                const auto* bytes = reinterpret_cast<const uint8_t*>(b->GetData());
                info.buffer.assign(bytes, bytes + static_cast<size_t>(info.samples) * sizeof(float));
            }
            else
                info.samples = 0;
        }
        out->push_back(std::move(info));
    }
    return KQAL_OK;
}

// Hands out one event per call, so callers repeat it until KQAL_NO_MORE_ITEMS, which leaves the
// output unwritten. A missing event channel gives the same answer as an empty one.
int KQAL_PopEndOfPlaybackEvent(KQAL_EndOfPlaybackEvent* out)
{
    if (out == nullptr) return Audio_NullArgument();
    BufferEventChannel* events = Audio_GetBufferEvents();
    PlayRecord record{};
    if (events == nullptr || !events->PopEvent(&record)) return KQAL_NO_MORE_ITEMS;
    out->soundInstanceId = record.soundInstanceId;
    out->assetId = record.assetId;
    out->wasStopped = record.wasStopped;
    return KQAL_OK;
}

int KQAL_GroupCreate(const char* name, int32_t* outId)
{
    if (outId == nullptr) return Audio_NullArgument();
    AudioGroup* group = CreateAudioGroup(name);
    if (group == nullptr) return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to create audio group\n");
    // Assets may name a group id before that group exists; they are attached now. The table can
    // contain null entries.
    for (SoundAsset* asset : Audio_AssetTable(0))
        if (asset != nullptr && asset->groupId == group->id) group->AddAsset(asset);
    *outId = group->id;
    return KQAL_OK;
}

int KQAL_GroupLoadData(int32_t id, const void* data)
{
    if (!LoadAudioGroup(id, data)) return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Failed to load audio group\n");
    return KQAL_OK;
}

int KQAL_GroupUnload(int32_t id)
{
    if (!UnloadAudioGroup(id)) return KQAL_SetError(KQAL_ERROR_INVALID_OPERATION, "Failed to unload audio group\n");
    return KQAL_OK;
}

int KQAL_GroupGetLoadState(int32_t id, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const AudioGroup* group = FindAudioGroup(id);
    if (group == nullptr) return GroupMissing();
    *out = group->state;
    return KQAL_OK;
}

// The id is not checked here, so an unknown group gets whatever GetAudioGroupLoadProgress returns
// rather than an error.
int KQAL_GroupGetLoadProgress(int32_t id, double* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = GetAudioGroupLoadProgress(id);
    return KQAL_OK;
}

int KQAL_GroupGetName(int32_t id, const char** out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = GetAudioGroupName(id);
    return KQAL_OK;
}

int KQAL_GroupGetCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = AudioGroup_Count();
    return KQAL_OK;
}

int KQAL_GroupGetAssetCount(int32_t id, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const AudioGroup* group = FindAudioGroup(id);
    if (group == nullptr) return GroupMissing();
    *out = static_cast<int32_t>(group->assets.size());
    return KQAL_OK;
}

int KQAL_GroupSetGain(int32_t id, int32_t durationMs, float gain)
{
    AudioGroup* group = FindAudioGroup(id);
    if (group == nullptr) return GroupMissing();
    group->SetGain(durationMs, gain);
    return KQAL_OK;
}

int KQAL_GroupGetGain(int32_t id, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const AudioGroup* group = FindAudioGroup(id);
    if (group == nullptr) return GroupMissing();
    *out = group->GetGain();
    return KQAL_OK;
}

// A voice does not store its group, so it is found through its asset. An id that matches no asset
// stops nothing and still returns KQAL_OK.
int KQAL_GroupStopAll(int32_t id)
{
    for (AudioNoise* voice : Audio_Voices())
    {
        if (!voice->active) continue;
        const SoundAsset* asset = Audio_FindAsset(voice->assetId);
        // The asset may no longer be found for a voice that is still active; such a voice is
        // skipped.
        if (asset != nullptr && asset->groupId == id) Audio_StopSoundNoise(voice, false);
    }
    return KQAL_OK;
}

int KQAL_GroupPopFinished(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const int32_t id = PopFinishedAudioGroup();
    // A negative id means that no finished group is waiting.
    if (id < 0) return KQAL_NO_MORE_ITEMS;
    *out = id;
    return KQAL_OK;
}

// Gives one pointer per call; null from the queue means that none is left, and the output is then
// not written.
int KQAL_GroupPopRequest(const void** out)
{
    if (out == nullptr) return Audio_NullArgument();
    const void* data = PopAudioGroupRelease();
    if (data == nullptr) return KQAL_NO_MORE_ITEMS;
    *out = data;
    return KQAL_OK;
}
