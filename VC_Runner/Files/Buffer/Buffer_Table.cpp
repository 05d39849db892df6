/*
 * Maps buffer indices to IBuffer objects through a table that grows in chunks. A lookup takes no
 * lock: it compares the index with the capacity, then reads the chunk pointer and the slot with
 * acquire loads. Reserving and releasing slots happens under `g_BufferAllocMutex`. A new buffer
 * first gets a reserved slot, which lookups treat as empty, and is stored there once it is built.
 */
#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_TableInline.h"

#include <atomic>
#include <bit>
#include <new>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_RefValid.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

// Made by Buffer_CreateFrameMutex; the table itself is guarded by `g_BufferAllocMutex` instead.
Mutex* g_pBufferMutex = nullptr;
// No slot below this index is free, though the slot at it may be in use. It is where the search
// for a free slot starts.
std::atomic<int32_t> g_bufferFirstFree{0};
// Only its address is used: a pointer value that no real buffer can have, marking a reserved slot.
char g_bufferReservedMark;

namespace
{
// Chunk 0 holds slots [0, 32); chunk k >= 1 holds [32 * 2^(k-1), 32 * 2^k), so the capacity after k
// growths is 32 * 2^k and no slot ever moves.
constexpr int32_t kBufferTableChunks = 22;

using BufferSlot = std::atomic<IBuffer*>;

// With 22 chunks the table ends at 32 * 2^21 = 67108864 slots. An index below `capacity` has its
// chunk in place.
struct BufferTable
{
    std::atomic<BufferSlot*> chunks[kBufferTableChunks] = {};
    std::atomic<int32_t> capacity{0};
};
BufferTable g_BufferTable;
Mutex g_BufferAllocMutex("Buffer_Alloc");

IBuffer* const kBufferReserved = reinterpret_cast<IBuffer*>(&g_bufferReservedMark);

// Index 100: 100 / 32 is 3, whose bit width is 2, so it lies in chunk 2, which starts at 64, at
// offset 36. The index must not be negative.
int32_t BufferChunkOf(int32_t index, int32_t* offset)
{
    if (index < BUFFER_TABLE_FIRST_CAPACITY)
    {
        *offset = index;
        return 0;
    }
    // index / first lies in [2^(chunk-1), 2^chunk).
    const int32_t chunk =
        static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(index / BUFFER_TABLE_FIRST_CAPACITY)));
    *offset = index - (BUFFER_TABLE_FIRST_CAPACITY << (chunk - 1));
    return chunk;
}

// The sizes run 32, 32, 64, 128: from chunk 1 on, each is as large as all the chunks before it
// together, which doubles the capacity.
int32_t BufferChunkSize(int32_t chunk)
{
    return chunk == 0 ? BUFFER_TABLE_FIRST_CAPACITY : BUFFER_TABLE_FIRST_CAPACITY << (chunk - 1);
}

// The index is not checked; callers compare it with the capacity first. The acquire load pairs
// with the release store of the chunk pointer, so a reader that sees the chunk also sees its slots
// initialised.
[[gnu::always_inline]] inline BufferSlot* BufferSlotAt(int32_t index)
{
    int32_t offset = 0;
    const int32_t chunk = BufferChunkOf(index, &offset);
    BufferSlot* slots = g_BufferTable.chunks[chunk].load(std::memory_order_acquire);
    return slots != nullptr ? slots + offset : nullptr;
}

// The first free slot, marked reserved; the capacity doubles (a new chunk, or one kept from before a
// Buffer_FreeAll) when none is free. The caller holds the lock.
int32_t ReserveBufferSlotLocked()
{
    const int32_t capacity = g_BufferTable.capacity.load(std::memory_order_relaxed);
    for (int32_t i = g_bufferFirstFree.load(std::memory_order_relaxed); i < capacity; ++i)
    {
        BufferSlot* slot = BufferSlotAt(i);
        if (slot->load(std::memory_order_relaxed) == nullptr)
        {
            slot->store(kBufferReserved, std::memory_order_relaxed);
            g_bufferFirstFree.store(i + 1, std::memory_order_relaxed);
            return i;
        }
    }
    int32_t offset = 0;
    // The old capacity is also the first index of the next chunk: 64 falls in chunk 2, whose 64
    // slots bring the capacity to 128.
    const int32_t chunk = capacity == 0 ? 0 : BufferChunkOf(capacity, &offset);
    if (chunk >= kBufferTableChunks) return -1;
    // A chunk kept by Buffer_FreeAll is used again as it is, since that call set its slots to
    // null.
    if (g_BufferTable.chunks[chunk].load(std::memory_order_relaxed) == nullptr)
    {
        const int32_t count = BufferChunkSize(chunk);
        auto* slots = static_cast<BufferSlot*>(MEM_ALLOC_ZERO(sizeof(BufferSlot) * static_cast<size_t>(count)));
        for (int32_t i = 0; i < count; ++i)
            new (slots + i) BufferSlot(nullptr);
        g_BufferTable.chunks[chunk].store(slots, std::memory_order_release);
    }
    const int32_t index = capacity;
    BufferSlotAt(index)->store(kBufferReserved, std::memory_order_relaxed);
    // The capacity rises last, with release order: a lookup that accepts an index in the new range
    // must already find the chunk stored.
    g_BufferTable.capacity.store(capacity + BufferChunkSize(chunk), std::memory_order_release);
    g_bufferFirstFree.store(index + 1, std::memory_order_relaxed);
    return index;
}

// ReserveBufferSlotLocked under the lock.
int32_t ReserveBufferSlot()
{
    // The lock is taken here and not in ReserveBufferSlotLocked because Buffer_RebuildFixed calls
    // that one with the lock already held.
    MutexLock lock(g_BufferAllocMutex);
    return ReserveBufferSlotLocked();
}

// The caller holds the lock. The start index only ever moves down here: with it at 9, freeing slot
// 5 sets it to 5, while freeing slot 12 leaves it at 9.
void ReleaseBufferSlot(int32_t index)
{
    BufferSlotAt(index)->store(nullptr, std::memory_order_release);
    if (index < g_bufferFirstFree.load(std::memory_order_relaxed))
        g_bufferFirstFree.store(index, std::memory_order_relaxed);
}

// Takes the buffer over in every case: when the table is full the buffer is deleted, so the caller
// must not use it after -1.
int32_t StoreInNewBufferSlot(IBuffer* buffer)
{
    const int32_t index = ReserveBufferSlot();
    if (index < 0)
    {
        delete buffer;
        KQError("Too many buffers");
        return -1;
    }
    BufferSlotAt(index)->store(buffer, std::memory_order_release);
    return index;
}
} // namespace

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment)
{
    // The range test relies on the kinds being consecutive values from buffer_fixed to
    // buffer_vbuffer.
    if (kind < buffer_fixed || kind > buffer_vbuffer)
    {
        KQError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                "buffer_vbuffer");
        return -1;
    }
    if (size < 0) return -1; // the built-ins refuse it with their own message first
    // Reserved before the buffer is built, so a full table costs no allocation.
    const int32_t index = ReserveBufferSlot();
    if (index < 0)
    {
        KQError("Too many buffers");
        return -1;
    }
    // The buffer is built outside the lock, then stored.
    IBuffer* buffer = kind == buffer_fast ? static_cast<IBuffer*>(new CFastBuffer(size, alignment))
                                          : static_cast<IBuffer*>(new CBuffer(size, kind, alignment));
    BufferSlotAt(index)->store(buffer, std::memory_order_release);
    return index;
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    // A block that is not there, or of no size, names no buffer.
    if (size < 0 || (bytes == nullptr && size > 0)) return -1;
    IBuffer* buffer;
    if (kind == buffer_fast)
    {
        buffer = new CFastBuffer(size, alignment);
        // The fast kind gets its content by a write of the bytes, whereas the other kinds hand the
        // block and `owns` to the constructor.
        buffer->WriteArray(eBuffer_U8, static_cast<const uint8_t*>(bytes), size);
    }
    else
    {
        buffer = new CBuffer(bytes, size, kind, alignment, owns);
    }
    // The whole block counts as written; an asynchronous save, for one, goes by `m_usedSize` and
    // would otherwise find nothing to save.
    buffer->m_usedSize = buffer->m_size;
    return StoreInNewBufferSlot(buffer);
}

int32_t Buffer_Adopt(IBuffer* buffer)
{
    if (buffer == nullptr) return -1;
    return StoreInNewBufferSlot(buffer);
}

// The pointer returned does not keep the buffer alive: it is good only until the buffer is freed,
// so code that waits should keep the index and look it up again.
IBuffer* Buffer_Data(int32_t index)
{
    if (index < 0 || index >= g_BufferTable.capacity.load(std::memory_order_acquire)) return nullptr;
    BufferSlot* slot = BufferSlotAt(index);
    IBuffer* buffer = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
    return buffer == kBufferReserved ? nullptr : buffer;
}

// Frees the buffer whatever its user count, unlike Buffer_Delete. The slot is emptied first, so
// new lookups no longer find the buffer.
void Buffer_Free(int32_t index)
{
    MutexLock lock(g_BufferAllocMutex);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return;
    ReleaseBufferSlot(index);
    delete buffer;
}

// The buffer leaves the table undeleted and belongs to the caller, who can give it back through
// Buffer_Adopt.
IBuffer* Buffer_Detach(int32_t index)
{
    MutexLock lock(g_BufferAllocMutex);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer != nullptr) ReleaseBufferSlot(index);
    return buffer;
}

// Reuses the object but returns the index that freeing it and creating a new one would give. For
// index 3 with the search start at 5 it stays 3; with the start at 2 it becomes 2 if that slot is
// free, else 3 again.
int32_t Buffer_RebuildFixed(int32_t index, void* bytes, int32_t size)
{
    if (size < 0 || (bytes == nullptr && size > 0)) return -1;
    if (index < 0 || index >= g_BufferTable.capacity.load(std::memory_order_acquire)) return -1;
    BufferSlot* slot = BufferSlotAt(index);
    IBuffer* buffer = slot->load(std::memory_order_acquire);
    if (buffer == nullptr || buffer == kBufferReserved) return -1;
    const auto rebuild = [&]
    {
        buffer->ResetToFixed(bytes, size);
        return buffer;
    };
    if (g_bufferFirstFree.load(std::memory_order_relaxed) >= index)
    {
        // With no free slot below it, the slot left would be the first free one: the buffer stays
        // in it, hidden from lookups while it is built anew. Nothing else frees or fills a slot in
        // use, so this takes no lock; a slot below it freed meanwhile is as if freed just after.
        slot->store(kBufferReserved, std::memory_order_relaxed);
        slot->store(rebuild(), std::memory_order_release);
        return index;
    }
    MutexLock lock(g_BufferAllocMutex);
    // The slot was read before the lock was taken, so it is compared again; if it holds something
    // else by now, nothing is changed.
    if (slot->load(std::memory_order_relaxed) != buffer) return -1;
    ReleaseBufferSlot(index);
    // Never -1: the slot just left is free.
    const int32_t next = ReserveBufferSlotLocked();
    BufferSlotAt(next)->store(rebuild(), std::memory_order_release);
    return next;
}

// The cell may hold null or the reserved mark, which the caller has to test for. Chunks are not
// freed or moved here, so the address stays good.
BufferCell* Buffer_CellOf(int32_t index)
{
    if (index < 0 || index >= g_BufferTable.capacity.load(std::memory_order_acquire)) return nullptr;
    return BufferSlotAt(index);
}

bool Buffer_RebuildFixedInPlace(int32_t index, IBuffer* buffer, void* bytes, int32_t size)
{
    BufferCell* cell = Buffer_CellOf(index);
    if (cell == nullptr || buffer == nullptr || buffer == kBufferReserved) return false;
    return Buffer_RebuildFixedInCell(cell, index, buffer, bytes, size);
}

// Returns 0 when the buffer was deleted or there was none, else the number of users that still
// hold it, in which case it stays.
int32_t Buffer_Delete(int32_t index)
{
    MutexLock lock(g_BufferAllocMutex);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return 0;
    if (buffer->m_users >= 1) return buffer->m_users;
    ReleaseBufferSlot(index);
    delete buffer;
    return 0;
}

int32_t Buffer_Write(int32_t index, int32_t type, const RValue* value)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr)
    {
        KQError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

int32_t Buffer_WriteArray(int32_t index, const uint8_t* bytes, int32_t count)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr)
    {
        KQError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteArray(eBuffer_U8, bytes, count);
}

// Reserved slots are not counted. With buffers at 0 and 4 only, the result is 2 and `highest` is
// 4; with none, `highest` is -1.
int32_t Buffer_Count(int32_t* highest, int32_t* capacity)
{
    const int32_t total = Buffer_Capacity();
    int32_t live = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < total; ++i)
    {
        if (Buffer_Data(i) != nullptr)
        {
            ++live;
            last = i;
        }
    }
    if (highest != nullptr) *highest = last;
    if (capacity != nullptr) *capacity = total;
    return live;
}

int32_t Buffer_Capacity()
{
    return g_BufferTable.capacity.load(std::memory_order_acquire);
}

// Deletes buffers even while they have users. The chunks stay allocated for later growth, and
// indices start again at 0.
void Buffer_FreeAll()
{
    MutexLock lock(g_BufferAllocMutex);
    const int32_t capacity = g_BufferTable.capacity.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < capacity; ++i)
    {
        BufferSlot* slot = BufferSlotAt(i);
        IBuffer* buffer = slot->exchange(nullptr, std::memory_order_acq_rel);
        if (buffer != nullptr && buffer != kBufferReserved) delete buffer;
    }
    g_BufferTable.capacity.store(0, std::memory_order_release);
    g_bufferFirstFree.store(0, std::memory_order_relaxed);
}

void Buffer_CreateFrameMutex()
{
    if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
}

void Buffer_InstallRefValidator()
{
    // A reference counts as valid while its index names a finished buffer; an empty or reserved
    // slot makes it invalid.
    Ref_SetValidator(REF_GROUP_BUFFER, [](int32_t, int32_t index) { return Buffer_Data(index) != nullptr; });
}
