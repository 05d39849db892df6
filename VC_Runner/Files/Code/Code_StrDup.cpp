#include "Code/Code_StrDup.h"

#include <cstring>

#include "Platform/MemoryManager.h"

char* VM_StrDup(const char* text)
{
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Allocate(n, "Files/Code/VM_Exec", __LINE__, false));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void VM_Free(void* p)
{
    MemoryManager::Free(p);
}

int32_t Str_BoundedLength(const char* buffer, int32_t n)
{
    if (buffer == nullptr || n <= 0) return 0;
    const void* end = std::memchr(buffer, 0, static_cast<size_t>(n));
    return end == nullptr ? n : static_cast<int32_t>(static_cast<const char*>(end) - buffer);
}
