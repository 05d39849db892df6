// CPU bitmaps (TBitmap strides and copies, CBitmap32 conversion, background removal, smoothing,
// bounds and resizing), the colour and text helpers, and PNG writing through the file layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_WritePng.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/TBitmap.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
// A 32-bit TBitmap of the words (red in the low byte).
std::unique_ptr<TBitmap> Bitmap32Of(int32_t w, int32_t h, const std::vector<uint32_t>& words)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(7);
    bitmap->SetWidth(w);
    bitmap->SetHeight(h);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(bitmap->ScanLine(y), &words[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4);
    return bitmap;
}

// Pixels lie row after row with no padding, so the index is y times the width plus x. On a 3 wide
// bitmap (1, 1) is word 4. Neither coordinate is checked against the size.
uint32_t PixelOf(const CBitmap32& b, int32_t x, int32_t y)
{
    return b.GetPixelBuffer()[static_cast<size_t>(y) * b.GetWidth() + x];
}

TEST(Bitmap32, StridesFollowTheFormat)
{
    const struct
    {
        // Ten pixels a row show the packing: format 2 takes half a byte per pixel, 6 takes three
        // and 7 takes four. Rows are not padded to a word boundary, so strides of 5, 10 and 30 are
        // right.
        int32_t format, stride;
    } cases[] = {{1, 1}, {2, 5}, {3, 10}, {4, 20}, {5, 20}, {6, 30}, {7, 40}, {9, 40}};
    for (const auto& c : cases)
    {
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        bitmap.SetWidth(10);
        EXPECT_EQ(bitmap.GetStride(), c.stride) << "format " << c.format;
    }
}

TEST(Bitmap32, ConversionFromTBitmaps)
{
    TBitmap rgb;
    rgb.SetPixelFormat(6);
    rgb.SetWidth(2);
    rgb.SetHeight(1);
    // The first byte of each triple ends up in the low byte of the word and the alpha is filled
    // with 0xFF, so 10 20 30 reads back as 0xFF302010.
    const uint8_t bytes[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(rgb.ScanLine(0), bytes, sizeof bytes);
    CBitmap32 fromRgb;
    fromRgb.InitFromBitmap(&rgb, false, false);
    ASSERT_TRUE(fromRgb.IsValid());
    EXPECT_EQ(PixelOf(fromRgb, 0, 0), 0xFF302010u);
    EXPECT_EQ(PixelOf(fromRgb, 1, 0), 0xFF605040u);

    // A copy of a 32-bit block finds its pixels at the header's offset.
    auto source = Bitmap32Of(2, 1, {0x11223344u, 0x55667788u});
    TBitmap copy;
    copy.Assign(*source);
    EXPECT_EQ(std::memcmp(copy.ScanLine(0), source->ScanLine(0), 8), 0);
    std::unique_ptr<TBitmapImage> image(TBitmapImage::FromPixels(reinterpret_cast<const uint8_t*>("abcdefgh"), 2, 1));
    std::unique_ptr<TBitmap> frame(image->GetFrame(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 2);
    EXPECT_EQ(std::memcmp(frame->ScanLine(0), "abcdefgh", 8), 0);
    EXPECT_EQ(image->GetFrame(1), nullptr);
    CBitmap32 kept;
    kept.InitFromBitmapAlpha(source.get(), false, false);
    // InitFromBitmapAlpha keeps the 0x11 in the top byte, where the plain conversion above gave
    // 0xFF.
    EXPECT_EQ(PixelOf(kept, 0, 0), 0x11223344u);
    CBitmap32 refused;
    // Three bytes per pixel hold no alpha, so this conversion is refused and the object stays
    // invalid.
    refused.InitFromBitmapAlpha(&rgb, false, false);
    EXPECT_FALSE(refused.IsValid());
}

TEST(Bitmap32, BackgroundRemovalBleedsAndSmooths)
{
    constexpr uint32_t M = 0xFFFF00FFu, R = 0xFF0000FFu;
    // A magenta background (the bottom-left pixel) around one red pixel.
    auto bitmap = Bitmap32Of(3, 3, {M, M, M, M, R, M, M, M, M});
    CBitmap32 removed;
    removed.InitFromBitmap(bitmap.get(), true, false);
    EXPECT_EQ(PixelOf(removed, 1, 1), R);
    EXPECT_EQ(PixelOf(removed, 0, 1), 0x000000FFu) << "transparent, the red neighbour's colour";
    EXPECT_EQ(PixelOf(removed, 1, 0), 0x000000FFu);
    EXPECT_EQ(PixelOf(removed, 0, 0), 0x00FF00FFu) << "no opaque neighbour: stays magenta";

    CBitmap32 smoothed;
    smoothed.InitFromBitmap(bitmap.get(), true, true);
    // Eight transparent neighbours, each taking 0x20 while the alpha is at least 0x20.
    EXPECT_EQ(PixelOf(smoothed, 1, 1) >> 24, 0xFFu - 7 * 0x20);
    auto corner = Bitmap32Of(2, 2, {R, M, M, M});
    CBitmap32 cornerSmoothed;
    cornerSmoothed.InitFromBitmap(corner.get(), true, true);
    // The five positions outside the bitmap do not count as transparent, so only 3 * 0x20 is taken
    // and 0x9F remains.
    EXPECT_EQ(PixelOf(cornerSmoothed, 0, 0) >> 24, 0xFFu - 0x60) << "three transparent neighbours";
}

TEST(Bitmap32, BoundsResizeAndMask)
{
    CBitmap32 clear(8, 8, 0);
    // Clears the alpha along with the colour, so the first bounds check starts with no visible
    // pixel, whatever the constructor wrote.
    std::memset(clear.GetPixelBuffer(), 0, 8 * 8 * 4);
    float l, t, r, b;
    clear.GetAlphaBounds(&l, &t, &r, &b);
    EXPECT_EQ(std::vector<float>({l, t, r, b}), std::vector<float>({0, 0, 0, 0}));
    clear.GetPixelBuffer()[5 * 8 + 3] = 0xFF000000u;
    clear.GetAlphaBounds(&l, &t, &r, &b);
    // The right and bottom edges are inclusive: a single pixel gives l equal to r and t equal to
    // b.
    EXPECT_EQ(std::vector<float>({l, t, r, b}), std::vector<float>({3, 5, 3, 5}));

    CBitmap32 grid(4, 4, 0);
    for (uint32_t i = 0; i < 16; ++i)
        grid.GetPixelBuffer()[i] = 0xFF000000u | i;
    // Halving picks the top-left pixel of each 2 by 2 block, words 0, 2, 8 and 10. Averaging the
    // first block (0, 1, 4, 5) would not give 0.
    grid.Resize(2, 2);
    ASSERT_EQ(grid.GetWidth(), 2);
    EXPECT_EQ(PixelOf(grid, 0, 0) & 0xFF, 0u);
    EXPECT_EQ(PixelOf(grid, 1, 0) & 0xFF, 2u);
    EXPECT_EQ(PixelOf(grid, 0, 1) & 0xFF, 8u);
    EXPECT_EQ(PixelOf(grid, 1, 1) & 0xFF, 10u);

    CBitmap32 masked(2, 1, 0x123456);
    CBitmap32 mask(1, 1, 0x306090); // grey (0x90 + 0x60 + 0x30) / 3 = 0x60
    masked.ApplyAlphaMask(mask);
    EXPECT_EQ(PixelOf(masked, 0, 0), 0x60123456u);
    EXPECT_EQ(PixelOf(masked, 1, 0), 0xFF123456u) << "outside the mask";
    CBitmap32 part(masked, 1, 0, 1, 1);
    EXPECT_TRUE(part.IsValid());
    // Two pixels from x = 1 would end at 3 in a bitmap 2 wide. The copy is refused as a whole, not
    // clipped to the part that fits.
    EXPECT_FALSE(CBitmap32(masked, 1, 0, 2, 1).IsValid());
    std::unique_ptr<TBitmap> back(masked.ToBitmap());
    EXPECT_EQ(back->GetPixelFormat(), 7);
    EXPECT_EQ(std::memcmp(back->ScanLine(0), masked.GetPixelBuffer(), 8), 0);
}

TEST(Bitmap32, ColourAndTextHelpers)
{
    // Halfway between 0 and 255 is 127.5, which the merge rounds up to 0x80. Colour_FloatToByte
    // below cuts the same 127.5 down to 127.
    EXPECT_EQ(GR_Colour_Merge(0x000000, 0xFFFFFF, 0.5), 0x808080u);
    EXPECT_EQ(GR_Colour_Merge(0xFF102030u, 0x102030u, 0.0), 0x102030u) << "no alpha in the result";
    const struct
    {
        double x;
        uint8_t byte;
    } bytes[] = {{1.5, 255}, {-0.2, 0}, {0.5, 127}, {std::nan(""), 0}, {1.0, 255}};
    for (const auto& c : bytes)
        EXPECT_EQ(Colour_FloatToByte(c.x), c.byte) << c.x;
    EXPECT_EQ(Colour_WithAlpha(0x12345678u, 0x9A), 0x9A345678u);
    const struct
    {
        uint32_t codePoint;
        bool space;
    } spaces[] = {{160, false}, {12288, true}, {32, true}, {8199, false}, {8239, false}, {8205, true}, {0, true}, {65, false}};
    for (const auto& c : spaces)
        EXPECT_EQ(GR_Text_IsSpace(c.codePoint), c.space) << c.codePoint;
}

TEST(Bitmap32, WritePngRoundTrips)
{
    TempDir dir;
    // Files are written only inside the save area.
    host::Folders_Set(host::Folder::Save, dir.Path());
    const uint8_t pixels[8] = {1, 2, 3, 4, 250, 251, 252, 253};
    const std::string path = dir.File("shots/two.png");
    ASSERT_TRUE(write_png_file(path.c_str(), pixels, 2, 1));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t w, h;
    uint8_t* decoded = ReadPNG(bytes.data(), static_cast<uint32_t>(bytes.size()), &w, &h, nullptr);
    // Stops here on a failed decode, since w, h and the pixels are only worth reading after a
    // successful one.
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(std::memcmp(decoded, pixels, 8), 0);
    FreePNGFile(decoded);
    // A folder that is a file cannot take it.
    std::ofstream(dir.File("blocker")) << "x";
    // The temporary stream is closed at the end of its statement, so "blocker" already exists as a
    // plain file when this path needs it as a folder.
    EXPECT_FALSE(write_png_file(dir.File("blocker/inside.png").c_str(), pixels, 2, 1));
    // The folder setting outlives dir, so it must stop naming this directory before dir is
    // destroyed.
    host::Folders_Set(host::Folder::Save, "");
}
} // namespace
