// The two-block queue between a decoding task and a streaming device source, and the pool that
// recycles queues. The decoder fills free blocks and pushes them filled; the device side pops
// filled blocks, queues their buffers and hands each played buffer back.
#pragma once

#include "DecodeBlock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class BufferQueuePool;

constexpr uint64_t BUFFER_QUEUE_BLOCK_BYTES = 16384;

class BufferQueue
{
  public:
    explicit BufferQueue(BufferQueuePool* pool);
    ~BufferQueue();
    BufferQueue(const BufferQueue&) = delete;
    BufferQueue& operator=(const BufferQueue&) = delete;

    void AddRef();
    // At 0 the queue returns itself to its pool.
    void Release();
    int64_t GetRefCount() const { return m_references.load(std::memory_order_acquire); }

    // Decoder side: a free block only while both holders are there; a filled block goes to the
    // device only while the device still holds the queue, else back to the free list.
    DecodeBlock* PopFreeBlock();
    void PushFilledBlock(DecodeBlock* block);
    void ReturnFreeBlock(DecodeBlock* block);
    // Device side.
    DecodeBlock* PopFilledBlock();
    void OnBufferProcessed(int32_t bufferName);

    void Reset();
    void SetBufferNames(const char* name);

    DecodeBlock* Block(int index) { return &m_blocks[index]; }
    size_t FreeCount();
    size_t FilledCount();

  private:
    BufferQueuePool* m_pool;
    uint8_t* m_staging = nullptr;
    std::deque<DecodeBlock*> m_free;
    std::deque<DecodeBlock*> m_filled;
    DecodeBlock m_blocks[2];
    void* m_lock = nullptr;
    std::atomic<int64_t> m_references{0};
};

class BufferQueuePool
{
  public:
    static constexpr size_t kInitialQueues = 64;

    BufferQueuePool();
    ~BufferQueuePool();
    BufferQueuePool(const BufferQueuePool&) = delete;
    BufferQueuePool& operator=(const BufferQueuePool&) = delete;

    // The first free queue, or a new owned one when none is free.
    BufferQueue* Acquire();
    void Return(BufferQueue* queue);
    // Makes or destroys queues until n are owned; then every owned queue is free.
    void Resize(size_t n);

    size_t OwnedCount();
    size_t FreeCount();

  private:
    std::deque<BufferQueue*> m_free;
    std::vector<BufferQueue*> m_owned;
    void* m_lock = nullptr;
};
