/*
 * Groups sit in one table keyed by id. A load starts a loader thread that prepares assets and
 * raises a flag, and TickAudioGroups later sees the flag and moves the group to Loaded. An unload
 * stops the group's voices, and the tick frees buffers and gives up the data block once no voice
 * or decoding task uses them. Finished ids and released blocks wait in two queues until popped.
 * Group 0 counts as loaded from the start and skips the tick's state changes.
 */
#include "Audio_Group.h"

#include "Audio_Main.h"
#include "Audio_Sound.h"

#include <algorithm>
#include <deque>
#include <map>

namespace
{
struct AudioGroupTable
{
    std::map<int32_t, AudioGroup*> groups;
    int32_t nextId = 0;
    std::deque<int32_t> finished;
    std::deque<const void*> released;
};
AudioGroupTable g_groups;

// Indexed by the AudioGroupState value (2 gives "Loaded"), so the order here must follow the enum.
const char* const kGroupStateTexts[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

// The loader thread: prepares the group's assets in slot order, then raises the loaded flag.
void LoadAudioGroupThread(void* user)
{
    auto* group = static_cast<AudioGroup*>(user);
    for (SoundAsset* asset : Audio_AssetTable(0))
        if (asset != nullptr && asset->groupId == group->id) Prepare(asset);
    // Release order pairs with the acquire load in TickAudioGroups: a tick that reads true also
    // sees what Prepare wrote on this thread.
    group->loaded.store(true, std::memory_order_release);
}
} // namespace

AudioGroup::AudioGroup(int32_t groupId, const char* groupName) : id(groupId), name(groupName != nullptr ? groupName : "")
{
    gain.Init(1.0f);
}

AudioGroup::~AudioGroup()
{
    // The join comes first because the loader still reads this group and may be preparing the
    // assets whose buffers are freed below.
    JoinLoader();
    if (data != nullptr)
    {
        ReleaseBuffers();
        g_groups.released.push_back(data);
        data = nullptr;
    }
    GainFade_Forget(&gain);
}

void AudioGroup::AddAsset(SoundAsset* asset)
{
    if (state == AudioGroup_Loading || state == AudioGroup_Loaded) Prepare(asset);
    assets.push_back(asset);
}

void AudioGroup::SetState(AudioGroupState next)
{
    // Setting the same state again does nothing, so one load can't queue its id in finished twice.
    if (state == next) return;
    state = next;
    Audio_Log(5, "Audio group %d -> %s\n", id, kGroupStateTexts[next]);
    if (next == AudioGroup_Loaded)
    {
        JoinLoader();
        g_groups.finished.push_back(id);
    }
}

void AudioGroup::SetGain(int64_t ms, float value)
{
    // Negative input is clamped: SetGain(-50, -0.5) becomes Set(0, 0.0), an immediate silence
    // request rather than an inverted gain.
    gain.Set(ms > 0 ? ms : 0, value > 0.0f ? value : 0.0f);
}

void AudioGroup::JoinLoader()
{
    if (loader == nullptr) return;
    Audio_Threads().Join(loader);
    loader = nullptr;
}

bool AudioGroup::HasPlayingVoice() const
{
    for (const AudioNoise* voice : Audio_Voices())
    {
        if (!voice->active) continue;
        const SoundAsset* asset = Audio_FindAsset(voice->assetId);
        if (asset != nullptr && asset->groupId == id) return true;
    }
    return false;
}

bool AudioGroup::HasDecodingTask() const
{
    return std::any_of(assets.begin(), assets.end(), [](const SoundAsset* asset) { return asset->decodingTasks > 0; });
}

void AudioGroup::ReleaseBuffers()
{
    for (SoundAsset* asset : assets) FreeALBuffer(asset);
}

AudioGroup* CreateAudioGroup(const char* name)
{
    const int32_t id = g_groups.nextId;
    if (g_groups.groups.count(id) != 0) return nullptr;
    auto* group = new AudioGroup(id, name);
    g_groups.groups.emplace(id, group);
    ++g_groups.nextId;
    return group;
}

AudioGroup* FindAudioGroup(int32_t id)
{
    auto it = g_groups.groups.find(id);
    return it != g_groups.groups.end() ? it->second : nullptr;
}

const char* GetAudioGroupName(int32_t id)
{
    const AudioGroup* group = FindAudioGroup(id);
    return group != nullptr ? group->name.c_str() : "<undefined>";
}

bool LoadAudioGroup(int32_t id, const void* data)
{
    AudioGroup* group = FindAudioGroup(id);
    if (group == nullptr || group->assets.empty() || group->state != AudioGroup_Unloaded) return false;
    group->SetState(AudioGroup_Loading);
    group->data = data;
    // Cleared before the thread starts. A true left from an earlier load would let the next tick
    // report Loaded while assets are still being prepared.
    group->loaded.store(false, std::memory_order_release);
    group->JoinLoader();
    Audio_Threads().Create(&group->loader, LoadAudioGroupThread, group);
    return true;
}

bool UnloadAudioGroup(int32_t id)
{
    AudioGroup* group = id != 0 ? FindAudioGroup(id) : nullptr;
    if (group == nullptr || group->state != AudioGroup_Loaded) return false;
    group->SetState(AudioGroup_Unloading);
    // Voices are only stopped here. Buffers and the data block stay until a tick finds neither an
    // active voice nor a decoding task on the group.
    for (AudioNoise* voice : Audio_Voices())
    {
        if (!voice->active) continue;
        const SoundAsset* asset = Audio_FindAsset(voice->assetId);
        if (asset != nullptr && asset->groupId == id) Audio_StopSoundNoise(voice, false);
    }
    return true;
}

bool IsAudioGroupLoaded(int32_t id)
{
    if (id == 0) return true;
    const AudioGroup* group = FindAudioGroup(id);
    return group != nullptr && group->state == AudioGroup_Loaded;
}

double GetAudioGroupLoadProgress(int32_t id)
{
    if (id == 0) return 100.0;
    const AudioGroup* group = FindAudioGroup(id);
    return group != nullptr && group->state == AudioGroup_Loaded ? 100.0 : 0.0;
}

void TickAudioGroups()
{
    for (auto& [id, group] : g_groups.groups)
    {
        // Runs before the id check, so group 0's gain is updated too.
        group->gain.Update();
        if (id == 0) continue;
        if (group->state == AudioGroup_Loading && group->loaded.load(std::memory_order_acquire))
        {
            group->SetState(AudioGroup_Loaded);
        }
        else if (group->state == AudioGroup_Unloading && !group->HasPlayingVoice() && !group->HasDecodingTask())
        {
            group->ReleaseBuffers();
            // A null block is not queued, since PopAudioGroupRelease returns null to mean that
            // nothing is waiting.
            if (group->data != nullptr) g_groups.released.push_back(group->data);
            group->data = nullptr;
            group->SetState(AudioGroup_Unloaded);
        }
    }
}

int32_t PopFinishedAudioGroup()
{
    // Ids count up from 0, so -1 can't be mistaken for a group.
    if (g_groups.finished.empty()) return -1;
    const int32_t id = g_groups.finished.front();
    g_groups.finished.pop_front();
    return id;
}

const void* PopAudioGroupRelease()
{
    if (g_groups.released.empty()) return nullptr;
    const void* data = g_groups.released.front();
    g_groups.released.pop_front();
    return data;
}

int32_t AudioGroup_Count()
{
    return static_cast<int32_t>(g_groups.groups.size());
}

std::vector<AudioGroup*> AudioGroup_All()
{
    std::vector<AudioGroup*> all;
    for (auto& [id, group] : g_groups.groups) all.push_back(group);
    return all;
}

void AudioGroup_DestroyAll()
{
    for (auto& [id, group] : g_groups.groups) delete group;
    g_groups.groups.clear();
    g_groups.nextId = 0;
    // The released queue is left alone: the destructors above have just added the blocks still
    // held, and they can be popped after shut-down.
    g_groups.finished.clear();
}
