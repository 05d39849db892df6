// Feeds arbitrary bytes to the GIF decoder (frame placement, colour maps, transparency, bleeding),
// seeded with GIFs from the test encoder.
#include "DataFile/ImageEncoders.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    datafile::GifImage gif;
    gif.screenWidth = 5;
    gif.screenHeight = 4;
    gif.left = 1;
    gif.top = 1;
    gif.width = 3;
    gif.height = 2;
    gif.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    gif.indices = {0, 1, 2, 3, 3, 1};
    gif.transparentIndex = 3;
    datafile::GifImage plain = gif;
    plain.transparentIndex = -1;
    ImageFuzz_Init(argc, argv, {datafile::EncodeGIF(gif), datafile::EncodeGIF(plain)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t w, h;
    uint8_t* pixels = ReadGIF(data, static_cast<uint32_t>(size), &w, &h, size % 2 == 0);
    ImageFuzz_Touch(pixels, w, h);
    FreeGIF(pixels);
    GetGIFSize(data, static_cast<uint32_t>(size), &w, &h);
    return 0;
}
