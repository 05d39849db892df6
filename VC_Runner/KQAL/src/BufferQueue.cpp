/*
 * Circulates two decode blocks per queue: from the free list to the decoder, on to the filled
 * list, to the device and back to free. A popped block is on neither list until its taker hands it
 * back. The reference count shows whether both holders are still present, and the release that
 * drops it to 0 sends the queue to its pool. The pool owns queues through one list and offers idle
 * ones through another.
 */
#include "BufferQueue.h"

#include "Audio_Main.h"
#include "KQOpenAL/KQOpenAL.h"

#include <algorithm>

BufferQueue::BufferQueue(BufferQueuePool* pool) : m_pool(pool)
{
    m_staging = static_cast<uint8_t*>(Audio_Allocate(2 * BUFFER_QUEUE_BLOCK_BYTES));
    m_lock = Audio_MutexCreate();
    ALuint names[2] = {0, 0};
    kqalGenBuffers(2, names);
    AUDIO_CHECK_AL("Generating buffers");
    for (int i = 0; i < 2; ++i)
    {
        DecodeBlock& block = m_blocks[i];
        // One allocation serves both blocks: the first starts at offset 0, the second at 16384. If
        // it failed, both get null data and capacity 0.
        block.data = m_staging != nullptr ? m_staging + i * BUFFER_QUEUE_BLOCK_BYTES : nullptr;
        block.capacity = m_staging != nullptr ? BUFFER_QUEUE_BLOCK_BYTES : 0;
        // The -1 marks a block without a device buffer; later code tests for names above 0 and
        // skips it.
        block.buffer = names[i] != 0 ? static_cast<int32_t>(names[i]) : -1;
        m_free.push_back(&block);
    }
}

BufferQueue::~BufferQueue()
{
    ALuint names[2];
    ALsizei count = 0;
    for (const DecodeBlock& block : m_blocks)
        if (block.buffer > 0) names[count++] = static_cast<ALuint>(block.buffer);
    // Only real names were packed into the array, so count may be below 2.
    kqalDeleteBuffers(count, names);
    AUDIO_CHECK_AL("Deleting buffers");
    Audio_Free(m_staging);
    Audio_MutexDestroy(m_lock);
}

void BufferQueue::AddRef()
{
    m_references.fetch_add(1, std::memory_order_acq_rel);
}

void BufferQueue::Release()
{
    // fetch_sub gives the value before the decrement, so 1 means this call dropped the last
    // reference. The queue may be handed out again as soon as it is returned, so nothing here may
    // touch it afterwards.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_pool != nullptr) m_pool->Return(this);
}

DecodeBlock* BufferQueue::PopFreeBlock()
{
    AudioLock lock(m_lock);
    if (GetRefCount() < 2 || m_free.empty()) return nullptr;
    DecodeBlock* block = m_free.front();
    m_free.pop_front();
    return block;
}

void BufferQueue::PushFilledBlock(DecodeBlock* block)
{
    AudioLock lock(m_lock);
    // With only one holder left, the block's contents are dropped and it goes straight back to the
    // free list.
    if (GetRefCount() > 1)
    {
        m_filled.push_back(block);
        return;
    }
    block->Clear();
    m_free.push_back(block);
}

void BufferQueue::ReturnFreeBlock(DecodeBlock* block)
{
    AudioLock lock(m_lock);
    block->Clear();
    m_free.push_back(block);
}

DecodeBlock* BufferQueue::PopFilledBlock()
{
    AudioLock lock(m_lock);
    if (m_filled.empty()) return nullptr;
    DecodeBlock* block = m_filled.front();
    m_filled.pop_front();
    return block;
}

void BufferQueue::OnBufferProcessed(int32_t bufferName)
{
    AudioLock lock(m_lock);
    for (DecodeBlock& block : m_blocks)
    {
        // The device knows a block only by its buffer name, so the block is looked up by it; names
        // of 0 or below match nothing.
        if (block.buffer != bufferName || bufferName <= 0) continue;
        // A block is on at most one list: one handed back twice stays there once.
        if (std::find(m_free.begin(), m_free.end(), &block) != m_free.end()) return;
        block.Clear();
        m_free.push_back(&block);
        return;
    }
}

void BufferQueue::Reset()
{
    AudioLock lock(m_lock);
    m_free.clear();
    m_filled.clear();
    // Rebuilding from the block array also recovers blocks that were popped and on neither list.
    for (DecodeBlock& block : m_blocks)
    {
        block.Clear();
        m_free.push_back(&block);
    }
    m_references.store(0, std::memory_order_release);
}

void BufferQueue::SetBufferNames(const char* name)
{
    for (const DecodeBlock& block : m_blocks)
        if (block.buffer > 0) kqalBufferSetName(static_cast<ALuint>(block.buffer), name);
}

size_t BufferQueue::FreeCount()
{
    AudioLock lock(m_lock);
    return m_free.size();
}

size_t BufferQueue::FilledCount()
{
    AudioLock lock(m_lock);
    return m_filled.size();
}

// ---- BufferQueuePool

BufferQueuePool::BufferQueuePool()
{
    m_lock = Audio_MutexCreate();
    for (size_t i = 0; i < kInitialQueues; ++i)
    {
        auto* queue = new BufferQueue(this);
        m_owned.push_back(queue);
        m_free.push_back(queue);
    }
}

BufferQueuePool::~BufferQueuePool()
{
    for (BufferQueue* queue : m_owned) delete queue;
    Audio_MutexDestroy(m_lock);
}

BufferQueue* BufferQueuePool::Acquire()
{
    AudioLock lock(m_lock);
    if (!m_free.empty())
    {
        BufferQueue* queue = m_free.front();
        m_free.pop_front();
        return queue;
    }
    // The pool grows on demand. Either way the queue comes out with a count of 0, so each holder
    // has to add its own reference.
    auto* queue = new BufferQueue(this);
    m_owned.push_back(queue);
    return queue;
}

void BufferQueuePool::Return(BufferQueue* queue)
{
    // The reset comes before the queue is listed as free, so no other thread can acquire it half
    // reset. It also finishes with the queue's lock before the pool's is taken, whereas Resize
    // nests them pool first.
    queue->Reset();
    AudioLock lock(m_lock);
    m_free.push_back(queue);
}

void BufferQueuePool::Resize(size_t n)
{
    AudioLock lock(m_lock);
    m_free.clear();
    while (m_owned.size() < n) m_owned.push_back(new BufferQueue(this));
    // Deletes from the back whether or not a queue is in use, and the rest are reset below, so no
    // queue may still have a holder. Going from 64 to 32 removes the 32 added last.
    while (m_owned.size() > n)
    {
        delete m_owned.back();
        m_owned.pop_back();
    }
    for (BufferQueue* queue : m_owned)
    {
        queue->Reset();
        m_free.push_back(queue);
    }
}

size_t BufferQueuePool::OwnedCount()
{
    AudioLock lock(m_lock);
    return m_owned.size();
}

size_t BufferQueuePool::FreeCount()
{
    AudioLock lock(m_lock);
    return m_free.size();
}
