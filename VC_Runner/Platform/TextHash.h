// The hash of a text for indexes of names and keys that are looked up often.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Eight bytes a step (the last ones gathered into one word), each word mixed in by one
// multiplication: names and keys are short, so the hash is a few steps, not one per byte.
inline size_t Hash_Text(std::string_view text)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = text.size() * kMul;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
    {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        h = std::rotl((h ^ word) * kMul, 29);
    }
    // The last 1..7 bytes, byte k at bits 8k: two overlapping loads of four bytes or three of one,
    // a byte that both hold landing at the same place in each.
    const size_t rest = text.size() - i;
    const unsigned char* last = reinterpret_cast<const unsigned char*>(text.data()) + i;
    uint64_t tail = 0;
    if (rest >= 4)
    {
        uint32_t low, high;
        std::memcpy(&low, last, sizeof low);
        std::memcpy(&high, last + rest - 4, sizeof high);
        if constexpr (std::endian::native != std::endian::little)
        {
            low = __builtin_bswap32(low);
            high = __builtin_bswap32(high);
        }
        tail = low | (static_cast<uint64_t>(high) << ((rest - 4) * 8));
    }
    else if (rest > 0)
        tail = last[0] | (static_cast<uint64_t>(last[rest / 2]) << (rest / 2 * 8)) |
               (static_cast<uint64_t>(last[rest - 1]) << ((rest - 1) * 8));
    h = (h ^ tail) * kMul;
    // The high bits, where the multiplications carry every byte, are folded into the low bits that
    // an index's mask keeps.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<size_t>(h ^ (h >> 32));
}
