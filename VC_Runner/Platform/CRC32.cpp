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
// The byte table of the reflected polynomial, for the short texts hashed a byte at a time.
struct CRC32ByteTable
{
    uint32_t entries[256];
    constexpr CRC32ByteTable() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr CRC32ByteTable kCRC32Bytes{};
// Texts up to this many bytes are hashed while their end is looked for; longer ones go on through
// zlib, which takes several bytes a step.
constexpr int32_t kCRC32ShortText = 32;
} // namespace

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    // Map keys and names are short: one pass finds the end and carries the register.
    uint32_t reg = 0xFFFFFFFFu;
    for (int32_t i = 0; i < kCRC32ShortText; ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0) return reg;
        reg = kCRC32Bytes.entries[(reg ^ byte) & 0xFFu] ^ (reg >> 8);
    }
    const char* rest = text + kCRC32ShortText;
    return CRC32_Update(reg, rest, static_cast<int32_t>(std::strlen(rest)));
}
