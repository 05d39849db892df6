#include "Platform/CRC32.h"

#include <zlib.h>

#include <cstring>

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

uint32_t CRC32_Word64(uint64_t bytes)
{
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
    // bytes a step), then the first bytes go eight a step and the rest of them one at a time; a long
    // text goes on through zlib.
    const size_t length = std::strlen(text);
    const size_t head = length < kCRC32ShortText ? length : kCRC32ShortText;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto& t = kCRC32Slices.entries;
    uint32_t reg = 0xFFFFFFFFu;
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

uint32_t CRC32_StringOfLength(const char* text, size_t length)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    // A long text goes through the general form and its library steps.
    if (length > kCRC32ShortText) return CRC32_String(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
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
