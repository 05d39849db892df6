// All engine memory goes through the memory manager: small requests come from size-class pools,
// the rest are tracked system blocks behind a 32-byte header that records the size.
//
// Tracked block header (bytes before the user pointer): 32: uint32 0, or a mark once the block
// has grown past 1 MiB by a reallocation; 28: 4 bytes 0; 24: uint32 size (low 32 bits); 20:
// 0xDEADC0DE; 16: 0xBAADB00B; 12: uint32 high 32 bits of the size (0 below 4 GiB); 8: 8 bytes 0. Aligned pointers carry 0x1234ABCD and 0x80000000|offset in the two words before
// them when they differ from their block's pointer.
//
// Each thread keeps a cache of free items per size class in front of the size-class pools, so
// that most pooled allocations and frees take no lock, and a free finds the pool of an item
// without a lock (a granule map for the size-class pools, the pool block table for the others).
// Items in thread caches count as free pool bytes (PoolBytes) but as used in a pool's own counts
// (UsedCount, FreeCount); a thread's cached items go back to their pools when it exits.
//
// Locks, in the only order they are taken: address lock (frees of tracked blocks and of items
// that do not go to a thread cache), then a pool's lock or the tracked lock; the thread-cache
// list lock, then a pool's lock. A pool's lock may be held while taking the tracked lock and the
// block-table lock (pool growth); nothing takes a pool's lock while holding the tracked lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Mutex.h"

// A size-class pool: items of one power-of-two size carved from large tracked blocks. Word 0 of
// a pool block links to the pool's next block, word 1 points at the owning pool, the rest is
// filled with 0x78 when the block is made; the items start at (block + 16 + item size) rounded
// down to a multiple of the item size. Pool blocks are never returned to the system.
// Objects of this class are constant-initialised and have trivial destructors, so a pool can be
// used from static initialisation until process exit.
class alignas(64) MemoryPool
{
  public:
    // `itemSize` a power of two (at least 8); `blockBytes` the tracked block requested per growth;
    // `itemsPerBlock` the items carved from it; `checkSpan` the span after a block's item start
    // in which `Check` accepts free-list entries.
    constexpr MemoryPool(int32_t itemSize, int32_t blockBytes, int32_t itemsPerBlock, int32_t checkSpan)
        : m_itemSize(itemSize), m_blockBytes(blockBytes), m_itemsPerBlock(itemsPerBlock),
          m_checkSpan(checkSpan)
    {
    }

    // The operation table, in this order.
    // Walks the free list; halts (after printing) when an entry lies outside every block.
    virtual void Check();
    virtual int ElementSize();
    // Pushes an item back on the free list; used count - 1, free count + 1; returns true.
    virtual bool Free(void* item);

    // Pops an item (growing the pool when the free list is empty); null when growth failed.
    // `zero` clears the whole item.
    void* Allocate(bool zero);
    // Detaches up to `max` items from the head of the free list (growing the pool when the list
    // is empty), still linked in list order, the last one's link null; *first is the head.
    // Returns how many (0 when growth failed). Used count + n, free count - n.
    int32_t TakeBatch(int32_t max, void** first);
    // Puts n items linked from `first` to `last` back at the head of the free list.
    // Used count - n, free count + n.
    void PutBatch(void* first, void* last, int32_t n);
    // Free count times item size, read under the pool's lock.
    int64_t FreeBytes();
    int32_t UsedCount();
    int32_t FreeCount();
    int32_t ItemSize() const { return m_itemSize; }
    // True when `p` is the start of one of the items carved from `block` (a block of this pool).
    bool IsItemOf(const char* block, const void* p) const
    {
        uintptr_t start = ItemStart(block);
        uintptr_t a = reinterpret_cast<uintptr_t>(p);
        uintptr_t size = static_cast<uintptr_t>(m_itemSize);
        return a >= start && ((a - start) & (size - 1)) == 0 &&
               a - start < size * static_cast<uintptr_t>(m_itemsPerBlock);
    }

  private:
    bool Grow();
    uintptr_t ItemStart(const char* block) const
    {
        uintptr_t size = static_cast<uintptr_t>(m_itemSize);
        return (reinterpret_cast<uintptr_t>(block) + 16 + size) & ~(size - 1);
    }

    void* m_blocks = nullptr;
    void* m_freeList = nullptr;
    int32_t m_used = 0;
    int32_t m_free = 0;
    RWLock m_lock = QF_RWLOCK_INITIALIZER;
    int32_t m_itemSize;
    int32_t m_blockBytes;
    int32_t m_itemsPerBlock;
    int32_t m_checkSpan;
};

class MemoryManager
{
  public:
    // Statistics callback: called once per non-zero figure with ("totalUsed" | "free" | "peakUsage").
    using StatsCallback = void (*)(void* user, const char* name, int64_t value);

    // 0 bytes gives null. On failure prints the statistics and raises the allocation error
    // (KQError); returns null where that returns (quiet-error mode).
    static void* Allocate(size_t size, const char* file, int line, bool zero);
    // Pools first, else a tracked block; null on failure (nothing reported).
    static void* AllocateBlock(size_t size, bool zero);
    // Null does nothing. `alreadyLocked`: the caller holds the address lock (or needs none).
    // A pointer that is neither a pool item, a tracked block nor an aligned pointer is reported
    // ("Error: ..." on the console output) and left alone.
    static void Free(void* p, bool alreadyLocked = false);
    static void* Reallocate(void* p, size_t size, const char* file, int line);
    static void* Reallocate(void* p, size_t size);
    // The bytes a block of this manager holds (a pool item: its class size; a tracked block: the
    // size asked for); 0 for null and for a pointer the manager did not hand out.
    static size_t BlockSize(void* p);
    // Reallocates the block that *pp holds and stores the result back in *pp (a failed
    // reallocation leaves *pp holding the old block).
    static void ReallocateInto(void** pp, size_t size, const char* file, int line);
    // `alignment` is a power of two. 0 bytes gives null. The block is not zeroed.
    static void* AllocateAligned(size_t size, size_t alignment, const char* file, int line);
    // True for a tracked block or an aligned pointer into one; false for pool items and null.
    static bool IsTracked(const void* p);
    // Bit 0 of `quiet` suppresses printing.
    static void DumpStats(StatsCallback callback, void* user, int quiet);
    // Free bytes held in the pools (the size-class pools and the byte-code stack pool), items in
    // thread caches included. While other threads allocate this is an approximate snapshot.
    static int64_t PoolBytes();
    // The part of PoolBytes held in thread caches.
    static int64_t CachedBytes();
    // Bytes of freed blocks kept for blocks that grow (at most two blocks and 64 MiB): a tracked
    // block that grew past 1 MiB by reallocation is kept when freed, and the next block that grows
    // past 1 MiB and finds no room after it takes the smallest kept block that holds it.
    static int64_t KeptBytes();
    // Gives the kept blocks back to the system allocator.
    static void ReleaseKeptBlocks();

    // The number of allocation requests served so far (blocks, pool items and aligned blocks).
    static int64_t AllocationCount();
    // The allocation requests the calling thread made so far: what a test of "this call allocates
    // nothing" reads, unmoved by the audio, job and loader threads running beside it.
    static int64_t ThreadAllocationCount();
    // Requested bytes of the live tracked blocks, and the peak of that total.
    static int64_t TotalTracked();
    static int64_t PeakTracked();
    // What the engine holds now: `bytes` the requested bytes of live tracked blocks plus the size of
    // every pool item in use, `blocks` the live tracked blocks plus the pool items in use (the
    // size-class pools' own blocks are not counted, nor the byte-code stack pool). Items in thread
    // caches count as in use. Either pointer may be null.
    static void LiveFigures(int64_t* bytes, int64_t* blocks);
    // From the system allocator's statistics (after asking it to release free pages):
    // allocated = bytes in use less the pools' free bytes, the kept blocks (KeptBytes) and the bytes
    // that the held-free query answers (the collector's free value cells); free = those free bytes; peak = the recorded peak, raised
    // to `allocated` (and stored) when that is higher. Sanitizer builds read the sanitizer allocator's bytes
    // in use instead of glibc's statistics.
    static void QueryStats(int64_t* allocated, int64_t* freeBytes, int64_t* peak);
    // Installed by the module that keeps freed memory of its own for reuse; null removes it.
    static void SetHeldFreeBytesQuery(int64_t (*query)());
    // Raises the recorded peak to `used` when that is higher; returns the peak (statistics query).
    static int64_t RaisePeak(int64_t used);
    // The byte-code machine's stack pool, counted by PoolBytes; null removes it.
    static void SetStackPool(MemoryPool* pool);
    // Runs MemoryPool::Check on every size-class pool.
    static void CheckPools();
    // The item size of the pool whose block holds `p` (any byte after its first), 0 when none does.
    static int PooledItemSize(const void* p);
    // The address lock of `p`: ((a ^ (a >> 8)) * 7) & 31 on the low 32 bits a of the address.
    static int AddressLockIndex(const void* p);
};

// Turns the pools on (only the first call acts). Until then every request is a tracked block.
void MemoryManager_Init();

// "MemoryManagerMutex": a recursive mutex made on first use, for callers that need one engine-wide
// lock.
void MemoryManager_CreateGlobalMutex();
void MemoryManager_LockGlobal();
void MemoryManager_UnlockGlobal();

// Allocation hooks for libraries that accept them.
void* MemoryManager_LibCalloc(size_t count, size_t size);
void* MemoryManager_LibMalloc(size_t size);
void MemoryManager_LibFree(void* p);
char* MemoryManager_LibStrDup(const char* text);
void* MemoryManager_LibRealloc(void* p, size_t size);

#define MEM_ALLOC(size) MemoryManager::Allocate((size), __FILE__, __LINE__, false)
#define MEM_ALLOC_ZERO(size) MemoryManager::Allocate((size), __FILE__, __LINE__, true)
#define MEM_REALLOC(p, size) MemoryManager::Reallocate((p), (size), __FILE__, __LINE__)
#define MEM_FREE(p) MemoryManager::Free(p)
