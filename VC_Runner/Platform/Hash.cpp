#include "Platform/Hash.h"

uint32_t Hash_Int(int32_t key)
{
    return 1u + static_cast<uint32_t>(key) * 0x9E3779B1u;
}

bool Hash_IntEqual(int32_t a, int32_t b)
{
    return a == b;
}

uint32_t Hash_Pointer(const void* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return static_cast<uint32_t>(((v >> 6) * 7u + 1u) & 0x7FFFFFFFu);
}

bool Hash_PointerEqual(const void* a, const void* b)
{
    return a == b;
}
