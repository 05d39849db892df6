// The engine state singleton: the voice count, the buffer-queue pool, the decoder pool, the
// sync-group table and the running flag.
#pragma once

#include "BufferQueue.h"
#include "DecoderPool.h"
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
    // Deletes every sync group, the decoder pool and the queue pool, then the instance.
    static void Destroy();

    // Makes the queue pool and the decoder pool when they are not there (the queues' device
    // buffers need the device context, so start-up makes them once the context exists).
    void StartDecoding();
    void Suspend();
    void Resume();
    bool IsSuspended() const { return running.load(std::memory_order_acquire) == 0; }
    uint64_t GetVoiceCount() const { return voiceCount; }
    // The workers stop, the queue pool is resized for n voices, the workers start again.
    void SetVoiceCount(uint64_t n);
    // n / 2 queues from 64 voices up, 32 from 32 voices, else n.
    static size_t QueuePoolSizeFor(uint64_t n);

    BufferQueue* AcquireBufferQueue();
    void AddDecodingTask(DecodingTask* task);
    void PostDecoderMessage(int32_t soundId, uint64_t command, DecodeValue value);
    BufferQueuePool* BufferQueues() { return bufferQueues; }
    DecoderPool* Decoders() { return decoders; }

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
    BufferQueuePool* bufferQueues = nullptr;
    DecoderPool* decoders = nullptr;
    std::vector<SyncGroup*> syncGroups;
    std::atomic<int32_t> running{1};

  private:
    AudioEngineState() = default;
    ~AudioEngineState();
};
