/*
 * Stateless arithmetic turns integer, instance id and pointer keys into 32-bit hashes.
 */
#include "Platform/Hash.h"

uint32_t Hash_InstanceId(int32_t id)
{
    const uint64_t h = static_cast<uint64_t>(static_cast<int64_t>(id)) * 0x9E3779B97F4A7C55ull;
    return static_cast<uint32_t>(h >> 32) + 1u;
}

uint32_t Hash_Int(int32_t key)
{
    // Unsigned arithmetic wraps by definition: key -1 gives 0x61C88650.
    return 1u + static_cast<uint32_t>(key) * 0x9E3779B1u;
}

bool Hash_IntEqual(int32_t a, int32_t b)
{
    return a == b;
}

uint32_t Hash_Pointer(const void* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    // Addresses within one 64-byte block collide, so Hash_PointerEqual must tell them apart;
    // 0x1000 gives 449.
    return static_cast<uint32_t>(((v >> 6) * 7u + 1u) & 0x7FFFFFFFu);
}

bool Hash_PointerEqual(const void* a, const void* b)
{
    return a == b;
}
