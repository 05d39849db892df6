/*
 * Hands out short-lived memory by advancing a pointer through the current block, and opens a
 * larger overflow block when the space runs out. The reset releases the listed values, frees the
 * overflow blocks and grows the base to the last nominal size, so a similar frame fits in one
 * block. The shared state is accessed under the mutex.
 */
#include "Code/Code_Nursery.h"

#include <cstring>
#include <new>

#include "Code/Code_Value.h"
#include "Platform/MemArray.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace
{
struct NurseryState
{
    char* base;
    int32_t baseSize;
    char* current;
    int32_t left;
    char* last;
    int32_t nominal;
    char* overflow;  // overflow blocks, linked through their first 8 bytes
    MemArray<RValue*> values; // temporary values to release at the next reset
};
NurseryState g_nursery;

Mutex& NurseryMutex()
{
    static Mutex* mutex = new Mutex("NurseryMutex");
    return *mutex;
}

int32_t Rounded(int32_t n)
{
    return (n + 7) & ~7;
}
} // namespace

void* Nursery_Alloc(int32_t n)
{
    if (n < 0) n = 0;
    n = Rounded(n);
    MutexLock lock(NurseryMutex());
    NurseryState& s = g_nursery;
    // The null test gives even a zero-byte first request a real block.
    if (s.left < n || s.current == nullptr)
    {
        // Starting empty, a request for 100 bytes rounds to 104 and opens a block of 160, leaving
        // 56. A following request for 64 does not fit and opens one of 240, which becomes the base
        // size at the reset.
        int64_t wanted = static_cast<int64_t>(n) * 3 / 2;
        int64_t grown = static_cast<int64_t>(s.nominal) * 3 / 2;
        int64_t nominal = static_cast<int64_t>(n) > grown ? wanted : grown;
        nominal = Rounded(static_cast<int32_t>(nominal < n ? n : nominal));
        if (nominal < 8) nominal = 8;
        char* block = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(nominal) + 8));
        std::memcpy(block, &s.overflow, sizeof(char*));
        s.overflow = block;
        s.current = block + 8;
        s.left = static_cast<int32_t>(nominal);
        s.nominal = static_cast<int32_t>(nominal);
    }
    void* result = s.current;
    s.last = s.current;
    s.current += n;
    s.left -= n;
    return result;
}

void Nursery_ReleaseLast(void* p)
{
    MutexLock lock(NurseryMutex());
    NurseryState& s = g_nursery;
    // One step can be undone: last is cleared afterwards, so an earlier allocation cannot be given
    // back.
    if (p == nullptr || p != s.last) return;
    s.left += static_cast<int32_t>(s.current - s.last);
    s.current = s.last;
    s.last = nullptr;
}

RValue* Nursery_AllocValue()
{
    RValue* value = new (Nursery_Alloc(sizeof(RValue))) RValue();
    MutexLock lock(NurseryMutex());
    NurseryState& s = g_nursery;
    // Out of memory the value is not listed: it is then not cleared at the next reset.
    static_cast<void>(s.values.Push(value));
    return value;
}

void Nursery_Reset()
{
    MutexLock lock(NurseryMutex());
    NurseryState& s = g_nursery;
    // Must come before the blocks are freed, since the values themselves live in them.
    for (int32_t i = 0; i < s.values.Count(); ++i)
        s.values[i]->Clear();
    s.values.count = 0;
    while (s.overflow != nullptr)
    {
        char* next;
        std::memcpy(&next, s.overflow, sizeof(char*));
        MEM_FREE(s.overflow);
        s.overflow = next;
    }
    if (s.nominal != s.baseSize)
    {
        s.base = static_cast<char*>(
            MemoryManager::Reallocate(s.base, static_cast<size_t>(s.nominal), __FILE__, __LINE__));
        // With a null base the size is 0, so the next allocation opens an overflow block.
        s.baseSize = s.base != nullptr ? s.nominal : 0;
    }
    s.current = s.base;
    s.left = s.baseSize;
    s.last = nullptr;
}

int32_t Nursery_BytesLeft()
{
    MutexLock lock(NurseryMutex());
    return g_nursery.left;
}
