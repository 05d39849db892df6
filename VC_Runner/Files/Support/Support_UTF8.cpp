/*
 * Decodes, encodes, counts and searches UTF-8 text. Decoding is lenient: it derives a length from
 * the lead byte and does not reject malformed sequences. The whitespace test and the backward
 * search both decode through a copy of the pointer, while counting only looks for bytes that are
 * not continuations.
 */
#include "Support/Support_UTF8.h"

#include <cstdint>
#include <cstring>

namespace
{
inline bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}
} // namespace

// On the terminator this returns 0 and still advances by one, so a loop must stop on 0 before
// decoding again.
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
        // Must precede the 0x20 test, since lead bytes F0 to F7 have that bit set too. E2 82 AC
        // takes the three-byte branch and gives 0x20AC.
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
    // Missing bytes count as zero bits: E2 82 followed by the terminator gives 0x2080.
    for (int missing = used; missing < length; ++missing)
        cp <<= 6;
    *cursor += used;
    return cp;
}

// Writes no terminator; the caller needs room for up to four bytes.
void UTF8_EncodeChar(char** cursor, uint32_t c)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(*cursor);
    int length;
    if (c < 0x80)
    {
        out[0] = static_cast<unsigned char>(c);
        length = 1;
    }
    else if (c < 0x800)
    {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 2;
    }
    else if (c < 0x10000)
    {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 3;
    }
    else
    {
        out[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        length = 4;
    }
    *cursor += length;
}

int32_t UTF8_LengthBytes(const char* text, size_t bytes)
{
    if (text == nullptr) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + bytes;
    size_t continuation = 0;
    // Byte by byte to an 8-byte boundary, then whole words that lie inside the text, then the tail:
    // no read ever leaves the text's bytes.
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 7) != 0)
        continuation += IsContinuation(*p++) ? 1 : 0;
    // Shifting left by one brings each byte's bit 6 under its bit 7. Bits crossing into a
    // neighbouring byte land in bit 0 and are masked off, so byte order does not matter.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    while (end - p >= 8)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        // Bit 7 set and bit 6 clear in the same byte.
        continuation += static_cast<size_t>(__builtin_popcountll(word & ~(word << 1) & kHigh));
        p += 8;
    }
    while (p < end)
        continuation += IsContinuation(*p++) ? 1 : 0;
    // Each character has one byte that is not a continuation: C3 A9 61 is 3 bytes less 1, so 2
    // characters.
    return static_cast<int32_t>(bytes - continuation);
}

int32_t UTF8_Length(const char* text)
{
    if (text == nullptr) return 0;
    return UTF8_LengthBytes(text, std::strlen(text));
}

int UTF8_IsWhitespace(const char* p)
{
    if (p == nullptr || *p == 0) return 0;
    const char* cursor = p;
    uint32_t c = UTF8_DecodeChar(&cursor);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
    if (c < 0x80) return 0;
    switch (c)
    {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x180E:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x2060:
        case 0x3000:
        case 0xFEFF:
            return 1;
        default:
            return (c >= 0x2000 && c <= 0x200D) ? 1 : 0;
    }
}

// The search starts at the terminator, so passing 0 as either character returns the end of the
// text.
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
