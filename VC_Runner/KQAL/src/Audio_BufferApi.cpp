// Buffer sounds (raw PCM copied from the host), audio queues (buffer sounds played one after the
// other on one reserved voice, with an event for each finished buffer) and audio streams (Ogg
// Vorbis files played from disk).
#include "AudioEngineState.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "GainFade.h"
#include "KQAL.h"
#include "KQOpenAL/ALinternal.h"
#include "KQOpenAL/KQOpenAL.h"
#include "VorbisStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// An asset id is table × AUDIO_TABLE_SIZE + slot, so dividing an id by the size gives its table
// and the remainder gives its slot.
constexpr int kBufferSoundTable = 1;
constexpr int kQueueTable = 2;
constexpr int kStreamTable = 3;

// Finished queue buffers wait here until the host fetches them with KQAL_GetQueueEvents or
// Audio_ClearQueueEvents drops them.
std::vector<KQAL_QueueEvent> g_queueEvents;

// The first null slot of the table, or a new one at its end.
int32_t TakeAssetSlot(int table, SoundAsset* asset)
{
    // Freed slots are filled again and the others never shift, so live ids stay valid, but the id
    // of a freed asset can later name a new one.
    std::vector<SoundAsset*>& records = Audio_AssetTable(table);
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i] == nullptr)
        {
            records[i] = asset;
            return static_cast<int32_t>(i);
        }
    }
    records.push_back(asset);
    return static_cast<int32_t>(records.size() - 1);
}

// The record of an id of `table`, or null.
SoundAsset* AssetOfTable(int table, int32_t id)
{
    // Rejects ids of the other tables, so a queue id passed to a stream call is not found even
    // though the asset exists. Valid ids run from table × size up to, but not including, the next
    // table's first id.
    if (id < table * AUDIO_TABLE_SIZE || id >= (table + 1) * AUDIO_TABLE_SIZE) return nullptr;
    return Audio_FindAsset(id);
}

// Releases the record of `id` (its device buffer, its fade) and nulls its slot.
void ReleaseAssetRecord(int32_t id)
{
    // The id must name a live record: the slot is used without a null check. It is held by
    // reference so that the last line clears the table entry itself.
    std::vector<SoundAsset*>& records = Audio_AssetTable(id / AUDIO_TABLE_SIZE);
    SoundAsset*& slot = records[static_cast<size_t>(id % AUDIO_TABLE_SIZE)];
    FreeALBuffer(slot);
    // A fade left on the active list would be advanced in freed memory.
    GainFade_Forget(&slot->gain);
    delete slot;
    slot = nullptr;
}

void StopVoicesOf(int32_t assetId)
{
    // Callers do this before releasing the record, so that no active voice is left playing an
    // asset whose buffer is gone.
    for (AudioNoise* voice : Audio_Voices())
        if (voice->assetId == assetId && voice->active) Audio_StopSoundNoise(voice, true);
}

// Frees a buffer sound as KQAL_BufferSoundFree does; its host buffer id.
int32_t FreeBufferSound(int32_t id)
{
    SoundAsset* asset = Audio_FindAsset(id);
    StopVoicesOf(id);
    // Read before the release, which deletes the record that holds it.
    const int32_t hostBuffer = asset->userValue;
    ReleaseAssetRecord(id);
    return hostBuffer;
}

// The queue's reserved voice while it is still in the voice list and plays the queue.
AudioNoise* ReservedQueueVoice(SoundAsset* queue, int32_t queueId)
{
    AudioNoise* voice = queue->queueVoice;
    if (voice == nullptr) return nullptr;
    const std::vector<AudioNoise*>& voices = Audio_Voices();
    // The stored pointer may outlive its voice, so it is looked up in the voice list before
    // anything is read through it. The voice may also have been given to another sound, hence the
    // asset check.
    if (std::find(voices.begin(), voices.end(), voice) == voices.end() || voice->assetId != queueId) return nullptr;
    return voice;
}

// The buffers the queue's voice has finished: each frees its buffer sound and, when the queue
// wants them, becomes a queue event.
void ProcessQueueBuffers(int32_t queueId, AudioNoise* voice, bool shutdown)
{
    // The queue's wish for events is read once up front; without a queue record the buffers are
    // still freed but not reported.
    const SoundAsset* queue = AssetOfTable(kQueueTable, queueId);
    const bool wanted = queue != nullptr && queue->queueEvents;
    ALCcontext* context = kqalcGetCurrentContext();
    if (context == nullptr) return;
    std::vector<ALuint> finished;
    const ALuint source = Audio_NoiseSource(voice);
    {
        // The list of finished buffers is moved out and its entry erased under the context lock,
        // so each buffer is handled once. The lock ends with this block, before any sound is
        // freed.
        AudioLock lock(context->mutex);
        auto it = std::find_if(context->queueEvents.begin(), context->queueEvents.end(),
                               [&](const auto& entry) { return entry.first == source; });
        if (it == context->queueEvents.end()) return;
        finished = std::move(it->second);
        context->queueEvents.erase(it);
    }
    for (ALuint buffer : finished)
    {
        // Stays -1 when no buffer sound owns the finished device buffer; otherwise it becomes the
        // id the host gave with its data.
        int32_t hostBuffer = -1;
        const std::vector<SoundAsset*>& sounds = Audio_AssetTable(kBufferSoundTable);
        for (size_t slot = 0; slot < sounds.size(); ++slot)
        {
            if (sounds[slot] == nullptr || sounds[slot]->buffer != static_cast<int32_t>(buffer)) continue;
            // This empties the slot the loop stands on, and the search ends there because one
            // sound is freed for each finished buffer.
            hostBuffer = FreeBufferSound(kBufferSoundTable * AUDIO_TABLE_SIZE + static_cast<int32_t>(slot));
            break;
        }
        const SoundAsset* playing = Audio_FindAsset(voice->assetId);
        if (playing != nullptr && playing->isQueue && wanted) g_queueEvents.push_back({queueId, hostBuffer, shutdown});
    }
}
} // namespace

void Audio_ProcessQueues()
{
    const std::vector<SoundAsset*>& queues = Audio_AssetTable(kQueueTable);
    for (size_t slot = 0; slot < queues.size(); ++slot)
    {
        if (queues[slot] == nullptr) continue;
        const int32_t id = kQueueTable * AUDIO_TABLE_SIZE + static_cast<int32_t>(slot);
        for (AudioNoise* voice : Audio_Voices())
        {
            // The first voice that plays the queue and is not stopping is the one served, and the
            // search for this queue ends with it.
            if (voice->assetId != id || voice->stopping) continue;
            ProcessQueueBuffers(id, voice, false);
            break;
        }
    }
}

void Audio_ClearQueueEvents()
{
    g_queueEvents.clear();
}

int KQAL_BufferSoundCreate(const void* data, int32_t hostBufferId, int32_t bytesPerSample, int32_t sampleRate,
                           int32_t offset, int32_t length, int32_t layout, int32_t* outId)
{
    if (outId == nullptr) return Audio_NullArgument();
    // The slot is taken before the data is checked, so each later failure must go through refuse,
    // which deletes the record and empties the slot for the next sound.
    auto* asset = new SoundAsset();
    const int32_t slot = TakeAssetSlot(kBufferSoundTable, asset);
    const int32_t id = kBufferSoundTable * AUDIO_TABLE_SIZE + slot;
    const auto refuse = [&](const char* text) {
        delete asset;
        Audio_AssetTable(kBufferSoundTable)[static_cast<size_t>(slot)] = nullptr;
        return KQAL_SetError(KQAL_ERROR_FAILED, "%s", text);
    };
    ALuint buffer = 0;
    kqalGenBuffers(1, &buffer);
    if (AUDIO_CHECK_AL("Generating buffer") != AL_NO_ERROR || buffer == 0)
        return refuse("Failed to generate an audio buffer for a buffer sound\n");
    // Relies on the OpenAL formats being numbered in a row: mono 8, mono 16, stereo 8, stereo 16.
    // With 2 bytes per sample and layout 1 it is mono 8 + 1 + 2, stereo 16. Any sample size other
    // than 1 counts as 16 bit, any layout other than 1 as mono.
    const ALenum format = AL_FORMAT_MONO8 + (bytesPerSample != 1 ? 1 : 0) + (layout == 1 ? 2 : 0);
    // The sound keeps its own copy: the host may resize or free its buffer while the sound plays.
    void* copy = data != nullptr && length > 0 && offset >= 0 ? Audio_Allocate(static_cast<size_t>(length)) : nullptr;
    // Copies length bytes starting offset bytes into the host data, so the caller must make sure
    // that many are there.
    if (copy != nullptr) memcpy(copy, static_cast<const uint8_t*>(data) + offset, static_cast<size_t>(length));
    kqalBufferData(buffer, format, copy, length, sampleRate);
    // A null copy, from missing data, a length of 0 or less, or a negative offset, ends here as a
    // failure even if the buffer call reported no error.
    if (AUDIO_CHECK_AL("Buffering data") != AL_NO_ERROR || copy == nullptr)
    {
        kqalDeleteBuffers(1, &buffer);
        AUDIO_CHECK_AL("Deleting buffer");
        // The copy still belongs to this function at this point, so it has to be freed by hand.
        Audio_Free(copy);
        return refuse("Failed to buffer the given data\n");
    }
    // From here the device buffer is marked as owner of the copy, which is why the success path
    // does not free it.
    kqalBufferSetOwnsData(buffer);
    asset->buffer = static_cast<int32_t>(buffer);
    asset->channelCount = layout == 1 ? 2 : 1;
    // Handed back when the sound is freed or its queue reports it finished, so the host can tell
    // which of its buffers is done with.
    asset->userValue = hostBufferId;
    asset->bytesPerSample = bytesPerSample;
    asset->sampleRate = sampleRate;
    asset->channelLayout = layout;
    // 48000 bytes of 16-bit stereo are 48000 / (2 × 2) = 12000 frames, or 0.25 seconds at 48000
    // Hz. The lower bound of 1 keeps a sample size of 0 from dividing by zero.
    const int32_t frames = length / (std::max(bytesPerSample, 1) * asset->channelCount);
    asset->duration = static_cast<float>(frames) / static_cast<float>(sampleRate);
    char name[32];
    snprintf(name, sizeof(name), "buffer sound: %d", id);
    asset->name = name;
    *outId = id;
    return KQAL_OK;
}

int KQAL_BufferSoundFree(int32_t id, int32_t* outHostBufferId)
{
    if (outHostBufferId == nullptr) return Audio_NullArgument();
    if (AssetOfTable(kBufferSoundTable, id) == nullptr)
        return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing buffer sound\n");
    *outHostBufferId = FreeBufferSound(id);
    return KQAL_OK;
}

int KQAL_QueueCreate(int32_t bytesPerSample, int32_t sampleRate, int32_t layout, bool queueEvents, int32_t* outId)
{
    if (outId == nullptr) return Audio_NullArgument();
    auto* asset = new SoundAsset();
    // A queue has no device buffer of its own; the sounds put on it bring theirs.
    asset->buffer = -1;
    asset->channelCount = 1;
    // Rate, sample size and layout are kept for KQAL_QueueBuffer, which gives them to each sound
    // it makes, so all buffers of a queue share one format.
    asset->bytesPerSample = bytesPerSample;
    asset->sampleRate = sampleRate;
    asset->channelLayout = layout;
    asset->isQueue = true;
    asset->queueEvents = queueEvents;
    const int32_t id = kQueueTable * AUDIO_TABLE_SIZE + TakeAssetSlot(kQueueTable, asset);
    Audio_Log(5, "create queue %d\n", id);
    *outId = id;
    return KQAL_OK;
}

int KQAL_QueueBuffer(int32_t queueId, const void* data, int32_t hostBufferId, int32_t offset, int32_t length,
                     int32_t* outInstance)
{
    if (outInstance == nullptr) return Audio_NullArgument();
    SoundAsset* queue = AssetOfTable(kQueueTable, queueId);
    if (queue == nullptr) return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio queue\n");
    int32_t soundId = -1;
    if (KQAL_BufferSoundCreate(data, hostBufferId, queue->bytesPerSample, queue->sampleRate, offset, length,
                               queue->channelLayout, &soundId) != KQAL_OK)
        return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to create a buffer sound from a given buffer\n");
    AudioNoise* voice = ReservedQueueVoice(queue, queueId);
    // The reserved voice is used again while it lives, which keeps the buffers in order on one
    // source. A voice that is gone or stopping is replaced by a new one.
    if (voice == nullptr || voice->stopping)
    {
        const AudioPlayRequest request(queueId, false, 10.0f);
        voice = Audio_GetSoundSourceToPlay(queueId, 10.0f);
        if (voice == nullptr)
        {
            // The buffer would never play nor be reported: it goes again.
            FreeBufferSound(soundId);
            return KQAL_SetError(KQAL_ERROR_FAILED, "Failed to reserve a voice for an audio queue\n");
        }
        InitNoiseFromRequest(voice, request);
        // Remembered so that the next buffer finds the same voice through ReservedQueueVoice.
        queue->queueVoice = voice;
    }
    const ALuint source = Audio_NoiseSource(voice);
    // Needs no null check, since the sound was created above and is still in its table.
    const ALuint buffer = static_cast<ALuint>(Audio_FindAsset(soundId)->buffer);
    kqalSourceQueueBuffers(source, 1, &buffer);
    AUDIO_CHECK_AL("Queueing source buffer");
    // A looping source never counts its queued buffers as processed, so looping must be off for
    // finished buffers to be reported.
    kqalSourcei(source, AL_LOOPING, 0);
    AUDIO_CHECK_AL("Setting source loop state");
    *outInstance = voice->soundInstanceId;
    return KQAL_OK;
}

int KQAL_QueueFree(int32_t queueId)
{
    SoundAsset* queue = AssetOfTable(kQueueTable, queueId);
    if (queue == nullptr) return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio queue\n");
    if (AudioNoise* voice = ReservedQueueVoice(queue, queueId))
    {
        // Played and stopped at once, the source reports every queued buffer as finished.
        const ALuint source = Audio_NoiseSource(voice);
        kqalSourcePlay(source);
        AUDIO_CHECK_AL("Playing source");
        kqalSourceStop(source);
        AUDIO_CHECK_AL("Stopping source");
        // Must run while the queue record still exists and the voice still names it, since both
        // are checked before an event is stored. These events carry the shutdown flag.
        ProcessQueueBuffers(queueId, voice, true);
        Audio_StopSoundNoise(voice, true);
    }
    // Comes last: the steps above still read the record. A queue without a reserved voice goes
    // straight to this point.
    ReleaseAssetRecord(queueId);
    return KQAL_OK;
}

int KQAL_GetQueueEventCount(int32_t* out)
{
    if (out == nullptr) return Audio_NullArgument();
    *out = static_cast<int32_t>(g_queueEvents.size());
    return KQAL_OK;
}

int KQAL_GetQueueEvents(KQAL_QueueEvent* out)
{
    if (out == nullptr) return Audio_NullArgument();
    // The array needs room for as many events as KQAL_GetQueueEventCount returned; no size is
    // passed or checked.
    std::copy(g_queueEvents.begin(), g_queueEvents.end(), out);
    // Each event is delivered once, so a second call without new events writes nothing.
    g_queueEvents.clear();
    return KQAL_OK;
}

int KQAL_StreamCreate(const char* path, int32_t* outId)
{
    if (outId == nullptr || path == nullptr) return Audio_NullArgument();
    auto* asset = new SoundAsset();
    asset->buffer = 0;
    asset->channelCount = 1;
    asset->streamedFromFile = asset->compressed = true;
    asset->name = asset->path = path;
    asset->hasPath = true;
    const int32_t id = kStreamTable * AUDIO_TABLE_SIZE + TakeAssetSlot(kStreamTable, asset);
    StreamInfo info;
    ProbeFileStreamInfo(path, &info);
    asset->duration = info.duration;
    asset->sampleRate = info.sampleRate;
    *outId = id;
    return KQAL_OK;
}

int KQAL_StreamFree(int32_t id)
{
    if (AssetOfTable(kStreamTable, id) == nullptr)
        return KQAL_SetError(KQAL_ERROR_INVALID_HANDLE, "Index did not map to an existing audio stream\n");
    // Voices stop first, because the record they play from is deleted next.
    StopVoicesOf(id);
    ReleaseAssetRecord(id);
    return KQAL_OK;
}
