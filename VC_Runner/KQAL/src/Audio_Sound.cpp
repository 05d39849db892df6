// The asset tables and the voice list: the id scheme, voice pick and steal, start, stop and
// release, and the preparation of an asset's device buffer.
#include "Audio_Sound.h"

#include "AudioEngineState.h"
#include "Audio_Emitter.h"
#include "Audio_Main.h"
#include "Audio_Wav.h"
#include "BufferEventChannel.h"
#include "DecoderPool.h"
#include "KQOpenAL/KQOpenAL.h"

#include <cstring>

namespace
{
// Holds the assets and voices of the library and moves voices between free, playing, fading and
// free again. Assets are found by an id that encodes table and slot, and voices by the instance id
// of their latest play. A play picks a voice, has it configured elsewhere, and then starts it
// here; a stop either releases it at once or leaves it fading with the stopping flag set. Asset
// buffers are prepared separately and must exist before an uncompressed sound can start.
std::vector<SoundAsset*> g_assetTables[4];
// A record's position equals its source index, so records are not erased one at a time;
// Audio_FreeNoises empties the whole list.
std::vector<AudioNoise*> g_voices;
int32_t g_nextInstanceId = AUDIO_INSTANCE_ID_BASE + 1;

bool SourcePlayingPausedOrPending(ALuint source)
{
    ALint state = 0;
    kqalGetSourcei(source, AL_SOURCE_STATE, &state);
    AUDIO_CHECK_AL("Getting source state");
    return state == AL_PLAYING || state == AL_PAUSED || state == AL_PENDING;
}

int32_t SourceBuffersQueued(ALuint source)
{
    ALint queued = 0;
    kqalGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // A failed query counts as an empty queue, so it does not keep a voice from being reused.
    return kqalGetError() == AL_NO_ERROR ? queued : 0;
}
} // namespace

std::vector<SoundAsset*>& Audio_AssetTable(int table)
{
    return g_assetTables[table >= 1 && table <= 3 ? table : 0];
}

SoundAsset* Audio_FindAsset(int32_t id)
{
    if (id < 0) return nullptr;
    // Id 200003 gives table 2 and slot 3. Instance ids divide to 4 or more and would land in table
    // 0, so callers test Audio_IsInstanceId first.
    const std::vector<SoundAsset*>& table = Audio_AssetTable(id / AUDIO_TABLE_SIZE);
    const size_t slot = static_cast<size_t>(id % AUDIO_TABLE_SIZE);
    return slot < table.size() ? table[slot] : nullptr;
}

std::vector<AudioNoise*>& Audio_Voices()
{
    return g_voices;
}

AudioNoise* Audio_FindNoise(int32_t instanceId)
{
    // A fading voice is not found, so further calls with its instance id behave as if the instance
    // had ended.
    for (AudioNoise* voice : g_voices)
        if (voice->active && !voice->stopping && voice->soundInstanceId == instanceId) return voice;
    return nullptr;
}

int32_t Audio_NextInstanceId()
{
    return g_nextInstanceId++;
}

void Audio_ResetInstanceIds()
{
    g_nextInstanceId = AUDIO_INSTANCE_ID_BASE + 1;
}

AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetId, float priority)
{
    SoundAsset* asset = Audio_IsInstanceId(assetId) ? nullptr : Audio_FindAsset(assetId);
    if (asset == nullptr) return nullptr;
    const bool needsDecoding = asset->NeedsDecoding();
    if (asset->isQueue)
    {
        // A queue goes back to the voice that already carries its id. An inactive one is returned
        // at once, an active one only when its source no longer plays, pauses or waits. If no
        // voice carries the id, the general search below applies.
        for (AudioNoise* voice : g_voices)
        {
            if (voice->assetId != assetId || voice->stopping) continue;
            if (!voice->active) return voice;
            if (SourcePlayingPausedOrPending(Audio_NoiseSource(voice)))
            {
                Audio_Log(3, "Warning: Can only play one instance of each audio queue.\n");
                return nullptr;
            }
            return voice;
        }
    }
    for (AudioNoise* voice : g_voices)
    {
        const SoundAsset* playing = Audio_FindAsset(voice->assetId);
        // A queue's voice may be inactive and still hold queued buffers. Passing it over keeps
        // another sound from taking the source.
        if (playing != nullptr && playing->isQueue && SourceBuffersQueued(Audio_NoiseSource(voice)) > 0) continue;
        if (!voice->active && !voice->stopping) return voice;
    }
    if (g_voices.size() < AudioEngineState::Get()->GetVoiceCount())
    {
        auto* voice = new AudioNoise();
        // Taken before push_back, so the size is the index the new record will have.
        voice->sourceIndex = static_cast<int32_t>(g_voices.size());
        voice->listenerMask = AudioEmitter_DefaultListenerMask();
        g_voices.push_back(voice);
        return voice;
    }
    AudioNoise* chosen = nullptr;
    float threshold = priority;
    for (AudioNoise* voice : g_voices)
    {
        // The comparison is strict, so equal priority does not steal. A request at 5 against
        // voices at 3, 1 and 1 lowers the threshold to 3, then 1, and takes the first voice at 1.
        // A decoded voice gives way only to another sound that needs decoding.
        if (voice->priority < threshold && (!voice->decoded || needsDecoding))
        {
            chosen = voice;
            threshold = voice->priority;
        }
    }
    // The stop is immediate because the caller reconfigures this source next; a fade would still
    // be using it.
    if (chosen != nullptr) Audio_StopSoundNoise(chosen, true);
    return chosen;
}

bool Audio_StartSoundNoise(SoundAsset* asset, AudioNoise* voice)
{
    const ALuint source = Audio_NoiseSource(voice);
    if (asset->isQueue)
    {
        kqalSetPlayMask(voice->listenerMask);
        kqalSourcePlay(source);
        AUDIO_CHECK_AL("Playing source");
    }
    else if (asset->NeedsDecoding())
    {
        // The task is handed over before the source is played, since it supplies the samples.
        AudioEngineState::Get()->AddDecodingTask(new DecodingTask(asset, voice));
        kqalSourcePlay(source);
        AUDIO_CHECK_AL("Playing source");
    }
    else
    {
        if (asset->buffer <= 0)
        {
            // Takes back the AddNoise done by InitNoiseFromRequest. The voice is still inactive,
            // so it can be picked again.
            if (voice->emitter != nullptr) voice->emitter->RemoveNoise(voice);
            return false;
        }
        kqalBufferSetName(static_cast<ALuint>(asset->buffer), asset->name.c_str());
        AUDIO_CHECK_AL("Setting source buffer name");
        kqalSourcePlay(source);
        AUDIO_CHECK_AL("Playing source");
    }
    voice->decoded = asset->NeedsDecoding();
    // Set only after the failure exit above, so a refused play does not leave an active voice.
    voice->active = true;
    return true;
}

void Audio_ReleaseNoise(AudioNoise* voice)
{
    voice->active = false;
    voice->stopping = false;
    if (voice->emitter != nullptr) voice->emitter->RemoveNoise(voice);
}

void Audio_StopSoundNoise(AudioNoise* voice, bool immediate)
{
    if (voice == nullptr) return;
    const SoundAsset* asset = Audio_FindAsset(voice->assetId);
    const bool isQueue = asset != nullptr && asset->isQueue;
    // An inactive queue voice is still stopped and released, since it may hold buffers on its
    // source.
    if (!voice->active && !isQueue) return;
    const ALuint source = Audio_NoiseSource(voice);
    if (voice->stopping)
    {
        // A second gentle stop lets the running fade finish, while an immediate one cuts it short
        // below. The messages of the first stop are not sent again.
        if (!immediate) return;
    }
    else
    {
        if (!isQueue)
            if (BufferEventChannel* events = Audio_GetBufferEvents()) events->MarkStopped(voice->sourceIndex);
        if (voice->decoded)
            AudioEngineState::Get()->PostDecoderMessage(voice->soundInstanceId, DecodeCommand_Close, DecodeFlag(true));
        if (!immediate)
        {
            bool stoppedAtOnce = true;
            kqalSourceStopFade(source, &stoppedAtOnce);
            AUDIO_CHECK_AL("Fading source");
            // With nothing left to fade, the voice is released now instead of waiting in the
            // stopping state.
            if (stoppedAtOnce)
            {
                Audio_ReleaseNoise(voice);
                return;
            }
            voice->stopping = true;
            // The voice stays active while it fades, so it is not picked as free, but with the
            // lowest priority it is a first choice for stealing.
            voice->priority = AUDIO_STOPPING_PRIORITY;
            return;
        }
    }
    kqalSourceStop(source);
    AUDIO_CHECK_AL("Stopping source");
    Audio_ReleaseNoise(voice);
}

void Audio_StopAllNoises()
{
    for (AudioNoise* voice : g_voices) Audio_StopSoundNoise(voice, true);
}

void Audio_FreeNoises()
{
    // The queues forget their reserved voices, which go now.
    for (SoundAsset* asset : Audio_AssetTable(2))
        if (asset != nullptr) asset->queueVoice = nullptr;
    for (AudioNoise* voice : g_voices)
    {
        GainFade_Forget(&voice->gain);
        if (voice->emitter != nullptr) voice->emitter->RemoveNoise(voice);
        delete voice;
    }
    g_voices.clear();
}

void Prepare(SoundAsset* asset)
{
    if (asset->data == nullptr || asset->streamedFromFile) return;
    uint32_t size = 0;
    // The size is copied out byte by byte because the data pointer need not be aligned for a
    // 32-bit read.
    memcpy(&size, asset->data, sizeof(size));
    const uint8_t* bytes = asset->data + sizeof(size);
    // Tested before the compressed flag: an asset decoded on load may not carry that flag and
    // would otherwise be read as a WAV image.
    if (asset->decompressOnLoad)
    {
        asset->encodedData = bytes;
        asset->encodedSize = static_cast<int32_t>(size);
        DecodeMemoryStream(asset);
        return;
    }
    if (!asset->compressed)
    {
        asset->buffer = static_cast<int32_t>(CreateBufferFromWavImage(bytes, size));
        AUDIO_CHECK_AL("Creating buffer from image");
        if (asset->buffer == 0) Audio_Log(2, "Error: Failed to create AL buffer from file image\n");
        return;
    }
    asset->encodedData = bytes;
    asset->encodedSize = static_cast<int32_t>(size);
}

void DecodeMemoryStream(SoundAsset* asset)
{
    Audio_Log(4, "Decoding %s...\n", asset->name.c_str());
    DecodeBlock block;
    if (!DecodeWholeMemoryStream(asset->encodedData, asset->encodedSize, &block)) return;
    ALuint buffer = 0;
    kqalGenBuffers(1, &buffer);
    AUDIO_CHECK_AL("Generating buffer");
    kqalBufferData(buffer, block.format, block.data, static_cast<ALsizei>(block.filled), block.rate);
    // Until the buffer takes ownership, the decoded samples belong to this function, so a failure
    // must free them as well as the buffer.
    if (AUDIO_CHECK_AL("Buffering data") != AL_NO_ERROR || buffer == 0)
    {
        if (buffer != 0) kqalDeleteBuffers(1, &buffer);
        Audio_Free(block.data);
        return;
    }
    // The buffer owns the decoded samples from here on.
    kqalBufferSetOwnsData(buffer);
    asset->buffer = static_cast<int32_t>(buffer);
}

void FreeALBuffer(SoundAsset* asset)
{
    if (asset->buffer > 0 && kqalIsBuffer(static_cast<ALuint>(asset->buffer)))
    {
        const ALuint id = static_cast<ALuint>(asset->buffer);
        kqalDeleteBuffers(1, &id);
        AUDIO_CHECK_AL("Deleting buffer");
        // Audio_StartSoundNoise refuses a buffer of 0 or less, so an uncompressed asset cannot be
        // played again until its buffer is rebuilt.
        asset->buffer = -1;
    }
}
