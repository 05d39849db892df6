/*
 * One engine state is created on first use and deleted by Destroy, at the latest at exit. Calls
 * that need decoders or buffer queues go through StartDecoding, which creates what is absent. Sync
 * groups sit in a table whose indices serve as handles, so a freed slot stays empty until it is
 * reused.
 */
#include "AudioEngineState.h"

#include <cstdlib>

namespace
{
AudioEngineState* g_engineState = nullptr;

void DestroyLeftEngineState()
{
    AudioEngineState::Destroy();
}
} // namespace

AudioEngineState* AudioEngineState::Get()
{
    if (g_engineState == nullptr)
    {
        // A function-local static is initialised once, so creating the state again after Destroy
        // does not register the hook twice.
        static const bool kExitHook = (atexit(DestroyLeftEngineState), true);
        (void)kExitHook;
        g_engineState = new AudioEngineState();
    }
    return g_engineState;
}

bool AudioEngineState::Exists()
{
    return g_engineState != nullptr;
}

void AudioEngineState::Destroy()
{
    delete g_engineState;
    g_engineState = nullptr;
}

AudioEngineState::~AudioEngineState()
{
    for (SyncGroup* group : syncGroups) delete group;
    delete decoders;
    delete bufferQueues;
}

void AudioEngineState::StartDecoding()
{
    if (bufferQueues == nullptr) bufferQueues = new BufferQueuePool();
    if (decoders == nullptr)
    {
        decoders = new DecoderPool();
        // A pool created during suspension must be suspended here, since Suspend returns early
        // when already suspended.
        if (IsSuspended()) decoders->Suspend();
    }
}

void AudioEngineState::Suspend()
{
    if (IsSuspended()) return;
    // The flag drops before the decoders suspend; Resume runs in reverse, so it rises only after
    // they have resumed.
    running.store(0, std::memory_order_release);
    if (decoders != nullptr) decoders->Suspend();
}

void AudioEngineState::Resume()
{
    if (!IsSuspended()) return;
    if (decoders != nullptr) decoders->Resume();
    running.store(1, std::memory_order_release);
}

// 10 voices give 10 queues, 40 give 32, 64 give 32 and 200 give 100.
size_t AudioEngineState::QueuePoolSizeFor(uint64_t n)
{
    if (n >= 64) return static_cast<size_t>(n / 2);
    if (n >= 32) return 32;
    return static_cast<size_t>(n);
}

void AudioEngineState::SetVoiceCount(uint64_t n)
{
    // Makes sure the queues exist before Resize. The decoder pool is then deleted, so none exists
    // while the queues change, and a new one follows.
    StartDecoding();
    delete decoders;
    decoders = nullptr;
    bufferQueues->Resize(QueuePoolSizeFor(n));
    StartDecoding();
    voiceCount = n;
}

BufferQueue* AudioEngineState::AcquireBufferQueue()
{
    StartDecoding();
    return bufferQueues->Acquire();
}

void AudioEngineState::AddDecodingTask(DecodingTask* task)
{
    StartDecoding();
    decoders->AddTask(task);
}

void AudioEngineState::PostDecoderMessage(int32_t soundId, uint64_t command, DecodeValue value)
{
    StartDecoding();
    decoders->PostMessage(soundId, command, value);
}

int32_t AudioEngineState::CreateSyncGroup(int32_t loop)
{
    auto* group = new SyncGroup(loop);
    // The lowest free slot is taken first, and the table grows only when none is free.
    for (size_t i = 0; i < syncGroups.size(); ++i)
    {
        if (syncGroups[i] == nullptr)
        {
            syncGroups[i] = group;
            return static_cast<int32_t>(i);
        }
    }
    syncGroups.push_back(group);
    return static_cast<int32_t>(syncGroups.size() - 1);
}

bool AudioEngineState::FreeSyncGroup(int32_t index)
{
    SyncGroup* group = GetSyncGroup(index);
    if (group == nullptr) return false;
    delete group;
    // Erasing the entry would shift the later groups and break their indices. The null also makes
    // a second free return false.
    syncGroups[static_cast<size_t>(index)] = nullptr;
    return true;
}

SyncGroup* AudioEngineState::GetSyncGroup(int32_t index) const
{
    // The negative check comes first, as the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= syncGroups.size()) return nullptr;
    return syncGroups[static_cast<size_t>(index)];
}

void AudioEngineState::UpdateSyncGroups()
{
    for (SyncGroup* group : syncGroups)
        if (group != nullptr) group->Update();
}
