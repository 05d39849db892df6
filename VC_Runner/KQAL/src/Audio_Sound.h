// The sound side of the library: the four asset tables with the id scheme that addresses them,
// the voice list with its pick and steal, and the start, stop and release of voices.
#pragma once

#include "Audio_Noise.h"

#include <cstdint>
#include <vector>

constexpr int32_t AUDIO_INSTANCE_ID_BASE = 400000;
constexpr int32_t AUDIO_TABLE_SIZE = 100000;

// Table 0 (game sounds), 1 (buffer sounds), 2 (queues), 3 (streams).
std::vector<SoundAsset*>& Audio_AssetTable(int table);
// The asset an id below 400000 names: table id / 100000 (1..3, anything else is table 0), slot
// id mod 100000. Null for a negative id, a slot past the end or a freed slot.
SoundAsset* Audio_FindAsset(int32_t id);
inline bool Audio_IsInstanceId(int32_t id)
{
    return id >= AUDIO_INSTANCE_ID_BASE;
}

std::vector<AudioNoise*>& Audio_Voices();
// The first voice that is active, not stopping and carries the id.
AudioNoise* Audio_FindNoise(int32_t instanceId);
// The next sound instance id (from 400001, never reused while the library runs).
int32_t Audio_NextInstanceId();
// The ids start again at 400001 (start-up).
void Audio_ResetInstanceIds();

// The voice for a new play of `assetId` at `priority`: a free one, a new one while the list is
// shorter than the voice count, else the lowest-priority one, stopped at once. Null for none.
AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetId, float priority);
// Starts the voice's source; false when the asset cannot be played.
bool Audio_StartSoundNoise(SoundAsset* asset, AudioNoise* voice);
void Audio_StopSoundNoise(AudioNoise* voice, bool immediate);
// The voice is free again: not active, not stopping, off its emitter's list.
void Audio_ReleaseNoise(AudioNoise* voice);
// Stops every voice at once.
void Audio_StopAllNoises();
// Frees every voice record (their fades leave the active list).
void Audio_FreeNoises();

// Builds the asset's device buffer from its bound data (or records the encoded data).
void Prepare(SoundAsset* asset);
// Decodes the asset's in-memory Ogg Vorbis file whole into a device buffer that owns the samples;
// on failure (logged) the asset keeps no buffer.
void DecodeMemoryStream(SoundAsset* asset);
// Deletes the asset's device buffer when the device layer knows it; the field becomes -1.
void FreeALBuffer(SoundAsset* asset);
// Every audio queue with a voice hands its finished buffers on as queue events (the tick).
void Audio_ProcessQueues();
// Forgets the pending queue events (shut-down).
void Audio_ClearQueueEvents();
// Frees every asset record of the four tables and the name index.
void Audio_FreeAssets();
