#include "Support/Support_SHA1.h"

#include <bit>
#include <cstring>

namespace
{
void ProcessBlock(SHA1Context* context)
{
    uint32_t w[80];
    const uint8_t* block = context->Message_Block;
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 |
               uint32_t(block[4 * t + 2]) << 8 | uint32_t(block[4 * t + 3]);
    for (int t = 16; t < 80; ++t)
        w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t* h = context->Intermediate_Hash;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t)
    {
        uint32_t f, k;
        if (t < 20)
        {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        }
        else if (t < 40)
        {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        }
        else if (t < 60)
        {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        }
        else
        {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = std::rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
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
    while (length > 0)
    {
        size_t index = static_cast<size_t>(context->Message_Block_Index);
        size_t take = 64 - index < length ? 64 - index : length;
        std::memcpy(context->Message_Block + index, in, take);
        context->Message_Block_Index = static_cast<int_least16_t>(index + take);
        in += take;
        length -= take;
        if (context->Message_Block_Index == 64) ProcessBlock(context);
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
