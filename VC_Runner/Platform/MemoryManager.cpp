// The tracked memory manager: size-class pools, tracked and aligned blocks, the locks.
//
// Every piece of state here is constant-initialised or made on first use, because operator new
// (MemoryManager_New.cpp) may run during static initialisation before any constructor of this
// file would have run, and operator delete may run after static destruction.
#include "Platform/MemoryManager.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <pthread.h>

#include "Platform/ConsoleOutput.h"
#include "Platform/ErrorRaiser.h"

#ifndef QF_SANITIZER_BUILD
// Defined in MemoryManager_New.cpp; referenced so that the replaced global allocation functions
// are linked into every program that uses the manager from the static library.
extern const int g_MemoryManagerNewLinked;
#endif

#if defined(__GNUC__) || defined(__clang__)
// The header tests read the words just before an arbitrary pointer on purpose.
#define QF_PEEK_ATTR __attribute__((no_sanitize_address))
#else
#define QF_PEEK_ATTR
#endif

namespace
{
constexpr uint32_t kMagicA = 0xDEADC0DE;
constexpr uint32_t kMagicB = 0xBAADB00B;
constexpr uint32_t kAlignMarker = 0x1234ABCD;
constexpr uint32_t kAlignFlag = 0x80000000u;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kLockBytes = 200;
constexpr size_t kBlockHeaderBytes = 16;
constexpr int kAddressLockCount = 32;
constexpr size_t kInitialTablePairs = 16;

// A short wait in a retry loop.
inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// ---------------------------------------------------------------------------------------------
// Size-class pools (one object per class, each with its own lock).

// The size classes: item bytes, tracked block requested per growth, items carved per block, span
// checked by MemoryPool::Check.
constexpr size_t kClassCount = 8;
constexpr int32_t kClassItemBytes[kClassCount] = {8, 16, 32, 64, 128, 256, 512, 16384};
constexpr int32_t kClassBlockBytes[kClassCount] = {131096, 262176,  262192,  524368,
                                                   524432, 1048848, 2097680, 278544};
constexpr int32_t kClassItemsPerBlock[kClassCount] = {16383, 16383, 8191, 8191, 4095, 4095, 4095, 15};
constexpr int32_t kClassCheckSpan[kClassCount] = {128 * 1024, 256 * 1024,  256 * 1024,  512 * 1024,
                                                  512 * 1024, 1024 * 1024, 2048 * 1024, 256 * 1024};

constexpr MemoryPool ClassPool(int c)
{
    return MemoryPool(kClassItemBytes[c], kClassBlockBytes[c], kClassItemsPerBlock[c], kClassCheckSpan[c]);
}

constinit MemoryPool g_pools[kClassCount] = {ClassPool(0), ClassPool(1), ClassPool(2), ClassPool(3),
                                             ClassPool(4), ClassPool(5), ClassPool(6), ClassPool(7)};

constinit std::atomic<bool> g_initDone{false};
constinit std::atomic<bool> g_poolsOn{false};
constinit std::atomic<MemoryPool*> g_stackPool{nullptr};
// Allocation requests served (for benchmarks and diagnostics).
constinit std::atomic<int64_t> g_allocationCount{0};

// Index into g_pools of the smallest class that holds n, or -1 when n is not pooled.
inline int ClassIndex(size_t n)
{
    if (n <= 8) return 0;
    if (n <= 512) return static_cast<int>(std::bit_width(n - 1)) - 3;
    if (n == 16384) return 7;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Lazily made locks.

// Guards the one-time creation of the address locks and "MemoryManagerMutex".
constinit pthread_mutex_t g_makeMutex = PTHREAD_MUTEX_INITIALIZER;

// The tracked lock: a 200-byte system allocation made on first use (a static lock stands in when
// that allocation fails).
constinit std::atomic<RWLock*> g_trackedLock{nullptr};
constinit RWLock g_trackedFallback = QF_RWLOCK_INITIALIZER;

RWLock* MakeTrackedLock()
{
    void* mem = std::malloc(kLockBytes);
    RWLock* fresh = &g_trackedFallback;
    if (mem != nullptr)
    {
        std::memset(mem, 0, kLockBytes);
        fresh = new (mem) RWLock;
        RWLock_Init(fresh);
    }
    RWLock* expected = nullptr;
    if (g_trackedLock.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
        return fresh;
    if (mem != nullptr)
    {
        RWLock_Destroy(fresh);
        std::free(mem);
    }
    return expected;
}

inline RWLock* TrackedLock()
{
    RWLock* l = g_trackedLock.load(std::memory_order_acquire);
    return l != nullptr ? l : MakeTrackedLock();
}

// Counters, guarded by the tracked lock.
constinit int64_t g_total = 0;
constinit int64_t g_peak = 0;
// Live tracked blocks, and of them the size-class pools' blocks and their bytes (under the tracked
// lock too).
constinit int64_t g_trackedBlocks = 0;
constinit int64_t g_poolBlocks = 0;
constinit int64_t g_poolBlockBytes = 0;

// The 32 address locks, made together on the first free.
constinit RWLock* g_addressLocks[kAddressLockCount] = {};
constinit std::atomic<bool> g_addressLocksMade{false};
constinit RWLock g_addressFallback[kAddressLockCount] = {};

void* AllocateTracked(size_t n, bool zero);

void MakeAddressLocks()
{
    pthread_mutex_lock(&g_makeMutex);
    if (!g_addressLocksMade.load(std::memory_order_acquire))
    {
        for (int i = 0; i < kAddressLockCount; ++i)
        {
            void* mem = AllocateTracked(kLockBytes, true);
            RWLock* l = mem != nullptr ? new (mem) RWLock : &g_addressFallback[i];
            RWLock_Init(l);
            g_addressLocks[i] = l;
        }
        g_addressLocksMade.store(true, std::memory_order_release);
    }
    pthread_mutex_unlock(&g_makeMutex);
}

inline int AddressLockNumber(const void* p)
{
    uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    return static_cast<int>(((a ^ (a >> 8)) * 7) & 31);
}

// ---------------------------------------------------------------------------------------------
// Tracked blocks.

// The 32-bit word `back` bytes before p. Sanitizer builds use byte loads (no library call), so
// that nothing in here is instrumented; other builds one 4-byte load, which the compiler does not
// make of the byte loads.
QF_PEEK_ATTR inline uint32_t Peek32(const void* p, size_t back)
{
#ifdef QF_SANITIZER_BUILD
    const unsigned char* b = static_cast<const unsigned char*>(p) - back;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
#else
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) - back, sizeof(w));
    return w;
#endif
}

inline void Poke32(void* p, size_t back, uint32_t w)
{
    std::memcpy(static_cast<char*>(p) - back, &w, 4);
}

QF_PEEK_ATTR inline bool HasHeader(const void* p)
{
    return Peek32(p, 20) == kMagicA && Peek32(p, 16) == kMagicB;
}

// The recorded size of a tracked block (low word at 24, high word at 12).
QF_PEEK_ATTR inline uint64_t RecordedSize(const void* p)
{
    return static_cast<uint64_t>(Peek32(p, 24)) | (static_cast<uint64_t>(Peek32(p, 12)) << 32);
}

// When p is an aligned pointer whose block carries the header: that block's pointer, and the
// offset in *offset. Else null.
QF_PEEK_ATTR char* AlignedBlock(const void* p, uint32_t* offset)
{
    uint32_t flagWord = Peek32(p, 4);
    if ((flagWord & kAlignFlag) == 0 || Peek32(p, 8) != kAlignMarker) return nullptr;
    uint32_t off = flagWord & ~kAlignFlag;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // The two marker words must lie inside the block's user bytes.
    if (off < 8 || a < off + kHeaderBytes) return nullptr;
    char* block = reinterpret_cast<char*>(a - off);
    if (!HasHeader(block) || RecordedSize(block) <= off) return nullptr;
    *offset = off;
    return block;
}

// The user pointer of the tracked block last handed out by a plain allocation, or null. While it
// names a block, that block is live: its free clears it first. Lets the size query of a block that
// grows step by step (an array pushed to, a list added to) skip the table search and the lock.
constinit std::atomic<void*> g_lastTracked{nullptr};

// Called before the tracked block `user` goes back to the system. Only the allocation that handed
// the block out names it, and that came before this free, so a load that does not see the block
// needs no locked exchange.
inline void ForgetLastTracked(void* user)
{
    if (g_lastTracked.load(std::memory_order_acquire) != user) [[likely]]
        return;
    void* named = user;
    g_lastTracked.compare_exchange_strong(named, nullptr, std::memory_order_acq_rel);
}

// Blocks of 1 MiB and more that grew by reallocation (a list, an array or a buffer filled step by
// step) and were then freed: kept, at most two and 64 MiB together, for the next block that grows
// past 1 MiB, which then goes on growing in their room instead of moving from hole to hole of a
// fragmented heap (every move a copy of the whole block). The system allocator keeps as much free
// at the top of its heap (KeepSystemHeap), and blocks freed elsewhere stay with it anyway. Blocks
// that never grew (a vector's doubling blocks, a texture) go back to the system as before.
// Guarded by the tracked lock.
constexpr uint64_t kKeptMinBytes = 1 << 20;
constexpr size_t kKeptMaxBytes = size_t(64) << 20;
constexpr int kKeptSlots = 2;
// In the first header word of a tracked block that grew past kKeptMinBytes by a reallocation.
constexpr uint32_t kGrownMark = 0x6B657074;
struct KeptBlock
{
    char* raw;    // the system block, header included
    size_t bytes; // its usable size
};
constinit KeptBlock g_kept[kKeptSlots] = {};
constinit int64_t g_keptBytes = 0;

// Called under the tracked lock with the system block of a grown block being freed: keeps it when
// there is room (a kept block smaller than it making room), and gives back the system block for
// the caller to free outside the lock, or null.
char* KeepGrownBlock(char* raw)
{
    const size_t bytes = malloc_usable_size(raw);
    if (bytes > kKeptMaxBytes) return raw;
    KeptBlock* slot = &g_kept[0];
    for (KeptBlock& k : g_kept)
        if (k.raw == nullptr || (slot->raw != nullptr && k.bytes < slot->bytes)) slot = &k;
    if (slot->raw != nullptr && slot->bytes >= bytes) return raw;
    const int64_t after = g_keptBytes - (slot->raw != nullptr ? static_cast<int64_t>(slot->bytes) : 0) +
                          static_cast<int64_t>(bytes);
    if (after > static_cast<int64_t>(kKeptMaxBytes)) return raw;
    char* given = slot->raw;
    *slot = {raw, bytes};
    g_keptBytes = after;
    return given;
}

// The smallest kept block of at least `bytes` usable bytes, taken out of the kept set; null when
// none is that large. One more than four times the request gives back its tail beyond that.
char* TakeKeptBlock(size_t bytes)
{
    KeptBlock taken{};
    {
        RWLockWriteScope lock(TrackedLock());
        KeptBlock* best = nullptr;
        for (KeptBlock& k : g_kept)
            if (k.raw != nullptr && k.bytes >= bytes && (best == nullptr || k.bytes < best->bytes)) best = &k;
        if (best == nullptr) return nullptr;
        taken = *best;
        *best = {};
        g_keptBytes -= static_cast<int64_t>(taken.bytes);
    }
    if (taken.bytes / 4 > bytes)
    {
        // A shrink leaves the block where it is (or, for a mapped block, moves it whole).
        if (char* smaller = static_cast<char*>(std::realloc(taken.raw, bytes * 4))) taken.raw = smaller;
    }
    return taken.raw;
}

void* AllocateTracked(size_t n, bool zero)
{
    if (n > SIZE_MAX - kHeaderBytes) return nullptr;
    char* raw = static_cast<char*>(std::malloc(n + kHeaderBytes));
    if (raw == nullptr) return nullptr;
    char* user = raw + kHeaderBytes;
    std::memset(raw, 0, kHeaderBytes);
    Poke32(user, 24, static_cast<uint32_t>(n));
    Poke32(user, 20, kMagicA);
    Poke32(user, 16, kMagicB);
    Poke32(user, 12, static_cast<uint32_t>(static_cast<uint64_t>(n) >> 32));
    {
        RWLockWriteScope lock(TrackedLock());
        g_total += static_cast<int64_t>(n);
        ++g_trackedBlocks;
        if (g_total > g_peak) g_peak = g_total;
    }
    if (zero) std::memset(user, 0, n);
    return user;
}

// Frees p when it is an aligned pointer into a tracked block or a tracked block; false (and
// nothing done) when it is neither.
bool FreeTracked(void* p)
{
    char* user = nullptr;
    char* release = nullptr; // the system block to free (none when it was kept)
    {
        RWLockWriteScope lock(TrackedLock());
        uint32_t off = 0;
        user = AlignedBlock(p, &off);
        if (user == nullptr && HasHeader(p)) user = static_cast<char*>(p);
        if (user == nullptr) return false;
        ForgetLastTracked(user);
        const uint64_t size = RecordedSize(user);
        g_total -= static_cast<int64_t>(size);
        --g_trackedBlocks;
        // Cleared so that a second free of the same block is reported rather than passed on.
        Poke32(user, 20, 0);
        Poke32(user, 16, 0);
        release = user - kHeaderBytes;
        if (Peek32(user, 32) == kGrownMark && size >= kKeptMinBytes)
        {
            Poke32(user, 32, 0);
            release = KeepGrownBlock(release);
        }
    }
    std::free(release);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pool block table: sorted pairs {first byte, last byte} of every pool block.
//
// Every free searches it, so lookups take no lock. Writers (pool growth, under g_tableLock) bump
// g_tableVersion to odd, change the table, and bump it back to even; a reader that saw the same
// even version before and after its search saw a consistent table, otherwise it searches again.
// All table words are read and written atomically (acquire loads, release stores: plain moves on
// x86) so that a reader racing a writer reads stale or torn words but never causes a data race.
// Growth copies into a larger array and publishes it; the replaced array stays allocated (linked
// from its successor) because a reader may still be searching it. Pool blocks are never returned,
// so the table only grows and the retained arrays add up to at most twice the current one.

struct TableArray
{
    size_t capacity;      // words (2 per pair)
    TableArray* previous; // the array this one replaced
    uintptr_t* Words() { return reinterpret_cast<uintptr_t*>(this + 1); }
};

constinit RWLock g_tableLock = QF_RWLOCK_INITIALIZER;
constinit std::atomic<TableArray*> g_table{nullptr};
constinit std::atomic<size_t> g_tableWords{0}; // words in use
constinit std::atomic<uint32_t> g_tableVersion{0};

inline uintptr_t LoadWord(uintptr_t* w, size_t i)
{
    return std::atomic_ref<uintptr_t>(w[i]).load(std::memory_order_acquire);
}

inline void StoreWord(uintptr_t* w, size_t i, uintptr_t value)
{
    std::atomic_ref<uintptr_t>(w[i]).store(value, std::memory_order_release);
}

TableArray* NewTableArray(size_t capacity, TableArray* previous)
{
    void* mem = std::malloc(sizeof(TableArray) + capacity * sizeof(uintptr_t));
    if (mem == nullptr) return nullptr;
    return new (mem) TableArray{capacity, previous};
}

// Index of the first word of w[0..n) at or above a (n when none is).
inline size_t LowerBound(uintptr_t* w, size_t n, uintptr_t a)
{
    // Branch-free: the table is small and the branch of a plain search mispredicts.
    size_t base = 0;
    size_t len = n;
    while (len > 1)
    {
        size_t half = len / 2;
        base += static_cast<size_t>(LoadWord(w, base + half - 1) < a) * half;
        len -= half;
    }
    return base + (n > 0 && LoadWord(w, base) < a ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// The granule map: for the blocks of the size-class pools, a direct-mapped table of 128 KiB
// address granules, so that a free recognises an item of a size-class pool with one load instead
// of a search of the block table. Such a block is longer than a granule, so a granule meets at
// most two of them: the one that holds the granule's first byte (`covering`) and the one that
// starts inside it (`starting`). An entry is the address of the block's first item with the size
// class in the low three bits (items are at least 8-aligned). Granule g lives in slot g mod
// kMapSlots, tagged with g; a granule whose slot another granule holds is left out. Slots are
// written once, under the table lock, and never change. The map only speeds up the common case:
// whatever it does not recognise as an item (granules left out, blocks of other pools) is looked
// up in the block table.

constexpr int kGranuleShift = 17;
constexpr size_t kMapSlots = size_t(1) << 16; // 8 GiB of address space without collisions

struct alignas(32) GranuleSlot
{
    uintptr_t granule; // 0: free
    uintptr_t covering;
    uintptr_t starting;
};

constexpr bool BlocksLongerThanAGranule()
{
    for (int32_t bytes : kClassBlockBytes)
        if (bytes <= (1 << kGranuleShift)) return false;
    return true;
}
static_assert(BlocksLongerThanAGranule(), "a granule must meet at most two blocks");

constinit GranuleSlot g_granuleMap[kMapSlots] = {};

inline uintptr_t LoadAcquire(const uintptr_t& word)
{
    return std::atomic_ref<uintptr_t>(const_cast<uintptr_t&>(word)).load(std::memory_order_acquire);
}

// Per size class: item bytes - 1, and the bytes of a block's items.
struct ClassGeometry
{
    uintptr_t mask;
    uintptr_t span;
};

constexpr ClassGeometry MakeGeometry(int c)
{
    return {static_cast<uintptr_t>(kClassItemBytes[c]) - 1,
            static_cast<uintptr_t>(kClassItemBytes[c]) * static_cast<uintptr_t>(kClassItemsPerBlock[c])};
}

constexpr ClassGeometry kClassGeometry[kClassCount] = {MakeGeometry(0), MakeGeometry(1), MakeGeometry(2),
                                                       MakeGeometry(3), MakeGeometry(4), MakeGeometry(5),
                                                       MakeGeometry(6), MakeGeometry(7)};

// The first item of a size-class c block (items are aligned to their size).
inline uintptr_t FirstItem(uintptr_t block, int c)
{
    uintptr_t mask = kClassGeometry[c].mask;
    return (block + kBlockHeaderBytes + mask + 1) & ~mask;
}

// Called under the table lock.
void MapInsert(uintptr_t first, uintptr_t last, int sizeClass)
{
    uintptr_t entry = FirstItem(first, sizeClass) | static_cast<uintptr_t>(sizeClass);
    for (uintptr_t g = first >> kGranuleShift; g <= last >> kGranuleShift; ++g)
    {
        GranuleSlot& slot = g_granuleMap[g & (kMapSlots - 1)];
        if (g == 0 || (slot.granule != 0 && slot.granule != g)) continue;
        uintptr_t& word = first <= (g << kGranuleShift) ? slot.covering : slot.starting;
        std::atomic_ref<uintptr_t>(word).store(entry, std::memory_order_release);
        std::atomic_ref<uintptr_t>(slot.granule).store(g, std::memory_order_release);
    }
}

// When a is an item of a size-class pool that the map knows: its size class; else kClassCount.
inline uintptr_t MapItemClass(uintptr_t a)
{
    uintptr_t g = a >> kGranuleShift;
    // Slot g mod kMapSlots, its byte offset computed in two steps.
    static_assert(sizeof(GranuleSlot) == 32);
    uintptr_t offsetBytes = (a >> (kGranuleShift - 5)) & ((kMapSlots - 1) << 5);
    const GranuleSlot& slot =
        *reinterpret_cast<const GranuleSlot*>(reinterpret_cast<const char*>(g_granuleMap) + offsetBytes);
    uintptr_t granule = LoadAcquire(slot.granule);
    uintptr_t starting = LoadAcquire(slot.starting);
    uintptr_t covering = LoadAcquire(slot.covering);
    // Below the first item of the block starting in the granule (or no such block): the covering
    // block's, or none.
    uintptr_t entry = a > (starting & ~uintptr_t(7)) - 1 ? starting : covering;
    uintptr_t c = entry & 7;
    uintptr_t offset = a - (entry & ~uintptr_t(7));
    if (granule != g || entry == 0 || offset >= kClassGeometry[c].span ||
        (offset & kClassGeometry[c].mask) != 0)
        return kClassCount;
    return c;
}

// Adds a pool block to the table (and the blocks of size-class pool `sizeClass`, when >= 0, to
// the granule map); false when the table could not grow.
bool TableInsert(uintptr_t first, uintptr_t last, int sizeClass)
{
    RWLockWriteScope lock(&g_tableLock);
    TableArray* table = g_table.load(std::memory_order_relaxed);
    size_t n = g_tableWords.load(std::memory_order_relaxed);
    TableArray* grown = nullptr;
    if (table == nullptr || n + 2 > table->capacity)
    {
        size_t capacity =
            table == nullptr ? kInitialTablePairs * 2 : (table->capacity / 2 + table->capacity / 4) * 2;
        grown = NewTableArray(capacity, table);
        if (grown == nullptr) return false;
        // Not visible to readers yet: plain copies.
        if (table != nullptr) std::memcpy(grown->Words(), table->Words(), n * sizeof(uintptr_t));
    }
    uintptr_t* w = (grown != nullptr ? grown : table)->Words();
    size_t at = LowerBound(w, n, first);

    uint32_t version = g_tableVersion.load(std::memory_order_relaxed);
    g_tableVersion.store(version + 1, std::memory_order_relaxed);
    for (size_t i = n; i > at; --i)
        StoreWord(w, i + 1, LoadWord(w, i - 1));
    StoreWord(w, at, first);
    StoreWord(w, at + 1, last);
    if (grown != nullptr) g_table.store(grown, std::memory_order_release);
    g_tableWords.store(n + 2, std::memory_order_release);
    g_tableVersion.store(version + 2, std::memory_order_release);

    if (sizeClass >= 0) MapInsert(first, last, sizeClass);
    return true;
}

// The pool block holding p, or null: the first table word at or above p (binary search) is a
// block's last byte exactly when its position is odd.
inline char* FindPoolBlock(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (;;)
    {
        uint32_t version = g_tableVersion.load(std::memory_order_acquire);
        TableArray* table = g_table.load(std::memory_order_acquire);
        // A caller holding a pool item saw the table that was published before the item was
        // handed out.
        if (table == nullptr) return nullptr;
        size_t n = g_tableWords.load(std::memory_order_acquire);
        if ((version & 1) == 0)
        {
            // A torn read may pair a count with an older, smaller array: stay inside it.
            if (n > table->capacity) n = table->capacity;
            uintptr_t* w = table->Words();
            size_t i = LowerBound(w, n, a);
            char* block = i < n && (i & 1) != 0 ? reinterpret_cast<char*>(LoadWord(w, i - 1)) : nullptr;
            if (g_tableVersion.load(std::memory_order_relaxed) == version) return block;
        }
        Pause();
    }
}

inline MemoryPool* PoolOfBlock(const char* block)
{
    MemoryPool* pool;
    std::memcpy(&pool, block + 8, sizeof(pool));
    return pool;
}

// ---------------------------------------------------------------------------------------------
// Thread caches: each thread keeps a few free items of every size class, so that most pooled
// allocations and frees take no lock. A thread's cache of a class is a list of free items linked
// through their first words, like the pool's free list (last freed, first handed out); when it
// runs empty a batch comes from the class's pool under the pool's lock, when it runs full its
// newest batch goes back. Frees push onto the freeing thread's cache whichever thread allocated
// the item. Only the size-class pools are cached; other pools (the stack pool and the like) are
// always used under their lock. A list rather than an array of slots: a free then writes only to
// addresses known as soon as its size class is (the item and the list head), so that a following
// allocation does not wait for the free's own loads.
//
// A thread's cache lives in its static TLS (trivially constructed and destroyed, so it can be used
// from static initialisation on and by code that runs at thread exit). The first pooled request of
// a thread registers the cache in g_cacheList and with a thread-specific key whose destructor
// returns the cached items to their pools when the thread exits; from then on the thread uses the
// pools directly. Threads whose registration failed do the same. The main thread's cache is never
// returned: its items stay cached (and counted as free) until the process ends.

struct CacheShape
{
    int32_t capacity; // items a thread keeps at most
    int32_t batch;    // items moved between the cache and the pool at once
};

constexpr CacheShape kCacheShapes[kClassCount] = {
    {256, 128}, {256, 128}, {256, 128}, {256, 128}, {256, 128}, {256, 128}, {256, 128}, {4, 2},
};

constexpr bool BatchesFit()
{
    for (const CacheShape& shape : kCacheShapes)
        if (shape.batch < 1 || shape.batch > shape.capacity) return false;
    return true;
}
static_assert(BatchesFit());

enum class CacheState : uint8_t
{
    Unregistered, // zero-initialised: the thread has not made a pooled request yet
    Active,
    Released, // the thread is exiting (or registration failed): pools are used directly
};

inline void* NextItem(void* item)
{
    void* next;
    std::memcpy(&next, item, sizeof(next));
    return next;
}

inline void SetNextItem(void* item, void* next)
{
    std::memcpy(item, &next, sizeof(next));
}

// One size class of a thread's cache: `count` items listed from `head`. `limit` is 0 while the
// cache is not active, so that the fast paths need no state test: such a cache is always empty
// and full.
struct ClassCache
{
    void* head;
    std::atomic<int32_t> count; // written by the owning thread only; read by PoolBytes
    int32_t limit;
};

struct ThreadCache
{
    ClassCache classes[kClassCount];
    // The thread's requests while its cache is active, served by the cache or not; written by its
    // own thread only, summed by AllocationCount.
    std::atomic<int64_t> allocations;
    CacheState state;
    ThreadCache* next; // g_cacheList, under g_cacheListMutex
    ThreadCache* previous;
};

#if defined(__GNUC__) || defined(__clang__)
#define QF_TLS_INITIAL_EXEC __attribute__((tls_model("initial-exec")))
#else
#define QF_TLS_INITIAL_EXEC
#endif

constinit thread_local ThreadCache t_cache QF_TLS_INITIAL_EXEC = {};
// Requests of this thread that were not counted in its cache (made while the cache was not active).
constinit thread_local int64_t t_uncachedAllocations QF_TLS_INITIAL_EXEC = 0;

// Counts a request that the thread's cache did not serve (a tracked, aligned or pooled block, a
// reallocation): a plain add to the thread's own count while its cache is active, else an atomic
// add to the global count.
inline void CountUncachedRequest()
{
    ThreadCache& cache = t_cache;
    if (cache.state == CacheState::Active) [[likely]]
    {
        cache.allocations.store(cache.allocations.load(std::memory_order_relaxed) + 1,
                                std::memory_order_relaxed);
        return;
    }
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    ++t_uncachedAllocations;
}

// The registered caches, and the thread-specific key that releases them. Lock order: this mutex,
// then a pool's lock.
constinit pthread_mutex_t g_cacheListMutex = PTHREAD_MUTEX_INITIALIZER;
constinit ThreadCache* g_cacheList = nullptr;
constinit pthread_key_t g_cacheKey = {};
constinit bool g_cacheKeyMade = false;

// Detaches the first n (>= 1) items of a class cache; returns the last of them.
void* DetachItems(ClassCache& cc, int32_t n)
{
    void* last = cc.head;
    for (int32_t i = 1; i < n; ++i)
        last = NextItem(last);
    cc.head = NextItem(last);
    cc.count.store(cc.count.load(std::memory_order_relaxed) - n, std::memory_order_relaxed);
    return last;
}

// Returns every item of a thread's cache to its pool and unregisters the cache. Runs on the
// exiting thread (thread-specific key destructor); later requests of the thread use the pools
// directly.
void ReleaseThreadCache(void* arg)
{
    ThreadCache* cache = static_cast<ThreadCache*>(arg);
    pthread_mutex_lock(&g_cacheListMutex);
    for (size_t c = 0; c < kClassCount; ++c)
    {
        ClassCache& cc = cache->classes[c];
        int32_t n = cc.count.load(std::memory_order_relaxed);
        if (n > 0)
        {
            void* first = cc.head;
            g_pools[c].PutBatch(first, DetachItems(cc, n), n);
        }
        cc.head = nullptr;
        cc.limit = 0;
    }
    g_allocationCount.fetch_add(cache->allocations.exchange(0, std::memory_order_relaxed),
                                std::memory_order_relaxed);
    if (cache->previous != nullptr)
        cache->previous->next = cache->next;
    else
        g_cacheList = cache->next;
    if (cache->next != nullptr) cache->next->previous = cache->previous;
    cache->next = cache->previous = nullptr;
    cache->state = CacheState::Released;
    pthread_mutex_unlock(&g_cacheListMutex);
}

// First pooled request of a thread. True when the cache is now active.
bool RegisterThreadCache(ThreadCache* cache)
{
    pthread_mutex_lock(&g_cacheListMutex);
    if (!g_cacheKeyMade) g_cacheKeyMade = pthread_key_create(&g_cacheKey, ReleaseThreadCache) == 0;
    bool ok = g_cacheKeyMade && pthread_setspecific(g_cacheKey, cache) == 0;
    if (ok)
    {
        for (size_t c = 0; c < kClassCount; ++c)
            cache->classes[c].limit = kCacheShapes[c].capacity;
        cache->previous = nullptr;
        cache->next = g_cacheList;
        if (g_cacheList != nullptr) g_cacheList->previous = cache;
        g_cacheList = cache;
    }
    cache->state = ok ? CacheState::Active : CacheState::Released;
    pthread_mutex_unlock(&g_cacheListMutex);
    return ok;
}

// The calling thread's cache, registered on first use; null when it has none (exiting, or
// registration failed).
inline ThreadCache* CurrentCache()
{
    ThreadCache* cache = &t_cache;
    if (cache->state == CacheState::Active) return cache;
    if (cache->state == CacheState::Unregistered && RegisterThreadCache(cache)) return cache;
    return nullptr;
}

// Pops an item from the calling thread's cache of class c; null when that is empty (or inactive).
inline void* CachePop(size_t c)
{
    ClassCache& cc = t_cache.classes[c];
    void* item = cc.head;
    if (item == nullptr) [[unlikely]]
        return nullptr;
    cc.head = NextItem(item);
    cc.count.store(cc.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return item;
}

// Pushes an item on the calling thread's cache of class c; false when that is full (or inactive).
inline bool CachePush(size_t c, void* item)
{
    ClassCache& cc = t_cache.classes[c];
    int32_t n = cc.count.load(std::memory_order_relaxed);
    if (n >= cc.limit) [[unlikely]]
        return false;
    SetNextItem(item, cc.head);
    cc.head = item;
    cc.count.store(n + 1, std::memory_order_relaxed);
    return true;
}

// A pooled request that the thread's cache could not serve: registers the cache, or refills it
// with a batch from the pool, or (no cache) takes the item from the pool directly.
[[gnu::noinline]] void* AllocatePooledSlow(size_t c, bool zero)
{
    ThreadCache* cache = CurrentCache();
    if (cache == nullptr) return g_pools[c].Allocate(zero);
    ClassCache& cc = cache->classes[c];
    if (cc.head == nullptr)
    {
        int32_t n = g_pools[c].TakeBatch(kCacheShapes[c].batch, &cc.head);
        if (n == 0) return nullptr;
        cc.count.store(n, std::memory_order_relaxed);
    }
    void* item = CachePop(c);
    if (zero) std::memset(item, 0, static_cast<size_t>(kClassItemBytes[c]));
    return item;
}

// Puts an item of size class c on the calling thread's cache, first returning the cache's newest
// batch to the pool when it is full; false when the thread has no cache.
bool CacheFreeSlow(size_t c, void* item)
{
    ThreadCache* cache = CurrentCache();
    if (cache == nullptr) return false;
    ClassCache& cc = cache->classes[c];
    if (cc.count.load(std::memory_order_relaxed) >= cc.limit)
    {
        int32_t batch = kCacheShapes[c].batch;
        void* first = cc.head;
        g_pools[c].PutBatch(first, DetachItems(cc, batch), batch);
    }
    return CachePush(c, item);
}

// The size class of a pool, or -1 when it is not one of the size-class pools.
inline int ClassOfPool(const MemoryPool* pool)
{
    uintptr_t offset = reinterpret_cast<uintptr_t>(pool) - reinterpret_cast<uintptr_t>(g_pools);
    return offset < sizeof(g_pools) ? static_cast<int>(offset / sizeof(MemoryPool)) : -1;
}

// Free bytes in the thread caches. Called under g_cacheListMutex.
int64_t CachedBytesLocked()
{
    int64_t bytes = 0;
    for (const ThreadCache* cache = g_cacheList; cache != nullptr; cache = cache->next)
        for (size_t c = 0; c < kClassCount; ++c)
            bytes += static_cast<int64_t>(cache->classes[c].count.load(std::memory_order_relaxed)) *
                     static_cast<int64_t>(kClassItemBytes[c]);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Failures.

void ReportAllocationFailure(size_t size)
{
    MemoryManager::DumpStats(nullptr, nullptr, 0);
    ErrorRaiser_Raise("Memory allocation failed: Attempting to allocate %llu bytes\n",
            static_cast<unsigned long long>(size));
}

enum class FreeResult
{
    Freed,
    NotAnItem, // inside a pool block, but not the start of one of its items
    Foreign,
};

// The usable size behind a pointer the manager handed out; false for any other pointer. *plain
// (when given) tells whether p is a tracked block itself (not a pool item, not an aligned pointer).
bool OldSize(void* p, size_t* size, bool* plain = nullptr)
{
    if (plain != nullptr) *plain = false;
    if (uintptr_t c = MapItemClass(reinterpret_cast<uintptr_t>(p)); c < kClassCount)
    {
        *size = static_cast<size_t>(kClassItemBytes[c]);
        return true;
    }
    if (p == g_lastTracked.load(std::memory_order_acquire))
    {
        *size = static_cast<size_t>(RecordedSize(p));
        if (plain != nullptr) *plain = true;
        return true;
    }
    if (char* block = FindPoolBlock(p))
    {
        MemoryPool* pool = PoolOfBlock(block);
        if (!pool->IsItemOf(block, p)) return false;
        *size = static_cast<size_t>(pool->ElementSize());
        return true;
    }
    RWLockWriteScope lock(TrackedLock());
    uint32_t off = 0;
    if (char* aligned = AlignedBlock(p, &off))
    {
        *size = static_cast<size_t>(RecordedSize(aligned) - off);
        return true;
    }
    if (HasHeader(p))
    {
        *size = static_cast<size_t>(RecordedSize(p));
        if (plain != nullptr) *plain = true;
        return true;
    }
    return false;
}

// Resizes the tracked block p (of `old` bytes) to n bytes through the system allocator, which may
// extend it in place or remap its pages rather than copy them; the new tail is zeroed. Only for a
// size that the pools would not serve, so the result is the tracked block a fresh allocation would
// give. Null when the system allocator failed (p is then unchanged).
void* ReallocateTracked(void* p, size_t old, size_t n)
{
    if (n > SIZE_MAX - kHeaderBytes) return nullptr;
    // p stops naming a live block once the system allocator has it.
    ForgetLastTracked(p);
    char* raw = nullptr;
    const bool grows = n > old && n >= kKeptMinBytes;
    if (grows)
    {
        // A growing large block goes on in its own room, else in a kept block, copied once.
        char* own = static_cast<char*>(p) - kHeaderBytes;
        if (malloc_usable_size(own) >= n + kHeaderBytes)
            raw = own;
        else if ((raw = TakeKeptBlock(n + kHeaderBytes)) != nullptr)
        {
            std::memcpy(raw, own, old + kHeaderBytes);
            std::free(own);
        }
    }
    if (raw == nullptr) raw = static_cast<char*>(std::realloc(static_cast<char*>(p) - kHeaderBytes, n + kHeaderBytes));
    if (raw == nullptr) return nullptr;
    char* user = raw + kHeaderBytes;
    if (grows) Poke32(user, 32, kGrownMark);
    Poke32(user, 24, static_cast<uint32_t>(n));
    Poke32(user, 12, static_cast<uint32_t>(static_cast<uint64_t>(n) >> 32));
    {
        RWLockWriteScope lock(TrackedLock());
        g_total += static_cast<int64_t>(n) - static_cast<int64_t>(old);
        if (g_total > g_peak) g_peak = g_total;
    }
    if (n > old) std::memset(user + old, 0, n - old);
    CountUncachedRequest();
    g_lastTracked.store(user, std::memory_order_release);
    return user;
}

// "MemoryManagerMutex", made with the system allocator on first use.
constinit std::atomic<Mutex*> g_globalMutex{nullptr};

Mutex* GlobalMutex()
{
    Mutex* m = g_globalMutex.load(std::memory_order_acquire);
    if (m != nullptr) return m;
    pthread_mutex_lock(&g_makeMutex);
    m = g_globalMutex.load(std::memory_order_acquire);
    if (m == nullptr)
    {
        void* mem = std::malloc(sizeof(Mutex));
        if (mem == nullptr)
        {
            pthread_mutex_unlock(&g_makeMutex);
            std::fputs("MemoryManager: cannot make MemoryManagerMutex\n", stderr);
            std::abort();
        }
        m = new (mem) Mutex("MemoryManagerMutex");
        g_globalMutex.store(m, std::memory_order_release);
    }
    pthread_mutex_unlock(&g_makeMutex);
    return m;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// MemoryPool

// Called under the pool's lock.
bool MemoryPool::Grow()
{
    char* block = static_cast<char*>(AllocateTracked(static_cast<size_t>(m_blockBytes), false));
    if (block == nullptr) return false;
    std::memset(block, 0, kBlockHeaderBytes);
    std::memset(block + kBlockHeaderBytes, 0x78, static_cast<size_t>(m_blockBytes) - kBlockHeaderBytes);
    MemoryPool* self = this;
    std::memcpy(block + 8, &self, sizeof(self));
    uintptr_t first = reinterpret_cast<uintptr_t>(block);
    if (!TableInsert(first, first + static_cast<uintptr_t>(m_blockBytes) - 1, ClassOfPool(this)))
    {
        FreeTracked(block);
        return false;
    }
    std::memcpy(block, &m_blocks, sizeof(void*));
    m_blocks = block;
    {
        RWLockWriteScope lock(TrackedLock());
        ++g_poolBlocks;
        g_poolBlockBytes += m_blockBytes;
    }

    uintptr_t item = ItemStart(block);
    void* previous = m_freeList;
    for (int32_t i = 0; i < m_itemsPerBlock; ++i, item += static_cast<uintptr_t>(m_itemSize))
    {
        std::memcpy(reinterpret_cast<void*>(item), &previous, sizeof(void*));
        previous = reinterpret_cast<void*>(item);
    }
    m_freeList = previous;
    m_free += m_itemsPerBlock;
    return true;
}

void* MemoryPool::Allocate(bool zero)
{
    RWLock_WriteLock(&m_lock);
    if (m_freeList == nullptr && !Grow())
    {
        RWLock_Unlock(&m_lock);
        return nullptr;
    }
    void* item = m_freeList;
    std::memcpy(&m_freeList, item, sizeof(void*));
    ++m_used;
    --m_free;
    RWLock_Unlock(&m_lock);
    if (zero) std::memset(item, 0, static_cast<size_t>(m_itemSize));
    return item;
}

bool MemoryPool::Free(void* item)
{
    RWLock_WriteLock(&m_lock);
    std::memcpy(item, &m_freeList, sizeof(void*));
    m_freeList = item;
    --m_used;
    ++m_free;
    RWLock_Unlock(&m_lock);
    return true;
}

int32_t MemoryPool::TakeBatch(int32_t max, void** first)
{
    RWLockWriteScope lock(&m_lock);
    if (m_freeList == nullptr && !Grow()) return 0;
    int32_t n = max < m_free ? max : m_free;
    void* last = m_freeList;
    for (int32_t i = 1; i < n; ++i)
        last = NextItem(last);
    *first = m_freeList;
    m_freeList = NextItem(last);
    SetNextItem(last, nullptr);
    m_used += n;
    m_free -= n;
    return n;
}

void MemoryPool::PutBatch(void* first, void* last, int32_t n)
{
    RWLockWriteScope lock(&m_lock);
    SetNextItem(last, m_freeList);
    m_freeList = first;
    m_used -= n;
    m_free += n;
}

int MemoryPool::ElementSize()
{
    return m_itemSize;
}

int64_t MemoryPool::FreeBytes()
{
    RWLockWriteScope lock(&m_lock);
    return static_cast<int64_t>(m_free) * m_itemSize;
}

int32_t MemoryPool::UsedCount()
{
    RWLockWriteScope lock(&m_lock);
    return m_used;
}

int32_t MemoryPool::FreeCount()
{
    RWLockWriteScope lock(&m_lock);
    return m_free;
}

void MemoryPool::Check()
{
    void* bad = nullptr;
    {
        RWLockWriteScope lock(&m_lock);
        void* entry = m_freeList;
        // Bounded by the free count so that a corrupted (cyclic) list still ends.
        for (int32_t n = 0; entry != nullptr && n < m_free; ++n)
        {
            uintptr_t a = reinterpret_cast<uintptr_t>(entry);
            bool inside = false;
            for (char* block = static_cast<char*>(m_blocks); block != nullptr && !inside;)
            {
                uintptr_t start = ItemStart(block);
                inside = a >= start && a < start + static_cast<uintptr_t>(m_checkSpan);
                std::memcpy(&block, block, sizeof(char*)); // word 0: the next block
            }
            if (!inside)
            {
                bad = entry;
                break;
            }
            std::memcpy(&entry, entry, sizeof(void*));
        }
    }
    if (bad != nullptr)
    {
        g_ConsoleOutput.Output(
            "MemoryPool::Check: free-list entry %p of the %d-byte pool lies outside every block\n", bad,
            m_itemSize);
        std::abort();
    }
}

// ---------------------------------------------------------------------------------------------
// MemoryManager

namespace
{
// An item from the calling thread's cache when the request is pooled and the cache holds one of
// its class; else null.
inline void* AllocateFromCache(size_t size, bool zero)
{
    if (!g_poolsOn.load(std::memory_order_relaxed)) return nullptr;
    int c = ClassIndex(size);
    if (c < 0) return nullptr;
    void* item = CachePop(static_cast<size_t>(c));
    if (item != nullptr)
        t_cache.allocations.store(t_cache.allocations.load(std::memory_order_relaxed) + 1,
                                  std::memory_order_relaxed);
    if (item != nullptr && zero) return std::memset(item, 0, static_cast<size_t>(kClassItemBytes[c]));
    return item;
}

// A request that the thread's cache did not serve.
[[gnu::noinline]] void* AllocateUncached(size_t size, bool zero)
{
    CountUncachedRequest();
    if (g_poolsOn.load(std::memory_order_relaxed))
    {
        int c = ClassIndex(size);
        if (c >= 0) return AllocatePooledSlow(static_cast<size_t>(c), zero);
    }
    void* block = AllocateTracked(size, zero);
    if (block != nullptr) g_lastTracked.store(block, std::memory_order_release);
    return block;
}

[[gnu::noinline]] void* AllocateUncachedOrReport(size_t size, bool zero)
{
    void* p = AllocateUncached(size, zero);
    if (p == nullptr) ReportAllocationFailure(size);
    return p;
}

// Everything but a free that the thread's cache takes at once. `sizeClass`: the class when the
// granule map found p to be an item of a size-class pool, else -1.
[[gnu::noinline]] void FreeSlow(void* p, bool alreadyLocked, int sizeClass)
{
    if (p == nullptr) return;
    if (!g_addressLocksMade.load(std::memory_order_acquire)) MakeAddressLocks();
    FreeResult result = FreeResult::Freed;
    MemoryPool* pool = nullptr;
    if (sizeClass >= 0)
        pool = &g_pools[sizeClass];
    else if (char* block = FindPoolBlock(p))
    {
        pool = PoolOfBlock(block);
        if (!pool->IsItemOf(block, p))
            result = FreeResult::NotAnItem;
        else
            sizeClass = ClassOfPool(pool);
    }
    // An item of a size-class pool goes to the thread's cache: no lock.
    if (sizeClass >= 0 && CacheFreeSlow(static_cast<size_t>(sizeClass), p)) return;
    if (result == FreeResult::Freed)
    {
        RWLock* addressLock = nullptr;
        if (!alreadyLocked)
        {
            addressLock = g_addressLocks[AddressLockNumber(p)];
            RWLock_WriteLock(addressLock);
        }
        if (pool != nullptr)
            pool->Free(p);
        else if (!FreeTracked(p))
            result = FreeResult::Foreign;
        if (addressLock != nullptr) RWLock_Unlock(addressLock);
    }
    // Reported after every lock is released: printing may allocate.
    if (result == FreeResult::NotAnItem)
        g_ConsoleOutput.Output(
            "Error: MemoryManager::Free: %p lies inside a pool block but is not one of its items; "
            "not freed\n",
            p);
    else if (result == FreeResult::Foreign)
        g_ConsoleOutput.Output(
            "Error: MemoryManager::Free: %p was not allocated by the memory manager (not a pool "
            "item, tracked or aligned block); not freed\n",
            p);
}
} // namespace

void* MemoryManager::AllocateBlock(size_t size, bool zero)
{
    if (void* item = AllocateFromCache(size, zero)) return item;
    return AllocateUncached(size, zero);
}

void* MemoryManager::Allocate(size_t size, const char*, int, bool zero)
{
    if (size == 0) return nullptr;
    if (void* item = AllocateFromCache(size, zero)) return item;
    return AllocateUncachedOrReport(size, zero);
}

void MemoryManager::Free(void* p, bool alreadyLocked)
{
    // Freeing null is common (an empty array, a record's unused pointers) and does nothing.
    if (p == nullptr) return;
    // The fast path: an item of a size-class pool that the granule map knows goes to the thread's
    // cache, without a lock. The address locks are made on the first free of any kind.
    uintptr_t c = MapItemClass(reinterpret_cast<uintptr_t>(p));
    if (c < kClassCount && g_addressLocksMade.load(std::memory_order_acquire) && CachePush(c, p)) [[likely]]
        return;
    FreeSlow(p, alreadyLocked, c < kClassCount ? static_cast<int>(c) : -1);
}

void* MemoryManager::Reallocate(void* p, size_t size, const char* file, int line)
{
    if (p == nullptr) return size == 0 ? nullptr : Allocate(size, file, line, true);
    size_t old = 0;
    bool plain = false;
    if (!OldSize(p, &old, &plain))
    {
        g_ConsoleOutput.Output("Why are we reallocing a block that we didn't alloc?!\n");
        std::abort();
    }
    if (size == old) return p;
    if (size == 0)
    {
        Free(p, true);
        return nullptr;
    }
    // A tracked block that stays tracked: the system allocator moves it (for a large block, by
    // remapping its pages).
    if (plain && !(g_poolsOn.load(std::memory_order_relaxed) && ClassIndex(size) >= 0))
    {
        if (void* moved = ReallocateTracked(p, old, size)) return moved;
        ReportAllocationFailure(size);
        return nullptr;
    }
    // Only the part beyond the old bytes is zeroed: the rest is copied over.
    void* moved = AllocateBlock(size, false);
    if (moved == nullptr)
    {
        ReportAllocationFailure(size);
        return nullptr;
    }
    std::memcpy(moved, p, size < old ? size : old);
    if (size > old) std::memset(static_cast<char*>(moved) + old, 0, size - old);
    Free(p, true);
    return moved;
}

size_t MemoryManager::BlockSize(void* p)
{
    size_t size = 0;
    return p != nullptr && OldSize(p, &size) ? size : 0;
}

void* MemoryManager::Reallocate(void* p, size_t size)
{
    return Reallocate(p, size, __FILE__, __LINE__);
}

void MemoryManager::ReallocateInto(void** pp, size_t size, const char* file, int line)
{
    void* result = Reallocate(*pp, size, file, line);
    if (result != nullptr || size == 0) *pp = result;
}

int64_t MemoryManager::ThreadAllocationCount()
{
    return t_cache.allocations.load(std::memory_order_relaxed) + t_uncachedAllocations;
}

int64_t MemoryManager::AllocationCount()
{
    pthread_mutex_lock(&g_cacheListMutex);
    int64_t count = g_allocationCount.load(std::memory_order_relaxed);
    for (const ThreadCache* cache = g_cacheList; cache != nullptr; cache = cache->next)
        count += cache->allocations.load(std::memory_order_relaxed);
    pthread_mutex_unlock(&g_cacheListMutex);
    return count;
}

void* MemoryManager::AllocateAligned(size_t size, size_t alignment, const char*, int)
{
    if (size == 0) return nullptr;
    CountUncachedRequest();
    if (alignment == 0) alignment = 1;
    if ((alignment & (alignment - 1)) != 0 || alignment > kAlignFlag)
    {
        g_ConsoleOutput.Output(
            "Error: MemoryManager::AllocateAligned: alignment %zu is not a power of two up to 2^31\n",
            alignment);
        return nullptr;
    }
    if (size > SIZE_MAX - (alignment - 1))
    {
        ReportAllocationFailure(size);
        return nullptr;
    }
    size_t total = size + alignment - 1;
    char* block = static_cast<char*>(AllocateTracked(total, false));
    if (block == nullptr)
    {
        ReportAllocationFailure(total);
        return nullptr;
    }
    uintptr_t b = reinterpret_cast<uintptr_t>(block);
    uintptr_t rounded = (b + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    if (rounded != b)
    {
        // The system allocator's blocks are at least 8-aligned, so the offset is at least 8 and
        // the two words lie inside the block's user bytes.
        void* r = reinterpret_cast<void*>(rounded);
        Poke32(r, 8, kAlignMarker);
        Poke32(r, 4, kAlignFlag | static_cast<uint32_t>(rounded - b));
    }
    return reinterpret_cast<void*>(rounded);
}

bool MemoryManager::IsTracked(const void* p)
{
    if (p == nullptr) return false;
    if (MapItemClass(reinterpret_cast<uintptr_t>(p)) < kClassCount || FindPoolBlock(p) != nullptr)
        return false;
    RWLockWriteScope lock(TrackedLock());
    uint32_t off = 0;
    return AlignedBlock(p, &off) != nullptr || HasHeader(p);
}

void MemoryManager::DumpStats(StatsCallback callback, void* user, int quiet)
{
    int64_t used = 0;
    int64_t freeBytes = 0;
    int64_t peak = 0;
    // Not under the tracked lock: the query takes each pool's lock, and a pool's lock may be held
    // while taking the tracked lock (growth). The query takes the tracked lock itself to read and
    // raise the peak.
    QueryStats(&used, &freeBytes, &peak);
    struct Figure
    {
        const char* name;
        const char* format;
        int64_t value;
    } figures[] = {
        {"totalUsed", "Total memory used = %lld (0x%08llx) bytes %.2fMB\n", used},
        {"free", "Free memory = %lld (0x%08llx) bytes %.2fMB\n", freeBytes},
        {"peakUsage", "Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak},
    };
    for (const Figure& f : figures)
    {
        if (f.value == 0) continue;
        if (callback != nullptr) callback(user, f.name, f.value);
        if ((quiet & 1) == 0)
        {
            float mb = static_cast<float>(f.value) / 1024.0f / 1024.0f;
            g_ConsoleOutput.Output(f.format, static_cast<long long>(f.value),
                                   static_cast<unsigned long long>(f.value), static_cast<double>(mb));
        }
    }
}

int64_t MemoryManager::PoolBytes()
{
    pthread_mutex_lock(&g_cacheListMutex);
    int64_t bytes = CachedBytesLocked();
    for (MemoryPool& pool : g_pools)
        bytes += pool.FreeBytes();
    if (MemoryPool* stack = g_stackPool.load(std::memory_order_acquire)) bytes += stack->FreeBytes();
    pthread_mutex_unlock(&g_cacheListMutex);
    return bytes;
}

int64_t MemoryManager::CachedBytes()
{
    pthread_mutex_lock(&g_cacheListMutex);
    int64_t bytes = CachedBytesLocked();
    pthread_mutex_unlock(&g_cacheListMutex);
    return bytes;
}

int64_t MemoryManager::KeptBytes()
{
    RWLockWriteScope lock(TrackedLock());
    return g_keptBytes;
}

void MemoryManager::ReleaseKeptBlocks()
{
    KeptBlock given[kKeptSlots] = {};
    {
        RWLockWriteScope lock(TrackedLock());
        for (int i = 0; i < kKeptSlots; ++i)
        {
            given[i] = g_kept[i];
            g_kept[i] = {};
        }
        g_keptBytes = 0;
    }
    for (const KeptBlock& k : given)
        std::free(k.raw);
}

int64_t MemoryManager::TotalTracked()
{
    RWLockWriteScope lock(TrackedLock());
    return g_total;
}

void MemoryManager::LiveFigures(int64_t* bytes, int64_t* blocks)
{
    int64_t items = 0, itemBytes = 0;
    for (MemoryPool& pool : g_pools)
    {
        const int32_t used = pool.UsedCount();
        items += used;
        itemBytes += static_cast<int64_t>(used) * pool.ItemSize();
    }
    RWLockWriteScope lock(TrackedLock());
    if (bytes != nullptr) *bytes = g_total - g_poolBlockBytes + itemBytes;
    if (blocks != nullptr) *blocks = g_trackedBlocks - g_poolBlocks + items;
}

int64_t MemoryManager::PeakTracked()
{
    RWLockWriteScope lock(TrackedLock());
    return g_peak;
}

int64_t MemoryManager::RaisePeak(int64_t used)
{
    RWLockWriteScope lock(TrackedLock());
    if (used > g_peak) g_peak = used;
    return g_peak;
}

void MemoryManager::SetStackPool(MemoryPool* pool)
{
    g_stackPool.store(pool, std::memory_order_release);
}

void MemoryManager::CheckPools()
{
    for (MemoryPool& pool : g_pools)
        pool.Check();
}

int MemoryManager::PooledItemSize(const void* p)
{
    if (p == nullptr) return 0;
    if (uintptr_t c = MapItemClass(reinterpret_cast<uintptr_t>(p)); c < kClassCount)
        return kClassItemBytes[c];
    const char* block = FindPoolBlock(p);
    return block != nullptr ? PoolOfBlock(block)->ElementSize() : 0;
}

int MemoryManager::AddressLockIndex(const void* p)
{
    return AddressLockNumber(p);
}

#ifndef QF_SANITIZER_BUILD
namespace
{
// Tracked blocks come from the system allocator, which by default gives the top of its heap back
// to the system whenever 128 KiB or more of it lies free, and maps blocks of 128 KiB and more on
// their own. A frame that frees a few thousand instances (560 bytes each) and the next that makes
// as many then pay a page fault for every 4 KiB the heap grows by again; a buffer or surface
// reallocated each frame pays a map and an unmap. The heap keeps up to 64 MiB free at its top
// instead, and only blocks of 32 MiB and more (the largest the allocator would move its own
// threshold to) are mapped on their own. The bytes in use, and every figure the manager reports,
// stay as they are.
void KeepSystemHeap()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
} // namespace
#endif

void MemoryManager_Init()
{
    bool expected = false;
    if (!g_initDone.compare_exchange_strong(expected, true)) return;
    TrackedLock();
#ifndef QF_SANITIZER_BUILD
    // Keeps the global allocation functions linked in (see the declaration above).
    static volatile int linked = 0;
    linked = linked + g_MemoryManagerNewLinked;
    KeepSystemHeap();
#endif
    g_poolsOn.store(true, std::memory_order_release);
}

void MemoryManager_CreateGlobalMutex()
{
    GlobalMutex();
}
void MemoryManager_LockGlobal()
{
    GlobalMutex()->Lock();
}
void MemoryManager_UnlockGlobal()
{
    GlobalMutex()->Unlock();
}

// ---------------------------------------------------------------------------------------------
// Library allocation hooks.

void* MemoryManager_LibCalloc(size_t count, size_t size)
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
    {
        ReportAllocationFailure(SIZE_MAX);
        return nullptr;
    }
    return MemoryManager::Allocate(total, __FILE__, __LINE__, true);
}

void* MemoryManager_LibMalloc(size_t size)
{
    return MemoryManager::Allocate(size, __FILE__, __LINE__, false);
}

void MemoryManager_LibFree(void* p)
{
    MemoryManager::Free(p);
}

char* MemoryManager_LibStrDup(const char* text)
{
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Allocate(n, __FILE__, __LINE__, true));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void* MemoryManager_LibRealloc(void* p, size_t size)
{
    return MemoryManager::Reallocate(p, size);
}
