/*
 * Routes the runtime's allocations through three replaceable hooks and keeps its error text and
 * y-down switch, all in one global state that is read and written without a lock. Allocation and
 * reallocation end in the same null check, so callers get a usable block or the program stops.
 */
#include "SkelMemory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
void* SkelSystemAllocate(size_t size, const char*, int)
{
    return std::malloc(size);
}
void* SkelSystemReallocate(void* block, size_t size, const char*, int)
{
    return std::realloc(block, size);
}

struct SkelRuntimeState
{
    SkelAllocateFn allocate = SkelSystemAllocate;
    SkelFreeFn free = std::free;
    SkelReallocateFn reallocate = SkelSystemReallocate;
    bool yDown = false;
    char error[512] = {};
};
SkelRuntimeState g_SkelState;

void* SkelCheckBlock(void* block, size_t size)
{
    // The embedder's allocator ends the program itself when it runs out; the system's returns null,
    // and nothing here can go on without the block.
    if (block == nullptr && size != 0)
    {
        std::fprintf(stderr, "skeleton runtime: out of memory allocating %zu bytes\n", size);
        std::abort();
    }
    return block;
}
} // namespace

void Skel_SetAllocator(SkelAllocateFn allocate, SkelFreeFn free, SkelReallocateFn reallocate)
{
    // A block carries no note of the hook that made it, so changing hooks while blocks are live
    // hands old blocks to the new free function.
    g_SkelState.allocate = allocate != nullptr ? allocate : SkelSystemAllocate;
    g_SkelState.free = free != nullptr ? free : std::free;
    g_SkelState.reallocate = reallocate != nullptr ? reallocate : SkelSystemReallocate;
}

void* Skel_Allocate(size_t size, const char* file, int line)
{
    // Zero becomes one byte, so that a null result can only mean failure.
    if (size == 0) size = 1;
    return SkelCheckBlock(g_SkelState.allocate(size, file, line), size);
}

void* Skel_Reallocate(void* block, size_t size, const char* file, int line)
{
    // The same raise keeps a zero size from reaching realloc, where it may free the block.
    if (size == 0) size = 1;
    if (block == nullptr) return Skel_Allocate(size, file, line);
    return SkelCheckBlock(g_SkelState.reallocate(block, size, file, line), size);
}

void Skel_Free(void* block)
{
    if (block != nullptr) g_SkelState.free(block);
}

char* Skel_CopyString(const char* text, size_t length)
{
    // Null stays null, while an empty text yields a one-byte block holding just the terminator.
    if (text == nullptr) return nullptr;
    char* copy = static_cast<char*>(SKEL_ALLOC(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* Skel_CopyString(const char* text)
{
    return text != nullptr ? Skel_CopyString(text, std::strlen(text)) : nullptr;
}

const char* Skel_GetError()
{
    return g_SkelState.error;
}

void Skel_SetError(const char* format, ...)
{
    // The text may be formatted from the current error itself (the embedder prefixes it).
    char text[sizeof(g_SkelState.error)];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Text beyond 511 characters is cut, and the terminator is kept.
    std::memcpy(g_SkelState.error, text, sizeof(text));
}

void Skel_ClearError()
{
    g_SkelState.error[0] = '\0';
}

void Skel_SetYDown(bool yDown)
{
    g_SkelState.yDown = yDown;
}

bool Skel_IsYDown()
{
    return g_SkelState.yDown;
}
