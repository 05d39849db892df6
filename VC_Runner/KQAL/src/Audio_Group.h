// Audio groups: named sets of sound assets whose data load on a loader thread and unload
// together, with a group gain, and the two hand-off queues (finished loads, released blocks).
#pragma once

#include "GainFade.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SoundAsset;

enum AudioGroupState : int32_t
{
    AudioGroup_Unloaded = 0,
    AudioGroup_Loading = 1,
    AudioGroup_Loaded = 2,
    AudioGroup_Unloading = 3,
};

class AudioGroup
{
  public:
    AudioGroup(int32_t groupId, const char* groupName);
    // Gives a held block back through the release queue, leaves the active fades, joins the loader.
    ~AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    // Prepared at once when the group is loading or loaded; then appended.
    void AddAsset(SoundAsset* asset);
    void SetState(AudioGroupState next);
    float GetGain() const { return gain.GetValue(); }
    void SetGain(int64_t ms, float value);
    void JoinLoader();
    // Whether an active voice plays an asset of the group.
    bool HasPlayingVoice() const;
    // Whether a decoding task still reads an asset's data in the group's block: the block goes
    // back to the host only once none does.
    bool HasDecodingTask() const;
    void ReleaseBuffers();

    AudioGroupState state = AudioGroup_Unloaded;
    int32_t id;
    std::atomic<bool> loaded{false};
    const void* data = nullptr;
    std::string name;
    void* loader = nullptr;
    std::vector<SoundAsset*> assets;
    GainFade gain;
};

AudioGroup* CreateAudioGroup(const char* name);
AudioGroup* FindAudioGroup(int32_t id);
const char* GetAudioGroupName(int32_t id);
bool LoadAudioGroup(int32_t id, const void* data);
bool UnloadAudioGroup(int32_t id);
bool IsAudioGroupLoaded(int32_t id);
double GetAudioGroupLoadProgress(int32_t id);
void TickAudioGroups();
// -1 / null when the queue is empty.
int32_t PopFinishedAudioGroup();
const void* PopAudioGroupRelease();
int32_t AudioGroup_Count();
// Groups in id order.
std::vector<AudioGroup*> AudioGroup_All();
// Destroys every group and empties the table (shut-down); the id counter starts again at 0.
void AudioGroup_DestroyAll();
