/*
 * Decodes compressed voices on worker threads. A task enters through the pool, waits on one
 * worker's incoming list, moves to its active list and is opened, then stepped each pass until its
 * stream closes or fails; it then sits on the finished list until collected. Messages take the
 * same route, queued under the worker's lock and handed to the task at the start of a pass. Each
 * worker's lock guards its lists, while the pool's lock and condition variable serve suspension
 * and the wait between passes.
 */
#include "DecoderPool.h"

#include "AudioEngineState.h"
#include "Audio_Main.h"
#include "Audio_Noise.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace
{
// A host mutex as the condition variable's lock.
struct DecoderHostLock
{
    void* mutex;
    // The lowercase names are what std::unique_lock and std::condition_variable_any call, so a
    // wait can release the host mutex while it sleeps.
    void lock() { Audio_Mutexes().Lock(mutex); }
    void unlock() { Audio_Mutexes().Unlock(mutex); }
};

// The longest single wait: waits are re-checked against the library's clock (which tests step)
// and against the thread's stop request.
constexpr std::chrono::milliseconds kDecoderWaitSlice(2);

bool DecoderTaskDone(const DecodingTask* task)
{
    return task->GetState() == DecodingTask_Finished || task->GetState() == DecodingTask_Failed;
}

template <typename List>
bool HasTaskFor(const List& tasks, int32_t soundId)
{
    return std::any_of(tasks.begin(), tasks.end(), [&](const DecodingTask* t) { return t->GetSoundId() == soundId; });
}
} // namespace

// ---- DecodingTask

DecodingTask::DecodingTask(SoundAsset* asset, AudioNoise* voice)
{
    m_queue = AudioEngineState::Get()->AcquireBufferQueue();
    // The task's own reference, held until the destructor. Step relies on it: a count below 2
    // means only the task is left.
    m_queue->AddRef();
    m_queue->SetBufferNames(asset->name.c_str());
    if (asset->streamedFromFile)
    {
        m_stream = std::make_unique<VorbisFileStream>(asset->path.c_str());
    }
    else
    {
        m_stream = std::make_unique<VorbisMemoryStream>(asset->encodedData, asset->encodedSize);
        // Counts the task as a reader of the asset's encoded bytes, which the memory stream
        // decodes in place; the destructor takes the count back.
        m_readsAsset = asset;
        ++asset->decodingTasks;
    }
    kqalSourcep(Audio_NoiseSource(voice), AL_SOURCE_BUFFER_QUEUE, m_queue);
    AUDIO_CHECK_AL("Setting source buffer queue");
    // These wait in m_commands until the stream is open, then run in this order, so the loop
    // settings are in force before the seek.
    Post({DecodeCommand_LoopState, DecodeFlag(voice->loop)});
    Post({DecodeCommand_LoopStart, DecodeSeconds(voice->loopStart)});
    Post({DecodeCommand_LoopEnd, DecodeSeconds(voice->loopEnd)});
    Post({DecodeCommand_Seek, DecodeSeconds(GetStartOffset(voice))});
    m_soundId = voice->soundInstanceId;
}

DecodingTask::DecodingTask(std::unique_ptr<CompressedAudioStream> stream, BufferQueue* queue, int32_t soundId)
    : m_stream(std::move(stream)), m_queue(queue), m_soundId(soundId)
{
    m_queue->AddRef();
}

DecodingTask::~DecodingTask()
{
    m_queue->Release();
    m_commands.clear();
    // The stream goes before the asset's count drops, so the count covers the stream's whole life.
    m_stream.reset();
    if (m_readsAsset != nullptr) --m_readsAsset->decodingTasks;
}

void DecodingTask::Open()
{
    m_state = DecodingTask_Opening;
    m_stream->Open();
}

void DecodingTask::CheckOpen()
{
    // While the stream is in any other state the task stays in Opening and is asked again on the
    // next pass.
    const StreamState state = m_stream->GetState();
    if (state == StreamState_Open)
        m_state = DecodingTask_Decoding;
    else if (state == StreamState_Error)
        m_state = DecodingTask_Failed;
}

void DecodingTask::ApplyCommand(const DecodeCommand& command)
{
    switch (command.type)
    {
    case DecodeCommand_LoopState:
        m_stream->SetLoopEnabled(command.value.flag != 0);
        break;
    case DecodeCommand_LoopStart:
        m_stream->SetLoopStart(command.value.seconds);
        break;
    case DecodeCommand_LoopEnd:
        m_stream->SetLoopEnd(command.value.seconds);
        break;
    case DecodeCommand_Seek:
        m_stream->Seek(command.value.seconds);
        break;
    case DecodeCommand_Close:
        m_stream->Close();
        break;
    }
}

void DecodingTask::Step()
{
    const auto openOrEnded = [this] {
        const StreamState state = m_stream->GetState();
        return state == StreamState_Open || state == StreamState_Ended;
    };
    // The state is read again before each command because a command can change it: after a close,
    // the commands behind it are not applied.
    while (openOrEnded() && !m_commands.empty())
    {
        const DecodeCommand command = m_commands.front();
        m_commands.pop_front();
        ApplyCommand(command);
    }
    // The source has let go of the queue.
    if (openOrEnded() && m_queue->GetRefCount() < 2) m_stream->Close();
    switch (m_stream->GetState())
    {
    case StreamState_Closed:
        m_state = DecodingTask_Finished;
        return;
    case StreamState_Error:
        m_state = DecodingTask_Failed;
        return;
    case StreamState_Open:
        break;
    // An ended stream lands here. The task stays in Decoding, so a later command or the release of
    // the queue by its source can still act on it.
    default:
        return;
    }
    // Fills blocks until the queue has no free one. Every popped block must go back, either as
    // filled or as free, or the queue would lose it.
    while (DecodeBlock* block = m_queue->PopFreeBlock())
    {
        m_stream->Decode(block);
        const StreamState state = m_stream->GetState();
        if (state == StreamState_Open)
        {
            m_queue->PushFilledBlock(block);
            continue;
        }
        if (state == StreamState_Error)
        {
            m_queue->ReturnFreeBlock(block);
            m_state = DecodingTask_Failed;
            return;
        }
        // The stream stopped being open during this decode. A partly filled last block still has
        // to be played; an empty one has nothing to play and returns to the free blocks.
        if (block->filled > 0)
            m_queue->PushFilledBlock(block);
        else
            m_queue->ReturnFreeBlock(block);
        return;
    }
}

// ---- DecoderWorker

DecoderWorker::DecoderWorker(DecoderPool* pool, int) : m_pool(pool)
{
    // The lock must exist before the thread starts, since the first pass takes it.
    m_lock = Audio_MutexCreate();
    Audio_Threads().Create(&m_thread, &DecoderWorker::Run, this);
}

DecoderWorker::~DecoderWorker()
{
    // Once the thread is joined nothing else steps the tasks, so they can be deleted. A task is on
    // one list at a time and is therefore deleted once.
    Audio_Threads().Join(m_thread);
    m_thread = nullptr;
    m_messages.clear();
    for (std::vector<DecodingTask*>* list : {&m_finished, &m_incoming, &m_active})
    {
        for (DecodingTask* task : *list) delete task;
        list->clear();
    }
    Audio_MutexDestroy(m_lock);
}

void DecoderWorker::Run(void* user)
{
    auto* worker = static_cast<DecoderWorker*>(user);
    for (;;)
    {
        if (Audio_Threads().ShouldStop(worker->m_thread)) return;
        worker->m_pool->SuspendCheck(worker->m_thread);
        // Taken before the pass, so decoding time counts towards the 16 ms: a 5 ms pass leaves 11
        // ms to wait, and a 20 ms pass leaves none.
        const int64_t deadline = Audio_NowNs() + DecoderPool::kStepNs;
        worker->Process();
        worker->m_passes.fetch_add(1, std::memory_order_acq_rel);
        worker->m_pool->WaitUntil(deadline, worker->m_thread);
    }
}

void DecoderWorker::Process()
{
    std::vector<DecodingTask*> tasks;
    {
        AudioLock lock(m_lock);
        // Incoming tasks join before the messages are handed out, because Offer also accepts
        // messages for tasks still on the incoming list.
        m_active.insert(m_active.end(), m_incoming.begin(), m_incoming.end());
        m_incoming.clear();
        for (const DecoderMessage& message : m_messages)
        {
            auto it = std::find_if(m_active.begin(), m_active.end(),
                                   [&](const DecodingTask* t) { return t->GetSoundId() == message.soundId; });
            // A task that finished after Offer accepted the message is no longer active, and the
            // message is dropped.
            if (it != m_active.end())
                (*it)->Post({static_cast<DecodeCommandType>(message.type), message.value});
        }
        m_messages.clear();
        // Working on a copy lets the decoding run without the lock and lets finished tasks be
        // erased from m_active during the loop.
        tasks = m_active;
    }
    for (DecodingTask* task : tasks)
    {
        // Checked before each task, so a suspend need not wait for the whole pass. The worker's
        // lock is not held here, so a parked worker does not block AddTask or Offer.
        m_pool->SuspendCheck(m_thread);
        // Separate tests rather than a chain: a task whose stream opens at once goes from New to
        // its first Step in one pass.
        if (task->GetState() == DecodingTask_New) task->Open();
        if (task->GetState() == DecodingTask_Opening) task->CheckOpen();
        if (task->GetState() == DecodingTask_Decoding) task->Step();
        if (DecoderTaskDone(task))
        {
            // Both lists change under one lock, so Offer cannot catch the task on neither of them.
            AudioLock lock(m_lock);
            m_active.erase(std::find(m_active.begin(), m_active.end(), task));
            m_finished.push_back(task);
        }
    }
}

size_t DecoderWorker::LoadCount()
{
    AudioLock lock(m_lock);
    return m_active.size() + m_incoming.size();
}

void DecoderWorker::AddTask(DecodingTask* task)
{
    AudioLock lock(m_lock);
    m_incoming.push_back(task);
}

int DecoderWorker::Offer(const DecoderMessage& message)
{
    AudioLock lock(m_lock);
    // Live tasks are looked for first, so a finished task with the same sound id does not cause a
    // rejection.
    if (HasTaskFor(m_active, message.soundId) || HasTaskFor(m_incoming, message.soundId))
    {
        m_messages.push_back(message);
        return 1;
    }
    return HasTaskFor(m_finished, message.soundId) ? -1 : 0;
}

void DecoderWorker::TakeFinished(std::vector<DecodingTask*>* out)
{
    AudioLock lock(m_lock);
    // The caller takes over the tasks; the worker's destructor no longer deletes them.
    out->insert(out->end(), m_finished.begin(), m_finished.end());
    m_finished.clear();
}

// ---- DecoderPool

DecoderPool::DecoderPool()
{
    m_lock = Audio_MutexCreate();
    for (int i = 0; i < kWorkers; ++i) m_workers.push_back(std::make_unique<DecoderWorker>(this, i));
}

DecoderPool::~DecoderPool()
{
    // A worker parked by a suspend leaves its wait once its stop is requested.
    m_workers.clear();
    Audio_MutexDestroy(m_lock);
}

void DecoderPool::AddTask(DecodingTask* task)
{
    size_t best = 0;
    size_t bestLoad = SIZE_MAX;
    for (size_t i = 0; i < m_workers.size(); ++i)
    {
        const size_t load = m_workers[i]->LoadCount();
        // The strict comparison keeps the earlier worker: loads of 2, 1, 1, 3 choose index 1.
        if (load < bestLoad)
        {
            best = i;
            bestLoad = load;
        }
    }
    m_workers[best]->AddTask(task);
}

void DecoderPool::PostMessage(int32_t soundId, uint64_t type, DecodeValue value)
{
    const DecoderMessage message{soundId, type, value};
    for (const std::unique_ptr<DecoderWorker>& worker : m_workers)
    {
        const int result = worker->Offer(message);
        if (result > 0) return;
        if (result < 0)
        {
            Audio_Log(3,
                      "Warning: Message for sound with id %d was rejected as it has finished and is waiting to "
                      "deinitialise\n",
                      soundId);
            return;
        }
    }
    Audio_Log(2, "Error: Could not find decoding task for sound with id %d\n", soundId);
}

void DecoderPool::SuspendCheck(void* thread)
{
    DecoderHostLock hostLock{m_lock};
    std::unique_lock<DecoderHostLock> lock(hostLock);
    if (!m_suspend.load(std::memory_order_acquire)) return;
    // The worker that brings the count from 3 to 4 wakes the thread waiting in Suspend.
    if (m_acknowledgements.fetch_add(1, std::memory_order_acq_rel) + 1 == kWorkers) m_wake.notify_all();
    // A parked worker whose stop is requested leaves, so that it can be joined.
    while (m_suspend.load(std::memory_order_acquire) && !Audio_Threads().ShouldStop(thread))
        m_wake.wait_for(lock, kDecoderWaitSlice);
}

void DecoderPool::WaitUntil(int64_t deadlineNs, void* thread)
{
    DecoderHostLock hostLock{m_lock};
    std::unique_lock<DecoderHostLock> lock(hostLock);
    // A suspend request ends the wait early, so the worker soon reaches SuspendCheck. With 11 ms
    // left it sleeps in slices of at most 2 ms.
    while (!m_suspend.load(std::memory_order_acquire))
    {
        if (Audio_Threads().ShouldStop(thread)) return;
        const int64_t remaining = deadlineNs - Audio_NowNs();
        if (remaining <= 0) return;
        m_wake.wait_for(lock, std::min<std::chrono::nanoseconds>(std::chrono::nanoseconds(remaining), kDecoderWaitSlice));
    }
}

void DecoderPool::Suspend()
{
    DecoderHostLock hostLock{m_lock};
    std::unique_lock<DecoderHostLock> lock(hostLock);
    m_suspend.store(true, std::memory_order_release);
    // Wakes workers that are between passes; waiting below releases m_lock, which they need in
    // order to acknowledge.
    m_wake.notify_all();
    while (m_acknowledgements.load(std::memory_order_acquire) < kWorkers) m_wake.wait_for(lock, kDecoderWaitSlice);
}

void DecoderPool::Resume()
{
    DecoderHostLock hostLock{m_lock};
    std::unique_lock<DecoderHostLock> lock(hostLock);
    m_acknowledgements.store(0, std::memory_order_release);
    m_suspend.store(false, std::memory_order_release);
    m_wake.notify_all();
}

std::vector<DecodingTask*> DecoderPool::CollectFinished()
{
    std::vector<DecodingTask*> out;
    for (const std::unique_ptr<DecoderWorker>& worker : m_workers) worker->TakeFinished(&out);
    return out;
}
