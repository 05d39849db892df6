// The image decoders over fixtures made by the encoders of tools/DataFile: PNG layouts and the
// global texture scale, the QOI container's operations and its packed form, GIF frames and
// transparency, JPEG component counts and truncation, and the DDS header check.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "DataFile/ImageEncoders.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/MemoryManager.h"

namespace
{
using Pixels = std::vector<uint8_t>;
using RGBA = std::array<uint8_t, 4>;

// The result of one decode, owned by the test. ok follows the returned pointer alone, so sizes can
// be checked separately after a failure.
struct Decoded
{
    Pixels pixels;
    int32_t width = -1, height = -1;
    bool ok = false;
};

// Copies a decoder's block out and frees it with the decoder's own free.
Decoded Take(uint8_t* block, int32_t width, int32_t height, void (*release)(uint8_t*))
{
    Decoded d;
    // The sizes are kept even when the block is null, because the failure tests check that the
    // decoder wrote -1 to them.
    d.width = width;
    d.height = height;
    d.ok = block != nullptr;
    // Every decoder returns four bytes per pixel. The cast comes first so that the product is
    // computed in size_t.
    if (block != nullptr) d.pixels.assign(block, block + static_cast<size_t>(width) * height * 4);
    // Runs on failure too, so each free function passed in has to accept null.
    release(block);
    return d;
}

Decoded DecodePng(const Pixels& bytes, bool scalable = false)
{
    // Left uninitialised on purpose of the contract: the decoder must write both on success and on
    // failure. The other helpers below rely on the same.
    int32_t w, h;
    uint8_t* p = LoadPNGFile(bytes.data(), static_cast<uint32_t>(bytes.size()), &w, &h, scalable);
    return Take(p, w, h, FreePNGFile);
}

Decoded DecodeQoi(const Pixels& bytes)
{
    int32_t w, h;
    // One entry point serves both the plain container and the packed one.
    uint8_t* p = DecodeQOI(bytes.data(), static_cast<uint32_t>(bytes.size()), &w, &h);
    return Take(p, w, h, FreeQOI);
}

Decoded DecodeGif(const Pixels& bytes, bool bleed)
{
    int32_t w, h;
    uint8_t* p = ReadGIF(bytes.data(), static_cast<uint32_t>(bytes.size()), &w, &h, bleed);
    return Take(p, w, h, FreeGIF);
}

Decoded DecodeJpeg(const Pixels& bytes)
{
    int32_t w, h;
    uint8_t* p = ReadJPEG(bytes.data(), static_cast<uint32_t>(bytes.size()), &w, &h);
    return Take(p, w, h, FreeJPEG);
}

Pixels Cut(Pixels bytes, size_t keep)
{
    // keep is below the full size in the cases here; a larger value would append zero bytes
    // instead of cutting.
    bytes.resize(keep);
    return bytes;
}

RGBA At(const Decoded& d, int32_t x, int32_t y)
{
    // Rows are packed with no padding: in an image 4 wide, pixel (2, 1) starts at (1 * 4 + 2) * 4
    // = 24. The decode must have succeeded and the point must lie inside the image.
    const uint8_t* p = &d.pixels[(static_cast<size_t>(y) * d.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The scale is global to the process. The destructor puts back 1 even when an assertion leaves the
// test early, so later tests decode at full size.
class ScaleScope
{
  public:
    explicit ScaleScope(int32_t scale) { Texture_SetGlobalScale(scale); }
    ~ScaleScope() { Texture_SetGlobalScale(1); }
};

// Builds a container by hand: a 12-byte header of magic, width, height and operation length, then
// the operations. The sizes are not checked against the operations, which lets tests build invalid
// files.
Pixels QoiContainer(uint16_t w, uint16_t h, const Pixels& ops)
{
    Pixels out = {'f', 'i', 'o', 'q', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
                  static_cast<uint8_t>(h >> 8)};
    // The length counts the operation bytes only and goes out least significant byte first: 2
    // becomes 2, 0, 0, 0.
    const uint32_t n = static_cast<uint32_t>(ops.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), ops.begin(), ops.end());
    return out;
}

TEST(ImageDecode, PngLayoutsComeOutAsRgba8)
{
    // Fields that are not set keep their defaults; apart from the 1-bit image, each fixture is a
    // single pixel.
    datafile::PngImage palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}};
    palette.rows = {0};
    // Copied from the palette image, so the transparency entry is the only difference between the
    // two cases.
    datafile::PngImage paletteAlpha = palette;
    paletteAlpha.transparency = {77};
    datafile::PngImage grey;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.rows = {100};
    datafile::PngImage rgba16;
    rgba16.bitDepth = 16;
    // PNG stores 16-bit samples high byte first, and the decoder keeps the high byte: 0x1234
    // becomes 0x12.
    rgba16.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    datafile::PngImage grey1;
    grey1.colourType = PNG_COLOR_TYPE_GRAY;
    grey1.bitDepth = 1;
    grey1.width = 8;
    // A set bit has to be expanded to 255, not passed on as 1.
    grey1.rows = {0xB0}; // 1 0 1 1 0 0 0 0
    datafile::PngImage greyAlpha;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {40, 90};
    datafile::PngImage rgb;
    rgb.colourType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {1, 2, 3};
    struct Case
    {
        const char* what;
        datafile::PngImage image;
        std::vector<RGBA> expected;
    } cases[] = {
        {"palette with tRNS", paletteAlpha, {{10, 20, 30, 77}}},
        {"palette without tRNS", palette, {{10, 20, 30, 255}}},
        {"grey", grey, {{100, 100, 100, 255}}},
        {"grey with alpha", greyAlpha, {{40, 40, 40, 90}}},
        {"RGB", rgb, {{1, 2, 3, 255}}},
        {"16-bit RGBA", rgba16, {{0x12, 0x56, 0x9A, 0xDE}}},
        {"1-bit grey",
         grey1,
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
          {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Decoded d = DecodePng(datafile::EncodePNG(c.image));
        ASSERT_TRUE(d.ok);
        // Stops the test on a wrong width, since the loop below reads that many pixels from the
        // row.
        ASSERT_EQ(d.width, c.image.width);
        for (size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(At(d, static_cast<int32_t>(x), 0), c.expected[x]) << "pixel " << x;
    }
}

TEST(ImageDecode, PngFailuresGiveNull)
{
    const Pixels good = datafile::EncodePNG(datafile::GradientRGBA(8, 8), 8, 8);
    Pixels corrupt = good;
    // Inverts one byte in the middle of the file. PNG chunks carry a CRC, so the change has to be
    // noticed.
    corrupt[corrupt.size() / 2] ^= 0xFF;
    // Seven bytes are less than the 8-byte signature. Forty end inside the header of the second
    // chunk, as signature and IHDR take 33. Dropping 20 removes the 12 bytes of IEND and the last
    // 8 of the chunk before it.
    const Pixels cases[] = {Pixels(good.begin(), good.begin() + 7), Pixels(good.begin(), good.begin() + 40),
                            Pixels(good.begin(), good.end() - 20), corrupt, Pixels{'G', 'I', 'F', '8'}};
    for (const Pixels& bytes : cases)
    {
        Decoded d = DecodePng(bytes);
        EXPECT_FALSE(d.ok);
        // Failure is reported in the sizes as well as by the null block.
        EXPECT_EQ(d.width, -1);
        EXPECT_EQ(d.height, -1);
    }
    int32_t w, h;
    // The size can be read without decoding the pixels.
    EXPECT_TRUE(GetPNGSize(good.data(), static_cast<uint32_t>(good.size()), &w, &h));
    EXPECT_EQ(w, 8);
}

TEST(ImageDecode, GlobalTextureScaleHalvesScalableImages)
{
    // A scale of 4 means halving twice.
    ScaleScope scale(4);
    struct Case
    {
        int32_t w, h;
        bool scalable;
        // 256 x 128 becomes 64 x 32. An image with a side of 1 keeps its full size, even when the
        // other side could still be halved, and so does one that is not marked scalable.
        int32_t expectedW, expectedH;
    } cases[] = {{256, 128, true, 64, 32}, {1, 64, true, 1, 64}, {256, 128, false, 256, 128}, {8, 1, true, 8, 1}};
    for (const Case& c : cases)
    {
        Decoded d = DecodePng(datafile::EncodePNG(datafile::SolidRGBA(c.w, c.h, 0xFF336699u), c.w, c.h), c.scalable);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.expectedW);
        EXPECT_EQ(d.height, c.expectedH);
        // The colour constant has red in its lowest byte, so 0xFF336699 reads 99, 66, 33, FF.
        // Averaging leaves a solid colour unchanged, and the last pixel shows that the scaled
        // image is filled to its end.
        EXPECT_EQ(At(d, d.width - 1, d.height - 1), (RGBA{0x99, 0x66, 0x33, 0xFF}));
    }
}

TEST(ImageDecode, ScaleImageBoxAveragesTwoByTwo)
{
    // Four pixels whose channel sums are 401, 41, 4 and 764. The first and second do not divide by
    // 4, so rounding would show.
    const uint8_t source[2 * 2 * 4] = {0, 0, 0, 0, 100, 10, 1, 255, 200, 20, 3, 255, 101, 11, 0, 254};
    uint8_t out[4];
    // The destination size and buffer come before those of the source.
    ScaleImageBox(1, 1, out, 2, 2, source);
    // Integer division drops the remainder: 401 / 4 = 100. Each channel is averaged on its own,
    // and colour is not weighted by alpha.
    EXPECT_EQ(out[0], (0 + 100 + 200 + 101) / 4);
    EXPECT_EQ(out[1], (0 + 10 + 20 + 11) / 4);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], (255 + 255 + 254) / 4);
}

TEST(ImageDecode, QoiOperations)
{
    // Decoding starts from opaque black. A short run holds its length less 1 in the low bits, so
    // 0x41 is 2 pixels; a long run spreads its length less 33 over two bytes, so 0x60 0x00 is 33
    // pixels. In a channel replacement the low four bits select red, green, blue and alpha in that
    // order: 0xF5 takes new green and alpha values from the next two bytes.
    struct Case
    {
        const char* what;
        uint16_t w;
        Pixels ops;
        // Pairs of pixel index and colour, so a long run is checked only where it ends and where
        // the next operation begins.
        std::vector<std::pair<int32_t, RGBA>> expected;
    } cases[] = {
        // 10 10 00 00: red -2 from the start pixel; stored at (254 ^ 255) & 63 = 1, which op 0x01 reads.
        {"small delta and the table", 3, {0xA0, 0xF8, 0x05, 0x01}, {{0, {254, 0, 0, 255}}, {1, {5, 0, 0, 255}}, {2, {254, 0, 0, 255}}}},
        {"long run of 33", 34, {0x60, 0x00, 0xA0}, {{32, {0, 0, 0, 255}}, {33, {254, 0, 0, 255}}}},
        {"short run", 3, {0x41, 0xA0}, {{1, {0, 0, 0, 255}}, {2, {254, 0, 0, 255}}}},
        {"a run stops at the last pixel", 20, {0x7F, 0xFF}, {{19, {0, 0, 0, 255}}}},
        // 110 00011, 1111 1110: red +3, green -1, blue -2.
        {"5-4-4 delta", 1, {0xC3, 0xFE}, {{0, {3, 255, 254, 255}}}},
        // 1110 0000, 1 00001 11, 111 11111: red +1, green +1, blue -1, alpha -1.
        {"5-5-5-5 delta", 1, {0xE0, 0x87, 0xFF}, {{0, {1, 1, 255, 254}}}},
        {"channel replacement", 1, {0xF5, 9, 7}, {{0, {0, 9, 0, 7}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The height is 1, so the width is the total number of pixels the operations have to fill.
        Decoded d = DecodeQoi(QoiContainer(c.w, 1, c.ops));
        ASSERT_TRUE(d.ok);
        for (const auto& [x, colour] : c.expected)
            EXPECT_EQ(At(d, x, 0), colour) << "pixel " << x;
    }
}

TEST(ImageDecode, QoiRoundTripsThroughBothContainers)
{
    Pixels image = datafile::GradientRGBA(37, 23);
    // Runs and repeats too.
    std::fill(image.begin(), image.begin() + 4 * 300, uint8_t{7});
    // The fill above covers 300 pixels, more than a short run can hold, while the rest of the
    // gradient exercises the other operations.
    const Pixels fioq = datafile::EncodeQOI(image, 37, 23);
    for (const Pixels& bytes : {fioq, datafile::PackQOI(fioq)})
    {
        Decoded d = DecodeQoi(bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 37);
        EXPECT_EQ(d.height, 23);
        // The format is lossless, so every byte has to match.
        EXPECT_EQ(d.pixels, image);
    }
}

TEST(ImageDecode, QoiRejectsBadContainersAndFreesWhatItMade)
{
    const Pixels image = datafile::GradientRGBA(16, 16);
    const Pixels fioq = datafile::EncodeQOI(image, 16, 16);
    const Pixels packed = datafile::PackQOI(fioq);
    // The first 20 bytes stay intact, so the container is still recognised and the failure has to
    // come from the packed stream.
    Pixels damaged = packed;
    for (size_t i = 20; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5A;
    // 8 x 32 and 16 x 16 both have 256 pixels, so comparing the pixel count would not find the
    // difference; width and height have to be compared.
    Pixels otherInner = datafile::PackQOI(datafile::EncodeQOI(datafile::GradientRGBA(8, 32), 8, 32));
    // Bytes 4 and 6 are the low bytes of width and height; the high bytes are already 0.
    otherInner[4] = 16;
    otherInner[6] = 16; // the outer header says 16 x 16, the packed container 8 x 32
    struct Case
    {
        const char* what;
        Pixels bytes;
    } cases[] = {
        {"11 bytes", Pixels(fioq.begin(), fioq.begin() + 11)},
        {"no operations", Pixels(fioq.begin(), fioq.begin() + 12)},
        {"truncated operations", Pixels(fioq.begin(), fioq.end() - 3)},
        {"zero width", QoiContainer(0, 1, {0xA0})},
        {"other magic", Pixels{'q', 'o', 'i', 'f', 1, 0, 1, 0, 0, 0, 0, 0, 0xA0}},
        {"damaged bzip2 stream", damaged},
        {"inner size differs", otherInner},
        {"packed stream cut", Pixels(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A first decode lets the memory pools grow; the second must leave nothing behind.
        DecodeQoi(c.bytes);
        // Take gets only null on failure, so a working buffer the decoder forgot to free shows up
        // nowhere but in this total.
        const int64_t before = MemoryManager::TotalTracked();
        Decoded d = DecodeQoi(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.width, -1);
        EXPECT_EQ(MemoryManager::TotalTracked(), before);
    }
}

// A 4 x 3 screen whose 2 x 2 first frame sits at (1, 1); index 7 is transparent.
datafile::GifImage GifFixture()
{
    // The frame covers x 1 to 2 and y 1 to 2, so the screen has pixels outside it on every side
    // but the bottom.
    datafile::GifImage gif;
    gif.screenWidth = 4;
    gif.screenHeight = 3;
    gif.left = 1;
    gif.top = 1;
    gif.width = 2;
    gif.height = 2;
    gif.palette = {{0, 0, 0}, {200, 0, 0}, {0, 100, 0}, {0, 0, 50}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {9, 9, 9}};
    // Row by row: index 1 at (1, 1), the transparent 7 at (2, 1), then 2 and 3 below them.
    gif.indices = {1, 7, 2, 3};
    gif.transparentIndex = 7;
    return gif;
}

TEST(ImageDecode, GifFrameAtItsOffsetWithTransparency)
{
    const Pixels bytes = datafile::EncodeGIF(GifFixture());
    Decoded plain = DecodeGif(bytes, false);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.width, 4);
    EXPECT_EQ(plain.height, 3);
    EXPECT_EQ(At(plain, 1, 1), (RGBA{200, 0, 0, 255}));
    // Without bleeding the transparent pixel keeps its palette colour and loses only its alpha.
    EXPECT_EQ(At(plain, 2, 1), (RGBA{9, 9, 9, 0}));
    EXPECT_EQ(At(plain, 1, 2), (RGBA{0, 100, 0, 255}));
    EXPECT_EQ(At(plain, 2, 2), (RGBA{0, 0, 50, 255}));
    // Screen pixels that the frame does not cover are transparent.
    EXPECT_EQ(At(plain, 0, 0)[3], 0);
    EXPECT_EQ(At(plain, 3, 0)[3], 0);

    // Bleeding: the transparent pixel takes the average of its three opaque neighbours.
    Decoded bled = DecodeGif(bytes, true);
    ASSERT_TRUE(bled.ok);
    // The sums over the three opaque neighbours are 200, 100 and 50, divided as integers to 66, 33
    // and 16. Alpha stays 0, so only the hidden colour changes.
    EXPECT_EQ(At(bled, 2, 1), (RGBA{200 / 3, 100 / 3, 50 / 3, 0}));
    // Diagonal neighbours count: (1, 1) is the only opaque pixel next to this corner, so its
    // colour is taken whole. Opaque pixels themselves are left alone.
    EXPECT_EQ(At(bled, 0, 0), (RGBA{200, 0, 0, 0}));
    EXPECT_EQ(At(bled, 1, 1), (RGBA{200, 0, 0, 255}));
}

TEST(ImageDecode, GifBadDataGivesNull)
{
    const Pixels bytes = datafile::EncodeGIF(GifFixture());
    // Twenty bytes end shortly after the 13 bytes of signature and screen descriptor; the second
    // cut removes the end of the file; the last is not even a complete signature.
    for (const Pixels& bad : {Cut(bytes, 20), Cut(bytes, bytes.size() - 8), Pixels{'G', 'I', 'F', '8'}})
    {
        Decoded d = DecodeGif(bad, true);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.width, -1);
    }
}

TEST(ImageDecode, JpegComponentsAndTruncation)
{
    // Low byte first, each pixel is 20, 40, C0, 80.
    const Pixels solid = datafile::SolidRGBA(16, 8, 0x80C04020u);
    Decoded grey = DecodeJpeg(datafile::EncodeJPEG(solid, 16, 8, 1));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.width, 16);
    EXPECT_EQ(grey.height, 8);
    // Both ends of the bottom row, to show that the grey image is expanded across its full width
    // and height.
    for (int32_t x : {0, 15})
    {
        const RGBA p = At(grey, x, 7);
        // The encoder takes the first byte as the grey sample. JPEG is lossy, hence the tolerance,
        // but the three channels are copies of one sample and must be equal.
        EXPECT_NEAR(p[0], 0x20, 2);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_EQ(p[3], 255);
    }
    Decoded rgb = DecodeJpeg(datafile::EncodeJPEG(solid, 16, 8, 3));
    ASSERT_TRUE(rgb.ok);
    EXPECT_NEAR(At(rgb, 3, 3)[0], 0x20, 3);
    EXPECT_NEAR(At(rgb, 3, 3)[1], 0x40, 3);
    EXPECT_NEAR(At(rgb, 3, 3)[2], 0xC0, 3);
    EXPECT_EQ(At(rgb, 3, 3)[3], 255);
    // With four components the fourth goes into the last byte as it is, instead of the 255 written
    // for grey and RGB.
    Decoded cmyk = DecodeJpeg(datafile::EncodeJPEG(solid, 16, 8, 4));
    ASSERT_TRUE(cmyk.ok);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(At(cmyk, 5, 5)[c], solid[static_cast<size_t>(c)], 2) << "component " << c;

    const Pixels full = datafile::EncodeJPEG(datafile::GradientRGBA(64, 64), 64, 64, 3);
    // Taking off 2 bytes removes just the end marker. The decode must still fail, so image data
    // that merely looks complete is not accepted.
    for (size_t keep : {full.size() / 2, full.size() - 2, size_t{200}})
    {
        Decoded cut = DecodeJpeg(Pixels(full.begin(), full.begin() + static_cast<long>(keep)));
        EXPECT_FALSE(cut.ok) << keep;
        EXPECT_EQ(cut.width, -1);
    }
    // Reading the size is a separate call that works from the file bytes.
    int32_t w, h;
    EXPECT_TRUE(GetJPEGSize(full.data(), static_cast<uint32_t>(full.size()), &w, &h));
    EXPECT_EQ(w, 64);
}

TEST(ImageDecode, DdsHeaderCheck)
{
    // The payload is all zeros, since only headers are examined here.
    const Pixels data(64, 0);
    struct Case
    {
        const char* what;
        Pixels bytes;
        bool accepted;
        // 6 is the value format holds before the call, so a case expecting 6 says that it was left
        // alone. That also happens for an accepted file: the DX10 one whose format is not mapped.
        int32_t format;
    } cases[] = {
        {"DXT5", datafile::MakeDDS(8, 4, 1, 0x35545844u, 4, 0, 0, data), true, IMAGE_FORMAT_DXT5},
        {"pixel-format flags 5", datafile::MakeDDS(8, 4, 1, 0x35545844u, 5, 0, 0, data), false, 6},
        {"ASTC blocks", datafile::MakeDDS(8, 4, 2, 0xFFFFFFFFu, 4, 4, 4, data), true, IMAGE_FORMAT_DDS_ASTC},
        {"DX10 BC7", datafile::MakeDDS(8, 4, 1, 0, 4, 0, 0, data, 98), true, IMAGE_FORMAT_BC7},
        {"DX10 other", datafile::MakeDDS(8, 4, 1, 0, 4, 0, 0, data, 28), true, 6},
        {"unknown FourCC", datafile::MakeDDS(8, 4, 1, 0x31545844u, 4, 0, 0, data), false, 6},
        {"127 bytes", Cut(datafile::MakeDDS(8, 4, 1, 0x35545844u, 4, 0, 0, {}), 127), false, 6},
        {"DX10 header cut", Cut(datafile::MakeDDS(8, 4, 1, 0, 4, 0, 0, {}, 98), 140), false, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int32_t w = 0, h = 0, mips = 0, format = 6, bw = 0, bh = 0;
        EXPECT_EQ(ReadDDSHeader(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &w, &h, &mips, &format, &bw, &bh),
                  c.accepted);
        EXPECT_EQ(format, c.format);
        // After a rejection only format is checked; the other outputs say nothing.
        if (!c.accepted) continue;
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 4);
        if (c.format == IMAGE_FORMAT_DDS_ASTC)
        {
            EXPECT_EQ(mips, 2);
            EXPECT_EQ(bw, 4);
            EXPECT_EQ(bh, 4);
        }
    }
    // A file with the DX10 extension, so the copy has to skip the longer header: the count must be
    // the 64 payload bytes alone.
    const Pixels dds = datafile::MakeDDS(8, 4, 1, 0, 4, 0, 0, data, 98);
    uint32_t count = 0;
    uint8_t* copy = CopyDDSData(dds.data(), static_cast<uint32_t>(dds.size()), &count);
    EXPECT_EQ(count, data.size());
    FreeDDSData(copy);
}

TEST(ImageDecode, CompressedAndRawHeadersNeedTheirBytes)
{
    // 8 x 8 pixels in 4 x 4 blocks make 4 blocks of 16 bytes each.
    const Pixels astc = datafile::EncodeASTC(datafile::SolidRGBA(8, 8, 0xFF0000FFu), 8, 8, 4, 4);
    ImageASTCHeader header;
    ASSERT_TRUE(ReadASTCHeader(astc.data(), static_cast<uint32_t>(astc.size()), &header));
    EXPECT_EQ(header.width, 8);
    EXPECT_EQ(header.blockWidth, 4);
    EXPECT_EQ(header.dataBytes, 4u * 16);
    // One byte less than the 16-byte header.
    EXPECT_FALSE(ReadASTCHeader(astc.data(), 15, &header));

    int32_t w = 0, h = 0;
    uint32_t kind = 0;
    // 2 x 3 pixels at 4 bytes need 24 bytes after the header, and the file with one byte less is
    // refused below.
    const Pixels raw = datafile::MakeRawImage(2, 3, 0, Pixels(2 * 3 * 4, 1));
    EXPECT_TRUE(ReadRAWHeader(raw.data(), static_cast<uint32_t>(raw.size()), &w, &h, &kind));
    EXPECT_EQ(h, 3);
    EXPECT_FALSE(ReadRAWHeader(raw.data(), static_cast<uint32_t>(raw.size() - 1), &w, &h, &kind));
    // This kind takes 2 bytes per pixel, so 12 bytes are enough where the other kind needs 24.
    const Pixels raw16 = datafile::MakeRawImage(2, 3, IMAGE_RAW_KIND_4444, Pixels(2 * 3 * 2, 1));
    EXPECT_TRUE(ReadRAWHeader(raw16.data(), static_cast<uint32_t>(raw16.size()), &w, &h, &kind));
    EXPECT_EQ(kind, IMAGE_RAW_KIND_4444);
    // The byte count of such an image wraps to 4 in 32 bits, so the size check has to work in a
    // wider type or it would ask for almost nothing.
    const Pixels huge = datafile::MakeRawImage(0x7FFFFFFF, 0x7FFFFFFF, 0, {});
    EXPECT_FALSE(ReadRAWHeader(huge.data(), static_cast<uint32_t>(huge.size()), &w, &h, &kind));

    const Pixels pvr = datafile::MakePVR(8, 4, Pixels(16, 0));
    EXPECT_TRUE(ReadPVRHeader(pvr.data(), static_cast<uint32_t>(pvr.size()), &w, &h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // 51 is one byte less than the 52-byte header.
    EXPECT_FALSE(ReadPVRHeader(pvr.data(), 51, &w, &h));
}
} // namespace
