// Texture upload from kept encoded images, read back from the display: PNG pages at first bind,
// the raw image's 16-bit kind, ASTC files and DDS files of ASTC blocks against libastcenc's decode,
// kinds the device or this layer cannot upload, and the CPU mip chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "DataFile/ImageEncoders.h"
#include "DrawTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/MemoryManager.h"
#include "host/GLRecorder.h"

namespace
{
using Pixels = std::vector<uint8_t>;

// Pages here hold encoded bytes and get no GL texture until something binds them, so a test can
// look at the state before the upload, draw, and look again. Binding happens either through
// GR_Texture_Draw or directly through SetTexture.
class TextureUpload : public TextureDrawTest
{
  protected:
    void TearDown() override
    {
        // Queued vertices refer to the pages' textures, so the batch goes out before the pages are
        // freed. The base class tears down last, once nothing here needs the device any more.
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // A page over a copy of the encoded bytes.
    int32_t Page(const Pixels& bytes)
    {
        // The encoded bytes are read again at the first bind, when a caller's temporary vector is
        // already gone, so the page gets a heap block of its own.
        uint8_t* copy = static_cast<uint8_t*>(MemoryManager::Allocate(bytes.size(), __FILE__, __LINE__, false));
        std::memcpy(copy, bytes.data(), bytes.size());
        return GR_Texture_AddImage(copy, static_cast<uint32_t>(bytes.size()));
    }
    CGLTexture* TextureOf(int32_t page) { return GR_Texture_Find(page)->texture; }
};

// Reads the bytes R, G, B, A as one word in memory order. On a little-endian host red is the low
// byte, so {10, 20, 30, 255} gives 0xFF1E140A, the form in which frame pixels are compared.
uint32_t Word(const Pixels& rgba, int32_t width, int32_t x, int32_t y)
{
    uint32_t w;
    std::memcpy(&w, &rgba[(static_cast<size_t>(y) * width + x) * 4], 4);
    return w;
}

// Gives the largest difference of the four bytes, not of the words: 0xFF001996 and 0xFF001A96 are
// 256 apart as numbers but only 1 apart here.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int c = 0; c < 32; c += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> c) & 255) - static_cast<int>((b >> c) & 255)));
    return worst;
}

TEST_F(TextureUpload, PngPageUploadsAtFirstBindAndDrawsExactly)
{
    const Pixels pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
    const int32_t page = Page(datafile::EncodePNG(pixels, 2, 2));
    ASSERT_GE(page, 0);
    CGLTexture* texture = TextureOf(page);
    // The size is known as soon as the page exists, while the GL texture is still absent.
    EXPECT_EQ(GR_Texture_Find(page)->width, 2);
    EXPECT_FALSE(texture->HasGLTexture());
    EXPECT_EQ(texture->flags & TEXTURE_FLAG_UPLOADED, 0u);
    // Scale 1 at (10, 20) puts texel (x, y) on pixel (10 + x, 20 + y). The texture is examined
    // again only after the frame is read, because the draw may wait in the batch until then.
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 10, 20, 1, 1, 0, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_TRUE(texture->HasGLTexture());
    EXPECT_NE(texture->flags & TEXTURE_FLAG_UPLOADED, 0u);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(frame.Pixel(10 + x, 20 + y), Word(pixels, 2, x, y)) << x << "," << y;
}

TEST_F(TextureUpload, LinearScaleTwoBlendsNeighbours)
{
    const Pixels pixels = {200, 0, 0, 255, 0, 100, 0, 255, 0, 0, 240, 255, 40, 80, 120, 255};
    const int32_t page = Page(datafile::EncodePNG(pixels, 2, 2));
    GR_Texture_SetInterpolation(1);
    // The expected values need clamping on both axes. With wrapping, pixel 0 would sample
    // coordinate -0.25 and take a quarter of its colour from the opposite edge.
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, 1);
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, 1);
    GR_Batch_Flush();
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 0, 2, 2, 0, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    // Pixel centre i of 4 samples texel coordinate (i + 0.5) / 2 - 0.5, clamped at the edges.
    auto expected = [&](int32_t px, int32_t py)
    {
        // Pixels 0 to 3 give -0.25, 0.25, 0.75 and 1.25, clamped to 0, 0.25, 0.75 and 1. Pixel (1,
        // 0) is then 200 * 0.75 = 150 red and 100 * 0.25 = 25 green, the word 0xFF001996.
        const float tx = std::clamp((px + 0.5f) / 2 - 0.5f, 0.0f, 1.0f), ty = std::clamp((py + 0.5f) / 2 - 0.5f, 0.0f, 1.0f);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
        {
            const float top = pixels[0 * 4 + c] * (1 - tx) + pixels[1 * 4 + c] * tx;
            const float bottom = pixels[2 * 4 + c] * (1 - tx) + pixels[3 * 4 + c] * tx;
            // Rounding happens once, after both blends. GL's filter weights have limited
            // precision, so the comparison below allows a difference of 1 per channel.
            out |= static_cast<uint32_t>(std::lround(top * (1 - ty) + bottom * ty)) << (8 * c);
        }
        return out;
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_LE(ChannelDistance(frame.Pixel(x, y), expected(x, y)), 1) << x << "," << y;
}

TEST_F(TextureUpload, RawImagesOfBothKinds)
{
    // 4444 words with red in the top nibble: opaque red, half-transparent... all opaque here.
    const uint16_t words[2] = {0xF00F, 0x0F0F};
    Pixels bytes(4);
    std::memcpy(bytes.data(), words, 4);
    const int32_t page16 = Page(datafile::MakeRawImage(2, 1, IMAGE_RAW_KIND_4444, bytes));
    const Pixels rgba = {1, 2, 3, 255, 4, 5, 6, 255};
    const int32_t page32 = Page(datafile::MakeRawImage(2, 1, 0, rgba));
    EXPECT_EQ(TextureOf(page16)->format, 11);
    // The recorder starts after the pages are made and before they are drawn, so it catches both
    // uploads, the 16-bit page first because it is drawn first.
    host::GLRecorder recorder;
    ASSERT_TRUE(GR_Texture_Draw(page16, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    ASSERT_TRUE(GR_Texture_Draw(page32, 0xFFFFFF, 0, 0, 0, 5, 1, 1, 0, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    const auto uploads = recorder.CallsOf("TexImage2D");
    ASSERT_GE(uploads.size(), 2u);
    // Argument 7 of glTexImage2D is the pixel type: the words go to GL as 16-bit data and are not
    // widened to 32 bits first.
    EXPECT_EQ(uploads[0].args[7], GL_UNSIGNED_SHORT_4_4_4_4);
    EXPECT_EQ(frame.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(frame.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.Pixel(1, 5), 0xFF060504u);
}

TEST_F(TextureUpload, AstcFileDrawsTheLibrarysDecode)
{
    const Pixels source = datafile::GradientRGBA(16, 8);
    Pixels expected;
    // ASTC loses detail, so the encoder also hands back the library's decode of its own blocks,
    // and the frame is compared with that instead of the source gradient.
    const int32_t page = Page(datafile::EncodeASTC(source, 16, 8, 4, 4, &expected));
    EXPECT_EQ(GR_Texture_Find(page)->width, 16);
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    ASSERT_NE(TextureOf(page)->flags & TEXTURE_FLAG_UPLOADED, 0u) << "the device took no ASTC blocks";
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // Blending is off and the frame is opaque: compare the colour channels.
            const uint32_t want = Word(expected, 16, x, y) | 0xFF000000u;
            EXPECT_LE(ChannelDistance(frame.Pixel(x, y) | 0xFF000000u, want), 1) << x << "," << y;
        }
}

TEST_F(TextureUpload, CompressedUploadsCheckTheirBytes)
{
    // A DDS of ASTC blocks with three levels: 8x8, 4x4, 2x2 (one 4x4 block each below the first).
    const Pixels level0 = datafile::ASTCBlocks(datafile::EncodeASTC(datafile::SolidRGBA(8, 8, 0xFF00FF00u), 8, 8, 4, 4));
    const Pixels level1 = datafile::ASTCBlocks(datafile::EncodeASTC(datafile::SolidRGBA(4, 4, 0xFF00FF00u), 4, 4, 4, 4));
    Pixels levels = level0;
    levels.insert(levels.end(), level1.begin(), level1.end());
    levels.insert(levels.end(), level1.begin(), level1.end());
    const int32_t dds = Page(datafile::MakeDDS(8, 8, 3, 0xFFFFFFFFu, 4, 4, 4, levels));
    const int32_t ddsShort =
        Page(datafile::MakeDDS(8, 8, 3, 0xFFFFFFFFu, 4, 4, 4, Pixels(levels.begin(), levels.end() - 1)));
    Pixels astc = datafile::EncodeASTC(datafile::SolidRGBA(8, 8, 0xFF00FF00u), 8, 8, 4, 4);
    astc.pop_back();
    const int32_t astcShort = Page(astc);
    const int32_t pvr = Page(datafile::MakePVR(8, 8, Pixels(32, 0)));
    Pixels unknown(64, 0x42);
    const int32_t other = Page(unknown);
    EXPECT_EQ(other, -1) << "bytes of no known kind make no page";
    uint8_t* block = static_cast<uint8_t*>(MemoryManager::Allocate(unknown.size(), __FILE__, __LINE__, false));
    std::memcpy(block, unknown.data(), unknown.size());
    // Page refuses these bytes, so the texture is built directly to reach the upload's own check.
    // No page holds it, which is why the test marks the block as owned and deletes the texture
    // itself.
    CGLTexture* unknownTexture = CreateTextureFromImageData(block, static_cast<uint32_t>(unknown.size()), nullptr, 6, 0);
    unknownTexture->ownsEncoded = true;

    ConsoleCapture console;
    host::GLRecorder recorder;
    SetTexture(0, TextureOf(dds));
    const auto levelsSent = recorder.CallsOf("CompressedTexImage2D");
    ASSERT_EQ(levelsSent.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(levelsSent[static_cast<size_t>(i)].args[1], i);
        EXPECT_EQ(levelsSent[static_cast<size_t>(i)].args[3], 8 >> i);
    }
    EXPECT_NE(TextureOf(dds)->flags & TEXTURE_FLAG_UPLOADED, 0u);
    // Cleared so that the count after the loop covers the failing cases alone.
    recorder.Clear();
    struct Case
    {
        const char* what;
        CGLTexture* texture;
        const char* message;
    } cases[] = {
        {"DDS levels short of their data", TextureOf(ddsShort), "LoadTextureFromDDS: error occurred reading from DDS data"},
        {"ASTC short of its blocks", TextureOf(astcShort), "the ASTC image's header does not match its bytes"},
        {"PVRTC, which the device lacks", TextureOf(pvr), "the device refused the compressed image"},
        {"no known kind", unknownTexture, "FAILED: Unknown texture format. 42424242\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The four messages differ, so text left by an earlier case cannot satisfy a later one.
        SetTexture(1, c.texture);
        EXPECT_TRUE(console.Contains(c.message)) << console.Output();
        EXPECT_EQ(c.texture->flags & TEXTURE_FLAG_UPLOADED, 0u);
    }
    EXPECT_EQ(recorder.Count("CompressedTexImage2D"), 1u) << "only the PVR blocks reach GL";
    DeleteTexture(unknownTexture);
}

TEST_F(TextureUpload, CpuMipChainAveragesPairs)
{
    const Pixels row = {0, 0, 0, 255, 100, 50, 20, 255, 200, 10, 40, 255, 60, 30, 90, 255};
    const int32_t page = Page(datafile::EncodePNG(row, 4, 1));
    g_RenderStateManager.SetSamplerState(0, SS_MIPENABLE, 1);
    g_RenderStateManager.SetSamplerState(0, SS_MIPFILTER, 0);
    GR_Batch_Flush();
    host::GLRecorder recorder;
    // Drawn at half and quarter size the sampler reads levels 1 and 2.
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 0, 0.5f, 1, 0, 1.0));
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 3, 0.25f, 1, 0, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    const auto uploads = recorder.CallsOf("TexImage2D");
    // The chain is 4x1, 2x1, 1x1: a height of 1 stays 1 while the width halves.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[1].args[3], 2);
    EXPECT_EQ(uploads[1].args[4], 1);
    EXPECT_EQ(uploads[2].args[3], 1);
    EXPECT_EQ(frame.Pixel(0, 0), 0xFF0A1932u) << "(0 + 100) / 2, (0 + 50) / 2, (0 + 20) / 2";
    EXPECT_EQ(frame.Pixel(1, 0), 0xFF411482u);
    // Level 2 averages the two level 1 pixels and rounds down: (50 + 130) / 2 = 90, (25 + 20) / 2
    // = 22 and (10 + 65) / 2 = 37, or 0x5A, 0x16 and 0x25.
    EXPECT_EQ(frame.Pixel(0, 3), 0xFF25165Au);
}
} // namespace
