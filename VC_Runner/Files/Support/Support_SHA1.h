// SHA-1 message digest (RFC 3174).
#pragma once

#include <cstddef>
#include <cstdint>

enum
{
    SHA1HashSize = 20
};

struct SHA1Context
{
    uint32_t Intermediate_Hash[SHA1HashSize / 4]; // the digest once computed, word by word
    uint32_t Length_Low;                          // message length in bits, low word
    uint32_t Length_High;                         // message length in bits, high word
    int_least16_t Message_Block_Index;            // bytes of the block being filled
    uint8_t Message_Block[64];
    int Computed;  // the digest was computed; more input corrupts the context
    int Corrupted; // input after the result, or a message longer than 2^64 - 1 bits
};

// Whether blocks are hashed with the processor's SHA-1 instructions where it has them (the default)
// or by the portable code; both give the same digest. Returns the previous setting.
bool SHA1_SetProcessorInstructions(bool use);

void SHA1_Reset(SHA1Context* context);
// Adds bytes to the message. Length 0 (or null bytes) does nothing. After the result was computed,
// or when the context is corrupted, the context is marked corrupted and the bytes are ignored.
// Returns false when the bytes were not taken.
bool SHA1_Input(SHA1Context* context, const void* bytes, size_t length);
// Pads the message (once) and leaves the digest in Intermediate_Hash; false when corrupted.
bool SHA1_Result(SHA1Context* context);

// The digest as 40 lower-case hexadecimal digits (eight per word, in word order) and a terminator.
void SHA1_DigestToHex(const SHA1Context* context, char out[41]);
