/*
 * Hashes a byte buffer to 32 bits: whole little-endian 4-byte blocks are folded into the state in
 * order, then leftover bytes, then the length, before a final mix.
 */
#include "Support/Support_Hash.h"

#include <bit>

#include "Platform/ByteOrder.h"

namespace
{
inline uint32_t ScrambleBlock(uint32_t k)
{
    k *= 0xcc9e2d51u;
    k = std::rotl(k, 15);
    k *= 0x1b873593u;
    return k;
}

// Final avalanche: every input bit affects every output bit.
inline uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
} // namespace

uint32_t MurmurHash3_32(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t blocks = length / 4;
    for (size_t i = 0; i < blocks; ++i)
    {
        const uint32_t k = static_cast<uint32_t>(ByteOrder_LoadLE(bytes + i * 4, 4));
        h ^= ScrambleBlock(k);
        h = std::rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // Seven bytes make one block and three tail bytes, which the fall-through packs little-endian
    // into k.
    switch (length & 3)
    {
        case 3:
            k |= uint32_t(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k |= uint32_t(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k |= tail[0];
            h ^= ScrambleBlock(k);
            break;
        default:
            break;
    }
    // Zero tail bytes leave h unchanged, so only the length separates one zero byte from two.
    h ^= static_cast<uint32_t>(length);
    return FinalMix(h);
}
