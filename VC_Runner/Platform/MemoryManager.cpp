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

#include "Code/Code_Error.h"
#include "Debug/Debug_Memory.h"
#include "Platform/ConsoleOutput.h"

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

// ---------------------------------------------------------------------------------------------
// Size-class pools (one object per class, each with its own lock).

constinit MemoryPool g_pools[8] = {
    {8, 131096, 16383, 128 * 1024},    {16, 262176, 16383, 256 * 1024}, {32, 262192, 8191, 256 * 1024},
    {64, 524368, 8191, 512 * 1024},    {128, 524432, 4095, 512 * 1024}, {256, 1048848, 4095, 1024 * 1024},
    {512, 2097680, 4095, 2048 * 1024}, {16384, 278544, 15, 256 * 1024},
};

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

inline RWLock* AddressLock(const void* p)
{
    if (!g_addressLocksMade.load(std::memory_order_acquire)) MakeAddressLocks();
    return g_addressLocks[AddressLockNumber(p)];
}

// ---------------------------------------------------------------------------------------------
// Tracked blocks.

// Byte loads (no library call), so that nothing in here is instrumented in sanitizer builds.
QF_PEEK_ATTR inline uint32_t Peek32(const void* p, size_t back)
{
    const unsigned char* b = static_cast<const unsigned char*>(p) - back;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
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
    {
        RWLockWriteScope lock(TrackedLock());
        uint32_t off = 0;
        user = AlignedBlock(p, &off);
        if (user == nullptr && HasHeader(p)) user = static_cast<char*>(p);
        if (user == nullptr) return false;
        g_total -= static_cast<int64_t>(RecordedSize(user));
        // Cleared so that a second free of the same block is reported rather than passed on.
        Poke32(user, 20, 0);
        Poke32(user, 16, 0);
    }
    std::free(user - kHeaderBytes);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pool block table: sorted pairs {first byte, last byte} of every pool block.

constinit RWLock g_tableLock = QF_RWLOCK_INITIALIZER;
constinit uintptr_t* g_table = nullptr; // 2 words per pair
constinit size_t g_tablePairs = 0;
constinit size_t g_tableCapacity = 0;
constinit std::atomic<bool> g_tableMade{false};

// Makes the table when it does not exist yet; false when the system allocation failed.
// Called under the table lock.
bool EnsureTableLocked()
{
    if (g_table != nullptr) return true;
    g_table = static_cast<uintptr_t*>(std::malloc(kInitialTablePairs * 2 * sizeof(uintptr_t)));
    if (g_table == nullptr) return false;
    g_tableCapacity = kInitialTablePairs;
    g_tablePairs = 0;
    g_tableMade.store(true, std::memory_order_release);
    return true;
}

bool TableInsert(uintptr_t first, uintptr_t last)
{
    RWLockWriteScope lock(&g_tableLock);
    if (!EnsureTableLocked()) return false;
    if (g_tablePairs == g_tableCapacity)
    {
        size_t capacity = g_tableCapacity + g_tableCapacity / 2;
        void* grown = std::realloc(g_table, capacity * 2 * sizeof(uintptr_t));
        if (grown == nullptr) return false;
        g_table = static_cast<uintptr_t*>(grown);
        g_tableCapacity = capacity;
    }
    size_t lo = 0;
    size_t hi = g_tablePairs;
    while (lo < hi)
    {
        size_t mid = (lo + hi) / 2;
        if (g_table[mid * 2] < first)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::memmove(g_table + (lo + 1) * 2, g_table + lo * 2, (g_tablePairs - lo) * 2 * sizeof(uintptr_t));
    g_table[lo * 2] = first;
    g_table[lo * 2 + 1] = last;
    ++g_tablePairs;
    return true;
}

// The pool block holding p, or null: the first table word at or above p (binary search) is a
// block's last byte exactly when its position is odd.
inline char* FindPoolBlock(const void* p)
{
    if (!g_tableMade.load(std::memory_order_acquire)) return nullptr;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    RWLockWriteScope lock(&g_tableLock);
    const uintptr_t* t = g_table;
    size_t n = g_tablePairs * 2;
    // Branch-free lower bound: the table is small and the branch of a plain search mispredicts.
    const uintptr_t* base = t;
    size_t len = n;
    while (len > 1)
    {
        size_t half = len / 2;
        base += static_cast<size_t>(base[half - 1] < a) * half;
        len -= half;
    }
    size_t i = static_cast<size_t>(base - t) + (n > 0 && *base < a ? 1 : 0);
    if (i < n && (i & 1) != 0) return reinterpret_cast<char*>(t[i - 1]);
    return nullptr;
}

inline MemoryPool* PoolOfBlock(const char* block)
{
    MemoryPool* pool;
    std::memcpy(&pool, block + 8, sizeof(pool));
    return pool;
}

// ---------------------------------------------------------------------------------------------
// Failures.

void ReportAllocationFailure(size_t size)
{
    MemoryManager::DumpStats(nullptr, nullptr, 0);
    KQError("Memory allocation failed: Attempting to allocate %llu bytes\n",
            static_cast<unsigned long long>(size));
}

enum class FreeResult
{
    Freed,
    NotAnItem, // inside a pool block, but not the start of one of its items
    Foreign,
};

FreeResult FreeLocked(void* p)
{
    if (char* block = FindPoolBlock(p))
    {
        MemoryPool* pool = PoolOfBlock(block);
        if (!pool->IsItemOf(block, p)) return FreeResult::NotAnItem;
        pool->Free(p);
        return FreeResult::Freed;
    }
    return FreeTracked(p) ? FreeResult::Freed : FreeResult::Foreign;
}

// The usable size behind a pointer the manager handed out; false for any other pointer.
bool OldSize(void* p, size_t* size)
{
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
        return true;
    }
    return false;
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
    if (!TableInsert(first, first + static_cast<uintptr_t>(m_blockBytes) - 1))
    {
        FreeTracked(block);
        return false;
    }
    std::memcpy(block, &m_blocks, sizeof(void*));
    m_blocks = block;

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

void* MemoryManager::AllocateBlock(size_t size, bool zero)
{
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (g_poolsOn.load(std::memory_order_relaxed))
    {
        int c = ClassIndex(size);
        if (c >= 0) return g_pools[c].Allocate(zero);
    }
    return AllocateTracked(size, zero);
}

void* MemoryManager::Allocate(size_t size, const char*, int, bool zero)
{
    if (size == 0) return nullptr;
    void* p = AllocateBlock(size, zero);
    if (p == nullptr) ReportAllocationFailure(size);
    return p;
}

void MemoryManager::Free(void* p, bool alreadyLocked)
{
    if (p == nullptr) return;
    RWLock* addressLock = nullptr;
    if (!alreadyLocked)
    {
        addressLock = AddressLock(p);
        RWLock_WriteLock(addressLock);
    }
    FreeResult result = FreeLocked(p);
    if (addressLock != nullptr) RWLock_Unlock(addressLock);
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

void* MemoryManager::Reallocate(void* p, size_t size, const char* file, int line)
{
    if (p == nullptr) return size == 0 ? nullptr : Allocate(size, file, line, true);
    size_t old = 0;
    if (!OldSize(p, &old))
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
    void* moved = AllocateBlock(size, true);
    if (moved == nullptr)
    {
        ReportAllocationFailure(size);
        return nullptr;
    }
    std::memcpy(moved, p, size < old ? size : old);
    Free(p, true);
    return moved;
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

int64_t MemoryManager::AllocationCount() { return g_allocationCount.load(std::memory_order_relaxed); }

void* MemoryManager::AllocateAligned(size_t size, size_t alignment, const char*, int)
{
    if (size == 0) return nullptr;
    g_allocationCount.fetch_add(1, std::memory_order_relaxed);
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
    if (FindPoolBlock(p) != nullptr) return false;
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
    Debug_GetMemoryStats(&used, &freeBytes, &peak);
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
    int64_t bytes = 0;
    for (MemoryPool& pool : g_pools)
        bytes += pool.FreeBytes();
    if (MemoryPool* stack = g_stackPool.load(std::memory_order_acquire)) bytes += stack->FreeBytes();
    return bytes;
}

int64_t MemoryManager::TotalTracked()
{
    RWLockWriteScope lock(TrackedLock());
    return g_total;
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
    const char* block = FindPoolBlock(p);
    return block != nullptr ? PoolOfBlock(block)->ElementSize() : 0;
}

int MemoryManager::AddressLockIndex(const void* p)
{
    return AddressLockNumber(p);
}

void MemoryManager_Init()
{
    bool expected = false;
    if (!g_initDone.compare_exchange_strong(expected, true)) return;
    TrackedLock();
#ifndef QF_SANITIZER_BUILD
    // Keeps the global allocation functions linked in (see the declaration above).
    static volatile int linked = 0;
    linked = linked + g_MemoryManagerNewLinked;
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
