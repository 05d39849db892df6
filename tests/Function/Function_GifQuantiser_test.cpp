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
// below and above the size that remembers answers; the eight-entry search (the one processors
// without AVX2 take) gives the same entries.
TEST(GifQuantiser, MapAllMatchesTheSearchForEveryPixel)
{
    for (int32_t count : {600, 4095, 4096, 200000})
    {
        const std::vector<uint8_t> rgba = GifQuantiserPixels(count, static_cast<uint32_t>(count));
        CGifQuantiser quantiser;
        ASSERT_TRUE(quantiser.Learn(rgba.data(), count, 10)) << count;
        std::vector<uint8_t> indices(static_cast<size_t>(count), 0xAA);
        quantiser.MapAll(rgba.data(), count, indices.data());
        int32_t wrong = 0, wrongByEights = 0;
        for (int32_t k = 0; k < count; ++k)
        {
            const uint8_t* p = &rgba[static_cast<size_t>(k) * 4];
            const int32_t searched = quantiser.Map(p[0], p[1], p[2]);
            wrong += indices[k] != searched;
            wrongByEights += quantiser.MapByEights(p[0], p[1], p[2]) != searched;
        }
        EXPECT_EQ(wrong, 0) << count << " pixels";
        EXPECT_EQ(wrongByEights, 0) << count << " pixels";
    }
}

namespace
{
// A 160 x 120 frame of smooth gradients with hard-edged blocks: many colours, each met a few times.
std::vector<uint8_t> GifQuantiserGradient()
{
    constexpr int32_t w = 160, h = 120;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const bool block = ((x / 20) + (y / 15)) % 5 == 0;
            p[0] = static_cast<uint8_t>(block ? 230 : x * 255 / w);
            p[1] = static_cast<uint8_t>(block ? 40 : y * 255 / h);
            p[2] = static_cast<uint8_t>(block ? 90 : (x + y) * 255 / (w + h));
            p[3] = 255;
        }
    return rgba;
}

uint64_t GifQuantiserFnv(const uint8_t* bytes, size_t count, uint64_t hash = 14695981039346656037ull)
{
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
} // namespace

// The palette and the indices that a gradient frame is given, at three sampling factors, stay
// those the quantiser has always given (their hashes), and every colour of a cube through the
// colour space maps as the single-colour search maps it.
TEST(GifQuantiser, LearnedPalettesAndIndicesStayTheSame)
{
    const struct
    {
        int32_t factor;
        uint64_t palette, indices;
    } cases[] = {
        {1, 0xbcf6477a9d426c2full, 0x0f4c0fd25899819full},
        {7, 0xd989215da0c5de43ull, 0x3fcad1853376f2e7ull},
        {30, 0x5c87218e2a263dc4ull, 0xdfa80ba3e4328ddfull},
    };
    const std::vector<uint8_t> frame = GifQuantiserGradient();
    const int32_t count = static_cast<int32_t>(frame.size() / 4);
    std::vector<uint8_t> cube;
    for (int32_t r = 0; r < 256; r += 7)
        for (int32_t g = 1; g < 256; g += 7)
            for (int32_t b = 2; b < 256; b += 7)
                cube.insert(cube.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255});
    const int32_t cubeCount = static_cast<int32_t>(cube.size() / 4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.factor);
        CGifQuantiser quantiser;
        ASSERT_TRUE(quantiser.Learn(frame.data(), count, c.factor));
        uint64_t palette = 14695981039346656037ull;
        for (int32_t i = 0; i < 256; ++i)
        {
            uint8_t rgb[3];
            quantiser.Colour(i, &rgb[0], &rgb[1], &rgb[2]);
            palette = GifQuantiserFnv(rgb, 3, palette);
        }
        std::vector<uint8_t> indices(static_cast<size_t>(count));
        quantiser.MapAll(frame.data(), count, indices.data());
        EXPECT_EQ(palette, c.palette);
        EXPECT_EQ(GifQuantiserFnv(indices.data(), indices.size()), c.indices);

        std::vector<uint8_t> cubeIndices(static_cast<size_t>(cubeCount));
        quantiser.MapAll(cube.data(), cubeCount, cubeIndices.data());
        int32_t wrong = 0;
        for (int32_t k = 0; k < cubeCount; ++k)
            wrong += cubeIndices[k] != quantiser.Map(cube[k * 4], cube[k * 4 + 1], cube[k * 4 + 2]);
        EXPECT_EQ(wrong, 0);
    }
}
