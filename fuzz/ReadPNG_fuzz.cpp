// Feeds arbitrary bytes to the PNG decoder (every colour type and depth, the global texture scale),
// seeded with PNGs of each layout from the test encoders.
#include <png.h>

#include "DataFile/ImageEncoders.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<uint8_t> pixels = datafile::GradientRGBA(9, 5);
    seeds.push_back(datafile::EncodePNG(pixels, 9, 5));
    datafile::PngImage palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.width = 3;
    palette.palette = {{1, 2, 3}, {4, 5, 6}};
    // One alpha for two colours: entry 0 gets alpha 9, and entry 1, past the end of the list,
    // stays opaque by the PNG rules.
    palette.transparency = {9};
    palette.rows = {0x01};
    palette.bitDepth = 1;
    seeds.push_back(datafile::EncodePNG(palette));
    datafile::PngImage grey16;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    grey16.width = 2;
    grey16.rows = {1, 2, 3, 4};
    seeds.push_back(datafile::EncodePNG(grey16));
    ImageFuzz_Init(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t count = static_cast<uint32_t>(size);
    int32_t w, h;
    // The scale outlives the call, so each input sets it again; taking it from the size makes a
    // replayed input behave the same.
    Texture_SetGlobalScale(size % 2 == 0 ? 1 : 4);
    uint8_t* pixels = LoadPNGFile(data, count, &w, &h, true);
    ImageFuzz_Touch(pixels, w, h);
    FreePNGFile(pixels);
    int32_t sw, sh;
    // The product is widened to 64 bits before the cap, so huge header sizes cannot overflow it:
    // 1024 x 1024 passes, 2048 x 1024 does not.
    if (GetPNGSize(data, count, &sw, &sh) && sw > 0 && sh > 0 && static_cast<int64_t>(sw) * sh <= (1 << 20))
    {
        std::vector<uint8_t> block(static_cast<size_t>(sw) * sh * 4);
        // The block was sized from GetPNGSize, so this also checks that both calls agree on the
        // size.
        ImageFuzz_Touch(ReadPNG(data, count, &w, &h, block.data()), w, h);
    }
    return 0;
}
