/*
 * Turns a message handed over in pieces of any size into a 16-byte MD5 digest. The caller's
 * context carries everything between calls: MD5_Init sets the starting state, MD5_Update counts
 * the bits and runs Transform on each full 64-byte block, and MD5_Final sends the padding and the
 * length through MD5_Update before writing the digest. The number of bytes waiting in the block
 * has no field of its own: BufferedBytes derives it from the bit count, so count and block must
 * change together. After MD5_Final a context needs MD5_Init before it takes another message.
 */
#include "Support/Support_MD5.h"

#include <bit>
#include <cstring>

#include "Platform/ByteOrder.h"

namespace
{
// The four auxiliary functions of the rounds.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    // A choice made bit by bit: y where x is 1, z where x is 0.
    return (x & y) | (~x & z);
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    // The same choice with z deciding: x where z is 1, y where z is 0, so G(x, y, z) equals F(z,
    // x, y).
    return (x & z) | (y & ~z);
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// The sine table: T[i] = floor(2^32 * |sin(i + 1)|).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One step: a = b + rotl(a + f(b, c, d) + x + t, s), the roles rotating by one each step so that no
// word moves.
#define QF_MD5_STEP(f, a, b, c, d, x, t, s) a = b + std::rotl(a + f(b, c, d) + (x) + (t), s)

// Mixes one block into the chaining state in four rounds of sixteen steps, one round per auxiliary
// function. The block may have any alignment, so MD5_Update can pass a pointer straight into the
// caller's input.
void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    // The words are little-endian: on a little-endian machine a plain load, else the bytes put
    // together.
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(x, block, sizeof x);
    else
        for (int i = 0; i < 16; ++i)
            x[i] = static_cast<uint32_t>(ByteOrder_LoadLE(block + 4 * i, 4));
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Round one takes the message words in order. The roles are back where they began after every
    // four steps.
    QF_MD5_STEP(F, a, b, c, d, x[0], kSine[0], 7);
    QF_MD5_STEP(F, d, a, b, c, x[1], kSine[1], 12);
    QF_MD5_STEP(F, c, d, a, b, x[2], kSine[2], 17);
    QF_MD5_STEP(F, b, c, d, a, x[3], kSine[3], 22);
    QF_MD5_STEP(F, a, b, c, d, x[4], kSine[4], 7);
    QF_MD5_STEP(F, d, a, b, c, x[5], kSine[5], 12);
    QF_MD5_STEP(F, c, d, a, b, x[6], kSine[6], 17);
    QF_MD5_STEP(F, b, c, d, a, x[7], kSine[7], 22);
    QF_MD5_STEP(F, a, b, c, d, x[8], kSine[8], 7);
    QF_MD5_STEP(F, d, a, b, c, x[9], kSine[9], 12);
    QF_MD5_STEP(F, c, d, a, b, x[10], kSine[10], 17);
    QF_MD5_STEP(F, b, c, d, a, x[11], kSine[11], 22);
    QF_MD5_STEP(F, a, b, c, d, x[12], kSine[12], 7);
    QF_MD5_STEP(F, d, a, b, c, x[13], kSine[13], 12);
    QF_MD5_STEP(F, c, d, a, b, x[14], kSine[14], 17);
    QF_MD5_STEP(F, b, c, d, a, x[15], kSine[15], 22);
    // Round two takes word (5i + 1) mod 16 at step i: step 17 gives 86 mod 16 = 6.
    QF_MD5_STEP(G, a, b, c, d, x[1], kSine[16], 5);
    QF_MD5_STEP(G, d, a, b, c, x[6], kSine[17], 9);
    QF_MD5_STEP(G, c, d, a, b, x[11], kSine[18], 14);
    QF_MD5_STEP(G, b, c, d, a, x[0], kSine[19], 20);
    QF_MD5_STEP(G, a, b, c, d, x[5], kSine[20], 5);
    QF_MD5_STEP(G, d, a, b, c, x[10], kSine[21], 9);
    QF_MD5_STEP(G, c, d, a, b, x[15], kSine[22], 14);
    QF_MD5_STEP(G, b, c, d, a, x[4], kSine[23], 20);
    QF_MD5_STEP(G, a, b, c, d, x[9], kSine[24], 5);
    QF_MD5_STEP(G, d, a, b, c, x[14], kSine[25], 9);
    QF_MD5_STEP(G, c, d, a, b, x[3], kSine[26], 14);
    QF_MD5_STEP(G, b, c, d, a, x[8], kSine[27], 20);
    QF_MD5_STEP(G, a, b, c, d, x[13], kSine[28], 5);
    QF_MD5_STEP(G, d, a, b, c, x[2], kSine[29], 9);
    QF_MD5_STEP(G, c, d, a, b, x[7], kSine[30], 14);
    QF_MD5_STEP(G, b, c, d, a, x[12], kSine[31], 20);
    // Round three takes word (3i + 5) mod 16: step 33 gives 104 mod 16 = 8.
    QF_MD5_STEP(H, a, b, c, d, x[5], kSine[32], 4);
    QF_MD5_STEP(H, d, a, b, c, x[8], kSine[33], 11);
    QF_MD5_STEP(H, c, d, a, b, x[11], kSine[34], 16);
    QF_MD5_STEP(H, b, c, d, a, x[14], kSine[35], 23);
    QF_MD5_STEP(H, a, b, c, d, x[1], kSine[36], 4);
    QF_MD5_STEP(H, d, a, b, c, x[4], kSine[37], 11);
    QF_MD5_STEP(H, c, d, a, b, x[7], kSine[38], 16);
    QF_MD5_STEP(H, b, c, d, a, x[10], kSine[39], 23);
    QF_MD5_STEP(H, a, b, c, d, x[13], kSine[40], 4);
    QF_MD5_STEP(H, d, a, b, c, x[0], kSine[41], 11);
    QF_MD5_STEP(H, c, d, a, b, x[3], kSine[42], 16);
    QF_MD5_STEP(H, b, c, d, a, x[6], kSine[43], 23);
    QF_MD5_STEP(H, a, b, c, d, x[9], kSine[44], 4);
    QF_MD5_STEP(H, d, a, b, c, x[12], kSine[45], 11);
    QF_MD5_STEP(H, c, d, a, b, x[15], kSine[46], 16);
    QF_MD5_STEP(H, b, c, d, a, x[2], kSine[47], 23);
    // Round four takes word 7i mod 16: step 49 gives 343 mod 16 = 7.
    QF_MD5_STEP(I, a, b, c, d, x[0], kSine[48], 6);
    QF_MD5_STEP(I, d, a, b, c, x[7], kSine[49], 10);
    QF_MD5_STEP(I, c, d, a, b, x[14], kSine[50], 15);
    QF_MD5_STEP(I, b, c, d, a, x[5], kSine[51], 21);
    QF_MD5_STEP(I, a, b, c, d, x[12], kSine[52], 6);
    QF_MD5_STEP(I, d, a, b, c, x[3], kSine[53], 10);
    QF_MD5_STEP(I, c, d, a, b, x[10], kSine[54], 15);
    QF_MD5_STEP(I, b, c, d, a, x[1], kSine[55], 21);
    QF_MD5_STEP(I, a, b, c, d, x[8], kSine[56], 6);
    QF_MD5_STEP(I, d, a, b, c, x[15], kSine[57], 10);
    QF_MD5_STEP(I, c, d, a, b, x[6], kSine[58], 15);
    QF_MD5_STEP(I, b, c, d, a, x[13], kSine[59], 21);
    QF_MD5_STEP(I, a, b, c, d, x[4], kSine[60], 6);
    QF_MD5_STEP(I, d, a, b, c, x[11], kSine[61], 10);
    QF_MD5_STEP(I, c, d, a, b, x[2], kSine[62], 15);
    QF_MD5_STEP(I, b, c, d, a, x[9], kSine[63], 21);
    // 64 steps are a multiple of four, so each working word is in its first role again and is
    // added, modulo 2^32, to its own state word.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
#undef QF_MD5_STEP

// The low word is enough, as the count modulo 64 bytes sits in its bits 3 to 8. After 100 bytes it
// holds 800, and 800 >> 3 = 100, & 63 leaves 36 waiting bytes.
size_t BufferedBytes(const MD5Context* context)
{
    return (context->bits[0] >> 3) & 63;
}
} // namespace

void MD5_Init(MD5Context* context)
{
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

// A null pointer or a zero length leaves the context as it was.
void MD5_Update(MD5Context* context, const void* bytes, size_t length)
{
    if (bytes == nullptr || length == 0) return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Read before the count is raised below; afterwards it would give the fill level after this
    // call.
    size_t used = BufferedBytes(context);

    // The bit count is a 64-bit value kept in two words, taken modulo 2^64.
    uint64_t count = (uint64_t(context->bits[1]) << 32 | context->bits[0]) + (uint64_t(length) << 3);
    context->bits[0] = static_cast<uint32_t>(count);
    context->bits[1] = static_cast<uint32_t>(count >> 32);

    // With 36 bytes waiting and 100 arriving, 28 complete the block, 64 are hashed straight from
    // the input and the last 8 start a new block.
    if (used > 0)
    {
        size_t take = 64 - used;
        if (length < take)
        {
            std::memcpy(context->block + used, in, length);
            return;
        }
        std::memcpy(context->block + used, in, take);
        Transform(context->state, context->block);
        in += take;
        length -= take;
    }
    for (; length >= 64; in += 64, length -= 64)
        Transform(context->state, in);
    if (length > 0) std::memcpy(context->block, in, length);
}

void MD5_Final(MD5Context* context)
{
    uint8_t lengthBytes[8];
    for (int i = 0; i < 4; ++i)
    {
        lengthBytes[i] = static_cast<uint8_t>(context->bits[0] >> (8 * i));
        lengthBytes[4 + i] = static_cast<uint8_t>(context->bits[1] >> (8 * i));
    }
    // 0x80, then zeros up to 56 bytes modulo 64, then the bit length of the message before padding.
    static const uint8_t kPadding[64] = {0x80};
    size_t used = BufferedBytes(context);
    // Between 1 and 64 bytes, so the 0x80 byte is there in every case: 10 waiting bytes take 46,
    // while 56 take 64 and run into a further block.
    size_t pad = used < 56 ? 56 - used : 120 - used;
    // This call raises the bit count too, which is why the length was copied out first. It leaves
    // 56 bytes waiting, so the 8 length bytes complete the block and the last Transform runs.
    MD5_Update(context, kPadding, pad);
    MD5_Update(context, lengthBytes, 8);
    // Each state word goes out low byte first, so the starting word 0x67452301 would be written as
    // 01 23 45 67.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            context->digest[4 * i + j] = static_cast<uint8_t>(context->state[i] >> (8 * j));
}

void MD5_DigestToHex(const uint8_t digest[16], char out[33])
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
    {
        // The high half of the byte comes first, so 0x0a gives "0a".
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 15];
    }
    out[32] = 0;
}
