// Copies of sprites whose frames live on texture pages: a duplicate of a data-file sprite reads its
// frames back and keeps drawing at the size the pages were made for; an assignment from a sprite of
// textures copies each texture and remaps the frame entries.
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "GLTest.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Sprite/Sprite_Main.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

namespace
{
class SpriteCopies : public GLTest
{
  protected:
    void TearDown() override
    {
        testgame::Remove();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
};

constexpr uint32_t kCopyColour = 0xFF2080C0u; // alpha in the top byte, red in the low byte

TEST_F(SpriteCopies, ADuplicateOfHalfSizePagesDrawsAtFullSizeAgain)
{
    datafile::Writer w;
    w.GEN8({});
    datafile::TexturePageItem half;
    half.sourceWidth = 32;
    half.sourceHeight = 16;
    half.targetWidth = half.boundingWidth = 64;
    half.targetHeight = half.boundingHeight = 32;
    w.TPAG({half});
    datafile::SpriteEntry e;
    e.name = "spr_half";
    e.width = 64;
    e.height = 32;
    e.frames = {w.ItemRef(0)};
    w.SPRT({e});
    datafile::TextureEntry page;
    page.image = texgroup::Png(kCopyColour, 32, 16);
    w.TXTR({page});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Textures | testgame::Sprites));

    const int32_t copy = Sprite_Duplicate(Sprite_Find("spr_half"));
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Sprite_Find("__newsprite1"), copy);
    const CSprite* c = Sprite_Data(copy);
    ASSERT_EQ(c->bitmaps.size(), 1u);
    EXPECT_TRUE(c->ownsFrames);
    // The frame is read back at the size it is drawn at.
    EXPECT_EQ(c->bitmaps[0]->GetWidth(), 64);
    EXPECT_EQ(c->bitmaps[0]->GetHeight(), 32);
    EXPECT_EQ(c->bitmaps[0]->GetPixelBuffer()[5], kCopyColour) << "the frame's pixels were read back";
    EXPECT_EQ(c->bitmaps[0]->GetPixelBuffer()[31 * 64 + 63], kCopyColour) << "the last pixel too";
    ASSERT_EQ(c->frameItems.size(), 1u);
    const TPageEntry* entry = c->frameItems[0];
    EXPECT_EQ(entry->sourceWidth, 64);
    EXPECT_EQ(entry->targetWidth, 64);
    EXPECT_EQ(entry->targetHeight, 32);
    EXPECT_EQ(entry->boundingWidth, 64);
    EXPECT_EQ(entry->boundingHeight, 32);
    EXPECT_EQ(entry->texturePage, c->framePages[0]);
    EXPECT_NE(c->framePages[0], Sprite_Data(0)->frameItems[0]->texturePage) << "a texture of its own";
    // The source still draws from the file's page.
    EXPECT_FALSE(Sprite_Data(0)->ownsFrames);
}

TEST_F(SpriteCopies, AssigningASpriteOfTexturesRemapsItsEntries)
{
    const int32_t source = Sprite_CreateNew();
    std::vector<uint8_t> rgba(8 * 4 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 3] = 255;
    CSprite* s = Sprite_Data(source);
    ASSERT_TRUE(s->LoadFromPixels(rgba.data(), 8, 4, 2, 0, false, false, 0, 0, true));
    s->bitmaps.Free(); // frames that exist only as textures
    s->frameItems[1]->texturePage = 999; // a page the sprite does not hold
    const int32_t destination = Sprite_CreateNew();
    ConsoleCapture console;
    ASSERT_TRUE(Sprite_Assign(destination, source));
    EXPECT_NE(console.Text().find("CSprite::Assign() Error duplicating TPE data for sprite 0\n"), std::string::npos)
        << console.Text();
    const CSprite* d = Sprite_Data(destination);
    ASSERT_EQ(d->frameItems.size(), 2u);
    ASSERT_EQ(d->framePages.size(), 2u);
    EXPECT_GE(d->framePages[0], 0);
    EXPECT_NE(d->framePages[0], s->framePages[0]);
    EXPECT_EQ(d->frameItems[0]->texturePage, d->framePages[0]);
    EXPECT_EQ(d->frameItems[1]->texturePage, -1);
    EXPECT_EQ(d->frameItems[0]->sourceWidth, 4);
}
} // namespace
