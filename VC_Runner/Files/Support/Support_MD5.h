// MD5 message digest (RFC 1321).
#pragma once

#include <cstddef>
#include <cstdint>

struct MD5Context
{
    uint32_t bits[2];   // message length in bits, low word first
    uint32_t state[4];  // the chaining state A, B, C, D
    uint8_t block[64];  // bytes of the block being filled
    uint8_t digest[16]; // the result, filled by MD5_Final
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, size_t length);
// Pads the message and leaves the 16 digest bytes in context->digest.
void MD5_Final(MD5Context* context);

// The digest as 32 lower-case hexadecimal digits and a terminator.
void MD5_DigestToHex(const uint8_t digest[16], char out[33]);
