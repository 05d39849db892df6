// The texture loader's worker decodes: many page loads decoded on the job manager's workers at
// once, their completions storing pixels under "TextureLoadMutex" while the main thread services
// the lists, and a loader freed while decodes are still under way.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/JobManager.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

namespace
{
constexpr int32_t kDecodePages = 16;

class TextureLoadWorkers : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(g_JobManager, nullptr);
        JobManager_Start();
        TextureLoadManager_Create();
        texgroup::Game game;
        game.groups.push_back({"level", "pages", ".png", 1, {}, {}, {}, {}});
        for (int32_t i = 0; i < kDecodePages; ++i)
        {
            game.groups[0].pages.push_back(static_cast<uint32_t>(i));
            game.pages.push_back(texgroup::External(static_cast<uint32_t>(i), 64, 64));
            m_folders.Bundle("pages/level_" + std::to_string(i) + ".png",
                             texgroup::Png(0xFF000000u | static_cast<uint32_t>(i), 64, 64));
        }
        m_file = texgroup::Build(game);
        ASSERT_TRUE(testgame::Load(m_file, testgame::Textures | testgame::TextureGroups));
    }
    void TearDown() override
    {
        TextureLoadManager_Destroy();
        delete g_JobManager;
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
    }
    // Asks for every page as drawing does with a load requested.
    void RequestAll()
    {
        for (int32_t i = 0; i < kDecodePages; ++i)
            GR_Texture_CheckLoaded(GR_Texture_PageOfTXTR(i), 0, 1, 0, 0);
    }
    texgroup::Folders m_folders;
    std::vector<uint8_t> m_file;
};

TEST_F(TextureLoadWorkers, PagesDecodedOnWorkersAllGetTheirTextures)
{
    RequestAll();
    TextureLoadManager* manager = TextureLoadManager_Get();
    EXPECT_EQ(manager->PageRequestCount(), kDecodePages);
    RequestAll();
    EXPECT_EQ(manager->PageRequestCount(), kDecodePages) << "a page with a request gets no second one";
    // Frames go on while the workers decode; each completion lands between two services.
    // Bounded by time, not by a count of services: a loaded machine can take its workers away for
    // longer than any fixed number of quick services lasts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (manager->PageRequestCount() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        manager->Update();
        std::this_thread::yield();
    }
    ASSERT_EQ(manager->PageRequestCount(), 0);
    for (int32_t i = 0; i < kDecodePages; ++i)
    {
        const CTexturePage* page = GR_Texture_Find(GR_Texture_PageOfTXTR(i));
        ASSERT_NE(page->texture, nullptr) << i;
        EXPECT_FALSE(page->substitute);
        EXPECT_EQ(page->width, 64);
        EXPECT_TRUE(GR_Texture_CheckLoaded(GR_Texture_PageOfTXTR(i), 0, 0, 0, 0));
    }
}

TEST_F(TextureLoadWorkers, LoaderFreedWhileDecodesRunLeavesNothingBehind)
{
    RequestAll();
    TextureLoadManager* manager = TextureLoadManager_Get();
    manager->Update(); // read
    manager->Update(); // decodes started
    TextureLoadManager_Destroy();
    EXPECT_EQ(TextureLoadManager_Get(), nullptr);
}
} // namespace
