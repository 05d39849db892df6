#include "Platform/CRC32.h"

namespace
{
uint32_t g_table[256];

inline uint32_t Step(uint32_t reg, unsigned char b)
{
    return g_table[(reg ^ b) & 0xFF] ^ (reg >> 8);
}

bool BuildTable()
{
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_table[n] = c;
    }
    return true;
}
} // namespace

// Maps for asynchronous events are made on other threads too: the table is built once, by whichever
// thread comes first, and the others wait for it.
void CRC32_InitTable()
{
    static const bool built = BuildTable();
    (void)built;
}

uint32_t CRC32_Buffer(const void* bytes, int32_t n)
{
    uint32_t reg = 0xFFFFFFFFu;
    if (n <= 0 || bytes == nullptr) return reg;
    CRC32_InitTable();
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int32_t i = 0; i < n; ++i)
        reg = Step(reg, p[i]);
    return reg;
}

uint32_t CRC32_String(const char* text)
{
    uint32_t reg = 0xFFFFFFFFu;
    if (text == nullptr || *text == '\0') return reg;
    CRC32_InitTable();
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        reg = Step(reg, *p);
    return reg;
}
