// Decoding of compressed voices: a decoding task per playing voice decodes its stream ahead of
// playback into the two blocks of a buffer queue; four worker threads step their tasks every
// 16 ms; messages from the library's thread reach the tasks through the workers; the pool can be
// suspended (every worker parked) and resumed.
#pragma once

#include "BufferQueue.h"
#include "VorbisStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct AudioNoise;
struct SoundAsset;

enum DecodeCommandType : uint64_t
{
    DecodeCommand_LoopState = 0,
    DecodeCommand_LoopStart = 1,
    DecodeCommand_LoopEnd = 2,
    DecodeCommand_Seek = 3,
    DecodeCommand_Close = 4,
};

// The 8-byte value of a command: seconds, or a flag in its first byte.
union DecodeValue
{
    double seconds;
    uint8_t flag;
    uint64_t bits;
};
inline DecodeValue DecodeSeconds(double seconds)
{
    DecodeValue v{};
    v.seconds = seconds;
    return v;
}
inline DecodeValue DecodeFlag(bool flag)
{
    DecodeValue v{};
    v.flag = flag ? 1 : 0;
    return v;
}

struct DecodeCommand
{
    DecodeCommandType type;
    DecodeValue value;
};

enum DecodingTaskState : int32_t
{
    DecodingTask_New = 0,
    DecodingTask_Opening = 1,
    DecodingTask_Decoding = 2,
    DecodingTask_Finished = 3,
    DecodingTask_Failed = 4,
};

class DecodingTask
{
  public:
    // Takes a queue from the engine's pool, attaches it to the voice's source and queues the
    // voice's loop state, loop points and start offset.
    DecodingTask(SoundAsset* asset, AudioNoise* voice);
    // A task over a stream and a queue of the caller's (the queue gets the task's reference).
    DecodingTask(std::unique_ptr<CompressedAudioStream> stream, BufferQueue* queue, int32_t soundId);
    ~DecodingTask();
    DecodingTask(const DecodingTask&) = delete;
    DecodingTask& operator=(const DecodingTask&) = delete;

    void Open();
    void CheckOpen();
    void Step();
    void Post(const DecodeCommand& command) { m_commands.push_back(command); }

    DecodingTaskState GetState() const { return m_state; }
    int32_t GetSoundId() const { return m_soundId; }
    CompressedAudioStream* GetStream() const { return m_stream.get(); }
    BufferQueue* GetQueue() const { return m_queue; }

  private:
    void ApplyCommand(const DecodeCommand& command);

    std::unique_ptr<CompressedAudioStream> m_stream;
    BufferQueue* m_queue = nullptr;
    DecodingTaskState m_state = DecodingTask_New;
    std::deque<DecodeCommand> m_commands;
    int32_t m_soundId = -1;
    SoundAsset* m_readsAsset = nullptr; // the asset whose data a memory stream reads
};

struct DecoderMessage
{
    int32_t soundId;
    uint64_t type;
    DecodeValue value;
};

class DecoderPool;

class DecoderWorker
{
  public:
    DecoderWorker(DecoderPool* pool, int index);
    // Joins the thread, then destroys every task it still has.
    ~DecoderWorker();
    DecoderWorker(const DecoderWorker&) = delete;
    DecoderWorker& operator=(const DecoderWorker&) = delete;

    size_t LoadCount();
    void AddTask(DecodingTask* task);
    // 1 delivered, 0 unknown, -1 finished.
    int Offer(const DecoderMessage& message);
    void TakeFinished(std::vector<DecodingTask*>* out);
    // Passes of the task loop so far.
    uint64_t Passes() const { return m_passes.load(std::memory_order_acquire); }

  private:
    static void Run(void* user);
    void Process();

    void* m_thread = nullptr;
    void* m_lock = nullptr;
    std::vector<DecodingTask*> m_active;
    std::vector<DecodingTask*> m_incoming;
    std::vector<DecodingTask*> m_finished;
    std::deque<DecoderMessage> m_messages;
    DecoderPool* m_pool;
    std::atomic<uint64_t> m_passes{0};
};

class DecoderPool
{
  public:
    static constexpr int kWorkers = 4;
    static constexpr int64_t kStepNs = 16'000'000;

    DecoderPool();
    ~DecoderPool();
    DecoderPool(const DecoderPool&) = delete;
    DecoderPool& operator=(const DecoderPool&) = delete;

    // To the worker with the fewest active and incoming tasks, the lower index on a tie.
    void AddTask(DecodingTask* task);
    void PostMessage(int32_t soundId, uint64_t type, DecodeValue value);
    void Suspend();
    void Resume();
    std::vector<DecodingTask*> CollectFinished();
    void ProcessOnCaller() {}

    DecoderWorker* Worker(int index) { return m_workers[static_cast<size_t>(index)].get(); }
    bool SuspendRequested() const { return m_suspend.load(std::memory_order_acquire); }
    int64_t Acknowledgements() const { return m_acknowledgements.load(std::memory_order_acquire); }

  private:
    friend class DecoderWorker;
    // The worker side of the handshake, and the wait for the next pass.
    void SuspendCheck(void* thread);
    void WaitUntil(int64_t deadlineNs, void* thread);

    // Made before the workers and gone after them.
    void* m_lock = nullptr;
    std::condition_variable_any m_wake;
    std::atomic<int64_t> m_acknowledgements{0};
    std::atomic<bool> m_suspend{false};
    std::vector<std::unique_ptr<DecoderWorker>> m_workers;
};
