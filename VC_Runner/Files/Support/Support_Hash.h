// Hashing of byte runs.
#pragma once

#include <cstddef>
#include <cstdint>

// MurmurHash3, x86 32-bit variant; 4-byte blocks are read little-endian.
uint32_t MurmurHash3_32(const void* data, size_t length, uint32_t seed);
