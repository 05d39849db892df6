// The sound API: asset creation and data binding, the queries, play, stop, pause and resume, and
// the per-sound and per-instance properties.
#include "AudioEngineState.h"
#include "Audio_Group.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "BufferEventChannel.h"
#include "KQAL.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace
{
// Implements the public sound calls on top of the asset tables and the voice list. Most calls take
// one id that names either an asset or a playing instance, and the helpers here choose the target
// and set the matching error. A play runs in a fixed order: build and check the request, pick a
// voice, configure it, start it, then register it for buffer events. Changes to an instance touch
// one voice, while changes to an asset are stored in the asset and then passed to its live voices.
// Names are kept in a list parallel to table 0, with a map from name to slot.
std::vector<std::string> g_assetNames;
std::unordered_map<std::string, int32_t> g_assetNameIndex;

int AssetMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio asset\n");
}
int InstanceMissing()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_SOUND_INSTANCE, "Index did not map to an existing sound instance\n");
}
int AssetLost()
{
    return KQAL_SetError(KQAL_ERROR_FAILED, "Sound instance did not map to a valid audio asset\n");
}
int QueueNoLooping()
{
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Audio queues do not support looping operations\n");
}

ALint SourceState(const AudioNoise* voice)
{
    ALint state = 0;
    kqalGetSourcei(Audio_NoiseSource(voice), AL_SOURCE_STATE, &state);
    AUDIO_CHECK_AL("Getting source state");
    return state;
}

bool NoiseSounds(const AudioNoise* voice)
{
    // Paused and pending sources count as sounding, so a paused instance still exists and is still
    // reported as playing.
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED || state == AL_PENDING;
}

bool NoiseIsPaused(const AudioNoise* voice)
{
    if (!voice->active) return false;
    const ALint state = SourceState(voice);
    if (state == AL_PAUSED) return true;
    // A pending source has not reached its final state yet, so the state it is heading for
    // decides: pending with a paused target is reported as paused.
    if (state != AL_PENDING) return false;
    ALint target = 0;
    kqalGetSourcei(Audio_NoiseSource(voice), AL_TARGET_STATE, &target);
    return target == AL_PAUSED;
}

void PauseNoise(AudioNoise* voice)
{
    kqalSourcePause(Audio_NoiseSource(voice));
    AUDIO_CHECK_AL("Pausing source");
}

void ResumeNoise(AudioNoise* voice)
{
    // The play mask is not tied to a source, so it must be set to this voice's mask right before
    // the play call.
    kqalSetPlayMask(voice->listenerMask);
    kqalSourcePlay(Audio_NoiseSource(voice));
    AUDIO_CHECK_AL("Playing source");
}

void PushGain(AudioNoise* voice)
{
    // Sends the full product of voice, asset, emitter and group gain, so this is also the right
    // call when only one of those factors has changed.
    kqalSourcef(Audio_NoiseSource(voice), AL_GAIN, GetEffectiveGain(voice));
    AUDIO_CHECK_AL("Setting source gain");
}

void PushPitch(AudioNoise* voice)
{
    // The device receives the combined and clipped pitch; the voice's own pitch field is not
    // changed by the clip.
    kqalSourcef(Audio_NoiseSource(voice), AL_PITCH, GetEffectivePitch(voice));
    AUDIO_CHECK_AL("Setting source pitch");
}

// Every active, not stopping voice of an asset.
template <typename Body>
void ForEachLiveNoiseOf(int32_t assetId, Body&& body)
{
    for (AudioNoise* voice : Audio_Voices())
        if (voice->active && !voice->stopping && voice->assetId == assetId) body(voice);
}

// The asset behind a live instance: 6 without the voice, 1 when its asset is gone.
int InstanceAsset(int32_t id, AudioNoise** voice, SoundAsset** asset)
{
    *voice = Audio_FindNoise(id);
    if (*voice == nullptr) return InstanceMissing();
    *asset = Audio_FindAsset((*voice)->assetId);
    if (*asset == nullptr) return AssetLost();
    return KQAL_OK;
}

// The asset an id names, itself or through its instance.
int AssetOfId(int32_t id, SoundAsset** asset)
{
    if (Audio_IsInstanceId(id))
    {
        AudioNoise* voice = nullptr;
        return InstanceAsset(id, &voice, asset);
    }
    *asset = Audio_FindAsset(id);
    return *asset != nullptr ? KQAL_OK : AssetMissing();
}

int NoisePlaybackPosition(const AudioNoise* voice, const SoundAsset* asset, float* out)
{
    // While the source is pending, the answer is where it will start: the voice's own offset, or
    // the asset's start position when the offset is -1. Otherwise the device is asked.
    if (SourceState(voice) == AL_PENDING)
    {
        *out = voice->offset != -1.0f ? voice->offset : asset->startPosition;
        return KQAL_OK;
    }
    float seconds = 0.0f;
    kqalGetSourcef(Audio_NoiseSource(voice), AL_SEC_OFFSET, &seconds);
    AUDIO_CHECK_AL("Getting source offset");
    *out = seconds;
    return KQAL_OK;
}

// Runs `onVoice` on the live voice of an instance id (6 without one) or `onAsset` on the asset
// of an asset id (5 without one); returns what the body returns.
template <typename OnVoice, typename OnAsset>
int ForVoiceOrAsset(int32_t id, OnVoice&& onVoice, OnAsset&& onAsset)
{
    if (Audio_IsInstanceId(id))
    {
        AudioNoise* voice = Audio_FindNoise(id);
        return voice != nullptr ? onVoice(voice) : InstanceMissing();
    }
    SoundAsset* asset = Audio_FindAsset(id);
    return asset != nullptr ? onAsset(asset) : AssetMissing();
}

// Loop-point checks of an asset id: 5 missing, 5 a queue, 1 no valid duration.
int LoopAsset(int32_t id, SoundAsset** asset)
{
    *asset = Audio_FindAsset(id);
    if (*asset == nullptr) return AssetMissing();
    if ((*asset)->isQueue) return QueueNoLooping();
    // Written as a negated comparison so that a NaN duration is refused along with zero and the
    // default of -1.
    if (!((*asset)->duration > 0.0))
        return KQAL_SetError(KQAL_ERROR_FAILED, "Audio asset did not have a valid duration\n");
    return KQAL_OK;
}
} // namespace

int KQAL_AssetCreate(const AudioAssetDesc* desc, int32_t* outSlot)
{
    // The name is required, while the path may be null; hasPath records the difference between no
    // path and an empty one.
    if (desc == nullptr || outSlot == nullptr || desc->name == nullptr) return Audio_NullArgument();
    auto* asset = new SoundAsset();
    asset->name = desc->name;
    asset->hasPath = desc->path != nullptr;
    if (asset->hasPath) asset->path = desc->path;
    asset->gain.Init(desc->gain);
    asset->groupId = desc->groupId;
    asset->groupIndex = desc->groupIndex;
    asset->duration = desc->duration;
    const int32_t kind = desc->kind;
    // Below 100, any positive kind is streamed and compressed, and 0 or less is neither. Kind 100
    // equals the positive case, 102 is compressed in memory, and 103 is decoded on load. Other
    // values, such as 101, leave all three flags false.
    if (kind < 100)
        asset->streamedFromFile = asset->compressed = kind > 0;
    else if (kind == 100)
        asset->streamedFromFile = asset->compressed = true;
    else if (kind == 102)
        asset->compressed = true;
    else if (kind == 103)
        asset->decompressOnLoad = true;

    std::vector<SoundAsset*>& table = Audio_AssetTable(0);
    // The first freed slot is reused before the table grows, so the ids of other assets do not
    // move.
    auto hole = std::find(table.begin(), table.end(), nullptr);
    int32_t slot = 0;
    if (hole != table.end())
    {
        slot = static_cast<int32_t>(hole - table.begin());
        // An empty slot whose name is still recorded counts as taken. The new record has not been
        // stored anywhere yet, so it is deleted here.
        if (static_cast<size_t>(slot) < g_assetNames.size() && !g_assetNames[static_cast<size_t>(slot)].empty())
        {
            delete asset;
            return KQAL_SetError(KQAL_ERROR_FAILED, "Audio index already contains asset data\n");
        }
        *hole = asset;
    }
    else
    {
        slot = static_cast<int32_t>(table.size());
        table.push_back(asset);
    }
    // Keeps the name list at least as long as table 0 needs, so a slot can index both.
    if (g_assetNames.size() <= static_cast<size_t>(slot)) g_assetNames.resize(static_cast<size_t>(slot) + 1);
    g_assetNames[static_cast<size_t>(slot)] = asset->name;
    // emplace does not overwrite: if two assets share a name, KQAL_Find keeps returning the slot
    // of the first.
    g_assetNameIndex.emplace(asset->name, slot);
    // The asset is kept even when its group does not exist yet; playing it is refused until the
    // group is loaded.
    if (AudioGroup* group = FindAudioGroup(asset->groupId)) group->AddAsset(asset);
    *outSlot = slot;
    return KQAL_OK;
}

// Binds data to the first table 0 asset that matches both the group and the index in it. Only the
// pointer is stored, so the caller must keep the memory valid for as long as the asset uses it.
int KQAL_AssetSetData(int32_t groupId, int32_t groupIndex, const void* data)
{
    for (SoundAsset* asset : Audio_AssetTable(0))
    {
        if (asset == nullptr || asset->groupId != groupId || asset->groupIndex != groupIndex) continue;
        // The device buffer was built from the old data. Freeing it makes an uncompressed sound
        // unplayable until Prepare has built a new one.
        FreeALBuffer(asset);
        asset->data = static_cast<const uint8_t*>(data);
        return KQAL_OK;
    }
    return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE,
                         "An audio asset from the given audio group with the given index could not be found\n");
}

int KQAL_Find(const char* name, int32_t* outSlot)
{
    if (outSlot == nullptr) return Audio_NullArgument();
    auto it = g_assetNameIndex.find(name);
    if (it == g_assetNameIndex.end())
        return KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "Name did not map to an existing audio asset\n");
    *outSlot = it->second;
    return KQAL_OK;
}

int KQAL_AudioListCount(int32_t* outCount)
{
    // Counts the used slots of all four tables. KQAL_AudioList writes exactly that many ids, so
    // this gives the array size it needs.
    if (outCount == nullptr) return Audio_NullArgument();
    int32_t count = 0;
    for (int t = 0; t < 4; ++t)
        for (const SoundAsset* asset : Audio_AssetTable(t)) count += asset != nullptr ? 1 : 0;
    *outCount = count;
    return KQAL_OK;
}

int KQAL_AudioList(int32_t* outIds)
{
    if (outIds == nullptr) return Audio_NullArgument();
    // Ids are rebuilt from table and slot: slot 5 of table 2 is written as 200005. No length is
    // passed in, so the caller must provide enough room.
    for (int t = 0; t < 4; ++t)
    {
        const std::vector<SoundAsset*>& table = Audio_AssetTable(t);
        for (size_t slot = 0; slot < table.size(); ++slot)
            if (table[slot] != nullptr) *outIds++ = t * AUDIO_TABLE_SIZE + static_cast<int32_t>(slot);
    }
    return KQAL_OK;
}

int KQAL_AudioExists(int32_t id, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    if (!Audio_IsInstanceId(id))
    {
        *out = Audio_FindAsset(id) != nullptr;
        return KQAL_OK;
    }
    // An instance exists only while its source plays, is paused or is pending. A voice whose
    // source has finished gives false even if it has not been released yet.
    const AudioNoise* voice = Audio_FindNoise(id);
    *out = voice != nullptr && NoiseSounds(voice);
    return KQAL_OK;
}

int KQAL_AudioGetType(int32_t id, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    const SoundAsset* asset = Audio_FindAsset(id);
    if (asset == nullptr) return AssetMissing();
    *out = asset->streamedFromFile ? 1 : 0;
    return KQAL_OK;
}

int KQAL_AudioGetName(int32_t id, const char** out)
{
    if (out == nullptr) return Audio_NullArgument();
    if (Audio_IsInstanceId(id))
    {
        const AudioNoise* voice = Audio_FindNoise(id);
        if (voice == nullptr) return InstanceMissing();
        // From here on, the instance is answered through the asset it plays.
        id = voice->assetId;
    }
    *out = nullptr;
    // The name list is indexed by table 0 slot. An id without a recorded name gives a null pointer
    // and still returns OK. The pointer leads into the list, so callers should copy the text
    // before creating more assets, which can move the strings.
    if (id >= 0 && static_cast<size_t>(id) < g_assetNames.size() && !g_assetNames[static_cast<size_t>(id)].empty())
        *out = g_assetNames[static_cast<size_t>(id)].c_str();
    return KQAL_OK;
}

int KQAL_AssetGetPath(int32_t id, const char** out)
{
    if (out == nullptr) return Audio_NullArgument();
    // The returned pointer belongs to the asset's own string and is valid only while the asset
    // exists. An asset created without a path gives null and OK.
    const SoundAsset* asset = Audio_FindAsset(id);
    if (asset == nullptr) return AssetMissing();
    *out = asset->hasPath ? asset->path.c_str() : nullptr;
    return KQAL_OK;
}

int KQAL_AudioGetGroupId(int32_t id, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    SoundAsset* asset = nullptr;
    // Accepts both kinds of id; an instance id is answered with the group of the asset it plays.
    if (int result = AssetOfId(id, &asset); result != KQAL_OK) return result;
    *out = asset->groupId;
    return KQAL_OK;
}

int KQAL_AudioGetDuration(int32_t id, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    SoundAsset* asset = nullptr;
    if (int result = AssetOfId(id, &asset); result != KQAL_OK) return result;
    *out = static_cast<float>(asset->duration);
    return KQAL_OK;
}

int KQAL_AudioGetIdFromVoice(int32_t id, int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // Only live voices are found, so an instance that is fading to a stop already counts as
    // missing.
    const AudioNoise* voice = Audio_FindNoise(id);
    if (voice == nullptr) return InstanceMissing();
    *out = voice->assetId;
    return KQAL_OK;
}

// A play that cannot happen is not an error for the caller: a refused request, no free voice or an
// asset without a buffer all return OK with an instance of -1. Only null arguments give an error
// code.
int KQAL_AudioPlay(const AudioPlayParams* params, int32_t* outInstance)
{
    if (params == nullptr || outInstance == nullptr) return Audio_NullArgument();
    *outInstance = -1;
    AudioPlayRequest request(*params);
    // After this check request.asset is not null, which the start call and the queue test below
    // rely on.
    if (ValidatePlayRequest(request)) return KQAL_OK;
    AudioNoise* voice = Audio_GetSoundSourceToPlay(request.assetId, request.priority);
    if (voice == nullptr) return KQAL_OK;
    // Must run before the start: it gives the voice its new instance id, which decoder messages
    // and the event registration use, and configures the source that is about to play.
    InitNoiseFromRequest(voice, request);
    if (!Audio_StartSoundNoise(request.asset, voice)) return KQAL_OK;
    // Queues are left out here just as Audio_StopSoundNoise leaves them out of MarkStopped, so the
    // two stay paired.
    if (!request.asset->isQueue)
        if (BufferEventChannel* events = Audio_GetBufferEvents())
            events->RegisterPlay(voice->sourceIndex, voice->soundInstanceId, voice->assetId);
    *outInstance = voice->soundInstanceId;
    return KQAL_OK;
}

int KQAL_AudioStop(int32_t id)
{
    if (Audio_IsInstanceId(id))
    {
        // An unknown or already fading instance gives a null voice, which the stop ignores, so
        // stopping twice returns OK.
        Audio_StopSoundNoise(Audio_FindNoise(id), false);
        return KQAL_OK;
    }
    // Voices that are not active are filtered by Audio_StopSoundNoise itself. The test is left to
    // it because an inactive queue voice still has to be stopped.
    for (AudioNoise* voice : Audio_Voices())
        if (voice->assetId == id) Audio_StopSoundNoise(voice, false);
    return KQAL_OK;
}

int KQAL_AudioStopAll(bool immediate)
{
    // A gentle stop leaves voices fading; calling this again with immediate set cuts those fades
    // off.
    for (AudioNoise* voice : Audio_Voices()) Audio_StopSoundNoise(voice, immediate);
    return KQAL_OK;
}

int KQAL_AudioPause(int32_t id)
{
    if (!Audio_IsInstanceId(id))
    {
        // For an asset id it is no error when no voice plays it. A missing instance, by contrast,
        // is reported below.
        ForEachLiveNoiseOf(id, PauseNoise);
        return KQAL_OK;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (voice == nullptr) return InstanceMissing();
    PauseNoise(voice);
    return KQAL_OK;
}

int KQAL_AudioResume(int32_t id)
{
    if (!Audio_IsInstanceId(id))
    {
        ForEachLiveNoiseOf(id, ResumeNoise);
        return KQAL_OK;
    }
    AudioNoise* voice = Audio_FindNoise(id);
    if (voice == nullptr) return InstanceMissing();
    ResumeNoise(voice);
    return KQAL_OK;
}

int KQAL_AudioPauseAll()
{
    // Groups go first and through their own Pause, so that their state changes too; only those
    // that are playing are touched. The loop below then pauses the live voices.
    AudioEngineState::Get()->ForEachSyncGroup([](SyncGroup* group) {
        if (group->GetState() == SyncGroup_Playing) group->Pause();
    });
    for (AudioNoise* voice : Audio_Voices())
        if (voice->active && !voice->stopping) PauseNoise(voice);
    return KQAL_OK;
}

int KQAL_AudioResumeAll()
{
    // Only groups in the paused state are resumed. Nothing records who paused a voice, so one that
    // was paused by its own id before KQAL_AudioPauseAll is resumed here as well.
    AudioEngineState::Get()->ForEachSyncGroup([](SyncGroup* group) {
        if (group->GetState() == SyncGroup_Paused) group->Resume();
    });
    for (AudioNoise* voice : Audio_Voices())
        if (voice->active && !voice->stopping) ResumeNoise(voice);
    return KQAL_OK;
}

int KQAL_AudioIsPlaying(int32_t id, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = false;
    if (Audio_IsInstanceId(id))
    {
        const AudioNoise* voice = Audio_FindNoise(id);
        *out = voice != nullptr && NoiseSounds(voice);
        return KQAL_OK;
    }
    // The result is true if at least one live voice sounds. Once it is true, the short circuit
    // skips further device queries.
    ForEachLiveNoiseOf(id, [out](AudioNoise* voice) { *out = *out || NoiseSounds(voice); });
    return KQAL_OK;
}

int KQAL_AudioIsPaused(int32_t id, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    if (Audio_IsInstanceId(id))
    {
        const AudioNoise* voice = Audio_FindNoise(id);
        // Unlike KQAL_AudioIsPlaying, which answers false for an ended instance, this returns an
        // error and leaves the output unwritten.
        if (voice == nullptr) return InstanceMissing();
        *out = NoiseIsPaused(voice);
        return KQAL_OK;
    }
    *out = false;
    // One paused voice is enough, even if others of the same asset are playing. Inactive voices
    // are rejected inside NoiseIsPaused.
    for (const AudioNoise* voice : Audio_Voices())
        if (!voice->stopping && voice->assetId == id && NoiseIsPaused(voice)) *out = true;
    return KQAL_OK;
}

int KQAL_AudioGetGain(int32_t id, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // Returns the target's own gain at this moment, not the product that is sent to the device.
    return ForVoiceOrAsset(
        id, [out](AudioNoise* voice) { return *out = voice->gain.GetValue(), KQAL_OK; },
        [out](SoundAsset* asset) { return *out = asset->gain.GetValue(), KQAL_OK; });
}

int KQAL_AudioSetGain(int32_t id, int32_t durationMs, float gain)
{
    // Negative gains become 0, which is silence.
    gain = std::max(gain, 0.0f);
    return ForVoiceOrAsset(
        id,
        [&](AudioNoise* voice) {
            voice->gain.Set(durationMs, gain);
            // Only a change without a duration is sent to the device here; with a fade, this call
            // leaves the source's gain as it is.
            if (durationMs == 0) PushGain(voice); // setGainForNoiseImmediate
            return KQAL_OK;
        },
        [&](SoundAsset* asset) {
            asset->gain.Set(durationMs, gain);
            // The asset gain is one factor for its voices. Setting it to 0.5 while a voice is at
            // 0.8 sends 0.4 for that voice, times its emitter and group gain.
            if (durationMs == 0) ForEachLiveNoiseOf(id, PushGain); // setGainForSoundImmediate
            return KQAL_OK;
        });
}

int KQAL_AudioGetPitch(int32_t id, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    return ForVoiceOrAsset(
        id, [out](AudioNoise* voice) { return *out = voice->pitch, KQAL_OK; },
        [out](SoundAsset* asset) { return *out = asset->pitch, KQAL_OK; });
}

int KQAL_AudioSetPitch(int32_t id, float pitch)
{
    // Keeps the stored pitch above zero. A pitch of 0 is stored as the smallest normal float, and
    // the value sent to the source is then raised to 1/256.
    pitch = std::max(pitch, AUDIO_SMALLEST_NORMAL_FLOAT);
    return ForVoiceOrAsset(
        id,
        [pitch](AudioNoise* voice) {
            voice->pitch = pitch;
            PushPitch(voice);
            return KQAL_OK;
        },
        [pitch, id](SoundAsset* asset) {
            asset->pitch = pitch;
            // Voices keep their own pitch field; only the combined value on their sources is
            // refreshed.
            ForEachLiveNoiseOf(id, PushPitch);
            return KQAL_OK;
        });
}

int KQAL_AudioGetListenerMask(int32_t id, uint32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    if (!Audio_IsInstanceId(id)) return KQAL_OK;
    const AudioNoise* voice = Audio_FindNoise(id);
    if (voice == nullptr) return InstanceMissing();
    *out = voice->listenerMask;
    return KQAL_OK;
}

int KQAL_AudioSetListenerMask(int32_t id, uint32_t mask)
{
    // The mask belongs to a voice and not to an asset, so an asset id is answered with the missing
    // instance error.
    AudioNoise* voice = Audio_IsInstanceId(id) ? Audio_FindNoise(id) : nullptr;
    if (voice == nullptr) return InstanceMissing();
    // Stored as well as sent to the source, because ResumeNoise takes the mask from the voice the
    // next time it plays.
    voice->listenerMask = mask;
    kqalSourceSetMask(Audio_NoiseSource(voice), mask);
    AUDIO_CHECK_AL("Setting source listener mask");
    return KQAL_OK;
}

int KQAL_AudioGetPlaybackPosition(int32_t id, float* out)
{
    if (out == nullptr) return Audio_NullArgument();
    if (id < 0) return InstanceMissing();
    if (!Audio_IsInstanceId(id))
    {
        const SoundAsset* asset = Audio_FindAsset(id);
        if (asset == nullptr) return AssetMissing();
        // An ordinary asset answers with the position where new plays start, not with that of a
        // voice playing it.
        if (!asset->isQueue)
        {
            *out = asset->startPosition;
            return KQAL_OK;
        }
        // A queue has no start position to report, so its voice is asked. Inactive voices are
        // accepted, since a queue's voice may be waiting to be started.
        for (const AudioNoise* voice : Audio_Voices())
            if (voice->assetId == id && !voice->stopping) return NoisePlaybackPosition(voice, asset, out);
        return InstanceMissing();
    }
    AudioNoise* voice = nullptr;
    SoundAsset* asset = nullptr;
    if (int result = InstanceAsset(id, &voice, &asset); result != KQAL_OK) return result;
    return NoisePlaybackPosition(voice, asset, out);
}

int KQAL_AudioSetPlaybackPosition(int32_t id, float seconds)
{
    // Negative positions are moved to the beginning.
    seconds = std::max(seconds, 0.0f);
    if (!Audio_IsInstanceId(id))
    {
        SoundAsset* asset = Audio_FindAsset(id);
        if (asset == nullptr) return AssetMissing();
        if (asset->isQueue)
            return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Audio queues do not support seek operations\n");
        // The position must lie strictly before the end: in a 10 second sound, 10 is refused. The
        // negated form also refuses NaN, and an asset with the default duration of -1 refuses all
        // positions.
        if (!(seconds < asset->duration))
            return KQAL_SetError(KQAL_ERROR_INVALID_VALUE,
                                 "Audio playback position cannot be greater than its duration\n");
        // Affects later plays that give no offset; voices that are already playing are not moved.
        asset->startPosition = seconds;
        return KQAL_OK;
    }
    AudioNoise* voice = nullptr;
    SoundAsset* asset = nullptr;
    if (int result = InstanceAsset(id, &voice, &asset); result != KQAL_OK) return result;
    // A pending source reports its position from the voice's offset, so the offset must follow the
    // seek.
    if (SourceState(voice) == AL_PENDING) voice->offset = seconds;
    if (asset->NeedsDecoding())
    {
        // For decoded sounds the seek goes to the decoding task by instance id, and the source's
        // own offset is not touched.
        AudioEngineState::Get()->PostDecoderMessage(voice->soundInstanceId, DecodeCommand_Seek, DecodeSeconds(seconds));
        return KQAL_OK;
    }
    kqalSourcef(Audio_NoiseSource(voice), AL_SEC_OFFSET, seconds);
    AUDIO_CHECK_AL("Setting source offset");
    return KQAL_OK;
}

int KQAL_LoopGetState(int32_t id, bool* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // Looping on or off is a property of a playing voice, so asset ids are rejected here and in
    // KQAL_LoopSetState.
    const AudioNoise* voice = Audio_IsInstanceId(id) ? Audio_FindNoise(id) : nullptr;
    if (voice == nullptr) return InstanceMissing();
    *out = GetLoopState(voice);
    return KQAL_OK;
}

int KQAL_LoopSetState(int32_t id, bool loop)
{
    if (!Audio_IsInstanceId(id)) return InstanceMissing();
    AudioNoise* voice = nullptr;
    SoundAsset* asset = nullptr;
    // The asset is needed only to recognise a queue, which refuses looping.
    if (int result = InstanceAsset(id, &voice, &asset); result != KQAL_OK) return result;
    if (asset->isQueue) return QueueNoLooping();
    SetLoopState(voice, loop);
    return KQAL_OK;
}

int KQAL_LoopGetStart(int32_t id, double* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // Each voice has its own copy of the loop points, taken at play time, so an instance may
    // answer differently from its asset.
    return ForVoiceOrAsset(
        id, [out](AudioNoise* voice) { return *out = GetLoopStart(voice), KQAL_OK; },
        [out](SoundAsset* asset) { return *out = asset->loopStart, KQAL_OK; });
}

int KQAL_LoopGetEnd(int32_t id, double* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // A result of 0 means that the loop runs to the end of the sound.
    return ForVoiceOrAsset(
        id, [out](AudioNoise* voice) { return *out = GetLoopEnd(voice), KQAL_OK; },
        [out](SoundAsset* asset) { return *out = asset->loopEnd, KQAL_OK; });
}

int KQAL_LoopSetStart(int32_t id, double s)
{
    if (Audio_IsInstanceId(id))
    {
        AudioNoise* voice = Audio_FindNoise(id);
        if (voice == nullptr) return InstanceMissing();
        SetLoopStart(voice, s);
        return KQAL_OK;
    }
    SoundAsset* asset = nullptr;
    if (int result = LoopAsset(id, &asset); result != KQAL_OK) return result;
    // Clipped and stored first, so that the voices below and later plays start from the same
    // value.
    asset->loopStart = ClipLoopStart(s, asset->loopEnd, asset->duration);
    // Each live voice clips once more against its own loop end. If the asset's start becomes 5 and
    // a voice has its end at 4, that voice gets 4. SetLoopStart skips voices that are not live.
    for (AudioNoise* voice : Audio_Voices())
        if (voice->assetId == id) SetLoopStart(voice, asset->loopStart);
    return KQAL_OK;
}

int KQAL_LoopSetEnd(int32_t id, double s)
{
    if (Audio_IsInstanceId(id))
    {
        AudioNoise* voice = Audio_FindNoise(id);
        if (voice == nullptr) return InstanceMissing();
        SetLoopEnd(voice, s);
        return KQAL_OK;
    }
    SoundAsset* asset = nullptr;
    if (int result = LoopAsset(id, &asset); result != KQAL_OK) return result;
    // In a 10 second sound with its loop start at 3, an end of 12 is stored as 10 and an end of 2
    // as 3, while 0 stays 0.
    asset->loopEnd = ClipLoopEnd(s, asset->loopStart, asset->duration);
    // A voice with a later loop start of its own raises the end to that start, so its result can
    // differ from the asset's.
    for (AudioNoise* voice : Audio_Voices())
        if (voice->assetId == id) SetLoopEnd(voice, asset->loopEnd);
    return KQAL_OK;
}

void Audio_FreeAssets()
{
    for (int t = 0; t < 4; ++t)
    {
        for (SoundAsset* asset : Audio_AssetTable(t))
        {
            if (asset == nullptr) continue;
            FreeALBuffer(asset);
            // The gain is a member of the asset, so its running fade must be dropped before the
            // memory goes away.
            GainFade_Forget(&asset->gain);
            delete asset;
        }
        Audio_AssetTable(t).clear();
    }
    // Cleared together with the tables: a name left behind for an empty slot would make
    // KQAL_AssetCreate refuse that slot.
    g_assetNames.clear();
    g_assetNameIndex.clear();
}

int KQAL_GroupGetAssetIds(int32_t groupId, int32_t* outIds)
{
    if (outIds == nullptr) return Audio_NullArgument();
    const std::vector<SoundAsset*>& table = Audio_AssetTable(0);
    // Only table 0 is searched, where the slot is already the id. The output has no length, so the
    // caller must provide room for all matching assets of the group.
    for (size_t slot = 0; slot < table.size(); ++slot)
        if (table[slot] != nullptr && table[slot]->groupId == groupId) *outIds++ = static_cast<int32_t>(slot);
    return KQAL_OK;
}
