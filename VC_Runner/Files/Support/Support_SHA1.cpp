#include "Support/Support_SHA1.h"

#include <bit>
#include <cstring>

namespace
{
inline uint32_t LoadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// One step of the rounds on the five working words, the roles rotating by one each step so that no
// word moves. `f` is the round's function, `k` its constant, `w` the schedule word.
#define QF_SHA1_STEP(a, b, c, d, e, f, k, w)                                                                   \
    do                                                                                                         \
    {                                                                                                          \
        e += std::rotl(a, 5) + (f) + (k) + (w);                                                                \
        b = std::rotl(b, 30);                                                                                  \
    } while (0)

// Hashes one 64-byte block into the words h. The schedule is kept as the last sixteen words, each new
// word made in place.
void HashBlock(uint32_t h[5], const uint8_t* block)
{
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBE32(block + 4 * t);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    auto next = [&w](int t) {
        const uint32_t v = std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = v;
        return v;
    };
#define QF_SHA1_FIVE(F, K, W0, W1, W2, W3, W4)                                                                 \
    QF_SHA1_STEP(a, b, c, d, e, F(b, c, d), K, W0);                                                            \
    QF_SHA1_STEP(e, a, b, c, d, F(a, b, c), K, W1);                                                            \
    QF_SHA1_STEP(d, e, a, b, c, F(e, a, b), K, W2);                                                            \
    QF_SHA1_STEP(c, d, e, a, b, F(d, e, a), K, W3);                                                            \
    QF_SHA1_STEP(b, c, d, e, a, F(c, d, e), K, W4)
#define QF_SHA1_CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define QF_SHA1_PARITY(x, y, z) ((x) ^ (y) ^ (z))
#define QF_SHA1_MAJ(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))
    QF_SHA1_FIVE(QF_SHA1_CH, 0x5A827999u, w[0], w[1], w[2], w[3], w[4]);
    QF_SHA1_FIVE(QF_SHA1_CH, 0x5A827999u, w[5], w[6], w[7], w[8], w[9]);
    QF_SHA1_FIVE(QF_SHA1_CH, 0x5A827999u, w[10], w[11], w[12], w[13], w[14]);
    QF_SHA1_FIVE(QF_SHA1_CH, 0x5A827999u, w[15], next(16), next(17), next(18), next(19));
    for (int t = 20; t < 40; t += 5)
    {
        QF_SHA1_FIVE(QF_SHA1_PARITY, 0x6ED9EBA1u, next(t), next(t + 1), next(t + 2), next(t + 3), next(t + 4));
    }
    for (int t = 40; t < 60; t += 5)
    {
        QF_SHA1_FIVE(QF_SHA1_MAJ, 0x8F1BBCDCu, next(t), next(t + 1), next(t + 2), next(t + 3), next(t + 4));
    }
    for (int t = 60; t < 80; t += 5)
    {
        QF_SHA1_FIVE(QF_SHA1_PARITY, 0xCA62C1D6u, next(t), next(t + 1), next(t + 2), next(t + 3), next(t + 4));
    }
#undef QF_SHA1_CH
#undef QF_SHA1_PARITY
#undef QF_SHA1_MAJ
#undef QF_SHA1_FIVE
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}
#undef QF_SHA1_STEP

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
