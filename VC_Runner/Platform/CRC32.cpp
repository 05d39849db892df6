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

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return CRC32_Update(0xFFFFFFFFu, text, static_cast<int32_t>(std::strlen(text)));
}
