#include "Support/Support_Base64.h"

#include <climits>

#include "Platform/ErrorRaiser.h"

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an accepted character, or -1 for any other byte (including '=' and NUL).
int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The number of accepted characters before the first one that is not (the NUL stops it too).
int64_t AcceptedLength(const char* text)
{
    int64_t n = 0;
    if (text == nullptr) return 0;
    while (SextetOf(static_cast<unsigned char>(text[n])) >= 0)
        ++n;
    return n;
}
} // namespace

int base64_encode(const unsigned char* bytes, int n, char* buffer, int bufferSize)
{
    if (n < 0 || bytes == nullptr) n = 0;
    int64_t encoded = 4 * ((static_cast<int64_t>(n) + 2) / 3);
    // The NUL needs room as well.
    if (buffer == nullptr || encoded >= bufferSize)
    {
        ErrorRaiser_Raise(
            "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer "
            "size %d\n",
            encoded > INT_MAX ? INT_MAX : static_cast<int>(encoded), bufferSize);
        return -1;
    }
    char* out = buffer;
    int i = 0;
    for (; i + 3 <= n; i += 3)
    {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    int rest = n - i;
    if (rest > 0)
    {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
    return static_cast<int>(out - buffer);
}

int base64_decode(const char* text, int capacity, unsigned char* out, bool textMode)
{
    if (out == nullptr || capacity < 0) capacity = 0;
    // In text mode the last byte of the capacity is the NUL's.
    int64_t limit = textMode ? capacity - 1 : capacity;
    int64_t pos = 0;
    auto put = [&](unsigned char b)
    {
        if (pos < limit) out[pos++] = b;
    };

    if (text != nullptr)
    {
        // Each character is read only after the one before it was accepted, so the read never passes
        // the NUL.
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        int s[4];
        int k = 0;
        while ((s[k] = SextetOf(*p)) >= 0)
        {
            ++p;
            if (++k == 4)
            {
                put(static_cast<unsigned char>((s[0] << 2) | (s[1] >> 4)));
                put(static_cast<unsigned char>((s[1] << 4) | (s[2] >> 2)));
                put(static_cast<unsigned char>((s[2] << 6) | s[3]));
                k = 0;
            }
        }
        if (k >= 2) put(static_cast<unsigned char>((s[0] << 2) | (s[1] >> 4)));
        if (k == 3) put(static_cast<unsigned char>((s[1] << 4) | (s[2] >> 2)));
    }
    if (textMode && capacity >= 1) out[pos] = '\0';
    return static_cast<int>(pos);
}

int base64_decoded_length(const char* text)
{
    int64_t accepted = AcceptedLength(text);
    int64_t rest = accepted % 4;
    int64_t length = 3 * (accepted / 4) + (rest >= 2 ? rest - 1 : 0);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}
