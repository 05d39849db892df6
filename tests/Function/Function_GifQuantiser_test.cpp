#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Function/Function_GifQuantiser.h"

namespace
{
// RGBA pixels: runs of random lengths, a colour repeating now and then (from a small set, so the
// remembered answers are used), and many colours met once (so the table's slots are taken over).
std::vector<uint8_t> GifQuantiserPixels(int32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(count) * 4);
    while (rgba.size() < static_cast<size_t>(count) * 4)
    {
        const uint32_t colour = rng() % 3 == 0 ? rng() % 64 * 0x030507u : rng();
        for (uint32_t run = 1 + rng() % 4; run > 0 && rgba.size() < static_cast<size_t>(count) * 4; --run)
            for (int c = 0; c < 4; ++c)
                rgba.push_back(static_cast<uint8_t>(colour >> (8 * c)));
    }
    return rgba;
}
} // namespace

// Mapping a whole frame gives every pixel the palette entry the search gives its colour, for frames
// below and above the size that remembers answers.
TEST(GifQuantiser, MapAllMatchesTheSearchForEveryPixel)
{
    for (int32_t count : {600, 4095, 4096, 200000})
    {
        const std::vector<uint8_t> rgba = GifQuantiserPixels(count, static_cast<uint32_t>(count));
        CGifQuantiser quantiser;
        ASSERT_TRUE(quantiser.Learn(rgba.data(), count, 10)) << count;
        std::vector<uint8_t> indices(static_cast<size_t>(count), 0xAA);
        quantiser.MapAll(rgba.data(), count, indices.data());
        int32_t wrong = 0;
        for (int32_t k = 0; k < count; ++k)
        {
            const uint8_t* p = &rgba[static_cast<size_t>(k) * 4];
            wrong += indices[k] != quantiser.Map(p[0], p[1], p[2]);
        }
        EXPECT_EQ(wrong, 0) << count << " pixels";
    }
}
