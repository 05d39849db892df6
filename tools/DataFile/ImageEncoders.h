// Encoders of the image kinds the engine decodes, for test fixtures, fuzz seeds and benchmarks:
// PNG (libpng, any colour type and depth), the engine's QOI container and its bzip2-packed form,
// GIF (giflib), JPEG (libjpeg), ASTC (libastcenc) and the DDS, legacy PVR and raw-image wrappers.
// Pixels are RGBA8 unless said otherwise. A library failure throws std::runtime_error.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace datafile
{
struct PngImage
{
    int32_t width = 1;
    int32_t height = 1;
    int colourType = 6; // libpng's PNG_COLOR_TYPE_*
    int bitDepth = 8;
    // Samples as libpng takes them: rows packed to the bit depth (16-bit samples big-endian).
    std::vector<uint8_t> rows;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> transparency; // a tRNS chunk with these alpha values (palette images)
};
std::vector<uint8_t> EncodePNG(const PngImage& image);
std::vector<uint8_t> EncodePNG(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);

// "fioq" of the pixels, made with every operation of the container's table.
std::vector<uint8_t> EncodeQOI(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
// "2zoq": the "fioq" container packed with bzip2.
std::vector<uint8_t> PackQOI(const std::vector<uint8_t>& fioq);

struct GifImage
{
    int32_t screenWidth = 1, screenHeight = 1;
    int32_t left = 0, top = 0, width = 1, height = 1; // the first frame
    std::vector<std::array<uint8_t, 3>> palette;      // the global colour map (a power of two)
    std::vector<uint8_t> indices;                     // width x height
    int32_t transparentIndex = -1;
};
std::vector<uint8_t> EncodeGIF(const GifImage& image);

// `components` 1 (grey, from the red bytes), 3 (RGB) or 4 (CMYK bytes passed as they are).
std::vector<uint8_t> EncodeJPEG(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int components,
                                int quality = 95);

// An ASTC file of LDR blocks; `decoded` receives libastcenc's decode of the blocks when given.
std::vector<uint8_t> EncodeASTC(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, int blockWidth,
                                int blockHeight, std::vector<uint8_t>* decoded = nullptr);
// The block data of an ASTC file (its bytes after the 16-byte header).
std::vector<uint8_t> ASTCBlocks(const std::vector<uint8_t>& astcFile);

// A DDS file: the 128-byte header (a DX10 header for `dxgiFormat` >= 0), then `data`.
std::vector<uint8_t> MakeDDS(int32_t width, int32_t height, int32_t mipCount, uint32_t fourCC,
                             uint32_t pixelFormatFlags, int32_t blockWidth, int32_t blockHeight,
                             const std::vector<uint8_t>& data, int32_t dxgiFormat = -1);
std::vector<uint8_t> MakeRawImage(int32_t width, int32_t height, uint32_t kind, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> MakePVR(int32_t width, int32_t height, const std::vector<uint8_t>& data);

// Helpers for fixtures: a width x height image of one colour word (red in the low byte) / a
// gradient whose every pixel differs.
std::vector<uint8_t> SolidRGBA(int32_t width, int32_t height, uint32_t colour);
std::vector<uint8_t> GradientRGBA(int32_t width, int32_t height);
} // namespace datafile
