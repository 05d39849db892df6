// The engine state singleton: the voice count, the sync-group table and the running flag. The
// buffer-queue pool and the decoder pool join it with the stream decoding.
#pragma once

#include "SyncGroup.h"

#include <atomic>
#include <cstdint>
#include <vector>

class AudioEngineState
{
  public:
    // The instance, made when there is none.
    static AudioEngineState* Get();
    static bool Exists();
    // Deletes every sync group, then the instance.
    static void Destroy();

    void Suspend();
    void Resume();
    bool IsSuspended() const { return running.load(std::memory_order_acquire) == 0; }
    uint64_t GetVoiceCount() const { return voiceCount; }
    void SetVoiceCount(uint64_t n) { voiceCount = n; }

    // A new group in the first free slot, else appended; returns the slot.
    int32_t CreateSyncGroup(int32_t loop);
    bool FreeSyncGroup(int32_t index);
    SyncGroup* GetSyncGroup(int32_t index) const;
    void UpdateSyncGroups();
    template <typename Body>
    void ForEachSyncGroup(Body&& body)
    {
        for (SyncGroup* group : syncGroups)
            if (group != nullptr) body(group);
    }

    uint64_t voiceCount = 128;
    std::vector<SyncGroup*> syncGroups;
    std::atomic<int32_t> running{1};

  private:
    AudioEngineState() = default;
    ~AudioEngineState();
};
