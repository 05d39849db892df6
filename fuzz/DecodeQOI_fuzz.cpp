// Feeds arbitrary bytes to the QOI container decoder, plain and bzip2-packed, seeded with
// containers from the test encoder.
#include "DataFile/ImageEncoders.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::vector<uint8_t> pixels = datafile::GradientRGBA(13, 7);
    const std::vector<uint8_t> fioq = datafile::EncodeQOI(pixels, 13, 7);
    ImageFuzz_Init(argc, argv, {fioq, datafile::PackQOI(fioq), datafile::EncodeQOI(datafile::SolidRGBA(40, 40, 7), 40, 40)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t w, h;
    uint8_t* pixels = DecodeQOI(data, static_cast<uint32_t>(size), &w, &h);
    ImageFuzz_Touch(pixels, w, h);
    FreeQOI(pixels);
    GetQOISize(data, static_cast<uint32_t>(size), &w, &h);
    return 0;
}
