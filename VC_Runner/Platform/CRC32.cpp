#include "Platform/CRC32.h"

#include <zlib.h>

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define QF_CRC32_CLMUL 1
#define QF_CRC32_CLMUL_TARGET __attribute__((target("pclmul")))
#else
#define QF_CRC32_CLMUL 0
#endif

// zlib's tables are built once, by whichever thread comes first (maps for asynchronous events are
// made on other threads too).
void CRC32_InitTable()
{
    static const bool built = (get_crc_table() != nullptr);
    (void)built;
}

uint32_t CRC32_Update(uint32_t reg, const void* bytes, int32_t n)
{
    if (n <= 0 || bytes == nullptr) return reg;
    // zlib's crc32 keeps the complemented register of the same reflected polynomial, several bytes
    // at a time.
    return ~static_cast<uint32_t>(crc32(~reg, static_cast<const Bytef*>(bytes), static_cast<uInt>(n)));
}

uint32_t CRC32_Buffer(const void* bytes, int32_t n)
{
    return CRC32_Update(0xFFFFFFFFu, bytes, n);
}

namespace
{
// The tables of the reflected polynomial: entries[0] for a byte at a time, entries[k] for a byte
// followed by k more, so that eight bytes take one step of eight independent lookups.
struct CRC32SliceTables
{
    uint32_t entries[8][256];
    constexpr CRC32SliceTables() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                entries[k][i] = (entries[k - 1][i] >> 8) ^ entries[0][entries[k - 1][i] & 0xFFu];
    }
};
constexpr CRC32SliceTables kCRC32Slices{};
// Texts up to this many bytes are hashed here; longer ones go on through zlib, which also takes
// several bytes a step.
constexpr size_t kCRC32ShortText = 32;

// Four bytes as a little-endian number, whatever the machine's order.
uint32_t CRC32_Word(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

#if QF_CRC32_CLMUL
namespace
{
// The carry-less products' constants, each a polynomial of up to 33 coefficients in the reflected
// order (bit i the coefficient of x^(32 - i)): x^64 mod P, floor(x^64 / P) and P itself.
constexpr long long kCRC32X64ModP = 0x163CD6124;
constexpr long long kCRC32Mu = 0x1F7011641;
constexpr long long kCRC32Poly = 0x1DB710641;

bool CRC32_ProcessorHasClmul()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_PCLMUL) != 0;
}
const bool g_crc32HasClmul = CRC32_ProcessorHasClmul();
// Set before main; a hash taken earlier goes through the tables, which give the same value.
bool g_crc32Clmul = g_crc32HasClmul;

// The register after the eight bytes of `v` from a register of 0 (the register carried in is to be
// XORed into the four first bytes): v x^32 mod P in three carry-less products, the first four
// bytes' part folded down by x^64 mod P, and the 64 bits left reduced by Barrett's method.
QF_CRC32_CLMUL_TARGET inline uint32_t CRC32_ClmulStep(uint64_t v)
{
    const __m128i x = _mm_cvtsi64_si128(static_cast<long long>(v));
    const __m128i folds = _mm_set_epi64x(kCRC32Mu, kCRC32X64ModP);
    const __m128i poly = _mm_set_epi64x(0, kCRC32Poly);
    const __m128i low = _mm_set_epi64x(0, 0xFFFFFFFFll);
    const __m128i top = _mm_clmulepi64_si128(_mm_and_si128(x, low), folds, 0x00);
    const __m128i folded = _mm_xor_si128(top, _mm_srli_epi64(x, 32));
    const __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(folded, low), folds, 0x10);
    const __m128i product = _mm_clmulepi64_si128(_mm_and_si128(quotient, low), poly, 0x00);
    const auto remainder = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(folded, product)));
    return static_cast<uint32_t>(remainder >> 32);
}

// The register carried over the last k bytes (1..7), which lie in the top k bytes of `tail` with
// zeros below: the register meets the first four of them (its bytes past the k drop out of the
// word and come back shifted).
QF_CRC32_CLMUL_TARGET inline uint32_t CRC32_ClmulTail(uint32_t reg, uint64_t tail, size_t k)
{
    const uint64_t word = tail ^ (static_cast<uint64_t>(reg) << (8 * (8 - k)));
    return CRC32_ClmulStep(word) ^ static_cast<uint32_t>(static_cast<uint64_t>(reg) >> (8 * k));
}

// The register after the first `head` bytes of a text (at most kCRC32ShortText, at least 1): eight
// bytes a step, then the last ones in one step of their own, read without passing the text's end.
QF_CRC32_CLMUL_TARGET uint32_t CRC32_ClmulText(const unsigned char* p, size_t head)
{
    uint32_t reg = 0xFFFFFFFFu;
    size_t left = head;
    for (; left >= 8; left -= 8, p += 8)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        reg = CRC32_ClmulStep(word ^ reg);
    }
    if (left == 0) return reg;
    uint64_t bytes; // the last `left` bytes from byte 0 up
    if (head >= 8)
    {
        std::memcpy(&bytes, p + left - 8, 8);
        bytes >>= 8 * (8 - left);
    }
    else if (left >= 4)
    {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + left - 4, 4);
        bytes = first | static_cast<uint64_t>(last) << (8 * (left - 4));
    }
    else
        bytes = static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[left / 2]) << (8 * (left / 2)) |
                static_cast<uint64_t>(p[left - 1]) << (8 * (left - 1));
    return CRC32_ClmulTail(reg, bytes << (8 * (8 - left)), left);
}

// True when one of the bytes is zero.
inline bool CRC32_ClmulHasZeroByte64(uint64_t word)
{
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}
inline bool CRC32_ClmulHasZeroByte32(uint32_t word)
{
    return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}

// CRC32_StringOfLength of a text of 1 to 16 bytes with no NUL among them and its NUL right after
// them (a map key's usual case): *reg receives the register, from the text read in two loads of it
// that may overlap, and one or two steps. False, with *reg unset, for any other text.
[[gnu::always_inline]] QF_CRC32_CLMUL_TARGET inline bool CRC32_ClmulShortText(const unsigned char* p,
                                                                              size_t length, uint32_t* reg)
{
    if (length - 1 > 15 || p[length] != 0) return false;
    if (length >= 8)
    {
        uint64_t first, last;
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + length - 8, 8);
        if (CRC32_ClmulHasZeroByte64(first) || CRC32_ClmulHasZeroByte64(last)) return false;
        const uint32_t head = CRC32_ClmulStep(first ^ 0xFFFFFFFFu);
        const size_t k = length - 8;
        if (k == 0)
            *reg = head;
        else if (k == 8)
            *reg = CRC32_ClmulStep(last ^ head);
        else
            // The last k bytes are the top k of the last load.
            *reg = CRC32_ClmulTail(head, last >> (8 * (8 - k)) << (8 * (8 - k)), k);
        return true;
    }
    uint64_t bytes; // the text's bytes from byte 0 up
    if (length >= 4)
    {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        if (CRC32_ClmulHasZeroByte32(first) || CRC32_ClmulHasZeroByte32(last)) return false;
        bytes = first | static_cast<uint64_t>(last) << (8 * (length - 4));
    }
    else
    {
        if (p[0] == 0 || p[length / 2] == 0 || p[length - 1] == 0) return false;
        bytes = static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[length / 2]) << (8 * (length / 2)) |
                static_cast<uint64_t>(p[length - 1]) << (8 * (length - 1));
    }
    *reg = CRC32_ClmulTail(0xFFFFFFFFu, bytes << (8 * (8 - length)), length);
    return true;
}
} // namespace
#endif

bool CRC32_UseCarryless(bool on)
{
#if QF_CRC32_CLMUL
    const bool was = g_crc32Clmul;
    g_crc32Clmul = on && g_crc32HasClmul;
    return was;
#else
    (void)on;
    return false;
#endif
}

uint32_t CRC32_Word64(uint64_t bytes)
{
#if QF_CRC32_CLMUL
    if (g_crc32Clmul) return CRC32_ClmulStep(bytes ^ 0xFFFFFFFFu);
#endif
    const auto& t = kCRC32Slices.entries;
    const uint32_t low = static_cast<uint32_t>(bytes) ^ 0xFFFFFFFFu;
    const uint32_t high = static_cast<uint32_t>(bytes >> 32);
    return t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
           t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    // Map keys and names are short: the end is found first (the C library's search takes many
    // bytes a step), then the first bytes go eight a step (in carry-less products where the
    // processor has them, else through the tables) and the rest of them one at a time; a long text
    // goes on through zlib.
    const size_t length = std::strlen(text);
    const size_t head = length < kCRC32ShortText ? length : kCRC32ShortText;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t reg = 0xFFFFFFFFu;
#if QF_CRC32_CLMUL
    if (g_crc32Clmul)
    {
        reg = head == 0 ? reg : CRC32_ClmulText(p, head);
        if (length == head) return reg;
        return CRC32_Update(reg, text + head, static_cast<int32_t>(length - head));
    }
#endif
    const auto& t = kCRC32Slices.entries;
    size_t left = head;
    for (; left >= 8; left -= 8, p += 8)
    {
        const uint32_t low = CRC32_Word(p) ^ reg;
        const uint32_t high = CRC32_Word(p + 4);
        reg = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
              t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    for (; left > 0; --left, ++p)
        reg = t[0][(reg ^ *p) & 0xFFu] ^ (reg >> 8);
    if (length == head) return reg;
    return CRC32_Update(reg, text + head, static_cast<int32_t>(length - head));
}

namespace
{
// True when one of the bytes is zero.
bool CRC32_HasZeroByte64(uint64_t word)
{
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}
bool CRC32_HasZeroByte32(uint32_t word)
{
    return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}

// The register carried on one byte at a time up to the text's NUL.
uint32_t CRC32_BytesToNul(uint32_t reg, const unsigned char* p)
{
    const auto& t = kCRC32Slices.entries;
    for (; *p != 0; ++p)
        reg = t[0][(reg ^ *p) & 0xFFu] ^ (reg >> 8);
    return reg;
}
} // namespace

// With the carry-less products allowed in it (used only where the processor has them), so that
// a short text's steps stand inline here.
#if QF_CRC32_CLMUL
QF_CRC32_CLMUL_TARGET
#endif
uint32_t CRC32_StringOfLength(const char* text, size_t length)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    // A long text goes through the general form and its library steps.
    if (length > kCRC32ShortText) return CRC32_String(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
#if QF_CRC32_CLMUL
    uint32_t shortReg;
    if (g_crc32Clmul && CRC32_ClmulShortText(p, length, &shortReg)) return shortReg;
#endif
    const auto& t = kCRC32Slices.entries;
    uint32_t reg = 0xFFFFFFFFu;
    size_t left = length;
    for (; left >= 8; left -= 8, p += 8)
    {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof(word));
        // A NUL among the bytes the length covers ends the text there.
        if (CRC32_HasZeroByte64(word)) return CRC32_BytesToNul(reg, p);
        const uint32_t low = CRC32_Word(p) ^ reg;
        const uint32_t high = CRC32_Word(p + 4);
        reg = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
              t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
    }
    if (left >= 4)
    {
        const uint32_t word = CRC32_Word(p);
        if (CRC32_HasZeroByte32(word)) return CRC32_BytesToNul(reg, p);
        const uint32_t w = word ^ reg;
        reg = t[3][w & 0xFFu] ^ t[2][(w >> 8) & 0xFFu] ^ t[1][(w >> 16) & 0xFFu] ^ t[0][w >> 24];
        p += 4;
        left -= 4;
    }
    for (; left > 0; --left, ++p)
    {
        if (*p == 0) return reg;
        reg = t[0][(reg ^ *p) & 0xFFu] ^ (reg >> 8);
    }
    if (*p == 0) return reg;
    // A text longer than its length said goes on as CRC32_String takes it.
    return CRC32_Update(reg, p, static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(p))));
}
