// Sprite and texture prefetching and flushing on the device: which pages get their GPU copy, the
// results the built-ins give whether or not they did work, readiness of pages and groups, and the
// texture debug log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DrawTest.h"
#include "EngineReset.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

#include "Function/Function_Resource.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// Group "main" (default kind) of pages 0 and 1; page 2 belongs to no group. Sprites: 0 and 2
// bitmaps on pages 0 and 1, 1 a vector sprite.
class ResourcePrefetch : public DrawTest
{
  protected:
    // The base fixture is set up first here and torn down last, so the sprite, texture and GL
    // calls of this class run between the two.
    void SetUp() override
    {
        DrawTest::SetUp();
        Sprite_FreeAll();
        InitResourceFunctions();
        texgroup::Game game;
        game.groups = {{"main", std::nullopt, std::nullopt, 0, {0, 1}, {0, 2}, {}, {}}};
        game.pages = {texgroup::Inside(0xFF0000FFu), texgroup::Inside(0xFF00FF00u),
                      texgroup::Inside(0xFFFF0000u)};
        // Held in a member rather than a local, so the bytes outlive SetUp and are still there
        // when TearDown calls testgame::Remove.
        m_file = texgroup::Build(game);
        ASSERT_TRUE(testgame::Load(m_file, testgame::Textures | testgame::TextureGroups));
        for (int32_t i = 0; i < 3; ++i)
            m_pages[i] = GR_Texture_PageOfTXTR(i);
        // The order decides the sprite ids the tests use: page 0 gives sprite 0, -1 gives the
        // vector sprite 1, page 1 gives sprite 2.
        for (const int32_t page : {m_pages[0], -1, m_pages[1]})
        {
            CSprite sprite;
            sprite.width = sprite.height = 16;
            sprite.frameCount = 1;
            if (page >= 0)
                sprite.framePages = {page};
            else
                sprite.type = SPRITE_TYPE_VECTOR;
            Sprite_Add(sprite);
        }
        // No page has a GPU copy when a test begins, so an Uploaded(i) that turns true is the work
        // of the call under test.
        for (const int32_t page : m_pages)
            ReleaseTextureGL(GR_Texture_Find(page)->texture);
    }
    // The debug level is a global and would go on logging in later tests if it were not put back
    // to 0. The batch is flushed while the sprites and textures still exist.
    void TearDown() override
    {
        g_TextureDebugMessages = 0;
        GR_Batch_Flush();
        Sprite_FreeAll();
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // Readiness of the page of TXTR entry i.
    bool Uploaded(int32_t i) const
    {
        // A missing page record and a record without a texture both count as not uploaded, so a
        // false result alone does not prove that the page exists.
        const CTexturePage* record = GR_Texture_Find(m_pages[i]);
        return record != nullptr && record->texture != nullptr &&
               (record->texture->flags & TEXTURE_FLAG_UPLOADED) != 0;
    }

    EngineReset m_reset;
    // P(i): the page id of TXTR entry i, as a script passes it.
    RValue P(int32_t i) const { return R(m_pages[i]); }
    // The group goes in as given: a caller passes a real name with its quotes and None without
    // them. The size is fixed at 16 x 16, so the line only fits this fixture's pages.
    std::string Line(const char* what, const char* group, int32_t i) const
    {
        return std::string("Texture ") + what + " - Group: " + group +
               ", Texture ID: " + std::to_string(m_pages[i]) + ", Width: 16, Height 16\n";
    }

    std::vector<uint8_t> m_file;
    int32_t m_pages[3] = {-1, -1, -1};
};

TEST_F(ResourcePrefetch, SpritesPrefetchUntilTheFirstVectorSprite)
{
    ConsoleCapture console;
    // Sprite 0 uploads page 0, sprite 1 ends the walk with -1, and sprite 2 is not reached, which
    // leaves page 1 without a copy.
    EXPECT_EQ(Call("sprite_prefetch_multi", {Arr({R(0), R(1), R(2)})}).val, -1);
    EXPECT_TRUE(Uploaded(0));
    EXPECT_FALSE(Uploaded(1)) << "the walk stopped at the vector sprite";
    EXPECT_TRUE(console.Contains("sprite_prefetch_multi: not supported for vector sprites (sprite id 1)\n"));

    EXPECT_EQ(Call("sprite_prefetch", {R(2)}).val, 0);
    EXPECT_TRUE(Uploaded(1));
    EXPECT_EQ(Call("sprite_prefetch", {R(1)}).val, -1);
    // Both pages are uploaded by now; having nothing left to do still counts as success.
    EXPECT_EQ(Call("sprite_prefetch_multi", {Arr({R(0), R(2)})}).val, 0);

    // The reverse order shows that the stop depends on position: sprite 2 loses page 1 first, then
    // sprite 1 ends the walk before page 0 is reached.
    EXPECT_EQ(Call("sprite_flush_multi", {Arr({R(2), R(1), R(0)})}).val, -1);
    EXPECT_FALSE(Uploaded(1));
    EXPECT_TRUE(Uploaded(0)) << "after the vector sprite nothing is flushed";
    EXPECT_EQ(Call("sprite_flush", {R(0)}).val, 0);
    EXPECT_FALSE(Uploaded(0));
}

TEST_F(ResourcePrefetch, PagesAndGroupsReadinessAndResults)
{
    EXPECT_EQ(Call("texture_is_ready", {Str("main")}).val, 0);
    EXPECT_EQ(Call("texture_prefetch", {P(0)}).val, -1) << "even when it worked";
    EXPECT_TRUE(Uploaded(0));
    EXPECT_EQ(Call("texture_is_ready", {P(0)}).val, 1);
    EXPECT_EQ(Call("texture_is_ready", {Str("main")}).val, 0) << "page 1 is not uploaded";
    EXPECT_EQ(Call("texture_prefetch", {Str("main")}).val, -1);
    // A group is ready once all its pages are, and its name is matched without regard to case.
    EXPECT_EQ(Call("texture_is_ready", {Str("Main")}).val, 1);
    EXPECT_EQ(Call("texturegroup_get_status", {Str("main")}).val, 3) << "fetched";

    EXPECT_EQ(Call("texture_flush", {P(1)}).val, -1) << "even when it worked";
    EXPECT_FALSE(Uploaded(1));
    EXPECT_EQ(Call("texture_is_ready", {P(1)}).val, 0);
    // Page 1 was flushed on its own above, so page 0 is what this call still has to release.
    EXPECT_EQ(Call("texture_flush", {Str("main")}).val, -1);
    EXPECT_FALSE(Uploaded(0));
    EXPECT_EQ(Call("texture_is_ready", {R(777)}).val, 0) << "no such page";
}

TEST_F(ResourcePrefetch, DebugLogNamesTheGroup)
{
    ConsoleCapture console;
    EXPECT_EQ(Call("texture_debug_messages", {R(1)}).val, -1);
    Call("texture_prefetch", {P(2)});
    Call("texture_flush", {P(2)});
    EXPECT_FALSE(console.Contains("Group: None")) << "a page without group only from level 2 on";
    Call("texture_prefetch", {P(0)});
    Call("texture_flush", {P(0)});
    EXPECT_TRUE(console.Contains(Line("unpacked", "\"main\"", 0)));
    EXPECT_TRUE(console.Contains(Line("flushed", "\"main\"", 0)));

    Call("texture_debug_messages", {R(2)});
    Call("texture_prefetch", {P(2)});
    Call("texture_flush", {P(2)});
    EXPECT_TRUE(console.Contains(Line("unpacked", "None", 2)));
    EXPECT_TRUE(console.Contains(Line("flushed", "None", 2)));

    Call("texture_debug_messages", {R(0)});
    // The earlier "unpacked" lines would match the check below. Page 0 was flushed before, so this
    // prefetch has real work that a higher level would log.
    console.Text().clear();
    Call("texture_prefetch", {P(0)});
    EXPECT_FALSE(console.Contains("Texture unpacked"));
}
} // namespace
