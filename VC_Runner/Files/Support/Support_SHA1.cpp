#include "Support/Support_SHA1.h"

#include <bit>
#include <cstring>

namespace
{
inline uint32_t LoadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint32_t Ch(uint32_t x, uint32_t y, uint32_t z)
{
    return z ^ (x & (y ^ z));
}
inline uint32_t Parity(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t Maj(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) | (z & (x | y));
}

// Hashes one 64-byte block into the words h: the eighty steps written out, the five working words
// changing roles each step so that none moves, and the schedule kept as its last sixteen words,
// each new word made in place.
void HashBlock(uint32_t h[5], const uint8_t* block)
{
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBE32(block + 4 * t);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    e += std::rotl(a, 5) + Ch(b, c, d) + 0x5A827999u + w[0];
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Ch(a, b, c) + 0x5A827999u + w[1];
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Ch(e, a, b) + 0x5A827999u + w[2];
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Ch(d, e, a) + 0x5A827999u + w[3];
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Ch(c, d, e) + 0x5A827999u + w[4];
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Ch(b, c, d) + 0x5A827999u + w[5];
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Ch(a, b, c) + 0x5A827999u + w[6];
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Ch(e, a, b) + 0x5A827999u + w[7];
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Ch(d, e, a) + 0x5A827999u + w[8];
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Ch(c, d, e) + 0x5A827999u + w[9];
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Ch(b, c, d) + 0x5A827999u + w[10];
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Ch(a, b, c) + 0x5A827999u + w[11];
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Ch(e, a, b) + 0x5A827999u + w[12];
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Ch(d, e, a) + 0x5A827999u + w[13];
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Ch(c, d, e) + 0x5A827999u + w[14];
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Ch(b, c, d) + 0x5A827999u + w[15];
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Ch(a, b, c) + 0x5A827999u + (w[0] = std::rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Ch(e, a, b) + 0x5A827999u + (w[1] = std::rotl(w[14] ^ w[9] ^ w[3] ^ w[1], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Ch(d, e, a) + 0x5A827999u + (w[2] = std::rotl(w[15] ^ w[10] ^ w[4] ^ w[2], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Ch(c, d, e) + 0x5A827999u + (w[3] = std::rotl(w[0] ^ w[11] ^ w[5] ^ w[3], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0x6ED9EBA1u + (w[4] = std::rotl(w[1] ^ w[12] ^ w[6] ^ w[4], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0x6ED9EBA1u + (w[5] = std::rotl(w[2] ^ w[13] ^ w[7] ^ w[5], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0x6ED9EBA1u + (w[6] = std::rotl(w[3] ^ w[14] ^ w[8] ^ w[6], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0x6ED9EBA1u + (w[7] = std::rotl(w[4] ^ w[15] ^ w[9] ^ w[7], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0x6ED9EBA1u + (w[8] = std::rotl(w[5] ^ w[0] ^ w[10] ^ w[8], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0x6ED9EBA1u + (w[9] = std::rotl(w[6] ^ w[1] ^ w[11] ^ w[9], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0x6ED9EBA1u + (w[10] = std::rotl(w[7] ^ w[2] ^ w[12] ^ w[10], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0x6ED9EBA1u + (w[11] = std::rotl(w[8] ^ w[3] ^ w[13] ^ w[11], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0x6ED9EBA1u + (w[12] = std::rotl(w[9] ^ w[4] ^ w[14] ^ w[12], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0x6ED9EBA1u + (w[13] = std::rotl(w[10] ^ w[5] ^ w[15] ^ w[13], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0x6ED9EBA1u + (w[14] = std::rotl(w[11] ^ w[6] ^ w[0] ^ w[14], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0x6ED9EBA1u + (w[15] = std::rotl(w[12] ^ w[7] ^ w[1] ^ w[15], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0x6ED9EBA1u + (w[0] = std::rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0x6ED9EBA1u + (w[1] = std::rotl(w[14] ^ w[9] ^ w[3] ^ w[1], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0x6ED9EBA1u + (w[2] = std::rotl(w[15] ^ w[10] ^ w[4] ^ w[2], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0x6ED9EBA1u + (w[3] = std::rotl(w[0] ^ w[11] ^ w[5] ^ w[3], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0x6ED9EBA1u + (w[4] = std::rotl(w[1] ^ w[12] ^ w[6] ^ w[4], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0x6ED9EBA1u + (w[5] = std::rotl(w[2] ^ w[13] ^ w[7] ^ w[5], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0x6ED9EBA1u + (w[6] = std::rotl(w[3] ^ w[14] ^ w[8] ^ w[6], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0x6ED9EBA1u + (w[7] = std::rotl(w[4] ^ w[15] ^ w[9] ^ w[7], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Maj(b, c, d) + 0x8F1BBCDCu + (w[8] = std::rotl(w[5] ^ w[0] ^ w[10] ^ w[8], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Maj(a, b, c) + 0x8F1BBCDCu + (w[9] = std::rotl(w[6] ^ w[1] ^ w[11] ^ w[9], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Maj(e, a, b) + 0x8F1BBCDCu + (w[10] = std::rotl(w[7] ^ w[2] ^ w[12] ^ w[10], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Maj(d, e, a) + 0x8F1BBCDCu + (w[11] = std::rotl(w[8] ^ w[3] ^ w[13] ^ w[11], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Maj(c, d, e) + 0x8F1BBCDCu + (w[12] = std::rotl(w[9] ^ w[4] ^ w[14] ^ w[12], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Maj(b, c, d) + 0x8F1BBCDCu + (w[13] = std::rotl(w[10] ^ w[5] ^ w[15] ^ w[13], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Maj(a, b, c) + 0x8F1BBCDCu + (w[14] = std::rotl(w[11] ^ w[6] ^ w[0] ^ w[14], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Maj(e, a, b) + 0x8F1BBCDCu + (w[15] = std::rotl(w[12] ^ w[7] ^ w[1] ^ w[15], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Maj(d, e, a) + 0x8F1BBCDCu + (w[0] = std::rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Maj(c, d, e) + 0x8F1BBCDCu + (w[1] = std::rotl(w[14] ^ w[9] ^ w[3] ^ w[1], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Maj(b, c, d) + 0x8F1BBCDCu + (w[2] = std::rotl(w[15] ^ w[10] ^ w[4] ^ w[2], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Maj(a, b, c) + 0x8F1BBCDCu + (w[3] = std::rotl(w[0] ^ w[11] ^ w[5] ^ w[3], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Maj(e, a, b) + 0x8F1BBCDCu + (w[4] = std::rotl(w[1] ^ w[12] ^ w[6] ^ w[4], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Maj(d, e, a) + 0x8F1BBCDCu + (w[5] = std::rotl(w[2] ^ w[13] ^ w[7] ^ w[5], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Maj(c, d, e) + 0x8F1BBCDCu + (w[6] = std::rotl(w[3] ^ w[14] ^ w[8] ^ w[6], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Maj(b, c, d) + 0x8F1BBCDCu + (w[7] = std::rotl(w[4] ^ w[15] ^ w[9] ^ w[7], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Maj(a, b, c) + 0x8F1BBCDCu + (w[8] = std::rotl(w[5] ^ w[0] ^ w[10] ^ w[8], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Maj(e, a, b) + 0x8F1BBCDCu + (w[9] = std::rotl(w[6] ^ w[1] ^ w[11] ^ w[9], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Maj(d, e, a) + 0x8F1BBCDCu + (w[10] = std::rotl(w[7] ^ w[2] ^ w[12] ^ w[10], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Maj(c, d, e) + 0x8F1BBCDCu + (w[11] = std::rotl(w[8] ^ w[3] ^ w[13] ^ w[11], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0xCA62C1D6u + (w[12] = std::rotl(w[9] ^ w[4] ^ w[14] ^ w[12], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0xCA62C1D6u + (w[13] = std::rotl(w[10] ^ w[5] ^ w[15] ^ w[13], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0xCA62C1D6u + (w[14] = std::rotl(w[11] ^ w[6] ^ w[0] ^ w[14], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0xCA62C1D6u + (w[15] = std::rotl(w[12] ^ w[7] ^ w[1] ^ w[15], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0xCA62C1D6u + (w[0] = std::rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0xCA62C1D6u + (w[1] = std::rotl(w[14] ^ w[9] ^ w[3] ^ w[1], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0xCA62C1D6u + (w[2] = std::rotl(w[15] ^ w[10] ^ w[4] ^ w[2], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0xCA62C1D6u + (w[3] = std::rotl(w[0] ^ w[11] ^ w[5] ^ w[3], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0xCA62C1D6u + (w[4] = std::rotl(w[1] ^ w[12] ^ w[6] ^ w[4], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0xCA62C1D6u + (w[5] = std::rotl(w[2] ^ w[13] ^ w[7] ^ w[5], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0xCA62C1D6u + (w[6] = std::rotl(w[3] ^ w[14] ^ w[8] ^ w[6], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0xCA62C1D6u + (w[7] = std::rotl(w[4] ^ w[15] ^ w[9] ^ w[7], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0xCA62C1D6u + (w[8] = std::rotl(w[5] ^ w[0] ^ w[10] ^ w[8], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0xCA62C1D6u + (w[9] = std::rotl(w[6] ^ w[1] ^ w[11] ^ w[9], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0xCA62C1D6u + (w[10] = std::rotl(w[7] ^ w[2] ^ w[12] ^ w[10], 1));
    c = std::rotl(c, 30);
    e += std::rotl(a, 5) + Parity(b, c, d) + 0xCA62C1D6u + (w[11] = std::rotl(w[8] ^ w[3] ^ w[13] ^ w[11], 1));
    b = std::rotl(b, 30);
    d += std::rotl(e, 5) + Parity(a, b, c) + 0xCA62C1D6u + (w[12] = std::rotl(w[9] ^ w[4] ^ w[14] ^ w[12], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Parity(e, a, b) + 0xCA62C1D6u + (w[13] = std::rotl(w[10] ^ w[5] ^ w[15] ^ w[13], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Parity(d, e, a) + 0xCA62C1D6u + (w[14] = std::rotl(w[11] ^ w[6] ^ w[0] ^ w[14], 1));
    d = std::rotl(d, 30);
    a += std::rotl(b, 5) + Parity(c, d, e) + 0xCA62C1D6u + (w[15] = std::rotl(w[12] ^ w[7] ^ w[1] ^ w[15], 1));
    c = std::rotl(c, 30);
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void ProcessBlock(SHA1Context* context)
{
    HashBlock(context->Intermediate_Hash, context->Message_Block);
    context->Message_Block_Index = 0;
}

// 0x80, zeros, and the 64-bit bit length big-endian in the last eight bytes of a block.
void PadMessage(SHA1Context* context)
{
    uint8_t* block = context->Message_Block;
    int index = context->Message_Block_Index;
    block[index++] = 0x80;
    if (index > 56)
    {
        std::memset(block + index, 0, 64 - index);
        ProcessBlock(context);
        index = 0;
    }
    std::memset(block + index, 0, 56 - index);
    for (int i = 0; i < 4; ++i)
    {
        block[56 + i] = static_cast<uint8_t>(context->Length_High >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(context->Length_Low >> (24 - 8 * i));
    }
    ProcessBlock(context);
}
} // namespace

void SHA1_Reset(SHA1Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->Intermediate_Hash[0] = 0x67452301;
    context->Intermediate_Hash[1] = 0xEFCDAB89;
    context->Intermediate_Hash[2] = 0x98BADCFE;
    context->Intermediate_Hash[3] = 0x10325476;
    context->Intermediate_Hash[4] = 0xC3D2E1F0;
}

bool SHA1_Input(SHA1Context* context, const void* bytes, size_t length)
{
    if (length == 0) return true;
    if (bytes == nullptr) return false;
    if (context->Computed || context->Corrupted)
    {
        context->Corrupted = 1;
        return false;
    }
    // The message may hold at most 2^64 - 1 bits.
    uint64_t bits = uint64_t(context->Length_High) << 32 | context->Length_Low;
    if (length > (UINT64_MAX - bits) / 8)
    {
        context->Corrupted = 1;
        return false;
    }
    bits += uint64_t(length) * 8;
    context->Length_Low = static_cast<uint32_t>(bits);
    context->Length_High = static_cast<uint32_t>(bits >> 32);

    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // A waiting partial block is filled first; whole blocks are then hashed straight from the input,
    // and the rest waits in the block.
    size_t index = static_cast<size_t>(context->Message_Block_Index);
    if (index > 0)
    {
        const size_t take = 64 - index < length ? 64 - index : length;
        std::memcpy(context->Message_Block + index, in, take);
        context->Message_Block_Index = static_cast<int_least16_t>(index + take);
        in += take;
        length -= take;
        if (context->Message_Block_Index < 64) return true;
        ProcessBlock(context);
    }
    for (; length >= 64; in += 64, length -= 64)
        HashBlock(context->Intermediate_Hash, in);
    if (length > 0)
    {
        std::memcpy(context->Message_Block, in, length);
        context->Message_Block_Index = static_cast<int_least16_t>(length);
    }
    return true;
}

bool SHA1_Result(SHA1Context* context)
{
    if (context->Corrupted) return false;
    if (!context->Computed)
    {
        PadMessage(context);
        // The message is no longer needed in the context.
        std::memset(context->Message_Block, 0, sizeof context->Message_Block);
        context->Length_Low = 0;
        context->Length_High = 0;
        context->Computed = 1;
    }
    return true;
}

void SHA1_DigestToHex(const SHA1Context* context, char out[41])
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 8; ++n)
            out[8 * i + n] = kDigits[(context->Intermediate_Hash[i] >> (28 - 4 * n)) & 15];
    out[40] = 0;
}
