/*
 * Computes SHA-1 digests of messages given in pieces, with a portable block function and, on x86,
 * one built on the processor's SHA instructions. SHA1_Reset starts a message, SHA1_Input counts
 * its bits and hashes the full blocks, and SHA1_Result pads and closes it; SHA1_DigestToHex then
 * prints the five hash words. All block hashing goes through HashBlocks, which picks the function
 * by the global g_Sha1Hardware, and both give the same words. Computed and Corrupted in the
 * context keep the order of calls: input after the result is refused and spoils the context until
 * the next reset.
 */
#include "Support/Support_SHA1.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Defined for x86 alone. Elsewhere the name is unknown to the preprocessor and counts as 0 in the
// #if lines below, which leaves the portable path.
#define QF_SHA1_HARDWARE 1
#endif

namespace
{
inline uint32_t LoadBE32(const uint8_t* p)
{
    // Built from single bytes, so neither the alignment of p nor the machine's byte order matters.
    // Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint32_t Ch(uint32_t x, uint32_t y, uint32_t z)
{
    // Takes y where x is 1 and z where x is 0: with x = 1 the two z terms cancel and y is left,
    // with x = 0 the masked part vanishes.
    return z ^ (x & (y ^ z));
}
inline uint32_t Parity(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t Maj(uint32_t x, uint32_t y, uint32_t z)
{
    // The majority of the three bits: 1 where at least two of x, y and z are 1.
    return (x & y) | (z & (x | y));
}

// Hashes one 64-byte block into the words h: the eighty steps written out, the five working words
// changing roles each step so that none moves, and the schedule kept as its last sixteen words,
// each new word made in place.
void HashBlock(uint32_t h[5], const uint8_t* block)
{
    uint32_t w[16];
    // The first sixteen schedule words are the block itself, read big-endian.
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBE32(block + 4 * t);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    // One step adds into the word in the e role and then turns the word in the b role by 30 bits.
    // The next step treats the word just changed as its a, so the names shift by one place and
    // return after five steps.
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
    // From step 16 on, word t is made from words t-3, t-8, t-14 and t-16, with indices modulo 16:
    // for t = 16 these are slots 13, 8, 2 and 0. Slot t mod 16 still holds word t-16, which is not
    // needed again, so the new word can replace it.
    d += std::rotl(e, 5) + Ch(a, b, c) + 0x5A827999u + (w[0] = std::rotl(w[13] ^ w[8] ^ w[2] ^ w[0], 1));
    a = std::rotl(a, 30);
    c += std::rotl(d, 5) + Ch(e, a, b) + 0x5A827999u + (w[1] = std::rotl(w[14] ^ w[9] ^ w[3] ^ w[1], 1));
    e = std::rotl(e, 30);
    b += std::rotl(c, 5) + Ch(d, e, a) + 0x5A827999u + (w[2] = std::rotl(w[15] ^ w[10] ^ w[4] ^ w[2], 1));
    d = std::rotl(d, 30);
    // Step 19 already reads a word made above: w[0] now holds word 16, which is t-3. The steps
    // therefore cannot be reordered.
    a += std::rotl(b, 5) + Ch(c, d, e) + 0x5A827999u + (w[3] = std::rotl(w[0] ^ w[11] ^ w[5] ^ w[3], 1));
    c = std::rotl(c, 30);
    // Steps 20 to 39: Parity takes over from Ch, with a new constant. The schedule goes on without
    // a break.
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
    // Steps 40 to 59 use Maj and the third constant.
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
    // Steps 60 to 79 return to Parity, with a constant of their own.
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
    // Eighty is a multiple of five, so each name is in its first role again and is added to its
    // own hash word, modulo 2^32.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

#if QF_SHA1_HARDWARE
// Allows these instructions in the marked functions alone, so the rest of the program needs no
// special processor. The helpers carry it as well, because the intrinsics can be inlined only into
// functions built for the same instructions.
#define QF_SHA1_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// One group of four rounds of the processor's SHA-1 instructions (group g of twenty, rounds
// 4g..4g+3): e takes the schedule words m[g % 4] and the rounds run with the group's function; the
// schedule words of later groups are prepared on the way (the first and last groups have fewer to
// prepare).
template <int g> QF_SHA1_TARGET inline void Sha1HardwareGroup(__m128i& abcd, __m128i& e, __m128i& next, __m128i m[4])
{
    // In the first group e is the plain fifth hash word, so the schedule words are just added.
    // Later groups get an earlier abcd instead, and the instruction turns its a by 30 bits to make
    // the e of this group before adding the schedule words.
    if constexpr (g == 0)
        e = _mm_add_epi32(e, m[0]);
    else
        e = _mm_sha1nexte_epu32(e, m[g % 4]);
    // Saved before the rounds change abcd: the a of now, turned by 30 bits, is the e four rounds
    // later.
    next = abcd;
    // Last of three stages that make the schedule words of a later group. Those of group 4 go
    // through msg1 in group 1, the exclusive or in group 2 and msg2 here in group 3, just before
    // their use. The limits on g fit this: the words of group 19 pass the stages in groups 16, 17
    // and 18, and nothing is prepared beyond them.
    if constexpr (g >= 3 && g <= 18) m[(g + 1) % 4] = _mm_sha1msg2_epu32(m[(g + 1) % 4], m[g % 4]);
    // The last argument picks function and constant, one for each five groups, which are twenty
    // rounds. Group 7 holds rounds 28 to 31 and 7 / 5 = 1 picks the second.
    abcd = _mm_sha1rnds4_epu32(abcd, e, g / 5);
    if constexpr (g >= 1 && g <= 16) m[(g + 3) % 4] = _mm_sha1msg1_epu32(m[(g + 3) % 4], m[g % 4]);
    if constexpr (g >= 2 && g <= 17) m[(g + 2) % 4] = _mm_xor_si128(m[(g + 2) % 4], m[g % 4]);
}

// The twenty groups in order, the two e registers taking turns.
template <int... g>
QF_SHA1_TARGET inline void Sha1HardwareGroups(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i m[4],
                                              std::integer_sequence<int, g...>)
{
    ((g % 2 == 0 ? Sha1HardwareGroup<g>(abcd, e0, e1, m) : Sha1HardwareGroup<g>(abcd, e1, e0, m)), ...);
}

// Hashes `count` consecutive 64-byte blocks into h with the processor's SHA-1 instructions.
QF_SHA1_TARGET void HashBlocksHardware(uint32_t h[5], const uint8_t* blocks, size_t count)
{
    // Reverses all sixteen bytes of a register. That turns the big-endian words into machine order
    // and puts the first of them in the highest lane, where the SHA instructions expect it.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607ll, 0x08090a0b0c0d0e0fll);
    // 0x1B reverses the four lanes, so h[0] lies in the highest, beside the layout of the message
    // words.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    // The fifth word sits in the highest lane with zeros below, so adding the first schedule words
    // leaves the lower three unchanged.
    __m128i e0 = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64)
    {
        // Both are kept because the state from before the block is added to the result of its
        // eighty rounds.
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e0;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
        // Needs no starting value: group 0 writes it as its `next` before group 1 reads it.
        __m128i e1;
        Sha1HardwareGroups(abcd, e0, e1, m, std::make_integer_sequence<int, 20>());
        // Group 19 left the next e in e0.
        e0 = _mm_sha1nexte_epu32(e0, eBefore);
        // With this sum and the e0 above, the registers hold the plain hash words again, as group
        // 0 of the next block requires.
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    // The same shuffle undoes itself and brings h[0] back to the lowest lane. With a count of zero
    // the words are written back unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// True when the processor reports SSSE3, SSE4.1 and the SHA extensions, the three sets named in
// QF_SHA1_TARGET. Running the hardware path without one of them would stop the program on an
// illegal instruction.
bool Sha1ProcessorHasInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    // Both flags are taken out here because the second query overwrites the same four variables.
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    // A processor that does not offer this query has no SHA extensions to report, so the answer is
    // no.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
}

// Set during start-up. Code that hashes before this initializer has run finds false and takes the
// portable path, with the same digest.
bool g_Sha1Hardware = Sha1ProcessorHasInstructions();
#else
bool g_Sha1Hardware = false;
#endif

// Hashes `count` consecutive 64-byte blocks into h.
void HashBlocks(uint32_t h[5], const uint8_t* blocks, size_t count)
{
#if QF_SHA1_HARDWARE
    // Tested once per call, not per block, so a long run of blocks stays in one loop.
    if (g_Sha1Hardware)
    {
        HashBlocksHardware(h, blocks, count);
        return;
    }
#endif
    for (; count > 0; --count, blocks += 64)
        HashBlock(h, blocks);
}

// Hashes the context's own block and marks it empty. The caller must have filled all 64 bytes.
void ProcessBlock(SHA1Context* context)
{
    HashBlocks(context->Intermediate_Hash, context->Message_Block, 1);
    context->Message_Block_Index = 0;
}

// 0x80, zeros, and the 64-bit bit length big-endian in the last eight bytes of a block.
void PadMessage(SHA1Context* context)
{
    uint8_t* block = context->Message_Block;
    // At most 63 here, as SHA1_Input hashes a block as soon as it is full, so there is room for
    // the marker byte.
    int index = context->Message_Block_Index;
    block[index++] = 0x80;
    // The length needs bytes 56 to 63. A tail of 55 bytes gives index 56 and still fits in one
    // block; a tail of 56 gives 57, so this block is filled with zeros and hashed, and the length
    // goes into a second one.
    if (index > 56)
    {
        std::memset(block + index, 0, 64 - index);
        ProcessBlock(context);
        // The local index has to be cleared as well; ProcessBlock resets just the one in the
        // context.
        index = 0;
    }
    std::memset(block + index, 0, 56 - index);
    // The length is written straight into the block and not passed through SHA1_Input, so the
    // padding does not count as message.
    for (int i = 0; i < 4; ++i)
    {
        block[56 + i] = static_cast<uint8_t>(context->Length_High >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(context->Length_Low >> (24 - 8 * i));
    }
    ProcessBlock(context);
}
} // namespace

// Turns the hardware path on or off and returns the earlier setting, which can be passed back to
// restore it. Asking for it has no effect on a processor without the instructions. Where the path
// is not built in, the result is false.
bool SHA1_SetProcessorInstructions(bool use)
{
#if QF_SHA1_HARDWARE
    const bool had = g_Sha1Hardware;
    g_Sha1Hardware = use && Sha1ProcessorHasInstructions();
    return had;
#else
    (void)use;
    return false;
#endif
}

// Required before the first input and before each new message. Zeroing the context clears the
// length, the block index and both flags, then the five starting words are set.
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
    // Tested first, so an empty piece succeeds even with a null pointer or after SHA1_Result.
    if (length == 0) return true;
    // A null pointer with a length is refused without marking the context, so the message can go
    // on.
    if (bytes == nullptr) return false;
    if (context->Computed || context->Corrupted)
    {
        // Adding to a finished message also makes later SHA1_Result calls fail, although the
        // digest was ready before.
        context->Corrupted = 1;
        return false;
    }
    // The message may hold at most 2^64 - 1 bits.
    uint64_t bits = uint64_t(context->Length_High) << 32 | context->Length_Low;
    // Dividing the room left avoids the overflow that length * 8 could have. With 2^64 - 16 bits
    // counted, 15 are left and 15 / 8 = 1 more byte is accepted. The test comes before any
    // hashing, so a refused piece adds nothing to the hash.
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
    // With 40 bytes waiting and 100 arriving, 24 fill the block, the next 64 are hashed from the
    // input and 12 wait for the next call.
    if (index > 0)
    {
        const size_t take = 64 - index < length ? 64 - index : length;
        std::memcpy(context->Message_Block + index, in, take);
        context->Message_Block_Index = static_cast<int_least16_t>(index + take);
        in += take;
        length -= take;
        // Still not full means the whole input was taken, so there is nothing left to hash.
        if (context->Message_Block_Index < 64) return true;
        ProcessBlock(context);
    }
    // May be zero, for instance when the input just filled the waiting block; HashBlocks then does
    // nothing.
    const size_t whole = length / 64;
    HashBlocks(context->Intermediate_Hash, in, whole);
    in += whole * 64;
    length -= whole * 64;
    // The block is empty at this point, either from the start or through ProcessBlock, so the rest
    // goes to its beginning.
    if (length > 0)
    {
        std::memcpy(context->Message_Block, in, length);
        context->Message_Block_Index = static_cast<int_least16_t>(length);
    }
    return true;
}

// Closes the message and leaves the digest in Intermediate_Hash. False means the context was
// spoiled and those words are no digest. Further calls return true without padding again, which
// would change the hash.
bool SHA1_Result(SHA1Context* context)
{
    if (context->Corrupted) return false;
    if (!context->Computed)
    {
        PadMessage(context);
        // The message is no longer needed in the context.
        std::memset(context->Message_Block, 0, sizeof context->Message_Block);
        // Cleared after PadMessage has written the length into the last block, not before.
        context->Length_Low = 0;
        context->Length_High = 0;
        // From here on SHA1_Input refuses more bytes, so the cleared length is not counted on from
        // zero.
        context->Computed = 1;
    }
    return true;
}

// Meaningful after SHA1_Result has returned true; before that the words are an intermediate state.
void SHA1_DigestToHex(const SHA1Context* context, char out[41])
{
    static const char kDigits[] = "0123456789abcdef";
    // Works on whole words from the highest four bits down: n = 0 shifts by 28, n = 7 by 0, so
    // 0x67452301 prints as "67452301". This is the big-endian order of the digest bytes, whatever
    // the machine's own order.
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 8; ++n)
            out[8 * i + n] = kDigits[(context->Intermediate_Hash[i] >> (28 - 4 * n)) & 15];
    out[40] = 0;
}
