// Feeds arbitrary bytes to the JPEG decoder (truncated and damaged streams end as failed decodes),
// seeded with grey, RGB and CMYK JPEGs from the test encoder.
#include "DataFile/ImageEncoders.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::vector<uint8_t> pixels = datafile::GradientRGBA(16, 16);
    ImageFuzz_Init(argc, argv,
                   {datafile::EncodeJPEG(pixels, 16, 16, 1, 80), datafile::EncodeJPEG(pixels, 16, 16, 3, 80),
                    datafile::EncodeJPEG(pixels, 16, 16, 4, 80)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t w, h;
    uint8_t* pixels = ReadJPEG(data, static_cast<uint32_t>(size), &w, &h);
    ImageFuzz_Touch(pixels, w, h);
    FreeJPEG(pixels);
    GetJPEGSize(data, static_cast<uint32_t>(size), &w, &h);
    return 0;
}
