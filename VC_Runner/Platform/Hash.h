// Hash functions and key tests of the engine's hash maps.
#pragma once

#include <cstdint>

// 1 + key * 0x9E3779B1, in 32-bit arithmetic.
uint32_t Hash_Int(int32_t key);
bool Hash_IntEqual(int32_t a, int32_t b);

// ((p >> 6) * 7 + 1) & 0x7FFFFFFF: blocks are at least 64-byte apart in practice, so the low bits
// carry no information.
uint32_t Hash_Pointer(const void* p);
bool Hash_PointerEqual(const void* a, const void* b);
