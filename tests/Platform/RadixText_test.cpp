/*
 * Checks IntToRadixString in two ways: against a table of exact texts, and by having strtol read
 * its output back in each radix from 2 to 36. A radix outside that range must give an empty
 * string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "Platform/RadixText.h"

TEST(RadixText, DigitsSignAndBadRadix)
{
    struct Case
    {
        int32_t value;
        int radix;
        std::string text;
    } cases[] = {
        {-255, 16, "-ff"},
        {255, 16, "ff"},
        {0, 10, "0"},
        {0, 2, "0"},
        {35, 36, "z"},
        {INT32_MAX, 36, "zik0zj"},
        {INT32_MIN, 10, "-2147483648"},
        {INT32_MIN, 2, "-1" + std::string(31, '0')},
        {-1, 2, "-1"},
        {7, 1, ""},
        {7, 37, ""},
        {7, 0, ""},
        {7, -16, ""},
    };
    for (const auto& c : cases)
    {
        char buffer[kRadixTextMax];
        // The marker makes a bad radix prove that it wrote a terminator, since an untouched buffer
        // would start with x.
        buffer[0] = 'x';
        EXPECT_EQ(IntToRadixString(c.value, buffer, c.radix), buffer);
        EXPECT_EQ(std::string(buffer), c.text) << c.value << " radix " << c.radix;
    }
}

TEST(RadixText, ReadsBackWithStrtolInEveryRadix)
{
    const int32_t values[] = {1, -1, 2, 9, 10, 36, 1000, -4096, 123456789, -987654321, INT32_MAX, INT32_MIN};
    for (int radix = 2; radix <= 36; ++radix)
        for (int32_t v : values)
        {
            char buffer[kRadixTextMax];
            IntToRadixString(v, buffer, radix);
            char* end = nullptr;
            EXPECT_EQ(std::strtol(buffer, &end, radix), v) << buffer << " radix " << radix;
            // strtol also stops quietly at a stray character, so the value alone would not show
            // trailing rubbish.
            EXPECT_EQ(*end, '\0');
        }
}
