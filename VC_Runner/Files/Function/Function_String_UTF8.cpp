#include "Function/Function_String_UTF8.h"

#include <cstring>

namespace
{
inline bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
} // namespace

uint32_t UTF8_DecodeChar(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    uint32_t b0 = p[0];
    int length;
    uint32_t cp;
    if (b0 < 0x80)
    {
        length = 1;
        cp = b0;
    }
    else if ((b0 & 0xF8) == 0xF0)
    {
        length = 4;
        cp = b0 & 0x07;
    }
    else if (b0 & 0x20)
    {
        length = 3;
        cp = b0 & 0x0F;
    }
    else
    {
        length = 2;
        cp = b0 & 0x1F;
    }
    // Following bytes are taken as they are, but a truncated sequence stops at the terminator so the
    // cursor never leaves the text.
    int used = 1;
    for (; used < length && p[used] != 0; ++used)
        cp = (cp << 6) | (p[used] & 0x3F);
    for (int missing = used; missing < length; ++missing)
        cp <<= 6;
    *cursor += used;
    return cp;
}

const char* UTF8_FindLastOf(const char* text, uint32_t a, uint32_t b)
{
    if (text == nullptr) return nullptr;
    const char* p = text + std::strlen(text);
    for (;;)
    {
        const char* at = p;
        uint32_t cp = UTF8_DecodeChar(&at);
        if (cp == a || cp == b) return p;
        if (p == text) return nullptr;
        // Step back to the previous lead or ASCII byte, never before the start of the text.
        --p;
        while (p > text && IsContinuation(static_cast<unsigned char>(*p)))
            --p;
    }
}
