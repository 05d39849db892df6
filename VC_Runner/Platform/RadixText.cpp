/*
 * Converts an integer to text by collecting its digits lowest first, then copying them out
 * reversed after any sign.
 */
#include "Platform/RadixText.h"

char* IntToRadixString(int32_t value, char* buffer, int radix)
{
    if (buffer == nullptr) return nullptr;
    if (radix < 2 || radix > 36)
    {
        buffer[0] = '\0';
        return buffer;
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Work on the magnitude as unsigned so that INT32_MIN has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Radix 2 needs the most: INT32_MIN has magnitude 2^31, which is 32 digits.
    char digits[32];
    int count = 0;
    // Runs at least once, so 0 gives "0".
    do
    {
        digits[count++] = kDigits[magnitude % static_cast<uint32_t>(radix)];
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0) *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return buffer;
}
