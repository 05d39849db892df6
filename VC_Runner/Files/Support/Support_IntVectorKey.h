// The key of the maps keyed by a short sequence of 64-bit integers (a sequence instance's track-path
// map), with its hash and equality.
#pragma once

#include <cstdint>

// Owns its element block: a copy gets a block of its own with the same elements; releasing frees the
// block and leaves count 0 and no block. A count of 0 or less is an empty key.
struct IntVectorKey
{
    int32_t count = 0;
    int64_t* elements = nullptr;

    IntVectorKey() = default;
    // Copies `count` elements from `values` (none when count <= 0).
    IntVectorKey(const int64_t* values, int32_t count);
    IntVectorKey(const IntVectorKey& other);
    IntVectorKey(IntVectorKey&& other) noexcept;
    IntVectorKey& operator=(const IntVectorKey& other);
    IntVectorKey& operator=(IntVectorKey&& other) noexcept;
    ~IntVectorKey() { Release(); }

    // Frees the block; count becomes 0.
    void Release();
};

// XOR over the elements of their low 32 bits, each shifted by an amount that depends on its place;
// 0 for an empty key. Equal keys have equal hashes.
uint32_t Hash_IntVector(const IntVectorKey& key);
// Same count and, for a count of 1 or more, the same elements as full 64-bit values.
bool Hash_IntVectorEqual(const IntVectorKey& a, const IntVectorKey& b);
