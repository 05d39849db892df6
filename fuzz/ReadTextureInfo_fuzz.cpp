// Feeds arbitrary bytes to the header readers of the kinds uploaded as they are (DDS, ASTC, PVR and
// the engine's raw image) through ReadTextureInfo, and to ReadDDSHeader and CopyDDSData, seeded
// with files of each kind.
#include "DataFile/ImageEncoders.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::vector<uint8_t> pixels = datafile::GradientRGBA(8, 8);
    const std::vector<uint8_t> astc = datafile::EncodeASTC(pixels, 8, 8, 4, 4);
    ImageFuzz_Init(argc, argv,
                   {astc, datafile::MakeDDS(8, 8, 1, 0xFFFFFFFFu, 4, 4, 4, datafile::ASTCBlocks(astc)),
                    datafile::MakeDDS(8, 8, 1, 0, 4, 0, 0, std::vector<uint8_t>(64), 98),
                    datafile::MakePVR(8, 8, std::vector<uint8_t>(32)), datafile::MakeRawImage(8, 8, 0, pixels),
                    datafile::MakeRawImage(8, 8, 1, std::vector<uint8_t>(128))});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t count = static_cast<uint32_t>(size);
    CGLTexture* texture = CreateTextureFromImageData(data, count, nullptr, 6, 1);
    if (texture->width < 0 || texture->height < 0 || texture->width > 1024 || texture->height > 1024) __builtin_trap();
    DeleteTexture(texture);
    int32_t w, h, mips, format = 6, bw, bh;
    ReadDDSHeader(data, count, &w, &h, &mips, &format, &bw, &bh);
    uint32_t dataBytes = 0;
    uint8_t* copy = CopyDDSData(data, count, &dataBytes);
    if (copy != nullptr && dataBytes > 0 && (copy[0] != data[size - dataBytes])) __builtin_trap();
    FreeDDSData(copy);
    ImageASTCHeader header;
    if (ReadASTCHeader(data, count, &header) && header.dataBytes == 0) __builtin_trap();
    return 0;
}
