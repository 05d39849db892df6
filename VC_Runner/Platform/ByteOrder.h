// Little-endian loads and stores of 1 to 8 bytes, whatever the host's byte order.
#pragma once

#include <cstdint>

// Writes the low `bytes` bytes of the value, lowest first.
inline void ByteOrder_StoreLE(uint8_t* out, uint64_t value, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads `bytes` bytes, lowest first, into the low bytes of the result.
inline uint64_t ByteOrder_LoadLE(const uint8_t* in, int32_t bytes)
{
    uint64_t value = 0;
    for (int32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

// The 4-byte forms, written out byte by byte so that the compiler makes each one a single load or
// store on a little-endian host (the loops above are not unrolled at every optimisation level).
inline uint32_t ByteOrder_LoadLE32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

inline void ByteOrder_StoreLE32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}
