// Interim: tracked blocks only (the behaviour before the pools are turned on).
#include "Platform/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Error.h"
#include "Platform/Mutex.h"

namespace
{
constexpr uint32_t kMagicA = 0xDEADC0DE;
constexpr uint32_t kMagicB = 0xBAADB00B;
std::atomic<int64_t> g_total{0};
std::atomic<int64_t> g_peak{0};

uint32_t Word(const void* p, int back)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) - back, 4);
    return w;
}
} // namespace

void* MemoryManager::AllocateBlock(size_t size, bool zero)
{
    if (size + 32 < size) return nullptr;
    char* raw = static_cast<char*>(std::malloc(size + 32));
    if (raw == nullptr) return nullptr;
    std::memset(raw, 0, 32);
    int32_t s = static_cast<int32_t>(size);
    std::memcpy(raw + 8, &s, 4);
    std::memcpy(raw + 12, &kMagicA, 4);
    std::memcpy(raw + 16, &kMagicB, 4);
    int64_t t = g_total.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t peak = g_peak.load();
    while (t > peak && !g_peak.compare_exchange_weak(peak, t))
    {
    }
    if (zero) std::memset(raw + 32, 0, size);
    return raw + 32;
}

void* MemoryManager::Allocate(size_t size, const char*, int, bool zero)
{
    if (size == 0) return nullptr;
    void* p = AllocateBlock(size, zero);
    if (p == nullptr)
        KQError("Memory allocation failed: Attempting to allocate %llu bytes\n", (unsigned long long)size);
    return p;
}

void MemoryManager::Free(void* p, bool)
{
    if (p == nullptr) return;
    if (Word(p, 20) == kMagicA && Word(p, 16) == kMagicB)
    {
        int32_t s;
        std::memcpy(&s, static_cast<char*>(p) - 24, 4);
        g_total.fetch_sub(s);
        std::free(static_cast<char*>(p) - 32);
    }
}

void* MemoryManager::Reallocate(void* p, size_t size, const char* file, int line)
{
    if (p == nullptr) return size == 0 ? nullptr : Allocate(size, file, line, true);
    int32_t old;
    std::memcpy(&old, static_cast<char*>(p) - 24, 4);
    if (size == static_cast<size_t>(old)) return p;
    if (size == 0)
    {
        Free(p);
        return nullptr;
    }
    void* n = Allocate(size, file, line, true);
    if (n == nullptr) return nullptr;
    std::memcpy(n, p, size < static_cast<size_t>(old) ? size : static_cast<size_t>(old));
    Free(p);
    return n;
}

void* MemoryManager::Reallocate(void* p, size_t size)
{
    return Reallocate(p, size, __FILE__, __LINE__);
}

void MemoryManager::ReallocateInto(void** pp, size_t size, const char* file, int line)
{
    *pp = Reallocate(*pp, size, file, line);
}

bool MemoryManager::IsTracked(const void* p)
{
    return p != nullptr && Word(p, 20) == kMagicA && Word(p, 16) == kMagicB;
}

int64_t MemoryManager::TotalTracked()
{
    return g_total.load();
}
int64_t MemoryManager::PeakTracked()
{
    return g_peak.load();
}
