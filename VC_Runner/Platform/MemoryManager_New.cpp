// The replaced global allocation and deallocation functions: all memory from operator new comes
// from the memory manager, always zero-filled. Sanitizer builds keep the sanitizer's own
// functions so that the sanitizers see every object.
#ifndef QF_SANITIZER_BUILD

#include <cstring>
#include <new>

#include "Platform/MemoryManager.h"

// Referenced from MemoryManager.cpp so that this file is linked from the static library.
extern const int g_MemoryManagerNewLinked;
const int g_MemoryManagerNewLinked = 1;

namespace
{
// Size 0 asks for 1 byte: operator new must return a distinct non-null pointer.
inline size_t RequestSize(size_t size)
{
    return size == 0 ? 1 : size;
}

void* NewBlock(size_t size)
{
    // A failure prints the statistics and raises the allocation error; in quiet-error mode, where
    // that returns, the throwing form may not return null and throws std::bad_alloc instead.
    void* p = MemoryManager::Allocate(RequestSize(size), __FILE__, __LINE__, true);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* NewBlockNoThrow(size_t size) noexcept
{
    try
    {
        return MemoryManager::Allocate(RequestSize(size), __FILE__, __LINE__, true);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* NewAligned(size_t size, std::align_val_t alignment)
{
    size = RequestSize(size);
    void* p = MemoryManager::AllocateAligned(size, static_cast<size_t>(alignment), __FILE__, __LINE__);
    if (p == nullptr) throw std::bad_alloc();
    std::memset(p, 0, size);
    return p;
}

void* NewAlignedNoThrow(size_t size, std::align_val_t alignment) noexcept
{
    try
    {
        return NewAligned(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

void* operator new(size_t size)
{
    return NewBlock(size);
}
void* operator new[](size_t size)
{
    return NewBlock(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlockNoThrow(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlockNoThrow(size);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAlignedNoThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewAlignedNoThrow(size, alignment);
}

void operator delete(void* p) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p) noexcept
{
    MemoryManager::Free(p);
}
void operator delete(void* p, size_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    MemoryManager::Free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    MemoryManager::Free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryManager::Free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    MemoryManager::Free(p);
}

#endif // QF_SANITIZER_BUILD
