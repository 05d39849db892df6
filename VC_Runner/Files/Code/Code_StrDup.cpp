#include "Code/Code_StrDup.h"

#include <cstring>

#include "Platform/MemoryManager.h"

char* VM_StrDup(const char* text)
{
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MEM_ALLOC(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}
