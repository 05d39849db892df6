// The texture loader over frames: group loads and unloads with their status, page files read from
// the save area or the bundle and decoded on the job manager's workers, implicit and explicit
// loading as drawing sees it (the fallback texture read back until the page is ready), and the
// group load run at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTest.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/JobManager.h"
#include "Sprite/Sprite_Main.h"
#include "TestGame.h"
#include "TextureGroupGame.h"
#include "WaitUntil.h"

namespace
{
constexpr uint32_t kLoadRed = 0xFF0000FFu;
constexpr uint32_t kLoadGreen = 0xFF00FF00u;
constexpr uint32_t kLoadBlue = 0xFFFF0000u;

// Group 0 "bg" (dynamic, folder "tex", ".png") of TXTR pages 0 and 1 (files 3 and 4); group 1
// "Default" (default) of page 2, the red fallback texture's page (item 0); group 2 "__KQ__ui"
// (dynamic, no folder) of page 3 (file 5); group 3 "broken" (dynamic) of page 4 (file 6) and a
// page id that does not exist; page 5 (blue) belongs to no group. Item 1 lies on page 0, item 2 on
// page 3.
class TextureGroupLoad : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
        ASSERT_EQ(g_JobManager, nullptr);
        JobManager_Start();
        m_manager = TextureLoadManager_Create();
        texgroup::Game game;
        game.groups = {{"bg", "tex", ".png", 1, {0, 1}, {}, {}, {}},
                       {"Default", std::nullopt, std::nullopt, 0, {2}, {}, {}, {}},
                       {"__KQ__ui", std::nullopt, ".png", 1, {3}, {}, {}, {}},
                       {"broken", "tex", ".png", 1, {4, 99}, {}, {}, {}}};
        game.pages = {texgroup::External(3), texgroup::External(4), texgroup::Inside(kLoadRed), texgroup::External(5),
                      texgroup::External(6), texgroup::Inside(kLoadBlue)};
        game.items.resize(3);
        for (datafile::TexturePageItem& item : game.items)
            item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = item.boundingWidth =
                item.boundingHeight = 16;
        game.items[0].page = 2;
        game.items[1].page = 0;
        game.items[2].page = 3;
        game.images = {{"fallbacktexture", 0}};
        m_file = texgroup::Build(game);
        ASSERT_TRUE(testgame::Load(m_file, testgame::Textures | testgame::TextureGroups));
        m_folders.Bundle("tex/bg_3.png", texgroup::Png(kLoadGreen));
        m_folders.Bundle("tex/bg_4.png", texgroup::Png(kLoadGreen));
        // Bundle files are stored under their lower-case names (the bundle mapping lowers them).
        m_folders.Bundle("__kq__ui_5.png", texgroup::Png(kLoadBlue));
        m_folders.Bundle("tex/broken_6.png", texgroup::Png(kLoadBlue));
    }
    void TearDown() override
    {
        TextureLoadManager_Destroy();
        delete g_JobManager;
        GR_Batch_Flush();
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    // One frame of the loader: decodes under way on the workers finish first, so that each frame
    // sees the same states.
    void Frame()
    {
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                MutexLock lock(m_manager->GetMutex());
                for (TexturePageRequest* r = m_manager->FirstPageRequest(); r != nullptr; r = r->next)
                    if (r->state.load() == PAGE_REQUEST_DECODING) return false;
                return true;
            }));
        m_manager->Update();
    }
    // Frames until the loader holds no request (at most `limit`); the frames it took.
    int Settle(int limit = 20)
    {
        for (int n = 0; n < limit; ++n)
        {
            if (m_manager->PageRequestCount() + m_manager->GroupRequestCount() == 0) return n;
            Frame();
        }
        return -1;
    }
    int32_t Page(int32_t txtr) { return GR_Texture_PageOfTXTR(txtr); }
    CTexturePage* Record(int32_t txtr) { return GR_Texture_Find(Page(txtr)); }
    bool OwnTexture(int32_t txtr) { return Record(txtr)->texture != nullptr && !Record(txtr)->substitute; }
    // What drawing item `item` at (0, 0) shows.
    uint32_t Drawn(TPageEntry* item)
    {
        GR_Texture_DrawItem(item, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0);
        return DrawTest_Frame().Pixel(8, 8);
    }
    // The TPAG records of the loaded file, by index.
    TPageEntry* ItemAt(size_t i)
    {
        const DataList& items = g_RunnerData.texturePageItems;
        return reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(g_RunnerData.data.Base()) + items.At(static_cast<uint32_t>(i)));
    }
    TextureLoadManager* m_manager = nullptr;
    texgroup::Folders m_folders;
    std::vector<uint8_t> m_file;
};

TEST_F(TextureGroupLoad, DynamicGroupLoadsOverFramesAndReportsItsStatus)
{
    ConsoleCapture console;
    EXPECT_TRUE(m_manager->LoadGroup(1, true, true));
    EXPECT_TRUE(console.Contains("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                                 "texturegroup_load() - \"Default\" is of type Default\n"));

    EXPECT_TRUE(m_manager->LoadGroup(0, true, true));
    EXPECT_FALSE(m_manager->LoadGroup(0, true, true)) << "the first load is still queued";
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_LOADING);
    std::vector<int32_t> statuses;
    for (int n = 0; n < 8; ++n)
    {
        Frame();
        statuses.push_back(GR_TextureGroup_GetStatus(0));
    }
    EXPECT_EQ(statuses, (std::vector<int32_t>{1, 1, 1, 3, 3, 3, 3, 3}))
        << "read, decode, make and upload, then the status";
    EXPECT_EQ(m_manager->GroupRequestCount(), 0);
    EXPECT_TRUE(OwnTexture(0) && OwnTexture(1));
    EXPECT_NE(Record(0)->texture->flags & TEXTURE_FLAG_UPLOADED, 0u);
    EXPECT_EQ(Record(0)->texture->pageId, Page(0));
    EXPECT_TRUE(m_manager->LoadGroup(0, true, true)) << "loaded and fetched";
    ASSERT_TRUE(GR_Texture_Draw(Page(0), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    EXPECT_EQ(DrawTest_Frame().Pixel(8, 8), kLoadGreen);

    ASSERT_TRUE(m_manager->UnloadGroup(0));
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_UNLOADED);
    EXPECT_EQ(Record(0)->texture, nullptr);
    EXPECT_EQ(Record(1)->texture, nullptr);

    // Without upload the group ends loaded, not fetched: nothing decodes on a worker.
    EXPECT_TRUE(m_manager->LoadGroup(0, false, true));
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_LOADED);
    EXPECT_EQ(Record(0)->texture->flags & TEXTURE_FLAG_UPLOADED, 0u);
}

TEST_F(TextureGroupLoad, UnloadCancelsWhatIsPendingAndRefusesDefaultGroups)
{
    ConsoleCapture console;
    EXPECT_FALSE(m_manager->UnloadGroup(1));
    EXPECT_TRUE(console.Contains("TextureLoadManager::UnloadGroup(): Texture group Default is in WAD and can't be "
                                 "unloaded\n"));
    EXPECT_FALSE(m_manager->UnloadGroup(9));
    EXPECT_TRUE(console.Contains("TextureLoadManager::UnloadGroup(): Texture group with index 9 not found\n"));
    EXPECT_FALSE(m_manager->LoadGroup(9, true, true));

    ASSERT_TRUE(m_manager->LoadGroup(0, true, true));
    Frame();
    TextureGroupRequest* pending = m_manager->FindGroupRequest(0, false);
    ASSERT_NE(pending, nullptr);
    ASSERT_TRUE(m_manager->UnloadGroup(0));
    EXPECT_TRUE(pending->cancelled);
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_LOADING) << "until the request ends";
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_UNLOADED);
    EXPECT_EQ(Record(0)->texture, nullptr);
    EXPECT_EQ(Record(1)->texture, nullptr);
}

TEST_F(TextureGroupLoad, MissingFileMarksTheGroupFailedAndSaveAreaCopyWins)
{
    m_folders.RemoveBundle("tex/bg_4.png");
    m_folders.Save("tex/bg_3.png", texgroup::Png(kLoadBlue));
    ASSERT_TRUE(m_manager->LoadGroup(0, true, true));
    for (int n = 0; n < 12; ++n)
    {
        Frame();
        EXPECT_NE(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_LOADED) << n;
        EXPECT_NE(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_FETCHED) << n;
    }
    EXPECT_TRUE(TextureGroup_Get(0)->failed);
    EXPECT_EQ(Record(1)->loadFailed, -1);
    EXPECT_EQ(m_manager->GroupRequestCount(), 0) << "the group request ended with failure";
    ASSERT_TRUE(OwnTexture(0));
    ASSERT_TRUE(GR_Texture_Draw(Page(0), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    EXPECT_EQ(DrawTest_Frame().Pixel(8, 8), kLoadBlue) << "the save area's copy, not the bundle's";
}

TEST_F(TextureGroupLoad, ImplicitLoadingDrawsTheFallbackUntilThePageIsReady)
{
    std::vector<uint32_t> seen;
    for (int n = 0; n < 8; ++n)
    {
        seen.push_back(Drawn(ItemAt(1)));
        Frame();
    }
    EXPECT_EQ(seen.front(), kLoadRed) << "the fallback texture while the page loads";
    EXPECT_EQ(seen.back(), kLoadGreen) << "then the page's own";
    for (uint32_t c : seen)
        EXPECT_TRUE(c == kLoadRed || c == kLoadGreen) << std::hex << c;
    EXPECT_FALSE(Record(0)->substitute);
}

TEST_F(TextureGroupLoad, ExplicitModeKeepsTheFallbackButInternalGroupsLoad)
{
    TextureLoadManager_SetMode(true, false, -1);
    std::vector<uint32_t> page, internal;
    for (int n = 0; n < 8; ++n)
    {
        page.push_back(Drawn(ItemAt(1)));
        internal.push_back(Drawn(ItemAt(2)));
        Frame();
    }
    EXPECT_EQ(page, std::vector<uint32_t>(8, kLoadRed)) << "nothing is requested";
    EXPECT_EQ(internal.front(), kLoadRed);
    EXPECT_EQ(internal.back(), kLoadBlue) << "a page of an internal group loads on first use";
    EXPECT_EQ(Record(0)->texture, GR_Texture_Find(Page(2))->texture);
    EXPECT_TRUE(Record(0)->substitute);
    EXPECT_EQ(GR_Texture_GetGLTexture(Page(0)), nullptr) << "a substitute is not the page's own texture";
}

// A file that is no image: the page stays without texture, and the group's load ends instead of
// waiting for a page that will not come, so that it can be asked for again.
TEST_F(TextureGroupLoad, UnreadableImageEndsTheGroupLoad)
{
    m_folders.Bundle("tex/bg_3.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    for (bool upload : {false, true})
    {
        ASSERT_TRUE(m_manager->LoadGroup(0, upload, true)) << upload;
        EXPECT_GE(Settle(), 0) << upload;
        EXPECT_EQ(Record(0)->texture, nullptr) << upload;
        EXPECT_EQ(Record(0)->loadFailed, 0) << "the file was read";
        EXPECT_TRUE(OwnTexture(1)) << upload;
        EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_UNLOADED) << upload;
    }
}

TEST_F(TextureGroupLoad, TheDefaultSpritesFirstFrameStandsInForALoadingPage)
{
    ConsoleCapture console;
    TextureLoadManager_SetMode(false, false, 40);
    EXPECT_TRUE(console.Contains("texturegroup_mode: Specified sprite 40 does not exist, switching back to default\n"));
    EXPECT_EQ(m_manager->defaultSprite, -1);
    CSprite sprite;
    sprite.framePages = {Page(5)};
    const int32_t index = Sprite_Add(sprite);
    TextureLoadManager_SetMode(false, false, index);
    EXPECT_EQ(Drawn(ItemAt(1)), kLoadBlue) << "the default sprite's first frame, not the fallback";
    EXPECT_TRUE(Record(0)->substitute);
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(Drawn(ItemAt(1)), kLoadGreen);
    Sprite_FreeAll();
}

TEST_F(TextureGroupLoad, ImmediateGroupLoadEndsAndReportsAPageWithoutTexture)
{
    EXPECT_FALSE(m_manager->LoadGroup(3, true, false)) << "page 99 does not exist: the load ends, failed";
    EXPECT_EQ(m_manager->GroupRequestCount(), 0);
    EXPECT_EQ(m_manager->PageRequestCount(), 0);
    EXPECT_TRUE(OwnTexture(4)) << "the pages that exist were loaded at once";
    EXPECT_TRUE(m_manager->LoadGroup(0, true, false)) << "a complete group loads at once";
    EXPECT_EQ(GR_TextureGroup_GetStatus(0), TEXTURE_GROUP_STATUS_FETCHED);
}
} // namespace
