// Sprite images on the device: sprites made from surfaces read back, merging a sprite whose frames exist only as textures scales its
// entries to this sprite, and an ASTC sprite's page uploads the compressed blocks.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/ImageEncoders.h"
#include "GLTest.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Sprite/Sprite_Main.h"
#include "TextureGroupGame.h"

namespace
{
// Each test builds a sprite with known pixels, puts it through one loading or merging path, then
// compares frame entries, CPU bitmaps and the pixels read back from the texture page with values
// worked out by hand. Sprites are found through the global sprite table and pages through the page
// number a sprite keeps per frame, so the teardown empties both before the base fixture finishes.
// Buffers read back from a texture belong to the test and are released with MEM_FREE.
class SpriteImagePages : public GLTest
{
  protected:
    void TearDown() override
    {
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // A sprite of `side` x `side` frames of one colour whose frames then exist only as textures.
    CSprite* TexturesOnly(int32_t side, uint32_t colour, int32_t frames)
    {
        // The frames lie side by side in one strip, so side 64 with 2 frames is 128 x 64 pixels,
        // or 32768 bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(side * side * frames * 4));
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::memcpy(&rgba[i], &colour, 4);
        CSprite* s = Sprite_Data(Sprite_CreateNew());
        EXPECT_TRUE(s->LoadFromPixels(rgba.data(), side * frames, side, frames, 0, false, false, 0, 0, true));
        // With the CPU bitmaps gone, the frame entries and their pages are the sole image data,
        // which sends AddFromSprite down its texture path.
        s->bitmaps.Free();
        return s;
    }
};

// Red 0x20, green 0x80 and blue 0xC0 all differ, so swapped channels in a page copy would show.
constexpr uint32_t kPageBlue = 0xFFC08020u;

TEST_F(SpriteImagePages, MergingATextureOnlySpriteScalesItsEntries)
{
    // The sides 128 and 64 make the scale exactly 2 on both axes, so each expected number below is
    // a source number doubled.
    CSprite* big = TexturesOnly(128, 0xFF0000FFu, 1);
    CSprite* small = TexturesOnly(64, kPageBlue, 2);
    TPageEntry* moved = small->frameItems[0];
    // The four values all differ, so a mix-up of axes or of offset and size cannot pass. The
    // rectangle still ends at the frame's edge: 3 + 61 and 5 + 59 are both 64.
    moved->targetX = 3;
    moved->targetY = 5;
    moved->targetWidth = 61;
    moved->targetHeight = 59;
    small->frameItems[1]->texturePage = 999; // a page the sprite does not hold
    small->bboxLeft = 3;
    small->bboxRight = 63;
    big->bboxLeft = 10;
    big->bboxTop = 10;
    big->bboxRight = 100;
    big->bboxBottom = 100;

    // The capture has to exist before the merge, because the message is printed during it.
    ConsoleCapture console;
    big->AddFromSprite(small);
    EXPECT_NE(console.Text().find("CSprite::AddFromSprite() Error duplicating TPE data for sprite 1\n"),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(big->frameCount, 3);
    EXPECT_TRUE(big->bitmaps.empty()) << "frames stay textures";
    ASSERT_EQ(big->frameItems.size(), 3u);
    ASSERT_EQ(big->framePages.size(), 3u);
    const TPageEntry* e = big->frameItems[1];
    // Only the target rectangle is scaled: 3, 5, 61 and 59 become 6, 10, 122 and 118.
    EXPECT_EQ(e->targetX, 6);
    EXPECT_EQ(e->targetY, 10);
    EXPECT_EQ(e->targetWidth, 122);
    EXPECT_EQ(e->targetHeight, 118);
    EXPECT_EQ(e->sourceWidth, 64) << "the page keeps its size";
    EXPECT_EQ(e->texturePage, big->framePages[1]);
    EXPECT_NE(e->texturePage, small->framePages[0]) << "a copy of the page";
    // The frame that could not be copied still takes its slot, with page -1, so the count is 1 + 2
    // and later frames would keep their numbers.
    EXPECT_EQ(big->frameItems[2]->texturePage, -1);
    // The copied page holds the source's pixels.
    CTexturePage* page = GR_Texture_GetPage(e->texturePage, 1, 0, 1, 0);
    ASSERT_NE(page, nullptr);
    uint8_t* pixels = GR_Texture_ReadPixels(page->texture, 0, 0, 64, 64);
    ASSERT_NE(pixels, nullptr);
    uint32_t p;
    // Pixel (63, 63) starts at byte 16380, the last four bytes of the 64 x 64 buffer, so a copy
    // that stopped early would be noticed.
    std::memcpy(&p, pixels + (63 * 64 + 63) * 4, 4);
    MEM_FREE(pixels);
    EXPECT_EQ(p, kPageBlue);
    // The box is the union with the source's, doubled.
    EXPECT_EQ(big->bboxLeft, 6);
    // Left is the smaller of 10 and 3 * 2, and right the larger of 100 and 63 * 2. Top and bottom
    // were not set on the source, so they come from its load: 0 and 63, doubled to 0 and 126.
    EXPECT_EQ(big->bboxTop, 0);
    EXPECT_EQ(big->bboxRight, 126);
    EXPECT_EQ(big->bboxBottom, 126);
}

TEST_F(SpriteImagePages, AnASTCSpritesPageUploadsTheCompressedBlocks)
{
    std::vector<uint8_t> rgba(16 * 8 * 4, 0xFF);
    texgroup::Folders folders;
    folders.Bundle("s.astc", datafile::EncodeASTC(rgba, 16, 8, 4, 4));
    const int32_t index = Sprite_Add("s.astc", 1, true, false, false, 0, 0, false);
    ASSERT_GE(index, 0);
    const CSprite* s = Sprite_Data(index);
    CTexturePage* page = GR_Texture_GetPage(s->framePages[0], 1, 0, 1, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->substitute);
    ASSERT_NE(page->texture, nullptr);
    EXPECT_EQ(page->width, 16);
    EXPECT_EQ(page->height, 8);
    // Index 127 is the last pixel of the 16 x 8 image, in the last of its eight 4 x 4 blocks.
    EXPECT_EQ(s->bitmaps[0]->GetPixelBuffer()[16 * 8 - 1], 0xFFFFFFFFu) << "the CPU copy is decoded";
}

TEST_F(SpriteImagePages, SurfacesReadBackBecomeFramesStretchedToTheSprite)
{
    // Two surfaces of gradients: red = x, green = y, blue tells them apart.
    auto surface = [](int32_t side, uint8_t blue)
    {
        const int32_t id = GR_Surface_Create(side, side, -1, 6);
        std::vector<uint8_t> rgba(static_cast<size_t>(side * side * 4));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                uint8_t* p = &rgba[static_cast<size_t>((y * side + x) * 4)];
                p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = blue, p[3] = 255;
            }
        // The pixels are written straight into the surface's texture, so no drawing state can
        // alter them before the read back.
        GR_Texture_UploadSubImage(rgba.data(), GR_Texture_GetGLTexture(GR_Surface_GetTexture(id)), 0, 0, side,
                                  side);
        return id;
    };
    const int32_t big = surface(100, 1), small = surface(50, 2);
    CSprite* s = Sprite_Data(Sprite_CreateNew());
    // The screenshot is a new bitmap that the caller owns, hence the unique_ptr.
    std::unique_ptr<TBitmap> whole(GR_Surface_Screenshot_Part(big, 0, 0, 100, 100));
    ASSERT_NE(whole, nullptr);
    ASSERT_TRUE(s->LoadFromBitmap(whole.get(), SPRITE_COLLISION_PRECISE, false, false, true, 3, 4, true));
    EXPECT_EQ(s->width, 100);
    EXPECT_EQ(s->xOrigin, 3);
    // Row 99, column 10 holds green 99 (0x63), blue 1 and red 10. Rows in bottom-up order would
    // give green 0 here.
    EXPECT_EQ(s->bitmaps[0]->GetPixelBuffer()[99 * 100 + 10], 0xFF016300u | 10) << "rows top-down";
    std::unique_ptr<TBitmap> part(GR_Surface_Screenshot_Part(small, 0, 0, 50, 50));
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(s->AddFrameFromBitmap(part.get(), false, false, true));
    EXPECT_EQ(s->frameCount, 2);
    const CBitmap32* added = s->bitmaps[1];
    ASSERT_EQ(added->GetWidth(), 100);
    ASSERT_EQ(added->GetHeight(), 100);
    // Pixel (x, y) of the new frame is pixel (x / 2, y / 2) of the small surface.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{41, 99}, std::pair{57, 13}})
        EXPECT_EQ(added->GetPixelBuffer()[y * 100 + x],
                  0xFF020000u | static_cast<uint32_t>(y / 2) << 8 | static_cast<uint32_t>(x / 2))
            << x << "," << y;
    // The new frame's texture holds the stretched pixels.
    CTexturePage* page = GR_Texture_GetPage(s->framePages[1], 1, 0, 1, 0);
    // For (41, 99) the loop above expects red 20, green 49 and blue 2, which is 0xFF023114.
    ASSERT_NE(page, nullptr);
    uint8_t* pixels = GR_Texture_ReadPixels(page->texture, 0, 0, 100, 100);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::memcmp(pixels, added->GetPixelBuffer(), 100 * 100 * 4), 0);
    MEM_FREE(pixels);
    // The fixture's own teardown names sprites and texture pages but not surfaces, so they are
    // freed here.
    GR_Surface_Free(big, false);
    GR_Surface_Free(small, false);
}
} // namespace
