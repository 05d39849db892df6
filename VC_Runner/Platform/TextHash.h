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
    uint64_t tail = 0;
    for (size_t shift = 0; i < text.size(); ++i, shift += 8)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << shift;
    h = (h ^ tail) * kMul;
    // The high bits, where the multiplications carry every byte, are folded into the low bits that
    // an index's mask keeps.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<size_t>(h ^ (h >> 32));
}
