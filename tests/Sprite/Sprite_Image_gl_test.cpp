// Sprite images on the device: merging a sprite whose frames exist only as textures scales its
// entries to this sprite, and an ASTC sprite's page uploads the compressed blocks.
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/ImageEncoders.h"
#include "GLTest.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "TextureGroupGame.h"

namespace
{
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
        std::vector<uint8_t> rgba(static_cast<size_t>(side * side * frames * 4));
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::memcpy(&rgba[i], &colour, 4);
        CSprite* s = Sprite_Data(Sprite_CreateNew());
        EXPECT_TRUE(s->LoadFromPixels(rgba.data(), side * frames, side, frames, 0, false, false, 0, 0, true));
        s->bitmaps.Free();
        return s;
    }
};

constexpr uint32_t kPageBlue = 0xFFC08020u;

TEST_F(SpriteImagePages, MergingATextureOnlySpriteScalesItsEntries)
{
    CSprite* big = TexturesOnly(128, 0xFF0000FFu, 1);
    CSprite* small = TexturesOnly(64, kPageBlue, 2);
    TPageEntry* moved = small->frameItems[0];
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
    EXPECT_EQ(e->targetX, 6);
    EXPECT_EQ(e->targetY, 10);
    EXPECT_EQ(e->targetWidth, 122);
    EXPECT_EQ(e->targetHeight, 118);
    EXPECT_EQ(e->sourceWidth, 64) << "the page keeps its size";
    EXPECT_EQ(e->texturePage, big->framePages[1]);
    EXPECT_NE(e->texturePage, small->framePages[0]) << "a copy of the page";
    EXPECT_EQ(big->frameItems[2]->texturePage, -1);
    // The copied page holds the source's pixels.
    CTexturePage* page = GR_Texture_GetPage(e->texturePage, 1, 0, 1, 0);
    ASSERT_NE(page, nullptr);
    uint8_t* pixels = GR_Texture_ReadPixels(page->texture, 0, 0, 64, 64);
    ASSERT_NE(pixels, nullptr);
    uint32_t p;
    std::memcpy(&p, pixels + (63 * 64 + 63) * 4, 4);
    MEM_FREE(pixels);
    EXPECT_EQ(p, kPageBlue);
    // The box is the union with the source's, doubled.
    EXPECT_EQ(big->bboxLeft, 6);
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
    EXPECT_EQ(s->bitmaps[0]->GetPixelBuffer()[16 * 8 - 1], 0xFFFFFFFFu) << "the CPU copy is decoded";
}
} // namespace
